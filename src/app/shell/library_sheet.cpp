// The library sheet: the section control over the fabrics, thread charts, styles, patch
// templates and hoops, each list's rows with their buttons, and the charts' CSV import.
// What a row shows and what a button does come from app/state/library_form; this file
// lays them out and hands the clicks over once each list is drawn.
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/dialogs/sheet.hpp"
#include "app/shell/production_sheets.hpp"
#include "app/shell/sheet_text.hpp"
#include "app/state/production/library_form.hpp"
#include "ui/widgets.hpp"
#include "zorl/gui/scroll.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::shell {
namespace {
// The rows of the library's lists.
namespace library_rows {

namespace gui = zorl::gui;
namespace kw = tavelo::ui::widgets;

using ListRowAction = std::function<void(gui::Region&)>;

namespace detail {

constexpr float title_size = 12.5f;

// Rows stand in the body's scroll area, which has no height to centre in: items are
// centred down a box as high as a control instead.
float row_height() { return zorl::theme::measure::control_height(zorl::theme::Tokens::get()); }

// The title's column: the row's width less room for its buttons, never below 80 points.
float title_width(float available, float buttons) {
  if (!std::isfinite(available)) return 80.0f;
  return std::fmax(available - buttons, 80.0f);
}

// The title, cut to one line in its column at the row's cursor.
void title_column(gui::Region& row, std::string_view title, float width) {
  const float height = row_height();
  const gui::Vec2 at = row.cursor();
  {
    auto column = row.child_at({at, {at.x + width, at.y + height}}, gui::Layout::down());
    (void)kw::text_label(*column, title, {title_size, "ui-semibold"}, zorl::theme::Tokens::get().text, kw::Lines::Cut,
                         height);
  }
  row.place({width, height});
}

// A `side`-point square item centred down the row's box.
void centred(gui::Region& row, float side, const std::function<void(gui::Region&)>& add) {
  const float height = row_height();
  const gui::Vec2 at = row.cursor();
  const float top = at.y + std::fmax(height - side, 0.0f) * 0.5f;
  {
    auto cell = row.child_at({{at.x, top}, {at.x + side, top + side}}, gui::Layout::down());
    add(*cell);
  }
  row.place({side, std::fmax(height, side)});
}

}  // namespace detail

// One entry of a list: the title with the row's buttons beside it, the note under them,
// cut to one line with the whole note as its tooltip, then 1 point of space.
void list_row(gui::Region& ui, std::string_view title, std::string_view note, const ListRowAction& action) {
  {
    auto row = ui.child(gui::Layout::across());
    detail::title_column(*row, title, detail::title_width(row->available().width(), 150.0f));
    if (action) action(*row);
  }
  if (!note.empty()) {
    const gui::Response r = kw::text_label(ui, note, {11.0f, ""}, zorl::theme::Tokens::get().text_dim, kw::Lines::Cut);
    (void)zorl::ui::container::backing_on_hover_text(ui, r, note);
  }
  zorl::ui::sections::add_space(ui, 1.0f);
}

// One thread chart: the title, an info mark carrying the notes, the buttons; the row
// wraps when narrow; 2 points of space after.
void list_row_noted(gui::Region& ui, std::string_view title, std::string_view notes, const ListRowAction& action) {
  {
    auto row = ui.child(gui::Layout::wrapping());
    detail::title_column(*row, title, detail::title_width(row->available().width(), 170.0f));
    if (!notes.empty()) detail::centred(*row, 12.5f, [&](gui::Region& cell) { (void)dialogs::info(cell, notes); });
    if (action) action(*row);
  }
  zorl::ui::sections::add_space(ui, 2.0f);
}

}  // namespace library_rows
}  // namespace
}  // namespace tavelo::app::shell

