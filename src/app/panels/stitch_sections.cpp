// The Edit stitches and Satin width tools' fields: single needle points of one object, and the
// width profile of a centre-line satin.
#include "app/panels/panels.hpp"

namespace tavelo::app::panels {

namespace gui = zorl::gui;

void stitches_section(gui::Region&, App&, bool) {}
void width_section(gui::Region&, App&, bool) {}

}  // namespace tavelo::app::panels
