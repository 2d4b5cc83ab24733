#include "zorl/ui/container.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "zorl/gui/feedback.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/readability.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/surface.hpp"

namespace zorl::ui::container {

using theme::Tokens;
namespace m = theme::measure;

namespace {
namespace frame_detail {

WidgetId layout_key() { return WidgetId::named("zorl_container_layout"); }

// A token lands in a frame field by clamping to the field's range and dropping the
// fraction; NaN, which no cast may take, counts as 0.
template <class T>
T field_of(double v) {
  if (std::isnan(v)) return T{0};
  const double lo = static_cast<double>(std::numeric_limits<T>::min());
  const double hi = static_cast<double>(std::numeric_limits<T>::max());
  return static_cast<T>(std::trunc(std::clamp(v, lo, hi)));
}
std::int8_t signed_points(float v) { return field_of<std::int8_t>(static_cast<double>(v)); }
std::uint8_t unsigned_points(float v) { return field_of<std::uint8_t>(static_cast<double>(v)); }

float stroke_width_of(float w) { return std::isfinite(w) && w > 0 ? w : 0.0f; }

// The theme's primary border when it has one, else one point of `colour`.
gui::Stroke the_stroke(const Tokens& t, gui::Color colour) {
  if (t.borders.primary) return {stroke_width_of(t.borders.primary->width), t.borders.primary->color};
  return {1.0f, colour};
}

gui::Color shadow_colour(const Tokens& t) { return theme::scale_channels(t.app_bar, 0.18); }

Shadow small_shadow(const Tokens& t) {
  return Shadow{0, signed_points(m::space_2(t)), unsigned_points(m::space_8(t)), 0, shadow_colour(t)};
}

gui::CornerRadii radius_of(std::uint8_t r) { return gui::CornerRadii::same(static_cast<float>(r)); }

void set_stroke(FrameLook& look, const gui::Stroke& s) {
  look.stroke_width = s.width;
  look.stroke_color = s.color;
}

// Edge panels tiled against each other: square, no shadow, pulled left and up by the
// stroke so neighbours share one line.
void compact_edge(FrameLook& look, const Tokens& t, gui::Color colour) {
  set_stroke(look, the_stroke(t, colour));
  const std::int8_t pull = signed_points(-std::ceil(look.stroke_width));
  look.outer = Margins{pull, 0, pull, 0};
}

void floating(FrameLook& look, const Tokens& t, gui::Color colour, std::uint8_t radius, bool shadow) {
  set_stroke(look, the_stroke(t, colour));
  look.radius = radius_of(radius);
  if (shadow) look.shadow = small_shadow(t);
}

// The candidate made opaque over the background, its channels read as straight alpha.
gui::Color over_background(gui::Color c, gui::Color bg) {
  const double a = static_cast<double>(c.a) / 255.0;
  const auto mixc = [a](std::uint8_t x, std::uint8_t y) {
    return static_cast<std::uint8_t>(std::lround(static_cast<double>(x) * a + static_cast<double>(y) * (1.0 - a)));
  };
  return {mixc(c.r, bg.r), mixc(c.g, bg.g), mixc(c.b, bg.b), 255};
}

// Shapes of a painted frame: the shadow, then the body.
constexpr std::size_t frame_shapes = 2;

// The blur is drawn as the stack of 12 rounded rects growing across its width, each a
// twelfth of the shadow's colour, would build it up, but as one mesh: contours at a few
// offsets across the blur carry the stack's summed colour at that offset, and the
// inside is one fan. Every pixel is drawn about once, where the stack drew up to 12
// times over the whole frame, which a software renderer pays for in full.
constexpr double shadow_layers = 12.0;
constexpr std::size_t shadow_bands = 4;

// The stack's colour where `layers` of its steps overlap: each step lays `part` over
// what lies below, so the sum falls short of layers × part as the steps darken.
gui::Color stacked(gui::Color part, double layers) {
  const double a = static_cast<double>(part.a) / 255.0;
  const double f = a <= 0.0 ? layers : (1.0 - std::pow(1.0 - a, layers)) / a;
  return theme::scale_channels(part, f);
}

// The rounded rect `base` grown by `t` (shrunk for a negative one) with the radii grown
// alike and held to 0 and half a side, as points: `per_corner` on each corner's arc,
// clockwise from the west end of the north-west corner.
void offset_contour(std::vector<gui::Vec2>& out, const Rect& base, const gui::CornerRadii& radius, float t,
                    std::size_t per_corner) {
  const Rect r = gui::expanded(base, t);
  const float half = 0.5f * std::fmax(std::fmin(r.width(), r.height()), 0.0f);
  const auto q = [&](float corner) { return std::clamp(corner + t, 0.0f, half); };
  struct Corner {
    gui::Vec2 centre;
    float radius;
    float from;
  };
  const float pi = std::numbers::pi_v<float>;
  const float nw = q(radius.nw), ne = q(radius.ne), se = q(radius.se), sw = q(radius.sw);
  const Corner corners[] = {{{r.min.x + nw, r.min.y + nw}, nw, pi},
                            {{r.max.x - ne, r.min.y + ne}, ne, 1.5f * pi},
                            {{r.max.x - se, r.max.y - se}, se, 0.0f},
                            {{r.min.x + sw, r.max.y - sw}, sw, 0.5f * pi}};
  for (const Corner& c : corners) {
    for (std::size_t i = 0; i < per_corner; ++i) {
      const float a = c.from + 0.5f * pi * static_cast<float>(i) / static_cast<float>(per_corner - 1);
      out.push_back({c.centre.x + c.radius * std::cos(a), c.centre.y + c.radius * std::sin(a)});
    }
  }
}

// Whether `p` lies in the rounded rect `r` (radii held to half a side, as drawn).
bool inside_rounded(gui::Vec2 p, const Rect& r, const gui::CornerRadii& radius) {
  if (p.x < r.min.x || p.x > r.max.x || p.y < r.min.y || p.y > r.max.y) return false;
  const float half = 0.5f * std::fmin(r.width(), r.height());
  const auto corner = [&](float rad, float cx, float cy, bool west, bool north) {
    rad = std::clamp(rad, 0.0f, half);
    const gui::Vec2 c{west ? cx + rad : cx - rad, north ? cy + rad : cy - rad};
    const bool in_corner = (west ? p.x < c.x : p.x > c.x) && (north ? p.y < c.y : p.y > c.y);
    return !in_corner || std::hypot(p.x - c.x, p.y - c.y) <= rad;
  };
  return corner(radius.nw, r.min.x, r.min.y, true, true) && corner(radius.ne, r.max.x, r.min.y, false, true) &&
         corner(radius.se, r.max.x, r.max.y, false, false) && corner(radius.sw, r.min.x, r.max.y, true, false);
}

// The shadow of `base` as one mesh; `cover`, when given, is an opaque body drawn over
// it, and the shadow's inside that it hides is left out.
gui::shape::Mesh shadow_mesh(const Rect& base, const gui::CornerRadii& radius, float blur, gui::Color colour,
                             const std::optional<std::pair<Rect, gui::CornerRadii>>& cover) {
  const gui::Color part = theme::scale_channels(colour, 1.0 / shadow_layers);
  // The innermost step can shrink no further than the rect's middle.
  const float inner = std::fmax(-0.5f * blur, -0.5f * std::fmin(base.width(), base.height()));
  const float widest = std::max({radius.nw, radius.ne, radius.se, radius.sw}) + 0.5f * blur;
  const std::size_t per_corner = std::clamp<std::size_t>(static_cast<std::size_t>(widest / 3.0f) + 2, 3, 16);
  const auto ring = static_cast<std::uint32_t>(4 * per_corner);
  gui::shape::Mesh mesh;
  std::vector<gui::Vec2> points;
  points.reserve(ring * (shadow_bands + 1));
  std::vector<gui::Color> colours;
  for (std::size_t j = 0; j <= shadow_bands; ++j) {
    const float t = inner + (0.5f * blur - inner) * static_cast<float>(j) / static_cast<float>(shadow_bands);
    offset_contour(points, base, radius, t, per_corner);
    // Steps cover the offsets up to their own: 12 at the innermost, none past the widest.
    const double layers =
        std::clamp(shadow_layers * (0.5 - static_cast<double>(t) / static_cast<double>(blur)), 0.0, shadow_layers);
    colours.push_back(stacked(part, layers));
  }
  const gui::Color core = stacked(part, shadow_layers);
  mesh.vertices.reserve(points.size() + 1);
  for (std::size_t k = 0; k < points.size(); ++k) mesh.vertices.push_back({points[k], {}, colours[k / ring]});
  const bool hidden = cover && std::all_of(points.begin(), points.begin() + ring, [&](gui::Vec2 p) {
                        return inside_rounded(p, cover->first, cover->second);
                      });
  if (!hidden) {
    const gui::Vec2 centre{0.5f * (base.min.x + base.max.x), 0.5f * (base.min.y + base.max.y)};
    mesh.vertices.push_back({centre, {}, core});
    const auto centre_index = static_cast<std::uint32_t>(points.size());
    for (std::uint32_t k = 0; k < ring; ++k) {
      mesh.indices.insert(mesh.indices.end(), {centre_index, k, static_cast<std::uint32_t>((k + 1) % ring)});
    }
  }
  for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(shadow_bands); ++j) {
    for (std::uint32_t k = 0; k < ring; ++k) {
      const std::uint32_t a = j * ring + k, b = j * ring + (k + 1) % ring;
      const std::uint32_t c = a + ring, d = b + ring;
      mesh.indices.insert(mesh.indices.end(), {a, c, b, b, c, d});
    }
  }
  return mesh;
}

void paint_shadow(const gui::Painter& painter, const Rect& frame, const gui::CornerRadii& radius, const Shadow& s,
                  const std::optional<std::pair<Rect, gui::CornerRadii>>& cover) {
  if (s.color.a == 0) return;
  const gui::Vec2 offset{static_cast<float>(s.offset_x), static_cast<float>(s.offset_y)};
  const Rect base = gui::expanded(Rect{gui::operator+(frame.min, offset), gui::operator+(frame.max, offset)},
                                  static_cast<float>(s.spread));
  if (s.blur == 0) {
    painter.add(gui::shape::Rect{base, radius, s.color, {}, gui::StrokeKind::Middle});
    return;
  }
  painter.add(shadow_mesh(base, radius, static_cast<float>(s.blur), s.color, cover));
}

// Frames drawn behind content laid out first: places kept before the content, filled
// once its size is known.
struct FrameSlots {
  std::array<gui::ShapeSlot, frame_shapes> slots{};
  explicit FrameSlots(const gui::Painter& painter) {
    for (gui::ShapeSlot& slot : slots) slot = painter.reserve();
  }
  Rect fill(const gui::Painter& painter, const Rect& content, const FrameLook& look) const {
    gui::RecordingPainter recording(painter.clip_rect());
    const Rect outer = paint_frame(recording, content, look);
    std::array<gui::Shape, frame_shapes> shapes{};
    for (std::size_t i = 0; i < shapes.size() && i < recording.shapes().size(); ++i) shapes[i] = recording.shapes()[i].shape;
    // Slots nest: the last one reserved is filled first, or the ones after it lose
    // their place and land on top of the content.
    for (std::size_t i = slots.size(); i-- > 0;) painter.fill(slots[i], shapes[i]);
    return outer;
  }
};

bool is_press(const gui::InputEvent& e, gui::Vec2* pos) {
  const auto* b = std::get_if<gui::event::PointerButton>(&e);
  if (b == nullptr || !b->pressed) return false;
  *pos = b->pos;
  return true;
}

bool is_plain_escape(const gui::InputEvent& e) {
  const auto* k = std::get_if<gui::event::Key>(&e);
  return k != nullptr && k->key == gui::Key::Escape && k->pressed && !k->modifiers.any();
}

bool is_release(const gui::InputEvent& e, gui::Vec2* pos) {
  const auto* b = std::get_if<gui::event::PointerButton>(&e);
  if (b == nullptr || b->pressed || b->button != gui::PointerButton::Primary) return false;
  *pos = b->pos;
  return true;
}

Rect inset_by(const Rect& r, const gui::Insets& in) {
  Rect out{{r.min.x + in.left, r.min.y + in.top}, {r.max.x - in.right, r.max.y - in.bottom}};
  out.max.x = std::max(out.max.x, out.min.x);
  out.max.y = std::max(out.max.y, out.min.y);
  return out;
}

// A frame's response: where it lies and whether the pointer is over it; it registers
// no widget, so nothing drawn inside loses its hover to it.
Response frame_response(const Region& ui, WidgetId id, const Rect& rect) {
  Response r;
  r.id = id;
  r.rect = rect;
  r.enabled = ui.enabled();
  const auto pointer = ui.ctx().pointer_pos();
  r.contains_pointer = pointer && gui::contains(rect, *pointer) && gui::contains(ui.clip_rect(), *pointer);
  r.hovered = r.contains_pointer;
  return r;
}

float inner_h(const Margins& m) { return static_cast<float>(m.left) + static_cast<float>(m.right); }

}  // namespace frame_detail
}  // namespace

