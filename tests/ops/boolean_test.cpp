/*
 * Runs the boolean operations, combine, break apart and the grouping of rings into islands on
 * small designs, then reads back ids, draw order, shapes, styles and areas. A boolean goes through
 * polygons and a refit, so its results are judged by area within a tolerance, while combine and a
 * clean break apart move node rings about and are compared node for node. Objects made by an
 * operation take their ids from the design's counter, which starts at 100 here. The refusal tests
 * copy the design first and require it to be equal afterwards, since an operation that fails must
 * leave its input as it was.
 */
#include "ops/boolean.hpp"

#include <algorithm>
#include <random>
#include <variant>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "ops/ops.hpp"
#include "shape_fixture.hpp"

namespace boolean_test {

using namespace tavelo;
using namespace ops_fixture;
using design::Area;
using design::Design;
using design::NodeKind;
using design::Path;
using design::params::Style;
using polyops::BoolOp;

namespace {

// Rectangles on a 0.5 mm grid: every boolean of two is rectilinear, so the refitted
// result has its corners exactly where the polygons have them and its area is exact.
struct Box {
  // Lower and upper corner. The generator below adds at least two grid steps to the lower corner,
  // so x1 > x0 and y1 > y0 hold and area() is positive.
  double x0, y0, x1, y1;
  double area() const { return (x1 - x0) * (y1 - y0); }
};
// Shared area of two boxes: on each axis, the earlier end minus the later start. The clamp at zero
// matters because two negative extents would multiply to a positive area. Boxes (0, 0)-(4, 4) and
// (3, 1)-(6, 2) share 1 by 1, so the result is 1.
double overlap(const Box& a, const Box& b) {
  const double w = std::fmax(0.0, std::fmin(a.x1, b.x1) - std::fmax(a.x0, b.x0));
  const double h = std::fmax(0.0, std::fmin(a.y1, b.y1) - std::fmax(a.y0, b.y0));
  return w * h;
}

TEST(Boolean, AreasOfRandomShapesAgreeWithTheirShoelaceAreas) {
  // A fixed seed makes a failing trial repeatable with the same standard library.
  std::mt19937 rng(20261217);
  // In grid steps: lower corners fall between 0 and 20 mm and sides measure 1 to 15 mm. Multiples
  // of 0.5 are exact in a double, so the expected areas carry no rounding.
  std::uniform_int_distribution<int> corner(0, 40), size(2, 30);
  const auto box = [&] {
    const double x = corner(rng) * 0.5, y = corner(rng) * 0.5;
    return Box{x, y, x + size(rng) * 0.5, y + size(rng) * 0.5};
  };
  int overlapping = 0;
  for (int trial = 0; trial < 200; ++trial) {
    const Box a = box(), b = box();
    const double i = overlap(a, b);
    // Boxes that are apart or merely touch have an empty intersection, which the operation
    // refuses, so those trials are left out.
    if (i <= 0.0) continue;
    ++overlapping;
    // Expected areas by inclusion and exclusion. With a = 12, b = 10 and i = 4 the union is 18,
    // the intersection 4, the difference 8 and the xor 14.
    struct Case {
      BoolOp op;
      double expect;
    } cases[] = {{BoolOp::Union, a.area() + b.area() - i},
                 {BoolOp::Intersection, i},
                 {BoolOp::Difference, a.area() - i},
                 {BoolOp::Xor, a.area() + b.area() - 2 * i}};
    for (const Case& c : cases) {
      if (c.expect <= 0.0) continue;  // a box inside the other leaves nothing to subtract into
      // A success rewrites the base and removes the other object, so each operator needs a fresh
      // design.
      Design d = design_with({object(1, Area{{rect(a.x0, a.y0, a.x1, a.y1)}}),
                              object(2, Area{{rect(b.x0, b.y0, b.x1, b.y1)}})});
      // The ids are given as 2, 1 on purpose: the base is the object that comes first in the
      // design, not in the selection. With the selection's order, the difference would be b minus
      // a.
      ASSERT_EQ(ops::boolean(d, test_support::oids({2, 1}), c.op), ObjectId{1});
      ASSERT_EQ(d.objects.size(), 1u);
      EXPECT_NEAR(area_of(d.objects[0]), c.expect, c.expect * 1e-6)
          << "trial " << trial << " op " << static_cast<int>(c.op);
    }
  }
  // Guards the test itself: if the generator seldom gave overlapping boxes, the loop would pass
  // while checking next to nothing.
  EXPECT_GT(overlapping, 20);
}

TEST(Boolean, UnionKeepsTheEarlierObjectAndLeavesOpenLinesAlone) {
  const Path line{{Node::corner({0, 30}), Node::corner({10, 30})}, false};
  Design d = design_with({object(1, line, "Line", Style::Run), object(2, Area{{square(0, 0, 10)}}, "Lower"),
                          object(3, Area{{square(5, 5, 10)}}, "Upper")});
  // Set so that the check below can see it dropped; the merged outline no longer matches a
  // parametric shape.
  d.objects[1].spec = tavelo::design::paths::ShapeSpec{};
  // Object 1 comes first in the design but is an open line, so it is passed over and object 2
  // becomes the base. The line stays in the design with its nodes unchanged.
  ASSERT_EQ(ops::boolean(d, test_support::oids({3, 1, 2}), BoolOp::Union), ObjectId{2});
  EXPECT_EQ(ids_of(d), (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(std::get<Path>(d.objects[0].shape), line);
  // Two squares of 100 share a 5 by 5 corner: 100 + 100 - 25 = 175.
  EXPECT_NEAR(area_of(d.objects[1]), 175.0, 1e-9);
  EXPECT_EQ(d.objects[1].name, "Lower");
  EXPECT_FALSE(d.objects[1].spec);
  EXPECT_FALSE(d.objects[1].cached_blocks);
}

TEST(Boolean, DifferenceSubtractsTheUnionOfAllTheOthersAtOnce) {
  // The circles' centres are 7 apart with radii of 6, so they overlap, and both lie well inside
  // the 40 by 40 square. Their union is therefore a single hole, which the ring count below relies
  // on.
  Design d = design_with({object(1, Area{{square(0, 0, 40)}}), object(2, Path{circle(15, 20, 6), true}, "A", Style::Run),
                          object(3, Path{circle(22, 20, 6), true}, "B", Style::Run)});
  // Read before the operation, which removes objects 2 and 3 from the design.
  const geom::Rings circles{design::area_rings(d.objects[1])->at(0), design::area_rings(d.objects[2])->at(0)};
  // The expected value uses the circles' flattened rings, not pi r squared, so the flattening
  // error is the same on both sides of the comparison.
  const double expect = 1600.0 - polyops::area(polyops::boolean(geom::Rings{circles[0]}, geom::Rings{circles[1]}, BoolOp::Union));
  ASSERT_EQ(ops::boolean(d, test_support::oids({1, 2, 3}), BoolOp::Difference), ObjectId{1});
  ASSERT_EQ(d.objects.size(), 1u);
  EXPECT_EQ(std::get<Area>(d.objects[0].shape).rings.size(), 2u);  // the square and one hole
  EXPECT_NEAR(area_of(d.objects[0]), expect, expect * 2e-3);       // the hole's curve is refitted
}

TEST(Boolean, RefusalsChangeNothing) {
  Design d = design_with({object(1, Area{{square(0, 0, 10)}}), object(2, Area{{square(20, 0, 10)}}),
                          object(3, Path{square(0, 0, 10), false}, "Line", Style::Run)});
  const Design before = d;
  // Squares 1 and 2 lie 10 apart, so they have no intersection. An open line and an unknown id
  // both leave a single usable operand, as too few as an empty selection. The operator value 7,
  // cast from a number, ends in the same refusal as an empty result.
  struct Case {
    std::vector<std::uint64_t> ids;
    BoolOp op;
    const char* message;
  } cases[] = {
      {{1, 2}, BoolOp::Intersection, "That leaves nothing to stitch: the shapes don't overlap."},
      {{1, 3}, BoolOp::Union, "Select two or more filled shapes or closed outlines."},
      {{1, 99}, BoolOp::Union, "Select two or more filled shapes or closed outlines."},
      {{}, BoolOp::Union, "Select two or more filled shapes or closed outlines."},
      {{1, 2}, static_cast<BoolOp>(7), "That leaves nothing to stitch: the shapes don't overlap."},
  };
  // The cases share one design, and it is compared after each of them, so a change is reported at
  // the case that caused it.
  for (const Case& c : cases) {
    std::vector<ObjectId> ids;
    for (auto v : c.ids) ids.push_back(ObjectId{v});
    const auto r = ops::boolean(d, ids, c.op);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, c.message);
    EXPECT_EQ(d, before);
  }
}

TEST(Boolean, AClosedRunOutlineAsTheBaseBecomesTatami) {
  // The squares overlap in a 5 by 10 strip, which gives the 100 + 100 - 50 = 150 checked at the
  // end.
  Design d = design_with({object(1, Path{square(0, 0, 10), true}, "Outline", Style::Run), object(2, Area{{square(5, 0, 10)}})});
  ASSERT_EQ(ops::boolean(d, test_support::oids({1, 2}), BoolOp::Union), ObjectId{1});
  EXPECT_EQ(d.objects[0].style, Style::Tatami);
  // Expects the run parameters with the tatami defaults applied on top, not a fresh tatami set:
  // what the style defaults don't touch carries over from the outline.
  auto expect = design::params::Params::for_style(Style::Run);
  expect.apply_style_defaults(Style::Tatami);
  EXPECT_EQ(d.objects[0].params, expect);
  EXPECT_NEAR(area_of(d.objects[0]), 150.0, 1e-9);
}

TEST(Combine, GathersEveryRingUnchangedIntoTheFirstObject) {
  std::vector<Node> curved = square(0, 0, 10);
  // A smooth node with handles of its own shows that combine passes nodes through; a trip through
  // polygons and a refit would not give these handles back exactly.
  curved[1] = Node{{10, 0}, NodeKind::Smooth, geom::Pt{-2, -1}, geom::Pt{2, 1}};
  Design d = design_with({object(1, Area{{curved, square(2, 2, 2)}}), object(2, Area{{square(5, 5, 10)}}),
                          object(3, Path{square(30, 0, 3), true}, "Outline", Style::Run),
                          object(4, design::Stitches{}, "Hand", Style::Run)});
  // Selected in reverse, yet the rings come out in design order and object 1 survives.
  ASSERT_EQ(ops::combine(d, test_support::oids({4, 3, 2, 1})), ObjectId{1});
  EXPECT_EQ(ids_of(d), (std::vector<std::uint64_t>{1}));  // the stitches went too
  // Object 1's two rings, then object 2's, then the closed outline's nodes as a ring. Squares 1
  // and 2 overlap and still stay separate rings, because nothing is merged geometrically.
  EXPECT_EQ(std::get<Area>(d.objects[0].shape).rings,
            (ops::NodeRings{curved, square(2, 2, 2), square(5, 5, 10), square(30, 0, 3)}));
}

// The open line gives no ring, but as the first object in the design it still lends its id to the
// result. Its run style can't stay on an area, so it turns to tatami.
TEST(Combine, AnOpenLineFirstBecomesTheArea) {
  Design d = design_with({object(1, Path{square(0, 0, 10), false}, "Line", Style::Run), object(2, Area{{square(5, 5, 10)}})});
  ASSERT_EQ(ops::combine(d, test_support::oids({1, 2})), ObjectId{1});
  ASSERT_EQ(d.objects.size(), 1u);
  EXPECT_EQ(std::get<Area>(d.objects[0].shape).rings, (ops::NodeRings{square(5, 5, 10)}));
  EXPECT_EQ(d.objects[0].style, Style::Tatami);
}

TEST(Combine, RefusesWithoutTwoObjectsOrAnyRing) {
  Design d = design_with({object(1, Area{{square(0, 0, 10)}}), object(2, Path{square(0, 0, 1), false}, "Line", Style::Run),
                          object(3, design::Stitches{}, "Hand", Style::Run)});
  const Design before = d;
  // One object; one object named twice beside an unknown id, which still counts as one; and two
  // objects of which neither has a closed ring to give.
  for (const auto& ids : {test_support::oids({1}), test_support::oids({1, 1, 77}), test_support::oids({2, 3})}) {
    const auto r = ops::combine(d, ids);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "Select two or more filled shapes to combine.");
  }
  EXPECT_EQ(d, before);
}

TEST(BreakApart, KeepsTheAreasOwnCurvesWhenItsRingsGroupCleanly) {
  // The node at (30, 10) gets handles that a refit would not reproduce exactly, so the ring
  // comparison below proves that the original nodes were kept.
  std::vector<Node> curved = square(20, 0, 10);
  curved[2] = Node{{30, 10}, NodeKind::Smooth, geom::Pt{1, -2}, geom::Pt{-1, 2}};
  Design d = design_with({object(1, Path{square(0, 0, 1), false}, "Line", Style::Run),
                          object(2, Area{{square(0, 0, 10), curved, square(3, 3, 4)}}, "Leaf"),
                          object(3, Path{square(0, 0, 1), false}, "Line", Style::Run)});
  // A part that kept the link would be rebuilt from its source as the whole offset again, so the
  // link must go.
  d.objects[1].link = design::OffsetLink{ObjectId{1}, 1.0};
  const auto ids = ops::break_apart(d, ObjectId{2});
  ASSERT_TRUE(ids);
  EXPECT_EQ(*ids, test_support::oids({100, 101}));
  // The parts stand where object 2 stood, between 1 and 3, which keeps the sewing order of the
  // neighbours.
  EXPECT_EQ(ids_of(d), (std::vector<std::uint64_t>{1, 100, 101, 3}));
  EXPECT_EQ(d.objects[1].name, "Leaf part 1");
  EXPECT_EQ(d.objects[2].name, "Leaf part 2");
  // The 4 by 4 square is listed last, after the curved ring, yet it joins the square around it as
  // its hole.
  EXPECT_EQ(std::get<Area>(d.objects[1].shape).rings, (ops::NodeRings{square(0, 0, 10), square(3, 3, 4)}));
  EXPECT_EQ(std::get<Area>(d.objects[2].shape).rings, (ops::NodeRings{curved}));
  EXPECT_FALSE(d.objects[1].link);
  EXPECT_EQ(d.next_id, ObjectId{102});
}

TEST(BreakApart, UndoesACombineOfSeparateParts) {
  // A holed part, a curved part and a plain square, apart from each other: combined and
  // broken apart again they come back ring for ring, curves and hole included.
  std::vector<Node> curved = square(20, 0, 10);
  curved[1] = Node{{30, 0}, NodeKind::Smooth, geom::Pt{-2, -1}, geom::Pt{2, 1}};
  const ops::NodeRings parts[] = {{square(0, 0, 10), square(3, 3, 4)}, {curved}, {square(50, 0, 5)}};
  Design d = design_with({object(1, Area{parts[0]}, "Leaf"), object(2, Area{parts[1]}), object(3, Area{parts[2]})});
  // Combine gives one object with four rings and the name of the first part; the part names
  // checked below are built from that name.
  ASSERT_EQ(ops::combine(d, test_support::oids({1, 2, 3})), ObjectId{1});
  ASSERT_EQ(d.objects.size(), 1u);
  const auto ids = ops::break_apart(d, ObjectId{1});
  ASSERT_TRUE(ids);
  ASSERT_EQ(d.objects.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(std::get<Area>(d.objects[k].shape).rings, parts[k]) << k;
    EXPECT_EQ(d.objects[k].name, fmt::format("Leaf part {}", k + 1));
  }
}

TEST(BreakApart, OverlappingOutersAreRefittedFromTheirRegion) {
  // The rings are read even-odd, as they are sewn: the overlap of the two outers is bare,
  // and the two L-shaped pieces that remain touch only at corners. The rings' own
  // grouping (the second square as a hole of the first) gives two islands, not three.
  Design d = design_with({object(2, Area{{square(0, 0, 10), square(5, 5, 10), square(40, 0, 5)}}, "Leaf")});
  const auto ids = ops::break_apart(d, ObjectId{2});
  ASSERT_TRUE(ids);
  ASSERT_EQ(ids->size(), 3u);
  std::vector<double> areas;
  // Visits the whole design, so a leftover of the original object would show up as an extra area.
  for (const auto& o : d.objects) {
    areas.push_back(area_of(o));
    EXPECT_EQ(std::get<Area>(o.shape).rings.size(), 1u);
  }
  // The order of the pieces isn't part of the contract here, so the areas are compared sorted.
  std::ranges::sort(areas);
  // The separate 5 by 5 square gives 25. Each large square loses the shared 5 by 5 corner: 100 -
  // 25 = 75.
  EXPECT_NEAR(areas[0], 25.0, 1e-9);
  EXPECT_NEAR(areas[1], 75.0, 1e-9);
  EXPECT_NEAR(areas[2], 75.0, 1e-9);
}

TEST(BreakApart, RefusalsChangeNothing) {
  // Three rings but one island: both small squares are holes of the large one, so there is nothing
  // to separate.
  Design d = design_with({object(1, Area{{square(0, 0, 10), square(2, 2, 2), square(6, 6, 2)}}, "Holed"),
                          object(2, Path{square(0, 0, 10), false}, "Line", Style::Run)});
  const Design before = d;
  struct Case {
    std::uint64_t id;
    const char* message;
  } cases[] = {{1, "This shape is already one piece."}, {2, "Only filled shapes break apart."}, {9, "Nothing selected."}};
  for (const Case& c : cases) {
    const auto r = ops::break_apart(d, ObjectId{c.id});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, c.message);
  }
  EXPECT_EQ(d, before);
}

TEST(IslandsOfNodes, NestsRingsByDepth) {
  // Depths 0, 1, 2 and 0. Even depths start an island and odd ones are holes, so the third square,
  // lying inside the hole, becomes an island of its own.
  const ops::NodeRings rings{square(0, 0, 30), square(5, 5, 20), square(10, 10, 10), square(50, 0, 5)};
  const auto islands = ops::islands_of_nodes(rings);
  ASSERT_TRUE(islands);
  EXPECT_EQ(*islands, (std::vector<ops::NodeRings>{{square(0, 0, 30), square(5, 5, 20)}, {square(10, 10, 10)},
                                                   {square(50, 0, 5)}}));
  // A hole listed before its outer ring still joins it.
  EXPECT_EQ(ops::islands_of_nodes(ops::NodeRings{square(5, 5, 20), square(0, 0, 30)}),
            (std::vector<ops::NodeRings>{{square(0, 0, 30), square(5, 5, 20)}}));
}

TEST(IslandsOfNodes, CrossingRingsDoNotGroup) {
  // Each ring's first point lies outside the other, so both look like outers, but
  // together they cover less than the two apart.
  std::vector<Node> b = square(5, 5, 10);
  // Unrotated, the ring would start at (5, 5), inside the first square, and would pass for its
  // hole, so the check for crossing outers would not be reached.
  std::rotate(b.begin(), b.begin() + 2, b.end());  // starts at (15, 15)
  EXPECT_FALSE(ops::islands_of_nodes(ops::NodeRings{square(0, 0, 10), b}));
  // No rings is a success with an empty list, unlike the crossing rings above, which give no list.
  EXPECT_EQ(ops::islands_of_nodes(ops::NodeRings{}), (std::vector<ops::NodeRings>{}));
  // A ring without nodes is an island of its own.
  EXPECT_EQ(ops::islands_of_nodes(ops::NodeRings{{}, square(0, 0, 1)}),
            (std::vector<ops::NodeRings>{{{}}, {square(0, 0, 1)}}));
}

}  // namespace

}  // namespace boolean_test
