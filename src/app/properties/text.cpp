#include "app/properties/text.hpp"

#include <cmath>
#include <variant>

#include "zorl/core/utf8.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::properties {

namespace gui = zorl::gui;

namespace {

float finite_or_zero(float v) { return std::isfinite(v) ? std::fmax(v, 0.0f) : 0.0f; }

}  // namespace

gui::Response text_label(gui::Region& ui, std::string_view text, const gui::FontId& font, gui::Color colour,
                         Lines lines, float box) {
  gui::TextFormat format;
  format.font = font;
  const float available = std::fmax(ui.available().width(), 0.0f);
  if (lines != Lines::One && std::isfinite(available) && available > 0) format.wrap_width = available;
  if (lines == Lines::Cut) format.max_rows = 1;
  const auto galley = gui::layout(ui.ctx(), text, format);
  const gui::Vec2 size = galley->size();
  const float w = finite_or_zero(size.x);
  const float h = finite_or_zero(size.y);
  const float drop = box > h ? std::round((box - h) / 2.0f) : 0.0f;
  const gui::Response r = ui.allocate({w, h + 2.0f * drop}, gui::Sense::hover());
  ui.painter().text({r.rect.min.x, r.rect.min.y + drop}, galley, colour);
  zorl::ui::widgets::name(ui, r, gui::Role::Label, std::nullopt, text);
  return r;
}

gui::FontId body_at(const gui::Region& ui, float size) {
  gui::FontId font = ui.style().font(gui::TextStyle::Body);
  font.size = size;
  return font;
}

std::string icon_glyph(const gui::Context& ctx, std::string_view name) {
  const auto resolved = zorl::look::icons::in_use(ctx).resolve(name);
  const auto* g = std::get_if<zorl::look::icons::Glyph>(&resolved.icon);
  if (g == nullptr) return {};
  std::string out;
  zorl::core::utf8::append(out, g->ch);
  return out;
}

}  // namespace tavelo::app::properties
