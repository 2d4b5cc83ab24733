#include "autodigitize/analyze/finish.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "autodigitize/analyze/analyze.hpp"

namespace tavelo::autodigitize {
namespace {

using raster::kNoLabel;

// Artwork drawn pixel by pixel: the function gives colour and alpha at a pixel centre.
struct Px {
  Rgb rgb;
  std::uint8_t alpha = 255;
};
image::RgbaImage draw(std::uint32_t w, std::uint32_t h, const std::function<Px(double, double)>& at) {
  image::RgbaImage img{w, h, {}};
  img.rgba.reserve(std::size_t{w} * h * 4);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const Px p = at(x + 0.5, y + 0.5);
      img.rgba.insert(img.rgba.end(), {p.rgb.r, p.rgb.g, p.rgb.b, p.alpha});
    }
  return img;
}

constexpr Rgb kWhite{255, 255, 255}, kRed{210, 30, 40}, kBlue{30, 60, 170}, kBlack{0, 0, 0};

bool in_rect(double x, double y, double x0, double y0, double x1, double y1) { return x >= x0 && x < x1 && y >= y0 && y < y1; }

std::optional<Analysis> run(const image::RgbaImage& art, const AutoOpts& opts, const production::Palette* chart = nullptr) {
  Progress go = [](float) { return true; };
  return analyze(art, opts, chart, go);
}

std::size_t labelled(const Analysis& a, ColourIndex c) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.labels.size(); ++i) n += a.labels[i] == c;
  return n;
}

std::optional<ColourIndex> colour_near(const Analysis& a, Rgb c) {
  const auto i = nearest_swatch(a.swatches, c);
  if (!i || color::delta_e(a.swatches[*i].rgb(), c) >= 10.0) return std::nullopt;
  return static_cast<ColourIndex>(*i);
}

// The invariants every analysis keeps.
void check_whole(const Analysis& a) {
  ASSERT_EQ(a.threads.size(), a.swatches.size());
  for (std::size_t i = 0; i < a.labels.size(); ++i)
    ASSERT_TRUE(a.labels[i] == kNoLabel || a.labels[i] < a.swatches.size()) << i;
  std::size_t covered = 0;
  for (const Region& r : a.regions) {
    ASSERT_FALSE(r.pixels.empty());
    ASSERT_TRUE(std::is_sorted(r.pixels.begin(), r.pixels.end()));
    for (std::uint32_t p : r.pixels) ASSERT_EQ(a.labels[p], r.colour);
    ASSERT_TRUE(!r.arms || r.kind == RegionKind::Satin);
    covered += r.pixels.size();
  }
  std::size_t with_label = 0;
  for (std::size_t i = 0; i < a.labels.size(); ++i) with_label += a.labels[i] != kNoLabel;
  EXPECT_EQ(covered, with_label);
  EXPECT_LE(a.notes.size(), 3u);
}

TEST(DropList, DropsTheNearestFoundColourWithinTenUnits) {
  const std::vector<Swatch> swatches = {Swatch{10, color::oklab(kBlue)}, Swatch{5, color::oklab(kRed)}};
  const Rgb red = swatches[1].rgb();
  // Reds ever further from the found red: the last under 10 units drops it, the first at
  // 10 or more does not.
  std::optional<Rgb> under, over;
  for (int g = red.g; g < 256 && !over; ++g) {
    const Rgb c{red.r, static_cast<std::uint8_t>(g), red.b};
    const double d = color::delta_e(red, c);
    if (d < 10.0) under = c;
    else over = c;
  }
  ASSERT_TRUE(under && over);
  AutoOpts opts;
  opts.drop_colours = {*under};
  EXPECT_EQ(drop_list(swatches, opts), (std::vector<ColourIndex>{1}));
  opts.drop_colours = {*over};
  EXPECT_TRUE(drop_list(swatches, opts).empty());
  // Two drops near the same colour enter it twice; the Drop edits come after drop_colours.
  opts.drop_colours = {red};
  opts.colour_edits = {ColourEdit{ColourEdit::Drop{kBlue}}, ColourEdit{ColourEdit::Drop{*under}}};
  EXPECT_EQ(drop_list(swatches, opts), (std::vector<ColourIndex>{1, 0, 1}));
  EXPECT_TRUE(drop_list({}, opts).empty());
}

