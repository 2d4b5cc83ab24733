/*
 * Converts 8-bit colours to and from hue, saturation and value, reads and writes them as hex text,
 * and builds the swatch and popover with which a person edits one. The caller's colour is the
 * single value being edited: a well draws it as a swatch, its popover runs the picker, and an
 * optional hex field follows. The picker works in floating HSV for the square and the strip, then
 * in 8-bit channels for the number and hex fields. Two things outlive a frame in the context's
 * temporary memory: the picker's HSV, kept because 8-bit channels lose the hue of greys, and the
 * half-typed text of a focused hex field.
 */
#include "zorl/ui/color.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "entry.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/gui/text_edit.hpp"
#include "zorl/theme/color.hpp"
#include "zorl/theme/readability.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/fields.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/settings_search.hpp"
#include "zorl/ui/ui_text.hpp"

namespace zorl::ui::color {

namespace m = theme::measure;
using gui::Color;
using gui::Rect;
using gui::Vec2;
using theme::Tokens;

namespace {
namespace colour_detail {

// The sRGB transfer function, both ways, on 0..1.
double decode(double e) { return e <= 0.04045 ? e / 12.92 : std::pow((e + 0.055) / 1.055, 2.4); }
// The inverse of decode. Its threshold is decode's seen from the linear side: 12.92 * 0.0031308 is
// about 0.04045.
double encode(double l) { return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055; }

// Linear light of every 8-bit step, made once: the picker converts hundreds of colours
// a frame and the sweep of all 2^24 colours converts each one.
const std::array<double, 256>& linear_steps() {
  // A function-local static is built on the first call, and the returned reference stays valid
  // until the program ends.
  static const std::array<double, 256> steps = [] {
    std::array<double, 256> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = decode(static_cast<double>(i) / 255.0);
    return out;
  }();
  return steps;
}

// NaN needs its own test, because std::clamp would hand it back unchanged. The infinities clamp to
// 0 or 1 like other out-of-range input.
double unit(float x) { return std::isnan(x) ? 0.0 : std::clamp(static_cast<double>(x), 0.0, 1.0); }

// fmax returns its other operand for NaN, so NaN and negative light both end as step 0, and pow
// gets no negative base. The clamp keeps the rounded result within 0..255, which the narrowing
// cast relies on.
std::uint8_t step_of(double linear) {
  const double e = std::round(std::clamp(encode(std::fmax(linear, 0.0)), 0.0, 1.0) * 255.0);
  return static_cast<std::uint8_t>(e);
}

// The mask keeps the low four bits, so a caller may pass a whole byte to get its second digit.
char hex_digit(unsigned v) { return "0123456789ABCDEF"[v & 0xFu]; }

std::optional<unsigned> hex_value(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return std::nullopt;
}

// get_if yields null for any other kind of event, so the pointer is tested first. Key releases do
// not count.
bool arrow_down(const gui::InputEvent& e, gui::Key key) {
  const auto* k = std::get_if<gui::event::Key>(&e);
  return k != nullptr && k->pressed && k->key == key;
}

// The premultiplied colour at a strength: every channel scaled alike.
Color at_strength(Color c, double strength) { return theme::scale_channels(c, strength); }

// The two rings of a picker marker: a translucent dark one under a thin light one, so
// the marker reads on every colour of the square and the strip.
void paint_marker(const gui::Painter& p, const Tokens& t, Vec2 centre, float radius) {
  // The wide ring goes first. In the other order the translucent dark would lie over the light
  // ring and dim it.
  p.circle_stroke(centre, radius, {3.0f, at_strength(m::marker_shadow(t), 0.42)});
  p.circle_stroke(centre, radius, {1.5f, m::marker_ink(t)});
}

void paint_picker_focus(const gui::Painter& p, const Tokens& t, const Rect& rect) {
  p.rect_stroke(gui::expanded(rect, 2), gui::CornerRadii::same(2), {2.0f, t.form_primary}, gui::StrokeKind::Outside);
}

void announce_slider(Region& ui, const Response& r, std::string_view label) {
  gui::AccessNode& node = ui.ctx().publish_node(r.id, gui::Role::Slider);
  node.label = std::string(label);
  node.disabled = !ui.enabled();
  node.bounds = r.rect;
  node.focusable = true;
}

// Where the pointer is while it presses or drags on the response (and in the frame it
// lets go), as fractions of the rect held to 0..1.
std::optional<Vec2> pointer_fraction(const gui::Context& ctx, const Response& r) {
  // A click counts as well as a hold, because the release frame may no longer report the response
  // as held and its last position should still be applied.
  if (!(r.held || r.dragged || r.clicked)) return std::nullopt;
  const auto p = ctx.pointer_pos();
  if (!p) return std::nullopt;
  const float w = r.rect.width(), h = r.rect.height();
  // An empty rect gives 0 rather than a division by zero. With the left edge at 10 and a width of
  // 240, a pointer at 130 gives 0.5, and one dragged out to 300 is held to 1 below.
  const float x = w > 0 ? (p->x - r.rect.min.x) / w : 0.0f;
  const float y = h > 0 ? (p->y - r.rect.min.y) / h : 0.0f;
  return Vec2{std::clamp(x, 0.0f, 1.0f), std::clamp(y, 0.0f, 1.0f)};
}

gui::shape::Vertex vertex_at(Vec2 pos, Rgb colour) { return {pos, {0, 0}, opaque(colour)}; }

// The square's 25 × 25 vertices, row by row, coloured at (hue, k / 24, 1 − j / 24), two
// triangles per cell.
gui::shape::Mesh square_mesh(const Rect& rect, float hue) {
  // 25 vertices a side make 24 cells, hence the divisor 24 below: the last vertex lands exactly on
  // 1.0 and on the rect's far edge. Change them together.
  constexpr std::uint32_t n = 25;
  gui::shape::Mesh mesh;
  mesh.vertices.reserve(n * n);
  mesh.indices.reserve((n - 1) * (n - 1) * 6);
  for (std::uint32_t j = 0; j < n; ++j) {
    for (std::uint32_t k = 0; k < n; ++k) {
      const float fx = static_cast<float>(k) / 24.0f;
      const float fy = static_cast<float>(j) / 24.0f;
      const Vec2 pos{rect.min.x + fx * rect.width(), rect.min.y + fy * rect.height()};
      // Screen y grows downwards, so the fraction is turned over to put full value on the top row.
      mesh.vertices.push_back(vertex_at(pos, rgb_of({hue, fx, 1.0f - fy})));
    }
  }
  for (std::uint32_t j = 0; j + 1 < n; ++j) {
    for (std::uint32_t k = 0; k + 1 < n; ++k) {
      // The index of the cell's top-left vertex. Cell j = 1, k = 2 has i = 27, and its corners 27,
      // 28, 52 and 53 give the triangles (27, 28, 52) and (28, 52, 53).
      const std::uint32_t i = n * j + k;
      mesh.indices.insert(mesh.indices.end(), {i, i + 1, i + n, i + 1, i + n, i + n + 1});
    }
  }
  return mesh;
}

// The strip's 73 vertices along the top edge, then the 73 along the bottom, coloured at
// full saturation and value with the hue of their x.
gui::shape::Mesh hue_mesh(const Rect& rect) {
  // 73 vertices make 72 segments of 5 degrees. Twelve segments fill each sixth of the circle, so
  // the hues where the blend changes channels fall on vertices rather than between them.
  constexpr std::uint32_t n = 73;
  gui::shape::Mesh mesh;
  // Resized rather than reserved, because the loop writes both rows by index in one pass.
  mesh.vertices.resize(2 * n);
  mesh.indices.reserve((n - 1) * 6);
  for (std::uint32_t i = 0; i < n; ++i) {
    const float f = static_cast<float>(i) / 72.0f;
    const float x = rect.min.x + f * rect.width();
    // The last vertex has hue 1, which rgb_of wraps to 0, so both ends of the strip are the same
    // red.
    const Rgb c = rgb_of({f, 1, 1});
    mesh.vertices[i] = vertex_at({x, rect.min.y}, c);
    mesh.vertices[n + i] = vertex_at({x, rect.max.y}, c);
  }
  for (std::uint32_t i = 0; i + 1 < n; ++i) mesh.indices.insert(mesh.indices.end(), {i, i + 1, i + n, i + 1, i + n, i + n + 1});
  return mesh;
}

// The picker's width: the popover's less its two side margins (240 in both token sets).
float picker_width(const Tokens& t) { return m::popover_width(t) - 2 * m::space_12(t); }

// Wraps a hue into one turn. trunc rounds towards zero and leaves a negative remainder for
// negative input, so 1 is added: 1.25 gives 0.25 and -0.25 gives 0.75.
float fraction_part(float x) {
  const float f = x - std::trunc(x);
  return f < 0 ? f + 1.0f : f;
}

// One row of the picker's number fields. The member pointer lets a single loop read and write r, g
// and b; the letter is painted, while the key looks up the field's spoken name.
struct Channel {
  std::uint8_t Rgb::* member;
  std::string_view letter;
  std::string_view key;
};

}  // namespace colour_detail
}  // namespace

// ---- the HSV model ----

Hsv hsv_of(Rgb c) {
  // Hue and saturation are ratios of linear light, but value is encoded again at the end. The grey
  // 128 therefore has v = 128/255, about 0.502, and not its linear 0.216. rgb_of mirrors this by
  // decoding v alone.
  const auto& lin = colour_detail::linear_steps();
  const double r = lin[c.r], g = lin[c.g], b = lin[c.b];
  const double hi = std::max({r, g, b});
  const double lo = std::min({r, g, b});
  double h = 0;
  // Equal bytes read the same table entry, so the exact comparison is reliable. Greys skip the
  // division by a zero range and keep hue 0.
  if (hi != lo) {
    const double range = hi - lo;
    // The largest channel picks the third of the circle, and the difference of the other two moves
    // the hue up to a sixth either way. Magenta (255, 0, 255) takes this first branch with -1/6,
    // which the floor below turns into 5/6, or 300 degrees.
    if (hi == r) {
      h = (g - b) / (6 * range);
    } else if (hi == g) {
      h = (b - r) / (6 * range) + 1.0 / 3.0;
    } else {
      h = (r - g) / (6 * range) + 2.0 / 3.0;
    }
    h -= std::floor(h);
  }
  // Black has no largest channel to divide by, so its saturation is set to 0.
  const double s = hi == 0 ? 0.0 : 1.0 - lo / hi;
  return {static_cast<float>(h), static_cast<float>(s), static_cast<float>(colour_detail::encode(hi))};
}

Rgb rgb_of(Hsv hsv) {
  // Any finite hue is accepted and wrapped: 1 becomes 0 and -0.25 becomes 0.75. An infinite or NaN
  // hue counts as 0, which keeps the cast to int below defined.
  double h = std::isfinite(hsv.h) ? static_cast<double>(hsv.h) : 0.0;
  h -= std::floor(h);
  const double s = colour_detail::unit(hsv.s);
  const double v = colour_detail::decode(colour_detail::unit(hsv.v));
  const double sector = std::floor(h * 6);
  const double f = h * 6 - sector;
  // p is the lowest channel, q the one falling across the sector and t the one rising. For h =
  // 1/12, s = 1, v = 1 the sector is 0 and f is 0.5, so r = 1, g = 0.5 and b = 0 in linear light,
  // which step_of turns into (255, 188, 0).
  const double p = v * (1 - s);
  const double q = v * (1 - f * s);
  const double t = v * (1 - (1 - f) * s);
  double r = v, g = t, b = p;
  // A tiny negative hue can round up to exactly 1 when wrapped, which makes the sector 6. The
  // remainder brings it back to sector 0.
  switch (static_cast<int>(sector) % 6) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
  }
  return {colour_detail::step_of(r), colour_detail::step_of(g), colour_detail::step_of(b)};
}

