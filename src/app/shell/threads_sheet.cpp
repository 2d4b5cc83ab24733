#include "app/shell/production_sheets.hpp"

namespace tavelo::app::shell {

SheetBody threads_sheet() {
  return {"", "Threads and needles", [](zorl::gui::Region& ui, App& app) {
            return dialogs::sheet_shell(ui, app, "Threads and needles", "", [](zorl::gui::Region&) {}, [](zorl::gui::Region&) {});
          }};
}

}  // namespace tavelo::app::shell

namespace tavelo::app::shell {

void after_sheets(App& /*app*/, Host& /*host*/) {}

}  // namespace tavelo::app::shell
