/*
 * Checks how a ShapeSpec becomes a list of path nodes and how it travels through JSON. The
 * unit_shape tests look at node counts, radii and clamping around the origin, and the outline
 * tests look at shapes stretched over a box given by two corners. For the ellipse, outline stores
 * handles on its smooth nodes while outline_classic leaves them out, and is_pristine is fed both
 * forms as well as edited copies. The tests share helpers but no state, so they can run in any
 * order.
 */
#include "design/paths/parametric.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design/paths/parametric_json.hpp"

namespace json = zorl::core::json;
using namespace tavelo::design::paths;
using tavelo::design::paths::Node;
using tavelo::design::paths::NodeKind;
using tavelo::geom::Pt;

namespace {

// The casts to std::uint8_t wrap modulo 256, so sides and points must stay within 0 to 255 here;
// 256 would silently become 0.
ShapeSpec spec(ShapeKind kind, int sides = 6, int points = 5, double inner = 0.5, bool curved = false) {
  return ShapeSpec{kind, static_cast<std::uint8_t>(sides), static_cast<std::uint8_t>(points), inner, curved};
}

std::vector<Pt> points_of(const std::vector<Node>& nodes) {
  std::vector<Pt> out;
  for (const Node& n : nodes) out.push_back(n.p);
  return out;
}

TEST(Outline, RectCornerOrderAndSwappedBox) {
  const auto r = outline(spec(ShapeKind::Rect), 0, 0, 10, 5);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0], Node::corner({0, 0}));
  EXPECT_EQ(r[1], Node::corner({10, 0}));
  EXPECT_EQ(r[2], Node::corner({10, 5}));
  EXPECT_EQ(r[3], Node::corner({0, 5}));
  EXPECT_EQ(outline(spec(ShapeKind::Rect), 10, 5, 0, 0), r);
  EXPECT_EQ(outline(spec(ShapeKind::Rect), 10, 0, 0, 5), r);
  EXPECT_EQ(outline_classic(spec(ShapeKind::Rect), 0, 5, 10, 0), r);
}

TEST(Outline, PolygonBelowThreeSidesIsATriangleFillingTheBox) {
  for (int sides = 0; sides <= 3; ++sides) {
    // The triangle's own bounds fill the box, not the circle through its corners. With that circle
    // fitted to this 12 by 9 box, the base would lie at 4.5 + 0.5 * 4.5 = 6.75 instead of 9.
    const auto t = outline(spec(ShapeKind::Polygon, sides), 0, 0, 12, 9);
    ASSERT_EQ(t.size(), 3u) << sides;
    EXPECT_NEAR(t[0].p.x, 6, 1e-12);
    EXPECT_NEAR(t[0].p.y, 0, 1e-12);  // apex on the top edge
    EXPECT_NEAR(t[1].p.y, 9, 1e-12);  // base on the bottom edge
    EXPECT_NEAR(t[2].p.y, 9, 1e-12);
    EXPECT_NEAR(t[1].p.x, 12, 1e-12);
    EXPECT_NEAR(t[2].p.x, 0, 1e-12);
    for (const Node& n : t) EXPECT_EQ(n.kind, NodeKind::Corner);
  }
  EXPECT_EQ(outline(spec(ShapeKind::Polygon, 8), 0, 0, 10, 10).size(), 8u);
}

