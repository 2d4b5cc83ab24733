#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bench/bench.hpp"

namespace tavelo::bench {
namespace {

const std::string general_header =
    "| Case | Pipeline | Fidelity (mean / worst) | Tips mm (mean / worst) | Nodes | \u0394E00 (mean / worst) | "
    "\u0394E00 vs art | Fabric showing % (all / seams) | Satin angle \u00b0 (median / p90, n) | Satin too wide | "
    "Dense cells | Stitches | Trims | Travel mm (all / showing) | Colour changes | Deterministic | Time s | Cancel s | "
    "Over 20 runs: travel showing (min / median / max), trims |\n"
    "|---|---|---|---|---:|---|---:|---|---|---:|---:|---:|---:|---:|---:|---|---:|---:|---|\n";
const std::string patch_header =
    "| Case | Pipeline | Patch | Body holes | Border last | Placement, stop, tack-down first | Blocks / threads | "
    "Crowding 0.3 / 0.5 mm | Fan | Swing \u00b0 | Over / under limits | Landings | Needle-up mm | Size mm |\n"
    "|---|---|---|---:|---|---|---|---|---:|---:|---|---:|---:|---|\n";
// The leading line break leaves a blank line after the last general row; without it Markdown would
// read the heading as part of the table.
const std::string heading = "\n### Patches, stitch limits and satin (0.6.0, `docs/patch-digitizing.md`)\n\n";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  // getline yields no extra empty line after a final line break, and the line counts below rely on
  // that.
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Cells of a table line as a GFM reader splits them: between the outer pipes, at " | ".
std::size_t cells(const std::string& line) {
  std::size_t n = 1;
  // Starting at 1 and stopping before the last character leaves out the outer pipes, so the inner
  // pipes plus one are the cells.
  for (std::size_t i = 1; i + 1 < line.size(); ++i)
    if (line[i] == '|') ++n;
  return n;
}

TEST(Report, WithNoCasesIsBothHeadersAndTheHeading) {
  EXPECT_EQ(report({}), general_header + heading + patch_header);
  const auto lines = lines_of(general_header + patch_header);
  EXPECT_EQ(cells(lines[0]), 19u);
  EXPECT_EQ(cells(lines[1]), 19u);
  EXPECT_EQ(cells(lines[2]), 14u);
  EXPECT_EQ(cells(lines[3]), 14u);
}

TEST(Report, AFailedPipelineRowShowsDashesAndZeros) {
  // Default Metrics show which fields are optional: those print a dash, while plain counters and
  // lengths print 0.
  const std::vector<CaseResult> results{{"logo", {Row{"old", Metrics{}}}}};
  const auto lines = lines_of(report(results));
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[2],
            "| logo | old | \u2013 / \u2013 | \u2013 / \u2013 | 0 | \u2013 / \u2013 | \u2013 | \u2013 / \u2013 | "
            "\u2013 / \u2013 (0) | 0 | 0 | 0 | 0 | 0 / 0.0 | 0 | \u2013 | \u2013 | \u2013 | \u2013 |");
  EXPECT_EQ(lines[8],
            "| logo | old | \u2013 | \u2013 | \u2013 | \u2013 | 0 / \u2013 | 0 / 0 | \u2013 | \u2013 | 0 / 0 | 0 | 0 | "
            "0.0 \u00d7 0.0 |");
  EXPECT_EQ(cells(lines[2]), 19u);
  EXPECT_EQ(cells(lines[8]), 14u);
}

TEST(Report, AFullRowWritesEveryCellWithItsDecimals) {
  Metrics m;
  m.fidelity_mean = 0.91234;
  m.fidelity_worst = 0.5;
  m.tip_error_mean_mm = 0.125;  // exactly representable: ties to the even digit
  m.tip_error_worst_mm = 1.0;
  m.nodes = 42;
  m.delta_e_mean = 2.25;
  m.delta_e_worst = 7.0;
  m.delta_e_vs_art = 3.14159;
  m.fabric_showing_pct = 12.345678;
  m.fabric_showing_seams_pct = 0.0;
  m.satin_angle_median_deg = 4.44;
  m.satin_angle_p90_deg = 20.0;
  m.satin_angle_count = 17;
  m.satin_too_wide = 2;
  m.dense_cells = 3;
  m.stitches = 12345;
  m.trims = 6;
  // Printed without decimals, the tie 2.5 goes to the even digit and gives 2. With one decimal,
  // 10.25 gives 10.2 in the same way.
  m.travel_mm = 2.5;
  m.travel_showing_mm = 10.25;
  m.colour_changes = 4;
  m.deterministic = false;
  m.time_s = 1.234;
  m.cancel_s = 0.0125;
  // Of four runs the median is the upper of the two middle values: 3.04, printed as 3.0, and not
  // the mean 2.52. The trims show just their range, 3 to 7.
  m.repeat_runs = RepeatRuns{{1.0, 2.0, 3.04, 9.96}, {3, 4, 4, 7}};
  m.patch.is_patch = true;
  m.patch.body_holes = 0;
  m.patch.border_last = false;
  m.patch.placement_first = true;
  m.patch.blocks = 3;
  m.patch.threads = 2;
  m.patch.crowding_0_3 = 5;
  m.patch.crowding_0_5 = 9;
  m.patch.fan = 1;
  m.patch.swing_deg = 12.5;
  m.patch.over_limits = 1;
  m.patch.under_limits = 2;
  m.patch.landings = 3;
  m.patch.needle_up_mm = 2.5;
  m.patch.size_w_mm = 80.05;
  m.patch.size_h_mm = 60.0;
  Metrics odd;
  // Here the even digit lies above, so 3.5 prints as 4, where 2.5 in the other row prints as 2.
  odd.patch.needle_up_mm = 3.5;
  odd.deterministic = true;
  const std::vector<CaseResult> results{{"badge", {Row{"new, patch", m}, Row{"commercial", odd}}}};
  const auto lines = lines_of(report(results));
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[2],
            "| badge | new, patch | 0.912 / 0.500 | 0.12 / 1.00 | 42 | 2.2 / 7.0 | 3.1 | 12.35 / 0.00 | "
            "4.4 / 20.0 (17) | 2 | 3 | 12345 | 6 | 2 / 10.2 | 4 | NO | 1.23 | 0.013 | 1.0 / 3.0 / 10.0, 3\u20137 |");
  // If no cell says yes, find returns npos and substr throws, which also fails the test.
  EXPECT_EQ(lines[3].substr(lines[3].find("| yes |"), 7), "| yes |");
  EXPECT_EQ(lines[9],
            "| badge | new, patch | yes | 0 | no | yes | 3 / 2 | 5 / 9 | 1 | 12 | 1 / 2 | 3 | 2 | 80.0 \u00d7 60.0 |");
  EXPECT_NE(lines[10].find("| 0 | 4 | 0.0 \u00d7 0.0 |"), std::string::npos) << lines[10];
}

}  // namespace
}  // namespace tavelo::bench
