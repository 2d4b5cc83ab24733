// Tavelo's own thin layer over the framework's controls: the fixed sizes, ids, spacing,
// accessibility texts and small painting rules its sheets, cards, panels and canvas share.
// Everything is immediate-mode, drawn once a frame on the window's thread, and keeps no
// state: values live in the caller's records or in the toolkit's memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "zorl/gui/painter.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/ui/fields.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/toolkit.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::ui::widgets {

using zorl::gui::Color;
using zorl::gui::Rect;
using zorl::gui::Region;
using zorl::gui::Response;
using zorl::gui::Stroke;
using zorl::gui::Vec2;

// ---- fixed values ----

inline constexpr float icon_button_side = 32.0f;
inline constexpr std::string_view icon_button_salt = "icon button";
inline constexpr std::string_view tooltip_separator = "  (";
inline constexpr float list_row_height = 26.0f;
inline constexpr float check_row_height = 17.0f;
inline constexpr float dial_size = 30.0f;
inline constexpr std::array<double, 4> preset_angles{0.0, 45.0, 90.0, -45.0};
inline constexpr double preset_tolerance = 0.05;
inline constexpr std::string_view dial_hover = "Drag round to turn the stitches. Shift snaps to 15\u00b0.";
inline constexpr std::array<std::string_view, 9> anchor_names{
    "top left", "top", "top right", "left", "centre", "right", "bottom left", "bottom", "bottom right"};

// ---- the pieces, over plain inputs ----

// The angle reduced into (−180, 180]; NaN stays NaN.
double reduce_angle(double degrees);
// The preset shown selected for the angle: none when mixed, else the first of 0, 45, 90
// and −45 within 0.05 degrees of the reduced angle.
std::optional<std::size_t> preset_of(double degrees, bool mixed);
// "0°", "45°", "90°", "−45°": the shortest decimal, a degree sign, minus signs as U+2212.
std::string preset_label(double degrees);

// An icon button's text split at its first "  (": the label before it (the whole text
// without one), and the whole text as hover text unless it equals the label.
struct ButtonText {
  std::string_view label;
  std::optional<std::string_view> hover;
  friend bool operator==(const ButtonText&, const ButtonText&) = default;
};
ButtonText split_button_text(std::string_view text);

// A list row's width: the available width capped at `max_width`; `max_width` alone when
// the available width is not a number.
float list_width(float available, float max_width);

// The corner radius of a filled row: rounded to a whole number, held to 0..255.
float row_radius(float radius);
// The rectangle on 1/32-point steps, every coordinate rounded to the nearest.
Rect on_32nds(const Rect& rect);

// The colour made straight from its premultiplied channels, then opaque: a
// half-transparent red stays red. Fully transparent gives black.
Color opaque_of(Color premultiplied);

// ---- layout ----

namespace detail {
void filled_row_with(Region& ui, std::optional<Color> fill, std::optional<Stroke> stroke, float corner_radius,
                     float margin, const std::function<void(Region&)>& add);
void choices_with(Region& ui, std::string_view label, const std::function<void(Region&)>& add);
void angle_spacing(Region& ui);
}  // namespace detail

// The contents in a child inset by `margin`, over a rounded rectangle painted behind
// them in the slot kept before they were drawn; with neither fill nor stroke nothing is
// painted but the margin stays.
template <class F>
decltype(auto) filled_row(Region& ui, std::optional<Color> fill, std::optional<Stroke> stroke, float corner_radius,
                          float margin, F&& add) {
  using R = std::invoke_result_t<F&, Region&>;
  if constexpr (std::is_void_v<R>) {
    detail::filled_row_with(ui, fill, stroke, corner_radius, margin, [&](Region& inner) { add(inner); });
  } else {
    std::optional<R> out;
    detail::filled_row_with(ui, fill, stroke, corner_radius, margin, [&](Region& inner) { out.emplace(add(inner)); });
    return std::move(*out);
  }
}

// The framework's collapsible card; 2 points of space follow it while it is closed.
template <class F>
auto card_showing(Region& ui, std::string_view id, std::string_view title, std::string_view summary, bool open,
                  F&& body) {
  return zorl::ui::widgets::card_with(ui, id, title, summary, open, std::forward<F>(body));
}