// ---- layout mode ----

void LayoutMode::publish(gui::Context& ctx) const { ctx.memory().temp<LayoutMode>(frame_detail::layout_key()) = *this; }

std::optional<LayoutMode> LayoutMode::current(const gui::Context& ctx) {
  const LayoutMode* stored = ctx.memory().find_temp<LayoutMode>(frame_detail::layout_key());
  if (stored == nullptr) return std::nullopt;
  return *stored;
}

// ---- frames ----

Container Container::make(const gui::Context& ctx, ContainerKind kind) {
  return Container{LayoutMode::current(ctx) == LayoutMode::Compact, kind};
}

FrameLook Container::frame(const gui::Context& /*ctx*/, gui::Color fill) const {
  const Tokens t = Tokens::get();
  FrameLook look;
  look.fill = fill;
  using K = ContainerKind;
  switch (kind) {
    case K::Panel:
    case K::Toolbar:
      if (compact) {
        frame_detail::compact_edge(look, t, t.border);
      } else {
        frame_detail::floating(look, t, t.border, t.radius_lg, true);
      }
      break;
    case K::Rail:
      if (compact) {
        frame_detail::compact_edge(look, t, t.dialog_border);
      } else {
        frame_detail::floating(look, t, t.border, t.radius_xl, true);
      }
      break;
    case K::Dialog: frame_detail::floating(look, t, t.dialog_border, t.radius_xl, true); break;
    case K::Tooltip: frame_detail::floating(look, t, t.border, t.radius_md, true); break;
    case K::Pill: frame_detail::floating(look, t, t.border, t.radius_md, false); break;
    case K::Chrome:
    case K::Central:
    case K::Popover: break;  // fill only; a popover's frame comes from `popover`
  }
  return look;
}

