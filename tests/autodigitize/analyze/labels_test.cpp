/*
 * Checks how pixel colours become palette labels: smoothing, nearest-colour labelling and the
 * removal of thin blend stripes. soften and is_thin are compared with slow reference versions
 * written here, on random input from fixed seeds. The blend tests paint a stripe, find the
 * components of its label grid and pass both to dissolve_blends, which edits the grid in place.
 * Labels are palette indices, so swatch order is part of the expected results.
 */
#include "autodigitize/analyze/labels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace tavelo::autodigitize {
namespace {

using color::Oklab;
using color::Swatch;
using raster::kNoLabel;
using raster::LabelGrid;

Oklab mix(Oklab a, Oklab b, float t) { return Oklab{a.l + t * (b.l - a.l), a.a + t * (b.a - a.a), a.b + t * (b.b - a.b)}; }

TEST(Soften, Radius) {
  struct Case {
    double px_per_mm;
    std::size_t r;
  };
  // The expected radii fit half the pixels per millimetre, rounded, and no lower than 1: 3.0 gives
  // 1.5 and so 2, while 0.5 and 0.0 still give 1.
  for (const Case c : {Case{12.0, 6}, Case{6.0, 3}, Case{3.0, 2}, Case{1.0, 1}, Case{0.5, 1}, Case{0.0, 1}}) {
    EXPECT_EQ(soften_radius(c.px_per_mm), c.r) << c.px_per_mm;
  }
}

// One box pass written out plainly: the window clipped to the image, divided by its length.
std::vector<Oklab> brute_pass(const std::vector<Oklab>& in, std::size_t w, std::size_t h, std::size_t r, bool vertical) {
  std::vector<Oklab> out(in.size());
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x) {
      float sl = 0.0f, sa = 0.0f, sb = 0.0f;
      float n = 0.0f;
      const std::size_t k = vertical ? y : x;
      const std::size_t len = vertical ? h : w;
      for (std::size_t j = 0; j < len; ++j) {
        // Written with additions because the indices are unsigned: with k = 1 and r = 2, k - r
        // would wrap round to a huge number, while j + r < k rightly keeps j = 0.
        if (j + r < k || j > k + r) continue;
        const Oklab& c = in[vertical ? j * w + x : y * w + j];
        sl += c.l;
        sa += c.a;
        sb += c.b;
        n += 1.0f;
      }
      out[y * w + x] = Oklab{sl / n, sa / n, sb / n};
    }
  return out;
}

TEST(Soften, MatchesBruteForceBoxMean) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-0.3f, 1.0f);
  for (const auto& [w, h, r] : {std::tuple{1u, 1u, 1u}, std::tuple{7u, 3u, 2u}, std::tuple{20u, 15u, 6u}}) {
    std::vector<Oklab> c(std::size_t{w} * h);
    for (auto& o : c) o = Oklab{u(rng), u(rng), u(rng)};
    auto want = c;
    // Rows first, then columns, twice over. EXPECT_EQ brings no tolerance of its own, so a change
    // in the order of soften's additions can fail here by rounding alone.
    for (int pass = 0; pass < 4; ++pass) want = brute_pass(want, w, h, r, pass % 2 == 1);
    EXPECT_EQ(soften(c, w, h, r), want);
  }
}

// Brute force of the thinness rule: the component cropped with a one-pixel margin and its
// exact distance transform, cells beyond the crop counting as background.
bool thin_by_distance(const LabelGrid& labels, const raster::Components& comps, std::size_t id) {
  const raster::Crop crop = raster::crop(labels, comps.regions[id], 1);
  const raster::DistGrid d = raster::edt(crop.mask, true);
  // The largest distance decides, so one thick spot is enough to make the whole component not
  // thin.
  return *std::max_element(d.data.begin(), d.data.end()) <= 1.6f;
}

TEST(DissolveBlends, ThinnessAgreesWithTheDistanceTransform) {
  std::mt19937 rng(11);
  for (int round = 0; round < 40; ++round) {
    LabelGrid g(12, 9, kNoLabel);
    // About a third of the cells are transparent. The others use one, two or three labels as round
    // % 3 is 0, 1 or 2; fewer labels tend to give bigger components.
    for (auto& c : g.data) c = static_cast<std::uint16_t>(rng() % 3 == 0 ? kNoLabel : rng() % static_cast<unsigned>(1 + round % 3));
    const raster::Components comps = raster::components(g, false);
    for (std::size_t id = 0; id < comps.regions.size(); ++id) {
      ASSERT_EQ(is_thin(comps, id), thin_by_distance(g, comps, id)) << round << " " << id;
    }
  }
}

