// The canvas's knobs on the real toolkit (headless): Tab reaches the offset knob, its
// arrows change the distance and never move the focus; a direction grip's Shift+Left
// turns the fill by 15°; both publish their names and values to the accessibility tree.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "app/canvas/frame.hpp"
#include "app/shell/canvas_host.hpp"
#include "app/state/canvas/points_rules.hpp"
#include "app/state/state_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/region.hpp"

namespace tavelo::app::shell {
namespace {

namespace gui = zorl::gui;

struct Knobs : ::testing::Test, state_test::StateTest {
  Knobs() {
    app.front.design.objects.clear();
    app.front.fit_view = false;
    d.ctx().set_accessibility(true);
  }
  void frame() {
    (void)d.frame([&](gui::Region& r) {
      CanvasSurface s(r, r.max_rect(), now += 1.0 / 60.0, &app);
      cv::frame(app, s);
    });
  }
  // Tab until `id` holds the keyboard; false when it never does.
  bool tab_to(gui::WidgetId id) {
    for (int i = 0; i < 8; ++i) {
      if (d.ctx().focused_id() == id) return true;
      // One key transition a frame: the press, then the release.
      d.key(gui::Key::Tab, true);
      frame();
      d.key(gui::Key::Tab, false);
      frame();
    }
    return d.ctx().focused_id() == id;
  }
  void key(gui::Key k, gui::Modifiers m = {}) {
    d.key(k, true, m);
    frame();
    d.key(k, false, m);
    frame();
  }
  gui::FrameDriver d;
  double now = 0.0;
};

TEST_F(Knobs, TabReachesTheOffsetKnobAndItsArrowsChangeTheDistance) {
  const ObjectId source = add(state_test::square(0, 0, 10));
  const ObjectId offset = select_new(state_test::square(-2, -2, 14));
  app.front.design.get(offset)->link = design::OffsetLink{source, 2.0};
  frame();
  const gui::WidgetId knob = gui::WidgetId::named("offset knob").with(0);
  ASSERT_TRUE(tab_to(knob));
  key(gui::Key::Right);
  EXPECT_NEAR(app.front.design.get(offset)->link->distance, 2.1, 1e-12);
  EXPECT_EQ(d.ctx().focused_id(), knob) << "Right never moves the focus";
  key(gui::Key::Down);
  key(gui::Key::Left);
  EXPECT_NEAR(app.front.design.get(offset)->link->distance, 1.9, 1e-12);
  EXPECT_EQ(d.ctx().focused_id(), knob);
  frame();
  const gui::AccessNode* node = d.ctx().last_access_tree().find(knob);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->label, "Offset distance");
  EXPECT_EQ(node->value, "+1.9 mm");
}

TEST_F(Knobs, AGripsShiftLeftTurns15Degrees) {
  const ObjectId fill = select_new(state_test::square(0, 0, 10));
  app.front.design.get(fill)->params.angle = 30;
  frame();
  const gui::WidgetId tip = gui::WidgetId::named("stitch-direction").with(1);
  ASSERT_TRUE(tab_to(tip));
  key(gui::Key::Left, gui::Modifiers{.shift = true});
  EXPECT_EQ(app.front.design.get(fill)->params.angle, 15.0);
  EXPECT_EQ(d.ctx().focused_id(), tip);
  frame();
  const gui::AccessNode* node = d.ctx().last_access_tree().find(tip);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->label, cv::direction_tip_label);
  EXPECT_EQ(node->value, "15\u00b0");
  const gui::AccessNode* tail = d.ctx().last_access_tree().find(gui::WidgetId::named("stitch-direction").with(-1));
  ASSERT_NE(tail, nullptr);
  EXPECT_EQ(tail->label, cv::direction_tail_label);
}

}  // namespace
}  // namespace tavelo::app::shell
