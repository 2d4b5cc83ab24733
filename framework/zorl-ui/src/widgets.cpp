/*
 * Builds the form-style controls, labelled rows and parameter rows, and announces them to the
 * accessibility tree. The buttons and fields run an actions or fields call inside
 * layout::form_styled, while pill, faint and row_label lay out text, allocate a rectangle and
 * paint into it. Announcements are filled in from a Response, so a widget has to be allocated
 * before it can be named. A parameter row turns a Param into a SliderRow whose suffix, decimals
 * and scale follow the unit and the inches flag; the value is handed on by reference in its stored
 * unit.
 */
#include "zorl/ui/widgets.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "entry.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/slider.hpp"
#include "zorl/ui/swatches.hpp"

namespace zorl::ui::widgets {

using theme::Tokens;
namespace m = theme::measure;

// ---- options ----

WidgetId options_id() { return WidgetId::named("zorl_ui::widgets::Options"); }

void set_options(gui::Context& ctx, const Options& options) { ctx.memory().lasting<Options>(options_id()) = options; }

Options options(const gui::Context& ctx) {
  const Options* stored = ctx.memory().find_temp<Options>(options_id());
  // With nothing stored the defaults come back, so a caller may ask before set_options has run.
  // The result is a copy and does not follow later changes.
  return stored != nullptr ? *stored : Options{};
}

// ---- painting ----

void focus_ring(Region& ui, const Rect& rect, const Response& response, float radius) {
  if (!ui.ctx().has_focus(response.id)) return;
  const Tokens t = Tokens::get();
  // The radius grows by the same 2 units as the rectangle, so the ring's corners run parallel to
  // the control's: a radius of 6 gives a ring radius of 8. The clamp bounds the rounded result to
  // 0 to 255.
  const float r = std::clamp(std::round(radius + 2.0f), 0.0f, 255.0f);
  ui.painter().rect_stroke(gui::expanded(rect, 2.0f), gui::CornerRadii::same(r), {2.0f, t.accent},
                           gui::StrokeKind::Outside);
}

void paint_button_bg(Region& ui, const Rect& rect, const Response& response, bool selected) {
  const Tokens t = Tokens::get();
  const float radius = static_cast<float>(t.control_radius);
  // Selection outranks hover, so a chosen button does not change its ground under the pointer. A
  // disabled button that is not selected gets no ground at all.
  if (selected) {
    ui.painter().rect_filled(rect, gui::CornerRadii::same(radius), t.chosen.fill.value_or(t.selected_bg));
  } else if (response.enabled && response.hovered) {
    ui.painter().rect_filled(rect, gui::CornerRadii::same(radius), t.hover);
  }
  // Called whatever ground was chosen, even none, so that keyboard focus shows on a plain button
  // too; focus_ring itself returns when the response lacks focus.
  focus_ring(ui, rect, response, radius);
}

// ---- buttons and fields in the form style ----

Response small_button(Region& ui, std::string_view text) {
  return layout::form_styled(ui, [&](Region& in) { return actions::button(in, text, actions::ButtonKind::Small); });
}

Response ghost_button(Region& ui, std::string_view text) {
  return layout::form_styled(ui, [&](Region& in) { return actions::button(in, text, actions::ButtonKind::Ghost); });
}

Response secondary_button(Region& ui, std::string_view text) {
  return layout::form_styled(ui, [&](Region& in) { return actions::button(in, text, actions::ButtonKind::Secondary); });
}

Response primary_button(Region& ui, std::string_view text) {
  return layout::form_styled(ui, [&](Region& in) { return actions::primary_button(in, text); });
}

Response toggle_button(Region& ui, std::string_view text, bool selected) {
  const Response r = layout::form_styled(ui, [&](Region& in) {
    return actions::button(in, text, selected ? actions::ButtonKind::Selected : actions::ButtonKind::Secondary);
  });
  // Named after the button is drawn, so that the node carries the on/off state. False is passed as
  // a value, not as nullopt, which tells a toggle that is off from a button that has no such
  // state.
  name(ui, r, gui::Role::Button, selected, text);
  return r;
}

Response value(Region& ui, double& value, double speed, fields::Range<double> range, std::string_view suffix) {
  return layout::form_styled(ui, [&](Region& in) {
    numbers_face(in);
    fields::NumberFormat format;
    format.suffix = std::string(suffix);
    format.speed = speed;
    return fields::bounded_number_field(in, value, range, format, true);
  });
}

Response length(Region& ui, double& value, double speed, fields::Range<double> range, bool inches) {
  return layout::form_styled(ui, [&](Region& in) {
    numbers_face(in);
    // Three decimals in inches and two in millimetres give steps of similar size: 0.001 in is
    // 0.0254 mm, against 0.01 mm.
    return fields::bounded_length_field(in, value, inches ? "in" : "mm", inches ? 3 : 2, range, speed);
  });
}

Response text_box(Region& ui, std::string& text, fields::TextBox builder) {
  // The builder is taken by value, so this default font does not reach the caller's copy. A font
  // the caller did set is kept.
  if (!builder.font) builder.font = gui::FontId{m::control_text_size(Tokens::get()), ""};
  return layout::form_styled(ui, [&](Region& in) {
    numbers_face(in);
    return fields::text_box(in, text, builder);
  });
}

// ---- labels and small widgets ----

Response pill(Region& ui, std::string_view text, Color ink, Color fill) {
  gui::TextFormat format;
  format.font = gui::FontId{11, ""};
  const auto galley = gui::layout(ui.ctx(), text, format);
  const Vec2 size = galley->size();
  // A size that is not finite, or is negative, counts as 0, so that allocate gets usable numbers.
  // The pill is then just its padding, 12 by 5.
  const float w = std::isfinite(size.x) ? std::fmax(size.x, 0.0f) : 0.0f;
  const float h = std::isfinite(size.y) ? std::fmax(size.y, 0.0f) : 0.0f;
  const Response r = ui.allocate({w + 12, h + 5}, gui::Sense::hover());
  // Half the height makes the ends full half circles: a pill 18 high gets a radius of 9.
  const float radius = std::clamp(std::round(r.rect.height() * 0.5f), 0.0f, 255.0f);
  ui.painter().rect_filled(r.rect, gui::CornerRadii::same(radius), fill);
  if (!galley->text.empty()) {
    const Vec2 c = gui::centre_of(r.rect);
    ui.painter().text({c.x - w * 0.5f, c.y - h * 0.5f}, galley, ink);
  }
  return r;
}

Response faint(Region& ui, std::string_view text) {
  const Tokens t = Tokens::get();
  // The toolkit's label: wrapped at the available width where the layout wraps, cut to a
  // row in a truncating region, one long line where it extends.
  gui::TextFormat format;
  format.font = gui::FontId{11, ""};
  // fmax returns its other argument when one is NaN, so a width that is NaN or negative becomes 0.
  const float available = std::fmax(ui.available().width(), 0.0f);
  const gui::Layout& flow = ui.layout();
  // A wrap mode set in the style wins. Without one, a downward or wrapping layout wraps the text
  // and any other lets it run on as one line, so the same call can take a different height in a
  // different parent.
  const gui::WrapMode mode = ui.style().wrap_mode.value_or(
      flow.flow == gui::Flow::Down || flow.wrap ? gui::WrapMode::Wrap : gui::WrapMode::Extend);
  if (mode == gui::WrapMode::Wrap) {
    format.wrap_width = available;
  } else if (mode == gui::WrapMode::Truncate) {
    format.wrap_width = available;
    format.max_rows = 1;
  }
  const auto galley = gui::layout(ui.ctx(), text, format);
  const Vec2 size = galley->size();
  const Response r = ui.allocate(
      {std::isfinite(size.x) ? std::fmax(size.x, 0.0f) : 0.0f, std::isfinite(size.y) ? std::fmax(size.y, 0.0f) : 0.0f},
      gui::Sense::hover());
  ui.painter().text(r.rect.min, galley, t.text_dim);
  name(ui, r, gui::Role::Label, std::nullopt, text);
  return r;
}

void hairline(Region& ui) { sections::divider(ui, "hairline"); }

Response swatch(Region& ui, Rgb colour, float cell, bool selected, std::string_view name) {
  // The caller gives the size of the whole grid cell and the swatch gets 6 less: a cell of 24
  // passes on 18.
  return swatches::swatch(ui, colour, cell - 6.0f, selected, name);
}

Response progress(Region& ui, float fraction, std::string_view name) { return swatches::progress(ui, fraction, name); }

// ---- utilities ----

void numbers_face(Region& ui) { ui.style_mut().drag_value_text_style = gui::TextStyle::Monospace; }

void keep_stored_number(Region& ui, const Response& response, double value) {
  // Changes a node that is already there and creates none, so it has to run after the widget has
  // published its own. Without a node, nothing happens.
  if (gui::AccessNode* node = ui.ctx().access_node(response.id)) node->numeric_value = value;
}

// Shortens a path to max characters, counted as Unicode scalar values rather than bytes, and keeps
// the file name in sight. With "projects/flowers/rose.txt" (25 characters) and a max of 20, the
// tail "/rose.txt" takes 9, the ellipsis 1 and the head the other 10, giving
// "projects/f…/rose.txt". A path that already fits comes back unchanged.
std::string short_path(std::string_view path, std::size_t max) {
  // Where each character (Unicode scalar value) starts: every byte but a continuation byte.
  std::vector<std::size_t> starts;
  starts.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    if ((static_cast<unsigned char>(path[i]) & 0xC0u) != 0x80u) starts.push_back(i);
  }
  const std::size_t n = starts.size();
  if (n <= max) return std::string(path);
  // Turns a character index into a byte offset. Index n maps to the end of the path, where substr
  // yields an empty string instead of throwing.
  const auto from_char = [&](std::size_t c) { return c < n ? starts[c] : path.size(); };
  const std::size_t slash = path.rfind('/');
  // A slash is a single byte and no continuation byte, so its offset is in starts and lower_bound
  // finds its character index. With no slash k is 0 and the tail is the whole path; that is longer
  // than max, so the second branch below is taken.
  const std::size_t k = slash == std::string_view::npos
                            ? 0
                            : static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), slash) -
                                                       starts.begin());
  const std::size_t tail = n - k;
  std::string out;
  // The test leaves the head at least 4 characters: a tail of 9 needs a max of 14 or more. Below
  // that the head is dropped and the end of the path is kept, so a max of 10 gives "…/rose.txt"
  // for the path above.
  if (tail + 4 < max) {
    out.append(path.substr(0, from_char(max - tail - 1)));
    out += "\u2026";
    out.append(path.substr(from_char(k)));
  } else {
    out = "\u2026";
    // max − 1 characters from the end; none at all for a max of 0.
    const std::size_t keep = max == 0 ? 0 : max - 1;
    // The subtraction cannot wrap, because n is greater than max here and keep is never more than
    // max.
    out.append(path.substr(from_char(n - keep)));
  }
  return out;
}

