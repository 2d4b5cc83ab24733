#include "stitch/limits/limits.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using tavelo::design::Column;
using tavelo::design::Design;
using tavelo::design::EmbObject;
using tavelo::design::Path;
using tavelo::design::paths::Node;
using tavelo::design::paths::NodeKind;
using tavelo::design::params::Style;
using tavelo::geom::Pt;
using tavelo::StitchKind;
using tavelo::stitch::limits::Breach;
using tavelo::stitch::limits::SatinShape;
using tavelo::pattern::Cmd;
using tavelo::pattern::Meta;
using tavelo::pattern::no_object;
using tavelo::pattern::Pattern;
using tavelo::pattern::Stitch;
namespace limits = tavelo::stitch::limits;

// A satin's needle points: alternating between y = 0 and y = 3, `step` apart per side.
std::vector<Pt> zigzag(int n, double step) {
  std::vector<Pt> pts;
  for (int i = 0; i < n; ++i) pts.push_back({i * step / 2.0, i % 2 == 0 ? 0.0 : 3.0});
  return pts;
}

TEST(SatinShape, CountsNeedlePointsSharingAHoleAwayFromTheEnds) {
  EXPECT_EQ(limits::satin_shape({}), 0u);
  // Points 0.8 apart per side: every point is alone in its hole.
  EXPECT_EQ(limits::satin_shape(zigzag(30, 0.8)), 1u);
  // 0.4 apart per side: a point and both neighbours on its side are within 0.3? No: 0.4 > 0.3.
  EXPECT_EQ(limits::satin_shape(zigzag(30, 0.4)), 1u);
  // 0.25 apart per side: each point has one neighbour either side within 0.3.
  EXPECT_EQ(limits::satin_shape(zigzag(30, 0.25)), 3u);

  // Three left points piled up in the middle of the column.
  std::vector<Pt> pile = zigzag(30, 0.8);
  pile[14] = {5.6, 0.0};
  pile[16] = {5.7, 0.0};
  pile[18] = {5.75, 0.05};
  EXPECT_EQ(limits::satin_shape(pile), 3u);
  // The other side does not count: the same pile with one point moved across.
  pile[16] = {5.7, 3.0};
  EXPECT_EQ(limits::satin_shape(pile), 2u);
}

TEST(SatinShape, TheCountDoesNotDependOnTheColumnsDirection) {
  std::vector<Pt> pile = zigzag(40, 0.25);
  pile[20] = {2.55, 0.1};
  pile[22] = {2.45, 0.05};
  pile[24] = {2.5, 0.0};
  for (const double deg : {0.0, 90.0, 37.0, 180.0, -123.0}) {
    const double a = deg * std::acos(-1.0) / 180.0;
    std::vector<Pt> turned;
    for (const Pt q : pile) turned.push_back({q.x * std::cos(a) - q.y * std::sin(a) + 100.0, q.x * std::sin(a) + q.y * std::cos(a) - 7.0});
    EXPECT_EQ(limits::satin_shape(turned), limits::satin_shape(pile)) << deg;
  }
  // 22 and 24 each have 18, 20 and the other within 0.3 mm.
  EXPECT_EQ(limits::satin_shape(pile), 4u);
}

TEST(SatinShape, FiveMergedPointsMeasureNothing) {
  // Five points, one of them split in two by a collinear point: still five.
  const std::vector<Pt> pts{{0, 0}, {0.1, 3}, {0.2, 0}, {0.25, 1.5}, {0.3, 3}, {0.4, 0}};
  EXPECT_EQ(limits::satin_shape(pts), 0u);
  EXPECT_EQ(limits::satin_shape(std::vector<Pt>(5, Pt{1, 1})), 0u);
}

TEST(SatinShape, SplitPointsOfLongStitchesAreNoHolesOfTheirOwn) {
  // Every stitch of a wide satin split in three: the split points would pile up with
  // the side points if they were not merged away, and would break the alternation.
  std::vector<Pt> pts;
  for (int i = 0; i < 30; ++i) {
    const Pt a{i * 0.2, i % 2 == 0 ? 0.0 : 12.0};
    if (i > 0) {
      const Pt prev = pts.back();
      pts.push_back(prev + (a - prev) / 3.0);
      pts.push_back(prev + (a - prev) * (2.0 / 3.0));
    }
    pts.push_back(a);
  }
  // Merged, each side has points 0.4 apart: one per hole.
  EXPECT_EQ(limits::satin_shape(pts), 1u);
}

