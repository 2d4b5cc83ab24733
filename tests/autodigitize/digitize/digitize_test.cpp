#include "autodigitize/digitize/digitize.hpp"

#include <gtest/gtest.h>

#include <sched.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "support/engraving.hpp"
#include "autodigitize/analyze/analyze.hpp"
#include "autodigitize/build/order.hpp"
#include "autodigitize/build/region_fills.hpp"
#include "design/design_json.hpp"
#include "support/canvas.hpp"

namespace tavelo::autodigitize {
namespace {

using design::params::Style;

using test_support::Canvas;

// At 90 mm across 900 pixels one pixel is 0.1 mm: a thick ring, a letter-like stroke, small
// dots, a filled square with a hole and a thin line.
image::RgbaImage logo() {
  Canvas c(900, 600);
  c.paint([](double x, double y) { const double r = std::hypot(x - 200, y - 200); return r > 100 && r < 150; },
          Rgb{20, 20, 20});
  c.paint([](double x, double y) { return (x > 420 && x < 450 && y > 80 && y < 330) ||
                                          (x > 420 && x < 560 && y > 300 && y < 330); },
          Rgb{30, 60, 200});
  for (int k = 0; k < 3; ++k)
    c.paint([k](double x, double y) { return std::hypot(x - (640 + 60 * k), y - 100) < 10; }, Rgb{210, 30, 30});
  c.paint([](double x, double y) { return x > 600 && x < 850 && y > 250 && y < 500 &&
                                          !(x > 680 && x < 770 && y > 330 && y < 420); },
          Rgb{30, 160, 60});
  c.paint([](double x, double y) { return x > 100 && x < 500 && y > 480 && y < 485; }, Rgb{20, 20, 20});
  return c.img;
}

bool finite_shape(const design::EmbObject& o) {
  for (const geom::Pt& p : o.shape.points())
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  return true;
}

TEST(Digitize, SyntheticLogoGivesTheKindsOfItsParts) {
  const image::RgbaImage art = logo();
  const design::Design start = design::Design::make_default();
  Progress go = [](float) { return true; };
  const auto digitized = digitize(art, AutoOpts{}, nullptr, start, go);
  ASSERT_TRUE(digitized);
  const design::Design& d = digitized->design;
  const AutoResult* result = &digitized->result;
  EXPECT_EQ(result->objects, d.objects.size());
  std::size_t fills = 0, satins = 0, runs = 0, dots = 0;
  for (const design::EmbObject& o : d.objects) {
    EXPECT_TRUE(finite_shape(o)) << o.name;
    for (const geom::Pt& p : o.shape.points()) {
      // The artwork spans 90 x 60 mm around the hoop centre.
      EXPECT_LE(std::abs(p.x), 45.0) << o.name;
      EXPECT_LE(std::abs(p.y), 30.0) << o.name;
    }
    if (o.name == "Dot") ++dots;
    else if (o.style == Style::Tatami) fills += std::get<design::Area>(o.shape.as_variant()).rings.size() == 2;
    else if (o.style == Style::Satin) ++satins;
    else if (o.style == Style::Run || o.style == Style::Bean) ++runs;
  }
  EXPECT_EQ(fills, 1u);   // the square with its hole: an outline and the hole's ring
  EXPECT_GE(satins, 2u);  // the ring and the stroke
  EXPECT_GE(runs, 1u);    // the thin line
  EXPECT_GE(dots + satins, 5u);
  EXPECT_GT(d.threads.size(), start.threads.size());
  for (const auto& line : result->notes) EXPECT_FALSE(line.empty());
}

// The two digitized designs are the same, stitch for stitch.
void expect_same(Digitized& ra, Digitized& rb) {
  EXPECT_EQ(ra.result, rb.result);
  design::Design& a = ra.design;
  design::Design& b = rb.design;
  // The stitch caches are shared lists, equal by identity only: compare their points,
  // then the stored designs without them.
  ASSERT_EQ(a.objects.size(), b.objects.size());
  for (std::size_t i = 0; i < a.objects.size(); ++i) {
    ASSERT_EQ(bool(a.objects[i].cached_blocks), bool(b.objects[i].cached_blocks));
    if (a.objects[i].cached_blocks) {
      EXPECT_EQ(*a.objects[i].cached_blocks, *b.objects[i].cached_blocks);
    }
    a.objects[i].invalidate();
    b.objects[i].invalidate();
  }
  EXPECT_EQ(a, b);
}

TEST(Digitize, TwoRunsAreIdentical) {
  const image::RgbaImage art = logo();
  Progress go = [](float) { return true; };
  auto ra = digitize(art, AutoOpts{}, nullptr, design::Design::make_default(), go);
  auto rb = digitize(art, AutoOpts{}, nullptr, design::Design::make_default(), go);
  ASSERT_TRUE(ra && rb);
  expect_same(*ra, *rb);
}

// A disc with thin spokes (a fill with satin arms), a satin ring, and a bar of another
// colour over two spokes: the parts the building and ordering stages work out side by side.
image::RgbaImage spoked() {
  Canvas c(900, 600);
  c.paint([](double x, double y) {
            const double dx = x - 300, dy = y - 300, r = std::hypot(dx, dy);
            if (r < 110) return true;
            if (r > 260) return false;
            for (int k = 0; k < 10; ++k) {
              const double a = k * std::numbers::pi / 5.0;
              if (std::fabs(-std::sin(a) * dx + std::cos(a) * dy) < 12 && std::cos(a) * dx + std::sin(a) * dy > 0)
                return true;
            }
            return false;
          },
          Rgb{20, 20, 20});
  c.paint([](double x, double y) { const double r = std::hypot(x - 720, y - 300); return r > 90 && r < 130; },
          Rgb{200, 30, 40});
  c.paint([](double x, double y) { return x > 440 && x < 600 && y > 250 && y < 300; }, Rgb{30, 60, 200});
  return c.img;
}

// Holds the calling thread, and the threads it starts, to one of the cores it may use
// while it lives.
class OneCore {
 public:
  OneCore() {
    CPU_ZERO(&before_);
    if (sched_getaffinity(0, sizeof before_, &before_) != 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    for (std::size_t c = 0; c < CPU_SETSIZE; ++c) {
      if (!CPU_ISSET(c, &before_)) continue;
      CPU_SET(c, &one);
      break;
    }
    held_ = sched_setaffinity(0, sizeof one, &one) == 0;
  }
  ~OneCore() {
    if (held_) sched_setaffinity(0, sizeof before_, &before_);
  }
  OneCore(const OneCore&) = delete;
  OneCore& operator=(const OneCore&) = delete;
  bool held() const { return held_; }

 private:
  cpu_set_t before_;
  bool held_ = false;
};

TEST(Digitize, OneCoreAndEveryCoreMakeTheSameDesign) {
  // The arms of a fill, the satin parts, the facts of the ordering search and its trials
  // are worked out on as many cores as the process may use; the design must not depend
  // on how many that is.
  const image::RgbaImage art = spoked();
  Progress go = [](float) { return true; };
  std::optional<Digitized> one;
  {
    const OneCore hold;
    ASSERT_TRUE(hold.held());
    one = digitize(art, AutoOpts{}, nullptr, design::Design::make_default(), go);
  }
  auto every = digitize(art, AutoOpts{}, nullptr, design::Design::make_default(), go);
  ASSERT_TRUE(one && every);
  // The drawing has what is worked out side by side: a fill with satin arms in its thread.
  std::size_t arms = 0;
  for (const design::EmbObject& fill : every->design.objects) {
    if (fill.style != Style::Tatami) continue;
    std::size_t own = 0;
    for (const design::EmbObject& o : every->design.objects)
      own += o.style == Style::Satin && o.color == fill.color ? std::size_t{1} : std::size_t{0};
    arms = std::max(arms, own);
  }
  EXPECT_GE(arms, 5u);
  expect_same(*one, *every);
}

TEST(Digitize, TheHatchingOfALineEngravingLiesUnderNothing) {
  // The benchmark's engraving, 1000 x 1800 px of 3 px hatching and rings in one ink. At
  // 90 mm its paper sewn inside the rings was once judged to lie over the whole hatching
  // from three corners on 56,000 pixel sides of common edge; the hatching, sewn first,
  // left the paper to be sewn round a thousand lines, and the sewing trials planned its
  // travel across all of them for minutes. The widths round it are judged alike.
  const image::RgbaImage art = test_support::engraving();
  Progress go = [](float) { return true; };
  for (const double width : {90.0, 100.0}) {
    AutoOpts opts;
    opts.width_mm = width;
    const std::optional<Analysis> a = analyze(art, opts, nullptr, go);
    ASSERT_TRUE(a) << width;
    std::size_t lines = 0;
    for (const Region& r : a->regions) lines += r.area > line_work_length * r.width * r.width ? 1u : 0u;
    EXPECT_GT(lines, 0u) << width << " mm: the hatching is line work";
    EXPECT_TRUE(region_order(*a).covers.empty()) << width << " mm";
  }
}

// Square parts of `side` cells at 10 px/mm, one colour each unless `colours` says.
Analysis blocks(std::size_t count, std::size_t side, RegionKind kind) {
  Analysis a;
  a.mm_per_px = 0.1;
  a.source_px_per_mm = 10.0;
  const std::size_t w = count * (side + 4) + 4, h = side + 8;
  a.labels = raster::LabelGrid(w, h, raster::kNoLabel);
  for (std::size_t k = 0; k < count; ++k) {
    Region r;
    for (std::size_t y = 4; y < 4 + side; ++y)
      for (std::size_t x = 4 + k * (side + 4); x < 4 + k * (side + 4) + side; ++x) {
        a.labels.set(x, y, static_cast<std::uint16_t>(k));
        r.pixels.push_back(static_cast<std::uint32_t>(y * w + x));
      }
    std::sort(r.pixels.begin(), r.pixels.end());
    r.colour = static_cast<ColourIndex>(k);
    r.area = static_cast<double>(side * side) * 0.01;
    r.width = static_cast<double>(side) * 0.1;
    r.centre = geom::Pt{(4.0 + static_cast<double>(k * (side + 4)) + static_cast<double>(side) / 2.0) * 0.1, (4.0 + static_cast<double>(side) / 2.0) * 0.1};
    r.kind = kind;
    a.regions.push_back(r);
    a.swatches.push_back(color::Swatch{1, color::Oklab{0.1f * static_cast<float>(k + 1), 0, 0}});
    a.threads.push_back(design::Thread{"T" + std::to_string(k), Rgb{static_cast<std::uint8_t>(10 * k), 0, 0}, "", "", 0});
  }
  return a;
}

TEST(BuildValues, FromTheFabricTheUnderlapAndTheResolution) {
  Analysis a;
  a.mm_per_px = 1.0 / 8.0;
  a.source_px_per_mm = 8.0;
  struct Case {
    const char* fabric;
    std::optional<double> underlap;
    double spacing;
    double want_underlap, pull, density, fill_spacing, hold_back;
    std::uint32_t underlap_px;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {"Knit polo", std::nullopt, 0.4, 0.385, 0.3, 1.1, 0.44, 0.5, 3},
      {"Performance stretch", std::nullopt, 0.4, 0.4, 0.35, 1.15, 0.46, 0.55, 3},
      {"", std::nullopt, 0.4, 0.3175, 0.2, 1.0, 0.4, 0.4, 3},
      {"knit polo", std::nullopt, 0.1, 0.3175, 0.2, 1.0, 0.2, 0.4, 3},  // names match exactly
      {"Woven cotton", std::nullopt, 3.0, 0.3175, 0.15, 1.0, 2.0, 0.35, 3},
      {"", 0.9, 0.4, 0.9, 0.2, 1.0, 0.4, 0.4, 7},
      {"", -2.0, 0.4, -2.0, 0.2, 1.0, 0.4, 0.4, 1},  // used as it is
      {"", nan, 0.4, 0.3175, 0.2, 1.0, 0.4, 0.4, 3},  // not a number: as if not given
  };
  for (const Case& c : cases) {
    AutoOpts o;
    o.fabric = c.fabric;
    o.underlap = c.underlap;
    o.spacing_mm = c.spacing;
    const BuildValues v = build_values(a, o);
    EXPECT_NEAR(v.underlap, c.want_underlap, 1e-12) << c.fabric;
    EXPECT_EQ(v.pull, c.pull) << c.fabric;
    EXPECT_EQ(v.density, c.density) << c.fabric;
    EXPECT_NEAR(v.fill_spacing, c.fill_spacing, 1e-12) << c.fabric;
    EXPECT_NEAR(v.hold_back, c.hold_back, 1e-12) << c.fabric;
    EXPECT_EQ(v.underlap_px, c.underlap_px) << c.fabric;
    EXPECT_EQ(v.crop_margin, c.underlap_px + 2u) << c.fabric;
    EXPECT_EQ(v.px_per_mm, 8.0);
    EXPECT_EQ(v.opening_radius, 28.0f);
    EXPECT_EQ(v.underlap_radius, static_cast<float>(v.underlap * 8.0));
    EXPECT_EQ(v.trace.min_arm, 2.4);
  }
  a.source_px_per_mm = 1.0;
  const BuildValues v = build_values(a, AutoOpts{});
  EXPECT_EQ(v.trace.min_arm, 12.0);
  EXPECT_EQ(v.trace.tolerance, 0.6);
  EXPECT_EQ(v.trace.corner_angle, 60.0);
  EXPECT_EQ(v.trace.length_threshold, 4.0);
  EXPECT_EQ(v.trace.max_iterations, 10u);
  EXPECT_EQ(v.trace.splice_angle, 45.0);
  EXPECT_EQ(v.trace.sigma, 1.0);
}

TEST(FillAngle, TurnsSixtyDegreesPerColourModuloHalfATurn) {
  AutoOpts o;
  EXPECT_EQ(fill_angle(o, 0), 45.0);
  EXPECT_EQ(fill_angle(o, 1), 105.0);
  EXPECT_EQ(fill_angle(o, 2), 165.0);
  EXPECT_EQ(fill_angle(o, 3), 45.0);
  o.turn_per_colour = false;
  EXPECT_EQ(fill_angle(o, 2), 45.0);
}

TEST(Build, ReportsBeforeEveryPartAndAddsEverySewnThreadFirst) {
  const Analysis a = blocks(5, 30, RegionKind::Fill);
  design::Design d = design::Design::make_default();
  const std::size_t threads_before = d.threads.size();
  std::vector<float> seen;
  Progress record = [&](float f) {
    seen.push_back(f);
    return true;
  };
  const auto result = build(a, AutoOpts{}, d, record);
  ASSERT_TRUE(result);
  // The parts (each fill's angle trials report their own value, halfway through the
  // part's share), then finishing: 0.95 before the stitches, 0.99 in the search and the
  // trials, 1.0 at the end.
  const std::vector<float> want = {0.4f, 0.51f, 0.62f, 0.73f, 0.84f, 0.95f};
  std::vector<float> loop;
  for (std::size_t k = 0; k < seen.size(); ++k) {
    const std::size_t part = loop.size() - 1;
    if (!loop.empty() && part < 5 && seen[k] == autodigitize::trial_progress(part, 5)) continue;
    loop.push_back(seen[k]);
  }
  ASSERT_GT(loop.size(), want.size() + 1);
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_FLOAT_EQ(loop[k], want[k]);
  for (std::size_t k = want.size(); k + 1 < loop.size(); ++k) EXPECT_FLOAT_EQ(loop[k], 0.99f);
  EXPECT_FLOAT_EQ(loop.back(), 1.0f);
  EXPECT_GE(seen.size() - loop.size(), 2u * 5);
  EXPECT_EQ(result->objects, 5u);
  EXPECT_EQ(result->threads, 5u);
  ASSERT_EQ(d.threads.size(), threads_before + 5);
  ASSERT_EQ(d.objects.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(d.threads[threads_before + k], a.threads[k]);
    const design::EmbObject& o = d.objects[k];
    EXPECT_EQ(o.style, design::params::Style::Tatami);
    EXPECT_EQ(o.color.value, threads_before + k);
    // One of the trial angles around the colour's base: a turn of a whole number of
    // 3.75-degree steps, at most 30 degrees.
    const double turn = std::abs(o.params.angle - fill_angle(AutoOpts{}, static_cast<ColourIndex>(k)));
    EXPECT_LE(turn, 30.0);
    EXPECT_EQ(std::fmod(turn, 3.75), 0.0);
    EXPECT_EQ(o.params.spacing, 0.4);
    EXPECT_EQ(o.params.pull_comp, 0.2);
  }
}

TEST(Build, CancelAtTheFirstPartLeavesTheObjectsButKeepsTheThreads) {
  const Analysis a = blocks(3, 30, RegionKind::Fill);
  design::Design d = design::Design::make_default();
  const auto objects = d.objects;
  const std::size_t threads_before = d.threads.size();
  std::size_t calls = 0;
  Progress cancel = [&](float) {
    ++calls;
    return false;
  };
  EXPECT_FALSE(build(a, AutoOpts{}, d, cancel));
  EXPECT_EQ(calls, 1u);
  EXPECT_EQ(d.objects, objects);
  EXPECT_EQ(d.threads.size(), threads_before + 3);
}

// Two colours, neither sewn, after an analysis note; and what a whole build then notes.
Analysis nothing_to_sew() {
  Analysis a = blocks(2, 30, RegionKind::Skip);
  a.notes = {"First."};
  return a;
}
const std::vector<std::string> nothing_to_sew_notes{"First.", "Nothing to sew: every colour is dropped or too small."};

TEST(Build, NothingToSewGivesTheNote) {
  design::Design d = design::Design::make_default();
  Progress go = [](float) { return true; };
  const auto result = build(nothing_to_sew(), AutoOpts{}, d, go);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->notes, nothing_to_sew_notes);
  EXPECT_EQ(result->objects, 0u);
}

TEST(Build, EveryColourDroppedAndALiftedWordSewTheLetteringUnremarked) {
  Analysis a = nothing_to_sew();
  a.dropped = {0, 1};
  a.swatches.push_back(color::Swatch{1, color::Oklab{0.5f, 0, 0}});
  const design::Thread word_thread{"Word", Rgb{1, 2, 3}, "", "", 0};
  a.threads.push_back(word_thread);
  a.words.emplace_back(Rebuild{"HI", {geom::Pt{-10, -4}, geom::Pt{10, -4}, geom::Pt{10, 4}, geom::Pt{-10, 4}}},
                       word_thread);
  design::Design d = design::Design::make_default();
  Progress go = [](float) { return true; };
  const auto result = build(a, AutoOpts{}, d, go);
  ASSERT_TRUE(result);
  // Nothing came from the parts, but the word is sewn: no "nothing to sew" before stitches.
  EXPECT_EQ(result->notes, std::vector<std::string>{nothing_to_sew_notes.front()});
  EXPECT_EQ(result->objects, 1u);
  EXPECT_EQ(result->threads, 1u);
  ASSERT_EQ(d.objects.size(), 1u);
  const auto* text = std::get_if<design::Text>(&d.objects[0].shape.as_variant());
  ASSERT_TRUE(text);
  EXPECT_EQ(text->lettering().text, "HI");
  EXPECT_EQ(d.thread(d.objects[0].color), word_thread);
  EXPECT_TRUE(d.objects[0].cached_blocks);
}

// A patch-shaped analysis with no parts: 100 x 60 cells inside a 10-cell margin at 0.5 mm
// per cell, colour 0 the border, colour 1 the twill.
Analysis patch_only() {
  Analysis a;
  a.mm_per_px = 0.5;
  a.source_px_per_mm = 2.0;
  a.origin = {-30.0, -20.0};
  a.labels = raster::LabelGrid(120, 80, raster::kNoLabel);
  a.swatches = {color::Swatch{100, color::Oklab{0.2f, 0, 0}}, color::Swatch{1000, color::Oklab{0.7f, 0.1f, 0}}};
  a.threads = {design::Thread{"Border", Rgb{20, 20, 90}, "", "", 0}, design::Thread{"Twill", Rgb{200, 30, 40}, "", "", 0}};
  PatchFound p;
  p.inside = raster::Mask(120, 80, false);
  for (std::size_t y = 10; y < 70; ++y)
    for (std::size_t x = 10; x < 110; ++x) p.inside.set(x, y, true);
  p.border = 0;
  p.fill = 1;
  p.width_px = 6.0;
  a.patch = std::move(p);
  return a;
}

TEST(Build, ThePatchNoteGivesTheWidthThePatchCameOutAt) {
  // The same figure as the design's box, which the finished size shows: the border sewn
  // over a round edge reaches past the band the artwork was measured by.
  Analysis a = patch_only();
  a.patch->inside = raster::Mask(120, 80, false);
  for (std::size_t y = 0; y < 80; ++y)
    for (std::size_t x = 0; x < 120; ++x)
      if (std::hypot(static_cast<double>(x) - 59.5, static_cast<double>(y) - 39.5) < 33.3) a.patch->inside.set(x, y, true);
  for (const auto look : {std::optional<design::params::MerrowLook>{}, std::optional{design::params::MerrowLook::Rope}}) {
    SCOPED_TRACE(look ? "merrow" : "satin");
    AutoOpts opts;
    opts.border_kind = look;
    design::Design d = design::Design::make_default();
    Progress go = [](float) { return true; };
    const auto done = build(a, opts, d, go);
    ASSERT_TRUE(done);
    ASSERT_FALSE(done->notes.empty());
    const geom::BBox box = d.bbox();
    const std::string width = fmt::format("{:.1f}", box.max.x - box.min.x);
    EXPECT_TRUE(done->notes[0].starts_with("Sewn as a twill patch " + width + " mm wide: ")) << done->notes[0];
  }
}

TEST(Build, ACancelDuringFinishingLeavesNoPatchBase) {
  const Analysis a = patch_only();
  // A full run: the border alone is something to sew, so the only note is the patch's; the
  // border is finished and the base put back in front of it.
  std::size_t reports = 0;
  Progress count = [&](float) {
    ++reports;
    return true;
  };
  design::Design full = design::Design::make_default();
  const auto done = build(a, AutoOpts{}, full, count);
  ASSERT_TRUE(done);
  ASSERT_EQ(done->notes.size(), 1u);
  EXPECT_TRUE(done->notes[0].starts_with("Sewn as a twill patch 50.0 mm wide")) << done->notes[0];
  EXPECT_EQ(done->objects, 2u);
  ASSERT_EQ(full.objects.size(), 2u);
  EXPECT_EQ(full.objects[0].name, "Patch base");
  EXPECT_EQ(full.objects[1].name, "Patch border");
  // Every report comes from finishing (there are no parts); a refusal at any of them but
  // the last, whose answer is ignored, cancels the build and leaves the base out.
  ASSERT_GE(reports, 3u);
  for (std::size_t at = 1; at < reports; ++at) {
    std::size_t calls = 0;
    Progress cancel = [&](float) { return ++calls != at; };
    design::Design d = design::Design::make_default();
    EXPECT_FALSE(build(a, AutoOpts{}, d, cancel)) << at;
    EXPECT_EQ(calls, at) << at;
    for (const design::EmbObject& o : d.objects) EXPECT_NE(o.name, "Patch base") << at;
  }
}

TEST(Build, SatinPartWithoutColumnsBecomesADotOrASmallFill) {
  // A part of 5 x 5 cells gives the satin builder no column; whether the dot stands in
  // depends on the measures alone: width 1.0 mm holds 1.3 x the disc (1.02 mm2). Specks
  // asked below 0.1 mm², the 0.25 mm² fill traced from the cells is sewn.
  AutoOpts small_specks;
  small_specks.speck_area = 0.1;
  for (double area : {0.9, 1.1}) {
    Analysis a = blocks(1, 5, RegionKind::Satin);
    a.regions[0].width = 1.0;
    a.regions[0].area = area;
    design::Design d = design::Design::make_default();
    Progress go = [](float) { return true; };
    ASSERT_TRUE(build(a, small_specks, d, go));
    ASSERT_EQ(d.objects.size(), 1u) << area;
    const design::EmbObject& o = d.objects[0];
    if (area < 1.0) {
      EXPECT_EQ(o.name, "Dot");
      const auto& col = std::get<design::Column>(o.shape.as_variant());
      EXPECT_NEAR(col.left[2].p.x, a.regions[0].centre.x - 0.5, 1e-12);
    } else {
      EXPECT_EQ(o.style, design::params::Style::Tatami);
      EXPECT_TRUE(o.params.underlay.empty());
    }
  }
  // With the default speck of 1 mm² that fill is a speck: the dot is sewn instead.
  Analysis a = blocks(1, 5, RegionKind::Satin);
  a.regions[0].width = 1.0;
  a.regions[0].area = 1.1;
  design::Design d = design::Design::make_default();
  Progress go = [](float) { return true; };
  ASSERT_TRUE(build(a, AutoOpts{}, d, go));
  ASSERT_EQ(d.objects.size(), 1u);
  EXPECT_EQ(d.objects[0].name, "Dot");
}

TEST(Build, DarkestOutlinesFollowTheFillsInTheDarkestThread) {
  const Analysis a = blocks(3, 30, RegionKind::Fill);
  AutoOpts o;
  o.outline_darkest = true;
  design::Design d = design::Design::make_default();
  Progress go = [](float) { return true; };
  const auto result = build(a, o, d, go);
  ASSERT_TRUE(result);
  ASSERT_EQ(d.objects.size(), 6u);
  // The sewing order keeps a thread together, so look the outlines up by style.
  const ThreadIndex darkest = d.objects.front().color;  // colour 0, the darkest, sews first
  std::size_t outlines = 0;
  for (const auto& obj : d.objects) {
    if (obj.style != design::params::Style::Run) continue;
    ++outlines;
    EXPECT_EQ(obj.color, darkest);
  }
  EXPECT_EQ(outlines, 3u);
  EXPECT_EQ(result->threads, 3u);
}

TEST(Digitize, CancelStopsAtTheReportThatRefused) {
  const image::RgbaImage art = logo();
  std::vector<float> seen;
  Progress record = [&](float f) {
    seen.push_back(f);
    return true;
  };
  const design::Design d = design::Design::make_default();
  const std::string before = zorl::core::json::to_text(d);
  ASSERT_TRUE(digitize(art, AutoOpts{}, nullptr, d, record));
  ASSERT_GT(seen.size(), 8u);
  // The fill-angle trials report on a timer, so how many reports a run makes depends on the
  // machine's speed; the refusals are placed by report value, which does not.
  for (const float at : {0.0f, 0.4f, 0.95f, 0.99f}) {
    std::size_t calls = 0;
    std::size_t refused = 0;
    bool done = false;
    Progress cancel = [&](float f) {
      ++calls;
      if (!done && f >= at) {
        done = true;
        refused = calls;
        return false;
      }
      return true;
    };
    EXPECT_FALSE(digitize(art, AutoOpts{}, nullptr, d, cancel)) << at;
    EXPECT_TRUE(done) << at;
    EXPECT_EQ(calls, refused) << at;  // no work reported after the refusal
    // Whenever it stops (in the analysis, among the parts, in finishing's trials), the
    // design handed in is as it was: no object, thread or id of the run is left in it.
    EXPECT_TRUE(zorl::core::json::to_text(d) == before) << "the design handed in changed; cancelled at " << at;
  }
}

TEST(Digitize, NotAPatchNoteOnlyWhenThePersonAskedForOne) {
  const image::RgbaImage art = logo();
  Progress go = [](float) { return true; };
  for (PatchMode mode : {PatchMode::Auto, PatchMode::On, PatchMode::Off}) {
    AutoOpts o;
    o.patch_mode = mode;
    const auto digitized = digitize(art, o, nullptr, design::Design::make_default(), go);
    ASSERT_TRUE(digitized);
    const AutoResult* result = &digitized->result;
    EXPECT_FALSE(result->patch);
    const bool noted = !result->notes.empty() && result->notes.back().starts_with("Not sewn as a patch: ");
    if (mode == PatchMode::On) {
      ASSERT_TRUE(result->not_patch_reason);
      EXPECT_EQ(result->notes.back(), not_patch_note(*result->not_patch_reason));
    } else {
      EXPECT_FALSE(noted);
    }
  }
}

TEST(SewnColours, PatchBorderAloneElsePartsAndWordsNotDropped) {
  Analysis a = blocks(4, 4, RegionKind::Fill);
  a.swatches.push_back(color::Swatch{1, color::Oklab{0.5f, 0, 0}});  // colour 4: a word's only
  a.threads.push_back(design::Thread{"Word", Rgb{1, 2, 3}, "", "", 0});
  a.regions[1].kind = RegionKind::Skip;
  a.dropped = {2, 2};
  a.words.emplace_back(Rebuild{"Hi", {}}, a.threads[4]);
  EXPECT_EQ(a.sewn_colours(), (std::vector<ColourIndex>{0, 3, 4}));
  a.patch = PatchFound{};
  a.patch->border = 3;
  EXPECT_EQ(a.sewn_colours(), (std::vector<ColourIndex>{3}));
}

TEST(Digitize, CompactPartsKeepTheirOutline) {
  // A disc, a square and a bar, each of a colour of its own and narrow enough for satin,
  // drawn at two resolutions: the disc must come out round, the square with its corners,
  // the bar as a column.
  for (const double s : {1.0, 0.5}) {
    SCOPED_TRACE(s);
    Canvas c(static_cast<std::uint32_t>(600 * s), static_cast<std::uint32_t>(400 * s));
    c.paint([s](double x, double y) { return std::hypot(x / s - 100, y / s - 200) < 18; }, Rgb{210, 30, 30});
    c.paint([s](double x, double y) { return x / s > 260 && x / s < 305 && y / s > 178 && y / s < 223; }, Rgb{30, 60, 200});
    c.paint([s](double x, double y) { return x / s > 440 && x / s < 560 && y / s > 190 && y / s < 210; }, Rgb{30, 160, 60});
    AutoOpts opts;
    opts.width_mm = 60.0;
    Progress go = [](float) { return true; };
    const auto out = digitize(c.img, opts, nullptr, design::Design::make_default(), go);
    ASSERT_TRUE(out);
    const design::Design& d = out->design;
    // The needle points of the objects sewn in the thread nearest to `rgb`.
    const auto points_of = [&](Rgb rgb, std::vector<const design::EmbObject*>& objects) {
      std::vector<geom::Pt> pts;
      for (const design::EmbObject& o : d.objects) {
        const Rgb t = d.thread(o.color).rgb;
        if (std::abs(t.r - rgb.r) + std::abs(t.g - rgb.g) + std::abs(t.b - rgb.b) > 90) continue;
        objects.push_back(&o);
        EXPECT_TRUE(o.cached_blocks) << o.name;  // finishing leaves every object's stitches
        if (!o.cached_blocks) continue;
        for (const auto& block : *o.cached_blocks)
          if (block.kind == StitchKind::Top) pts.insert(pts.end(), block.points.begin(), block.points.end());
      }
      return pts;
    };
    struct Box {
      double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    };
    const auto box_of = [](const std::vector<geom::Pt>& pts) {
      Box b;
      for (const geom::Pt& p : pts) b = {std::fmin(b.x0, p.x), std::fmin(b.y0, p.y), std::fmax(b.x1, p.x), std::fmax(b.y1, p.y)};
      return b;
    };
    {
      // Round: in each of sixteen directions from its centre the disc's stitches reach
      // within 0.25 mm of its radius (a column's flat side falls short of it).
      std::vector<const design::EmbObject*> objects;
      const auto pts = points_of(Rgb{210, 30, 30}, objects);
      ASSERT_FALSE(pts.empty());
      const Box b = box_of(pts);
      const geom::Pt mid{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
      const double r = (b.x1 - b.x0 + b.y1 - b.y0) / 4;
      EXPECT_GT(r, 1.8);
      std::vector<double> reach(16, 0.0);
      for (const geom::Pt& p : pts) {
        const double a = std::atan2(p.y - mid.y, p.x - mid.x) + std::numbers::pi;
        auto& most = reach[std::min<std::size_t>(15, static_cast<std::size_t>(a / (2 * std::numbers::pi) * 16))];
        most = std::fmax(most, geom::Pt::dist(p, mid));
      }
      for (std::size_t k = 0; k < reach.size(); ++k) EXPECT_NEAR(reach[k], r, 0.25) << "direction " << k;
    }
    {
      // Corners kept: stitches reach within 0.6 mm of every corner of the square's box.
      std::vector<const design::EmbObject*> objects;
      const auto pts = points_of(Rgb{30, 60, 200}, objects);
      ASSERT_FALSE(pts.empty());
      const Box b = box_of(pts);
      EXPECT_NEAR(b.x1 - b.x0, b.y1 - b.y0, 0.3);
      for (const geom::Pt corner : {geom::Pt{b.x0, b.y0}, geom::Pt{b.x1, b.y0}, geom::Pt{b.x0, b.y1}, geom::Pt{b.x1, b.y1}}) {
        double nearest = 1e9;
        for (const geom::Pt& p : pts) nearest = std::fmin(nearest, geom::Pt::dist(p, corner));
        EXPECT_LT(nearest, 0.6) << corner.x << ", " << corner.y;
      }
    }
    {
      // A bar six times as long as it is wide stays a satin column.
      std::vector<const design::EmbObject*> objects;
      points_of(Rgb{30, 160, 60}, objects);
      ASSERT_FALSE(objects.empty());
      EXPECT_TRUE(std::any_of(objects.begin(), objects.end(), [](const design::EmbObject* o) {
        return o->style == Style::Satin && std::holds_alternative<design::Column>(o->shape.as_variant()) && o->name != "Dot";
      }));
    }
  }
}

// A blank page is named as such before any analysis, and only where the digitizer itself
// sews nothing: a page of one colour that isn't paper, or paper round a shape, or white
// on a transparent ground, still gives stitches.
TEST(Digitize, ABlankPageIsNamedOnlyWhereNothingIsSewn) {
  const auto page = [](Rgb colour, std::uint8_t alpha) {
    Canvas c(200, 120);
    c.paint([](double, double) { return true; }, colour);
    for (std::size_t i = 3; i < c.img.rgba.size(); i += 4) c.img.rgba[i] = alpha;
    return c.img;
  };
  const auto grain = [](image::RgbaImage img) {
    // A scan's paper: white that wanders by a few levels.
    for (std::size_t i = 0; i < img.rgba.size(); i += 4)
      for (std::size_t k = 0; k < 3; ++k) img.rgba[i + k] = static_cast<std::uint8_t>(250 + (i / 4 * 7 + k * 3) % 6);
    return img;
  };
  const auto with_disc = [](image::RgbaImage img, Rgb colour, std::uint8_t alpha) {
    for (std::uint32_t y = 0; y < img.height; ++y)
      for (std::uint32_t x = 0; x < img.width; ++x)
        if (std::hypot(x + 0.5 - 100.0, y + 0.5 - 60.0) < 40.0) {
          std::uint8_t* p = &img.rgba[(std::size_t{y} * img.width + x) * 4];
          p[0] = colour.r, p[1] = colour.g, p[2] = colour.b, p[3] = alpha;
        }
    return img;
  };
  AutoOpts sewn_background;
  sewn_background.leave_background = false;
  const std::string transparent = "The artwork is empty or fully transparent.";
  const std::string white = "The artwork is all white or near white, which is left unsewn as the fabric.";
  struct Case {
    std::string name;
    image::RgbaImage art;
    AutoOpts opts;
    std::optional<std::string> reason;
  };
  const std::vector<Case> cases = {
      {"white", page(Rgb{255, 255, 255}, 255), AutoOpts{}, white},
      {"grainy paper", grain(page(Rgb{255, 255, 255}, 255)), AutoOpts{}, white},
      {"transparent", page(Rgb{255, 255, 255}, 0), AutoOpts{}, transparent},
      {"nearly transparent black", page(Rgb{0, 0, 0}, 127), AutoOpts{}, transparent},
      {"no pixels", image::RgbaImage{0, 0, {}}, AutoOpts{}, transparent},
      {"red page", page(Rgb{200, 30, 30}, 255), AutoOpts{}, std::nullopt},
      {"a disc on paper", with_disc(page(Rgb{255, 255, 255}, 255), Rgb{20, 40, 200}, 255), AutoOpts{}, std::nullopt},
      {"white on transparent", with_disc(page(Rgb{255, 255, 255}, 0), Rgb{255, 255, 255}, 255), AutoOpts{}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(blank_reason(c.art, c.opts), c.reason);
    if (c.art.width == 0) continue;
    Progress go = [](float) { return true; };
    const auto made = digitize(c.art, c.opts, nullptr, design::Design::make_default(), go);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->result.objects == 0, c.reason.has_value()) << made->result.objects << " objects";
  }
  // White sewn as a colour of its own when the options keep the background.
  EXPECT_EQ(blank_reason(page(Rgb{255, 255, 255}, 255), sewn_background), std::nullopt);
}

}  // namespace
}  // namespace tavelo::autodigitize
