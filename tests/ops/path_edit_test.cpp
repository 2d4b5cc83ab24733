#include "ops/path_edit.hpp"

#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "design/paths/node_path.hpp"
#include "fixture.hpp"

namespace path_edit_test {

using namespace tavelo;
using namespace ops_test;
using design::Area;
using design::Column;
using design::ManualCmd;
using design::ManualStitch;
using design::NodeKind;
using design::Stitches;
using test_support::oid;
using test_support::oids;

namespace {

const Path& path_of(const Design& d, std::uint64_t id) { return std::get<Path>(d.get(ObjectId{id})->shape); }

// Every refusal: the message, and the design as it was to the byte.
template <class Op>
void expect_refused(Design d, Op op, const std::string& message) {
  const std::string before = text_of(d);
  const auto result = op(d);
  ASSERT_FALSE(result.has_value()) << message;
  EXPECT_EQ(result.error().message, message);
  EXPECT_EQ(text_of(d), before) << message;
}

TEST(ClosePath, MergesCoincidingEnds) {
  Design d = small_design();
  std::vector<Node> nodes = line({{0, 0}, {10, 0}, {10, 10}, {1e-7, 0}});
  nodes.back().h_in = Pt{0, 2};
  d.objects.push_back(object(9, Path{nodes, false}));
  ASSERT_EQ(ops::close_path(d, oid(9)), oid(9));
  const Path& p = path_of(d, 9);
  EXPECT_TRUE(p.closed);
  ASSERT_EQ(p.nodes.size(), 3u);
  EXPECT_EQ(p.nodes[0].h_in, (Pt{0, 2}));
  EXPECT_FALSE(d.get(oid(9))->cached_blocks);

  // Ends 1e-5 apart stay two nodes; an absent incoming handle is taken over as absent.
  d = small_design();
  nodes = line({{0, 0}, {10, 0}, {10, 10}, {1e-5, 0}});
  nodes.front().h_in = Pt{1, 1};
  d.objects.push_back(object(9, Path{nodes, false}));
  ASSERT_TRUE(ops::close_path(d, oid(9)));
  EXPECT_EQ(path_of(d, 9).nodes.size(), 4u);
  d.objects.back().shape = Path{line({{0, 0}, {10, 0}, {10, 10}, {0, 0}}), false};
  std::get<Path>(d.objects.back().shape).nodes.front().h_in = Pt{1, 1};
  ASSERT_TRUE(ops::close_path(d, oid(9)));
  EXPECT_EQ(path_of(d, 9).nodes.size(), 3u);
  EXPECT_FALSE(path_of(d, 9).nodes.front().h_in);
}

TEST(ClosePath, Refusals) {
  Design d = small_design();
  d.objects.push_back(object(9, Path{line({{0, 0}, {5, 5}, {0, 0}}), false}));
  d.objects.push_back(object(10, Path{line({{0, 0}, {5, 5}}), false}));
  d.objects.push_back(object(11, Area{{rect(0, 0, 1, 1)}}));
  const auto close = [](ObjectId id) { return [id](Design& e) { return ops::close_path(e, id); }; };
  expect_refused(d, close(oid(99)), "Nothing selected.");
  expect_refused(d, close(oid(11)), "Only lines can be closed.");
  expect_refused(d, close(oid(1)), "This line is already closed.");
  expect_refused(d, close(oid(9)), "A closed outline needs at least three points.");
  expect_refused(d, close(oid(10)), "A closed outline needs at least three points.");
  expect_undo_restores(d, [](Design& e) { ASSERT_TRUE(ops::close_path(e, oid(8))); });
}

TEST(JoinPaths, PicksTheOrientationOfTheNearestEnds) {
  // a runs (0,0) -> (10,0); b is placed so that each pairing of ends is the nearest.
  struct Case {
    const char* what;
    std::vector<Pt> b;
    std::vector<Pt> joined;
  };
  const std::vector<Case> cases = {
      {"a's end to b's start", {{11, 0}, {11, 5}}, {{0, 0}, {10, 0}, {11, 0}, {11, 5}}},
      {"a's end to b's end", {{11, 5}, {11, 0}}, {{0, 0}, {10, 0}, {11, 0}, {11, 5}}},
      {"both starts", {{-1, 0}, {-1, 5}}, {{10, 0}, {0, 0}, {-1, 0}, {-1, 5}}},
      {"a's start to b's end", {{-1, 5}, {-1, 0}}, {{10, 0}, {0, 0}, {-1, 0}, {-1, 5}}},
      // Equal distances keep the earlier candidate.
      {"a tie keeps d0", {{5, 1}, {5, -1}}, {{0, 0}, {10, 0}, {5, 1}, {5, -1}}},
  };
  for (const auto& c : cases) {
    Design d = small_design();
    d.objects.push_back(object(9, Path{line({{0, 0}, {10, 0}}), false}));
    d.objects.push_back(object(10, Path{line(c.b), false}));
    ASSERT_EQ(ops::join_paths(d, oid(9), oid(10)), oid(9)) << c.what;
    EXPECT_EQ(design::Shape::points(path_of(d, 9).nodes), c.joined) << c.what;
    EXPECT_FALSE(path_of(d, 9).closed);
    EXPECT_FALSE(d.get(oid(10))) << c.what;
    EXPECT_EQ(d.objects.size(), 9u);
  }
}

TEST(JoinPaths, CoincidingEndsBecomeOneNode) {
  struct Case {
    const char* what;
    Node a_end;
    Node b_start;
    NodeKind kind;
  };
  const std::vector<Case> cases = {
      {"opposite handles: smooth", Node{{10, 0}, NodeKind::Corner, Pt{-2, 0}, {}},
       Node{{10, 0}, NodeKind::Corner, {}, Pt{3, 0}}, NodeKind::Smooth},
      {"handles at an angle: corner", Node{{10, 0}, NodeKind::Smooth, Pt{-2, 0}, {}},
       Node{{10, 0}, NodeKind::Smooth, {}, Pt{0, 3}}, NodeKind::Corner},
      {"a collapsed handle: corner", Node{{10, 0}, NodeKind::Curve, Pt{-2, 0}, {}},
       Node{{10, 0}, NodeKind::Curve, {}, Pt{1e-10, 0}}, NodeKind::Corner},
      {"opposite handles keep a Curve", Node{{10, 0}, NodeKind::Curve, Pt{-2, 0}, {}},
       Node{{10, 0}, NodeKind::Corner, {}, Pt{3, 0}}, NodeKind::Curve},
      {"a Corner takes the other kind", Node{{10, 0}, NodeKind::Corner, Pt{-2, 0}, {}},
       Node{{10, 0}, NodeKind::Tangent, {}, {}}, NodeKind::Tangent},
  };
  for (const auto& c : cases) {
    Design d = small_design();
    d.objects.push_back(object(9, Path{{Node::corner({0, 0}), c.a_end}, false}));
    d.objects.push_back(object(10, Path{{c.b_start, Node::corner({20, 0})}, false}));
    ASSERT_TRUE(ops::join_paths(d, oid(9), oid(10))) << c.what;
    const Path& p = path_of(d, 9);
    ASSERT_EQ(p.nodes.size(), 3u) << c.what;
    EXPECT_EQ(p.nodes[1].h_in, c.a_end.h_in) << c.what;
    EXPECT_EQ(p.nodes[1].h_out, c.b_start.h_out) << c.what;
    EXPECT_EQ(p.nodes[1].kind, c.kind) << c.what;
  }
}

TEST(JoinPaths, Refusals) {
  Design d = small_design();
  d.objects.push_back(object(9, Path{}));
  const auto join = [](std::uint64_t a, std::uint64_t b) {
    return [a, b](Design& e) { return ops::join_paths(e, oid(a), oid(b)); };
  };
  expect_refused(d, join(8, 99), "Select two lines.");
  expect_refused(d, join(99, 8), "Select two lines.");
  // The same line twice would join itself and then delete it.
  expect_refused(d, join(8, 8), "Select two lines.");
  expect_refused(d, join(8, 1), "Only two open lines can be joined.");
  expect_refused(d, join(8, 9), "Only two open lines can be joined.");
  d.objects.push_back(object(10, Area{{rect(0, 0, 1, 1)}}));
  expect_refused(d, join(10, 8), "Only two open lines can be joined.");
  d.objects.push_back(object(11, Path{line({{50, 50}, {60, 60}}), false}));
  expect_undo_restores(d, [&](Design& e) { ASSERT_TRUE(ops::join_paths(e, oid(8), oid(11))); });
}

TEST(SplitPath, CutsALineInTwo) {
  Design d = small_design();
  std::vector<Node> nodes = line({{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 0}});
  nodes[2].kind = NodeKind::Curve;
  d.objects.insert(d.objects.begin() + 1, object(9, Path{nodes, false}, 7));
  const auto ids = ops::split_path(d, oid(9), 2);
  ASSERT_TRUE(ids);
  EXPECT_EQ(*ids, oids({9, 100}));
  EXPECT_EQ(d.next_id, oid(101));
  EXPECT_EQ(d.objects[1].id, oid(9));
  EXPECT_EQ(d.objects[2].id, oid(100));
  EXPECT_EQ(d.objects[2].name, "Object 9 (2)");
  EXPECT_EQ(d.objects[2].group, 7u);
  const Path& head = path_of(d, 9);
  const Path& tail = path_of(d, 100);
  ASSERT_EQ(head.nodes.size(), 3u);
  ASSERT_EQ(tail.nodes.size(), 3u);
  // The cut node keeps its curve on each side through stored handles.
  EXPECT_TRUE(head.nodes.back().h_in);
  EXPECT_FALSE(head.nodes.back().h_out);
  EXPECT_FALSE(tail.nodes.front().h_in);
  EXPECT_TRUE(tail.nodes.front().h_out);
  EXPECT_EQ(head.nodes.back().p, tail.nodes.front().p);
  EXPECT_FALSE(d.objects[1].cached_blocks);
  EXPECT_FALSE(d.objects[2].cached_blocks);
}

TEST(SplitPath, OpensAnOutlineAtTheNode) {
  Design d = small_design();
  ASSERT_EQ(ops::split_path(d, oid(4), 1), oids({4}));
  const Path& p = path_of(d, 4);
  EXPECT_FALSE(p.closed);
  EXPECT_EQ(design::Shape::points(p.nodes), (std::vector<Pt>{{-14, -20}, {-14, -18}, {-20, -18}, {-20, -20}, {-14, -20}}));
  EXPECT_EQ(d.next_id, oid(100));
  expect_undo_restores(small_design(), [](Design& e) { ASSERT_TRUE(ops::split_path(e, oid(1), 0)); });
  expect_undo_restores(small_design(), [](Design& e) { ASSERT_TRUE(ops::split_path(e, oid(8), 1)); });
}

TEST(SplitPath, Refusals) {
  const Design d = small_design();
  const auto split = [](std::uint64_t id, std::size_t k) {
    return [id, k](Design& e) { return ops::split_path(e, oid(id), k); };
  };
  Design with_area = d;
  with_area.objects.push_back(object(9, Area{{rect(0, 0, 1, 1)}}));
  expect_refused(d, split(99, 1), "Nothing selected.");
  expect_refused(with_area, split(9, 1), "Only lines and outlines split at a point.");
  expect_refused(d, split(8, 3), "Select a point on the path first.");
  expect_refused(d, split(1, 4), "Select a point on the path first.");
  expect_refused(d, split(8, 0), "Pick a point between the ends to split there.");
  expect_refused(d, split(8, 2), "Pick a point between the ends to split there.");
}

TEST(Reverse, EachShapeKind) {
  Design d = small_design();
  Column c;
  c.left = line({{0, 0}, {10, 0}});
  c.right = line({{0, 2}, {10, 2}});
  c.rungs = {{{1, 0}, {1, 2}}, {{9, 0}, {9, 2}}};
  d.objects.push_back(object(9, c));
  d.objects.push_back(object(10, Area{{rect(0, 0, 1, 1), rect(5, 5, 1, 1)}}));
  d.objects.push_back(object(11, Stitches{{{{0, 0}, ManualCmd::Stitch}, {{1, 0}, ManualCmd::Trim}, {{2, 0}, ManualCmd::Stitch}}}));
  std::get<Path>(d.objects[7].shape).nodes[1].h_in = Pt{-1, 0};

  ASSERT_TRUE(ops::reverse(d, oid(8)));
  const Path& p = path_of(d, 8);
  EXPECT_EQ(design::Shape::points(p.nodes), (std::vector<Pt>{{10, 25}, {10, 20}, {0, 20}}));
  EXPECT_EQ(p.nodes[1].h_out, (Pt{-1, 0}));
  EXPECT_FALSE(p.nodes[1].h_in);

  ASSERT_TRUE(ops::reverse(d, oid(9)));
  const auto& col = std::get<Column>(d.get(oid(9))->shape);
  EXPECT_EQ(col.left.front().p, (Pt{10, 0}));
  EXPECT_EQ(col.right.front().p, (Pt{10, 2}));
  EXPECT_EQ(col.rungs, (std::vector<design::Rung>{{{9, 0}, {9, 2}}, {{1, 0}, {1, 2}}}));

  ASSERT_TRUE(ops::reverse(d, oid(10)));
  const auto& area = std::get<Area>(d.get(oid(10))->shape);
  EXPECT_EQ(area.rings[0].front().p, (Pt{0, 1}));
  EXPECT_EQ(area.rings[1].front().p, (Pt{5, 6}));

  ASSERT_TRUE(ops::reverse(d, oid(11)));
  EXPECT_EQ(std::get<Stitches>(d.get(oid(11))->shape).pts,
            (std::vector<ManualStitch>{{{2, 0}, ManualCmd::Jump}, {{1, 0}, ManualCmd::Trim}, {{0, 0}, ManualCmd::Stitch}}));
  for (const std::uint64_t id : {8u, 9u, 10u, 11u}) EXPECT_FALSE(d.get(oid(id))->cached_blocks) << id;
  expect_undo_restores(d, [](Design& e) { ASSERT_TRUE(ops::reverse(e, oid(9))); });
}

TEST(Reverse, Refusals) {
  Design d = small_design();
  d.objects.push_back(object(9, design::Text{}));
  const auto rev = [](std::uint64_t id) { return [id](Design& e) { return ops::reverse(e, oid(id)); }; };
  expect_refused(d, rev(99), "Nothing selected.");
  expect_refused(d, rev(9), "Lettering sews letter by letter; reverse the letters after converting them.");
}

TEST(Densify, StepsOfAtMostAFifthOfAMillimetre) {
  struct Case {
    const char* what;
    std::vector<Pt> in;
    bool closed;
    std::size_t count;
  };
  const std::vector<Case> cases = {
      {"a 1 mm line", {{0, 0}, {1, 0}}, false, 6},
      {"the 0.3 mm triangle: 2, 3 and 2 steps", {{0, 0}, {0.3, 0}, {0, 0.3}}, true, 7},
      {"the same triangle open", {{0, 0}, {0.3, 0}, {0, 0.3}}, false, 6},
      {"one point", {{1, 1}}, false, 1},
      {"one point closed", {{1, 1}}, true, 1},
      {"nothing", {}, true, 0},
      {"a short step", {{0, 0}, {0.1, 0}}, false, 2},
      {"repeated points", {{0, 0}, {0, 0}, {0, 0}}, false, 3},
  };
  for (const auto& c : cases) {
    const auto out = ops::densify(c.in, c.closed);
    ASSERT_EQ(out.size(), c.count) << c.what;
    if (out.empty()) continue;
    EXPECT_EQ(out.front(), c.in.front()) << c.what;
    for (std::size_t i = 0; i + 1 < out.size(); ++i) EXPECT_LE(Pt::dist(out[i], out[i + 1]), 0.2 + 1e-12) << c.what;
    if (!c.closed) {
      EXPECT_EQ(out.back(), c.in.back()) << c.what;
    }
  }
  const auto line_points = ops::densify(std::vector<Pt>{{0, 0}, {1, 0}}, false);
  EXPECT_NEAR(line_points[1].x, 0.2, 1e-12);
  EXPECT_NEAR(line_points[4].x, 0.8, 1e-12);
  // Non-finite input must not make an unbounded number of points.
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(ops::densify(std::vector<Pt>{{0, 0}, {inf, 0}}, false).size(), 2u);
  EXPECT_EQ(ops::densify(std::vector<Pt>{{0, 0}, {std::nan(""), 0}}, false).size(), 2u);
}

}  // namespace

}  // namespace path_edit_test
