#include "app/shell/production_sheets.hpp"

namespace tavelo::app::shell {

SheetBody export_sheet() {
  return {"", "Export for machine", [](zorl::gui::Region& ui, App& app) {
            return dialogs::sheet_shell(ui, app, "Export for machine", "", [](zorl::gui::Region&) {}, [](zorl::gui::Region&) {});
          }};
}

}  // namespace tavelo::app::shell

namespace tavelo::app::shell {

SheetBody limits_sheet() {
  return {"", "DST and Poolin EOX limits", [](zorl::gui::Region& ui, App& app) {
            return dialogs::sheet_shell(ui, app, "DST and Poolin EOX limits", "", [](zorl::gui::Region&) {},
                                        [](zorl::gui::Region&) {});
          }};
}

}  // namespace tavelo::app::shell
