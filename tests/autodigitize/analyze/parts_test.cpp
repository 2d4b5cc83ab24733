#include "autodigitize/analyze/parts.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/label_grid.hpp"

using namespace tavelo;
using namespace tavelo::autodigitize;
using tavelo::raster::kNoLabel;
using tavelo::raster::LabelGrid;
using test_support::fill;

namespace {

void disc(LabelGrid& g, double cx, double cy, double r, std::uint16_t l) {
  for (std::size_t y = 0; y < g.height; ++y)
    for (std::size_t x = 0; x < g.width; ++x)
      if (std::hypot(static_cast<double>(x) + 0.5 - cx, static_cast<double>(y) + 0.5 - cy) <= r) g.set(x, y, l);
}

// 10 pixels per millimetre, pixel (0, 0) at (-5, -5) mm.
tavelo::autodigitize::PartInputs at10(bool photo = false) { return {10.0, 0.1, {-5.0, -5.0}, photo, nullptr}; }

Progress go() {
  return [](float) { return true; };
}

std::vector<Region> parts_of(const LabelGrid& g, const AutoOpts& opts, const tavelo::autodigitize::PartInputs& in) {
  Progress p = go();
  auto r = tavelo::autodigitize::find_parts(g, opts, in, p);
  EXPECT_TRUE(r);
  return r ? *r : std::vector<Region>{};
}

TEST(FindParts, ComponentsMeasuresAndCentres) {
  LabelGrid g(40, 20, kNoLabel);
  fill(g, 2, 2, 8, 8, 0);
  fill(g, 8, 8, 12, 12, 0);  // touches the first block only at a corner
  fill(g, 20, 5, 21, 15, 1);  // a one-pixel line
  const std::vector<Region> r = parts_of(g, AutoOpts{}, at10());
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].colour, 0);
  EXPECT_EQ(r[0].pixels.size(), 36u);
  EXPECT_EQ(r[1].colour, 1);
  EXPECT_EQ(r[2].pixels.size(), 16u);
  EXPECT_DOUBLE_EQ(r[0].area, 0.36);
  EXPECT_DOUBLE_EQ(r[0].width, 0.6);  // the 6 x 6 block is 3 pixels deep at its middle
  // The first strictly deepest cell, row by row: (4, 4) of the grid.
  EXPECT_NEAR(r[0].centre.x, -5.0 + 0.45, 1e-12);
  EXPECT_NEAR(r[0].centre.y, -5.0 + 0.45, 1e-12);
  EXPECT_DOUBLE_EQ(r[1].width, 0.2);
  EXPECT_EQ(r[1].auto_kind, RegionKind::Run);
  for (const Region& x : r) EXPECT_FALSE(x.ramp);
}

TEST(FindParts, KindsByPresetAndWidth) {
  // A 5 mm band, a 3 mm band and a 20 mm disc.
  LabelGrid g(400, 300, kNoLabel);
  fill(g, 10, 10, 60, 290, 0);
  fill(g, 80, 10, 110, 290, 1);
  disc(g, 250.0, 150.0, 100.0, 2);
  struct Case {
    std::string name;
    Preset preset;
    bool satins;
    bool photo;
    std::vector<RegionKind> want;  // 5 mm band, 3 mm band, disc
  };
  using K = RegionKind;
  const std::vector<Case> cases = {
      {"logo", Preset::Logo, true, false, {K::Satin, K::Satin, K::Fill}},
      {"logo without satins", Preset::Logo, false, false, {K::Fill, K::Fill, K::Fill}},
      // Line art sews bands as lines but never hollows a solid area a satin cannot cover.
      {"line art", Preset::LineArt, true, false, {K::Satin, K::Satin, K::Fill}},
      {"line art without satins", Preset::LineArt, false, false, {K::Run, K::Run, K::Fill}},
      {"photo", Preset::Photo, false, true, {K::Fill, K::Fill, K::Fill}},
  };
  for (const Case& c : cases) {
    AutoOpts opts = AutoOpts::for_preset(c.preset);
    opts.satin_narrow_bands = c.satins;
    const std::vector<Region> r = parts_of(g, opts, at10(c.photo));
    ASSERT_EQ(r.size(), 3u);
    EXPECT_NEAR(r[0].width, 5.0, 1e-9);
    EXPECT_NEAR(r[1].width, 3.0, 1e-9);
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(r[k].auto_kind, c.want[k]) << c.name << " " << k;
      EXPECT_EQ(r[k].kind, c.want[k]) << c.name << " " << k;
      EXPECT_FALSE(r[k].arms);
    }
  }
}

