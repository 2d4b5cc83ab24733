// The preferences window in the design window: the framework's window lent what the
// state's binding gives it, Tavelo's drawer for the thread chart, and the look the
// library holds put on the toolkit.
#pragma once

#include "app/state/core/app.hpp"
#include "app/state/core/prefs.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/product/prefs.hpp"

namespace tavelo::app::shell {

// Hands the state the product's theme catalogue and a way to put a look on the window,
// then puts the library's look on it, as the window's start wants.
void connect_look(App& app, zorl::gui::Context& ctx);

// The framework's preferences window as the state's port. Its own state (search, the
// snapshot for Cancel, the shortcuts page) is kept in the context between frames.
class PrefsHost final : public prefs::Window {
 public:
  explicit PrefsHost(zorl::gui::Context& ctx) : ctx_(ctx) {}
  prefs::Frame show(prefs::WindowState& state, prefs::Values& values, const prefs::Lend& lend) override;

 private:
  zorl::gui::Context& ctx_;
};

// One frame of the open preferences window.
void show_preferences(zorl::gui::Context& ctx, App& app, Host& host);

// Tavelo's drawer for the fields the window leaves to it: "designs.chart" as a choice
// among the thread charts, or as plain text when there are none. True when it changed
// the value.
bool custom_field(zorl::gui::Region& ui, const zorl::product::prefs::Field& field, prefs::Values& values);

}  // namespace tavelo::app::shell
