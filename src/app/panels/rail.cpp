#include "app/panels/panels.hpp"

namespace tavelo::app::panels {

void tool_rail(zorl::gui::Region& ui, App& app) {
  (void)ui;
  (void)app;
}

void snap_controls(zorl::gui::Region& row, App& app) {
  (void)row;
  (void)app;
}

}  // namespace tavelo::app::panels
