// The lettering's glyph boxes, made once the frame's view is set and before any layer
// reads them.
#include "app/canvas/layers.hpp"
#include "app/state/canvas/glyph_boxes.hpp"

namespace tavelo::app::canvas {

void glyph_phase(App& app) { refresh_glyph_boxes(app); }

}  // namespace tavelo::app::canvas
