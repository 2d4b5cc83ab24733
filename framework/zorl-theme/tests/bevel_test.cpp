/*
 * Checks the shapes that bevels and secondary lines paint, by drawing into a painter that stores
 * each call instead of showing it. A bevel is two nested rings of line segments, outer first, and
 * the tests read colours and corners by a segment's place in that order. The button and input
 * functions of `Tokens` are compared with the bevel they should choose for a widget's state.
 * Secondary lines are checked as one solid segment or as a row of dots whose number is limited.
 */
#include "zorl/theme/bevel.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace zorl::theme {
namespace {

// One recorded line, kept with the exact arguments of the call so that tests can compare positions
// without a tolerance where the floats are exact.
struct Segment {
  Vec2 a, b;
  float width;
  Color color;
};

struct Dot {
  Vec2 centre;
  float radius;
  Color color;
};

// Keeps shapes in the order they were painted, which the index-based checks below depend on.
// Segments and dots go into separate lists, so the order between the two kinds is not kept.
class Recorder : public Painter {
 public:
  std::vector<Segment> segments;
  std::vector<Dot> dots;
  void line_segment(Vec2 a, Vec2 b, float width, Color color) override { segments.push_back({a, b, width, color}); }
  void circle_filled(Vec2 c, float r, Color color) override { dots.push_back({c, r, color}); }
  std::size_t shapes() const { return segments.size() + dots.size(); }
};

// Four different colours, so that a swapped pair in a ring cannot go unnoticed.
const Bevel bevel{1, from_rgb(0xffffff), from_rgb(0xdddddd), from_rgb(0x808080), from_rgb(0x202020)};

// Adds only the bevel role to the light tokens. Without it the bevel functions paint nothing,
// which `NothingWithoutABevelRole` checks.
Tokens with_bevel() {
  Tokens t = Tokens::light();
  t.borders.bevel = bevel;
  return t;
}

TEST(Bevel, NothingForDegenerateInput) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    Rect rect;
    float width;
    std::size_t painted;  // 0: nothing, 1: something
  };
  // The width limit is strict: with width 1 a side of 4 is refused because 4 x 1 is not less than
  // 4, while a side of 5 paints. A width of zero or less, or any number that is not finite, paints
  // nothing.
  const Case cases[] = {
      {{{0, 0}, {40, 4}}, 1, 0},    // 4 x width is not less than the smaller side
      {{{0, 0}, {40, 5}}, 1, 1},
      {{{0, 0}, {4, 40}}, 1, 0},
      {{{0, 0}, {40, 20}}, 0, 0},   {{{0, 0}, {40, 20}}, -1, 0}, {{{0, 0}, {40, 20}}, nan, 0},
      {{{0, 0}, {40, 20}}, inf, 0}, {{{nan, 0}, {40, 20}}, 1, 0}, {{{0, 0}, {inf, 20}}, 1, 0},
      {{{40, 20}, {0, 0}}, 1, 0},   // inverted rect
  };
  for (const auto& c : cases) {
    Recorder r;
    // Copied so that the width can vary, since the shared bevel is constant.
    Bevel b = bevel;
    b.width = c.width;
    b.paint(r, c.rect, std::uint8_t{6}, false, true);
    EXPECT_EQ(r.shapes() > 0, c.painted == 1) << c.rect.max.y << " " << c.width;
  }
}

TEST(Bevel, SquareCornersGiveFourSegmentsPerRingColouredBySide) {
  Recorder r;
  bevel.paint(r, {{0, 0}, {20, 20}}, std::uint8_t{0}, false, true);
  // Two rings of four sides. Fatal, because the checks below index all eight.
  ASSERT_EQ(r.segments.size(), 8u);
  // Outer ring at inset 0.5, clockwise from the top-left corner: top, right, bottom, left.
  const Vec2 tl{0.5f, 0.5f}, tr{19.5f, 0.5f}, br{19.5f, 19.5f}, bl{0.5f, 19.5f};
  const Segment* s = r.segments.data();
  EXPECT_EQ(s[0].a, tl);
  EXPECT_EQ(s[0].b, tr);
  EXPECT_EQ(s[3].b, tl);  // closed by repeating the first point
  EXPECT_EQ(s[2].a, br);
  EXPECT_EQ(s[2].b, bl);
  // Listed in painting order: top, right, bottom, left. A raised bevel has its light colours at
  // the top and left and its dark ones at the right and bottom.
  const Color outer[] = {bevel.highlight, bevel.dark_shadow, bevel.dark_shadow, bevel.highlight};
  const Color inner[] = {bevel.light, bevel.shadow, bevel.shadow, bevel.light};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s[i].color, outer[i]) << i;
    // The inner ring follows the outer one, so side i of it is segment 4 + i.
    EXPECT_EQ(s[4 + i].color, inner[i]) << i;
    EXPECT_EQ(s[i].width, 1.0f);
  }
  // The inner ring lies one bevel width further in: 0.5 + 1 = 1.5.
  EXPECT_EQ(s[4].a, (Vec2{1.5f, 1.5f}));
}