// ---- hex text ----

std::string hex_text(Rgb c) {
  // The result is seven characters in upper case, such as "#FF8000" for (255, 128, 0), and
  // parse_hex reads it back to the same colour.
  std::string out = "#";
  for (const std::uint8_t v : {c.r, c.g, c.b}) {
    out += colour_detail::hex_digit(static_cast<unsigned>(v) >> 4);
    out += colour_detail::hex_digit(v);
  }
  return out;
}

// Reads six hex digits in either case after any number of hashes, including none. Short forms such
// as "#f80" and text with any other character give nullopt, so a half-typed value yields no
// colour.
std::optional<Rgb> parse_hex(std::string_view text) {
  // Trimmed before the hashes go, so "# ff8000" keeps its blank and fails.
  std::string_view rest = entry::trim(text);
  while (!rest.empty() && rest.front() == '#') rest.remove_prefix(1);
  // This check also guards the indexing below, which reaches rest[5].
  if (rest.size() != 6) return std::nullopt;
  std::array<std::uint8_t, 3> channels{};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto high = colour_detail::hex_value(rest[2 * i]);
    const auto low = colour_detail::hex_value(rest[2 * i + 1]);
    if (!high || !low) return std::nullopt;
    channels[i] = static_cast<std::uint8_t>(*high * 16 + *low);
  }
  return Rgb{channels[0], channels[1], channels[2]};
}

