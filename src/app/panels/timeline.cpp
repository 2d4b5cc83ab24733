#include "app/panels/panels.hpp"

namespace tavelo::app::panels {

void timeline(zorl::gui::Region& ui, App& app) {
  (void)ui;
  (void)app;
}

void appearance_switch(zorl::gui::Region& row, App& app) {
  (void)row;
  (void)app;
}

StatResponse stat(zorl::gui::Region& row, std::string_view value, std::string_view label, std::string_view tip,
                  bool clickable) {
  (void)row;
  (void)value;
  (void)label;
  (void)tip;
  (void)clickable;
  return {};
}

float stat_width(zorl::gui::Region& row, std::string_view value, std::string_view label) {
  (void)row;
  (void)value;
  (void)label;
  return 0.0f;
}

}  // namespace tavelo::app::panels
