/*
 * Draws each icon by arithmetic on the rectangle it is given: the rectangle is usually inset,
 * measured as a `Box`, and turned into points at fractions of its width and height. The area icons
 * share `blob` for their rim, and `chord` or `hatch` to keep inner lines within a round region.
 * The underlay icons start with `underlay_area`, which adds the faint rim before their own lines.
 * Stroke widths, dash lengths and some margins are fixed in points, so they do not grow with the
 * icon. Since y runs down, adding to y moves a point lower.
 */
#include "ui/painters.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "zorl/core/numeric.hpp"

namespace tavelo::ui::kit::look {

namespace gui = zorl::gui;
using gui::Painter;
using gui::Rect;
using gui::Vec2;

namespace {

// Everything is single precision, as the painter's points are: sin and cos of floats.
constexpr float pi = std::numbers::pi_v<float>;
constexpr float two_pi = 2.0f * pi;
constexpr float degree = pi / 180.0f;
// One over the square root of two: the x and y share of a unit step at 45 degrees.
constexpr float diagonal = 0.70711f;
// A row of dashes or diamonds grows with the icon's width; a rectangle wider than any
// screen must not keep the frame in a loop whose step no longer moves the float.
constexpr int max_marks = 1000;
// The hatch lines of the fills are five and three; the cap only stops a degenerate step.
constexpr int max_lines = 64;

// The inner rectangle's measures, as the icons name them.
struct Box {
  float left, top, right, bottom, w, h, cx, cy;
};
Box box_of(const Rect& r) {
  return {r.min.x, r.min.y, r.max.x, r.max.y, r.max.x - r.min.x, r.max.y - r.min.y, (r.min.x + r.max.x) / 2.0f,
          (r.min.y + r.max.y) / 2.0f};
}

gui::Stroke stroke(float width, Color color) { return {width, color}; }

void closed_path(Painter& p, std::vector<Vec2> points, gui::Stroke s) {
  p.add(gui::shape::Path{std::move(points), true, {}, s});
}

// Consecutive segments of a wave across the box, for the running and bean stitches.
template <std::size_t N>
std::array<Vec2, N + 1> wave(const Box& b, float amplitude) {
  // N segments need N + 1 points. They span one full sine period, so the first and last both lie
  // at mid height; `amplitude` is a share of the box's height.
  std::array<Vec2, N + 1> points{};
  const auto n = static_cast<float>(N);
  for (std::size_t i = 0; i <= N; ++i) {
    const auto fi = static_cast<float>(i);
    points[i] = {b.left + fi / n * b.w, b.cy + std::sin(two_pi * fi / n) * amplitude * b.h};
  }
  return points;
}

// Parallel chords of the fill's circle of radius h, `step` apart; `line` draws one from
// its offset and half length.
template <typename Line>
void hatch(float h, float step, Line line) {
  int n = 0;
  // Starts half a step inside the circle's edge. With a box 22 wide, `style_satin_fill` passes h
  // 9.68 and step 4, giving offsets −7.68, −3.68, 0.32, 4.32 and 8.32: five lines. `underlay_fill`
  // passes a step of about 6.29 and gets three.
  for (float o = step / 2.0f - h; o < h && n < max_lines; o += step, ++n) {
    // The factor 0.96 ends each line a little short of the circle, and fmax keeps a rounding error
    // from putting a negative number under the root.
    line(o, 0.96f * std::sqrt(std::fmax(h * h - o * o, 0.0f)));
  }
}

}  // namespace

Color scaled(Color tint, float f) {
  const auto channel = [f](std::uint8_t c) {
    // Alpha is scaled with the colour channels because the tint is premultiplied; scaling only one
    // of them would change the hue or the brightness instead of fading. A channel of 255 at 0.45
    // gives 115.25, cut to 115.
    return zorl::core::saturate_cast<std::uint8_t>(static_cast<float>(c) * f + 0.5f);
  };
  return {channel(tint.r), channel(tint.g), channel(tint.b), channel(tint.a)};
}

Rect inset(const Rect& rect, float k) {
  // For a 24 by 24 rectangle and k 0.16, d is 3.84 and a square of 16.32 remains.
  const float d = k * (rect.max.x - rect.min.x);
  return {{rect.min.x + d, rect.min.y + d}, {rect.max.x - d, rect.max.y - d}};
}

Rect scaled_about_centre(const Rect& rect, float s) {
  const Box b = box_of(rect);
  const float hw = b.w * 0.5f * s;
  const float hh = b.h * 0.5f * s;
  return {{b.cx - hw, b.cy - hh}, {b.cx + hw, b.cy + hh}};
}

std::array<Vec2, 24> blob(const Rect& rect) {
  // The angles' sines, cosines and radius factors are the same for every blob: most area
  // icons draw two or three blobs a frame, and the trigonometry was a tenth of it.
  struct Spoke {
    float factor, cos, sin;
  };
  // Filled once, on the first call, and only read afterwards; the language makes concurrent first
  // callers wait. Only the centre and the radius depend on the rectangle.
  static const std::array<Spoke, 24> spokes = [] {
    std::array<Spoke, 24> out{};
    for (int i = 0; i < 24; ++i) {
      const float theta = two_pi * static_cast<float>(i) / 24.0f;
      // The factor swings between 0.76 and 1.00 three times per turn, which gives three soft
      // bulges and keeps each point within half the width of the centre.
      out[static_cast<std::size_t>(i)] = {0.88f + 0.12f * std::sin(3.0f * theta + 0.6f), std::cos(theta),
                                          std::sin(theta)};
    }
    return out;
  }();
  const Box b = box_of(rect);
  std::array<Vec2, 24> points{};
  for (std::size_t i = 0; i < 24; ++i) {
    const float r = b.w / 2.0f * spokes[i].factor;
    points[i] = {b.cx + r * spokes[i].cos, b.cy + r * spokes[i].sin};
  }
  return points;
}

gui::shape::Path outline(const Rect& rect, Color tint) {
  const auto points = blob(rect);
  return {std::vector<Vec2>(points.begin(), points.end()), true, {}, stroke(1.1f, scaled(tint, 0.75f))};
}

float chord(const Rect& rect, float y) {
  const Box b = box_of(rect);
  // A rectangle without height gives NaN here, which fmax turns into no width at all.
  const float t = std::clamp((y - b.cy) / (b.h / 2.0f), -1.0f, 1.0f);
  // The largest half width is 0.44 of the width, at mid height. In a 20 by 20 rectangle, 6 points
  // below the centre, t is 0.6, the root is 0.8 and the result is 7.04. Beyond the top or bottom
  // the clamp makes t ±1, so the result is 0.
  return std::sqrt(std::fmax(1.0f - t * t, 0.0f)) * 0.44f * b.w;
}

UnderlayArea underlay_area(Painter& painter, const Rect& rect, Color tint) {
  const Rect inner = inset(rect, 0.16f);
  const auto points = blob(inner);
  // Painted here, before the area is returned, so that the caller's full-strength lines are added
  // after the faint rim.
  closed_path(painter, {points.begin(), points.end()}, stroke(1.0f, scaled(tint, 0.45f)));
  return {inner, stroke(1.3f, tint)};
}

// ---- stitch styles ----

void stitch_run(Painter& p, const Rect& rect, Color tint) {
  const auto pts = wave<24>(box_of(inset(rect, 0.18f)), 0.32f);
  for (std::size_t i = 0; i < 24; ++i) {
    // Bit 1 of the index is clear for two segments and set for the next two, so the 24 segments
    // make six dashes with equal gaps.
    if ((i & 2u) == 0) p.line_segment(pts[i], pts[i + 1], 1.6f, tint);
  }
}

void style_bean(Painter& p, const Rect& rect, Color tint) {
  const auto pts = wave<18>(box_of(inset(rect, 0.16f)), 0.30f);
  for (std::size_t i = 0; i < 18; ++i) {
    // Two segments are drawn and the third is skipped, which makes six thick dashes with short
    // gaps.
    if (i % 3 != 2) p.line_segment(pts[i], pts[i + 1], 2.6f, tint);
  }
}

void style_zigzag(Painter& p, const Rect& rect, Color tint) {
  const Box b = box_of(inset(rect, 0.16f));
  std::vector<Vec2> pts;
  for (int i = 0; i <= 7; ++i) {
    // Even points lie below the centre and odd ones above it, so the eight points form seven
    // slanted legs that start at the lower left.
    const float y = i % 2 == 0 ? b.cy + 0.22f * b.h : b.cy - 0.22f * b.h;
    pts.push_back({b.left + static_cast<float>(i) * b.w / 7.0f, y});
  }
  p.line(std::move(pts), stroke(1.4f, tint));
}

void stitch_satin(Painter& p, const Rect& rect, Color tint) {
  const Box b = box_of(inset(rect, 0.18f));
  const float x_left = b.left + 0.22f * b.w;
  const float x_right = b.right - 0.22f * b.w;
  std::array<Vec2, 10> pts{};
  for (int k = 0; k <= 9; ++k) {
    const auto fk = static_cast<float>(k);
    // The sway runs from 0 to 180 degrees over the ten points: none at either end, most in the
    // middle, to the right. The 0.22 margin at the sides leaves room for its 0.18, so the points
    // stay inside the box.
    const float x = (k % 2 == 0 ? x_left : x_right) + 0.18f * b.w * std::sin(20.0f * fk * degree);
    pts[static_cast<std::size_t>(k)] = {x, b.bottom - fk * b.h / 9.0f};
  }
  for (std::size_t k = 0; k < 9; ++k) p.line_segment(pts[k], pts[k + 1], 1.6f, tint);
}

void stitch_fill(Painter& p, const Rect& rect, Color tint) {
  const Box b = box_of(inset(rect, 0.18f));
  std::vector<Vec2> ring;
  ring.reserve(20);
  for (int i = 0; i < 20; ++i) {
    const float theta = two_pi * static_cast<float>(i) / 20.0f;
    // This ring has its own shape, not `blob`: 20 points, no phase shift, and a radius between
    // 0.72 and 1.00 of half the width.
    const float r = b.w / 2.0f * (0.86f + 0.14f * std::sin(3.0f * theta));
    ring.push_back({b.cx + r * std::cos(theta), b.cy + r * std::sin(theta)});
  }
  closed_path(p, std::move(ring), stroke(1.3f, tint));
  for (int k = 0; k < 5; ++k) {
    // The rows lie evenly about the centre: the first at 0.136 of the height, the third at 0.5,
    // the fifth at 0.864.
    const float y = b.top + (static_cast<float>(k) + 0.75f) * b.h / 5.5f;
    // The ellipse that limits the rows is taller than the box (0.55 of its height each way), so
    // the first and last rows still get about 0.32 of the width on each side.
    const float t = (y - b.cy) / (0.55f * b.h);
    const float half = std::sqrt(std::fmax(1.0f - t * t, 0.0f)) * 0.43f * b.w;
    const float end = b.cx + half;
    // Odd rows start 2 points further right, so their gaps do not line up with those of the rows
    // beside them.
    float x = b.cx - half + (k % 2 == 1 ? 2.0f : 0.0f);
    // Dashes are 3 points long with gaps of 1.5. One starts only when more than 2.5 points are
    // left, and the last is cut at the row's end.
    for (int n = 0; x + 2.5f < end && n < max_marks; ++n, x += 4.5f) {
      p.line_segment({x, y}, {std::fmin(x + 3.0f, end), y}, 1.2f, tint);
    }
  }
}

void style_satin_fill(Painter& p, const Rect& rect, Color tint) {
  const Rect inner = inset(rect, 0.16f);
  const Box b = box_of(inner);
  p.add(outline(inner, tint));
  hatch(0.44f * b.w, b.w / 5.5f, [&](float o, float half) {
    // Each line's middle moves along the diagonal that runs down to the right, while the line
    // itself runs up to the right, at a right angle to it.
    const Vec2 c{b.cx + o * diagonal, b.cy + o * diagonal};
    const Vec2 along{half * diagonal, -half * diagonal};
    p.line_segment({c.x - along.x, c.y - along.y}, {c.x + along.x, c.y + along.y}, 1.2f, tint);
  });
}

void style_contour(Painter& p, const Rect& rect, Color tint) {
  const Rect inner = inset(rect, 0.16f);
  // The same blob at three sizes about one centre, so the rings are nested and keep the same
  // bulges.
  for (const float s : {1.0f, 0.68f, 0.36f}) {
    const auto pts = blob(scaled_about_centre(inner, s));
    closed_path(p, {pts.begin(), pts.end()}, stroke(1.2f, tint));
  }
}

void style_guided(Painter& p, const Rect& rect, Color tint) {
  const Rect inner = inset(rect, 0.16f);
  const Box b = box_of(inner);
  p.add(outline(inner, tint));
  for (const float k : {-1.5f, -0.5f, 0.5f, 1.5f}) {
    // The four curves sit at −0.285, −0.095, 0.095 and 0.285 of the height from the centre.
    const float d = k * 0.19f * b.h;
    std::vector<Vec2> pts;
    for (int i = 0; i <= 12; ++i) {
      const auto fi = static_cast<float>(i);
      const float x = b.left + (0.08f + 0.84f * fi / 12.0f) * b.w;
      // The sine is zero or negative here, so each curve rises in the middle, by 0.16 of the
      // height, and returns to its own level at the ends.
      const float y = b.cy + d + std::sin(-pi * fi / 12.0f) * 0.16f * b.h;
      // Trims the curve to the ellipse. On the lowest curve the first point is 0.42 of the width
      // from the centre, where the ellipse reaches only 0.36, so it is dropped.
      if (chord(inner, y) > std::fabs(x - b.cx)) pts.push_back({x, y});
    }
    // A single point strokes nothing.
    if (pts.size() >= 2) p.line(std::move(pts), stroke(1.2f, tint));
  }
}

void style_motif(Painter& p, const Rect& rect, Color tint) {
  const Rect inner = inset(rect, 0.16f);
  const Box b = box_of(inner);
  p.add(outline(inner, tint));
  for (const float y : {b.top + 0.28f * b.h, b.cy, b.top + 0.72f * b.h}) {
    const float m = chord(inner, y);
    const float end = b.cx + m;
    // The row starts 2 points inside the ellipse. Diamonds are 4 wide and 1 apart, and one is
    // drawn only if it fits whole: an inner width of 20 gives a half width of 8.8 in the middle
    // row, and diamonds start at −6.8, −1.8 and 3.2 from the centre.
    float x = b.cx - m + 2.0f;
    for (int n = 0; x + 4.0f < end && n < max_marks; ++n, x += 5.0f) {
      closed_path(p, {{x, y}, {x + 2.0f, y - 2.0f}, {x + 4.0f, y}, {x + 2.0f, y + 2.0f}}, stroke(1.0f, tint));
    }
  }
}

void style_stipple(Painter& p, const Rect& rect, Color tint) {
  const Rect inner = inset(rect, 0.16f);
  const Box b = box_of(inner);
  p.add(outline(inner, tint));
  std::vector<Vec2> pts;
  pts.reserve(61);
  for (int i = 0; i <= 60; ++i) {
    const float theta = static_cast<float>(i) / 60.0f * two_pi * 1.5f;
    // The radius stays between 0.03 and 0.3 of the width, inside the blob, whose smallest radius
    // is 0.38 of it. The unequal factors on the angle make the line wander instead of tracing a
    // circle.
    const float r = 0.3f * b.w * (0.55f + 0.45f * std::sin(2.3f * theta));
    pts.push_back({b.cx + r * std::cos(1.7f * theta), b.cy + r * std::sin(2.1f * theta)});
  }
  p.line(std::move(pts), stroke(1.1f, tint));
}

void style_applique(Painter& p, const Rect& rect, Color tint) {
  const Rect r = scaled_about_centre(inset(rect, 0.16f), 0.92f);
  const auto radius = gui::CornerRadii::same(4.0f);
  // The faint fill goes in first, then the border, then the dashes, so the fill does not cover the
  // lines.
  p.rect_filled(r, radius, scaled(tint, 0.22f));
  p.rect_stroke(r, radius, stroke(2.2f, tint), gui::StrokeKind::Middle);
  const Rect q{{r.min.x + 3.5f, r.min.y + 3.5f}, {r.max.x - 3.5f, r.max.y - 3.5f}};
  // The first corner is repeated at the end so that the dashes also run up the left side.
  p.dashed({q.min, {q.max.x, q.min.y}, q.max, {q.min.x, q.max.y}, q.min}, stroke(1.0f, tint), 2.0f, 2.0f);
}

// ---- underlay kinds ----

void underlay_center(Painter& p, const Rect& rect, Color tint) {
  const UnderlayArea a = underlay_area(p, rect, tint);
  const Box b = box_of(a.inner);
  p.dashed({{b.cx, b.top + 3.0f}, {b.cx, b.bottom - 3.0f}}, a.stroke, 2.5f, 2.0f);
}

void underlay_edge(Painter& p, const Rect& rect, Color tint) {
  const UnderlayArea a = underlay_area(p, rect, tint);
  const auto ring = blob(scaled_about_centre(a.inner, 0.72f));
  std::vector<Vec2> pts(ring.begin(), ring.end());
  // Repeats the first point to close the ring; without it no dashes would join the last point to
  // the first.
  pts.push_back(ring.front());
  p.dashed(std::move(pts), a.stroke, 2.5f, 2.0f);
}

void underlay_zigzag(Painter& p, const Rect& rect, Color tint) {
  const UnderlayArea a = underlay_area(p, rect, tint);
  const Box b = box_of(a.inner);
  std::vector<Vec2> pts;
  for (int i = 0; i <= 6; ++i) {
    // Seven evenly spaced heights, keeping 3 points clear at the top and bottom.
    const float y = b.top + 3.0f + static_cast<float>(i) * (b.h - 6.0f) / 6.0f;
    // Only 0.7 of the half width is used, so the turning points stay away from the rim and follow
    // its narrowing towards the ends.
    const float c = 0.7f * chord(a.inner, y);
    pts.push_back({i % 2 == 0 ? b.cx - c : b.cx + c, y});
  }
  p.line(std::move(pts), a.stroke);
}

void underlay_fill(Painter& p, const Rect& rect, Color tint) {
  const UnderlayArea a = underlay_area(p, rect, tint);
  const Box b = box_of(a.inner);
  hatch(0.44f * b.w, b.w / 3.5f, [&](float d, float half) {
    const float x = b.cx - d;
    p.line_segment({x, b.cy - half}, {x, b.cy + half}, a.stroke.width, a.stroke.color);
  });
}

// ---- tools ----

void tool_width(Painter& p, const Rect& rect, Color tint) {
  const Box b = box_of(inset(rect, 0.18f));
  std::array<Vec2, 17> top{};
  std::array<Vec2, 17> bottom{};
  for (int i = 0; i <= 16; ++i) {
    const float t = static_cast<float>(i) / 16.0f;
    const float x = b.left + t * b.w;
    const float yc = b.cy + std::sin(two_pi * t) * 0.08f * b.h;
    // The half width grows from 0.06 of the height at both ends to 0.28 in the middle.
    const float w = (0.22f * std::sin(pi * t) + 0.06f) * b.h;
    top[static_cast<std::size_t>(i)] = {x, yc - w};
    bottom[static_cast<std::size_t>(i)] = {x, yc + w};
  }
  std::vector<Vec2> band(top.begin(), top.end());
  // The lower edge is added backwards, so the outline goes right along the top and back left along
  // the bottom without crossing itself.
  band.insert(band.end(), bottom.rbegin(), bottom.rend());
  closed_path(p, std::move(band), stroke(1.3f, tint));
  // Index 8 of 0 … 16 is the middle, where the band is widest; the line and the two dots mark its
  // width there.
  p.line_segment(top[8], bottom[8], 1.0f, scaled(tint, 0.6f));
  p.circle_filled(top[8], 2.2f, tint);
  p.circle_filled(bottom[8], 2.2f, tint);
}

void tool_direction(Painter& p, const Rect& rect, Color tint) {
  const Box b = box_of(inset(rect, 0.2f));
  // With this factor both `d` and `n` are as long as the box is wide, so the numbers below are
  // shares of that width: the arrow spans all of it, and the side lines are 0.6 of it long and lie
  // 0.26 to either side.
  const float k = diagonal * b.w;
  const Vec2 d{k, -k};  // up and to the right
  const Vec2 n{k, k};
  for (const float side : {-1.0f, 1.0f}) {
    const Vec2 c{b.cx + side * 0.26f * n.x, b.cy + side * 0.26f * n.y};
    p.line_segment({c.x - 0.3f * d.x, c.y - 0.3f * d.y}, {c.x + 0.3f * d.x, c.y + 0.3f * d.y}, 1.2f, scaled(tint, 0.7f));
  }
  const Vec2 tail{b.cx - 0.5f * d.x, b.cy - 0.5f * d.y};
  const Vec2 tip{b.cx + 0.5f * d.x, b.cy + 0.5f * d.y};
  p.line_segment(tail, tip, 1.6f, tint);
  // The arrow's head is a filled diamond centred on the tip, reaching 3.6 points each way at any
  // icon size.
  p.add(gui::shape::Path{
      {{tip.x, tip.y - 3.6f}, {tip.x + 3.6f, tip.y}, {tip.x, tip.y + 3.6f}, {tip.x - 3.6f, tip.y}}, true, tint, {}});
  p.circle_filled(tail, 1.6f, tint);
}

void mark(Painter& p, const Rect& rect, Color tint) {
  const Box b = box_of(rect);
  // The shorter side sets the scale for both axes, so the mark keeps its shape in a rectangle that
  // is not square. The bars span 0.70 by 0.68 of it, so no inset is needed.
  const float s = std::fmin(b.w, b.h);
  // The corner radius is a whole number of points: a side of 64 gives 1.92, rounded to 2; a side
  // of 16 gives 0.48, rounded to 0.
  const auto k = static_cast<float>(zorl::core::saturate_round<std::uint8_t>(s * 0.03f));
  struct Bar {
    float x0, x1, y0, y1;
  };
  static constexpr std::array<Bar, 7> bars{{
      {-0.30f, -0.10f, -0.30f, 0.30f},  // left bar
      {-0.35f, -0.05f, -0.34f, -0.26f},
      {-0.35f, -0.05f, 0.26f, 0.34f},
      {0.10f, 0.30f, -0.30f, 0.30f},  // right bar
      {0.05f, 0.35f, -0.34f, -0.26f},
      {0.05f, 0.35f, 0.26f, 0.34f},
      {-0.12f, 0.12f, -0.07f, 0.07f},  // cross bar, square-cornered
  }};
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const Bar& bar = bars[i];
    const Rect r{{b.cx + bar.x0 * s, b.cy + bar.y0 * s}, {b.cx + bar.x1 * s, b.cy + bar.y1 * s}};
    // Only the last bar gets square corners, so the cross bar must stay last in the table.
    p.rect_filled(r, gui::CornerRadii::same(i + 1 < bars.size() ? k : 0.0f), tint);
  }
}

}  // namespace tavelo::ui::kit::look
