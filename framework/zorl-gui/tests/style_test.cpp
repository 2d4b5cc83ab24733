/*
 * Checks how theme tokens become the toolkit's look. The visuals tests compare records:
 * visuals_for lays tokens over a dark or light base, and hyperlink_color derives the link ink that
 * visuals_for then carries. The pair tests go through a Context: sync_pair picks one of two token
 * sets and makes it current for theme::is_dark and Tokens::get, while apply_pair writes a style
 * for each mode. The last test reads a panel's motion time from the style in force. Because the
 * theme state outlives a test, the fixture resets it after each one.
 */
#include "zorl/gui/style.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <imgui.h>

#include "zorl/gui/frame_driver.hpp"
#include "zorl/theme/readability.hpp"

namespace zorl::gui {
namespace style_test {
namespace {

using theme::Tokens;

// Every test leaves the thread's look state as it found it.
class LookState : public ::testing::Test {
 protected:
  // Writes fixed values (dark, no colour-vision mode, no custom tokens) instead of restoring saved
  // ones. A test that changes another piece of theme state needs its reset added here.
  void TearDown() override {
    theme::set_dark(true);
    theme::set_vision(theme::ColorVision::Off);
    theme::set_custom(std::nullopt);
  }
};

using Visuals16 = LookState;

TEST_F(Visuals16, WithoutBorderRolesTheDefaultsAndTheBorderColourStand) {
  Tokens t = Tokens::dark();
  // With no border roles the window and noninteractive outlines fall back to a one-pixel line in
  // t.border, and the four interactive states keep the strokes of the base.
  t.borders = {};
  const Visuals v = visuals_for(t, true);
  EXPECT_EQ(v.window_stroke, (Stroke{1.0f, t.border}));
  EXPECT_EQ(v.widgets.noninteractive.bg_stroke, (Stroke{1.0f, t.border}));
  const Visuals base = Visuals::dark();
  EXPECT_EQ(v.widgets.inactive.bg_stroke, base.widgets.inactive.bg_stroke);
  EXPECT_EQ(v.widgets.hovered.bg_stroke, base.widgets.hovered.bg_stroke);
  EXPECT_EQ(v.widgets.active.bg_stroke, base.widgets.active.bg_stroke);
  EXPECT_EQ(v.widgets.open.bg_stroke, base.widgets.open.bg_stroke);

  // Each role drives its own group: primary the window, tertiary the noninteractive widgets,
  // control the four interactive states. Widths and colours all differ, so two swapped roles would
  // fail.
  t.borders.primary = theme::BorderLine{2.0f, theme::from_rgb(0x112233)};
  t.borders.tertiary = theme::BorderLine{0.5f, theme::from_rgb(0x445566)};
  t.borders.control = theme::BorderLine{1.5f, theme::from_rgb(0x778899)};
  const Visuals roles = visuals_for(t, true);
  EXPECT_EQ(roles.window_stroke, (Stroke{2.0f, theme::from_rgb(0x112233)}));
  EXPECT_EQ(roles.widgets.noninteractive.bg_stroke, (Stroke{0.5f, theme::from_rgb(0x445566)}));
  for (const WidgetVisuals* w : {&roles.widgets.inactive, &roles.widgets.hovered, &roles.widgets.active, &roles.widgets.open}) {
    EXPECT_EQ(w->bg_stroke, (Stroke{1.5f, theme::from_rgb(0x778899)}));
  }
}

TEST_F(Visuals16, EveryWidgetStateInksWithTheThemesTextWhicheverModesBase) {
  // A light theme installed where the dark one goes: the hovered option of a list must
  // not keep the dark base's near-white ink on the theme's pale hover fill.
  for (const bool dark : {true, false}) {
    // Tokens and base are crossed, so two of the four pairs mismatch. Those are the pairs that
    // show whether the ink comes from the tokens or from the base.
    for (const Tokens& t : {Tokens::light(), Tokens::dark()}) {
      const Visuals v = visuals_for(t, dark);
      for (const WidgetVisuals* w : {&v.widgets.noninteractive, &v.widgets.inactive, &v.widgets.hovered,
                                     &v.widgets.active, &v.widgets.open}) {
        // Only the colour is compared, because the stroke width may still be the base's, as it is
        // for hovered.
        EXPECT_EQ(w->fg_stroke.color, t.text) << dark;
      }
    }
  }
}

TEST_F(Visuals16, WidgetRadiiFollowTheSmallRadius) {
  struct Case {
    std::uint8_t radius_sm;
    float widget;
    float hovered;
  };
  // The expected values are half the small radius with the fraction dropped, and for hovered one
  // less than the radius but not below zero. A radius of 5 gives 2 and 4, 1 gives 0 and 0, and 0
  // must stay 0 in both.
  for (const Case c : {Case{4, 2, 3}, Case{0, 0, 0}, Case{5, 2, 4}, Case{1, 0, 0}}) {
    Tokens t = Tokens::light();
    t.radius_sm = c.radius_sm;
    // Seven is none of the small or widget radii used above, so a window or menu corner of 7 can
    // only come from radius_md.
    t.radius_md = 7;
    const Visuals v = visuals_for(t, false);
    for (const WidgetVisuals* w : {&v.widgets.noninteractive, &v.widgets.inactive, &v.widgets.active, &v.widgets.open}) {
      // The cast makes a failure print a number; a std::uint8_t would be streamed as a character.
      EXPECT_EQ(w->corner_radius, CornerRadii::same(c.widget)) << int{c.radius_sm};
    }
    EXPECT_EQ(v.widgets.hovered.corner_radius, CornerRadii::same(c.hovered)) << int{c.radius_sm};
    EXPECT_EQ(v.window_corner_radius, CornerRadii::same(7));
    EXPECT_EQ(v.menu_corner_radius, CornerRadii::same(7));
  }
}

TEST_F(Visuals16, TokensReachTheirSettingsAndTheRestKeepsTheDefaults) {
  const Tokens t = Tokens::dark();
  const Visuals v = visuals_for(t, true);
  const Visuals base = Visuals::dark();
  EXPECT_EQ(v.override_text_color, t.text);
  EXPECT_EQ(v.weak_text_color, t.field_hint());
  EXPECT_EQ(v.window_fill, t.panel);
  EXPECT_EQ(v.panel_fill, t.panel);
  EXPECT_EQ(v.faint_bg_color, t.panel_header);
  EXPECT_EQ(v.extreme_bg_color, t.field);
  EXPECT_EQ(v.selection, (Selection{t.accent_soft, {1, t.accent}}));
  // Width and colour have different sources: the base gives the cursor's width, the tokens its
  // colour.
  EXPECT_EQ(v.text_cursor, (Stroke{base.text_cursor.width, t.form_primary}));
  EXPECT_EQ(v.widgets.inactive.bg_fill, t.panel_header);
  EXPECT_EQ(v.widgets.hovered.weak_bg_fill, t.hover);
  EXPECT_EQ(v.widgets.active.weak_bg_fill, t.accent_soft);
  // For active and open only the weak fill comes from the tokens and the strong fill stays the
  // base's, whereas inactive takes its strong fill from panel_header.
  EXPECT_EQ(v.widgets.active.bg_fill, base.widgets.active.bg_fill);
  EXPECT_EQ(v.widgets.open.weak_bg_fill, t.panel_header);
  EXPECT_EQ(v.widgets.open.bg_fill, base.widgets.open.bg_fill);
  EXPECT_EQ(v.widgets.inactive.fg_stroke, (Stroke{1, t.text}));
  EXPECT_EQ(v.widgets.hovered.fg_stroke, (Stroke{base.widgets.hovered.fg_stroke.width, t.text}));
  EXPECT_EQ(v.warn_fg_color, base.warn_fg_color);
  EXPECT_EQ(v.error_fg_color, base.error_fg_color);
  EXPECT_EQ(v.code_bg_color, base.code_bg_color);
  EXPECT_TRUE(v.dark_mode);
  EXPECT_FALSE(visuals_for(Tokens::light(), false).dark_mode);
}

TEST_F(Visuals16, TheLayersOwnDefaultRecords) {
  // What the tokens leave alone comes from these; pinned so a change is deliberate.
  const Visuals dark = Visuals::dark();
  const Visuals light = Visuals::light();
  EXPECT_EQ(dark.widgets.inactive.bg_stroke, (Stroke{0, {0, 0, 0, 0}}));
  EXPECT_EQ(dark.widgets.hovered.fg_stroke, (Stroke{1.5f, theme::from_rgb(0xf0f0f0)}));
  EXPECT_EQ(dark.widgets.active.bg_fill, theme::from_rgb(0x373737));
  EXPECT_EQ(dark.text_cursor.width, 2.0f);
  EXPECT_EQ(dark.warn_fg_color, theme::from_rgb(0xffa500));
  EXPECT_EQ(light.widgets.hovered.fg_stroke, (Stroke{1.5f, theme::black}));
  EXPECT_EQ(light.widgets.active.bg_fill, theme::from_rgb(0xa5a5a5));
  EXPECT_EQ(light.error_fg_color, theme::from_rgb(0xff0000));
  EXPECT_EQ(dark.widgets.hovered.expansion, 1.0f);
  const Style style;
  EXPECT_EQ(style.animation_time, 1.0f / 12.0f);
  // These are the values of an untouched Style. apply_pair replaces both tooltip settings, with
  // 0.3 and false, which the test of that function checks.
  EXPECT_EQ(style.interaction.tooltip_delay, 0.5f);
  EXPECT_TRUE(style.interaction.show_tooltips_only_when_still);
}

TEST_F(Visuals16, HyperlinkTakesTheFirstMixThatReadsOnBothGrounds) {
  const Tokens t = Tokens::light();
  // The ratios and the mixed colour below are worked out for this very accent, so the test stops
  // here if the light theme's accent changes.
  ASSERT_EQ(t.accent, theme::from_rgb(0x2678da));
  const Color panel = theme::opaque_srgb(t.panel);
  const Color dialog = theme::opaque_srgb(t.dialog_body);
  EXPECT_NEAR(theme::contrast_ratio(t.accent, panel), 4.24, 0.01);
  EXPECT_NEAR(theme::contrast_ratio(t.accent, dialog), 4.39, 0.01);
  const Color link = hyperlink_color(t);
  // The accent's own 4.24 and 4.39 are not enough, so a darker mix is returned, which reaches 5.82
  // on the panel and 6.03 on the dialog.
  EXPECT_EQ(link, theme::from_rgb(0x2363b0));
  EXPECT_NEAR(theme::contrast_ratio(link, panel), 5.82, 0.01);
  EXPECT_NEAR(theme::contrast_ratio(link, dialog), 6.03, 0.01);
  EXPECT_EQ(visuals_for(t, false).hyperlink_color, link);

  // An accent that reads is taken as it is; one that never does falls to an ink.
  Tokens readable = t;
  readable.accent = theme::from_rgb(0x123a6e);
  EXPECT_EQ(hyperlink_color(readable), readable.accent);
  Tokens hopeless = t;
  hopeless.accent = theme::from_rgb(0xf0f0f0);
  // form_ink is made almost as pale as the accent, so the fallback has to pass it over and settle
  // on the dark selected_ink.
  hopeless.form_ink = theme::from_rgb(0xe0e0e0);
  hopeless.selected_ink = theme::from_rgb(0x101010);
  EXPECT_EQ(hyperlink_color(hopeless), hopeless.selected_ink);
}

TEST_F(LookState, SyncPairFollowsThePreferenceTheSystemAndTheFallback) {
  Context ctx;
  Tokens dark = Tokens::dark();
  Tokens light = Tokens::light();
  // Panel colours that no other set is likely to have let the check on Tokens::get tell which of
  // the two was installed.
  dark.panel = theme::from_rgb(0x010203);
  light.panel = theme::from_rgb(0xfafbfc);
  struct Case {
    ThemePreference preference;
    std::optional<Theme> system;
    Theme fallback;
    bool dark;
  };
  // An explicit preference beats the system theme, and a known system theme beats the fallback. In
  // the first four rows every lower-ranked input contradicts the expected answer, so a wrong order
  // of precedence fails; the last two leave only the fallback to decide.
  const Case cases[] = {
      {ThemePreference::Dark, Theme::Light, Theme::Light, true},
      {ThemePreference::Light, Theme::Dark, Theme::Dark, false},
      {ThemePreference::System, Theme::Light, Theme::Dark, false},
      {ThemePreference::System, Theme::Dark, Theme::Light, true},
      {ThemePreference::System, std::nullopt, Theme::Dark, true},
      {ThemePreference::System, std::nullopt, Theme::Light, false},
  };
  for (const Case& c : cases) {
    // All three inputs are set for each row because the rows share one Context and would otherwise
    // inherit the previous row's values.
    ctx.set_theme_preference(c.preference);
    ctx.set_system_theme(c.system);
    ctx.set_fallback_theme(c.fallback);
    EXPECT_EQ(sync_pair(ctx, dark, light), c.dark);
    EXPECT_EQ(theme::is_dark(), c.dark);
    EXPECT_EQ(Tokens::get().panel, c.dark ? dark.panel : light.panel);
  }
}

TEST_F(LookState, ApplyPairInstallsBothStylesWithTheColourVisionMode) {
  FrameDriver driver;
  Context& ctx = driver.ctx();
  // Set before apply_pair, which is handed unadjusted tokens and applies the mode itself.
  theme::set_vision(theme::ColorVision::Tritan);
  apply_pair(ctx, Tokens::dark(), Tokens::light());
  for (const bool dark : {true, false}) {
    Tokens adjusted = dark ? Tokens::dark() : Tokens::light();
    // Adjusts the copy in place, giving the tokens from which both the visuals and the spacing are
    // expected to be built.
    theme::apply_vision(adjusted, dark, theme::ColorVision::Tritan);
    const Style& s = *ctx.style_of(dark ? Theme::Dark : Theme::Light);
    EXPECT_EQ(s.visuals, visuals_for(adjusted, dark));
    EXPECT_EQ(s.spacing.item_spacing, (Vec2{adjusted.space_04, adjusted.space_03}));
    EXPECT_EQ(s.spacing.button_padding, (Vec2{adjusted.space_04, adjusted.space_02}));
    EXPECT_EQ(s.interaction.tooltip_delay, 0.3f);
    EXPECT_FALSE(s.interaction.show_tooltips_only_when_still);
  }

  // The visuals in force reach the toolkit's own style in the next frame.
  ctx.set_theme_preference(ThemePreference::Light);
  const FrameResult r = driver.frame([&](Region&) {
    const ImVec4 bg = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
    // ImGui holds style colours as floats from 0 to 1 with straight alpha, so the fill is
    // unmultiplied and the float scaled by 255. Half a step of tolerance absorbs the conversion.
    const Color panel = theme::unmultiplied(ctx.style().visuals.window_fill);
    EXPECT_NEAR(bg.x * 255.0f, panel.r, 0.5f);
    EXPECT_NEAR(bg.z * 255.0f, panel.b, 0.5f);
    EXPECT_EQ(ImGui::GetStyle().ItemSpacing.x, ctx.style().spacing.item_spacing.x);
  });
  EXPECT_EQ(r.pass, 1u);
}

TEST_F(LookState, PanelMotionHoldsTheAnimationTime) {
  struct Case {
    float animation;
    bool reduce;
    float want;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // A positive, finite time is held between 0.12 and 0.16: 0.2 comes down to 0.16, 0.05 goes up to
  // 0.12 and 0.14 passes. Zero, negative, infinite and NaN times mean no motion and are not lifted
  // to the lower bound. Reduced motion gives 0 even for 0.14.
  const Case cases[] = {{0.2f, false, 0.16f}, {0.05f, false, 0.12f}, {0.14f, false, 0.14f}, {0.0f, false, 0.0f},
                        {-1.0f, false, 0.0f}, {inf, false, 0.0f},    {std::nanf(""), false, 0.0f}, {0.14f, true, 0.0f}};
  Context ctx;
  // Makes the light style the one in force, since that is the style edited in the loop.
  ctx.set_theme_preference(ThemePreference::Light);
  for (const Case& c : cases) {
    // Edits a copy and hands it back through set_style_of, so the context learns of the change.
    Style s = *ctx.style_of(Theme::Light);
    s.animation_time = c.animation;
    ctx.set_style_of(Theme::Light, s);
    EXPECT_EQ(panel_motion_duration(ctx, c.reduce), c.want) << c.animation;
  }
}

}  // namespace
}  // namespace style_test
}  // namespace zorl::gui
