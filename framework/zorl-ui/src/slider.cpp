/*
 * Draws a slider with a value text beside it and changes the caller's value in place. Each call
 * opens a styled scope, applies arrow keys, hands the value to the toolkit's slider for pointer
 * and text input, and then paints its own track and knob over the result. What must last between
 * passes, the widget's id and whether its text was edited, sits in the context's temporary memory.
 * The number helpers turn values into text and typed text back into values.
 */
#include "zorl/ui/slider.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "zorl/gui/context.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/gui/number.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/tab_accent.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/gui/bevels.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/metrics.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/settings_search.hpp"
#include "zorl/ui/surface.hpp"

namespace zorl::ui::slider {

namespace m = theme::measure;
using gui::Color;
using gui::Rect;
using gui::Vec2;
using theme::Tokens;

namespace {

// Unicode white space (the characters ICU calls White_Space) as UTF-8 sequences.
std::size_t white_space_at(std::string_view s, std::size_t i) {
  // Gives the length in bytes of the white space starting at i, or 0 if there is none; i must lie
  // inside s. A no-break space gives 2, a thin space 3.
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0d)) return 1;
  static constexpr std::string_view wide[] = {"\u0085", "\u00a0", "\u1680", "\u2000", "\u2001", "\u2002",
                                              "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008",
                                              "\u2009", "\u200a", "\u2028", "\u2029", "\u202f", "\u205f", "\u3000"};
  for (const std::string_view w : wide) {
    if (s.substr(i).starts_with(w)) return w.size();
  }
  return 0;
}

// With shift set, the other modifiers don't matter; without it, Shift, Ctrl and Command must all
// be up. No press can match both ways, so none is counted twice.
bool is_arrow_press(const gui::InputEvent& e, gui::Key key, bool shift) {
  const auto* k = std::get_if<gui::event::Key>(&e);
  if (k == nullptr || !k->pressed || k->key != key) return false;
  if (shift) return k->modifiers.shift;
  return !k->modifiers.shift && !k->modifiers.ctrl && !k->modifiers.command && !k->modifiers.mac_cmd;
}

// Gives the net steps: Right and Up add one, Left and Down take one away. The presses are removed
// from the context, so the toolkit's slider doesn't act on them again.
long long take_arrows(gui::Context& ctx, bool shift) {
  long long n = 0;
  for (const auto& [key, sign] : {std::pair{gui::Key::Right, 1}, std::pair{gui::Key::Up, 1}, std::pair{gui::Key::Left, -1},
                                 std::pair{gui::Key::Down, -1}}) {
    const auto taken = ctx.take([key, shift](const gui::InputEvent& e) { return is_arrow_press(e, key, shift); });
    n += sign * static_cast<long long>(taken.size());
  }
  return n;
}

// Counts the events that could alter a text field in this pass. A paste counts once however long
// it is, and so does each press of Backspace or Delete.
std::size_t text_changing_events(const gui::Context& ctx) {
  std::size_t n = 0;
  for (const auto& e : ctx.events()) {
    if (std::holds_alternative<gui::event::Text>(e) || std::holds_alternative<gui::event::Paste>(e) ||
        std::holds_alternative<gui::event::Cut>(e)) {
      ++n;
    } else if (const auto* k = std::get_if<gui::event::Key>(&e);
               k && k->pressed && (k->key == gui::Key::Backspace || k->key == gui::Key::Delete)) {
      ++n;
    }
  }
  return n;
}

Color accent_of(const gui::Context& ctx, const Tokens& t, bool tab_accent) {
  if (tab_accent) return gui::tab_accent_current(ctx).ink;
  return t.chosen.dim_ink.value_or(t.form_primary);
}

float text_width(gui::Context& ctx, const gui::FontId& font, const std::string& text) {
  gui::TextFormat format;
  format.font = font;
  // Rounded up, so the room reserved from this width is never a fraction too small for the text.
  return std::ceil(gui::layout(ctx, text, format)->size().x);
}

}  // namespace

// The formatter is what brings the value text to life: without one, slider() neither reserves room
// for it nor sets up its own parser.
Slider Slider::standard() {
  Slider s;
  s.formatter = plain_number;
  return s;
}

