#include "zorl/ui/app_bar.hpp"

namespace zorl::ui::app_bar {

gui::WidgetId bar_key() { return gui::WidgetId::named("zorl_app_bar_rect"); }

void note_bar_rect(gui::Context& ctx, const Rect& rect) { ctx.memory().temp<Rect>(bar_key()) = rect; }

std::optional<Rect> last_bar_rect(const gui::Context& ctx) {
  if (const Rect* rect = ctx.memory().find_temp<Rect>(bar_key())) return *rect;
  return std::nullopt;
}

}  // namespace zorl::ui::app_bar
