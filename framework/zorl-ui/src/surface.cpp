/*
 * Keeps two kinds of record in the context's temporary memory, both stamped with the pass that
 * wrote them: the primary names noted on a surface, and the text last reported as focused.
 */
#include "zorl/ui/surface.hpp"

namespace zorl::ui::surface {

// A surface tag wins; without one, the current layer's order and id form the key, so untagged
// regions on one layer share a surface.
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
  // The first note in a new pass clears the old names, so passes never mix.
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

namespace zorl::ui::keyboard_focus {

WidgetId focused_text_id() { return WidgetId::named("zorl_keyboard_focus_text"); }

void note_focused_text(gui::Context& ctx, WidgetId id, std::size_t count) {
  ctx.memory().temp<FocusedText>(focused_text_id()) = {ctx.pass(), id, count};
}

const FocusedText* focused_text(const gui::Context& ctx) {
  return ctx.memory().find_temp<FocusedText>(focused_text_id());
}

}  // namespace zorl::ui::keyboard_focus
