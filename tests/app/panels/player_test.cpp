// The sew-out player through the frame driver, drawn in a timeline-like row of the window's
// state with the product's look: its buttons, slider and speed field found by their
// accessible names, and the frame's advance on the recording host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "../properties/panel_support.hpp"
#include "app/panels/panels.hpp"
#include "app/shell/steps.hpp"
#include "app/state/core/fake_host.hpp"
#include "pattern/pattern.hpp"
#include "zorl/theme/readability.hpp"
#include "zorl/theme/tokens.hpp"

namespace player_test {
namespace {

using namespace props_panel_test;
using tavelo::pattern::Cmd;

// 500 needle points with a colour change at 99 and a stop at 299: bounds 0, 100, 300, 500.
tavelo::pattern::Pattern five_hundred() {
  tavelo::pattern::Pattern p;
  p.stitches.resize(500);
  p.stitches[99].cmd = Cmd::ColorChange;
  p.stitches[299].cmd = Cmd::Stop;
  p.stitches[499].cmd = Cmd::End;
  p.colours = {{{200, 30, 30}, ""}, {{30, 30, 200}, ""}};
  return p;
}

class Player : public Panel {
 public:
  explicit Player(float strip_width = 1100.0f) {
    column_width = strip_width;
    drawer = [](gui::Region& ui, App& app) {
      auto row = ui.child(gui::Layout::across().centred(), "timeline row");
      panels::player(*row, app, app.front.plan.stitches.size());
    };
    Doc& d = app().front;
    d.plan = five_hundred();
    d.plan_generation = 1;
    d.replan = false;
    d.sewout.position = 500;
    frames(2);
  }
  Sewout& sewout() { return app().front.sewout; }
  gui::Rect bounds(std::string_view label) {
    const gui::AccessNode* n = node(label);
    EXPECT_NE(n, nullptr) << label;
    return n != nullptr ? *n->bounds : gui::Rect{};
  }
  // The slider's x at the fraction t of its track.
  gui::Vec2 on_track(float t) {
    const gui::Rect r = bounds("Sew-out position");
    return {r.min.x + 7.0f + t * (r.width() - 14.0f), (r.min.y + r.max.y) * 0.5f};
  }
};

TEST(PlayerButtons, EachButtonStepsTheSewOut) {
  struct Case {
    std::string_view button;
    std::size_t position;  // from a stopped player showing the whole design
    bool playing;
    bool simulating;
  };
  for (const Case& c : {Case{"Back one stitch", 499, false, true}, Case{"Forward one stitch", 1, false, true},
                        Case{"Previous colour or stop", 300, false, true},
                        Case{"Next colour or stop", 100, false, true}, Case{"Simulate the sew-out", 0, true, true}}) {
    SCOPED_TRACE(c.button);
    Player p;
    p.click(c.button);
    EXPECT_EQ(p.sewout().position, c.position);
    EXPECT_EQ(p.sewout().playing, c.playing);
    EXPECT_EQ(p.sewout().held, c.simulating);
    EXPECT_TRUE(p.commands.empty());  // the player steps itself, from a stopped player too
  }
}

TEST(PlayerButtons, PlayShowsSelectedAndPausesAndTheWholeDesignEnds) {
  Player p;
  EXPECT_EQ(p.node("Show the whole design"), nullptr);  // only while simulating
  p.click("Simulate the sew-out");
  ASSERT_TRUE(p.sewout().playing);
  p.sewout().position = 120;
  p.frame();
  const gui::AccessNode* play = p.node("Simulate the sew-out");
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->selected, std::optional<bool>(true));
  p.click("Simulate the sew-out");
  EXPECT_FALSE(p.sewout().playing);
  EXPECT_TRUE(p.sewout().held);
  EXPECT_EQ(p.sewout().position, 120u);  // paused where it was
  p.click("Show the whole design");
  EXPECT_EQ(p.sewout().position, 500u);
  EXPECT_FALSE(p.sewout().held);
  EXPECT_EQ(p.node("Show the whole design"), nullptr);
}

TEST(PlayerButtons, TheBlocksAreTheKeptPlansUntilTheNextGeneration) {
  Player p;
  p.app().front.plan.stitches[199].cmd = Cmd::Stop;  // behind the kept figures' back
  p.sewout().held = true;
  p.sewout().position = 300;
  p.click("Previous colour or stop");
  EXPECT_EQ(p.sewout().position, 100u);
  p.app().front.plan_generation = 2;
  p.sewout().position = 300;
  p.click("Previous colour or stop");
  EXPECT_EQ(p.sewout().position, 200u);
}

TEST(PlayerButtons, ActivatedFromTheKeyboard) {
  Player p;
  const gui::AccessNode* next = p.node("Next colour or stop");
  ASSERT_NE(next, nullptr);
  p.driver.ctx().request_focus(next->id);
  p.frame();
  (void)p.driver.tap(gui::Key::Space, [&](gui::Region& root) { p.draw(root); });
  p.frame();
  EXPECT_EQ(p.sewout().position, 100u);
}

TEST(PlayerSlider, ClicksAndDragsScrub) {
  Player p;
  const gui::AccessNode* slider = p.node("Sew-out position");
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->role, gui::Role::Slider);
  EXPECT_EQ(slider->numeric_value, std::optional<double>(500.0));
  p.click_at(p.on_track(0.25f));
  EXPECT_EQ(p.sewout().position, 125u);
  EXPECT_TRUE(p.sewout().held);
  EXPECT_FALSE(p.sewout().playing);
  EXPECT_EQ(p.node("Sew-out position")->numeric_value, std::optional<double>(125.0));

