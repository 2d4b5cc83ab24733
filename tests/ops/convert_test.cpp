/*
 * Checks the conversions between kinds of shape: closed paths and columns to areas, areas to
 * outlines, objects to fixed stitches, and polygon rings to node rings. Most conversions work in
 * place and keep the object's id, while splitting a fill into outlines takes fresh ids from the
 * counter. What was derived from the old shape, such as a shape spec, hand edits and cached
 * blocks, has to go when the shape changes. Refused conversions must leave the design equal to a
 * copy taken before.
 */
#include "ops/convert.hpp"

#include <variant>

#include <gtest/gtest.h>

#include "design/paths/node_path.hpp"
#include "ops/ops.hpp"
#include "shape_fixture.hpp"

namespace convert_test {

using namespace tavelo;
using namespace ops_fixture;
using design::Area;
using design::Column;
using design::Design;
using design::NodeKind;
using design::Path;
using design::params::Params;
using design::params::Style;
using geom::Pt;

namespace {

TEST(ToArea, ClosedPathsBecomeOneRingWhateverTheirNodeCount) {
  const std::vector<Node> tri{Node::corner({0, 0}), Node::corner({4, 0}), Node::corner({0, 3})};
  const std::vector<Node> two{Node::corner({0, 0}), Node::corner({4, 0})};
  Design d = design_with({object(1, Path{tri, true}, "Tri", Style::Run), object(2, Path{two, true}, "Two", Style::Run)});
  auto fonts = ops_fixture::fonts();

  EXPECT_EQ(design::area_rings(d.objects[0]), (geom::Rings{{{0, 0}, {4, 0}, {0, 3}}}));
  EXPECT_FALSE(design::area_rings(d.objects[1]));  // too short for fill rings, yet it converts
  // Ids 1 and 2 sit at positions 0 and 1, hence the id - 1 below.
  for (std::uint64_t id : {1u, 2u}) {
    // Copied because the conversion overwrites the shape that its result is compared with.
    const auto before = d.objects[id - 1].shape;
    ASSERT_EQ(ops::to_area(d, ObjectId{id}, fonts), test_support::oids({id}));
    const auto& area = std::get<Area>(d.objects[id - 1].shape);
    ASSERT_EQ(area.rings.size(), 1u);
    EXPECT_EQ(area.rings[0], std::get<Path>(before).nodes);
  }
  EXPECT_EQ(ids_of(d), (std::vector<std::uint64_t>{1, 2}));
  // The objects are converted in place, so no id is drawn from the counter.
  EXPECT_EQ(d.next_id, ObjectId{100});
}

TEST(ToArea, ACurvedColumnKeepsItsCurvesWithCornerEndsAndTheRightRailReversed) {
  Column c;
  // The middle nodes store no handles, so their curve follows from the neighbours. In the ring the
  // conversion has to write the handles out to hold the same curve.
  c.left = {Node::corner({0, 0}), Node{{10, -3}, NodeKind::Smooth, {}, {}}, Node::corner({20, 0})};
  c.right = {Node::corner({0, 4}), Node{{10, 1}, NodeKind::Smooth, {}, {}}, Node::corner({20, 4})};
  c.left.front().kind = NodeKind::Smooth;  // an end that is not a corner becomes one
  Design d = design_with({object(7, c, "Column", Style::Satin)});
  // Taken before the conversion as the reference for the outline comparison at the end.
  const geom::Ring before = design::area_rings(d.objects[0])->at(0);
  auto fonts = ops_fixture::fonts();

  ASSERT_EQ(ops::to_area(d, ObjectId{7}, fonts), test_support::oids({7}));
  const auto& o = d.objects[0];
  const auto& ring = std::get<Area>(o.shape).rings.at(0);
  // Three nodes from each rail; no extra nodes are added where the rails are joined.
  ASSERT_EQ(ring.size(), 6u);
  // Left rail in order, then the right rail from its far end back.
  EXPECT_EQ(ring[0].p, (Pt{0, 0}));
  EXPECT_EQ(ring[2].p, (Pt{20, 0}));
  EXPECT_EQ(ring[3].p, (Pt{20, 4}));
  EXPECT_EQ(ring[5].p, (Pt{0, 4}));
  // Positions 0, 2, 3 and 5 are the rail ends, where the outline turns from a rail onto a short
  // side.
  for (std::size_t k : {0u, 2u, 3u, 5u}) EXPECT_EQ(ring[k].kind, NodeKind::Corner) << k;
  // The sides from node 2 to 3 and from node 5 back to 0 are the column's straight ends. A handle
  // on either side of them would bend them.
  EXPECT_FALSE(ring[0].h_in);
  EXPECT_FALSE(ring[2].h_out);
  EXPECT_FALSE(ring[3].h_in);
  EXPECT_FALSE(ring[5].h_out);
  // The middle nodes carry explicit handles; the right one's are swapped by the reversal.
  ASSERT_TRUE(ring[1].h_in && ring[1].h_out);
  ASSERT_TRUE(ring[4].h_in && ring[4].h_out);
  EXPECT_GT(ring[4].h_in->x, 0.0);  // points back towards x = 20, where the reversed rail comes from
  // The fill's outline is the column's outline.
  const geom::Ring after = tavelo::design::paths::flatten(ring, true);
  // Distances are measured both ways. One way alone would miss a stretch of outline that the other
  // ring lacks.
  double worst = 0.0;
  for (Pt p : after) worst = std::fmax(worst, geom::dist_to_polyline(p, before, true));
  for (Pt p : before) worst = std::fmax(worst, geom::dist_to_polyline(p, after, true));
  EXPECT_LT(worst, 0.05);
  EXPECT_EQ(o.style, Style::Tatami);
}

TEST(ToArea, RefusesWhatCannotBecomeAFillAndChangesNothing) {
  Column one_rail;
  // The right rail stays empty, so there is no second side to close the ring with.
  one_rail.left = {Node::corner({0, 0}), Node::corner({10, 0})};
  Design d = design_with({object(1, Path{rect(0, 0, 5, 5), false}, "Line", Style::Run),
                          object(2, Area{{rect(0, 0, 5, 5)}}), object(3, design::Stitches{}, "Hand", Style::Run),
                          object(4, one_rail, "Column", Style::Satin)});
  const Design before = d;
  auto fonts = ops_fixture::fonts();
  struct Case {
    std::uint64_t id;
    const char* message;
  } cases[] = {
      {1, "Only closed outlines, columns and lettering can become fills."},
      {2, "Only closed outlines, columns and lettering can become fills."},
      {3, "Only closed outlines, columns and lettering can become fills."},
      {4, "This column lacks a rail, so it cannot become a fill."},
      {99, "Nothing selected."},
  };
  for (const Case& c : cases) {
    const auto r = ops::to_area(d, ObjectId{c.id}, fonts);
    ASSERT_FALSE(r) << c.id;
    EXPECT_EQ(r.error().message, c.message);
  }
  EXPECT_EQ(d, before);
}

TEST(SetArea, LineStylesBecomeTatamiAndFillStylesKeepTheirSettings) {
  // Covers line styles, which can't fill an area and change to tatami, and fill styles, which stay
  // as they are.
  struct Case {
    Style style;
    Style expect;
  } cases[] = {{Style::Run, Style::Tatami},   {Style::Bean, Style::Tatami},   {Style::Zigzag, Style::Tatami},
               {Style::Satin, Style::Tatami}, {Style::Motif, Style::Motif},   {Style::Applique, Style::Applique}};
  for (const Case& c : cases) {
    auto o = object(5, Path{rect(0, 0, 4, 4), true}, "Leaf", c.style);
    o.params.stitch_len = 1.234;  // a setting of the person's
    // The spec and the hand stitches describe the old shape, so they must be gone after the call;
    // link, group, guide and name are set to show that they stay.
    o.spec = tavelo::design::paths::ShapeSpec{};
    o.manual = std::vector<design::ManualStitch>{{{0, 0}, design::ManualCmd::Stitch}};
    o.link = design::OffsetLink{ObjectId{3}, 1.0};
    o.group = 9;
    o.guide = rect(0, 0, 1, 1);
    Params expect = o.params;
    // Defaults are applied only when the style changes. A motif or applique fill keeps its
    // parameters untouched, including the stitch length set above.
    if (c.expect != c.style) expect.apply_style_defaults(c.expect);

    ops::set_area(o, {rect(1, 1, 3, 3)});
    EXPECT_EQ(o.style, c.expect);
    EXPECT_EQ(o.params, expect);
    EXPECT_EQ(std::get<Area>(o.shape).rings, (ops::NodeRings{rect(1, 1, 3, 3)}));
    EXPECT_FALSE(o.spec);
    EXPECT_FALSE(o.manual);
    EXPECT_FALSE(o.cached_blocks);
    // The link survives here, so a caller whose result should stop following its source has to
    // drop the link itself.
    EXPECT_TRUE(o.link);
    EXPECT_EQ(o.group, 9u);
    EXPECT_TRUE(o.guide);
    EXPECT_EQ(o.name, "Leaf");
  }
}

TEST(ToOutlines, EachRingBecomesAnOutlineInTheFillsPlace) {
  Design d = design_with({object(1, Path{rect(0, 0, 1, 1), true}, "Before", Style::Run),
                          object(2, Area{{square(0, 0, 10), square(2, 2, 2), square(20, 0, 5)}}, "Leaf"),
                          object(3, Path{rect(0, 0, 1, 1), true}, "After", Style::Run)});
  d.objects[1].spec = tavelo::design::paths::ShapeSpec{};
  d.objects[1].manual = std::vector<design::ManualStitch>{{{0, 0}, design::ManualCmd::Stitch}};

  for (bool satin : {false, true}) {
    // Works on a copy, so both styles start from the same fill and the same id counter, and d
    // still holds the original rings to compare with.
    Design work = d;
    const auto ids = ops::to_outlines(work, ObjectId{2}, satin);
    ASSERT_TRUE(ids);
    EXPECT_EQ(*ids, test_support::oids({100, 101, 102}));
    // The outlines take the fill's place in the order, between objects 1 and 3.
    EXPECT_EQ(ids_of(work), (std::vector<std::uint64_t>{1, 100, 101, 102, 3}));
    // The first outline has no number; counting starts at 2.
    const char* names[] = {"Leaf outline", "Leaf outline 2", "Leaf outline 3"};
    const Style style = satin ? Style::Satin : Style::Run;
    Params expect = Params::for_style(style);
    // The width goes in before the style defaults, the order the expected result depends on:
    // defaults applied later may still adjust other settings to it.
    expect.width = 2.5;
    expect.apply_style_defaults(style);
    const auto& rings = std::get<Area>(d.objects[1].shape).rings;
    for (std::size_t k = 0; k < 3; ++k) {
      const auto& o = work.objects[1 + k];
      EXPECT_EQ(o.name, names[k]);
      EXPECT_EQ(o.style, style);
      EXPECT_EQ(o.params, expect);
      EXPECT_EQ(std::get<Path>(o.shape), (Path{rings[k], true}));
      EXPECT_FALSE(o.spec);
      EXPECT_FALSE(o.manual);  // else each outline would sew the fill's hand stitches
      EXPECT_FALSE(o.cached_blocks);
    }
  }
  // Satin borders start at 2.5 mm, and the satin defaults keep that width.
  Design work = d;
  ASSERT_TRUE(ops::to_outlines(work, ObjectId{2}, true));
  EXPECT_EQ(work.objects[1].params.width, 2.5);
}

TEST(ToOutlines, AnEmptyFillIsRemovedAndOtherShapesAreRefused) {
  Design d = design_with({object(1, Area{}, "Empty"), object(2, Path{rect(0, 0, 1, 1), true}, "Line", Style::Run)});
  const Design before = d;
  const auto r = ops::to_outlines(d, ObjectId{2}, false);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "Only fills turn into outlines.");
  EXPECT_EQ(ops::to_outlines(d, ObjectId{9}, false).error().message, "Nothing selected.");
  // Compared before the next call, which succeeds and does change the design.
  EXPECT_EQ(d, before);

