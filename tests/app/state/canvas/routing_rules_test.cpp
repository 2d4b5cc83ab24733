// What routing decides before a tool runs: the hovered object and array copy, the
// entry/exit pick at its snapped place, and taking settings from a clicked object.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "app/state/canvas/routing_rules.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/state_support.hpp"

namespace {

using namespace tavelo::app;
using tavelo::ObjectId;
using tavelo::geom::Pt;
using tavelo::design::params::Style;

class RoutingRig : public state_test::StateTest {
 public:
  RoutingRig() {
    square_id = add(state_test::square(0, 0, 10));
  }
  // An array copy of the square 30 mm to the right, as the array tools would find it.
  canvas::CopyLookup copies = [this](Pt p, double) -> std::optional<std::tuple<ObjectId, std::size_t, ObjectId>> {
    if (p.x >= 30 && p.x <= 40 && p.y >= 0 && p.y <= 10) return std::tuple{ObjectId{900}, std::size_t{2}, square_id};
    return std::nullopt;
  };
  ObjectId square_id;
};
class Routing : public ::testing::Test, public RoutingRig {};

TEST_F(Routing, TheHoverFollowsTheToolTheDragAndArrayCopies) {
  struct Case {
    Tool tool;
    bool dragging;
    Pt at;
    bool object;
    std::optional<std::size_t> copy;
  } cases[] = {
      {Tool::Select, false, {5, 5}, true, std::nullopt},   {Tool::Points, false, {5, 5}, true, std::nullopt},
      {Tool::Stitches, false, {5, 5}, true, std::nullopt}, {Tool::Pan, false, {5, 5}, false, std::nullopt},
      {Tool::Run, false, {5, 5}, false, std::nullopt},     {Tool::Select, true, {5, 5}, false, std::nullopt},
      {Tool::Select, false, {35, 5}, true, 2},             {Tool::Points, false, {35, 5}, false, std::nullopt},
      {Tool::Select, false, {60, 60}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    app.tool = c.tool;
    canvas_state(app).hover_copy = 7;  // last frame's, always cleared
    if (c.dragging) {
      app.front.drag = Drag{Drag::Marquee{}};
    } else {
      app.front.drag.reset();
    }
    canvas::update_hover(app, c.at, 0.6, copies);
    EXPECT_EQ(canvas_state(app).hover_object, c.object ? std::optional<ObjectId>(square_id) : std::nullopt)
        << tool_name(c.tool) << " drag " << c.dragging << " at " << c.at.x;
    EXPECT_EQ(canvas_state(app).hover_copy, c.copy) << tool_name(c.tool) << " at " << c.at.x;
  }
  // Off the canvas nothing is hovered.
  app.front.drag.reset();
  app.tool = Tool::Select;
  canvas::update_hover(app, std::nullopt, 0.6, copies);
  EXPECT_FALSE(canvas_state(app).hover_object.has_value());
}

TEST_F(Routing, ThePickedPointIsTheSnappedOneAndThePickEnds) {
  app.front.point_pick = std::pair{square_id, false};
  clear_marks();
  set_picked_point(app, {9.8, 0.15}, 20.0f);  // within 7 points of the square's corner
  const auto& seq = app.front.design.get(square_id)->seq;
  ASSERT_TRUE(seq.entry.has_value());
  EXPECT_EQ(*seq.entry, (Pt{10, 0}));
  EXPECT_FALSE(app.front.point_pick.has_value());
  EXPECT_EQ(marks(), true);
  EXPECT_EQ(toasts().back(), (std::pair<std::string, bool>{"Entry point set", false}));

  app.front.point_pick = std::pair{square_id, true};
  app.snap = false;
  set_picked_point(app, {3.25, 4.5}, 20.0f);
  EXPECT_EQ(*app.front.design.get(square_id)->seq.exit, (Pt{3.25, 4.5}));
  EXPECT_EQ(toasts().back().first, "Exit point set");

  // The object went while the pick waited: nothing is set and nothing is claimed.
  const std::size_t told = app.toasts.size();
  app.front.point_pick = std::pair{ObjectId{4242}, false};
  set_picked_point(app, {1, 1}, 20.0f);
  EXPECT_FALSE(app.front.point_pick.has_value());
  EXPECT_EQ(app.toasts.size(), told);
}

TEST_F(Routing, TakingSettingsMissHitAndFailure) {
  // A miss turns the picker off and says so.
  app.taking_settings = true;
  take_settings_at(app, {80, 80}, 0.6);
  EXPECT_FALSE(app.taking_settings);
  EXPECT_EQ(toasts().back(), (std::pair<std::string, bool>{"Nothing there: Take settings from… is off", false}));

  // A hit gives the source's settings to the rest of the selection, in order; a run
  // line cannot take a fill's style and keeps its own.
  tavelo::design::EmbObject& source = *app.front.design.get(square_id);
  source.name = "Leaf";
  source.params.angle = 33.0;
  const ObjectId other = add(state_test::square(20, 0, 10), Style::Satin);
  const ObjectId line = add(tavelo::design::Path{{tavelo::design::Node::corner({0, 30}), tavelo::design::Node::corner({10, 30})}, false},
                            Style::Run);
  app.front.selection = {square_id, other, line};
  app.taking_settings = true;
  clear_marks();
  take_settings_at(app, {5, 5}, 0.6);
  EXPECT_FALSE(app.taking_settings);
  EXPECT_EQ(app.front.design.get(other)->style, Style::Tatami);
  EXPECT_EQ(app.front.design.get(other)->params.angle, 33.0);
  EXPECT_EQ(app.front.design.get(line)->style, Style::Run);
  EXPECT_EQ(marks(), true);
  EXPECT_EQ(toasts().back(), (std::pair<std::string, bool>{"Settings taken from Leaf for 1; 1 kept theirs", false}));

  // Nothing that can take them: the engine's sentence as an error, nothing changed.
  app.front.selection = {square_id, line};
  clear_marks();
  take_settings_at(app, {5, 5}, 0.6);
  EXPECT_EQ(marks(), false);
  EXPECT_TRUE(toasts().back().second);
  EXPECT_EQ(app.front.design.get(line)->style, Style::Run);
}

}  // namespace
