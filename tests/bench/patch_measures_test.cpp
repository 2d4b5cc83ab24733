/*
 * Checks the figures the bench derives from a stitch pattern: how closely needle points crowd
 * together, and what patch_metrics reports with or without a truth image and a design. The
 * patterns are written out by hand, so each expected number can be worked out from the
 * coordinates. A field whose input was not given stays empty rather than zero, and the tests tell
 * the two apart. For the last test, patch_design and ordered supply a design and a stitch order
 * that belong together: the object numbers in the pattern follow the order of the add calls.
 */
#include <gtest/gtest.h>

#include "bench/bench.hpp"
#include "helpers.hpp"

namespace tavelo::bench {
namespace {

using namespace testing;
using design::params::Style;
using tavelo::StitchKind;

TEST(Crowding, CountsPointsWithinTheRadiusIncludingItself) {
  using Pts = std::vector<std::array<double, 2>>;
  EXPECT_EQ(crowding(Pts{}, 0.3), 0u);
  EXPECT_EQ(crowding(Pts{{1.0, 1.0}}, 0.3), 1u);
  EXPECT_EQ(crowding(Pts{{1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}, {5.0, 5.0}}, 0.3), 3u);
  // Exactly at the radius counts; neighbours across a cell edge count too.
  EXPECT_EQ(crowding(Pts{{0.29, 0.0}, {0.59, 0.0}, {0.89, 0.0}}, 0.3), 2u);
  // Seen from (0, 0), the points at 0, 0.04 and -0.05 lie within 0.05 and the one at 0.12 does
  // not, which makes 3. The negative coordinate puts one neighbour on the other side of zero.
  EXPECT_EQ(crowding(Pts{{0.0, 0.0}, {0.04, 0.0}, {0.12, 0.0}, {-0.05, 0.0}}, 0.05), 3u);
  // Coordinates this large, divided by the radius, fit no integer type; the answer must still be
  // 1, each point counting just itself.
  EXPECT_EQ(crowding(Pts{{-1e300, 0.0}, {1e300, 0.0}}, 0.5), 1u);
}

TEST(PatchMetrics, WithoutADesignFixedLimitsAndStops) {
  const Pattern p = pattern_of({{Cmd::Stitch, {0, 0}},
                                {Cmd::Stitch, {7.0, 0}},     // below the limit of 7.05
                                {Cmd::Stitch, {14.1, 0}},    // 7.1: over
                                {Cmd::Stitch, {14.1, 0}},    // 0: never under
                                {Cmd::Stitch, {14.3, 0}},    // 0.2: under
                                {Cmd::Stop, {14.3, 0}},
                                {Cmd::Jump, {20, 0}},
                                {Cmd::Stitch, {20, 0}},      // a landing
                                {Cmd::Jump, {23, 4}},
                                {Cmd::Stitch, {23, 5}},      // not a landing
                                {Cmd::ColorChange, {23, 5}},
                                {Cmd::End, {23, 5}}});
  const PatchMetrics m = patch_metrics(nullptr, nullptr, p, {});
  EXPECT_EQ(m.over_limits, 1u);
  EXPECT_EQ(m.under_limits, 1u);
  // The stop and the colour change each begin a new block, so two of them give three.
  EXPECT_EQ(m.blocks, 3u);
  EXPECT_EQ(m.landings, 1u);
  // The jump from 14.3 to 20 is 5.7 mm, and the one from (20, 0) to (23, 4) is the 5 mm of a 3-4-5
  // triangle. The stitch on to (23, 5) adds nothing.
  EXPECT_DOUBLE_EQ(m.needle_up_mm, 5.7 + 5.0);
  EXPECT_DOUBLE_EQ(m.size_w_mm, 23.0);
  EXPECT_DOUBLE_EQ(m.size_h_mm, 5.0);
  EXPECT_FALSE(m.threads);
  EXPECT_FALSE(m.fan);
  EXPECT_FALSE(m.is_patch);
  EXPECT_FALSE(m.body_holes);
  EXPECT_EQ(m.crowding_0_3, 3u);  // 14.1 twice and 14.3
}

TEST(PatchMetrics, HolesMaskNeedsMoreThanAFifthOfTheArtwork) {
  // A 20 x 20 ring of label 0 around a hole of 8 x 8 (64 pixels) or 9 x 9 (81 pixels):
  // 5 x 64 = 320 is not above the 336 labelled pixels, 5 x 81 = 405 is above 319.
  for (const std::size_t hole : {8u, 9u}) {
    Truth t = flat_truth(24, 24, 1.0, no_label, {{0, 0, 0}});
    for (std::size_t y = 2; y < 22; ++y)
      for (std::size_t x = 2; x < 22; ++x) t.labels[y * 24 + x] = 0;
    // Both sizes start at pixel 8, because 9 / 2 is 4 as well: the holes cover pixels 8 to 15 and
    // 8 to 16, and either contains the middle of the image.
    const std::size_t from = 12 - hole / 2;
    for (std::size_t y = from; y < from + hole; ++y)
      for (std::size_t x = from; x < from + hole; ++x) t.labels[y * 24 + x] = no_label;
    // One needle point in the middle of the hole, more than 0.6 mm from its edge.
    const Pattern p = pattern_of({{Cmd::Stitch, {0.0, 0.0}}});
    const PatchMetrics m = patch_metrics(&t, nullptr, p, {});
    if (hole == 8) {
      EXPECT_FALSE(m.body_holes);
    } else {
      ASSERT_TRUE(m.body_holes);
      EXPECT_EQ(*m.body_holes, 1u);
    }
  }
}

design::Design patch_design() {
  design::Design d = design::Design::make_default();
  d.add(design::Area{}, Style::Applique, ThreadIndex{0});
  d.add(design::Column{}, Style::Satin, ThreadIndex{0});
  d.add(design::Area{}, Style::Tatami, ThreadIndex{1});
  // The shared group joins the satin column to the appliqué; the tatami area, object 2, stays
  // outside it.
  d.objects[0].group = 7;
  d.objects[1].group = 7;
  return d;
}

Pattern ordered(std::initializer_list<std::pair<Cmd, StitchKind>> steps, std::uint32_t last_object) {
  Pattern p;
  std::int32_t x = 0;
  for (const auto& [cmd, kind] : steps) {
    p.stitches.push_back({x += 10, 0, cmd});
    p.metas.push_back({kind == StitchKind::Top ? 2u : 0u, kind});
  }
  // Top records were given object 2, the tatami area. This overrides the final record, so passing
  // 1 makes the pattern end on the satin column. It needs at least one step.
  p.metas.back().object = last_object;
  p.colours = {{{0, 0, 0}, "a"}};
  p.threads = {0};
  return p;
}

TEST(PatchMetrics, PatchOrderPlacementStopTackDownThenTheRest) {
  const design::Design d = patch_design();
  using enum StitchKind;
  const struct {
    const char* what;
    Pattern pattern;
    bool first;
    bool last;
  } cases[] = {
      {"in order, border last",
       ordered({{Cmd::Stitch, Placement}, {Cmd::Stop, Tie}, {Cmd::Stitch, TackDown}, {Cmd::Stitch, Top},
                {Cmd::Stitch, Top}},
               1),
       true, true},
      {"first stitch not placement",
       ordered({{Cmd::Stitch, TackDown}, {Cmd::Stop, Tie}, {Cmd::Stitch, TackDown}, {Cmd::Stitch, Top}}, 2), false,
       false},
      {"no stop", ordered({{Cmd::Stitch, Placement}, {Cmd::Stitch, TackDown}, {Cmd::Stitch, Top}}, 1), false, true},
      {"tack-down before the stop",
       ordered({{Cmd::Stitch, Placement}, {Cmd::Stitch, TackDown}, {Cmd::Stop, Tie}, {Cmd::Stitch, Top}}, 1), false,
       true},
      {"top before the tack-down",
       ordered({{Cmd::Stitch, Placement}, {Cmd::Stop, Tie}, {Cmd::Stitch, Top}, {Cmd::Stitch, TackDown}}, 1), false,
       true},
      {"ends on a command after the border",
       ordered({{Cmd::Stitch, Placement}, {Cmd::Stop, Tie}, {Cmd::Stitch, TackDown}, {Cmd::Stitch, Top},
                {Cmd::Trim, Tie}, {Cmd::End, Tie}},
               2),
       true, false},
  };
  for (const auto& c : cases) {
    const PatchMetrics m = patch_metrics(nullptr, &d, c.pattern, {});
    // Comparing with a value also fails on an empty field, which EXPECT_FALSE would let through.
    EXPECT_EQ(m.is_patch, true) << c.what;
    EXPECT_EQ(m.placement_first, c.first) << c.what;
    EXPECT_EQ(m.border_last, c.last) << c.what;
    EXPECT_EQ(m.threads, 1u) << c.what;
    EXPECT_EQ(m.fan, 0u) << c.what;
    EXPECT_EQ(m.swing_deg, 0.0) << c.what;
  }
  design::Design plain = design::Design::make_default();
  plain.add(design::Area{}, Style::Tatami, ThreadIndex{0});
  // The pattern is the one that meets both order rules above. With no appliqué in the design,
  // is_patch is known to be false while the order fields stay empty.
  const PatchMetrics m = patch_metrics(nullptr, &plain, cases[0].pattern, {});
  EXPECT_EQ(m.is_patch, false);
  EXPECT_FALSE(m.border_last);
  EXPECT_FALSE(m.placement_first);
}

}  // namespace
}  // namespace tavelo::bench