// A 15 mm square body with two legs 3 mm thick and 10 mm long: about 18 % of its pixels.
LabelGrid with_legs() {
  LabelGrid g(320, 200, kNoLabel);
  fill(g, 20, 20, 170, 170, 0);
  fill(g, 170, 30, 270, 60, 0);
  fill(g, 170, 130, 270, 160, 0);
  return g;
}

TEST(FindParts, WidePartsWithArms) {
  const LabelGrid g = with_legs();
  AutoOpts opts;
  std::vector<Region> r = parts_of(g, opts, at10());
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].auto_kind, RegionKind::Satin);
  EXPECT_EQ(r[0].kind, RegionKind::Satin);
  EXPECT_TRUE(r[0].arms);
  // The person's Fill keeps the analysis's own choice but drops the arms.
  opts.part_kinds = {{Pt{-5.0 + 5.0, -5.0 + 5.0}, RegionKind::Fill}};
  r = parts_of(g, opts, at10());
  EXPECT_EQ(r[0].auto_kind, RegionKind::Satin);
  EXPECT_EQ(r[0].kind, RegionKind::Fill);
  EXPECT_FALSE(r[0].arms);
  // The body alone has no arms.
  LabelGrid body(320, 200, kNoLabel);
  fill(body, 20, 20, 170, 170, 0);
  EXPECT_EQ(parts_of(body, AutoOpts{}, at10())[0].auto_kind, RegionKind::Fill);
}

TEST(FindParts, ThePersonsLatestChoiceWins) {
  LabelGrid g(60, 40, kNoLabel);
  fill(g, 10, 10, 50, 30, 0);
  const Pt inside{-5.0 + 2.05, -5.0 + 2.05}, transparent{-5.0 + 0.55, -5.0 + 0.55}, outside{100.0, 0.0};
  struct Case {
    std::string name;
    std::vector<std::pair<Pt, RegionKind>> kinds;
    RegionKind want;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {
      {"none", {}, RegionKind::Fill},
      {"later wins", {{inside, RegionKind::Run}, {inside, RegionKind::Skip}}, RegionKind::Skip},
      {"a later one pointing elsewhere", {{inside, RegionKind::Run}, {transparent, RegionKind::Skip}}, RegionKind::Run},
      {"outside the image", {{outside, RegionKind::Run}}, RegionKind::Fill},
      {"not a number", {{Pt{nan, nan}, RegionKind::Run}}, RegionKind::Fill},
  };
  AutoOpts opts;
  opts.satin_narrow_bands = false;
  for (const Case& c : cases) {
    opts.part_kinds = c.kinds;
    EXPECT_EQ(parts_of(g, opts, at10())[0].kind, c.want) << c.name;
  }
}

TEST(FindParts, PartsOutsideTheSubjectAreNotSewn) {
  // Colour 0: a large part inside the subject and a small one outside it; colour 1 lies
  // wholly outside. The mask covers the left half.
  LabelGrid g(100, 40, kNoLabel);
  fill(g, 5, 5, 45, 35, 0);
  fill(g, 60, 5, 70, 15, 0);
  fill(g, 60, 20, 90, 35, 1);
  tavelo::image::GreyImage mask{100, 40, std::vector<std::uint8_t>(100 * 40, 0)};
  for (std::size_t y = 0; y < 40; ++y)
    for (std::size_t x = 0; x < 50; ++x) mask.grey[y * 100 + x] = 128;
  tavelo::autodigitize::PartInputs in = at10();
  in.mask = &mask;
  AutoOpts opts;
  opts.satin_narrow_bands = false;
  std::vector<Region> r = parts_of(g, opts, in);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].kind, RegionKind::Fill);
  EXPECT_EQ(r[1].kind, RegionKind::Fill);  // its colour is mostly inside
  EXPECT_EQ(r[2].kind, RegionKind::Skip);
  EXPECT_EQ(r[2].auto_kind, RegionKind::Skip);
  // A choice pointing into the part keeps it; photos are never filtered.
  opts.part_kinds = {{Pt{-5.0 + 7.05, -5.0 + 2.55}, RegionKind::Run}};
  r = parts_of(g, opts, in);
  EXPECT_EQ(r[2].auto_kind, RegionKind::Skip);
  EXPECT_EQ(r[2].kind, RegionKind::Run);
  in.photo = true;
  EXPECT_EQ(parts_of(g, AutoOpts{}, in)[2].kind, RegionKind::Fill);
}

