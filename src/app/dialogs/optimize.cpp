#include "app/dialogs/optimize.hpp"

namespace tavelo::app::dialogs {

SheetBody optimize_sheet() {
  return {"branch", "Optimize sewing order", [](zorl::gui::Region&, App& app) {
            app.close_sheet();
            return zorl::ui::panel::WindowResponse{};
          }};
}

}  // namespace tavelo::app::dialogs
