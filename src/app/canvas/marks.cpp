// Measuring and spacing marks.
#include "app/canvas/layers.hpp"

namespace tavelo::app::canvas {

void paint_marks(const LayerFrame& /*f*/) {}

}  // namespace tavelo::app::canvas
