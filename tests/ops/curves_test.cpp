/*
 * Checks the edits that rework curves: simplifying node lists, harmonizing handles, upgrading
 * classic smooth nodes to the newer kind, and refitting polygons as nodes. An object's editable
 * curves are the lists of its shape plus an optional guide, and the tests cover both. Changed
 * objects must lose their cached blocks and untouched ones keep them. Objects linked to a source
 * are left out or refused, as their shape isn't their own.
 */
#include "ops/curves.hpp"

#include <cmath>
#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "design/paths/node_path.hpp"
#include "fixture.hpp"

namespace curves_test {

using namespace tavelo;
using namespace ops_test;
using design::Area;
using design::NodeKind;
using test_support::oid;
using test_support::oids;

namespace {

// Handles left out are stored as absent, which makes them automatic; the classic curve cases
// depend on that difference.
Node with_kind(Pt p, NodeKind kind, std::optional<Pt> in = {}, std::optional<Pt> out = {}) {
  return Node{p, kind, in, out};
}

// Points (0, 0) to (n - 1, 0) on a straight line, so simplifying can reduce any such list to its
// two ends.
std::vector<Node> curve_line(std::size_t n) {
  std::vector<Node> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(with_kind({static_cast<double>(i), 0}, NodeKind::Curve));
  return out;
}

// A closed lens between two corners; a coarse simplify fits each side with one cubic,
// which would leave a ring of two nodes.
std::vector<Node> lens() {
  return {Node::corner({0, 0}), with_kind({5, 0.5}, NodeKind::Curve), Node::corner({10, 0}),
          with_kind({5, -0.5}, NodeKind::Curve)};
}

// A round ring of four Smooth nodes whose tangent handles are of uneven length (2 in,
// 8 out), which harmonizing evens out.
std::vector<Node> uneven(double cx) {
  // Points on the axes, 10 from the centre, with tangents at right angles to the radius, running
  // counterclockwise. Handles are offsets from their node, so only the position is shifted by cx.
  const Pt at[] = {{10, 0}, {0, 10}, {-10, 0}, {0, -10}};
  const Pt tangent[] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
  std::vector<Node> out;
  for (std::size_t i = 0; i < 4; ++i) {
    out.push_back(with_kind(at[i] + Pt{cx, 0}, NodeKind::Smooth, tangent[i] * -2.0, tangent[i] * 8.0));
  }
  return out;
}

TEST(SimplifyCurves, KeepsListsThatWouldNotShrinkOrWouldFallApart) {
  Design d = small_design();
  d.objects.push_back(object(9, Path{curve_line(6), false}));
  d.objects.push_back(object(10, Path{lens(), true}));
  d.objects.back().guide = curve_line(5);
  const auto counts = ops::simplify_curves(d, oids({9, 10, 99}), 2.0);
  ASSERT_TRUE(counts);
  // 6 + lens 4 + guide 5 before; the lines shrink to their ends, the lens stays whole.
  EXPECT_EQ(*counts, (ops::NodeCounts{15, 8}));
  EXPECT_EQ(std::get<Path>(d.get(oid(9))->shape).nodes.size(), 2u);
  EXPECT_EQ(std::get<Path>(d.get(oid(10))->shape).nodes, lens());
  EXPECT_EQ(d.get(oid(10))->guide->size(), 2u);
  EXPECT_FALSE(d.get(oid(9))->cached_blocks);
  // The lens kept its nodes, but its guide shrank, and that alone has to drop the cached blocks.
  EXPECT_FALSE(d.get(oid(10))->cached_blocks);
  EXPECT_TRUE(d.get(oid(1))->cached_blocks);
}

TEST(SimplifyCurves, SkipsLinkedOffsets) {
  Design d = small_design();
  d.objects.push_back(object(9, Path{curve_line(6), false}));
  d.objects.back().link = design::OffsetLink{oid(8)};
  // Text has no node lists to simplify, so selecting it with the linked object still leaves
  // nothing to work on.
  d.objects.push_back(object(10, design::Text{}));
  const std::string before = text_of(d);
  for (const auto& ids : {oids({9}), oids({9, 10}), oids({99}), std::vector<ObjectId>{}}) {
    const auto counts = ops::simplify_curves(d, ids, 1.0);
    ASSERT_FALSE(counts);
    EXPECT_EQ(counts.error().message, "Select shapes or lines to simplify.");
    EXPECT_EQ(text_of(d), before);
  }
  const auto counts = ops::simplify_curves(d, oids({9, 8}), 1.0);
  ASSERT_TRUE(counts);
  // Object 8 accounts for the 3 nodes. Had the linked object's 6 been counted, this would be 9.
  EXPECT_EQ(counts->before, 3u);
  EXPECT_EQ(std::get<Path>(d.get(oid(9))->shape).nodes.size(), 6u);
  expect_undo_restores(d, [](Design& e) { ASSERT_TRUE(ops::simplify_curves(e, oids({9, 1, 8}), 0.5)); });
}

TEST(Harmonize, NoPicksCoverEveryListAndTheGuide) {
  Design d = small_design();
  d.objects.push_back(object(9, Area{{uneven(0), uneven(20)}}));
  d.objects.back().guide = uneven(40);
  // No picks means the whole object, the guide included; with picks the guide is left out, as the
  // next test shows.
  const auto moved = ops::harmonize(d, oid(9), {});
  ASSERT_TRUE(moved);
  EXPECT_GT(*moved, 0.0);
  const auto& o = *d.get(oid(9));
  EXPECT_NE(std::get<Area>(o.shape).rings[0], uneven(0));
  EXPECT_NE(std::get<Area>(o.shape).rings[1], uneven(20));
  EXPECT_NE(*o.guide, uneven(40));
  EXPECT_FALSE(o.cached_blocks);
}

TEST(Harmonize, PicksCountAcrossTheShapesLists) {
  struct Case {
    const char* what;
    std::vector<std::size_t> picks;
    bool first, second;  // which ring changes
  };
  // Picks number the nodes of both rings in one sequence: 0 to 3 in the first, 4 to 7 in the
  // second. Index 5 is thus 5 - 4 = 1 in the second ring. Numbers from 8 on match nothing and are
  // ignored without an error.
  const Case cases[] = {
      {"a node of the first ring", {1}, true, false},
      {"index 5 is the second ring's node 1", {5}, false, true},
      {"both", {7, 0}, true, true},
      {"beyond the shape's lists: the guide is never picked", {8, 9}, false, false},
  };
  for (const auto& c : cases) {
    Design d = small_design();
    d.objects.push_back(object(9, Area{{uneven(0), uneven(20)}}));
    d.objects.back().guide = uneven(40);
    const auto moved = ops::harmonize(d, oid(9), c.picks);
    ASSERT_TRUE(moved) << c.what;
    const auto& o = *d.get(oid(9));
    EXPECT_EQ(std::get<Area>(o.shape).rings[0] != uneven(0), c.first) << c.what;
    EXPECT_EQ(std::get<Area>(o.shape).rings[1] != uneven(20), c.second) << c.what;
    EXPECT_EQ(*o.guide, uneven(40)) << c.what;
    // The returned distance is zero exactly when neither ring was changed.
    EXPECT_EQ(*moved > 0.0, c.first || c.second) << c.what;
  }
}

TEST(Harmonize, Refusals) {
  Design d = small_design();
  d.objects.push_back(object(9, Path{uneven(0), true}));
  d.objects.back().link = design::OffsetLink{oid(8)};
  const std::string before = text_of(d);
  for (const auto& [id, message] : {std::pair{99u, "Nothing selected."},
                                    std::pair{9u, "A linked offset follows its source; detach it to reshape it."}}) {
    const auto moved = ops::harmonize(d, oid(id), std::vector<std::size_t>{0});
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().message, message);
    EXPECT_EQ(text_of(d), before);
  }
  // Detached, the same object can be harmonized, which gives the undo check a real edit to take
  // back.
  d.objects.back().link.reset();
  expect_undo_restores(d, [](Design& e) { ASSERT_TRUE(ops::harmonize(e, oid(9), {})); });
}

TEST(ClassicCurves, FoundInEveryListAndUpgraded) {
  struct Case {
    const char* what;
    Node node;
    bool in_guide;
    bool classic;
  };
  // A node is classic when it is Smooth and stores neither handle. One stored handle is enough to
  // make it not classic.
  const Case cases[] = {
      {"a Smooth node with automatic handles", with_kind({5, 5}, NodeKind::Smooth), false, true},
      {"the same on the guide", with_kind({5, 5}, NodeKind::Smooth), true, true},
      {"one stored handle", with_kind({5, 5}, NodeKind::Smooth, Pt{-1, 0}), false, false},
      {"both stored", with_kind({5, 5}, NodeKind::Smooth, Pt{-1, 0}, Pt{1, 0}), true, false},
      {"a Curve node", with_kind({5, 5}, NodeKind::Curve), false, false},
  };
  for (const auto& c : cases) {
    Design d = small_design();
    std::vector<Node> nodes = {Node::corner({0, 0}), Node::corner({10, 0}), c.node, Node::corner({0, 10})};
    // For the guide cases the shape is a plain line, so a classic node can be found only through
    // the guide.
    d.objects.push_back(object(9, Path{c.in_guide ? line({{0, 0}, {1, 1}}) : nodes, false}));
    if (c.in_guide) d.objects.back().guide = nodes;
    EXPECT_EQ(ops::has_classic_curves(d, oids({1, 9})), c.classic) << c.what;
    EXPECT_FALSE(ops::has_classic_curves(d, oids({1, 99})));

    const auto up = ops::upgraded(*d.get(oid(9)));
    const auto lists = up.object.edit_lists();
    // The lists come with the shape's own first and the guide last.
    const Node& changed = c.in_guide ? lists.back().nodes[2] : lists.front().nodes[2];
    // Any Smooth node turns into a Curve node, even one with stored handles that didn't count as
    // classic; other kinds stay as they are.
    EXPECT_EQ(changed.kind, c.node.kind == NodeKind::Smooth ? NodeKind::Curve : c.node.kind) << c.what;
    EXPECT_EQ(changed.h_in, c.node.h_in);
    EXPECT_FALSE(up.object.cached_blocks);
    EXPECT_TRUE(d.get(oid(9))->cached_blocks);  // the original is left alone
    // The search takes a design and ids, so the upgraded copy is put into a design of its own.
    Design after;
    after.objects.push_back(up.object);
    EXPECT_FALSE(ops::has_classic_curves(after, oids({9}))) << c.what;
    EXPECT_GE(up.moved, 0.0);
  }
}

TEST(UpgradeCurves, ReplacesTheObjectsAndGivesTheLargestMove) {
  Design d = small_design();
  std::vector<Node> ring;
  for (const Pt p : {Pt{0, 0}, Pt{10, 0}, Pt{12, 8}, Pt{2, 5}}) ring.push_back(with_kind(p, NodeKind::Smooth));
  d.objects.push_back(object(9, Path{ring, true}));
  // Upgrading a single object works on a copy, so the expected distance can be taken before the
  // design is changed.
  const double expected = ops::upgraded(*d.get(oid(9))).moved;
  EXPECT_GT(expected, 0.01);  // the two rules round this quadrilateral differently
  // Object 1 has nothing to upgrade and 99 doesn't exist, so the largest move is that of object 9.
  EXPECT_DOUBLE_EQ(ops::upgrade_curves(d, oids({1, 9, 99})), expected);
  for (const Node& n : std::get<Path>(d.get(oid(9))->shape).nodes) EXPECT_EQ(n.kind, NodeKind::Curve);
  // A second upgrade finds no Smooth nodes left and reports no move.
  EXPECT_EQ(ops::upgrade_curves(d, oids({9})), 0.0);
  EXPECT_EQ(ops::upgrade_curves(d, {}), 0.0);

  // The first design is already upgraded, so the undo check needs one that still has something to
  // change.
  Design fresh = small_design();
  fresh.objects.push_back(object(9, Path{ring, true}));
  expect_undo_restores(fresh, [](Design& e) { ops::upgrade_curves(e, oids({9, 8})); });
}

TEST(Refit, TurnsPolygonRingsIntoNodeRings) {
  // The second ring has two points and the third none, so neither encloses an area and both are
  // dropped.
  const std::vector<std::vector<Pt>> rings = {
      {{0, 0}, {10, 0}, {0, 10}},
      {{0, 0}, {5, 5}},
      {},
      {{20, 0}, {30, 0}, {30, 10}, {20, 10}},
  };
  const auto out = ops::refit(rings);
  ASSERT_EQ(out.size(), 2u);
  for (std::size_t r = 0; r < out.size(); ++r) {
    // After the drops, output 0 comes from input 0 and output 1 from input 3.
    const auto& source = rings[r == 0 ? 0 : 3];
    EXPECT_GE(out[r].size(), 3u);
    // The fitted ring follows the polygon within the fitter's tolerance.
    const auto flat = tavelo::design::paths::flatten(out[r], true);
    // Checked both ways: the curve must not stray from the polygon, and no corner of the polygon
    // may be cut off.
    for (const Pt p : flat) EXPECT_LT(geom::dist_to_polyline(p, source, true), 0.05) << r;
    for (const Pt q : source) EXPECT_LT(geom::dist_to_polyline(q, flat, true), 0.05) << r;
  }
  EXPECT_TRUE(ops::refit(std::vector<std::vector<Pt>>{{{0, 0}, {1, 1}}}).empty());
  EXPECT_TRUE(ops::refit({}).empty());
}

}  // namespace

}  // namespace curves_test
