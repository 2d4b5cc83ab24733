/*
 * Strokes two-tone relief frames and secondary lines through a Painter. A frame is two nested
 * rings; each ring is a path of four corner arcs, read from a table of cosines and sines, and each
 * piece of the path takes one of two colours by the side of the ring it lies on. The button and
 * input entry points of Tokens pick the radius and the raised or sunken state from the widget,
 * then end in the Bevel::paint that takes CornerRadii. Secondary lines use no rings and come out
 * as one segment or as a row of evenly spaced dots.
 */
#include "zorl/theme/bevel.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace zorl::theme {
namespace {

bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Corner arcs get about one segment per pixel of radius: smooth at control sizes and
// bounded for any radius a theme can give (at most 32).
int arc_segments(float radius) { return std::clamp(static_cast<int>(std::ceil(radius)), 2, 16); }

// The cosines and sines of a quarter arc from `quadrant` * 90 degrees in n steps, for
// every n arc_segments gives: computed once, with the very expressions a direct
// computation would use, since every control's frame needs them every frame.
struct QuarterArc {
  // Seventeen entries because 16 segments have 17 end points. A shorter arc uses only the front: 4
  // segments fill entries 0 to 4 and the rest stay zero.
  std::array<float, 17> cos{};
  std::array<float, 17> sin{};
};

// There is no range check: n must be 2 to 16, as arc_segments gives, and quadrant 0 to 3. The
// result refers into a static table, so it stays valid after the call.
const QuarterArc& quarter_arc(int n, int quadrant) {
  // Filled on the first call; C++ runs the initialiser once even if several threads arrive
  // together. Rows 0 and 1 stay zero and exist only so that n can be the index itself.
  static const auto tables = [] {
    std::array<std::array<QuarterArc, 4>, 17> t{};
    for (int segments = 2; segments <= 16; ++segments) {
      for (int q = 0; q < 4; ++q) {
        for (int i = 0; i <= segments; ++i) {
          // For q = 1, 2 segments and i = 1 this is 90 + 45 = 135 degrees, which with y down
          // points to the lower left.
          const double a = (static_cast<double>(90 * q) + 90.0 * i / segments) * std::numbers::pi / 180.0;
          t[static_cast<std::size_t>(segments)][static_cast<std::size_t>(q)].cos[static_cast<std::size_t>(i)] =
              static_cast<float>(std::cos(a));
          t[static_cast<std::size_t>(segments)][static_cast<std::size_t>(q)].sin[static_cast<std::size_t>(i)] =
              static_cast<float>(std::sin(a));
        }
      }
    }
    return t;
  }();
  return tables[static_cast<std::size_t>(n)][static_cast<std::size_t>(quadrant)];
}

// A corner arc from `quadrant` * 90 degrees (0 east, 1 south, 2 west, 3 north; y down).
void add_arc(std::vector<Vec2>& out, Vec2 centre, float radius, int quadrant) {
  // Written as a negation so that NaN also lands here and never reaches the integer cast in
  // arc_segments. A square corner is then a single point.
  if (!(radius > 0)) {
    out.push_back(centre);
    return;
  }
  const int n = arc_segments(radius);
  const QuarterArc& arc = quarter_arc(n, quadrant);
  // Both ends of the arc are emitted, so a radius of 4 gives 4 segments and 5 points.
  for (std::size_t i = 0; i <= static_cast<std::size_t>(n); ++i) {
    out.push_back({centre.x + radius * arc.cos[i], centre.y + radius * arc.sin[i]});
  }
}

void paint_ring(Painter& painter, const Rect& ring, const CornerRadii& radius, float width, Color top_left,
                Color bottom_right) {
  std::vector<Vec2> path = rounded_rect_path(ring, radius);
  if (path.empty()) return;
  // Repeating the first point closes the ring: the last piece is the left side, from the end of
  // the south-west arc back to the north-west one.
  path.push_back(path.front());
  const float cx = (ring.min.x + ring.max.x) / 2;
  const float cy = (ring.min.y + ring.max.y) / 2;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const Vec2 a = path[i];
    const Vec2 b = path[i + 1];
    // Dividing by the ring's size puts the colour change on the diagonal from bottom left to top
    // right at any proportion. On a 100 by 20 ring the top edge gives 0 - 0.5, so top_left, and
    // the right edge gives 0.5 + 0, so bottom_right. A sum of exactly 0 counts as bottom_right.
    const float mx = ((a.x + b.x) / 2 - cx) / ring.width();
    const float my = ((a.y + b.y) / 2 - cy) / ring.height();
    painter.line_segment(a, b, width, mx + my < 0 ? top_left : bottom_right);
  }
}

// Alpha shrinks with the colour channels, which keeps a premultiplied colour consistent: 200
// becomes 90 in whichever channel it stands.
Color faded(Color c) { return scale_channels(c, 0.45); }

}  // namespace

// The points run clockwise on screen from the west end of the north-west arc. Straight sides are
// not stored; they are the gaps between one arc's last point and the next one's first. The path is
// left open, and the radii are not limited here, so the caller must pass ones that fit the rect.
std::vector<Vec2> rounded_rect_path(const Rect& r, const CornerRadii& radius) {
  std::vector<Vec2> out;
  add_arc(out, {r.min.x + radius.nw, r.min.y + radius.nw}, radius.nw, 2);
  add_arc(out, {r.max.x - radius.ne, r.min.y + radius.ne}, radius.ne, 3);
  add_arc(out, {r.max.x - radius.se, r.max.y - radius.se}, radius.se, 0);
  add_arc(out, {r.min.x + radius.sw, r.max.y - radius.sw}, radius.sw, 1);
  return out;
}