namespace tavelo::app::shell {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace kw = tavelo::ui::widgets;
namespace lf = library_form;

namespace {
namespace library_sheet_detail {

constexpr float icon_size = 22.0f;

// An icon button centred down the row.
bool icon(gui::Region& row, std::string_view name, std::string_view tip) {
  bool clicked = false;
  library_rows::detail::centred(row, icon_size, [&](gui::Region& cell) {
    clicked = kw::icon_button_sized(cell, kw::glyph(name), tip, 2, icon_size).clicked;
  });
  return clicked;
}

// "In use", disabled, or "Use".
bool use_button(gui::Region& ui, bool in_use) {
  const gui::Response r = kw::secondary_button_if(ui, in_use ? "In use" : "Use", !in_use);
  return r.clicked && !in_use;
}

void fabrics(gui::Region& ui, App& app) {
  dialogs::heading_with_note(ui, "Fabrics",
                             "Applying one sets pull compensation and spacing on every object, and notes it on the "
                             "worksheet.");
  std::optional<std::size_t> apply;
  const std::vector<lf::Row> fabrics = lf::fabric_rows(app.library);
  for (std::size_t i = 0; i < fabrics.size(); ++i) {
    library_rows::list_row(ui, fabrics[i].title, fabrics[i].note, [&](gui::Region& row) {
      if (zui::widgets::secondary_button(row, "Apply").clicked) apply = i;
    });
  }
  if (apply) lf::apply_fabric(app, *apply);

  (void)dialogs::heading(ui, "Stabilizers");
  std::optional<std::size_t> stabilizer;
  const std::vector<lf::Row> stabilizers = lf::stabilizer_rows(app.front.design);
  for (std::size_t i = 0; i < stabilizers.size(); ++i) {
    library_rows::list_row(ui, stabilizers[i].title, stabilizers[i].note, [&](gui::Region& row) {
      if (use_button(row, stabilizers[i].in_use)) stabilizer = i;
    });
  }
  if (stabilizer) lf::use_stabilizer(app, *stabilizer);

  (void)dialogs::heading(ui, "Thread weight");
  std::optional<std::size_t> weight;
  const std::vector<lf::Row> weights = lf::weight_rows(app.front.design);
  for (std::size_t i = 0; i < weights.size(); ++i) {
    library_rows::list_row(ui, weights[i].title, weights[i].note, [&](gui::Region& row) {
      if (use_button(row, weights[i].in_use)) weight = i;
    });
  }
  if (weight) lf::use_thread_weight(app, *weight);
}

// Rows whose own entries carry a remove button; the click names the entry's place in
// the library's own list.
lf::Slots removable_rows(gui::Region& ui, const std::vector<lf::Row>& rows, std::string_view tip) {
  std::size_t builtin = 0;
  while (builtin < rows.size() && !rows[builtin].removable) ++builtin;
  lf::Slots slots;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    library_rows::ListRowAction action;
    if (rows[i].removable) {
      action = [&, i](gui::Region& row) {
        if (icon(row, "trash", tip)) slots.remove = i - builtin;
      };
    }
    library_rows::list_row(ui, rows[i].title, rows[i].note, action);
  }
  return slots;
}

bool styles(gui::Region& ui, App& app) {
  dialogs::heading_with_note(ui, "Stitch styles", "Apply styles from an object's panel, and save your own there too.");
  return lf::take(app, lf::List::Styles, removable_rows(ui, lf::style_rows(app.library), "Remove this style"));
}

bool patches(gui::Region& ui, App& app) {
  dialogs::heading_with_note(ui, "Patch templates",
                             "Make your own in Object, New patch: set the size and save it as a template.");
  zui::sections::add_space(ui, 4.0f);
  lf::Slots slots;
  gui::ScrollArea area;
  area.id_salt = "patch_templates";
  area.max_height = 300.0f;
  (void)gui::scroll_area(ui, area, [&](gui::Region& list) {
    slots = removable_rows(list, lf::patch_rows(app.library), "Remove this template");
  });
  return lf::take(app, lf::List::Patches, std::move(slots));
}

bool hoops(gui::Region& ui, App& app) {
  dialogs::heading_with_note(ui, "Your hoops",
                             "Enter the sewing field, not the outer frame. On the EOX that's 30 mm less than the frame "
                             "each way.");
  zui::sections::add_space(ui, 4.0f);
  if (app.library.hoops.empty()) (void)zui::widgets::faint(ui, "None saved yet.");
  bool changed = lf::take(app, lf::List::Hoops, removable_rows(ui, lf::hoop_rows(app.library), "Remove this hoop"));
  const bool saved = lf::hoop_saved(app.library, app.front.design.hoop);
  if (kw::secondary_button_if(ui, lf::hoop_button(saved), !saved).clicked && !saved) {
    changed = lf::save_current_hoop(app) || changed;
  }
  return changed;
}

constexpr std::string_view import_note =
    "One thread per line: number,name,#rrggbb or number,name,r,g,b. A header line is fine. To correct a built-in "
    "chart from your own spools, give its name: matching codes take your names and colours, and the codes stay the "
    "chart's.";

bool charts(gui::Region& ui, App& app) {
  (void)dialogs::heading(ui, "Thread charts");
  const std::vector<production::Palette> all = app.library.all_palettes();
  const std::vector<lf::Row> rows = lf::chart_rows(app.library, all);
  const std::size_t builtin = all.size() - app.library.palettes.size();
  lf::Slots slots;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    library_rows::list_row_noted(ui, rows[i].title, rows[i].note, [&](gui::Region& row) {
      if (rows[i].removable && icon(row, "trash", "Remove this chart")) slots.remove = i - builtin;
      if (icon(row, "export", "Save this chart as CSV, to edit and bring back")) slots.save_csv = all[i];
      if (rows[i].droppable && zui::widgets::small_button(row, "Drop my corrections").clicked) {
        slots.drop = all[i].name;
      }
    });
  }
  bool changed = lf::take(app, lf::List::Charts, std::move(slots));

