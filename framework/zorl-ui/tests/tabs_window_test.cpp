// The document tab strip in the real window: a strip with the front, an edited, a working
// and a long-titled tab, the pointer resting on one, and an overflowing strip of twelve
// with its more and New buttons, in each theme of the Classic pair.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "window_support.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/tabs.hpp"

namespace zorl::ui::tabs {
namespace tabs_window_test {
namespace {

using forms_test::near;
using theme::Tokens;

// A colour multiplied by a factor and laid over an opaque ground.
gui::Color over(gui::Color ground, gui::Color ink, float k) {
  const auto ch = [&](std::uint8_t g, std::uint8_t i) {
    return static_cast<std::uint8_t>(static_cast<float>(i) * k + static_cast<float>(g) * (1 - k * static_cast<float>(ink.a) / 255));
  };
  return {ch(ground.r, ink.r), ch(ground.g, ink.g), ch(ground.b, ink.b), 255};
}

class TabsWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(TabsWindow, EditedWorkingAndOverflowingTabs) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::theme_tokens(id);
  const std::vector<DocTab> docs{
      {"Rose garden", false, std::nullopt, std::nullopt},
      {"Tulip border", true, std::nullopt, std::nullopt},
      {"Lettering", false, 0.427f, std::nullopt},
      {"A very long title for a monogram sampler with many letters", false, std::nullopt, std::nullopt},
      {"Badge", false, std::nullopt, std::nullopt},
  };
  std::vector<DocTab> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back({"Design " + std::to_string(i + 1), i == 4, std::nullopt, std::nullopt});
  const gui::Rect wide{{10, 10}, {790, 50}};
  const gui::Rect narrow{{10, 70}, {440, 110}};
  gui::Vec2 rest_on{};

  forms_test::WindowRun run{.title = "tabs", .size = {800, 130}, .tokens = tokens, .shots = 1, .frame_limit = 400};
  run.input = [&](int frame, gui::RawInput& raw) {
    // The clock steps a sixtieth of a second a frame, so the hover's fade has ended by the
    // picture however fast the frames are drawn.
    raw.time = frame / 60.0;
    if (frame == 3) raw.events.emplace_back(gui::event::PointerMoved{rest_on});
  };
  run.frame = [&](Region& root, int frame) {
    const Tokens t = Tokens::get();
    root.painter().rect_filled(root.max_rect(), {}, t.app_bar);
    TabStrip a;
    a.tabs = docs;
    a.front = 0;
    tab_strip(root, wide, a);
    // The pointer rests on the badge tab, left of its close square.
    if (const auto r = test_support::published_rect("tab:4")) rest_on = {r->min.x + 20, gui::centre_of(*r).y};
    TabStrip b;
    b.tabs = twelve;
    b.front = 9;
    tab_strip(root, narrow, b);
    return frame >= 40;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  const gui::ColorImage& shot = caught->images[0];
  EXPECT_TRUE(forms_test::save_png(shot, "tabs-" + id + ".png"));
  std::map<std::string, gui::Rect> rects = caught->rects;
  const forms_test::Pixels at{shot};

  for (const char* name : {"tab:0", "tab:1", "tab:2", "tab:3", "tab:4", "tab:new", "tab:more", "tab:1:close"}) {
    ASSERT_TRUE(rects.contains(name)) << name;
  }
  // The first strip fits: the New button follows its last tab, no more button there.
  EXPECT_LT(rects["tab:more"].min.y, narrow.max.y);
  EXPECT_GT(rects["tab:more"].min.y, narrow.min.y);

  const gui::Rect front = rects["tab:0"];
  const float cy = gui::centre_of(front).y;
  EXPECT_TRUE(near(at(front.min.x + 4, cy), tokens.app_bar_tab_active, 4)) << id << ": the front tab's fill";
  const gui::Rect edited = rects["tab:1"];
  EXPECT_TRUE(near(at(edited.min.x + 4, cy), tokens.app_bar, 4)) << id << ": a tab at rest shows the bar";
  const gui::Rect hovered = rects["tab:4"];
  EXPECT_TRUE(near(at(hovered.min.x + 4, cy), over(tokens.app_bar, tokens.app_bar_hover, 1), 6)) << id << ": the hovered tab's fill";

  // The edited tab's dot at its close square's centre.
  const gui::Vec2 dot = gui::centre_of(rects["tab:1:close"]);
  EXPECT_TRUE(near(at(dot.x, dot.y), over(tokens.app_bar, tokens.app_bar_text, 0.7f), 24)) << id << ": the edited dot";

  // The working tab's ring: 42.7 % of arc from 12 o'clock, so its right side is accent and
  // its left side only the track.
  const gui::Rect working = rects["tab:2"];
  const gui::Vec2 ring{working.min.x + 16, cy};
  EXPECT_TRUE(near(at(ring.x + 6, ring.y), tokens.accent, 70)) << id << ": the arc";
  EXPECT_FALSE(near(at(ring.x - 6, ring.y), tokens.accent, 40)) << id << ": the track";
  EXPECT_TRUE(near(at(ring.x, ring.y), tokens.app_bar, 4)) << id << ": the ring's hole";

  // The long title is elided: the tab is capped at 200 wide.
  EXPECT_EQ(rects["tab:3"].width(), 200);
  // The overflowing strip shows documents 6 to 9, the front last.
  EXPECT_TRUE(rects.contains("tab:9"));
  EXPECT_FALSE(rects.contains("tab:10"));
  EXPECT_TRUE(near(at(rects["tab:9"].min.x + 4, gui::centre_of(rects["tab:9"]).y), tokens.app_bar_tab_active, 4)) << id;
}

INSTANTIATE_TEST_SUITE_P(Themes, TabsWindow, ::testing::Values("tavelo-denim", "tavelo-chambray"),
                         forms_test::theme_name);

}  // namespace
}  // namespace tabs_window_test
}  // namespace zorl::ui::tabs
