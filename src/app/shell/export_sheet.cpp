/*
 * Builds two sheets, each a body function run inside the common sheet shell. The export sheet
 * computes the needle plan and a view of the app's state, draws options on the left and the plan
 * on the right from that one view, and lets the footer report which button was pressed. Option
 * controls write to the app while they are drawn, whereas the footer's actions wait until the
 * shell has returned. The limits sheet lists fixed sections of text and has a single button that
 * closes it.
 */
#include <cmath>
#include <string>
#include <vector>

#include "app/canvas/paint.hpp"
#include "app/dialogs/sheet.hpp"
#include "app/shell/production_sheets.hpp"
#include "app/shell/sheet_text.hpp"
#include "app/state/documents/export.hpp"
#include "app/state/production/export_form.hpp"
#include "app/state/production/limits_text.hpp"
#include "app/state/production/worksheet.hpp"
#include "app/state/properties/properties_design.hpp"
#include "ui/widgets.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"
#include "production/production.hpp"

namespace tavelo::app::shell {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

namespace {
namespace export_detail {

using namespace export_form;

constexpr float options_width = 330.0f;
// The plan column therefore starts 330 + 18 = 348 points from the left edge.
constexpr float column_gap = 18.0f;
constexpr float thread_cell = 250.0f;
constexpr float body_size = 12.5f;

zui::Rgb rgb_of(const Rgb& c) { return {c.r, c.g, c.b}; }

// The colour is the caller's choice, ordinary text colour included; the text stays unwrapped
// unless `wrap` is set.
gui::Response dim(gui::Region& ui, std::string_view text, gui::Color colour, bool wrap = false) {
  return sheet_text::body(ui, text, colour, wrap);
}

// The step number right-aligned in a box two digits wide.
void step_number(gui::Region& ui, std::size_t number, gui::Color colour) {
  gui::TextFormat format;
  format.font = ui.style().font(gui::TextStyle::Body);
  format.max_rows = 1;
  const std::string text = std::to_string(number);
  // The width of "00" is the least the box takes, so steps 1 to 99 end on the same right edge; a
  // wider number such as 100 widens its own box.
  const auto room = gui::layout(ui.ctx(), "00", format);
  const auto galley = gui::layout(ui.ctx(), text, format);
  const gui::Vec2 size{std::fmax(room->size().x, galley->size().x), std::fmax(room->size().y, galley->size().y)};
  const gui::Response r = ui.allocate(size, gui::Sense::hover());
  ui.painter().text({r.rect.max.x - galley->size().x, r.rect.min.y}, galley, colour);
  zui::widgets::name(ui, r, gui::Role::Label, std::nullopt, text);
}

// A checkbox on `value` whose hover text is `hover`.
void checkbox(gui::Region& ui, bool& value, std::string_view label, std::string_view hover) {
  const gui::Response r = tavelo::ui::widgets::checkbox(ui, value, label);
  // An empty `hover` attaches no hover text at all.
  if (!hover.empty()) (void)zui::container::backing_on_hover_text(ui, r, hover);
}

zui::widgets::Param trim_param() {
  zui::widgets::Param p;
  p.default_value = 3.0;
  // The slider covers less than the value may hold: 20 lies beyond the slider's end at 12 but
  // within the range that ends at 30.
  p.slider_range = {1.0, 12.0};
  p.value_range = {0.5, 30.0};
  p.label = std::string(trim_label);
  p.help = std::string(trim_hover);
  p.step = 0.1;
  p.unit = zui::widgets::ParamUnit::Length;
  return p;
}

// `v` was made before drawing began, so a choice made here changes the app at once while the rest
// of this frame still shows the earlier state.
void options_column(gui::Region& ui, App& app, const View& v) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  (void)dialogs::heading(ui, "Machine");
  {
    auto list = ui.child(gui::Layout::down());
    list->style_mut().spacing.item_spacing.y = 2.0f;
    const std::vector<production::Machine> presets = production::machines();
    // Rows and presets are paired by index, so the view must list machines in the order
    // production::machines() gives them. The loop stops at the shorter list, so neither is read
    // past its end.
    for (std::size_t i = 0; i < presets.size() && i < v.machines.size(); ++i) {
      if (tavelo::ui::widgets::list_choice(*list, v.machines[i].text, v.machines[i].selected, options_width).clicked) {
        pick_machine(app, presets[i]);
      }
    }
  }

  if (v.type_note) {
    dialogs::heading_with_note(ui, "File type", *v.type_note);
  } else {
    (void)dialogs::heading(ui, "File type");
  }
  // The picked index is used directly in all_formats, so v.types must keep that table's order; the
  // bound check drops an index outside it.
  if (const auto picked = tavelo::ui::widgets::dropdown_pick(ui, "fmt", "File type", v.types[v.type], options_width,
                                                             v.types, {}, v.type);
      picked && *picked < std::size(formats::all_formats)) {
    pick_type(app, formats::all_formats[*picked]);
  }
  // At most one extra line follows the file type, and only the checkbox changes anything.
  switch (v.type_extra) {
    case TypeExtra::TcCheckbox: checkbox(ui, app.write_options().tc, tc_label, tc_hover); break;
    case TypeExtra::DsbWarning: dialogs::note(ui, sheet_text::glyph_of("warning"), t.warning, dsb_warning); break;
    case TypeExtra::SvgText: (void)zui::widgets::faint(ui, svg_text); break;
    case TypeExtra::None: break;
  }

