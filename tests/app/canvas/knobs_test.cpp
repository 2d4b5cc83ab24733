// The canvas's knobs and combs in whole frames on the fake surface: the offset knob's
// widget, its look when active and its label; the direction handle's two grips with
// their names and the angle as value; combs scaled per object; the array sheet's
// copies, the one leaving the hoop in the error colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/canvas/layers.hpp"
#include "app/canvas/paint.hpp"
#include "app/state/canvas/offset_knob_rules.hpp"
#include "app/state/canvas/points_rules.hpp"
#include "app/state/canvas/canvas_input.hpp"
#include "app/state/canvas/array_copies.hpp"
#include "app/state/shapes/array_form.hpp"
#include "canvas_support.hpp"
#include "design/design.hpp"
#include "zorl/theme/tokens.hpp"

namespace canvas_test {
namespace {

namespace gui = zorl::gui;
using tavelo::ObjectId;
using tavelo::design::Node;
using tavelo::design::params::Style;

struct Knobs : ::testing::Test, CanvasFixture {
  Knobs() { app.front.design.objects.clear(); }
  // The shapes of one kind painted since the first `from` shapes of the recording.
  template <class S>
  std::vector<S> shapes_of(std::size_t from = 0) const {
    std::vector<S> out;
    const auto all = painted();
    for (std::size_t i = from; i < all.size(); ++i)
      if (const auto* x = std::get_if<S>(&all[i].shape)) out.push_back(*x);
    return out;
  }
  zorl::theme::Color accent() const { return zorl::theme::Tokens::get().accent; }
  // The knobs the offset and direction tools asked for, apart from the rulers' and guides'.
  std::vector<canvas::KnobRequest> tool_knobs() const {
    std::vector<canvas::KnobRequest> out;
    for (const canvas::KnobRequest& k : surface.knobs_asked)
      if (k.id == "offset knob" || k.id == "stitch-direction") out.push_back(k);
    return out;
  }
};

TEST_F(Knobs, TheOffsetKnobAsksItsWidgetAndShowsItsDistanceWhileActive) {
  const ObjectId source = add(state_test::square(0, 0, 10));
  const ObjectId offset = select_new(state_test::square(-2, -2, 14));
  app.front.design.get(offset)->link = tavelo::design::OffsetLink{source, 2.0};
  frame();
  // The offset is a fill too: the direction handle's grips come first.
  const std::vector<canvas::KnobRequest> asked = tool_knobs();
  ASSERT_EQ(asked.size(), 3u);
  const canvas::KnobRequest& k = asked[2];
  EXPECT_EQ(k.id, "offset knob");
  EXPECT_EQ(k.size, 20.0f);
  EXPECT_EQ(k.value, "+2.0 mm");
  const canvas::ScreenPt at = on_screen(-2, -2);
  EXPECT_FLOAT_EQ(k.centre.x, at.x);
  std::size_t from = 0;
  const auto knob_circle = [&] {
    for (const auto& c : shapes_of<gui::shape::Circle>(from))
      if (c.fill == accent() && std::fabs(c.centre.x - at.x) < 0.01f) return c.radius;
    return 0.0f;
  };
  EXPECT_EQ(knob_circle(), 6.0f);
  std::size_t lines = 0;  // apart from the selection's white transform frame
  for (const auto& dash : shapes_of<gui::shape::Dashed>())
    if (dash.stroke.color != zorl::theme::Color{255, 255, 255, 255}) ++lines;
  EXPECT_EQ(lines, 1u) << "the line from the source's top";

  canvas::KnobInput focused;
  focused.focused = true;
  focused.right = true;
  surface.knob_answers = {{"offset knob", focused}};
  surface.knobs_asked.clear();
  from = painted().size();
  frame();
  EXPECT_NEAR(app.front.design.get(offset)->link->distance, 2.1, 1e-12);
  EXPECT_EQ(knob_circle(), 7.0f);
  const auto rings = shapes_of<gui::shape::Circle>(from);
  EXPECT_TRUE(std::any_of(rings.begin(), rings.end(), [](const gui::shape::Circle& c) { return c.radius == 10.0f; }))
      << "the focus ring";

  // Two objects selected: no knob.
  app.front.selection.push_back(source);
  surface.knobs_asked.clear();
  frame();
  EXPECT_TRUE(std::none_of(surface.knobs_asked.begin(), surface.knobs_asked.end(),
                           [](const canvas::KnobRequest& s) { return s.id == "offset knob"; }));
}

TEST_F(Knobs, TheHandleHasTwoNamedGripsWithTheAngle) {
  const ObjectId a = select_new(state_test::square(0, 0, 10));
  app.front.design.get(a)->params.angle = 30;
  frame();
  const std::vector<canvas::KnobRequest> asked = tool_knobs();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].id, "stitch-direction");
  EXPECT_EQ(asked[0].index, 1);
  EXPECT_EQ(asked[0].name, tavelo::app::canvas::direction_tip_label);
  EXPECT_EQ(asked[1].index, -1);
  EXPECT_EQ(asked[1].name, tavelo::app::canvas::direction_tail_label);
  EXPECT_EQ(asked[0].value, "30\u00b0");
  EXPECT_EQ(surface.knobs_asked[0].size, 24.0f);
  const canvas::ScreenPt c = on_screen(5, 5);
  const float dx = surface.knobs_asked[0].centre.x - c.x, dy = surface.knobs_asked[0].centre.y - c.y;
  EXPECT_NEAR(std::hypot(dx, dy), 46.0f, 1e-3);
  EXPECT_NEAR(static_cast<double>(std::atan2(dy, dx)) * 180.0 / 3.141592653589793, 30.0, 1e-3);

