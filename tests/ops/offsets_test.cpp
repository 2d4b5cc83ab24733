/*
 * Checks plain offsets, linked offsets and the refreshing of links on small shapes whose results
 * can be worked out by hand. A linked offset stores its source's id, the distance and a key over
 * its inputs; ops::refresh_links compares that key with a fresh one and recomputes the shape when
 * they differ. The tests go from single operations, through the geometry helpers they use, to
 * whole designs with chains and cycles of links. Refused operations are checked against a copy of
 * the design taken beforehand.
 */
#include "ops/offsets.hpp"

#include <cmath>
#include <numbers>
#include <variant>

#include <gtest/gtest.h>

#include "design/paths/node_path.hpp"
#include "ops/ops.hpp"
#include "shape_fixture.hpp"

namespace offsets_test {

using namespace tavelo;
using namespace ops_fixture;
using design::Area;
using design::Design;
using design::OffsetCorners;
using design::OffsetEnds;
using design::OffsetLink;
using design::OffsetSides;
using design::Path;
using design::params::Style;
using geom::Pt;

namespace {

// Bounds of the object's paths in millimetres. Callers allow a few hundredths, since grown shapes
// come back with fitted curves.
geom::BBox box_of(const design::EmbObject& o) {
  return geom::BBox::of(o.paths());
}

// Leaves the source id unset. linked_offsets fills it in and linked_result is handed the source
// object itself, but a link stored in a design by hand needs its source set before refresh_links
// runs.
OffsetLink link_at(double distance) {
  OffsetLink l;
  l.distance = distance;
  return l;
}

TEST(Offset, CopiesFollowTheirSourcesAndComeLastSelectedFirst) {
  Design d = design_with({object(1, Area{{square(0, 0, 10)}}, "Leaf"), object(2, Area{{square(30, 0, 10)}}, "Stem")});
  // Leaf itself follows another object, to show that its copy comes out unlinked while Leaf keeps
  // its link.
  d.objects[0].link = link_at(1.0);
  d.objects[0].link->source = ObjectId{9};
  const auto ids = ops::offset(d, test_support::oids({1, 2}), 1.5, false);
  ASSERT_TRUE(ids);
  EXPECT_EQ(*ids, test_support::oids({100, 101}));  // Stem's copy was made first
  // Each copy sits directly behind its own source: 101 behind 1 and 100 behind 2.
  EXPECT_EQ(ids_of(d), (std::vector<std::uint64_t>{1, 101, 2, 100}));
  EXPECT_EQ(d.objects[1].name, "Leaf grown 1.5 mm");
  EXPECT_EQ(d.objects[3].name, "Stem grown 1.5 mm");
  EXPECT_FALSE(d.objects[1].link);
  EXPECT_TRUE(d.objects[0].link);
  // The 0 to 10 square grown by 1.5 mm spans -1.5 to 11.5.
  const geom::BBox b = box_of(d.objects[1]);
  EXPECT_NEAR(b.min.x, -1.5, 0.03);
  EXPECT_NEAR(b.max.x, 11.5, 0.03);
}

// The word carries the sign, so the number is printed without one, and zero counts as shrunk.
// Rounding goes by the exact value of the double: 0.25 is a true tie and goes to the even 0.2,
// while 0.35 is stored slightly below 0.35 and gives 0.3.
TEST(Offset, NamesTheDistanceWithOneCorrectlyRoundedDecimal) {
  struct Case {
    double d;
    const char* name;
  } cases[] = {{1.5, "Leaf grown 1.5 mm"}, {0.0, "Leaf shrunk 0.0 mm"}, {-0.5, "Leaf shrunk 0.5 mm"},
               {-0.25, "Leaf shrunk 0.2 mm"}, {0.35, "Leaf grown 0.3 mm"}, {2.06, "Leaf grown 2.1 mm"}};
  for (const Case& c : cases) {
    Design d = design_with({object(1, Area{{square(0, 0, 10)}}, "Leaf")});
    ASSERT_TRUE(ops::offset(d, test_support::oids({1}), c.d, false)) << c.d;
    EXPECT_EQ(d.objects[1].name, c.name);
  }
}

TEST(Offset, ReplaceKeepsTheLinkAndRefusalsChangeNothing) {
  Design d = design_with({object(1, Area{{square(0, 0, 10)}}, "Leaf"),
                          object(2, Path{{Node::corner({0, 20}), Node::corner({10, 20})}, false}, "Line", Style::Run)});
  d.objects[0].link = link_at(1.0);
  d.objects[0].link->source = ObjectId{2};
  const Design before = d;
  // For the open line the message depends on the sign: growing asks for another selection,
  // shrinking says that nothing is left. A NaN distance is refused before any shape is judged by
  // it.
  struct Case {
    std::vector<std::uint64_t> ids;
    double d;
    const char* message;
  } cases[] = {{{1}, -100.0, "Shrinking that far leaves nothing."},
               {{2}, 1.0, "Select filled shapes or closed outlines to offset."},
               {{2}, -1.0, "Shrinking that far leaves nothing."},
               {{1}, std::nan(""), "The offset distance must be a finite number of millimetres."}};
  // The design is compared after every refusal, so a partial change shows at the case that made
  // it.
  for (const Case& c : cases) {
    std::vector<ObjectId> ids;
    for (auto v : c.ids) ids.push_back(ObjectId{v});
    const auto r = ops::offset(d, ids, c.d, false);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, c.message);
    EXPECT_EQ(d, before);
  }
  // One usable shape is enough: the open line is passed over and only object 1 is reported.
  // Replacing keeps its id and its link and adds no object.
  ASSERT_EQ(ops::offset(d, test_support::oids({1, 2}), -2.0, true), test_support::oids({1}));
  EXPECT_EQ(d.objects.size(), 2u);
  EXPECT_TRUE(d.objects[0].link);
  // A 10 mm square shrunk by 2 mm on every side is 6 mm wide, so its area is 36. Its corners stay
  // sharp, which allows the tight tolerance.
  EXPECT_NEAR(area_of(d.objects[0]), 36.0, 1e-9);
}

TEST(LinkedOffsets, RowsStepAwayFromTheSourceAndStopWhereNothingIsLeft) {
  Design d = design_with({object(1, Area{{square(0, 0, 10)}}, "Leaf"), object(2, Area{{square(50, 0, 3.5)}}, "Bud")});
  auto fonts = ops_fixture::fonts();
  // The step is given without a sign and goes the same way as the distance: -1.0, -1.5, -2.0.
  // Bud's second row still leaves 3.5 - 3 = 0.5 mm, so Bud gets two rows and Leaf three.
  const auto ids = ops::linked_offsets(d, test_support::oids({1, 2}), link_at(-1.0), 3, 0.5, fonts);
  ASSERT_TRUE(ids);
  // Bud (last selected) first: its third row at -2 mm would shrink 3.5 mm to nothing.
  EXPECT_EQ(*ids, test_support::oids({100, 101, 102, 103, 104}));
  // Rows stand behind their source in order of distance, although Bud's were made first and have
  // the lower ids.
  EXPECT_EQ(ids_of(d), (std::vector<std::uint64_t>{1, 102, 103, 104, 2, 100, 101}));
  const char* names[] = {"Leaf offset", "Leaf offset 2", "Leaf offset 3"};
  const double distances[] = {-1.0, -1.5, -2.0};
  for (std::size_t j = 0; j < 3; ++j) {
    const auto& o = d.objects[1 + j];
    EXPECT_EQ(o.name, names[j]);
    ASSERT_TRUE(o.link);
    EXPECT_EQ(o.link->source, ObjectId{1});
    EXPECT_EQ(o.link->distance, distances[j]);
    // The key stored at creation must equal one computed from the finished shape, or the next
    // refresh would redo every new row.
    EXPECT_EQ(o.link_key, ops::link_key(d.objects[0], *o.link, o.shape));
    // Each row moves both sides of the square, hence twice the distance: 10 - 2 × 1.5 = 7 mm for
    // the second.
    const double side = 10.0 + 2.0 * distances[j];
    EXPECT_NEAR(area_of(o), side * side, 1e-9);
  }
  EXPECT_EQ(d.objects[6].name, "Bud offset 2");
}

TEST(LinkedOffsets, AnOffsetOfAnOffsetLinksToTheSameSource) {
  Design d = design_with({object(1, Area{{square(0, 0, 10)}}, "Leaf"), object(2, Area{{square(-2, -2, 14)}}, "Leaf offset")});
  d.objects[1].link = link_at(2.0);
  d.objects[1].link->source = ObjectId{1};
  auto fonts = ops_fixture::fonts();
  // The distances add up, 2 + 1 = 3 mm from Leaf, and the new object depends on Leaf directly.
  // Were it linked to object 2, it would hang on an offset that can itself be edited or removed.
  ASSERT_EQ(ops::linked_offsets(d, test_support::oids({2}), link_at(1.0), 1, 0.0, fonts), test_support::oids({100}));
  const auto& o = d.objects[2];
  EXPECT_EQ(o.link->source, ObjectId{1});
  EXPECT_EQ(o.link->distance, 3.0);
  // Named after the root source, so "offset" is not appended a second time.
  EXPECT_EQ(o.name, "Leaf offset");
  EXPECT_NEAR(box_of(o).min.x, -3.0, 0.03);
}

TEST(LinkedOffsets, RefusalsChangeNothing) {
  Design d = design_with({object(1, Area{{square(0, 0, 2)}}, "Dot"), object(2, design::Stitches{}, "Hand", Style::Run)});
  auto fonts = ops_fixture::fonts();
  const Design before = d;
  // The first row already fails, since a 2 mm square cannot lose 5 mm from each side.
  EXPECT_EQ(ops::linked_offsets(d, test_support::oids({1}), link_at(-5.0), 2, 1.0, fonts).error().message,
            "Shrinking that far leaves nothing.");
  EXPECT_EQ(ops::linked_offsets(d, test_support::oids({2}), link_at(1.0), 2, 1.0, fonts).error().message,
            "Select shapes, outlines, lines or lettering to offset.");
  // Zero rows make nothing, and get the same answer as a selection without a usable shape.
  EXPECT_EQ(ops::linked_offsets(d, test_support::oids({1}), link_at(1.0), 0, 1.0, fonts).error().message,
            "Select shapes, outlines, lines or lettering to offset.");
  // One past the limit is refused outright, not cut down to the limit.
  EXPECT_EQ(ops::linked_offsets(d, test_support::oids({1}), link_at(1.0), ops::max_offset_rows + 1, 1.0, fonts)
                .error()
                .message,
            "Make at most 1000 rows of offsets at once.");
  EXPECT_EQ(d, before);
}

TEST(LinkedResult, LinesGetAnOutlineAroundThemOrOneParallelLine) {
  auto fonts = ops_fixture::fonts();
  const auto line = object(1, Path{{Node::corner({0, 0}), Node::corner({10, 0})}, false}, "Line", Style::Run);

  // With both sides taken, the line becomes one closed outline. Round ends reach 2 mm past each
  // end point, so x runs from -2 to 12 and y from -2 to 2.
  OffsetLink both = link_at(2.0);
  both.ends = OffsetEnds::Round;
  const auto around = ops::linked_result(line, both, fonts);
  ASSERT_TRUE(around);
  const auto& path = std::get<Path>(around->shape);
  EXPECT_TRUE(path.closed);
  EXPECT_FALSE(around->lost);
  const geom::BBox b = box_of(object(2, path));
  EXPECT_NEAR(b.min.x, -2.0, 0.03);
  EXPECT_NEAR(b.max.x, 12.0, 0.03);
  EXPECT_NEAR(b.min.y, -2.0, 0.03);
  EXPECT_NEAR(b.max.y, 2.0, 0.03);

  // With one side only, the sign picks the side and nothing shrinks: for a line running towards
  // +x, a positive distance lies at +y. The result stays open.
  for (double d : {1.5, -1.5}) {
    OffsetLink one = link_at(d);
    one.sides = OffsetSides::One;
    const auto side = ops::linked_result(line, one, fonts);
    ASSERT_TRUE(side);
    const auto& p = std::get<Path>(side->shape);
    EXPECT_FALSE(p.closed);
    ASSERT_GE(p.nodes.size(), 2u);
    for (const Node& n : p.nodes) EXPECT_NEAR(n.p.y, d, 1e-6) << d;
  }
  // A preview draws the same before fitting.
  OffsetLink one = link_at(-1.5);
  one.sides = OffsetSides::One;
  // The preview gives point lists, each with a flag for closed; one open line is expected here.
  const auto preview = ops::linked_preview(line, one, fonts);
  ASSERT_EQ(preview.size(), 1u);
  EXPECT_FALSE(preview[0].second);
  EXPECT_NEAR(preview[0].first.front().y, -1.5, 1e-6);
}

TEST(LinkedResult, ClosedOutlinesKeepTheirLargestRingAndReportTheRest) {
  auto fonts = ops_fixture::fonts();
  // A dumbbell whose bar is 1 mm wide: shrinking by 1 mm splits it in two.
  const std::vector<Node> dumbbell{Node::corner({0, 0}),   Node::corner({10, 0}),  Node::corner({10, 4.5}),
                                   Node::corner({14, 4.5}), Node::corner({14, 0}), Node::corner({20, 0}),
                                   Node::corner({20, 6}),  Node::corner({14, 6}),  Node::corner({14, 5.5}),
                                   Node::corner({10, 5.5}), Node::corner({10, 10}), Node::corner({0, 10})};
  // An outline object can hold only one ring, so a result of several rings has to be cut down to
  // one.
  const auto outline = object(1, Path{dumbbell, true}, "Outline", Style::Run);
  const auto split = ops::linked_result(outline, link_at(-1.0), fonts);
  ASSERT_TRUE(split);
  // The 6 mm end leaves a 4 × 4 ring, area 16, which is dropped for the larger one; this flag
  // tells the caller that something went missing.
  EXPECT_TRUE(split->lost);
  // The 10 × 10 end shrunk, with a sliver where the bar met it.
  EXPECT_NEAR(area_of(object(2, split->shape)), 64.0, 0.05);

  const auto grown = ops::linked_result(outline, link_at(1.0), fonts);
  ASSERT_TRUE(grown);
  EXPECT_FALSE(grown->lost);
  // A distance past the middle leaves no ring, and stitches have no outline to offset, so neither
  // gives a result.
  EXPECT_FALSE(ops::linked_result(outline, link_at(-50.0), fonts));
  EXPECT_FALSE(ops::linked_result(object(3, design::Stitches{}), link_at(1.0), fonts));
  EXPECT_TRUE(ops::linked_preview(object(3, design::Stitches{}), link_at(1.0), fonts).empty());
}

TEST(LinkedResult, HolesOffAndShrinkingPastRings) {
  auto fonts = ops_fixture::fonts();
  // A 20 mm square with a 10 mm hole, and a separate 3 mm square beside it.
  const auto holed = object(1, Area{{square(0, 0, 20), square(5, 5, 10), square(40, 0, 3)}}, "Holed");
  OffsetLink l = link_at(1.0);
  const auto with_holes = ops::linked_result(holed, l, fonts);
  ASSERT_TRUE(with_holes);
  // Growing by 1 mm narrows the hole to 8 mm, so all three rings remain.
  EXPECT_EQ(std::get<Area>(with_holes->shape).rings.size(), 3u);
  l.holes = false;
  const auto without = ops::linked_result(holed, l, fonts);
  ASSERT_TRUE(without);
  EXPECT_EQ(std::get<Area>(without->shape).rings.size(), 2u);  // grown as if the hole were not there
  // A hole left out on request is not reported as a loss.
  EXPECT_FALSE(without->lost);

  // Shrinking by 2 mm takes the 3 mm square away: fewer rings than went in.
  const auto shrunk = ops::linked_result(holed, link_at(-2.0), fonts);
  ASSERT_TRUE(shrunk);
  EXPECT_TRUE(shrunk->lost);
  // The outer square shrinks to 16 mm while its hole widens to 14 mm, so both are still there.
  EXPECT_EQ(std::get<Area>(shrunk->shape).rings.size(), 2u);
}

TEST(SourceOf, FollowsTheShapeKind) {
  auto fonts = ops_fixture::fonts();
  using Kind = ops::SourceGeometry::Kind;
  // Two nodes make a usable open line but enclose no area, so the same nodes marked closed are
  // refused below.
  const auto two = std::vector<Node>{Node::corner({0, 0}), Node::corner({1, 0})};
  EXPECT_EQ(ops::source_of(object(1, Path{two, false}), fonts)->kind, Kind::Line);
  EXPECT_FALSE(ops::source_of(object(1, Path{{Node::corner({0, 0})}, false}), fonts));
  EXPECT_FALSE(ops::source_of(object(1, Path{two, true}), fonts));
  EXPECT_EQ(ops::source_of(object(1, Path{square(0, 0, 1), true}), fonts)->kind, Kind::Ring);
  // The two separate squares count as two parts.
  EXPECT_EQ(ops::source_of(object(1, Area{{square(0, 0, 1), square(5, 0, 1)}}), fonts)->parts.size(), 2u);
  EXPECT_FALSE(ops::source_of(object(1, Area{}), fonts));
  EXPECT_FALSE(ops::source_of(object(1, design::Stitches{}), fonts));
  EXPECT_FALSE(ops::source_of(object(1, design::Text{design::Lettering::make("", {0, 0}, 10)}), fonts));
}

TEST(LinkKey, EqualForEqualInputsAndChangedByEveryPart) {
  const auto source = object(1, Area{{square(0, 0, 10)}}, "Leaf");
  const OffsetLink link = link_at(1.0);
  const design::Shape shape = Area{{square(-1, -1, 12)}};
  const std::uint64_t key = ops::link_key(source, link, shape);
  // The source's name is not in the key, so renaming it does not make its offsets stale.
  EXPECT_EQ(ops::link_key(object(1, Area{{square(0, 0, 10)}}, "Other name"), link, design::Shape{Area{{square(-1, -1, 12)}}}), key);

  auto moved = source;
  // Coordinates enter the key unrounded: even a billionth of a millimetre changes it.
  std::get<Area>(moved.shape).rings[0][2].p.y += 1e-9;
  EXPECT_NE(ops::link_key(moved, link, shape), key);
  // The derived shape is part of the key too, which is how a refresh notices that an offset was
  // edited by hand.
  design::Shape edited = shape;
  std::get<Area>(edited).rings[0][0].p.x = -1.5;
  EXPECT_NE(ops::link_key(source, link, edited), key);

  // Each copy differs from the link in one field. A field missing from the key would let its
  // change go unnoticed at a refresh, and the index in the message tells which one it is.
  std::vector<OffsetLink> changed(7, link);
  changed[0].source = ObjectId{2};
  changed[1].distance = 1.25;
  changed[2].corners = OffsetCorners::Mitre;
  changed[3].mitre_limit = 5.0;
  changed[4].holes = false;
  changed[5].sides = OffsetSides::One;
  changed[6].ends = OffsetEnds::Flat;
  for (std::size_t k = 0; k < changed.size(); ++k) EXPECT_NE(ops::link_key(source, changed[k], shape), key) << k;
}

TEST(RingPicks, LargestAndOutsides) {
  const geom::Ring a{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  const geom::Ring b{{5, 5}, {5, 7}, {7, 7}, {7, 5}};  // the same area, running the other way
  // Areas are compared without regard to direction, and of two equal rings the later one wins.
  EXPECT_EQ(ops::largest({a, b}), b);
  // The two-point ring spans a larger box but encloses nothing, so the square wins.
  EXPECT_EQ(ops::largest({a, {{0, 0}, {9, 9}}}), a);
  EXPECT_TRUE(ops::largest({}).empty());

  const geom::Ring outer{{0, 0}, {30, 0}, {30, 30}, {0, 30}};
  const geom::Ring hole{{5, 5}, {25, 5}, {25, 25}, {5, 25}};
  const geom::Ring island{{10, 10}, {20, 10}, {20, 20}, {10, 20}};
  // A ring inside one other is a hole and is dropped; the island lies inside two and counts as an
  // outside again. The rest keep their input order, and the empty ring lies inside nothing, so it
  // stays.
  EXPECT_EQ(ops::outsides({hole, outer, island, {}}), (geom::Rings{outer, island, {}}));
}

TEST(RefreshLinks, StoresKeysFirstThenFollowsTheSource) {
  Design d = design_with({object(1, Area{{square(0, 0, 10)}}, "Leaf"), object(2, Area{{square(-1, -1, 12)}}, "Leaf offset"),
                          object(3, Area{{square(0, 0, 1)}}, "Orphan"), object(4, Area{{square(0, 0, 1)}}, "Self")});
  d.objects[1].link = link_at(1.0);
  d.objects[1].link->source = ObjectId{1};
  // The refreshes below must leave this style alone and replace only the shape.
  d.objects[1].style = Style::Run;  // a linked area may keep a line style
  d.objects[2].link = link_at(1.0);
  d.objects[2].link->source = ObjectId{77};
  // A link to itself can never settle, so it is removed like the link to the missing object 77.
  d.objects[3].link = link_at(1.0);
  d.objects[3].link->source = ObjectId{4};
  auto fonts = ops_fixture::fonts();

  // No object has a key yet. The first refresh takes the shape as it stands and stores the key; it
  // recomputes nothing.
  const auto first = ops::refresh_links(d, fonts);
  EXPECT_EQ(first.unlinked, test_support::oids({3, 4}));
  EXPECT_TRUE(first.refreshed.empty());
  EXPECT_TRUE(first.failed.empty());
  EXPECT_FALSE(d.objects[2].link);
  EXPECT_FALSE(d.objects[3].link);
  EXPECT_EQ(std::get<Area>(d.objects[1].shape).rings[0], square(-1, -1, 12));  // only its key was stored
  ASSERT_TRUE(d.objects[1].link_key);
  EXPECT_EQ(ops::refresh_links(d, fonts), ops::LinkReport{});

  // The source now starts at x = 5, so the 1 mm offset must start at 4.
  d.objects[0].translate(5, 0);
  const auto moved = ops::refresh_links(d, fonts);
  EXPECT_EQ(moved.refreshed, test_support::oids({2}));
  EXPECT_NEAR(box_of(d.objects[1]).min.x, 4.0, 0.03);
  EXPECT_EQ(d.objects[1].style, Style::Run);
  EXPECT_EQ(ops::refresh_links(d, fonts), ops::LinkReport{});

  // A hand edit of the derived object is replaced at the next refresh.
  std::get<Area>(d.objects[1].shape).rings[0][0].p = {-30, -30};
  // The edited point at -30 changed the key, so the shape is worked out anew from the source and
  // the edit is lost.
  EXPECT_EQ(ops::refresh_links(d, fonts).refreshed, test_support::oids({2}));
  EXPECT_NEAR(box_of(d.objects[1]).min.x, 4.0, 0.03);

  // A source shrunk past nothing leaves the derived object as it was.
  OffsetLink deep = link_at(-20.0);
  deep.source = ObjectId{1};
  // A 10 mm square cannot shrink by 20 mm. The object is listed as failed and keeps its last good
  // shape and does not become empty.
  d.objects[1].link = deep;
  const auto kept = d.objects[1].shape;
  const auto failed = ops::refresh_links(d, fonts);
  EXPECT_EQ(failed.failed, test_support::oids({2}));
  EXPECT_TRUE(failed.refreshed.empty());
  EXPECT_EQ(d.objects[1].shape, kept);
}

TEST(RefreshLinks, AChainOfOffsetsFollowsItsMovedRoot) {
  Design d = design_with({object(1, Area{{square(0, 0, 10)}}, "Root")});
  auto fonts = ops_fixture::fonts();
  ASSERT_TRUE(ops::linked_offsets(d, test_support::oids({1}), link_at(1.0), 1, 0.0, fonts));
  // The second follows the first, itself derived.
  const auto first_id = d.objects[1].id;
  OffsetLink second = link_at(1.0);
  second.source = first_id;
  // Starts with an empty shape and no key, so the next refresh stores a key for the empty area as
  // it is.
  d.objects.push_back(object(9, Area{}, "Chained"));
  d.objects.back().link = second;
  ops::refresh_links(d, fonts);  // stores the new object's key
  d.objects.back().link_key = 0; // and makes it stale, as after an edit
  ops::refresh_links(d, fonts);
  // Two steps of 1 mm from the root at 0 give -2. The tolerance is wider because two offsets were
  // fitted one after the other.
  EXPECT_NEAR(box_of(d.objects.back()).min.x, -2.0, 0.05);

  d.objects[0].translate(0, 7);
  const auto report = ops::refresh_links(d, fonts);
  // One call must carry the move through the whole chain, the nearer offset first, since object 9
  // has to be computed from the refreshed shape. Its top edge ends at 7 - 2 = 5.
  EXPECT_EQ(report.refreshed, (std::vector<ObjectId>{first_id, ObjectId{9}}));
  EXPECT_NEAR(box_of(d.objects.back()).min.y, 5.0, 0.05);
  EXPECT_EQ(ops::refresh_links(d, fonts), ops::LinkReport{});
}

// Left alone, each object in a cycle would be drawn 1 mm outside the other at every refresh, and
// both would grow without end.
TEST(RefreshLinks, ACycleOfLinksIsBrokenSoRefreshingSettles) {
  // As a hand-edited file could hold: A follows B and B follows A, each 1 mm out.
  Design d = design_with({object(1, Area{{square(0, 0, 10)}}, "A"), object(2, Area{{square(-1, -1, 12)}}, "B"),
                          object(3, Area{{square(40, 0, 5)}}, "C"), object(4, Area{{square(40, 0, 5)}}, "D"),
                          object(5, Area{{square(40, 0, 5)}}, "E")});
  const auto follow = [&](std::size_t i, std::uint64_t source) {
    OffsetLink l = link_at(1.0);
    l.source = ObjectId{source};
    d.objects[i].link = l;
    d.objects[i].link_key = 1;  // stale, so the first refresh recomputes
  };
  follow(0, 2);
  follow(1, 1);
  follow(2, 3 + 1);  // C -> D -> E -> C
  follow(3, 5);
  follow(4, 3);
  auto fonts = ops_fixture::fonts();
  // Walking from object 1 goes to 2 and back to 1, so the link of 2 is cut; walking from 3 goes
  // through 4 and 5 back to 3, so the link of 5 is cut. The other links stay.
  const auto report = ops::refresh_links(d, fonts);
  EXPECT_EQ(report.unlinked, test_support::oids({2, 5}));  // the links leading back into each walk
  EXPECT_FALSE(d.objects[1].link);
  EXPECT_TRUE(d.objects[0].link);
  // Extra rounds give the remaining links time to settle; after them a refresh must find nothing
  // to do.
  for (int round = 0; round < 3; ++round) ops::refresh_links(d, fonts);
  EXPECT_EQ(ops::refresh_links(d, fonts), ops::LinkReport{});
  // 1 mm round B, which no longer moves: B's area, its sides pushed out, round corners.
  EXPECT_NEAR(area_of(d.objects[0]), 144.0 + 48.0 + std::numbers::pi, 0.1);
}

}  // namespace

}  // namespace offsets_test
