// Labels the application's sheets draw in their own font and colour: one line, or
// wrapped at the available width, announced as labels.
#pragma once

#include <string>
#include <string_view>

#include "zorl/gui/region.hpp"
#include "zorl/gui/text.hpp"

namespace tavelo::app::shell::sheet_text {

zorl::gui::Response label(zorl::gui::Region& ui, std::string_view text, const zorl::gui::FontId& font,
                          zorl::gui::Color colour, bool wrap);
// A label in the body's own font.
zorl::gui::Response body(zorl::gui::Region& ui, std::string_view text, zorl::gui::Color colour, bool wrap);
// An icon of the application's set by its glyph, `size` points square.
zorl::gui::Response glyph(zorl::gui::Region& ui, std::string_view glyph, float size, zorl::gui::Color colour);
// An icon of the application's set by its name, `size` points square.
zorl::gui::Response icon(zorl::gui::Region& ui, std::string_view name, float size, zorl::gui::Color colour);
// The icon font character of a named icon as text, for the pieces that take glyphs;
// empty for a painted icon.
std::string glyph_of(std::string_view name);

}  // namespace tavelo::app::shell::sheet_text