std::string plain_number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Fixed notation of a double needs at most a few hundred characters; grow until it fits.
  std::string out(64, '\0');
  // A value such as 1e100 has 101 digits in fixed notation, so the buffer goes from 64 to 128
  // characters and the second try succeeds.
  for (;;) {
    const auto [end, ec] = std::to_chars(out.data(), out.data() + out.size(), value, std::chars_format::fixed);
    if (ec == std::errc()) {
      out.resize(static_cast<std::size_t>(end - out.data()));
      // Negative zero would otherwise show a minus sign.
      if (out == "-0") out = "0";
      return out;
    }
    out.resize(out.size() * 2);
  }
}

// Reads a number as people type it: white space is dropped wherever it stands and the typographic
// minus counts as a hyphen. "−1 250.5" becomes "-1250.5" and gives -1250.5. Empty text, trailing
// letters and numbers too large for a double give nothing.
std::optional<double> typed_number(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t w = white_space_at(text, i)) {
      i += w;
    } else if (text.substr(i).starts_with("\u2212")) {
      s += '-';
      // The minus sign U+2212 takes three bytes in UTF-8.
      i += 3;
    } else {
      s += text[i++];
    }
  }
  std::string_view body = s;
  bool negative = false;
  // The sign is taken off by hand because from_chars doesn't accept a leading plus.
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  // A second sign is refused here; from_chars would accept the minus left over from "--5" and the
  // result would be 5.
  if (body.empty() || body[0] == '+' || body[0] == '-') return std::nullopt;
  double v = 0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
  // The whole text must be used up, so "12px" is refused and not read as 12.
  if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
  return negative ? -v : v;
}

// The range may run either way, so its ends are sorted first. From 9.5, ten steps of 0.1 in the
// range 0 to 10 reach 10.5 and are held at 10.
double stepped(double value, long long steps, double step, Range range) {
  const double lo = std::fmin(range.start, range.end);
  const double hi = std::fmax(range.start, range.end);
  const double moved = value + static_cast<double>(steps) * step;
  return std::fmin(std::fmax(moved, lo), hi);
}

namespace {

// The slider's scope style (the form scope's look with monospace value texts) made from
// a parent style and the tokens: a form of a hundred sliders shares one copy instead of
// copying the style twice per slider. The parent's handle is kept, so its address
// cannot come back for another style.
struct ScopeStyle {
  std::shared_ptr<const gui::Style> from;
  Tokens tokens;
  std::shared_ptr<const gui::Style> made;
  gui::FontId body;
};

// Opens the child region the slider lives in and hands back the body font through body. The cache
// holds one style per thread, so sliders under the same parent style and tokens hit it, and a
// change of either rebuilds it.
std::unique_ptr<Region> open_scope(Region& outer, const Tokens& t, gui::FontId& body) {
  thread_local std::optional<ScopeStyle> cache;
  auto ui = outer.child(outer.layout());
  ui->set_tag(std::string(metrics::dense_form_tag));
  // The parent style is compared by its handle, which is quick; the tokens are compared by value.
  if (cache && cache->from == outer.shared_style() && cache->tokens == t) {
    ui->set_style(cache->made);
    body = cache->body;
    return ui;
  }
  ui->style_mut().spacing.item_spacing = {m::space_4(t), m::space_5(t)};
  layout::form_look(*ui, t);
  ui->style_mut().wrap_mode = gui::WrapMode::Truncate;
  // Must be read before the next line makes Body monospace; slider() needs the real body font to
  // work out the knob's travel.
  body = ui->style().font(gui::TextStyle::Body);
  ui->style_mut().text_styles[gui::TextStyle::Body] = ui->style().font(gui::TextStyle::Monospace);
  cache = ScopeStyle{outer.shared_style(), t, ui->shared_style(), body};
  return ui;
}

}  // namespace

