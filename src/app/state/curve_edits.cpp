// The Points tool's edits of whole curves: evening out curvature, closing a line and picking
// a line up again to draw on from its end.
#include "app/state/app.hpp"

namespace tavelo::app {

void App::close_path() { toast_err("Closing a line is not available yet"); }

void App::harmonize() { toast_err("Evening out curves is not available yet"); }

void App::continue_drawing() { toast_err("Continuing a line is not available yet"); }

std::vector<design::Node>* App::snapshot_curves(design::EmbObject&) { return nullptr; }

}  // namespace tavelo::app