  // A fill without rings gives zero outlines. That is a success with an empty list, and the fill
  // itself still goes.
  const auto empty = ops::to_outlines(d, ObjectId{1}, false);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  EXPECT_EQ(ids_of(d), (std::vector<std::uint64_t>{2}));
}

TEST(ToOutlines, OutlinesOfALinkedFillNoLongerFollowItsSource) {
  // Kept linked, every outline would be rebuilt as the same offset area at the next
  // refresh of the links.
  Design d = design_with({object(1, Area{{square(0, 0, 10)}}, "Source"), object(2, Area{{square(-1, -1, 12)}}, "Offset")});
  d.objects[1].link = design::OffsetLink{ObjectId{1}, 1.0};
  // The key belongs to the link, so it must be cleared along with it.
  d.objects[1].link_key = 42;
  const auto ids = ops::to_outlines(d, ObjectId{2}, false);
  ASSERT_TRUE(ids);
  EXPECT_FALSE(d.objects[1].link);
  EXPECT_FALSE(d.objects[1].link_key);
}

TEST(ToStitches, FreezesTheGeneratedStitchesOrRefuses) {
  // Lettering without text generates no stitches, so there is nothing to freeze.
  design::Lettering empty = design::Lettering::make("", {0, 0}, 10);
  Design d = design_with({object(1, Path{{Node::corner({0, 0}), Node::corner({10, 0})}, false}, "Line", Style::Run),
                          object(2, design::Text{empty}, "Word", Style::SatinFill)});
  auto fonts = ops_fixture::fonts();
  const Design before = d;
  const auto refused = ops::to_stitches(d, ObjectId{2}, fonts);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "This object has no stitches yet.");
  EXPECT_EQ(ops::to_stitches(d, ObjectId{5}, fonts).error().message, "Nothing selected.");
  EXPECT_EQ(d, before);