TEST(SatinShape, PointsNearTheEndsNeverCount) {
  // A pile at the start and at the end of the column, within 0.6 mm of the first two
  // and last two points.
  std::vector<Pt> pts = zigzag(20, 0.8);
  pts.insert(pts.begin() + 2, {{0.1, 0.1}, {0.2, 3.0}, {0.05, 0.0}, {0.3, 3.0}});
  pts.insert(pts.end() - 2, {{7.3, 0.0}, {7.2, 3.0}, {7.35, 0.0}, {7.25, 3.0}});
  EXPECT_EQ(limits::satin_shape(pts), 1u);
}

std::vector<Node> nodes(std::vector<Pt> pts) {
  std::vector<Node> out;
  for (Pt p : pts) out.push_back(Node{p, NodeKind::Corner, {}, {}});
  return out;
}

EmbObject column(std::vector<Pt> left, std::vector<Pt> right, std::vector<std::pair<Pt, Pt>> rungs = {}) {
  EmbObject o;
  o.shape = Column{nodes(std::move(left)), nodes(std::move(right)), std::move(rungs)};
  o.style = Style::Satin;
  o.params.spacing = 0.4;
  o.params.max_len = 12.0;
  o.params.min_len = 0.3;
  return o;
}

Design design_of(std::vector<EmbObject> objects) {
  Design d;
  d.objects = std::move(objects);
  return d;
}

void add(Pattern& p, Pt mm, std::uint32_t object, StitchKind kind, Cmd cmd = Cmd::Stitch) {
  p.stitches.push_back({static_cast<std::int32_t>(std::lround(mm.x * 10)), static_cast<std::int32_t>(std::lround(mm.y * 10)), cmd});
  p.metas.push_back({object, kind});
}

TEST(SatinShapes, GroupsPerSatinColumnAndMergesInterruptedOnes) {
  EmbObject straight = column({{0, 0}, {20, 0}}, {{0, 3}, {20, 3}});
  EmbObject other = straight;
  EmbObject path;
  path.shape = Path{nodes({{0, 0}, {5, 0}}), false};
  path.style = Style::Satin;
  EmbObject zig = straight;
  zig.style = Style::Zigzag;
  const Design d = design_of({straight, other, path, zig});

  Pattern p;
  // Object 0, sparse; then object 1; then object 0 again with a pile.
  for (const Pt q : zigzag(12, 0.8)) add(p, q, 0, StitchKind::Top);
  add(p, {3, 3}, 0, StitchKind::Travel);   // other kinds do not break a group
  add(p, {3, 3}, 0, StitchKind::Tie);
  for (const Pt q : zigzag(12, 0.8)) add(p, q, 1, StitchKind::Top);
  std::vector<Pt> pile = zigzag(14, 0.8);
  pile[6] = {2.4, 0.0};
  pile[8] = {2.5, 0.0};
  for (const Pt q : pile) add(p, q, 0, StitchKind::Top);
  for (const Pt q : zigzag(12, 0.25)) add(p, q, 2, StitchKind::Top);      // not a column
  for (const Pt q : zigzag(12, 0.25)) add(p, q, 3, StitchKind::Top);      // not a satin
  for (const Pt q : zigzag(12, 0.25)) add(p, q, 1, StitchKind::Underlay); // not top stitching
  add(p, {1, 1}, 7, StitchKind::Top);                                   // no such object
  add(p, {1, 1}, 1, StitchKind::Top, Cmd::Jump);

  const auto shapes = limits::satin_shapes(d, p);
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0].first, 0u);
  EXPECT_EQ(shapes[0].second, (SatinShape{2, 0.0}));
  EXPECT_EQ(shapes[1].first, 1u);
  EXPECT_EQ(shapes[1].second, (SatinShape{1, 0.0}));

  // Stitches past the end of the metadata are not read.
  Pattern cut = p;
  cut.metas.resize(5);
  EXPECT_EQ(limits::satin_shapes(d, cut).size(), 1u);
  EXPECT_EQ(limits::satin_shapes(d, cut)[0].second.stacked, 0u);
}

