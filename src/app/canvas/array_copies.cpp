// The array sheet's copy preview.
#include "app/canvas/layers.hpp"

namespace tavelo::app::canvas {

void paint_array_preview(const LayerFrame& /*f*/) {}

}  // namespace tavelo::app::canvas
