/*
 * Builds the bodies of two import sheets, one for an SVG drawing and one for a list of stitch
 * files. Each function returns a SheetBody whose lambda draws a frame: it fetches its form from
 * document_forms and hands sheet_shell one callback for the controls and one for the buttons. The
 * controls write straight into the form, which carries the choices from frame to frame, so the
 * import calls need only the app. A click that reorders the stitch files is held back until the
 * rows are drawn.
 */
#include "app/shell/import_sheets.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "app/dialogs/sheet.hpp"
#include "app/shell/sheet_text.hpp"
#include "app/state/documents/import_forms.hpp"
#include "production/units.hpp"
#include "ui/widgets.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"
#include "app/state/documents/document_forms.hpp"
#include "app/state/documents/imports.hpp"

namespace tavelo::app::shell {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace forms = import_forms;

// Import depends on form.file holding a path, while the size choices can be changed without one.
// Cancel only closes the sheet and leaves the form as it stands.
SheetBody import_svg_sheet() {
  return {"import_svg", forms::svg_title, [](gui::Region& ui, App& app) {
            const zorl::theme::Tokens t = zorl::theme::Tokens::get();
            auto& form = document_forms(app).import_svg;
            return dialogs::sheet_shell(
                ui, app, forms::svg_title, forms::svg_intro,
                [&](gui::Region& b) {
                  // The file is optional, so each dereference of it stays inside this block;
                  // without one the sheet starts at the size choices.
                  if (form.file) {
                    {
                      auto row = b.child(gui::Layout::across());
                      (void)sheet_text::glyph(*row, "\uE2CA", 12.5f, t.form_dim);
                      (void)sheet_text::label(*row, forms::file_name(*form.file), {12.5f, "ui-semibold"}, t.text, false);
                    }
                    // This text is for display only, and form.file keeps the real path. The label
                    // shows a form shortened to path_chars, the hover text the whole.
                    const std::string whole = zorl::core::utf8::lossy(form.file->string());
                    const gui::Response path =
                        sheet_text::label(b, zui::widgets::short_path(whole, forms::path_chars), {11.0f, ""}, t.text_dim, false);
                    (void)zui::container::backing_on_hover_text(b, path, whole);
                  }
                  zui::sections::add_space(b, 6.0f);
                  const float wide = b.available().width();
                  // Two choices share one bool, so they can't both be selected. The first click is
                  // stored before the second choice is drawn: with keep_size false, clicking here
                  // makes it true, and the second is already drawn unselected in the same frame,
                  // while this one shows as selected in the next.
                  if (tavelo::ui::widgets::list_choice(b, forms::drawn_size, form.keep_size, wide).clicked) form.keep_size = true;
                  if (tavelo::ui::widgets::list_choice(b, forms::scale_to_width, !form.keep_size, wide).clicked) {
                    form.keep_size = false;
                  }
                  // Tested after both choices, so the width field appears or goes in the same
                  // frame as the click.
                  if (!form.keep_size) {
                    zui::widgets::Param param;
                    param.label = "Width";
                    param.slider_range = {forms::slider_min, forms::slider_max};
                    param.value_range = {forms::width_min, forms::width_max};
                    param.step = forms::width_step;
                    param.unit = zui::widgets::ParamUnit::Length;
                    // The control edits a copy. held_width gets the edited value together with the
                    // one from before the edit, and only its answer reaches the form, so the raw
                    // value of the control is never stored.
                    const double last = form.width;
                    double width = form.width;
                    (void)zui::widgets::param(b, width, param, app.library.units == production::Units::Inches, false);
                    form.width = forms::held_width(width, last);
                  }
                  auto row = b.child(gui::Layout::wrapping());
                  (void)zui::widgets::faint(*row, forms::svg_faint);
                  (void)dialogs::info(*row, forms::svg_info);
                },
                [&](gui::Region& f) {
                  // Cancel is reached only when Import was not clicked, so one frame can't both
                  // import and close through Cancel.
                  if (dialogs::primary(f, app, form.file.has_value(), "Import")) {
                    import_svg(app);
                  } else if (zui::widgets::secondary_button(f, "Cancel").clicked) {
                    app.close_sheet();
                  }
                });
          }};
}

SheetBody import_files_sheet() {
  // The return type is spelled out because the early return of empty braces gives the compiler
  // nothing to deduce it from.
  return {"import_files", forms::files_title, [](gui::Region& ui, App& app) -> zui::panel::WindowResponse {
            auto& form = document_forms(app).import_files;
            // With no files left there is nothing to draw, so the sheet closes itself and the
            // frame ends here. The code below can count on at least one file.
            if (form.files.empty()) {
              app.close_sheet();
              return {};
            }
            const zorl::theme::Tokens t = zorl::theme::Tokens::get();
            return dialogs::sheet_shell(
                ui, app, forms::files_title, forms::files_intro,
                [&](gui::Region& b) {
                  (void)sheet_text::body(b, forms::sewn_in_order, t.form_dim, false);
                  // Holds at most one swap per frame; a later click in the loop would replace an
                  // earlier one. It stays empty when no arrow is clicked.
                  std::optional<std::size_t> swap;
                  const std::vector<forms::FileRow> rows = forms::rows(form.files);
                  for (std::size_t i = 0; i < rows.size(); ++i) {
                    const forms::FileRow& r = rows[i];
                    // A row as high as its buttons, the texts centred on them.
                    const gui::Vec2 at = b.cursor();
                    // Never below zero, so a region with no room left can't give a row whose right
                    // edge lies left of its start.
                    const float wide = std::fmax(b.available().width(), 0.0f);
                    // Built from the cursor as it was before the allocation below, so the strip
                    // reserved in b and the child laid over it cover the same place.
                    const gui::Rect line{at, {at.x + wide, at.y + 22.0f}};
                    (void)b.allocate({wide, 22.0f}, gui::Sense::hover());
                    // The index tells the rows apart, so it belongs to a place in the list and not
                    // to a file that moves through it.
                    auto row = b.child_at(line, gui::Layout::across().centred(), std::to_string(i));
                    (void)sheet_text::body(*row, r.number, t.text_dim, false);
                    const gui::Response name = sheet_text::body(*row, r.name, t.text, false);
                    (void)zui::container::backing_on_hover_text(*row, name, r.path);
                    auto end = row->child(gui::Layout::right_to_left().centred(), "ends");
                    {
                      // Laid out from the right, so this button stands at the edge and the earlier
                      // one to its left. Each has a child of its own because disabling acts on the
                      // whole region: a row that can't go later may still go earlier.
                      auto later = end->child(end->layout(), "later");
                      if (!r.later) later->disable();
                      if (tavelo::ui::widgets::icon_button_sized(*later, "\uE03E", r.later_tip, 2, 22.0f).clicked && r.later) {
                        swap = forms::later_swap(i);
                      }
                    }
                    {
                      auto earlier = end->child(end->layout(), "earlier");
                      if (!r.earlier) earlier->disable();
                      if (tavelo::ui::widgets::icon_button_sized(*earlier, "\uE08E", r.earlier_tip, 2, 22.0f).clicked &&
                          r.earlier) {
                        swap = forms::earlier_swap(i);
                      }
                    }
                  }
                  // The rows were drawn from a copy; the new order shows next frame.
                  forms::apply_swap(form.files, swap);
                  zui::sections::add_space(b, 6.0f);
                  // The answer is empty in a frame without a pick, and the form then keeps its
                  // value.
                  const std::optional<bool> placed = zui::widgets::choice_of<bool>(
                      b, forms::place_them, form.centre,
                      {{false, forms::where_sewn, forms::where_sewn_hint}, {true, forms::centred, forms::centred_hint}});
                  if (placed) form.centre = *placed;
                  const gui::Response one = tavelo::ui::widgets::checkbox(b, form.one_piece, forms::one_piece);
                  (void)zui::container::backing_on_hover_text(b, one, forms::one_piece_tip);
                  const gui::Response refs = tavelo::ui::widgets::checkbox(b, form.reference, forms::as_references);
                  dialogs::autofocus(b, app, refs);
                },
                [&](gui::Region& f) {
                  // Needs no condition, since an empty list has already closed the sheet.
                  if (dialogs::primary(f, app, true, "Import")) {
                    forms::import_files(app);
                  } else if (zui::widgets::secondary_button(f, "Cancel").clicked) {
                    // Goes through the form's own cancel call, unlike the SVG sheet, which closes
                    // the sheet directly.
                    forms::cancel_files(app);
                  }
                });
          }};
}

}  // namespace tavelo::app::shell