FrameLook Container::menu_frame() {
  const Tokens t = Tokens::get();
  FrameLook look;
  look.fill = t.dialog_body;
  frame_detail::set_stroke(look, frame_detail::the_stroke(t, t.dialog_border));
  look.radius = frame_detail::radius_of(t.radius_xl);
  const std::int8_t in = frame_detail::signed_points(m::space_6(t));
  look.inner = Margins{in, in, in, in};
  look.shadow = Shadow{0, frame_detail::signed_points(m::space_14(t)),
                       frame_detail::unsigned_points(m::space_24(t) + m::space_12(t)), 0, frame_detail::shadow_colour(t)};
  return look;
}

FrameLook Container::tooltip_frame(const gui::Context& ctx) {
  const Tokens t = Tokens::get();
  FrameLook look = make(ctx, ContainerKind::Tooltip).frame(ctx, t.dialog_body);
  frame_detail::set_stroke(look, frame_detail::the_stroke(t, t.dialog_border));
  const std::int8_t h = frame_detail::signed_points(m::space_8(t));
  const std::int8_t v = frame_detail::signed_points(m::space_4(t));
  look.inner = Margins{h, h, v, v};
  return look;
}

gui::Rect paint_frame(const gui::Painter& painter, const gui::Rect& content, const FrameLook& look) {
  const Rect outer{{content.min.x - static_cast<float>(look.inner.left), content.min.y - static_cast<float>(look.inner.top)},
                   {content.max.x + static_cast<float>(look.inner.right), content.max.y + static_cast<float>(look.inner.bottom)}};
  // The stroke lies outside the fill, as the layer's frames add it to their size.
  const float w = frame_detail::stroke_width_of(look.stroke_width);
  const Rect stroked = gui::expanded(outer, w);
  // An opaque body hides the shadow's inside.
  std::optional<std::pair<Rect, gui::CornerRadii>> cover;
  if (look.fill.a == 255) cover = std::pair{outer, look.radius};
  frame_detail::paint_shadow(painter, stroked, look.radius, look.shadow, cover);
  painter.add(gui::shape::Rect{outer, look.radius, look.fill, gui::Stroke{w, look.stroke_color}, gui::StrokeKind::Outside});
  return outer;
}

