/*
 * Draws small vector figures with the painter: caption buttons, transport symbols, pins, badges
 * and a breadcrumb arrow. Most are given in units of a 16 by 16 grid whose origin is the figure's
 * centre, and Grid converts those coordinates to positions; the badges measure from the edges of a
 * box instead. Callers usually obtain the unit from unit_of and pass it on together with the
 * centre, so a figure keeps its proportions at any size.
 */
#include "zorl/look/glyphs.hpp"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "zorl/core/numeric.hpp"

namespace zorl::look::glyphs {

namespace {

using gui::Vec2;

// A point of the 16 by 16 design grid around `c` at unit `u`.
struct Grid {
  Vec2 c;
  float u;
  // Coordinates run from -8 to 8 with y downwards: with `c` at (100, 50) and `u` 2, the grid point
  // (-5, 3) becomes (90, 56).
  Vec2 at(float x, float y) const { return {c.x + x * u, c.y + y * u}; }
};

// Radii are whole 8-bit values, as the toolkit's rounded rectangles take them.
float radius8(float length) { return static_cast<float>(core::saturate_round<std::uint8_t>(length)); }

void triangle(gui::Painter& p, const Grid& g, Vec2 a, Vec2 b, Vec2 c, Color ink) {
  p.add(gui::shape::Path{{g.at(a.x, a.y), g.at(b.x, b.y), g.at(c.x, c.y)}, true, ink, {}});
}

void segment(gui::Painter& p, const Grid& g, Vec2 a, Vec2 b, gui::Stroke s) {
  p.line_segment(g.at(a.x, a.y), g.at(b.x, b.y), s.width, s.color);
}

}  // namespace

// The shorter side decides, so the grid fits in both directions: a 24 by 32 rectangle gives 1.5.
// If one side is NaN the other is used.
float unit_of(const gui::Rect& rect) {
  const Vec2 size = gui::size_of(rect);
  return (std::isnan(size.y) ? size.x : std::fmin(size.x, size.y)) / 16.0f;
}

// Kind 0 is a bar, 1 a square, and any other value a cross; `restored` matters for kind 1 alone.
// The unit scales positions but not the stroke, whose width the caller must scale.
void paint_glyph_scaled(gui::Painter& p, int kind, bool restored, Vec2 centre, gui::Stroke stroke, float unit) {
  const Grid g{centre, unit};
  switch (kind) {
    case 0:
      segment(p, g, {-5, 0}, {5, 0}, stroke);
      return;
    case 1:
      if (!restored) {
        p.rect_stroke({g.at(-5, -5), g.at(5, 5)}, {}, stroke, gui::StrokeKind::Middle);
        return;
      }
      p.rect_stroke({g.at(-5, -3), g.at(3, 5)}, {}, stroke, gui::StrokeKind::Middle);
      // The rear window is an open line that starts on the front square's top edge and ends on its
      // right edge, so the covered part of its outline is not drawn.
      p.line({g.at(-3, -3), g.at(-3, -5), g.at(5, -5), g.at(5, 3), g.at(3, 3)}, stroke);
      return;
    default:
      segment(p, g, {-5, -5}, {5, 5}, stroke);
      segment(p, g, {5, -5}, {-5, 5}, stroke);
  }
}

void paint_glyph(gui::Painter& p, int kind, bool restored, Vec2 centre, gui::Stroke stroke) {
  paint_glyph_scaled(p, kind, restored, centre, stroke, 1);
}

void transport_glyph_scaled(gui::Painter& p, Vec2 centre, std::string_view name, Color ink, float unit) {
  const Grid g{centre, unit};
  const gui::Stroke bar{1.6f * unit, ink};
  if (name == "back") {
    triangle(p, g, {4, -5}, {-4, 0}, {4, 5}, ink);
  } else if (name == "forward") {
    triangle(p, g, {-4, -5}, {4, 0}, {-4, 5}, ink);
  } else if (name == "play") {
    triangle(p, g, {-4.5f, -7}, {6.5f, 0}, {-4.5f, 7}, ink);
  } else if (name == "first") {
    segment(p, g, {-5, -5}, {-5, 5}, bar);
    triangle(p, g, {5, -5}, {-3, 0}, {5, 5}, ink);
  } else if (name == "pause") {
    const gui::CornerRadii r = gui::CornerRadii::same(radius8(0.5f * unit));
    p.rect_filled({g.at(-4.5f, -6), g.at(-1.5f, 6)}, r, ink);
    p.rect_filled({g.at(1.5f, -6), g.at(4.5f, 6)}, r, ink);
  } else {
    // Reached by "last" and by any name not matched above, so a misspelt name draws this figure
    // rather than nothing.
    triangle(p, g, {-5, -5}, {3, 0}, {-5, 5}, ink);
    segment(p, g, {5, -5}, {5, 5}, bar);
  }
}

void pin_icon_scaled(gui::Painter& p, const gui::Rect& rect, bool pinned, Color ink, float unit) {
  const Grid g{gui::centre_of(rect), unit};
  // Unpinned, the figure is turned by 45° (clockwise on screen, where y runs down).
  const float k = std::numbers::sqrt2_v<float> / 2.0f;
  // The turn is applied in grid units, before scaling: the needle's end (0, 7) lands at about
  // (-4.95, 4.95), to the lower left.
  const auto at = [&](float x, float y) { return pinned ? g.at(x, y) : g.at(x * k - y * k, x * k + y * k); };
  const gui::Stroke s{1.4f * unit, ink};
  p.add(gui::shape::Path{{at(-2.5f, -7), at(2.5f, -7), at(3, -2), at(-3, -2)}, true, pinned ? ink : Color{}, s});
  p.line_segment(at(-5.5f, -2), at(5.5f, -2), s.width, ink);
  p.line_segment(at(0, -2), at(0, 7), s.width, ink);
}

void badge_scaled(gui::Painter& p, const gui::Rect& box, std::string_view name, Color ink, float unit) {
  const float l = box.min.x, t = box.min.y, r = box.max.x, b = box.max.y;
  const float m = (l + r) / 2.0f, v = (t + b) / 2.0f, u = unit;
  if (name == "lock") {
    p.rect_filled({{l + 1.5f * u, v - 0.5f * u}, {r - 1.5f * u, b - 0.5f * u}}, gui::CornerRadii::same(radius8(1.5f * u)), ink);
    const Vec2 hub{m, t + 5 * u};
    const float radius = 3.2f * u;
    std::vector<Vec2> shackle;
    for (int i = 0; i <= 8; ++i) {
      // The angle runs from π to 2π in eight steps. As y points down, the sine's negative values
      // give the upper half circle, from left to right.
      const float a = std::numbers::pi_v<float> * (1.0f + static_cast<float>(i) / 8.0f);
      shackle.push_back({hub.x + radius * std::cos(a), hub.y + radius * std::sin(a)});
    }
    // The right leg continues the arc's line down to the top of the body; the left leg is a
    // separate segment below, because the arc begins at its upper end.
    shackle.push_back({m + radius, v - 0.5f * u});
    const gui::Stroke s{1.3f * u, ink};
    p.line(std::move(shackle), s);
    p.line_segment({m - radius, hub.y}, {m - radius, v - 0.5f * u}, s.width, ink);
  } else if (name == "pin") {
    const Vec2 head{m + 2 * u, t + 4 * u};
    p.circle_filled(head, 3.2f * u, ink);
    p.line_segment(head, {l + 1.5f * u, b - u}, 1.6f * u, ink);
  }
}

void breadcrumb_scaled(gui::Painter& p, Vec2 centre, Color ink, float unit) {
  const Grid g{centre, unit};
  const gui::Stroke s{unit, ink};
  segment(p, g, {-1.5f, -3}, {1.5f, 0}, s);
  segment(p, g, {1.5f, 0}, {-1.5f, 3}, s);
}

// Runs from corner to corner without a margin; the caller insets the rectangle.
void cross(gui::Painter& p, const gui::Rect& rect, gui::Stroke stroke) {
  p.line_segment(rect.min, rect.max, stroke.width, stroke.color);
  p.line_segment({rect.max.x, rect.min.y}, {rect.min.x, rect.max.y}, stroke.width, stroke.color);
}

}  // namespace zorl::look::glyphs