// ---- the picker ----

WidgetId picker_id(std::string_view name) { return WidgetId{}.with_all(std::string_view("zorl_colour_well"), name); }

// Derived from the picker's id, so the stored HSV has a key of its own beside whatever is kept
// under the id itself.
WidgetId picker_state_id(WidgetId picker) { return picker.with("hsv"); }

// Returns a copy, so callers hold no pointer into the context's memory while they go on to change
// it.
std::optional<Hsv> picker_state(const gui::Context& ctx, WidgetId picker) {
  const Hsv* kept = ctx.memory().find_temp<Hsv>(picker_state_id(picker));
  if (kept == nullptr) return std::nullopt;
  return *kept;
}

// Gives -1, 0 or 1 on each axis, with Down positive as on screen. Without focus it is zero.
// Several presses of one key in a frame count as one step, and opposite keys cancel out.
Vec2 arrows(Region& ui, const Response& response) {
  gui::Context& ctx = ui.ctx();
  if (!ctx.has_focus(response.id)) return {0, 0};
  ctx.set_focus_lock_filter(response.id, {false, true, true, false});
  const auto any = [&](gui::Key key) {
    return std::any_of(ctx.events().begin(), ctx.events().end(),
                       [key](const gui::InputEvent& e) { return colour_detail::arrow_down(e, key); });
  };
  const auto one = [](bool on) { return on ? 1.0f : 0.0f; };
  return {one(any(gui::Key::Right)) - one(any(gui::Key::Left)), one(any(gui::Key::Down)) - one(any(gui::Key::Up))};
}