gui::Stroke separator_stroke(const Tokens& t) {
  gui::Stroke stroke = t.borders.tertiary ? gui::Stroke{t.borders.tertiary->width, t.borders.tertiary->color}
                                          : gui::Stroke{1.0f, t.dialog_rule};
  if (!(stroke.width > 0) || stroke.color == gui::Color{}) return stroke;
  const gui::Color bg{t.dialog_body.r, t.dialog_body.g, t.dialog_body.b, 255};
  for (const gui::Color c : {stroke.color, t.dialog_rule, t.dialog_border, t.border, t.form_dim}) {
    if (theme::contrast_ratio(frame_detail::over_background(c, bg), bg) >= 1.18) {
      stroke.color = c;
      return stroke;
    }
  }
  return stroke;
}

// ---- popups ----

BackingPopup Container::popover(const Response& anchor) const {
  const Tokens t = Tokens::get();
  BackingPopup popup;
  popup.id = anchor.id.with("zorl_popover");
  popup.anchor = anchor.rect;
  popup.toggle = anchor.clicked;
  popup.closing = BackingPopup::Closing::OnClickOutside;
  popup.gap = m::space_4(t);
  FrameLook& look = popup.frame;
  look.fill = t.control_fill;
  frame_detail::set_stroke(look, frame_detail::the_stroke(t, t.border));
  look.radius = frame_detail::radius_of(t.radius_xl);
  const std::int8_t in = frame_detail::signed_points(m::space_12(t));
  look.inner = Margins{in, in, in, in};
  look.shadow = frame_detail::small_shadow(t);
  return popup;
}

