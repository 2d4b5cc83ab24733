// The contents of the canvas's floating areas: the selection bar, the view and zoom
// pills and the empty-state card. The canvas places the areas; these fill them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/canvas/frame.hpp"
#include "app/state/core/app.hpp"
#include "zorl/gui/region.hpp"

namespace tavelo::app::shell {

// Draws one area's contents into its region; `compact` asks the view pill's narrow form.
void area_content(::tavelo::app::canvas::FloatArea area, zorl::gui::Region& ui, App& app, bool compact);

namespace areas {

// The display text of the command's first chord (the person's own first); empty when
// the command has none.
std::string key_text(const App& app, std::string_view id);

// The framework's floating-bar frame with these inner margins (left and right, top and
// bottom) around one row whose items stand 2 points apart, centred down the row.
void floating_bar(zorl::gui::Region& ui, std::string_view id, float across, float down,
                  const std::function<void(zorl::gui::Region&)>& row);

// A square icon button of `side` points for an icon of the application's set by id.
zorl::gui::Response icon_button(zorl::gui::Region& ui, std::string_view icon, std::string_view hover,
                                std::uint8_t state, float side = 32.0f);

}  // namespace areas
}  // namespace tavelo::app::shell
