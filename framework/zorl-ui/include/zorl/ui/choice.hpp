// Choosing one of a few options: the segmented control (touching segments in one
// rounded track, the current one filled) that gives way to a dropdown list when its
// segments do not fit, a selectable chip and a selectable list row; over it, the typed
// layer that maps the application's values to segment positions and back, the labelled
// choice row, and the typed dropdown over a list of (value, label) options. Everything
// runs on the window's thread inside a frame; nothing is kept between frames but the
// fit decision the segmented control remembers per form label.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "zorl/gui/context.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/theme/tab_accent.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/toolkit.hpp"
#include "zorl/ui/widgets.hpp"

namespace zorl::ui::choice {

using gui::Color;
using gui::CornerRadii;
using gui::Rect;
using gui::Stroke;

// No position: the caller's position variable holding it marks no segment as current.
inline constexpr std::size_t no_position = std::numeric_limits<std::size_t>::max();

// Paints a segment's content in place of its label: the painter, the content rectangle,
// the segment's position and the ink.
using SegmentPaint = std::function<void(const gui::Painter& painter, const Rect& content, std::size_t index, Color ink)>;

// The options of one call of `segmented`. A list covers the segments up to its length;
// the all-default record (every list empty, every flag false) sizes the segments equally.
struct SegmentedOptions {
  std::optional<std::size_t> focus;                              // asks keyboard focus for that segment
  std::vector<bool> enabled;                                     // false disables the segment
  std::span<const std::string_view> reasons;                     // disables, and is the disabled-hover text
  std::span<const std::string_view> handles;                     // an extra published name per segment
  std::span<const std::string_view> icons;                       // an icon before the label
  std::vector<bool> on;                                          // current exactly when true
  std::span<const std::optional<std::string_view>> optional_reasons;  // a present text disables; before `reasons`
  std::span<const std::string_view> tips;                        // hover texts (empty: the label)
  std::span<const std::string_view> spoken;                      // accessible names (empty: the label)
  SegmentPaint paint;                                            // empty: the labels are painted
  bool accent = false;   // the current segment in the tab accent
  bool compact = false;  // control_height − space_2 high
  bool small = false;    // small text, control_height − space_4 high
  bool elide = false;    // labels kept inside their segments; no dropdown fallback
  bool primary = false;  // the current segment in form_primary; noted as the surface's primary control
  bool natural = false;  // segments as wide as their labels ask
  bool fit = false;      // the caller found that squeezed padding fits: fill the width, no fallback
};

// ---- the decisions, over plain inputs ----

// The text size of the segments: small_text_size when small, else control_text_size.
float text_size(const theme::Tokens& tokens, bool small);
// The natural width of a segment whose label measures `label_width`: the label rounded
// up to a whole point, space_16 of padding and, with an icon, space_14 + space_6 + space_4.
float natural_width(const theme::Tokens& tokens, float label_width, bool icon);
// What the layout offers across as the control sees it: 0 when not finite, never below 0.
float usable_width(float available);
// The width the fallback test needs: the natural widths together with `natural`, else
// every segment as wide as the widest label with space_8 on each side.
float needed_width(const theme::Tokens& tokens, std::span<const float> natural, float widest, bool natural_sizes);
// Whether the control may give way to a dropdown: not when the caller sized the
// segments (`fit`), keeps labels inside (`elide`) or disables any segment.
bool may_fall_back(const SegmentedOptions& options);
// The squeeze test: the labels (each rounded up) with 10 points of padding each fit the
// width, their full space_16 padding does not.
bool squeezes(const theme::Tokens& tokens, std::span<const float> label_widths, float available);
// The control's width: its natural widths together, at most the width, with `natural`;
// else the whole width.
float control_width(float natural_sum, float available, bool natural_sizes);
float control_height(const theme::Tokens& tokens, bool small, bool compact);
// The segments' rectangles from the control's left edge, full height: in proportion to
// the natural widths when `proportional` and they add up to more than 0, else equal
// (an empty list gives none).
std::vector<Rect> segment_rects(const Rect& control, std::span<const float> natural, bool proportional);
// control_radius on the outer corners of the first and last segment, 0 elsewhere.
CornerRadii segment_radii(const theme::Tokens& tokens, std::size_t index, std::size_t count);
// The segment's background: the chosen fill when current, the hover fill when hovered,
// nothing otherwise.
std::optional<Color> segment_fill(const theme::Tokens& tokens, const SegmentedOptions& options,
                                  const theme::TabAccent& accent, bool current, bool hovered);
// The segment's ink: form_dim when disabled, the chosen ink when current, else form_ink.
Color segment_ink(const theme::Tokens& tokens, const SegmentedOptions& options, const theme::TabAccent& accent,
                  bool current, bool enabled);
// The line left of every segment but the first: the theme's control border, else 1 point
// of control_border.
Stroke separator_stroke(const theme::Tokens& tokens);
// The flat look's outline of the track: the theme's control border, else form_primary
// for a single segment whose first `on` flag is true, else control_border; 1 point.
Stroke track_outline(const theme::Tokens& tokens, std::size_t count, const std::vector<bool>& on);
// Whether a bevel of this width has room in the segment: four widths stay below its
// smaller side.
bool bevel_fits(float bevel_width, const Rect& segment);
// The rectangle a custom painter gets: the segment inset space_4 across, space_2 down.
Rect paint_rect(const theme::Tokens& tokens, const Rect& segment);

// Where a segment's content goes: the icon box (with an icon) and the label's rectangle,
// the whole centred across the segment.
struct ContentPlace {
  std::optional<Rect> icon;
  Rect text;
  friend bool operator==(const ContentPlace&, const ContentPlace&) = default;
};
ContentPlace place_content(const theme::Tokens& tokens, const Rect& segment, float label_width, bool icon, bool elide);

// The reason a segment is disabled: its optional reason when present, else its reason.
std::optional<std::string_view> segment_reason(const SegmentedOptions& options, std::size_t index);
bool segment_enabled(const SegmentedOptions& options, std::size_t index);
// Its `on` flag where the list covers it, else whether the position is its own.
bool segment_current(const SegmentedOptions& options, std::size_t index, std::size_t position);
std::string_view spoken_label(const SegmentedOptions& options, std::size_t index, std::string_view label);
// The tip when it has a non-empty one, else the label (the reason is shown apart).
std::string_view hover_text(const SegmentedOptions& options, std::size_t index, std::string_view label);

// ---- the controls ----

// The natural widths of the labels laid out in "ui-semibold" at `size`.
std::vector<float> segment_widths(Region& ui, std::span<const std::string_view> labels, float size,
                                  std::span<const std::string_view> icons);

// The segmented control over positions in `labels`. A click on an enabled segment (the
// current one too), or its activation from the keyboard or an assistive technology,
// writes its position and answers true; in the dropdown form only a change of the
// position answers true.
bool segmented(Region& ui, std::size_t& position, std::span<const std::string_view> labels,
               const SegmentedOptions& options);

// A rounded chip 22 points high that shows whether it is selected; the caller acts on
// its click.
Response choice_chip(Region& ui, std::string_view name, std::string_view label, bool selected);
// A selectable row across the whole width, one control high.
Response list_picker(Region& ui, std::string_view name, std::string_view label, bool selected);

}  // namespace zorl::ui::choice