TEST(UnitShape, StarInnerRatioIsClamped) {
  struct Case {
    double inner;
    bool curved;
    double want;
  };
  // For five points this is 0.8090 / 3 + 0.04, about 0.3097, so a curved star has a higher floor
  // than the 0.05 of a straight one.
  const double curved_min = std::cos(std::numbers::pi / 5) / 3.0 + 0.04;
  const Case cases[] = {
      {0.0, false, 0.05}, {0.0, true, curved_min}, {1.0, false, 0.95}, {1.0, true, 0.95},
      {0.4, false, 0.4},  {std::nan(""), false, 0.05},
  };
  for (const auto& c : cases) {
    const auto u = unit_shape(spec(ShapeKind::Star, 6, 5, c.inner, c.curved));
    ASSERT_EQ(u.size(), 10u);
    // Outer and inner nodes alternate, so ten nodes make five points and index 1 is the first
    // inner one. The outer radius is 1, so this length is the ratio after clamping. A NaN ratio
    // lands on the lower bound instead of spreading into the coordinates.
    EXPECT_NEAR(u[1].p.len(), c.want, 1e-12) << c.inner << " " << c.curved;
    EXPECT_EQ(u[1].smooth, c.curved);
    EXPECT_FALSE(u[0].smooth);
    EXPECT_NEAR(u[0].p.x, 0, 1e-12);
    EXPECT_NEAR(u[0].p.y, -1, 1e-12);  // the first point is at the top
  }
  // A point count below three is treated as three, in the floor as well as in the shape: 0 points
  // gives 0.5 / 3 + 0.04, about 0.2067, and 1 point gives six nodes.
  EXPECT_DOUBLE_EQ(ShapeSpec::min_inner(spec(ShapeKind::Star, 6, 0, 0.5, true)), std::cos(std::numbers::pi / 3) / 3 + 0.04);
  EXPECT_EQ(unit_shape(spec(ShapeKind::Star, 6, 1)).size(), 6u);
}

TEST(Outline, Ellipse) {
  const auto e = outline(spec(ShapeKind::Ellipse), 0, 0, 20, 10);
  ASSERT_EQ(e.size(), 4u);
  const double k = 0.5522847498307935;
  // Handles are offsets from their node, not positions. Each is scaled by the half-size of the box
  // along its own axis: 5 * k is about 2.761 and 10 * k about 5.523.
  const std::vector<Node> want{
      Node{{20, 5}, NodeKind::Smooth, Pt{0, -5 * k}, Pt{0, 5 * k}},
      Node{{10, 10}, NodeKind::Smooth, Pt{10 * k, 0}, Pt{-10 * k, 0}},
      Node{{0, 5}, NodeKind::Smooth, Pt{0, 5 * k}, Pt{0, -5 * k}},
      Node{{10, 0}, NodeKind::Smooth, Pt{-10 * k, 0}, Pt{10 * k, 0}},
  };
  EXPECT_EQ(e, want);
  const auto classic = outline_classic(spec(ShapeKind::Ellipse), 0, 0, 20, 10);
  ASSERT_EQ(classic.size(), 12u);
  EXPECT_EQ(classic[0].p, (Pt{20, 5}));
  for (const Node& n : classic) {
    EXPECT_EQ(n.kind, NodeKind::Smooth);
    EXPECT_FALSE(n.h_in || n.h_out);
  }
}

TEST(Outline, CurrentRuleFreezesInUnitSpace) {
  // The rules agree for every shape without smooth points.
  for (const auto& s : {spec(ShapeKind::Rect), spec(ShapeKind::Polygon, 5), spec(ShapeKind::Star, 6, 7, 0.4, false)}) {
    EXPECT_EQ(outline(s, -3, 2, 7, 9), outline_classic(s, -3, 2, 7, 9));
  }
  // A curved star: smooth inner nodes with handles stretched from unit space.
  const ShapeSpec star = spec(ShapeKind::Star, 6, 5, 0.5, true);
  const auto a = outline(star, 0, 0, 10, 10);
  // Between a and b just the width doubles, so a handle's x must double and its y must stay.
  // Handles worked out from distances after stretching would not follow this rule.
  const auto b = outline(star, 0, 0, 20, 10);
  ASSERT_EQ(a.size(), 10u);
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].kind, i % 2 == 1 ? NodeKind::Smooth : NodeKind::Corner);
    EXPECT_EQ(a[i].h_in.has_value(), i % 2 == 1);
    if (a[i].h_out) {
      EXPECT_NEAR(b[i].h_out->x, 2 * a[i].h_out->x, 1e-12);
      EXPECT_NEAR(b[i].h_out->y, a[i].h_out->y, 1e-12);
    }
  }
  EXPECT_NE(a, outline_classic(star, 0, 0, 10, 10));
  // The star is stretched to touch all four sides of the box.
  const auto box = tavelo::geom::BBox::of(points_of(a));
  EXPECT_NEAR(box.min.x, 0, 1e-12);
  EXPECT_NEAR(box.min.y, 0, 1e-12);
  EXPECT_NEAR(box.max.x, 10, 1e-12);
  EXPECT_NEAR(box.max.y, 10, 1e-12);
}

