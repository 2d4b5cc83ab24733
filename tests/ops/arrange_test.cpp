/*
 * Checks how an array layout becomes copies: how many there are, where each one goes, whether they
 * all lie in a hoop, and which layout fills a hoop. Offsets are whole tenths of a millimetre
 * relative to copy 0, while the centring shift and every other length are in millimetres, so a
 * copy's place is its offset / 10 plus the shift. Hoops are centred on the origin and y grows
 * downwards. Layouts found by fit are handed back to fits, so the two must agree on the same
 * limits.
 */
#include "ops/arrange.hpp"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace arrange_test {

using namespace tavelo;
using design::ArrayLayout;
using design::CopyOffset;
using design::Spacing;
using geom::BBox;
using geom::Pt;
namespace arrange = ops::arrange;

namespace {

// A count of 0 means the full grid. Spacing stays at its default, a gap added to the box size,
// unless a test sets Pitch.
ArrayLayout grid(std::uint32_t cols, std::uint32_t rows, std::uint32_t count = 0) {
  ArrayLayout l;
  l.columns = cols;
  l.rows = rows;
  l.count = count;
  return l;
}

// The radius runs from the circle's centre to each copy; the angle is in degrees, clockwise from
// the top, and places copy 0.
ArrayLayout circle(std::uint32_t count, double radius, double angle = 0.0) {
  ArrayLayout l;
  l.circle = true;
  l.count = count;
  l.radius = radius;
  l.angle = angle;
  return l;
}

const BBox unit{{0, 0}, {10, 10}};

std::vector<Pt> corners(const BBox& b) { return {b.min, {b.max.x, b.min.y}, b.max, {b.min.x, b.max.y}}; }

design::Hoop hoop(double w, double h, design::HoopShape shape = design::HoopShape::Rect) {
  return design::Hoop{"test", w, h, shape};
}

TEST(ArrayCount, GridsAndCircles) {
  struct Case {
    ArrayLayout layout;
    std::uint32_t copies;
  };
  // A grid never has more copies than cells, so 10 in a 3 x 2 grid becomes 6. Zero columns, rows
  // or circle copies count as one.
  const std::vector<Case> cases{
      {grid(3, 2, 4), 4}, {grid(3, 2, 0), 6}, {grid(3, 2, 10), 6}, {grid(0, 0, 0), 1},
      {circle(0, 5), 1},  {circle(7, 5), 7},
  };
  for (const Case& c : cases) EXPECT_EQ(arrange::count(c.layout), c.copies);
}

TEST(ArrayOffsets, GridRowByRow) {
  ArrayLayout l = grid(3, 2, 4);
  l.across = 2.0;
  l.down = 1.0;
  const auto o = arrange::layout_offsets(l, unit);
  // With a gap the step is box size plus gap: 10 + 2 mm across is 120 and 10 + 1 mm down is 110.
  // The fourth copy starts the second row.
  EXPECT_EQ(o.offsets, (std::vector<CopyOffset>{{0, 0}, {120, 0}, {240, 0}, {0, 110}}));
  EXPECT_EQ(o.shift, (Pt{}));
  l.spacing = {Spacing::Pitch, Spacing::Pitch};
  // With a pitch the box size is left out, so 2 mm is the whole step.
  EXPECT_EQ(arrange::layout_offsets(l, unit).offsets[1], (CopyOffset{20, 0}));
}

TEST(ArrayOffsets, OneTwoAndSevenCopies) {
  for (const std::uint32_t n : {1u, 2u, 7u}) {
    ArrayLayout row = grid(4, 2, n);
    row.across = 5.0;
    const auto g = arrange::layout_offsets(row, unit);
    ASSERT_EQ(g.offsets.size(), n);
    for (std::uint32_t i = 0; i < n; ++i) {
      // Seven copies leave the second row short: copy 5 is column 1 of row 1, at (150, 100).
      EXPECT_EQ(g.offsets[i], (CopyOffset{static_cast<std::int32_t>(150 * (i % 4)), static_cast<std::int32_t>(100 * (i / 4))}));
    }
    const auto c = arrange::layout_offsets(circle(n, 30.0, 90.0), unit);
    ASSERT_EQ(c.offsets.size(), n);
    EXPECT_EQ(c.offsets[0], (CopyOffset{0, 0}));
    // Copy 0 sits at 90 degrees, 30 mm right of the centre; every copy is 30 mm from it.
    for (const auto& o : c.offsets) {
      // Each axis is rounded by up to 0.05 mm, so a copy can be about 0.071 mm off the circle; the
      // tolerance of 0.08 just covers that.
      EXPECT_NEAR(std::hypot(o.first / 10.0 + 30.0, o.second / 10.0), 30.0, 0.08);
    }
  }
}

TEST(ArrayOffsets, CircleClockwiseFromTheTop) {
  const auto o = arrange::layout_offsets(circle(6, 10.0), unit);
  ASSERT_EQ(o.offsets.size(), 6u);
  EXPECT_EQ(o.offsets[0], (CopyOffset{0, 0}));
  // Copy 0 is at (0, -10) from the centre and copy 1 at (8.66, -5), a difference of (8.66, 5) mm.
  EXPECT_EQ(o.offsets[1], (CopyOffset{87, 50}));   // 60 degrees clockwise: right and down
  EXPECT_EQ(o.offsets[3], (CopyOffset{0, 200}));   // the bottom
  EXPECT_EQ(o.offsets[5], (CopyOffset{-87, 50}));
}

TEST(ArrayOffsets, CentringPutsTheArrayOnTheHoopCentre) {
  const BBox b{{10, 10}, {20, 30}};
  ArrayLayout one = grid(1, 1);
  one.centred = true;
  EXPECT_EQ(arrange::layout_offsets(one, b).shift, (Pt{-15, -20}));
  ArrayLayout three = grid(3, 1);
  three.centred = true;
  three.across = 5;
  const auto o = arrange::layout_offsets(three, b);  // 10 + 15 + 15 mm wide in all
  // The row spans x 10..50, so its middle is 30. The box centre gives 20 - 5 of that and the two
  // extra steps of 15 mm the other 15.
  EXPECT_DOUBLE_EQ(o.shift.x, -20.0 - 10.0);
  ArrayLayout ring = circle(4, 20.0);
  ring.centred = true;
  // The circle's centre, not the box of the copies, goes to the origin: it lies 20 mm below copy
  // 0's centre at (15, 20).
  EXPECT_EQ(arrange::layout_offsets(ring, b).shift, (Pt{-15, -40}));
}

TEST(ArrayOffsets, ConversionsSaturate) {
  ArrayLayout l = grid(2, 1);
  l.spacing = {Spacing::Pitch, Spacing::Pitch};
  l.across = 1e300;
  // A double beyond the int32 range must be clamped before the cast, which is undefined behaviour
  // otherwise; NaN becomes 0 for the same reason.
  EXPECT_EQ(arrange::layout_offsets(l, unit).offsets[1].first, std::numeric_limits<std::int32_t>::max());
  l.across = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(arrange::layout_offsets(l, unit).offsets[1].first, 0);
  // A stored layout asking for billions of copies lists a bounded number.
  EXPECT_EQ(arrange::layout_offsets(circle(4'000'000'000u, 10.0), unit).offsets.size(), 1'000'000u);
}

TEST(ArrayFits, RoundHoopsAreEllipses) {
  const std::vector<Pt> corner{{40, 40}};
  const BBox b{{40, 40}, {40, 40}};
  EXPECT_TRUE(arrange::fits(grid(1, 1), b, corner, hoop(100, 100)));
  // Each coordinate is within 50, but the ellipse test gives 0.8² + 0.8² = 1.28, which is over 1.
  EXPECT_FALSE(arrange::fits(grid(1, 1), b, corner, hoop(100, 100, design::HoopShape::Round)));
  // With no points there is nothing that could lie outside, whatever the box.
  EXPECT_TRUE(arrange::fits(grid(1, 1), b, {}, hoop(1, 1)));
  // Five copies, centred: 50 x 30 mm in all.
  ArrayLayout l = grid(3, 2, 5);
  l.centred = true;
  l.spacing = {Spacing::Pitch, Spacing::Pitch};
  l.across = 20;
  l.down = 20;
  const auto pts = corners(unit);
  // The width of 2 x 20 + 10 mm equals the hoop's, so touching the edge still fits. The short last
  // row doesn't reduce the height of 30.
  EXPECT_TRUE(arrange::fits(l, unit, pts, hoop(50, 31)));
  EXPECT_FALSE(arrange::fits(l, unit, pts, hoop(50, 29)));
}

TEST(ArrayFits, AGridIsDecidedAsIfEveryCopyWereTested) {
  // The grid answer looks at a few corner copies only. On random grids (short last rows,
  // negative spacing, centred or not) it must agree with testing every listed copy, on
  // hoops just too small and just large enough, where the copy that decides is found.
  const auto inside = [](Pt q, const design::Hoop& h) {
    if (h.shape == design::HoopShape::Round) {
      const double x = q.x / (h.width / 2.0);
      const double y = q.y / (h.height / 2.0);
      return x * x + y * y <= 1.000001;
    }
    return std::fabs(q.x) <= h.width / 2.0 + 1e-6 && std::fabs(q.y) <= h.height / 2.0 + 1e-6;
  };
  // The fixed seed makes a failing trial repeat on the next run with the same build.
  std::mt19937 rng(7);
  const auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  const auto whole = [&](std::uint32_t lo, std::uint32_t hi) {
    return std::uniform_int_distribution<std::uint32_t>(lo, hi)(rng);
  };
  int refused = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    ArrayLayout l = grid(whole(1, 7), whole(1, 7));
    // 0 draws the full grid; a count below the columns leaves a single short row.
    l.count = whole(0, l.columns * l.rows);
    l.spacing = {whole(0, 1) ? Spacing::Pitch : Spacing::Gap, whole(0, 1) ? Spacing::Pitch : Spacing::Gap};
    l.across = real(-12, 20);
    l.down = real(-12, 20);
    l.centred = whole(0, 1) == 1;
    const Pt min{real(-30, 10), real(-30, 10)};
    const BBox box{min, {min.x + real(0, 25), min.y + real(0, 25)}};
    std::vector<Pt> pts = corners(box);
    // An extra point inside the box can't decide the answer, as the hoops are convex and the
    // corners are tested too.
    pts.push_back({real(box.min.x, box.max.x), real(box.min.y, box.max.y)});
    const bool round = whole(0, 1) == 1;
    const double aspect = real(0.5, 2.0);

    std::vector<Pt> placed;
    const arrange::Offsets o = arrange::layout_offsets(l, box);
    for (const CopyOffset& off : o.offsets) {
      const Pt at = Pt{static_cast<double>(off.first) / 10.0, static_cast<double>(off.second) / 10.0} + o.shift;
      for (const Pt& p : pts) placed.push_back(p + at);
    }
    // The hoop width at which the last placed point just fits.
    double need = 0.0;
    for (const Pt& q : placed) {
      const double x = 2.0 * q.x;
      // The hoop's height is its width / aspect, so y is scaled up to the width it calls for: with
      // aspect 2, y = 10 needs a height of 20 and so a width of 40.
      const double y = 2.0 * q.y * aspect;
      need = std::fmax(need, round ? std::hypot(x, y) : std::fmax(std::fabs(x), std::fabs(y)));
    }
    for (const double scale : {0.999, 1.001}) {
      // The floor keeps the hoop from having no size when every point is at the origin.
      const double w = std::fmax(need * scale, 1e-3);
      const auto h = hoop(w, w / aspect, round ? design::HoopShape::Round : design::HoopShape::Rect);
      bool every = true;
      for (const Pt& q : placed) every = every && inside(q, h);
      refused += every ? 0 : 1;
      ASSERT_EQ(arrange::fits(l, box, pts, h), every) << "trial " << trial << " scale " << scale;
    }
  }
  // Only the 2000 smaller hoops should refuse, so this shows that the comparison above saw both
  // answers and not just one.
  EXPECT_GT(refused, 1900);  // the smaller hoop is too small nearly always
}

TEST(ArrayFit, GridsFillTheHoop) {
  const auto pts = corners(unit);
  // The columns and rows passed in are replaced; the spacing is kept. With no gap, 10 mm units
  // fill 100 x 60 mm as 10 x 6.
  const auto best = arrange::fit(grid(1, 1), unit, pts, hoop(100, 60));
  ASSERT_TRUE(best);
  EXPECT_EQ(best->columns, 10u);
  EXPECT_EQ(best->rows, 6u);
  EXPECT_EQ(best->count, 0u);
  EXPECT_TRUE(best->centred);
  EXPECT_TRUE(arrange::fits(*best, unit, pts, hoop(100, 60)));
  // A round hoop holds fewer.
  const auto round = arrange::fit(grid(1, 1), unit, pts, hoop(100, 60, design::HoopShape::Round));
  ASSERT_TRUE(round);
  EXPECT_LT(round->columns * round->rows, 60u);
  EXPECT_TRUE(arrange::fits(*round, unit, pts, hoop(100, 60, design::HoopShape::Round)));
}

TEST(ArrayFit, CapsAndRefusals) {
  // A tiny pitch asks for thousands of columns: held at 200 each way.
  const BBox dot{{0, 0}, {0.001, 0.001}};
  const std::vector<Pt> pts{{0, 0}, {0.001, 0.001}};
  ArrayLayout tiny = grid(1, 1);
  tiny.spacing = {Spacing::Pitch, Spacing::Pitch};
  tiny.across = 0.01;
  tiny.down = 0.01;
  const auto capped = arrange::fit(tiny, dot, pts, hoop(100, 100, design::HoopShape::Round));
  ASSERT_TRUE(capped);
  EXPECT_EQ(capped->columns, 200u);
  EXPECT_EQ(capped->rows, 200u);
  // Without points the hoop sets no limit, so the cap alone ends the search.
  const auto no_points = arrange::fit(tiny, dot, {}, hoop(100, 100));
  ASSERT_TRUE(no_points);
  EXPECT_EQ(no_points->columns, 200u);

  const auto ring = arrange::fit(circle(1, 1000.0), dot, pts, hoop(5000, 5000));
  ASSERT_TRUE(ring);
  // At 360 copies neighbours are still about 17 mm apart, far more than the dot needs, so the cap
  // decides here.
  EXPECT_EQ(ring->count, 360u);
  const auto small = arrange::fit(circle(1, 20.0), unit, corners(unit), hoop(100, 100));
  ASSERT_TRUE(small);
  // For 12 copies the chord is 40 sin(15°) = 10.35 mm; for 13 it is 9.57, too short.
  EXPECT_EQ(small->count, 12u);  // the chord 2 r sin(pi / k) must hold a 10 mm unit

  ArrayLayout flat = grid(1, 1);
  flat.spacing = {Spacing::Pitch, Spacing::Gap};
  // A zero step stacks the columns on one spot, so no number of them would fill the hoop, and no
  // layout is returned.
  EXPECT_FALSE(arrange::fit(flat, unit, corners(unit), hoop(100, 100)));  // pitch 0
  ArrayLayout negative = grid(1, 1);
  // A gap of -12 on a 10 mm box makes the step -2 mm, which is refused like a zero step.
  negative.across = -12;
  EXPECT_FALSE(arrange::fit(negative, unit, corners(unit), hoop(100, 100)));
  // Not even one 10 mm copy goes into a 5 mm hoop, so the result is empty and not a 1 x 1 grid.
  EXPECT_FALSE(arrange::fit(grid(1, 1), unit, corners(unit), hoop(5, 5)));
}

}  // namespace

}  // namespace arrange_test