namespace zorl::ui::widgets {

// The segmented control the screens call: named `name` in a form scope, sized by the
// application's options (natural widths, squeezed padding, the dropdown fallback). No
// current position shows no segment as current. Answers the picked position, always
// one inside the list.
std::optional<std::size_t> segments(Region& ui, std::string_view name, std::span<const std::string_view> labels,
                                    std::span<const std::string_view> spoken, std::span<const std::string_view> tips,
                                    std::optional<std::size_t> current);

struct TrackPick {
  std::optional<std::size_t> picked;
  Response response;  // over the scope the segments took
};
// `segments` over labels and spoken names built at run time, in a scope of its own.
TrackPick segment_track(Region& ui, std::string_view name, std::span<const std::string> labels,
                        std::span<const std::string> spoken, std::span<const std::string_view> tips,
                        std::optional<std::size_t> current);

// The width the labels need as segments with full padding: each laid out in
// "ui-semibold" at control_text_size, rounded up, plus space_16.
float segments_width(Region& ui, std::span<const std::string_view> labels);
// A choice row is stacked (label above the segments) when the segments fit the width
// alone but not beside a label column and a 6-point gap; a width that is not a number
// is never stacked.
bool choice_stacked(float segments, float available);

// ---- typed choices ----

// An option of a typed choice: its value, its segment's label and its own tip ("" none).
template <class T>
struct ChoiceOption {
  T value;
  std::string_view label;
  std::string_view tip;
};
template <class T>
using ChoicePair = std::pair<T, std::string_view>;

template <class T>
std::vector<ChoiceOption<T>> with_tips(const std::vector<ChoicePair<T>>& options) {
  std::vector<ChoiceOption<T>> out;
  out.reserve(options.size());
  for (const auto& [value, label] : options) out.push_back({value, label, {}});
  return out;
}

namespace detail {
// The first position whose value equals `value`; later equal ones are never current.
template <class T, class Options, class Value>
std::optional<std::size_t> first_equal(const Options& options, const Value& value_of, const T& value) {
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (value_of(options[i]) == value) return i;
  }
  return std::nullopt;
}
// Draws the options' labels and tips through `draw`; answers the option at the picked
// position, if any.
template <class T, class Draw>
std::optional<T> typed_segments(const std::vector<ChoiceOption<T>>& options, const std::optional<T>& current,
                                Draw&& draw) {
  std::vector<std::string_view> labels;
  std::vector<std::string_view> tips;
  labels.reserve(options.size());
  tips.reserve(options.size());
  for (const ChoiceOption<T>& o : options) {
    labels.push_back(o.label);
    tips.push_back(o.tip);
  }
  std::optional<std::size_t> at;
  if (current) at = first_equal(options, [](const ChoiceOption<T>& o) -> const T& { return o.value; }, *current);
  const std::optional<std::size_t> picked = std::forward<Draw>(draw)(std::span<const std::string_view>(labels),
                                                                     std::span<const std::string_view>(tips), at);
  if (!picked || *picked >= options.size()) return std::nullopt;
  return options[*picked].value;
}
}  // namespace detail

