#include "preview/preview.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <optional>
#include <random>
#include <algorithm>

namespace tavelo::preview {
namespace {

using pattern::Cmd;
using pattern::Colour;
using pattern::Pattern;

constexpr Cmd S = Cmd::Stitch, J = Cmd::Jump, T = Cmd::Trim, P = Cmd::Stop, C = Cmd::ColorChange, E = Cmd::End;
constexpr Rgb fabric{233, 230, 223};
constexpr Rgb red{255, 0, 0};
constexpr Rgb blue{0, 0, 255};

Pattern pattern(std::vector<pattern::Stitch> stitches, std::vector<Colour> colours = {}) {
  Pattern p;
  p.stitches = std::move(stitches);
  p.colours = std::move(colours);
  return p;
}

Rgb at(const Image& image, std::uint32_t x, std::uint32_t y) {
  const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 4;
  EXPECT_EQ(image.rgba[i + 3], 255);
  return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]};
}

Image filled(std::uint32_t w, std::uint32_t h, Rgb c) {
  Image image{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    image.rgba[i] = c.r;
    image.rgba[i + 1] = c.g;
    image.rgba[i + 2] = c.b;
    image.rgba[i + 3] = 255;
  }
  return image;
}

std::size_t changed(const Image& image, Rgb background) {
  std::size_t n = 0;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) n += !(at(image, x, y) == background);
  }
  return n;
}

TEST(Render, Sizes) {
  struct Case {
    const char* name;
    Pattern pattern;
    float scale;
    std::uint32_t width;
    std::uint32_t height;
  };
  const Case cases[] = {
      {"empty list", pattern({}), 6.0f, 36, 36},
      {"only records that do not count", pattern({{500, 700, T}, {900, 0, P}, {-40, 3, C}, {77, 77, E}}), 6.0f, 36,
       36},
      {"a 250 mm line at 40 px/mm is drawn whole at 31.25 px/mm", pattern({{0, 0, S}, {2500, 0, S}, {2500, 0, E}}),
       40.0f, 8000, 188},
      {"stitches after the end count", pattern({{0, 0, S}, {0, 0, E}, {100, 50, S}}), 6.0f, 96, 66},
      {"a jump counts", pattern({{-100, 0, J}, {0, 0, S}, {0, 0, E}}), 1.0f, 16, 6},
      {"a fraction of a pixel rounds up", pattern({{0, 0, S}, {1, 0, S}, {1, 0, E}}), 6.0f, 37, 36},
      {"a scale of zero still gives one pixel", pattern({{0, 0, S}, {10, 0, S}}), 0.0f, 1, 1},
      {"a scale that is not a number gives one pixel", pattern({{0, 0, S}, {10, 0, S}}),
       std::numeric_limits<float>::quiet_NaN(), 1, 1},
  };
  for (const Case& c : cases) {
    const Image image = render(c.pattern, c.scale, fabric);
    EXPECT_EQ(image.width, c.width) << c.name;
    EXPECT_EQ(image.height, c.height) << c.name;
    ASSERT_EQ(image.rgba.size(), std::size_t{c.width} * c.height * 4) << c.name;
  }
  const Image blank = render(pattern({}), 6.0f, fabric);
  EXPECT_EQ(changed(blank, fabric), 0u);
}

// At 40 px/mm a thread is 15.2 px wide and its highlight 6.84 px, lifted by 1.824 px:
// the row 6 px below a horizontal thread's centre shows the shade alone, the row
// 1.5 px above it the tint alone.
constexpr float big = 40.0f;
constexpr std::uint32_t margin = 120;  // 3 mm