// ---- announcements ----

namespace {

// Publishes the node shared by the four announcing functions below and fills in what a Response
// can tell. The callers first check that accessibility is on. The disabled flag is written both
// ways, while clickable and focusable are only raised, so a flag already set on the node survives.
gui::AccessNode& node_for(Region& ui, const Response& response, gui::Role role, std::string_view label) {
  gui::AccessNode& node = ui.ctx().publish_node(response.id, role);
  node.role = role;
  node.label = std::string(label);
  node.disabled = !response.enabled;
  node.bounds = response.rect;
  if (response.sense.interactive()) node.clickable = true;
  if (response.sense.focusable) node.focusable = true;
  return node;
}

}  // namespace

void name(Region& ui, const Response& response, gui::Role role, std::optional<bool> selected, std::string_view label) {
  if (!ui.ctx().accessibility()) return;
  // A nullopt states that the widget has no selected state; false states that it has one and is
  // off.
  node_for(ui, response, role, label).selected = selected;
}

void name_value(Region& ui, const Response& response, std::string_view label, double value) {
  if (!ui.ctx().accessibility()) return;
  node_for(ui, response, gui::Role::SpinButton, label).numeric_value = value;
}

void name_choice(Region& ui, const Response& response, std::string_view label, std::string_view current) {
  if (!ui.ctx().accessibility()) return;
  node_for(ui, response, gui::Role::ComboBox, label).value = std::string(current);
}