// The segmented control over typed options: answers the value picked in this frame (the
// current one again for a click on the chosen segment), or none. `current` none shows no
// option as chosen; for an optional `T` its inner none is an ordinary value.
template <class T>
std::optional<T> segmented_of(Region& ui, std::string_view name, const std::optional<T>& current,
                              const std::vector<ChoiceOption<std::type_identity_t<T>>>& options) {
  return detail::typed_segments<T>(options, current, [&](auto labels, auto tips, std::optional<std::size_t> at) {
    return segments(ui, name, labels, {}, tips, at);
  });
}

// The same over the caller's variable: writes a picked value that differs and answers
// whether it did.
template <class T>
bool segmented(Region& ui, std::string_view name, T& value, const std::vector<ChoicePair<std::type_identity_t<T>>>& options) {
  const T old = value;
  const std::optional<T> picked = segmented_of<T>(ui, name, old, with_tips<T>(options));
  if (!picked || *picked == old) return false;
  value = *picked;
  return true;
}

// A labelled choice row: the label beside the segments, or above them where the two do
// not fit side by side but the segments alone do. Answers what its segments answered.
template <class T>
std::optional<T> choice_of(Region& ui, std::string_view name, const std::optional<T>& current,
                           const std::vector<ChoiceOption<std::type_identity_t<T>>>& options) {
  std::vector<std::string_view> labels;
  labels.reserve(options.size());
  for (const auto& o : options) labels.push_back(o.label);
  const float needed = segments_width(ui, labels);
  const float available = ui.available().width();
  if (choice_stacked(needed, available)) {
    // The tight spacing belongs to this scope alone.
    auto stacked = ui.child(ui.layout());
    stacked->style_mut().spacing.item_spacing.y = 3;
    (void)row_label(*stacked, name, available);
    return segmented_of<T>(*stacked, name, current, options);
  }
  return row(ui, name, [&](Region& in) { return segmented_of<T>(in, name, current, options); });
}

template <class T>
bool choice(Region& ui, std::string_view name, T& value, const std::vector<ChoicePair<std::type_identity_t<T>>>& options) {
  const T old = value;
  const std::optional<T> picked = choice_of<T>(ui, name, old, with_tips<T>(options));
  if (!picked || *picked == old) return false;
  value = *picked;
  return true;
}

// ---- typed dropdowns ----

// A dropdown over (value, label) options, `width` wide, showing `shown` closed and named
// by `label`. The current option is the first whose value equals the variable's; a pick
// of a different value writes it and marks the response changed, a pick of an equal one
// changes and marks nothing. `id` is a text, or a text and a number for a dropdown a
// screen shows several times.
template <class T, class L, class H>
Response dropdown(Region& ui, const H& id, std::string_view label, std::string_view shown, float width, T& value,
                  const std::vector<std::pair<T, L>>& options, std::span<const std::string> tips) {
  std::vector<std::string> labels;
  labels.reserve(options.size());
  for (const auto& option : options) labels.emplace_back(std::string_view(option.second));
  const std::optional<std::size_t> current =
      detail::first_equal(options, [](const std::pair<T, L>& o) -> const T& { return o.first; }, value);
  fields::Picked out = layout::form_styled(ui, [&](Region& styled) {
    return layout::named_control(styled, label, [&](Region& named) {
      return fields::dropdown_list(named, id, shown, width, labels, tips, current);
    });
  });
  if (out.picked && *out.picked < options.size() && !(options[*out.picked].first == value)) {
    value = options[*out.picked].first;
    out.response.mark_changed();
    ui.ctx().update_response(out.response);
  }
  return out.response;
}

}  // namespace zorl::ui::widgets
