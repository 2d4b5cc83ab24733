/*
 * Draws the first-run setup sheet, one page at a time. The step in the setup form decides the
 * page, the intro and the footer's buttons. Choices take effect as they are made and not at the
 * end: the machine and the hoop go through the setup rules, the units and the update check go into
 * the library, and the chart is kept as an index in the form. Footer clicks are gathered first and
 * handed to setup::press as one answer.
 */
#include "app/shell/setup_sheet.hpp"

#include <string>
#include <vector>

#include "app/dialogs/sheet.hpp"
#include "app/shell/sheet_text.hpp"
#include "app/state/documents/setup.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "ui/widgets.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"
#include "production/production.hpp"

namespace tavelo::app::shell {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

namespace {
namespace setup_detail {

constexpr float body_size = 12.5f;

// Rows of a list 2 points apart.
std::unique_ptr<gui::Region> list_column(gui::Region& ui) {
  auto column = ui.child(gui::Layout::down());
  // Set on the column alone, so the rest of the page keeps its own spacing.
  column->style_mut().spacing.item_spacing.y = 2.0f;
  return column;
}

void machine_page(gui::Region& ui, App& app, float width) {
  (void)sheet_text::body(ui, "Which machine will sew these designs? You can change it any time.",
                         zorl::theme::Tokens::get().text, true);
  {
    auto column = list_column(ui);
    for (const production::Machine& preset : production::machines()) {
      // The mark compares labels, so each preset needs a label of its own; a machine whose label
      // is no preset's leaves the list without a mark.
      if (tavelo::ui::widgets::list_choice(*column, setup::machine_row(preset), preset.label == app.machine().label, width)
              .clicked) {
        setup::pick_machine(app, preset);
      }
    }
  }
  (void)zui::widgets::faint(ui, "The EOX reads DST and DSB; Tavelo writes DST, as DSB is untested on it.");
}

void threads_page(gui::Region& ui, App& app, float width) {
  (void)sheet_text::body(ui, "Thread charts give each colour its spool number for worksheets and needle setup.",
                         zorl::theme::Tokens::get().text, true);
  // The form remembers just a position in this list, so the choice means the same chart only while
  // the charts keep their order.
  const std::vector<production::Palette> palettes = app.library.all_palettes();
  {
    auto column = list_column(ui);
    for (std::size_t i = 0; i < palettes.size(); ++i) {
      if (tavelo::ui::widgets::list_choice(*column, setup::palette_row(palettes[i]),
                                           i == sheet_forms(app).setup.palette, width)
              .clicked) {
        sheet_forms(app).setup.palette = i;
      }
    }
  }
  auto row = ui.child(gui::Layout::wrapping());
  (void)zui::widgets::faint(*row, "Add your own chart from a CSV file in the Library.");
  // The range is checked first because the kept index may lie past the end, as it does whenever
  // there are no charts; the note is then left out.
  if (sheet_forms(app).setup.palette < palettes.size() && !palettes[sheet_forms(app).setup.palette].notes.empty()) {
    (void)dialogs::info(*row, palettes[sheet_forms(app).setup.palette].notes);
  }
}

void units_page(gui::Region& ui, App& app) {
  using production::Units;
  (void)zui::widgets::choice<Units>(ui, "Units", app.library.units,
                                    {{Units::Millimetres, "Millimetres"}, {Units::Inches, "Inches"}});
  const std::vector<design::Hoop> presets = design::hoop_presets();
  std::vector<std::string> names;
  names.reserve(presets.size());
  // Kept in the order of the presets: the dropdown answers with a position in the names, and
  // pick_hoop gets that same number.
  for (const design::Hoop& h : presets) names.push_back(h.name);
  const design::Hoop& hoop = app.front.design.hoop;
  const std::optional<std::size_t> current = setup::hoop_preset_of(hoop);
  zui::widgets::row(ui, "Starting hoop", [&](gui::Region& in) {
    // The closed dropdown shows the design's own hoop name and the mark comes from the matching
    // preset, so a hoop that matches none still shows its name.
    if (const auto picked = tavelo::ui::widgets::dropdown_pick(in, "setup_hoop", "Starting hoop", hoop.name, 280.0f,
                                                               names, {}, current)) {
      setup::pick_hoop(app, *picked);
    }
  });
  (void)zui::widgets::faint(ui, "Designs are kept in millimetres; inches are for display. DST records 0.1 mm steps.");
}

void ready_page(gui::Region& ui, App& app) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  (void)sheet_text::body(ui, "You're set. A few places to start:", t.text, true);
  for (const std::string_view line : setup::ready_rows) {
    auto row = ui.child(gui::Layout::across());
    (void)sheet_text::icon(*row, "check", body_size, t.form_dim);
    (void)sheet_text::body(*row, line, t.text, true);
  }
  zui::sections::add_space(ui, 4.0f);
  dialogs::note(ui, sheet_text::glyph_of("info"), t.form_dim,
                "Test every new design on scrap fabric first. Tavelo's files are checked by an independent decoder, but "
                "not yet sewn on an EOX.");
  zui::sections::add_space(ui, 6.0f);
  // The checkbox edits a copy, so that the old value is still there to compare with.
  bool check = app.library.check_updates;
  const gui::Response r = tavelo::ui::widgets::checkbox(ui, check, "Check for updates automatically");
  (void)zui::container::backing_on_hover_text(ui, r, "When Tavelo opens and once a day; it installs one only when you say so");
  // The library is stored only in the frame the box changes; without this test the open page would
  // store it every frame.
  if (check != static_cast<bool>(app.library.check_updates)) {
    app.library.check_updates = check;
    (void)app.store_library();  // a failure here is not worth a message
  }
}

bool button(gui::Region& ui, App& app, setup::Button which, bool primary_kind) {
  const std::string_view text = setup::label(which);
  // The primary button is enabled on every page, so no choice has to be made before going on.
  if (primary_kind) return dialogs::primary(ui, app, true, text);
  return zui::widgets::secondary_button(ui, text).clicked;
}

}  // namespace setup_detail
}  // namespace