TEST(Pristine, Table) {
  const ShapeSpec star = spec(ShapeKind::Star, 6, 5, 0.5, true);
  const ShapeSpec ellipse = spec(ShapeKind::Ellipse);
  const auto fresh = outline(star, 1, 2, 31, 22);
  EXPECT_TRUE(is_pristine(star, fresh));
  auto moved = fresh;
  for (Node& n : moved) n.p += Pt{12.25, -7.5};
  EXPECT_TRUE(is_pristine(star, moved));
  auto nudged = fresh;
  // A shift of 2e-6 is tiny against a box of 30 by 20, yet it must count as an edit, on a node as
  // on a handle. The handle test uses index 1 because the even nodes of this star have no handle
  // to dereference.
  nudged[3].p.x += 2e-6;
  EXPECT_FALSE(is_pristine(star, nudged));
  auto handle = fresh;
  handle[1].h_out->y += 2e-6;
  EXPECT_FALSE(is_pristine(star, handle));
  auto added = fresh;
  added.push_back(added.back());
  EXPECT_FALSE(is_pristine(star, added));
  auto removed = fresh;
  removed.pop_back();
  EXPECT_FALSE(is_pristine(star, removed));
  auto rekinded = fresh;
  rekinded[0].kind = NodeKind::Smooth;
  EXPECT_FALSE(is_pristine(star, rekinded));
  EXPECT_FALSE(is_pristine(spec(ShapeKind::Rect), fresh));
  EXPECT_TRUE(is_pristine(ellipse, outline_classic(ellipse, -5, -5, 5, 3)));
  EXPECT_TRUE(is_pristine(ellipse, outline(ellipse, -5, -5, 5, 3)));
  EXPECT_FALSE(is_pristine(ellipse, {}));
  // A NaN coordinate does not enter the box, so the test still answers.
  auto nan = outline(spec(ShapeKind::Rect), 0, 0, 10, 5);
  // The other three corners still span 0 to 10 and 0 to 5, so the box is unchanged and the NaN
  // node is the one that cannot match.
  nan[0].p.x = std::nan("");
  EXPECT_FALSE(is_pristine(spec(ShapeKind::Rect), nan));
}

TEST(ShapeSpecJson, WritesEveryKeyInOrder) {
  const ShapeSpec s = spec(ShapeKind::Star, 6, 5, 0.5, true);
  EXPECT_EQ(json::to_text(s, json::Layout::Compact), R"({"kind":"Star","sides":6,"points":5,"inner":0.5,"curved":true})");
  EXPECT_EQ(json::to_text(spec(ShapeKind::Rect, 0, 0, 0.0, false), json::Layout::Compact),
            R"({"kind":"Rect","sides":0,"points":0,"inner":0.0,"curved":false})");
  auto back = json::from_text<ShapeSpec>(json::to_text(s));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, s);
}

