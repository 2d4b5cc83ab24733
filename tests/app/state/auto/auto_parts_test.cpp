// The preview column's and part card's models on hand-made previews: the parts' order and
// stepping, which part lies under a point or a click, the card's texts, kind choices
// replacing older ones for the same part, the artwork's fit, the figures line, and the
// pictures of the Parts and Stitches views with the picked part's outline and the veil.
#include "app/state/auto/auto_parts.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tavelo::app {
namespace auto_ {
namespace {

using autodigitize::Region;

constexpr geom::Pt origin{10.0, 20.0};
constexpr double mm_per_px = 0.5;

// The design point at the centre of grid pixel (x, y).
geom::Pt at_pixel(double x, double y) { return {origin.x + (x + 0.5) * mm_per_px, origin.y + (y + 0.5) * mm_per_px}; }

// A preview whose grid is drawn as rows of characters: a digit is that region's pixel, any
// other character a pixel of no part. Every region gets a thread of its own and its pick
// point at the centre of its first pixel.
Preview grid_preview(const std::vector<std::string>& rows, std::size_t regions) {
  Preview p;
  const std::size_t w = rows.empty() ? 0 : rows[0].size();
  p.analysis.labels = raster::LabelGrid(w, rows.size(), raster::kNoLabel);
  p.analysis.origin = origin;
  p.analysis.mm_per_px = mm_per_px;
  p.analysis.regions.resize(regions);
  for (std::size_t i = 0; i < regions; ++i) {
    p.analysis.regions[i].colour = static_cast<autodigitize::ColourIndex>(i);
    p.analysis.threads.push_back(design::Thread::make("Thread " + std::to_string(i), Rgb{255, 50, 0}));
  }
  std::vector<bool> placed(regions, false);
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      const char c = rows[y][x];
      const bool part = c >= '0' && c <= '9' && static_cast<std::size_t>(c - '0') < regions;
      p.labels.push_back(part ? c - '0' : -1);
      if (!part) continue;
      const auto r = static_cast<std::size_t>(c - '0');
      p.analysis.regions[r].pixels.push_back(static_cast<std::uint32_t>(y * w + x));
      if (!placed[r]) p.analysis.regions[r].centre = at_pixel(static_cast<double>(x), static_cast<double>(y));
      placed[r] = true;
    }
  }
  return p;
}

// Three parts of areas 10, 30 and 20 mm² on a 6 x 2 grid with one pixel of no part.
Preview three_parts() {
  Preview p = grid_preview({"001122", "0011.2"}, 3);
  p.analysis.regions[0].area = 10.0;
  p.analysis.regions[1].area = 30.0;
  p.analysis.regions[2].area = 20.0;
  return p;
}

std::array<std::uint8_t, 4> pixel(const TextureImage& picture, std::size_t x, std::size_t y) {
  const std::size_t at = (y * picture.width + x) * 4;
  return {picture.rgba[at], picture.rgba[at + 1], picture.rgba[at + 2], picture.rgba[at + 3]};
}

TEST(AutoParts, PartsAreOrderedByAreaLargestFirstAndTiesKeepTheLowerIndexFirst) {
  Preview p = grid_preview({"0123"}, 4);
  const double areas[] = {5.0, 9.0, 5.0, 12.0};
  for (std::size_t i = 0; i < 4; ++i) p.analysis.regions[i].area = areas[i];
  EXPECT_EQ(part_order(p.analysis), (std::vector<std::size_t>{3, 1, 0, 2}));
  EXPECT_TRUE(part_order(grid_preview({"..."}, 0).analysis).empty());
}

TEST(AutoParts, StepsGoRoundTheOrderAndStartAtEitherEndWithNothingPicked) {
  const std::vector<std::size_t> order = part_order(three_parts().analysis);
  ASSERT_EQ(order, (std::vector<std::size_t>{1, 2, 0}));
  struct Case {
    std::optional<std::size_t> picked;
    Step step;
    std::size_t to;
  };
  for (const Case& c : {Case{std::nullopt, Step::Next, 1},      // the largest
                        Case{std::nullopt, Step::Previous, 0},  // the smallest
                        Case{0, Step::Next, 1},                 // from the last back to the first
                        Case{1, Step::Previous, 0},             // from the first to the last
                        Case{2, Step::Next, 0}, Case{2, Step::Previous, 1},
                        Case{7, Step::Next, 1}}) {  // a part not in the list counts as none
    SCOPED_TRACE(testing::Message() << c.picked.value_or(99) << " " << static_cast<int>(c.step));
    EXPECT_EQ(step_part(order, c.picked, c.step), c.to);
  }
  EXPECT_EQ(step_part({}, std::nullopt, Step::Next), std::nullopt);
}

