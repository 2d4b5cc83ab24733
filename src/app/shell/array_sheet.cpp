// The array sheet as the sheet host shows it: a thin drawing of app/state/array_form.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/dialogs/sheet.hpp"
#include "app/shell/shape_sheets.hpp"
#include "app/state/shapes/array_form.hpp"
#include "ui/widgets.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/widgets.hpp"
#include "ops/align.hpp"

namespace tavelo::app::shell {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace af = array_form;

namespace {

using design::Spacing;

// Describes one distance for widgets::param. The slider spans `typical` while `allowed` bounds the
// value itself: the radius slides between 5 and 200 but may be anything from 1 to 1000.
zui::widgets::Param length_param(std::string label, double fallback, zui::slider::Range typical,
                                 zui::slider::Range allowed, std::string help) {
  zui::widgets::Param p;
  p.label = std::move(label);
  p.default_value = fallback;
  p.slider_range = typical;
  p.value_range = allowed;
  p.step = 0.5;
  p.help = std::move(help);
  p.unit = zui::widgets::ParamUnit::Length;
  return p;
}

void tip(gui::Region& ui, const gui::Response& r, std::string_view text) {
  (void)zui::container::backing_on_hover_text(ui, r, text);
}

// A whole-number field with its tooltip.
gui::Response count_field(gui::Region& ui, std::uint32_t& value, std::uint32_t low, std::uint32_t high,
                          std::string_view hover) {
  // The field edits the caller's number in place, and the response is handed back so that the
  // caller can test `changed` or give the field the focus.
  const gui::Response r = tavelo::ui::widgets::number<std::uint32_t>(ui, value, {low, high}, 1, "");
  tip(ui, r, hover);
  return r;
}

// "Across" or "Down": the Gap/Pitch segments, then the distance named after both.
void spacing_row(gui::Region& ui, std::string_view label, Spacing& kind, double& value, bool inches) {
  // Switching between gap and pitch changes only `kind`. The distance keeps its number, so 6
  // between two edges becomes 6 between two centres. The row answers with the length field's
  // response, not that of the segments.
  zui::widgets::row(ui, label, [&](gui::Region& in) {
    static constexpr std::array<std::string_view, 2> labels{"Gap", "Pitch"};
    static constexpr std::array<std::string_view, 2> tips{"Bare fabric between one copy's sewn edge and the next",
                                                          "From one copy's centre to the next"};
    // Position 0 means Gap and 1 means Pitch in the labels, the tips, the selected index and the
    // mapping back below, so a change of order has to be made in all four.
    const std::optional<std::size_t> picked = zui::widgets::segments(in, label, labels, {}, tips,
                                                                     kind == Spacing::Gap ? 0 : 1);
    if (picked) kind = *picked == 0 ? Spacing::Gap : Spacing::Pitch;
    // Built after the pick is stored, so the field's name follows in the same frame: "Across" with
    // Pitch chosen gives "Across pitch".
    const std::string name = std::string(label) + (kind == Spacing::Gap ? " gap" : " pitch");
    return zui::layout::named_control(in, name, [&](gui::Region& field) {
      return zui::widgets::length(field, value, af::length_step, {af::length_low, af::length_high}, inches);
    });
  });
}

// The circle has no spacing kinds. It uses `l.across` as the least gap between neighbours, the
// same number the grid edits as its distance across, so a change made in one layout is still there
// after switching to the other.
void circle_rows(gui::Region& b, App& app, design::ArrayLayout& l, bool inches) {
  const gui::Response copies = zui::widgets::row(b, "Copies", [&](gui::Region& in) {
    return count_field(in, l.count, 2, af::most_round, "How many round the circle, the original one of them");
  });
  // Each layout offers its own first field for the focus, here the copies and in the grid the
  // columns, because only one of the two sets of rows is drawn.
  dialogs::autofocus(b, app, copies);
  (void)zui::widgets::param(
      b, l.radius, length_param("Radius", 60.0, {5, 200}, {1, 1000}, "From the circle's centre to each copy's centre"),
      inches, false);
  const gui::Response angle = zui::widgets::row(b, "First at", [&](gui::Region& in) {
    return zui::widgets::value(in, l.angle, 1.0, {-360.0, 360.0}, "°");
  });
  tip(b, angle, "Where the original sits: degrees clockwise from the top");
  (void)zui::widgets::param(
      b, l.across,
      length_param("Gap at least", 6.0, {0, 30}, {0, 200}, "Fit to hoop keeps this much fabric between neighbours"),
      inches, false);
}

void grid_rows(gui::Region& b, App& app, design::ArrayLayout& l, bool inches) {
  // Three fields share this row, but the row can answer with only one response. It returns that of
  // the columns, which is the field that gets the focus below.
  const gui::Response columns = zui::widgets::row(b, "Columns", [&](gui::Region& in) {
    const gui::Response across = count_field(in, l.columns, 1, af::most_cells, "Copies across");
    (void)zui::widgets::row_label(in, "Rows", 34.0f);
    (void)zui::layout::named_control(
        in, "Rows", [&](gui::Region& f) { return count_field(f, l.rows, 1, af::most_cells, "Copies down"); });
    (void)zui::widgets::row_label(in, "Copies", 44.0f);
    // Read after the columns and rows, so a change to either shows here at once.
    std::uint32_t copies = af::grid_copies(l);
    // The upper limit is asked for after the columns and rows were edited, so it already fits the
    // grid as it stands in this frame.
    const gui::Response all = zui::layout::named_control(in, "Copies", [&](gui::Region& f) {
      return count_field(f, copies, 1, af::cells(l),
                         "How many in all, original included: fewer than the grid leaves the last row part-filled");
    });
    // The field works on a local number, since the layout is changed through af::set_grid_copies
    // and not by writing a field here. Without the test on `changed`, the layout would be set
    // again in every frame, even when nobody touched the number.
    if (all.changed) af::set_grid_copies(l, copies);
    return across;
  });
  dialogs::autofocus(b, app, columns);
  // The index of the spacing kind goes with the distance beside it: 0 with `across`, 1 with
  // `down`. The two directions are independent, so one may be a gap while the other is a pitch.
  spacing_row(b, "Across", l.spacing[0], l.across, inches);
  spacing_row(b, "Down", l.spacing[1], l.down, inches);
}

// Each control writes straight into the choices kept for the app, through the references `f` and
// `l`, so there is no separate step that applies them. The order matters: the layout choice comes
// before the rows that depend on it, and the view is read once the layout and the fit button are
// done.
void body(gui::Region& b, App& app) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  ArrayChoices& f = array_choices(app);
  design::ArrayLayout& l = f.layout;
  const bool inches = app.library.units == production::Units::Inches;

