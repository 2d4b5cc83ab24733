/*
 * Checks that both vision calls fail with a fixed sentence where the service is absent, whether
 * the image is empty or has pixels.
 */
#include "vision/vision.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace tavelo;
using tavelo::image::RgbaImage;

TEST(Vision, FailsWithItsSentenceWithoutTheService) {
  // Two by one pixels at four bytes each need the 8 bytes.
  const std::vector<RgbaImage> images = {RgbaImage{}, RgbaImage{2, 1, std::vector<std::uint8_t>(8, 200)}};
  for (const RgbaImage& image : images) {
    const auto mask = vision::foreground(image);
    ASSERT_FALSE(mask.has_value());
    EXPECT_EQ(mask.error().message, "background removal uses Apple's Vision, on a Mac");
    const auto text = vision::recognize_text(image);
    ASSERT_FALSE(text.has_value());
    EXPECT_EQ(text.error().message, "text recognition uses Apple's Vision, on a Mac");
  }
}
