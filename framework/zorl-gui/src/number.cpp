#include "zorl/gui/number.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

#include "toolkit.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/gui/text_edit.hpp"

namespace zorl::gui {

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
// Decades an open end of a logarithmic range (0 or an infinity) reaches past the other.
constexpr double open_end_decades = 10;
constexpr std::size_t max_decimals_allowed = 15;

double pow10(int e) {
  static const double table[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (e >= 0 && e <= 22) return table[e];
  return std::pow(10.0, e);
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// The logarithms of a positive range's ends, an open end replaced.
std::pair<double, double> log_range(double lo, double hi, const Slider& s) {
  const double smallest = s.integer ? 1.0 : s.smallest_positive;
  if (lo == 0 && hi == inf) return {std::log10(smallest), open_end_decades};
  if (lo == 0) {
    if (smallest < hi) return {std::log10(smallest), std::log10(hi)};
    return {std::log10(hi) - open_end_decades, std::log10(hi)};
  }
  if (hi == inf) {
    if (std::isfinite(s.largest_finite) && lo < s.largest_finite) return {std::log10(lo), std::log10(s.largest_finite)};
    return {std::log10(lo), std::log10(lo) + open_end_decades};
  }
  return {std::log10(lo), std::log10(hi)};
}

// Where 0 lies on a logarithmic range from below 0 to above it: each side gets a share
// by the decades it spans.
double zero_cutoff(double lo, double hi) {
  const double below = lo == -inf ? open_end_decades : std::fabs(std::log10(-lo));
  const double above = hi == inf ? open_end_decades : std::fabs(std::log10(hi));
  const double sum = below + above;
  return sum > 0 ? below / sum : 0.5;
}

double position_in(double value, double lo, double hi, const Slider& s) {
  if (std::isnan(lo) || std::isnan(hi)) return std::nan("");
  if (lo == hi) return 0.5;
  if (lo > hi) return 1.0 - position_in(value, hi, lo, s);
  if (value <= lo) return 0;
  if (value >= hi) return 1;
  if (!s.logarithmic) return std::clamp((value - lo) / (hi - lo), 0.0, 1.0);
  if (hi <= 0) return 1.0 - position_in(-value, -hi, -lo, s);
  if (lo >= 0) {
    const auto [a, b] = log_range(lo, hi, s);
    return std::clamp((std::log10(value) - a) / (b - a), 0.0, 1.0);
  }
  const double cut = zero_cutoff(lo, hi);
  if (value < 0) return position_in(value, lo, 0, s) * cut;
  return cut + position_in(value, 0, hi, s) * (1 - cut);
}

double value_in(double t, double lo, double hi, const Slider& s) {
  if (std::isnan(lo) || std::isnan(hi) || std::isnan(t)) return std::nan("");
  if (lo == hi) return lo;
  if (lo > hi) return value_in(1.0 - t, hi, lo, s);
  if (t <= 0) return lo;
  if (t >= 1) return hi;
  if (!s.logarithmic) return lerp(lo, hi, t);
  if (hi <= 0) return -value_in(1.0 - t, -hi, -lo, s);
  if (lo >= 0) {
    const auto [a, b] = log_range(lo, hi, s);
    return std::pow(10.0, lerp(a, b, t));
  }
  const double cut = zero_cutoff(lo, hi);
  if (t < cut) return value_in(t / cut, lo, 0, s);
  return value_in((t - cut) / (1 - cut), 0, hi, s);
}

WidgetId editing_key(WidgetId id) { return id.with("zorl_drag_editing"); }
WidgetId text_key(WidgetId id) { return id.with("zorl_drag_text"); }
WidgetId precise_key(WidgetId id) { return id.with("zorl_drag_precise"); }
WidgetId last_key(WidgetId id) { return id.with("zorl_drag_last"); }
WidgetId typed_key(WidgetId id) { return id.with("zorl_drag_typed"); }

// The number the person's text last gave, kept while they go on typing, and whether the
// caller has handed back another number for it.
struct Typed {
  double number = 0;      // after the field's own clamp
  bool due = false;       // given in the field's last frame: the caller's answer comes now
  bool answered = false;  // the caller stored another number for it, which stands
};

double clamp_to(double v, double lo, double hi) {
  if (std::isnan(lo) || std::isnan(hi)) return v;
  if (lo > hi) std::swap(lo, hi);
  return std::clamp(v, lo, hi);
}

// Two numbers that differ by no more than arithmetic on the way there and back makes,
// whichever side of a rounding step they fall.
bool rounding_noise(double a, double b) {
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// Presses (and repeats) of a key without modifiers, taken from the frame.
int take_plain(Context& ctx, Key key) {
  return static_cast<int>(ctx.take([&](const InputEvent& e) {
                            const auto* k = std::get_if<event::Key>(&e);
                            return k != nullptr && k->key == key && k->pressed && !k->modifiers.any();
                          }).size());
}

}  // namespace

std::size_t speed_decimals(double speed) {
  const double s = std::fabs(speed);
  if (!(s > 0) || !std::isfinite(s)) return 0;
  return static_cast<std::size_t>(std::clamp(std::ceil(-std::log10(s)), 0.0, static_cast<double>(max_decimals_allowed)));
}

double round_to_decimals(double value, std::size_t decimals) {
  if (!std::isfinite(value)) return value;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(std::min(decimals, max_decimals_allowed)), value);
  return std::strtod(buf, nullptr);
}

std::string number_text(double value, std::size_t min_decimals, std::size_t max_decimals) {
  max_decimals = std::min(std::max(min_decimals, max_decimals), max_decimals_allowed);
  min_decimals = std::min(min_decimals, max_decimals);
  char buf[400];
  for (std::size_t d = min_decimals; d < max_decimals; ++d) {
    std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(d), value);
    const double back = std::strtod(buf, nullptr);
    if (back == value || std::fabs(back - value) <= 1e-12 * std::max(1.0, std::fabs(value))) return buf;
  }
  std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(max_decimals), value);
  return buf;
}

