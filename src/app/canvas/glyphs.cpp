// The lettering's glyph boxes.
#include "app/canvas/layers.hpp"

namespace tavelo::app::canvas {

void glyph_phase(App& /*app*/) {}

}  // namespace tavelo::app::canvas
