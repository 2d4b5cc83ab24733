/*
 * Draws one settings row: a label that scrubs when dragged, a number field, a reset button and, if
 * asked for, a slider, all editing one double owned by the caller. draw_row measures the field,
 * picks one line or two, cuts the rectangles and runs the parts in the order label, field, reset,
 * slider, so that each sees what was written before it. The responses are united into one, whose
 * changed flag reports an edit. A mixed row shows a word in place of the number. Field widths,
 * edit starts and notes about unreadable text live in the context's temporary memory between
 * frames.
 */
#include "zorl/ui/slider_row.hpp"

#include <charconv>
#include <cmath>

#include "zorl/gui/bevels.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/feedback.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/gui/number.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/metrics.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/settings_search.hpp"
#include "zorl/ui/text.hpp"
#include "zorl/ui/ui_text.hpp"
#include "zorl/ui/value_focus.hpp"

namespace zorl::ui::slider_row {

namespace m = theme::measure;
using gui::Color;
using gui::Rect;
using gui::Vec2;
using theme::Tokens;

namespace {

// The lowest finite double, given to the number widget on a mixed row; value_field takes any other
// number coming back as an entry by the user.
constexpr double mixed_number = -1.7976931348623157e308;

float reset_side(const Tokens& t) { return m::control_height(t) - m::space_6(t); }

// NaN and infinity become 0 and negatives are raised to 0, so draw_row builds its rectangles from
// a finite width.
float finite_width(float w) { return std::isfinite(w) ? std::fmax(w, 0.0f) : 0.0f; }

std::string_view mixed_text() { return ui_text::tr_by_id("ui.mixed"); }

std::string trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// The modifiers must match exactly and at least one must be asked for, so a plain arrow press is
// not counted. Shift and Alt held together match neither of the pairs value_field asks for.
bool key_press(const gui::InputEvent& e, gui::Key key, bool shift, bool alt) {
  const auto* k = std::get_if<gui::event::Key>(&e);
  return k != nullptr && k->pressed && k->key == key && k->modifiers.shift == shift && k->modifiers.alt == alt &&
         (shift || alt);
}

long long take_count(gui::Context& ctx, gui::Key key, bool shift, bool alt) {
  return static_cast<long long>(
      ctx.take([&](const gui::InputEvent& e) { return key_press(e, key, shift, alt); }).size());
}

// Text the parser could not read, with the context time at which it was noted.
struct Unread {
  std::string text;
  double time = 0;
};

}  // namespace

// Rounds the scaled number to the decimals on display, for the accessibility nodes. With scale 100
// and 1 decimal, 0.12345 becomes 12.345, then 123.45, rounds to 123 and ends as 12.3. Decimals are
// capped at 12 here, while number_text uses them all.
double SliderRow::shown(const SliderRow& row, double x) {
  const double p = std::pow(10.0, std::min<int>(row.decimals, 12));
  return std::round(x * row.display_scale * p) / p;
}

// Scales before formatting, so the suffix belongs to the scaled number: 0.5 with scale 100, no
// decimals and suffix % reads 50%. Non-finite numbers are spelled out and get the suffix too.
std::string number_text(const SliderRow& row, double x) {
  const double v = x * row.display_scale;
  std::string out;
  if (!std::isfinite(v)) {
    out = std::isnan(v) ? "NaN" : v < 0 ? "-inf" : "inf";
  } else {
    // The exact binary value rounded to the decimals: up to 309 digits before the point
    // and `decimals` after it, so the buffer grows rather than being a fixed array.
    out.resize(330 + static_cast<std::size_t>(row.decimals));
    const auto [end, ec] = std::to_chars(out.data(), out.data() + out.size(), v, std::chars_format::fixed,
                                         static_cast<int>(row.decimals));
    // A failed conversion leaves no digits, so only the suffix is returned rather than the unused
    // buffer.
    out.resize(ec == std::errc() ? static_cast<std::size_t>(end - out.data()) : 0);
  }
  out += row.suffix;
  return out;
}

// The width only grows while its record lasts: the widest so far is kept under the region's id and
// the row's label, so the field does not jump as digits come and go. With a least of 76, a text
// needing 90 stores 90, and a later one needing 80 still gets 90.
float field_width(Region& ui, double value, const SliderRow& row, float least) {
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  const std::string text = row.mixed ? std::string(mixed_text()) : number_text(row, value);
  gui::TextFormat format;
  format.font = gui::FontId{m::number_text_size(t), "monospace"};
  const float w = std::ceil(gui::layout(ctx, text, format)->size().x) + 2 * m::space_8(t);
  const float wide = std::isnan(w) ? least : std::fmax(least, w);
  const WidgetId key = ui.id().with_all(std::string_view("zorl_slider_row_field_width"), std::string_view(row.label));
  const float* stored = ctx.memory().find_temp<float>(key);
  const float width = std::fmax(wide, stored ? *stored : 0.0f);
  if (width > least) ctx.memory().temp<float>(key) = width;
  return width;
}

// Paints the label, elided to the rectangle, and makes that whole rectangle a drag handle for
// label_scrub. The hover text falls back to the label itself, so a shortened label can still be
// read in full.
Response row_label(Region& ui, std::string_view label, std::string_view tooltip) {
  const Tokens t = Tokens::get();
  const Rect rect = ui.max_rect();
  text::paint_text_aligned_elided(ui, rect, label, gui::FontId{m::control_text_size(t), ""}, t.dialog_label, false,
                                  false);
  const Response r = ui.interact(ui.id().with("zorl_slider_row_scrub"), rect, gui::Sense::drags());
  registry::publish_rect(std::string("dialog:label:") + std::string(label), rect);
  container::backing_on_hover_text(ui, r, tooltip.empty() ? label : tooltip);
  return r;
}

// Multiplies the horizontal drag by drag_step, or by step where none is set, and by the modifier
// factor, then snaps to the grid. From 5 with step 1, a drag of 3 gives 8; with Shift the move is
// 0.3 and the grid 0.1, giving 5.3. Returns true only when value was written.
bool label_scrub(Region& ui, const Response& r, double& value, const SliderRow& row) {
  gui::Context& ctx = ui.ctx();
  if (r.hovered || r.dragged) ctx.set_cursor(gui::CursorIcon::ResizeHorizontal);
  if (!r.dragged || !ui.enabled()) return false;
  const double dx = static_cast<double>(r.drag_delta.x);
  if (dx == 0) return false;
  const double per = row.drag_step.value_or(row.step);
  const gui::Modifiers mods = ctx.modifiers();
  // Shift is tested first, so it wins when Ctrl or Command is held as well.
  const double factor = mods.shift ? 0.1 : (mods.command || mods.ctrl) ? 10.0 : 1.0;
  const double s = mods.shift ? row.step * 0.1 : row.step;
  const auto limit = [&](double v) { return std::fmin(std::fmax(v, row.value_range.start), row.value_range.end); };
  double v = limit(value + per * factor * dx);
  // Snapping can leave the range again, hence the second limit: with an end of 10.5 and step 1,
  // 10.5 rounds to 11 and is brought back to 10.5.
  v = limit(std::round(v / s) * s);
  if (std::isfinite(v) && std::fabs(v - value) > 1e-12) {
    value = v;
    return true;
  }
  return false;
}

// Key steps are applied first, so the number widget already shows their result. The widget may
// then edit the value, and the note, cursor, bevel and accessibility node follow from the outcome.
Response value_field(Region& ui, double& value, const SliderRow& row, float width) {
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  double per = row.drag_step.value_or(row.step);
  // Taken before the widget is added, because the focus tests and the stored start below need the
  // id ahead of it.
  const WidgetId k = ui.next_auto_id();
  // Kept from before the key steps, so the comparison after the widget reports those as a change
  // too.
  const double entry = value;
  const auto limit = [&](double v) { return std::fmin(std::fmax(v, row.value_range.start), row.value_range.end); };
  if (!row.mixed && ctx.has_focus(k)) {
    // Shift counts ten steps and Alt a tenth, and presses within a frame add up: two Shift+Up and
    // one Alt+Down give 20 - 0.1 = 19.9, which with step 2 adds 39.8 before limiting.
    const double delta = 10.0 * static_cast<double>(take_count(ctx, gui::Key::Up, true, false) -
                                                    take_count(ctx, gui::Key::Down, true, false)) +
                         0.1 * static_cast<double>(take_count(ctx, gui::Key::Up, false, true) -
                                                   take_count(ctx, gui::Key::Down, false, true));
    if (delta != 0) value = limit(value + row.step * delta);
  }
  if (ctx.modifiers().command || ctx.modifiers().ctrl) per *= 10;
  // The value from when the field gained focus, handed to expr::read while the user types, so an
  // entry is not read against a number the edit itself keeps changing. Losing focus drops it, and
  // the next edit starts afresh.
  const WidgetId start_key = k.with("zorl_slider_row_start");
  const double* kept = ctx.memory().find_temp<double>(start_key);
  const double start = kept ? *kept : value;
  if (ctx.has_focus(k)) {
    ctx.memory().temp<double>(start_key) = start;
  } else {
    ctx.memory().remove_temp(start_key);
  }

  gui::DragValue drag;
  drag.speed = row.mixed ? 0 : per;
  drag.min = row.value_range.start;
  drag.max = row.value_range.end;
  // Clamping would move the mixed row's placeholder number into the range, where it would pass for
  // a typed entry.
  drag.clamp_existing = !row.mixed;
  drag.min_size = {width, m::control_height(t)};
  drag.font = ui.style().font(gui::TextStyle::Monospace);
  const std::string mixed(mixed_text());
  // Shared, so that copies of the parser all report to the one slot that is read after the widget
  // has run.
  auto unread = std::make_shared<std::optional<std::string>>();
  // Both this lambda and the parser hold row by reference, so they must not be kept beyond this
  // call.
  const auto formatter = [&row, mixed](double v, std::size_t, std::size_t) {
    return row.mixed ? mixed : number_text(row, v);
  };
  // Strips blanks and extra suffixes before reading: with the extra suffix px, "5 px" becomes "5 "
  // and then "5". Empty text and the mixed word raise no note, as neither is a mistyped number;
  // other text that cannot be read goes into unread.
  const auto parser = [&row, start, mixed, unread](std::string_view text) -> std::optional<double> {
    std::string s = trim(text);
    for (const std::string& extra : row.extra_suffixes) {
      // An empty suffix matches every string and removes nothing, so the loop below would never
      // end.
      if (extra.empty()) continue;
      while (s.size() >= extra.size() && s.ends_with(extra)) s.resize(s.size() - extra.size());
      while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    }
    const std::optional<double> r = expr::read(s, row.unit, start, row.value_range.start < 0);
    if (s.empty() || r) return r;
    if (s == mixed) return std::nullopt;
    *unread = s;
    return std::nullopt;
  };
  Response r;
  if (!row.mixed) {
    r = value_focus::add_number(ui, value, drag, formatter, parser);
    if (value != entry) r.mark_changed();
  } else {
    // The widget edits this private number, so value stays untouched until an entry replaces it.
    double private_number = mixed_number;
    drag.formatter = formatter;
    drag.parser = parser;
    r = gui::drag_value(ui, private_number, drag);
    // The widget's own flag is dropped; on a mixed row only a number other than the initial one
    // counts as an edit.
    r.changed = false;
    if (private_number != mixed_number) {
      value = private_number;
      r.mark_changed();
    }
  }
  ctx.update_response(r);

  const WidgetId note_key = r.id.with("unread");
  // The toolkit reads the text of an open edit every frame; the note keeps the time the
  // entry was typed, so it still goes after 4 seconds while the entry stays.
  if (*unread) {
    const Unread* old = ctx.memory().find_temp<Unread>(note_key);
    if (old == nullptr || old->text != **unread) ctx.memory().temp<Unread>(note_key) = {**unread, ctx.time()};
  }
  if (const Unread* note = ctx.memory().find_temp<Unread>(note_key); note && ctx.time() - note->time <= 4.0) {
    // Keeps frames coming while the note is up, so it goes away on time even without input.
    ctx.request_repaint_after(0.5);
    const std::string message = ui_text::format("ui.unreadable_number", {{"text", note->text}});
    gui::TextFormat format;
    format.font = gui::FontId{m::small_text_size(t), ""};
    format.wrap_width = m::popover_width(t) - m::space_24(t);
    const auto galley = gui::layout(ctx, message, format);
    const Vec2 size = galley->size();
    const Vec2 top_right{r.rect.max.x, r.rect.max.y + m::space_2(t)};
    gui::Area area;
    area.id = r.id.with("unread note");
    // The same corner as back's minimum below, so the size placed in the layer covers exactly what
    // is painted.
    area.position = {top_right.x - size.x - m::space_6(t), top_right.y - m::space_3(t)};
    area.order = gui::Order::Foreground;
    area.interactable = false;
    const Color ink = actions::tone_ink(t, t.warning);
    gui::show_area(ctx, area, [&](Region& layer) {
      const Rect text_rect{{top_right.x - size.x, top_right.y}, {top_right.x, top_right.y + size.y}};
      const Rect back{{text_rect.min.x - m::space_6(t), text_rect.min.y - m::space_3(t)},
                      {text_rect.max.x + m::space_6(t), text_rect.max.y + m::space_3(t)}};
      layer.painter().rect_filled(back, gui::CornerRadii::same(t.control_radius), t.panel);
      layer.painter().rect_stroke(back, gui::CornerRadii::same(t.control_radius), {1.0f, t.warning},
                                  gui::StrokeKind::Inside);
      layer.painter().text(text_rect.min, galley, ink);
      layer.place(gui::size_of(back));
    });
  }

  if (r.hovered && !ctx.has_focus(r.id) && !row.mixed) ctx.set_cursor(gui::CursorIcon::ResizeHorizontal);
  if (t.borders.bevel) {
    theme::WidgetState state = gui::widget_state(ctx, r);
    state.rect = {{r.rect.min.x + 1, r.rect.min.y + 1}, {r.rect.max.x - 1, r.rect.max.y - 1}};
    t.input_bevel(ui.painter(), state);
  }
  if (ctx.has_focus(r.id)) settings_search::note_key_sink(ctx);
  // Filled in after the widget has run, so the node carries this frame's value rather than the one
  // before the edit.
  gui::AccessNode& node = ctx.publish_node(r.id, gui::Role::SpinButton);
  node.label = row.label;
  node.disabled = !ui.enabled();
  node.numeric_value = SliderRow::shown(row, value);
  node.value = row.mixed ? mixed : number_text(row, value);
  node.focusable = true;
  node.bounds = r.rect;
  if (!row.tooltip.empty()) container::backing_on_hover_text(ui, r, row.tooltip);
  return r;
}

// Runs after the field, so the button appears in the same frame in which an edit leaves the
// default.
Response reset_button(Region& ui, double& value, const SliderRow& row) {
  const Rect cell = ui.max_rect();
  // With no default, or a value within a hundredth of a step of it, the cell only senses hovering.
  // For default 2 and step 0.5 the margin is 0.005: 2.004 shows no button, 2.01 does. A mixed row
  // with a default gets the button whatever its value.
  if (!row.default_value || (!row.mixed && std::fabs(*row.default_value - value) <= 0.01 * row.step)) {
    return ui.interact(ui.id().with("reset cell"), cell, gui::Sense::hover());
  }
  const std::string text = ui_text::format("ui.reset_to_default", {{"value", number_text(row, *row.default_value)}});
  auto scope = ui.child_at(cell, gui::Layout::down(), std::string_view("reset"));
  Response r = actions::icon_button_presentation(*scope, cell, "restore", text, std::nullopt,
                                                 actions::IconPresentation::Plain);
  if (r.clicked) {
    value = *row.default_value;
    r.mark_changed();
    // The changed flag was set after the button returned its response, so the context is given the
    // new one.
    ui.ctx().update_response(r);
  }
  registry::publish_target("dialog:reset:" + row.label, r.rect);
  return r;
}

// The slider works on a local copy over slider_range, which is separate from the value_range that
// limits the field and the scrub.
Response row_slider(Region& ui, double& value, const SliderRow& row) {
  double local = value;
  slider::Slider spec = slider::Slider::standard();
  spec.step = row.step;
  spec.keep_outside = true;
  Response r = layout::named_control(ui, row.label, [&](Region& in) { return slider::slider(in, local, row.slider_range, spec); });
  if (!row.tooltip.empty()) container::backing_on_hover_text(ui, r, row.tooltip);
  // A differing number is not enough on an ordinary row: unless the slider also reports a change,
  // value keeps what it had. A mixed row accepts any difference.
  if ((local != value || std::isnan(local)) && (r.changed || row.mixed)) {
    value = local;
    r.mark_changed();
  }
  gui::Context& ctx = ui.ctx();
  // Replaces the slider's raw number with the scaled text that the field shows. A mixed row has no
  // single number, so the numeric value is cleared.
  if (gui::AccessNode* node = ctx.access_node(r.id)) {
    if (row.mixed) {
      node->value = std::string(mixed_text());
      node->numeric_value.reset();
    } else {
      node->numeric_value = SliderRow::shown(row, value);
      node->value = number_text(row, value);
    }
  }
  // The end texts appear below the slider only while it is dragged or focused, in a foreground
  // area that takes no input and no room in the row.
  if (row.ends && (r.dragged || ctx.has_focus(r.id))) {
    const Tokens t = Tokens::get();
    gui::Area area;
    area.id = r.id.with("ends");
    area.position = {r.rect.min.x, r.rect.max.y};
    area.order = gui::Order::Foreground;
    area.interactable = false;
    gui::show_area(ctx, area, [&](Region& layer) {
      const gui::FontId font{m::small_text_size(t), ""};
      gui::TextFormat format;
      format.font = font;
      const auto low = gui::layout(ctx, row.ends->first, format);
      const auto high = gui::layout(ctx, row.ends->second, format);
      const Vec2 lo_at{r.rect.min.x + m::space_2(t), r.rect.max.y};
      // Set back by its own width, so the high text ends near the slider's right edge.
      const Vec2 hi_at{r.rect.max.x - m::space_2(t) - high->size().x, r.rect.max.y};
      for (const auto& [at, g] : {std::pair{lo_at, low}, std::pair{hi_at, high}}) {
        const Rect back{{at.x - m::space_4(t), at.y - 1}, {at.x + g->size().x + m::space_4(t), at.y + g->size().y}};
        layer.painter().rect_filled(back, gui::CornerRadii::same(t.radius_sm), t.panel);
        layer.painter().text(at, g, t.text_dim);
      }
    });
  }
  return r;
}

// Takes the field's own response, not the united one, so the published handle is the centre of the
// number field.
void publish_field(const SliderRow& row, const Response& r) {
  registry::publish_rect("dialog:widget:" + row.label, r.rect);
  registry::publish_handle("dialog:" + row.label, {(r.rect.min.x + r.rect.max.x) / 2, (r.rect.min.y + r.rect.max.y) / 2});
}

// The label must fit its column with space to spare, and the slider must keep a usable length.
// Taking the spaces as 24, 16, 6 and 4, a column of 120, field of 80 and reset of 20 need 120 + 48
// + 16 + 80 + 20 + 18 = 302, which leaves the slider 66 in draw_row.
bool fits_one_line(float width, float column, float label_width, float field, const Tokens& t) {
  const float need = column + 2 * m::space_24(t) + m::space_16(t) + field + reset_side(t) + 3 * m::space_6(t);
  return column >= label_width + m::space_4(t) && width >= need;
}

namespace {

// Grows the rectangle to enclose both and joins the flags; whatever is not listed, the id
// included, stays that of the first response, which in draw_row is the field's.
Response united(Response a, const Response& b) {
  a.rect = {{std::fmin(a.rect.min.x, b.rect.min.x), std::fmin(a.rect.min.y, b.rect.min.y)},
            {std::fmax(a.rect.max.x, b.rect.max.x), std::fmax(a.rect.max.y, b.rect.max.y)}};
  a.hovered |= b.hovered;
  a.clicked |= b.clicked;
  a.dragged |= b.dragged;
  a.changed |= b.changed;
  a.has_focus |= b.has_focus;
  a.held |= b.held;
  return a;
}

// Positions are worked out from the right edge: reset, then field, then whatever remains for label
// and slider. With width 302, reset 20, field 80 and a space of 4, the field starts at 302 - 20 -
// 4 - 80 = 198.
Response draw_row(Region& ui, double& value, const SliderRow& row, bool with_slider) {
  const Tokens t = Tokens::get();
  const float least = 3 * m::space_24(t) + m::space_4(t);
  const float f = field_width(ui, value, row, least);
  const float w = finite_width(ui.available().width());
  const float rs = reset_side(t);
  const float h = m::control_height(t);
  const bool one_line = !with_slider || fits_one_line(w, metrics::label_column(ui, row.label, w),
                                                     metrics::label_width(ui, row.label), f, t);
  const float lc = metrics::label_column(ui, row.label, w);
  const float height = one_line ? h : 2 * h + m::space_2(t);
  const Rect block = ui.allocate({w, height}, gui::Sense::hover()).rect;
  const float x0 = block.min.x, x1 = block.max.x, y0 = block.min.y;
  const float cy = y0 + h / 2;
  const float field_left = x1 - rs - m::space_4(t) - f;
  const Rect field_rect{{field_left, y0}, {x1 - rs - m::space_4(t), y0 + h}};
  // Only a slider on the same line confines the label to its column; otherwise it runs up to the
  // field. The fmax keeps its width from turning negative in a narrow row.
  const float label_right = one_line && with_slider ? x0 + lc : std::fmax(x0, field_left - m::space_6(t));
  const Rect label_rect{{x0, y0}, {label_right, y0 + h}};
  const Rect reset_rect{{x1 - rs, cy - rs / 2}, {x1, cy + rs / 2}};
  // On two lines the slider takes the lower one and ends level with the field's right edge.
  const Rect slider_rect = one_line ? Rect{{x0 + lc + m::space_6(t), y0}, {field_left - m::space_6(t), y0 + h}}
                                    : Rect{{x0, y0 + h + m::space_2(t)}, {x1 - rs - m::space_4(t), y0 + 2 * h + m::space_2(t)}};

  // Each part's identity comes from the row's label and the part's name.
  auto row_scope = ui.child_at(block, gui::Layout::down(), std::string_view(row.label));
  row_scope->set_tag(std::string("zorl_slider_row"));
  const auto in_part = [&](std::string_view name, const Rect& rect, auto&& draw) {
    auto child = row_scope->child_at(rect, gui::Layout::across().centred(), name);
    return draw(*child);
  };
  bool scrubbed = false;
  in_part("label", label_rect, [&](Region& in) {
    const Response lr = row_label(in, row.label, row.tooltip);
    // Scrubbing writes value before the field is drawn, so the field shows the new number at once.
    // A mixed row has no number to scrub from.
    if (!row.mixed) scrubbed = label_scrub(in, lr, value, row);
    return lr;
  });
  gui::Context& ctx = ui.ctx();
  // Marks where the field's widget records begin; together with slider_first it bounds those of
  // field and reset, which are announced again below.
  const std::size_t field_first = ctx.widget_records().size();
  Response field = in_part("field", field_rect, [&](Region& in) { return value_field(in, value, row, f); });
  if (scrubbed) field.mark_changed();
  const Response reset = in_part("reset", reset_rect, [&](Region& in) { return reset_button(in, value, row); });
  Response out = united(field, reset);
  if (with_slider) {
    const std::size_t slider_first = ctx.widget_records().size();
    const Response s = in_part("slider", slider_rect, [&](Region& in) { return row_slider(in, value, row); });
    out = united(out, s);
    // On one line the slider sits left of the field, which is drawn first so that a typed
    // value moves the slider in the same frame: Tab follows the line as it reads.
    if (one_line) {
      // Copied out first, so the loop does not walk the context's own list while announcing.
      const std::vector<gui::WidgetRecord> placed(ctx.widget_records().begin() + static_cast<std::ptrdiff_t>(field_first),
                                                  ctx.widget_records().begin() + static_cast<std::ptrdiff_t>(slider_first));
      for (const gui::WidgetRecord& r : placed) {
        if (r.sense.focusable && r.enabled) ctx.announce_focus(r.id, r.layer);
      }
    }
  }
  row_scope.reset();
  registry::publish_rect("dialog:row:" + row.label, block);
  publish_field(row, field);
  // Rounded to whole 1/32 units: a space of 2.2 gives 70.4, then 70, so 2.1875.
  const float gap = std::round(m::space_2(t) * 32) / 32;
  ui.place({0, gap});
  return out;
}

}  // namespace

Response slider_row(Region& ui, double& value, const SliderRow& row) { return draw_row(ui, value, row, true); }
// Without a slider the row always takes one line, however narrow it is.
Response field_row(Region& ui, double& value, const SliderRow& row) { return draw_row(ui, value, row, false); }

}  // namespace zorl::ui::slider_row
