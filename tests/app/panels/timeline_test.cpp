// The timeline on the headless host through the frame driver: the chips as published,
// folding as the bar narrows and widens with the real text measure, what a click or a key
// on a chip does, the hoop warning's colour and the appearance switch.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "../properties/panel_support.hpp"
#include "app/panels/panels.hpp"
#include "pattern/pattern.hpp"
#include "zorl/theme/tokens.hpp"
#include "production/production.hpp"

namespace props_panel_test {
namespace {

using tavelo::pattern::Cmd;

class Timeline : public Panel, public ::testing::Test {
 public:
  Timeline() {
    drawer = [](gui::Region& ui, App& app) { app::panels::timeline(ui, app); };
    column_width = 1400.0f;
    // 2,000 stitches in three colours with two trims and a stop, 40 x 20 mm.
    tavelo::pattern::Pattern& plan = app().front.plan;
    plan.stitches.clear();
    for (int i = 0; i < 2000; ++i) plan.stitches.push_back({(i % 2) * 400 - 200, (i % 3) * 100 - 100, Cmd::Stitch});
    plan.stitches.push_back({0, 0, Cmd::Trim});
    plan.stitches.push_back({0, 0, Cmd::ColorChange});
    plan.stitches.push_back({0, 0, Cmd::Trim});
    plan.stitches.push_back({0, 0, Cmd::Stop});
    plan.stitches.push_back({0, 0, Cmd::End});
    plan.colours.assign(3, tavelo::pattern::Colour{{10, 20, 30}, "Navy"});
    app().front.replan = false;
    ++app().front.plan_generation;
    app().front.design.hoop = {"Test 100", 100.0, 100.0, tavelo::design::HoopShape::Rect};
    app().machine().spm = 1000;
    app().show_commands = false;
  }

  // The chips drawn, by their accessible names, left to right. A chip's name starts with its
  // value, which tells it from the player's buttons ("Back one stitch") in the same row.
  std::vector<std::string> chips() {
    static const char* const words[] = {"stitch", "stitches", "colour", "colours", "trim", "trims", "stop",
                                        "stops", "size", "sew time", "larger than the hoop"};
    std::vector<std::pair<float, std::string>> found;
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      const bool worded = std::ranges::any_of(words, [&](const char* w) { return n.label.ends_with(std::string(" ") + w); });
      const bool chip = worded && !n.label.empty() && std::isalpha(static_cast<unsigned char>(n.label.front())) == 0;
      if (chip && n.bounds) found.emplace_back(n.bounds->min.x, n.label);
    }
    std::ranges::sort(found);
    std::vector<std::string> out;
    for (auto& [x, label] : found) out.push_back(label);
    return out;
  }
};

TEST_F(Timeline, TheChipsReadLeftToRightInTheirOrder) {
  frames(3);
  EXPECT_EQ(chips(), (std::vector<std::string>{"2,000 stitches", "3 colours", "2 trims", "1 stop",
                                                "40.0 mm \u00d7 20.0 mm size", "~3 min sew time"}));
  // The chips with an action are buttons a person can reach; the sew time only shows.
  EXPECT_TRUE(node("2,000 stitches")->clickable);
  EXPECT_TRUE(node("2,000 stitches")->focusable);
  EXPECT_FALSE(node("~3 min sew time")->clickable);
  EXPECT_FALSE(node("~3 min sew time")->focusable);
  // The chips sit right of the player's room, left of the switch.
  const gui::AccessNode* sw = node("Dark appearance") ? node("Dark appearance") : node("Light appearance");
  ASSERT_NE(sw, nullptr);
  EXPECT_LT(node("~3 min sew time")->bounds->max.x, sw->bounds->min.x);
  EXPECT_GE(node("2,000 stitches")->bounds->min.x, 384.0f);
}

TEST_F(Timeline, ChipsFoldInOrderAsTheBarNarrowsAndComeBackAsItWidens) {
  const std::vector<std::string> all{"2,000 stitches", "3 colours", "2 trims", "1 stop", "40.0 mm \u00d7 20.0 mm size",
                                     "~3 min sew time"};
  // What folds first, in order: sew time, size, stop, trims, colours.
  const std::vector<std::size_t> order{5, 4, 3, 2, 1};
  std::vector<std::vector<std::string>> narrowing;
  for (float w = 1400.0f; w >= 300.0f; w -= 10.0f) {
    column_width = w;
    frames(2);
    const std::vector<std::string> now = chips();
    if (narrowing.empty() || narrowing.back() != now) narrowing.push_back(now);
  }
  // Every stage is the table less a prefix of the folding order, each prefix once.
  ASSERT_EQ(narrowing.size(), order.size() + 1);
  for (std::size_t k = 0; k < narrowing.size(); ++k) {
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (std::find(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(k), i) ==
          order.begin() + static_cast<std::ptrdiff_t>(k)) {
        expected.push_back(all[i]);
      }
    }
    EXPECT_EQ(narrowing[k], expected) << k;
  }
  // The stitches chip stays even in a bar far too narrow for it.
  column_width = 120.0f;
  frames(2);
  EXPECT_EQ(chips(), (std::vector<std::string>{"2,000 stitches"}));

  std::vector<std::vector<std::string>> widening;
  for (float w = 300.0f; w <= 1400.0f; w += 10.0f) {
    column_width = w;
    frames(2);
    const std::vector<std::string> now = chips();
    if (widening.empty() || widening.back() != now) widening.push_back(now);
  }
  std::reverse(widening.begin(), widening.end());
  EXPECT_EQ(widening, narrowing);
}

