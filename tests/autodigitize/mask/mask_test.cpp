#include "autodigitize/mask/mask.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace tavelo::autodigitize;
using tavelo::raster::Mask;

namespace {

Mask from_rows(const std::vector<std::string>& rows) {
  Mask m(rows.empty() ? 0 : rows[0].size(), rows.size());
  for (std::size_t y = 0; y < rows.size(); ++y)
    for (std::size_t x = 0; x < rows[y].size(); ++x) m.set(x, y, rows[y][x] == '#');
  return m;
}

void fill_rect(Mask& m, std::size_t x0, std::size_t y0, std::size_t x1, std::size_t y1) {
  for (std::size_t y = y0; y < y1; ++y)
    for (std::size_t x = x0; x < x1; ++x) m.set(x, y, true);
}

std::vector<std::uint32_t> cells(const Mask& m) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < m.size(); ++i)
    if (m[i]) out.push_back(static_cast<std::uint32_t>(i));
  return out;
}

// Shortest 8-neighbour paths through allowed cells with the same step costs, by a heap.
Mask reach_by_dijkstra(const Mask& seed, const Mask& allowed, float radius) {
  const std::size_t w = seed.width, h = seed.height;
  std::vector<float> dist(seed.size(), 1e30f);
  using Item = std::pair<float, std::size_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> heap;
  for (std::size_t i = 0; i < seed.size(); ++i)
    if (seed[i]) {
      dist[i] = 0.0f;
      heap.push({0.0f, i});
    }
  const int dxs[8] = {1, -1, 0, 0, 1, 1, -1, -1}, dys[8] = {0, 0, 1, -1, 1, -1, 1, -1};
  while (!heap.empty()) {
    auto [d, i] = heap.top();
    heap.pop();
    if (d > dist[i]) continue;
    for (int k = 0; k < 8; ++k) {
      const long nx = static_cast<long>(i % w) + dxs[k], ny = static_cast<long>(i / w) + dys[k];
      if (nx < 0 || ny < 0 || nx >= static_cast<long>(w) || ny >= static_cast<long>(h)) continue;
      const std::size_t j = static_cast<std::size_t>(ny) * w + static_cast<std::size_t>(nx);
      const float t = d + (k < 4 ? 1.0f : 1.414f);
      if (allowed[j] && t <= radius + 0.01f && t < dist[j]) {
        dist[j] = t;
        heap.push({t, j});
      }
    }
  }
  Mask out = seed;
  for (std::size_t i = 0; i < out.size(); ++i)
    if (dist[i] < 1e29f) out.set(i, true);
  return out;
}

TEST(Pieces, OnePerFourConnectedPieceInScanOrder) {
  const Mask m = from_rows({
      "..##..#",
      "..#...#",
      "...#...",
      "#......",
  });
  const std::vector<Mask> got = mask::pieces(m);
  ASSERT_EQ(got.size(), 4u);  // the corner contact at (2,1)-(3,2) keeps them apart
  EXPECT_EQ(got[0], from_rows({"..##...", "..#....", ".......", "......."}));
  EXPECT_EQ(got[1], from_rows({"......#", "......#", ".......", "......."}));
  EXPECT_EQ(got[2], from_rows({".......", ".......", "...#...", "......."}));
  EXPECT_EQ(got[3], from_rows({".......", ".......", ".......", "#......"}));
  EXPECT_TRUE(mask::pieces(Mask(3, 3)).empty());
}