// A badge: a red band 12 pixels wide round a white fill with a blue star-like mark, on
// transparency, 240 of the 300 pixels wide.
image::RgbaImage badge() {
  return draw(300, 260, [](double x, double y) -> Px {
    if (!in_rect(x, y, 30, 20, 270, 240)) return {kWhite, 0};
    if (!in_rect(x, y, 42, 32, 258, 228)) return {kRed};
    if (std::hypot(x - 150, y - 130) < 40) return {kBlue};
    return {kWhite};
  });
}

TEST(Analyze, TwoColourBadgeIsAPatchAtTheArtworksWidth) {
  AutoOpts opts;
  opts.width_mm = 75.0;
  const auto a = run(badge(), opts);
  ASSERT_TRUE(a);
  check_whole(*a);
  ASSERT_TRUE(a->patch);
  EXPECT_TRUE(a->looks_like_patch);
  EXPECT_FALSE(a->not_patch_reason);
  const auto red = colour_near(*a, kRed), white = colour_near(*a, kWhite), blue = colour_near(*a, kBlue);
  ASSERT_TRUE(red && white && blue);
  EXPECT_EQ(a->patch->border, *red);
  EXPECT_EQ(a->patch->fill, *white);
  EXPECT_NE(std::find(a->dropped.begin(), a->dropped.end(), *white), a->dropped.end());
  EXPECT_EQ(labelled(*a, *white), 0u);
  EXPECT_EQ(labelled(*a, *red), 0u);
  // Only the mark is left to sew, as one fill.
  ASSERT_EQ(a->regions.size(), 1u);
  EXPECT_EQ(a->regions[0].colour, *blue);
  EXPECT_EQ(a->regions[0].kind, RegionKind::Fill);
  // The width is the badge's, as without a patch: its 240 px span the 75 mm asked, so the
  // whole 300 px artwork is sewn at 93.75 mm.
  const auto box = raster::bounds(a->patch->inside);
  ASSERT_TRUE(box);
  EXPECT_NEAR(static_cast<double>(box->x1 - box->x0) * a->mm_per_px, 75.0, 0.4);
  EXPECT_NEAR(a->source_px_per_mm, 300.0 / 93.75, 0.02);
  // Off: recognised but every colour sewn.
  opts.patch_mode = PatchMode::Off;
  const auto off = run(badge(), opts);
  ASSERT_TRUE(off);
  EXPECT_TRUE(off->looks_like_patch);
  EXPECT_FALSE(off->patch);
  EXPECT_FALSE(off->not_patch_reason);
  EXPECT_GT(labelled(*off, *colour_near(*off, kWhite)), 0u);
  EXPECT_EQ(off->mm_per_px, a->mm_per_px);
  // Drawn 2 mm wide the same band is an outline, not a border.
  opts.patch_mode = PatchMode::Auto;
  opts.width_mm = 40.0;
  const auto thin = run(badge(), opts);
  ASSERT_TRUE(thin);
  EXPECT_FALSE(thin->patch);
  EXPECT_EQ(thin->not_patch_reason, "its outer band is too thin to sew as a border");
}

// A blue logo on white with black letters inside it.
image::RgbaImage logo_with_word() {
  return draw(400, 200, [](double x, double y) -> Px {
    if (!in_rect(x, y, 40, 40, 360, 160)) return {kWhite};
    for (int k = 0; k < 6; ++k)
      if (in_rect(x, y, 120 + 30 * k, 80, 132 + 30 * k, 120)) return {kBlack};
    return {kBlue};
  });
}

