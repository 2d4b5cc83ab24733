/*
 * Checks how run_part turns a mask into run stitching, how darkest_colour picks among sewn
 * colours, and how outline_fills adds runs round fills already made. The run_part tests go through
 * run(), which supplies a fresh design and a frame of 0.1 mm per cell and checks the tags shared
 * by its results. The tests themselves then compare only count, shape, style and size.
 */
#include "autodigitize/build/runs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "support/label_grid.hpp"

namespace tavelo::autodigitize {
namespace {

using design::params::Style;
using geom::Pt;
using raster::Mask;

using test_support::mask_of;

// An empty result passes the loop's checks untested, so callers assert on the size themselves.
std::vector<Made> run(const Mask& m, double width, Pt centre = {}) {
  design::Design d = design::Design::make_default();
  strokes::TraceOpts t;
  t.min_arm = 2.4;
  std::vector<Made> made;
  run_part(m, raster::PixelFrame{Pt{0, 0}, 0.1}, t, width, centre, 4, ThreadIndex{2}, d, made);
  for (const Made& mo : made) {
    EXPECT_EQ(mo.layer, Layer::Run);
    EXPECT_EQ(mo.region, 4u);
    EXPECT_EQ(mo.object.color.value, 2u);
    EXPECT_TRUE(mo.with.empty());
  }
  return made;
}

// 180 x 4 cells, or 18 mm by 0.4 mm. The width handed to run() is separate from this drawn
// thickness, so one mask serves all the cases.
const Mask kLine = mask_of(200, 30, [](double x, double y) { return y >= 12 && y < 16 && x >= 10 && x < 190; });

TEST(RunPart, WidthDecidesOutlineOrCentreLineAndRunOrBean) {
  struct Case {
    double width;
    bool closed;
    Style style;
  };
  // Both limits are met from each side: 7.0 still gives the centre line and only more gives the
  // outline, while 0.6 is already a bean and 0.59 a plain run.
  const Case cases[] = {{7.01, true, Style::Run}, {7.0, false, Style::Bean}, {0.6, false, Style::Bean},
                        {0.59, false, Style::Run}};
  for (const Case& c : cases) {
    const auto made = run(kLine, c.width);
    ASSERT_FALSE(made.empty()) << c.width;
    for (const Made& mo : made) {
      const auto& path = std::get<design::Path>(mo.object.shape.as_variant());
      EXPECT_EQ(path.closed, c.closed) << c.width;
      EXPECT_EQ(mo.object.style, c.style) << c.width;
      EXPECT_EQ(mo.object.params.stitch_len, 2.0);
    }
  }
}

TEST(RunPart, WithoutACentreLineOf0_6mmTheLineBecomesADot) {
  // 4 x 4 cells: a centre line well under 0.6 mm.
  const Mask speck = mask_of(20, 20, [](double x, double y) { return x >= 8 && x < 12 && y >= 8 && y < 12; });
  struct Case {
    double width, radius;
  };
  for (const Case& c : {Case{0.3, 0.25}, Case{0.2, 0.25}, Case{0.8, 0.4}}) {
    // The speck's own middle is at (1, 1) mm, so a dot round (3, 4) shows that the passed centre
    // is used. The radius is half the width but at least 0.25: 0.8 gives 0.4, while 0.2 would give
    // 0.1 and is raised.
    const auto made = run(speck, c.width, Pt{3.0, 4.0});
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].object.name, "Dot");
    const auto& col = std::get<design::Column>(made[0].object.shape.as_variant());
    EXPECT_NEAR(col.left[2].p.x, 3.0 - c.radius, 1e-12);
    EXPECT_NEAR(col.right[2].p.x, 3.0 + c.radius, 1e-12);
    EXPECT_NEAR(col.left[0].p.y, 4.0 - c.radius, 1e-12);
  }
}

TEST(RunPart, RingOfLineWorkGivesAClosedPath) {
  // The half-cell offset measures from cell centres, giving an even band 4 cells thick. At width
  // 0.4 the path is a centre line, so it is closed because the line loops, not because it is an
  // outline.
  const Mask ring = mask_of(120, 120, [](double x, double y) {
    const double r = std::hypot(x + 0.5 - 60, y + 0.5 - 60);
    return r > 40 && r < 44;
  });
  const auto made = run(ring, 0.4);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_TRUE(std::get<design::Path>(made[0].object.shape.as_variant()).closed);
  EXPECT_EQ(made[0].object.style, Style::Run);
}

TEST(DarkestColour, SmallestLightnessAmongSewnColoursFirstOfEquals) {
  Analysis a;
  // Index 4 is the darkest but must be ignored unless listed. Indices 1 and 3 tie at 0.2, and the
  // order of the list, not the index, decides between them.
  for (float l : {0.5f, 0.2f, 0.9f, 0.2f, 0.1f}) a.swatches.push_back(color::Swatch{1, color::Oklab{l, 0, 0}});
  EXPECT_EQ(darkest_colour(a, {0, 1, 2, 3}), ColourIndex{1});
  EXPECT_EQ(darkest_colour(a, {3, 1}), ColourIndex{3});
  EXPECT_EQ(darkest_colour(a, {0, 2, 4}), ColourIndex{4});
  EXPECT_EQ(darkest_colour(a, {}), std::nullopt);
}

TEST(OutlineFills, EveryRingOfEveryFillLayerAreaBecomesAClosedRun) {
  design::Design d = design::Design::make_default();
  auto square = [](double o) {
    return std::vector<design::Node>{design::Node::corner({o, o}), design::Node::corner({o + 1, o}),
                                     design::Node::corner({o + 1, o + 1})};
  };
  std::vector<Made> made;
  // Only this entry is both an area and in the Fill layer. Its two rings add two runs to the three
  // entries, making five; the satin area and the path add none.
  made.push_back(Made{new_object(d, design::Area{{square(0), square(5)}}, Style::Tatami, ThreadIndex{0}), {}, 1,
                      Layer::Fill});
  made.push_back(Made{new_object(d, design::Area{{square(9)}}, Style::SatinFill, ThreadIndex{0}), {}, 2,
                      Layer::Satin});
  made.push_back(Made{new_object(d, design::Path{square(3), true}, Style::Run, ThreadIndex{0}), {}, 3, Layer::Fill});
  outline_fills(ThreadIndex{4}, d, made);
  ASSERT_EQ(made.size(), 5u);
  // New runs are appended after the existing entries, in ring order.
  for (std::size_t k = 3; k < 5; ++k) {
    EXPECT_EQ(made[k].layer, Layer::Run);
    EXPECT_FALSE(made[k].region);
    EXPECT_EQ(made[k].object.color.value, 4u);
    EXPECT_EQ(made[k].object.style, Style::Run);
    const auto& path = std::get<design::Path>(made[k].object.shape.as_variant());
    EXPECT_TRUE(path.closed);
    EXPECT_EQ(path.nodes, square(k == 3 ? 0.0 : 5.0));
  }
}

}  // namespace
}  // namespace tavelo::autodigitize