TEST(AutoParts, TheTitleCountsThePartsOrPlacesThePickedOne) {
  const std::vector<std::size_t> three{1, 2, 0};
  const std::vector<std::size_t> one{0};
  struct Case {
    std::vector<std::size_t> order;
    std::optional<std::size_t> picked;
    std::string title;
  };
  for (const Case& c :
       {Case{three, std::nullopt, "3 parts"}, Case{three, 1, "Part 1 of 3"}, Case{three, 0, "Part 3 of 3"},
        Case{one, std::nullopt, "1 parts"}, Case{one, 0, "Part 1 of 1"}, Case{one, 5, "1 parts"}}) {
    EXPECT_EQ(card_title(c.order, c.picked), c.title);
  }
}

TEST(AutoParts, ThePartAtAPointIsTheFlooredGridPixelInsideTheGrid) {
  const Preview p = three_parts();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    geom::Pt point;
    std::optional<std::size_t> part;
  };
  for (const Case& c : {Case{at_pixel(0, 0), 0}, Case{at_pixel(3, 1), 1}, Case{at_pixel(5, 1), 2},
                        Case{origin, 0},                                  // the corner of pixel (0, 0)
                        Case{{origin.x + 0.999, origin.y}, 0},            // still pixel 1 of row 0: region 0
                        Case{{origin.x + 1.0, origin.y}, 1},              // pixel 2
                        Case{at_pixel(4, 1), std::nullopt},               // a pixel of no part
                        Case{{origin.x - 0.01, origin.y}, std::nullopt},  // left of the grid
                        Case{{origin.x + 3.0, origin.y}, std::nullopt},   // x = 6 pixels: past the right edge
                        Case{{origin.x, origin.y + 1.0}, std::nullopt},   // y = 2 pixels: past the bottom
                        Case{{nan, origin.y}, std::nullopt}, Case{{origin.x, 1e300}, std::nullopt}}) {
    SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
    EXPECT_EQ(region_at(p, c.point), c.part);
  }
  // Labels that do not cover the grid are never read.
  Preview short_labels = p;
  short_labels.labels.pop_back();
  EXPECT_EQ(grid_size(short_labels), GridSize{});
  EXPECT_EQ(region_at(short_labels, at_pixel(0, 0)), std::nullopt);
  // A label naming no region is no part.
  Preview stray = p;
  stray.labels[0] = 9;
  EXPECT_EQ(region_at(stray, at_pixel(0, 0)), std::nullopt);
}

TEST(AutoParts, KindLabelsNameSatinArmsAboveSevenMillimetresAndMarkTheSuggestedKind) {
  struct Case {
    double width;
    RegionKind suggested;
    std::array<std::string, 4> labels;
  };
  for (const Case& c : {Case{7.0, RegionKind::Fill, {"Fill (suggested)", "Satin", "Run", "Don't sew"}},
                        Case{7.01, RegionKind::Fill, {"Fill (suggested)", "Fill with satin arms", "Run", "Don't sew"}},
                        Case{7.01, RegionKind::Satin, {"Fill", "Fill with satin arms (suggested)", "Run", "Don't sew"}},
                        Case{2.0, RegionKind::Skip, {"Fill", "Satin", "Run", "Don't sew (suggested)"}}}) {
    Region part;
    part.width = c.width;
    part.auto_kind = c.suggested;
    EXPECT_EQ(kind_labels(part), c.labels) << c.width;
  }
}