// A picture that would not fit its caps at the scale asked for is drawn whole at the
// largest scale that fits: a side of 8000 pixels, or 4,194,304 pixels in all, whatever
// reach the jumps of a damaged file have. One that fits is drawn at the scale asked.
TEST(Render, APictureTooLargeIsDrawnWholeAtTheLargestScaleThatFits) {
  constexpr std::int32_t far = 2'000'000'000;
  struct Case {
    const char* name;
    Pattern pattern;
    float scale;
  };
  const Case cases[] = {
      {"300 x 300 mm at 12 px/mm", pattern({{0, 0, S}, {3000, 3000, S}, {3000, 0, S}, {3000, 0, E}}, {{red, "Red"}}),
       12.0f},
      {"a jump 200 km to the right", pattern({{0, 0, S}, {300, 300, S}, {far, 0, J}, {far, 10, S}, {far, 10, E}}), 12.0f},
      {"jumps to both ends of the range", pattern({{-far, -far, J}, {0, 0, S}, {50, 50, S}, {far, far, J}, {far, far, E}}),
       12.0f},
      {"a tall thin design", pattern({{0, 0, S}, {10, 40000, S}, {10, 40000, E}}), 12.0f},
  };
  for (const Case& c : cases) {
    const float drawn = picture_scale(c.pattern, c.scale);
    ASSERT_LT(drawn, c.scale) << c.name;
    ASSERT_GT(drawn, 0.0f) << c.name;
    const Image image = render(c.pattern, c.scale, fabric);
    EXPECT_LE(image.width, max_side) << c.name;
    EXPECT_LE(image.height, max_side) << c.name;
    EXPECT_LE(std::uint64_t{image.width} * image.height, max_pixels) << c.name;
    ASSERT_EQ(image.rgba.size(), std::size_t{image.width} * image.height * 4) << c.name;
    // The same picture as one asked for at that scale, and no larger scale would fit.
    EXPECT_EQ(image, render(c.pattern, drawn, fabric)) << c.name;
    const Image larger = render(c.pattern, drawn * 1.002f, fabric);
    EXPECT_TRUE(larger.width == image.width && larger.height == image.height) << c.name;
    EXPECT_LT(picture_scale(c.pattern, drawn * 1.002f), drawn * 1.002f) << c.name;
    // Something is drawn: the threads are at least a pixel wide at any scale.
    EXPECT_GT(changed(image, fabric), 0u) << c.name;
  }
  // Within the caps the scale asked for is kept, up to the last pixel.
  const Pattern square = pattern({{0, 0, S}, {1646, 1646, S}, {1646, 1646, E}});  // 2048 x 2048 at 12
  EXPECT_EQ(picture_scale(square, 12.0f), 12.0f);
  const Image full = render(square, 12.0f, fabric);
  EXPECT_EQ(full.width, 2048u);
  EXPECT_EQ(full.height, 2048u);
  EXPECT_LT(picture_scale(pattern({{0, 0, S}, {1647, 1647, S}, {1647, 1647, E}}), 12.0f), 12.0f);
}

TEST(Render, ThreadsAreShadedWithALighterHighlight) {
  const Image image = render(pattern({{0, 0, S}, {100, 0, S}, {100, 0, E}}, {{red, "Red"}}), big, fabric);
  EXPECT_EQ(at(image, 320, margin + 6), (Rgb{158, 0, 0}));   // 255 x 0.62, truncated
  EXPECT_EQ(at(image, 320, margin - 2), (Rgb{255, 89, 89}));  // 0 + 255 x 0.35, truncated
  EXPECT_EQ(at(image, 320, margin + 12), fabric);
  EXPECT_EQ(at(image, margin - 12, margin), fabric);  // the round cap ends 7.6 px out
  EXPECT_NE(at(image, margin - 6, margin + 1), fabric);
}

TEST(Render, ColoursPastTheListAreBlack) {
  const Image image = render(
      pattern({{0, 0, S}, {100, 0, S}, {100, 0, T}, {100, 0, C}, {100, 0, S}, {100, 100, S}, {100, 100, E}},
              {{red, "Red"}}),
      big, fabric);
  EXPECT_EQ(at(image, 520 + 6, 320), (Rgb{0, 0, 0}));
  EXPECT_EQ(at(image, 520 - 2, 320), (Rgb{89, 89, 89}));
}

TEST(Render, ThePen) {
  // One stitch places the pen only.
  EXPECT_EQ(changed(render(pattern({{50, 50, S}, {50, 50, E}}, {{red, "Red"}}), big, fabric), fabric), 0u);

  // A jump moves the pen without drawing: nothing between (0, 0) and (100, 0), then a
  // thread from the jump's point down to (100, 100).
  const Image jumped =
      render(pattern({{0, 0, S}, {100, 0, J}, {100, 100, S}, {100, 100, E}}, {{red, "Red"}}), big, fabric);
  EXPECT_EQ(at(jumped, 320, margin + 6), fabric);
  EXPECT_EQ(at(jumped, 520 + 6, 320), (Rgb{158, 0, 0}));

  // A trim moves the pen too, though its point does not count toward the size.
  const Image trimmed =
      render(pattern({{0, 0, S}, {0, 0, T}, {100, 100, T}, {100, 0, S}, {100, 0, E}}, {{red, "Red"}}), big, fabric);
  EXPECT_EQ(trimmed.height, 240u);
  EXPECT_EQ(at(trimmed, 320, margin + 6), fabric);

  // Stops and colour changes leave the pen where it was: after the change the thread
  // goes on from (100, 0), in the next block's colour.
  const Image changed_colour = render(
      pattern({{0, 0, S}, {100, 0, S}, {100, 0, T}, {900, 900, P}, {-900, 0, C}, {100, 100, S}, {100, 100, E}},
              {{red, "Red"}, {blue, "Blue"}}),
      big, fabric);
  EXPECT_EQ(at(changed_colour, 320, margin + 6), (Rgb{158, 0, 0}));
  EXPECT_EQ(at(changed_colour, 520 + 6, 320), (Rgb{0, 0, 158}));

  // Nothing is drawn after the end.
  const Image ended = render(pattern({{0, 0, S}, {100, 0, E}, {0, 100, S}}, {{red, "Red"}}), big, fabric);
  EXPECT_EQ(changed(ended, fabric), 0u);
}

