#include "zorl/ui/surface.hpp"

#include <cmath>

#include "zorl/theme/tokens.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui::surface {

WidgetId of(const Region& ui) {
  if (auto tagged = ui.id_tag(surface_tag)) return *tagged;
  const gui::LayerId& layer = ui.ctx().current_layer();
  return WidgetId{}.with_all(std::string_view("zorl_layer_surface"), static_cast<std::uint64_t>(layer.order),
                             layer.id.value());
}

void tag(Region& ui, WidgetId surface) { ui.set_tag(std::string(surface_tag), gui::TagValue(surface)); }

WidgetId key(WidgetId surface) { return WidgetId{}.with_all(std::string_view("zorl_surface_primaries"), surface.value()); }

void note_primary(Region& ui, std::string_view name) {
  gui::Context& ctx = ui.ctx();
  Primaries& record = ctx.memory().temp<Primaries>(key(of(ui)));
  if (record.pass != ctx.pass()) {
    record.names.clear();
    record.pass = ctx.pass();
  }
  record.names.emplace_back(name);
}

const Primaries* primaries(const gui::Context& ctx, WidgetId surface) {
  return ctx.memory().find_temp<Primaries>(key(surface));
}

}  // namespace zorl::ui::surface

namespace zorl::ui::sections {

Response divider(Region& ui, std::string_view name) {
  const float available = ui.available().width();
  const float width = std::isfinite(available) ? std::fmax(available, 0.0f) : 0.0f;
  const Response r = ui.allocate({width, 1.0f}, gui::Sense::hover());
  const theme::Tokens tokens = theme::Tokens::get();
  gui::Painter& painter = ui.painter();
  tokens.secondary_hline(painter, {r.rect.min.x, r.rect.max.x}, r.rect.min.y, tokens.dialog_rule);
  std::string published = "dialog:divider:";
  published += name;
  registry::publish_rect(published, r.rect);
  return r;
}

}  // namespace zorl::ui::sections

namespace zorl::ui::keyboard_focus {

WidgetId focused_text_id() { return WidgetId::named("zorl_keyboard_focus_text"); }

void note_focused_text(gui::Context& ctx, WidgetId id, std::size_t count) {
  ctx.memory().temp<FocusedText>(focused_text_id()) = {ctx.pass(), id, count};
}

const FocusedText* focused_text(const gui::Context& ctx) {
  return ctx.memory().find_temp<FocusedText>(focused_text_id());
}

}  // namespace zorl::ui::keyboard_focus
