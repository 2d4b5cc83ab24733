// Tooltips' delay, eased animation and drag payloads on the headless host.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "zorl/gui/feedback.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/layers.hpp"

namespace zorl::gui {
namespace feedback_test {
namespace {

const WidgetId tipped = WidgetId::named("tipped");
constexpr double frame_step = 1.0 / 60.0;

TEST(Tooltip, ShowsAfterTheDelayAndAsksForARepaintUntilThen) {
  struct Case {
    const char* name;
    double rest;
    bool moving;
    bool only_when_still;
    bool shown;
  };
  const Case cases[] = {
      {"0.29 s", 0.29, false, true, false},
      {"0.30 s", 0.30, false, true, true},
      {"moving", 0.30, true, true, false},
      {"moving allowed", 0.30, true, false, true},
  };
  for (const Case& c : cases) {
    FrameDriver d;
    Style style = Style::dark();
    style.interaction.tooltip_delay = 0.3f;
    style.interaction.show_tooltips_only_when_still = c.only_when_still;
    d.ctx().set_style_of(Theme::Dark, style);
    d.ctx().set_fallback_theme(Theme::Dark);
    d.ctx().set_theme_preference(ThemePreference::Dark);
    bool shown = false;
    const auto ui = [&](Region& root) {
      shown = tooltip(root, root.interact(tipped, {{10, 10}, {110, 40}}, Sense::clicks()), "Stitch length");
    };
    d.move_to({20, 20});
    d.frame(ui);  // hovered from here on
    const FrameResult later = d.frame(ui);
    EXPECT_FALSE(shown) << c.name;
    EXPECT_NEAR(later.output.repaint_after, 0.3 - frame_step, 1e-4) << c.name;  // the rest of the delay
    if (c.moving) d.move_to({30, 21});
    d.wait(c.rest - 2 * frame_step);
    const FrameResult r = d.frame(ui);
    EXPECT_EQ(shown, c.shown) << c.name;
    if (c.shown) {
      EXPECT_TRUE(std::ranges::any_of(r.shapes, [](const ClippedShape& s) { return std::holds_alternative<shape::Text>(s.shape); }))
          << c.name;
    }
  }
}

// Right after one tooltip showed, the next widget's shows at once; once the grace
// has passed, it waits for the whole delay again.
TEST(Tooltip, AnotherWidgetsTipShowsAtOnceWithinTheGrace) {
  struct Case {
    const char* name;
    double away;  // seconds between the last frame of the first tip and reaching the second widget
    bool at_once;
  };
  const Case cases[] = {{"within the grace", 0.1, true}, {"after the grace", 0.5, false}};
  const WidgetId other = WidgetId::named("other");
  for (const Case& c : cases) {
    FrameDriver d;
    bool first = false, second = false;
    const auto ui = [&](Region& root) {
      const Response a = root.interact(tipped, {{10, 10}, {110, 40}}, Sense::clicks());
      first = tooltip_due(root, a);
      if (first) show_tooltip(root, a, [](Region&) {});
      second = tooltip_due(root, root.interact(other, {{10, 100}, {110, 130}}, Sense::clicks()));
    };
    d.move_to({20, 20});
    d.frame(ui);
    d.wait(1.0);
    d.frame(ui);
    ASSERT_TRUE(first) << c.name;
    d.move_to({400, 400});
    d.wait(c.away - frame_step);
    d.frame(ui);
    d.move_to({20, 110});
    d.frame(ui);
    EXPECT_EQ(second, c.at_once) << c.name;
  }
}

// A tip lies inside the window wherever its widget stands: beside the pointer, flipped
// to the pointer's other side at the right and bottom edges (the screen is 800 by 600).
TEST(Tooltip, StaysInsideTheWindowFlippingToThePointersOtherSide) {
  struct Case {
    const char* name;
    Rect widget;
    Vec2 pointer;
    bool left_of_pointer;
    bool above_pointer;
  };
  const Case cases[] = {
      {"in the open", {{100, 100}, {200, 130}}, {150, 115}, false, false},
      {"at the right edge", {{700, 100}, {800, 130}}, {790, 115}, true, false},
      {"at the bottom edge", {{100, 570}, {200, 600}}, {150, 590}, false, true},
      {"in the bottom right corner", {{700, 570}, {800, 600}}, {790, 590}, true, true},
  };
  const std::string text = "Distance between needle holes along a side. Smaller spacing adds stitches.";
  for (const Case& c : cases) {
    FrameDriver d(HeadlessOptions{.screen_size = {800, 600}});
    const auto ui = [&](Region& root) { (void)tooltip(root, root.interact(tipped, c.widget, Sense::clicks()), text); };
    d.move_to(c.pointer);
    d.frame(ui);
    d.wait(1.0);
    d.frames(3, ui);
    const auto shown = area_last_rect(d.ctx(), tipped.with("zorl_tooltip"));
    ASSERT_TRUE(shown.has_value()) << c.name;
    const Rect screen = d.ctx().screen_rect();
    EXPECT_GT(shown->width(), 100.0f) << c.name;
    EXPECT_GE(shown->min.x, screen.min.x) << c.name;
    EXPECT_GE(shown->min.y, screen.min.y) << c.name;
    EXPECT_LE(shown->max.x, screen.max.x) << c.name;
    EXPECT_LE(shown->max.y, screen.max.y) << c.name;
    EXPECT_EQ(shown->max.x <= c.pointer.x, c.left_of_pointer) << c.name;
    EXPECT_EQ(shown->max.y <= c.pointer.y, c.above_pointer) << c.name;
  }
}

// A press on the widget puts its tip away, so what the press opens is not covered, and
// the tip comes back only after the pointer has left and rested on it again.
TEST(Tooltip, APressPutsTheTipAwayUntilThePointerLeaves) {
  FrameDriver d;
  bool shown = false;
  const auto ui = [&](Region& root) {
    shown = tooltip(root, root.interact(tipped, {{10, 10}, {110, 40}}, Sense::clicks()), "Menu");
  };
  d.move_to({20, 20});
  d.frame(ui);
  d.wait(1.0);
  d.frame(ui);
  ASSERT_TRUE(shown);
  d.press();
  d.frame(ui);
  EXPECT_FALSE(shown);
  d.release();
  d.frame(ui);
  d.wait(1.0);
  d.frames(2, ui);
  EXPECT_FALSE(shown) << "still on the widget after the click";
  d.move_to({400, 400});
  d.frame(ui);
  d.move_to({20, 20});
  d.frame(ui);
  d.wait(1.0);
  d.frame(ui);
  EXPECT_TRUE(shown) << "rested on it again";
}

TEST(PlaceBeside, KeepsAnAreaInsideTheScreen) {
  const Rect screen{{0, 0}, {800, 600}};
  struct Case {
    Rect anchor;
    Vec2 size;
    Vec2 want;
  };
  const Case cases[] = {
      {{{100, 100}, {100, 100}}, {200, 50}, {116, 116}},  // below and right of a point
      {{{700, 100}, {700, 100}}, {200, 50}, {484, 116}},  // flipped left at the right edge
      {{{100, 580}, {100, 580}}, {200, 50}, {116, 514}},  // flipped up at the bottom edge
      {{{50, 100}, {60, 100}}, {780, 50}, {20, 116}},     // room on neither side: moved in
      {{{50, 100}, {60, 100}}, {900, 50}, {0, 116}},      // wider than the screen: from its left
  };
  for (const Case& c : cases) {
    const Vec2 got = place_beside(c.anchor, c.size, screen, {16, 16});
    EXPECT_FLOAT_EQ(got.x, c.want.x) << c.anchor.min.x << "," << c.anchor.min.y;
    EXPECT_FLOAT_EQ(got.y, c.want.y) << c.anchor.min.x << "," << c.anchor.min.y;
  }
}

TEST(Animation, EasesOutCubicallyAndRepaintsUntilDone) {
  for (const auto& [t, want] : std::vector<std::pair<float, float>>{{0, 0}, {0.5f, 0.875f}, {1, 1}, {2, 1}, {-1, 0}}) {
    EXPECT_FLOAT_EQ(ease_out_cubic(t), want) << t;
  }
  FrameDriver d;
  const WidgetId id = WidgetId::named("fade");
  float value = -1;
  bool on = false;
  const auto ui = [&](Region& root) { value = animate_value(root.ctx(), id, on ? 10.0f : 0.0f, 0.5f); };
  d.frame(ui);
  EXPECT_EQ(value, 0.0f);
  on = true;
  d.frame(ui);  // the target changes here
  EXPECT_EQ(value, 0.0f);
  d.wait(0.25 - frame_step);
  const FrameResult half = d.frame(ui);
  EXPECT_NEAR(value, 8.75f, 1e-3);
  EXPECT_EQ(half.output.repaint_after, 0.0);
  d.wait(0.3);
  d.frame(ui);
  EXPECT_EQ(value, 10.0f);
  EXPECT_EQ(d.frame(ui).output.repaint_after, std::numeric_limits<double>::infinity());
  // A flag starts where it says.
  float flag = -1;
  d.frame([&](Region& root) { flag = animate_bool(root.ctx(), WidgetId::named("flag"), true); });
  EXPECT_EQ(flag, 1.0f);
}

struct Thread {
  int number = 0;
};

TEST(DragPayload, IsTypedTakenOnReleaseAndClearedWithNoButtonDown) {
  FrameDriver d;
  std::shared_ptr<const Thread> seen;
  std::shared_ptr<const int> other;
  std::shared_ptr<const Thread> taken;
  bool dragging = false;
  bool set = false;
  const auto ui = [&](Region& root) {
    Context& ctx = root.ctx();
    if (set) ctx.set_drag_payload(Thread{7});
    set = false;
    seen = ctx.drag_payload<Thread>();
    other = ctx.drag_payload<int>();
    taken = ctx.take_drag_payload<Thread>();
    dragging = ctx.dragging_anything();
  };
  d.move_to({10, 10});
  d.press();
  set = true;
  d.frame(ui);
  d.frame(ui);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->number, 7);
  EXPECT_EQ(other, nullptr);  // another type finds none
  EXPECT_EQ(taken, nullptr);  // not released yet
  EXPECT_TRUE(dragging);
  d.release();
  d.frame(ui);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->number, 7);
  d.frame(ui);
  EXPECT_EQ(seen, nullptr);
  EXPECT_FALSE(dragging);
  // Set with no button down, it is gone after the frame.
  set = true;
  d.frame(ui);
  d.frame(ui);
  EXPECT_EQ(seen, nullptr);
}

}  // namespace
}  // namespace feedback_test
}  // namespace zorl::gui
