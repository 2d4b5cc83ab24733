// The finish of fills, the lettering of lifted words and the patch parts inside whole builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "autodigitize/build/angle_trials.hpp"
#include "color/color.hpp"
#include "autodigitize/digitize/digitize.hpp"
#include "support/canvas.hpp"

namespace tavelo::autodigitize {
namespace {

using design::params::Style;

using test_support::Canvas;

// An analysis of one 20 × 20 mm square part of colour 0 on nothing, at 0.5 mm per pixel.
Analysis square_part() {
  Analysis a;
  a.mm_per_px = 0.5;
  a.source_px_per_mm = 2.0;
  a.origin = {-15, -15};
  a.labels = raster::LabelGrid(60, 60, raster::kNoLabel);
  Region r;
  for (std::uint32_t y = 10; y < 50; ++y)
    for (std::uint32_t x = 10; x < 50; ++x) {
      a.labels.set(x, y, 0);
      r.pixels.push_back(y * 60 + x);
    }
  r.area = 400.0;
  r.width = 20.0;
  r.centre = {0, 0};
  a.regions.push_back(r);
  a.swatches = {Swatch{1600, color::oklab(Rgb{200, 30, 40})}};
  a.threads = {design::Thread{"Red", Rgb{200, 30, 40}, "R", "Brand", 0}};
  return a;
}

TEST(BuildFinish, APlainFillTakesTheTrialAngleAndAGradientBlends) {
  Progress go = [](float) { return true; };
  {
    design::Design d = design::Design::make_default();
    ASSERT_TRUE(build(square_part(), AutoOpts{}, d, go));
    ASSERT_EQ(d.objects.size(), 1U);
    const auto angles = candidate_angles(45.0);
    EXPECT_NE(std::find(angles.begin(), angles.end(), d.objects[0].params.angle), angles.end());
    EXPECT_FALSE(d.objects[0].params.blend);
  }
  {
    Analysis a = square_part();
    a.regions[0].ramp = Ramp{design::Thread{"Navy", Rgb{10, 20, 90}, "N", "", 0},
                             design::Thread{"Sky", Rgb{150, 190, 250}, "S", "", 0}, {1, 0}, {}, {}};
    design::Design d = design::Design::make_default();
    ASSERT_TRUE(build(a, AutoOpts{}, d, go));
    ASSERT_EQ(d.objects.size(), 1U);
    const auto& fill = d.objects[0];
    EXPECT_EQ(d.threads.at(fill.color.value).name, "Sky");
    ASSERT_TRUE(fill.params.blend);
    EXPECT_EQ(d.threads.at(fill.params.blend->value).name, "Navy");
    EXPECT_DOUBLE_EQ(fill.params.angle, 90.0);
  }
  {
    // A cancel during the trials ends the build with nothing added.
    design::Design d = design::Design::make_default();
    const auto before = d.objects.size();
    int asked = 0;
    // The loop's report for the part, then the trials' first ask.
    Progress stop_in_trials = [&](float) { return ++asked < 2; };
    EXPECT_FALSE(build(square_part(), AutoOpts{}, d, stop_in_trials));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(d.objects.size(), before);
  }
}

TEST(BuildFinish, ALiftedWordBecomesLetteringInTheBuiltInFont) {
  Analysis a = square_part();
  const design::Thread ink{"Ink", Rgb{10, 10, 10}, "I", "Brand", 0};
  a.words.push_back({Rebuild{"Sale", {geom::Pt{-10, 20}, {10, 20}, {10, 26}, {-10, 26}}}, ink});
  design::Design d = design::Design::make_default();
  Progress go = [](float) { return true; };
  const auto result = build(a, AutoOpts{}, d, go);
  ASSERT_TRUE(result);
  ASSERT_EQ(d.objects.size(), 2U);
  const auto& word = d.objects.back();  // after everything made from regions
  EXPECT_EQ(word.name, "Lettering: Sale");
  EXPECT_EQ(word.style, Style::SatinFill);
  EXPECT_EQ(d.threads.at(word.color.value).name, "Ink");
  const auto* text = std::get_if<design::Text>(&word.shape);
  ASSERT_NE(text, nullptr);
  EXPECT_FALSE(text->lettering().font) << "the built-in font";
  EXPECT_NEAR(text->lettering().height, 0.68 * 6.0, 1e-9);
  EXPECT_EQ(result->objects, 2U);
}

TEST(BuildFinish, PatchShapedArtworkBecomesPatchParts) {
  // A navy band round a red twill with a white emblem, 90 mm wide.
  Canvas c(600, 400);
  c.paint([](double x, double y) { return x > 20 && x < 580 && y > 20 && y < 380; }, Rgb{20, 30, 110});
  c.paint([](double x, double y) { return x > 50 && x < 550 && y > 50 && y < 350; }, Rgb{200, 30, 40});
  c.paint([](double x, double y) { return std::hypot(x - 300, y - 200) < 90; }, Rgb{250, 250, 250});
  AutoOpts opts = AutoOpts::for_preset(Preset::Logo);
  opts.patch_mode = PatchMode::On;
  design::Design start = design::Design::make_default();
  start.objects.clear();
  Progress go = [](float) { return true; };
  const auto digitized = digitize(c.img, opts, nullptr, start, go);
  ASSERT_TRUE(digitized);
  const design::Design& d = digitized->design;
  const AutoResult* result = &digitized->result;
  ASSERT_TRUE(result->patch) << (result->not_patch_reason ? *result->not_patch_reason : "");
  ASSERT_GE(d.objects.size(), 2U);
  EXPECT_EQ(d.objects.front().name, "Patch base");
  EXPECT_EQ(d.objects.front().style, Style::Applique);
  EXPECT_TRUE(d.objects.front().cached_blocks);
  EXPECT_EQ(d.objects.back().name, "Patch border");
  EXPECT_EQ(d.objects.back().style, Style::Satin);
  EXPECT_EQ(d.objects.front().group, d.objects.back().group);
  EXPECT_EQ(result->objects, d.objects.size());
  // The patch's band spans 560 of the 600 pixels; it is the patch that comes out 90 mm wide.
  const auto note = std::find_if(result->notes.begin(), result->notes.end(),
                                 [](const std::string& n) { return n.starts_with("Sewn as a twill patch 90.0 mm wide: the "); });
  EXPECT_NE(note, result->notes.end());
  // The twill is the fabric, not sewn.
  EXPECT_LT(color::ciede2000(color::cielab(d.fabric), color::cielab(Rgb{200, 30, 40})), 10.0);
  for (const auto& o : d.objects) EXPECT_NE(d.threads.at(o.color.value).rgb, (Rgb{200, 30, 40})) << o.name;
}

// A red letter bar 6 mm wide and 20 mm tall with a dark drop shadow 1.2 mm down and to
// the right, at 0.1 mm per pixel: only the shadow's L-shaped band shows.
struct Shadowed {
  Analysis analysis;
  double x0, y0, x1, y1;  // the letter's box, design mm
};

Shadowed shadowed_letter(RegionKind letter_kind) {
  Shadowed s;
  Analysis& a = s.analysis;
  a.mm_per_px = 0.1;
  a.source_px_per_mm = 10.0;
  a.origin = {-13, -20};
  const std::uint32_t w = 260, h = 400;
  a.labels = raster::LabelGrid(w, h, raster::kNoLabel);
  const auto letter = [](std::uint32_t x, std::uint32_t y) { return x >= 100 && x < 160 && y >= 100 && y < 300; };
  Region bar, shadow;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      if (letter(x, y)) {
        a.labels.set(x, y, 0);
        bar.pixels.push_back(y * w + x);
      } else if (x >= 12 && y >= 12 && letter(x - 12, y - 12)) {
        a.labels.set(x, y, 1);
        shadow.pixels.push_back(y * w + x);
      }
    }
  bar.colour = 0;
  bar.area = static_cast<double>(bar.pixels.size()) * 0.01;
  bar.width = 6.0;
  bar.centre = {0, 0};
  bar.kind = bar.auto_kind = letter_kind;
  shadow.colour = 1;
  shadow.area = static_cast<double>(shadow.pixels.size()) * 0.01;
  shadow.width = 1.2;
  shadow.centre = {3.6, 10.6};
  shadow.kind = shadow.auto_kind = RegionKind::Satin;
  a.regions = {bar, shadow};
  a.swatches = {Swatch{1600, color::oklab(Rgb{200, 30, 40})}, Swatch{500, color::oklab(Rgb{45, 40, 50})}};
  a.threads = {design::Thread{"Red", Rgb{200, 30, 40}, "R", "Brand", 0},
               design::Thread{"Shadow", Rgb{45, 40, 50}, "S", "Brand", 1}};
  s.x0 = a.origin.x + 10.0;
  s.y0 = a.origin.y + 10.0;
  s.x1 = a.origin.x + 16.0;
  s.y1 = a.origin.y + 30.0;
  return s;
}

TEST(BuildLayers, APartUnderAnotherIsSewnFirstAndOnlyWhereItShowsWithTheUnderlap) {
  // The shadow is smaller and a satin, so by size and kind alone it would be sewn last,
  // over the letter's edge. It lies under the letter: it is sewn first, reaches under the
  // letter by the underlap so no fabric shows at the seam, and no farther; the letter is
  // sewn over it without spreading its pull compensation across the shadow.
  const double underlap = 0.3175, pull = 0.2;
  for (const RegionKind kind : {RegionKind::Fill, RegionKind::Satin}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const Shadowed s = shadowed_letter(kind);
    design::Design d = design::Design::make_default();
    d.objects.clear();
    Progress go = [](float) { return true; };
    ASSERT_TRUE(build(s.analysis, AutoOpts{}, d, go));
    // How deep a point lies inside the letter's box; 0 outside it.
    const auto into_letter = [&](geom::Pt p) {
      if (p.x <= s.x0 || p.x >= s.x1 || p.y <= s.y0 || p.y >= s.y1) return 0.0;
      return std::fmin(std::fmin(p.x - s.x0, s.x1 - p.x), std::fmin(p.y - s.y0, s.y1 - p.y));
    };
    // How deep a point lies inside the shadow's band beside and below the letter.
    const auto into_shadow = [&](geom::Pt p) {
      const double sx0 = s.x0 + 1.2, sy0 = s.y0 + 1.2, sx1 = s.x1 + 1.2, sy1 = s.y1 + 1.2;
      if (p.x <= sx0 || p.x >= sx1 || p.y <= sy0 || p.y >= sy1 || into_letter(p) > 0.0) return 0.0;
      return p.x >= s.x1 ? std::fmin(p.x - s.x1, p.y < s.y1 ? 1e9 : p.y - s.y1) : p.y - s.y1;
    };
    std::optional<std::size_t> last_shadow, first_letter;
    double shadow_deepest = 0.0, letter_deepest = 0.0;
    std::size_t shadow_points = 0;
    for (std::size_t i = 0; i < d.objects.size(); ++i) {
      const design::EmbObject& o = d.objects[i];
      ASSERT_TRUE(o.cached_blocks) << o.name;
      const bool shadow = d.thread(o.color).name == "Shadow";
      if (shadow) last_shadow = i;
      else if (!first_letter) first_letter = i;
      for (const auto& block : *o.cached_blocks)
        for (const geom::Pt& p : block.points) {
          if (shadow) {
            ++shadow_points;
            shadow_deepest = std::fmax(shadow_deepest, into_letter(p));
          } else if (block.kind == StitchKind::Top) {
            letter_deepest = std::fmax(letter_deepest, into_shadow(p));
          }
        }
    }
    ASSERT_TRUE(last_shadow && first_letter);
    EXPECT_LT(*last_shadow, *first_letter) << "the shadow is sewn before the letter";
    ASSERT_GT(shadow_points, 0U);
    EXPECT_GT(shadow_deepest, 0.35) << "the shadow reaches under the letter's edge";
    EXPECT_LT(shadow_deepest, underlap + pull + 0.1) << "and no farther than the underlap";
    EXPECT_LT(letter_deepest, 0.12) << "the letter's edge stays on the shadow's";
  }
}

}  // namespace
}  // namespace tavelo::autodigitize
