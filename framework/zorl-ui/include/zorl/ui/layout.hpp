// Forms over the toolkit layer: the form look and the scopes that apply it, named
// controls, labelled rows with one label column per form, settings forms with a fixed
// column, captions under rows, and the published geometry of controls by their form
// name. Everything here runs on the window's thread while a frame is drawn.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "zorl/gui/access.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::layout {

using gui::Color;
using gui::Rect;

// The tag whose text names the control drawn in a region; the innermost one wins.
inline constexpr std::string_view form_label_tag = "zorl_form_label";
// The tag whose text the labels of the rows inside show as their tooltip.
inline constexpr std::string_view row_label_tooltip_tag = "zorl_row_label_tooltip";

// A settings form's stored width: NaN and infinities as 0, never negative.
float fixed_label_width(float width);

// ---- form look ----

// Writes the form look into the region's style: controls one row high, button padding,
// body, button and monospace text, the hint ink as weak text, selection colours, and
// every control state drawn alike (outline, ink, fill, rounding, no growth). Everything
// else in the style stays. The row height comes from the tokens in force.
void form_look(Region& ui, const theme::Tokens& tokens);

// Puts the region's style back to the handle it had when made, however the scope ends.
class KeptStyle {
 public:
  explicit KeptStyle(Region& ui) : ui_(ui), kept_(ui.shared_style()) {}
  ~KeptStyle() { ui_.set_style(std::move(kept_)); }
  KeptStyle(const KeptStyle&) = delete;
  KeptStyle& operator=(const KeptStyle&) = delete;

 private:
  Region& ui_;
  std::shared_ptr<const gui::Style> kept_;
};

// Draws one widget in the caller's own region with the form look, then puts the
// region's style back exactly, undoing whatever `add` changed in it too.
template <class F>
decltype(auto) form_styled(Region& ui, F&& add) {
  KeptStyle kept(ui);
  form_look(ui, theme::Tokens::get());
  return std::forward<F>(add)(ui);
}

namespace detail {
// An unsalted child tagged "zorl_dense_form" alone, spaced 4 by 5, in the form look,
// cutting text to one row.
std::unique_ptr<Region> open_form_scope(Region& ui);
// A child salted with the name, tagged "zorl_form_label" with it.
std::unique_ptr<Region> open_named(Region& ui, std::string_view name);
// An unsalted child with one tag, in the parent's layout.
std::unique_ptr<Region> open_tagged(Region& ui, std::string_view key, gui::TagValue value);
}  // namespace detail

// Runs `add` in a form scope: a dense form whose rows share one label column. The
// child's style and tags end with it; the parent's cursor moves past what it used.
template <class F>
decltype(auto) scope_inner(Region& ui, F&& add) {
  auto child = detail::open_form_scope(ui);
  return std::forward<F>(add)(*child);
}

// Runs `add` in a child region named `name`: its id is the parent's with the name, and
// every widget inside finds the name as its form label. Any text is a name, "" too.
template <class F>
decltype(auto) named_control(Region& ui, std::string_view name, F&& add) {
  auto child = detail::open_named(ui, name);
  return std::forward<F>(add)(*child);
}

// Runs `body` in a child whose rows have a label column of `width` points (NaN,
// infinite and negative widths are 0) and the fixed label gap.
template <class F>
decltype(auto) settings_form(Region& ui, float width, F&& body) {
  auto child = detail::open_tagged(ui, "zorl_fixed_label_width", gui::TagValue(fixed_label_width(width)));
  return std::forward<F>(body)(*child);
}

// Runs `contents` in a child in which the labels of rows show `tooltip` instead of
// their own text.
template <class F>
void with_row_label_tooltip(Region& ui, std::string_view tooltip, F&& contents) {
  auto child = detail::open_tagged(ui, row_label_tooltip_tag, gui::TagValue(std::string(tooltip)));
  std::forward<F>(contents)(*child);
}

// The nearest form label from the region outwards; "" when there is none.
std::string_view label(const Region& ui);

// ---- rows ----

// The parts of one row: with a label column of `column` points (none painted when it
// is 0 or less, and then no gap) the control starts `gap` right of it, never past the
// row's right end.
struct RowCells {
  Rect row;
  Rect label;
  Rect control;
  friend bool operator==(const RowCells&, const RowCells&) = default;
};
RowCells row_cells(const Rect& row, float column, float gap);
// A caption's note starts one gap right of the column, also when the column is 0.
Rect caption_cell(const Rect& strip, float column, float gap);
// The width a row takes: the region's available width, with NaN, infinities and
// negative widths as 0.
float row_width(float available);
namespace detail {
struct OpenRow {
  Region* ui = nullptr;
  std::string_view name;
  RowCells cells;
  std::unique_ptr<Region> control;
};
// Reserves the row, paints its label and opens the control's region.
OpenRow sized_row(Region& ui, std::string_view label, float height);
// Closes the control's region and publishes the row's parts.
void finish_row(OpenRow& row);
class RowScope {
 public:
  explicit RowScope(OpenRow& row) : row_(row) {}
  ~RowScope() { finish_row(row_); }
  RowScope(const RowScope&) = delete;
  RowScope& operator=(const RowScope&) = delete;

 private:
  OpenRow& row_;
};
}  // namespace detail

// A row `height` high around the control `control` draws into the region it is given;
// answers what the control answered.
template <class F>
decltype(auto) sized_row(Region& ui, std::string_view label, float height, F&& control) {
  detail::OpenRow open = detail::sized_row(ui, label, height);
  detail::RowScope scope(open);
  return std::forward<F>(control)(*open.control);
}

float row_height_now();

// A label and a control, one row high; the control is named by the label.
template <class F>
decltype(auto) row(Region& ui, std::string_view label, F&& control) {
  return sized_row(ui, label, row_height_now(), std::forward<F>(control));
}

// A row with a text field.
fields::Edited text_row(Region& ui, std::string_view label, std::string& text, std::string_view hint);
// A row with a drop-down over the options; a new choice shows in `chosen`.
Response choice_row(Region& ui, std::string_view label, std::string_view id_text, std::size_t& chosen,
                    std::span<const std::string> options);
// A row with a read-only value that wraps within the control column and makes the row
// taller: at least one row high, else 8 points more than the value's lines.
Response value_row(Region& ui, std::string_view label, std::string_view value);

// A low strip with a one-line note in the control column, published under the name.
void caption_in(Region& ui, std::string_view name, std::string_view note, Color colour);
// The same in the tokens' "form_dim".
void caption(Region& ui, std::string_view name, std::string_view note);

// ---- published geometry ----

// Publishes the control's rectangle as "dialog:widget:" and the centre of its visible
// part as "dialog:" followed by its form name.
void publish_geometry(Region& ui, const Response& response);
// Paints the theme's bevel for buttons and combo boxes (raised) and text inputs (sunken,
// and while focused notes the settings search's key sink), reports the control to the
// accessibility tree with its form name, then publishes its geometry.
void publish(Region& ui, const Response& response, gui::Role role);

}  // namespace zorl::ui::layout
