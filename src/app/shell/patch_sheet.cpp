/*
 * Draws the sheet for adding a patch: a template list on the left, the working template's settings
 * on the right, and a footer that acts on the result. The template lives in the app's form state,
 * so the columns and the footer never pass it to each other; each asks patchf::working for it.
 * Within a frame the body settles the choice first, then lists the templates, then edits a copy of
 * the working one and hands it back through patchf::keep_edits. The patchf functions do the work
 * behind the buttons, and the code here only decides when they are called.
 */
#include <array>
#include <string>
#include <vector>

#include "app/shell/production_sheets.hpp"
#include "app/state/production/patch_form.hpp"
#include "ui/widgets.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/fields.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::shell {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace patchf = patch_form;

namespace {
namespace patch_detail {

using design::paths::ShapeKind;
using production::MerrowLook;
using production::PatchTemplate;

// Used three times, and the uses must agree: as the width of each list row, of the list's own
// region, and of the space claimed for it in the row of columns.
constexpr float list_width = 230.0f;
constexpr float column_gap = 16.0f;

struct ShapeButton {
  ShapeKind kind;
  std::string_view icon;
  std::string_view hover;
};
constexpr std::array<ShapeButton, 4> shape_buttons{{{ShapeKind::Rect, "rectangle", "Rectangle"},
                                                    {ShapeKind::Ellipse, "circle", "Ellipse"},
                                                    {ShapeKind::Polygon, "hexagon", "Polygon"},
                                                    {ShapeKind::Star, "star", "Star"}}};

// `typical` spans the slider and `allowed` bounds the value itself, so a width of 300 lies past
// the slider's 200 but within the permitted 500. The ranges and the step are the same numbers
// whether or not the library uses inches; the unit shown is chosen by the flag passed to `param`.
// An empty `fallback` gives the parameter no default.
zui::widgets::Param length(std::string label, std::optional<double> fallback, zui::slider::Range typical,
                           zui::slider::Range allowed, double step, std::string help) {
  zui::widgets::Param p;
  p.label = std::move(label);
  p.default_value = fallback;
  p.slider_range = typical;
  p.value_range = allowed;
  p.step = step;
  p.help = std::move(help);
  p.unit = zui::widgets::ParamUnit::Length;
  return p;
}

// `v` was taken before the list is drawn, so a click changes the choice in the app but not the
// highlight drawn from `v` in this pass. The row's index is what identifies the template to
// `choose`, so the rows must be drawn in the view's order, without skipping or sorting.
void templates_column(gui::Region& ui, App& app, const patchf::View& v) {
  dialogs::heading_with_note(ui, "Template", patchf::order_note);
  zui::sections::add_space(ui, 2.0f);
  auto rows = ui.child(gui::Layout::down());
  rows->style_mut().spacing.item_spacing.y = 2.0f;
  for (std::size_t i = 0; i < v.rows.size(); ++i) {
    if (tavelo::ui::widgets::list_choice(*rows, v.rows[i].name, v.rows[i].selected, list_width).clicked) {
      patchf::choose(app, i);
    }
  }
}

void settings_column(gui::Region& ui, App& app) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  const bool inches = app.library.units == production::Units::Inches;
  // A row chosen on the left this frame shows here at once.
  const PatchTemplate before = patchf::working(app);
  // The widgets below write into this copy while `before` stays as it was, so that keep_edits
  // receives both the state before and after the frame's input.
  PatchTemplate tpl = before;

  (void)dialogs::heading(ui, "Size and border");
  zui::widgets::row(ui, "Shape", [&](gui::Region& in) {
    // The row wants one response back, but there are four buttons. Clicks are therefore handled
    // inside the loop, and the last button's response is returned merely to stand for the row.
    gui::Response last;
    for (const ShapeButton& b : shape_buttons) {
      // Taken before the button is drawn, so a button clicked in this pass is still drawn
      // unchosen. With Rect chosen, a click on Ellipse changes the kind after both have been
      // painted.
      const bool chosen = tpl.spec.kind == b.kind;
      last = tavelo::ui::widgets::icon_button_sized(in, tavelo::ui::widgets::glyph(b.icon), b.hover, chosen ? 1 : 0,
                                                    tavelo::ui::widgets::icon_button_side);
      if (last.clicked) tpl.spec.kind = b.kind;
    }
    return last;
  });
  (void)zui::widgets::param(ui, tpl.width, length("Width", std::nullopt, {30, 200}, {10, 500}, 0.5, ""), inches, false);
  (void)zui::widgets::param(ui, tpl.height, length("Height", std::nullopt, {30, 200}, {10, 500}, 0.5, ""), inches,
                            false);
  // Tested after the shape buttons, so choosing an ellipse hides the corner setting in the same
  // frame. The radius itself is left alone here and is there again when another shape is chosen.
  if (tpl.spec.kind != ShapeKind::Ellipse) {
    (void)zui::widgets::param(ui, tpl.corner_radius,
                              length("Round corners", 0.0, {0, 20}, {0, 50}, 0.5,
                                     "Rounds the shape's corners to this radius; 0 leaves them sharp. A faux merrow "
                                     "needs at least its own width."),
                              inches, false);
  }
  // The optional look is reduced to a yes or no for this choice, and set_merrow turns the answer
  // back into a change of the template. An empty result means there is nothing to apply.
  if (const std::optional<bool> merrow = zui::widgets::choice_of<bool>(
          ui, "Border", tpl.merrow.has_value(),
          {{false, "Satin", "A plain satin border"},
           {true, "Faux merrow", "A raised, rope-like edge like a merrowed patch's"}})) {
    patchf::set_merrow(tpl, *merrow);
  }
  // Guards the `*tpl.merrow` below, which needs a value, and is read after the border choice so
  // that it follows a switch made just above.
  if (tpl.merrow) {
    if (const std::optional<MerrowLook> look = zui::widgets::choice_of<MerrowLook>(
            ui, "Look", *tpl.merrow,
            {{MerrowLook::Rope, "Rope", "Satin stitches that lean forward, like an overlock's"},
             {MerrowLook::Wrap, "Wrap", "An upright satin with an open zigzag over it"}})) {
      tpl.merrow = *look;
    }
  }
  (void)zui::widgets::param(ui, tpl.border,
                            length("Border width", std::nullopt, {2, 8}, {1, 12}, 0.1,
                                   tpl.merrow ? "The faux merrow's width, laid in from the shape's edge. 3\u20136 mm "
                                                "suits one."
                                              : "The satin edge that covers the blank's raw edge."),
                            inches, false);
  (void)tavelo::ui::widgets::checkbox(ui, tpl.precut, "Precut blank (no trimming stop)");
  // Worked out from the edited copy, so the warning answers to the width, radius and border as
  // they stand after this frame's input.
  if (const std::optional<std::string> warning = patchf::merrow_warning(tpl, app.library.units)) {
    dialogs::note(ui, tavelo::ui::widgets::glyph("warning"), t.warning, *warning);
  }
  // Has to come after the last widget that writes to `tpl`; an edit made below this call would not
  // be handed back.
  patchf::keep_edits(app, before, tpl);

