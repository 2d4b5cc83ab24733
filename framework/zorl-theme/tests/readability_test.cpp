#include "zorl/theme/readability.hpp"

#include <array>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "references.hpp"

namespace zorl::theme {
namespace {

Color of(const std::array<std::uint8_t, 4>& c) { return {c[0], c[1], c[2], c[3]}; }

// Whether every ink reads on the fill over both black and white, measured independently
// of the order in which readable_fill tries candidates.
bool reads_over_both(Color fill, const std::vector<Color>& inks) {
  for (Color backdrop : {black, white}) {
    const Color ground = composite(fill, backdrop);
    for (Color ink : inks) {
      if (contrast_ratio(composite(ink, ground), ground) < 4.5) return false;
    }
  }
  return true;
}

TEST(Contrast, MatchesTheReferenceRatios) {
  for (const auto& c : references::contrast_cases) {
    EXPECT_NEAR(contrast_ratio(of(c.a), of(c.b)), c.ratio, 1e-12);
    EXPECT_EQ(contrast_ratio(of(c.a), of(c.b)), contrast_ratio(of(c.b), of(c.a)));
  }
  EXPECT_DOUBLE_EQ(contrast_ratio(black, white), 21.0);
  EXPECT_DOUBLE_EQ(contrast_ratio(from_rgb(0x7f3a10), from_rgb(0x7f3a10)), 1.0);
}

TEST(Composite, UnmultipliesThenBlendsAndRounds) {
  struct Case {
    Color color, under, expected;
  };
  const Case cases[] = {
      {{10, 20, 30, 255}, {200, 200, 200, 255}, {10, 20, 30, 255}},   // opaque: as stored
      {{10, 20, 30, 0}, {200, 100, 50, 255}, {200, 100, 50, 255}},    // transparent: the ground
      {{128, 0, 0, 128}, {255, 255, 255, 255}, {255, 127, 127, 255}},
      {{128, 0, 0, 128}, {255, 255, 255, 7}, {255, 127, 127, 255}},   // the ground's alpha is not looked at
      {{153, 153, 153, 153}, {0, 0, 0, 255}, {153, 153, 153, 255}},
      {{1, 1, 1, 2}, {100, 100, 100, 255}, {100, 100, 100, 255}},     // 99.6 rounds up
  };
  for (const auto& c : cases) EXPECT_EQ(composite(c.color, c.under), c.expected);
}

TEST(ReadableFill, KeepsAReadableFillAndOtherwiseRaisesItsAlpha) {
  const Color ink = from_rgb(0x1b2430);
  // No inks: every candidate reads, so the least opacity allowed is the answer.
  EXPECT_EQ(readable_fill(from_rgba(0xffffff80u), {}, 1.0f), from_rgba(0xffffff80u));
  EXPECT_EQ(readable_fill(white, {}, 0.4f), premultiplied(255, 255, 255, 102));
  // An opaque fill that reads is kept as it is.
  const Color inks[] = {ink};
  EXPECT_EQ(readable_fill(white, inks, 1.0f), white);
  // A light fill with a dark ink: over black the fill must be nearly opaque.
  const Color raised = readable_fill(white, inks, 0.4f);
  EXPECT_GT(raised.a, 102);
  EXPECT_LT(raised.a, 255);
  EXPECT_TRUE(reads_over_both(raised, {ink}));
  EXPECT_FALSE(reads_over_both(premultiplied(255, 255, 255, static_cast<std::uint8_t>(raised.a - 1)), {ink}));
  // A translucent fill that does not read even at 255: the unmultiplied colour, opaque.
  const Color grey_inks[] = {from_rgb(0x808080)};
  EXPECT_EQ(readable_fill(premultiplied(0x80, 0x80, 0x80, 40), grey_inks, 0.5f), (Color{0x80, 0x80, 0x80, 255}));
  // NaN or negative opacity starts at alpha 0.
  EXPECT_EQ(readable_fill(white, {}, std::nanf("")), (Color{0, 0, 0, 0}));
  EXPECT_EQ(readable_fill(white, {}, -3.0f), (Color{0, 0, 0, 0}));
}

TEST(ReadableFill, NeverFallsBelowTheMinimumOpacity) {
  const std::vector<Color> fills{from_rgb(0xfafbfc), from_rgb(0x272b34), from_rgba(0xffffffebu),
                                 from_rgba(0x22262ef0u), from_rgb(0x808080), from_rgba(0x2678da99u)};
  const std::vector<std::vector<Color>> ink_sets{
      {}, {from_rgb(0x262a32)}, {from_rgb(0xdee2e8), from_rgb(0x949ba8)}, {black, white}};
  for (Color fill : fills) {
    for (const auto& inks : ink_sets) {
      for (float min : {0.0f, 0.4f, 0.75f, 1.0f}) {
        const Color out = readable_fill(fill, inks, min);
        EXPECT_GE(out.a, std::round(min * fill.a));
        const bool fallback = out.a == 255 && !reads_over_both(out, inks);
        EXPECT_TRUE(fallback || reads_over_both(out, inks));
      }
    }
  }
}

TEST(TypedInk, ReachesSevenByTheSmallestMix) {
  // #949494 on white has a ratio of about 3.
  const Color grey = from_rgb(0x949494);
  ASSERT_NEAR(contrast_ratio(grey, white), 3.0, 0.05);
  const Color on_white = readability::typed_ink(white, grey);
  EXPECT_GE(contrast_ratio(on_white, white), 7.0);
  EXPECT_LT(contrast_ratio(on_white, white), 7.1);  // only just above: the high end of the bisection
  EXPECT_LT(on_white.r, grey.r);
  // One channel step lighter no longer reaches 7.
  const Color lighter{static_cast<std::uint8_t>(on_white.r + 1), static_cast<std::uint8_t>(on_white.g + 1),
                      static_cast<std::uint8_t>(on_white.b + 1), 255};
  EXPECT_LT(contrast_ratio(lighter, white), 7.0);

  const Color dim = from_rgb(0x303030);
  const Color on_black = readability::typed_ink(black, dim);
  EXPECT_GT(on_black.r, dim.r);
  EXPECT_GE(contrast_ratio(on_black, black), 7.0);
  // A fully transparent fill counts as its stored channels, opaque.
  EXPECT_EQ(readability::typed_ink(Color{0, 0, 0, 0}, dim), on_black);
  // An ink that already reads is kept.
  EXPECT_EQ(readability::typed_ink(white, from_rgb(0x6e7480)), from_rgb(0x6e7480));
}

TEST(HintInk, IsFainterThanTypedTextAndStillReads) {
  const Tokens light = Tokens::light();
  // On white both dims read; the fainter one wins.
  const Color typed = readability::typed_ink(white, light.text);
  EXPECT_EQ(readability::hint_ink(light, white, typed), light.text_dim);

  Tokens t = light;
  std::vector<Color> greys;
  for (int v = 0; v <= 255; v += 17) greys.push_back(from_rgb(static_cast<std::uint32_t>(v * 0x010101)));
  for (Color fill : greys) {
    for (Color ink : greys) {
      for (Color dim : {greys[3], greys[8], greys[12]}) {
        t.text_dim = dim;
        t.form_dim = ink;
        const Color typed_here = readability::typed_ink(fill, ink);
        const Color hint = readability::hint_ink(t, fill, typed_here);
        const Color h = opaque_srgb(fill);
        if (hint != typed_here) {
          EXPECT_LE(contrast_ratio(hint, h), contrast_ratio(typed_here, h));
        }
      }
    }
  }
}

TEST(HintInk, FallsBackToAFadedTypedInk) {
  Tokens t = Tokens::light();
  // Neither dim reads on white and neither mix of them qualifies: black typed ink is faded
  // toward white as far as 7 allows (half of 21, held to 7).
  t.text_dim = white;
  t.form_dim = white;
  const Color hint = readability::hint_ink(t, white, black);
  const double r = contrast_ratio(hint, white);
  EXPECT_GE(r, 4.5);
  EXPECT_LT(r, 21.0);
  // A mix of the best sub-4.5 dim toward the typed ink, when it lands below the typed ink.
  t.text_dim = from_rgb(0xcccccc);
  t.form_dim = from_rgb(0xdddddd);
  const Color mixed = readability::hint_ink(t, white, black);
  EXPECT_GE(contrast_ratio(mixed, white), 4.5);
  EXPECT_LT(contrast_ratio(mixed, white), 4.6);
  // A typed ink that reads too weakly to fade stays itself.
  const Color weak = from_rgb(0x777777);
  EXPECT_EQ(readability::hint_ink(t, white, weak), weak);
}

TEST(InkOnFill, PicksTheReadableCandidate) {
  const Tokens light = Tokens::light();
  const Tokens dark = Tokens::dark();
  // White reaches only 4.39 on #2678da, form_ink 3.56, black 4.78.
  EXPECT_EQ(light.ink_on_fill(light.accent), light.tab_on_fill_dark);
  EXPECT_EQ(light.ink_on_fill(light.accent), black);
  EXPECT_EQ(dark.ink_on_fill(dark.accent), black);
  EXPECT_EQ(light.ink_on_fill(from_rgb(0x1a507f)), white);  // on_accent reads
  // A tie keeps the earlier candidate.
  Tokens t = light;
  t.on_accent = from_rgb(0x808080);
  t.form_ink = from_rgb(0x808080);
  t.tab_on_fill_dark = from_rgb(0x808080);
  EXPECT_EQ(t.ink_on_fill(from_rgb(0x808080)), t.on_accent);
}

TEST(SelectionAndInkOn, ChooseByTheirThresholds) {
  Tokens t = Tokens::light();
  EXPECT_EQ(readability::selection_ink(t), t.form_primary);
  t.selected_bg = t.form_primary;
  EXPECT_EQ(readability::selection_ink(t), t.selected_ink);

  const Tokens l = Tokens::light();
  EXPECT_EQ(readability::ink_on(l, white, from_rgb(0x6e7480), 4.5), from_rgb(0x6e7480));
  EXPECT_EQ(readability::ink_on(l, white, from_rgb(0x6e7480), 7.0), l.form_ink);  // form_ink reads better
  Tokens u = l;
  u.selected_ink = black;
  EXPECT_EQ(readability::ink_on(u, white, white, 4.5), black);
  u.selected_ink = u.form_ink;
  EXPECT_EQ(readability::ink_on(u, white, white, 4.5), u.selected_ink);  // equal: selected_ink
}

TEST(ThemeTraits, DarkAndHighContrast) {
  EXPECT_EQ(readability::theme_traits(Tokens::light()), (readability::ThemeTraits{false, false}));
  EXPECT_EQ(readability::theme_traits(Tokens::dark()), (readability::ThemeTraits{true, false}));
  Tokens t = Tokens::light();
  t.form_ink = black;
  t.dialog_footer = white;
  EXPECT_EQ(readability::theme_traits(t), (readability::ThemeTraits{false, true}));
}

TEST(FieldInks, UseTheFieldGroundOnlyWithABevel) {
  Tokens t = Tokens::light();
  t.field = black;
  t.control_fill = white;
  EXPECT_EQ(t.field_ink(), readability::typed_ink(white, t.text));
  EXPECT_EQ(t.field_hint(), readability::hint_ink(t, white, t.field_ink()));
  t.borders.bevel = Bevel{1, white, white, black, black};
  const Color on_black = t.field_ink();
  EXPECT_GE(contrast_ratio(on_black, black), 7.0);
  EXPECT_EQ(t.field_hint(), readability::hint_ink(t, black, on_black));
}

}  // namespace
}  // namespace zorl::theme