zui::panel::WindowResponse setup_dialog(gui::Region& ui, App& app) {
  // Fixed before anything is drawn; the step can move only at the end of the footer, so the intro,
  // the page and the buttons of one frame belong together.
  const std::size_t page = setup::page(sheet_forms(app).setup.step);
  return dialogs::sheet_shell(
      ui, app, setup::title, setup::intro(sheet_forms(app).setup.step),
      [&](gui::Region& body) {
        // Measured before the page adds anything, so the list rows can span the body's full width.
        const float width = body.available().width();
        switch (page) {
          case 0: setup_detail::machine_page(body, app, width); break;
          case 1: setup_detail::threads_page(body, app, width); break;
          case 2: setup_detail::units_page(body, app); break;
          // Any page past the third is drawn as the closing one.
          default: setup_detail::ready_page(body, app); break;
        }
      },
      [&](gui::Region& footer) {
        const setup::Footer f = setup::footer(sheet_forms(app).setup.step);
        // Holds one answer at most: should two buttons report a click in the same frame, the one
        // drawn later wins.
        std::optional<setup::Button> used;
        if (setup_detail::button(footer, app, f.primary, true)) used = f.primary;
        if (setup_detail::button(footer, app, f.secondary, false)) used = f.secondary;
        if (f.back) {
          // Laid out over the footer's whole rectangle instead of after the buttons already drawn,
          // so Back starts from the footer's own edge.
          auto left = footer.child_at(footer.max_rect(), gui::Layout::across().centred(), "setup_back");
          if (setup_detail::button(*left, app, setup::Button::Back, false)) used = setup::Button::Back;
        }
        // Pressed last, as it may change the step that the buttons above were chosen by.
        if (used) setup::press(app, *used);
      });
}

SheetBody setup_sheet() { return {"tavelo", setup::title, &setup_dialog}; }

}  // namespace tavelo::app::shell
