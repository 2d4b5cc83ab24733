/*
 * Builds rich text and labels from icon characters, and draws a diamond whose radius is the
 * distance from its centre to a corner.
 */
#include "zorl/look/icon_chars.hpp"

namespace zorl::look::icon_chars {

gui::RichText glyph(std::string_view text, float size) {
  gui::RichText out;
  out.text = std::string(text);
  out.size = size;
  return out;
}

std::string label(std::string_view glyph, std::string_view text) {
  std::string out(glyph);
  // Two spaces set the icon apart from the text; they remain even when either part is empty.
  out += "  ";
  out += text;
  return out;
}

void diamond(gui::Painter& p, gui::Vec2 centre, float radius, theme::Color fill, gui::Stroke stroke) {
  p.add(gui::shape::Path{{{centre.x, centre.y - radius}, {centre.x + radius, centre.y}, {centre.x, centre.y + radius},
                          {centre.x - radius, centre.y}},
                         true,
                         fill,
                         stroke});
}

}  // namespace zorl::look::icon_chars
