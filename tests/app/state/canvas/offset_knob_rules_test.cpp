// The linked offset's knob: where it stands, when it shows, what its arrow keys and a
// drag do to the distance (never 0, the step's sign kept), and Escape putting a drag back.
#include "app/state/canvas/offset_knob_rules.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/canvas_input_support.hpp"
#include "app/state/state_support.hpp"
#include "app/state/commands/key_dispatch.hpp"

namespace tavelo::app {
namespace canvas {
namespace {

using geom::Pt;

// The offset's square runs from -2 to 12, 2 mm outside the source's 0 to 10 on each side, which
// agrees with the distance stored in its link. The offset is left as the one selected object, as
// the knob needs.
struct Knob : ::testing::Test, state_test::StateTest {
  Knob() {
    app.front.design.objects.clear();
    source = add(state_test::square(0, 0, 10));
    offset = select_new(state_test::square(-2, -2, 14));
    app.front.design.get(offset)->link = design::OffsetLink{source, 2.0};
  }
  // Looks the link up again on each call, so a check after an edit or Escape reads the design as
  // it stands then.
  double distance() { return app.front.design.get(offset)->link->distance; }
  // Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value. The
  // fallback keeps a missing knob from being dereferenced.
  OffsetKnobPlace place() {
    auto p = offset_knob_place(app);
    EXPECT_TRUE(p.has_value());
    return p.value_or(OffsetKnobPlace{});
  }
  View view = canvas_test::view_at(10.0);
  ObjectId source, offset;
};

TEST_F(Knob, StandsNearestTheSourcesTopmostPoint) {
  const OffsetKnobPlace p = place();
  EXPECT_EQ(p.reference, (Pt{0, 0})) << "the first of the topmost points";
  // The knob sits on a corner of the offset's outline, not on the closest spot along an edge: (0,
  // -2) would be 2 mm away, and the corner is 2.83. The distance reported is the link's own 2.0.
  EXPECT_EQ(p.knob, (Pt{-2, -2}));
  EXPECT_EQ(p.distance, 2.0);
}

TEST_F(Knob, OnlyForOneLinkedOffsetUnderSelect) {
  app.front.selection.push_back(source);
  EXPECT_FALSE(offset_knob_place(app)) << "two objects selected";
  // Each condition is put right before the next is broken, so one reason at a time hides the knob.
  app.front.selection = {offset};
  app.tool = Tool::Points;
  EXPECT_FALSE(offset_knob_place(app)) << "the Points tool";
  app.tool = Tool::Select;
  app.front.selection = {source};
  EXPECT_FALSE(offset_knob_place(app)) << "not an offset";
  app.front.selection = {offset};
  app.front.design.get(offset)->link->source = ObjectId{999};
  EXPECT_FALSE(offset_knob_place(app)) << "its source is gone";
}

TEST(OffsetKeys, StepsNeverReachZero) {
  struct Case {
    double from;
    bool increase, shift;
    double want;
  };
  // A step is 0.1 mm, or 1.0 with Shift. Landing on 0 gives 0.1 with the step's sign, so 0.1 goes
  // down to -0.1, while 0.5 - 1.0 = -0.5 simply crosses over. The result is not rounded to tenths:
  // 0.04 + 0.1 stays 0.14.
  const Case cases[] = {
      {0.1, false, false, -0.1}, {-0.1, true, false, 0.1}, {2.0, true, true, 3.0},
      {0.5, false, true, -0.5},  {1.0, false, false, 0.9}, {0.04, true, false, 0.14},
  };
  for (const Case& c : cases) EXPECT_NEAR(offset_after_key(c.from, c.increase, c.shift), c.want, 1e-12) << c.from;
  EXPECT_EQ(offset_after_key(0.1, false, false), -0.1) << "exactly the step's sign, not a rounding residue";
}

TEST(OffsetLabel, SignedWithATrueMinus) {
  EXPECT_EQ(offset_label(2.5, production::Units::Millimetres), "+2.5 mm");
  EXPECT_EQ(offset_label(-0.1, production::Units::Millimetres), "\u22120.1 mm");
  // The distance is held in millimetres whatever unit is shown.
  EXPECT_EQ(offset_label(25.4, production::Units::Inches), "+1.00 in");
}

TEST_F(Knob, KeysAndTheDragChangeTheDistance) {
  KnobInput k;
  k.focused = true;
  k.right = true;
  k.modifiers = modifier::shift;
  clear_marks();
  (void)offset_knob_input(app, place(), k, view);
  EXPECT_EQ(distance(), 3.0) << "Shift+Right adds 1.0 mm";
  EXPECT_EQ(marks(), true);
  k.modifiers = 0;
  (void)offset_knob_input(app, place(), k, view);
  EXPECT_NEAR(distance(), 3.1, 1e-12) << "Right adds 0.1 mm";

  KnobInput drag;
  drag.drag_started = drag.dragged = drag.hovered = true;
  // The nearest edge decides the size and the inside gives the sign, so the distance is -3.0 and
  // the 3.1 from the keys plays no part.
  drag.pointer = view.s({5, 3});  // inside the source, 3 mm from its top edge
  EXPECT_EQ(offset_knob_input(app, place(), drag, view), Cursor::Grabbing);
  EXPECT_EQ(app.canvas_hint, std::string(offset_knob_hint));
  EXPECT_EQ(distance(), -3.0);
  // A later frame of the same drag: its start is not reported again, so the state Escape returns
  // to remains the one from before the first frame. The pointer is now 0.02 mm outside, which
  // would round to 0.
  drag.drag_started = false;
  drag.pointer = view.s({5, -0.02});
  (void)offset_knob_input(app, place(), drag, view);
  EXPECT_EQ(distance(), 0.1) << "onto the outline: 0.1, never 0";
  escape_key(app);
  // Only the drag is undone. The two key steps before it stay, hence 3.1 and not the 2.0 of the
  // fixture.
  EXPECT_NEAR(distance(), 3.1, 1e-12) << "Escape puts the objects back";
  EXPECT_FALSE(app.front.drag.has_value());

  KnobInput hover;
  hover.hovered = true;
  EXPECT_EQ(offset_knob_input(app, place(), hover, view), Cursor::Grab);
  KnobInput stop;
  stop.drag_stopped = true;
  // The drag is placed by hand, so this checks the release alone.
  app.front.drag = Drag{Drag::OffsetKnob{}};
  (void)offset_knob_input(app, place(), stop, view);
  EXPECT_FALSE(app.front.drag.has_value());
}

}  // namespace
}  // namespace canvas
}  // namespace tavelo::app
