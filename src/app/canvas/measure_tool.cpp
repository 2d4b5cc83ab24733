// The Measure tool.
#include "app/canvas/layers.hpp"

namespace tavelo::app::canvas {

void measure_input(const LayerFrame& /*f*/) {}

}  // namespace tavelo::app::canvas
