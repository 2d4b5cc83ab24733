/*
 * Draws the frame shared by the dialogs (header band, scrolling body, footer) and the small pieces
 * their bodies and footers are built from. sheet_shell lays the three out in that order, calling
 * the caller's parts as it goes, and then stores the measured widths in the context's temporary
 * memory under one fixed id. Closing is reported through the app, not through the returned
 * response.
 */
#include "app/dialogs/sheet.hpp"

#include <cmath>
#include <string>

#include "app/state/core/sheets.hpp"
#include "ui/look.hpp"
#include "ui/widgets.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::dialogs {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

namespace {
namespace sheet_detail {

constexpr float body_size = 12.5f;

// An icon of the installed set, by name, in a square as high as a line at `size`.
gui::Response icon(gui::Region& ui, std::string_view name, float size, gui::Color colour) {
  // Hover sense lets callers such as info attach hover text to the icon.
  const gui::Response r = ui.allocate({size, size}, gui::Sense::hover());
  zorl::look::icons::paint_ink(ui, r.rect, name, colour);
  return r;
}

}  // namespace sheet_detail
}  // namespace

zui::panel::WindowResponse sheet_shell(gui::Region& ui, App& app, std::string_view title, std::string_view intro,
                                       const SheetPart& body, const SheetPart& footer) {
  return sheet_shell(ui, app, title, intro, true, body, footer);
}

// Either part may be empty and is then skipped. With closable false the header band is told not to
// offer closing.
zui::panel::WindowResponse sheet_shell(gui::Region& ui, App& app, std::string_view title, std::string_view intro,
                                       bool closable, const SheetPart& body, const SheetPart& footer) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  const float width = ui.max_rect().width();
  {
    auto band = ui.child(ui.layout(), "zorl_header_band");
    // Closing doesn't end the frame: the body and footer still run after close_sheet, so the parts
    // must not rely on the sheet still being open.
    if (zui::panel::header_band_in(*band, sheets::dialog_icon(app.sheet), title, nullptr, closable)) {
      app.close_sheet();
    }
  }
  const gui::ScrollOutput scrolled = zui::panel::sheet_body(ui, [&](gui::Region& inner) {
    // An empty intro leaves out the gap as well as the text.
    if (!intro.empty()) {
      (void)text_label(inner, intro, inner.style().font(gui::TextStyle::Body), t.form_dim, true);
      zui::sections::add_space(inner, 2.0f);
    }
    if (body) body(inner);
  });
  zui::panel::sheet_footer_ui(ui, [&](gui::Region& row) {
    if (footer) footer(row);
  });
  // How much wider the content is than the visible part of the body: content of 430 in a view of
  // 400 gives 30, and narrower content gives a negative number.
  const float beyond = scrolled.content_size.x - scrolled.view.width();
  const float used = ui.used_rect().width();
  // Every shell writes to the same slot, so the last one drawn in a frame replaces earlier values.
  // This has to follow the footer, because the used width is only complete once all three parts
  // are laid out.
  ui.ctx().memory().temp<DialogLayout>(layout_id()) =
      DialogLayout{width, sheets::overflow(width, beyond, used)};
  return {};
}

bool primary(gui::Region& ui, App& app, bool enabled, std::string_view text) {
  gui::Response r;
  {
    // The button gets its own region so that disabling it leaves the rest of the footer usable.
    auto scope = ui.child(ui.layout());
    if (!enabled) scope->disable();
    r = zui::widgets::primary_button(*scope, text);
    if (enabled) r = zui::container::backing_on_hover_text(*scope, r, "Return");
  }
  // A press of Return is passed on beside the click, so a true result need not mean that the
  // button was clicked.
  return sheets::take_primary(app.enter_pressed, enabled, enabled && r.clicked);
}

void autofocus(gui::Region& ui, App& app, const gui::Response& response) {
  if (sheets::take_autofocus(app)) ui.ctx().request_focus(response.id);
}


// The fixed name gives the same id on every frame and for every sheet, so whoever reads the layout
// needs no handle to the sheet that wrote it.
gui::WidgetId layout_id() { return gui::WidgetId::named("dialog-layout"); }

gui::Response heading(gui::Region& ui, std::string_view text) {
  zui::sections::add_space(ui, 2.0f);
  return text_label(ui, text, {sheet_detail::body_size, "ui-semibold"}, zorl::theme::Tokens::get().text, false);
}

void heading_with_note(gui::Region& ui, std::string_view title, std::string_view note_text) {
  zui::sections::add_space(ui, 2.0f);
  // Not centred: in a scrolling body, or a column as tall as it may grow, a centred row
  // would sit halfway down a height without end. The icon is as high as the heading.
  auto row = ui.child(gui::Layout::wrapping());
  (void)text_label(*row, title, {sheet_detail::body_size, "ui-semibold"}, zorl::theme::Tokens::get().text, false);
  (void)info(*row, note_text);
}

void note(gui::Region& ui, std::string_view glyph, gui::Color colour, std::string_view text) {
  auto row = ui.child(gui::Layout::across());
  const std::string_view name = tavelo::ui::kit::look::icon_name(glyph);
  // The icon takes the Body style's size, or 12.5 if the style has none, while the text is always
  // 12.5. With Body at 14, a 14 point icon stands beside 12.5 point text.
  const auto& styles = row->style().text_styles;
  const auto body = styles.find(gui::TextStyle::Body);
  (void)sheet_detail::icon(*row, name, body != styles.end() ? body->second.size : sheet_detail::body_size, colour);
  (void)text_label(*row, text, {sheet_detail::body_size, ""}, colour, true);
}

// The icon shows no words, so the text is given twice: as its accessible name and as its hover
// text.
gui::Response info(gui::Region& ui, std::string_view text) {
  gui::Response r = sheet_detail::icon(ui, "info", sheet_detail::body_size, zorl::theme::Tokens::get().text_dim);
  zui::widgets::name(ui, r, gui::Role::Label, std::nullopt, text);
  return zui::container::backing_on_hover_text(ui, r, text);
}

gui::Response text_label(gui::Region& ui, std::string_view text, const gui::FontId& font, gui::Color colour, bool wrap) {
  return tavelo::ui::widgets::text_label(ui, text, font, colour,
                                         wrap ? tavelo::ui::widgets::Lines::Wrapped : tavelo::ui::widgets::Lines::One);
}

}  // namespace tavelo::app::dialogs
