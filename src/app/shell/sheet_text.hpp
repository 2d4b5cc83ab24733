// Plain labels for the smaller sheets: a text in a font and colour of its own, on one
// line or wrapped at the width left, published as a label for the accessibility tree;
// and an icon of the application's set by glyph.
#pragma once

#include <string>
#include <string_view>

#include "zorl/gui/region.hpp"
#include "zorl/gui/style.hpp"

namespace tavelo::app::shell::sheet_text {

zorl::gui::Response label(zorl::gui::Region& ui, std::string_view text, const zorl::gui::FontId& font,
                          zorl::gui::Color colour, bool wrap);
// The body text of the form look: the region's Body style in `colour`, wrapped.
zorl::gui::Response body(zorl::gui::Region& ui, std::string_view text, zorl::gui::Color colour);
// The icon of that name in the application's set, `size` points square.
zorl::gui::Response icon(zorl::gui::Region& ui, std::string_view name, float size, zorl::gui::Color colour);
// The icon font character of a named icon as text, for the pieces that take glyphs.
std::string glyph(std::string_view name);

}  // namespace tavelo::app::shell::sheet_text
