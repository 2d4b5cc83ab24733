// The frame's steps that do not draw and that only the frame runs.
#pragma once

namespace tavelo::app {

class App;
class Host;

// Advances the front document's sew-out player by the time since the window's last
// tick, and asks for another frame while it plays.
void tick_simulation(App& app, Host& window);

}  // namespace tavelo::app
