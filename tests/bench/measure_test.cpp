#include <gtest/gtest.h>

#include "bench/bench.hpp"
#include "color/color.hpp"
#include "helpers.hpp"

namespace tavelo::bench {
namespace {

using namespace testing;
using design::params::Style;

// 40 x 20 pixels at 2 px/mm (20 x 10 mm): label 0 on the left half, 1 on the right.
Truth halves() {
  Truth t = flat_truth(40, 20, 2.0, 0, {{200, 0, 0}, {0, 0, 200}});
  paint_columns(t, 20, 40, 1);
  return t;
}

TEST(Measure, CountsWithoutTruthOrDesign) {
  const Pattern p = pattern_of({{Cmd::Stitch, {0, 0}}, {Cmd::Stitch, {1, 0}}, {Cmd::Trim, {1, 0}},
                                {Cmd::Jump, {3, 0}}, {Cmd::ColorChange, {3, 0}}, {Cmd::Stitch, {3, 0}},
                                {Cmd::End, {3, 0}}});
  const Metrics m = measure(nullptr, nullptr, p, {}, {});
  EXPECT_EQ(m.stitches, 3u);
  EXPECT_EQ(m.trims, 1u);
  EXPECT_EQ(m.colour_changes, 1u);
  EXPECT_FALSE(m.fidelity_mean);
  EXPECT_FALSE(m.fabric_showing_pct);
}

TEST(Measure, NoColoursDrawNothing) {
  const Truth t = halves();
  const Pattern p = pattern_of({{Cmd::Stitch, {-5, 0}}, {Cmd::Stitch, {5, 0}}}, {});
  const Metrics m = measure(&t, nullptr, p, {}, {});
  EXPECT_EQ(m.fidelity_mean, 0.0);
  EXPECT_EQ(m.fidelity_worst, 0.0);
  EXPECT_EQ(m.fabric_showing_pct, 100.0);
  ASSERT_TRUE(m.fabric_showing_seams_pct);
  EXPECT_EQ(*m.fabric_showing_seams_pct, 100.0);
}

TEST(Measure, ALoneStitchBetweenJumpsDrawsNothing) {
  const Truth t = halves();
  const Pattern p = pattern_of({{Cmd::Jump, {-5, 0}}, {Cmd::Stitch, {-5, 0}}, {Cmd::Jump, {-4, 0}}});
  EXPECT_EQ(measure(&t, nullptr, p, {}, {}).fabric_showing_pct, 100.0);
}

TEST(Measure, StitchesCoverTheirLabel) {
  const Truth t = halves();
  // A red zig-zag across the left half: rows 1 mm apart from the top to the bottom.
  Pattern p = pattern_of({});
  // Rows through pixel centres: the brush (0.4 px here) reaches no neighbouring row.
  for (int row = 0; row < 20; ++row) {
    const double y = -4.75 + row * 0.5;
    p.stitches.push_back({pattern::to_units(row % 2 ? -0.2 : -10.0), pattern::to_units(y), Cmd::Stitch});
    p.stitches.push_back({pattern::to_units(row % 2 ? -10.0 : -0.2), pattern::to_units(y), Cmd::Stitch});
  }
  const design::Design d = design::Design::make_default();
  const Metrics m = measure(&t, &d, p, {}, {});
  ASSERT_TRUE(m.fidelity_worst);
  EXPECT_EQ(*m.fidelity_worst, 0.0);  // nothing blue
  EXPECT_GT(*m.fidelity_mean, 0.45);
  EXPECT_NEAR(*m.fabric_showing_pct, 50.0, 1.0);
  ASSERT_TRUE(m.delta_e_mean);
  EXPECT_EQ(*m.delta_e_mean, 0.0);  // the thread is the truth's red

  // The same stitches without a design: no colour error summary.
  EXPECT_FALSE(measure(&t, nullptr, p, {}, {}).delta_e_mean);
  // Moved by 10 mm they land on the blue half.
  const Metrics moved = measure(&t, &d, p, {10.0, 0.0}, {});
  EXPECT_GT(*moved.fidelity_worst, -1.0);
  EXPECT_EQ(*moved.fidelity_mean, 0.0);  // red stitches matched to label 0 fall on label 1
}

TEST(Measure, TipsScoreTheDistanceToTheirLabel) {
  const Truth t = halves();
  // A red stitch 2 mm left of the tip at pixel (10, 10), and a blue one far away.
  const Pattern p = pattern_of({{Cmd::Stitch, {-7.25, 0.25}}, {Cmd::Stitch, {-7.25, 0.25}}});
  const std::vector<std::array<double, 2>> tips{{{9.0, 10.0}}, {{35.0, 10.0}}};
  const Metrics m = measure(&t, nullptr, p, {}, tips);
  ASSERT_TRUE(m.tip_error_worst_mm);
  EXPECT_EQ(*m.tip_error_worst_mm, 3.0);  // nothing blue within 3 mm
  EXPECT_DOUBLE_EQ(*m.tip_error_mean_mm, (2.0 + 3.0) / 2.0);
}

TEST(Measure, NoSeamLeavesTheSeamShareEmpty) {
  const Truth t = flat_truth(40, 20, 2.0, 0, {{200, 0, 0}});
  const Metrics m = measure(&t, nullptr, pattern_of({}), {}, {});
  EXPECT_EQ(m.fabric_showing_pct, 100.0);
  EXPECT_FALSE(m.fabric_showing_seams_pct);
}

TEST(Measure, DenseCellsNeedFortyFivePoints) {
  for (const int n : {44, 45}) {
    Pattern p = pattern_of({});
    for (int i = 0; i < n; ++i) p.stitches.push_back({i % 5, i / 5, Cmd::Stitch});
    p.stitches.push_back({200, 200, Cmd::Stitch});
    EXPECT_EQ(measure(nullptr, nullptr, p, {}, {}).dense_cells, n == 45 ? 1u : 0u) << n;
  }
}

TEST(Measure, DominantColourTiesGoToTheLargerTriple) {
  Truth t = flat_truth(40, 20, 2.0, 0, {{128, 128, 128}});
  // Two threads cover equally many pixels of label 0: the later in (r, g, b) order counts.
  Pattern p = pattern_of({{Cmd::Stitch, {-6.25, -2}}, {Cmd::Stitch, {-6.25, 2}}, {Cmd::ColorChange, {-6.25, 2}},
                          {Cmd::Stitch, {6.25, -2}}, {Cmd::Stitch, {6.25, 2}}},
                         {{0, 0, 0}, {255, 255, 255}});
  const design::Design d = design::Design::make_default();
  const Metrics m = measure(&t, &d, p, {}, {});
  ASSERT_TRUE(m.delta_e_mean);
  const double to_white = color::ciede2000(color::cielab(Rgb{255, 255, 255}), color::cielab(Rgb{128, 128, 128}));
  EXPECT_DOUBLE_EQ(*m.delta_e_mean, to_white);
}

design::Design satin_design() {
  design::Design d = design::Design::make_default();
  d.add(design::Column{}, Style::Satin, ThreadIndex{0});
  return d;
}

Pattern satin_pattern(std::initializer_list<std::pair<double, double>> points) {
  Pattern p = pattern_of({});
  for (const auto& [x, y] : points) {
    p.stitches.push_back({pattern::to_units(x), pattern::to_units(y), Cmd::Stitch});
    p.metas.push_back({0, StitchKind::Top});
  }
  return p;
}

TEST(Measure, CollinearSatinStitchesMakeOneTooWideStroke) {
  const Truth t = halves();
  const design::Design d = satin_design();
  const Metrics wide = measure(&t, &d, satin_pattern({{-6, 0}, {-3, 0}, {0, 0}, {2.5, 0}}), {}, {});
  EXPECT_EQ(wide.satin_too_wide, 1u);
  const Metrics narrow = measure(&t, &d, satin_pattern({{-6, 0}, {-3, 0}, {1.5, 0}}), {}, {});
  EXPECT_EQ(narrow.satin_too_wide, 0u);
  // A turn breaks the stroke.
  const Metrics turned = measure(&t, &d, satin_pattern({{-6, 0}, {-1, 0}, {-1, 4}}), {}, {});
  EXPECT_EQ(turned.satin_too_wide, 0u);
  // Without a design there are no satin measures.
  const Metrics none = measure(&t, nullptr, satin_pattern({{-6, 0}, {-3, 0}, {0, 0}, {2.5, 0}}), {}, {});
  EXPECT_EQ(none.satin_too_wide, 0u);
  EXPECT_EQ(none.satin_angle_count, 0u);
}

TEST(Measure, SatinAnglesAgainstTheBorderNormal) {
  // A horizontal band 4 mm tall (rows 8..15 of 40 x 24 at 2 px/mm), stitches across it.
  Truth t = flat_truth(40, 24, 2.0, no_label, {{200, 0, 0}});
  for (std::size_t y = 8; y < 16; ++y)
    for (std::size_t x = 0; x < 40; ++x) t.labels[y * 40 + x] = 0;
  const design::Design d = satin_design();
  // Straight across (along the normal): error 0. A stitch of 0.5 mm is not measured.
  const Metrics straight = measure(&t, &d, satin_pattern({{0, -1.75}, {0, 1.75}, {0.2, 1.75}, {0.2, 1.25}}), {}, {});
  ASSERT_EQ(straight.satin_angle_count, 1u);
  EXPECT_NEAR(*straight.satin_angle_median_deg, 0.0, 1e-9);
  // Slanted by 45 degrees.
  const Metrics slanted = measure(&t, &d, satin_pattern({{-1.75, -1.75}, {1.75, 1.75}}), {}, {});
  ASSERT_EQ(slanted.satin_angle_count, 1u);
  EXPECT_NEAR(*slanted.satin_angle_p90_deg, 45.0, 1e-6);
}

TEST(NearestLabel, SearchesGrowingSquares) {
  Truth t = flat_truth(20, 20, 1.0, no_label, {{0, 0, 0}, {1, 1, 1}});
  t.labels[5 * 20 + 15] = 1;
  t.labels[12 * 20 + 4] = 0;
  EXPECT_EQ(nearest_label(t, 15.4, 4.6), 1);
  EXPECT_EQ(nearest_label(t, 12.0, 5.0), 1);   // 3 pixels away
  EXPECT_EQ(nearest_label(t, 4.0, 7.0), 0);    // 5 pixels away
  EXPECT_EQ(nearest_label(t, 4.0, 6.0), 255);  // 6 pixels away
  EXPECT_EQ(nearest_label(t, -100.0, 1e300), 255);
}

}  // namespace
}  // namespace tavelo::bench
