/*
 * Checks colour conversion and colour difference from three sides: published or precomputed
 * numbers, properties that must hold over many inputs, and agreement between overloads. Packed
 * integers and Rgb values go through cielab into ciede2000, and delta_e must equal that chain
 * exactly. The Oklab half checks the trip from sRGB and back, clipping, and the nearest-centre
 * search that clustering depends on. EXPECT_EQ on floating-point results is deliberate here, since
 * symmetry and overload agreement are required to the last bit; tolerances appear where the
 * expected number itself is rounded.
 */
#include "color/color.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace tavelo::color {
namespace {

// Sharma, Wu and Dalal, "The CIEDE2000 color-difference formula: implementation notes,
// supplementary test data, and mathematical observations" (2005), Table 1: all 34 pairs. They
// cover the neutral-axis hue (7, 8), the hue wrap at 0/360 (9 to 15) and G near its extremes.
struct Pair {
  Lab lab1;
  Lab lab2;
  double de;
};
constexpr Pair kSharma[] = {
    {{50.0000, 2.6772, -79.7751}, {50.0000, 0.0000, -82.7485}, 2.0425},
    {{50.0000, 3.1571, -77.2803}, {50.0000, 0.0000, -82.7485}, 2.8615},
    {{50.0000, 2.8361, -74.0200}, {50.0000, 0.0000, -82.7485}, 3.4412},
    {{50.0000, -1.3802, -84.2814}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, -1.1848, -84.8006}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, -0.9009, -85.5211}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, 0.0000, 0.0000}, {50.0000, -1.0000, 2.0000}, 2.3669},
    {{50.0000, -1.0000, 2.0000}, {50.0000, 0.0000, 0.0000}, 2.3669},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0009}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0010}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0011}, 7.2195},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0012}, 7.2195},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0009, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0010, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0011, -2.4900}, 4.7461},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 0.0000, -2.5000}, 4.3065},
    {{50.0000, 2.5000, 0.0000}, {73.0000, 25.0000, -18.0000}, 27.1492},
    {{50.0000, 2.5000, 0.0000}, {61.0000, -5.0000, 29.0000}, 22.8977},
    {{50.0000, 2.5000, 0.0000}, {56.0000, -27.0000, -3.0000}, 31.9030},
    {{50.0000, 2.5000, 0.0000}, {58.0000, 24.0000, 15.0000}, 19.4535},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.1736, 0.5854}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2972, 0.0000}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 1.8634, 0.5757}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2592, 0.3350}, 1.0000},
    {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    {{63.0109, -31.0961, -5.8663}, {62.8187, -29.7946, -4.0864}, 1.2630},
    {{61.2901, 3.7196, -5.3901}, {61.4292, 2.2480, -4.9620}, 1.8731},
    {{35.0831, -44.1164, 3.7933}, {35.0232, -40.0716, 1.5901}, 1.8645},
    {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
    {{36.4612, 47.8580, 18.3852}, {36.2715, 50.5065, 21.2231}, 1.4146},
    {{90.8027, -2.0831, 1.4410}, {91.1528, -1.6435, 0.0447}, 1.4441},
    {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
    {{6.7747, -0.2908, -2.4247}, {5.8714, -0.0985, -2.2286}, 0.6377},
    {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
};

TEST(Ciede2000, MatchesPublishedPairsToFourDecimals) {
  // Raised before use, so the number in a failure message is the one-based pair number of the
  // table.
  int row = 0;
  for (const auto& p : kSharma) {
    ++row;
    const double de = ciede2000(p.lab1, p.lab2);
    // The table is rounded to four decimals; the rounded value must come out exactly.
    EXPECT_EQ(std::round(de * 1e4) / 1e4, p.de) << "pair " << row << ": " << de;
    // The swapped call is compared with the unrounded result, so a formula that is symmetric to
    // four decimals alone would still fail.
    EXPECT_EQ(ciede2000(p.lab2, p.lab1), de) << "pair " << row << " swapped";
  }
}

TEST(Ciede2000, SameColourIsZeroAndBlackWhiteIsTheLightnessStep) {
  // Packed values hold red in the lowest byte, so 0x0000FF is pure red and 0x3C7A12 is red 0x12,
  // green 0x7A, blue 0x3C.
  for (std::uint32_t c : {0x000000u, 0xFFFFFFu, 0x0000FFu, 0x808080u, 0x3C7A12u}) {
    const Lab lab = cielab(c);
    EXPECT_EQ(ciede2000(lab, lab), 0.0) << std::hex << c;
  }
  // At a mean lightness of 50 S_L is 1, so the difference is the white's L* itself.
  EXPECT_NEAR(ciede2000(cielab(0x000000u), cielab(0xFFFFFFu)), 100.0000039, 1e-7);
}

TEST(Ciede2000, SymmetricAndFiniteOverRandomPairs) {
  // The fixed seed makes the engine's sequence the same on every run, so a failing index can be
  // reproduced with the same standard library.
  std::mt19937_64 rng(20240607);
  std::uniform_real_distribution<double> l(0.0, 100.0);
  std::uniform_real_distribution<double> ab(-128.0, 128.0);
  std::uniform_int_distribution<int> kind(0, 3);
  // Three of the four kinds put a colour on an axis, which independent uniform draws would almost
  // never hit. Values in a braced list are evaluated left to right, so lightness is always drawn
  // before a and b.
  auto draw = [&]() -> Lab {
    switch (kind(rng)) {
      case 0: return {l(rng), 0.0, 0.0};          // neutral: hue undefined
      // The sign of zero matters to atan2: with b = -0.0 and a negative a it gives minus pi, where
      // +0.0 gives plus pi.
      case 1: return {l(rng), ab(rng), -0.0};     // on the hue wrap at 0/360 and 180
      case 2: return {l(rng), -0.0, ab(rng)};
      default: return {l(rng), ab(rng), ab(rng)};
    }
  };
  for (int i = 0; i < 20000; ++i) {
    const Lab x = draw();
    const Lab y = draw();
    const double d = ciede2000(x, y);
    // ASSERT ends the test at the first bad pair instead of reporting up to 20000 of them.
    ASSERT_TRUE(std::isfinite(d) && d >= 0.0) << i;
    ASSERT_EQ(ciede2000(y, x), d) << i;  // bit for bit, not just close
  }
}

TEST(Cielab, BlackWhiteAndPrimaries) {
  struct Case {
    Rgb rgb;
    Lab want;
    // Set per row because the expected values carry different numbers of decimals: the primaries
    // are given to four, so 1e-4 is as tight as they allow.
    double tol;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0.0, 0.0, 0.0}, 1e-12},
      {{255, 255, 255}, {100.0000039, -0.0000167, 0.0000067}, 1e-7},
      {{255, 0, 0}, {53.2408, 80.0925, 67.2032}, 1e-4},
      {{0, 255, 0}, {87.7347, -86.1827, 83.1793}, 1e-4},
      {{0, 0, 255}, {32.2970, 79.1875, -107.8602}, 1e-4},
      // Below the threshold f is linear; the exact κ = 24389/27 (not 903.3) shows at 1e-6.
      {{1, 1, 1}, {0.2741748275, -0.0000001182, 0.0000000473}, 1e-9},
  };
  for (const auto& c : cases) {
    const Lab got = cielab(c.rgb);
    // The int casts make the channels print as numbers; a std::uint8_t would be streamed as a
    // character.
    EXPECT_NEAR(got.l, c.want.l, c.tol) << int(c.rgb.r) << "," << int(c.rgb.g) << "," << int(c.rgb.b);
    EXPECT_NEAR(got.a, c.want.a, c.tol) << int(c.rgb.r) << "," << int(c.rgb.g) << "," << int(c.rgb.b);
    EXPECT_NEAR(got.b, c.want.b, c.tol) << int(c.rgb.r) << "," << int(c.rgb.g) << "," << int(c.rgb.b);
    EXPECT_EQ(cielab(pack(c.rgb)), got);
  }
}

TEST(Cielab, PackedColourHasRedInTheLowestByteAndIgnoresTheTopByte) {
  EXPECT_EQ(cielab(0x0000FFu), cielab(Rgb{255, 0, 0}));
  EXPECT_EQ(cielab(0xFF0000u), cielab(Rgb{0, 0, 255}));
  EXPECT_EQ(cielab(0xAB123456u), cielab(0x00123456u));
  // 0x123456 splits from the low end: 0x56 is red, 0x34 green and 0x12 blue.
  EXPECT_EQ(unpack(0x00123456u), (Rgb{0x56, 0x34, 0x12}));
  EXPECT_EQ(pack(Rgb{0x56, 0x34, 0x12}), 0x123456u);
}

TEST(Cielab, GreysLieOnTheNeutralAxisAndLightnessRises) {
  // Starts below zero so that black, whose lightness is 0, passes the strict comparison.
  double last = -1.0;
  // The counter is an int because a std::uint8_t wraps from 255 to 0 and would never reach 256.
  for (int v = 0; v < 256; ++v) {
    const auto c = static_cast<std::uint8_t>(v);
    const Lab lab = cielab(Rgb{c, c, c});
    // Greys are not exactly neutral: white itself has a = -0.0000167, so the bound leaves room for
    // that remainder.
    EXPECT_LT(std::fabs(lab.a), 1e-4) << v;
    EXPECT_LT(std::fabs(lab.b), 1e-4) << v;
    EXPECT_GT(lab.l, last) << v;
    last = lab.l;
  }
}

TEST(DeltaE, IsCiede2000OfTheCielabColours) {
  EXPECT_EQ(delta_e(Rgb{10, 200, 30}, Rgb{10, 200, 30}), 0.0);
  EXPECT_NEAR(delta_e(Rgb{0, 0, 0}, Rgb{255, 255, 255}), 100.0000039, 1e-7);
  const Rgb x{200, 30, 90};
  const Rgb y{180, 60, 70};
  // Exact equality ties delta_e to the same conversion and formula as the separate calls, with no
  // shortcut of its own.
  EXPECT_EQ(delta_e(x, y), ciede2000(cielab(x), cielab(y)));
  EXPECT_EQ(delta_e(pack(x), pack(y)), delta_e(x, y));
}

TEST(Oklab, BlackAndWhite) {
  EXPECT_EQ(oklab(Rgb{0, 0, 0}), (Oklab{0.0f, 0.0f, 0.0f}));
  const Oklab white = oklab(Rgb{255, 255, 255});
  EXPECT_FLOAT_EQ(white.l, 1.0f);
  EXPECT_LT(std::fabs(white.a), 1e-7f);
  EXPECT_LT(std::fabs(white.b), 1e-7f);
}

TEST(Oklab, RoundTripGivesBackEveryColour) {
  std::uint64_t mismatches = 0;
  std::uint32_t first = 0;
  // Runs through all 16,777,216 packed colours. Mismatches are counted and the first one kept, so
  // a broken conversion yields one message rather than millions.
  for (std::uint32_t c = 0; c < (1u << 24); ++c) {
    if (oklab_to_rgb(oklab(unpack(c))) != unpack(c)) {
      if (mismatches++ == 0) first = c;
    }
  }
  EXPECT_EQ(mismatches, 0u) << "first at 0x" << std::hex << first;
}

TEST(Oklab, OutOfGamutClipsEachChannel) {
  struct Case {
    Oklab lab;
    Rgb want;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The third row shows that channels clip separately: green falls below zero and becomes 0, while
  // red 240 and blue 90 stay as computed instead of being scaled with it.
  const Case cases[] = {
      {{1.5f, 0.0f, 0.0f}, {255, 255, 255}},
      {{-0.1f, 0.0f, 0.0f}, {0, 0, 0}},
      {{0.5f, 0.4f, 0.0f}, {240, 0, 90}},
      {{nan, 0.0f, 0.0f}, {0, 0, 0}},  // no gamut to clip into: black rather than garbage
  };
  for (const auto& c : cases) {
    EXPECT_EQ(oklab_to_rgb(c.lab), c.want) << c.lab.l << "," << c.lab.a << "," << c.lab.b;
  }
}

TEST(Swatch, RgbIsTheCentreInSrgb) {
  // The first value is the count, 12, and has no bearing on the colour that rgb() returns.
  const Swatch s{12, oklab(Rgb{12, 140, 250})};
  EXPECT_EQ(s.rgb(), (Rgb{12, 140, 250}));
  EXPECT_EQ(s.rgb(), oklab_to_rgb(s.lab));
}

// The result is an index, and 0 also stands for an empty list, so a caller must check for
// emptiness before using it. A comparison with NaN is false, which is why a NaN centre must lose
// even when it comes first.
TEST(Nearest, PicksTheClosestFirstOfEqualsAndNeverNan) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::vector<Oklab> centres;
    Oklab lab;
    std::size_t want;
  };
  const Case cases[] = {
      {{}, {0.5f, 0.0f, 0.0f}, 0},
      {{{0.0f, 0.0f, 0.0f}, {0.6f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}, {0.55f, 0.0f, 0.0f}, 1},
      {{{0.4f, 0.0f, 0.0f}, {0.6f, 0.0f, 0.0f}}, {0.5f, 0.0f, 0.0f}, 0},               // a tie
      {{{0.5f, 0.1f, 0.0f}, {0.5f, 0.0f, 0.1f}}, {0.5f, 0.0f, 0.0f}, 0},               // tie across axes
      {{{nan, 0.0f, 0.0f}, {0.9f, 0.3f, -0.2f}}, {0.5f, 0.0f, 0.0f}, 1},               // NaN never wins
      {{{0.9f, 0.3f, -0.2f}, {0.5f, nan, 0.0f}}, {0.5f, 0.0f, 0.0f}, 0},
      {{{nan, nan, nan}, {nan, 0.0f, 0.0f}}, {0.5f, 0.0f, 0.0f}, 0},                   // nothing wins
  };
  int row = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(nearest(c.centres, c.lab), c.want) << "case " << row++;
  }
}

}  // namespace
}  // namespace tavelo::color