TEST(Render, AtScaleOneTheThreadIsOnePixelWide) {
  // 0.38 px is raised to 1 px; the highlight is 0.45 px, lifted by 0.12 px.
  const Image image = render(pattern({{0, 0, S}, {100, 0, S}, {100, 0, E}}, {{red, "Red"}}), 1.0f, fabric);
  Image expected = filled(16, 6, fabric);
  line(expected, 3, 3, 13, 3, 1.0f, {158, 0, 0});
  line(expected, 3 - 0.12f, 3 - 0.12f, 13 - 0.12f, 3 - 0.12f, 0.45f, {255, 89, 89});
  EXPECT_EQ(image, expected);
}

TEST(Line, ADotIsRoundAndSymmetric) {
  Image image = filled(21, 21, {255, 255, 255});
  line(image, 10.5f, 10.5f, 10.5f, 10.5f, 6.0f, {0, 0, 0});
  EXPECT_EQ(at(image, 10, 10), (Rgb{0, 0, 0}));
  EXPECT_EQ(at(image, 12, 10), (Rgb{0, 0, 0}));  // 2 px from the centre: fully inside
  EXPECT_EQ(at(image, 10, 14), (Rgb{255, 255, 255}));  // 4 px: outside h + 0.5
  EXPECT_EQ(at(image, 13, 13), (Rgb{255, 255, 255}));  // the corner of the box, 4.2 px
  for (std::uint32_t y = 0; y < 21; ++y) {
    for (std::uint32_t x = 0; x < 21; ++x) {
      EXPECT_EQ(at(image, x, y), at(image, 20 - x, y));
      EXPECT_EQ(at(image, x, y), at(image, y, x));
    }
  }
  // A soft edge: the pixel whose centre lies 3 px out, at the rim, is half covered.
  EXPECT_EQ(at(image, 13, 10), (Rgb{127, 127, 127}));
}

TEST(Line, FarOutsideEndsDrawOnlyTheVisiblePartAndFinishQuickly) {
  constexpr float huge = std::numeric_limits<float>::max();
  constexpr float inf = std::numeric_limits<float>::infinity();
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float x0, y0, x1, y1, width;
    std::optional<bool> draws;  // none: far ends lose the precision to say where
  };
  const Case cases[] = {
      {"across the picture, ends a thousand pixels out", -1000.0f, 15.0f, 1000.0f, 15.0f, 3.0f, true},
      {"across the picture, ends a billion pixels out", -1e9f, -1e9f, 1e9f, 1e9f, 3.0f, std::nullopt},
      {"ends at the largest floats", -huge, 20.0f, huge, 20.0f, 2.0f, std::nullopt},
      {"wholly to the right", 1e9f, 5.0f, 2e9f, 5.0f, 3.0f, false},
      {"wholly above", 5.0f, -1e9f, 30.0f, -5.0f, 3.0f, false},
      {"infinite ends", -inf, -inf, inf, inf, 3.0f, std::nullopt},
      {"not-a-number ends", nan, 3.0f, 10.0f, nan, 3.0f, std::nullopt},
      {"an enormous width", 20.0f, 20.0f, 21.0f, 21.0f, 1e12f, true},
  };
  for (const Case& c : cases) {
    // Without clipping the row and column ranges these would loop for hours; a bound
    // far above the real cost turns a hang into a failure. Under the address sanitizer
    // a write outside the buffer fails at once.
    auto done = std::async(std::launch::async, [&] {
      Image image = filled(40, 30, {255, 255, 255});
      line(image, c.x0, c.y0, c.x1, c.y1, c.width, {0, 0, 0});
      return image;
    });
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << c.name << ": still drawing after a minute";
      std::abort();
    }
    const Image image = done.get();
    ASSERT_EQ(image.rgba.size(), 40u * 30u * 4u) << c.name;
    if (c.draws) {
      EXPECT_EQ(changed(image, {255, 255, 255}) > 0, *c.draws) << c.name;
    }
    if (c.draws == true && c.width > 1e6f) {
      EXPECT_EQ(changed(image, {255, 255, 255}), 40u * 30u) << c.name;
    }
  }
}

