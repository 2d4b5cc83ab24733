/*
 * Checks the appearance page at three levels: helpers that turn stored preference values into a
 * chip, a colour-vision mode or an accent index, the page drawn through a frame driver, and the
 * colour samples read back as painted circles. The frame tests share a fixture whose driver,
 * state, environment and values outlive a frame, while the drawing context is built anew each
 * time. Rectangles are found by published name, so a frame has to be drawn before a test can look
 * one up and click it.
 */
#include "zorl/ui/prefs_info_pages.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/product/prefs.hpp"
#include "zorl/product/prefs_pages.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/prefs.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui::prefs_pages {
namespace {

using product::prefs::Value;
using product::prefs::Values;
using test_support::all_of;
using test_support::in_frame;
using test_support::published_rect;
using theme::ColorVision;

// Writes into the map directly and not through Values::set, which takes a schema, so a case can
// store a value of any type under the key.
Values holding(std::string_view key, Value value) {
  Values v;
  v.values.emplace(std::string(key), std::move(value));
  return v;
}

TEST(PrefsAppearance, ScaleChipNamesAndLabels) {
  struct Case {
    double preset;
    const char* name;
    const char* label;
  };
  for (const Case& c : {Case{75, "scale_75", "75 %"}, Case{100, "scale_100", "100 %"}, Case{125, "scale_125", "125 %"},
                        Case{150, "scale_150", "150 %"}, Case{200, "scale_200", "200 %"}}) {
    // This name is also the tail of the chip's published rectangle, "dialog:list:scale_125" for
    // 125, which the click tests look up.
    EXPECT_EQ(scale_chip_name(c.preset), c.name);
    EXPECT_EQ(scale_chip_label(c.preset), c.label);
  }
}

TEST(PrefsAppearance, ScaleChipSelectedFromTheStoredValue) {
  struct Case {
    std::optional<Value> stored;
    std::optional<double> selected;  // the one preset shown selected, if any
  };
  // A stored number need not equal a preset: 100.4 selects 100 and 124.6 selects 125, each 0.4
  // away, while 112.5, midway between two presets, selects none. A missing value selects none
  // either; it does not fall back to 100.
  const std::vector<Case> cases{
      {Value{100.4}, 100.0},
      {Value{112.5}, std::nullopt},
      {Value{std::int64_t{150}}, 150.0},
      {Value{124.6}, 125.0},
      {Value{std::string("125")}, std::nullopt},  // not a number: 0
      {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const Values values = c.stored ? holding("appearance.ui_scale", *c.stored) : Values{};
    std::optional<double> selected;
    for (const double preset : scale_presets) {
      if (scale_chip_selected(stored_scale(values), preset)) {
        // The loop keeps the last match, so an overlap of two presets could go unnoticed without
        // this check.
        EXPECT_FALSE(selected.has_value()) << "two chips selected";
        selected = preset;
      }
    }
    EXPECT_EQ(selected, c.selected) << stored_scale(values);
  }
}

TEST(PrefsAppearance, ScalePresetsFollowTheFieldsRangeAndStep) {
  const auto number_field = [](double min, double max, double step) {
    product::prefs::Field f;
    f.id = "appearance.ui_scale";
    f.kind = product::prefs::kind::Number{0, min, max, step, " %"};
    return f;
  };
  const std::vector<double> all(std::begin(scale_presets), std::end(scale_presets));
  // A null field sets no limits, so the presets come back whole and in their own order.
  EXPECT_EQ(scale_presets_for(nullptr), all);
  const product::prefs::Field shared = number_field(50, 250, 5);
  EXPECT_EQ(scale_presets_for(&shared), all);
  // The grid runs 80, 90, 100 up to 180. 75 and 200 lie outside the range and 125 falls between
  // 120 and 130, which leaves 100 and 150.
  const product::prefs::Field tens = number_field(80, 180, 10);
  EXPECT_EQ(scale_presets_for(&tens), (std::vector<double>{100, 150}));
  // No step: only the range counts.
  const product::prefs::Field free = number_field(100, 150, 0);
  // Both ends of the range count as inside, so 100 and 150 stay, and 125 stays because a zero step
  // sets no grid.
  EXPECT_EQ(scale_presets_for(&free), (std::vector<double>{100, 125, 150}));
  // A step that is not exact in binary still keeps the presets on its grid.
  const product::prefs::Field fine = number_field(0.05, 300, 0.05);
  // 75 lies 1499 steps of 0.05 above the minimum, but the division in binary may land just beside
  // the whole number, so an exact comparison could drop it.
  EXPECT_EQ(scale_presets_for(&fine), all);
  product::prefs::Field whole;
  whole.kind = product::prefs::kind::Whole{80, 180, 10, std::nullopt};
  // The limits of a Whole field are not applied: the same 80 to 180 by 10 that cut the Number
  // field down to two presets leaves all five here.
  EXPECT_EQ(scale_presets_for(&whole), all);
}

TEST(PrefsAppearance, ColourVisionFromTheStoredValue) {
  struct Case {
    std::optional<Value> stored;
    ColorVision mode;
  };
  // Only the exact lower-case words pick a mode. A capital, a trailing space, another type or a
  // missing key gives Off.
  const std::vector<Case> cases{
      {Value{std::string("protan")}, ColorVision::Protan},
      {Value{std::string("deutan")}, ColorVision::Deutan},
      {Value{std::string("tritan")}, ColorVision::Tritan},
      {Value{std::string("off")}, ColorVision::Off},
      {Value{std::string("Protan")}, ColorVision::Off},
      {Value{std::string("protan ")}, ColorVision::Off},
      {Value{true}, ColorVision::Off},
      {Value{std::int64_t{1}}, ColorVision::Off},
      {std::nullopt, ColorVision::Off},
  };
  for (const Case& c : cases) {
    const Values values = c.stored ? holding("appearance.color_vision", *c.stored) : Values{};
    EXPECT_EQ(vision_of(values), c.mode);
  }
}

TEST(PrefsAppearance, AccentIndexFromTheStoredValue) {
  struct Case {
    std::optional<Value> stored;
    std::int64_t index;
  };
  // Fractions are cut toward zero, so 2.9 gives 2 and -1.5 gives -1. NaN gives 0 and huge values
  // stop at the ends of the 64-bit range; a plain cast of those doubles would be undefined
  // behaviour. Text is not parsed, so "2" gives 0. The result can be negative or past the accent
  // list, so it must be checked before it is used to index the list.
  const std::vector<Case> cases{
      {Value{std::int64_t{3}}, 3},
      {Value{2.9}, 2},
      {Value{-1.5}, -1},
      {Value{std::numeric_limits<double>::quiet_NaN()}, 0},
      {Value{1e300}, std::numeric_limits<std::int64_t>::max()},
      {Value{-1e300}, std::numeric_limits<std::int64_t>::min()},
      {Value{std::string("2")}, 0},
      {std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const Values values = c.stored ? holding("appearance.accent", *c.stored) : Values{};
    EXPECT_EQ(accent_index(values), c.index);
  }
}

// ---- in a frame ----

class AppearanceFrame : public ::testing::Test {
 protected:
  AppearanceFrame() {
    env.schema = product::prefs::shared({"tavelo-chambray", "tavelo-chambray", "tavelo-denim"});
    // The tests rely on this order and count: index 0 is Tavelo, 1 is Grey, and 2 is the last
    // valid index.
    env.accents = {{"Tavelo", {0x3a, 0x6e, 0xa5}}, {"Grey", {0x80, 0x80, 0x80}}, {"Blue", {0x20, 0x50, 0xd0}}};
    // Taken from the schema, so the schema has to be built first.
    values = env.schema.defaults();
  }

  // Draws one frame over the fixture's lasting state and values. Without `hits` the page is
  // unfiltered; with a list it is drawn as for a search that found those keys.
  gui::FrameResult frame(const std::function<void(Region&, prefs::Cx&)>& draw,
                         std::optional<std::vector<std::string>> hits = std::nullopt) {
    return in_frame(
        driver,
        [&](Region& area) {
          prefs::Cx cx(state, values, env, 0);
          cx.hits = hits;
          draw(area, cx);
          // The context ends with this lambda, so its list is copied out. It is assigned and not
          // appended: after several frames only the changes of the last one remain.
          changed = cx.changed;
        },
        700);
  }

  // The painted texts that name an accent of the list.
  std::vector<std::string> accent_names_painted(const gui::FrameResult& f) const {
    std::vector<std::string> out;
    for (const auto& t : all_of<gui::shape::Text>(f)) {
      for (const auto& a : env.accents) {
        // Matches the whole text and adds one entry for each painting, so a name painted twice
        // would show up as two entries.
        if (t.galley->text == a.name) out.push_back(a.name);
      }
    }
    return out;
  }

  gui::FrameDriver driver;
  prefs::PrefsState state;
  prefs::PrefsEnv env;
  Values values;
  std::vector<std::string> changed;
};

TEST_F(AppearanceFrame, AccentCaptionNamesTheStoredAccentUntilTheNextFrame) {
  const gui::FrameResult first = frame(accents);
  EXPECT_EQ(accent_names_painted(first), (std::vector<std::string>{"Tavelo"}));
  const std::optional<gui::Rect> grey = published_rect("accent_swatch:1");
  ASSERT_TRUE(grey.has_value());
  const std::optional<gui::Rect> grey_swatch = published_rect("swatch:Grey");
  ASSERT_TRUE(grey_swatch.has_value());
  // The rectangle published under the index reaches 3 points further on each side than the one
  // published under the accent's name.
  EXPECT_EQ(*grey, gui::expanded(*grey_swatch, 3.0f));

  const gui::FrameResult clicked = test_support::click_over(driver, gui::centre_of(*grey),
                                                            [&] { return frame(accents); });
  // Stored in the frame of the click, while the caption still names the old accent.
  EXPECT_EQ(values.get("appearance.accent"), Value{std::int64_t{1}});
  EXPECT_EQ(changed, (std::vector<std::string>{"appearance.accent"}));
  EXPECT_EQ(accent_names_painted(clicked), (std::vector<std::string>{"Tavelo"}));
  // One more frame without a click picks up the stored index.
  EXPECT_EQ(accent_names_painted(frame(accents)), (std::vector<std::string>{"Grey"}));
}

TEST_F(AppearanceFrame, AccentPastTheListSelectsNothingAndCaptionsNothing) {
  // The set succeeds for 7 although the list holds three accents, so the page cannot count on a
  // stored index being in range.
  ASSERT_TRUE(values.set(env.schema, "appearance.accent", std::int64_t{7}).has_value());
  const gui::FrameResult f = frame(accents);
  EXPECT_TRUE(accent_names_painted(f).empty());
  // The swatches follow the list and not the stored index: 2 is there and 3 is not.
  EXPECT_TRUE(published_rect("accent_swatch:2").has_value());
  EXPECT_FALSE(published_rect("accent_swatch:3").has_value());
}

TEST_F(AppearanceFrame, ScaleChipWritesItsPresetInTheFrameOfTheClick) {
  // This frame publishes the chip's rectangle, which the click below needs.
  frame(appearance);
  const std::optional<gui::Rect> chip = published_rect("dialog:list:scale_125");
  ASSERT_TRUE(chip.has_value());
  test_support::click_over(driver, gui::centre_of(*chip), [&] { return frame(appearance); });
  EXPECT_EQ(values.get("appearance.ui_scale"), Value{125.0});
  EXPECT_EQ(changed, (std::vector<std::string>{"appearance.ui_scale"}));
}

TEST_F(AppearanceFrame, SectionsFollowTheSearchAndTheLists) {
  env.themes = {{"tavelo-chambray", "Tavelo Chambray", {}, false, false, false},
                {"tavelo-denim", "Tavelo Denim", {}, true, false, false}};
  // Draws one frame and returns the names it published, in the fixed order of the loop. The
  // shorter lists expected further down hold only if names from an earlier frame do not linger.
  const auto shown = [&](std::optional<std::vector<std::string>> hits) {
    frame(appearance, std::move(hits));
    std::vector<std::string> out;
    for (const char* name : {"prefs:field:appearance.theme", "prefs:field:appearance.theme_night",
                             "prefs:field:appearance.accent", "dialog:list:scale_100", "vision_sample:0"}) {
      if (published_rect(name)) out.push_back(name);
    }
    return out;
  };
  EXPECT_EQ(shown(std::nullopt),
            (std::vector<std::string>{"prefs:field:appearance.theme", "prefs:field:appearance.theme_night",
                                      "prefs:field:appearance.accent", "dialog:list:scale_100", "vision_sample:0"}));
  // One matching key of the four draws the Theme section, and only that key is published.
  EXPECT_EQ(shown(std::vector<std::string>{"appearance.theme_night"}),
            (std::vector<std::string>{"prefs:field:appearance.theme_night"}));
  EXPECT_EQ(shown(std::vector<std::string>{"appearance.color_vision"}), (std::vector<std::string>{"vision_sample:0"}));

  // The theme and accent sections need entries to choose from and vanish without them; the scale
  // chips and the samples do not depend on either list.
  env.themes.clear();
  env.accents.clear();
  EXPECT_EQ(shown(std::nullopt), (std::vector<std::string>{"dialog:list:scale_100", "vision_sample:0"}));
}

// ---- the samples ----

std::vector<theme::Color> sample_dots(const gui::FrameResult& f) {
  // Collects every circle in the frame, so the frame must hold nothing but the samples.
  std::vector<theme::Color> out;
  for (const auto& c : all_of<gui::shape::Circle>(f)) out.push_back(c.fill);
  return out;
}

TEST(PrefsAppearance, VisionSamplesShowTheModesColoursUnlessAPanelRecordIsInForce) {
  // The light set is the one whose status colours a red-green mode changes.
  const bool was_dark = theme::is_dark();
  theme::set_dark(false);
  gui::FrameDriver driver;
  const auto dots = [&](ColorVision mode) {
    return sample_dots(in_frame(
        driver, [&](Region& area) { vision_samples(area, mode); }, 500));
  };
  // The order has to match the order in which the four dots are painted, since the lists are
  // compared element by element.
  const auto status_colours = [](const theme::Tokens& t) {
    return std::vector<theme::Color>{t.error, t.warning, t.form_success, t.accent};
  };
  const theme::Tokens protan = theme::Tokens::themed(false, ColorVision::Protan);
  const theme::Tokens off = theme::Tokens::themed(false, ColorVision::Off);
  // With equal colours the next two checks could not tell a mode that was applied from one that
  // was ignored.
  ASSERT_NE(status_colours(off), status_colours(protan)) << "the fixture needs a mode that changes them";
  // The look itself stays off: the samples show the mode asked for.
  EXPECT_EQ(dots(ColorVision::Protan), status_colours(protan));
  EXPECT_EQ(dots(ColorVision::Off), status_colours(off));

  theme::Tokens own = theme::Tokens::light();
  own.error = theme::from_rgb(0x123456);
  // Kept in a named object because a temporary would be destroyed before the next frame is drawn.
  // From here on the record's colours win, even when Protan is asked for.
  const test_support::TokensInForce in_force(own);
  EXPECT_EQ(dots(ColorVision::Protan), status_colours(own));
  // Each sample's square is centred on its dot, 7 points from the centre to each side.
  const std::optional<gui::Rect> first = published_rect("vision_sample:0");
  ASSERT_TRUE(first.has_value());
  EXPECT_FLOAT_EQ(first->width(), 14.0f);
  EXPECT_TRUE(published_rect("vision_sample:3").has_value());
  // The dark switch outlives this test, so the earlier setting is put back once the last frame has
  // been drawn.
  theme::set_dark(was_dark);
}

}  // namespace
}  // namespace zorl::ui::prefs_pages
