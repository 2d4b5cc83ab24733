// The Stitch direction tool's fields: the angle of the selected fills, typed or picked from the
// presets.
#include "app/panels/panels.hpp"

namespace tavelo::app::panels {

namespace gui = zorl::gui;

void direction_fields(gui::Region&, App&, bool) {}

}  // namespace tavelo::app::panels