TEST(Bevel, RingColoursByState) {
  struct Case {
    bool sunken, enabled;
    Color outer_tl, outer_br, inner_tl, inner_br;
  };
  // A disabled bevel fades by scaling all four channels, alpha included: 255 x 0.45 = 114.75,
  // which rounds to 115.
  auto f = [](Color c) { return scale_channels(c, 0.45); };
  const Case cases[] = {
      {false, true, bevel.highlight, bevel.dark_shadow, bevel.light, bevel.shadow},
      {true, true, bevel.shadow, bevel.highlight, bevel.dark_shadow, bevel.light},
      {false, false, f(bevel.highlight), f(bevel.dark_shadow), f(bevel.light), f(bevel.shadow)},
      {true, false, f(bevel.shadow), f(bevel.highlight), f(bevel.dark_shadow), f(bevel.light)},
  };
  EXPECT_EQ(f(bevel.highlight), (Color{115, 115, 115, 115}));
  for (const auto& c : cases) {
    Recorder r;
    bevel.paint(r, {{0, 0}, {20, 20}}, std::uint8_t{0}, c.sunken, c.enabled);
    ASSERT_EQ(r.segments.size(), 8u);
    // With square corners, segments 0 and 1 are the top and right of the outer ring, and 4 and 5
    // those of the inner one. They are enough to show both colours of each ring.
    EXPECT_EQ(r.segments[0].color, c.outer_tl);
    EXPECT_EQ(r.segments[1].color, c.outer_br);
    EXPECT_EQ(r.segments[4].color, c.inner_tl);
    EXPECT_EQ(r.segments[5].color, c.inner_br);
  }
}

TEST(Bevel, CornerRadiiShrinkWithEachRing) {
  Recorder r;
  bevel.paint(r, {{0, 0}, {40, 20}}, std::uint8_t{6}, false, true);
  // The top-left arc of a ring starts on its left edge, one corner radius below its top:
  // outer ring edge x 0.5, radius 5.5; inner ring edge x 1.5, radius 4.5. Both at y 6.
  float outer_top = 1e9f, inner_top = 1e9f;
  for (const auto& s : r.segments) {
    for (Vec2 p : {s.a, s.b}) {
      // Exact comparison works because 0.5 and 1.5 have exact float forms. The smallest y on the
      // left edge is where the corner arc begins.
      if (p.x == 0.5f) outer_top = std::fmin(outer_top, p.y);
      if (p.x == 1.5f) inner_top = std::fmin(inner_top, p.y);
    }
  }
  EXPECT_FLOAT_EQ(outer_top, 6.0f);
  EXPECT_FLOAT_EQ(inner_top, 6.0f);
  // Every point keeps to its ring: within the ring rectangle.
  for (const auto& s : r.segments) {
    for (Vec2 p : {s.a, s.b}) {
      // The small margin allows for float rounding in the computed points of the arcs.
      EXPECT_GE(p.x, 0.5f - 1e-4f);
      EXPECT_LE(p.x, 39.5f + 1e-4f);
      EXPECT_GE(p.y, 0.5f - 1e-4f);
      EXPECT_LE(p.y, 19.5f + 1e-4f);
    }
  }
  // Consecutive segments join: each ring is one closed outline.
  std::size_t closed = 0;
  // Counts the joints where a segment does not begin at the end of the one before. Writing the
  // limit as i + 1 < size avoids an unsigned wrap when the list is empty.
  for (std::size_t i = 0; i + 1 < r.segments.size(); ++i) {
    if (!(r.segments[i].b == r.segments[i + 1].a)) ++closed;
  }
  EXPECT_EQ(closed, 1u);  // only between the outer and the inner ring
}

