// Cross lines over an outline satin are kept from 6 points on screen whatever the zoom,
// and a double-click finishes the outline. A linked offset's distance follows the
// pointer: negative inside a closed source, by the nearest segment's side for an open
// one, rounded to 0.1 mm and never 0; setting the same distance changes nothing.
#include "app/state/canvas/outline_lines.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/canvas_input_support.hpp"
#include "app/state/state_support.hpp"
#include "app/state/canvas/canvas_input.hpp"
#include "app/state/canvas/canvas_rules.hpp"

namespace tavelo::app {
namespace canvas {
namespace {

using canvas_test::Pointer;
using design::Node;
using design::params::Style;
using geom::Pt;

// A 20 by 10 mm outline that is already drawn but not yet turned into an object, which is the
// state in which drags add cross lines.
struct CrossLines : ::testing::Test, state_test::StateTest {
  CrossLines() {
    app.tool = Tool::Satin;
    app.front.satin_outline = std::vector<Node>{Node::corner({0, 0}), Node::corner({20, 0}), Node::corner({20, 10}),
                                                Node::corner({0, 10})};
  }
  View view = canvas_test::view_at(10.0);
  // The lambda reads the view through the fixture at each call, so a test that assigns a new view
  // changes the zoom of the drags that follow.
  Pointer pointer{[this](const CanvasInput& in) { return outline_lines_input(app, in, view); }};
};

TEST_F(CrossLines, KeptFromSixPointsOnScreen) {
  struct Case {
    double zoom;
    double mm;
    bool kept;
  };
  // 0.55 mm is 5.5 points at 10 points per mm and 11 at 20.
  const Case cases[] = {{10, 0.5, false}, {10, 0.6, true}, {10, 0.55, false}, {20, 0.55, true}, {20, 0.25, false}};
  for (const Case& c : cases) {
    // Lines gather in the list, so it is emptied to let each case count its own.
    app.front.outline_lines.clear();
    view = canvas_test::view_at(c.zoom);
    const Pt a{5, -1};
    pointer.drag(view.s(a), view.s(a + Pt{0, c.mm}), 1);
    EXPECT_EQ(app.front.outline_lines.size(), c.kept ? 1u : 0u) << c.mm << " mm at " << c.zoom;
    // The drag must end whether its line was kept or dropped as too short.
    EXPECT_FALSE(app.front.drag.has_value());
  }
  pointer.drag(view.s({5, -2}), view.s({5, 12}));
  ASSERT_EQ(app.front.outline_lines.size(), 1u);
  // The line keeps the drag's own ends, 2 mm beyond the outline on both sides, and is not cut to
  // it. The tolerance leaves room for the trip to screen points and back.
  EXPECT_NEAR(app.front.outline_lines[0].first.y, -2.0, 1e-4);
  EXPECT_NEAR(app.front.outline_lines[0].second.y, 12.0, 1e-4);
  EXPECT_EQ(pointer.hover(view.s({0, 0})), Cursor::Crosshair);
}

TEST_F(CrossLines, ADoubleClickFinishesTheOutline) {
  pointer.drag(view.s({5, -2}), view.s({5, 12}));
  pointer.drag(view.s({15, -2}), view.s({15, 12}));
  // The fixture does not empty the design, so the new column is counted against what was there
  // before.
  const std::size_t before = app.front.design.objects.size();
  pointer.double_click(view.s({30, 30}));
  EXPECT_FALSE(app.front.satin_outline.has_value());
  EXPECT_TRUE(app.front.outline_lines.empty());
  EXPECT_EQ(app.front.design.objects.size(), before + 1) << "a satin column from the outline and its lines";
}

// Wraps a shape in an object whose other fields keep their defaults, as the distance tests vary
// only the shape.
design::EmbObject source(design::Shape shape) {
  design::EmbObject o;
  o.shape = std::move(shape);
  return o;
}

TEST(OffsetDistance, SignedRoundedAndNeverZero) {
  const design::EmbObject closed = source(state_test::square(0, 0, 10));
  const design::EmbObject open = source(design::Path{{Node::corner({0, 0}), Node::corner({10, 0})}, false});
  struct Case {
    const char* what;
    const design::EmbObject* from;
    Pt p;
    double distance;
  };
  // The sign is settled before rounding, so a point 0.01 mm inside gives -0.1 although its size
  // rounds to 0. The quarters are exact in binary and therefore true ties: 0.25 becomes 0.3.
  // Beyond a corner the distance is the straight line to it, here 3 and 4 giving 5. The open line
  // runs towards +x with y down, so its right side is at positive y, and a point exactly on it
  // counts as positive.
  const Case cases[] = {
      {"outside a closed source", &closed, {5, -2}, 2.0},
      {"inside it", &closed, {5, 3}, -3.0},
      {"just outside its outline", &closed, {5, -0.01}, 0.1},
      {"just inside", &closed, {5, 0.01}, -0.1},
      {"halves away from zero", &closed, {5, -0.25}, 0.3},
      {"halves away from zero, inside", &closed, {5, 0.25}, -0.3},
      {"beyond a corner", &closed, {13, -4}, 5.0},
      {"the right of an open line", &open, {5, 2}, 2.0},
      {"its left", &open, {5, -2}, -2.0},
      {"on an open line, left side", &open, {5, -0.0001}, -0.1},
      {"on an open line itself", &open, {5, 0}, 0.1},
  };
  for (const Case& c : cases) {
    const auto d = offset_distance_at(*c.from, c.p);
    // Has to stop the test on failure, as the value is dereferenced next.
    ASSERT_TRUE(d.has_value()) << c.what;
    EXPECT_DOUBLE_EQ(*d, c.distance) << c.what;
  }
  EXPECT_FALSE(offset_distance_at(source(design::Path{}), {1, 1}).has_value()) << "no outline, no distance";
}

TEST(OffsetKnobPlace, TopmostAndNearestTakeTheFirstOnTies) {
  // Three points share the smallest y of 1, two in the first path and one in the second, so the
  // order of paths and points decides the tie.
  const std::vector<design::Polyline> paths{{{{0, 5}, {3, 1}, {6, 1}}, false}, {{{9, 1}, {2, 8}}, true}};
  EXPECT_EQ(topmost_point(paths), (Pt{3, 1}));
  // Only the listed points count. The segment between these two passes 1 mm from (4.5, 0), yet a
  // listed point 1.8 mm away is returned.
  EXPECT_EQ(nearest_point(paths, {4.5, 0}), (Pt{3, 1})) << "(3, 1) and (6, 1) are as near";
  // The answer lies in the second path, so the search must not end with the first.
  EXPECT_EQ(nearest_point(paths, {8, 1}), (Pt{9, 1}));
  EXPECT_EQ(topmost_point({}), std::nullopt);
}

struct SetOffsetDistance : ::testing::Test, state_test::StateTest {};

TEST_F(SetOffsetDistance, OnlyALinkedOffsetWithAnotherDistanceChanges) {
  const ObjectId src = add(state_test::square(0, 0, 10));
  const ObjectId linked = add(state_test::square(-1, -1, 12));
  app.front.design.get(linked)->link = design::OffsetLink{src, 1.0};
  // Cleared after the setup, so that what marks() reports below comes from setting the distance.
  clear_marks();
  set_offset_distance(app, linked, 1.0);
  EXPECT_EQ(marks(), false) << "the distance it already has";
  set_offset_distance(app, src, 2.0);
  EXPECT_EQ(marks(), false) << "no link";
  EXPECT_FALSE(app.front.design.get(src)->link.has_value());
  // An id that no object has is passed over without a mark.
  set_offset_distance(app, ObjectId{999}, 2.0);
  EXPECT_EQ(marks(), false);
  // The one call that changes something comes last, so the checks before it can expect no mark at
  // all.
  set_offset_distance(app, linked, -0.1);
  EXPECT_EQ(app.front.design.get(linked)->link->distance, -0.1);
  EXPECT_EQ(marks(), true);
}

}  // namespace
}  // namespace canvas
}  // namespace tavelo::app