  // An empty answer means nothing was picked in this frame, and the stored choice stays. A pick is
  // stored before the test below, so the rows of the new layout appear at once.
  if (const std::optional<bool> circle = zui::widgets::choice_of<bool>(
          b, "Layout", l.circle,
          {{false, "Grid", "Rows and columns"}, {true, "Circle", "Round a circle, the copies upright"}})) {
    l.circle = *circle;
  }
  if (l.circle) {
    circle_rows(b, app, l, inches);
  } else {
    grid_rows(b, app, l, inches);
  }
  if (const std::optional<bool> centred = zui::widgets::choice_of<bool>(
          b, "Where", l.centred,
          {{true, "Centred on the hoop", "The whole array in the middle of the hoop"},
           {false, "From the original",
            "The original stays where it is; the copies go right and down from it, or round"}})) {
    l.centred = *centred;
  }

  const gui::Response fit = zui::widgets::secondary_button(b, tavelo::ui::widgets::glyph("fit") + "  Fit to hoop");
  tip(b, fit, "The most copies whose stitches all fit the hoop's sewing field, centred on it");
  if (fit.clicked) fit_array(app);
  // Read after the controls, so the texts follow what changed this frame.
  const af::View v = af::view(app);
  (void)zui::widgets::faint(b, v.fit_summary);
  if (v.outside_note) dialogs::note(b, tavelo::ui::widgets::glyph("warning"), t.warning, *v.outside_note);

  // The order belongs to the choices and not to the layout, and it is drawn after the view was
  // read. A pick made here therefore reaches the counts below in the next frame.
  if (const std::optional<design::ArrayOrder> order = zui::widgets::choice_of<design::ArrayOrder>(
          b, "Sewing order", f.order,
          {{design::ArrayOrder::Stages, "Stage by stage",
            "Each stage of the original (up to each pause) across every copy: every placement line, one pause, every "
            "tack-down…"},
           {design::ArrayOrder::Copies, "Copy by copy", "Each copy whole, one after another, with its own pauses"}})) {
    f.order = *order;
  }
  if (v.counts) {
    // Counts of an earlier layout stay, dimmer, until the current one's land.
    gui::Color ink = t.text_dim;
    // Halving the alpha keeps the colour and rounds down: 255 becomes 127.
    if (v.counts_dim) ink.a = static_cast<std::uint8_t>(ink.a / 2);
    (void)tavelo::ui::widgets::text_label(b, *v.counts, gui::FontId{11.0f, ""}, ink);
  }
  // Here the view only decides whether the note shows, and the text is the fixed af::overlap_note.
  // The note about the hoop above carries its own text in the view.
  if (v.overlap_note) dialogs::note(b, tavelo::ui::widgets::glyph("info"), t.text_dim, af::overlap_note);
}

// `editing` changes only the label of the main button; both cases go through af::primary. Because
// of the else, Cancel is neither drawn nor read in a frame where the main button was clicked, so
// one frame can't do both.
void footer(gui::Region& ft, App& app, bool editing) {
  if (dialogs::primary(ft, app, true, editing ? af::change_label : af::make_label)) {
    af::primary(app);
  } else if (zui::widgets::secondary_button(ft, "Cancel").clicked) {
    app.close_sheet();
  }
}

}  // namespace

// The drawing function captures nothing and finds its state through the app at each call, so the
// returned value can be kept for any length of time. The title given here is the one for a new
// array; the shell inside picks the edit title when an existing array is open.
SheetBody array_sheet() {
  return {"grid", af::new_title, [](gui::Region& ui, App& app) {
            // Read before the body: a click there changes nothing of the title or the buttons.
            const bool editing = array_choices(app).edit.has_value();
            return dialogs::sheet_shell(
                ui, app, editing ? af::edit_title : af::new_title, af::intro, [&](gui::Region& b) { body(b, app); },
                [&](gui::Region& ft) { footer(ft, app, editing); });
          }};
}

}  // namespace tavelo::app::shell