TEST(Bevel, RadiusIsHeldToHalfTheRingsSmallerSide) {
  Recorder big, capped;
  // On a 10-high rect the outer ring is 9 high: radius 30 acts as 4.5 (a full half circle).
  bevel.paint(big, {{0, 0}, {40, 10}}, std::uint8_t{30}, false, true);
  // A radius of 5 less the inset of 0.5 gives 4.5 for the outer ring, just the limit, so both
  // calls must start at the same point: y = 0.5 + 4.5 = 5.
  bevel.paint(capped, {{0, 0}, {40, 10}}, CornerRadii::same(5.0f), false, true);
  ASSERT_FALSE(big.segments.empty());
  EXPECT_EQ(big.segments.front().a, capped.segments.front().a);
  EXPECT_EQ(big.segments.front().a, (Vec2{0.5f, 5.0f}));
}

TEST(Bevel, PerCornerRadius) {
  // The radii run north-west, north-east, south-west, south-east, so here the two left corners are
  // square and the two right ones round.
  const auto path = rounded_rect_path({{0, 0}, {20, 10}}, {0, 4, 0, 4});
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), (Vec2{0, 0}));  // square north-west corner
  bool sw_corner = false;
  for (Vec2 p : path) sw_corner = sw_corner || p == Vec2{0, 10};
  EXPECT_TRUE(sw_corner);
  for (Vec2 p : path) EXPECT_FALSE(p.x == 20 && p.y == 0) << "rounded corner kept its point";
}

// A button looks sunken when it is pressed, enabled or not. Being held, or having focus together
// with the key, counts only while it is enabled, and focus or the key alone is not enough.
TEST(ButtonBevel, SunkenWhenPressedHeldOrActivated) {
  struct Case {
    bool pressed, enabled, held, focused, key;
    bool sunken;
  };
  const Case cases[] = {
      {false, true, false, false, false, false}, {true, true, false, false, false, true},
      {true, false, false, false, false, true},  {false, true, true, false, false, true},
      {false, false, true, false, false, false}, {false, true, false, true, true, true},
      {false, true, false, true, false, false},  {false, true, false, false, true, false},
      {false, false, false, true, true, false},
  };
  const Tokens t = with_bevel();
  for (const auto& c : cases) {
    Recorder r;
    WidgetState w{{{0, 0}, {60, 24}}, c.enabled, c.held, c.focused, c.key};
    t.button_bevel(r, w, c.pressed);
    ASSERT_FALSE(r.segments.empty());
    // Enabling decides the fading and the state decides the colour, so a pressed button that is
    // disabled gets the faded shadow.
    const Color top_left = c.enabled ? (c.sunken ? bevel.shadow : bevel.highlight)
                                     : scale_channels(c.sunken ? bevel.shadow : bevel.highlight, 0.45);
    // The first segment belongs to the top-left part of the outer ring, whose colour alone tells
    // raised from sunken.
    EXPECT_EQ(r.segments.front().color, top_left) << c.pressed << c.enabled << c.held << c.focused << c.key;
  }
}

TEST(ButtonBevel, NothingWithoutABevelRole) {
  const Tokens plain = Tokens::light();
  Recorder r;
  const WidgetState w{{{0, 0}, {60, 24}}};
  // Asks for a pressed button, so that the missing role and not the state is the reason nothing is
  // painted.
  plain.button_bevel(r, w, true);
  plain.button_bevel_with_radius(r, w, false, std::uint8_t{3});
  plain.button_bevel_with_radius(r, w, false, CornerRadii{1, 2, 3, 4});
  plain.input_bevel(r, w);
  EXPECT_EQ(r.shapes(), 0u);
}

TEST(InputBevel, AlwaysSunkenOnTheRectShrunkByOne) {
  const Tokens t = with_bevel();
  Recorder input, direct;
  t.input_bevel(input, WidgetState{{{0, 0}, {60, 24}}});
  // The 60 x 24 widget shrunk by 1 on each side, drawn with the control radius, sunken and
  // enabled.
  bevel.paint(direct, {{1, 1}, {59, 23}}, t.control_radius, true, true);
  // Fatal, because the loop indexes both lists by the length of the first.
  ASSERT_EQ(input.segments.size(), direct.segments.size());
  for (std::size_t i = 0; i < input.segments.size(); ++i) {
    EXPECT_EQ(input.segments[i].a, direct.segments[i].a);
    EXPECT_EQ(input.segments[i].color, direct.segments[i].color);
  }
  EXPECT_EQ(input.segments.front().color, bevel.shadow);
}

