#include "zorl/theme/accent.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "oklab_references.hpp"
#include "zorl/theme/readability.hpp"

namespace zorl::theme::accent {
namespace {

Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b, 255}; }

float hue_distance(float a, float b) {
  const float d = std::fabs(std::fmod(a - b + 540.0f, 360.0f) - 180.0f);
  return d;
}

void expect_near_colour(Color got, std::array<std::uint8_t, 3> want, const char* what) {
  EXPECT_NEAR(got.r, want[0], 1) << what;
  EXPECT_NEAR(got.g, want[1], 1) << what;
  EXPECT_NEAR(got.b, want[2], 1) << what;
  EXPECT_EQ(got.a, 255) << what;
}

TEST(Oklch, AgreesWithTheDoublePrecisionReference) {
  for (const auto& c : oklab_references::lch_cases) {
    const Lch got = to_oklch(rgb(c.rgb[0], c.rgb[1], c.rgb[2]));
    SCOPED_TRACE(testing::Message() << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]));
    EXPECT_NEAR(got.l, c.l, 2e-5);
    EXPECT_NEAR(got.c, c.c, 2e-5);
    EXPECT_GE(got.h, 0.0f);
    EXPECT_LT(got.h, 360.0f);
    if (c.c > 1e-3) {
      EXPECT_LT(hue_distance(got.h, static_cast<float>(c.h)), 0.02f);
    }
  }
  for (const auto& c : oklab_references::colour_cases) {
    SCOPED_TRACE(testing::Message() << c.l << " " << c.c << " " << c.h);
    expect_near_colour(oklch(c.l, c.c, c.h), c.rgb, "oklch");
  }
}

// sRGB -> OKLCH -> sRGB over a grid of colours gives the colour back within a channel
// step. Not in the corner of pure blue: there the constant-hue ray leaves the gamut
// (near chroma 0.3) before it reaches the colour, so the bisection stops short of it,
// as the double-precision reference does too.
TEST(Oklch, RoundTripsOverAGrid) {
  int worst = 0;
  for (int r = 0; r < 256; r += 15) {
    for (int g = 0; g < 256; g += 15) {
      for (int b = 0; b < 256; b += 15) {
        if (r < 30 && g < 30 && b > 220) continue;
        const Color c = rgb(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b));
        const Lch lch = to_oklch(c);
        const Color back = oklch(lch.l, lch.c, lch.h);
        worst = std::max({worst, std::abs(back.r - c.r), std::abs(back.g - c.g), std::abs(back.b - c.b)});
      }
    }
  }
  EXPECT_LE(worst, 1);
  const Lch blue = to_oklch(rgb(0, 0, 255));
  expect_near_colour(oklch(blue.l, blue.c, blue.h), {0, 43, 235}, "the blue corner");
}

TEST(Oklch, HoldsChromaInsideTheGamut) {
  for (float h : {0.0f, 29.0f, 145.0f, 250.0f}) {
    EXPECT_EQ(oklch(0.6f, 1.0f, h), oklch(0.6f, 0.4f, h)) << h;  // both beyond the edge: the edge
    const Color grey = oklch(0.6f, 0.0f, h);
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
  }
  EXPECT_EQ(oklch(1.2f, 0.1f, 40.0f), white);
  EXPECT_EQ(oklch(-1.0f, 0.1f, 40.0f), black);
  EXPECT_EQ(oklch(0.5f, -0.3f, 40.0f), oklch(0.5f, 0.0f, 40.0f));
}

TEST(Describe, GreysAndTheGamutEdge) {
  for (std::uint8_t v : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{128}, std::uint8_t{250}}) {
    EXPECT_LT(describe(rgb(v, v, v)).vividness, 0.01f) << int(v);
  }
  // At lightness 1 the gamut leaves almost no chroma, so the float rounding of white's
  // (zero) chroma shows as a trace of vividness.
  EXPECT_LT(describe(white).vividness, 0.1f);
  const Described red = describe(rgb(255, 0, 0));
  EXPECT_NEAR(red.hue, 29.23f, 0.05f);
  EXPECT_EQ(red.vividness, 100.0f);
  // Alpha is ignored: the stored channels are read as they are.
  EXPECT_EQ(describe(Color{255, 0, 0, 7}).hue, red.hue);
  // The edge colour of a hue at full chroma reads back as fully vivid.
  EXPECT_EQ(describe(oklch(0.6f, 1.0f, 145.0f)).vividness, 100.0f);
}

