#include "ops/satin_convert.hpp"

#include <cmath>
#include <memory>
#include <numbers>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "design/design.hpp"
#include "design/paths/node_path.hpp"
#include "design/shape.hpp"
#include "shape_fixture.hpp"

namespace satin_convert_test {

using namespace tavelo;
using design::Area;
using design::Column;
using design::Design;
using design::EmbObject;
using design::Node;
using design::Path;
using design::params::Style;
using geom::Pt;
namespace so = ops::satin_ops;

namespace {

using ops_fixture::add;
using ops_fixture::corners;

std::vector<Node> circle(Pt c, double r, bool reversed = false) {
  std::vector<Node> out;
  for (int i = 0; i < 180; ++i) {
    const double a = (reversed ? -1.0 : 1.0) * 2.0 * std::numbers::pi * i / 180.0;
    out.push_back(Node::corner({c.x + r * std::cos(a), c.y + r * std::sin(a)}));
  }
  return out;
}

double to_rail(const std::vector<Node>& rail, Pt p) {
  return geom::dist_to_polyline(p, tavelo::design::paths::flatten(rail, false), false);
}

// Every rung starts on the left rail and ends on the right one, about `width` long.
void expect_rungs_cross(const Column& c, double width) {
  ASSERT_GE(c.rungs.size(), 2u);
  for (const auto& r : c.rungs) {
    EXPECT_LT(to_rail(c.left, r.first), 0.15);
    EXPECT_LT(to_rail(c.right, r.second), 0.15);
    EXPECT_NEAR(Pt::dist(r.first, r.second), width, 0.4);
  }
}

TEST(ShapeToSatin, ABarBecomesOneColumn) {
  Design d;
  const ObjectId id = add(d, Area{{corners({{0, 0}, {30, 0}, {30, 3}, {0, 3}})}}, Style::Tatami);
  d.objects[0].params.pull_comp = 0.45;
  d.objects[0].params.auto_spacing = design::params::AutoSpacing{{{1.0, 0.25}}, 0.05};
  ASSERT_EQ(so::shape_to_satin(d, std::vector{id}).value(), 1u);
  const EmbObject& o = d.objects[0];
  EXPECT_EQ(o.style, Style::Satin);
  EXPECT_FALSE(o.cached_blocks);
  EXPECT_DOUBLE_EQ(o.params.pull_comp, 0.45);
  EXPECT_EQ(o.params.auto_spacing, (design::params::AutoSpacing{{{1.0, 0.25}}, 0.05}));
  const auto& c = std::get<Column>(o.shape);
  expect_rungs_cross(c, 3.0);
  // A straight bar needs no rung between the ends but one at least every 5 mm.
  for (std::size_t i = 1; i < c.rungs.size(); ++i) {
    const Pt a = (c.rungs[i - 1].first + c.rungs[i - 1].second) * 0.5;
    const Pt b = (c.rungs[i].first + c.rungs[i].second) * 0.5;
    EXPECT_LE(Pt::dist(a, b), 5.0 + 0.9);
  }
  EXPECT_LE(c.rungs.size(), 9u);
}

TEST(ShapeToSatin, AClosedOutlineGetsTheDefaultSpacingTable) {
  Design d;
  const ObjectId id = add(d, Path{corners({{0, 0}, {20, 0}, {20, 2}, {0, 2}}), true}, Style::Run);
  ASSERT_EQ(so::shape_to_satin(d, std::vector{id}).value(), 1u);
  EXPECT_EQ(d.objects[0].params.auto_spacing, design::params::AutoSpacing{});
  expect_rungs_cross(std::get<Column>(d.objects[0].shape), 2.0);
}

TEST(ShapeToSatin, ARingBecomesAColumnRoundIt) {
  Design d;
  const ObjectId id = add(d, Area{{circle({0, 0}, 10), circle({0, 0}, 7, true)}}, Style::Tatami);
  ASSERT_EQ(so::shape_to_satin(d, std::vector{id}).value(), 1u);
  expect_rungs_cross(std::get<Column>(d.objects[0].shape), 3.0);
}

TEST(ShapeToSatin, RefusalsChangeNothing) {
  struct Case {
    const char* name;
    design::Shape shape;
    const char* message;
  };
  const std::vector<Case> cases{
      {"disc", Area{{circle({0, 0}, 8)}}, "That shape is too round to sew as one satin: keep it a fill."},
      {"tee", Area{{corners({{0, 0}, {40, 0}, {40, 3}, {21.5, 3}, {21.5, 30}, {18.5, 30}, {18.5, 3}, {0, 3}})}},
       "That shape branches: one satin can't follow it. Draw it as several, or keep it a fill."},
      {"huge", Area{{corners({{0, 0}, {400, 0}, {400, 400}, {0, 400}})}},
       "That shape is too big or too small to make a satin from."},
      {"not a number", Area{{corners({{0, 0}, {NAN, 0}, {3, 3}})}},
       "That shape is too big or too small to make a satin from."},
      {"open path", Path{corners({{0, 0}, {10, 0}}), false}, "Select a filled shape or a closed outline."},
  };
  for (const Case& c : cases) {
    Design d;
    const ObjectId id = add(d, c.shape, Style::Tatami);
    const Design before = d;
    const auto result = so::shape_to_satin(d, std::vector{id});
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().message, c.message) << c.name;
    // NaN never equals itself, so that case checks what a conversion would change.
    if (std::string_view(c.name) == "not a number") {
      EXPECT_EQ(d.objects[0].style, Style::Tatami);
      EXPECT_TRUE(std::holds_alternative<Area>(d.objects[0].shape));
      EXPECT_TRUE(d.objects[0].cached_blocks);
    } else {
      EXPECT_EQ(d, before) << c.name;
    }
  }
}

TEST(ShapeToSatin, SkipsWhatCannotConvert) {
  Design d;
  const ObjectId fill = add(d, Area{{corners({{0, 0}, {30, 0}, {30, 3}, {0, 3}})}}, Style::Tatami);
  const ObjectId path = add(d, Path{corners({{0, 10}, {10, 10}}), false}, Style::Run);
  const design::Shape path_shape = d.objects[1].shape;
  ASSERT_EQ(so::shape_to_satin(d, std::vector{fill, path}).value(), 1u);
  EXPECT_TRUE(std::holds_alternative<Column>(d.objects[0].shape));
  EXPECT_EQ(d.objects[1].shape, path_shape);
}

TEST(TwoEdges, ClosedPathsHaveNoEnds) {
  Design d;
  const ObjectId closed = add(d, Path{corners({{0, 0}, {10, 0}, {10, 10}}), true}, Style::Satin);
  const auto refused = so::to_two_edges(d, std::vector{closed});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "A closed satin outline can't have two edges: it has no ends.");
  const ObjectId run = add(d, Path{corners({{0, 0}, {10, 0}}), false}, Style::Run);
  EXPECT_EQ(so::to_two_edges(d, std::vector{run}).error().message, "Select a centre-line satin.");
  const ObjectId open = add(d, Path{corners({{0, 20}, {20, 20}}), false}, Style::Satin);
  d.objects[2].params.width_end = 5.0;
  d.objects[2].params.width_stops = {{0, 3}, {1, 5}};
  ASSERT_EQ(so::to_two_edges(d, std::vector{closed, open}).value(), 1u);
  EXPECT_TRUE(std::holds_alternative<Path>(d.objects[0].shape));
  EXPECT_TRUE(std::holds_alternative<Column>(d.objects[2].shape));
  EXPECT_TRUE(d.objects[2].params.width_stops.empty());
  EXPECT_FALSE(d.objects[2].params.width_end);
}