std::optional<double> read_plain_number(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

double slider_position(double value, const Slider& s) { return position_in(value, s.start, s.end, s); }

double slider_value(double position, const Slider& s) { return value_in(position, s.start, s.end, s); }

double smart_aim(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return a;
  double lo = std::min(a, b);
  double hi = std::max(a, b);
  if (lo == hi) return lo;
  if (lo <= 0 && hi >= 0) return 0;
  if (hi < 0) return -smart_aim(-hi, -lo);
  if (!std::isfinite(hi)) return lo;
  const int e = static_cast<int>(std::floor(std::log10(hi - lo)));
  for (const double f : {10.0, 5.0, 2.0, 1.0}) {
    // Multiples of f × 10^e, made from whole numbers so that 0.3 is the double nearest 0.3.
    double m = 0;
    if (e >= 0) {
      const double step = f * pow10(e);
      m = std::ceil(lo / step) * step;
    } else {
      const double scale = pow10(-e);
      m = std::ceil(lo * scale / f) * f / scale;
    }
    if (m >= lo && m <= hi) return m;
  }
  return lo + (hi - lo) / 2;
}

Response drag_value(Region& region, double& value, const DragValue& drag) {
  Context& ctx = region.ctx();
  const WidgetId id = drag.id.value_or(region.next_auto_id());
  const std::size_t max_dec = std::max(drag.min_decimals, drag.max_decimals.value_or(speed_decimals(drag.speed)));
  const auto format = [&](double v) {
    return drag.formatter ? drag.formatter(v, drag.min_decimals, max_dec) : region.style().number(v, drag.min_decimals, max_dec);
  };
  const auto parse = [&](std::string_view t) { return drag.parser ? drag.parser(t) : read_plain_number(t); };
  const double entry = value;

  if (drag.clamp_existing) value = clamp_to(value, drag.min, drag.max);

  bool& editing = ctx.memory().temp<bool>(editing_key(id));
  if (editing && !ctx.has_focus(id)) editing = false;  // the focus went elsewhere between frames
  // A number changed elsewhere while the text is edited shows in the text: otherwise the
  // parser would put the typed number back. A caller that stores the number through
  // arithmetic (a length through inches, a size measured again from the resized shapes)
  // hands back one that differs below the decimals shown: that is no change one can
  // see, and the text the person is typing stays, since writing it anew restarts the
  // edit and loses the keys of the frame (Enter among them).
  //
  // A caller that corrects the number typed (a size of 0 taken as a small share of the
  // old one, a lower limit of its own) answers in the frame after the text gave it. The
  // text is the person's and stays: they are in the middle of typing, and what they type
  // next goes onto what they see; the number the caller stood by shows once the edit ends.
  // Any other change (an agent, an undo) shows at once, as before.
  const double given = ctx.memory().temp<double>(last_key(id), value);
  const bool same = value == given || (std::isnan(value) && std::isnan(given));
  const bool noise = editing && !same && (rounding_noise(value, given) || format(value) == format(given));
  Typed* typed_number = editing ? &ctx.memory().temp<Typed>(typed_key(id), Typed{value, false, false}) : nullptr;
  const bool answer = editing && !same && !noise && typed_number->due;
  if (typed_number != nullptr) {
    typed_number->answered = typed_number->answered || answer;
    typed_number->due = false;
  }
  if (editing && !same && !noise && !answer) {
    ctx.memory().temp<std::string>(text_key(id)) = format(value);
    *typed_number = Typed{value, false, false};
  }
  const double held = value;

  // Up and Down step while the widget has the focus, in either state.
  if (ctx.has_focus(id) && region.enabled()) {
    const int steps = take_plain(ctx, Key::Up) - take_plain(ctx, Key::Down);
    if (steps != 0) {
      const double stepped = clamp_to(round_to_decimals(value + drag.speed * steps, max_dec), drag.min, drag.max);
      if (stepped != value && std::isfinite(stepped)) {
        value = stepped;
        if (editing) {
          ctx.memory().temp<std::string>(text_key(id)) = format(value);
          *typed_number = Typed{value, false, false};
        }
      }
    }
  }

  const std::string shown = format(value);  // every frame, editing or not
  const Style& style = region.style();
  const FontId font = drag.font.value_or(style.font(style.drag_value_text_style));
  const Vec2 least{std::max(drag.min_size.x, style.spacing.interact_size.x), std::max(drag.min_size.y, style.spacing.interact_size.y)};
  Response r;
  if (editing) {
    std::string& text = ctx.memory().temp<std::string>(text_key(id));
    TextEdit te;
    te.id = id;
    te.font = font;
    te.width = least.x;
    te.min_height = least.y;
    te.select_all_on_focus = true;
    const TextEditOutput out = text_edit(region, text, te);
    r = out.response;
    if (const auto typed = parse(text)) {
      const double v = clamp_to(*typed, drag.min, drag.max);
      // The text still reads as the number it gave: the caller's near copy, or its
      // answer, stands.
      const bool standing = typed_number->answered && v == typed_number->number;
      if (v != value && !(noise && v == given) && !standing) {
        value = v;
        *typed_number = Typed{v, true, false};
      }
    }
    if (!r.has_focus) {
      editing = false;
      ctx.memory().remove_temp(text_key(id));
      ctx.request_repaint();
    }
  } else {
    const auto galley = layout(ctx, drag.prefix + shown + drag.suffix, TextFormat{font});
    const Vec2 pad = style.spacing.button_padding;
    const Vec2 size{std::max(least.x, galley->size().x + 2 * pad.x), std::max(least.y, galley->size().y + 2 * pad.y)};
    r = region.allocate_with_id(id, size, Sense::click_and_drag());
    const Visuals& v = style.visuals;
    const WidgetVisuals& wv = !r.enabled ? v.widgets.noninteractive
                              : (r.held || r.dragged) ? v.widgets.active
                              : r.hovered ? v.widgets.hovered
                                          : v.widgets.inactive;
    region.painter().rect_filled(r.rect, wv.corner_radius, wv.bg_fill);
    region.painter().rect_stroke(r.rect, wv.corner_radius, wv.bg_stroke, StrokeKind::Inside);
    region.painter().text(centre_of(r.rect) - galley->size() * 0.5f, galley, wv.fg_stroke.color);

    double& precise = ctx.memory().temp<double>(precise_key(id));
    if (r.drag_started) precise = value;
    if (r.dragged && r.enabled) {
      const float moved = r.drag_delta.x - r.drag_delta.y;
      if (moved != 0) {
        precise += static_cast<double>(moved) * drag.speed;
        const double dragged = clamp_to(round_to_decimals(precise, max_dec), drag.min, drag.max);
        if (std::isfinite(dragged)) value = dragged;
      }
    }
    if (r.drag_stopped) ctx.memory().remove_temp(precise_key(id));
    // A click that was no drag, or the keyboard's focus, turns it into a text edit.
    const bool by_keyboard = r.gained_focus && !r.held && !r.dragged && !r.drag_stopped;
    if (r.enabled && ((r.clicked && !r.drag_stopped) || by_keyboard)) {
      editing = true;
      ctx.memory().temp<std::string>(text_key(id)) = shown;
      ctx.request_focus(id);
      ctx.request_repaint();
    }
  }
  r.changed = value != entry;
  if (editing) {
    // While the caller's near copy stands, the number the text gave is still the one to
    // compare with: the copy does not drift further from it frame by frame.
    if (!(noise && value == held)) ctx.memory().temp<double>(last_key(id)) = value;
  } else {
    ctx.memory().remove_temp(last_key(id));
    ctx.memory().remove_temp(typed_key(id));
  }
  ctx.update_response(r);
  AccessNode& node = ctx.publish_node(id, Role::SpinButton);
  node.value = drag.prefix + shown + drag.suffix;
  node.numeric_value = value;
  return r;
}

SliderOutput slider(Region& region, double& value, const Slider& s) {
  Context& ctx = region.ctx();
  Slider spec = s;
  if (spec.integer) spec.step = 1;
  const double entry = value;
  if (spec.clamping == SliderClamping::Always) value = clamp_to(value, spec.start, spec.end);

  const Style& style = region.style();
  const float length = std::max(spec.length.value_or(style.spacing.slider_width), 0.0f);
  const float height = style.spacing.interact_size.y;
  const WidgetId id = spec.id.value_or(region.next_auto_id());
  SliderOutput out;
  // With the value shown, the track and the value sit side by side.
  std::unique_ptr<Region> row = spec.show_value ? region.child(Layout::across().centred()) : nullptr;
  Region& place = row ? *row : region;
  out.response = place.allocate_with_id(id, {length, height}, Sense::click_and_drag());
  Response& r = out.response;
  const float radius = r.rect.height() / 2.5f;
  const float left = r.rect.min.x + radius;
  const float right = std::max(r.rect.max.x - radius, left);

  if (r.enabled && (r.held || r.dragged)) {
    if (const auto p = ctx.pointer_pos(); p && right > left) {
      const double w = static_cast<double>(right - left);
      const double t = (static_cast<double>(p->x) - static_cast<double>(left)) / w;
      double v = slider_value(t, spec);
      const bool stepped = spec.step && *spec.step != 0;
      if (spec.smart_aim && !stepped) {
        const double half = 0.5 / w;
        v = smart_aim(slider_value(t - half, spec), slider_value(t + half, spec));
      }
      if (stepped) v = spec.start + std::round((v - spec.start) / *spec.step) * *spec.step;
      if (spec.integer) v = std::round(v);
      if (spec.clamping != SliderClamping::Never) v = clamp_to(v, spec.start, spec.end);
      if (std::isfinite(v) || !std::isfinite(spec.start) || !std::isfinite(spec.end)) value = v;
    }
  }
  if (spec.show_value) {
    DragValue dv;
    dv.id = id.with("zorl_slider_value");
    const double span = std::fabs(spec.end - spec.start);
    dv.speed = std::isfinite(span) && length > 0 ? span / static_cast<double>(length) : 1;
    if (spec.clamping != SliderClamping::Never) {
      dv.min = std::min(spec.start, spec.end);
      dv.max = std::max(spec.start, spec.end);
    }
    dv.clamp_existing = spec.clamping == SliderClamping::Always;
    if (spec.integer) dv.max_decimals = 0;
    dv.formatter = spec.formatter;
    dv.parser = spec.parser;
    out.value_response = drag_value(place, value, dv);
  }
  out.position = slider_position(value, spec);
  const double t = std::isnan(out.position) ? 0.0 : out.position;
  out.knob_x = left + (right - left) * static_cast<float>(t);
  r.changed = value != entry;
  ctx.update_response(r);
  AccessNode& node = ctx.publish_node(id, Role::Slider);
  node.numeric_value = value;
  return out;
}

}  // namespace zorl::gui