TEST(FindParts, ReportsEverySixteenthPartAndCancels) {
  LabelGrid g(100, 3, kNoLabel);
  for (std::size_t k = 0; k < 17; ++k) g.set(2 + 5 * k, 1, 0);
  std::vector<float> seen;
  Progress record = [&](float f) {
    seen.push_back(f);
    return true;
  };
  auto r = tavelo::autodigitize::find_parts(g, AutoOpts{}, at10(), record);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->size(), 17u);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], 0.3f);
  EXPECT_EQ(seen[1], 16.0f * 0.1f / 17.0f + 0.3f);
  EXPECT_NEAR(seen[1], 0.3941, 1e-4);
  for (std::size_t stop = 0; stop < 2; ++stop) {
    std::size_t calls = 0;
    Progress cancel = [&](float) { return calls++ != stop; };
    EXPECT_FALSE(tavelo::autodigitize::find_parts(g, AutoOpts{}, at10(), cancel)) << stop;
  }
}

}  // namespace

namespace {

// A busy artwork: wide bodies with and without legs (one with short stubs, one with legs on
// two sides), rings, bands of several widths, thin lines and a field of random specks, some
// of them partly off the subject.
LabelGrid busy_artwork() {
  LabelGrid g(600, 420, kNoLabel);
  fill(g, 20, 20, 170, 170, 0);  // body with two long legs
  fill(g, 170, 30, 270, 60, 0);
  fill(g, 170, 130, 270, 160, 0);
  fill(g, 300, 20, 420, 140, 1);  // body with short stubs that are too small to count
  fill(g, 420, 40, 440, 55, 1);
  fill(g, 420, 100, 432, 110, 1);
  fill(g, 300, 200, 400, 300, 2);  // body with legs left and below
  fill(g, 220, 230, 300, 254, 2);
  fill(g, 330, 300, 354, 400, 2);
  disc(g, 120.0, 290.0, 95.0, 3);
  disc(g, 120.0, 290.0, 70.0, 4);
  disc(g, 120.0, 290.0, 30.0, 5);
  for (std::size_t k = 0; k < 6; ++k)
    fill(g, 460 + 20 * k, 160, 460 + 20 * k + 2 + 2 * k, 400, static_cast<std::uint16_t>(6 + k % 2));
  fill(g, 440, 405, 590, 406, 3);  // a one-pixel line
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> colour(0, 7), coin(0, 4);
  for (std::size_t y = 175; y < 195; ++y)
    for (std::size_t x = 180; x < 290; ++x)
      if (coin(rng) == 0) g.set(x, y, static_cast<std::uint16_t>(colour(rng)));
  return g;
}

// Every field of every part folded into one number, so any change of result shows.
std::uint64_t fingerprint(const std::vector<Region>& parts) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::uint64_t v) {
    for (int b = 0; b < 8; ++b) {
      h ^= (v >> (8 * b)) & 0xffu;
      h *= 1099511628211ull;
    }
  };
  mix(parts.size());
  for (const Region& r : parts) {
    mix(r.pixels.size());
    for (std::uint32_t p : r.pixels) mix(p);
    mix(r.colour);
    mix(std::bit_cast<std::uint64_t>(r.area));
    mix(std::bit_cast<std::uint64_t>(r.width));
    mix(std::bit_cast<std::uint64_t>(r.centre.x));
    mix(std::bit_cast<std::uint64_t>(r.centre.y));
    mix(r.arms);
    mix(static_cast<std::uint64_t>(r.kind));
    mix(static_cast<std::uint64_t>(r.auto_kind));
    mix(r.ramp.has_value());
  }
  return h;
}

}  // namespace