bool colour_picker(Region& ui, WidgetId id, Rgb& colour) {
  using namespace colour_detail;
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  const float w = picker_width(t);
  ui.style_mut().spacing.item_spacing.y = m::space_6(t);
  const Rgb start = colour;

  // The kept state only while it still names the colour: it carries the hue through
  // black and greys, where the colour alone loses it.
  Hsv hsv = hsv_of(colour);
  // With {0.6, 0, 1} kept and the colour white, rgb_of gives white again, so hue 0.6 survives
  // where hsv_of would say 0. A colour set from elsewhere fails the comparison and the kept state
  // is ignored.
  if (const auto kept = picker_state(ctx, id); kept && rgb_of(*kept) == colour) hsv = *kept;
  bool touched = false;

  // Saturation across, value upwards.
  const Response square = ui.allocate({w, w * 0.66f}, gui::Sense::click_and_drag());
  announce_slider(ui, square, ui_text::tr_by_id("ui.saturation_brightness"));
  if (const auto at = pointer_fraction(ctx, square)) {
    hsv.s = at->x;
    hsv.v = 1.0f - at->y;
    touched = true;
  }
  if (square.has_focus) {
    const Vec2 d = arrows(ui, square);
    if (d.x != 0 || d.y != 0) {
      // A press moves by a fiftieth of the square. d.y is subtracted from the value below because
      // Down is positive and must darken.
      hsv.s = std::clamp(hsv.s + 0.02f * d.x, 0.0f, 1.0f);
      hsv.v = std::clamp(hsv.v - 0.02f * d.y, 0.0f, 1.0f);
      touched = true;
    }
  }
  const gui::Painter& painter = ui.painter();
  const Rect sq = square.rect;
  // Painted after the square's own input, so its marker shows this frame's saturation and value.
  // The strip is handled further down, so a hue changed there reaches this mesh on the next frame.
  painter.add(square_mesh(sq, hsv.h));
  painter.rect_stroke(sq, {}, {1.0f, t.control_border}, gui::StrokeKind::Inside);
  paint_marker(painter, t, {sq.min.x + hsv.s * sq.width(), sq.min.y + (1.0f - hsv.v) * sq.height()}, 6.0f);
  if (square.has_focus) paint_picker_focus(painter, t, sq);
  registry::publish_rect("colour:square", sq);

  const Response strip = ui.allocate({w, m::space_14(t)}, gui::Sense::click_and_drag());
  announce_slider(ui, strip, ui_text::tr_by_id("ui.hue"));
  if (const auto at = pointer_fraction(ctx, strip)) {
    hsv.h = at->x;
    touched = true;
  }
  if (strip.has_focus) {
    // Left and Right step the hue by 3 degrees round the circle; Up and Down do nothing.
    const Vec2 d = arrows(ui, strip);
    if (d.x != 0 || d.y != 0) {
      // The hue wraps where the square clamps: Left at 0 goes to 119/120, about 0.992.
      hsv.h = fraction_part(hsv.h + d.x / 120.0f);
      touched = true;
    }
  }
  const Rect hs = strip.rect;
  painter.add(hue_mesh(hs));
  painter.rect_stroke(hs, {}, {1.0f, t.control_border}, gui::StrokeKind::Inside);
  paint_marker(painter, t, {hs.min.x + hsv.h * hs.width(), (hs.min.y + hs.max.y) / 2}, 5.0f);
  if (strip.has_focus) paint_picker_focus(painter, t, hs);
  registry::publish_rect("colour:hue", hs);

  // An untouched colour bypasses the HSV conversion. The fields below start from this frame's
  // picked colour rather than the one the caller passed in.
  Rgb working = touched ? rgb_of(hsv) : colour;
  bool fields_changed = false;

  auto row = ui.child(gui::Layout::across());
  row->style_mut().spacing.item_spacing.x = m::space_6(t);
  // Three cells and the two gaps between them fill the picker's width.
  const float cell_width = (w - 2 * m::space_6(t)) / 3;
  const gui::FontId letter_font{m::control_text_size(t), ""};
  static constexpr std::array<Channel, 3> channels{Channel{&Rgb::r, "R", "ui.red"}, Channel{&Rgb::g, "G", "ui.green"},
                                                   Channel{&Rgb::b, "B", "ui.blue"}};
  for (const Channel& ch : channels) {
    const Rect cell_rect = row->place({cell_width, m::control_height(t)});
    auto cell = row->child_at(cell_rect, gui::Layout::across().centred());
    cell->style_mut().spacing.item_spacing.x = m::space_4(t);
    const auto galley = gui::layout(ctx, ch.letter, {letter_font});
    const Response letter = cell->allocate(galley->size(), gui::Sense::hover());
    cell->painter().text(letter.rect.min, galley, t.form_dim);
    ctx.publish_node(letter.id, gui::Role::Label).label = std::string(ch.letter);
    // The field gets what the letter and the gap leave of the cell, but no less than a control's
    // height, so a wide letter cannot squeeze it away.
    cell->style_mut().spacing.interact_size.x =
        std::fmax(cell_width - galley->size().x - m::space_4(t), m::control_height(t));
    std::uint32_t value = working.*ch.member;
    layout::named_control(*cell, ui_text::tr_by_id(ch.key), [&](Region& named) {
      const Response r = fields::bounded_number_field<std::uint32_t>(named, value, {0, 255}, {}, true);
      if (r.changed) {
        // The field edits a 32-bit number. The cap comes before the narrowing cast, which would
        // otherwise turn 256 into 0.
        working.*ch.member = static_cast<std::uint8_t>(std::min<std::uint32_t>(value, 255));
        fields_changed = true;
      }
    });
  }
  // Closes the row's region here instead of at the end of the function, because the hex field is
  // placed in `ui` itself, after the row.
  row.reset();

  Rgb typed = working;
  if (hex_field(ui, typed, "picker", ui_text::tr_by_id("ui.hex_colour"), w)) {
    working = typed;
    fields_changed = true;
  }

  // Only typed input is converted back to HSV. A picked colour keeps its unrounded hue, saturation
  // and value, which 8-bit channels could not return exactly, so the markers stay where the
  // pointer put them.
  if (fields_changed) {
    Hsv now = hsv_of(working);
    // Black and greys have no hue of their own: keep the one the strip showed.
    if (now.s == 0 || now.v == 0) now.h = hsv.h;
    hsv = now;
  }
  // Stored on every run, even an untouched one, for the comparison at the top of the next.
  ctx.memory().temp<Hsv>(picker_state_id(id)) = hsv;
  colour = working;
  // Compares colours, not HSV: moving the hue of a grey updates the kept state yet returns false.
  return colour != start;
}

