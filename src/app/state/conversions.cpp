// The conversions of the selection: shapes combined by a boolean, one object turned into
// another kind, and objects of one thread joined into one branched run.
#include <fmt/format.h>

#include "app/state/app.hpp"

namespace tavelo::app {

void App::boolean(std::uint8_t) { toast_err("Combining shapes is not available yet"); }
void App::convert(std::uint8_t) { toast_err("Converting objects is not available yet"); }
void App::branch_selection() { toast_err("Branching objects into one run is not available yet"); }

}  // namespace tavelo::app
