#include "app/shell/production_sheets.hpp"

namespace tavelo::app::shell {

SheetBody library_sheet() {
  return {"", "Library", [](zorl::gui::Region& ui, App& app) {
            return dialogs::sheet_shell(ui, app, "Library", "", [](zorl::gui::Region&) {}, [](zorl::gui::Region&) {});
          }};
}

}  // namespace tavelo::app::shell
