/*
 * Draws three small sheets: one moves or copies by a distance, one spaces objects with a gap, and
 * one adds or edits a guide line. Each frame starts by taking a view from the app, which supplies
 * texts and tells which actions are allowed. The fields then write into shape_forms, and a click
 * calls the matching move_space_guide function with the app. The view is not taken again after an
 * edit, so whatever in it depends on a field follows one frame later.
 */
#include <string_view>

#include "app/dialogs/sheet.hpp"
#include "app/shell/shape_sheets.hpp"
#include "app/shell/sheet_text.hpp"
#include "app/state/shapes/move_space_guide.hpp"
#include "production/units.hpp"
#include "ui/widgets.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/widgets.hpp"
#include "app/state/shapes/shape_forms.hpp"

namespace tavelo::app::shell {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace msg = move_space_guide;

namespace {

bool inches(const App& app) { return app.library.units == production::Units::Inches; }

// A labelled millimetre field shown in the person's unit; the field itself is answered.
gui::Response length_row(gui::Region& ui, std::string_view label, double& value, double limit, bool in) {
  // The limit counts both ways from zero: a limit of 50 admits values from -50 to 50. Callers pass
  // a positive limit and use the response for focus or a hover text.
  return zui::widgets::row(ui, label, [&](gui::Region& r) {
    return zui::widgets::length(r, value, msg::drag_step, {-limit, limit}, in);
  });
}

void info_note(gui::Region& ui, std::string_view text) {
  dialogs::note(ui, sheet_text::glyph_of("info"), zorl::theme::Tokens::get().text_dim, text);
}

}  // namespace

// Across and Down only fill the form; nothing in the design moves until Move or Copy is clicked,
// so Cancel has nothing to undo.
SheetBody move_by_sheet() {
  return {"crosshair", msg::move_title, [](gui::Region& ui, App& app) {
            auto& f = shape_forms(app).move_by;
            const msg::MoveByView v = msg::move_by_view(app);
            return dialogs::sheet_shell(
                ui, app, msg::move_title, msg::move_intro,
                [&](gui::Region& b) {
                  const gui::Response across = length_row(b, "Across", f.dx, msg::move_limit, inches(app));
                  dialogs::autofocus(b, app, across);
                  (void)length_row(b, "Down", f.dy, msg::move_limit, inches(app));
                  if (v.held) info_note(b, msg::held_note);
                },
                [&](gui::Region& ft) {
                  // Returning here skips Copy and Cancel for this frame, so a single click can't
                  // lead to two actions.
                  if (dialogs::primary(ft, app, v.can_move, "Move")) {
                    msg::move(app);
                    return;
                  }
                  // Copy is not tied to can_move and stays available when Move is not. The
                  // response is kept because the hover text must be attached whether or not it was
                  // clicked.
                  const gui::Response copy = zui::widgets::secondary_button(ft, "Copy");
                  (void)zui::container::backing_on_hover_text(ft, copy, v.copy_tip);
                  if (copy.clicked) {
                    msg::copy(app);
                  } else if (zui::widgets::secondary_button(ft, "Cancel").clicked) {
                    app.close_sheet();
                  }
                });
          }};
}

SheetBody spacing_sheet() {
  return {"align_center_horizontal", msg::spacing_title, [](gui::Region& ui, App& app) {
            const msg::SpacingView v = msg::spacing_view(app);
            return dialogs::sheet_shell(
                ui, app, msg::spacing_title, msg::spacing_intro,
                [&](gui::Region& b) {
                  // The range reaches below zero here too, so a negative gap can be entered.
                  const gui::Response gap = length_row(b, "Gap", shape_forms(app).spacing.gap, msg::gap_limit, inches(app));
                  dialogs::autofocus(b, app, gap);
                  // The same flag that turns off both spacing buttons brings up this note, so the
                  // person sees why they don't respond.
                  if (!v.can_space) info_note(b, msg::two_units_note);
                },
                [&](gui::Region& ft) {
                  if (dialogs::primary(ft, app, v.can_space, "Space across")) {
                    // The flag picks the direction: true spaces across, false spaces down.
                    msg::space(app, true);
                  } else if (tavelo::ui::widgets::secondary_button_if(ft, "Space down", v.can_space).clicked &&
                             v.can_space) {
                    msg::space(app, false);
                  } else if (zui::widgets::secondary_button(ft, "Cancel").clicked) {
                    app.close_sheet();
                  }
                });
          }};
}

// One sheet serves both a new guide and an existing one. v.editing hides the direction choice and
// adds Remove, while the title and the primary button's label come from the view.
SheetBody guide_sheet() {
  return {"ruler", "Guide", [](gui::Region& ui, App& app) {
            auto& f = shape_forms(app).guide;
            const msg::GuideView v = msg::guide_view(app);
            return dialogs::sheet_shell(
                ui, app, v.title, msg::guide_intro,
                [&](gui::Region& b) {
                  if (!v.editing) {
                    // The direction decides what f.at measures: with down true and at 20, the line
                    // runs from top to bottom, 20 mm to one side of the centre; with down false it
                    // runs from side to side, 20 mm above or below it.
                    const std::optional<bool> runs = zui::widgets::choice_of<bool>(
                        b, "Runs", f.down,
                        {{true, "Down", "A line from top to bottom, across from the centre"},
                         {false, "Across", "A line from side to side, up or down from the centre"}});
                    if (runs) f.down = *runs;
                  }
                  const gui::Response at = length_row(b, v.place_label, f.at, msg::guide_limit, inches(app));
                  (void)zui::container::backing_on_hover_text(b, at, v.place_tip);
                  dialogs::autofocus(b, app, at);
                },
                [&](gui::Region& ft) {
                  if (dialogs::primary(ft, app, true, v.primary)) {
                    msg::guide_primary(app);
                  } else if (v.editing && zui::widgets::secondary_button(ft, "Remove").clicked) {
                    msg::remove_guide(app);
                  } else if (zui::widgets::secondary_button(ft, "Cancel").clicked) {
                    app.close_sheet();
                  }
                });
          }};
}

}  // namespace tavelo::app::shell
