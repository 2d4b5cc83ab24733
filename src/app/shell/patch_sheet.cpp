#include "app/shell/production_sheets.hpp"

namespace tavelo::app::shell {

SheetBody patch_sheet() {
  return {"", "Patch or applique", [](zorl::gui::Region& ui, App& app) {
            return dialogs::sheet_shell(ui, app, "Patch or applique", "", [](zorl::gui::Region&) {}, [](zorl::gui::Region&) {});
          }};
}

}  // namespace tavelo::app::shell
