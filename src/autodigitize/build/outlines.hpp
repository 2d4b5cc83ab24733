// The outline of a part sewn as a fill: the part grown under the parts sewn after it,
// closed where only those parts will cover the closing, its real satin arms split off, and
// sharp corners that would poke into an already sewn part held back.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "autodigitize/build/made.hpp"
#include "autodigitize/build/order.hpp"
#include "raster/raster.hpp"
#include "design/paths/node_path.hpp"
#include "geom/geom.hpp"

namespace tavelo::autodigitize {

using Ring = std::vector<design::paths::Node>;

struct FillOutline {
  std::vector<Ring> rings;          // design mm, closed
  raster::Mask body;                // the part without its real arms
  std::optional<raster::Mask> arms; // the real arms, for a part with arms only
};

// Where the part sits among the others: its loop position, the order-position grid and
// the analysis grid's placement (for probing outside the crop).
struct Placement {
  std::size_t position = 0;
  const PositionGrid* positions = nullptr;
  geom::Pt origin{};
  double mm_per_px = 1.0;
};

// `mask` and `later` are the part's crop and its later mask (same size), `frame` the crop's
// part transform.
FillOutline fill_outline(const raster::Mask& mask, const raster::PixelFrame& frame, const raster::Mask& later,
                         bool with_arms, const Placement& place, const BuildValues& values);

// Growth into `allow` by underlap_px, then the closing by the underlap radius limited to
// `allow`.
raster::Mask grow_and_close(const raster::Mask& body, const raster::Mask& allow, const BuildValues& values);

// Moves every corner node sharper than 60 degrees whose outside, 0.3 mm beyond the tip,
// lies on a part sewn before `place.position` by `hold_back` mm along its bisector into the
// shape. Handles are left alone.
void hold_back_corners(std::vector<Ring>& rings, const Placement& place, double hold_back);

}  // namespace tavelo::autodigitize