TEST(ShapeSpecJson, ReadingRules) {
  struct Case {
    const char* text;
    bool ok;
    const char* error;
  };
  // Named keys may come in any order, unknown keys are skipped, and an integer is accepted for
  // inner. The array form is positional and needs exactly five values. An empty error text in a
  // failing row means that the failure is checked but its message is not.
  const Case cases[] = {
      {R"({"curved": false, "inner": 0.3, "points": 7, "sides": 4, "kind": "Polygon"})", true, ""},
      {R"({"kind": "Rect", "sides": 4, "points": 5, "inner": 1, "curved": false, "color": "red"})", true, ""},
      {R"({"kind": {"Ellipse": null}, "sides": 4, "points": 5, "inner": 0.5, "curved": false})", true, ""},
      {R"(["Star", 3, 9, 0.25, true])", true, ""},
      {R"({"kind": "Rect", "sides": 4, "points": 5, "inner": 0.5})", false, "missing field `curved`"},
      {R"({"kind": "Hexagon", "sides": 4, "points": 5, "inner": 0.5, "curved": false})", false,
       "unknown variant `Hexagon`, expected one of `Rect`, `Ellipse`, `Polygon`, `Star`"},
      {R"({"kind": "Rect", "kind": "Rect", "sides": 4, "points": 5, "inner": 0.5, "curved": false})", false,
       "duplicate field `kind`"},
      {R"(["Star", 3, 9, 0.25])", false, ""},
      {R"(["Star", 3, 9, 0.25, true, 1])", false, ""},
      {R"({"kind": "Rect", "sides": 256, "points": 5, "inner": 0.5, "curved": false})", false, ""},
      {R"({"kind": "Rect", "sides": -1, "points": 5, "inner": 0.5, "curved": false})", false, ""},
      {R"({"kind": "Rect", "sides": 4, "points": 5, "inner": 0.5, "curved": 1})", false, ""},
  };
  for (const auto& c : cases) {
    auto r = json::from_text<ShapeSpec>(c.text);
    // This must be an ASSERT, since r.error() below may be read only when r holds no value.
    ASSERT_EQ(r.has_value(), c.ok) << c.text;
    if (!c.ok && *c.error != '\0') {
      EXPECT_EQ(r.error().message, c.error) << c.text;
    }
  }
  auto arr = json::from_text<ShapeSpec>(R"(["Star", 3, 9, 0.25, true])");
  ASSERT_TRUE(arr);
  EXPECT_EQ(*arr, spec(ShapeKind::Star, 3, 9, 0.25, true));
}

}  // namespace

namespace {

TEST(Outline, DegenerateBoxesAndSpecs) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  for (const auto& s : {spec(ShapeKind::Rect), spec(ShapeKind::Ellipse), spec(ShapeKind::Polygon, 255),
                        spec(ShapeKind::Star, 0, 255, nan, true), spec(ShapeKind::Star, 0, 3, -inf, false)}) {
    // The boxes have no size, a NaN corner, an infinite width and no width. Their coordinates may
    // be meaningless, so the loop demands just non-empty results and a normal return.
    for (const auto& box : std::vector<std::array<double, 4>>{{0, 0, 0, 0}, {nan, 0, 10, 10}, {0, 0, inf, 5}, {5, 5, 5, 9}}) {
      const auto o = outline(s, box[0], box[1], box[2], box[3]);
      const auto c = outline_classic(s, box[0], box[1], box[2], box[3]);
      EXPECT_FALSE(o.empty());
      EXPECT_FALSE(c.empty());
      (void)is_pristine(s, o);
    }
  }
  // A NaN corner coordinate is ignored: the box collapses onto the other one.
  const auto r = outline(spec(ShapeKind::Rect), nan, 0, 10, 5);
  EXPECT_EQ(r[0].p, (Pt{10, 0}));
  EXPECT_EQ(unit_shape(spec(ShapeKind::Polygon, 255)).size(), 255u);
  // 2 * 255 = 510 does not fit in the 8 bits that hold the point count, so the node count must be
  // computed in a wider type.
  EXPECT_EQ(unit_shape(spec(ShapeKind::Star, 0, 255)).size(), 510u);
}

}  // namespace