  (void)dialogs::heading(ui, "Joining objects");
  {
    design::params::Sewing& sewing = app.front.design.sewing;
    // Copied before any control runs, because the controls below write into the live settings and
    // end_sewing_edit needs the values from before them.
    const design::params::Sewing before = sewing;
    double typed = sewing.trim_len;
    (void)zui::widgets::param(ui, typed, trim_param(), v.inches, false);
    // The control edits a separate double; held_length is given both the typed and the stored
    // length, and its answer is what the design keeps.
    sewing.trim_len = properties::held_length(typed, sewing.trim_len);
    checkbox(ui, sewing.ties, ties_label, ties_hover);
    checkbox(ui, sewing.hidden_travel, travel_label, {});
    end_sewing_edit(app, before);
  }

  (void)dialogs::heading(ui, "Also save");
  checkbox(ui, app.worksheet, worksheet_label, {});
  if (v.cut_text) (void)zui::widgets::faint(ui, cut_text);
  // Without a label there is no split checkbox, and its warning is not shown either.
  if (v.split_label) {
    checkbox(ui, app.split_at_stops, *v.split_label, split_hover);
    if (v.split_warning) dialogs::note(ui, sheet_text::glyph_of("warning"), t.warning, split_warning);
  }
}

// Everything for the thread column goes into one child region, so swatch, icon and text count as a
// single cell of the grid.
void plan_cell(gui::Region& grid, const PlanRow& row, gui::Color muted) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  // Not centred: the column may grow without limit, and centring would put the row halfway down it.
  auto cell = grid.child(gui::Layout::across());
  if (row.swatch) (void)tavelo::ui::widgets::swatch_mark(*cell, rgb_of(*row.swatch), 16.0f);
  switch (row.cell) {
    case CellText::ThreadLabel: (void)dim(*cell, tavelo::app::canvas::thread_label(row.thread), t.text); break;
    case CellText::Pause:
      (void)sheet_text::icon(*cell, "pause", body_size, muted);
      (void)dim(*cell, row.text, t.text);
      break;
    case CellText::Word: (void)dim(*cell, row.text, t.text); break;
  }
  const float used = cell->used_rect().width();
  // Pads a short cell to the column's least width: one that used 180 points gets a blank item 70
  // wide. Cells already 250 or wider are left alone, as are those whose width is not finite.
  if (std::isfinite(used) && used < thread_cell) (void)cell->place({thread_cell - used, 1.0f});
}

void plan_column(gui::Region& ui, const View& v) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  dialogs::heading_with_note(ui, "Needle plan", plan_note);
  // A single-needle plan is one sentence, so the notes and the grid below are skipped.
  if (v.single_needle) {
    (void)dim(ui, single_needle, t.text, true);
    return;
  }
  if (v.rethread_note) dialogs::note(ui, sheet_text::glyph_of("warning"), t.warning, *v.rethread_note);
  if (v.steps_note) dialogs::note(ui, sheet_text::glyph_of("warning"), t.warning, *v.steps_note);
  {
    // The grid has four columns, so each plan row must add exactly four items: number, thread,
    // needle, stitches. One more or fewer would shift all the rows after it.
    auto grid = ui.child(gui::Layout::grid(4), "plan_grid");
    grid->style_mut().spacing.item_spacing = {10.0f, 6.0f};
    for (const PlanRow& row : v.plan) {
      step_number(*grid, row.number, t.form_dim);
      plan_cell(*grid, row, t.form_dim);
      (void)tavelo::ui::widgets::needle_chip(*grid, row.needle);
      (void)dim(*grid, row.stitches, t.form_dim);
    }
  }
  if (v.pause_note) dialogs::note(ui, sheet_text::glyph_of("pause"), t.form_dim, pause_note);
}

// The height a column used below `top`; 0 when it drew nothing.
float used_below(const gui::Region& column, float top) {
  const float h = column.used_rect().max.y - top;
  return std::isfinite(h) ? std::fmax(h, 0.0f) : 0.0f;
}

// Both columns start at the same top and are measured after drawing; the parent then reserves the
// taller, so 420 beside 300 reserves 420.
void columns(gui::Region& ui, App& app, const View& v) {
  const gui::Vec2 at = ui.cursor();
  const float width = ui.available().width();
  // Far enough down that neither column runs out of height while it is laid out.
  const float bottom = at.y + 1.0e6f;
  float height = 0.0f;
  {
    auto left = ui.child_at({at, {at.x + options_width, bottom}}, gui::Layout::down(), "export_options");
    options_column(*left, app, v);
    height = std::fmax(height, used_below(*left, at.y));
  }
  {
    const float from = at.x + options_width + column_gap;
    // In a region only 300 wide the column would start at 348 and end at 300; the maximum makes it
    // empty instead of inverted.
    auto right = ui.child_at({{from, at.y}, {std::fmax(from, at.x + width), bottom}}, gui::Layout::down(),
                             "export_plan");
    plan_column(*right, v);
    height = std::fmax(height, used_below(*right, at.y));
  }
  (void)ui.place({std::fmax(width, options_width + column_gap), height});
}

