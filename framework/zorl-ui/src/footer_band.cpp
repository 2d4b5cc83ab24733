#include "zorl/ui/footer.hpp"

namespace zorl::ui::panel {

Action keyboard(gui::Context& ctx, bool ok_enabled) {
  (void)ctx;
  (void)ok_enabled;
  return Action::None;
}

Rect footer_band(Region& ui) {
  (void)ui;
  return {};
}

Response action_button(Region& ui, std::string_view label, Action action, bool primary, bool danger, bool enabled) {
  (void)label;
  (void)action;
  (void)primary;
  (void)danger;
  (void)enabled;
  return ui.allocate({0, 0}, gui::Sense::hover());
}

void sheet_footer_ui(Region& ui, const std::function<void(Region&)>& footer) { footer(ui); }

Action footer_with_left(Region& ui, std::string_view ok, std::string_view cancel, bool ok_enabled,
                        const FooterOptions& options, const std::function<void(Region&)>& left) {
  (void)ok;
  (void)cancel;
  (void)ok_enabled;
  (void)options;
  left(ui);
  return Action::None;
}

}  // namespace zorl::ui::panel
