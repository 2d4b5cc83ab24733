// Stage groups: appliques that sew every placement line, one pause, then the rest.
#include "app/state/app.hpp"

namespace tavelo::app {

void App::stage_selection_together() {}

void App::unstage_selection() {}

}  // namespace tavelo::app
