// The Select tool's fields: where the selection is and how big, turning, mirroring and lining it
// up, its array, the next Duplicate's step, and a linked offset's settings.
#include "app/panels/panels.hpp"

namespace tavelo::app::panels {

namespace gui = zorl::gui;

void geometry_fields(gui::Region&, App&, bool) {}

}  // namespace tavelo::app::panels