TEST_F(Timeline, TheSewOutViewTakesMoreRoomForThePlayer) {
  column_width = 1000.0f;
  frames(2);
  const std::vector<std::string> resting = chips();
  app().front.sewout.held = true;
  frames(2);
  const std::vector<std::string> simulating = chips();
  EXPECT_LE(simulating.size(), resting.size());
  EXPECT_GE(node(simulating.front())->bounds->min.x, 424.0f);
}

TEST_F(Timeline, ClicksRunTheChipsCommandsOrToggleTheMarks) {
  frames(3);
  click("2,000 stitches");
  click("3 colours");
  click("40.0 mm \u00d7 20.0 mm size");
  click("~3 min sew time");
  EXPECT_EQ(commands, (std::vector<std::string>{"design.check", "design.threads", "view.fit_design"}));

  // The stops chip turns the marks on with a toast; the trims chip then turns them off
  // without one.
  click("1 stop");
  EXPECT_TRUE(app().show_commands);
  ASSERT_EQ(app().toasts.size(), 1u);
  EXPECT_EQ(app().toasts.back().text, "Trims, stops and colour changes are marked on the canvas");
  click("2 trims");
  EXPECT_FALSE(app().show_commands);
  EXPECT_EQ(app().toasts.size(), 1u);
  EXPECT_EQ(commands.size(), 3u);
}

TEST_F(Timeline, AKeyOnAFocusedChipActsLikeAClick) {
  frames(3);
  const gui::AccessNode* chip = node("3 colours");
  ASSERT_NE(chip, nullptr);
  driver.event(gui::event::AccessRequest{gui::AccessAction::Focus, chip->id});
  frames(2);
  (void)driver.tap(gui::Key::Space, [&](gui::Region& root) { draw(root); });
  frames(1);
  EXPECT_EQ(commands, (std::vector<std::string>{"design.threads"}));
  // The focus ring: a 2-point accent stroke round the chip.
  const gui::FrameResult r = frame();
  const gui::Color accent = zorl::theme::Tokens::get().accent;
  const bool ringed = std::ranges::any_of(r.shapes, [&](const gui::ClippedShape& s) {
    const auto* rect = std::get_if<gui::shape::Rect>(&s.shape);
    return rect != nullptr && rect->stroke.width == 2.0f && rect->stroke.color == accent;
  });
  EXPECT_TRUE(ringed);
}

TEST_F(Timeline, OnlyClickableChipsLightUpUnderThePointer) {
  frames(3);
  const gui::Color hover = zorl::theme::Tokens::get().hover;
  const auto lit = [&](std::string_view label) {
    driver.move_to(gui::centre_of(*node(label)->bounds));
    const gui::FrameResult r = frame();
    return std::ranges::count_if(r.shapes, [&](const gui::ClippedShape& s) {
      const auto* rect = std::get_if<gui::shape::Rect>(&s.shape);
      return rect != nullptr && rect->fill == hover && rect->radius == gui::CornerRadii::same(6.0f);
    });
  };
  EXPECT_EQ(lit("3 colours"), 1);
  EXPECT_EQ(lit("~3 min sew time"), 0);
}

TEST_F(Timeline, ADesignTooLargeForItsHoopIsWarnedInTheWarningColour) {
  app().front.design.hoop = {"Small", 30.0, 30.0, tavelo::design::HoopShape::Rect};
  const gui::FrameResult r = frame();
  frames(1);
  const gui::AccessNode* warned = node("40.0 mm \u00d7 20.0 mm larger than the hoop");
  ASSERT_NE(warned, nullptr);
  const gui::Color warning = zorl::theme::Tokens::get().warning;
  std::size_t in_warning = 0;
  for (const gui::ClippedShape& s : frame().shapes) {
    const auto* text = std::get_if<gui::shape::Text>(&s.shape);
    if (text != nullptr && text->color == warning) ++in_warning;
  }
  (void)r;
  EXPECT_EQ(in_warning, 2u);  // the value and the label
  // It stays while every other foldable chip folds.
  column_width = 300.0f;
  frames(2);
  EXPECT_EQ(chips(), (std::vector<std::string>{"2,000 stitches", "40.0 mm \u00d7 20.0 mm larger than the hoop"}));
}

TEST_F(Timeline, AnEmptyDesignShowsNothingToSew) {
  app().front.plan = {};
  ++app().front.plan_generation;
  frames(2);
  EXPECT_EQ(chips(), (std::vector<std::string>{"0 stitches", "0 colours", "0 trims", "0.0 mm \u00d7 0.0 mm size",
                                                "\u2013 sew time"}));
  app().library.units = tavelo::production::Units::Inches;
  frames(2);
  EXPECT_NE(node("0.00 in \u00d7 0.00 in size"), nullptr);
}

TEST_F(Timeline, TheSwitchOffersTheOtherAppearanceAndSwitchesToIt) {
  driver.ctx().set_theme_preference(gui::ThemePreference::Light);
  frames(2);
  ASSERT_NE(node("Dark appearance"), nullptr);
  EXPECT_EQ(node("Light appearance"), nullptr);
  click("Dark appearance");
  EXPECT_EQ(driver.ctx().theme(), gui::Theme::Dark);
  EXPECT_FALSE(tavelo::app::prefs::look_of(app().library).follow_system);
  ASSERT_NE(node("Light appearance"), nullptr);
  click("Light appearance");
  EXPECT_EQ(driver.ctx().theme(), gui::Theme::Light);

  // Following the system, the system's theme decides what is shown.
  driver.ctx().set_theme_preference(gui::ThemePreference::System);
  driver.ctx().set_system_theme(gui::Theme::Dark);
  frames(2);
  EXPECT_NE(node("Light appearance"), nullptr);
  driver.ctx().set_system_theme(gui::Theme::Light);
  frames(2);
  EXPECT_NE(node("Dark appearance"), nullptr);
}

}  // namespace
}  // namespace props_panel_test
