/*
 * Checks the SVG parsers for path data, transforms, numbers and lengths by running tables of short
 * strings and comparing the results with values worked out by hand. The small builders below let a
 * table row spell out the exact segments a string should give. parse_path keeps the segments read
 * before an error and reports the stop through its complete flag, so the tests compare both. The
 * transform, single-number and length parsers give all or nothing instead, and their tables
 * include input that must be refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formats/svg/tree/path_data.hpp"

using namespace tavelo::formats::svg;

namespace {

using K = SegmentKind;

// A segment holds its end point first, then up to two control points. Those a kind has no use for
// are left empty here, so whole segments can be compared with ==.
Segment mv(double x, double y) { return {K::Move, {x, y}, {}, {}}; }
Segment ln(double x, double y) { return {K::Line, {x, y}, {}, {}}; }
// A close carries the point it returns to, the start of its subpath: "m10 20 ... z" ends in cl(10,
// 20).
Segment cl(double x, double y) { return {K::Close, {x, y}, {}, {}}; }
// Arguments follow the order of path data, control point before end point, while the segment
// stores the end point first.
Segment qd(double cx, double cy, double x, double y) { return {K::Quad, {x, y}, {cx, cy}, {}}; }
Segment cu(double c1x, double c1y, double c2x, double c2y, double x, double y) {
  return {K::Cubic, {x, y}, {c1x, c1y}, {c2x, c2y}};
}

// Gives failures a readable form. It prints end points only, so two paths that differ just in
// their control points look the same here.
std::string show(const std::vector<Segment>& segs) {
  std::string out;
  for (const Segment& s : segs) {
    // The letters are indexed by the enumerator's value and must stay in the order of SegmentKind.
    out += "MLQCZ"[static_cast<int>(s.kind)];
    out += "(" + std::to_string(s.p.x) + "," + std::to_string(s.p.y) + ")";
  }
  return out;
}

// Evaluates the cubic in its Bernstein form. A segment does not know where it starts, so the
// caller passes the previous end point as p0.
Point cubic_at(Point p0, const Segment& s, double t) {
  const double u = 1 - t;
  return {u * u * u * p0.x + 3 * u * u * t * s.c1.x + 3 * u * t * t * s.c2.x + t * t * t * s.p.x,
          u * u * u * p0.y + 3 * u * u * t * s.c1.y + 3 * u * t * t * s.c2.y + t * t * t * s.p.y};
}

}  // namespace

TEST(PathData, ResolvesRelativeFormsShorthandsAndImplicitCommands) {
  struct Case {
    const char* d;
    std::vector<Segment> want;
    bool complete;
  };
  // Reflection is twice the current point less the old control point: after Q5 10 10 0, T takes
  // (2*10-5, 2*0-10) = (15, -10). In ".5.5-1-1" a second dot or a sign starts the next number,
  // which gives four.
  const std::vector<Case> cases = {
      {"M10 20 L30 40", {mv(10, 20), ln(30, 40)}, true},
      {"m10 20 l5 5 h10 v-5 H0 V0 z",
       {mv(10, 20), ln(15, 25), ln(25, 25), ln(25, 20), ln(0, 20), ln(0, 0), cl(10, 20)}, true},
      // Coordinates after a move are lines, relative after a relative move.
      {"M0 0 10 0 10 10", {mv(0, 0), ln(10, 0), ln(10, 10)}, true},
      {"m1 1 2 2", {mv(1, 1), ln(3, 3)}, true},
      // Numbers without separators, signs and exponents.
      {"M.5.5-1-1", {mv(0.5, 0.5), ln(-1, -1)}, true},
      {"M1e1,2E-1", {mv(10, 0.2)}, true},
      // Shorthands reflect the previous control point, or take the current point.
      {"M0 0 C0 10 10 10 10 0 S20 -10 20 0", {mv(0, 0), cu(0, 10, 10, 10, 10, 0), cu(10, -10, 20, -10, 20, 0)}, true},
      {"M0 0 S10 10 20 0", {mv(0, 0), cu(0, 0, 10, 10, 20, 0)}, true},
      {"M0 0 Q5 10 10 0 T20 0", {mv(0, 0), qd(5, 10, 10, 0), qd(15, -10, 20, 0)}, true},
      {"M0 0 L5 5 T10 0", {mv(0, 0), ln(5, 5), qd(5, 5, 10, 0)}, true},
      {"m0 0 c1 2 3 4 5 6 s1 1 2 2", {mv(0, 0), cu(1, 2, 3, 4, 5, 6), cu(7, 8, 6, 7, 7, 8)}, true},
      // A drawing command after a close starts a new subpath at the closed one's start.
      {"M0 0 L10 0 L10 10 Z L5 5", {mv(0, 0), ln(10, 0), ln(10, 10), cl(0, 0), mv(0, 0), ln(5, 5)}, true},
      {"M10 10 l5 0 z l1 1", {mv(10, 10), ln(15, 10), cl(10, 10), mv(10, 10), ln(11, 11)}, true},
      {"M0 0 Z M5 5 Z", {mv(0, 0), cl(0, 0), mv(5, 5), cl(5, 5)}, true},
      // Arcs: a zero radius is a line; an arc to its own start draws nothing.
      {"M0 0 A0 5 0 0 1 10 0", {mv(0, 0), ln(10, 0)}, true},
      {"M3 4 A5 5 0 0 1 3 4", {mv(3, 4)}, true},
      // The segments before an error stand.
      {"L10 10", {}, false},
      {"M0 0 L10", {mv(0, 0)}, false},
      {"M0 0 L10 10 X 1", {mv(0, 0), ln(10, 10)}, false},
      {"M0 0 Z 5 5", {mv(0, 0), cl(0, 0)}, false},
      {"M0 0 L1e999 0", {mv(0, 0)}, false},
      {"M0 0 Lnan 0", {mv(0, 0)}, false},
      {"", {}, true},
  };
  for (const Case& c : cases) {
    // The cap of 1000 is far above any row's count, so a false complete flag here comes from the
    // text alone.
    const PathData pd = parse_path(c.d, 1000);
    EXPECT_EQ(show(pd.segments), show(c.want)) << c.d;
    // This also covers the control points, which the printed form leaves out.
    EXPECT_EQ(pd.segments, c.want) << c.d;
    EXPECT_EQ(pd.complete, c.complete) << c.d;
  }
}

// Each row has an unrotated ellipse, so the check needs only its centre and radii. In the first,
// the half circle starts at 180 degrees, passes (5, -5) at 270 and ends at (10, 0).
TEST(PathData, ArcsBecomeQuarterTurnCubicsOnTheEllipse) {
  struct Case {
    const char* d;
    std::size_t cubics;
    Point centre;
    // The radii actually drawn: the A1 1 row expects 5, since a span of 10 needs at least that.
    double rx, ry;
    Point through;  // the end of the first cubic
  };
  const std::vector<Case> cases = {
      // Sweep 1 runs with increasing angle, which is clockwise on a y-down page.
      {"M0 0 A5 5 0 0 1 10 0", 2, {5, 0}, 5, 5, {5, -5}},
      {"M0 0 A5 5 0 0 0 10 0", 2, {5, 0}, 5, 5, {5, 5}},
      // Flags written without separators, relative end point.
      {"M0 0a5 5 0 0110 0", 2, {5, 0}, 5, 5, {5, -5}},
      // Radii too small to reach are scaled up.
      {"M0 0 A1 1 0 0 1 10 0", 2, {5, 0}, 5, 5, {5, -5}},
      // The large arc of a circle through two points a quarter apart: three quarters.
      {"M10 0 A10 10 0 1 1 0 10", 3, {10, 10}, 10, 10, {20, 10}},
      {"M20 0 A20 10 0 0 1 0 10", 1, {0, 0}, 20, 10, {0, 10}},
  };
  for (const Case& c : cases) {
    const PathData pd = parse_path(c.d, 1000);
    ASSERT_TRUE(pd.complete) << c.d;
    // One more than the cubics, for the leading move.
    ASSERT_EQ(pd.segments.size(), c.cubics + 1) << c.d;
    Point from = pd.segments[0].p;
    EXPECT_NEAR(pd.segments[1].p.x, c.through.x, 1e-9) << c.d;
    EXPECT_NEAR(pd.segments[1].p.y, c.through.y, 1e-9) << c.d;
    for (std::size_t i = 1; i < pd.segments.size(); ++i) {
      const Segment& s = pd.segments[i];
      ASSERT_EQ(s.kind, K::Cubic) << c.d;
      // Inner points are sampled because the ends alone would not show a curve that bulges
      // wrongly.
      for (double t : {0.25, 0.5, 0.75}) {
        const Point q = cubic_at(from, s, t);
        // Dividing by the radii maps the ellipse to the unit circle. A cubic only approximates a
        // quarter turn, with a radial error of a few ten-thousandths, hence the wide tolerance.
        const double ex = (q.x - c.centre.x) / c.rx, ey = (q.y - c.centre.y) / c.ry;
        EXPECT_NEAR(std::hypot(ex, ey), 1.0, 1e-3) << c.d << " piece " << i;
      }
      from = s.p;
    }
  }
}

// The move counts towards the cap: with two allowed, M0 0 and L1 1 are kept and L2 2 stops the
// parse.
TEST(PathData, StopsAtTheSegmentCap) {
  const PathData pd = parse_path("M0 0 L1 1 L2 2 L3 3", 2);
  EXPECT_EQ(pd.segments.size(), 2u);
  EXPECT_FALSE(pd.complete);
}

TEST(Transforms, ComposeLeftToRight) {
  struct Case {
    const char* text;
    Point in;
    Point out;
  };
  // A missing y is 0 for translate but repeats x for scale. For the matrix row, x = 1+3+5 = 9 and
  // y = 2+4+6 = 12.
  const std::vector<Case> cases = {
      {"translate(10)", {1, 1}, {11, 1}},
      {"translate(10,20)", {1, 1}, {11, 21}},
      {"scale(2)", {1, 3}, {2, 6}},
      {"scale(2 3)", {1, 1}, {2, 3}},
      {"rotate(90)", {1, 0}, {0, 1}},
      {"rotate(90 10 10)", {20, 10}, {10, 20}},
      {"skewX(45)", {0, 2}, {2, 2}},
      {"skewY(45)", {2, 0}, {2, 2}},
      {"matrix(1 2 3 4 5 6)", {1, 1}, {9, 12}},
      // The rightmost transform applies first.
      {"translate(10 0) scale(2)", {1, 1}, {12, 2}},
      {"scale(2),translate(10 0)", {1, 1}, {22, 2}},
      {"  rotate( 180 )  ", {1, 2}, {-1, -2}},
      {"", {1, 2}, {1, 2}},
  };
  for (const Case& c : cases) {
    const auto t = parse_transform(c.text);
    ASSERT_TRUE(t) << c.text;
    const Point p = t->apply(c.in);
    EXPECT_NEAR(p.x, c.out.x, 1e-9) << c.text;
    EXPECT_NEAR(p.y, c.out.y, 1e-9) << c.text;
  }
  // The last string begins with a valid transform, yet trailing text makes the whole list fail.
  for (const char* bad : {"translate(", "foo(1)", "scale()", "rotate(1 2)", "matrix(1 2 3)", "translate(1) x"}) {
    EXPECT_FALSE(parse_transform(bad)) << bad;
  }
}

TEST(Numbers, NumbersListsAndLengths) {
  EXPECT_EQ(parse_number("  1.5 "), 1.5);
  EXPECT_EQ(parse_number("+2"), 2.0);
  EXPECT_EQ(parse_number("-.5e1"), -5.0);
  for (const char* bad : {"", "1e400", "nan", "inf", "1.5x", "--1", "."}) EXPECT_FALSE(parse_number(bad)) << bad;

  EXPECT_EQ(parse_numbers("0 0, 10,20 30-5"), (std::vector<double>{0, 0, 10, 20, 30, -5}));
  // A list keeps the numbers before the first thing it cannot read, where parse_number would
  // refuse the text.
  EXPECT_EQ(parse_numbers("1 2 x 3"), (std::vector<double>{1, 2}));

  struct Case {
    const char* text;
    std::optional<Length> want;
  };
  // The unit must touch its number, though space after it is fine. In "2em" the e belongs to the
  // unit and must not be read as an exponent.
  const std::vector<Case> cases = {
      {"210mm", Length{210, Unit::Mm}}, {"2.5", Length{2.5, Unit::None}}, {"50%", Length{50, Unit::Percent}},
      {"1e2px", Length{100, Unit::Px}}, {"2em", Length{2, Unit::Em}},     {"1in ", Length{1, Unit::In}},
      {"3pt", Length{3, Unit::Pt}},     {"1pc", Length{1, Unit::Pc}},     {"2cm", Length{2, Unit::Cm}},
      {"3 mm", std::nullopt},           {"mm", std::nullopt},             {"3furlongs", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_length(c.text), c.want) << c.text;
}