  canvas::KnobInput hover;
  hover.hovered = true;
  surface.knob_answers = {{"stitch-direction", hover}};
  frame();
  EXPECT_EQ(surface.cursors.back(), canvas::Cursor::Grab);
  ASSERT_TRUE(app.canvas_hint.has_value());
  EXPECT_EQ(*app.canvas_hint,
            "Stitch direction 30\u00b0: drag to turn the stitches (the shape stays put). Shift snaps to 15\u00b0, Esc "
            "cancels.");
}

TEST_F(Knobs, EachCombsLongestToothIs40Points) {
  app.show_curvature = true;
  const auto curve = [](double x, double bulge) {
    return tavelo::design::Path{{Node::corner({x, 0}), Node{{x + 10, bulge}, tavelo::design::NodeKind::Curve, {}, {}},
                                 Node::corner({x + 20, 0})},
                                false};
  };
  select_new(curve(0, 8), Style::Run);
  select_new(curve(30, 2), Style::Run);
  select_new(tavelo::design::Path{{Node::corner({0, 30}), Node::corner({20, 30})}, false}, Style::Run);
  frame();
  const zorl::theme::Color tooth = tavelo::app::canvas::faded(tavelo::app::canvas::faded(accent(), 0.75), 0.7);
  float longest_left = 0, longest_right = 0;
  for (const auto& s : shapes_of<gui::shape::Segment>()) {
    if (s.stroke.color != tooth || s.stroke.width != 0.8f) continue;
    const float len = std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
    const bool left = s.a.x < on_screen(25, 0).x;
    (left ? longest_left : longest_right) = std::max(left ? longest_left : longest_right, len);
    EXPECT_LT(s.a.y, on_screen(0, 25).y) << "the straight line has no teeth";
  }
  EXPECT_NEAR(longest_left, 40.0f, 0.05f);
  EXPECT_NEAR(longest_right, 40.0f, 0.05f);
}

TEST_F(Knobs, ArrayCopiesOutsideTheHoopAreInTheErrorColour) {
  select_new(state_test::square(0, 0, 10));
  app.sheet = tavelo::app::SheetKind::Array;
  array_choices(app).layout.columns = 3;
  array_choices(app).layout.count = 3;
  array_choices(app).layout.across = 400.0;  // two of the copies land far outside any hoop
  frame();
  const auto preview = array_preview(app);
  ASSERT_EQ(preview.offsets.size(), 3u);
  // The row of three 410 mm apart stands centred on the square: only the middle copy is in
  // the hoop.
  EXPECT_NEAR(preview.shift.x + preview.offsets[1].x, 0.0, 5.0);
  EXPECT_EQ(array_outside(app), (std::vector<std::size_t>{0, 2}));
  // The copies' boxes, apart from the selection's own transform frame (white).
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  std::vector<zorl::theme::Color> dashes;
  for (const auto& d : shapes_of<gui::shape::Dashed>())
    if (d.stroke.color == t.error || d.stroke.color == t.accent) dashes.push_back(d.stroke.color);
  ASSERT_EQ(dashes.size(), 3u);
  EXPECT_EQ(dashes, (std::vector<zorl::theme::Color>{t.error, t.accent, t.error}));
}

}  // namespace
}  // namespace canvas_test
