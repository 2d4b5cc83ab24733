#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/classic/classic.hpp"
#include "bench/classic/classic_detail.hpp"

namespace tavelo::bench::classic {
namespace {

using design::params::Style;

// A 60 x 40 image: a red block on white with a thin dark line below it.
image::RgbaImage logo() {
  image::RgbaImage art{60, 40, std::vector<std::uint8_t>(60 * 40 * 4, 255)};
  for (std::uint32_t y = 0; y < 40; ++y) {
    for (std::uint32_t x = 0; x < 60; ++x) {
      std::uint8_t* p = &art.rgba[(y * 60 + x) * 4];
      if (x >= 10 && x < 40 && y >= 8 && y < 28) p[0] = 220, p[1] = 30, p[2] = 30;
    }
  }
  return art;
}

TEST(Components, NumberedInRasterOrderAndFourConnected) {
  const std::vector<std::uint16_t> labels{0, 1, 0,  //
                                          1, 0, no_label, 0, 0, 0};
  const Components c = components(labels, 3, 3);
  ASSERT_EQ(c.pixels.size(), 5u);
  EXPECT_EQ(c.pixels[0], (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(c.pixels[1], (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(c.pixels[2], (std::vector<std::uint32_t>{2}));
  EXPECT_EQ(c.pixels[4], (std::vector<std::uint32_t>{4, 6, 7, 8}));
  EXPECT_EQ(c.id[5], -1);
}

TEST(Majority, ChangesOnlyWithFiveOfAWindowAndNeverTheCorners) {
  std::vector<std::uint16_t> labels(25, 1);
  labels[12] = 2;  // centre
  labels[0] = 3;   // corner
  majority(labels, 5, 5);
  EXPECT_EQ(labels[12], 1);
  EXPECT_EQ(labels[0], 3);
  std::vector<std::uint16_t> line{1, 2, 1, 1};
  majority(line, 4, 1);
  EXPECT_EQ(line, (std::vector<std::uint16_t>{1, 2, 1, 1}));
}

constexpr std::uint16_t X = no_label;

// A label grid from rows of characters: a digit is its label, '.' no label.
std::vector<std::uint16_t> grid(std::initializer_list<std::string_view> rows) {
  std::vector<std::uint16_t> out;
  for (const std::string_view row : rows)
    for (const char c : row) out.push_back(c == '.' ? X : static_cast<std::uint16_t>(c - '0'));
  return out;
}

TEST(ClassicColours, TheGeneratorDrawsFromItsFixedSeed) {
  // The state's top 31 bits after each step of x * 6364136223846793005 +
  // 1442695040888963407 (mod 2^64) from 24301, worked out apart from the code.
  detail::Lcg rng;
  EXPECT_EQ(rng.draw(), 2009503174u);
  EXPECT_EQ(rng.draw(), 1783258191u);
  EXPECT_EQ(rng.draw(), 912450580u);
}

TEST(ClassicColours, SeedingStopsWhenEveryPointSitsOnACentre) {
  using detail::Colour;
  const Colour grey{90, 90, 90}, red{220, 30, 30};
  struct Case {
    std::vector<Colour> samples;
    std::size_t k;
    std::vector<Colour> centres;
  };
  const Case cases[] = {
      {{grey, grey, grey}, 3, {grey}},
      {{grey, grey, grey}, 1, {grey}},
      // The first draw (2009503174 mod 3 = 1) picks the middle sample; red is then the
      // only point with any distance left.
      {{grey, grey, red}, 6, {grey, red}},
      {{red, grey, grey}, 6, {grey, red}},
      {{}, 4, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detail::seed_centres(c.samples, c.k), c.centres) << c.samples.size() << " samples, k " << c.k;
    // Refining keeps a lone colour where it is, so the reduction gives the same.
    EXPECT_EQ(detail::kmeans(c.samples, c.k), c.centres) << c.samples.size() << " samples, k " << c.k;
  }
}

TEST(ClassicColours, TheSeedingTargetIsA32BitFloat) {
  // Five points whose distances to the first centre (the last point, black: 2009503174
  // mod 5 = 4) are whole numbers, summed exactly. The second draw, 1783258191, gives
  // the target (draw × 2^-31) × total, and the second centre is the first point whose
  // running sum reaches it.
  //   Total 5047: in 32-bit floats the target is exactly 4191, reached at point 1; in
  //   doubles it is 4191.000056, so point 2 would be chosen.
  //   Total 12022: in 32-bit floats it is 9983.00098, past point 1's 9983; a double
  //   product rounded to float afterwards gives 9983.0 and would choose point 1.
  using detail::Colour;
  const Colour black{0, 0, 0};
  struct Case {
    std::vector<Colour> points;
    std::size_t second;
  };
  const Case cases[] = {
      {{{63, 14, 5}, {1, 0, 0}, {28, 6, 6}, black, black}, 1},    // 4190 + 1 + 856 = 5047
      {{{99, 9, 1}, {10, 0, 0}, {45, 0, 0}, {3, 2, 1}, black}, 2},  // 9883 + 100 + 2025 + 14 = 12022
  };
  for (const Case& c : cases) {
    const std::vector<Colour> seeds = detail::seed_centres(c.points, 2);
    ASSERT_EQ(seeds.size(), 2u);
    EXPECT_EQ(seeds[0], black);
    EXPECT_EQ(seeds[1], c.points[c.second]);
  }
}

TEST(ClassicBackground, TheLabelHoldingMostOfTheBorderIsNotSewn) {
  struct Case {
    const char* what;
    std::uint32_t w, h;
    std::vector<std::uint16_t> before, after;
  };
  const Case cases[] = {
      {"a frame goes, the middle stays", 4, 4, grid({"0000", "0110", "0110", "0000"}),
       grid({"....", ".11.", ".11.", "...."})},
      {"transparency as large as the frame wins", 4, 4, grid({"....", "....", "0000", "0000"}),
       grid({"....", "....", "0000", "0000"})},
      {"one border pixel more and the label goes, inside too", 4, 4, grid({".0..", "....", "0000", "0000"}),
       grid({"....", "....", "....", "...."})},
      {"equal labels: the larger one goes", 4, 4, grid({"1122", "1122", "1122", "1122"}),
       grid({"11..", "11..", "11..", "11.."})},
      // Counted once, the corners' 1 and the sides' 2 would tie and 2 would go.
      {"corners count twice", 3, 3, grid({"121", "232", "121"}), grid({".2.", "232", ".2."})},
      {"no label on the border", 4, 4, grid({"....", ".00.", ".00.", "...."}),
       grid({"....", ".00.", ".00.", "...."})},
      {"nothing labelled", 2, 2, grid({"..", ".."}), grid({"..", ".."})},
  };
  for (const Case& c : cases) {
    std::vector<std::uint16_t> labels = c.before;
    detail::leave_background(labels, c.w, c.h);
    EXPECT_EQ(labels, c.after) << c.what;
  }
}

TEST(ClassicSpecks, SmallRegionsTakeTheirNeighboursLabelOrNone) {
  struct Case {
    const char* what;
    std::uint32_t w, h;
    std::uint64_t min_px;
    std::vector<std::uint16_t> before, after;
  };
  const Case cases[] = {
      {"into the surrounding label", 3, 3, 2, grid({"000", "010", "000"}), grid({"000", "000", "000"})},
      {"into the label of most neighbours", 3, 2, 2, grid({"002", "012"}), grid({"002", "002"})},
      {"equal neighbours: the larger label", 5, 2, 3, grid({"00122", "00122"}), grid({"00222", "00222"})},
      {"into transparency around it", 3, 3, 2, grid({"...", ".1.", "..."}), grid({"...", "...", "..."})},
      {"a region filling the image has no neighbour", 2, 2, 5, grid({"11", "11"}), grid({"..", ".."})},
      {"large enough stays", 3, 3, 1, grid({"000", "010", "000"}), grid({"000", "010", "000"})},
      // Pass one: 3 takes its only neighbour's 1, then the lone 1 sees 1 and 2 and takes
      // the larger; pass two merges the first pixel, by now a lone 1, into the 2s.
      {"a second pass merges what the first left", 4, 1, 2, grid({"3122"}), grid({"2222"})},
  };
  for (const Case& c : cases) {
    std::vector<std::uint16_t> labels = c.before;
    detail::merge_specks(labels, c.w, c.h, c.min_px);
    EXPECT_EQ(labels, c.after) << c.what;
  }
  // The smallest region kept, in working pixels of s millimetres, saturated.
  EXPECT_EQ(detail::min_speck_px(1.5, 0.5), 6u);
  EXPECT_EQ(detail::min_speck_px(1.0, 1.0), 1u);
  EXPECT_EQ(detail::min_speck_px(1.5, 1.0), 2u);
  EXPECT_EQ(detail::min_speck_px(-1.0, 1.0), 0u);
  EXPECT_EQ(detail::min_speck_px(1.5, 1e-200), std::numeric_limits<std::uint64_t>::max());
}

TEST(ClassicTrace, RingsKeepTheRegionOnTheRightWithCornersOnly) {
  using Ring = std::vector<detail::Corner>;
  // A 3 x 3 square with a one-pixel hole: the outer ring clockwise on screen, the hole
  // the other way round; the hole pixel itself traced clockwise.
  {
    const Components comps = components(grid({"000", "010", "000"}), 3, 3);
    ASSERT_EQ(comps.pixels.size(), 2u);
    EXPECT_EQ(detail::trace(comps, 0, 3, 3),
              (std::vector<Ring>{{{0, 0}, {3, 0}, {3, 3}, {0, 3}}, {{1, 1}, {1, 2}, {2, 2}, {2, 1}}}));
    EXPECT_EQ(detail::trace(comps, 1, 3, 3), (std::vector<Ring>{{{1, 1}, {2, 1}, {2, 2}, {1, 2}}}));
  }
  // The hole touches the outside at corner (2, 2). Arriving there along the outer edge,
  // the clockwise turn goes round the hole first, so one ring passes the corner twice;
  // taking the other edge would split it into two rings.
  {
    const Components comps = components(grid({"000", "0.0", "00."}), 3, 3);
    ASSERT_EQ(comps.pixels.size(), 1u);
    EXPECT_EQ(detail::trace(comps, 0, 3, 3),
              (std::vector<Ring>{{{0, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 3}, {0, 3}}}));
  }
  // A component in the middle of a larger image: corners are in image coordinates.
  {
    const Components comps = components(grid({"....", ".22.", "...."}), 4, 3);
    EXPECT_EQ(detail::trace(comps, 0, 4, 3), (std::vector<Ring>{{{1, 1}, {3, 1}, {3, 2}, {1, 2}}}));
  }
}

// `rows` bands of full width, each of one colour, top to bottom; bands of at least two
// rows survive the majority filter untouched.
image::RgbaImage bands(std::uint32_t w, const std::vector<std::pair<std::uint32_t, Rgb>>& rows) {
  image::RgbaImage art{w, 0, {}};
  for (const auto& [n, rgb] : rows) {
    for (std::uint32_t i = 0; i < n * w; ++i) art.rgba.insert(art.rgba.end(), {rgb.r, rgb.g, rgb.b, 255});
    art.height += n;
  }
  return art;
}

TEST(Classic, FillAnglesTurnBySixtyDegreesPerColourInAreaOrder) {
  // Areas 20, 30, 40 and 50 pixels, given smallest first so the area order shows.
  const Rgb dark{20, 20, 20}, blue{30, 30, 200}, green{30, 200, 30}, red{200, 30, 30};
  const image::RgbaImage art = bands(10, {{2, dark}, {3, blue}, {4, green}, {5, red}});
  struct Case {
    double base;
    bool turn;
    std::array<double, 4> angles;
  };
  const Case cases[] = {
      {45.0, true, {45.0, 105.0, 165.0, 45.0}},
      {10.0, true, {10.0, 70.0, 130.0, 10.0}},
      {10.0, false, {10.0, 10.0, 10.0, 10.0}},
  };
  for (const Case& c : cases) {
    design::Design d = design::Design::make_default();
    d.threads.clear();
    ClassicOpts opts;
    opts.colours = 4;
    opts.width_mm = 40.0;
    opts.angle_deg = c.base;
    opts.turn_per_colour = c.turn;
    opts.outline_darkest = false;
    Progress go = [](float) { return true; };
    ASSERT_EQ(auto_digitize_with(art, opts, d, go), (ClassicResult{4, 4}));
    const Rgb by_area[] = {red, green, blue, dark};
    for (std::size_t i = 0; i < 4; ++i) {
      const design::EmbObject& o = d.objects[i];
      EXPECT_EQ(o.style, Style::Tatami) << i;
      EXPECT_EQ(o.params.angle, c.angles[i]) << "colour " << i << " from " << c.base;
      EXPECT_EQ(d.thread(o.color).rgb, by_area[i]) << i;
    }
  }
}

TEST(Classic, MeanWidthChoosesBeanSatinOrTatami) {
  // An 8 x 2 pixel bar on a white background the pipeline leaves out. Its mean width,
  // 2 × area / perimeter, is 1.6 pixels: the image width sets it to exactly 1.0 and
  // 2.5 mm (5 and 12.5 mm wide images) and to just below.
  const Rgb white{255, 255, 255}, red{220, 30, 30};
  const image::RgbaImage art = bands(8, {{2, white}, {2, red}, {2, white}});
  struct Case {
    double width_mm;
    Style style;
    std::size_t outlines;  // hairlines get no darkest outline
  };
  const Case cases[] = {
      {4.99, Style::Bean, 0},
      {5.0, Style::SatinFill, 1},
      {12.49, Style::SatinFill, 1},
      {12.5, Style::Tatami, 1},
  };
  for (const Case& c : cases) {
    design::Design d = design::Design::make_default();
    d.threads.clear();
    ClassicOpts opts;
    opts.colours = 2;
    opts.width_mm = c.width_mm;
    opts.leave_background = true;
    opts.smooth = false;
    Progress go = [](float) { return true; };
    const auto result = auto_digitize_with(art, opts, d, go);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (ClassicResult{1 + c.outlines, 1})) << c.width_mm;
    ASSERT_EQ(d.objects.size(), 1 + c.outlines) << c.width_mm;
    EXPECT_EQ(d.objects[0].style, c.style) << c.width_mm;
    EXPECT_EQ(d.thread(d.objects[0].color).rgb, red) << c.width_mm;
    if (c.outlines == 1) {
      EXPECT_EQ(d.objects[1].style, Style::Run);
      EXPECT_EQ(d.objects[1].params.stitch_len, 2.0);
    }
  }
}

TEST(Classic, FillsAnOutlineAndThreads) {
  design::Design d = design::Design::make_default();
  d.threads.clear();
  ClassicOpts opts;
  opts.colours = 2;
  opts.width_mm = 60.0;
  std::vector<float> reports;
  Progress progress = [&](float f) {
    reports.push_back(f);
    return true;
  };
  const auto result = auto_digitize_with(logo(), opts, d, progress);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->colours, 2u);
  EXPECT_EQ(reports.front(), 0.02f);
  EXPECT_EQ(reports.back(), 1.0f);
  EXPECT_EQ(reports.at(3), 0.45f);  // the first colour
  std::size_t fills = 0, outlines = 0;
  for (const auto& o : d.objects) {
    if (o.style == Style::Tatami || o.style == Style::SatinFill) ++fills;
    if (o.style == Style::Run) ++outlines;
    if (const auto* a = std::get_if<design::Area>(&o.shape)) {
      for (const auto& ring : a->rings) EXPECT_GE(ring.size(), 3u);
    }
  }
  EXPECT_GE(fills, 2u);
  EXPECT_GE(outlines, 1u);
  EXPECT_EQ(result->objects, d.objects.size());
  EXPECT_GE(d.threads.size(), 2u);
}

TEST(Classic, CancelAtTheFirstColourLeavesTheDesign) {
  design::Design d = design::Design::make_default();
  const auto threads = d.threads;
  ClassicOpts opts;
  Progress stop = [](float f) { return f < 0.45f; };
  EXPECT_FALSE(auto_digitize_with(logo(), opts, d, stop));
  EXPECT_EQ(d.threads, threads);
  EXPECT_TRUE(d.objects.empty());
}

TEST(Classic, TransparentArtworkMakesNothing) {
  design::Design d = design::Design::make_default();
  d.threads.clear();
  Progress go = [](float) { return true; };
  const image::RgbaImage clear{10, 10, std::vector<std::uint8_t>(400, 0)};
  EXPECT_EQ(auto_digitize_with(clear, ClassicOpts{}, d, go), (ClassicResult{0, 0}));
  EXPECT_TRUE(d.objects.empty());
  EXPECT_TRUE(d.threads.empty());
}

}  // namespace
}  // namespace tavelo::bench::classic
