// The linked offset's knob.
#include "app/canvas/layers.hpp"

namespace tavelo::app::canvas {

void offset_knob(const LayerFrame& /*f*/) {}

}  // namespace tavelo::app::canvas
