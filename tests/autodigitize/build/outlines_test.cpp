/*
 * Checks how a part's pixel mask becomes a sewable outline: growth under parts sewn later, pulling
 * sharp corners back from parts sewn earlier, and splitting arms off a fill. Position grids hold
 * the sewing order per cell, with -1 for background, and a Placement ties such a grid to
 * millimetres. Scale, frame and placement have to agree within a test, or its expected numbers no
 * longer hold.
 */
#include "autodigitize/build/outlines.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "design/paths/node_path.hpp"

#include "support/label_grid.hpp"

namespace tavelo::autodigitize {
namespace {

using design::Node;
using geom::Pt;
using raster::Mask;

BuildValues values_at(double px_per_mm, double pull = 0.2, double underlap = 0.3175) {
  BuildValues v;
  v.px_per_mm = px_per_mm;
  v.pull = pull;
  v.underlap = underlap;
  // Whole cells, at least one: 0.3175 mm is 3.175 cells at 10 px/mm and gives 3, while at 4 px/mm
  // it is 1.27 cells and gives 1.
  v.underlap_px = static_cast<std::uint32_t>(std::max(std::round(underlap * px_per_mm), 1.0));
  v.hold_back = 0.2 + pull;
  v.opening_radius = static_cast<float>(3.5 * px_per_mm);
  v.underlap_radius = static_cast<float>(underlap * px_per_mm);
  v.trace.min_arm = 2.4;
  return v;
}

using test_support::mask_of;

// The notch is only 2 cells wide, so closing would fill it; an empty later mask must leave even
// that untouched.
TEST(GrowAndClose, WithoutLaterPartsTheBodyStaysAsItIs) {
  const Mask body = mask_of(30, 30, [](double x, double y) {
    return x >= 5 && x < 25 && y >= 5 && y < 25 && !(x >= 12 && x < 14 && y < 15);
  });
  EXPECT_EQ(grow_and_close(body, Mask(30, 30), values_at(10.0)), body);
}

TEST(GrowAndClose, GrowsUnderALaterPartByTheUnderlapAndFillsItsNarrowNotches) {
  // A body with a 4-cell notch in its right side (under the later part) and one in its left
  // side (open to the outside of the artwork); underlap 3 cells at 10 px/mm.
  const Mask body = mask_of(50, 40, [](double x, double y) {
    const bool box = x >= 10 && x < 30 && y >= 5 && y < 35;
    const bool right_notch = x >= 24 && y >= 18 && y < 22;
    const bool left_notch = x < 16 && y >= 18 && y < 22;
    return box && !right_notch && !left_notch;
  });
  const Mask later = mask_of(50, 40, [](double x, double) { return x >= 24; });
  const Mask grown = grow_and_close(body, later, values_at(10.0));
  for (std::size_t y = 5; y < 35; ++y) {
    // Column 29 is the body's last, so three cells of growth end at column 32. The notch's rows
    // are left out because the nearest body cells sit diagonally: (29, 17) is about 3.16 cells
    // from (32, 18).
    if (y < 18 || y >= 22) {
      EXPECT_TRUE(grown.at(32, y)) << "row " << y;  // three cells past the edge
    }
    EXPECT_FALSE(grown.at(33, y)) << y;  // and no more
    for (std::size_t x = 24; x < 30; ++x) EXPECT_TRUE(grown.at(x, y)) << x << "," << y;
  }
  for (std::size_t y = 18; y < 22; ++y)
    for (std::size_t x = 10; x < 16; ++x) EXPECT_FALSE(grown.at(x, y)) << x << "," << y;
  EXPECT_FALSE(grown.at(9, 20));
}

// A spike of 30 degrees with its tip at (5, 1), pointing up (y down); analysis grid at
// 10 px/mm from (0, 0).
std::vector<Ring> spike() {
  const double s = std::tan(15.0 * 3.14159265358979323846 / 180.0) * 4.0;
  return {{Node::corner({5.0, 1.0}), Node::corner({5.0 + s, 5.0}), Node::corner({5.0 - s, 5.0})}};
}

TEST(HoldBackCorners, SpikeIntoAnEarlierPartIsPulledBackAlongItsBisector) {
  struct Case {
    const char* what;
    std::int32_t beyond_tip;  // order position 0.3 mm beyond the tip
    double hold_back;
    double tip_y;
  };
  const Case cases[] = {
      {"earlier part, no fabric", 0, 0.4, 1.4},
      {"earlier part, knit polo", 0, 0.5, 1.5},
      {"background", -1, 0.4, 1.0},
      {"the part itself", 1, 0.4, 1.0},
      {"later part", 2, 0.4, 1.0},
  };
  for (const Case& c : cases) {
    autodigitize::PositionGrid positions(100, 100, -1);
    // Marks x 4.5 to 5.5 mm and y 0 to 1 mm, just above the tip. The rest stays background, so
    // only the tip can meet another part.
    for (std::size_t y = 0; y < 10; ++y)
      for (std::size_t x = 45; x < 55; ++x) positions.set(x, y, c.beyond_tip);
    std::vector<Ring> rings = spike();
    // The part's own position is 1, so of the tested values only 0 counts as earlier; the tip then
    // moves from y 1.0 down by the whole hold-back, to 1.4 or 1.5.
    hold_back_corners(rings, Placement{1, &positions, Pt{0, 0}, 0.1}, c.hold_back);
    EXPECT_NEAR(rings[0][0].p.x, 5.0, 1e-12) << c.what;
    EXPECT_NEAR(rings[0][0].p.y, c.tip_y, 1e-12) << c.what;
    EXPECT_EQ(rings[0][1], spike()[0][1]) << c.what;  // 75 degrees: not sharp
    EXPECT_EQ(rings[0][2], spike()[0][2]) << c.what;
  }
}

TEST(HoldBackCorners, SquareCornersAndHandlesStay) {
  autodigitize::PositionGrid positions(200, 200, 0);  // every neighbour sewn earlier
  std::vector<Ring> rings = {{Node::corner({2, 2}), Node::corner({8, 2}), Node::corner({8, 8}),
                              Node::corner({2, 8})}};
  const std::vector<Ring> before = rings;
  hold_back_corners(rings, Placement{3, &positions, Pt{0, 0}, 0.1}, 0.4);
  EXPECT_EQ(rings, before);

  std::vector<Ring> handled = spike();
  // Handles along the two edges keep them straight and the tip sharp.
  const Pt h_in = (handled[0][2].p - handled[0][0].p) * 0.1, h_out = (handled[0][1].p - handled[0][0].p) * 0.1;
  handled[0][0].h_in = h_in;
  handled[0][0].h_out = h_out;
  hold_back_corners(handled, Placement{1, &positions, Pt{0, 0}, 0.1}, 0.4);
  EXPECT_NEAR(handled[0][0].p.y, 1.4, 1e-9);
  // Handles are offsets from their node, so leaving them unchanged carries them along with the
  // moved tip.
  EXPECT_EQ(handled[0][0].h_in, h_in);
  EXPECT_EQ(handled[0][0].h_out, h_out);
}

TEST(HoldBackCorners, ProbeBeyondTheGridOrBeforeItsOriginIsSkipped) {
  autodigitize::PositionGrid positions(10, 10, 0);
  // The grid covers 1 mm each way and the probe lands near (5, 0.7). These origins put it at
  // column 15, at column 1050 and at row -1. Each cell holds an earlier position, so a wrongly
  // read one would move the tip.
  for (Pt origin : {Pt{3.5, 0.0}, Pt{-100.0, -100.0}, Pt{0.0, 0.8}}) {
    std::vector<Ring> rings = spike();
    hold_back_corners(rings, Placement{1, &positions, origin, 0.1}, 0.4);
    EXPECT_EQ(rings, spike()) << origin.x << "," << origin.y;
  }
}

TEST(FillOutline, ArmsThatAreRealAreSplitOffAndTheRestFilledWhole) {
  // At 4 px/mm the opening radius is 14 cells: a disc of radius 30 with a tapering spike
  // (no arm) and a straight bar 10 cells thick and 40 long (a real arm).
  const auto disc = [](double x, double y) { return std::hypot(x - 80.0, y - 45.0) < 30.0; };
  const auto spike_px = [](double x, double y) {
    return x >= 108 && x < 120 && std::abs(y - 45.0) < (120.0 - x) * 0.35;
  };
  const auto bar = [](double x, double y) { return y >= 40 && y < 50 && x >= 5 && x < 55; };
  const raster::PixelFrame frame{Pt{0, 0}, 0.25};
  autodigitize::PositionGrid positions(150, 90, -1);
  const BuildValues v = values_at(4.0);
  {
    const Mask m = mask_of(150, 90, [&](double x, double y) { return disc(x, y) || spike_px(x, y); });
    const FillOutline out = fill_outline(m, frame, Mask(150, 90), true, Placement{0, &positions, {}, 0.25}, v);
    ASSERT_TRUE(out.arms);
    // A split was asked for but found nothing: the mask is present and empty, and the body keeps
    // the spike's cells.
    EXPECT_EQ(raster::count(*out.arms), 0u);
    EXPECT_EQ(out.body, m);
    EXPECT_EQ(out.rings.size(), 1u);
  }
  {
    const Mask m = mask_of(150, 90, [&](double x, double y) { return disc(x, y) || bar(x, y); });
    const FillOutline out = fill_outline(m, frame, Mask(150, 90), true, Placement{0, &positions, {}, 0.25}, v);
    ASSERT_TRUE(out.arms);
    EXPECT_GT(raster::count(*out.arms), 80u);
    EXPECT_TRUE(out.arms->at(10, 45));
    EXPECT_FALSE(out.body.at(10, 45));
    EXPECT_TRUE(out.body.at(80, 45));
  }
}

TEST(FillOutline, TwoPiecesGiveTheRingsOfBoth) {
  const Mask m = mask_of(60, 30, [](double x, double y) {
    return y >= 5 && y < 25 && ((x >= 5 && x < 25) || (x >= 35 && x < 55));
  });
  autodigitize::PositionGrid positions(60, 30, -1);
  const FillOutline out = fill_outline(m, raster::PixelFrame{Pt{1, 2}, 0.1}, Mask(60, 30), false,
                                       Placement{0, &positions, Pt{1, 2}, 0.1}, values_at(10.0));
  ASSERT_EQ(out.rings.size(), 2u);
  // Without the split request there is no arms mask at all, unlike the empty one above.
  EXPECT_FALSE(out.arms);
  // Columns 5 to 54 span 0.5 to 5.5 mm and rows 5 to 24 span 0.5 to 2.5 mm, each shifted by the
  // frame's origin (1, 2).
  for (const Ring& r : out.rings)
    for (const Node& n : r) {
      EXPECT_GE(n.p.x, 1.0 + 0.5 - 1e-9);
      EXPECT_LE(n.p.x, 1.0 + 5.5 + 1e-9);
      EXPECT_GE(n.p.y, 2.0 + 0.5 - 1e-9);
      EXPECT_LE(n.p.y, 2.0 + 2.5 + 1e-9);
    }
}

}  // namespace
}  // namespace tavelo::autodigitize
