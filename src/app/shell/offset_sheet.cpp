// The offset sheet as the sheet host shows it: a thin drawing of app/state/offset_form.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/dialogs/sheet.hpp"
#include "app/shell/shape_sheets.hpp"
#include "app/state/shapes/offset_form.hpp"
#include "production/units.hpp"
#include "ui/widgets.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"
#include "app/state/shapes/shape_forms.hpp"

namespace tavelo::app::shell {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace of = offset_form;

namespace {
namespace offset_sheet_detail {

constexpr float gap = 10.0f;  // between the pieces of one wrapping row

// Turns a plain description of a length field into the widget's parameter. The texts are copied
// into strings, so the result does not depend on the views it was built from.
zui::widgets::Param length_param(const of::LengthParam& l, double fallback) {
  zui::widgets::Param p;
  p.label = std::string(l.label);
  p.default_value = fallback;
  p.slider_range = {l.slider_low, l.slider_high};
  p.value_range = {l.low, l.high};
  p.step = l.step;
  p.help = std::string(l.tooltip);
  // The end captions come as a pair, decided by the low one alone: a description with only a high
  // caption shows neither.
  if (!l.low_end.empty()) p.ends = std::pair<std::string, std::string>{l.low_end, l.high_end};
  p.unit = zui::widgets::ParamUnit::Length;
  return p;
}

void tip(gui::Region& ui, const gui::Response& r, std::string_view text) {
  (void)zui::container::backing_on_hover_text(ui, r, text);
}

// A label and a segmented control named after it, over an enum whose values count from 0.
template <class E, std::size_t N>
void choice(gui::Region& row, std::string_view name, float label_width, E& value, const std::string_view (&labels)[N]) {
  (void)zui::widgets::row_label(row, name, label_width);
  // Labels and enum values are matched by position, so the labels must stand in the order of the
  // enum: picking the third gives index 2 and stores static_cast<E>(2). Nothing checks this when a
  // value is added or moved.
  const std::optional<std::size_t> picked = zui::widgets::segments(row, name, std::span<const std::string_view>(labels),
                                                                   {}, {}, static_cast<std::size_t>(value));
  // Without a pick in this frame the value stays as it was.
  if (picked) value = static_cast<E>(*picked);
}

void checkbox(gui::Region& row, bool& value, std::string_view label, std::string_view hover) {
  const gui::Response r = tavelo::ui::widgets::checkbox(row, value, label);
  tip(row, r, hover);
}

// Draws the fields for making an offset. The view decides which optional rows appear; a hidden row
// leaves its value in the form untouched, so it is back unchanged when the row shows again.
void offset_body(gui::Region& b, App& app, const of::View& v, bool inches) {
  ShapeForms::Offset& f = shape_forms(app).offset;
  // The default is read from a freshly made Offset, so it follows the form's own initial values
  // and no second copy has to be kept in step.
  const gui::Response distance = zui::widgets::param(
      b, f.distance, length_param(of::distance_param, ShapeForms::Offset{}.distance), inches, false);
  dialogs::autofocus(b, app, distance);
  {
    auto row = b.child(gui::Layout::wrapping());
    choice(*row, "Corners", 52.0f, f.corners, of::corner_labels);
    zui::sections::add_space(*row, gap);
    (void)zui::widgets::row_label(*row, "Rows", 34.0f);
    // The number field has no label of its own, as the caption is drawn separately, so the control
    // is given its name here.
    const gui::Response rows = zui::layout::named_control(*row, "Rows", [&](gui::Region& cell) {
      return tavelo::ui::widgets::number<std::uint32_t>(cell, f.rows, {of::fewest_rows, of::most_rows}, 1, "");
    });
    tip(*row, rows, of::rows_tooltip);
  }
  if (of::shows(v, of::Row::Spacing)) {
    (void)zui::widgets::param(b, f.spacing, length_param(of::spacing_param, ShapeForms::Offset{}.spacing), inches, false);
  }
  // Ends sits inside this test because it shares the row with Lines: when Lines is hidden, Ends is
  // not drawn whatever the view says about it.
  if (of::shows(v, of::Row::Lines)) {
    auto row = b.child(gui::Layout::wrapping());
    choice(*row, "Lines", 40.0f, f.sides, of::side_labels);
    if (of::shows(v, of::Row::Ends)) {
      zui::sections::add_space(*row, gap);
      choice(*row, "Ends", 36.0f, f.ends, of::end_labels);
    }
  }
  // This row is always made because the replace box is always shown. The space is added only along
  // with the holes box, so without it the replace box starts at the row's beginning.
  auto row = b.child(gui::Layout::wrapping());
  if (of::shows(v, of::Row::Holes)) {
    checkbox(*row, f.holes, of::holes_label, of::holes_tooltip);
    zui::sections::add_space(*row, gap);
  }
  checkbox(*row, f.replace, of::replace_label, of::replace_tooltip);
}

}  // namespace offset_sheet_detail
}  // namespace

// One sheet with two modes: when v.removing is set, the overlap is the only field, otherwise the
// whole offset body is drawn. Title, note and primary button come from the view in both.
SheetBody offset_sheet() {
  return {"shapes", of::offset_title, [](gui::Region& ui, App& app) {
            namespace d = offset_sheet_detail;
            // Taken once, and both callbacks use it by reference, so fields and buttons agree
            // within a frame. It lives on this lambda's stack, so the callbacks must not be kept
            // beyond the call to sheet_shell.
            const of::View v = of::view(app);
            return dialogs::sheet_shell(
                ui, app, v.title, v.note,
                [&](gui::Region& b) {
                  const bool inches = app.library.units == production::Units::Inches;
                  if (v.removing) {
                    const gui::Response keep = zui::widgets::param(
                        b, shape_forms(app).offset.overlap, d::length_param(of::overlap_param, ShapeForms::Offset{}.overlap),
                        inches, false);
                    dialogs::autofocus(b, app, keep);
                  } else {
                    d::offset_body(b, app, v, inches);
                  }
                },
                [&](gui::Region& ft) {
                  // Laid out from the right: the faint line sits left of the buttons.
                  if (dialogs::primary(ft, app, v.can_run, v.primary)) {
                    of::primary(app);
                  } else if (zui::widgets::secondary_button(ft, of::cancel_label).clicked) {
                    of::cancel(app);
                  }
                  if (v.nothing_selected) (void)zui::widgets::faint(ft, of::nothing_selected);
                });
          }};
}

}  // namespace tavelo::app::shell