void name_with_text(Region& ui, const Response& response, gui::Role role, std::string_view label,
                    std::optional<std::string> text) {
  if (!ui.ctx().accessibility()) return;
  gui::AccessNode& node = node_for(ui, response, role, label);
  // Without a text the node's value is left alone rather than emptied.
  if (text) node.value = std::move(*text);
}

// ---- labelled rows ----

float row_label_width(float available) { return std::fmin(0.42f * available, 112.0f); }

// Draws a label into a fixed cell 22 high and cuts it to one row. The node gets the whole label
// even when the painted text is shortened, and an elided label can still be read in full on hover.
Response row_label(Region& ui, std::string_view label, float width) {
  const Tokens t = Tokens::get();
  const Response cell = ui.allocate({width, 22}, gui::Sense::hover());
  name(ui, cell, gui::Role::Label, std::nullopt, label);
  gui::TextFormat format;
  format.font = gui::FontId{m::control_text_size(t), ""};
  format.wrap_width = width;
  format.max_rows = 1;
  format.break_anywhere = true;
  const auto galley = gui::layout(ui.ctx(), label, format);
  if (!galley->rows.empty() && !galley->text.empty()) {
    // Centres the text in the cell by its laid-out height: a text 14 high in a cell from 100 to
    // 122 starts at 104.
    const float top = (cell.rect.min.y + cell.rect.max.y) * 0.5f - galley->size().y * 0.5f;
    ui.painter().text({cell.rect.min.x, top}, galley, t.dialog_label);
  }
  if (galley->elided) container::backing_on_hover_text(ui, cell, label);
  return cell;
}