// The thread segment by its definition: every pixel of the segment's box grown by half
// the width and one pixel gets its coverage.
void line_by_definition(Image& image, float x0, float y0, float x1, float y1, float width, Rgb colour) {
  const float h = width / 2.0f;
  const auto lo = [](float a, float b, float m) { return static_cast<std::int64_t>(std::fmin(a, b) - m - 1.0f); };
  const auto hi = [](float a, float b, float m) { return static_cast<std::int64_t>(std::fmax(a, b) + m + 1.0f); };
  const float dx = x1 - x0, dy = y1 - y0, len2 = std::fmax(dx * dx + dy * dy, 0.000001f);
  for (std::int64_t j = std::max<std::int64_t>(lo(y0, y1, h), 0); j <= std::min<std::int64_t>(hi(y0, y1, h), image.height - 1);
       ++j) {
    for (std::int64_t i = std::max<std::int64_t>(lo(x0, x1, h), 0);
         i <= std::min<std::int64_t>(hi(x0, x1, h), image.width - 1); ++i) {
      const float cx = static_cast<float>(i) + 0.5f, cy = static_cast<float>(j) + 0.5f;
      const float t = std::clamp(((cx - x0) * dx + (cy - y0) * dy) / len2, 0.0f, 1.0f);
      const float ex = cx - (x0 + t * dx), ey = cy - (y0 + t * dy);
      const float a = std::clamp(h + 0.5f - std::sqrt(ex * ex + ey * ey), 0.0f, 1.0f);
      if (!(a > 0.0f)) continue;
      std::uint8_t* px = image.rgba.data() + (static_cast<std::size_t>(j) * image.width + static_cast<std::size_t>(i)) * 4;
      const Rgb c = colour;
      px[0] = static_cast<std::uint8_t>(std::clamp(a * c.r + (1.0f - a) * px[0], 0.0f, 255.0f));
      px[1] = static_cast<std::uint8_t>(std::clamp(a * c.g + (1.0f - a) * px[1], 0.0f, 255.0f));
      px[2] = static_cast<std::uint8_t>(std::clamp(a * c.b + (1.0f - a) * px[2], 0.0f, 255.0f));
      px[3] = 255;
    }
  }
}

TEST(Line, VisitingTheStrokeAloneChangesNoPixel) {
  // Each row visits only the span the stroke crosses; every pixel comes out as the
  // whole box gives it, for steep, flat, short, thick and partly visible segments.
  std::mt19937 rng(110);
  std::uniform_real_distribution<float> coordinate(-40.0f, 200.0f), thickness(0.2f, 14.0f);
  for (int round = 0; round < 400; ++round) {
    float x0 = coordinate(rng), y0 = coordinate(rng), x1 = coordinate(rng), y1 = coordinate(rng);
    if (round % 5 == 1) y1 = y0;                  // flat
    if (round % 5 == 2) x1 = x0 + 0.01f;          // steep
    if (round % 5 == 3) x1 = x0, y1 = y0;         // a dot
    const float width = round % 7 == 0 ? 1.0f : thickness(rng);
    Image fast = filled(160, 120, fabric), slow = fast;
    line(fast, x0, y0, x1, y1, width, red);
    line_by_definition(slow, x0, y0, x1, y1, width, red);
    ASSERT_EQ(fast.rgba, slow.rgba) << x0 << "," << y0 << " to " << x1 << "," << y1 << " width " << width;
  }
}

TEST(Render, LongStitchesCostTheirLengthNotTheirBox) {
  // A thousand stitches crossing a 204.7 mm field diagonally (the longest move a PEC
  // record carries) at 8 px/mm, the largest whole scale whose picture fits the pixel cap:
  // drawn box by box, that is nearly three billion pixels; drawn span by span, about
  // fourteen million.
  std::vector<pattern::Stitch> stitches;
  for (int i = 0; i < 1000; ++i) {
    const std::int32_t v = i % 2 == 0 ? 2047 : 0;
    stitches.push_back({v, i % 4 < 2 ? v : 2047 - v, S});
  }
  stitches.push_back({stitches.back().x, stitches.back().y, E});
  const Pattern p = pattern(stitches, {{red, "Red"}});
  auto done = std::async(std::launch::async, [&] { return render(p, 8.0f, fabric); });
  // A bound far above the real cost: it turns the old quadratic walk into a failure.
  if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "still drawing after a minute";
    std::abort();
  }
  const Image image = done.get();
  ASSERT_EQ(image.width, 1686u);
  ASSERT_EQ(image.height, 1686u);
  // Both diagonals are drawn, and the corners between them are not.
  EXPECT_NE(at(image, 843, 843), fabric);
  EXPECT_NE(at(image, 300, 300), fabric);
  EXPECT_NE(at(image, 300, 1385), fabric);
  EXPECT_EQ(at(image, 843, 100), fabric);
}

TEST(Line, AMismatchedBufferIsLeftAlone) {
  Image image{10, 10, std::vector<std::uint8_t>(12, 7)};
  line(image, 0, 0, 10, 10, 3.0f, {0, 0, 0});
  EXPECT_EQ(image.rgba, std::vector<std::uint8_t>(12, 7));
}

}  // namespace
}  // namespace tavelo::preview
