#include <string>

#include "app/properties/cards.hpp"
#include "zorl/gui/scroll.hpp"

namespace tavelo::app::properties {

void properties_panel(Region& ui, App& app) {
  const std::string salt = "properties" + std::to_string(app.front.id);
  zorl::gui::ScrollArea area;
  area.id_salt = salt;
  zorl::gui::scroll_area(ui, area, [&](Region& body) {
    const std::size_t n = app.front.selection.size();
    if (n == 1) {
      object_properties(body, app);
    } else if (n == 0) {
      if (app.panel_tab == PanelTab::Design) {
        design_tab_ui(body, app);
      } else {
        production_tab_ui(body, app);
      }
    } else if (multi_selection(body, app)) {
      arrange_cards(body, app);
    }
  });
}

void arrange_cards(Region&, App&) {}
void warn(Region&, std::string_view) {}
void outcome(Region&, std::string_view) {}

}  // namespace tavelo::app::properties
