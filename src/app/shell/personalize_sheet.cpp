/*
 * Draws the sheet that turns a list of names into a grid of lettering or into one file per name.
 * Its widgets edit the form kept in the app's state directly, and personalize_form derives a view
 * from that form: whether the field exists, whether the sheet is ready, and the texts to show. The
 * view is a snapshot, so it is taken again wherever earlier input could have changed it. The
 * footer runs its actions only when its own view says ready.
 */
#include <string>

#include "app/shell/production_sheets.hpp"
#include "app/shell/sheet_text.hpp"
#include "app/state/documents/export.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "app/state/production/personalize_form.hpp"
#include "production/production.hpp"
#include "ui/widgets.hpp"
#include "zorl/gui/scroll.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/fields.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::shell {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace namesf = personalize_form;

namespace {
namespace personalize_detail {

// The slider covers 0 to 30 while values up to 100 are accepted, so a gap of 45 is valid though it
// lies beyond the slider.
zui::widgets::Param gap_param() {
  zui::widgets::Param p;
  p.label = "Gap between names";
  p.default_value = 8.0;
  p.slider_range = {0.0, 30.0};
  p.value_range = {0.0, 100.0};
  p.step = 0.5;
  p.unit = zui::widgets::ParamUnit::Length;
  return p;
}

void body(gui::Region& ui, App& app) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  // A reference, not a copy: what the widgets below change is in the app's state at once, with no
  // step to store it.
  SheetForms::Personalize& form = sheet_forms(app).personalize;
  zui::widgets::row(ui, "Field name", [&](gui::Region& in) {
    zui::fields::TextBox box;
    box.width = 140.0f;
    box.font = in.style().font(gui::TextStyle::Body);
    return zui::widgets::text_box(in, form.field, box);
  });
  // Read after the field box so the warning follows what was typed this frame.
  const namesf::View shown = namesf::view(app);
  // Without the field the sheet explains what is missing and offers to add the lettering; the rest
  // of the body is still drawn, so names can be entered first.
  if (!shown.has_field) {
    dialogs::note(ui, tavelo::ui::widgets::glyph("warning"), t.warning, shown.missing);
    if (zui::widgets::secondary_button(ui, shown.add_label).clicked) namesf::add_lettering(app);
  }

  zui::sections::add_space(ui, 4.0f);
  (void)sheet_text::body(ui, namesf::names_label, t.text, false);
  gui::ScrollArea area;
  area.id_salt = "personalize-names";
  area.max_height = 180.0f;
  (void)gui::scroll_area(ui, area, [&](gui::Region& inner) {
    zui::fields::TextBox box;
    box.rows = 6;
    // The available width can fall below zero in a very narrow region; the box then gets zero
    // instead of a negative width.
    box.width = std::fmax(inner.available().width(), 0.0f);
    box.font = inner.style().font(gui::TextStyle::Body);
    const gui::Response names = zui::widgets::text_box(inner, form.names, box);
    zui::widgets::name_with_text(inner, names, gui::Role::TextInput, namesf::names_label, form.names);
    dialogs::autofocus(inner, app, names);
  });

  zui::widgets::row(ui, "Columns", [&](gui::Region& in) {
    return tavelo::ui::widgets::number<std::uint32_t>(in, form.columns, {1, 12}, 1, "");
  });
  (void)zui::widgets::param(ui, form.gap, gap_param(), app.library.units == production::Units::Inches, false);

  // Not centred: in the scrolling body a centred row would sit halfway down a height
  // without end.
  auto row = ui.child(gui::Layout::wrapping());
  (void)zui::widgets::faint(*row, namesf::view(app).count);
  (void)dialogs::info(*row, namesf::count_info);
}

// `ready` gates both actions, and each returns after running so that one frame never makes the
// grid and exports files together. The reason text is reached only when neither ran, and is drawn
// only if the view holds one.
void footer(gui::Region& ui, App& app) {
  const namesf::View v = namesf::view(app);
  // The footer runs from the right: the grid first, then the files, then why neither runs.
  if (dialogs::primary(ui, app, v.ready, tavelo::ui::widgets::glyph("grid") + "  " + std::string(namesf::grid_label))) {
    make_name_grid(app);
    return;
  }
  if (tavelo::ui::widgets::secondary_button_if(ui, v.files_label, v.ready).clicked && v.ready) {
    export_per_name(app);
    return;
  }
  if (v.not_ready) (void)zui::widgets::faint(ui, *v.not_ready);
}

}  // namespace personalize_detail
}  // namespace

SheetBody personalize_sheet() {
  return {"users", namesf::title, [](gui::Region& ui, App& app) {
            return dialogs::sheet_shell(
                ui, app, namesf::title, namesf::intro, [&](gui::Region& body) { personalize_detail::body(body, app); },
                [&](gui::Region& footer) { personalize_detail::footer(footer, app); });
          }};
}

}  // namespace tavelo::app::shell