namespace detail {

// Opens a row over the full free width and draws the label; the caller then adds controls to the
// child region. The parent is told of the space only in the destructor, so the row has to be
// closed before the parent places its next widget.
OpenRow::OpenRow(Region& ui, std::string_view label) : ui_(ui) {
  const Rect free = ui.available();
  const float width = std::fmax(free.width(), 0.0f);
  rect_ = gui::rect_from_size(ui.cursor(), {width, ui.style().spacing.interact_size.y});
  const gui::Layout flow = ui.layout().flow == gui::Flow::RightToLeft ? gui::Layout::right_to_left().centred()
                                                                      : gui::Layout::across().centred();
  across_ = ui.child_at(rect_, flow);
  // The label gets 42% of the width up to a limit of 112: a row of 200 gives it 84, and one of 300
  // would give 126 and so gets 112.
  row_label(*across_, label, row_label_width(width));
}

OpenRow::~OpenRow() {
  // Content taller than the standard row makes the row grow. The child's used height has to be
  // read before the reset below destroys the child.
  const float height = std::fmax(rect_.height(), across_->used_rect().height());
  across_.reset();
  // An infinite height falls back to the height the row was opened with, so that one control
  // cannot push the rest of the parent out of reach.
  ui_.place({rect_.width(), std::isfinite(height) ? height : rect_.height()});
}

}  // namespace detail

}  // namespace zorl::ui::widgets