TEST(AutoParts, ChoosingTheKindInForceReportsNothing) {
  Region part;
  part.centre = {3.0, 4.0};
  part.kind = RegionKind::Run;
  part.auto_kind = RegionKind::Fill;
  EXPECT_EQ(kind_choice(part, kind_position(RegionKind::Run)), std::nullopt);
  EXPECT_EQ(kind_choice(part, kind_position(RegionKind::Fill)),
            (KindChoice{{3.0, 4.0}, RegionKind::Fill, RegionKind::Fill}));
  EXPECT_EQ(kind_choice(part, kind_position(RegionKind::Skip)),
            (KindChoice{{3.0, 4.0}, RegionKind::Skip, RegionKind::Fill}));
  EXPECT_EQ(kind_choice(part, 4), std::nullopt);  // past the segments
}

TEST(AutoParts, OnlyTheLastChoiceForAPartStaysAndTheSuggestedKindNeedsNone) {
  const Preview p = three_parts();
  const geom::Pt other_part = at_pixel(2, 0);
  std::vector<std::pair<geom::Pt, RegionKind>> kinds{{other_part, RegionKind::Run}};
  // Part 0 is a fill by default; before the next preview its kind in force stays Fill, so
  // both Run choices report. The second is made at another point inside the same part.
  apply_kind_choice(kinds, p, {at_pixel(0, 0), RegionKind::Run, RegionKind::Fill});
  apply_kind_choice(kinds, p, {at_pixel(1, 1), RegionKind::Run, RegionKind::Fill});
  apply_kind_choice(kinds, p, {at_pixel(0, 1), RegionKind::Satin, RegionKind::Fill});
  const std::vector<std::pair<geom::Pt, RegionKind>> one_satin{{other_part, RegionKind::Run},
                                                               {at_pixel(0, 1), RegionKind::Satin}};
  EXPECT_EQ(kinds, one_satin);

  apply_kind_choice(kinds, p, {at_pixel(0, 0), RegionKind::Fill, RegionKind::Fill});
  EXPECT_EQ(kinds, (std::vector<std::pair<geom::Pt, RegionKind>>{{other_part, RegionKind::Run}}));
}

TEST(AutoParts, AnEntryOnNoPartGoesOnlyWithAChoiceOnNoPart) {
  const Preview p = three_parts();
  const geom::Pt off_grid{origin.x + 50.0, origin.y};
  const geom::Pt on_no_part = at_pixel(4, 1);
  std::vector<std::pair<geom::Pt, RegionKind>> kinds{{off_grid, RegionKind::Satin}, {on_no_part, RegionKind::Run}};
  apply_kind_choice(kinds, p, {at_pixel(3, 0), RegionKind::Skip, RegionKind::Fill});
  ASSERT_EQ(kinds.size(), 3u);
  EXPECT_EQ(kinds[0].first, off_grid);
  EXPECT_EQ(kinds[1].first, on_no_part);

  apply_kind_choice(kinds, p, {{origin.x - 5.0, origin.y}, RegionKind::Fill, RegionKind::Satin});
  const std::vector<std::pair<geom::Pt, RegionKind>> left{{at_pixel(3, 0), RegionKind::Skip},
                                                          {{origin.x - 5.0, origin.y}, RegionKind::Fill}};
  EXPECT_EQ(kinds, left);
}

TEST(AutoParts, TheCardsTextsForAPart) {
  autodigitize::Analysis a;
  a.threads = {design::Thread::make("Navy", {0, 0, 80}), design::Thread::make("Sky", {100, 180, 255})};
  Region part;
  part.colour = 1;
  part.width = 3.25;
  part.area = 142.5;
  EXPECT_EQ(info_text(a, part), "Sky, 3.3 mm wide, 143 mm\u00b2");  // halves away from zero
  part.width = 12.06;
  part.area = 0.4;
  EXPECT_EQ(info_text(a, part), "Sky, 12.1 mm wide, 0 mm\u00b2");

  EXPECT_EQ(gradient_text(part), std::nullopt);
  part.ramp = autodigitize::Ramp{a.threads[0], a.threads[1], {1.0, 0.0}, {0, 0, 80}, {100, 180, 255}};
  EXPECT_EQ(gradient_text(part), "A gradient: one fill, Navy blending into Sky.");

  struct Case {
    RegionKind suggested;
    RegionKind in_force;
    std::optional<std::string_view> line;
  };
  for (const Case& c :
       {Case{RegionKind::Fill, RegionKind::Skip, std::nullopt}, Case{RegionKind::Skip, RegionKind::Skip, left_out_line},
        Case{RegionKind::Skip, RegionKind::Run, sewn_outside_line}}) {
    part.auto_kind = c.suggested;
    part.kind = c.in_force;
    EXPECT_EQ(outside_subject_line(part), c.line);
  }
  EXPECT_EQ(left_out_line, "Left out: it's outside the subject Vision found. Choose how to sew it to put it back.");
  EXPECT_EQ(sewn_outside_line, "Outside the subject Vision found, sewn as you chose.");
}

