/*
 * Shows the stored sewing order proposal beside the present order and carries out the user's
 * choice. On every frame the sheet reads the proposal from the document's forms and closes itself
 * when there is none. The body and footer are drawn by callbacks that run inside sheet_shell. The
 * footer only records a choice, which is acted on once the shell has returned.
 */
#include "app/dialogs/optimize.hpp"

#include <cmath>
#include <optional>

#include "app/state/core/optimize_model.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"
#include "app/state/documents/document_forms.hpp"

namespace tavelo::app::dialogs {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

namespace {
namespace optimize_detail {

constexpr std::string_view title = "Optimize sewing order";
constexpr std::string_view intro = "Fewer colour changes and shorter jumps, keeping what has to stay put.";
constexpr std::string_view stays = "What has to stay put does.";
constexpr std::string_view stays_note =
    "Locked objects stay where they are, fills that overlap keep their layering, and patch stages keep their order.";
constexpr std::string_view as_good = "The order is already as good as it gets.";

gui::Response label(gui::Region& ui, std::string_view text, const gui::FontId& font, gui::Color colour) {
  return text_label(ui, text, font, colour, false);
}

// The grid has three columns, so labels must be added in threes: the empty label holds the corner
// above the captions, and every row gives a caption, the present figure and the proposed one. Two
// rows would make nine labels on three lines.
void comparison(gui::Region& ui, const OrderProposal& proposal, production::Units units) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  const gui::FontId body = ui.style().font(gui::TextStyle::Body);
  const gui::FontId figure{12.5f, "ui-semibold"};
  auto grid = ui.child(gui::Layout::grid(3), "optimize_figures");
  grid->style_mut().spacing.item_spacing = {28.0f, 8.0f};
  (void)label(*grid, "", body, t.text);
  (void)label(*grid, "Now", body, t.form_dim);
  (void)label(*grid, "Optimized", body, t.form_dim);
  for (const OptimizeRow& row : optimize_rows(proposal, units)) {
    (void)label(*grid, row.caption, body, t.text);
    (void)label(*grid, row.now, figure, t.text);
    (void)label(*grid, row.optimized, figure, t.text);
  }
}

}  // namespace optimize_detail
}  // namespace

SheetBody optimize_sheet() {
  return {"branch", optimize_detail::title, [](gui::Region& ui, App& app) {
            // This check must come before the slot is dereferenced below. It also closes the sheet
            // on the next frame if the slot was emptied while the sheet stayed open.
            if (!document_forms(app).optimize.proposal) {
              app.close_sheet();
              return zui::panel::WindowResponse{};
            }
            // A copy: the buttons below empty the slot while the sheet still draws.
            const OrderProposal proposal = *document_forms(app).optimize.proposal;
            const bool changed = proposal.changed();
            const production::Units units = app.library.units;
            // The callbacks set this by reference, so neither the document nor the open sheet
            // changes through these buttons while the shell is still laying out.
            enum class Choice { None, Use, Keep };
            Choice choice = Choice::None;
            const auto shown = sheet_shell(
                ui, app, optimize_detail::title, optimize_detail::intro,
                [&](gui::Region& b) {
                  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
                  optimize_detail::comparison(b, proposal, units);
                  zui::sections::add_space(b, 6.0f);
                  {
                    // Not centred: in the scrolling body a centred row would sit halfway
                    // down a height without end.
                    auto row = b.child(gui::Layout::wrapping());
                    (void)zui::widgets::faint(*row, optimize_detail::stays);
                    (void)info(*row, optimize_detail::stays_note);
                  }
                  if (!changed) note(b, "\uE182", t.form_dim, optimize_detail::as_good);
                },
                [&](gui::Region& f) {
                  // An unchanged proposal disables this button and names the other one Close. If
                  // both buttons report in the same frame, the later assignment wins and the order
                  // is kept.
                  if (primary(f, app, changed, "Use the new order")) choice = Choice::Use;
                  if (zui::widgets::secondary_button(f, changed ? "Keep mine" : "Close").clicked) choice = Choice::Keep;
                });
            if (choice == Choice::Use) {
              apply_proposal(app);
            } else if (choice == Choice::Keep) {
              // Keeping one's own order drops the proposal, so it isn't offered again from this
              // slot.
              document_forms(app).optimize.proposal.reset();
              app.close_sheet();
            }
            return shown;
          }};
}

}  // namespace tavelo::app::dialogs