TEST(Analyze, LogoWithALiftedWord) {
  const image::RgbaImage art = logo_with_word();
  AutoOpts opts;
  opts.width_mm = 60.0;
  opts.words = {Rebuild{"HELLO", {artwork_to_design({115, 75}, 400, 200, opts), artwork_to_design({295, 75}, 400, 200, opts),
                                  artwork_to_design({295, 125}, 400, 200, opts), artwork_to_design({115, 125}, 400, 200, opts)}}};
  const auto a = run(art, opts);
  ASSERT_TRUE(a);
  check_whole(*a);
  const auto white = colour_near(*a, kWhite), blue = colour_near(*a, kBlue), black = colour_near(*a, kBlack);
  ASSERT_TRUE(white && blue && black);
  EXPECT_EQ(a->background, white);  // the border is all white
  EXPECT_EQ(labelled(*a, *white), 0u);
  EXPECT_EQ(labelled(*a, *black), 0u);  // the letters took the colour around them
  ASSERT_EQ(a->words.size(), 1u);
  EXPECT_EQ(a->words[0].first.text, "HELLO");
  EXPECT_EQ(a->words[0].second, a->threads[*black]);
  EXPECT_EQ(a->threads[*black].name, "Black");  // named after the machine charts, never "Unknown"
  ASSERT_EQ(a->regions.size(), 1u);
  EXPECT_EQ(a->regions[0].colour, *blue);
  EXPECT_FALSE(a->patch);
  EXPECT_TRUE(a->not_patch_reason);
  // Without the word the letters are parts of their own; without leave_background white is sewn.
  opts.words.clear();
  opts.leave_background = false;
  const auto b = run(art, opts);
  ASSERT_TRUE(b);
  check_whole(*b);
  EXPECT_FALSE(b->background);
  EXPECT_TRUE(b->words.empty());
  EXPECT_EQ(b->regions.size(), 1u + 6u + 1u);
}

// A photo-like smooth gradient from dark blue on the left to light yellow on the right.
image::RgbaImage gradient() {
  return draw(360, 240, [](double x, double y) -> Px {
    const double f = x / 360.0, g = y / 240.0;
    return {{static_cast<std::uint8_t>(20 + 220 * f), static_cast<std::uint8_t>(30 + 190 * f + 10 * g),
             static_cast<std::uint8_t>(120 - 60 * f)}};
  });
}

TEST(Analyze, PhotoGradientIsSewnAsBlendedFills) {
  AutoOpts opts = AutoOpts::for_preset(Preset::Photo);
  const auto a = run(gradient(), opts);
  ASSERT_TRUE(a);
  check_whole(*a);
  EXPECT_FALSE(a->not_patch_reason);  // the photo preset switches patch detection off
  opts.patch_mode = PatchMode::Auto;
  EXPECT_EQ(run(gradient(), opts)->not_patch_reason, "a photo is sewn whole");
  EXPECT_FALSE(a->looks_like_patch);
  EXPECT_FALSE(a->background);
  ASSERT_FALSE(a->regions.empty());
  bool ramp = false;
  for (const Region& r : a->regions) {
    EXPECT_EQ(r.auto_kind, RegionKind::Fill);
    if (!r.ramp) continue;
    ramp = true;
    EXPECT_NE(r.ramp->thread_a.rgb, r.ramp->thread_b.rgb);
    EXPECT_GT(r.ramp->dir[0], 0.9);  // dark on the left, light on the right
    // A photo's ramps use the threads of its found colours only.
    EXPECT_NE(std::find(a->threads.begin(), a->threads.end(), r.ramp->thread_a), a->threads.end());
  }
  EXPECT_TRUE(ramp);
  EXPECT_FALSE(a->gradients.empty());
}