// A labelled block: the row label across the width, below it one row of controls
// published under the label, 2 points of space after.
template <class F>
decltype(auto) choices(Region& ui, std::string_view label, F&& add) {
  using R = std::invoke_result_t<F&, Region&>;
  if constexpr (std::is_void_v<R>) {
    detail::choices_with(ui, label, [&](Region& row) { add(row); });
  } else {
    std::optional<R> out;
    detail::choices_with(ui, label, [&](Region& row) { out.emplace(add(row)); });
    return std::move(*out);
  }
}

// ---- value controls ----

// A number field in the form look, held to the range, typed expressions accepted.
template <zorl::ui::fields::FieldNumber T>
Response number(Region& ui, T& value, zorl::ui::fields::Range<T> range, T step, std::string_view unit) {
  zorl::ui::fields::NumberFormat format;
  format.speed = static_cast<double>(step);
  if (!unit.empty()) format.suffix = " " + std::string(unit);
  return zorl::ui::layout::form_styled(
      ui, [&](Region& styled) { return zorl::ui::fields::bounded_number_field<T>(styled, value, range, format, true); });
}

// The angle's slider row, then a dial and the four preset segments, then 4 points.
Response angle_param(Region& ui, double& value, const zorl::ui::widgets::Param& param, bool mixed);
// A check box with its wrapping label, 17 points high, flipping `value` when clicked.
Response checkbox(Region& ui, bool& value, std::string_view label);
// The framework's text drop-down named `name`; the index picked this frame, if any.
std::optional<std::size_t> dropdown_pick(Region& ui, std::string_view name, std::string_view label,
                                         std::string_view current, float width, std::span<const std::string> items,
                                         std::span<const std::string> notes, std::optional<std::size_t> selected);
// One selectable row of a list, 26 points high, published as "dialog:list:" + text.
Response list_choice(Region& ui, std::string_view text, bool selected, float max_width);
Response colour_well_compact(Region& ui, zorl::ui::Rgb& colour, std::string_view label);
// The 3-by-3 anchor picker over `anchor_names`, 26-point cells.
Response anchor_picker(Region& ui, std::uint8_t& anchor);

// ---- buttons ----

// `glyph` starts with an icon-font character; `state` 0 off, 1 on, 2 not a toggle.
Response icon_button_sized(Region& ui, std::string_view glyph, std::string_view text, std::uint8_t state, float size);
Response icon_button(Region& ui, std::string_view glyph, std::string_view text, std::uint8_t state);
Response icon_action(Region& ui, std::string_view glyph, std::string_view text);
Response secondary_button_if(Region& ui, std::string_view text, bool enabled);
Response button_in(Region& ui, std::string_view name, const Rect& area, std::string_view label);

// ---- labels and glyphs ----

// How a label takes the width: wrapped at it, one line as long as it is, or one line
// cut with "…".
enum class Lines : std::uint8_t { Wrapped, One, Cut };

// A label of the toolkit's kind in a font and colour of its own at the cursor, announced
// as a label; in a box `box` points high, when that is taller, it stands centred down the
// box (a row in a scroll area has no height to centre its items in).
Response text_label(Region& ui, std::string_view text, const zorl::gui::FontId& font, Color colour,
                    Lines lines = Lines::Wrapped, float box = 0.0f);

// The icon set's character for an icon name, as text; empty when the name is no glyph.
std::string glyph(std::string_view name);

// ---- swatches, chips and marks ----

Response needle_chip(Region& ui, std::uint8_t n);
Response swatch_mark(Region& ui, zorl::ui::Rgb colour, float size);
Response chip(Region& ui, std::string_view text);
// A round opaque swatch with a 1-point `control_border` ring; when selected a 1.5-point
// `form_ink` ring 2.5 points further out.
void paint_swatch(const zorl::gui::Painter& painter, Vec2 centre, float radius, Color colour, bool selected);

// ---- other ----

// One line cut with "…" when it does not fit; hovering a cut line shows the whole text.
Response truncated(Region& ui, std::string_view text);
// While the window has the keyboard and the widget holds it, the arrow keys stay with it;
// Tab and Escape still move or release the focus.
void keep_arrows(Region& ui, const Response& response);
// A live region on the widget's accessible node, carrying the text to be read out.
void announce(Region& ui, const Response& response, std::string_view text);
// The id of ("zorl_colour_well", text): where the well of that name keeps its state.
zorl::gui::WidgetId picker_id(std::string_view text);

}  // namespace tavelo::ui::widgets