TEST(GrowInto, StepCostsDecideWhatARadiusReaches) {
  struct Case {
    float radius;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {0.5f, {".....", ".....", "..#..", ".....", "....."}},
      {1.0f, {".....", "..#..", ".###.", "..#..", "....."}},  // 1.0 <= 1.01, diagonals 1.414 not
      {1.42f, {".....", ".###.", ".###.", ".###.", "....."}},
      {2.0f, {"..#..", ".###.", "#####", ".###.", "..#.."}},  // 2.414 (knight's move) is too far
      {2.42f, {".###.", "#####", "#####", "#####", ".###."}},
  };
  Mask seed(5, 5);
  seed.set(2, 2, true);
  const Mask all = from_rows({"#####", "#####", "#####", "#####", "#####"});
  for (const Case& c : cases) EXPECT_EQ(mask::grow_into(seed, all, c.radius), from_rows(c.want)) << c.radius;
}

TEST(GrowInto, NeverCrossesCellsThatAreNotAllowed) {
  const Mask allowed = from_rows({
      "##.####",
      "##.####",
      "#######",
  });
  Mask seed(7, 3);
  seed.set(0, 0, true);
  // Only round the foot of the wall: (3, 0) lies 1.414 + 1.414 + 1.414 + 1 away.
  EXPECT_EQ(mask::grow_into(seed, allowed, 3.0f), from_rows({"##.....", "##.....", "###...."}));
  EXPECT_EQ(mask::grow_into(seed, allowed, 4.83f), from_rows({"##.....", "##.#...", "#####.."}));
  EXPECT_EQ(mask::grow_into(seed, allowed, 5.25f), from_rows({"##.#...", "##.##..", "#####.."}));
  // Seed cells stay even where they are not allowed.
  Mask none(7, 3);
  EXPECT_EQ(mask::grow_into(seed, none, 5.0f), seed);
}

TEST(GrowInto, ReachesExactlyTheCellsOfShortestPathsWithinTheRadius) {
  std::mt19937 rng(7);
  std::bernoulli_distribution open(0.7), seeded(0.01);
  for (int round = 0; round < 20; ++round) {
    Mask allowed(37, 23), seed(37, 23);
    for (std::size_t i = 0; i < allowed.size(); ++i) {
      allowed.set(i, open(rng));
      seed.set(i, seeded(rng));
    }
    const float radius = 1.0f + static_cast<float>(round) * 0.7f;
    EXPECT_EQ(mask::grow_into(seed, allowed, radius), reach_by_dijkstra(seed, allowed, radius)) << round;
  }
}

// At 10 px/mm: a body block on the left and an arm reaching right from it.
struct ArmCase {
  std::string name;
  Mask arm;
  float radius;
  bool want;
};

TEST(ArmIsReal, JudgesProtrusions) {
  const std::size_t w = 200, h = 100;
  Mask body(w, h);
  fill_rect(body, 0, 0, 60, 100);
  std::vector<ArmCase> cases;
  {
    Mask leg(w, h);  // 3 mm thick, 10 mm long
    fill_rect(leg, 60, 35, 160, 65);
    cases.push_back({"thick leg", leg, 35.0f, true});
    cases.push_back({"leg too small for the opening radius", leg, 71.0f, false});  // 0.6 * 71^2 > 3000
  }
  {
    Mask stub(w, h);  // 1.5 mm by 0.5 mm: shorter than 2 mm along its diagonal
    fill_rect(stub, 60, 40, 75, 45);
    cases.push_back({"shorter than 2 mm", stub, 3.0f, false});
  }
  {
    Mask block(w, h);  // 2.5 mm out, 3 mm across: shorter than three times its thickness
    fill_rect(block, 60, 35, 85, 65);
    cases.push_back({"stubby block", block, 3.0f, false});
  }
  {
    Mask spike(w, h);  // 3 mm at the root narrowing to a point 10 mm out
    for (std::size_t x = 60; x < 160; ++x) {
      const std::size_t half = (160 - x) * 15 / 100;
      for (std::size_t y = 50 - half; y <= 50 + half; ++y) spike.set(x, y, true);
    }
    cases.push_back({"tapering spike", spike, 20.0f, false});
  }
  {
    Mask loop(w, h);  // a large bridge touching the body at two places
    fill_rect(loop, 60, 5, 190, 25);
    fill_rect(loop, 60, 75, 190, 95);
    fill_rect(loop, 170, 25, 190, 75);
    cases.push_back({"two places of contact", loop, 10.0f, false});
  }
  cases.push_back({"no pixels", Mask(w, h), 0.0f, false});
  for (const ArmCase& c : cases) {
    const std::vector<std::uint32_t> px = cells(c.arm);
    EXPECT_EQ(mask::arm_is_real(px, w, c.radius, 10.0, body), c.want) << c.name;
  }
}