// Edits the colour as text. While the field has focus its raw text is kept between frames;
// otherwise the text is made afresh from the colour. Returns true when the text named a different
// colour, which has then been written to `colour`.
bool hex_field(Region& ui, Rgb& colour, std::string_view id_source, std::string_view label, float width) {
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  const WidgetId key = ui.id().with_all(std::string_view("zorl_colour_hex"), id_source);
  const std::string* pending = ctx.memory().find_temp<std::string>(key);
  std::string text = pending != nullptr ? *pending : hex_text(colour);

  const gui::FontId font{m::control_text_size(t), "monospace"};
  gui::TextEdit edit = fields::text_input(ui, gui::TextEdit{}, font);
  edit.font = font;
  edit.hint = "#RRGGBB";
  const Color fill = t.borders.bevel ? t.field : t.control_fill;
  edit.fill = fill;
  edit.text_color = theme::readability::typed_ink(fill, t.text);
  // A negative, NaN or infinite width becomes 0.
  edit.width = std::isfinite(width) ? std::fmax(width, 0.0f) : 0.0f;
  edit.min_height = m::control_height(t);
  gui::TextEditOutput out = gui::text_edit(ui, text, edit);
  Response& r = out.response;
  // Comes before the text is published and parsed, so an edit made from the menu is seen in the
  // same frame.
  text_menu::menu(ui, r, text, false);

  gui::AccessNode& node = ctx.publish_node(r.id, gui::Role::TextInput);
  node.label = std::string(label);
  node.value = text;
  node.disabled = !ui.enabled();
  node.focusable = true;
  node.bounds = r.rect;
  const std::string name = "colour:" + std::string(id_source) + ":hex";
  registry::publish_handle(name, gui::centre_of(r.rect));
  registry::publish_rect(name, r.rect);

  // Leaving the field drops unfinished text: after "#12" is abandoned, the next frame shows the
  // colour's own hex again.
  if (!ctx.has_focus(r.id)) {
    ctx.memory().remove_temp(key);
    return false;
  }
  // Typed keys belong to the field, not to a settings search around it.
  settings_search::note_key_sink(ctx);
  bool wrote = false;
  if (out.changed || r.changed) {  // a cut from the edit menu changes the text too
    // Unreadable text leaves the colour alone, and retyping the present colour is not reported as
    // a change.
    if (const auto read = parse_hex(text); read && *read != colour) {
      colour = *read;
      wrote = true;
    }
  }
  // Keeps the text just as typed, so "ff8000" is not rewritten to "#FF8000" under the cursor.
  ctx.memory().temp<std::string>(key) = text;
  return wrote;
}