void Bevel::paint(Painter& painter, const Rect& rect, std::uint8_t radius, bool sunken, bool enabled) const {
  paint(painter, rect, CornerRadii::same(radius), sunken, enabled);
}

void Bevel::paint(Painter& painter, const Rect& rect, const CornerRadii& radius, bool sunken, bool enabled) const {
  if (!finite(rect.min) || !finite(rect.max)) return;
  if (!(width > 0) || !std::isfinite(width)) return;
  // Two rings on both sides take up 4 * width, so a rect 8 high with width 2 gets no bevel. The
  // test also turns away empty and inverted rects, whose size is not above zero.
  if (4 * width >= std::fmin(rect.width(), rect.height())) return;
  struct RingColors {
    Color top_left, bottom_right;
  };
  // Sunken swaps the bright and dark sides, so that a raised frame looks lit from the top left and
  // a pressed one does not.
  RingColors outer = sunken ? RingColors{shadow, highlight} : RingColors{highlight, dark_shadow};
  RingColors inner = sunken ? RingColors{dark_shadow, light} : RingColors{light, shadow};
  if (!enabled) {
    outer = {faded(outer.top_left), faded(outer.bottom_right)};
    inner = {faded(inner.top_left), faded(inner.bottom_right)};
  }
  for (int k = 0; k < 2; ++k) {
    // With width 1 the paths lie 0.5 and 1.5 in, so strokes centred on them cover 0 to 1 and 1 to
    // 2 without gap or overlap.
    const float inset = (static_cast<float>(k) + 0.5f) * width;
    const Rect ring = rect.shrunk(inset);
    const float half = std::fmin(ring.width(), ring.height()) / 2;
    // Taking the inset off the radius keeps both rings' corners on the same centre: radius 4 at
    // width 1 gives 3.5 and then 2.5. The clamp keeps a square corner at 0 instead of below it,
    // and the upper bound stops neighbouring arcs from crossing.
    auto corner = [&](float r) { return std::clamp(r - inset, 0.0f, half); };
    // The braces go nw, ne, sw, se, not in the clockwise order in which the path visits the
    // corners.
    const CornerRadii radii{corner(radius.nw), corner(radius.ne), corner(radius.sw), corner(radius.se)};
    const RingColors& c = k == 0 ? outer : inner;
    paint_ring(painter, ring, radii, width, c.top_left, c.bottom_right);
  }
}

void Tokens::button_bevel(Painter& painter, const WidgetState& widget, bool pressed) const {
  button_bevel_with_radius(painter, widget, pressed, control_radius);
}

void Tokens::button_bevel_with_radius(Painter& painter, const WidgetState& widget, bool pressed,
                                      std::uint8_t radius) const {
  button_bevel_with_radius(painter, widget, pressed, CornerRadii::same(radius));
}

void Tokens::button_bevel_with_radius(Painter& painter, const WidgetState& widget, bool pressed,
                                      const CornerRadii& radius) const {
  if (!borders.bevel) return;
  // The caller's pressed flag counts even on a disabled widget, while the widget's own held
  // pointer or key counts only when it is enabled, and the key only with focus.
  const bool sunken =
      pressed || (widget.enabled && (widget.pointer_held || (widget.focused && widget.activate_key_held)));
  borders.bevel->paint(painter, widget.rect, radius, sunken, widget.enabled);
}

void Tokens::input_bevel(Painter& painter, const WidgetState& widget) const {
  if (!borders.bevel) return;
  // Inputs have no raised state, and their frame is drawn on a rect shrunk by 1.
  borders.bevel->paint(painter, widget.rect.shrunk(1), control_radius, true, widget.enabled);
}

// The colour passed in is a fallback at width 1; a secondary border in the theme replaces both.
void Tokens::secondary_line(Painter& painter, Vec2 a, Vec2 b, Color color) const {
  float width = 1.0f;
  if (borders.secondary) {
    width = borders.secondary->width;
    color = borders.secondary->color;
  }
  if (borders.secondary_pattern == LinePattern::Solid) {
    painter.line_segment(a, b, width, color);
    return;
  }
  if (!(width > 0) || !finite(a) || !finite(b)) return;
  // Subtracting in double keeps the difference finite even for end points near the limits of
  // float.
  const double dx = static_cast<double>(b.x) - static_cast<double>(a.x);
  const double dy = static_cast<double>(b.y) - static_cast<double>(a.y);
  const double length = std::hypot(dx, dy);
  if (!std::isfinite(length) || !std::isfinite(width)) return;
  // No line gets more than 4097 dots, however long.
  const double spacing = std::fmax(std::fmax(3.0 * static_cast<double>(width), 3.0), length / 4096.0);
  // Spacing is at least 3, so the division is sound even at length 0, which gives one dot. A
  // length of 10 at width 1 gives 4 dots at 0, 3, 6 and 9, so the last may fall short of b. The
  // length / 4096 term also keeps the count well within int.
  const int count = static_cast<int>(std::floor(length / spacing)) + 1;
  for (int i = 0; i < count; ++i) {
    const double t = length > 0 ? i * spacing / length : 0.0;
    painter.circle_filled({static_cast<float>(static_cast<double>(a.x) + dx * t), static_cast<float>(static_cast<double>(a.y) + dy * t)}, width / 2, color);
  }
}

void Tokens::secondary_hline(Painter& painter, Range x, float y, Color color) const {
  secondary_line(painter, {x.min, y}, {x.max, y}, color);
}

void Tokens::secondary_vline(Painter& painter, float x, Range y, Color color) const {
  secondary_line(painter, {x, y.min}, {x, y.max}, color);
}

}  // namespace zorl::theme
