// Click-to-stitch's entry as the toasts reach it. The artwork analysis it stitches from
// belongs to the click-to-stitch job; until a document holds one, a region cannot be
// found at any point and nothing is made.
#include "app/state/app.hpp"

namespace tavelo::app {

void App::stitch_region_at(geom::Pt /*at*/, Tool /*tool*/, bool /*add_to_last*/, bool /*alt*/) {}

}  // namespace tavelo::app