BackingPopup Container::menu(const Response& button) const {
  BackingPopup popup;
  popup.id = button.id.with("zorl_menu");
  popup.anchor = button.rect;
  popup.toggle = button.clicked;
  popup.closing = BackingPopup::Closing::OnAnyClick;
  popup.gap = 0;
  popup.frame = menu_frame();
  popup.menu_style = true;
  return popup;
}

gui::Area Container::area(WidgetId id) const {
  gui::Area a;
  a.id = id;
  switch (kind) {
    case ContainerKind::Panel: a.order = gui::Order::Background; break;
    case ContainerKind::Popover:
    case ContainerKind::Tooltip: a.order = gui::Order::Foreground; break;
    default: a.order = gui::Order::Middle; break;
  }
  return a;
}

gui::EdgePanel Container::edge(std::string_view name, gui::PanelSide side) const {
  gui::EdgePanel p = gui::EdgePanel::on(side, WidgetId::named(name));
  const bool tiled = kind == ContainerKind::Panel || kind == ContainerKind::Rail || kind == ContainerKind::Toolbar;
  p.show_separator = !(compact && tiled);
  return p;
}

// ---- frames shown ----

gui::Insets frame_insets(const FrameLook& look) {
  const float w = frame_detail::stroke_width_of(look.stroke_width);
  const auto side = [w](std::int8_t outer, std::int8_t inner) {
    return static_cast<float>(outer) + w + static_cast<float>(inner);
  };
  return {side(look.outer.left, look.inner.left), side(look.outer.right, look.inner.right),
          side(look.outer.top, look.inner.top), side(look.outer.bottom, look.inner.bottom)};
}

