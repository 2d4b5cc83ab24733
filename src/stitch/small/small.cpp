#include "stitch/small/small.hpp"

#include <utility>

namespace tavelo::stitch::small {

Params params(const Params& params, double height, bool outline) {
  (void)height;
  (void)outline;
  return params;
}

lettering::GlyphPiece thin_to_run(lettering::GlyphPiece piece) { return piece; }

}  // namespace tavelo::stitch::small