  zui::sections::add_space(ui, 6.0f);
  // Not centred: the scrolling body's height has no end to centre in.
  auto row = ui.child(gui::Layout::across());
  zui::fields::TextBox box;
  box.hint = "Template name";
  box.width = 170.0f;
  box.font = row->style().font(gui::TextStyle::Body);
  // This patch_sheet takes the app and gives the form's state; the one without arguments at the
  // end of the file builds the sheet. The box edits the stored name in place.
  const gui::Response name = zui::widgets::text_box(*row, patch_sheet(app).name, box);
  zui::widgets::name_with_text(*row, name, gui::Role::TextInput, "Template name", patch_sheet(app).name);
  // Judged on what template_name makes of the text, not on the raw text, and after the box so that
  // it follows this frame's typing.
  const bool can_save = !patchf::template_name(patch_sheet(app).name).empty();
  if (tavelo::ui::widgets::secondary_button_if(*row, "Save as template", can_save).clicked && can_save) {
    patchf::save_template(app, tpl);
  }
}

// The choice is clamped before anything reads it, and the view is taken once for the list. The
// settings column asks for the working template itself, which is why it can show a row clicked
// earlier in the same frame.
void body(gui::Region& ui, App& app) {
  patchf::clamp_choice(app);
  const patchf::View v = patchf::view(app);
  auto columns = ui.child(gui::Layout::across());
  columns->style_mut().spacing.item_spacing.x = column_gap;
  const gui::Vec2 at = columns->cursor();
  float left_height = 0.0f;
  {
    // The list gets a fixed rectangle from the cursor down to the row's end. Its height is known
    // only once it has been drawn, so the space is claimed afterwards with the measured height;
    // the settings then start 230 + 16 = 246 points from `at` instead of on top of the list.
    auto left = columns->child_at({at, {at.x + list_width, columns->max_rect().max.y}}, gui::Layout::down(),
                                  "templates");
    templates_column(*left, app, v);
    left_height = left->used_rect().height();
  }
  (void)columns->place({list_width, left_height});
  auto right = columns->child(gui::Layout::down(), "settings");
  settings_column(*right, app);
}

// Each of the first two actions returns at once, so a frame that adds the patch or closes the
// sheet draws no further buttons and cannot run a second action.
void footer(gui::Region& ui, App& app) {
  const PatchTemplate tpl = patchf::working(app);
  // The footer runs from the right: the primary, then Cancel, then the applique button.
  if (dialogs::primary(ui, app, true, tavelo::ui::widgets::glyph("seal") + "  Add patch")) {
    patchf::add_patch(app, tpl);
    return;
  }
  if (zui::widgets::secondary_button(ui, "Cancel").clicked) {
    app.close_sheet();
    return;
  }
  // The test comes first and short-circuits: when no applique can be made the button is not drawn
  // at all, rather than drawn greyed.
  if (patchf::can_make_applique(app) && zui::widgets::secondary_button(ui, patchf::applique_label).clicked) {
    patchf::make_applique(app, tpl);
  }
}

}  // namespace patch_detail
}  // namespace

// The outer function captures nothing and is handed the region and app on each call, so the
// returned value holds no reference to either. The two inner ones capture by reference and are
// meant for the sheet_shell call they are passed to.
SheetBody patch_sheet() {
  return {"seal", patchf::title, [](gui::Region& ui, App& app) {
            // No close button in the header: Escape and a click outside still close it.
            return dialogs::sheet_shell(
                ui, app, patchf::title, patchf::intro, false, [&](gui::Region& body) { patch_detail::body(body, app); },
                [&](gui::Region& footer) { patch_detail::footer(footer, app); });
          }};
}

}  // namespace tavelo::app::shell