Response show_frame_with(Region& ui, WidgetId id, const FrameLook& look, const std::function<void(Region&)>& add) {
  const gui::Insets in = frame_insets(look);
  const Rect avail = ui.available();
  const Rect room = frame_detail::inset_by(avail, in);
  const frame_detail::FrameSlots slots(ui.painter());
  Rect used;
  {
    auto inner = ui.child_at(room, ui.layout(), "zorl_frame:" + id.hex());
    surface::surface_scope(*inner, id, [&](Region& on) {
      if (add) add(on);
    });
    used = inner->used_rect();
  }
  const Rect content{room.min, {std::max(used.max.x, room.min.x), std::max(used.max.y, room.min.y)}};
  slots.fill(ui.painter(), content, look);
  const Rect whole = ui.place({content.width() + in.left + in.right, content.height() + in.top + in.bottom});
  return frame_detail::frame_response(ui, id, whole);
}

Response show_edge_with(Region& ui, WidgetId id, const gui::EdgePanel& panel, const FrameLook& look,
                        const std::function<void(Region&)>& add) {
  const gui::Insets in = frame_insets(look);
  // A compact frame reaches past its strip to share its neighbour's border line; on the
  // inner side that neighbour is shown later and would paint over it.
  gui::EdgePanel sized = panel;
  const auto reach = [](std::int8_t outer) { return std::max(-static_cast<float>(outer), 0.0f); };
  switch (panel.side) {
    case gui::PanelSide::Left: sized.inner_reach = reach(look.outer.right); break;
    case gui::PanelSide::Right: sized.inner_reach = reach(look.outer.left); break;
    case gui::PanelSide::Top: sized.inner_reach = reach(look.outer.bottom); break;
    case gui::PanelSide::Bottom: sized.inner_reach = reach(look.outer.top); break;
  }
  const gui::PanelShown shown = gui::show_edge_panel(
      ui, sized, in,
      [&](const gui::Painter& painter, const Rect& strip) { paint_frame(painter, frame_detail::inset_by(strip, in), look); },
      [&](Region& inner) {
        surface::surface_scope(inner, id, [&](Region& on) {
          if (add) add(on);
        });
      }, frame_detail::frame_shapes);
  return frame_detail::frame_response(ui, id, shown.rect);
}

Response show_central_with(Region& ui, WidgetId id, const FrameLook& look, const std::function<void(Region&)>& add) {
  const gui::Insets in = frame_insets(look);
  const Rect rect = gui::show_central_panel(
      ui, id, in,
      [&](const gui::Painter& painter, const Rect& rest) { paint_frame(painter, frame_detail::inset_by(rest, in), look); },
      [&](Region& inner) {
        surface::surface_scope(inner, id, [&](Region& on) {
          if (add) add(on);
        });
      }, frame_detail::frame_shapes);
  return frame_detail::frame_response(ui, id, rect);
}

// ---- combo boxes and accessibility ----

