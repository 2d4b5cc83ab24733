// Readouts and floating areas.
#include "app/canvas/layers.hpp"

namespace tavelo::app::canvas {

void readouts_and_areas(const LayerFrame& /*f*/) {}

}  // namespace tavelo::app::canvas
