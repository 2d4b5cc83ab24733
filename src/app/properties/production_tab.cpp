/*
 * Draws the production cards, choosing a body for each card by its id. The job body edits the
 * design's production info in place and returns whether a text box changed it; those answers
 * gather into one flag, and the app is marked changed once, after the last card. The machine body
 * does not feed that flag: it works on the app's machine directly or hands a picked model to
 * `pick_machine`. The output body edits nothing itself and only issues commands.
 */
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "app/properties/cards.hpp"
#include "app/properties/text.hpp"
#include "app/state/properties/properties_production.hpp"
#include "app/state/properties/properties_thread.hpp"
#include "ui/look.hpp"
#include "ui/widgets.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"
#include "diagnostics/diagnostics.hpp"
#include "production/production.hpp"

namespace tavelo::app::properties {

namespace {
namespace production_tab_detail {

namespace gui = zorl::gui;
namespace zui = zorl::ui;



gui::Response dim_text(Region& ui, std::string_view text) {
  return text_label(ui, text, gui::FontId{12.0f, ""}, zorl::theme::Tokens::get().form_dim);
}

// Leaves 8 points free beside a control in a row. The floor at zero matters in a narrow panel: 100
// points give 92, while 5 would give -3 and are held at 0.
float less_8(const Region& in) { return std::fmax(in.available().width() - 8.0f, 0.0f); }

// The Job card; true when a text box changed the design this frame.
bool job_body(Region& b, App& app) {
  // A reference into the open design, so the text boxes below write straight to it and there is no
  // later step that stores the values.
  design::Production& info = app.front.design.info;
  bool changed = false;
  zui::widgets::row(b, "Customer or job", [&](Region& in) {
    zui::fields::TextBox box;
    box.width = less_8(in);
    const gui::Response r = zui::widgets::text_box(in, info.customer, box);
    zui::widgets::name_with_text(in, r, gui::Role::TextInput, "Customer or job", info.customer);
    if (r.changed) changed = true;
  });
  zui::widgets::row(b, "Revision", [&](Region& in) { (void)dim_text(in, revision_text(info.revision)); });
  (void)dim_text(b, "Notes for the operator");
  zui::fields::TextBox notes;
  notes.width = b.available().width();
  notes.rows = 3;
  notes.hint = "Printed on the worksheet";
  const gui::Response r = zui::widgets::text_box(b, info.notes, notes);
  zui::widgets::name_with_text(b, r, gui::Role::MultilineTextInput, "Notes for the operator", info.notes);
  if (r.changed) changed = true;
  return changed;
}

void machine_body(Region& b, App& app) {
  zui::widgets::row(b, "Model", [&](Region& in) {
    // The labels and the machines are used as matching lists: the dropdown returns a position
    // among the labels, and the same position selects the machine. Keep both in the same order.
    const MachineChoices c = machine_choices(app.machine());
    const auto picked = tavelo::ui::widgets::dropdown_pick(in, "machine", "Model", app.machine().label, less_8(in),
                                                           c.labels, {}, c.marked);
    // The position is checked before it is used as an index, so a pick beyond the machines does
    // nothing.
    if (picked && *picked < c.machines.size()) (void)pick_machine(app, c.machines[*picked]);
  });
  zui::widgets::row(b, "Needles", [&](Region& in) {
    (void)tavelo::ui::widgets::number<std::uint8_t>(in, app.machine().needles, {1, 15}, 1, "");
  });
  zui::widgets::row(b, "Machine speed", [&](Region& in) {
    const gui::Response r =
        tavelo::ui::widgets::number<std::uint32_t>(in, app.machine().spm, {100, 1500}, 1, "stitches/min");
    (void)zui::container::backing_on_hover_text(
        in, r, "For the sewing-time estimate. The playback speed at the bottom is separate.");
  });
  // The button is part of the condition, so it is drawn only when the machine shows needle
  // threads; swapping the two tests would draw it for every machine.
  if (shows_needle_threads(app.machine()) &&
      zui::widgets::secondary_button(b, icon_glyph(b.ctx(), "needle") + "  Threads on the needles\u2026").clicked) {
    app.command(threads_sheet_command);
  }
}

void output_body(Region& b, App& app) {
  // The check result sets the tone of the first line only. A failing check does not hold back the
  // export button below, which is drawn in both cases.
  const CheckLine line = check_line(app.front.warnings);
  if (line.failing) {
    warn(b, line.text);
  } else {
    outcome(b, line.text);
  }
  auto buttons = b.child(gui::Layout::wrapping());
  if (zui::widgets::primary_button(*buttons, icon_glyph(b.ctx(), "export") + "  " + export_label(app.export_format())).clicked) {
    app.command(export_command);
  }
  if (zui::widgets::secondary_button(*buttons, icon_glyph(b.ctx(), "printer") + "  Worksheet\u2026").clicked) {
    app.command(worksheet_command);
  }
}

}  // namespace production_tab_detail
}  // namespace

void production_tab_ui(Region& ui, App& app) {
  using namespace production_tab_detail;
  bool changed = false;
  const std::vector<Card> cards = production_cards(app.front.design, app.machine());
  for (const Card& card : cards) {
    (void)zui::widgets::card_with(ui, card.id, card.title, card.summary, card.open_at_first, [&](Region& b) {
      zui::sections::add_space(b, 2.0f);
      if (card.id == "card_production") {
        if (job_body(b, app)) changed = true;
      } else if (card.id == "card_machine") {
        // The machine body returns nothing, so a change made there does not mark the design as
        // changed here. Any card id other than the two tested falls through to the output body, so
        // a new card needs its own branch.
        machine_body(b, app);
      } else {
        output_body(b, app);
      }
      zui::sections::add_space(b, 6.0f);
    });
  }
  if (changed) app.mark_changed();
}

}  // namespace tavelo::app::properties
