// The small rules of the pointer tools: the nearest node or handle in reach (a handle on
// its own node never), the nearest hand-placed stitch segment (only plain stitches end
// one), rubber bands, transform drags re-applied to the originals, and the keys and
// modifiers the canvas reads.
#include "app/state/canvas/points_rules.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "app/state/canvas/canvas_rules.hpp"
#include "app/state/core/app.hpp"
#include "app/state/canvas_input_support.hpp"
#include "app/state/state_support.hpp"

namespace tavelo::app {
namespace canvas {
namespace {

using design::Node;
using design::params::Style;
using geom::Pt;

const View rules_view = canvas_test::view_at(10.0);  // world (x, y) at (400 + 10x, 300 + 10y)

TEST(NodeUnder, NearestWithinEightPointsFirstOnTies) {
  struct Case {
    const char* what;
    std::vector<Pt> points;
    std::optional<std::size_t> nearest;
    std::optional<std::size_t> first;
  };
  const Case cases[] = {
      {"5 and 6 points away", {{0.6, 0}, {0, 0.5}}, 1, 0},
      {"two at 5 points", {{0, 0.5}, {-0.5, 0}}, 0, 0},
      {"exactly 8 points is out of reach", {{0, -0.8}}, std::nullopt, std::nullopt},
      {"nothing", {}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(node_under(c.points, rules_view.s({0, 0}), rules_view), c.nearest) << c.what;
    EXPECT_EQ(any_node_near(c.points, rules_view.s({0, 0}), rules_view), c.first) << c.what;
  }
}

TEST(HandleUnder, AHandleOnItsNodeLeavesTheNodeToBePicked) {
  const std::vector<Pt> nodes{{0, 0}, {3, 0}};
  const std::vector<HandleAt> handles{
      {0, true, {0, 0}},        // zero length: on its own node
      {1, false, {0.6, 0}},     // 6 points from the pointer, 24 from its node
      {1, true, {-0.5, 0.1}},   // about 5.1 points from the pointer
      {0, false, {0.2, 0.65}},  // 6.8 points away but only 6.8 from its node too
  };
  const ScreenPt at = rules_view.s({0, 0});
  const auto nearest = handle_under(handles, nodes, 5.0f, at, rules_view);
  ASSERT_TRUE(nearest.has_value());
  EXPECT_EQ(nearest->node, 1u);
  EXPECT_TRUE(nearest->out);
  EXPECT_NEAR(nearest->distance, 5.099, 1e-3);
  const auto first = first_handle_under(handles, nodes, 5.0f, at, rules_view);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->node, 1u);
  EXPECT_FALSE(first->out);
  EXPECT_NEAR(first->distance, 6.0, 1e-4);
  // Only the zero-length handle near the pointer: none, so the node under it is picked.
  EXPECT_FALSE(handle_under(std::span(handles).first(1), nodes, 5.0f, at, rules_view).has_value());
  EXPECT_EQ(node_under(nodes, at, rules_view), 0u);
}

TEST(Bands, PointsOnTheEdgeAreInObjectsMustLieWhollyInside) {
  geom::BBox band;
  band.include({0, 0});
  band.include({10, 10});
  const std::vector<Pt> points{{0, 0}, {10, 5}, {10.01, 5}, {5, 5}};
  EXPECT_EQ(points_in_band(points, band), (std::vector<std::size_t>{0, 1, 3}));

  design::Design d = design::Design::make_default();
  d.objects.clear();
  const ObjectId inside = d.add(state_test::square(0, 0, 10), Style::Tatami, ThreadIndex{0});
  d.add(state_test::square(5, 5, 10), Style::Tatami, ThreadIndex{0});  // cut through by the band
  d.add(design::Path{}, Style::Run, ThreadIndex{0});                    // no box at all
  EXPECT_EQ(objects_in_band(d.objects, band), std::vector<ObjectId>{inside});
}

TEST(SegmentUnder, OnlyAPlainStitchEndsASegment) {
  using design::ManualCmd;
  const std::vector<design::ManualStitch> stitches{
      {{0, 0}, ManualCmd::Stitch}, {{10, 0}, ManualCmd::Jump},  {{10, 10}, ManualCmd::Stitch},
      {{0, 10}, ManualCmd::Trim},  {{0, 10}, ManualCmd::Stitch}, {{0, 20}, ManualCmd::Stitch},
  };
  struct Case {
    Pt p;
    std::optional<std::size_t> segment;
  };
  const Case cases[] = {
      {{5, 0.1}, 2},   // the jump's segment is not offered: the nearest plain one is 10 → (10, 10)
      {{9, 5}, 2},
      // As near to the zero-length segment after the trim (its start point) as to the next: the first.
      {{-0.1, 9.5}, 4},
      {{0.1, 15}, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(segment_under(stitches, c.p), c.segment) << c.p.x << ", " << c.p.y;
  EXPECT_EQ(segment_under(std::span(stitches).first(1), {0, 0}), std::nullopt);
}

struct Restore : ::testing::Test, state_test::StateTest {};

TEST_F(Restore, TheWholeTransformIsAppliedToTheOriginals) {
  const ObjectId a = select_new(state_test::square(0, 0, 10));
  const ObjectId b = select_new(design::Path{{Node::corner({0, 20}), Node::corner({10, 20})}, false}, Style::Run);
  const ObjectId other = add(state_test::square(40, 0, 5));
  const std::vector<design::EmbObject> start = originals(app.front.design, app.front.selection);
  ASSERT_EQ(start.size(), 2u);
  const design::Matrix identity{{{1.0, 0.0}, {0.0, 1.0}}};
  clear_marks();

  // Two frames of the same drag: the second is the whole move so far, not a further one.
  restore_objects(app, start, 5, 0, identity);
  restore_objects(app, start, 5, 0, identity);
  EXPECT_EQ(app.front.design.get(a)->shape.points()[0], (Pt{5, 0}));
  EXPECT_EQ(app.front.design.get(b)->shape.points()[1], (Pt{15, 20}));
  EXPECT_EQ(marks(), true);

  const design::Matrix half{{{0.5, 0.0}, {0.0, 0.5}}};
  restore_objects(app, start, 1, 1, half);
  EXPECT_EQ(app.front.design.get(a)->shape.points()[2], (Pt{6, 6}));

  restore_objects(app, start, 0, 0, identity);
  for (const design::EmbObject& o : start) EXPECT_EQ(*app.front.design.get(o.id), o);
  EXPECT_EQ(app.front.design.get(other)->shape.points()[0], (Pt{40, 0}));
}

TEST(ToolReaders, GhostsDirectionsAndSnapshots) {
  design::Design d = design::Design::make_default();
  d.objects.clear();
  const ObjectId a = d.add(state_test::square(0, 0, 10), Style::Tatami, ThreadIndex{0});
  const ObjectId b = d.add(design::Path{{Node::corner({0, 0}), Node::corner({1, 1})}, true}, Style::Run,
                           ThreadIndex{0});
  d.get(a)->params.angle = 30.0;
  d.get(b)->params.angle = 120.0;
  const std::vector<ObjectId> ids{b, ObjectId{77}, a};
  EXPECT_EQ(direction_angles(d, ids), (std::vector<std::pair<ObjectId, double>>{{b, 120.0}, {a, 30.0}}));
  const auto copies = ghosts(d, ids);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].id, b);
  EXPECT_EQ(originals(d, ids).front().id, a) << "originals keep the design's order";
  const auto snap = node_snapshot(*d.get(b));
  ASSERT_EQ(snap.size(), 1u);
  EXPECT_TRUE(snap[0].second);
  EXPECT_EQ(snap[0].first.size(), 2u);
}

TEST(CanvasKeys, KnobKeysModifiersAndWhatTheCanvasKeeps) {
  using input::Key;
  const auto press = [](const char* k) { return input::Event{Key{k, std::nullopt, true, false, 0}}; };
  struct Case {
    std::vector<input::Event> events;
    std::uint8_t modifiers;
    KnobKeys keys;
  };
  const Case cases[] = {
      {{press("Right"), press("Left")}, 0, {true, true, false}},
      {{press("Up")}, modifier::shift, {false, true, true}},
      {{press("Down")}, 0, {true, false, false}},
      {{input::Event{Key{"Left", std::nullopt, false, false, 0}}, press("A")}, 0, {false, false, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(knob_keys(c.events, c.modifiers), c.keys);

  EXPECT_EQ(held(modifier::shift | modifier::alt), (Held{true, true, false}));
  EXPECT_EQ(held(modifier::command), (Held{false, false, true}));
  EXPECT_FALSE(ctrl_held(modifier::command));
  EXPECT_TRUE(ctrl_held(modifier::ctrl));
  EXPECT_FALSE(files_hovering());
  for (const char* k : {"Left", "Right", "Up", "Down"}) EXPECT_TRUE(canvas_keeps_key(k)) << k;
  for (const char* k : {"Tab", "Escape", "Enter"}) EXPECT_FALSE(canvas_keeps_key(k)) << k;
  EXPECT_TRUE(is_enter_or_space(press("Enter")));
  EXPECT_TRUE(is_enter_or_space(press("Space")));
  EXPECT_FALSE(is_enter_or_space(press("Escape")));
  EXPECT_FALSE(is_enter_or_space(input::Event{Key{"Space", std::nullopt, false, false, 0}}));
}

}  // namespace
}  // namespace canvas
}  // namespace tavelo::app