TEST(Analyze, PhotoPresetKeepsFlatAreasFlat) {
  // A lemon with a lighter shine, a leaf and a disc drawn flat: under the photo preset each
  // stays one part in a colour of its own, alone on white and beside a photographic
  // gradient, which is still sewn blended.
  constexpr Rgb lemon{250, 215, 40}, shine{255, 240, 150}, leaf{60, 150, 50}, disc{40, 60, 150};
  struct Shape {
    const char* name;
    Rgb rgb;
    double area_px;  // in artwork pixels
  };
  const Shape shapes[] = {{"shine", shine, std::numbers::pi * 30 * 18},
                          {"lemon", lemon, std::numbers::pi * (90 * 60 - 30 * 18)},
                          {"leaf", leaf, std::numbers::pi * 40 * 18},
                          {"disc", disc, std::numbers::pi * 25 * 25}};
  for (const bool backdrop : {false, true}) {
    SCOPED_TRACE(backdrop ? "beside a gradient" : "on white");
    const image::RgbaImage art = draw(360, 240, [&](double x, double y) -> Px {
      if (std::pow((x - 110) / 30, 2) + std::pow((y - 100) / 18, 2) <= 1) return {shine};
      if (std::pow((x - 130) / 90, 2) + std::pow((y - 130) / 60, 2) <= 1) return {lemon};
      if (std::pow((x - 260) / 40, 2) + std::pow((y - 50) / 18, 2) <= 1) return {leaf};
      if (std::hypot(x - 300, y - 180) <= 25) return {disc};
      if (backdrop && x > 240 && y > 90)
        return {{static_cast<std::uint8_t>(120 + (x - 240)), static_cast<std::uint8_t>(60 + y / 3), 200}};
      return {kWhite};
    });
    const AutoOpts opts = AutoOpts::for_preset(Preset::Photo);
    const auto a = run(art, opts);
    ASSERT_TRUE(a);
    check_whole(*a);
    std::vector<ColourIndex> seen;
    for (const Shape& shape : shapes) {
      const auto c = colour_near(*a, shape.rgb);
      ASSERT_TRUE(c) << shape.name;
      EXPECT_LT(color::delta_e(a->swatches[*c].rgb(), shape.rgb), 1.0) << shape.name;
      EXPECT_EQ(std::find(seen.begin(), seen.end(), *c), seen.end()) << shape.name << " shares a thread";
      seen.push_back(*c);
      for (const auto& group : a->gradients)
        EXPECT_EQ(std::find(group.begin(), group.end(), *c), group.end()) << shape.name << " blended";
      const Region* biggest = nullptr;
      for (const Region& r : a->regions)
        if (r.colour == *c && (!biggest || r.area > biggest->area)) biggest = &r;
      ASSERT_NE(biggest, nullptr) << shape.name;
      const double px_mm = 1.0 / a->source_px_per_mm;
      EXPECT_NEAR(biggest->area, shape.area_px * px_mm * px_mm, 0.08 * shape.area_px * px_mm * px_mm) << shape.name;
      EXPECT_FALSE(biggest->ramp) << shape.name;
    }
    if (backdrop) {
      EXPECT_FALSE(a->gradients.empty()) << "the gradient is still blended";
    }
  }
}

// The label at an artwork pixel, whatever resolution the analysis worked at.
std::uint16_t label_at(const Analysis& a, const image::RgbaImage& art, double x, double y) {
  const double s = static_cast<double>(a.labels.width) / art.width;
  return a.labels.at(static_cast<std::size_t>(x * s), static_cast<std::size_t>(y * s));
}

TEST(Analyze, PaperInsideTheArtIsSewnOnlyWhereItIsPartOfTheSubject) {
  // A gold band on white paper with four round holes and an eye: a white disc round a navy
  // pupil.
  constexpr Rgb gold{220, 170, 30}, navy{20, 30, 90};
  const double holes[] = {70, 130, 190, 250};
  const image::RgbaImage art = draw(400, 150, [&](double x, double y) -> Px {
    if (x < 30 || x >= 370 || y < 40 || y >= 110) return {kWhite};
    for (double cx : holes)
      if (std::hypot(x - cx, y - 75) < 16) return {kWhite};
    const double eye = std::hypot(x - 320, y - 75);
    return {eye < 9 ? navy : eye < 24 ? kWhite : gold};
  });
  AutoOpts opts;
  opts.width_mm = 100.0;
  const auto a = run(art, opts);
  ASSERT_TRUE(a);
  check_whole(*a);
  const auto white = colour_near(*a, kWhite);
  ASSERT_TRUE(white);
  for (double cx : holes) EXPECT_EQ(label_at(*a, art, cx, 75), kNoLabel) << "hole at " << cx;
  EXPECT_EQ(label_at(*a, art, 320 + 16, 75), *white) << "the eye's white";
  EXPECT_EQ(label_at(*a, art, 5, 5), kNoLabel) << "the paper round the band";
  const std::string note = "The " + a->threads[*white].name +
                           " inside the artwork is left open where it is a hole through it (4 places) and sewn where "
                           "it is part of the subject (1 place).";
  EXPECT_NE(std::find(a->notes.begin(), a->notes.end(), note), a->notes.end());
  // Keeping the background sews all the paper, the holes too, and says nothing of them.
  opts.leave_background = false;
  const auto kept = run(art, opts);
  ASSERT_TRUE(kept);
  const auto kept_white = colour_near(*kept, kWhite);
  ASSERT_TRUE(kept_white);
  for (double cx : holes) EXPECT_EQ(label_at(*kept, art, cx, 75), *kept_white) << "hole at " << cx;
  for (const std::string& n : kept->notes) EXPECT_EQ(n.find("inside the artwork"), std::string::npos) << n;
}

