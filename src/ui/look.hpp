// Tavelo's configuration of the framework's look: its icon set (the base set, the icons it
// paints itself and its aliases), the window icon, the theme catalogue with the tuning of
// its Classic pair, and the look's installation in a toolkit context.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "zorl/gui/context.hpp"
#include "zorl/gui/image.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/look.hpp"

namespace tavelo::ui::kit::look {

// The application's icon set: the framework's base set with its aliases, the eighteen
// painted icons as product entries and Tavelo's aliases as product aliases. A process-wide
// constant; its name index is built by the first lookup.
extern const zorl::look::icons::IconSet ICONS;

// The names of the icons Tavelo paints, in the table's order.
std::span<const zorl::look::icons::Entry> painted_icons();
// Tavelo's aliases: the framework's eight, then six names the command table uses that
// no set holds ("file_plus" → "new" …).
std::span<const zorl::look::icons::Alias> aliases();

// Draws the painted icon of exactly that name (no case folding, no trimming) through the
// framework's icon drawing; any other name draws nothing.
void paint_own(zorl::gui::Context& ctx, zorl::gui::Painter& painter, const zorl::gui::Rect& rect,
               std::string_view name, zorl::theme::Color tint);

// The name of the icon whose glyph is the first character of the text, or "placeholder"
// (also for an empty text): how icon-button glyph texts become names.
std::string_view icon_name(std::string_view glyph);

// The program's icon for the window: 256 pixels square, or `size` pixels square.
zorl::gui::ColorImage app_icon();
zorl::gui::ColorImage app_icon_sized(std::uint32_t size);

// The tuning of the Classic pair's tokens: a copy of `base` with neutral chosen-control
// colours and 26-point list rows.
void tune(zorl::theme::Tokens& out, const zorl::theme::Tokens& base);

// The catalogue (product id "tavelo", Classic pair "tavelo-denim" and "tavelo-chambray",
// tuned by `tune`), built by its first caller and kept until the process ends.
const zorl::ui::look::Themes& themes();
// The Classic pair's tokens inside the catalogue, dark first.
const std::array<zorl::theme::Tokens, 2>& classic();

// Installs the product look in the context (theme family, fonts, product accent, `ICONS`,
// the number expressions) and switches on the framework's three widget options.
void install_look(zorl::gui::Context& ctx);

}  // namespace tavelo::ui::kit::look
