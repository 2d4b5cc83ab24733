// Icon characters inside text: an icon character as rich text at a size, a label that
// starts with one, and the diamond marker.
#pragma once

#include <string>
#include <string_view>

#include "zorl/gui/painter.hpp"
#include "zorl/gui/text.hpp"

namespace zorl::look::icon_chars {

// The rich text of the character at the font size; nothing else set.
gui::RichText glyph(std::string_view text, float size);
// The glyph, two blanks, then the text.
std::string label(std::string_view glyph, std::string_view text);
// A closed path through the four points `radius` from the centre, filled and outlined.
void diamond(gui::Painter& p, gui::Vec2 centre, float radius, theme::Color fill, gui::Stroke stroke);

}  // namespace zorl::look::icon_chars
