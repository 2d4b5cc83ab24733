// The edits the geometry fields make that are not moves: a linked offset set free of its
// source, and an array copy skipped or sewn again.
#include "app/state/app.hpp"

namespace tavelo::app {

void App::toggle_skip() { toast_err("Skipping an array's copy is not available yet"); }
void App::detach_offset() { toast_err("Detaching an offset is not available yet"); }

}  // namespace tavelo::app
