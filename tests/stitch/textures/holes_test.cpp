// Texture fills of shapes with holes: the rings and rows are sewn in an order where each
// next one lies next to the last, so a fill with holes jumps about as often as its shape
// branches, not once for every ring or row that a hole interrupts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "geom/geom.hpp"
#include "stitch/textures/support.hpp"
#include "stitch/textures/textures.hpp"

namespace tavelo::stitch::textures {
namespace {

using test::disc;
using test::expect_runs_inside;
using test::length_outside;
using test::point_count;
using test::rect;
using test::short_stitch_reach;
using test::short_stitches;
using Runs = std::vector<textures::Run>;

// Holes placed at random on a 100 x 80 mm plate, 6 to 14 mm across, at least 3 mm apart
// and from the plate's edge, squares and discs by turns. The generator is spelled out so
// that the layout is the same with every standard library.
Rings plate_with_holes(std::uint64_t seed, int holes) {
  std::uint64_t s = seed * 0x9E3779B97F4A7C15ULL + 1;
  const auto uniform = [&](double lo, double hi) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return lo + (hi - lo) * static_cast<double>(s >> 11) / 9007199254740992.0;
  };
  Rings out{rect(0, 0, 100, 80)};
  struct Hole {
    Pt c;
    double r;
  };
  std::vector<Hole> placed;
  for (int tries = 0; static_cast<int>(placed.size()) < holes && tries < 10000; ++tries) {
    const double r = uniform(3.0, 7.0);
    const Pt c{uniform(3.0 + r, 97.0 - r), uniform(3.0 + r, 77.0 - r)};
    bool clear = true;
    // A square counts by the circle round it.
    for (const Hole& h : placed) clear = clear && Pt::dist(c, h.c) > (r + h.r) * std::sqrt(2.0) + 3.0;
    if (!clear) continue;
    placed.push_back({c, r});
    out.push_back(placed.size() % 2 == 0 ? disc(c, r, 48) : rect(c.x - r, c.y - r, c.x + r, c.y + r));
  }
  return out;
}

struct Jumps {
  std::size_t count = 0;  // moves from one run's end to the next run's start longer than the limit
  double length = 0.0;    // their lengths added up
};

Jumps jumps_over(const Runs& runs, double limit) {
  Jumps j;
  for (std::size_t i = 1; i < runs.size(); ++i) {
    const double d = Pt::dist(runs[i - 1].back(), runs[i].front());
    if (d > limit) {
      ++j.count;
      j.length += d;
    }
  }
  return j;
}

struct Texture {
  const char* name;
  double spacing;  // the style's own spacing and stitch length
  double stitch_len;
  std::function<Runs(const Rings&, const Params&)> fill;
};

Texture texture(const std::string& name) {
  if (name == "contour") return {"contour", 0.6, 2.5, [](const Rings& r, const Params& p) { return contour(r, p); }};
  if (name == "motif") return {"motif", 3.0, 2.0, [](const Rings& r, const Params& p) { return motif(r, p); }};
  if (name == "guided")
    return {"guided", 0.45, 3.0, [](const Rings& r, const Params& p) { return guided(r, std::nullopt, p); }};
  return {"stipple", 2.0, 2.0, [](const Rings& r, const Params& p) { return stipple(r, p); }};
}

Runs fill_with(const Texture& t, const Rings& shape) {
  Params p;
  p.spacing = t.spacing;
  p.stitch_len = t.stitch_len;
  return t.fill(shape, p);
}

const Rings two_holes{rect(-50, 50, 50, 80), rect(-40, 58, -20, 72), rect(20, 58, 40, 72)};
const Rings annulus{disc({0, 0}, 20, 180), disc({0, 0}, 8, 90)};
const Rings plain_disc{disc({0, 0}, 20, 180)};

// Every move between runs of one of these shapes lies inside the object: each is a
// jump the machine makes, or a trim when it is long. Sewn ring after ring, level after
// level, the rectangle's contour fill made 30 runs, the plate's 126 and the ring's 18;
// the guided rows 91, 226 and 37, the motif rows 13, 23 and 5. Where a chain of contour
// rings ends, the fill travels along the rings to the next chain when a way shows
// little: without, the rectangle's contour fill jumped 6 times (110 mm), the plate's 20
// times (260 mm).
TEST(TextureHoles, JumpAboutAsOftenAsTheShapeBranches) {
  struct Case {
    const char* shape;
    const Rings& rings;
    const char* texture;
    std::size_t most_runs;
    double most_jumped;  // mm, over the moves longer than 2.5 spacings
  };
  const Rings plate = plate_with_holes(7, 8);
  const std::vector<Case> cases{
      {"rectangle with 2 holes", two_holes, "contour", 5, 70},
      {"rectangle with 2 holes", two_holes, "motif", 6, 80},
      {"rectangle with 2 holes", two_holes, "guided", 12, 120},
      {"rectangle with 2 holes", two_holes, "stipple", 1, 0},
      {"plate with 8 holes", plate, "contour", 18, 260},
      {"plate with 8 holes", plate, "motif", 20, 260},
      {"plate with 8 holes", plate, "guided", 9, 60},
      {"plate with 8 holes", plate, "stipple", 1, 0},
      // The rings round the outline run into those round the hole where they meet.
      {"ring", annulus, "contour", 1, 0},
      {"ring", annulus, "motif", 3, 30},
      {"ring", annulus, "guided", 4, 20},
      {"ring", annulus, "stipple", 1, 0},
      {"disc", plain_disc, "contour", 1, 0},
      {"disc", plain_disc, "motif", 1, 0},
      {"disc", plain_disc, "guided", 3, 15},
      {"disc", plain_disc, "stipple", 1, 0},
  };
  for (const Case& c : cases) {
    const Texture t = texture(c.texture);
    const std::string what = std::string(c.shape) + ", " + c.texture;
    const Runs runs = fill_with(t, c.rings);
    ASSERT_FALSE(runs.empty()) << what;
    expect_runs_inside(runs, c.rings, what);
    // Nor do the stitches between the needle points leave the shape: joining stitches
    // across the holes' edges and stitches cutting across their corners sewed 6 to 70 mm
    // outside the plate's shape in the motif, guided and contour fills, up to 2 mm deep.
    // A stitch that stands for needle points too close to sew may pass a twentieth of a
    // millimetre inside a round hole's edge, far inside the thread's own width.
    EXPECT_LT(length_outside(runs, c.rings, short_stitch_reach), 1e-9) << what;
    // Following a hole's edge point by point put stitches under 0.3 mm in by the dozen
    // (109 on one plate); where a clipped row ends next to a needle point a few stay.
    EXPECT_LE(short_stitches(runs) * 200, point_count(runs)) << what;
    EXPECT_LE(runs.size(), c.most_runs) << what;
    const Jumps j = jumps_over(runs, 2.5 * t.spacing);
    EXPECT_LE(j.length, c.most_jumped) << what << ": " << j.count << " jumps";
  }
}

// Random plates of 8 to 16 holes: the contour rings jump a few times for each hole (the
// chain round it and the branches where it meets its neighbours), where level after
// level made ten to sixteen runs for each (126 on the plate of 8 holes above); guided
// rows, which cross every hole on every row, jump a few times for the whole plate.
TEST(TextureHoles, RandomPlatesJumpAFewTimesForEachHole) {
  struct Case {
    std::uint64_t seed;
    int holes;
  };
  const std::vector<Case> plates{{1, 8}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {6, 16}};
  std::size_t motif_runs = 0;
  for (const Case& c : plates) {
    const Rings plate = plate_with_holes(c.seed, c.holes);
    ASSERT_EQ(plate.size(), static_cast<std::size_t>(c.holes) + 1) << c.seed;
    const std::string what = "plate " + std::to_string(c.seed);
    const Runs rings = fill_with(texture("contour"), plate);
    expect_runs_inside(rings, plate, what + " contour");
    EXPECT_LE(rings.size(), 5u * static_cast<std::size_t>(c.holes)) << what;
    // Travelling along the rings from one chain to the next: 24 to 48 runs without.
    EXPECT_LE(rings.size(), 2u * static_cast<std::size_t>(c.holes) + 2u) << what;
    EXPECT_GT(point_count(rings), 4000u) << what << ": the rings still cover the plate";
    const Runs rows = fill_with(texture("guided"), plate);
    expect_runs_inside(rows, plate, what + " guided");
    EXPECT_LE(rows.size(), 15u) << what;
    const Runs waves = fill_with(texture("motif"), plate);
    expect_runs_inside(waves, plate, what + " motif");
    motif_runs += waves.size();
  }
  // Level after level and row after row: 164 motif runs on these plates.
  EXPECT_LE(motif_runs, 125u);
}

// The fills keep inside their shape stitch by stitch, on random plates and at other
// settings than the styles' own: rows cut by a hole are joined along the hole's edge or
// begin a new run, never by a stitch across it, and a stitch that would cut across a
// hole's corner or a bend of the outline is sewn in two at the corner. Before, at the
// styles' own settings, the motif rows sewed 50 to 190 mm outside such plates (up to
// 2.1 mm deep), the guided rows 80 to 300 mm and the contour rings 6 to 16 mm.
TEST(TextureHoles, StitchesStayInsideTheShape) {
  struct Setting {
    const char* texture;
    double spacing;
    double stitch_len;
    double angle;
  };
  const std::vector<Setting> settings{
      {"motif", 3.0, 2.0, 0.0},   {"motif", 1.5, 4.0, 35.0},  {"guided", 0.45, 3.0, 0.0},
      {"guided", 1.2, 5.0, 0.0},  {"contour", 0.6, 2.5, 0.0}, {"contour", 1.5, 6.0, 0.0},
  };
  for (const std::uint64_t seed : {1ULL, 3ULL, 5ULL}) {
    const Rings plate = plate_with_holes(seed, 8 + 2 * static_cast<int>(seed % 5));
    for (const Setting& set : settings) {
      Texture t = texture(set.texture);
      Params p;
      p.spacing = set.spacing;
      p.stitch_len = set.stitch_len;
      p.angle = set.angle;
      const Runs runs = t.fill(plate, p);
      const std::string what = "plate " + std::to_string(seed) + ", " + set.texture + " at " +
                               std::to_string(set.spacing) + " / " + std::to_string(set.stitch_len) + " mm";
      ASSERT_FALSE(runs.empty()) << what;
      expect_runs_inside(runs, plate, what);
      EXPECT_LT(length_outside(runs, plate, 0.1), 1e-9) << what;
      EXPECT_LT(length_outside(runs, plate, short_stitch_reach), 0.25) << what;
      EXPECT_LE(short_stitches(runs) * 200, point_count(runs)) << what;
    }
  }
}

// The stitches as the stitch file sews them, on its grid of 0.1 mm: the design checks
// count the short ones there.
std::size_t short_on_file_grid(const Runs& runs) {
  const auto on_grid = [](Pt p) { return Pt{std::round(p.x * 10.0), std::round(p.y * 10.0)}; };
  std::size_t n = 0;
  for (const auto& run : runs)
    for (std::size_t i = 1; i < run.size(); ++i)
      if (Pt::dist(on_grid(run[i - 1]), on_grid(run[i])) < 3.0) ++n;
  return n;
}

// Small swatches with a hole, as a person tries a texture on: no stitch under 0.3 mm
// once placed on the file's grid. A row that only clips a corner of the outline left a
// sliver sewn as one stitch of 0.25 mm, and a stitch 0.31 mm long as drawn came out at
// 0.28 mm on the grid: the stitch sampler's curved fill had four and was warned of.
TEST(TextureHoles, SmallSwatchesSewNoShortStitchOnTheFileGrid) {
  struct Case {
    const char* texture;
    Rings rings;
  };
  const std::vector<Case> cases{
      {"guided", {rect(-55, 4, -25, 28), disc({-40, 16}, 5, 48)}},
      {"guided", {rect(0, 0, 30, 24), disc({15, 12}, 5, 48)}},
      {"guided", {rect(0.03, 0.07, 20.03, 14.07), rect(6.03, 4.07, 12.03, 9.07)}},
      {"motif", {rect(-15, -34, 15, -10), disc({0, -22}, 5, 48)}},
      {"motif", {rect(0, 0, 30, 24), disc({15, 12}, 5, 48)}},
      {"contour", {rect(25, -34, 55, -10), disc({40, -22}, 5, 48)}},
      {"contour", {rect(0, 0, 30, 24), disc({15, 12}, 5, 48)}},
  };
  for (const Case& c : cases) {
    const Runs runs = fill_with(texture(c.texture), c.rings);
    const std::string what = std::string(c.texture) + " from (" + std::to_string(c.rings[0][0].x) + ", " +
                             std::to_string(c.rings[0][0].y) + ")";
    ASSERT_FALSE(runs.empty()) << what;
    EXPECT_EQ(short_on_file_grid(runs), 0u) << what;
    EXPECT_LT(length_outside(runs, c.rings, short_stitch_reach), 1e-9) << what;
  }
}

// The meander keeps clear of every hole: its passages join cells only where the straight
// way between their centres stays inside the inset, and a corner whose rounding or whose
// stitches would cut across a hole's corner is rounded within one square or kept sharp.
// Cutting corners, the meander sewed up to 15 mm of stitches inside the holes (or
// beyond the outline) in 16 of these 18 fills.
TEST(TextureHoles, StippleStitchesStayOutOfTheHoles) {
  for (const std::uint64_t seed : {1ULL, 2ULL, 3ULL, 4ULL, 5ULL, 6ULL}) {
    const Rings plate = plate_with_holes(seed, 8 + 2 * static_cast<int>(seed % 5));
    for (const double spacing : {0.5, 0.8, 2.0}) {
      Params p;
      p.spacing = spacing;
      p.stitch_len = 2.0;
      p.seed = 3;
      const Runs runs = stipple(plate, p);
      const std::string what = "plate " + std::to_string(seed) + " at " + std::to_string(spacing) + " mm";
      ASSERT_FALSE(runs.empty()) << what;
      expect_runs_inside(runs, plate, what);
      // Where a hole's corner pokes into a cell's own square, the cell's rounded corner
      // may still clip it by a few hundredths of a millimetre (0.06 mm on one of these).
      EXPECT_LT(length_outside(runs, plate, 0.1), 1e-9) << what;
      EXPECT_LT(length_outside(runs, plate, short_stitch_reach), 0.25) << what;
      EXPECT_LE(short_stitches(runs) * 200, point_count(runs)) << what;
    }
  }
}

}  // namespace
}  // namespace tavelo::stitch::textures
