/*
 * Draws the property rows of a stitch style and writes edits straight into the caller's Params.
 * settings_rows hands Satin to satin_rows; for another style it gathers the inputs in a Rows and
 * sends the style's RowSpec entries through draw_row, which picks a drawing function by kind. Rows
 * run in order and store at once, so a lower row sees what a higher one changed in the same frame.
 * Number, density, angle and motif edits also set their flag in touched, while the guide buttons
 * change no setting and leave a SettingsAction for the caller to carry out.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/properties/cards.hpp"
#include "app/properties/text.hpp"
#include "app/state/properties/properties_settings.hpp"
#include "ui/widgets.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/look/icon_chars.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/swatches.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::properties {

namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace kit = tavelo::ui::widgets;
using design::params::MotifKind;
using zui::widgets::ParamUnit;

// The icon font's crosshair, before "Draw a guide curve".
constexpr std::string_view crosshair_glyph = "\uE1D6";
constexpr float blend_swatch = 14.0f;
constexpr float note_size = 11.0f;

// Two ranges go in: slider is the span offered for dragging, allowed is the wider or equal limit
// that held_param and held_angle clamp to. With a slider of 0 to 2 and an allowed range of 0 to
// 10, a stored 5 is not cut back to 2. Label and tooltip are copied into strings, so the views
// need to last only for this call.
zui::widgets::Param param_of(std::string_view label, std::string_view tooltip, Span slider, Span allowed, double step,
                             const std::optional<Ends>& ends, std::optional<double> default_value, ParamUnit unit) {
  zui::widgets::Param p;
  p.default_value = default_value;
  p.slider_range = {slider.low, slider.high};
  p.value_range = {allowed.low, allowed.high};
  p.label = std::string(label);
  p.help = std::string(tooltip);
  p.step = step;
  // A row without named ends leaves p.ends as Param sets it up.
  if (ends) p.ends = std::pair<std::string, std::string>(std::string(ends->low), std::string(ends->high));
  p.unit = unit;
  return p;
}

// One length row for a field inside an optional part of the settings, such as FollowCurves or
// Gradient. The member pointer lets one body serve both record types. It passes false for mixed,
// so entering the number already stored is not an edit.
template <class Record>
bool nested_row(Region& ui, Record& record, const NestedRow<Record>& row, std::optional<double> default_value,
                bool inches) {
  const zui::widgets::Param p =
      param_of(row.label, row.tooltip, row.slider, row.allowed, row.step, std::nullopt, default_value, ParamUnit::Length);
  return held_param(ui, record.*row.field, p, inches, false);
}

// The checkbox with its hover text; true when the person flipped it this frame.
bool check_row(Region& ui, bool& on, std::string_view label, std::string_view hover) {
  // The widget works on a copy, so the caller's flag changes only once a flip is confirmed.
  bool shown = on;
  const gui::Response r = kit::checkbox(ui, shown, label);
  (void)zui::container::backing_on_hover_text(ui, r, hover);
  // Both tests must pass: a change report that leaves the tick as it was is not a flip, and
  // callers would otherwise switch a part of the settings on or off for nothing.
  if (!r.changed || shown == on) return false;
  on = shown;
  return true;
}

// An empty hover text attaches no hover at all, which is how the redraw and remove buttons use it.
bool button(Region& ui, std::string_view text, std::string_view hover) {
  gui::Response r = zui::widgets::secondary_button(ui, text);
  if (!hover.empty()) r = zui::container::backing_on_hover_text(ui, r, hover);
  return r.clicked;
}

// A wrapped note in the dim form colour at 11 points.
void dim_note(Region& ui, std::string_view text) {
  (void)text_label(ui, text, gui::FontId{note_size, ""}, zorl::theme::Tokens::get().form_dim);
}

// Everything one call draws from: the caller's inputs and the style's defaults.
struct Rows {
  // The members are filled by position in settings_rows, so a change to their order must be made
  // there as well. The references point at the caller's objects: a Rows may not outlive the call
  // that built it.
  Style style;
  DirectionMode direction;
  // Edited in place; there is no later step that commits the changes.
  Params& params;
  std::span<const design::Thread> threads;
  bool inches;
  // Read for settings on which the selected objects differ; touched below has the same type and
  // collects the flags of the settings edited.
  const Mixed& mixed;
  Mixed& touched;
  std::optional<bool> guides;
  Params defaults;
  // Starts empty and is set only by guide_buttons.
  SettingsAction result;
};

SettingsAction ask(SettingsAction::Kind kind) {
  SettingsAction a;
  a.kind = kind;
  return a;
}

// Some rows have no flag, and going through a null member pointer is undefined, hence the test.
// The flag is only ever raised here, so marks from earlier rows stay.
void touch(Rows& r, bool Mixed::* flag) {
  if (flag != nullptr) r.touched.*flag = true;
}

// The same member pointer reads the default from the style's defaults and the value from params,
// so the two cannot drift apart. A row without a flag is never treated as mixed.
void number(Region& ui, Rows& r, const RowSpec& entry) {
  const zui::widgets::Param p = param_of(entry.label, entry.tooltip, entry.slider, entry.allowed, entry.step, entry.ends,
                                         r.defaults.*entry.field, ParamUnit::Length);
  const bool mixed = entry.flag != nullptr && r.mixed.*entry.flag;
  if (held_param(ui, r.params.*entry.field, p, r.inches, mixed)) touch(r, entry.flag);
}

// Draws nothing for Path and an editable angle for Angle. The remaining modes keep the angle row's
// label but show a note in place of the number, so nothing can be edited there.
void direction(Region& ui, Rows& r) {
  if (r.direction == DirectionMode::Path) return;
  if (r.direction == DirectionMode::Angle) {
    const RowSpec& entry = angle_row();
    const zui::widgets::Param p = param_of(entry.label, entry.tooltip, entry.slider, entry.allowed, entry.step, entry.ends,
                                           r.defaults.angle, ParamUnit::Angle);
    if (held_angle(ui, r.params.angle, p, r.mixed.angle)) touch(r, entry.flag);
    return;
  }
  kit::choices(ui, angle_row().label, [&](Region& row) { dim_note(row, direction_note(r.direction)); });
}

// guide_row decides from the guides and the direction mode which of the cases applies; a result
// outside them draws nothing. A click only records a request in r.result, and the guide itself is
// left alone here.
void guide_buttons(Region& ui, Rows& r) {
  constexpr std::string_view note = "Select one curved fill to draw a guide for its rows.";
  switch (guide_row(r.guides, r.direction)) {
    case GuideRow::Note: (void)zui::widgets::faint(ui, note); break;
    case GuideRow::RemoveTheirs:
      if (button(ui, "Remove their guides", "The rows of each selected fill go back to the stitch direction")) {
        r.result = ask(SettingsAction::Kind::ClearGuide);
      }
      (void)zui::widgets::faint(ui, note);
      break;
    // The braces are required: without them the next case label would jump past the initialised
    // row. They also close the child region before the switch is left.
    case GuideRow::RedrawOrRemove: {
      auto row = ui.child(gui::Layout::wrapping());
      if (button(*row, "Redraw the guide", "")) r.result = ask(SettingsAction::Kind::DrawGuide);
      // Tested second, so removal would win if both buttons reported a click in one frame.
      if (button(*row, "Remove it", "")) r.result = ask(SettingsAction::Kind::ClearGuide);
      break;
    }
    case GuideRow::Draw:
      if (button(ui, zorl::look::icon_chars::label(crosshair_glyph, "Draw a guide curve"),
                 "Without a guide the rows run in the stitch direction. Draw a curve for them to follow.")) {
        r.result = ask(SettingsAction::Kind::DrawGuide);
      }
      break;
  }
}

void motif_choice(Region& ui, Rows& r, const RowSpec& entry) {
  // Differing motifs give no current choice, so the first object's motif is not shown as if it
  // were shared by all.
  const std::optional<MotifKind> current =
      r.mixed.motif ? std::nullopt : std::optional<MotifKind>(r.params.motif);
  const std::optional<MotifKind> picked = zui::widgets::choice_of<MotifKind>(ui, entry.label, current,
                                                                             {{MotifKind::Wave, "Wave", ""},
                                                                              {MotifKind::Zigzag, "Zigzag", ""},
                                                                              {MotifKind::Diamond, "Diamond", ""},
                                                                              {MotifKind::Scallop, "Scallop", ""}});
  // Without a pick neither params nor the flag may change; otherwise a mixed selection would be
  // marked as edited just by being drawn.
  if (!picked) return;
  r.params.motif = *picked;
  touch(r, entry.flag);
}

// A whole number in a labelled row, held to its range, with a hover text.
template <class T>
void count_row(Region& ui, std::string_view label, T& value, T lowest, T highest, std::string_view hover) {
  // Clamping affects the shown copy only. A stored 12 in a row of 3 to 9 appears as 9, yet value
  // stays 12 until the field reports a change.
  T shown = std::clamp(value, lowest, highest);
  const gui::Response changed = zui::widgets::row(ui, label, [&](Region& in) {
    const gui::Response f = kit::number<T>(in, shown, {lowest, highest}, T{1}, "");
    return zui::container::backing_on_hover_text(in, f, hover);
  });
  if (changed.changed) value = shown;
}

// Draws the seed field and the Shuffle button in one row. The lambda returns only the field's
// response, so the button's click travels out through the captured shuffle.
void pattern(Region& ui, Rows& r, const RowSpec& entry) {
  // A stored seed of 0 is shown as 1, and is replaced only when the field changes.
  std::uint64_t seed = std::clamp<std::uint64_t>(r.params.seed, 1, 99999);
  bool shuffle = false;
  const gui::Response field = zui::widgets::row(ui, entry.label, [&](Region& in) {
    const gui::Response f = kit::number<std::uint64_t>(in, seed, {1, 99999}, 1, "");
    (void)zui::container::backing_on_hover_text(in, f, "The same number always gives the same meander");
    shuffle = zui::widgets::secondary_button(in, "Shuffle").clicked;
    return f;
  });
  if (field.changed) r.params.seed = seed;
  // Runs after the typed seed is stored, so a number entered in the same frame is the one
  // shuffled.
  if (shuffle) r.params.seed = shuffled(r.params.seed);
}

// The optional itself is the on and off state: the checkbox mirrors whether params.follow holds a
// value, and the nested rows edit that value.
void follow(Region& ui, Rows& r, const RowSpec& entry) {
  bool on = r.params.follow.has_value();
  if (check_row(ui, on, entry.label,
                "Shorter stitches where the line bends, so none strays further than the tolerance from it. Off: even "
                "stitches.")) {
    set_follow(r.params, on);
  }
  // Tested again after set_follow, since the dereference below needs a value and the tick may just
  // have changed it.
  if (!r.params.follow) return;
  // A default-built record supplies the default of each nested row through the row's own member
  // pointer.
  const FollowCurves fresh;
  for (const NestedRow<FollowCurves>& row : follow_rows()) {
    (void)nested_row(ui, *r.params.follow, row, fresh.*row.field, r.inches);
  }
}

// Offers the threads as targets for the blend. A thread's position in the span is its identity:
// the swatch at position 2 is marked when blend holds 2, and a click stores that position. The
// mark is worked out before the click is handled, so a newly picked swatch appears marked on the
// next frame.
void blend_swatches(Region& ui, Rows& r) {
  auto row = ui.child(gui::Layout::wrapping());
  for (std::size_t i = 0; i < r.threads.size(); ++i) {
    const design::Thread& thread = r.threads[i];
    const bool marked = r.params.blend && r.params.blend->value == i;
    const std::string name = "Blend into " + thread.name;
    const gui::Response s =
        zui::swatches::swatch(*row, zui::Rgb{thread.rgb.r, thread.rgb.g, thread.rgb.b}, blend_swatch, marked, name);
    (void)zui::container::backing_on_hover_text(*row, s, thread.name);
    if (s.clicked) r.params.blend = ThreadIndex{i};
  }
}

// Two nested switches: the gradient rows and the blend checkbox need a gradient, and the swatches
// need a blend as well. Both optionals are read again after their checkbox, so the rows follow the
// settings as they stand now.
void gradient(Region& ui, Rows& r, const RowSpec& entry) {
  bool on = r.params.gradient.has_value();
  if (check_row(ui, on, entry.label, "Rows spread out across the shape, from dense to light")) set_gradient(r.params, on);
  if (!r.params.gradient) return;
  for (const NestedRow<Gradient>& row : gradient_rows()) {
    (void)nested_row(ui, *r.params.gradient, row, std::nullopt, r.inches);
  }
  bool blend = r.params.blend.has_value();
  if (check_row(ui, blend, "Blend into a second colour", "A second thread sewn with the opposite gradient")) {
    // Gets the number of threads along with the new state, as the blend refers to a thread by
    // index.
    set_blend(r.params, blend, r.threads.size());
  }
  if (r.params.blend) blend_swatches(ui, r);
}

// A new RowKind needs a case here, or its rows are skipped without a sign.
void draw_row(Region& ui, Rows& r, const RowSpec& entry) {
  switch (entry.kind) {
    case RowKind::Number: number(ui, r, entry); break;
    case RowKind::Density:
      // spacing_steps shares its drawing with other callers and knows nothing of flags, so the
      // mark is set here.
      if (spacing_steps(ui, r.style, r.params)) touch(r, entry.flag);
      break;
    case RowKind::Direction: direction(ui, r); break;
    case RowKind::GuideButtons: guide_buttons(ui, r); break;
    case RowKind::Motif: motif_choice(ui, r, entry); break;
    case RowKind::Passes:
      count_row<std::uint8_t>(ui, entry.label, r.params.repeats, 1, 9,
                              "2 or more sews back and forth over the path (redwork)");
      break;
    case RowKind::Strands:
      count_row<std::uint8_t>(ui, entry.label, r.params.bean, 3, 9,
                              "Each stitch is sewn this many times (3 is a triple run)");
      break;
    case RowKind::Follow: follow(ui, r, entry); break;
    case RowKind::Gradient: gradient(ui, r, entry); break;
    case RowKind::Pattern: pattern(ui, r, entry); break;
    case RowKind::Note: (void)zui::widgets::faint(ui, entry.label); break;
  }
}

}  // namespace

// Returns true only when value was written, which is what lets number mark its flag. Outside a
// mixed row, a reported change that ends on the stored number is no edit.
bool held_param(Region& ui, double& value, const zui::widgets::Param& param, bool inches, bool mixed) {
  // Clamps for display without touching value: 12 in a range of 0 to 10 shows as 10 and remains 12
  // until edited. fmax returns its other operand for a NaN, so a NaN shows as the range's start.
  double shown = std::fmin(std::fmax(value, param.value_range.start), param.value_range.end);
  // A mixed row shows no number: whatever the person enters there is an edit, even the
  // first object's own value.
  if (!zui::widgets::param(ui, shown, param, inches, mixed).changed || (!mixed && shown == value)) return false;
  value = shown;
  return true;
}

bool held_angle(Region& ui, double& value, const zui::widgets::Param& param, bool mixed) {
  // An angle beyond a half turn shows as the same direction within it; a NaN as the
  // row's lowest.
  const double reduced = kit::reduce_angle(value);
  double shown = std::fmin(std::fmax(reduced, param.value_range.start), param.value_range.end);
  // The comparison uses the stored angle, not the reduced one. If 450 is shown as 90, a reported
  // change that ends on 90 still replaces the 450.
  if (!kit::angle_param(ui, shown, param, mixed).changed || (!mixed && shown == value)) return false;
  value = shown;
  return true;
}

SettingsAction settings_rows(Region& ui, Style style, bool centre_line, DirectionMode direction, Params& params,
                             std::span<const design::Thread> threads, bool inches, const Mixed& mixed, Mixed& touched,
                             std::optional<bool> guides, const std::optional<BorderBend>& border) {
  // centre_line and border matter only on this path; the rows below use neither.
  if (style == Style::Satin) return satin_rows(ui, centre_line, direction, params, inches, mixed, touched, guides, border);
  Rows r{style, direction, params, threads, inches, mixed, touched, guides, Params::for_style(style), {}};
  for (const RowSpec& entry : style_rows(style)) draw_row(ui, r, entry);
  return r.result;
}

// The position in steps serves as the option's value, so the index from chosen_density, the
// options and the index given to apply_density must all count the steps in the same order. Returns
// true on a pick, after params has been updated.
bool spacing_steps(Region& ui, Style style, Params& params) {
  const std::array<DensityStep, 3> steps = density_steps(style);
  std::vector<zui::widgets::ChoiceOption<std::size_t>> options;
  options.reserve(steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) options.push_back({i, steps[i].label, steps[i].hint});
  const std::optional<std::size_t> picked =
      zui::widgets::choice_of<std::size_t>(ui, "Density", chosen_density(style, params), options);
  if (!picked) return false;
  apply_density(style, params, *picked);
  return true;
}

}  // namespace tavelo::app::properties