TEST(SatinShapes, TwistMeasuresRungsThatWobble) {
  // Stored rungs that swing the stitch direction back and forth in the middle.
  EmbObject wobbly = column({{0, 0}, {20, 0}}, {{0, 3}, {20, 3}},
                            {{{8, 0}, {9, 3}}, {{9, 0}, {9.2, 3}}, {{9.6, 0}, {10.6, 3}}, {{10.8, 0}, {10.9, 3}}});
  EmbObject straight = column({{0, 0}, {20, 0}}, {{0, 3}, {20, 3}});
  const Design d = design_of({wobbly, straight});
  Pattern p;
  for (const Pt q : zigzag(12, 0.8)) add(p, q, 0, StitchKind::Top);
  for (const Pt q : zigzag(12, 0.8)) add(p, q, 1, StitchKind::Top);
  const auto shapes = limits::satin_shapes(d, p);
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_GT(shapes[0].second.twist, 7.5);
  EXPECT_EQ(shapes[1].second.twist, 0.0);

  // Smoothing (rev above 0) evens the same rungs out before they are measured.
  Design smoothed = d;
  smoothed.objects[0].params.rev = 1;
  EXPECT_LT(limits::satin_shapes(smoothed, p)[0].second.twist, shapes[0].second.twist);

  // A column too short for the window measures nothing.
  const Design tiny = design_of({column({{0, 0}, {2, 0}}, {{0, 3}, {2, 3}}, {{{0.8, 0}, {0.9, 3}}, {{0.9, 0}, {0.92, 3}}, {{1.0, 0}, {1.2, 3}}})});
  EXPECT_EQ(limits::satin_shapes(tiny, p)[0].second.twist, 0.0);
}

TEST(SatinShapes, TwistSkipsTheFirst06AndTheLast21Millimetres) {
  // One tilted stored rung between two straight ones, spanning 0.45 mm of a 10 mm
  // column from `at`. A window starts only at a rung at least 0.6 mm from the start
  // and 2.1 mm from the end, and looks 1.5 mm ahead: it never reaches past 9.4 mm.
  const auto wobble_at = [](double at) {
    return column({{0, 0}, {10, 0}}, {{0, 3}, {10, 3}},
                  {{{at, 0}, {at, 3}}, {{at + 0.05, 0}, {at + 0.4, 3}}, {{at + 0.45, 0}, {at + 0.45, 3}}});
  };
  struct Case {
    double at;
    bool measured;
  };
  const Case cases[] = {
      {0.05, false},  // before every window's start
      {5.0, true},
      {8.6, true},    // within reach of windows starting before 7.9
      {9.5, false},   // only windows starting past 7.9 would reach it
  };
  Pattern p;
  for (const Pt q : zigzag(12, 0.8)) add(p, q, 0, StitchKind::Top);
  for (const Case& c : cases) {
    const auto shapes = limits::satin_shapes(design_of({wobble_at(c.at)}), p);
    ASSERT_EQ(shapes.size(), 1u);
    if (c.measured) {
      EXPECT_GT(shapes[0].second.twist, 5.0) << c.at;
    } else {
      EXPECT_EQ(shapes[0].second.twist, 0.0) << c.at;
    }
  }
}

TEST(SatinShapes, EdgesDrawnInOppositeDirectionsStayBounded) {
  // The rung midpoints stand still, so every rung lies in every window: the measure
  // stops at its work cap instead of comparing 200,000 rungs with one another.
  EmbObject o = column({{0, 0}, {10000, 0}}, {{10000, 3}, {0, 3}});
  o.params.spacing = 0.1;
  Pattern p;
  for (const Pt q : zigzag(12, 0.8)) add(p, q, 0, StitchKind::Top);
  const auto shapes = limits::satin_shapes(design_of({o}), p);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_TRUE(std::isfinite(shapes[0].second.twist));
}

