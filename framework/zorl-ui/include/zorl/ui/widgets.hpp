// The framework's everyday controls for the application's screens: the options the
// application tunes once at start-up, flat button backgrounds and focus rings, buttons
// and fields drawn in the form style, small labels, labelled rows with their label
// cell, the announcements that give a drawn control its accessible record, and the
// parameter row over a slider row. Everything runs on the window's thread in a frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "zorl/gui/access.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/fields.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/slider_row.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::widgets {

using gui::Color;
using gui::Rect;
using gui::Vec2;

// ---- options the application sets once ----

struct Options {
  bool squeeze_segments = false;    // segments narrow their padding to 10 before giving way
  bool no_default_segment = false;  // segments without a current position mark none
  bool tight_params = false;        // parameter rows keep no vertical spacing
  friend bool operator==(const Options&, const Options&) = default;
};
// The identity of the stored options: that of the text "zorl_ui::widgets::Options".
WidgetId options_id();
void set_options(gui::Context& ctx, const Options& options);
// The stored options; all false when none were stored.
Options options(const gui::Context& ctx);

// ---- painting ----

// The 2-point accent ring just outside `rect` while the response has keyboard focus.
void focus_ring(Region& ui, const Rect& rect, const Response& response, float radius);
// A flat button's ground: the chosen fill when selected, the hover fill when enabled and
// hovered, nothing otherwise; the focus ring while focused.
void paint_button_bg(Region& ui, const Rect& rect, const Response& response, bool selected);

// ---- buttons and fields in the form style ----

Response small_button(Region& ui, std::string_view text);
Response ghost_button(Region& ui, std::string_view text);
Response secondary_button(Region& ui, std::string_view text);
Response primary_button(Region& ui, std::string_view text);
// A button showing on or off; the caller flips its flag on a click.
Response toggle_button(Region& ui, std::string_view text, bool selected);

Response value(Region& ui, double& value, double speed, fields::Range<double> range, std::string_view suffix);
// A length in millimetres, shown in inches (3 decimals) or millimetres (2 decimals).
Response length(Region& ui, double& value, double speed, fields::Range<double> range, bool inches);
Response text_box(Region& ui, std::string& text, fields::TextBox builder);

// ---- labels and small widgets ----

Response pill(Region& ui, std::string_view text, Color ink, Color fill);
Response faint(Region& ui, std::string_view text);
void hairline(Region& ui);
// A clickable swatch in a `cell` points square cell.
Response swatch(Region& ui, Rgb colour, float cell, bool selected, std::string_view name);
Response progress(Region& ui, float fraction, std::string_view name);

// ---- utilities ----

// Drag values drawn in this region and the ones made in it later show their number in
// the monospace text style.
void numbers_face(Region& ui);
// Gives the response's accessible node, when it has one this frame, the stored number.
void keep_stored_number(Region& ui, const Response& response, double value);
// A path shortened to at most `max` characters, keeping its last part after a "/".
std::string short_path(std::string_view path, std::size_t max);

// ---- announcements ----

void name(Region& ui, const Response& response, gui::Role role, std::optional<bool> selected, std::string_view label);
void name_value(Region& ui, const Response& response, std::string_view label, double value);
void name_choice(Region& ui, const Response& response, std::string_view label, std::string_view current);
void name_with_text(Region& ui, const Response& response, gui::Role role, std::string_view label,
                    std::optional<std::string> text);

// ---- labelled rows ----

// The label column of a row `available` wide: 0.42 of it, at most 112 points.
float row_label_width(float available);
// The label cell, `width` by 22: one line cut with "…", the whole label as its tooltip
// when it was cut.
Response row_label(Region& ui, std::string_view label, float width);

namespace detail {
// The row's horizontal layout, one interaction height high (taller when its content
// is), with the label cell drawn; the parent's cursor moves past it when it ends.
class OpenRow {
 public:
  OpenRow(Region& ui, std::string_view label);
  ~OpenRow();
  OpenRow(const OpenRow&) = delete;
  OpenRow& operator=(const OpenRow&) = delete;
  Region& across() { return *across_; }

 private:
  Region& ui_;
  Rect rect_;
  std::unique_ptr<Region> across_;
};
}  // namespace detail

// A label cell and a control beside it; the control is named by the label. Answers
// what the control answered.
template <class F>
decltype(auto) row(Region& ui, std::string_view label, F&& content) {
  detail::OpenRow open(ui, label);
  return layout::named_control(open.across(), label, std::forward<F>(content));
}

// ---- cards ----

// A card of the properties panel (`sections::section_summary`, which takes the open
// default before the summary), with 2 points of space below it while it is closed.
// Answers what the card answered.
template <class F>
auto card_with(Region& ui, std::string_view id, std::string_view title, std::string_view summary, bool default_open,
               F&& body) {
  auto result = sections::section_summary(ui, id, title, default_open, summary, std::forward<F>(body));
  if (!result) sections::add_space(ui, 2.0f);
  return result;
}

// ---- parameter rows ----

enum class ParamUnit : std::uint8_t { Length = 0, Angle = 1, Percent = 2, Factor = 3, Count = 4, Area = 5, Speed = 6 };

struct Param {
  std::optional<double> default_value;
  slider::Range slider_range;
  slider::Range value_range;
  std::string label;
  std::string help;
  double step = 1;
  std::optional<std::pair<std::string, std::string>> ends;
  ParamUnit unit = ParamUnit::Length;

  // The number in the param's unit (x in stored units: millimetres for lengths).
  static std::string format(const Param& param, double x, bool inches);
  static std::string tooltip(const Param& param, bool inches);
  static slider_row::SliderRow slider_row(const Param& param, std::string tooltip, bool inches, bool mixed);
};
// Decimals a step asks for: 0 from 1 up, 1 from 0.1 up, else 2 (NaN too).
std::uint16_t step_decimals(double step);

Response param(Region& ui, double& value, const Param& param, bool inches, bool mixed);

}  // namespace zorl::ui::widgets
