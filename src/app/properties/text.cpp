/*
 * Supplies the panel's labels and icon characters by passing its own types on to the widget kit
 * and the icon set.
 */
#include "app/properties/text.hpp"

#include <cmath>
#include <variant>

#include "ui/widgets.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::properties {

namespace gui = zorl::gui;

gui::Response text_label(gui::Region& ui, std::string_view text, const gui::FontId& font, gui::Color colour,
                         Lines lines, float box) {
  namespace kit = tavelo::ui::widgets;
  const kit::Lines taken = lines == Lines::One ? kit::Lines::One : lines == Lines::Cut ? kit::Lines::Cut : kit::Lines::Wrapped;
  return kit::text_label(ui, text, font, colour, taken, box);
}

gui::FontId body_at(const gui::Region& ui, float size) {
  gui::FontId font = ui.style().font(gui::TextStyle::Body);
  font.size = size;
  return font;
}

// Yields an empty string when the name resolves to something other than a font glyph. The
// character is encoded as UTF-8: U+E1D6 becomes the bytes EE 87 96.
std::string icon_glyph(const gui::Context& ctx, std::string_view name) {
  const auto resolved = zorl::look::icons::in_use(ctx).resolve(name);
  const auto* g = std::get_if<zorl::look::icons::Glyph>(&resolved.icon);
  if (g == nullptr) return {};
  std::string out;
  zorl::core::utf8::append(out, g->ch);
  return out;
}

}  // namespace tavelo::app::properties