TEST(ArmIsReal, CellsBeyondTheGridCountAsOutsideTheArm) {
  // The arm's root hugs the top edge 8 rows deep, its far part runs 8 rows deep in the
  // open. Measured with the edge as outside, both are 4 thick and the arm is real; were
  // the edge counted as arm, the root would be 8 thick and the far part too thin.
  const std::size_t w = 140, h = 80;
  Mask body(w, h);
  fill_rect(body, 0, 0, 40, 80);
  Mask arm(w, h);
  fill_rect(arm, 40, 0, 80, 8);
  fill_rect(arm, 72, 8, 80, 40);
  fill_rect(arm, 80, 32, 140, 40);
  EXPECT_TRUE(mask::arm_is_real(cells(arm), w, 4.0f, 10.0, body));
}

// The arm test written out plainly from its description, every distance from transforms
// of the whole grid: the oracle for the measured windows.
bool plain_arm_is_real(const std::vector<std::uint32_t>& arm, std::size_t width, float radius, double px_per_mm,
                       const Mask& body) {
  const std::size_t n = arm.size();
  if (0.6f * radius * radius > static_cast<float>(n) || n == 0) return false;
  std::vector<std::pair<std::int64_t, std::int64_t>> contacts;
  for (std::uint32_t p : arm) {
    const auto x = static_cast<std::int64_t>(p % width), y = static_cast<std::int64_t>(p / width);
    if (body.get(x - 1, y) || body.get(x + 1, y) || body.get(x, y - 1) || body.get(x, y + 1)) contacts.emplace_back(x, y);
  }
  if (contacts.empty()) return false;
  // One place of contact: the contacts are one 8-connected cluster.
  std::vector<bool> seen(contacts.size(), false);
  std::vector<std::size_t> todo{0};
  seen[0] = true;
  while (!todo.empty()) {
    const auto [x, y] = contacts[todo.back()];
    todo.pop_back();
    for (std::size_t j = 0; j < contacts.size(); ++j)
      if (!seen[j] && std::abs(contacts[j].first - x) <= 1 && std::abs(contacts[j].second - y) <= 1) {
        seen[j] = true;
        todo.push_back(j);
      }
  }
  if (std::find(seen.begin(), seen.end(), false) != seen.end()) return false;
  std::size_t x0 = SIZE_MAX, y0 = SIZE_MAX, x1 = 0, y1 = 0;
  for (std::uint32_t p : arm) {
    x0 = std::min<std::size_t>(x0, p % width);
    x1 = std::max<std::size_t>(x1, p % width);
    y0 = std::min<std::size_t>(y0, p / width);
    y1 = std::max<std::size_t>(y1, p / width);
  }
  const double f = std::hypot(static_cast<double>(x1 - x0 + 1), static_cast<double>(y1 - y0 + 1));
  if (f / px_per_mm < 2.0 || 3.0 * static_cast<double>(n) / std::max(f, 1.0) > f) return false;
  Mask own(width, body.height);
  for (std::uint32_t p : arm)
    if (p < own.size()) own.set(p, true);
  const tavelo::raster::DistGrid reach = tavelo::raster::distance_to(body);
  const tavelo::raster::DistGrid thick = tavelo::raster::edt(own, true);
  float u = 0.0f;
  for (std::uint32_t p : arm)
    if (p < reach.size()) u = std::max(u, reach[p]);
  const float tol = 0.05f * u + 1.0f;
  float outer = 0.0f, inner = 0.0f;
  for (std::uint32_t p : arm) {
    if (p >= reach.size()) continue;
    if (std::fabs(reach[p] - 0.75f * u) <= tol) outer = std::max(outer, thick[p]);
    if (std::fabs(reach[p] - 0.25f * u) <= tol) inner = std::max(inner, thick[p]);
  }
  return outer >= 0.6f * inner;
}

