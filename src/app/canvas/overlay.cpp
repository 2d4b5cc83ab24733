// The objects overlay.
#include "app/canvas/layers.hpp"

namespace tavelo::app::canvas {

void paint_objects_overlay(const LayerFrame& /*f*/) {}

}  // namespace tavelo::app::canvas