// Red on the left, a stripe of `stripe` columns labelled 2, white on the right. Stripe pixels
// in the upper half lean to red (t = lean), the lower half to white (t = 1 - lean).
struct Fringe {
  LabelGrid labels;
  std::vector<Oklab> colours;
  std::vector<Swatch> palette;
};
// The stripe starts at column 8, and its palette entry is the halfway blend of the other two. With
// white_right false the columns beyond it stay red with label 0, so both its sides touch the same
// label.
Fringe fringe(std::size_t stripe, Oklab stripe_colour_a, Oklab stripe_colour_b, bool white_right = true) {
  const Oklab red = color::oklab(Rgb{220, 20, 20});
  const Oklab white = color::oklab(Rgb{250, 250, 250});
  Fringe f;
  f.palette = {{10, red}, {10, white}, {10, mix(red, white, 0.5f)}};
  const std::size_t w = 20, h = 10;
  f.labels = LabelGrid(w, h, 0);
  f.colours.assign(w * h, red);
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 8; x < w; ++x) {
      const std::size_t i = y * w + x;
      if (x < 8 + stripe) {
        f.labels.data[i] = 2;
        f.colours[i] = y < h / 2 ? stripe_colour_a : stripe_colour_b;
      } else if (white_right) {
        f.labels.data[i] = 1;
        f.colours[i] = white;
      }
    }
  return f;
}

TEST(DissolveBlends, Cases) {
  const Oklab red = color::oklab(Rgb{220, 20, 20});
  const Oklab white = color::oklab(Rgb{250, 250, 250});
  const Oklab navy = color::oklab(Rgb{10, 10, 90});
  struct Case {
    const char* name;
    Fringe f;
    bool dissolved;
  };
  // The stripes that dissolve are at most two pixels wide, lie between two different labels and
  // have a mean colour well inside the line between those labels' colours. Navy is off that line,
  // and t = 0.03 is all but red.
  Case cases[] = {
      {"one-pixel fringe", fringe(1, mix(red, white, 0.4f), mix(red, white, 0.6f)), true},
      {"two-pixel fringe", fringe(2, mix(red, white, 0.4f), mix(red, white, 0.6f)), true},
      {"three-pixel band", fringe(3, mix(red, white, 0.4f), mix(red, white, 0.6f)), false},
      {"a real third colour", fringe(1, navy, navy), false},
      {"mean near one end", fringe(1, mix(red, white, 0.03f), mix(red, white, 0.03f)), false},
      {"one neighbour colour", fringe(1, mix(red, white, 0.4f), mix(red, white, 0.6f), false), false},
  };
  for (Case& c : cases) {
    const raster::Components comps = raster::components(c.f.labels, false);
    LabelGrid labels = c.f.labels;
    dissolve_blends(labels, comps, c.f.colours, c.f.palette);
    for (std::size_t y = 0; y < 10; ++y) {
      const std::size_t i = y * 20 + 8;
      // Column 8 is the stripe's first. Each pixel goes by its own colour, not by the stripe's
      // mean: rows 0 to 4 at t = 0.4 take red's 0, rows 5 to 9 at t = 0.6 take white's 1.
      const std::uint16_t want = c.dissolved ? (y < 5 ? 0 : 1) : c.f.labels.data[i];
      EXPECT_EQ(labels.data[i], want) << c.name << " row " << y;
    }
  }
}

TEST(DissolveBlends, TransparentPixelsNeverJoin) {
  Fringe f = fringe(1, mix(color::oklab(Rgb{220, 20, 20}), color::oklab(Rgb{250, 250, 250}), 0.5f),
                    mix(color::oklab(Rgb{220, 20, 20}), color::oklab(Rgb{250, 250, 250}), 0.5f));
  f.labels.data[0] = kNoLabel;
  const raster::Components comps = raster::components(f.labels, false);
  LabelGrid labels = f.labels;
  dissolve_blends(labels, comps, f.colours, f.palette);
  EXPECT_EQ(labels.data[0], kNoLabel);
}

TEST(LabelPixels, NearestColourAndTransparent) {
  Working wk;
  // The last pixel is pure red but marked as not opaque below, so it must get kNoLabel although
  // the palette holds its exact colour.
  wk.image = image::RgbaImage{4, 1, {255, 0, 0, 255, 0, 0, 255, 255, 250, 0, 5, 255, 255, 0, 0, 10}};
  wk.opaque = {1, 1, 1, 0};
  wk.colours = pixel_colours(wk.image);
  wk.px_per_mm = 6.0;
  const std::vector<Swatch> palette{{5, color::oklab(Rgb{0, 0, 255})}, {5, color::oklab(Rgb{255, 0, 0})}};
  const PixelLabels l = label_pixels(wk, palette);
  EXPECT_EQ(l.labels.data, (std::vector<std::uint16_t>{1, 0, 1, kNoLabel}));
  EXPECT_EQ(l.colours.data(), wk.colours.data());  // viewed, not copied
  EXPECT_EQ(l.colours.size(), wk.colours.size());
  wk.photo = true;
  PixelLabels photo = label_pixels(wk, palette);
  EXPECT_NE(photo.softened, wk.colours);
  // Moving a std::vector hands over its heap buffer at the same address, which is why a view into
  // softened can survive the move.
  const PixelLabels moved = std::move(photo);  // the view follows the moved buffer
  EXPECT_EQ(moved.colours.data(), moved.softened.data());
  EXPECT_EQ(moved.colours.size(), 4u);
}

}  // namespace
}  // namespace tavelo::autodigitize