TEST(ArmIsReal, AgreesWithWholeGridDistancesOnRandomArms) {
  // Bodies of one to three boxes, some far off, with arms drawn as strokes of a changing
  // thickness from a body's side, some running off the grid's edge: both answers occur,
  // arms near the edge and near a second body included.
  std::mt19937 rng(20261220);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int real = 0, not_real = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const auto w = static_cast<std::size_t>(pick(60, 260)), h = static_cast<std::size_t>(pick(60, 260));
    Mask body(w, h), arm(w, h);
    const std::size_t bx0 = static_cast<std::size_t>(pick(0, static_cast<int>(w) / 3));
    const std::size_t by0 = static_cast<std::size_t>(pick(0, static_cast<int>(h) / 3));
    const std::size_t bx1 = bx0 + static_cast<std::size_t>(pick(10, static_cast<int>(w) / 3));
    const std::size_t by1 = by0 + static_cast<std::size_t>(pick(10, static_cast<int>(h) / 2));
    fill_rect(body, bx0, by0, bx1, by1);
    for (int extra = pick(0, 2); extra > 0; --extra) {
      const std::size_t ex = static_cast<std::size_t>(pick(0, static_cast<int>(w) - 8));
      const std::size_t ey = static_cast<std::size_t>(pick(0, static_cast<int>(h) - 8));
      fill_rect(body, ex, ey, std::min(w, ex + static_cast<std::size_t>(pick(2, 40))),
                std::min(h, ey + static_cast<std::size_t>(pick(2, 40))));
    }
    // A stroke from the body's right side, bending and changing thickness as it goes.
    double x = static_cast<double>(bx1), y = static_cast<double>(pick(static_cast<int>(by0), static_cast<int>(by1) - 1));
    double heading = std::uniform_real_distribution<double>(-0.8, 0.8)(rng);
    double half = std::uniform_real_distribution<double>(0.8, 9.0)(rng);
    const double taper = std::uniform_real_distribution<double>(-0.06, 0.06)(rng);
    const int steps = pick(10, 220);
    for (int s = 0; s < steps; ++s) {
      for (int dy = -12; dy <= 12; ++dy)
        for (int dx = -12; dx <= 12; ++dx) {
          const double cx = std::floor(x) + dx, cy = std::floor(y) + dy;
          if (cx < 0 || cy < 0 || cx >= static_cast<double>(w) || cy >= static_cast<double>(h)) continue;
          if (std::hypot(cx + 0.5 - x, cy + 0.5 - y) > half) continue;
          const auto ux = static_cast<std::size_t>(cx), uy = static_cast<std::size_t>(cy);
          if (!body.at(ux, uy)) arm.set(ux, uy, true);
        }
      x += std::cos(heading);
      y += std::sin(heading);
      heading += std::uniform_real_distribution<double>(-0.08, 0.08)(rng);
      half = std::clamp(half + taper, 0.6, 10.0);
    }
    const std::vector<std::uint32_t> px = cells(arm);
    const float radius = static_cast<float>(pick(1, 8));
    const double ppm = static_cast<double>(pick(4, 12));
    const bool want = plain_arm_is_real(px, w, radius, ppm, body);
    ASSERT_EQ(mask::arm_is_real(px, w, radius, ppm, body), want) << "trial " << trial;
    (want ? real : not_real) += 1;
  }
  EXPECT_GT(real, 40);
  EXPECT_GT(not_real, 40);
}

}  // namespace

