/*
 * Small helpers for text and icons in the sheets: the labels pass through to the dialogs'
 * text_label, and the icons take a square of space and paint into it.
 */
#include "app/shell/sheet_text.hpp"

#include <cmath>
#include <variant>

#include "app/dialogs/sheet.hpp"
#include "ui/widgets.hpp"
#include "ui/look.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::shell::sheet_text {

namespace gui = zorl::gui;

gui::Response label(gui::Region& ui, std::string_view text, const gui::FontId& font, gui::Color colour, bool wrap) {
  return dialogs::text_label(ui, text, font, colour, wrap);
}

gui::Response body(gui::Region& ui, std::string_view text, gui::Color colour, bool wrap) {
  // The font is read from this region's style, so a body font changed there is followed.
  return label(ui, text, ui.style().font(gui::TextStyle::Body), colour, wrap);
}

gui::Response glyph(gui::Region& ui, std::string_view glyph_text, float size, gui::Color colour) {
  const gui::Response r = ui.allocate({size, size}, gui::Sense::hover());
  // paint_ink wants an icon's name, so the glyph is first turned back into one; icon below starts
  // from the name.
  zorl::look::icons::paint_ink(ui, r.rect, tavelo::ui::kit::look::icon_name(glyph_text), colour);
  return r;
}

gui::Response icon(gui::Region& ui, std::string_view name, float size, gui::Color colour) {
  const gui::Response r = ui.allocate({size, size}, gui::Sense::hover());
  zorl::look::icons::paint_ink(ui, r.rect, name, colour);
  return r;
}

std::string glyph_of(std::string_view name) { return tavelo::ui::widgets::glyph(name); }

}  // namespace tavelo::app::shell::sheet_text
