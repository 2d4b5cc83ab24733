#include "design/paths/curves.hpp"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace curves_test {

using namespace tavelo::design;
using tavelo::design::paths::Node;
using tavelo::design::paths::NodeKind;
using tavelo::geom::Pt;

namespace {

Node node(Pt p, NodeKind k, std::optional<Pt> in = {}, std::optional<Pt> out = {}) { return Node{p, k, in, out}; }

void expect_near(std::optional<Pt> a, Pt b, double tol = 1e-12) {
  ASSERT_TRUE(a);
  EXPECT_NEAR(a->x, b.x, tol);
  EXPECT_NEAR(a->y, b.y, tol);
}

TEST(Handles, CurveIsCentripetalCatmullRom) {
  const std::vector<Node> path{Node::corner({0, 0}), node({10, 10}, NodeKind::Curve), Node::corner({20, 0})};
  // T = (P - A)/sp - (B - A)/(sp + sn) + (B - P)/sn = (10, 0)/sqrt(|P - A|) = (2.659..., 0).
  const auto h = tavelo::design::paths::handles(path, 1, false);
  expect_near(h.out, {10.0 / 3.0, 0});
  expect_near(h.in, {-10.0 / 3.0, 0});
  // The end nodes are Corner: no automatic handles there.
  EXPECT_EQ(tavelo::design::paths::handles(path, 0, false), tavelo::design::paths::Handles{});
  const auto c = tavelo::design::paths::segment(path, 0, false);
  EXPECT_EQ(c[1], c[0]);
  EXPECT_NEAR(c[2].x, 10 - 10.0 / 3.0, 1e-12);
}

TEST(Handles, StoredSidesOverrideAndDegenerateNeighbours) {
  const std::vector<Node> stored{Node::corner({0, 0}), node({10, 10}, NodeKind::Curve, {}, Pt{1, 2}), Node::corner({20, 0})};
  const auto h = tavelo::design::paths::handles(stored, 1, false);
  expect_near(h.out, {1, 2});
  expect_near(h.in, {-10.0 / 3.0, 0});
  // The previous node on top of this one: only stored handles.
  const std::vector<Node> same{Node::corner({10, 10}), node({10, 10}, NodeKind::Curve, Pt{-1, 0}), Node::corner({20, 0})};
  const auto s = tavelo::design::paths::handles(same, 1, false);
  expect_near(s.in, {-1, 0});
  EXPECT_FALSE(s.out);
  // An open end or a path of two nodes: no neighbours.
  const std::vector<Node> two{node({0, 0}, NodeKind::Curve), node({10, 0}, NodeKind::Curve, {}, Pt{1, 1})};
  EXPECT_EQ(tavelo::design::paths::handles(two, 1, true), (tavelo::design::paths::Handles{{}, Pt{1, 1}}));
  EXPECT_EQ(tavelo::design::paths::handles(stored, 0, false), tavelo::design::paths::Handles{});
  EXPECT_EQ(tavelo::design::paths::handles(stored, 9, false), tavelo::design::paths::Handles{});
}

TEST(Handles, SymmetricTakesTheMeanLength) {
  const std::vector<Node> path{Node::corner({-1, 0}), node({0, 0}, NodeKind::Symmetric), Node::corner({16, 0})};
  // T = (1, 0) - (17, 0)/5 + (16, 0)/4 = (1.6, 0); the Curve lengths would be 1.6/3 and 6.4/3.
  const auto h = tavelo::design::paths::handles(path, 1, false);
  const double mean = (1.6 / 3.0 + 6.4 / 3.0) / 2.0;
  expect_near(h.in, {-mean, 0});
  expect_near(h.out, {mean, 0});
  const std::vector<Node> curve{Node::corner({-1, 0}), node({0, 0}, NodeKind::Curve), Node::corner({16, 0})};
  const auto c = tavelo::design::paths::handles(curve, 1, false);
  expect_near(c.in, {-1.6 / 3.0, 0});
  expect_near(c.out, {6.4 / 3.0, 0});
}

TEST(Handles, TangentBothWays) {
  {
    // Sharp A without handles, then a Curve B: the line comes in from A.
    const std::vector<Node> path{Node::corner({0, 0}), node({10, 0}, NodeKind::Tangent), node({20, 10}, NodeKind::Curve)};
    EXPECT_TRUE(tavelo::design::paths::tangent_line_before(path, 1, false));
    const auto h = tavelo::design::paths::handles(path, 1, false);
    EXPECT_FALSE(h.in);
    ASSERT_TRUE(h.out);
    EXPECT_GT(h.out->x, 0.0);
    EXPECT_EQ(h.out->y, 0.0);  // along P - A
    const double sp = std::sqrt(10.0), sn = std::sqrt(std::hypot(10.0, 10.0));
    const Pt t = Pt{10, 0} / sp - Pt{20, 10} / (sp + sn) + Pt{10, 10} / sn;
    EXPECT_NEAR(h.out->x, sn / 3.0 * t.len(), 1e-12);
  }
  {
    // A Curve A, then a sharp B without in-handle: the line goes out to B.
    const std::vector<Node> path{node({0, 10}, NodeKind::Curve), node({10, 0}, NodeKind::Tangent), Node::corner({20, 0})};
    EXPECT_FALSE(tavelo::design::paths::tangent_line_before(path, 1, false));
    const auto h = tavelo::design::paths::handles(path, 1, false);
    EXPECT_FALSE(h.out);
    ASSERT_TRUE(h.in);
    EXPECT_LT(h.in->x, 0.0);  // pointing away from B
    EXPECT_EQ(h.in->y, 0.0);
  }
  {
    // A stored curve-side handle keeps its length, not its direction.
    const std::vector<Node> path{Node::corner({0, 0}), node({10, 0}, NodeKind::Tangent, {}, Pt{0, 5}), node({20, 10}, NodeKind::Curve)};
    expect_near(tavelo::design::paths::handles(path, 1, false).out, {5, 0});
  }
  {
    // An open end or a path of two nodes: no handles even when stored.
    const std::vector<Node> path{node({0, 0}, NodeKind::Tangent, Pt{-1, 0}, Pt{3, 3}), Node::corner({10, 0}),
                                 Node::corner({20, 5})};
    EXPECT_EQ(tavelo::design::paths::handles(path, 0, false), tavelo::design::paths::Handles{});
    EXPECT_EQ(tavelo::design::paths::segment(path, 0, false)[1], (Pt{0, 0}));
    const std::vector<Node> two{node({0, 0}, NodeKind::Tangent, Pt{-1, 0}, Pt{3, 3}), Node::corner({10, 0})};
    EXPECT_EQ(tavelo::design::paths::handles(two, 0, true), tavelo::design::paths::Handles{});
  }
}

TEST(TangentLineBefore, RuleTable) {
  struct Case {
    std::vector<Node> nodes;
    std::size_t i;
    bool closed;
    bool want;
  };
  const Node t = node({10, 0}, NodeKind::Tangent);
  const Case cases[] = {
      {{Node::corner({0, 0}), node({10, 0}, NodeKind::Tangent, {}, Pt{1, 0}), Node::corner({20, 0})}, 1, false, true},
      {{Node::corner({0, 0}), node({10, 0}, NodeKind::Tangent, Pt{-1, 0}), node({20, 0}, NodeKind::Curve)}, 1, false, false},
      {{t, Node::corner({20, 0}), Node::corner({30, 5})}, 0, false, false},          // first open node, sharp next
      {{Node::corner({0, 0}), Node::corner({5, 5}), t}, 2, false, true},             // last open node
      {{node({0, 0}, NodeKind::Curve), t, Node::corner({20, 0})}, 1, false, false},
      {{Node::corner({0, 0}), t, Node::corner({20, 0})}, 1, false, true},            // both sides sharp: prev_line
      {{node({0, 0}, NodeKind::Curve), t, node({20, 0}, NodeKind::Corner, Pt{-1, 1})}, 1, false, true},
      {{node({0, 0}, NodeKind::Corner, {}, Pt{1, 1}), t, Node::corner({20, 0})}, 1, false, false},
      {{Node::corner({0, 0}), t, Node::corner({20, 0})}, 0 + 1, true, true},
  };
  for (const auto& c : cases) EXPECT_EQ(tavelo::design::paths::tangent_line_before(c.nodes, c.i, c.closed), c.want) << &c - cases;
}

}  // namespace

}  // namespace curves_test