// What the footer reports back to the sheet; None means no button was pressed this frame.
enum class Pressed : std::uint8_t { None, Review, Export, Worksheet, Preview };

// Laid out from the right: the primary, "Worksheet…", "Preview image…"; the failing
// checks and "Review" at the left edge.
Pressed footer(gui::Region& f, App& app, const View& v) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  Pressed pressed = Pressed::None;
  if (dialogs::primary(f, app, true, tavelo::ui::widgets::glyph("export") + "  " + v.primary))
    pressed = Pressed::Export;
  if (zui::widgets::secondary_button(f, tavelo::ui::widgets::glyph("printer") + "  Worksheet\u2026").clicked) {
    pressed = Pressed::Worksheet;
  }
  const gui::Response preview = zui::widgets::secondary_button(f, "Preview image\u2026");
  if (preview.clicked) pressed = Pressed::Preview;
  if (v.failing) {
    const gui::Rect room = f.max_rect();
    // The failing text ends 12 points left of the preview button, the last one placed from the
    // right. If that button has no finite position, the whole footer width is used.
    const float end = std::isfinite(preview.rect.min.x) ? preview.rect.min.x - 12.0f : room.max.x;
    auto left = f.child_at({room.min, {std::fmax(room.min.x, end), room.max.y}}, gui::Layout::across().centred(),
                           "export_failing");
    // Long text is cut off at this edge so it can't paint over the buttons.
    left->narrow_clip(left->max_rect());
    (void)sheet_text::icon(*left, "warning_circle", body_size, t.error);
    (void)dim(*left, *v.failing, t.text);
    if (zui::widgets::secondary_button(*left, "Review").clicked) pressed = Pressed::Review;
  }
  return pressed;
}

}  // namespace export_detail
}  // namespace

SheetBody export_sheet() {
  return {"export", export_form::title, [](gui::Region& ui, App& app) {
            // The needle plan of this frame only: the design may change under the sheet.
            const std::vector<production::NeedleStop> stops = needle_plan(app);
            // Body and footer share this view, so the options, the plan and the failing checks
            // describe the same moment.
            const export_form::View v = export_form::view(app, stops);
            export_detail::Pressed pressed = export_detail::Pressed::None;
            const auto shown = dialogs::sheet_shell(
                ui, app, export_form::title, "", [&](gui::Region& body) { export_detail::columns(body, app, v); },
                [&](gui::Region& f) { pressed = export_detail::footer(f, app, v); });
            // Runs after the shell has finished with `v` and `stops`, so an action that changes
            // the app can't disturb a half-drawn sheet.
            switch (pressed) {
              case export_detail::Pressed::Review: export_form::review(app); break;
              case export_detail::Pressed::Export: export_design(app); break;
              case export_detail::Pressed::Worksheet: export_worksheet(app); break;
              case export_detail::Pressed::Preview: export_png(app); break;
              case export_detail::Pressed::None: break;
            }
            return shown;
          }};
}

}  // namespace tavelo::app::shell

namespace tavelo::app::shell {

namespace {
namespace limits_detail {

// The bullet at the top of its row and the text wrapping beside it, so a narrow sheet
// wraps the text under itself, never under the bullet.
void bullet_row(gui::Region& ui, std::string_view text) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  // Only the text wraps; the bullet is placed first and takes its width from the row, leaving the
  // remainder to the text.
  auto row = ui.child(gui::Layout::across());
  (void)sheet_text::body(*row, limits_text::bullet, t.form_dim, false);
  (void)sheet_text::body(*row, text, t.text, true);
}

// Takes no app state: all the wording comes from limits_text, so a new section or row there
// appears here without a change.
void body(gui::Region& ui) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  (void)sheet_text::body(ui, limits_text::subtitle, t.text_dim, true);
  zui::sections::add_space(ui, 2.0f);
  for (const limits_text::Section& section : limits_text::sections) {
    (void)dialogs::heading(ui, section.heading);
    for (const std::string_view row : section.rows) bullet_row(ui, row);
  }
  zui::sections::add_space(ui, 8.0f);
  dialogs::note(ui, sheet_text::glyph_of("info"), t.form_dim, limits_text::closing_note);
}

}  // namespace limits_detail
}  // namespace

SheetBody limits_sheet() {
  return {"info", limits_text::title, [](gui::Region& ui, App& app) {
            // Set by the footer and read after the shell returns, so the sheet is not closed while
            // it is still being drawn.
            bool close = false;
            const auto shown = dialogs::sheet_shell(
                ui, app, limits_text::title, "", [&](gui::Region& b) { limits_detail::body(b); },
                [&](gui::Region& f) { close = dialogs::primary(f, app, true, limits_text::close); });
            if (close) app.close_sheet();
            return shown;
          }};
}

}  // namespace tavelo::app::shell