TEST(TwoEdges, RoundTripKeepsAConstantWidth) {
  Design d;
  const ObjectId id = add(d, Path{corners({{0, 0}, {25, 0}}), false}, Style::Satin);
  d.objects[0].params.width = 3.0;
  ASSERT_TRUE(so::to_two_edges(d, std::vector{id}));
  EXPECT_FALSE(so::centre_line_loses_turns(d, std::vector{id}));
  const auto back = so::to_centre_line(d, std::vector{id});
  ASSERT_TRUE(back);
  EXPECT_EQ(back->count, 1u);
  EXPECT_FALSE(back->turns_lost);
  // The ends plus one knot per rung that the two-edge form carried, all at the width.
  const auto& stops = d.objects[0].params.width_stops;
  ASSERT_EQ(stops.size(), 6u);
  EXPECT_DOUBLE_EQ(stops.front().at, 0.0);
  EXPECT_DOUBLE_EQ(stops.back().at, 1.0);
  for (const auto& s : stops) EXPECT_NEAR(s.width, 3.0, 1e-6);
  EXPECT_NEAR(d.objects[0].params.width, 3.0, 1e-6);
  EXPECT_TRUE(std::holds_alternative<Path>(d.objects[0].shape));
  EXPECT_EQ(so::to_centre_line(d, std::vector{id}).error().message, "Select a two-edge satin column.");
}

