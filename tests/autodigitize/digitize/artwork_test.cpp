// The digitizer's own decisions on drawn artwork, with default options: patch or not,
// which colours are sewn and which are paper, and what the presets keep. The artwork is
// drawn by scripts/draw-digitize-fixtures.py into tests/data/autodigitize.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "autodigitize/analyze/analyze.hpp"
#include "autodigitize/digitize/digitize.hpp"
#include "color/color.hpp"
#include "design/design.hpp"
#include "design/design_json.hpp"
#include "image/image.hpp"

namespace tavelo::autodigitize {
namespace {

image::RgbaImage fixture(const std::string& name) {
  auto img = image::read_file(std::filesystem::path(TAVELO_TEST_DATA_DIR) / "autodigitize" / (name + ".png"));
  EXPECT_TRUE(img) << name << ": " << (img ? "" : img.error().message);
  return img ? *std::move(img) : image::RgbaImage{};
}

Analysis analysed(const image::RgbaImage& art, const AutoOpts& opts = AutoOpts{}) {
  Progress go = [](float) { return true; };
  auto a = analyze(art, opts, nullptr, go);
  EXPECT_TRUE(a);
  return a ? *std::move(a) : Analysis{};
}

// The found colour that looks like `rgb`, when one lies within 12 CIEDE2000 units.
std::optional<ColourIndex> colour_like(const Analysis& a, Rgb rgb) {
  std::optional<ColourIndex> best;
  double best_d = 12.0;
  for (std::size_t i = 0; i < a.swatches.size(); ++i) {
    const double d = color::ciede2000(color::cielab(a.swatches[i].rgb()), color::cielab(rgb));
    if (d < best_d) {
      best_d = d;
      best = static_cast<ColourIndex>(i);
    }
  }
  return best;
}

bool sews(const Analysis& a, Rgb rgb) {
  const auto c = colour_like(a, rgb);
  if (!c) return false;
  const auto sewn = a.sewn_colours();
  return std::find(sewn.begin(), sewn.end(), *c) != sewn.end();
}

// Sewn pixels of a colour: labelled and in a part that is sewn.
std::size_t sewn_pixels(const Analysis& a, Rgb rgb) {
  const auto c = colour_like(a, rgb);
  std::size_t n = 0;
  for (const Region& r : a.regions)
    if (c && r.colour == *c && r.kind != RegionKind::Skip) n += r.pixels.size();
  return n;
}

TEST(DrawnArtwork, OutlinedFiguresAreNotPatches) {
  // A figure whose outline follows its own shape: the fill and the outline are both sewn.
  struct Case {
    const char* name;
    Rgb fill, outline;
  };
  const Case cases[] = {
      {"heart", {0xd6, 0x28, 0x39}, {0x11, 0x11, 0x11}},      {"shield", {0x1d, 0x4e, 0x89}, {0x11, 0x11, 0x11}},
      {"skull", {0xef, 0xe6, 0xcf}, {0x11, 0x11, 0x11}},      {"flame-bird", {0xf2, 0x8c, 0x28}, {0x7a, 0x1f, 0x12}},
      {"grey-rings", {0x7a, 0x7a, 0x7a}, {0x3a, 0x3a, 0x3a}},
  };
  for (const Case& c : cases) {
    const Analysis a = analysed(fixture(c.name));
    EXPECT_FALSE(a.patch) << c.name;
    EXPECT_FALSE(a.looks_like_patch) << c.name;
    EXPECT_TRUE(a.not_patch_reason) << c.name;
    EXPECT_TRUE(sews(a, c.fill)) << c.name;
    EXPECT_TRUE(sews(a, c.outline)) << c.name;
  }
}

// The benchmark's badge: a navy band round a white body with a red bar, on transparency.
image::RgbaImage bench_badge() {
  image::RgbaImage img{300, 300, std::vector<std::uint8_t>(300 * 300 * 4, 0)};
  for (std::uint32_t y = 0; y < 300; ++y)
    for (std::uint32_t x = 0; x < 300; ++x) {
      const double d = std::hypot(x - 150.0, y - 150.0);
      if (d >= 140) continue;
      const Rgb c = d >= 124 ? Rgb{24, 36, 110} : (x >= 60 && x < 240 && y >= 130 && y < 170) ? Rgb{200, 30, 40}
                                                                                            : Rgb{250, 250, 248};
      std::uint8_t* p = &img.rgba[(std::size_t{y} * 300 + x) * 4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = 255;
    }
  return img;
}

TEST(DrawnArtwork, BadgesStayPatchesAtTheArtworksScale) {
  struct Case {
    const char* name;
    image::RgbaImage art;
    double width_mm;
    Rgb border, twill, design;
  };
  const std::vector<Case> cases = {
      {"round badge", fixture("round-badge"), 90.0, {0x17, 0x30, 0x6b}, {0xf3, 0xea, 0xd2}, {0xc1, 0x27, 0x2d}},
      {"bench badge", bench_badge(), 76.0, {24, 36, 110}, {250, 250, 248}, {200, 30, 40}},
  };
  for (const Case& c : cases) {
    AutoOpts opts;
    opts.width_mm = c.width_mm;
    const Analysis a = analysed(c.art, opts);
    ASSERT_TRUE(a.patch) << c.name << ": " << a.not_patch_reason.value_or("");
    EXPECT_EQ(a.patch->border, colour_like(a, c.border)) << c.name;
    EXPECT_EQ(a.patch->fill, colour_like(a, c.twill)) << c.name;
    EXPECT_GT(sewn_pixels(a, c.design), a.labels.size() / 50) << c.name;
    // One scale: the requested width is the badge's, with or without the patch.
    opts.patch_mode = PatchMode::Off;
    const Analysis off = analysed(c.art, opts);
    EXPECT_DOUBLE_EQ(off.mm_per_px, a.mm_per_px) << c.name;
    EXPECT_NEAR(patch_width_mm(a), c.width_mm, 2.0 * a.mm_per_px) << c.name;
    EXPECT_NEAR(sewn_width_mm(off), c.width_mm, 2.0 * a.mm_per_px) << c.name;
    EXPECT_TRUE(sews(off, c.twill)) << c.name;
  }
}

TEST(DrawnArtwork, AFlagKeepsItsField) {
  // The red field reaches every edge but is no paper: the flag is a red field with a star.
  const Analysis a = analysed(fixture("flag"));
  EXPECT_FALSE(a.background);
  EXPECT_TRUE(a.dropped.empty());
  EXPECT_TRUE(sews(a, {0xda, 0x25, 0x1d}));
  EXPECT_TRUE(sews(a, {0xff, 0xde, 0x00}));
  EXPECT_GT(sewn_pixels(a, {0xda, 0x25, 0x1d}), a.labels.size() * 8 / 10);
  for (const std::string& note : a.notes) EXPECT_EQ(note.find("isn't sewn"), std::string::npos) << note;
}

TEST(DrawnArtwork, WhiteEnclosedByTheArtIsSewnAndOnlyThePaperIsNamed) {
  struct Case {
    const char* name;
    Rgb enclosed;  // white parts of the art
  };
  const Case cases[] = {{"button", {255, 255, 255}}, {"petals", {255, 255, 255}}};
  for (const Case& c : cases) {
    const Analysis a = analysed(fixture(c.name));
    ASSERT_TRUE(a.background) << c.name;
    EXPECT_EQ(a.background, colour_like(a, c.enclosed)) << c.name;
    EXPECT_TRUE(sews(a, c.enclosed)) << c.name;
    EXPECT_GT(sewn_pixels(a, c.enclosed), a.labels.size() / 20) << c.name;
    const std::string named = "The " + a.threads[*a.background].name + " round the artwork is taken as the fabric, so it isn't sewn.";
    EXPECT_NE(std::find(a.notes.begin(), a.notes.end(), named), a.notes.end()) << c.name;
    // No paper pixel is left at the canvas edge.
    for (std::size_t x = 0; x < a.labels.width; ++x) EXPECT_NE(a.labels.at(x, 0), *a.background) << c.name;
  }
}

TEST(DrawnArtwork, LineArtSewsTheLinesAndNotThePaperTheyEnclose) {
  // An engraving's way: two rings with hatching between and inside them, 3 px ink lines on
  // paper. Under the line-art preset the paper the rings enclose is paper too; drawn as
  // clip-art (the logo preset) the cells of the hatching are holes through the drawing as
  // well: no white is sewn, and one note says so.
  const std::uint32_t w = 300, h = 300;
  image::RgbaImage art{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 250)};
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const double r = std::hypot(x + 0.5 - 150.0, y + 0.5 - 150.0);
      const bool ring = std::fabs(r - 130.0) < 1.5 || std::fabs(r - 90.0) < 1.5;
      const bool hatch = r < 130.0 && (x + y) % 24 < 3;
      if (!ring && !hatch) continue;
      std::uint8_t* px = &art.rgba[(std::size_t{y} * w + x) * 4];
      px[0] = 20, px[1] = 20, px[2] = 30;
    }
  const Rgb paper{250, 250, 250}, ink{20, 20, 30};
  const Analysis lines = analysed(art, AutoOpts::for_preset(Preset::LineArt));
  ASSERT_TRUE(lines.background);
  EXPECT_EQ(lines.background, colour_like(lines, paper));
  EXPECT_FALSE(sews(lines, paper));
  EXPECT_EQ(sewn_pixels(lines, paper), 0u);
  EXPECT_TRUE(sews(lines, ink));
  const std::string named = "The " + lines.threads[*lines.background].name + " round the artwork is taken as the fabric, so it isn't sewn.";
  EXPECT_NE(std::find(lines.notes.begin(), lines.notes.end(), named), lines.notes.end());
  const Analysis clip = analysed(art);
  EXPECT_FALSE(sews(clip, paper));
  EXPECT_TRUE(sews(clip, ink));
  ASSERT_TRUE(clip.background);
  const std::string inside = "The " + clip.threads[*clip.background].name + " inside the artwork is left open";
  EXPECT_TRUE(std::any_of(clip.notes.begin(), clip.notes.end(), [&](const std::string& n) { return n.starts_with(inside); }));
}

TEST(DrawnArtwork, NothingIsSewnAcrossTheLetterFaces) {
  // The button's white F and L over dark shadows set 8 px down and right: inside each
  // letter face, 1 mm in from its edges, no stitch of the shadow's thread.
  const image::RgbaImage art = fixture("button");
  Progress go = [](float) { return true; };
  const auto done = digitize(art, AutoOpts{}, nullptr, design::Design::make_default(), go);
  ASSERT_TRUE(done);
  const design::Design& d = done->design;
  const double mm = 90.0 / 360.0;  // per artwork pixel: the button's 360 px span the 90 mm; centred
  struct Box {
    double x0, y0, x1, y1;
  };
  const Box faces[] = {{95, 130, 131, 270}, {95, 130, 185, 164}, {95, 185, 165, 215}, {215, 130, 251, 270}, {215, 236, 305, 270}};
  auto on_face = [&](geom::Pt p) {
    for (const Box& b : faces)
      if (p.x > (b.x0 - 200) * mm + 1.0 && p.x < (b.x1 - 200) * mm - 1.0 && p.y > (b.y0 - 200) * mm + 1.0 &&
          p.y < (b.y1 - 200) * mm - 1.0)
        return true;
    return false;
  };
  const Rgb shadow{0x5a, 0x2a, 0x0a}, white{255, 255, 255};
  std::size_t shadow_points = 0, white_points = 0, across = 0;
  for (const design::EmbObject& o : d.objects) {
    if (!o.cached_blocks) continue;
    for (const Block& b : *o.cached_blocks) {
      const Rgb rgb = d.thread(b.thread.value_or(o.color)).rgb;
      const bool is_shadow = color::ciede2000(color::cielab(rgb), color::cielab(shadow)) < 15.0;
      const bool is_white = color::ciede2000(color::cielab(rgb), color::cielab(white)) < 10.0;
      for (const geom::Pt& p : b.points) {
        shadow_points += is_shadow;
        white_points += is_white && on_face(p);
        across += is_shadow && on_face(p);
      }
    }
  }
  EXPECT_GT(shadow_points, 0u);
  EXPECT_GT(white_points, 100u);  // the faces themselves are sewn in white
  EXPECT_EQ(across, 0u);
}

TEST(DrawnArtwork, PresetsSimplifyButKeepTheSubject) {
  // The photo preset on flat clip-art leaves the paper unsewn and sews the subject.
  for (const auto& [name, subject] : {std::pair{"lemon", Rgb{0xf7, 0xd7, 0x08}}, std::pair{"rose", Rgb{0xc2, 0x18, 0x5b}}}) {
    const Analysis a = analysed(fixture(name), AutoOpts::for_preset(Preset::Photo));
    EXPECT_TRUE(a.background) << name;
    EXPECT_TRUE(sews(a, subject)) << name;
    EXPECT_GT(sewn_pixels(a, subject), a.labels.size() / 10) << name;
    for (const Region& r : a.regions)
      EXPECT_LT(r.pixels.size(), a.labels.size() * 6 / 10) << name << ": a part covers the canvas";
  }
  // Line art keeps five solid discs solid: each is one filled part, not an outline.
  const Analysis discs = analysed(fixture("discs"), AutoOpts::for_preset(Preset::LineArt));
  std::size_t solid = 0;
  for (const Region& r : discs.regions)
    if (r.width > 7.0) {
      EXPECT_EQ(r.kind, RegionKind::Fill);
      ++solid;
    }
  EXPECT_EQ(solid, 5u);
}


// A PNG reduced while it is decoded digitizes to the very design of the whole decode: the
// first pass keeps the reduced image as its working image, and a second pass at another
// width decodes the whole artwork again. Small widths make these 400 px drawings large for
// their size, as a 10,000 px photo is at the usual width.
TEST(DrawnArtwork, AReducedDecodeDigitizesAsTheWholeOne) {
  struct Case {
    const char* name;
    double width_mm;
    int second_pass;  // 1 when the paper round the art asks for a pass at another width
  };
  for (const Case& c :
       {Case{"heart", 20.0, 1}, Case{"round-badge", 25.0, 1}, Case{"flag", 15.0, 0}, Case{"lemon", 30.0, 1}}) {
    SCOPED_TRACE(c.name);
    const auto bytes = image::read_bytes(std::filesystem::path(TAVELO_TEST_DATA_DIR) / "autodigitize" /
                                         (std::string(c.name) + ".png"));
    ASSERT_TRUE(bytes);
    const auto whole = image::decode(*bytes);
    ASSERT_TRUE(whole);
    AutoOpts opts;
    opts.width_mm = c.width_mm;
    const image::ImageSize size{whole->width, whole->height};
    const auto most = decode_reduced_to(size, opts);
    ASSERT_TRUE(most);
    const auto reduced = image::decode_within(*bytes, *most);
    ASSERT_TRUE(reduced);
    ASSERT_LT(reduced->width, whole->width);
    int decoded_whole = 0;
    Artwork artwork{&*reduced, size, [&] {
                      ++decoded_whole;
                      return *whole;
                    }};
    Progress go = [](float) { return true; };
    const design::Design start = design::Design::make_default();
    const auto from_whole = digitize(*whole, opts, nullptr, start, go);
    const auto from_reduced = digitize(artwork, opts, nullptr, start, go);
    ASSERT_TRUE(from_whole && from_reduced);
    EXPECT_EQ(from_reduced->result, from_whole->result);
    // As saved: the designs' own ids differ from run to run.
    EXPECT_EQ(zorl::core::json::to_text(from_reduced->design), zorl::core::json::to_text(from_whole->design));
    EXPECT_GT(from_whole->result.objects, 0u);
    // The whole artwork is decoded again for the second pass only, when there is one.
    EXPECT_EQ(decoded_whole, c.second_pass);
  }
}

// A first pass that keeps the artwork's own resolution, or enlarges it, has no reduced
// decode to offer; nor has one a few pixels wide.
TEST(DrawnArtwork, OnlyAShrinkingPassOffersAReducedDecode) {
  struct Case {
    image::ImageSize size;
    double width_mm;
    double max_px_per_mm;
    bool reduced;
  };
  for (const Case& c : {Case{{400, 400}, 20.0, 12.0, true}, Case{{400, 400}, 40.0, 12.0, false},
                        Case{{400, 400}, 200.0, 12.0, false}, Case{{10'000, 10'000}, 90.0, 12.0, true},
                        Case{{10'000, 10'000}, 90.0, 120.0, true}, Case{{10'000, 10'000}, 900.0, 12.0, true},
                        Case{{10'000, 6'000}, 900.0, 12.0, false}}) {
    SCOPED_TRACE(testing::Message() << c.size.width << " x " << c.size.height << " at " << c.width_mm << " mm");
    AutoOpts opts;
    opts.width_mm = c.width_mm;
    opts.max_px_per_mm = c.max_px_per_mm;
    const auto most = decode_reduced_to(c.size, opts);
    EXPECT_EQ(most.has_value(), c.reduced);
    if (most) {
      EXPECT_LT(*most, std::uint64_t{c.size.width} * c.size.height);
    }
  }
}

}  // namespace
}  // namespace tavelo::autodigitize