TEST(AutoParts, TheArtworkFitsTheRoomKeepingItsShape) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float w, h;
    float fit_w, fit_h;
  };
  for (const Case& c : {Case{2000, 500, 340, 85}, Case{500, 2000, 65, 260}, Case{1000, 1000, 260, 260},
                        Case{34, 26, 340, 260}, Case{100, 0, 340, 0}}) {
    const Fit fit = fit_artwork(c.w, c.h);
    EXPECT_FLOAT_EQ(fit.width, c.fit_w) << c.w << " x " << c.h;
    EXPECT_FLOAT_EQ(fit.height, c.fit_h) << c.w << " x " << c.h;
  }
  // A height that is not a number leaves the width's scale.
  EXPECT_FLOAT_EQ(fit_artwork(680, nan).width, 340.0f);
}

TEST(AutoParts, APictureCutShortOfTheGridCoversItsShareOfTheImage) {
  const Rect image{100, 50, 510, 60};
  EXPECT_EQ(picture_rect(image, {4000, 10}, {4100, 10}), (Rect{100, 50, 500, 60}));
  EXPECT_EQ(picture_rect(image, {40, 10}, {40, 10}), image);
  EXPECT_EQ(picture_rect(image, {1, 1}, {0, 0}), image);
}

TEST(AutoParts, TheFiguresLineMakesEachNounSingularOnlyForOne) {
  struct Case {
    std::size_t objects, colours;
    std::string_view stitches;
    std::size_t trims;
    std::string line;
  };
  for (const Case& c :
       {Case{1, 1, "1,234", 1, "1 object in 1 thread: about 1,234 stitches and 1 trim."},
        Case{2, 1, "1", 2, "2 objects in 1 thread: about 1 stitch and 2 trims."},
        Case{0, 0, "0", 0, "0 objects in 0 threads: about 0 stitches and 0 trims."},
        Case{12, 2, "12,345,678", 3, "12 objects in 2 threads: about 12,345,678 stitches and 3 trims."}}) {
    EXPECT_EQ(statistics_line(c.objects, c.colours, c.stitches, c.trims), c.line);
  }
}

TEST(AutoParts, AClickPicksThePartUnderItClearsOnNoPartAndIgnoresTheRest) {
  const Preview p = three_parts();  // 6 x 2 pixels shown 120 x 40 points: 20 points a pixel
  const Rect image{100, 200, 220, 240};
  const geom::Pt part1 = p.analysis.regions[1].centre;
  struct Case {
    View view;
    float x, y;
    std::optional<PickChange> change;
  };
  for (const Case& c :
       {Case{View::Parts, 150, 210, PickChange{part1}},  // pixel (2, 0)
        Case{View::Stitches, 219.9f, 239.9f, PickChange{p.analysis.regions[2].centre}},
        Case{View::Parts, 185, 225, PickChange{std::nullopt}},                                  // pixel (4, 1): no part
        Case{View::Artwork, 150, 210, std::nullopt}, Case{View::Parts, 99, 210, std::nullopt},  // left of the image
        Case{View::Parts, 220, 210, std::nullopt},                                              // on its right edge
        Case{View::Parts, 150, 240, std::nullopt}}) {                                           // on its bottom edge
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(click_pick(p, c.view, image, c.x, c.y), c.change);
  }
  EXPECT_EQ(click_pick(p, View::Parts, Rect{100, 200, 100, 200}, 100, 200), std::nullopt);  // an empty image
}

