/*
 * Draws small pixel masks, sends them through the satin builder and its helpers, and checks the
 * columns, runs and underlay that come back. The Satins tests share one scale, thread, pull
 * compensation and underlap through run_satins, so they differ in the masks alone. Order in the
 * returned vector counts: an object that covers another names it by id in `with` and must stand
 * after it.
 */
#include "autodigitize/build/columns.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "support/label_grid.hpp"

namespace tavelo::autodigitize {
namespace {

using design::params::Style;
using design::params::UnderlayKind;
using geom::Pt;
using raster::Mask;
using strokes::End;

using test_support::mask_of;

strokes::TraceOpts trace_opts() {
  strokes::TraceOpts t;
  t.min_arm = 2.4;
  return t;
}

// At 10 px/mm from (0, 0), no fabric.
std::vector<Made> run_satins(const Mask& mask, const Mask* body, design::Design& d) {
  // Starts empty on each call, so a test sees only the objects of its own mask; thread 1, region 7
  // and the 0.2 mm pull compensation are read back below.
  std::vector<Made> made;
  satins(mask, body, raster::PixelFrame{Pt{0, 0}, 0.1}, trace_opts(), 10.0, ThreadIndex{1}, 0.2, 1.0, 0.3175, d,
         7, made);
  return made;
}

// The 0.3 mm is added at both ends, so 0.02 becomes 0.62 and is kept, while 0.005 would reach only
// 0.605 and is dropped. A rung of no length has no direction to grow in and is dropped too.
TEST(LengthenedRung, GrowsBy0_3EachSideAndKeepsOnlyLongRungs) {
  struct Case {
    double length;
    std::optional<double> kept;
  };
  const Case cases[] = {{0.0, std::nullopt}, {0.02, 0.62}, {0.005, std::nullopt}, {0.5, 1.1}};
  for (const Case& c : cases) {
    // The factors 0.6 and 0.8 make a unit vector, so c.length is the rung's true length and 0.3 mm
    // along it moves the first end by 0.3 × 0.6 = 0.18 in x.
    const auto r = lengthened_rung({Pt{1.0, 2.0}, Pt{1.0 + c.length * 0.6, 2.0 + c.length * 0.8}});
    ASSERT_EQ(r.has_value(), c.kept.has_value()) << c.length;
    if (r) {
      EXPECT_NEAR(Pt::dist(r->first, r->second), *c.kept, 1e-12);
      EXPECT_NEAR(r->first.x, 1.0 - 0.18, 1e-12);  // along the rung's own direction
    }
  }
}

// Below 1.2 mm there is no underlay, and from 3.5 mm the last layer turns from Center to Zigzag.
// An open column with exactly one Tip end gets one layer; a closed one, or one whose ends are both
// tips or both joined, gets a Center layer before it.
TEST(ColumnUnderlay, ByEndKindsAndWidth) {
  using K = UnderlayKind;
  struct Case {
    End start, end;
    bool closed;
    double width;
    std::vector<K> kinds;
  };
  const Case cases[] = {
      {End::Tip, End::Tee, false, 3.49, {K::Center}},
      {End::Junction, End::Tip, false, 3.5, {K::Zigzag}},
      {End::Tip, End::Tee, true, 3.0, {K::Center, K::Center}},
      {End::Tip, End::Tip, false, 1.19, {}},
      {End::Tip, End::Tip, false, 1.2, {K::Center, K::Center}},
      {End::Tee, End::Junction, false, 3.49, {K::Center, K::Center}},
      {End::Tee, End::Tee, false, 3.5, {K::Center, K::Zigzag}},
      {End::Corner, End::Tip, false, 2.0, {K::Center}},  // a corner end is not free
  };
  for (const Case& c : cases) {
    const auto layers = column_underlay(c.start, c.end, c.closed, c.width);
    std::vector<K> kinds;
    for (const auto& l : layers) kinds.push_back(l.kind);
    EXPECT_EQ(kinds, c.kinds) << c.width;
    for (const auto& l : layers) {
      const bool centre = l.kind == K::Center;
      EXPECT_EQ(l.inset, centre ? 0.0 : 0.5);
      EXPECT_EQ(l.spacing, 2.0);
      EXPECT_EQ(l.angle, 0.0);
      EXPECT_EQ(l.stitch_len, centre ? 2.0 : 2.5);
    }
  }
}

TEST(PrincipalAngle, StitchesRunAcrossTheLongAxis) {
  struct Case {
    const char* what;
    std::function<bool(double, double)> f;
    double angle;
  };
  // The expected angle is the long axis plus 90 degrees, taken within 180: the diagonal band runs
  // at 45, so its stitches lie at 135. An empty mask has no axis and falls back to 90.
  const Case cases[] = {
      {"horizontal", [](double x, double y) { return y >= 10 && y < 14 && x >= 5 && x < 35; }, 90.0},
      {"vertical", [](double x, double y) { return x >= 10 && x < 14 && y >= 5 && y < 35; }, 0.0},
      {"diagonal", [](double x, double y) { return std::abs(x - y) < 2.0 && x + y > 6 && x + y < 70; }, 135.0},
      {"empty", [](double, double) { return false; }, 90.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(principal_angle(mask_of(40, 40, c.f)), c.angle, 1e-9) << c.what;
}

TEST(Satins, ThinStrokeBecomesABeanRun) {
  design::Design d = design::Design::make_default();
  // Five cells tall and 120 long, so 0.5 mm by 12 mm.
  const Mask m = mask_of(140, 30, [](double x, double y) { return y >= 12 && y < 17 && x >= 10 && x < 130; });
  const auto made = run_satins(m, nullptr, d);
  // The checks in the loop would pass on an empty result, so this has to come first.
  ASSERT_FALSE(made.empty());
  for (const Made& mo : made) {
    EXPECT_EQ(mo.object.style, Style::Bean);
    EXPECT_EQ(mo.layer, Layer::Run);
    EXPECT_EQ(mo.region, 7u);
    EXPECT_EQ(mo.object.params.stitch_len, 2.0);
    EXPECT_EQ(mo.object.color.value, 1u);
  }
}

TEST(Satins, BandBecomesOneColumnAndLeavesNothingBare) {
  design::Design d = design::Design::make_default();
  const auto before = d.objects;
  const Mask m = mask_of(240, 50, [](double x, double y) { return y >= 10 && y < 40 && x >= 20 && x < 220; });
  const auto made = run_satins(m, nullptr, d);
  // The builder may change the design it is given, but finished objects go only into `made`, not
  // into the design's list.
  EXPECT_EQ(d.objects, before);
  ASSERT_EQ(made.size(), 1u);
  const design::EmbObject& o = made[0].object;
  EXPECT_EQ(o.style, Style::Satin);
  EXPECT_EQ(made[0].layer, Layer::Satin);
  EXPECT_TRUE(made[0].with.empty());
  const auto& col = std::get<design::Column>(o.shape.as_variant());
  EXPECT_GE(col.rungs.size(), 2u);
  for (const auto& r : col.rungs) EXPECT_GT(Pt::dist(r.first, r.second), 0.61);
  EXPECT_EQ(o.params.spacing, 0.4);  // 3 mm wide: no extra spacing for narrow columns
  EXPECT_EQ(o.params.pull_comp, 0.2);
  EXPECT_EQ(o.params.max_len, 7.0);
  ASSERT_EQ(o.params.underlay.size(), 2u);  // both ends free, 1.2 to 3.5 mm
  EXPECT_EQ(o.params.underlay[0].kind, UnderlayKind::Center);
  // The band covers 2 to 22 mm by 1 to 4 mm; points may pass its ends by 0.5 mm and its long sides
  // by 0.3 mm.
  for (const Pt& p : o.shape.points()) {
    EXPECT_GE(p.x, 1.5);
    EXPECT_LE(p.x, 22.5);
    EXPECT_GE(p.y, 0.7);
    EXPECT_LE(p.y, 4.3);
  }
}

// The left end of a 2 mm arm meets a body at x = 4 mm (40 cells); `beside` puts the body
// above the end instead, out of the arm's line.
double arm_front(bool beside) {
  design::Design d = design::Design::make_default();
  const Mask m = mask_of(220, 100, [](double x, double y) { return y >= 40 && y < 60 && x >= 40 && x < 200; });
  const Mask body = mask_of(220, 100, [&](double x, double y) {
    return beside ? (y < 38 && x >= 30 && x < 60) : (x < 40 && y >= 20 && y < 80);
  });
  const auto made = run_satins(m, &body, d);
  // Stays at 1e9 if no column is made, which then fails the upper bound on the touching end.
  double front = 1e9;
  for (const Made& mo : made)
    if (const auto* col = std::get_if<design::Column>(&mo.object.shape.as_variant()))
      for (const auto& n : col->left) front = std::fmin(front, n.p.x);
  return front;
}

TEST(Satins, ArmEndIsLengthenedIntoTheBodyItTouches) {
  const double touching = arm_front(false), beside = arm_front(true);
  // Underlap 0.3175 mm plus one pixel past the first body cell on the centre line.
  EXPECT_LT(touching, 4.0 - 0.3);
  // The last 0.1 is one more pixel of slack, so the front must lie between 3.4825 and 3.7 mm.
  EXPECT_GT(touching, 4.0 - 0.3175 - 0.1 - 0.1);
  EXPECT_GT(beside, touching + 0.3);
}

TEST(Satins, BarCoversTheJoinedEndOfTheStemItMeets) {
  design::Design d = design::Design::make_default();
  const Mask m = mask_of(240, 200, [](double x, double y) {
    return (y >= 20 && y < 45 && x >= 20 && x < 220) || (x >= 108 && x < 132 && y >= 20 && y < 180);
  });
  const auto made = run_satins(m, nullptr, d);
  std::size_t columns = 0, covering = 0;
  for (const Made& mo : made) {
    if (mo.object.style != Style::Satin) continue;
    ++columns;
    if (!mo.with.empty()) ++covering;
    for (ObjectId id : mo.with) EXPECT_NE(id, mo.object.id);
  }
  EXPECT_GE(columns, 2u);
  EXPECT_GE(covering, 1u);
  // The bar runs through the junction (free-standing) and comes after the stem it covers.
  const auto bar = std::find_if(made.begin(), made.end(), [](const Made& mo) { return !mo.with.empty(); });
  for (ObjectId id : bar->with) {
    // Ids in `with` refer to objects of this same vector, so the difference of iterators compares
    // their sewing positions.
    const auto stem = std::find_if(made.begin(), made.end(), [&](const Made& mo) { return mo.object.id == id; });
    ASSERT_NE(stem, made.end());
    EXPECT_LT(stem - made.begin(), bar - made.begin());
  }
}

TEST(Satins, ColumnsMeetingAtOneJunctionCoverNoneOfEachOther) {
  // Three arms of a Y end at the same junction: each joined end lies inside the other
  // columns, but so does each column's own joined end, within 1 mm.
  auto arm = [](double x, double y, double ax, double ay) {
    // Distance to a segment 80 cells long: t is the place along the unit direction (ax, ay), held
    // to its ends. For the upward arm, (120, 10) gives t = 90, held to 80; the nearest point is
    // (120, 20), 10 cells away and inside the 12 cell radius.
    const double t = std::clamp((x - 120) * ax + (y - 100) * ay, 0.0, 80.0);
    return std::hypot(x - (120 + ax * t), y - (100 + ay * t)) < 12.0;
  };
  const double s3 = std::sqrt(3.0) / 2.0;
  const Mask m = mask_of(240, 200, [&](double x, double y) {
    return arm(x, y, 0, -1) || arm(x, y, s3, 0.5) || arm(x, y, -s3, 0.5);
  });
  design::Design d = design::Design::make_default();
  const auto made = run_satins(m, nullptr, d);
  ASSERT_EQ(made.size(), 3u);
  for (const Made& mo : made) {
    EXPECT_EQ(mo.object.style, Style::Satin);
    EXPECT_TRUE(mo.with.empty());
  }
}

}  // namespace
}  // namespace tavelo::autodigitize