ShownCombo show_combo(const gui::Combo& combo, Region& ui, const std::function<void(gui::ComboList&)>& content) {
  bool shown = false;
  const gui::ComboOutput out = gui::combo(ui, combo, [&](gui::ComboList& list) {
    shown = true;
    list.region().style_mut().visuals.widgets.noninteractive.bg_stroke = separator_stroke(Tokens::get());
    if (content) content(list);
  });
  return {out.response, shown || out.list_shown};
}

void describe_for_accessibility(gui::Context& ctx, const Response& response, std::string_view text) {
  gui::AccessNode* node = ctx.access_node(response.id);
  if (node == nullptr) return;
  if (node->description.empty()) node->description = std::string(text);
  if (node->role != gui::Role::Label && node->label.empty()) node->label = std::string(text);
}

// ---- backing tooltips ----

std::function<void(Region&)> tip_body(std::string_view text) {
  return [owned = std::string(text)](Region& ui) {
    const gui::Style& style = ui.style();
    const float width = std::min(style.spacing.tooltip_width, std::max(ui.available().width(), 0.0f));
    auto galley = gui::layout(ui.ctx(), owned, {style.font(gui::TextStyle::Body), width});
    const Rect at = ui.place(galley->size());
    const gui::Visuals& v = style.visuals;
    ui.painter().text(at.min, galley, v.override_text_color.value_or(v.widgets.noninteractive.fg_stroke.color));
  };
}

void show_backing_tooltip(Region& region, const Response& response, bool open,
                          const std::function<void(Region&)>& content) {
  if (!open) return;
  gui::Context& ctx = region.ctx();
  const FrameLook look = Container::tooltip_frame(ctx);
  const gui::Insets in = frame_insets(look);
  const float width = region.style().spacing.tooltip_width;
  gui::show_tooltip(region, response, [&](Region& area) {
    const frame_detail::FrameSlots slots(area.painter());
    const gui::Vec2 origin = area.cursor();
    const Rect room{{origin.x + in.left, origin.y + in.top},
                    {origin.x + in.left + width, std::max(ctx.screen_rect().max.y, origin.y + in.top)}};
    Rect used;
    {
      auto inner = area.child_at(room, gui::Layout::down(), "zorl_tooltip_inner");
      inner->style_mut().interaction.selectable_labels = false;
      if (content) content(*inner);
      used = inner->used_rect();
    }
    const Rect body{room.min, {std::max(used.max.x, room.min.x), std::max(used.max.y, room.min.y)}};
    slots.fill(area.painter(), body, look);
    area.place({body.width() + in.left + in.right, body.height() + in.top + in.bottom});
  });
}

Response backing_on_hover_ui(Region& region, const Response& response, const std::function<void(Region&)>& content) {
  const bool open = response.enabled && gui::tooltip_due(region, response);
  show_backing_tooltip(region, response, open, content);
  return response;
}

Response backing_on_hover_text(Region& region, const Response& response, std::string_view text) {
  describe_for_accessibility(region.ctx(), response, text);
  if (text.empty()) return response;
  return backing_on_hover_ui(region, response, tip_body(text));
}

Response backing_on_disabled_hover_text(Region& region, const Response& response, std::string_view text) {
  if (text.empty()) return response;
  const bool open = !response.enabled && gui::tooltip_due(region, response);
  show_backing_tooltip(region, response, open, tip_body(text));
  return response;
}

bool is_open(const gui::Context& ctx, WidgetId popup) { return gui::is_popup_open(ctx, popup); }

void close(gui::Context& ctx, WidgetId popup) { gui::close_popup(ctx, popup); }

gui::Vec2 popover_position(const Rect& anchor, gui::Vec2 size, const Rect& screen, float gap) {
  gui::Vec2 at{anchor.min.x, anchor.max.y + gap};
  const float above = anchor.min.y - gap - size.y;
  if (at.y + size.y > screen.max.y && above >= screen.min.y) at.y = above;
  if (at.x + size.x > screen.max.x) at.x = std::max(screen.max.x - size.x, screen.min.x);
  return at;
}