TEST(AutoParts, PartsPixelsShowEachKindsLook) {
  Preview p = grid_preview({"00000000", "11111111", "22222222", "33333333", "........"}, 4);
  p.analysis.regions[1].kind = RegionKind::Satin;
  p.analysis.regions[2].kind = RegionKind::Run;
  p.analysis.regions[3].kind = RegionKind::Skip;
  const TextureImage picture = parts_pixels(p);
  ASSERT_EQ(picture.width, 8u);
  ASSERT_EQ(picture.height, 5u);
  using Px = std::array<std::uint8_t, 4>;
  const Px full{255, 50, 0, 255};
  const Px satin_dark{198, 39, 0, 255};  // 0.78, truncated
  const Px run_dark{178, 35, 0, 255};    // 0.7, truncated
  struct Case {
    std::size_t x, y;
    Px colour;
  };
  for (const Case& c : {Case{0, 0, full}, Case{7, 0, full}, Case{0, 1, full}, Case{2, 1, full}, Case{3, 1, satin_dark},
                        Case{6, 1, satin_dark}, Case{7, 1, full},  // x + y = 8: bit 2 clear
                        Case{0, 2, run_dark}, Case{2, 2, run_dark}, Case{3, 2, full}, Case{6, 2, run_dark},
                        Case{0, 3, {255, 50, 0, 45}}, Case{3, 3, {255, 50, 0, 150}}, Case{4, 3, {255, 50, 0, 150}},
                        Case{5, 3, {255, 50, 0, 45}}, Case{0, 4, {0, 0, 0, 0}}, Case{7, 4, {0, 0, 0, 0}}}) {
    EXPECT_EQ(pixel(picture, c.x, c.y), c.colour) << c.x << ", " << c.y;
  }
}

