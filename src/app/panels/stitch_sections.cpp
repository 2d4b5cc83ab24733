// The Edit stitches and Satin width tools' fields: single needle points of one object, and the
// width profile of a centre-line satin. Both read what they show at the start of the frame and
// apply what the person did after their last control.
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/panels/panels.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/properties/stitch_sections.hpp"
#include "production/units.hpp"
#include "ui/widgets.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/feedback.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/fields.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::panels {

namespace gui = zorl::gui;

namespace {
namespace stitch_sections_draw {

namespace ss = stitch_sections;
namespace zw = zorl::ui::widgets;
namespace kw = tavelo::ui::widgets;

gui::Response hint(gui::Region& row, std::string_view text) { return bar_hint(row, text); }
gui::Response label(gui::Region& row, std::string_view text) {
  return bar_text(row, text, zorl::theme::Tokens::get().text);
}

void tip(gui::Region& row, const gui::Response& r, std::string_view text) { bar_tip(row, r, text); }

bool button(gui::Region& row, std::string_view text, std::string_view hover) {
  const gui::Response r = zw::secondary_button(row, text);
  tip(row, r, hover);
  return r.clicked;
}

// A length field named `name` over a copy of `value`; the typed value when it changed.
std::optional<double> length_field(gui::Region& row, std::string_view name, double value, double step,
                                   zorl::ui::fields::Range<double> range, bool inches, std::string_view hover,
                                   bool focus = false) {
  // The control writes into this copy, so the caller's value stays as it was and a change is known
  // only through the result.
  double typed = value;
  const gui::Response r = zorl::ui::layout::named_control(
      row, name, [&](gui::Region& named) { return zw::length(named, typed, step, range, inches); });
  if (!hover.empty()) tip(row, r, hover);
  if (focus) row.ctx().request_focus(r.id);
  // All three tests must pass. Retyping the same number, or entering something that is not finite,
  // gives an empty result, and the caller then makes no request.
  if (r.changed && std::isfinite(typed) && typed != value) return typed;
  return std::nullopt;
}

}  // namespace stitch_sections_draw
}  // namespace

void stitches_section(gui::Region& row, App& app, bool inches) {
  using namespace stitch_sections_draw;
  // Everything drawn below reads this one view, so the count, the coordinates and the distance
  // agree with each other within a frame.
  const ss::StitchView view = ss::stitch_view(app);
  if (!view.selected) {
    (void)hint(row, ss::stitches_hint);
    return;
  }
  // A reference into the app's state, not a copy. It is read right up to the command buttons,
  // which works because nothing is applied until the end of the function.
  const std::vector<std::size_t>& picks = app.front.picked_stitches;
  ss::StitchRequests asked;

  tip(row, hint(row, ss::count_text(view.list.size(), picks)), ss::count_tip);

  // Coordinates are shown for exactly one pick. The index is also checked against the list, so a
  // pick beyond its end shows no fields instead of reading outside it.
  if (picks.size() == 1 && picks.front() < view.list.size()) {
    const std::size_t i = picks.front();
    const geom::Pt at = view.list[i].p;
    (void)hint(row, "X");
    const std::optional<double> x = length_field(row, "X", at.x, 0.05, {-1000.0, 1000.0}, inches, "");
    (void)hint(row, "Y");
    const std::optional<double> y = length_field(row, "Y", at.y, 0.05, {-1000.0, 1000.0}, inches, "");
    // The axis that was not typed is filled from the shown point: typing X 5 on a stitch at 3, 4
    // asks for 5, 4.
    if (x || y) asked.point = {i, geom::Pt{x.value_or(at.x), y.value_or(at.y)}};
    // Measured on the copy taken before this frame's edit.
    if (const std::optional<double> d = ss::from_last(view.list, i)) {
      tip(row, label(row, ss::from_last_text(app.library.units, *d)), ss::from_last_tip);
    }
  }

  if (!picks.empty()) {
    vsep(row);
    const std::optional<std::size_t> picked = zw::segments(row, "Stitch", ss::command_labels, {}, ss::command_tips,
                                                           ss::command_segment(view.list, picks));
    // The segment's position is cast straight to the enum, so the order of command_labels has to
    // match the values of ManualCmd.
    if (picked) asked.command = static_cast<design::ManualCmd>(*picked);
    // These two requests are set only while something is picked; otherwise they keep the defaults
    // of the request record.
    asked.add_trim = zw::secondary_button(row, ss::add_trim_label).clicked;
    asked.delete_picked = kw::icon_button_sized(row, kw::glyph("trash"), ss::delete_tip, 2, 32.0f).clicked;
  }

  vsep(row);
  asked.split = button(row, ss::split_label(view.max_len), ss::split_tip);
  asked.remove = button(row, ss::remove_label(view.remove_under), ss::remove_tip);
  // Offered only once the object has been edited by hand, since otherwise there are no edits to
  // discard.
  if (view.hand_edited) asked.discard = button(row, ss::discard_label, ss::discard_tip);

  // Called with whatever was collected, even in a frame where nothing was asked. Only the return
  // for a missing selection skips it.
  ss::apply_stitch_requests(app, asked);
}