// The parts of a busy artwork exactly as they have always come out: cheaper ways of finding
// them must not change a single pixel, measure or kind.
TEST(FindParts, BusyArtworkKeepsItsParts) {
  const LabelGrid g = busy_artwork();
  tavelo::image::GreyImage subject{600, 420, std::vector<std::uint8_t>(600 * 420, 255)};
  // The bands and most of the specks lie outside it.
  for (std::size_t y = 0; y < 420; ++y)
    for (std::size_t x = 0; x < 600; ++x)
      if (x >= 450 || (y >= 170 && y < 200 && x >= 180 && x < 290)) subject.grey[y * 600 + x] = 0;
  struct Case {
    std::string name;
    Preset preset;
    bool satins;
    bool masked;
    std::size_t satins_with_arms;
    std::size_t skipped;
    std::uint64_t want;
  };
  const std::vector<Case> cases = {
      {"logo", Preset::Logo, true, false, 2, 0, 4609750063530551214ull},
      {"logo in a subject", Preset::Logo, true, true, 2, 115, 4831685617007976462ull},
      {"logo without satins", Preset::Logo, false, false, 0, 0, 13210576513133522362ull},
      {"line art", Preset::LineArt, true, false, 0, 0, 14409555676377178266ull},
  };
  for (const Case& c : cases) {
    AutoOpts opts = AutoOpts::for_preset(c.preset);
    opts.satin_narrow_bands = c.satins;
    tavelo::autodigitize::PartInputs in = at10();
    if (c.masked) in.mask = &subject;
    const std::vector<Region> r = parts_of(g, opts, in);
    std::size_t with_arms = 0, skipped = 0;
    for (const Region& x : r) {
      with_arms += x.arms;
      skipped += x.kind == RegionKind::Skip;
    }
    EXPECT_EQ(r.size(), 409u) << c.name;
    EXPECT_EQ(with_arms, c.satins_with_arms) << c.name;
    EXPECT_EQ(skipped, c.skipped) << c.name;
    EXPECT_EQ(fingerprint(r), c.want) << c.name;
  }
}

namespace {

// The busy artwork's parts measured on one, two and eight threads: the same regions in the
// same order, and the progress asked the same way; a cancel still stops them.
TEST(FindParts, AnyNumberOfThreadsGivesTheSameParts) {
  const LabelGrid g = busy_artwork();
  for (const Preset preset : {Preset::Logo, Preset::LineArt}) {
    const AutoOpts opts = AutoOpts::for_preset(preset);
    std::vector<std::vector<Region>> found;
    std::vector<std::vector<float>> asked;
    for (const unsigned threads : {1u, 2u, 8u}) {
      std::vector<float> seen;
      Progress record = [&](float f) {
        seen.push_back(f);
        return true;
      };
      auto r = tavelo::autodigitize::find_parts(g, opts, at10(), record, threads);
      ASSERT_TRUE(r) << threads;
      found.push_back(std::move(*r));
      asked.push_back(std::move(seen));
    }
    EXPECT_EQ(found[0].size(), 409u);
    EXPECT_EQ(asked[0].size(), 26u);
    for (std::size_t k = 1; k < found.size(); ++k) {
      EXPECT_TRUE(found[k] == found[0]) << k;
      EXPECT_EQ(asked[k], asked[0]) << k;
    }
    std::size_t calls = 0;
    Progress cancel = [&](float) { return calls++ != 3; };
    EXPECT_FALSE(tavelo::autodigitize::find_parts(g, opts, at10(), cancel, 8));
    EXPECT_EQ(calls, 4u);
  }
}

}  // namespace