TEST(Breaches, TooLongAndTooShortWithTolerance) {
  // Lengths in machine units along x; the tolerance of 0.051 mm shows against the limits.
  struct Case {
    std::int32_t units;
    double max_len;
    double min_len;
    bool breach;
    bool too_short;
  };
  const Case cases[] = {
      {120, 12.0, 0.3, false, false},
      {120, 11.95, 0.3, false, false},  // 12.0 ≤ 11.95 + 0.051
      {120, 11.94, 0.3, true, false},
      {121, 12.0, 0.3, true, false},    // 12.1 > 12.051
      {3000, 12.0, 0.3, true, false},
      {3, 0.3, 0.3, false, false},
      {3, 12.0, 0.35, false, false},    // 0.3 ≥ 0.35 − 0.051
      {2, 12.0, 0.25, false, false},
      {2, 12.0, 0.3, true, true},       // 0.2 < 0.249
      {1, 12.0, 0.3, true, true},
      {0, 12.0, 0.3, false, false},     // a zero-length stitch is never too short
  };
  for (const Case& c : cases) {
    EmbObject o = column({{0, 0}, {20, 0}}, {{0, 3}, {20, 3}});
    o.params.max_len = c.max_len;
    o.params.min_len = c.min_len;
    const Design d = design_of({o});
    Pattern p;
    p.stitches = {{10, 5, Cmd::Stitch}, {10 + c.units, 5, Cmd::Stitch}};
    p.metas = {{0, StitchKind::Top}, {0, StitchKind::Top}};
    const auto got = limits::breaches(d, p);
    ASSERT_EQ(got.size(), c.breach ? 1u : 0u) << c.units << " " << c.max_len << " " << c.min_len;
    if (c.breach) {
      EXPECT_EQ(got[0], (Breach{1, c.units / 10.0, 0, StitchKind::Top, c.too_short}));
    }
  }
}

TEST(Breaches, TheToleranceAtTwelveMillimetres) {
  // Diagonal stitches in machine units: 12.05 mm against max_len 12 is within the
  // tolerance, 12.06 mm is not.
  struct Case {
    std::int32_t dx;
    std::int32_t dy;
    bool breach;
  };
  const Case cases[] = {
      {120, 11, false},  // 12.0503 mm
      {120, 12, true},   // 12.0598 mm
  };
  const Design d = design_of({column({{0, 0}, {20, 0}}, {{0, 3}, {20, 3}})});
  for (const Case& c : cases) {
    Pattern p;
    p.stitches = {{0, 0, Cmd::Stitch}, {c.dx, c.dy, Cmd::Stitch}};
    p.metas = {{0, StitchKind::Top}, {0, StitchKind::Top}};
    const auto got = limits::breaches(d, p);
    ASSERT_EQ(got.size(), c.breach ? 1u : 0u) << c.dy;
    if (c.breach) {
      EXPECT_NEAR(got[0].length, std::hypot(12.0, 1.2), 1e-12);
      EXPECT_FALSE(got[0].too_short);
    }
  }
}

TEST(Breaches, TiesHandStitchesCommandsAndStrangersNeverCount) {
  const Design d = design_of({column({{0, 0}, {20, 0}}, {{0, 3}, {20, 3}})});
  struct Case {
    StitchKind prev_kind;
    StitchKind kind;
    Cmd prev_cmd;
    Cmd cmd;
    std::uint32_t object;
    bool breach;
  };
  const Case cases[] = {
      {StitchKind::Top, StitchKind::Top, Cmd::Stitch, Cmd::Stitch, 0, true},
      {StitchKind::Top, StitchKind::Underlay, Cmd::Stitch, Cmd::Stitch, 0, true},
      {StitchKind::Top, StitchKind::Tie, Cmd::Stitch, Cmd::Stitch, 0, false},
      {StitchKind::Tie, StitchKind::Top, Cmd::Stitch, Cmd::Stitch, 0, false},
      {StitchKind::Top, StitchKind::HandEdited, Cmd::Stitch, Cmd::Stitch, 0, false},
      {StitchKind::HandEdited, StitchKind::Top, Cmd::Stitch, Cmd::Stitch, 0, true},
      {StitchKind::Top, StitchKind::Top, Cmd::Jump, Cmd::Stitch, 0, false},
      {StitchKind::Top, StitchKind::Top, Cmd::Stitch, Cmd::Trim, 0, false},
      {StitchKind::Top, StitchKind::Top, Cmd::Stitch, Cmd::Stitch, no_object, false},
      {StitchKind::Top, StitchKind::Top, Cmd::Stitch, Cmd::Stitch, 5, false},
  };
  for (const Case& c : cases) {
    Pattern p;
    add(p, {0, 0}, 0, c.prev_kind, c.prev_cmd);
    add(p, {15, 0}, c.object, c.kind, c.cmd);
    EXPECT_EQ(limits::breaches(d, p).size(), c.breach ? 1u : 0u) << static_cast<int>(c.kind);
  }
  // A stitch without metadata is not read.
  Pattern p;
  add(p, {0, 0}, 0, StitchKind::Top);
  add(p, {15, 0}, 0, StitchKind::Top);
  p.metas.pop_back();
  EXPECT_TRUE(limits::breaches(d, p).empty());
  EXPECT_TRUE(limits::breaches(d, Pattern{}).empty());
}

}  // namespace