namespace zorl::ui::widgets {

// ---- parameter rows ----

namespace {
namespace param_detail {

constexpr double mm_per_inch = 25.4;

// Exactly `decimals` decimals of the exact binary value (ties to even, as to_chars rounds).
std::string fixed(double x, int decimals) {
  // Handled before to_chars, which gives these values one spelling each, whatever sign a NaN
  // carries.
  if (!std::isfinite(x)) return std::isnan(x) ? "NaN" : x < 0 ? "-inf" : "inf";
  char buffer[400];  // 309 digits before the point at most, and a few after it
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

// What a slider field needs to show and read one unit. The scale leads from the stored number to
// the shown one: with 1/25.4, a stored 25.4 appears as 1.
struct UnitLook {
  std::string suffix;
  expr::FieldUnit unit;
  std::vector<std::string> extra_suffixes;
  std::uint16_t decimals = 0;
  double display_scale = 1;
};

// Only Length and Speed react to the inches flag; an area stays in square millimetres. In inches
// the decimals are fixed, since the step is given in stored units and says nothing about inches.
// Param::format words the same units, so a change here usually needs one there.
UnitLook unit_look(const Param& p, bool inches) {
  const std::uint16_t from_step = step_decimals(p.step);
  const double scale = inches ? 1.0 / mm_per_inch : 1.0;
  switch (p.unit) {
    case ParamUnit::Length:
      return {
          inches ? " in" : " mm", expr::Length{inches}, {}, static_cast<std::uint16_t>(inches ? 3 : from_step), scale};
    case ParamUnit::Angle: return {"\u00b0", expr::Suffix{"\u00b0"}, {}, from_step, 1};
    case ParamUnit::Percent: return {"%", expr::Suffix{"%"}, {}, from_step, 1};
    case ParamUnit::Factor: return {"\u00d7", expr::Suffix{"\u00d7"}, {}, from_step, 1};
    case ParamUnit::Count: return {"", expr::Suffix{""}, {}, 0, 1};
    case ParamUnit::Area: return {" mm\u00b2", expr::Suffix{"mm\u00b2"}, {}, from_step, 1};
    case ParamUnit::Speed:
      return {inches ? " in/min" : " mm/min",
              expr::Length{inches},
              {"/min", "/m"},
              static_cast<std::uint16_t>(inches ? 1 : 0),
              scale};
  }
  return {"", expr::Suffix{""}, {}, from_step, 1};
}

}  // namespace param_detail
}  // namespace

// Decimals needed to show a step: 5 gives 0, 0.5 gives 1 and 0.05 gives 2. Zero and negative steps
// fail both tests and give 2.
std::uint16_t step_decimals(double step) {
  if (step >= 1) return 0;
  if (step >= 0.1) return 1;
  return 2;  // NaN too
}

// Words a stored value for the tooltip. Lengths and speeds are stored in millimetres, so a length
// of 50.8 reads "2.000 in" with inches on and, with a step of 0.5, "50.8 mm" with inches off.
std::string Param::format(const Param& param, double x, bool inches) {
  using param_detail::fixed;
  const int decimals = step_decimals(param.step);
  switch (param.unit) {
    case ParamUnit::Length:
      return inches ? fixed(x / param_detail::mm_per_inch, 3) + " in" : fixed(x, decimals) + " mm";
    case ParamUnit::Angle: return fixed(x, decimals) + "\u00b0";
    case ParamUnit::Percent: return fixed(x, decimals) + "%";
    case ParamUnit::Factor: return fixed(x, decimals) + "\u00d7";
    case ParamUnit::Area: return fixed(x, decimals) + " mm\u00b2";
    case ParamUnit::Count: return slider::plain_number(x);
    case ParamUnit::Speed:
      return inches ? fixed(x / param_detail::mm_per_inch, 1) + " in/min" : slider::plain_number(x) + " mm/min";
  }
  return slider::plain_number(x);
}

// States the help text, the range and the default. A percentage from 0 to 100 with a step of 1, a
// default of 50 and no help reads "0% to 100%, 50% by default." The range is value_range, not
// slider_range, which is kept separately.
std::string Param::tooltip(const Param& param, bool inches) {
  std::string out;
  if (!param.help.empty()) out = param.help + "\n\n";
  out += format(param, param.value_range.start, inches);
  out += " to ";
  out += format(param, param.value_range.end, inches);
  if (param.default_value) out += ", " + format(param, *param.default_value, inches) + " by default";
  out += ".";
  return out;
}

slider_row::SliderRow Param::slider_row(const Param& param, std::string tooltip, bool inches, bool mixed) {
  param_detail::UnitLook look = param_detail::unit_look(param, inches);
  slider_row::SliderRow row;
  row.label = param.label;
  row.tooltip = std::move(tooltip);
  row.mixed = mixed;
  row.default_value = param.default_value;
  row.slider_range = param.slider_range;
  row.value_range = param.value_range;
  row.step = param.step;
  row.ends = param.ends;
  // A count is dragged in units of 0.05 rather than by its own step; the other units use their
  // step for both.
  row.drag_step = param.unit == ParamUnit::Count ? 0.05 : param.step;
  row.suffix = std::move(look.suffix);
  row.unit = std::move(look.unit);
  row.extra_suffixes = std::move(look.extra_suffixes);
  row.decimals = look.decimals;
  row.display_scale = look.display_scale;
  return row;
}

Response param(Region& ui, double& value, const Param& param, bool inches, bool mixed) {
  std::string tip = Param::tooltip(param, inches);
  // Added here and not in Param::tooltip, so the wording of the two slider ends appears in the
  // drawn row only.
  if (param.ends) {
    tip += "\nThe slider runs from " + entry::lower(param.ends->first) + " to " + entry::lower(param.ends->second) + ".";
  }
  const slider_row::SliderRow row = Param::slider_row(param, std::move(tip), inches, mixed);
  const bool tight = options(ui.ctx()).tight_params;
  const Response r = layout::scope_inner(ui, [&](Region& in) {
    // The spacing is changed on the inner region's style, inside the scope, and before the row is
    // laid out, as it would have no effect on the row afterwards.
    if (tight) in.style_mut().spacing.item_spacing.y = 0;
    return slider_row::slider_row(in, value, row);
  });
  // The field announces its shown, rounded number; the tree carries the stored one.
  keep_stored_number(ui, r, value);
  return r;
}

}  // namespace zorl::ui::widgets
