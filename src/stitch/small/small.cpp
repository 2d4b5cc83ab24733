/*
 * Fits stitch parameters to the lettering height and turns thin satin pieces into runs. For small
 * text, text_blocks uses params alone on the object's settings, and params then thin_to_run on
 * each glyph piece. The two are independent: one reads only parameters and height, the other only
 * the piece's shape.
 */
#include "stitch/small/small.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <variant>

#include "stitch/profile/profile.hpp"

namespace tavelo::stitch::small {

namespace {

using design::params::AutoSpacing;
using design::params::UnderlayKind;
using design::params::UnderlayLayer;

// Small letters sew denser than the table of ordinary satins: a 1 mm stroke at 0.42 mm.
AutoSpacing small_text_table() { return AutoSpacing{{{0.8, 0.42}, {1.5, 0.44}, {3.0, 0.48}}, 0.0}; }

}  // namespace

Params params(const Params& params, double height, bool outline) {
  Params p = params;
  const double h = height;

  if (outline) {
    const double e = profile::spacing_for(small_text_table(), std::fmax(0.15 * h, 0.5));
    // The table can only widen the object's spacing; a NaN lookup leaves it alone.
    p.spacing = std::isnan(e) ? p.spacing : std::fmax(p.spacing, e);
  } else {
    p.auto_spacing = small_text_table();
  }

  if (h < 3.0) {
    p.underlay.clear();
  } else if (h < 4.0) {
    p.underlay = {outline ? UnderlayLayer{UnderlayKind::Edge, 0.4, 2.0, 0.0, 2.5}
                          : UnderlayLayer{UnderlayKind::Center, 0.0, 2.0, 0.0, 2.0}};
  }

  // The factor stays within 0.5 to 1: 4.5 mm gives 0.75, anything under 3 mm gives 0.5.
  p.pull_comp *= std::fmin(std::fmax(h / 6.0, 0.5), 1.0);
  return p;
}

lettering::GlyphPiece thin_to_run(lettering::GlyphPiece piece) {
  using lettering::PieceShape;
  const auto* satin = std::get_if<PieceShape::Satin>(&piece.shape.value);
  if (satin == nullptr) return piece;
  const std::size_t n = std::min(satin->left.size(), satin->right.size());
  if (n < 2) return piece;
  double widest = 0.0;
  for (std::size_t i = 0; i < n; ++i) widest = std::fmax(widest, geom::Pt::dist(satin->left[i], satin->right[i]));
  if (!(widest < 0.8)) return piece;
  PieceShape::Run run;
  run.pts.reserve(n);
  for (std::size_t i = 0; i < n; ++i) run.pts.push_back((satin->left[i] + satin->right[i]) / 2.0);
  // This assignment destroys what `satin` points to, so the run must be complete first.
  piece.shape.value = std::move(run);
  return piece;
}

}  // namespace tavelo::stitch::small
