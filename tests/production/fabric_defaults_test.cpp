/*
 * Runs production::fabric_defaults over a table of styles, fabrics and thread weights and checks
 * the pull, spacing and automatic spacing table it leaves in a Params. Each case starts from a
 * fresh Params holding only its own input spacing, so no result carries over into the next case.
 */
#include "production/fabric_defaults.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace tavelo;
using design::params::AutoSpacing;
using design::params::Params;
using design::params::SpacingRow;
using design::params::Style;

namespace {

TEST(FabricDefaults, PresetsAndThreadWeights) {
  struct Case {
    const char* name;
    Style style;
    std::string fabric;
    std::uint32_t weight;
    double spacing_in;
    double pull_comp;  // expected
    double spacing;    // expected
    std::optional<double> factor;  // of the table; none: no table set
    double offset;
  };
  const std::vector<Case> cases{
      {"unknown fabric, satin: the table only", Style::Satin, "Burlap", 40, 0.4, 0.2, 0.4, 1.0, 0.0},
      {"known fabric, run: the pull only", Style::Run, "Knit polo", 40, 0.4, 0.3, 0.4, std::nullopt, 0.0},
      {"names match exactly", Style::Run, "knit polo", 40, 0.4, 0.2, 0.4, std::nullopt, 0.0},
      {"density scales a fill", Style::Tatami, "Knit polo", 40, 0.4, 0.3, 0.4 * 1.1, std::nullopt, 0.0},
      {"held at 0.2", Style::SatinFill, "Fleece / towel", 40, 0.1, 0.25, 0.2, std::nullopt, 0.0},
      {"held at 2.0", Style::Satin, "Performance stretch", 0, 1.9, 0.35, 2.0, 1.15, 0.0},
      {"heavier thread", Style::Satin, "Woven cotton", 30, 0.4, 0.15, 0.4, 1.0, 0.02},
      {"finer thread", Style::Satin, "Burlap", 60, 0.4, 0.2, 0.4, 1.0, -0.03},
  };
  for (const Case& c : cases) {
    Params p;
    p.spacing = c.spacing_in;
    production::fabric_defaults(p, c.style, c.fabric, c.weight);
    EXPECT_DOUBLE_EQ(p.pull_comp, c.pull_comp) << c.name;
    EXPECT_DOUBLE_EQ(p.spacing, c.spacing) << c.name;
    // Stops the whole test on a mismatch, because the checks below dereference auto_spacing
    // whenever the case expects a factor.
    ASSERT_EQ(p.auto_spacing.has_value(), c.factor.has_value()) << c.name;
    if (c.factor) {
      const double f = *c.factor;
      // The factor scales the second number of each row and leaves the first alone: at 1.15 the
      // row for 1.0 becomes 0.345. The thread weight shows up in offset instead, not in the rows.
      const std::vector<SpacingRow> want{{1.0, 0.3 * f}, {2.0, 0.36 * f}, {4.0, 0.42 * f}, {7.0, 0.5 * f}};
      EXPECT_EQ(p.auto_spacing->table, want) << c.name;
      EXPECT_DOUBLE_EQ(p.auto_spacing->offset, c.offset) << c.name;
    }
  }
}

}  // namespace
