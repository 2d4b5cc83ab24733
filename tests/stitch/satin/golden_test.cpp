// The whole block list of one curved column with each kind of column underlay, against
// stored text: rung step, pull, short stitches, splits, underlay passes and the chaining
// of the blocks all show in it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "stitch/satin/satin.hpp"
#include "support/golden.hpp"

namespace golden_test {

namespace {

using tavelo::design::params::Params;
using tavelo::design::params::Style;
using tavelo::design::params::UnderlayKind;
using tavelo::design::params::UnderlayLayer;
using tavelo::geom::Pt;
using tavelo::Block;
namespace satin = tavelo::stitch::satin;

// A quarter turn, inner edge on radius 5, outer on radius 9 (tight enough for short
// stitches on the inner side), with a straight run-out.
std::vector<Pt> edge(double radius) {
  std::vector<Pt> pts;
  for (int i = 0; i <= 24; ++i) {
    const double a = std::numbers::pi / 2.0 * i / 24.0;
    pts.push_back({radius * std::cos(a), radius * std::sin(a)});
  }
  pts.push_back({-6.0, radius});
  return pts;
}

std::string describe(const std::vector<Block>& blocks) {
  std::string out;
  char line[96];
  for (const Block& b : blocks) {
    std::snprintf(line, sizeof line, "block kind %d reversible %d closed %d trim %d stop %s points %zu\n",
                  static_cast<int>(b.kind), b.reversible ? 1 : 0, b.closed ? 1 : 0, b.trim_before ? 1 : 0,
                  b.stop ? "yes" : "no", b.points.size());
    out += line;
    for (const Pt& p : b.points) {
      std::snprintf(line, sizeof line, "%.5f %.5f\n", p.x, p.y);
      out += line;
    }
  }
  return out;
}

TEST(SatinGolden, CurvedColumnWithEachUnderlayKind) {
  const std::vector<Pt> left = edge(5.0);
  const std::vector<Pt> right = edge(9.0);
  const struct {
    const char* name;
    UnderlayLayer layer;
  } kinds[] = {
      {"Center", {UnderlayKind::Center, 0.0, 2.0, 0.0, 2.0}},
      {"Edge", {UnderlayKind::Edge, 0.4, 2.0, 0.0, 2.5}},
      {"Zigzag", {UnderlayKind::Zigzag, 0.3, 1.5, 0.0, 2.0}},
      {"Fill", {UnderlayKind::Fill, 0.3, 1.0, 0.0, 2.0}},  // nothing on a column
  };
  std::string text;
  for (const auto& k : kinds) {
    Params p;
    p.spacing = 0.4;
    p.pull_comp = 0.2;
    p.pull_pct = 10.0;
    p.max_len = 3.5;  // the 4 mm column needs splitting
    p.short_stitch = true;
    p.rev = 0;
    p.underlay = {k.layer};
    text += std::string("case ") + k.name + "\n";
    text += describe(satin::column_synced(left, right, {}, p, Style::Satin));
  }
  test_support::expect_golden(text, std::filesystem::path(TAVELO_TEST_DATA_DIR) / "stitch/satin/curved_column.txt");
}

}  // namespace

}  // namespace golden_test
