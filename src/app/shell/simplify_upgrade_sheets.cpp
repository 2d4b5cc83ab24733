/*
 * Builds the sheets for simplifying and for upgrading curves. Each asks its view function for the
 * frame's facts before the shell is drawn, and the body and footer work from that answer. The work
 * itself is left to the state's functions, which the footer calls on a click.
 */
#include <optional>
#include <string>

#include "app/dialogs/sheet.hpp"
#include "app/shell/shape_sheets.hpp"
#include "app/shell/sheet_text.hpp"
#include "app/state/shapes/simplify_upgrade.hpp"
#include "production/units.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/widgets.hpp"
#include "app/state/shapes/shape_forms.hpp"

namespace tavelo::app::shell {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace su = simplify_upgrade;

namespace {

zui::widgets::Param keep_within_param() {
  zui::widgets::Param p;
  p.label = std::string(su::keep_within);
  p.default_value = su::tolerance_default;
  p.slider_range = {su::tolerance_slider_low, su::tolerance_slider_high};
  // Set apart from the slider's range, so either can be changed without the other.
  p.value_range = {su::tolerance_low, su::tolerance_high};
  p.step = su::tolerance_step;
  p.help = std::string(su::keep_within_tip);
  // As a length it is subject to the inches flag that the sheet passes along with it.
  p.unit = zui::widgets::ParamUnit::Length;
  return p;
}

}  // namespace

SheetBody simplify_sheet() {
  return {"nodes", su::simplify_title, [](gui::Region& ui, App& app) {
            // Taken before the tolerance control runs, so a change made in this frame reaches the
            // counts and the Simplify button in the next one.
            const su::SimplifyView v = su::simplify_view(app);
            return dialogs::sheet_shell(
                ui, app, su::simplify_title, su::simplify_intro,
                [&](gui::Region& b) {
                  const bool inches = app.library.units == production::Units::Inches;
                  const gui::Response keep = zui::widgets::param(b, shape_forms(app).simplify.tolerance, keep_within_param(),
                                                                 inches, false);
                  dialogs::autofocus(b, app, keep);
                  (void)zui::widgets::faint(b, v.counts);
                },
                [&](gui::Region& ft) {
                  if (dialogs::primary(ft, app, v.can_simplify, "Simplify")) {
                    // Cancel is in the else branch, so it is neither drawn nor answered in the
                    // frame Simplify is clicked.
                    su::simplify(app);
                  } else if (zui::widgets::secondary_button(ft, "Cancel").clicked) {
                    app.close_sheet();
                  }
                });
          }};
}

SheetBody upgrade_sheet() {
  return {"sparkle", su::upgrade_title, [](gui::Region& ui, App& app) {
            const std::optional<std::string> sentence = su::upgrade_view(app);
            // No sentence means there is nothing to ask, so the sheet closes before its shell is
            // drawn.
            if (!sentence) {
              app.close_sheet();
              // The type is spelt out because the lambda's return type is deduced, which bare
              // braces don't allow.
              return zui::panel::WindowResponse{};
            }
            return dialogs::sheet_shell(
                ui, app, su::upgrade_title, su::upgrade_intro,
                [&](gui::Region& b) { (void)sheet_text::body(b, *sentence, zorl::theme::Tokens::get().text, true); },
                [&](gui::Region& ft) {
                  if (dialogs::primary(ft, app, true, "Upgrade")) {
                    su::upgrade(app);
                  } else if (zui::widgets::secondary_button(ft, "Cancel").clicked) {
                    // Cancel goes through the upgrade's own function here, not straight to
                    // close_sheet as in the sheet above.
                    su::cancel_upgrade(app);
                  }
                });
          }};
}

}  // namespace tavelo::app::shell
