/*
 * Checks the node path library from JSON text to drawn shape: reading and writing nodes, turning
 * them into cubics, flattening, handle upkeep, nearest-point queries, point insertion and shape
 * comparison. Small tables pin down exact rules, and seeded random paths then compare the fast or
 * editing calls with a simpler reference. `segment` is the common yardstick for edits that must
 * leave the drawing alone, while `shape_change` measures those allowed a tolerance. `shape_change`
 * and `FlatShape` are in turn held against `plain_change`, which compares whole flattened
 * polylines. Tests share no state; each random test owns a generator with a fixed seed.
 */
#include "design/paths/node_path.hpp"

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design/paths/node_path_json.hpp"

namespace node_path_test {

namespace json = zorl::core::json;
using namespace tavelo::design::paths;
using tavelo::geom::Pt;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The handles are offsets from `p`, not absolute points; an empty one leaves that side to the rule
// of the node's kind.
Node node(Pt p, NodeKind k, std::optional<Pt> in = {}, std::optional<Pt> out = {}) { return Node{p, k, in, out}; }

void expect_near(Pt a, Pt b, double tol, const std::string& what = "") {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
}

// Random paths of every kind except Tangent, with some stored handles.
std::vector<Node> random_path(std::mt19937& rng, std::size_t n, bool with_tangent = true) {
  std::uniform_real_distribution<double> coord(0.0, 40.0);
  std::uniform_real_distribution<double> handle(-8.0, 8.0);
  // Both bounds are inclusive, so 4 admits Tangent, also the default, and 3 leaves it out. The
  // cast below therefore needs the kinds numbered from 0 with Tangent last.
  std::uniform_int_distribution<int> kind(0, with_tangent ? 4 : 3);
  std::uniform_int_distribution<int> coin(0, 3);
  std::vector<Node> out;
  for (std::size_t i = 0; i < n; ++i) {
    // Braced initialisers are evaluated left to right, so the draws happen in a fixed order for a
    // given seed.
    Node nd{{coord(rng), coord(rng)}, static_cast<NodeKind>(kind(rng)), {}, {}};
    // One chance in four for each side, drawn separately, so nodes with no, one or two stored
    // handles all occur.
    if (coin(rng) == 0) nd.h_in = Pt{handle(rng), handle(rng)};
    if (coin(rng) == 0) nd.h_out = Pt{handle(rng), handle(rng)};
    out.push_back(nd);
  }
  return out;
}

// ---- JSON ----

TEST(NodeJson, WrittenForms) {
  struct Case {
    Node n;
    const char* text;
  };
  // Default values are left out of the text: a Corner kind and an empty handle write no key. Whole
  // numbers keep their ".0", and the keys keep the order p, kind, h_in, h_out.
  const Case cases[] = {
      {Node::corner({1, 2}), R"({"p":{"x":1.0,"y":2.0}})"},
      {node({1, 2}, NodeKind::Curve, {}, Pt{3, 0}), R"({"p":{"x":1.0,"y":2.0},"kind":"Curve","h_out":{"x":3.0,"y":0.0}})"},
      {node({0, 0}, NodeKind::Corner, Pt{-1, 0}, {}), R"({"p":{"x":0.0,"y":0.0},"h_in":{"x":-1.0,"y":0.0}})"},
      {node({0, 0}, NodeKind::Tangent, Pt{-1, 0}, Pt{2, 0}),
       R"({"p":{"x":0.0,"y":0.0},"kind":"Tangent","h_in":{"x":-1.0,"y":0.0},"h_out":{"x":2.0,"y":0.0}})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json::to_text(c.n, json::Layout::Compact), c.text);
    auto back = json::from_text<Node>(json::to_text(c.n));
    // The value is dereferenced next, so a failed parse has to end the test here.
    ASSERT_TRUE(back) << c.text;
    EXPECT_EQ(*back, c.n);
  }
}

TEST(NodeJson, ReadingRules) {
  struct Case {
    const char* text;
    bool ok;
    Node want;
    const char* error;
  };
  // A null handle reads as an absent one, a kind may be a string or an object with a null value,
  // and unknown keys are skipped. Kind names are case sensitive, and a repeated or missing
  // required field is an error, also inside a nested point.
  const Case cases[] = {
      {R"({"p": {"x": 1.0, "y": 2.0}})", true, Node::corner({1, 2}), ""},
      {R"({"p": {"x": 1, "y": 2}, "kind": "Smooth", "h_in": null})", true, node({1, 2}, NodeKind::Smooth), ""},
      {R"({"p": {"x": 1, "y": 2}, "kind": {"Symmetric": null}})", true, node({1, 2}, NodeKind::Symmetric), ""},
      {R"({"p": {"x": 1, "y": 2}, "kind": "Corner", "extra": [1]})", true, Node::corner({1, 2}), ""},
      {R"({"p": {"x": 1, "y": 2}, "kind": "smooth"})", false, {},
       "unknown variant `smooth`, expected one of `Corner`, `Smooth`, `Curve`, `Symmetric`, `Tangent`"},
      {R"({"kind": "Curve"})", false, {}, "missing field `p`"},
      {R"({"p": {"x": 1, "y": 2}, "p": {"x": 1, "y": 2}})", false, {}, "duplicate field `p`"},
      {R"({"p": {"x": 1, "y": 2}, "h_out": {"x": 1}})", false, {}, "missing field `y`"},
  };
  for (const auto& c : cases) {
    auto r = json::from_text<Node>(c.text);
    // Must be fatal: the branches below read the value or the error according to `c.ok`, and each
    // exists only in its own state.
    ASSERT_EQ(r.has_value(), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(*r, c.want) << c.text;
    } else {
      // A substring search, so the message may carry more text around the expected part.
      EXPECT_NE(r.error().message.find(c.error), std::string::npos) << r.error().message;
    }
  }
}

// ---- segments ----

TEST(Segment, ClassicSmoothRule) {
  const std::vector<Node> path{node({0, 0}, NodeKind::Smooth), node({10, 10}, NodeKind::Smooth),
                               node({20, 0}, NodeKind::Smooth)};
  // The classic handle is a sixth of the vector between the two neighbours. At node 1 that is
  // ((20, 0) - (0, 0)) / 6 = (3.33, 0), subtracted on the incoming side, which puts c[2] at (6.67,
  // 10).
  const Cubic c = segment(path, 0, false);
  EXPECT_EQ(c[0], (Pt{0, 0}));
  EXPECT_EQ(c[1], (Pt{0, 0}));  // open end: no classic handle
  expect_near(c[2], {10 - 20.0 / 6.0, 10}, 1e-12);
  EXPECT_EQ(c[3], (Pt{10, 10}));
  // Two Smooth nodes: no classic handles at all.
  const std::vector<Node> two{node({0, 0}, NodeKind::Smooth), node({10, 0}, NodeKind::Smooth)};
  const Cubic s = segment(two, 0, false);
  // Control points lying on their end points make the segment a straight line.
  EXPECT_EQ(s[1], s[0]);
  EXPECT_EQ(s[2], s[3]);
  // Stored handles win over the classic rule, on Smooth and Corner alike.
  const std::vector<Node> stored{node({0, 0}, NodeKind::Corner, {}, Pt{1, 2}), node({10, 10}, NodeKind::Smooth, Pt{-3, 0}),
                                 node({20, 0}, NodeKind::Smooth)};
  const Cubic t = segment(stored, 0, false);
  EXPECT_EQ(t[1], (Pt{1, 2}));
  // The offset is added to the node: (10, 10) + (-3, 0) = (7, 10).
  EXPECT_EQ(t[2], (Pt{7, 10}));
}

TEST(Segment, EmptyListAndWrappedIndex) {
  EXPECT_EQ(segment({}, 0, false), (Cubic{}));
  const std::vector<Node> sq{Node::corner({0, 0}), Node::corner({1, 0}), Node::corner({1, 1})};
  // Indices wrap by the node count: 4 modulo 3 is segment 1.
  EXPECT_EQ(segment(sq, 4, true), segment(sq, 1, true));
}

TEST(SmoothKind, Table) {
  // Without a bare Smooth node the answer is Curve, and that includes the empty list. The next row
  // shows that a single stored handle is enough for a Smooth node not to count.
  EXPECT_EQ(smooth_kind({}), NodeKind::Curve);
  EXPECT_EQ(smooth_kind(std::vector<Node>{node({0, 0}, NodeKind::Smooth, Pt{1, 0})}), NodeKind::Curve);
  EXPECT_EQ(smooth_kind(std::vector<Node>{Node::corner({0, 0}), node({0, 0}, NodeKind::Smooth)}), NodeKind::Smooth);
  EXPECT_EQ(smooth_kind(std::vector<Node>{node({0, 0}, NodeKind::Curve)}), NodeKind::Curve);
}

// ---- flatten ----

TEST(Flatten, ShortcutsAndClosing) {
  EXPECT_TRUE(flatten({}, false).empty());
  EXPECT_EQ(flatten(std::vector<Node>{node({1, 2}, NodeKind::Curve)}, true), (std::vector<Pt>{{1, 2}}));
  const std::vector<Node> square = corners(std::vector<Pt>{{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  // Closed and open give the same four points, because the first point is not repeated at the end;
  // whoever uses the result has to carry the closed flag along.
  EXPECT_EQ(flatten(square, true), (std::vector<Pt>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  EXPECT_EQ(flatten(square, false), (std::vector<Pt>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  // A straight segment among curved ones adds only its end point.
  std::vector<Node> mixed = square;
  // Bends segment 0 alone; the other three keep both control points on their ends and stay
  // straight.
  mixed[0].h_out = Pt{3, 3};
  const auto mf = flatten(mixed, true);
  EXPECT_EQ(mf.back(), (Pt{0, 10}));  // the straight closing segment's end, node 0, is dropped
  EXPECT_EQ(mf.front(), (Pt{0, 0}));

  std::vector<Node> round;
  for (const Pt& p : std::vector<Pt>{{10, 0}, {0, 10}, {-10, 0}, {0, -10}}) round.push_back(node(p, NodeKind::Curve));
  const auto rf = flatten(round, true);
  ASSERT_GT(rf.size(), 4u);
  EXPECT_EQ(rf.front(), (Pt{10, 0}));
  EXPECT_NE(rf.back(), rf.front());
  EXPECT_LT(Pt::dist(rf.back(), rf.front()), 2.0);  // ends just before the first point again
}

// One segment with second differences |P0 - 2P1 + P2| = m and |P1 - 2P2 + P3| = m / 2.
std::vector<Node> with_second_difference(double m) {
  // The control points are (0, 0), (10, m/2), (20, 0) and (30, 0). Their x values are evenly
  // spaced and cancel, leaving (0, -m) and (0, m/2) as the two differences, so the larger one is
  // exactly m.
  return {node({0, 0}, NodeKind::Corner, {}, Pt{10, m / 2}), node({30, 0}, NodeKind::Corner, Pt{-10, 0}, {})};
}

TEST(Flatten, PieceCounts) {
  struct Case {
    double m;
    std::size_t flat, flat_tol;
    double tol;
  };
  // The piece count is ceil(sqrt(0.75 * M / tol)), at least 1. M = 1 at 0.01 gives sqrt(75) =
  // 8.66, so 9; M = 1000 gives sqrt(75000) = 273.9, so 274, which `flatten` cuts to its limit of
  // 128 while `flatten_tol` allows up to 512.
  const Case cases[] = {
      {1.0, 9, 9, 0.01},
      {0.0, 1, 1, 0.01},
      {1000.0, 128, 274, 0.01},
      {1e300, 128, 512, 0.01},  // the count saturates instead of overflowing
  };
  for (const auto& c : cases) {
    const auto nodes = with_second_difference(c.m);
    // An open segment of k pieces has k + 1 points.
    EXPECT_EQ(flatten(nodes, false).size(), c.flat + 1) << c.m;
    EXPECT_EQ(flatten_tol(nodes, false, c.tol).size(), c.flat_tol + 1) << c.m;
  }
  // A tolerance of 0 or NaN behaves as 0.0001: M = 1 gives ceil(sqrt(7500)) = 87 pieces.
  const auto one = with_second_difference(1.0);
  EXPECT_EQ(flatten_tol(one, false, 0.0).size(), 88u);
  EXPECT_EQ(flatten_tol(one, false, kNaN).size(), 88u);
  EXPECT_EQ(flatten_tol(one, false, 0.0001).size(), 88u);
  // A NaN second difference is ignored, two NaN ones give one piece.
  std::vector<Node> nan_path{node({0, 0}, NodeKind::Corner, {}, Pt{kNaN, 0}), node({30, 0}, NodeKind::Corner, Pt{-10, 0}, {})};
  // P1 is a term of both differences, so the one NaN handle spoils both; the two end points still
  // have to come out.
  EXPECT_GE(flatten(nan_path, false).size(), 2u);
}

TEST(Flatten, EveryNodeLiesOnTheResultInOrder) {
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    const bool closed = round % 2 == 0;
    const auto path = random_path(rng, 2 + static_cast<std::size_t>(round % 9));
    const auto flat = flatten(path, closed);
    // Carried over from node to node, never reset within a round, which is what checks the order.
    // Stepping past each match also makes coinciding nodes need a vertex each. The comparison is
    // exact, so node positions must be copied into the result rather than computed from the cubic.
    std::size_t at = 0;
    for (const Node& n : path) {
      while (at < flat.size() && !(flat[at] == n.p)) ++at;
      ASSERT_LT(at, flat.size()) << "round " << round;
      ++at;
    }
    EXPECT_EQ(flat.front(), path.front().p);
    // A closed result stops short of its first point, so its last vertex need not be a node.
    if (!closed) {
      EXPECT_EQ(flat.back(), path.back().p);
    }
  }
}

// ---- handle upkeep ----

TEST(FreezeHandles, Table) {
  const std::vector<Node> smooth{node({0, 0}, NodeKind::Smooth), node({10, 10}, NodeKind::Smooth),
                                 node({20, 0}, NodeKind::Smooth)};
  {
    auto p = smooth;
    // Stores what the classic rule gives here, (-20/6, 0) and (20/6, 0), so the drawing no longer
    // depends on the neighbours at this node.
    freeze_handles(p, 1, false);
    ASSERT_TRUE(p[1].h_in && p[1].h_out);
    // The frozen path draws exactly as before.
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(segment(p, i, false), segment(smooth, i, false));
    EXPECT_EQ(p[1].kind, NodeKind::Smooth);
  }
  {
    auto p = smooth;
    freeze_handles(p, 0, false);  // first node of an open path: no segment before, zero handle after
    EXPECT_FALSE(p[0].h_in);
    EXPECT_FALSE(p[0].h_out);
  }
  {
    std::vector<Node> c{Node::corner({0, 0}), Node::corner({10, 10}), Node::corner({20, 0})};
    auto p = c;
    freeze_handles(p, 1, true);
    // Corner nodes have no automatic handles, and a zero handle is left empty rather than stored
    // as (0, 0).
    EXPECT_EQ(p, c);
    freeze_handles(p, 7, true);  // outside the list: nothing
    EXPECT_EQ(p, c);
  }
  {
    std::vector<Node> curve{Node::corner({0, 0}), node({10, 10}, NodeKind::Curve, {}, Pt{1, 1}), Node::corner({20, 0})};
    auto p = curve;
    freeze_handles(p, 1, false);
    EXPECT_EQ(p[1].h_out, (Pt{1, 1}));  // stored handles stay
    ASSERT_TRUE(p[1].h_in);
    // Segment 0 reaches node 1 through its incoming handle, the one that was just filled in.
    EXPECT_EQ(segment(p, 0, false), segment(curve, 0, false));
  }
}

TEST(FreezeHandles, KeepsRandomPathsUnchanged) {
  std::mt19937 rng(5);
  for (int round = 0; round < 300; ++round) {
    const bool closed = round % 2 == 1;
    const auto path = random_path(rng, 3 + static_cast<std::size_t>(round % 6), false);
    auto frozen = path;
    const std::size_t i = static_cast<std::size_t>(round) % path.size();
    freeze_handles(frozen, i, closed);
    // A closed path has one segment per node, an open one has one fewer. The paths here have at
    // least three nodes, so the subtraction cannot wrap.
    const std::size_t m = closed ? path.size() : path.size() - 1;
    // All segments are compared, not just the two at node i, since storing handles there must not
    // disturb its neighbours either.
    for (std::size_t s = 0; s < m; ++s) {
      const Cubic a = segment(path, s, closed);
      const Cubic b = segment(frozen, s, closed);
      // Storing a handle as an offset and adding it back can round, hence a tolerance instead of
      // equality.
      for (std::size_t k = 0; k < 4; ++k) expect_near(a[k], b[k], 1e-9, "round " + std::to_string(round));
    }
  }
}

TEST(AlignHandles, Table) {
  struct Case {
    Node n;
    bool out_moved;
    std::optional<Pt> want_in, want_out;
  };
  // The moved side gives the direction and the other side turns opposite to it. Symmetric copies
  // the length too, whereas Curve and Smooth keep the other side's own: an incoming length of 10
  // against (3, 4) / 5 gives (-6, -8). Corner changes nothing, an empty side is not created, and a
  // moved handle as short as 1e-10 has no usable direction.
  const Case cases[] = {
      {node({0, 0}, NodeKind::Symmetric, Pt{1, 0}, Pt{3, 4}), true, Pt{-3, -4}, Pt{3, 4}},
      {node({0, 0}, NodeKind::Curve, Pt{10, 0}, Pt{3, 4}), true, Pt{-6, -8}, Pt{3, 4}},
      {node({0, 0}, NodeKind::Smooth, Pt{0, 5}, Pt{3, 4}), false, Pt{0, 5}, Pt{0, -5}},
      {node({0, 0}, NodeKind::Corner, Pt{1, 0}, Pt{3, 4}), true, Pt{1, 0}, Pt{3, 4}},
      {node({0, 0}, NodeKind::Curve, {}, Pt{3, 4}), true, {}, Pt{3, 4}},
      {node({0, 0}, NodeKind::Curve, Pt{1, 0}, Pt{1e-10, 0}), true, Pt{1, 0}, Pt{1e-10, 0}},
  };
  for (const auto& c : cases) {
    Node n = c.n;
    align_handles(n, c.out_moved);
    ASSERT_EQ(n.h_in.has_value(), c.want_in.has_value());
    ASSERT_EQ(n.h_out.has_value(), c.want_out.has_value());
    if (c.want_in) expect_near(*n.h_in, *c.want_in, 1e-12);
    if (c.want_out) expect_near(*n.h_out, *c.want_out, 1e-12);
  }
}

TEST(Reverse, TwiceIsIdentityAndShapeIsKept) {
  std::mt19937 rng(3);
  for (int round = 0; round < 200; ++round) {
    const bool closed = round % 2 == 0;
    const auto path = random_path(rng, 1 + static_cast<std::size_t>(round % 8), false);
    auto r = path;
    // Reversing the order is not enough: incoming and outgoing handles must trade places as well,
    // or the control points compared below would not match.
    reverse(r);
    auto rr = r;
    reverse(rr);
    EXPECT_EQ(rr, path);
    if (path.size() >= 2 && !closed) {
      // Segment i of the reversed path is segment n - 2 - i traced backwards.
      const std::size_t n = path.size();
      for (std::size_t i = 0; i + 1 < n; ++i) {
        // With four nodes, new segment 0 runs from old node 3 to old node 2, which is old segment
        // 2 backwards, so control point k meets 3 - k. The loop bound keeps n - 2 - i from going
        // below zero.
        const Cubic a = segment(path, n - 2 - i, false);
        const Cubic b = segment(r, i, false);
        for (std::size_t k = 0; k < 4; ++k) expect_near(b[k], a[3 - k], 1e-9);
      }
    }
  }
}

// ---- queries ----

TEST(NearestOnCubic, Table) {
  const Cubic curved{Pt{0, 0}, Pt{3, 8}, Pt{9, -4}, Pt{12, 3}};
  // Equality is exact, so a hit on an end point must report t as precisely 0 or 1, not a value
  // refined close to it.
  EXPECT_EQ(nearest_on_cubic(curved, curved[0]), (CubicHit{0.0, 0.0}));
  EXPECT_EQ(nearest_on_cubic(curved, curved[3]), (CubicHit{1.0, 0.0}));
  const Cubic line{Pt{0, 0}, Pt{1, 0}, Pt{2, 0}, Pt{3, 0}};
  // Evenly spaced control points make x = 3t, so x = 1.5 is reached at t = 0.5.
  const CubicHit h = nearest_on_cubic(line, {1.5, 2});
  EXPECT_NEAR(h.t, 0.5, 1e-9);
  EXPECT_NEAR(h.dist, 2.0, 1e-12);
  const CubicHit beyond = nearest_on_cubic(line, {-5, 0});
  EXPECT_EQ(beyond.t, 0.0);
  EXPECT_EQ(beyond.dist, 5.0);
  // No distance is meaningful here; the parameter must still be usable as a position on the cubic.
  const CubicHit nan = nearest_on_cubic(line, {kNaN, 0});
  EXPECT_GE(nan.t, 0.0);
  EXPECT_LE(nan.t, 1.0);
}

TEST(NearestOnCubic, NeverWorseThanDenseSampling) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> coord(-20.0, 20.0);
  for (int round = 0; round < 200; ++round) {
    const Cubic c{Pt{coord(rng), coord(rng)}, Pt{coord(rng), coord(rng)}, Pt{coord(rng), coord(rng)},
                  Pt{coord(rng), coord(rng)}};
    const Pt q{coord(rng), coord(rng)};
    const CubicHit h = nearest_on_cubic(c, q);
    ASSERT_GE(h.t, 0.0);
    ASSERT_LE(h.t, 1.0);
    // The distance must belong to the returned parameter, otherwise the comparison with the
    // samples below would prove nothing about t.
    EXPECT_NEAR(h.dist, Pt::dist(bezier_point(c, h.t), q), 1e-9);
    double dense = kInf;
    for (int k = 0; k <= 4096; ++k) dense = std::fmin(dense, Pt::dist(bezier_point(c, k / 4096.0), q));
    EXPECT_LE(h.dist, dense + 1e-9);
  }
}

TEST(NearestSegment, Table) {
  // A single node has no segment, even when the path is closed.
  EXPECT_FALSE(nearest_segment(std::vector<Node>{Node::corner({0, 0})}, true, {1, 1}));
  const std::vector<Node> square = corners(std::vector<Pt>{{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  // The closing segment runs from (0, 10) back to (0, 0) and has the index of its start node, 3.
  // An open path lacks it.
  auto closing = nearest_segment(square, true, {-1, 5});
  ASSERT_TRUE(closing);
  EXPECT_EQ(closing->segment, 3u);
  EXPECT_NEAR(closing->dist, 1.0, 1e-9);
  auto open = nearest_segment(square, false, {-1, 5});
  ASSERT_TRUE(open);
  EXPECT_NE(open->segment, 3u);
  // The corner (10, 0) lies on segments 0 and 1: the earlier one wins.
  auto tie = nearest_segment(square, true, {10, 0});
  ASSERT_TRUE(tie);
  EXPECT_EQ(*tie, (SegmentHit{0, 1.0, 0.0}));
}

TEST(NearestSegment, SameAnswerAsSearchingEverySegment) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> coord(-10.0, 50.0);
  for (int round = 0; round < 300; ++round) {
    const bool closed = round % 2 == 0;
    const auto path = random_path(rng, 2 + static_cast<std::size_t>(round % 12));
    const Pt q{coord(rng), coord(rng)};
    std::optional<SegmentHit> want;
    const std::size_t m = closed ? path.size() : path.size() - 1;
    for (std::size_t i = 0; i < m; ++i) {
      const CubicHit h = nearest_on_cubic(segment(path, i, closed), q);
      // The strict comparison keeps the earliest segment on a tie, the same rule as in the table
      // above.
      if (!want || h.dist < want->dist) want = SegmentHit{i, h.t, h.dist};
    }
    // Index, parameter and distance are compared exactly, so a shortcut in `nearest_segment` may
    // skip work but must not alter the answer.
    EXPECT_EQ(nearest_segment(path, closed, q), want) << "round " << round;
  }
}

TEST(ShapeChange, Table) {
  const std::vector<Node> square = corners(std::vector<Pt>{{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  EXPECT_EQ(shape_change(square, square, true), 0.0);
  EXPECT_EQ(shape_change({}, {}, true), 0.0);
  // An empty path has no distance to a non-empty one, so the change is infinite; two empty ones
  // are equal.
  EXPECT_EQ(shape_change({}, square, true), kInf);
  EXPECT_EQ(shape_change(square, {}, false), kInf);
  auto moved = square;
  moved[2].p = {10, 13};
  // The new corner (10, 13) is 3 away from the old square, but the old corner (10, 10) lies on the
  // new side from (10, 0) to (10, 13) at distance 0. Both directions have to be measured and the
  // larger kept, which also makes the order of the arguments irrelevant.
  EXPECT_DOUBLE_EQ(shape_change(square, moved, true), 3.0);
  EXPECT_DOUBLE_EQ(shape_change(moved, square, true), 3.0);
}

// ---- insertion ----

TEST(InsertPoint, StraightSegmentUsesTheCubicParameter) {
  const std::vector<Node> line{Node::corner({0, 0}), Node::corner({16, 0}), Node::corner({16, 8})};
  // With control points on the ends, the share of the way covered is 3t^2 - 2t^3, not t. For t =
  // 0.25 that is 0.1875 - 0.03125 = 0.15625, so the new node sits at x = 2.5.
  for (const auto& [t, along] : std::vector<std::pair<double, double>>{{0.5, 0.5}, {0.25, 0.15625}}) {
    auto p = line;
    EXPECT_EQ(insert_point(p, 0, t, false, 0.05), 1u);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[1], Node::corner({16 * along, 0}));
    EXPECT_EQ(p[0], line[0]);
    EXPECT_EQ(p[2], line[1]);
  }
}

TEST(InsertPoint, ClosingSegmentAppends) {
  const std::vector<Node> square = corners(std::vector<Pt>{{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  auto p = square;
  // The new node goes after the segment's start node, so on the closing segment it lands at the
  // end of the list and node 0 keeps its index.
  EXPECT_EQ(insert_point(p, 3, 0.5, true, 0.05), 4u);
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[4], Node::corner({0, 5}));
}

TEST(InsertPoint, BetweenCurveNodes) {
  std::vector<Node> ring;
  for (int k = 0; k < 6; ++k) {
    const double a = k * 3.141592653589793 / 3.0;
    ring.push_back(node({20 * std::cos(a), 20 * std::sin(a)}, NodeKind::Curve));
  }
  {
    // A generous tolerance keeps the automatic node.
    auto p = ring;
    // The last argument is the allowed change of shape; within it the new node stays a bare Curve
    // with automatic handles.
    EXPECT_EQ(insert_point(p, 1, 0.5, true, 1.0), 2u);
    ASSERT_EQ(p.size(), 7u);
    EXPECT_EQ(p[2].kind, NodeKind::Curve);
    EXPECT_FALSE(p[2].h_in || p[2].h_out);
    EXPECT_LE(shape_change(ring, p, true), 1.0);
  }
  {
    // Tolerance 0: the exact split, which draws the same curve up to flattening.
    auto p = ring;
    EXPECT_EQ(insert_point(p, 1, 0.3, true, 0.0), 2u);
    ASSERT_EQ(p.size(), 7u);
    // Automatic handles depend on the neighbouring nodes, so an added node would bend the curve
    // around it. The exact split therefore stores the handles on both halves, including the facing
    // sides of the old nodes.
    EXPECT_TRUE(p[1].h_out && p[2].h_in && p[2].h_out && p[3].h_in);
    EXPECT_EQ(p[2].kind, NodeKind::Curve);
    expect_near(p[2].p, point_at(ring, 1, 0.3, true), 1e-12);
    // The split is exact, but both paths are flattened at different parameters, so their polylines
    // differ by up to about the flattening tolerance of 0.01.
    EXPECT_LE(shape_change(ring, p, true), 0.011);
  }
  {
    // Classic smooth nodes give Smooth new nodes.
    auto classic = ring;
    for (auto& n : classic) n.kind = NodeKind::Smooth;
    auto p = classic;
    insert_point(p, 1, 0.5, true, 0.05);
    EXPECT_EQ(p[2].kind, NodeKind::Smooth);
  }
}

TEST(InsertPoint, AtTheStartOfACurvedSegmentWithStoredHandles) {
  const std::vector<Node> path{node({0, 0}, NodeKind::Corner, {}, Pt{3, 3}), node({10, 0}, NodeKind::Corner, Pt{-3, 3}, {})};
  auto p = path;
  // At t = 0 the first half shrinks to a point, so the handles facing each other there are zero
  // and come out empty. The second half is the whole original curve with its handles (3, 3) and
  // (-3, 3).
  EXPECT_EQ(insert_point(p, 0, 0.0, false, 0.05), 1u);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_FALSE(p[0].h_out);
  EXPECT_EQ(p[1].p, (Pt{0, 0}));
  EXPECT_FALSE(p[1].h_in);
  EXPECT_EQ(p[1].h_out, (Pt{3, 3}));
  EXPECT_EQ(p[2].h_in, (Pt{-3, 3}));
}

TEST(InsertPoint, KeepsTheDrawnCurveWithinTolerance) {
  std::mt19937 rng(21);
  std::uniform_real_distribution<double> tdist(0.0, 1.0);
  for (int round = 0; round < 300; ++round) {
    const bool closed = round % 2 == 0;
    const auto path = random_path(rng, 3 + static_cast<std::size_t>(round % 6), false);
    const std::size_t m = closed ? path.size() : path.size() - 1;
    const std::size_t i = static_cast<std::size_t>(round) % m;
    const double t = tdist(rng);
    // Every third round uses tolerance 0 and so asks for the exact split.
    const double tol = round % 3 == 0 ? 0.0 : 0.05;
    auto p = path;
    ASSERT_EQ(insert_point(p, i, t, closed, tol), i + 1);
    ASSERT_EQ(p.size(), path.size() + 1);
    // The exact split may differ from the original by the flattening tolerance only.
    EXPECT_LE(shape_change(path, p, closed), tol + 0.011) << "round " << round;
  }
}

}  // namespace

namespace {

TEST(Paths, DegenerateInputsNeverCrash) {
  const std::vector<std::vector<Node>> inputs{
      {},
      {node({kNaN, 0}, NodeKind::Curve)},
      {node({1, 1}, NodeKind::Smooth), node({1, 1}, NodeKind::Curve), node({1, 1}, NodeKind::Symmetric),
       node({1, 1}, NodeKind::Tangent)},
      {node({0, 0}, NodeKind::Curve), node({kNaN, 1}, NodeKind::Smooth, Pt{kNaN, 0}), node({5, kInf}, NodeKind::Tangent),
       node({3, 3}, NodeKind::Symmetric, {}, Pt{kInf, 1})},
      {node({0, 0}, NodeKind::Corner, {}, Pt{1e308, -1e308}), node({1e308, 1e308}, NodeKind::Curve)},
  };
  for (const auto& nodes : inputs) {
    for (const bool closed : {false, true}) {
      const auto flat = flatten(nodes, closed);
      // At most 128 pieces for each segment plus the starting point; `flatten_tol` has the same
      // bound with 512.
      EXPECT_LE(flat.size(), nodes.size() * 128 + 1);
      EXPECT_LE(flatten_tol(nodes, closed, kNaN).size(), nodes.size() * 512 + 1);
      (void)smooth_kind(nodes);
      (void)nearest_segment(nodes, closed, {0, 0});
      (void)nearest_segment(nodes, closed, {kNaN, 0});
      (void)shape_change(nodes, nodes, closed);
      // Runs over node indices, so on an open path the last i has no segment of its own; the calls
      // must cope with that as well.
      for (std::size_t i = 0; i < nodes.size(); ++i) {
        (void)segment(nodes, i, closed);
        (void)point_at(nodes, i, kNaN, closed);
        auto frozen = nodes;
        freeze_handles(frozen, i, closed);
        auto inserted = nodes;
        // Neither a NaN parameter nor an index without a segment changes the contract: the
        // returned index is still i + 1.
        EXPECT_EQ(insert_point(inserted, i, kNaN, closed, 0.05), i + 1);
        auto inserted2 = nodes;
        insert_point(inserted2, i, 0.5, closed, kNaN);
      }
      auto r = nodes;
      reverse(r);
      // Iterates over copies, because `align_handles` changes the node it is given.
      for (Node n : nodes) {
        align_handles(n, true);
        align_handles(n, false);
      }
    }
  }
  auto none = std::vector<Node>{};
  // The index is returned as usual although nothing is inserted, so with an empty list it does not
  // refer to a node.
  EXPECT_EQ(insert_point(none, 0, 0.5, false, 0.05), 1u);
  EXPECT_TRUE(none.empty());
}

}  // namespace

// ---- shape change through the grid ----

namespace {

// shape_change as defined: every vertex against the whole other polyline.
double plain_change(const std::vector<Node>& a, const std::vector<Node>& b, bool closed) {
  // Both lists are flattened in full and compared in both directions, since one direction alone
  // can miss a bulge. `fmax` drops a NaN distance and keeps the maximum found so far.
  const auto pa = flatten(a, closed);
  const auto pb = flatten(b, closed);
  double worst = 0.0;
  for (const Pt& p : pa) worst = std::fmax(worst, tavelo::geom::dist_to_polyline(p, pb, closed));
  for (const Pt& p : pb) worst = std::fmax(worst, tavelo::geom::dist_to_polyline(p, pa, closed));
  return worst;
}

}  // namespace

TEST(FlatShape, AnswersAsTheWholeComparisonWhileNodesMove) {
  // Random lists of every kind, a node moved at a time by small and large steps (far
  // outside the grid too) and sometimes kept, so that later answers read updated
  // segments. Every answer, and shape_change of the whole lists, must be the plain
  // definition's number exactly.
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (const std::size_t n : {8u, 9u, 16u}) {
    for (const bool closed : {false, true}) {
      for (int trial = 0; trial < 2; ++trial) {
        std::vector<Node> held = random_path(rng, n);
        // From here on `flat` has to stand for the same nodes as `held`; the two are advanced
        // together below.
        FlatShape flat(held, closed);
        for (int step = 0; step < 30; ++step) {
          const std::size_t e = static_cast<std::size_t>(rng() % n);
          // Coordinates start within 0 to 40, so a step of up to 200 can throw the node far out,
          // while 0.05 barely moves it.
          const double size = step % 7 == 0 ? 200.0 : (step % 3 == 0 ? 5.0 : 0.05);
          std::vector<Node> other = held;
          // `change_at` is told only one index, so `other` may differ from `held` at node e alone,
          // in position or handles.
          other[e].p = other[e].p + Pt{unit(rng), unit(rng)} * size;
          if (step % 2 == 0) other[e].h_out = Pt{unit(rng), unit(rng)} * 6.0;
          if (step % 5 == 0) other[e].h_in.reset();
          const double want = plain_change(held, other, closed);
          ASSERT_EQ(flat.change_at(other, e), want) << "n " << n << " closed " << closed << " step " << step;
          ASSERT_EQ(shape_change(held, other, closed), want);
          // About two moves in three are kept. `take` must follow the assignment with the same
          // index, or later answers would be measured against outdated segments.
          if (rng() % 3 != 0) {
            held = other;
            flat.take(held, e);
          }
        }
        // Differs from `held` at practically all nodes, so `shape_change` is also checked without
        // the single moved node it met above.
        const std::vector<Node> fresh = random_path(rng, n);
        EXPECT_EQ(shape_change(held, fresh, closed), plain_change(held, fresh, closed));
      }
    }
  }
  // Sharp lists flatten to their positions; a NaN falls back to the plain comparison.
  std::vector<Node> square;
  for (int i = 0; i < 12; ++i) square.push_back(Node::corner({static_cast<double>(i % 4) * 3.0, i < 6 ? 0.0 : 9.0}));
  std::vector<Node> bent = square;
  bent[5].p = {20, 4};
  for (const bool closed : {false, true}) {
    EXPECT_EQ(FlatShape(square, closed).change_at(bent, 5), plain_change(square, bent, closed));
    bent[3].p.x = kNaN;
    // Node 5 is still moved, so the lists differ at two nodes, and the answer must match the
    // comparison of the whole lists. NaN never equals itself, so both sides also have to yield a
    // real number or infinity.
    EXPECT_EQ(FlatShape(square, closed).change_at(bent, 3), shape_change(square, bent, closed));
    // Puts back the x of node 3, 3 * 3.0, because `bent` is used again in the second pass.
    bent[3].p.x = 9.0;
  }
}

}  // namespace node_path_test
