// Curvature combs.
#include "app/canvas/layers.hpp"

namespace tavelo::app::canvas {

void paint_combs(const LayerFrame& /*f*/) {}

}  // namespace tavelo::app::canvas