void width_section(gui::Region& row, App& app, bool inches) {
  using namespace stitch_sections_draw;
  (void)bar_check(row, canvas_state(app).width_brush, "Brush", ss::brush_tip);
  // The state as the check box left it: a click shows the brush's fields at once.
  const ss::WidthView view = ss::width_view(app);
  // Filled by the mode's controls and applied after the switch. The brush's size and its check box
  // are exceptions: they write to the canvas state directly.
  ss::WidthRequests asked;
  switch (view.mode) {
    case ss::WidthMode::Brush: {
      (void)label(row, "Size");
      if (const auto size = length_field(row, "Brush size", canvas_state(app).brush_size, 0.1, {0.5, 30.0}, inches,
                                         ss::brush_size_tip)) {
        canvas_state(app).brush_size = *size;
      }
      vsep(row);
      (void)hint(row, ss::brush_hint);
      break;
    }
    case ss::WidthMode::Stops: {
      if (view.stop) {
        const design::params::WidthStop& stop = view.stops[*view.stop];
        (void)hint(row, ss::stop_title(*view.stop, view.stops.size()));
        // The request to type is cleared as it is read, so the field takes the keyboard once and
        // not again on every frame. It is consumed only here, with a picked stop on show.
        const bool focus = std::exchange(app.type_values, false);
        if (focus) app.stop_focused = true;
        (void)label(row, "At");
        // A stop stores its place as a fraction of the length while the field works in mm: 0.25 on
        // a length of 80 is shown as 20.
        const double at_mm = view.length * stop.at;
        const std::optional<double> at = length_field(row, "At", at_mm, 0.1, {0.0, ss::at_limit(view.length)}, inches,
                                                      ss::at_tip, focus);
        (void)label(row, "Width");
        const std::optional<double> width = length_field(row, "Width", stop.width, 0.05, {0.3, 15.0}, inches,
                                                         ss::width_tip);
        // Both numbers are sent even if one was typed, the other taken from what was shown. The
        // place goes out in mm, not as the stored fraction.
        if (at || width) asked.stop = {at.value_or(at_mm), width.value_or(stop.width)};
      } else {
        (void)hint(row, ss::stops_summary(view.stops, app.library.units));
      }
      vsep(row);
      asked.straight = zw::segmented_of<bool>(row, "Between stops", view.straight,
                                              {{false, "Smooth", ""}, {true, "Straight", ""}});
      asked.even_out = button(row, "Even out", ss::even_out_tip);
      asked.reverse = button(row, "Reverse", ss::reverse_tip);
      break;
    }
    case ss::WidthMode::Column:
      (void)hint(row, ss::column_hint);
      asked.convert = button(row, ss::convert_label, ss::convert_tip);
      break;
    case ss::WidthMode::Nothing: (void)hint(row, ss::no_satin_hint); break;
  }
  // The view goes along with the requests, so they are applied against the same stops and length
  // the person saw.
  ss::apply_width_requests(app, view, asked);
}

}  // namespace tavelo::app::panels
