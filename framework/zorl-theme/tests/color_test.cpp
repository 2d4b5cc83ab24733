#include "zorl/theme/color.hpp"

#include <gtest/gtest.h>

namespace zorl::theme {
namespace {

TEST(Color, PremultiplyRoundsToNearestForEveryChannelAndAlpha) {
  for (unsigned c = 0; c < 256; ++c) {
    for (unsigned a = 0; a < 256; ++a) {
      // Nearest integer to c * a / 255; no tie can occur since 255 is odd.
      const unsigned expected = (2 * c * a + 255) / 510;
      ASSERT_EQ(premultiply_channel(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(a)), expected)
          << c << " " << a;
    }
  }
}

TEST(Color, ConversionRules) {
  EXPECT_EQ(from_rgba(0xff000080u), (Color{128, 0, 0, 128}));
  EXPECT_EQ(from_rgba(0x80808080u), (Color{64, 64, 64, 128}));
  EXPECT_EQ(from_rgba(0xffffff00u), (Color{0, 0, 0, 0}));
  EXPECT_EQ(from_rgb(0x123456), (Color{0x12, 0x34, 0x56, 255}));

  // Unmultiply rounds to nearest and keeps alpha; alpha 0 keeps the stored channels.
  EXPECT_EQ(unmultiplied(Color{64, 64, 64, 128}), (Color{128, 128, 128, 128}));
  EXPECT_EQ(unmultiplied(Color{10, 20, 30, 0}), (Color{10, 20, 30, 0}));
  EXPECT_EQ(unmultiplied(Color{200, 0, 0, 100}), (Color{255, 0, 0, 100}));  // held to 255

  // The sRGB round trip changes an 8-bit channel by at most one step.
  for (unsigned a = 1; a < 256; a += 7) {
    for (unsigned c = 0; c <= a; c += 3) {
      const Color in{static_cast<std::uint8_t>(c), 0, 0, static_cast<std::uint8_t>(a)};
      const Color out = opaque_srgb(in);
      EXPECT_EQ(out.a, 255);
      EXPECT_LE(std::abs(int{out.r} - int{unmultiplied(in).r}), 1) << c << " " << a;
    }
  }
  EXPECT_EQ(opaque_srgb(Color{10, 20, 30, 0}), (Color{10, 20, 30, 255}));
  EXPECT_EQ(opaque_plain(Color{10, 20, 30, 0}), (Color{10, 20, 30, 255}));
  EXPECT_EQ(opaque_plain(Color{64, 64, 200, 128}), (Color{128, 128, 255, 255}));

  // Mixing works on all four stored channels, +0.5 then truncation.
  EXPECT_EQ(mix(Color{0, 0, 0, 0}, Color{255, 255, 255, 255}, 0.5), (Color{128, 128, 128, 128}));
  EXPECT_EQ(mix(Color{10, 10, 10, 255}, Color{11, 11, 11, 255}, 0.49), (Color{10, 10, 10, 255}));
  EXPECT_EQ(mix(Color{10, 10, 10, 255}, Color{11, 11, 11, 255}, 0.5), (Color{11, 11, 11, 255}));
  EXPECT_EQ(scale_channels(Color{255, 100, 1, 255}, 0.45), (Color{115, 45, 0, 115}));
}

}  // namespace
}  // namespace zorl::theme