// Which pixels of the picture carry the outline colour, as rows of '#' and '.'.
std::vector<std::string> outline_map(const TextureImage& picture, Rgb colour) {
  std::vector<std::string> rows;
  for (std::size_t y = 0; y < picture.height; ++y) {
    std::string row;
    for (std::size_t x = 0; x < picture.width; ++x) {
      const auto px = pixel(picture, x, y);
      row += px == std::array<std::uint8_t, 4>{colour.r, colour.g, colour.b, 255} ? '#' : '.';
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(AutoParts, TheOutlineCoversTheEdgePixelsAndTheirNeighbours) {
  constexpr Rgb accent{1, 2, 3};
  const Preview p = grid_preview({"111111111", "100000001", "100000001", "100000001", "100000001", "100000001",
                                  "100000001", "100000001", "111111111"},
                                 2);
  const std::vector<std::string> inner{".#######.", "#########", "#########", "###...###", "###...###",
                                       "###...###", "#########", "#########", ".#######."};
  EXPECT_EQ(outline_map(preview_pixels(p, View::Parts, at_pixel(4, 4), accent), accent), inner);
  // A part at the picture's border is edged along it too; the outline spills one pixel into
  // the region inside it.
  const std::vector<std::string> ring{"#########", "#########", "##.....##", "##.....##", "##.....##",
                                      "##.....##", "##.....##", "#########", "#########"};
  EXPECT_EQ(outline_map(preview_pixels(p, View::Parts, at_pixel(0, 0), accent), accent), ring);
  // No part under the point: no outline.
  EXPECT_EQ(outline_map(preview_pixels(p, View::Parts, geom::Pt{-100, 0}, accent), accent),
            std::vector<std::string>(9, "........."));
}

TEST(AutoParts, AGridWiderThanThePictureBuildsEveryPictureWithinItsOwnPixels) {
  // 4100 x 10 pixels, part 0 from x = 3990 to the right edge: the preview's picture stops
  // at 4000 pixels, as the run draws it.
  constexpr std::size_t w = 4100, h = 10;
  Preview p;
  p.analysis.labels = raster::LabelGrid(w, h, raster::kNoLabel);
  p.analysis.origin = origin;
  p.analysis.mm_per_px = mm_per_px;
  p.analysis.regions.resize(1);
  p.analysis.regions[0].centre = at_pixel(4050, 5);
  p.analysis.regions[0].kind = RegionKind::Skip;
  p.analysis.regions[0].auto_kind = RegionKind::Skip;
  p.analysis.threads = {design::Thread::make("Red", {200, 0, 0})};
  p.labels.assign(w * h, -1);
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 3990; x < w; ++x) p.labels[y * w + x] = 0;
  p.image.width = 4000;
  p.image.height = 10;
  p.image.rgba.assign(4000 * 10 * 4, 7);
  constexpr Rgb accent{0, 255, 0};

  const TextureImage stitches = preview_pixels(p, View::Stitches, p.analysis.regions[0].centre, accent);
  ASSERT_EQ(stitches.width, 4000u);
  ASSERT_EQ(stitches.height, 10u);
  const auto is_accent = [&](const TextureImage& t, std::size_t x, std::size_t y) {
    return pixel(t, x, y) == std::array<std::uint8_t, 4>{0, 255, 0, 255};
  };
  EXPECT_TRUE(is_accent(stitches, 3989, 5));   // left of the part's left edge
  EXPECT_TRUE(is_accent(stitches, 3991, 5));   // right of it
  EXPECT_FALSE(is_accent(stitches, 3992, 5));  // inside
  EXPECT_TRUE(is_accent(stitches, 3999, 0));   // the top edge, up to the picture's end
  EXPECT_EQ(pixel(stitches, 3999, 5), (std::array<std::uint8_t, 4>{7, 7, 7, 7}));

  const TextureImage parts = preview_pixels(p, View::Parts, p.analysis.regions[0].centre, accent);
  ASSERT_EQ(parts.width, w);
  EXPECT_TRUE(is_accent(parts, 4099, 5));   // the grid's right border
  EXPECT_FALSE(is_accent(parts, 4050, 5));  // inside: a faint skip
  EXPECT_EQ(pixel(parts, 4050, 5)[3], 45);

  const auto veil = subject_veil(autodigitize::Preset::Logo, {9, 9, 9}, nullptr, &p);
  ASSERT_TRUE(veil.has_value());
  ASSERT_EQ(veil->width, w);
  EXPECT_EQ(pixel(*veil, 4099, 9), (std::array<std::uint8_t, 4>{9, 9, 9, 204}));
  EXPECT_EQ(pixel(*veil, 0, 0)[3], 0);

  // A picture whose bytes fall short of its size is shown as nothing.
  p.image.rgba.resize(100);
  EXPECT_EQ(preview_pixels(p, View::Stitches, p.analysis.regions[0].centre, accent).rgba.size(), 0u);
}

TEST(AutoParts, TheVeilHidesWhatLiesOutsideTheSubject) {
  constexpr Rgb fabric{10, 20, 30};
  image::GreyImage mask{3, 1, {0, 255, 100}};
  const auto photo = subject_veil(autodigitize::Preset::Photo, fabric, &mask, nullptr);
  ASSERT_TRUE(photo.has_value());
  EXPECT_EQ(photo->rgba, (std::vector<std::uint8_t>{10, 20, 30, 204, 10, 20, 30, 0, 10, 20, 30, 124}));
  image::GreyImage broken{3, 2, {0, 255, 100}};
  EXPECT_EQ(subject_veil(autodigitize::Preset::Photo, fabric, &broken, nullptr), std::nullopt);
  EXPECT_EQ(subject_veil(autodigitize::Preset::Photo, fabric, nullptr, nullptr), std::nullopt);

  // Other kinds veil the parts left out for lying outside the subject, not one the person
  // chose to sew, nor one the person left out.
  Preview p = grid_preview({"012."}, 3);
  p.analysis.regions[0].auto_kind = RegionKind::Skip;
  p.analysis.regions[0].kind = RegionKind::Skip;
  p.analysis.regions[1].auto_kind = RegionKind::Skip;
  p.analysis.regions[1].kind = RegionKind::Fill;
  p.analysis.regions[2].kind = RegionKind::Skip;
  const auto logo = subject_veil(autodigitize::Preset::Logo, fabric, &mask, &p);
  ASSERT_TRUE(logo.has_value());
  EXPECT_EQ(logo->rgba, (std::vector<std::uint8_t>{10, 20, 30, 204, 10, 20, 30, 0, 10, 20, 30, 0, 10, 20, 30, 0}));
  EXPECT_EQ(subject_veil(autodigitize::Preset::LineArt, fabric, &mask, nullptr), std::nullopt);
}

}  // namespace
}  // namespace auto_
}  // namespace tavelo::app
