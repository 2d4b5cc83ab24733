/*
 * Checks how working colours are derived from a token record: a tab's accent, the look of a chosen
 * row, a one-accent recipe, and the opacity and brightness adjustments. The tests copy the light
 * or dark record, overwrite a few members to force one branch of a rule, and compare the outcome
 * with exact colours or a contrast ratio. A ratio of 4.5 is the bar for ink on its ground
 * throughout. The records are plain values, so a change in one test cannot reach another. Look
 * state bound to a thread is set in the last test alone, inside a thread of its own.
 */
#include "zorl/theme/tab_accent.hpp"

#include <cmath>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "zorl/theme/readability.hpp"

namespace zorl::theme {
namespace {

// The ink is searched in a fixed order: the ramp's own ink, its fill, the record's `text`, then
// black or white. The later blocks knock out one candidate at a time by making it equal to the
// soft ground, which gives a contrast of 1.
TEST(TabAccent, ForRampTakesTheFirstReadableInk) {
  const Tokens light = Tokens::light();
  const TabAccent a = TabAccent::for_ramp(light, AccentRamp::Accent);
  EXPECT_EQ(a, (TabAccent{light.accent, light.selected_ink, light.accent_soft}));
  EXPECT_NEAR(contrast_ratio(a.ink, a.soft), 6.63, 0.01);

  for (const Tokens& t : {Tokens::light(), Tokens::dark()}) {
    // The ramps are walked by number, so 0 to 6 must stay valid AccentRamp values. Black and white
    // are accepted below 4.5 because they are the last resort.
    for (int r = 0; r <= 6; ++r) {
      const TabAccent ramp = TabAccent::for_ramp(t, static_cast<AccentRamp>(r));
      EXPECT_TRUE(contrast_ratio(ramp.ink, ramp.soft) >= 4.5 || ramp.ink == black || ramp.ink == white) << r;
    }
  }
  const TabAccent sheet = TabAccent::for_ramp(light, AccentRamp::Sheet);
  EXPECT_EQ(sheet.accent, light.sheet_fill);
  EXPECT_EQ(sheet.soft, light.sheet_soft);

  // The ramp's ink fails, its fill reads.
  Tokens t = light;
  t.mesh_ink = t.mesh_soft;
  t.mesh_fill = black;
  EXPECT_EQ(TabAccent::for_ramp(t, AccentRamp::Mesh).ink, black);
  // Ink and fill fail, `text` reads.
  t.mesh_fill = t.mesh_soft;
  // `mesh_ink` still equals `mesh_soft` from the step above, so ink and fill both have a contrast
  // of 1 here and the search has to reach `text`.
  EXPECT_EQ(TabAccent::for_ramp(t, AccentRamp::Mesh).ink, t.text);
  // Nothing reads on a mid grey: black or white, never a third colour.
  t.render_soft = from_rgb(0x767676);
  // #808080 on #767676 is only about 1.15 to 1, so ink, fill and `text` all drop out. Black then
  // reaches about 4.6 and white about 4.5, and black wins.
  t.render_ink = t.render_fill = t.text = from_rgb(0x808080);
  EXPECT_EQ(TabAccent::for_ramp(t, AccentRamp::Render).ink, black);
  // A slightly darker ground tips the choice: on #707070 black falls to about 4.2 while white
  // rises to about 5.0.
  t.render_soft = from_rgb(0x707070);
  EXPECT_EQ(TabAccent::for_ramp(t, AccentRamp::Render).ink, white);
}

// The fill is tried in the order `nav_press`, `hover`, `panel_header`, and the first one
// `form_ink` reads on is taken. When none does, ink and ground swap roles.
TEST(Chosen, NeutralKeepsTheCandidateColour) {
  const Tokens light = Tokens::light();
  const Chosen c = Chosen::neutral(light);
  EXPECT_NEAR(contrast_ratio(light.form_ink, composite(light.nav_press, white)), 12.0, 0.01);
  EXPECT_EQ(c.fill, light.nav_press);
  EXPECT_EQ(c.ink, light.form_ink);
  EXPECT_EQ(c.border, light.control_border);
  EXPECT_EQ(c.mark_fill, light.form_ink);
  EXPECT_EQ(c.mark_ink, light.dialog_body);
  EXPECT_EQ(c.dim_ink, light.form_dim);

  // A translucent candidate is kept as stored, not as laid over the surface.
  Tokens t = light;
  // A fill equal to the ink cannot be read, so the first candidate is rejected and `hover` is
  // next.
  t.nav_press = t.form_ink;
  t.hover = from_rgba(0xdce2ea80u);
  EXPECT_EQ(Chosen::neutral(t).fill, t.hover);
  // No candidate reads: the inverted pair.
  t.hover = t.panel_header = t.form_ink;
  // The border does not take part in the swap and stays `control_border`.
  const Chosen inverted = Chosen::neutral(t);
  EXPECT_EQ(inverted.fill, t.form_ink);
  EXPECT_EQ(inverted.ink, t.dialog_body);
  EXPECT_EQ(inverted.border, t.control_border);
}

// An explicit `chosen.mark_ink` wins. Without one the ink is worked out for `chosen.mark_fill`,
// and without that for `form_primary_fill`.
TEST(Chosen, MarkInkFallsBackThroughTheChosenLook) {
  Tokens t = Tokens::light();
  EXPECT_EQ(t.chosen_mark_ink(), t.ink_on_fill(t.form_primary_fill));
  EXPECT_EQ(t.chosen_mark_ink(), white);  // white reads on #236ead
  t.chosen.mark_fill = from_rgb(0xf0f0f0);
  EXPECT_EQ(t.chosen_mark_ink(), t.tab_on_fill_dark);  // black beats form_ink on a light fill
  t.chosen.mark_ink = from_rgb(0x123456);
  EXPECT_EQ(t.chosen_mark_ink(), from_rgb(0x123456));
}

TEST(DerivedCardFill, IsASixtyPercentMixTowardTheInk) {
  // A dark ink gives a tiny mix factor, so the white ground only drops to about 252 per channel.
  // 252 times 0.6 is 151.2, stored as 151, and the alpha 153 is 255 times 0.6.
  EXPECT_EQ(Tokens::light().derived_card_fill(), (Color{151, 151, 151, 153}));
  // Dark: f = (222+226+232)/7650; #272b34 toward #dee2e8 gives (55, 59, 68), then 60 percent.
  EXPECT_EQ(Tokens::dark().derived_card_fill(), (Color{33, 35, 41, 153}));
}

TEST(AccentRecipe, SpreadsOneAccentOverTheFamily) {
  const Tokens light = Tokens::light();
  // No soft strength is given, so the light default of 0.18 applies. Red of the soft is then 250 -
  // (250 - 38) * 0.18 = 211.84, or 0xd4.
  const AccentRecipe recipe{std::nullopt, 4.5, 0, OnAccentInk::Light, AccentReach{AccentReach::controls}};
  const Tokens t = light.with_accent_recipe(from_rgb(0x2678da), false, recipe);
  EXPECT_EQ(t.accent_soft, from_rgb(0xd4e3f6));
  EXPECT_EQ(t.selected_bg, from_rgb(0xd4e3f6));
  // This is the accent mixed 35 percent toward black: green is 120 * 0.65 = 78, or 0x4e.
  EXPECT_EQ(t.selected_ink, from_rgb(0x194e8e));
  EXPECT_NEAR(contrast_ratio(t.selected_ink, t.accent_soft), 6.39, 0.01);
  EXPECT_EQ(t.on_accent, black);  // white reaches only 4.39
  EXPECT_EQ(t.accent, from_rgb(0x2678da));
  EXPECT_EQ(t.chip, from_rgb(0x2678da));
  EXPECT_EQ(t.form_primary, from_rgb(0x2678da));
  EXPECT_EQ(t.form_primary_fill, from_rgb(0x2678da));
  // Only the family changes.
  Tokens rest = t;
  // The eight members of the family are put back one by one, so the comparison of whole records
  // fails if the recipe wrote to any other member.
  rest.accent = light.accent, rest.accent_soft = light.accent_soft, rest.selected_bg = light.selected_bg;
  rest.selected_ink = light.selected_ink, rest.on_accent = light.on_accent, rest.chip = light.chip;
  rest.form_primary = light.form_primary, rest.form_primary_fill = light.form_primary_fill;
  EXPECT_EQ(rest, light);

  // Without the controls family nothing changes.
  for (std::uint8_t reach : {std::uint8_t{0}, std::uint8_t{AccentReach::all & ~AccentReach::controls}}) {
    AccentRecipe without = recipe;
    without.reach = AccentReach{reach};
    EXPECT_EQ(light.with_accent_recipe(from_rgb(0xff0000), true, without), light);
  }

  // A floor below 4.5 still asks for 4.5; a higher floor takes more steps.
  AccentRecipe low = recipe;
  low.text_floor = 2;
  EXPECT_EQ(light.with_accent_recipe(from_rgb(0x2678da), false, low), t);
  const Color grey = from_rgb(0xcccccc);
  AccentRecipe strict = recipe;
  strict.text_floor = 3;
  const Tokens g = light.with_accent_recipe(grey, false, strict);
  // 0.35 and 0.45 are not enough on this soft; 0.55 is.
  EXPECT_LT(contrast_ratio(mix(grey, black, 0.45), g.accent_soft), 4.5);
  // 204 * 0.45 = 91.8, so the ink is 92 in each channel.
  EXPECT_EQ(g.selected_ink, mix(grey, black, 0.55));
  strict.text_floor = 30;  // unreachable: the last mix is the target itself
  // The `dark` flag picks the direction of the mixes: toward black for a light record, toward
  // white for a dark one.
  EXPECT_EQ(light.with_accent_recipe(grey, false, strict).selected_ink, black);
  EXPECT_EQ(light.with_accent_recipe(grey, true, strict).selected_ink, white);
}

TEST(AccentRecipe, SoftStrengthAndOnAccentInk) {
  const Tokens light = Tokens::light();
  const Color accent = from_rgb(0x2678da);
  const Color p = light.panel;
  // Isolates the soft colour: a panel-to-accent mix whose strength is the recipe's, or 0.18 in
  // light and 0.3 in dark when none is given.
  auto soft_of = [&](std::optional<float> s, bool dark) {
    AccentRecipe r;
    r.soft = s;
    return light.with_accent_recipe(accent, dark, r).accent_soft;
  };
  EXPECT_EQ(soft_of(std::nullopt, false), mix(p, accent, 0.18));
  EXPECT_EQ(soft_of(std::nullopt, true), mix(p, accent, 0.3));
  // Strengths are held between 0.05 and 0.5.
  EXPECT_EQ(soft_of(0.9f, false), mix(p, accent, 0.5));
  EXPECT_EQ(soft_of(0.0f, false), mix(p, accent, 0.05));
  EXPECT_EQ(soft_of(0.25f, true), mix(p, accent, 0.25f));
  // NaN counts as no strength given. It needs handling of its own, because comparisons with NaN
  // are false and a plain clamp would let it through.
  EXPECT_EQ(soft_of(std::numeric_limits<float>::quiet_NaN(), true), mix(p, accent, 0.3));

  struct Case {
    Color accent;
    OnAccentInk ink;
    Color expected;
  };
  // The requested ink is a preference that yields to contrast: Dark on #1a507f still gives white,
  // as black reaches only about 2.5 there.
  const Case cases[] = {
      {from_rgb(0x1a507f), OnAccentInk::Light, white},  {from_rgb(0x1a507f), OnAccentInk::Dark, white},
      {from_rgb(0x1a507f), OnAccentInk::Auto, white},   {from_rgb(0xf0f0f0), OnAccentInk::Light, black},
      {from_rgb(0xf0f0f0), OnAccentInk::Dark, black},   {from_rgb(0xf0f0f0), OnAccentInk::Auto, black},
      {from_rgb(0x2678da), OnAccentInk::Light, black},  {from_rgb(0x2678da), OnAccentInk::Dark, black},
  };
  for (const auto& c : cases) {
    AccentRecipe r;
    r.on_accent = c.ink;
    EXPECT_EQ(light.with_accent_recipe(c.accent, false, r).on_accent, c.expected);
  }
  // A translucent accent is used by its opaque form.
  AccentRecipe r;
  EXPECT_EQ(light.with_accent_recipe(from_rgba(0x2678da80u), false, r).accent, opaque_srgb(from_rgba(0x2678da80u)));
}

TEST(PanelOpacity, MakesSurfacesTranslucentAsFarAsTheirInksAllow) {
  const Tokens light = Tokens::light();
  // At 100 or more, and for any value that is not finite, negative infinity included, the record
  // must stay untouched.
  for (float no_op : {100.0f, 150.0f, std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    Tokens t = light;
    t.apply_panel_opacity(no_op);
    EXPECT_EQ(t, light) << no_op;
  }
  Tokens at10 = light;
  at10.apply_panel_opacity(10);
  Tokens at40 = light;
  at40.apply_panel_opacity(40);
  // Low requests are held at a limit, so 10 percent gives the same record as 40.
  EXPECT_EQ(at10, at40);
  EXPECT_NE(at40, light);

  Tokens t = Tokens::dark();
  t.apply_panel_opacity(60);
  for (Color c : {t.panel, t.panel_header, t.toolbar, t.timeline, t.dialog_bg, t.dialog_body, t.dialog_footer,
                  t.overlay, t.nav_tip}) {
    // 60 percent of 255 is 153. This is a lower bound because a surface stays more opaque when its
    // inks need it.
    EXPECT_GE(c.a, 153);
  }
  EXPECT_LT(t.panel.a, 255);
  // The colour itself is kept: only its opacity changes.
  EXPECT_NEAR(unmultiplied(t.panel).r, 0x27, 1);
  EXPECT_NEAR(unmultiplied(t.panel).b, 0x34, 1);
  // Colours outside the list stay.
  EXPECT_EQ(t.accent, Tokens::dark().accent);
  EXPECT_EQ(t.field, Tokens::dark().field);
}

TEST(SurfaceBrightness, ScalesTheListedSurfacesWithinItsLimits) {
  const Tokens light = Tokens::light();
  for (float no_op : {100.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    Tokens t = light;
    t.apply_surface_brightness(no_op);
    EXPECT_EQ(t, light);
  }
  // The default record has no border lines, so these are added to show which of them brightness
  // reaches.
  auto at = [&](float pct) {
    Tokens t = light;
    t.borders.primary = BorderLine{1, from_rgb(0x646464)};
    t.borders.primary_inset = InsetLine{1, from_rgba(0x64646480u), 2};
    t.borders.bevel = Bevel{1, from_rgb(0x646464), from_rgb(0x646464), from_rgb(0x646464), from_rgb(0x646464)};
    t.apply_surface_brightness(pct);
    return t;
  };
  // The percentage is held between 60 and 120.
  EXPECT_EQ(at(200), at(120));
  EXPECT_EQ(at(10), at(60));
  EXPECT_NE(at(99.5f), at(100));

  const Tokens dim = at(60);
  EXPECT_EQ(dim.panel, from_rgb(0x969797));  // 250, 251, 252 times 0.6, to nearest
  // These are straight channels after dimming, 128 * 0.6 = 77, and they are premultiplied once
  // more to (46, 50, 58). They only happen to match the numbers of the undimmed stored colour.
  EXPECT_EQ(dim.nav_tip_key_border, premultiplied(77, 84, 96, 153));  // #808ca0 times 0.6, alpha kept
  EXPECT_EQ(dim.borders.primary->color, from_rgb(0x3c3c3c));
  EXPECT_EQ(dim.borders.primary_inset->color, premultiplied(60, 60, 60, 128));
  EXPECT_EQ(dim.borders.bevel, at(100).borders.bevel);  // bevel colours are not changed
  EXPECT_EQ(dim.accent, light.accent);
  EXPECT_EQ(dim.text, light.text);
  const Tokens bright = at(120);
  EXPECT_EQ(bright.control_fill, white);  // held at 255

  Tokens clear = light;
  // A fully transparent colour has no straight channels to recover, so it must pass through as
  // zeros.
  clear.panel = Color{0, 0, 0, 0};
  clear.apply_surface_brightness(80);
  EXPECT_EQ(clear.panel, (Color{0, 0, 0, 0}));
}

// The call both updates `panel` in the record and returns it. An opaque panel is left as it is.
TEST(ProtectTabPanel, OnlyEverRaisesThePanelsOpacity) {
  Tokens t = Tokens::light();
  EXPECT_EQ(t.protect_tab_panel(), Tokens::light().panel);
  EXPECT_EQ(t, Tokens::light());
  t.panel = from_rgba(0xfafbfc20u);
  const Color out = t.protect_tab_panel();
  EXPECT_EQ(out, t.panel);
  EXPECT_GT(out.a, 0x20);
  // The fill's unmultiplied channels (as 8-bit values), premultiplied again by the new alpha.
  const Color straight = unmultiplied(from_rgba(0xfafbfc20u));
  EXPECT_EQ(out, premultiplied(straight.r, straight.g, straight.b, out.a));
}

}  // namespace
}  // namespace zorl::theme

namespace zorl::theme {
namespace {

TEST(TabAccent, FallbackIsTheAccentRampOfTheTokensInForce) {
  // What a panel gets when no tab accent was stored: the dark set on a fresh thread.
  std::thread([] {
    EXPECT_EQ(TabAccent::for_ramp(Tokens::get(), AccentRamp::Accent),
              TabAccent::for_ramp(Tokens::dark(), AccentRamp::Accent));
    set_dark(false);
    EXPECT_EQ(TabAccent::for_ramp(Tokens::get(), AccentRamp::Accent).ink, Tokens::light().selected_ink);
  }).join();
}

}  // namespace
}  // namespace zorl::theme