  ASSERT_EQ(ops::to_stitches(d, ObjectId{1}, fonts), ObjectId{1});
  const auto& o = d.objects[0];
  const auto& pts = std::get<design::Stitches>(o.shape).pts;
  // At least a jump to the start and two more points. The first and last points must sit exactly
  // on the line's ends.
  ASSERT_GE(pts.size(), 3u);
  EXPECT_EQ(pts.front().cmd, design::ManualCmd::Jump);
  EXPECT_EQ(pts.front().p, (Pt{0, 0}));
  EXPECT_EQ(pts.back().p, (Pt{10, 0}));
  EXPECT_EQ(o.style, Style::Run);
  EXPECT_EQ(o.name, "Line");
  EXPECT_FALSE(o.cached_blocks);
}

TEST(ToNodes, SimplifiesAndDropsRingsTooShortToEncloseAnything) {
  // Forty points one unit apart around a 10 by 10 square. Each loop stops one step before the next
  // corner, which the following loop adds, so no point is doubled.
  geom::Ring dense_square;
  for (int i = 0; i < 10; ++i) dense_square.push_back({static_cast<double>(i), 0});
  for (int i = 0; i < 10; ++i) dense_square.push_back({10, static_cast<double>(i)});
  for (int i = 0; i < 10; ++i) dense_square.push_back({10.0 - i, 10});
  for (int i = 0; i < 10; ++i) dense_square.push_back({0, 10.0 - i});
  const geom::Rings rings{{{0, 0}, {3, 0}, {6, 0}, {9, 0}}, {{0, 0}, {4, 0}, {0, 3}}, dense_square, {{1, 1}, {2, 2}}};
  const ops::NodeRings out = ops::to_nodes(rings);
  ASSERT_EQ(out.size(), 2u);  // the collinear ring simplifies to two points, the pair is short
  // The survivors keep their input order: the triangle first, with its three corners untouched,
  // then the dense square cut from 40 points to its 4 corners.
  EXPECT_EQ(out[0], (std::vector<Node>{Node::corner({0, 0}), Node::corner({4, 0}), Node::corner({0, 3})}));
  EXPECT_EQ(out[1], rect(0, 0, 10, 10));
}

}  // namespace

}  // namespace convert_test
