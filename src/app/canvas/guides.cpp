// Rulers and guides.
#include "app/canvas/layers.hpp"

namespace tavelo::app::canvas {

void rulers_and_guides(const LayerFrame& /*f*/) {}

}  // namespace tavelo::app::canvas
