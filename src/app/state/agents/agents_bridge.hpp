// The window's side of agent control that needs no window: the bridge the state owns,
// built with the window's server settings, and why agents' commands wait this frame.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/state/core/app.hpp"
#include "app/state/commands/menus.hpp"
#include "zorl/control/server.hpp"
#include "zorl/control_bridge/bridge.hpp"
#include "zorl/product/product.hpp"

namespace tavelo::app {
namespace agents {

// The control server's settings of the window: a reply within 60 s, a command's run
// within 600 s, the token within 5 s, port 27920; the bridge reads the port variable.
zorl::control::server::Config config();

// The window's bridge over the process's command table.
std::unique_ptr<AgentBridge> bridge(const zorl::product::Product& product);
// The same over another table, which outlives the bridge (tests add rows to the process's).
std::unique_ptr<AgentBridge> bridge(const zorl::product::Product& product, const commands::Table& registry);

// Why agents' commands wait now, the first that holds: Preferences open, another sheet
// or the command palette open, a drag under way (the toolkit's or the canvas's), artwork
// being digitized in any tab; none when nothing holds them.
std::optional<std::string> wait_reason(const App& app, bool toolkit_dragging);

}  // namespace agents
}  // namespace tavelo::app