TEST(Solve, HueRuleNearRed) {
  const Color bg = rgb(250, 251, 252);
  auto at = [&](float hue, float vividness) { return solve(hue, vividness, 0.5f, 0.5f, bg, 1.0); };
  EXPECT_EQ(at(25, 55), at(19, 55));
  EXPECT_EQ(at(29, 55), at(39, 55));
  EXPECT_EQ(at(38.9f, 55), at(39, 55));
  EXPECT_EQ(at(19.1f, 55), at(19, 55));
  EXPECT_NE(at(19, 55), at(39, 55));
  // Outside the band and at vividness 20 or less the hue is kept.
  EXPECT_LT(hue_distance(describe(at(45, 55)).hue, 45), 1.0f);
  EXPECT_LT(hue_distance(describe(at(25, 20)).hue, 25), 3.0f);
  EXPECT_NE(at(25, 20), at(19, 20));
  EXPECT_EQ(at(-30, 55), at(330, 55));
  EXPECT_EQ(at(400, 55), at(40, 55));
}

TEST(Solve, LightnessSearch) {
  const Color white_bg = rgb(255, 255, 255);
  // Equal band ends: the one lightness, whether or not it reaches the floor.
  EXPECT_NEAR(to_oklch(solve(250, 55, 0.5f, 0.5f, white_bg, 21.0)).l, 0.5f, 0.005f);
  // The middle 0.775 is too light on white; candidate 4 (0.6583) is the nearest that reaches 3:1.
  const Color three = solve(250, 55, 0.6f, 0.95f, white_bg, 3.0);
  EXPECT_NEAR(to_oklch(three).l, 0.6583f, 0.004f);
  EXPECT_GE(contrast_ratio(three, white_bg), 3.0);
  EXPECT_LT(contrast_ratio(solve(250, 55, 0.6f + 0.35f * 5.0f / 24.0f, 0.6f + 0.35f * 5.0f / 24.0f, white_bg, 1.0),
                           white_bg),
            3.0);
  // Nothing reaches 4.5: the darkest (the best ratio) wins.
  EXPECT_NEAR(to_oklch(solve(250, 55, 0.6f, 0.95f, white_bg, 4.5)).l, 0.6f, 0.004f);
  // The band in either order.
  EXPECT_EQ(solve(250, 55, 0.6f, 0.42f, white_bg, 3.0), solve(250, 55, 0.42f, 0.6f, white_bg, 3.0));
  EXPECT_EQ(solve(250, 55, 0.6f, NAN, white_bg, 3.0), solve(250, 55, 0.6f, 0.6f, white_bg, 3.0));
}

TEST(Solve, DefaultSwatchesOnTheBuiltInPanels) {
  struct Case {
    Color panel;
    float low, high, middle;
  };
  for (const Case& c : {Case{rgb(0xfa, 0xfb, 0xfc), 0.42f, 0.6f, 0.51f}, Case{rgb(0x27, 0x2b, 0x34), 0.66f, 0.84f, 0.75f}}) {
    for (float hue : {0.0f, 250.0f, 190.0f, 145.0f, 300.0f}) {
      const float vividness = hue == 0.0f ? 0.0f : 55.0f;
      const Color got = solve(hue, vividness, c.low, c.high, c.panel, 3.0);
      EXPECT_NEAR(to_oklch(got).l, c.middle, 0.004f) << hue;
      EXPECT_GE(contrast_ratio(got, c.panel), 3.0) << hue;
    }
  }
}

TEST(Solve, VividnessAndBackground) {
  const Color bg = rgb(250, 251, 252);
  const Color grey = solve(250, 0, 0.5f, 0.5f, bg, 1.0);
  EXPECT_EQ(grey.r, grey.g);
  EXPECT_EQ(grey.g, grey.b);
  EXPECT_EQ(solve(250, NAN, 0.5f, 0.5f, bg, 1.0), grey);
  EXPECT_EQ(solve(250, 150, 0.5f, 0.5f, bg, 1.0), solve(250, 100, 0.5f, 0.5f, bg, 1.0));
  // Vividness 100 is 90% of the largest chroma, which is what describe calls 100.
  EXPECT_GT(describe(solve(250, 100, 0.5f, 0.5f, bg, 1.0)).vividness, 97.0f);
  EXPECT_NEAR(describe(solve(250, 50, 0.5f, 0.5f, bg, 1.0)).vividness, 50.0f, 3.0f);
  // A translucent background is un-premultiplied; alpha 0 keeps its stored channels.
  const Color white_bg = rgb(255, 255, 255);
  EXPECT_EQ(solve(250, 55, 0.6f, 0.95f, premultiplied(255, 255, 255, 128), 3.0),
            solve(250, 55, 0.6f, 0.95f, white_bg, 3.0));
  EXPECT_EQ(solve(250, 55, 0.6f, 0.95f, Color{255, 255, 255, 0}, 3.0), solve(250, 55, 0.6f, 0.95f, white_bg, 3.0));
  // Nothing breaks on numbers that are not finite.
  for (float bad : {NAN, INFINITY, -INFINITY}) {
    EXPECT_EQ(solve(bad, 55, 0.5f, 0.6f, bg, 3.0).a, 255);
    EXPECT_EQ(solve(250, 55, bad, bad, bg, 3.0).a, 255);
    EXPECT_EQ(oklch(bad, bad, bad).a, 255);
  }
}

}  // namespace
}  // namespace zorl::theme::accent
