#include "app/shell/production_sheets.hpp"

namespace tavelo::app::shell {

SheetBody personalize_sheet() {
  return {"", "Personalize", [](zorl::gui::Region& ui, App& app) {
            return dialogs::sheet_shell(ui, app, "Personalize", "", [](zorl::gui::Region&) {}, [](zorl::gui::Region&) {});
          }};
}

}  // namespace tavelo::app::shell
