/*
 * Checks the toast stack from its small parts up to whole frames. The countdown fraction, its arc
 * and the footer bookkeeping are tested as plain calls; the rest goes through a helper that runs
 * frames on one driver, noting footers before it shows the toasts. Placement depends on state kept
 * between frames, namely the card's size and the footers of the previous frame, so most tests run
 * several frames before they measure. Rectangles and clicks are then read from the returned
 * records or from the names published in the last frame.
 */
#include "zorl/ui/toasts.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/ui/registry.hpp"

// The cases name only the fields they change.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace zorl::ui::toast {
namespace {

using gui::Rect;
using test_support::published_rect;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

TEST(CountdownLeft, FractionLeftClampedAndOneWhenNotFinite) {
  struct Case {
    double shown_at, now, duration;
    float want;
  };
  // The fraction is 1 - (now - shown_at) / duration, so 10, 13, 6 gives 1 - 3/6 = 0.5. The check
  // for a finite value has to come before the clamp: with duration 0 the quotient is infinite, and
  // clamping alone would give 0 where 1 is wanted.
  const Case cases[] = {
      {10, 13, 6, 0.5f},  // halfway
      {10, 20, 6, 0.0f},  // long expired: clamped
      {10, 11, 0, 1.0f},  // an infinite quotient
      {10, 10, 0, 1.0f},  // zero over zero
      {10, 7, 6, 1.0f},   // a clock that went back: clamped
      {0, std::numeric_limits<double>::infinity(), 6, 1.0f},
      {0, 3.6, 3.6, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(countdown_left(c.shown_at, c.now, c.duration), c.want) << c.shown_at << " " << c.now << " " << c.duration;
  }
  // Double arithmetic: a value a float quotient would round differently.
  EXPECT_FLOAT_EQ(countdown_left(1e9, 1e9 + 1.5, 9), static_cast<float>(1.0 - 1.5 / 9.0));
}

// Rolling to the same frame changes nothing, so it can be repeated within a frame. Rolling to the
// next one moves now into before and empties now. Other distances, backwards included, drop both
// lists, because their rectangles no longer describe the previous frame.
TEST(Footers, RollKeepsOneFrameStepAndForgetsLongerGaps) {
  const Rect a{{0, 0}, {10, 10}}, b{{0, 20}, {10, 30}};
  struct Case {
    const char* what;
    std::uint64_t to;
    std::vector<Rect> now, before;
  };
  const Case cases[] = {
      {"same frame", 5, {a}, {b}},
      {"next frame", 6, {}, {a}},
      {"a gap", 7, {}, {}},
      {"back in time", 4, {}, {}},
  };
  for (const Case& c : cases) {
    Footers f{{a}, {b}, 5};
    f.roll(c.to);
    EXPECT_EQ(f.now, c.now) << c.what;
    EXPECT_EQ(f.before, c.before) << c.what;
    EXPECT_EQ(f.frame, c.to) << c.what;
  }
  // The largest frame number plus one wraps to 0 in unsigned arithmetic, so a roll that tests for
  // frame + 1 without care would take this for the next frame and keep the footer.
  Footers last{{a}, {}, std::numeric_limits<std::uint64_t>::max()};
  last.roll(0);  // no wrap-around counts as one step
  EXPECT_TRUE(last.before.empty());
}

TEST(Footers, OffFootersTakesTheHighestTouchingTopAndSkipsNan) {
  // With the margin of 7 the toast reaches down to 257 and right to 307. A footer top at exactly
  // 257 counts as touching and 258 does not; a footer starting at x = 308 is clear. Of several
  // touching footers the smallest y wins, as that is the highest top.
  const Rect toast{{100, 200}, {300, 250}};
  struct Case {
    const char* what;
    std::vector<Rect> footers;
    std::optional<float> want;
  };
  const Case cases[] = {
      {"none", {}, std::nullopt},
      {"far below", {{{0, 258}, {400, 300}}}, std::nullopt},
      {"edge within the margin", {{{0, 257}, {400, 300}}}, 257.0f},
      {"half a point below", {{{0, 250.5f}, {400, 300}}}, 250.5f},
      {"beside", {{{308, 200}, {400, 300}}}, std::nullopt},
      {"two overlapping", {{{0, 240}, {400, 300}}, {{0, 230}, {400, 260}}}, 230.0f},
      {"nan top skipped", {{{0, nan}, {400, 300}}, {{0, 245}, {400, 300}}}, 245.0f},
      {"only nan", {{{0, nan}, {400, 300}}}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(off_footers(toast, c.footers, 7), c.want) << c.what;
}

// A full turn has 48 segments and a path has one point more than segments, so a half gives 25
// points. y grows downwards, which puts twelve o'clock at 50 - 10 = 40.
TEST(CountdownArc, RunsClockwiseFromTwelveOverTheFractionLeft) {
  const gui::Vec2 c{50, 50};
  const auto half = countdown_arc(c, 10, 0.5f);
  ASSERT_EQ(half.size(), 25u);  // 24 segments
  EXPECT_NEAR(half.front().x, 50, 1e-4);
  EXPECT_NEAR(half.front().y, 40, 1e-4);  // twelve o'clock
  EXPECT_NEAR(half[12].x, 60, 1e-4);      // three o'clock on the way
  EXPECT_NEAR(half.back().y, 60, 1e-4);   // six o'clock
  // Fractions above 1 are limited to a full turn, and a tiny positive fraction still gets one
  // segment, that is two points. Missing, zero and NaN fractions, like a negative radius, give no
  // points at all.
  EXPECT_EQ(countdown_arc(c, 10, 2.0f).size(), 49u);
  EXPECT_EQ(countdown_arc(c, 10, 0.001f).size(), 2u);
  for (const std::optional<float> none : {std::optional<float>{}, std::optional<float>{0.0f}, std::optional<float>{nan}}) {
    EXPECT_TRUE(countdown_arc(c, 10, none).empty());
  }
  EXPECT_TRUE(countdown_arc(c, -1, 0.5f).empty());
}

// Runs toasts through successive frames of one driver, whose memory carries card sizes and footers
// from frame to frame. Use a fresh instance for each independent case, or the earlier state
// affects placement.
struct ToastFrames {
  gui::FrameDriver driver;
  Rect area{{0, 0}, {800, 600}};
  bool centred = true;
  // Noted again on every frame until the test clears it, which stands for a footer that is no
  // longer drawn.
  std::vector<Rect> footers_first;

  std::vector<ToastShown> frame(std::span<const Toast> toasts) {
    std::vector<ToastShown> out;
    last = driver.frame([&](gui::Region& root) {
      // Cleared inside each frame, so published_rect afterwards sees the latest frame's names and
      // none from an earlier frame or test.
      registry::clear_handles();
      // Footers go in before the toasts are placed; noted afterwards, they could not affect
      // placement until the following frame.
      for (const Rect& f : footers_first) note_footer(root.ctx(), f);
      out = show_toasts(root.ctx(), area, centred, toasts);
    });
    return out;
  }
  // Returns the records of the last frame alone; the earlier ones let the sizes settle.
  std::vector<ToastShown> frames(std::span<const Toast> toasts, int n) {
    std::vector<ToastShown> out;
    for (int i = 0; i < n; ++i) out = frame(toasts);
    return out;
  }
  gui::FrameResult last;
};

TEST(ShowToasts, StackUpwardsFromTheAreaBottomLastLowest) {
  ToastFrames f;
  const std::vector<Toast> toasts{{.key = "message-0", .text = "Saved"},
                                  {.key = "message-1", .text = "Exported", .kind = ToastKind::Error},
                                  {.key = "message-2", .text = "Working", .kind = ToastKind::Busy}};
  // Three frames, because a new card is not at its final place in the first one.
  const auto shown = f.frames(toasts, 3);
  ASSERT_EQ(shown.size(), 3u);
  // Each gap is 7 points, at the area's bottom and between cards, so the lowest card ends at 593.
  // The last toast in the list is the lowest.
  EXPECT_FLOAT_EQ(shown[2].rect.max.y, 600 - 7);
  EXPECT_FLOAT_EQ(shown[1].rect.max.y, shown[2].rect.min.y - 7);
  EXPECT_FLOAT_EQ(shown[0].rect.max.y, shown[1].rect.min.y - 7);
  for (const ToastShown& s : shown) {
    EXPECT_NEAR((s.rect.min.x + s.rect.max.x) / 2, 400, 0.5);
    EXPECT_NEAR(s.rect.width(), 440, 0.5);
  }
  EXPECT_EQ(published_rect("toast:message-1"), shown[1].rect);
}

TEST(ShowToasts, WidthFollowsTheAreaAndRightAlignment) {
  struct Case {
    float area_width;
    bool centred;
    float width;
  };
  // A narrow area leaves 7 points on each side: 300 - 14 = 286. Wide areas stop at 360 when
  // right-aligned, against 440 when centred in the test above. The last row shows the lower limit:
  // 100 - 14 would be 86, yet the card is 112 wide, more than the area itself.
  const Case cases[] = {{300, true, 286}, {300, false, 286}, {1000, false, 360}, {100, true, 112}};
  for (const Case& c : cases) {
    ToastFrames f;
    f.area = {{50, 0}, {50 + c.area_width, 500}};
    f.centred = c.centred;
    const std::vector<Toast> one{{.key = "w", .text = "Hello"}};
    const auto shown = f.frames(one, 3);
    EXPECT_NEAR(shown[0].rect.width(), c.width, 0.5) << c.area_width << c.centred;
    if (!c.centred) {
      EXPECT_NEAR(shown[0].rect.max.x, 50 + c.area_width - 7, 0.5);
    }
  }
}

TEST(ShowToasts, LiftsClearOfFootersOfThisFrameAndTheOneBefore) {
  ToastFrames f;
  // A footer as wide as the area, half a point below the toast's bottom, and a second,
  // higher one overlapping it.
  f.footers_first = {{{0, 593.5f}, {800, 640}}, {{0, 560}, {800, 600}}};
  // Unlifted, the toast would end at 593, within 7 points of the first footer's top at 593.5. The
  // higher footer decides the result: 560 - 7 = 553.
  const std::vector<Toast> one{{.key = "lift", .text = "Over the dialog"}};
  auto shown = f.frames(one, 3);
  EXPECT_FLOAT_EQ(shown[0].rect.max.y, 560 - 7);
  // A footer that stops being drawn is still avoided for one more frame.
  f.footers_first.clear();
  shown = f.frame(one);
  EXPECT_FLOAT_EQ(shown[0].rect.max.y, 560 - 7);
  shown = f.frame(one);
  EXPECT_FLOAT_EQ(shown[0].rect.max.y, 600 - 7);
}

TEST(ShowToasts, LiftedAboveOneFooterAndTouchingASecondIsLiftedAgain) {
  ToastFrames f;
  // Clearing the first footer alone would put the bottom at 573, still inside the second footer's
  // 520 to 575, so the card must end at 513.
  f.footers_first = {{{0, 580}, {800, 640}}, {{300, 520}, {500, 575}}};
  const std::vector<Toast> one{{.key = "two", .text = "Twice"}};
  const auto shown = f.frames(one, 3);
  EXPECT_FLOAT_EQ(shown[0].rect.max.y, 520 - 7);
}

TEST(ShowToasts, ANewToastIsCheckedAs56HighThenByItsRealSize) {
  // A footer just above where a 56-point card would reach: only the real, taller
  // card of the later frames touches it.
  ToastFrames f;
  std::string words;
  for (int i = 0; i < 60; ++i) words += "word ";
  const std::vector<Toast> one{{.key = "tall", .text = words}};
  // The footer ends at 529. A 56-point card ending at 593 starts at 537, and with the 7-point
  // margin reaches 530, one point short of touching. A card of 57 points or more touches it, so
  // the real card must move above 400.
  f.footers_first = {{{0, 400}, {800, 593 - 56 - 8}}};
  // Until the toolkit knows a new area's size it puts the area's corner at the anchor,
  // so the first frame's card starts at the unlifted bottom.
  auto shown = f.frame(one);
  EXPECT_FLOAT_EQ(shown[0].rect.min.y, 593);
  EXPECT_EQ(f.last.output.repaint_after, 0);  // the placed card follows at once
  shown = f.frame(one);
  EXPECT_GT(shown[0].rect.height(), 70);
  EXPECT_FLOAT_EQ(shown[0].rect.max.y, 400 - 7);
}

TEST(ShowToasts, NoToastsDrawNothingButRollTheFooters) {
  ToastFrames f;
  f.footers_first = {{{0, 500}, {800, 600}}};
  EXPECT_TRUE(f.frame({}).empty());
  f.footers_first.clear();
  // No footer is noted in this frame, so the roll checked below can come only from show_toasts
  // itself, even with an empty list. The footer of the first frame must then sit in before.
  EXPECT_TRUE(f.frame({}).empty());
  const Footers* rec = f.driver.ctx().memory().find_temp<Footers>(Footers::key());
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->frame, f.driver.ctx().pass());
  EXPECT_TRUE(rec->now.empty());
  EXPECT_EQ(rec->before.size(), 1u);
  EXPECT_TRUE(test_support::all_of<gui::shape::Text>(f.last).empty());
}

TEST(ShowToasts, ButtonsStandFromTheRightByKindAndReportTheCallersPosition) {
  ToastFrames f;
  // The buttons are listed in a different order from the one drawn. From the right they stand
  // primary, secondary, tertiary: Show, Later, Undo.
  const std::vector<Toast> one{{.key = "message-0",
                                .text = "Deleted three objects",
                                .buttons = {{"Undo", ToastButton::Tertiary},
                                            {"Show", ToastButton::Primary},
                                            {"Later", ToastButton::Secondary}},
                                .closable = true}};
  f.frames(one, 3);
  const auto show = published_rect("toast:message-0:Show");
  const auto later = published_rect("toast:message-0:Later");
  const auto undo = published_rect("toast:message-0:Undo");
  ASSERT_TRUE(show && later && undo);
  EXPECT_GT(show->min.x, later->max.x);
  EXPECT_GT(later->min.x, undo->max.x);
  EXPECT_TRUE(published_rect("toast:message-0"));
  EXPECT_TRUE(published_rect("toast:message-0:close"));
  const gui::Vec2 at = gui::centre_of(*undo);
  // Move, press and release each get a frame of their own, and the click is reported in the frame
  // that handles the release.
  f.driver.move_to(at);
  f.frame(one);
  f.driver.press();
  f.frame(one);
  f.driver.release();
  const auto shown = f.frame(one);
  // Undo is drawn leftmost of the three, but the index is its place in the caller's list, 0.
  // Reporting the drawn order would make callers run the wrong action.
  EXPECT_EQ(shown[0].clicked, 0u);
  EXPECT_FALSE(shown[0].closed);
}

TEST(ShowToasts, CloseButtonReportsClosedAndWithoutItTheMessageTakesTheRow) {
  ToastFrames f;
  // Designated initialisers must follow the order of declaration, which is why left comes before
  // key.
  const std::vector<Toast> one{{.left = 0.5f, .key = "c", .text = "Bye", .closable = true}};
  f.frames(one, 3);
  const auto close = published_rect("toast:c:close");
  ASSERT_TRUE(close);
  EXPECT_NEAR(close->width(), 20, 1e-3);
  f.driver.move_to(gui::centre_of(*close));
  f.frame(one);
  f.driver.press();
  f.frame(one);
  f.driver.release();
  EXPECT_TRUE(f.frame(one)[0].closed);
  EXPECT_FALSE(published_rect("toast:message-0:close"));
  ToastFrames plain;
  const std::vector<Toast> bare{{.key = "p", .text = "Bye"}};
  plain.frames(bare, 2);
  EXPECT_FALSE(published_rect("toast:p:close"));
}

TEST(ShowToasts, OnlyABusyToastAsksForRepaints) {
  struct Case {
    ToastKind kind;
    bool repaints;
  };
  for (const Case c : {Case{ToastKind::Info, false}, Case{ToastKind::Error, false}, Case{ToastKind::Busy, true}}) {
    ToastFrames f;
    const std::vector<Toast> one{{.key = "k", .text = "Hi", .kind = c.kind}};
    // A new toast asks for an immediate repaint in its first frame whatever its kind, so the check
    // waits until the card has settled.
    f.frames(one, 4);
    // A repaint_after of 0 asks for the next frame at once. An idle toast that kept asking would
    // keep the program drawing without pause.
    EXPECT_EQ(f.last.output.repaint_after == 0, c.repaints) << static_cast<int>(c.kind);
  }
}

TEST(ShowToasts, TheCardIsAnAlertAndItsMessageAPoliteLiveRegion) {
  ToastFrames f;
  const std::vector<Toast> one{{.key = "a", .text = "Saved the design"}};
  f.frames(one, 3);
  const gui::AccessTree& tree = f.driver.ctx().last_access_tree();
  // The card's widget id is built from the toast's key, so changing how it is derived breaks this
  // lookup.
  const gui::AccessNode* card = tree.find(gui::WidgetId::named("zorl_toast").with("a"));
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->role, gui::Role::Alert);
  bool live = false;
  for (const gui::AccessNode& n : tree.nodes) {
    // The message is found by its label. If no node carries the text, live stays false and the
    // test fails.
    if (n.label == "Saved the design") live = n.live == gui::Live::Polite && n.role == gui::Role::Label;
  }
  EXPECT_TRUE(live);
}

}  // namespace
}  // namespace zorl::ui::toast
