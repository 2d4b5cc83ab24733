// The array sheet as the sheet host shows it: a thin drawing of app/state/array_form.
#include "app/dialogs/sheet.hpp"
#include "app/shell/shape_sheets.hpp"
#include "app/state/array_form.hpp"

namespace tavelo::app::shell {

namespace gui = zorl::gui;

SheetBody array_sheet() {
  return {"grid", "Array", [](gui::Region& ui, App& app) {
            return dialogs::sheet_shell(
                ui, app, "Array", "", [](gui::Region&) {}, [](gui::Region&) {});
          }};
}

}  // namespace tavelo::app::shell