TEST(CentreLine, SlantedRungsAreReported) {
  Design d;
  const ObjectId id = add(d, Column{corners({{0, 0}, {20, 0}}), corners({{0, 4}, {20, 4}}), {{{9, 0}, {11, 4}}}},
                          Style::Satin);
  const Design before = d;
  EXPECT_TRUE(so::centre_line_loses_turns(d, std::vector{id}));
  EXPECT_EQ(d, before);
  const auto result = so::to_centre_line(d, std::vector{id});
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->turns_lost);
}

TEST(ToColumn, RungsFollowTheWidth) {
  struct Case {
    double width;
    std::size_t rungs;
    double step;
  };
  for (const Case c : {Case{1.0, 14, 2.0}, Case{10.0, 4, 6.0}}) {
    Design d;
    const ObjectId id = add(d, Path{corners({{0, 0}, {30, 0}}), false}, Style::Run);
    d.objects[0].params.width = c.width;
    ASSERT_EQ(ops::to_column(d, id).value(), id);
    EXPECT_EQ(d.objects[0].style, Style::Satin);
    const auto& col = std::get<Column>(d.objects[0].shape);
    ASSERT_EQ(col.rungs.size(), c.rungs) << c.width;
    EXPECT_NEAR(col.rungs[1].first.x - col.rungs[0].first.x, c.step, 1e-6) << c.width;
  }
}

TEST(ToColumn, Messages) {
  Design d;
  const ObjectId closed = add(d, Path{corners({{0, 0}, {10, 0}, {10, 10}}), true}, Style::Satin);
  const ObjectId tiny = add(d, Path{corners({{0, 0}, {0, 0}}), false}, Style::Satin);
  EXPECT_EQ(ops::to_column(d, ObjectId{99}).error().message, "Nothing selected.");
  EXPECT_EQ(ops::to_column(d, closed).error().message, "Only open satin lines become columns.");
  EXPECT_EQ(ops::to_column(d, tiny).error().message, "This line is too short to make a column.");
}

TEST(AngleLines, OneLineSetsTheAngleTwoMakeAGuide) {
  EmbObject o;
  o.shape = Area{{corners({{0, 0}, {20, 0}, {20, 10}, {0, 10}})}};
  o.style = Style::Tatami;
  const std::vector<design::params::AngleLine> one{{Pt{5, 5}, Pt{5, 9}}};
  EXPECT_FALSE(so::set_angle_lines(o, one));
  EXPECT_DOUBLE_EQ(o.params.angle, 90.0);
  EXPECT_EQ(o.style, Style::Tatami);

  const std::vector<design::params::AngleLine> two{{Pt{2, 2}, Pt{6, 6}}, {Pt{14, 6}, Pt{18, 2}}};
  EXPECT_TRUE(so::set_angle_lines(o, two));
  EXPECT_EQ(o.style, Style::Guided);
  EXPECT_EQ(o.params.angle_lines.size(), 2u);
  ASSERT_TRUE(o.guide);
  const auto guide = tavelo::design::paths::flatten(*o.guide, false);
  EXPECT_LT(geom::dist_to_polyline({10, 5}, guide, false), 0.05);

  EXPECT_FALSE(so::set_angle_lines(o, {}));
  EXPECT_TRUE(o.params.angle_lines.empty());
  EXPECT_EQ(o.style, Style::Guided);
}

}  // namespace

}  // namespace satin_convert_test