  // A drag past the right end shows the whole design.
  p.sewout().playing = true;
  const gui::Vec2 from = p.on_track(0.25f);
  const gui::Vec2 to = p.on_track(1.0f);
  p.driver.move_to(from);
  p.frame();
  p.driver.press();
  p.frame();
  for (int i = 1; i <= 6; ++i) {
    p.driver.move_to({from.x + (to.x + 40.0f - from.x) * static_cast<float>(i) / 6.0f, from.y});
    p.frame();
  }
  EXPECT_EQ(p.sewout().position, 500u);  // while the drag goes on
  p.driver.release();
  p.frames(2);
  EXPECT_EQ(p.sewout().position, 500u);
  EXPECT_FALSE(p.sewout().held);
  EXPECT_FALSE(p.sewout().playing);
}

TEST(PlayerSlider, AnEmptyPlanIgnoresTheSlider) {
  Player p;
  p.app().front.plan = {};
  p.app().front.plan_generation = 2;
  p.sewout().position = 0;
  p.frames(2);
  p.click_at(p.on_track(0.5f));
  EXPECT_EQ(p.sewout().position, 0u);
  EXPECT_FALSE(p.sewout().held);
  // Play still starts a simulation, which the next frame's advance ends at 0.
  p.click("Simulate the sew-out");
  EXPECT_TRUE(p.sewout().playing);
  EXPECT_TRUE(p.sewout().held);
  FakeHost host;
  tick_simulation(p.app(), host);
  EXPECT_EQ(p.sewout().position, 0u);
  EXPECT_FALSE(p.sewout().playing);
  EXPECT_FALSE(p.sewout().held);
}

// A thread as dark as the timeline in the dark appearance, or as pale as it in the light
// one, keeps its piece of the track seen with an edge that reads on the bar; a thread that
// stands apart has none.
TEST(PlayerSlider, SegmentsTooCloseToTheBarGetAReadableEdge) {
  struct Case {
    const char* what;
    gui::Theme theme;
    tavelo::Rgb colour;
    bool edged;
  };
  const Case cases[] = {
      {"navy in the dark", gui::Theme::Dark, {31, 42, 68}, true},
      {"black in the dark", gui::Theme::Dark, {0, 0, 0}, true},
      {"gold in the dark", gui::Theme::Dark, {240, 192, 32}, false},
      {"white in the light", gui::Theme::Light, {255, 255, 255}, true},
      {"navy in the light", gui::Theme::Light, {31, 42, 68}, false},
  };
  for (const Case& c : cases) {
    Player p;
    const bool was_dark = zorl::theme::is_dark();
    zorl::theme::set_dark(c.theme == gui::Theme::Dark);
    p.app().front.plan.colours = {{c.colour, ""}, {{200, 30, 30}, ""}};
    ++p.app().front.plan_generation;
    p.frames(2);
    const gui::Color fill{c.colour.r, c.colour.g, c.colour.b, 255};
    const gui::FrameResult f = p.frame();
    const zorl::theme::Tokens t = zorl::theme::Tokens::get();
    std::vector<gui::Rect> pieces;
    for (const gui::ClippedShape& shape : f.shapes) {
      const auto* r = std::get_if<gui::shape::Rect>(&shape.shape);
      if (r != nullptr && r->fill == fill && r->rect.height() <= 10.0f) pieces.push_back(r->rect);
    }
    const bool piece = !pieces.empty();
    bool edged = false;
    for (const gui::ClippedShape& shape : f.shapes) {
      const auto* r = std::get_if<gui::shape::Rect>(&shape.shape);
      if (r == nullptr || r->stroke.width <= 0.0f || r->stroke.color.a == 0) continue;
      if (std::ranges::find(pieces, r->rect) == pieces.end()) continue;
      edged = true;
      EXPECT_GE(zorl::theme::contrast_ratio(r->stroke.color, t.timeline), 4.5) << c.what;
    }
    zorl::theme::set_dark(was_dark);
    EXPECT_TRUE(piece) << c.what;
    EXPECT_EQ(edged, c.edged) << c.what;
  }
}

