// The canvas widget over the real toolkit on the headless host: Enter and Space taken
// from a focused canvas before it is placed, the arrows kept, its accessibility node,
// and its response read into the canvas's input record.
#include "app/shell/canvas_host.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/region.hpp"

namespace tavelo::app::shell {
namespace {

namespace gui = zorl::gui;

struct Seen {
  WidgetId id = 0;
  cv::CanvasInput input;
  bool enter_left = false;    // a pressed Enter was still in the frame's events after the canvas
  bool release_left = false;  // the release of Enter was
};

// One frame of the surface: optionally the key filter, then the widget, focus and node.
Seen canvas_frame(gui::FrameDriver& d, bool filter, bool focus, gui::Key key = gui::Key::Enter) {
  Seen seen;
  (void)d.frame([&](gui::Region& r) {
    CanvasSurface s(r, r.max_rect(), 0.0);
    if (filter) s.drop_enter_and_space();
    for (const auto& e : r.ctx().events()) {
      if (const auto* k = std::get_if<gui::event::Key>(&e); k && k->key == key) {
        (k->pressed ? seen.enter_left : seen.release_left) = true;
      }
    }
    const cv::Allocation a = s.allocate();
    seen.id = a.id;
    seen.input = a.input;
    if (focus) s.take_focus(a.id);
    if (s.focused() == a.id) s.lock_arrows(a.id);
    s.describe(a.id, "Design canvas", true, std::string("Point 1 of 2, corner"));
  });
  return seen;
}

TEST(CanvasHost, FocusedCanvasLosesEnterAndSpacePressesOnly) {
  struct Case {
    gui::Key key;
    bool filter;
    bool enter_left;
  };
  for (const Case c : {Case{gui::Key::Enter, true, false}, Case{gui::Key::Enter, false, true},
                       Case{gui::Key::Space, true, false}, Case{gui::Key::A, true, true}}) {
    gui::FrameDriver d;
    d.ctx().set_accessibility(true);
    canvas_frame(d, false, true);  // the canvas takes the keyboard
    canvas_frame(d, false, false);
    d.key(c.key, true).key(c.key, false);
    const Seen seen = canvas_frame(d, c.filter, false, c.key);
    const Seen after = canvas_frame(d, c.filter, false, c.key);
    EXPECT_EQ(seen.enter_left, c.enter_left) << gui::key_name(c.key) << c.filter;
    EXPECT_TRUE(seen.release_left || after.release_left) << gui::key_name(c.key) << c.filter;
    // Taken before the widget was placed, Enter does not click it.
    if (c.filter) {
      EXPECT_FALSE(seen.input.primary().clicked);
    }
  }
}

TEST(CanvasHost, KeepsTheArrowsAndPublishesItsNode) {
  gui::FrameDriver d;
  d.ctx().set_accessibility(true);
  canvas_frame(d, false, true);
  const Seen seen = canvas_frame(d, false, false);
  EXPECT_EQ(d.ctx().focus_lock_filter(), (gui::FocusLockFilter{false, true, true, false}));
  const gui::AccessTree& tree = d.ctx().last_access_tree();
  const gui::AccessNode* node = tree.find(gui::WidgetId::from_value(seen.id));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->role, gui::Role::Canvas);
  EXPECT_EQ(node->label, "Design canvas");
  EXPECT_EQ(node->value, "Point 1 of 2, corner");
  EXPECT_TRUE(seen.input.focused);
}

TEST(CanvasHost, ReadsClicksAndDragsIntoTheInputRecord) {
  gui::FrameDriver d;
  canvas_frame(d, false, false);
  d.move_to({100, 100});
  canvas_frame(d, false, false);
  d.press();
  const Seen pressed = canvas_frame(d, false, false);
  EXPECT_TRUE(pressed.input.hovered);
  EXPECT_TRUE(pressed.input.primary().pressed);
  EXPECT_TRUE(pressed.input.primary().down);
  ASSERT_TRUE(pressed.input.press_origin);
  EXPECT_EQ(pressed.input.press_origin->x, 100.0f);
  d.move_to({140, 100});
  const Seen dragged = canvas_frame(d, false, false);
  EXPECT_TRUE(dragged.input.primary().dragged);
  d.release();
  const Seen released = canvas_frame(d, false, false);
  EXPECT_TRUE(released.input.primary().drag_stopped);
  EXPECT_FALSE(released.input.primary().clicked);
  // A press and release in place is a click.
  d.press();
  canvas_frame(d, false, false);
  d.release();
  const Seen click = canvas_frame(d, false, false);
  EXPECT_TRUE(click.input.primary().clicked);
}

// The tools read a double click from the release that completes it, the frame that also
// brings its click: the points tool inserts or switches a point there, and drawing ends
// the line without starting another at the same place. A third click in a row is a
// plain click again.
TEST(CanvasHost, ADoubleClickComesWithTheReleaseThatCompletesIt) {
  gui::FrameDriver d;
  canvas_frame(d, false, false);
  d.move_to({100, 100});
  canvas_frame(d, false, false);
  struct Frame {
    bool press;
    bool clicked;
    bool double_clicked;
  };
  const Frame frames[] = {
      {true, false, false}, {false, true, false},  // the first click
      {true, false, false}, {false, true, true},   // the second completes the double click
      {true, false, false}, {false, true, false},  // a third is a click
  };
  int i = 0;
  for (const Frame& f : frames) {
    f.press ? d.press() : d.release();
    const cv::ButtonFacts b = canvas_frame(d, false, false).input.primary();
    EXPECT_EQ(b.clicked, f.clicked) << i;
    EXPECT_EQ(b.double_clicked, f.double_clicked) << i;
    ++i;
  }
}

}  // namespace
}  // namespace tavelo::app::shell