// ---- the well ----

Response well(Region& ui, Rgb& colour, std::string_view name, bool hex) {
  // The popover and the hex field write to the same `colour`, in that order, and either one sets
  // `changed`. The swatch is painted before both, so it shows an edit on the next frame.
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  const std::string shown = hex_text(colour);
  bool changed = false;
  auto row = ui.child(gui::Layout::across());
  row->style_mut().spacing.item_spacing.x = m::space_6(t);
  Response swatch = row->allocate({m::space_6(t) + m::control_height(t), m::control_height(t)}, gui::Sense::clicks());
  const gui::Painter& painter = row->painter();
  const gui::CornerRadii radius = gui::CornerRadii::same(t.control_radius);
  painter.rect_filled(swatch.rect, radius, opaque(colour));
  gui::Stroke outline{1.0f, swatch.hovered || swatch.has_focus ? t.form_primary : t.control_border};
  // A theme with its own control border replaces the whole outline, including the hover and focus
  // colour. The separate focus ring below does not depend on it.
  if (t.borders.control) outline = {t.borders.control->width, t.borders.control->color};
  painter.rect_stroke(swatch.rect, radius, outline, gui::StrokeKind::Inside);
  if (swatch.has_focus) {
    painter.rect_stroke(gui::expanded(swatch.rect, 1), gui::CornerRadii::same(static_cast<float>(t.control_radius) + 1),
                        {1.0f, t.form_primary}, gui::StrokeKind::Outside);
  }
  gui::AccessNode& node = ctx.publish_node(swatch.id, gui::Role::ColorWell);
  node.label = std::string(name);
  node.value = shown;
  node.disabled = !row->enabled();
  node.bounds = swatch.rect;
  const std::string published = "colour:" + std::string(name);
  registry::publish_handle(published, gui::centre_of(swatch.rect));
  registry::publish_rect(published, swatch.rect);
  if (swatch.hovered) ctx.set_cursor(gui::CursorIcon::PointingHand);

  container::BackingPopup popup = container::Container::make(ctx, container::ContainerKind::Popover).popover(swatch);
  // The id comes from the name alone, and the picker uses it too, so wells that share a name also
  // share a popover id and kept HSV. Give each well its own name.
  popup.id = picker_id(name);
  popup.width = colour_detail::picker_width(t);
  popup.show(*row, [&](Region& inside) {
    if (colour_picker(inside, picker_id(name), colour)) changed = true;
  });

  if (hex) {
    const std::string label = ui_text::interpolate(ui_text::tr_by_id("ui.hex_named"), {{"name", name}});
    if (hex_field(*row, colour, name, label, 96)) changed = true;
  }
  row.reset();
  // `swatch` is a local copy of the response, so the change is marked on it and then handed to the
  // context as well.
  if (changed) {
    swatch.mark_changed();
    ctx.update_response(swatch);
  }
  // The tooltip names the colour as the frame leaves it; the announcement above keeps
  // the colour the frame began with.
  container::backing_on_hover_text(ui, swatch, hex_text(colour));
  return swatch;
}

// Leaves out the hex field beside the swatch; the one inside the popover remains.
Response colour_well_compact(Region& ui, Rgb& colour, std::string_view name) { return well(ui, colour, name, false); }

}  // namespace zorl::ui::color