TEST(PlayerLayout, TheSliderLeavesRoomForWhatFollows) {
  // Roomy: the label and the field after it; the close button's room while simulating.
  Player wide(1100.0f);
  ASSERT_NE(wide.node("Playback"), nullptr);
  ASSERT_NE(wide.node("Playback speed"), nullptr);
  const float stopped = wide.bounds("Sew-out position").width();
  const float slider_right = wide.bounds("Sew-out position").max.x;
  EXPECT_GT(wide.bounds("Playback").min.x, slider_right);
  EXPECT_GT(wide.bounds("Playback speed").min.x, wide.bounds("Playback").max.x);
  wide.sewout().held = true;
  wide.frame();
  EXPECT_FLOAT_EQ(wide.bounds("Sew-out position").width(), stopped - 40.0f);
  EXPECT_GT(wide.bounds("Show the whole design").min.x, wide.bounds("Playback speed").max.x);

  // Narrow: no label, and the slider never below 60 points.
  Player narrow(420.0f);
  EXPECT_EQ(narrow.node("Playback"), nullptr);
  EXPECT_GT(narrow.bounds("Sew-out position").width(), 60.0f);
  Player tight(260.0f);
  EXPECT_FLOAT_EQ(tight.bounds("Sew-out position").width(), 60.0f);
}

TEST(PlayerSpeed, TheFieldHoldsTheSpeedInItsRange) {
  Player p;
  const gui::AccessNode* field = p.node("Playback speed");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->numeric_value, std::optional<double>(600.0));
  p.sewout().speed = 50000.0f;
  p.frames(2);
  EXPECT_EQ(p.node("Playback speed")->numeric_value, std::optional<double>(20000.0));
}

// ---- the frame's advance, on the recording host ----

struct Ticking {
  FakeHost host;
  App app = App::with_library(host, production::Library{});
  Ticking(std::size_t n, float speed) {
    app.front.plan.stitches.resize(n);
    Sewout& s = app.front.sewout;
    s.speed = speed;
    // The clock is read every frame: one frame first, so that the next one's step is known.
    tick_simulation(app, host);
    s.position = 0;
    s.carry = 0.0f;
    s.playing = true;
    s.held = true;
  }
  void frame_after(double seconds) {
    host.clock += seconds;
    tick_simulation(app, host);
  }
};

TEST(PlayerAdvance, AHitchCountsAsATenthOfASecond) {
  Ticking t(100000, 20000.0f);
  t.frame_after(0.5);
  EXPECT_EQ(t.app.front.sewout.position, 2000u);
  EXPECT_TRUE(t.app.front.sewout.playing);
  EXPECT_GE(t.host.repaints, 1);
  t.frame_after(1.0 / 60.0);
  EXPECT_EQ(t.app.front.sewout.position, 2333u);  // 333.33 more, the third carried
}

TEST(PlayerAdvance, FiveStitchesASecondStepEveryTwelveFrames) {
  // In 32-bit floats a twelfth of a stitch does not add up to exactly one, so the first
  // step may come a frame late; from then on the carry keeps the period.
  Ticking t(1000, 5.0f);
  std::vector<int> steps;
  std::size_t before = 0;
  for (int frame = 1; frame <= 600; ++frame) {
    t.frame_after(1.0 / 60.0);
    const std::size_t now = t.app.front.sewout.position;
    ASSERT_LE(now - before, 1u) << "frame " << frame;
    if (now != before) steps.push_back(frame);
    before = now;
  }
  ASSERT_GE(steps.size(), 40u);
  for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_EQ(steps[i] - steps[i - 1], 12) << "step " << i;
}

TEST(PlayerAdvance, ThePlayerStartsWithTheFrameAfterThePress) {
  // A long pause before play: the first advance is one frame's worth, not a tenth of a second.
  Ticking t(100000, 600.0f);
  t.app.front.sewout.playing = false;
  t.frame_after(30.0);
  t.app.front.sewout.playing = true;
  t.frame_after(1.0 / 60.0);
  EXPECT_EQ(t.app.front.sewout.position, 10u);
}

}  // namespace
}  // namespace player_test
