// The frame's landing of finished background work.
#pragma once

namespace tavelo::app {

class App;
class Host;

// Takes every finished digitizing job into its document with its toast, and lands the
// array sheet's counts and the stitch-font folders the workers made.
void poll_jobs(App& app, Host& host);

}  // namespace tavelo::app
