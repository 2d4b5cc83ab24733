/*
 * Flattens the geometry of a letter piece in two ways, as a plain point list and as closed rings,
 * by testing which shape its variant holds. Both results are fresh copies, so changing them leaves
 * the piece as it was.
 */
#include "lettering/glyph/glyph.hpp"

#include <ranges>

namespace tavelo::lettering {

std::vector<Pt> GlyphPiece::points() const {
  std::vector<Pt> out;
  if (const auto* satin = std::get_if<PieceShape::Satin>(&shape.value)) {
    out.reserve(satin->left.size() + satin->right.size());
    out.insert(out.end(), satin->left.begin(), satin->left.end());
    out.insert(out.end(), satin->right.begin(), satin->right.end());
  } else if (const auto* run = std::get_if<PieceShape::Run>(&shape.value)) {
    out = run->pts;
  } else if (const auto* fill = std::get_if<PieceShape::Fill>(&shape.value)) {
    for (const auto& ring : fill->rings) out.insert(out.end(), ring.begin(), ring.end());
  }
  return out;
}

geom::Rings GlyphPiece::outline() const {
  if (const auto* satin = std::get_if<PieceShape::Satin>(&shape.value)) {
    // Reversing the right rail keeps the ring from crossing itself: rails (0,0),(0,5) and
    // (2,0),(2,5) give (0,0),(0,5),(2,5),(2,0).
    std::vector<Pt> ring = satin->left;
    ring.insert(ring.end(), satin->right.rbegin(), satin->right.rend());
    return {std::move(ring)};
  }
  if (const auto* fill = std::get_if<PieceShape::Fill>(&shape.value)) return fill->rings;
  // A run is an open path that encloses no area.
  return {};
}

}  // namespace tavelo::lettering
