// Letters of outline fonts (TrueType and OpenType files): each glyph's contours as point
// rings and Bezier node rings, scaled so that the lettering height is the capital
// height, placed on the line model with the font's pair kerning. No shaping: one glyph
// per character from the Unicode character maps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "design/lettering.hpp"
#include "design/paths/node_path.hpp"
#include "geom/geom.hpp"
#include "lettering/layout.hpp"

namespace tavelo::lettering {

// Collects one glyph's outline, as the font parser emits it, in font units with Y up.
// Every curve becomes exactly 8 straight pieces; nodes keep the curve's handles.
struct Flatten {
  geom::Rings rings;
  std::vector<geom::Pt> points;
  std::vector<std::vector<design::paths::Node>> node_rings;
  std::vector<design::paths::Node> nodes;
  geom::Pt current;

  void move_to(float x, float y);
  void line_to(float x, float y);
  void quad_to(float x1, float y1, float x, float y);
  void curve_to(float x1, float y1, float x2, float y2, float x, float y);
  void close() { finish(); }
  // Ends the contour being built: fewer than 3 points drop it; a repeated start point is
  // removed; a closing curve's handle moves to the first node; opposite handles make a
  // node Smooth.
  void finish();
};

// The outline-font branch: the lettering's text set in the font `font` (the file's
// bytes). Fails, with one sentence saying why, when the bytes are not a font the parser
// accepts; the layout then gives no letters.
Result<std::vector<Placed>> place_outline(std::span<const std::uint8_t> font, const design::Lettering& lettering);

// How many times this thread has read a font's positioning and kerning tables: once per
// layout that kerns a pair, never for one with kerning off. Open to tests.
std::size_t kerning_table_reads();

inline constexpr const char* empty_font_message = "The font file is empty.";
inline constexpr const char* bad_font_message = "The font file is damaged or is not a TrueType or OpenType font.";

}  // namespace tavelo::lettering
