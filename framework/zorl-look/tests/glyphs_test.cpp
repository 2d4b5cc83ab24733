/*
 * Checks the painted icons by recording what they draw and comparing the shapes with worked
 * coordinates. Icons are drawn around the origin where possible, so with a side of 16 the unit is
 * 1 and the numbers are the design's own. Other sides show what scales and what does not.
 */
#include "zorl/look/glyphs.hpp"

#include <gtest/gtest.h>

#include "zorl/look/icon_chars.hpp"
#include "zorl/look/icons/base.hpp"

namespace zorl::look::glyphs {
namespace {

using gui::Rect;
using gui::Vec2;
namespace shape = gui::shape;
const theme::Color ink{10, 20, 30, 255};

Rect around(Vec2 c, float side) { return {{c.x - side / 2, c.y - side / 2}, {c.x + side / 2, c.y + side / 2}}; }

// Runs the icon on a recording painter and keeps the bare shapes in drawing order, so the tests
// can pick them by index.
std::vector<gui::Shape> drawn(icons::PaintFn fn, const Rect& r) {
  gui::RecordingPainter p;
  fn(p, r, ink);
  std::vector<gui::Shape> out;
  for (const auto& s : p.shapes()) out.push_back(s.shape);
  return out;
}

// For points that come from arcs or rotations, where exact equality would fail on rounding.
void expect_near(Vec2 a, Vec2 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 0.01f) << what;
  EXPECT_NEAR(a.y, b.y, 0.01f) << what;
}

TEST(Glyphs, PauseBarsScaleWithTheUnit) {
  struct Case {
    float side;
    Rect first, second;
    float radius;
  };
  // Side 64 makes the unit 4, and the bars grow fourfold, from 4.5 to 18. The corner radius does
  // not follow: it is 2 there, not 4.
  for (const Case& c : {Case{16, {{-4.5f, -6}, {-1.5f, 6}}, {{1.5f, -6}, {4.5f, 6}}, 1},
                        Case{64, {{-18, -24}, {-6, 24}}, {{6, -24}, {18, 24}}, 2}}) {
    const auto s = drawn(icons::base::transport_pause, around({0, 0}, c.side));
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(std::get<shape::Rect>(s[0]), (shape::Rect{c.first, gui::CornerRadii::same(c.radius), ink, {}, {}}));
    EXPECT_EQ(std::get<shape::Rect>(s[1]), (shape::Rect{c.second, gui::CornerRadii::same(c.radius), ink, {}, {}}));
  }
}

TEST(Glyphs, LockBadge) {
  const auto s = drawn(icons::base::badge_lock, around({0, 0}, 16));
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(std::get<shape::Rect>(s[0]), (shape::Rect{{{-3.5f, -0.5f}, {3.5f, 5.5f}}, gui::CornerRadii::same(2), ink, {}, {}}));
  const auto& shackle = std::get<shape::Path>(s[1]);
  // Nine points of a half circle and one for the right leg. The circle has radius 3.2 around (0,
  // -1), so its top is at -1 - 3.2 = -4.2. The left leg is a separate segment because the path
  // starts at the arc.
  ASSERT_EQ(shackle.points.size(), 10u);
  EXPECT_FALSE(shackle.closed);
  EXPECT_EQ(shackle.stroke.width, 1.3f);
  expect_near(shackle.points[0], {-3.2f, -1}, "start");
  expect_near(shackle.points[4], {0, -4.2f}, "top");
  expect_near(shackle.points[8], {3.2f, -1}, "end");
  expect_near(shackle.points[9], {3.2f, -0.5f}, "leg");
  const auto& leg = std::get<shape::Segment>(s[2]);
  expect_near(leg.a, {-3.2f, -1}, "left leg");
  expect_near(leg.b, {-3.2f, -0.5f}, "left leg");
  EXPECT_EQ(leg.stroke.width, 1.3f);
}

TEST(Glyphs, UnpinIsThePinTurnedAndHollow) {
  const auto pinned = drawn(icons::base::pin, around({0, 0}, 16));
  const auto s = drawn(icons::base::unpin, around({0, 0}, 16));
  ASSERT_EQ(s.size(), 3u);
  const auto& head = std::get<shape::Path>(s[0]);
  // The upright corner (-2.5, -7) turned by 45 degrees. The tip shows it more plainly: (0, 7) goes
  // to (-4.95, 4.95), as 7 times 0.7071 is 4.95.
  expect_near(head.points[0], {3.18f, -6.72f}, "head");
  // Hollow means a fill with alpha 0, where the upright pin is filled with the ink.
  EXPECT_EQ(head.fill.a, 0);
  EXPECT_EQ(std::get<shape::Path>(pinned[0]).fill, ink);
  expect_near(std::get<shape::Segment>(s[2]).b, {-4.95f, 4.95f}, "needle tip");
  expect_near(std::get<shape::Segment>(pinned[2]).b, {0, 7}, "upright tip");
}

TEST(Glyphs, UnitAndCentreOfTheRectangle) {
  // 32 by 16: unit 1 from the height, around the centre.
  const auto s = drawn(icons::base::caption_minimize, {{100, 50}, {132, 66}});
  ASSERT_EQ(s.size(), 1u);
  // The centre is (116, 58) and the line reaches 5 units to each side, so it runs from 111 to 121.
  EXPECT_EQ(std::get<shape::Segment>(s[0]), (shape::Segment{{111, 58}, {121, 58}, {1, ink}}));
  EXPECT_EQ(unit_of({{0, 0}, {64, NAN}}), 4.0f);  // no height: the width
  const auto close = drawn(icons::base::caption_close, around({0, 0}, 32));
  ASSERT_EQ(close.size(), 2u);
  EXPECT_EQ(std::get<shape::Segment>(close[1]), (shape::Segment{{10, -10}, {-10, 10}, {2, ink}}));
  const auto restore = drawn(icons::base::caption_restore, around({0, 0}, 16));
  ASSERT_EQ(restore.size(), 2u);
  EXPECT_EQ(std::get<shape::Rect>(restore[0]).rect, (Rect{{-5, -3}, {3, 5}}));
  // Only the visible edges of the rear square, which is the front one moved by (2, -2). The path
  // starts and ends where the front square covers it.
  EXPECT_EQ(std::get<shape::Path>(restore[1]).points, (std::vector<Vec2>{{-3, -3}, {-3, -5}, {5, -5}, {5, 3}, {3, 3}}));
}

TEST(Glyphs, NamesThatDrawTheDefaultOrNothing) {
  gui::RecordingPainter star, last, unknown, lock;
  badge_scaled(star, {{0, 0}, {10, 12}}, "star", ink, 1);
  EXPECT_TRUE(star.shapes().empty());
  transport_glyph_scaled(last, {0, 0}, "last", ink, 1);
  transport_glyph_scaled(unknown, {0, 0}, "rewind", ink, 1);
  // A name the function does not know draws the same as "last", while an unknown badge draws
  // nothing.
  EXPECT_EQ(last.shapes(), unknown.shapes());
  ASSERT_EQ(last.shapes().size(), 2u);
  EXPECT_EQ(std::get<shape::Path>(last.shapes()[0].shape).points, (std::vector<Vec2>{{-5, -5}, {3, 0}, {-5, 5}}));
  EXPECT_EQ(std::get<shape::Segment>(last.shapes()[1].shape), (shape::Segment{{5, -5}, {5, 5}, {1.6f, ink}}));
  paint_glyph_scaled(lock, 7, false, {0, 0}, {1, ink}, 1);  // any other kind is close
  EXPECT_EQ(lock.shapes().size(), 2u);
}

TEST(Glyphs, DiamondAndCross) {
  gui::RecordingPainter p;
  icon_chars::diamond(p, {10, 10}, 4, ink, {1, theme::white});
  cross(p, {{0, 0}, {8, 6}}, {2, ink});
  ASSERT_EQ(p.shapes().size(), 3u);
  EXPECT_EQ(std::get<shape::Path>(p.shapes()[0].shape), (shape::Path{{{10, 6}, {14, 10}, {10, 14}, {6, 10}}, true, ink, {1, theme::white}}));
  // Index 2 is the cross's second line. It joins the corners of the rectangle, 8 by 6, and is not
  // made square.
  EXPECT_EQ(std::get<shape::Segment>(p.shapes()[2].shape), (shape::Segment{{8, 0}, {0, 6}, {2, ink}}));
}

}  // namespace
}  // namespace zorl::look::glyphs
