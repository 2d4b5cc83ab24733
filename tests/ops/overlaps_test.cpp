#include "ops/overlaps.hpp"

#include <algorithm>
#include <variant>

#include <gtest/gtest.h>

#include "ops/ops.hpp"
#include "shape_fixture.hpp"

namespace overlaps_test {

using namespace tavelo;
using namespace ops_fixture;
using design::Area;
using design::Design;
using design::NodeKind;
using design::Path;
using design::params::Style;

namespace {

TEST(RemoveOverlaps, CutsTheLowerSquareAndLeavesTheChosenOverlap) {
  struct Case {
    double overlap;
    double lower_area;  // 10 × 10 less what the upper square covers, shrunk by the overlap
  } cases[] = {{0.0, 75.0}, {-1.0, 75.0}, {0.5, 100.0 - 4.5 * 4.5}, {2.0, 100.0 - 3.0 * 3.0}};
  for (const Case& c : cases) {
    Design d = design_with({object(1, Area{{square(0, 0, 10)}}, "Lower"), object(2, Area{{square(5, 5, 10)}}, "Upper")});
    const auto upper = d.objects[1];
    EXPECT_EQ(ops::remove_overlaps(d, test_support::oids({2, 1}), c.overlap), 1u) << c.overlap;
    EXPECT_NEAR(area_of(d.objects[0]), c.lower_area, 1e-9) << c.overlap;
    EXPECT_EQ(d.objects[1], upper);
    EXPECT_FALSE(d.objects[0].cached_blocks);
  }
}

TEST(RemoveOverlaps, LeavesCoveredAndBarelyTouchedFillsAlone) {
  struct Case {
    const char* what;
    std::vector<Node> lower;
    std::vector<Node> upper;
    std::size_t count;
  } cases[] = {
      {"wholly covered", square(2, 2, 4), square(0, 0, 10), 0},
      {"0.04 mm² overlap", square(0, 0, 10), rect(9.996, 0, 20, 10), 0},
      {"0.1 mm² overlap", square(0, 0, 10), rect(9.99, 0, 20, 10), 1},
      {"apart", square(0, 0, 10), square(20, 0, 10), 0},
  };
  for (const Case& c : cases) {
    Design d = design_with({object(1, Area{{c.lower}}), object(2, Area{{c.upper}})});
    const Design before = d;
    EXPECT_EQ(ops::remove_overlaps(d, test_support::oids({1, 2}), 0.0), c.count) << c.what;
    if (c.count == 0) {
      EXPECT_EQ(d, before) << c.what;
    }
  }
}

TEST(RemoveOverlaps, EachFillIsCutByTheLaterFillsAsTheyWereAtTheStart) {
  // Three stacked strips: the lowest is cut by both above, the middle by the top only.
  Design d = design_with({object(1, Area{{rect(0, 0, 30, 10)}}), object(2, Area{{rect(10, 0, 40, 10)}}),
                          object(3, Area{{rect(20, 0, 50, 10)}}),
                          object(4, Path{{Node::corner({0, 5}), Node::corner({60, 5})}, false}, "Line", Style::Run)});
  const auto top = d.objects[2];
  const auto line = d.objects[3];
  EXPECT_EQ(ops::remove_overlaps(d, test_support::oids({1, 2, 3, 4}), 0.0), 2u);
  EXPECT_NEAR(area_of(d.objects[0]), 100.0, 1e-9);
  EXPECT_NEAR(area_of(d.objects[1]), 100.0, 1e-9);
  EXPECT_EQ(d.objects[2], top);
  EXPECT_EQ(d.objects[3], line);  // an open line neither cuts nor is cut

  // Two later fills that overlap each other cover their overlap too.
  Design both = design_with({object(1, Area{{rect(0, 0, 30, 10)}}), object(2, Area{{rect(0, 0, 20, 10)}}),
                             object(3, Area{{rect(10, 0, 30, 10)}})});
  EXPECT_EQ(ops::remove_overlaps(both, test_support::oids({1, 2, 3}), 0.0), 1u);  // the lowest vanishes: kept
  EXPECT_NEAR(area_of(both.objects[0]), 300.0, 1e-9);
  EXPECT_NEAR(area_of(both.objects[1]), 100.0, 1e-9);
}

TEST(RemoveOverlaps, ALineStyleOutlineBecomesATatamiFill) {
  Design d = design_with({object(1, Path{square(0, 0, 10), true}, "Outline", Style::Run), object(2, Area{{square(5, 5, 10)}})});
  EXPECT_EQ(ops::remove_overlaps(d, test_support::oids({1, 2}), 0.0), 1u);
  EXPECT_EQ(d.objects[0].style, Style::Tatami);
  EXPECT_TRUE(std::holds_alternative<Area>(d.objects[0].shape));
}

TEST(RemoveOverlaps, ClassicGivesCornerNodesAndTheDefaultFitsCurves) {
  const auto run = [](bool classic) {
    Design d = design_with({object(1, Area{{square(0, 0, 20)}}), object(2, Area{{circle(20, 10, 6)}})});
    const std::size_t n = classic ? ops::remove_overlaps_classic(d, test_support::oids({1, 2}), 0.0)
                                  : ops::remove_overlaps(d, test_support::oids({1, 2}), 0.0);
    EXPECT_EQ(n, 1u);
    return std::get<Area>(d.objects[0].shape).rings;
  };
  const auto classic = run(true);
  for (const auto& ring : classic) {
    for (const Node& n : ring) {
      EXPECT_EQ(n.kind, NodeKind::Corner);
      EXPECT_FALSE(n.h_in || n.h_out);
    }
  }
  const auto fitted = run(false);
  ASSERT_EQ(fitted.size(), 1u);
  EXPECT_LT(fitted[0].size(), classic[0].size());  // the circle's bite is a few curved nodes
  EXPECT_TRUE(std::ranges::any_of(fitted[0], [](const Node& n) { return n.h_in.has_value() || n.h_out.has_value(); }));
}

}  // namespace

}  // namespace overlaps_test