// The order matters: arrow keys change the value first, the toolkit's slider runs next, and
// painting comes last, so the knob shows the value of this pass.
Response slider(Region& outer, double& value, Range range, const Slider& spec) {
  const Tokens t = Tokens::get();
  gui::FontId body_font;
  const std::unique_ptr<Region> scope = open_scope(outer, t, body_font);
  Region& ui = *scope;
  {
    gui::Context& ctx = ui.ctx();
    const gui::FontId mono = ui.style().font(gui::TextStyle::Monospace);
    const Color accent = accent_of(ctx, t, spec.tab_accent);
    // Both memory keys derive from the next automatic id, so they find the same slider again as
    // long as the layout before it hands out ids in the same order.
    const WidgetId base = ui.next_auto_id();
    const WidgetId id_key = base.with("zorl_slider_id");
    const WidgetId edited_key = base.with("zorl_slider_edited");

    // Room for the value text beside the track.
    float reserve = m::space_4(t);
    const gui::Style& style = ui.style();
    if (spec.show_value && spec.formatter) {
      float w = 0;
      // Measures both ends and the present value, since a value outside the range can have a
      // longer text than either end.
      for (const double v : {range.start, range.end, value}) w = std::fmax(w, text_width(ctx, mono, spec.formatter(v)));
      const float field = std::fmax(style.spacing.interact_size.x, 2 * style.spacing.button_padding.x + w) +
                          style.spacing.item_spacing.x;
      reserve = std::fmax(field, 2 * m::space_24(t) + m::space_4(t));
    }
    float length = ui.available().width() - reserve;
    // Written as a negation so that a NaN width also becomes 0.
    if (!(length > 0)) length = 0;

    // Arrow keys, before the mapping sees them.
    bool keys_changed = false;
    // The slider's own id is known only after it has been drawn, so the focus test uses the id
    // kept from the last pass. In its first pass a slider doesn't react to arrows.
    const WidgetId* last_id = ctx.memory().find_temp<WidgetId>(id_key);
    if (last_id != nullptr && ctx.has_focus(*last_id) && ui.enabled() && spec.step) {
      const long long shifted = take_arrows(ctx, true);
      const long long plain = take_arrows(ctx, false);
      // A press with Shift counts as ten. Shift+Right once and Left twice give 10 - 2 = 8 steps,
      // which is 4 at a step of 0.5.
      const long long delta = plain + 10 * shifted;
      if (delta != 0) {
        const double next = stepped(value, delta, *spec.step, range);
        // NaN never equals itself, so without the second test a value that stays NaN would be
        // reported as changed.
        if (next != value && !(std::isnan(next) && std::isnan(value))) {
          value = next;
          keys_changed = true;
        }
      }
    }

    gui::Slider mapping;
    mapping.start = range.start;
    mapping.end = range.end;
    mapping.length = length;
    mapping.logarithmic = spec.logarithmic;
    mapping.smart_aim = true;
    mapping.show_value = spec.show_value;
    mapping.clamping = spec.logarithmic || spec.hollow_at_zero || spec.keep_outside ? gui::SliderClamping::Edits
                                                                                     : gui::SliderClamping::Always;
    // A step of 0 isn't passed on.
    if (spec.step && *spec.step != 0) mapping.step = spec.step;
    mapping.integer = spec.integer;
    if (spec.integer) mapping.smallest_positive = 1;
    // Shared by the two callbacks below: the formatter records the text it last produced, and the
    // parser compares the field's text with it.
    auto shown = std::make_shared<std::string>();
    if (spec.show_value && spec.formatter) {
      mapping.formatter = [shown, f = spec.formatter](double v, std::size_t, std::size_t) {
        *shown = f(v);
        return *shown;
      };
      mapping.parser = [shown, &ctx, edited_key](std::string_view text) -> std::optional<double> {
        // Text equal to what the formatter gave isn't parsed unless the user has really edited it.
        // A formatter that rounds shows 1/3 as "0.33", and reading that back would turn the value
        // into 0.33.
        if (text == *shown) {
          const std::size_t n = text_changing_events(ctx);
          if (n == 0 || (n == 1 && ctx.memory().find_temp<bool>(edited_key) == nullptr)) return std::nullopt;
        }
        // From here on, one more text event is enough for the text to be parsed, even if it
        // matches the shown text again.
        ctx.memory().temp<bool>(edited_key) = true;
        return typed_number(text);
      };
    }
    const gui::SliderOutput out = gui::slider(ui, value, mapping);
    Response r = out.response;

    const bool focused = ctx.has_focus(r.id);
    // The edited mark lasts only while this id has the focus, so the next visit starts clean.
    if (!focused) ctx.memory().remove_temp(edited_key);
    ctx.memory().temp<WidgetId>(id_key) = r.id;
    if (keys_changed) {
      // The arrows changed the value before the toolkit's slider ran, so the change has to be
      // marked by hand for callers that watch the response.
      r.mark_changed();
      ctx.update_response(r);
    }
    if (spec.step && focused) ctx.set_focus_lock_filter(r.id, {false, true, true, false});

    // A focused widget over the slider or a focused text field claims the typed keys.
    if (const auto f = ctx.focused_id()) {
      bool claims = false;
      // Uses the focused widget's rectangle from the last responses. A centre inside this slider's
      // rectangle means the focus is on the slider or on something within it, such as the value
      // field.
      for (const auto& last : ctx.last_responses()) {
        if (last.id != *f) continue;
        const Vec2 c{(last.rect.min.x + last.rect.max.x) / 2, (last.rect.min.y + last.rect.max.y) / 2};
        claims = c.x >= r.rect.min.x && c.x <= r.rect.max.x && c.y >= r.rect.min.y && c.y <= r.rect.max.y;
      }
      const auto* text = keyboard_focus::focused_text(ctx);
      // A text field noted in this pass or the one before counts, the same leeway the settings
      // search uses.
      if (text != nullptr && text->id == *f && text->pass + 1 >= ctx.pass()) claims = true;
      if (claims) settings_search::note_key_sink(ctx);
    }

    // The track, the filled part and the knob.
    const Rect rail{r.rect.min, {r.rect.min.x + length, r.rect.max.y}};
    gui::TextFormat body;
    body.font = body_font;
    const float thickness = std::fmax(gui::layout(ctx, "M", body)->size().y, ui.style().spacing.interact_size.y);
    // The track is shorter than the rail. A width of 200 and a thickness of 20 leave 200 - 16 =
    // 184, centred, so 8 are free at each end.
    const float travel = std::fmax(rail.width() - 2 * thickness / 2.5f, 0.0f);
    const float cx = (rail.min.x + rail.max.x) / 2;
    const float cy = (rail.min.y + rail.max.y) / 2;
    const float half = m::space_4(t) / 2;
    const Rect track{{cx - travel / 2, cy - half}, {cx + travel / 2, cy + half}};
    // Equal ends would divide by zero, so the knob then sits at the start. A reversed range works
    // as it is: 7.5 in 10 to 0 gives -2.5 / -10 = 0.25.
    double pos = range.start == range.end ? 0.0 : (value - range.start) / (range.end - range.start);
    pos = std::isnan(pos) ? 0.0 : std::clamp(pos, 0.0, 1.0);
    // The logarithmic scale places the knob by the mapping, which knows the scale.
    if (spec.logarithmic) pos = std::isnan(out.position) ? 0.0 : std::clamp(out.position, 0.0, 1.0);
    const float knob_x = track.min.x + static_cast<float>(pos) * (track.max.x - track.min.x);
    // A corner radius past half the track's height would fold its ends over.
    const gui::CornerRadii radius = gui::CornerRadii::same(std::fmin(static_cast<float>(t.control_radius), half));
    gui::Painter& p = ui.painter();
    p.rect_filled(track, radius, t.dialog_rule);
    p.rect_filled({track.min, {knob_x, track.max.y}}, radius, accent);
    // Only an exact zero is hollow; a tiny value left over from dragging is drawn filled.
    const bool hollow = spec.hollow_at_zero && value == 0;
    Color ring = accent;
    // The stronger ring for focus or dragging appears only when the theme has a dim ink, since
    // otherwise the accent is already form_primary.
    if (t.chosen.dim_ink && !spec.tab_accent && (focused || r.dragged)) ring = t.form_primary;
    if (hollow) ring = t.form_dim;
    // A slider that is hollow at zero fills its knob with the accent at other values; an ordinary
    // one keeps the control's own fill.
    const Color fill = hollow ? Color{} : spec.hollow_at_zero ? accent : t.control_fill;
    p.circle_filled({knob_x, cy}, m::space_8(t), fill);
    p.circle_stroke({knob_x, cy}, m::space_8(t), {m::space_2(t), ring});

    const std::string label(layout::label(ui));
    layout::publish(ui, r, gui::Role::Slider);
    if (gui::AccessNode* node = ctx.access_node(r.id)) {
      // An empty label leaves the name the node already has.
      if (!label.empty()) node->label = label;
      node->numeric_value = value;
      node->orientation = gui::Orientation::Horizontal;
      node->focusable = true;
    }
    // Two rectangles go out under the same label: the rail alone, and the whole response.
    registry::publish_rect("dialog:slider_track:" + label, rail);
    registry::publish_target("dialog:slider:" + label, r.rect);
    return r;
  }
}

}  // namespace zorl::ui::slider
