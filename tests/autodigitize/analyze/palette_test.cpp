/*
 * Checks how the palette is found: which pixels count as flat, which are sampled, which areas are
 * drawn in one colour, and what find_colours makes of it all. Tests paint rectangles on a Canvas,
 * turn it into a Working and look at the swatches, which come most frequent first. Colours are
 * compared by a small CIEDE2000 distance where clustering may shift them, and exactly where a
 * swatch must not move.
 */
#include "autodigitize/analyze/palette.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "working.hpp"

namespace tavelo::autodigitize {
namespace {

using color::Oklab;

struct Canvas {
  image::RgbaImage img;
  Canvas(std::uint32_t w, std::uint32_t h, Rgb c) : img{w, h, {}} {
    for (std::size_t i = 0; i < std::size_t{w} * h; ++i) img.rgba.insert(img.rgba.end(), {c.r, c.g, c.b, 255});
  }
  // The ranges are half-open: x1 and y1 are not painted. Nothing is clipped, so the rectangle must
  // lie inside the image.
  void rect(std::size_t x0, std::size_t y0, std::size_t x1, std::size_t y1, Rgb c, std::uint8_t a = 255) {
    for (std::size_t y = y0; y < y1; ++y)
      for (std::size_t x = x0; x < x1; ++x) {
        std::uint8_t* p = &img.rgba[(y * img.width + x) * 4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = a;
      }
  }
  // Builds a new Working from the pixels painted so far, so paint first. The two scale fields are
  // reciprocals and have to change together.
  Working working(Preset preset = Preset::Logo) const {
    Working wk = working_of(img);
    wk.photo = preset == Preset::Photo;
    wk.px_per_mm = 6.0;
    wk.mm_per_px = 1.0 / 6.0;
    return wk;
  }
};

double de(const Swatch& s, Rgb c) { return color::delta_e(s.rgb(), c); }

TEST(NearestSwatch, FirstOfEqualAndEmpty) {
  EXPECT_FALSE(nearest_swatch({}, Rgb{1, 2, 3}));
  const std::vector<Swatch> list{{1, color::oklab(Rgb{0, 0, 255})}, {1, color::oklab(Rgb{255, 0, 0})},
                                 {1, color::oklab(Rgb{255, 0, 0})}};
  // Entries 1 and 2 are the same red, so the distances tie and the lower index wins.
  EXPECT_EQ(nearest_swatch(list, Rgb{250, 10, 10}), 1u);
  EXPECT_EQ(nearest_swatch(list, Rgb{0, 0, 200}), 0u);
}

TEST(FlatPixels, BorderAndNeighbours) {
  Canvas c(8, 6, {255, 255, 255});
  c.rect(4, 0, 8, 6, {0, 0, 0});
  c.rect(1, 4, 2, 5, {255, 255, 255}, 0);  // one transparent pixel
  const raster::Mask flat = flat_pixels(c.working());
  for (std::size_t y = 0; y < 6; ++y)
    for (std::size_t x = 0; x < 8; ++x) {
      const bool border = x == 0 || y == 0 || x == 7 || y == 5;
      const bool edge = x == 3 || x == 4;
      // The hole at (1, 4) spoils its whole 3 x 3 neighbourhood, columns 0 to 2 and rows 3 to 5.
      // In the same way both columns beside the black and white seam, 3 and 4, are not flat.
      const bool near_hole = x <= 2 && y >= 3;
      EXPECT_EQ(flat.at(x, y), !border && !edge && !near_hole) << x << "," << y;
    }
}

TEST(ColourSample, PoolIsFlatPixelsOnlyWhenThereAreEnough) {
  // 100 opaque pixels of distinct colours; the flat mask is set by hand.
  Canvas c(100, 1, {0, 0, 0});
  for (std::size_t x = 0; x < 100; ++x) c.rect(x, 0, x + 1, 1, Rgb{static_cast<std::uint8_t>(x), 0, 0});
  const Working wk = c.working();
  // The switch lies between these two counts: with 20 flat pixels all 100 opaque ones are sampled,
  // with 21 just the flat ones.
  for (const std::size_t flat_count : {20u, 21u}) {
    raster::Mask flat(100, 1);
    for (std::size_t x = 0; x < flat_count; ++x) flat.set(x, 0, true);
    const auto s = colour_sample(wk, flat);
    EXPECT_EQ(s.size(), flat_count == 20 ? 100u : 21u);
  }
  // A pool of 130,000 is sampled every second pixel.
  Canvas big(1000, 130, {5, 5, 5});
  // The mask is empty, so the pool falls back to all 130,000 opaque pixels.
  EXPECT_EQ(colour_sample(big.working(), raster::Mask(1000, 130)).size(), 65000u);
}

TEST(FlatAreas, BandsOfAFadeAreNotDrawnFlat) {
  // A 60 x 60 canvas: the top half a fade of 5-row bands, one step of 1 a band; below, two
  // drawn squares of one colour each (the left one 20 x 20 pixels) on a plain ground.
  Canvas c(60, 60, {240, 240, 240});
  // The fade fills rows 0 to 29 with red values 200 to 205. Each band is one exact colour over 300
  // pixels, so being uniform must not be enough to pass as drawn flat.
  for (std::uint8_t band = 0; band < 6; ++band)
    c.rect(0, band * 5u, 60, band * 5u + 5, {static_cast<std::uint8_t>(200 + band), 210, 230});
  c.rect(5, 35, 25, 55, {200, 30, 40});
  c.rect(35, 35, 55, 55, {30, 60, 170});
  const FlatAreas found = flat_areas(c.working(Preset::Photo), 64);
  ASSERT_EQ(found.swatches.size(), 3u);  // the ground and the two squares
  // The lower half has 1800 pixels, less two squares of 400, which leaves 1000 for the ground.
  EXPECT_EQ(found.swatches[0].count, 60u * 30 - 800);
  EXPECT_EQ(found.swatches[1].count, 400u);
  EXPECT_FALSE(found.mask.at(30, 12));
  EXPECT_TRUE(found.mask.at(10, 40));
}

TEST(FindColours, TransparentArtworkHasNoColours) {
  Canvas c(30, 30, {255, 0, 0});
  c.rect(0, 0, 30, 30, {255, 0, 0}, 0);
  const Working wk = c.working();
  EXPECT_FALSE(find_colours(wk, AutoOpts{}));
  const Analysis a = empty_analysis(wk);
  EXPECT_EQ(a.notes, std::vector<std::string>{"The artwork is empty or fully transparent."});
  EXPECT_EQ(a.labels.data, std::vector<std::uint16_t>(900, raster::kNoLabel));
  EXPECT_TRUE(a.swatches.empty() && a.threads.empty() && a.regions.empty());
  EXPECT_EQ(a.colours_found, 0u);
}

TEST(FindColours, KnownColoursMostFrequentFirst) {
  Canvas c(120, 80, {250, 250, 250});
  c.rect(10, 10, 70, 70, {20, 40, 200});
  c.rect(80, 20, 110, 50, {220, 30, 30});
  const auto found = find_colours(c.working(), AutoOpts{});
  ASSERT_TRUE(found);
  ASSERT_EQ(found->swatches.size(), 3u);
  EXPECT_EQ(found->colours_found, 3u);
  EXPECT_LT(de(found->swatches[0], {250, 250, 250}), 1.0);
  EXPECT_LT(de(found->swatches[1], {20, 40, 200}), 1.0);
  EXPECT_LT(de(found->swatches[2], {220, 30, 30}), 1.0);
  EXPECT_GT(found->swatches[0].count, found->swatches[1].count);
}

TEST(FindColours, EqualCountsPutTheDarkerFirst) {
  Canvas c(60, 30, {220, 30, 30});
  // Both halves have 900 pixels. Red is on the left and so comes first in scan order; blue in
  // front shows that lightness settles the tie.
  c.rect(30, 0, 60, 30, {20, 40, 200});
  const auto found = find_colours(c.working(), AutoOpts{});
  ASSERT_TRUE(found);
  ASSERT_EQ(found->swatches.size(), 2u);
  EXPECT_EQ(found->swatches[0].count, found->swatches[1].count);
  EXPECT_LT(found->swatches[0].lab.l, found->swatches[1].lab.l);
  EXPECT_LT(de(found->swatches[0], {20, 40, 200}), 1.0);
}

TEST(FindColours, MergeEditAddsCountsWithoutMovingTheColour) {
  Canvas c(50, 40, {255, 255, 255});
  c.rect(0, 0, 20, 40, {0, 0, 0});
  const auto plain = find_colours(c.working(), AutoOpts{});
  ASSERT_TRUE(plain);
  ASSERT_EQ(plain->swatches.size(), 2u);
  AutoOpts opts;
  // A merge goes from the first colour to the second, each matched to a swatch. White's 1200
  // pixels join black's 800, and black's colour stays although it was the smaller. By the second
  // edit both colours lead to the one swatch left. colours_found still says 2, the count before
  // the edits.
  opts.colour_edits.push_back({ColourEdit::Merge{{255, 255, 255}, {0, 0, 0}}});
  opts.colour_edits.push_back({ColourEdit::Merge{{0, 0, 0}, {10, 10, 10}}});  // same swatch: nothing
  const auto merged = find_colours(c.working(), opts);
  ASSERT_TRUE(merged);
  ASSERT_EQ(merged->swatches.size(), 1u);
  EXPECT_EQ(merged->swatches[0].count, plain->swatches[0].count + plain->swatches[1].count);
  EXPECT_EQ(merged->swatches[0].lab, plain->swatches[1].lab);  // black, the smaller one
  EXPECT_EQ(merged->colours_found, 2u);
}

TEST(FindColours, RequestedCounts) {
  // Six flat colours and a gradient strip.
  Canvas c(180, 60, {255, 255, 255});
  const Rgb cols[] = {{200, 0, 0}, {0, 150, 0}, {0, 0, 200}, {240, 200, 0}, {120, 0, 160}, {0, 0, 0}};
  for (std::size_t k = 0; k < 6; ++k) c.rect(k * 30, 0, k * 30 + 25, 40, cols[k]);
  for (std::size_t x = 0; x < 180; ++x) c.rect(x, 45, x + 1, 60, Rgb{static_cast<std::uint8_t>(x), 90, 200});
  struct Case {
    Preset preset;
    std::optional<std::uint32_t> colours;
    std::size_t at_most;
  };
  // The bounds show the limits on a request: a photo gets up to 8 colours when none is asked for
  // and no more than 15 when 20 are, and a logo stops at 256. Fewer may be found, but at least
  // one.
  for (const Case k : {Case{Preset::Logo, 3, 3}, Case{Preset::Photo, {}, 8}, Case{Preset::Photo, 20, 15},
                       Case{Preset::Photo, 1, 1}, Case{Preset::Logo, 100000, 256}}) {
    AutoOpts opts = AutoOpts::for_preset(k.preset);
    opts.colours = k.colours;
    const auto found = find_colours(c.working(k.preset), opts);
    ASSERT_TRUE(found);
    EXPECT_LE(found->swatches.size(), k.at_most);
    EXPECT_GE(found->swatches.size(), 1u);
  }
}

TEST(FindColours, MissedThinColourComesBack) {
  // A thin red outline on a blue field: no flat red pixel reaches the sample, but the
  // outline's pixels are far from blue and from any blend, so red is added.
  for (const bool outline : {true, false}) {
    // The outline is 636 of 40,000 pixels. The run without it is the control: plain blue must not
    // gain a second swatch.
    Canvas c(200, 200, {20, 40, 200});
    if (outline) {
      c.rect(20, 20, 180, 21, {230, 20, 20});
      c.rect(20, 179, 180, 180, {230, 20, 20});
      c.rect(20, 20, 21, 180, {230, 20, 20});
      c.rect(179, 20, 180, 180, {230, 20, 20});
    }
    const auto found = find_colours(c.working(), AutoOpts{});
    ASSERT_TRUE(found);
    ASSERT_EQ(found->swatches.size(), outline ? 2u : 1u);
    if (outline) {
      EXPECT_LT(de(found->swatches[1], {230, 20, 20}), 2.0);
    }
  }
}

TEST(FindColours, BlendsBetweenTwoColoursDoNotComeBack) {
  // White and blue halves with a one-pixel anti-aliased seam halfway between them.
  Canvas c(200, 200, {250, 250, 250});
  c.rect(101, 0, 200, 200, {20, 40, 200});
  // The midpoint is taken in Oklab, where the colours are compared, so the seam lies on the
  // straight line between the two apart from rounding to 8 bits. An average of the RGB values
  // could fall off that line and look like a third colour.
  const Oklab mid = [] {
    const Oklab a = color::oklab(Rgb{250, 250, 250}), b = color::oklab(Rgb{20, 40, 200});
    return Oklab{(a.l + b.l) / 2, (a.a + b.a) / 2, (a.b + b.b) / 2};
  }();
  c.rect(100, 0, 101, 200, color::oklab_to_rgb(mid));
  const auto found = find_colours(c.working(), AutoOpts{});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->swatches.size(), 2u);
}

}  // namespace
}  // namespace tavelo::autodigitize
