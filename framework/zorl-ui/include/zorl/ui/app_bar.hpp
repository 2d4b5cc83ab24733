// The strip across the top of the application window: the brand, the main menu button,
// the start items, the document tab strip, the end items and, when the bar is the
// window's title bar, the caption buttons. The caller describes it as plain data every
// frame; the bar never acts by itself but hands every click back as a BarAction. Window
// actions (drag, caption buttons, resize) are carried out at once and reported as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zorl/gui/context.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/menu_items.hpp"
#include "zorl/ui/toolkit.hpp"
#include "zorl/ui/window_chrome.hpp"

namespace zorl::ui::app_bar {

using gui::Rect;
using window_chrome::TitleBar;
using window_chrome::WindowAction;

// Where the last bar drawn in this context lay. Written by every show_in; the command
// palette and the dialogs read it to place themselves under the bar.
gui::WidgetId bar_key();
void note_bar_rect(gui::Context& ctx, const Rect& rect);
// None until a bar was drawn.
std::optional<Rect> last_bar_rect(const gui::Context& ctx);

}  // namespace zorl::ui::app_bar