TEST(Analyze, ASubjectOnAFadingBackdropIsNeverMergedIntoIt) {
  // A flower (pink petals round a yellow heart) on a backdrop that fills the canvas and
  // fades from top to bottom: pale blue to paper white is paper and left unsewn; blue to
  // purple is a part of the design and sewn. Either way the flower keeps its own colours,
  // as a logo and as a photo.
  constexpr Rgb pink{225, 60, 120}, yellow{245, 200, 30};
  struct Fade {
    const char* name;
    Rgb top, bottom;
    bool paper;
  };
  const Fade fades[] = {{"pale blue to white", {214, 228, 244}, {250, 250, 248}, true},
                        {"blue to purple", {60, 90, 200}, {120, 70, 180}, false}};
  for (const Fade& fade : fades)
    for (const Preset preset : {Preset::Logo, Preset::Photo}) {
      SCOPED_TRACE(std::string(fade.name) + (preset == Preset::Photo ? ", photo" : ", logo"));
      const image::RgbaImage art = draw(320, 240, [&](double x, double y) -> Px {
        const double r = std::hypot(x - 160, y - 120);
        if (r < 22) return {yellow};
        if (r < 70 && std::cos(5 * std::atan2(y - 120, x - 160)) > -0.3) return {pink};
        const double f = y / 240;
        auto mix = [&](std::uint8_t t, std::uint8_t b) { return static_cast<std::uint8_t>(std::lround(t + (b - t) * f)); };
        return {{mix(fade.top.r, fade.bottom.r), mix(fade.top.g, fade.bottom.g), mix(fade.top.b, fade.bottom.b)}};
      });
      AutoOpts opts = AutoOpts::for_preset(preset);
      opts.width_mm = 80.0;
      const auto a = run(art, opts);
      ASSERT_TRUE(a);
      check_whole(*a);
      const std::uint16_t petal = label_at(*a, art, 160 + 50, 120), heart = label_at(*a, art, 160, 120);
      ASSERT_NE(petal, kNoLabel);
      ASSERT_NE(heart, kNoLabel);
      EXPECT_LT(color::delta_e(a->swatches[petal].rgb(), pink), 10.0);
      EXPECT_LT(color::delta_e(a->swatches[heart].rgb(), yellow), 10.0);
      for (const double y : {5.0, 120.0, 235.0}) {
        const std::uint16_t behind = label_at(*a, art, 5, y);
        if (fade.paper) {
          EXPECT_EQ(behind, kNoLabel) << "at row " << y;
          continue;
        }
        ASSERT_NE(behind, kNoLabel) << "at row " << y;
        EXPECT_NE(behind, petal);
        for (const auto& group : a->gradients) {
          const bool holds_backdrop = std::find(group.begin(), group.end(), behind) != group.end();
          const bool holds_petal = std::find(group.begin(), group.end(), petal) != group.end();
          EXPECT_FALSE(holds_backdrop && holds_petal) << "at row " << y;
        }
      }
    }
}

