// The frame's rules over plain values: toast lives, the player's advance, rounding to a
// tenth of a millimetre and the side panels' widths.
#include "app/shell/rules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tavelo::app::shell {
namespace {

TEST(ToastLife, ActionThenErrorThenPlain) {
  struct Case {
    bool action, error;
    double life;
  };
  for (const Case c : {Case{true, false, 9.0}, Case{true, true, 9.0}, Case{false, true, 6.0}, Case{false, false, 3.6}}) {
    SCOPED_TRACE(testing::Message() << c.action << c.error);
    EXPECT_EQ(toast_life(c.action, c.error), c.life);
    EXPECT_TRUE(toast_alive(2.0, 2.0 + c.life - 0.01, c.action, c.error));
    EXPECT_FALSE(toast_alive(0.0, c.life, c.action, c.error));  // gone at exactly its life
  }
}

// The window sleeps while toasts are shown and wakes when the first of them goes, so that
// frame takes it away; a toast overdue wakes it at once.
TEST(ToastLife, TheWindowWakesWhenTheFirstToastGoes) {
  struct Case {
    const char* what;
    std::vector<ToastTimes> toasts;
    double now, wake;
  };
  const double none = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"no toasts", {}, 5.0, none},
      {"one plain", {{1.0, false, false}}, 2.0, 2.6},
      {"the error goes first", {{0.0, true, false}, {1.0, false, true}}, 1.0, 6.0},
      {"a newer plain one goes before an older action", {{0.0, true, false}, {4.0, false, false}}, 4.0, 3.6},
      {"overdue", {{0.0, false, false}}, 10.0, 0.0},
      {"due now", {{0.0, false, false}}, 3.6, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double wake = toast_wake_after(c.toasts, c.now);
    if (std::isinf(c.wake)) {
      EXPECT_TRUE(std::isinf(wake));
    } else {
      EXPECT_NEAR(wake, c.wake, 2e-3);
      // At the wake the first toast is gone, a moment before it still showed.
      bool any_gone = false, all_alive_before = true;
      for (const ToastTimes& t : c.toasts) {
        any_gone |= !toast_alive(t.shown, c.now + wake, t.has_action, t.error);
        if (c.wake > 0) all_alive_before &= toast_alive(t.shown, c.now + c.wake - 1e-6, t.has_action, t.error);
      }
      EXPECT_TRUE(any_gone);
      EXPECT_TRUE(all_alive_before);
    }
  }
}

TEST(Player, TwentyFiveStitchesASecondAtSixtyFrames) {
  const float dt = 1.0f / 60.0f;
  PlayerStep s = advance_player(dt, 25, 0, 0, 100);
  EXPECT_EQ(s.position, 0u);
  EXPECT_NEAR(s.carry, 0.4167f, 1e-4f);
  s = advance_player(dt, 25, s.carry, s.position, 100);
  EXPECT_EQ(s.position, 0u);
  EXPECT_NEAR(s.carry, 0.8333f, 1e-4f);
  s = advance_player(dt, 25, s.carry, s.position, 100);
  EXPECT_EQ(s.position, 1u);
  EXPECT_NEAR(s.carry, 0.25f, 1e-4f);
  EXPECT_FALSE(s.finished);
}

TEST(Player, StopsOnTheLastStitchAndCapsAStalledFrame) {
  PlayerStep s = advance_player(1.0f / 60.0f, 600, 0, 98, 100);
  EXPECT_EQ(s.position, 100u);  // ten stitches asked, two left
  EXPECT_TRUE(s.finished);
  s = advance_player(5.0f, 100, 0, 0, 1000);  // five seconds behind count as a tenth
  EXPECT_EQ(s.position, 10u);
  s = advance_player(0.02f, -50, 0, 4, 10);  // backwards moves nothing
  EXPECT_EQ(s.position, 4u);
  s = advance_player(0.02f, std::numeric_limits<float>::quiet_NaN(), 0, 4, 10);
  EXPECT_EQ(s.position, 4u);
  EXPECT_EQ(s.carry, 0.0f);
  s = advance_player(0.02f, 50, 0, 12, 10);  // a plan that shrank under the player
  EXPECT_EQ(s.position, 10u);
  EXPECT_TRUE(s.finished);
}

TEST(RoundTenth, HalvesAwayFromZero) {
  EXPECT_DOUBLE_EQ(round_tenth(1.26), 1.3);
  EXPECT_DOUBLE_EQ(round_tenth(-0.04), 0.0);
  EXPECT_DOUBLE_EQ(round_tenth(0.25), 0.3);
  EXPECT_DOUBLE_EQ(round_tenth(-0.25), -0.3);
}

TEST(PanelWidths, ClampedDefaultsAndTheirRoom) {
  struct Case {
    float content, order_default, order_max, props_default, props_max;
  };
  for (const Case c : {Case{1000, 200, 300, 260, 360}, Case{1440, 273.6f, 432, 360, 518.4f},
                       Case{2400, 300, 720, 380, 864}, Case{600, 200, 220, 260, 280}}) {
    SCOPED_TRACE(c.content);
    EXPECT_FLOAT_EQ(order_widths(c.content).default_width, c.order_default);
    EXPECT_FLOAT_EQ(order_widths(c.content).max_width, c.order_max);
    EXPECT_EQ(order_widths(c.content).min_width, 200);
    EXPECT_FLOAT_EQ(props_widths(c.content).default_width, c.props_default);
    EXPECT_FLOAT_EQ(props_widths(c.content).max_width, c.props_max);
    EXPECT_EQ(props_widths(c.content).min_width, 260);
  }
}

}  // namespace
}  // namespace tavelo::app::shell
