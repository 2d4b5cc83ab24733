// The offset sheet as the sheet host shows it: a thin drawing of app/state/offset_form.
#include "app/dialogs/sheet.hpp"
#include "app/shell/shape_sheets.hpp"
#include "app/state/offset_form.hpp"

namespace tavelo::app::shell {

SheetBody offset_sheet() {
  return {"shapes", "Offset", [](zorl::gui::Region& ui, App& app) {
            return dialogs::sheet_shell(
                ui, app, "Offset", "", [](zorl::gui::Region&) {}, [](zorl::gui::Region&) {});
          }};
}

}  // namespace tavelo::app::shell