// A red disc on white, scanned: every channel off by up to 14 levels at random.
image::RgbaImage noisy_scan() {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> noise(-14, 14);
  return draw(300, 300, [&](double x, double y) -> Px {
    const Rgb base = std::hypot(x - 150, y - 150) < 90 ? kRed : kWhite;
    auto n = [&](std::uint8_t v) { return static_cast<std::uint8_t>(std::clamp(v + noise(rng), 0, 255)); };
    return {{n(base.r), n(base.g), n(base.b)}};
  });
}

TEST(Analyze, NoisyScanKeepsItsShape) {
  AutoOpts opts;
  opts.width_mm = 50.0;
  const auto a = run(noisy_scan(), opts);
  ASSERT_TRUE(a);
  check_whole(*a);
  const auto red = colour_near(*a, kRed);
  ASSERT_TRUE(red);
  EXPECT_EQ(a->background, colour_near(*a, kWhite));
  // One disc sewn 50 mm across (about 1963 mm²), whatever the noise left behind.
  const Region* disc = nullptr;
  for (const Region& r : a->regions)
    if (r.area > 100.0) {
      EXPECT_EQ(disc, nullptr);
      disc = &r;
    }
  ASSERT_NE(disc, nullptr);
  EXPECT_EQ(disc->colour, *red);
  EXPECT_NEAR(disc->area, std::numbers::pi * 25.0 * 25.0, 60.0);
  EXPECT_EQ(disc->kind, RegionKind::Fill);
}

TEST(Analyze, TwoRunsGiveTheSameResult) {
  AutoOpts words;
  words.width_mm = 60.0;
  words.words = {Rebuild{"W", {artwork_to_design({115, 75}, 400, 200, words), artwork_to_design({295, 75}, 400, 200, words),
                                artwork_to_design({295, 125}, 400, 200, words), artwork_to_design({115, 125}, 400, 200, words)}}};
  const std::vector<std::pair<image::RgbaImage, AutoOpts>> cases = {
      {badge(), AutoOpts{}}, {logo_with_word(), words}, {gradient(), AutoOpts::for_preset(Preset::Photo)},
      {noisy_scan(), AutoOpts{}}};
  for (const auto& [art, opts] : cases) {
    const auto a = run(art, opts), b = run(art, opts);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(*a == *b);
  }
}

TEST(Analyze, EveryReportOfThePassCancels) {
  AutoOpts opts;
  opts.width_mm = 60.0;
  const image::RgbaImage art = logo_with_word();
  std::vector<float> reports;
  Progress record = [&](float f) {
    reports.push_back(f);
    return true;
  };
  ASSERT_TRUE(analyze(art, opts, nullptr, record));
  ASSERT_GE(reports.size(), 6u);
  EXPECT_EQ(reports.front(), 0.01f);
  EXPECT_EQ(reports.back(), 0.4f);
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
  for (std::size_t stop = 0; stop < reports.size(); ++stop) {
    std::size_t calls = 0;
    Progress cancel = [&](float) { return calls++ != stop; };
    EXPECT_FALSE(analyze(art, opts, nullptr, cancel)) << "report " << stop << " at " << reports[stop];
  }
}

TEST(Analyze, ThreadsFromTheChartOrTheFixedList) {
  const production::Palette chart{"Chart", "Acme", {{"7", "Navy", {20, 50, 160}, {}, {}}, {"9", "Snow", {250, 250, 250}, {}, {}},
                                                   {"3", "Jet", {5, 5, 5}, {}, {}}}, "", 0};
  AutoOpts opts;
  opts.width_mm = 60.0;
  opts.leave_background = false;
  const auto a = run(logo_with_word(), opts, &chart);
  ASSERT_TRUE(a);
  const auto blue = colour_near(*a, kBlue);
  ASSERT_TRUE(blue);
  EXPECT_EQ(a->threads[*blue], (design::Thread{"Navy", {20, 50, 160}, "7", "Acme", 0}));
  opts.fixed_threads = {design::Thread::make("Only", {100, 100, 100})};
  const auto b = run(logo_with_word(), opts, &chart);
  ASSERT_TRUE(b);
  for (const design::Thread& t : b->threads) EXPECT_EQ(t.name, "Only");
}

}  // namespace
}  // namespace tavelo::autodigitize