  LibrarySheet& form = library_sheet(app);
  dialogs::heading_with_note(ui, "Add your own from CSV", import_note);
  {
    auto row = ui.child(gui::Layout::wrapping());
    zui::fields::TextBox box;
    box.width = 220.0f;
    box.hint = "Chart name";
    const gui::Response name = zui::widgets::text_box(*row, form.chart_name, box);
    zui::widgets::name_with_text(*row, name, gui::Role::TextInput, "Chart name", form.chart_name);
    const std::string choose = sheet_text::glyph_of("folder_open") + "  Choose a CSV file\u2026";
    const gui::Response picked = zui::widgets::secondary_button(*row, choose);
    // Announced by its words alone, without the icon's character.
    zui::widgets::name(*row, picked, gui::Role::Button, std::nullopt, "Choose a CSV file\u2026");
    if (picked.clicked) lf::choose_csv(app);
  }
  {
    gui::ScrollArea area;
    area.id_salt = "csv";
    area.max_height = 120.0f;
    (void)gui::scroll_area(ui, area, [&](gui::Region& inner) {
      zui::fields::TextBox box;
      box.rows = 5;
      box.hint = "1001,Snow White,#ffffff";
      box.font = gui::FontId{zorl::theme::measure::control_text_size(zorl::theme::Tokens::get()), "monospace"};
      box.width = std::fmax(inner.available().width(), 0.0f);
      const gui::Response csv = zui::widgets::text_box(inner, form.chart_csv, box);
      zui::widgets::name_with_text(inner, csv, gui::Role::MultilineTextInput, "CSV lines", form.chart_csv);
    });
  }
  if (form.chart_error) {
    dialogs::note(ui, sheet_text::glyph_of("warning"), zorl::theme::Tokens::get().form_error, *form.chart_error);
  }
  const lf::ImportButton button = lf::import_button(form.chart_name, form.chart_csv);
  if (kw::secondary_button_if(ui, button.label, button.enabled).clicked && button.enabled) {
    changed = lf::add_or_correct(app) || changed;
  }
  return changed;
}

void body(gui::Region& ui, App& app) {
  const lf::Section section = lf::section_of(library_sheet(app).section);
  {
    auto row = ui.child(gui::Layout::across());
    if (const auto picked = zui::widgets::segments(*row, "Library section", lf::section_labels, {}, {},
                                                   static_cast<std::size_t>(section))) {
      library_sheet(app).section = static_cast<std::uint8_t>(*picked);
    }
  }
  zui::sections::add_space(ui, 4.0f);
  (void)zui::sections::divider(ui, "hairline");
  bool changed = false;
  switch (lf::section_of(library_sheet(app).section)) {
    case lf::Section::Fabrics: fabrics(ui, app); break;
    case lf::Section::Charts: changed = charts(ui, app); break;
    case lf::Section::Styles: changed = styles(ui, app); break;
    case lf::Section::Patches: changed = patches(ui, app); break;
    case lf::Section::Hoops: changed = hoops(ui, app); break;
  }
  lf::save_if_changed(app, changed);
}

zui::panel::WindowResponse library_dialog(gui::Region& ui, App& app) {
  return dialogs::sheet_shell(
      ui, app, "Library", "", [&](gui::Region& inner) { body(inner, app); },
      [&](gui::Region& footer) {
        // The footer runs from the right: "Done" at the edge, the remark before it.
        if (dialogs::primary(footer, app, true, "Done")) app.close_sheet();
        (void)zui::widgets::faint(footer, "Saved for every design.");
      });
}

}  // namespace library_sheet_detail
}  // namespace

SheetBody library_sheet() { return {"", "Library", &library_sheet_detail::library_dialog}; }

}  // namespace tavelo::app::shell
