/*
 * Runs the knob helpers inside frames of a gui::FrameDriver and checks what they publish or
 * return. Input queued on the driver belongs to the frame run after it, so expectations follow the
 * frame call. The table cases each get a fresh driver, so no focus or key carries over from one to
 * the next.
 */
#include "zorl/canvas_gui/guide_knob.hpp"

#include <gtest/gtest.h>

#include <string>

#include "zorl/gui/access.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/region.hpp"

namespace {

namespace cg = zorl::canvas_gui;
namespace gui = zorl::gui;

// Shared by the widget, the focus request and the tree lookup, which find each other through this
// identity.
const gui::WidgetId knob = gui::WidgetId::named("guide-knob-0");

TEST(GuideKnob, IsDescribedAsASliderAlongItsRuler) {
  struct Case {
    bool runs_down;
    gui::Orientation orientation;
  };
  for (const Case c : {Case{true, gui::Orientation::Horizontal}, Case{false, gui::Orientation::Vertical}}) {
    gui::FrameDriver d;
    (void)d.frame([&](gui::Region& r) {
      (void)r.interact(knob, {{10, 0}, {20, 18}}, gui::Sense::click_and_drag());
      cg::describe_guide_knob(r.ctx(), knob, {{10, 0}, {20, 18}}, 12.5, "12.5 mm right of the centre line", c.runs_down);
    });
    const gui::AccessNode* node = d.ctx().last_access_tree().find(knob);
    // Stops the test here, since the lines below dereference the node.
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role, gui::Role::Slider);
    EXPECT_EQ(node->label, "12.5 mm right of the centre line");
    // 12.5 has an exact binary form and is passed through unchanged, so plain equality holds.
    EXPECT_EQ(node->numeric_value, 12.5);
    EXPECT_EQ(node->value, "12.5 mm");
    EXPECT_EQ(node->orientation, c.orientation);
    EXPECT_FALSE(node->disabled);
  }
}

// Each case takes five frames: two to settle the focus, one with the press, one without it and one
// after the focus is gone.
TEST(GuideKnob, ReadsThisFramesKeysOnlyWithTheFocus) {
  struct Case {
    std::string why;
    bool runs_down;
    gui::Key key;
    gui::Modifiers mods;
    cg::GuideKeys want;
  };
  gui::Modifiers shift;
  shift.shift = true;
  // The last braces follow the field order of GuideKeys: decrease, increase, shift, remove, enter.
  const Case cases[] = {
      {"Left nudges a guide that runs down", true, gui::Key::Left, {}, {true, false, false, false, false}},
      {"Right nudges it the other way", true, gui::Key::Right, {}, {false, true, false, false, false}},
      {"Up means nothing to it", true, gui::Key::Up, {}, {}},
      {"Up nudges a guide that runs across", false, gui::Key::Up, {}, {true, false, false, false, false}},
      {"Down the other way", false, gui::Key::Down, {}, {false, true, false, false, false}},
      {"with Shift held", false, gui::Key::Down, shift, {false, true, true, false, false}},
      {"Delete removes", true, gui::Key::Delete, {}, {false, false, false, true, false}},
      {"Backspace removes", false, gui::Key::Backspace, {}, {false, false, false, true, false}},
      {"Enter", true, gui::Key::Enter, {}, {false, false, false, false, true}},
  };
  for (const Case& c : cases) {
    gui::FrameDriver d;
    cg::GuideKeys got;
    bool focus = true;
    const auto ui = [&](gui::Region& r) {
      // A knob is dragged, not clicked: a clicked widget takes Enter as its click.
      (void)r.interact(knob, {{10, 0}, {20, 18}}, gui::Sense::drags());
      if (focus) r.ctx().request_focus(knob);
      got = cg::guide_keys(r.ctx(), knob, c.runs_down);
    };
    (void)d.frame(ui);
    (void)d.frame(ui);
    d.key(c.key, true, c.mods);
    (void)d.frame(ui);
    EXPECT_EQ(got, c.want) << c.why;
    // The next frame has no new press.
    (void)d.frame(ui);
    // Shift is expected to stay set, because the modifiers outlast the press that brought them.
    EXPECT_EQ(got, (cg::GuideKeys{false, false, c.mods.shift, false, false})) << c.why;
    // Without the focus nothing counts.
    focus = false;
    // The flag above only stops new requests; the focus already held has to be dropped as well.
    d.ctx().clear_focus();
    // Released first so that the frame holds a fresh press, and the empty result is due to the
    // missing focus.
    d.key(c.key, false, {}).key(c.key, true, c.mods);
    (void)d.frame(ui);
    // Even Shift is clear, as guide_keys returns before it reads the modifiers.
    EXPECT_EQ(got, cg::GuideKeys{}) << c.why;
  }
}

// The pointer stays in place throughout: the button's state alone decides, with no movement or
// widget involved.
TEST(GuideKnob, ADragGoesOnWhileThePrimaryButtonIsDown) {
  gui::FrameDriver d;
  bool held = false;
  const auto ui = [&](gui::Region& r) { held = cg::guide_drag_held(r.ctx()); };
  d.move_to({5, 5});
  (void)d.frame(ui);
  EXPECT_FALSE(held);
  d.press();
  (void)d.frame(ui);
  EXPECT_TRUE(held);
  d.release();
  (void)d.frame(ui);
  EXPECT_FALSE(held);
}

}  // namespace