TEST(SecondaryLine, SolidUsesTheRoleOrTheCallersColour) {
  const Color red = from_rgb(0xff0000);
  Tokens t = Tokens::light();
  Recorder r;
  // No secondary role is set yet, so the line takes the caller's colour and a width of 1.
  t.secondary_line(r, {0, 0}, {10, 0}, red);
  ASSERT_EQ(r.segments.size(), 1u);
  EXPECT_EQ(r.segments[0].width, 1.0f);
  EXPECT_EQ(r.segments[0].color, red);

  // Once the role is set, both its width and its colour win over the caller's colour.
  t.borders.secondary = BorderLine{2.5f, from_rgb(0x00ff00)};
  Recorder role;
  // Takes the x range first and then y, while the vertical form takes x first and then the y
  // range.
  t.secondary_hline(role, {3, 9}, 5, red);
  ASSERT_EQ(role.segments.size(), 1u);
  EXPECT_EQ(role.segments[0].width, 2.5f);
  EXPECT_EQ(role.segments[0].color, from_rgb(0x00ff00));
  EXPECT_EQ(role.segments[0].a, (Vec2{3, 5}));
  EXPECT_EQ(role.segments[0].b, (Vec2{9, 5}));
  Recorder v;
  t.secondary_vline(v, 7, {1, 2}, red);
  EXPECT_EQ(v.segments.at(0).a, (Vec2{7, 1}));
  EXPECT_EQ(v.segments.at(0).b, (Vec2{7, 2}));
}

TEST(SecondaryLine, DottedSpacingAndLimits) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float width;
    Vec2 a, b;
    std::size_t dots;
    float spacing;
  };
  // Dots are three widths apart but at least 3: width 0.5 gives 3 and 30 / 3 + 1 = 11 dots, width
  // 2 gives 6 and 30 / 6 + 1 = 6 dots. Long lines widen the spacing to length / 4096, which caps
  // the count at 4097. A line of no length still gets one dot.
  const Case cases[] = {
      {0.5f, {0, 0}, {30, 0}, 11, 3.0f},
      {2.0f, {0, 0}, {0, 30}, 6, 6.0f},
      {1.0f, {0, 0}, {4096 * 6, 0}, 4097, 6.0f},      // length / 4096 takes over
      {1.0f, {0, 0}, {1e7f, 0}, 4097, 1e7f / 4096},   // never more than 4097 dots
      {1.0f, {5, 5}, {5, 5}, 1, 0},
      {0.0f, {0, 0}, {30, 0}, 0, 0},
      {-1.0f, {0, 0}, {30, 0}, 0, 0},
      {1.0f, {nan, 0}, {30, 0}, 0, 0},
      {1.0f, {0, 0}, {inf, 0}, 0, 0},
      {1.0f, {-3e38f, 0}, {3e38f, 0}, 4097, 3e38f / 2048},  // a finite length beyond float range
  };
  for (const auto& c : cases) {
    Tokens t = Tokens::light();
    t.borders.secondary = BorderLine{c.width, from_rgb(0x333333)};
    t.borders.secondary_pattern = LinePattern::Dotted;
    Recorder r;
    t.secondary_line(r, c.a, c.b, white);
    EXPECT_TRUE(r.segments.empty());
    ASSERT_EQ(r.dots.size(), c.dots) << c.width << " " << c.b.x;
    // With fewer than two dots there is no step to measure, and with none there is no first dot to
    // look at.
    if (c.dots < 2) continue;
    // Worked out in double, since the squares of the largest steps in the table would overflow a
    // float.
    const double step = std::hypot(static_cast<double>(r.dots[1].centre.x) - static_cast<double>(r.dots[0].centre.x),
                                   static_cast<double>(r.dots[1].centre.y) - static_cast<double>(r.dots[0].centre.y));
    EXPECT_NEAR(step, static_cast<double>(c.spacing), static_cast<double>(c.spacing) * 1e-3);  // float positions
    EXPECT_EQ(r.dots[0].centre, c.a);
    // The line width is the diameter of a dot.
    EXPECT_EQ(r.dots[0].radius, c.width / 2);
    EXPECT_EQ(r.dots[0].color, from_rgb(0x333333));
  }
  // Dotted without a role: width 1 and the caller's colour.
  Tokens t = Tokens::light();
  t.borders.secondary_pattern = LinePattern::Dotted;
  Recorder r;
  t.secondary_line(r, {0, 0}, {9, 0}, from_rgb(0xff0000));
  // Width 1 gives a spacing of 3, so a length of 9 holds 9 / 3 + 1 = 4 dots, the last of them on
  // the end point.
  ASSERT_EQ(r.dots.size(), 4u);
  EXPECT_EQ(r.dots[3].centre, (Vec2{9, 0}));
  EXPECT_EQ(r.dots[0].color, from_rgb(0xff0000));
}

}  // namespace
}  // namespace zorl::theme
