// The Points tool's fields: a picked point, curve segment, rung or letter of the first selected
// object, and the curvature readout.
#include "app/panels/panels.hpp"

namespace tavelo::app::panels {

namespace gui = zorl::gui;

void node_fields(gui::Region&, App&, bool) {}
void curvature_readout(gui::Region&, App&, bool) {}

}  // namespace tavelo::app::panels
