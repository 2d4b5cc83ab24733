#include "stitch/area/area.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "polyops/polyops.hpp"
#include "stitch/applique/applique.hpp"
#include "stitch/branch/branch.hpp"
#include "stitch/fill/fill.hpp"
#include "stitch/textures/textures.hpp"
#include "stitch/underlay/underlay.hpp"
#include "support/golden.hpp"
#include "support/shapes.hpp"

namespace tavelo::stitch {
namespace {

using test_support::rings::circle;
using test_support::rings::rect;
using design::params::Gradient;
using design::params::Params;
using design::params::Style;
using design::params::UnderlayKind;
using geom::Pt;
using geom::Ring;
using geom::Rings;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Plain parameters: no underlay, rows at angle 0, no pull compensation.
Params plain(double spacing = 0.5) {
  Params p = Params::defaults();
  p.spacing = spacing;
  p.angle = 0.0;
  p.pull_comp = 0.0;
  p.stitch_len = 3.0;
  p.underlay.clear();
  return p;
}

std::vector<Block> top(const std::vector<Block>& blocks) {
  std::vector<Block> out;
  for (const Block& b : blocks)
    if (b.kind == StitchKind::Top) out.push_back(b);
  return out;
}

// The distinct row heights of the stitches at angle 0, ascending.
std::vector<double> row_ys(const std::vector<Block>& blocks) {
  std::set<double> ys;
  for (const Block& b : blocks)
    for (const Pt p : b.points) ys.insert(std::round(p.y * 1e9) / 1e9);
  return {ys.begin(), ys.end()};
}

const Rings holed_square{rect(0, 0, 20, 20), rect(7, 7, 13, 13)};

TEST(AreaBlocks, OverlapGrowsTheAreaOnlyWhenPositive) {
  Params p = plain();
  p.underlay = {{UnderlayKind::Edge, 0.0, 2.0, 0.0, 2.5}};
  const Rings square{rect(0, 0, 10, 10)};
  const auto base = area_blocks(square, Style::Tatami, p, std::nullopt);
  ASSERT_FALSE(base.empty());
  for (const double overlap : {0.0, -1.0, kNaN}) {
    p.overlap = overlap;
    EXPECT_EQ(area_blocks(square, Style::Tatami, p, std::nullopt), base);
  }
  p.overlap = 1.0;
  const auto grown = area_blocks(square, Style::Tatami, p, std::nullopt);
  const auto box = geom::BBox::of(top(grown));
  EXPECT_NEAR(box.min.x, -1.0, 1e-3);
  EXPECT_NEAR(box.max.x, 11.0, 1e-3);
  // The underlay's edge run follows the grown outline too.
  const auto edge = geom::BBox::of(grown.front().points);
  EXPECT_EQ(grown.front().kind, StitchKind::Underlay);
  EXPECT_NEAR(edge.min.x, -1.0, 1e-3);
  EXPECT_TRUE(area_blocks({}, Style::Tatami, p, std::nullopt).empty());
  // Rings that enclose nothing still get their edge run, but no fill.
  p.overlap = 0.0;
  EXPECT_TRUE(top(area_blocks({{{0, 0}, {1, 1}}}, Style::Tatami, p, std::nullopt)).empty());
}

TEST(AreaBlocks, AppliqueIsExactlyTheAppliqueBlocks) {
  Params p = plain();
  p.underlay = {{UnderlayKind::Edge, 0.0, 2.0, 0.0, 2.5}};
  p.overlap = 0.5;
  const Rings square{rect(0, 0, 10, 10)};
  const Rings grown = polyops::offset_joined(square, 0.5, polyops::Join::round());
  EXPECT_EQ(area_blocks(square, Style::Applique, p, std::nullopt), applique::blocks(grown, p));
}

TEST(AreaBlocks, TexturesAreOneReversibleOrderWithoutRoutes) {
  Params p = plain(0.3);
  const Rings rings = holed_square;
  const std::vector<design::paths::Node> guide{design::paths::Node::corner({0, 0}),
                                                  design::paths::Node::corner({20, 5})};
  const std::vector<Pt> guide_line = design::paths::flatten(guide, false);
  struct Case {
    Style style;
    std::vector<textures::Run> runs;
  };
  const Case cases[] = {
      {Style::Contour, textures::contour(rings, p)},
      {Style::Motif, textures::motif(rings, p)},
      {Style::Stipple, textures::stipple(rings, p)},
      {Style::Guided, textures::guided(rings, guide_line, p)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    const auto blocks = area_blocks(rings, c.style, p, guide);
    std::vector<textures::Run> want;
    for (const auto& r : c.runs)
      if (!r.empty()) want.push_back(r);
    ASSERT_EQ(blocks.size(), want.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_TRUE(blocks[i].reversible);
      EXPECT_FALSE(blocks[i].route.has_value());
      EXPECT_FALSE(blocks[i].region.has_value());
      // Chaining may have turned a run end for end.
      std::vector<Pt> back = want[i];
      std::reverse(back.begin(), back.end());
      EXPECT_TRUE(blocks[i].points == want[i] || blocks[i].points == back);
    }
  }
}

TEST(AreaBlocks, SpacingHasAFloorAndSatinFillHalvesIt) {
  Params p = plain(0.1);
  const Rings square{rect(0, 0, 5, 3)};  // narrower than the longest stitch: no splits
  struct Case {
    Style style;
    double pitch;
  };
  for (const Case c : {Case{Style::Tatami, 0.15}, Case{Style::SatinFill, 0.075}}) {
    const auto ys = row_ys(top(area_blocks(square, c.style, p, std::nullopt)));
    ASSERT_GT(ys.size(), 10u);
    for (std::size_t i = 1; i < ys.size(); ++i) EXPECT_NEAR(ys[i] - ys[i - 1], c.pitch, 1e-6);
  }
  // A row shift of 0 gives the even grid; any other moves it.
  p.spacing = 0.5;
  const auto even = row_ys(top(area_blocks(square, Style::Tatami, p, std::nullopt)));
  EXPECT_NEAR(even.front(), 0.25, 1e-9);
  p.row_shift = 0.1;
  const auto shifted = row_ys(top(area_blocks(square, Style::Tatami, p, std::nullopt)));
  EXPECT_NEAR(shifted.front(), 0.35, 1e-9);
}

TEST(AreaBlocks, WithoutDenseRowsTheFirstOrderIsTakenUnrouted) {
  // Rows 1 mm apart cannot hide travel: every candidate costs nothing, the first wins.
  Params p = plain(1.0);
  const auto blocks = area_blocks(holed_square, Style::Tatami, p, std::nullopt);
  const auto orders = fill::fill(holed_square, p, 0.0, fill::Rows{fill::Rows::Even{1.0}}, 0.0, false, true);
  ASSERT_EQ(blocks.size(), orders[0].size());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(blocks[i].points, orders[0][i].stitches);
    EXPECT_EQ(blocks[i].region, orders[0][i].outline);
    EXPECT_FALSE(blocks[i].reversible);
    EXPECT_FALSE(blocks[i].route.has_value());
  }
  // A gradient whose wide end passes 0.8 mm is not dense either.
  p.gradient = Gradient{0.6, 1.0};
  for (const Block& b : area_blocks(holed_square, Style::Tatami, p, std::nullopt)) EXPECT_FALSE(b.route.has_value());
}

std::size_t routed(const std::vector<Block>& blocks) {
  return static_cast<std::size_t>(std::count_if(blocks.begin(), blocks.end(), [](const Block& b) { return b.route.has_value(); }));
}

TEST(AreaBlocks, DenseFillsRouteTheirGapsInsideTheArea) {
  Params p = plain(0.4);
  const Rings rings{rect(0, 0, 30, 30), circle({10, 10}, 4, 32), circle({20, 19}, 4, 32)};
  const auto blocks = area_blocks(rings, Style::Tatami, p, std::nullopt);
  ASSERT_GT(blocks.size(), 3u);
  EXPECT_GT(routed(blocks), 0u);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const Block& b = blocks[i];
    EXPECT_FALSE(b.reversible);
    ASSERT_TRUE(b.region.has_value());
    if (!b.route) continue;
    ASSERT_GT(i, 0u);
    // A route runs from where the previous block ended to where this one begins, and
    // only gaps longer than 1 mm get one.
    EXPECT_EQ(b.route->front(), blocks[i - 1].points.back());
    EXPECT_EQ(b.route->back(), b.points.front());
    EXPECT_GT(Pt::dist(b.route->front(), b.route->back()), 1.0);
  }
  // A gradient whose wide end is 0.8 mm is dense.
  p.gradient = Gradient{0.4, 0.8};
  EXPECT_GT(routed(area_blocks(rings, Style::Tatami, p, std::nullopt)), 0u);
}

TEST(AreaBlocks, OnlyGapsLongerThanOneMillimetreAreRouted) {
  // A blend of equal ends puts every second row of a 0.5 mm grid into the first layer:
  // rows exactly 1 mm apart, so that the section order has gaps of exactly 1 mm. The
  // cover router caches every question it is asked: on a fresh thread the cache then
  // counts the gaps routed.
  Params p = plain(0.5);
  p.gradient = Gradient{0.5, 0.5};
  p.blend = ThreadIndex{1};
  const Rings rings{rect(0, 0, 20, 20), rect(3, 5, 17, 15)};
  const auto orders = fill::fill(rings, p, 0.0, fill::Rows{fill::Rows::Blend{0.5, 0.5, 0.5, false}}, 0.0, false, true);
  std::vector<std::pair<Pt, Pt>> longer;
  std::size_t exactly_one = 0;
  for (const auto& order : orders) {
    for (std::size_t i = 1; i < order.size(); ++i) {
      const std::pair<Pt, Pt> gap{order[i - 1].stitches.back(), order[i].stitches.front()};
      const double d = Pt::dist(gap.first, gap.second);
      if (d == 1.0) ++exactly_one;
      if (d > 1.0 && std::find(longer.begin(), longer.end(), gap) == longer.end()) longer.push_back(gap);
    }
  }
  ASSERT_GT(exactly_one, 0u);
  ASSERT_GT(longer.size(), 0u);
  std::size_t asked = 0;
  std::vector<Block> blocks;
  std::thread([&] {
    blocks = area_blocks(rings, Style::Tatami, p, std::nullopt);
    asked = branch::route_cache_size();
  }).join();
  EXPECT_EQ(asked, longer.size());
  for (std::size_t i = 1; i < blocks.size(); ++i) {
    if (Pt::dist(blocks[i - 1].points.back(), blocks[i].points.front()) <= 1.0) {
      EXPECT_FALSE(blocks[i].route.has_value());
    }
  }
}

TEST(AreaBlocks, BlendWithoutGradientAddsNoLayer) {
  Params p = plain(0.5);
  const Rings square{rect(0, 0, 10, 10)};
  const auto without = area_blocks(square, Style::Tatami, p, std::nullopt);
  p.blend = ThreadIndex{2};
  EXPECT_EQ(area_blocks(square, Style::Tatami, p, std::nullopt), without);
}

TEST(AreaBlocks, BlendedGradientAddsASecondLayerInTheBlendThread) {
  for (const Style style : {Style::Tatami, Style::SatinFill}) {
    SCOPED_TRACE(static_cast<int>(style));
    Params p = plain();
    p.gradient = Gradient{0.3, 0.9};
    p.blend = ThreadIndex{3};
    const Rings square{rect(0, 0, 20, 20)};
    const auto blocks = area_blocks(square, style, p, std::nullopt);
    std::vector<Block> first, second;
    for (const Block& b : blocks) (b.thread ? second : first).push_back(b);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    // The second layer comes last, trimmed into, every block in the blend thread.
    EXPECT_TRUE(blocks.back().thread.has_value());
    EXPECT_TRUE(second.front().trim_before);
    for (std::size_t i = 0; i < second.size(); ++i) {
      EXPECT_EQ(second[i].thread, ThreadIndex{3});
      EXPECT_EQ(second[i].trim_before, i == 0);
      EXPECT_TRUE(second[i].reversible);
      EXPECT_FALSE(second[i].region.has_value());
    }
    // The two layers share the rows of the blend's grid between them.
    const auto a = row_ys(first), b = row_ys(second);
    std::vector<double> both;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
    if (style == Style::Tatami) {
      EXPECT_TRUE(both.empty());
    }
  }
  // Textures get no second layer.
  Params p = plain();
  p.gradient = Gradient{0.3, 0.9};
  p.blend = ThreadIndex{3};
  for (const Block& b : area_blocks({rect(0, 0, 20, 20)}, Style::Contour, p, std::nullopt))
    EXPECT_FALSE(b.thread.has_value());
}

TEST(AreaBlocks, UnderlayComesFirst) {
  Params p = plain(0.45);
  p.underlay = {{UnderlayKind::Edge, 0.4, 2.0, 0.0, 2.5}, {UnderlayKind::Fill, 0.5, 2.0, 90.0, 3.0}};
  const auto blocks = area_blocks(holed_square, Style::Tatami, p, std::nullopt);
  std::size_t i = 0;
  while (i < blocks.size() && blocks[i].kind == StitchKind::Underlay) ++i;
  EXPECT_GT(i, 2u);
  for (; i < blocks.size(); ++i) EXPECT_EQ(blocks[i].kind, StitchKind::Top);
}

// The needle's way through the closed edge runs at the head of the blocks: each run
// entered at its point nearest the needle, where it also ends. The runs visited, the
// mm between them.
struct EdgeWalk {
  std::vector<std::vector<Pt>> runs;
  double hops = 0.0;
};

EdgeWalk edge_walk(const std::vector<Block>& blocks) {
  EdgeWalk w;
  std::optional<Pt> at;
  for (const Block& b : blocks) {
    if (!b.closed || b.kind != StitchKind::Underlay) break;
    w.runs.push_back(b.points);
    if (!at) {
      at = b.points.front();
      continue;
    }
    const Pt from = *at;
    const auto d2 = [&](Pt q) { return geom::dot(q - from, q - from); };
    at = *std::min_element(b.points.begin(), b.points.end(), [&](Pt x, Pt y) { return d2(x) < d2(y); });
    w.hops += Pt::dist(from, *at);
  }
  return w;
}

// A plate whose holes come in the artwork's scattered order: with more holes than the
// section travel has turning points, the runs round the rings go each to the nearest
// ring left instead of across the plate, every ring still sewn once; with fewer, the
// runs keep the rings' order.
TEST(AreaBlocks, EdgeRunsOfAFillWithManyHolesGoToTheNearestRingLeft) {
  struct Case {
    const char* name;
    int side;  // holes per row and column
    bool reordered;
  };
  const Case cases[] = {{"81 holes", 9, true}, {"49 holes", 7, false}};
  // With no inset the edge runs follow the rings as given (an inset's offset sorts them
  // its own way).
  Params p = plain(0.45);
  p.underlay = {{UnderlayKind::Edge, 0.0, 2.0, 0.0, 2.5}, {UnderlayKind::Fill, 0.5, 2.0, 90.0, 3.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double pitch = 200.0 / c.side;
    Rings holes;
    for (int r = 0; r < c.side; ++r)
      for (int k = 0; k < c.side; ++k)
        holes.push_back(circle({-100 + pitch * (k + 0.5), -100 + pitch * (r + 0.5)}, 4, 24));
    std::mt19937 rng(7);
    for (std::size_t i = holes.size() - 1; i > 0; --i) std::swap(holes[i], holes[rng() % (i + 1)]);
    Rings rings{rect(-100, -100, 100, 100)};
    rings.insert(rings.end(), holes.begin(), holes.end());

    const EdgeWalk as_given = edge_walk(underlay::area(rings, p));
    const EdgeWalk sewn = edge_walk(area_blocks(rings, Style::Tatami, p, std::nullopt));
    ASSERT_EQ(as_given.runs.size(), rings.size());
    if (!c.reordered) {
      EXPECT_EQ(sewn.runs, as_given.runs);
      continue;
    }
    ASSERT_EQ(sewn.runs.size(), as_given.runs.size());
    EXPECT_EQ(sewn.runs.front(), as_given.runs.front());
    for (const auto& run : as_given.runs) EXPECT_EQ(std::count(sewn.runs.begin(), sewn.runs.end(), run), 1);
    // In the scattered order a hop crosses a good part of the plate; from hole to
    // neighbouring hole it spans the gap between their rims, a pitch less a hole.
    EXPECT_GT(as_given.hops, 40.0 * static_cast<double>(holes.size()));
    EXPECT_LT(sewn.hops, 1.5 * (pitch - 8.0) * static_cast<double>(holes.size()) + 200.0);
  }
}

// ---- invariants over random shapes ----

double dist_to_boundary(Pt p, const Rings& rings) {
  double best = std::numeric_limits<double>::infinity();
  for (const Ring& r : rings) best = std::min(best, geom::dist_to_polyline(p, r, true));
  return best;
}

bool within(Pt p, const Rings& rings, double slack) {
  return geom::point_in_rings(p, rings) || dist_to_boundary(p, rings) <= slack;
}

Rings random_shape(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(0, 1);
  const int n = 6 + static_cast<int>(u(rng) * 40);
  const double base = 10 + 15 * u(rng);
  Ring outer;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    const double r = base * (0.6 + 0.4 * u(rng));
    outer.push_back({r * std::cos(a), r * std::sin(a)});
  }
  Rings rings{outer};
  const int holes = static_cast<int>(u(rng) * 4);
  for (int h = 0; h < holes; ++h) {
    const double a = 2 * std::numbers::pi * u(rng);
    const double d = base * 0.35 * u(rng);
    rings.push_back(circle({d * std::cos(a), d * std::sin(a)}, base * (0.05 + 0.1 * u(rng)), 20));
  }
  return rings;
}

TEST(AreaBlocks, InvariantsOverRandomShapes) {
  std::mt19937_64 rng(29);
  std::uniform_real_distribution<double> u(0, 1);
  std::size_t routes_seen = 0;
  for (int i = 0; i < 60; ++i) {
    SCOPED_TRACE(i);
    const Rings rings = random_shape(rng);
    const Style style = i % 3 == 2 ? Style::SatinFill : Style::Tatami;
    Params p = Params::for_style(style);
    p.angle = 180 * u(rng);
    p.spacing = 0.3 + 0.7 * u(rng);
    p.pull_comp = 0.4 * u(rng);
    p.overlap = u(rng) < 0.5 ? 0.0 : u(rng);
    p.max_len = 1 + 8 * u(rng);
    p.min_len = 0.0;
    p.rev = static_cast<std::uint8_t>(i % 2);
    if (i % 7 == 0) {
      p.gradient = Gradient{0.3 + 0.3 * u(rng), 0.5 + 0.5 * u(rng)};
      if (i % 2 == 0) p.blend = ThreadIndex{1};
    }
    const auto blocks = area_blocks(rings, style, p, std::nullopt);
    ASSERT_FALSE(blocks.empty());
    const double fill_slack = std::max(p.overlap, 0.0) + p.pull_comp + (style == Style::SatinFill ? 0.175 : 0.0) + 1e-6;
    const double split = style == Style::SatinFill ? std::max(p.max_len, 2.0) : std::max(p.max_len, 1.0);
    const double a = p.angle * std::numbers::pi / 180;
    for (std::size_t k = 0; k < blocks.size(); ++k) {
      const Block& b = blocks[k];
      ASSERT_FALSE(b.points.empty());
      for (const Pt q : b.points) ASSERT_FALSE(std::isnan(q.x) || std::isnan(q.y));
      if (b.kind == StitchKind::Underlay) {
        // Underlay lies inside the (grown) area: it has no pull compensation. Under the
        // newer rules the joins between rows are sewn in short stitches, and a join
        // may cut across a bay of the outline; its ends lie inside.
        for (std::size_t j = 0; j < b.points.size(); ++j) {
          if (p.rev != 0 && !b.closed && j != 0 && j + 1 != b.points.size()) continue;
          EXPECT_TRUE(within(b.points[j], rings, std::max(p.overlap, 0.0) + 1e-6));
        }
        continue;
      }
      for (std::size_t j = 0; j < b.points.size(); ++j) {
        const Pt q = b.points[j];
        const double y = q.y * std::cos(a) - q.x * std::sin(a);
        const bool on_row_end = j == 0 || j + 1 == b.points.size();
        if (on_row_end || style == Style::Tatami) {
          // Every row point (tatami) and every section end lies within the
          // extension; joins and satin diagonals may cut across a bay.
          if (p.rev == 0 || on_row_end) {
            EXPECT_TRUE(within(q, rings, fill_slack)) << q.x << "," << q.y;
          }
        }
        (void)y;
        if (j == 0) continue;
        const Pt prev = b.points[j - 1];
        const double dy = std::abs((q.y - prev.y) * std::cos(a) - (q.x - prev.x) * std::sin(a));
        if (style == Style::SatinFill || (dy > 1e-9 && p.rev != 0)) {
          EXPECT_LE(Pt::dist(prev, q), split + 1e-9);
        }
      }
      if (!b.route) continue;
      ++routes_seen;
      ASSERT_GT(k, 0u);
      const auto& r = *b.route;
      EXPECT_EQ(r.front(), blocks[k - 1].points.back());
      EXPECT_EQ(r.back(), b.points.front());
      EXPECT_GT(Pt::dist(r.front(), r.back()), 1.0);
      // Routed travel stays within the grown area and a half millimetre.
      for (std::size_t m = 1; m < r.size(); ++m) {
        const int n = std::max(1, static_cast<int>(std::ceil(4 * Pt::dist(r[m - 1], r[m]))));
        for (int t = 0; t <= n; ++t) {
          const Pt s = r[m - 1] + (r[m] - r[m - 1]) * (static_cast<double>(t) / n);
          EXPECT_TRUE(within(s, rings, std::max(p.overlap, 0.0) + p.pull_comp + 0.5)) << s.x << "," << s.y;
        }
      }
    }
    // Travel between sections that is accepted as hidden runs over bare fabric for at
    // most 0.3 mm: measured here against the sections' regions grown by 0.1 mm, at
    // 8 samples per mm (a cell of the router's raster adds up to 0.25 mm of slack at
    // each crossing of an edge).
    if (!p.blend) {
      std::vector<Rings> regions;
      for (const Block& b : blocks)
        if (b.region) regions.push_back(polyops::offset_joined({*b.region}, 0.1, polyops::Join::round()));
      for (const Block& b : blocks) {
        if (!b.route) continue;
        double bare = 0.0;
        const auto& r = *b.route;
        for (std::size_t m = 1; m < r.size(); ++m) {
          const double len = Pt::dist(r[m - 1], r[m]);
          const int n = std::max(1, static_cast<int>(std::ceil(8 * len)));
          for (int t = 0; t < n; ++t) {
            const Pt s = r[m - 1] + (r[m] - r[m - 1]) * ((t + 0.5) / n);
            if (std::none_of(regions.begin(), regions.end(), [&](const Rings& g) { return geom::point_in_rings(s, g); }))
              bare += len / n;
          }
        }
        EXPECT_LE(bare, 0.3 + 0.5);
      }
    }
  }
  EXPECT_GT(routes_seen, 10u);
}

// ---- determinism ----

// The per-thread caches only ever save work: an area gives the same blocks on a fresh
// thread, again on the same thread, and after other questions have filled the caches
// past their limits and emptied them, so neither what they hold nor the order they
// hold it in reaches a result.
TEST(AreaBlocks, TheSameAreaGivesTheSameBlocksWhateverTheCachesHold) {
  const Rings rings{rect(-25, -15, 25, 15), circle({-10, 0}, 6, 32), circle({11, 3}, 5, 28), rect(-2, -12, 3, -6)};
  struct Case {
    const char* name;
    Style style;
    bool blend;
  };
  const Case cases[] = {
      {"tatami, travel between sections", Style::Tatami, false},
      {"satin fill, travel between sections", Style::SatinFill, false},
      {"blended tatami, travel inside the area", Style::Tatami, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Params p = Params::for_style(c.style);
    p.angle = 20.0;
    if (c.blend) {
      p.gradient = Gradient{0.3, 0.6};
      p.blend = ThreadIndex{1};
    }
    std::vector<Block> cold, warm, churned;
    std::thread([&] {
      cold = area_blocks(rings, c.style, p, std::nullopt);
      warm = area_blocks(rings, c.style, p, std::nullopt);
    }).join();
    std::thread([&] {
      // Other questions first: more unions and routes than the caches keep.
      const branch::Cover other{{rect(0, 0, 4, 4)}, {}};
      for (int i = 0; i < 300; ++i) {
        const double d = 0.01 * i;
        (void)branch::union_all({{rect(d, 0, 5 + d, 5)}, {rect(3, 3, 9, 9)}});
      }
      for (int i = 0; i < 4200; ++i) (void)branch::route_cached({1, 1}, {1 + 0.0005 * i, 2}, other);
      churned = area_blocks(rings, c.style, p, std::nullopt);
    }).join();
    ASSERT_FALSE(cold.empty());
    EXPECT_TRUE(std::any_of(cold.begin(), cold.end(), [](const Block& b) { return b.route.has_value(); }));
    EXPECT_EQ(warm, cold);
    EXPECT_EQ(churned, cold);
  }
}

// ---- a golden block list ----

std::string describe(const std::vector<Block>& blocks) {
  std::string out;
  char buf[96];
  const auto points = [&](const char* label, const std::vector<Pt>& pts) {
    std::snprintf(buf, sizeof buf, "  %s %zu\n", label, pts.size());
    out += buf;
    for (const Pt p : pts) {
      std::snprintf(buf, sizeof buf, "    %.4f %.4f\n", p.x, p.y);
      out += buf;
    }
  };
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const Block& b = blocks[i];
    std::snprintf(buf, sizeof buf, "block %zu kind %d%s%s%s%s\n", i, static_cast<int>(b.kind),
                  b.trim_before ? " trim" : "", b.reversible ? " reversible" : "", b.closed ? " closed" : "",
                  b.thread ? (" thread " + std::to_string(b.thread->value)).c_str() : "");
    out += buf;
    points("points", b.points);
    if (b.route) points("route", *b.route);
    if (b.region) points("region", *b.region);
  }
  return out;
}

TEST(AreaBlocks, GoldenBlocksOfARectangleWithTwoHoles) {
  Params p = Params::for_style(Style::Tatami);
  p.underlay.clear();  // the fill, its order and its travel: nothing else
  p.angle = 30.0;
  p.pull_comp = 0.2;
  const Rings rings{rect(-20, -12, 20, 12), circle({-8, 0}, 5, 24), circle({9, 2}, 4, 20)};
  test_support::expect_golden(describe(area_blocks(rings, Style::Tatami, p, std::nullopt)),
                              std::filesystem::path(TAVELO_TEST_DATA_DIR) / "stitch/area_two_holes.txt");
}

}  // namespace
}  // namespace tavelo::stitch