std::optional<Response> BackingPopup::show(Region& ui, const std::function<void(Region&)>& content) {
  gui::Context& ctx = ui.ctx();
  if (toggle) {
    if (gui::is_popup_open(ctx, id)) {
      gui::close_popup(ctx, id);
    } else {
      gui::open_popup(ctx, id);
    }
  }
  if (!gui::is_popup_open(ctx, id)) return std::nullopt;

  const Tokens t = Tokens::get();
  const float stroke = frame_detail::stroke_width_of(frame.stroke_width);
  const float pad_x = frame_detail::inner_h(frame.inner) + 2.0f * stroke;
  // Without a width the content may take a popover's usual width and no more, so
  // controls that fill what they are given do not run to the screen's edge.
  const float inner_width = std::max(width.value_or(m::popover_width(t) - pad_x), 0.0f);

  const auto last = gui::area_last_rect(ctx, id);
  const gui::Vec2 position = popover_position(anchor, last ? gui::size_of(*last) : gui::Vec2{0, 0}, ctx.screen_rect(), gap);

  Response inner_response;
  inner_response.id = id;
  inner_response.enabled = ui.enabled();
  Rect outer;
  gui::show_area(ctx, {id, position, {0, 0}, gui::Order::Foreground, true, std::nullopt}, [&](Region& area) {
    const frame_detail::FrameSlots slots(area.painter());
    const gui::Vec2 inner_min{position.x + stroke + static_cast<float>(frame.inner.left),
                              position.y + stroke + static_cast<float>(frame.inner.top)};
    const Rect inner_room{inner_min, {inner_min.x + inner_width, std::max(ctx.screen_rect().max.y, inner_min.y)}};
    Rect used;
    {
      auto inner = area.child_at(inner_room, gui::Layout::down(), "zorl_popover_inner");
      // The area starts a region tree of its own; a popup left open while its opener
      // turned disabled must not take edits either.
      if (!ui.enabled()) inner->disable();
      inner->style_mut().visuals.widgets.noninteractive.bg_stroke = separator_stroke(t);
      surface::surface_scope(*inner, id, [&](Region& on_surface) {
        if (menu_style) {
          content(on_surface);
        } else {
          layout::scope_inner(on_surface, [&](Region& scoped) { content(scoped); });
        }
      });
      used = inner->used_rect();
    }
    const float content_w = width ? inner_width : std::max(used.max.x - inner_min.x, 0.0f);
    const float content_h = std::max(used.max.y - inner_min.y, 0.0f);
    inner_response.rect = gui::rect_from_size(inner_min, {content_w, content_h});
    outer = gui::expanded(slots.fill(area.painter(), inner_response.rect, frame), stroke);
    area.place(gui::size_of(outer));
  });
  registry::publish_rect("kit:popup", inner_response.rect);

  const auto pointer = ctx.pointer_pos();
  inner_response.contains_pointer = pointer && gui::contains(outer, *pointer);
  inner_response.hovered = inner_response.contains_pointer && ctx.hovered_layer() == gui::LayerId{gui::Order::Foreground, id};

  // A popover closes on a press anywhere but on it and its opener; a menu as well, and
  // on a click released inside it, after its rows have seen that click. The opener's own
  // click toggles either above. An Escape the content left closes both, as the layer's
  // popups do.
  bool pressed = false;
  for (const gui::InputEvent& e : ctx.events()) {
    gui::Vec2 at;
    if (frame_detail::is_press(e, &at) && !gui::contains(anchor, at) && !gui::contains(outer, at)) pressed = true;
    if (closing == Closing::OnAnyClick && frame_detail::is_release(e, &at) && gui::contains(outer, at)) pressed = true;
  }
  const bool escape = ctx.layer_live({gui::Order::Foreground, id}) && !ctx.take(frame_detail::is_plain_escape).empty();
  if (pressed || escape) gui::close_popup(ctx, id);
  return inner_response;
}

}  // namespace zorl::ui::container
