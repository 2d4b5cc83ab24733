// Travel inside area objects with many holes and in a multicolour logo, judged over the
// planned stitch list as it would look sewn: what shows of each travel run, trims and
// jumps inside one object, and travel staying inside the shape.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "design/design.hpp"
#include "lettering/lettering.hpp"
#include "polyops/polyops.hpp"
#include "samples/fixtures.hpp"
#include "stitch/plan/plan.hpp"
#include "stitch/plan/planned.hpp"
#include "stitch/plan/travel_figures.hpp"
#include "stitch/stitch.hpp"
#include "support/shapes.hpp"

namespace {

using namespace tavelo;
using design::Design;
using design::Node;
using design::params::Params;
using design::params::Style;
using geom::Pt;
using geom::Rings;
using test_support::rings::circle;
using test_support::rings::rect;

// One tatami object of 0.4 mm rows and 3 mm stitches with its underlay, hidden travel on.
Design fill_of(const Rings& rings) {
  Design d = Design::make_default();
  design::Area area;
  for (const geom::Ring& ring : rings) {
    std::vector<Node> nodes;
    for (const Pt p : ring) nodes.push_back(Node::corner(p));
    area.rings.push_back(std::move(nodes));
  }
  Params p = Params::for_style(Style::Tatami);
  p.spacing = 0.4;
  p.stitch_len = 3.0;
  d.add_with(std::move(area), Style::Tatami, p, ThreadIndex{0});
  d.sewing.hidden_travel = true;
  return d;
}

struct Shape {
  const char* name;
  Rings rings;
};

std::vector<Shape> shapes() {
  Rings plate{rect(-100, -75, 100, 75)};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 5; ++c) plate.push_back(circle({-80 + 40.0 * c + (r % 2) * 10.0, -55 + 36.0 * r}, 9, 48));
  Rings grid{rect(-100, -100, 100, 100)};
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) grid.push_back(circle({-90 + 20.0 * c, -90 + 20.0 * r}, 4, 32));
  return {{"one 30 mm hole", {rect(-50, -50, 50, 50), circle({0, 0}, 15, 96)}},
          {"twenty 18 mm holes in staggered rows", plate},
          {"a hundred 8 mm holes", grid}};
}

TEST(TravelInsideFills, HiddenInsideTheShapeAndWithoutTrims) {
  for (const Shape& s : shapes()) {
    SCOPED_TRACE(s.name);
    Design d = fill_of(s.rings);
    const pattern::Pattern p = stitch::plan_design(d);
    plan_test::expect_planned(p, d);
    // Travel keeps inside the shape. Rows reach a little past the rims (the pull
    // compensation), so travel between two row ends may lie just as far out.
    const Rings inside = polyops::offset_joined(s.rings, 0.25, polyops::Join::round());
    const travel_figures::Figures f = travel_figures::measure(p, &inside);
    EXPECT_GT(f.sewn, 100.0);
    EXPECT_EQ(f.outside, 0.0);
    EXPECT_LE(f.longest_run, 1.0);
    EXPECT_EQ(f.inner_trims, 0u);
  }
}

}  // namespace
