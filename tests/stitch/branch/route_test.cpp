#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

#include "polyops/polyops.hpp"
#include "stitch/branch/branch.hpp"
#include "support/shapes.hpp"
#include "zorl/core/numeric.hpp"

namespace tavelo::stitch::branch {
namespace {

using test_support::rings::circle;
using test_support::rings::rect;
double dist_to_rings(Pt p, const Rings& rings) {
  double best = std::numeric_limits<double>::infinity();
  for (const Ring& r : rings) best = std::min(best, geom::dist_to_polyline(p, r, true));
  return best;
}

// Every point of the route, sampled at 8 per mm, lies inside the covering and
// passable areas grown by 0.5 mm (and a cell's half diagonal, the raster's grain).
void expect_inside_allowed(const Route& route, const Rings& allowed) {
  for (std::size_t i = 1; i < route.size(); ++i) {
    const Pt a = route[i - 1], b = route[i];
    const int n = std::max(1, static_cast<int>(std::ceil(8 * Pt::dist(a, b))));
    for (int k = 0; k <= n; ++k) {
      const Pt p = a + (b - a) * (static_cast<double>(k) / n);
      EXPECT_TRUE(geom::point_in_rings(p, allowed) || dist_to_rings(p, allowed) <= 0.5 + 0.18)
          << p.x << "," << p.y;
    }
  }
}

// ---- the raster ----

TEST(Grid, FillSetsTheCellsWhoseCentresLieInside) {
  Grid g;
  g.origin = {0, 0};
  g.cols = 8;
  g.rows = 4;
  g.cells.assign(32, 0);
  // Crossings exactly on the centres 0.375 and 1.125: both cells are set.
  g.fill({rect(0.375, 0.2, 1.125, 0.8)}, Grid::allowed);
  g.fill({rect(0, 0, 0.5, 1)}, Grid::hidden);
  const std::vector<std::uint8_t> want = {
      2, 2, 0, 0, 0, 0, 0, 0,  // the row of centres at 0.125 lies below the first ring
      2, 3, 1, 1, 1, 0, 0, 0,  //
      2, 3, 1, 1, 1, 0, 0, 0,  //
      2, 2, 0, 0, 0, 0, 0, 0,  // the row at 0.875 above it
  };
  EXPECT_EQ(g.cells, want);
}

// The plain fill: every edge of every ring tried on every row.
void plain_fill(Grid& g, const Rings& rings, std::uint8_t bits) {
  std::vector<double> xs;
  for (std::size_t r = 0; r < g.rows; ++r) {
    const double y = g.origin.y + (static_cast<double>(r) + 0.5) * 0.25;
    xs.clear();
    for (const Ring& ring : rings) {
      const std::size_t n = ring.size();
      for (std::size_t j = 1; j <= n; ++j) {
        const Pt a = ring[j - 1], b = ring[j % n];
        if ((y >= a.y) != (y >= b.y)) xs.push_back(a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y));
      }
    }
    std::sort(xs.begin(), xs.end(), zorl::core::TotalLess{});
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
      const auto hi = zorl::core::saturate_cast<std::int64_t>(std::floor(4.0 * (xs[k + 1] - g.origin.x) - 0.5));
      if (hi < 0) continue;
      const auto lo =
          std::max<std::int64_t>(0, zorl::core::saturate_cast<std::int64_t>(std::ceil(4.0 * (xs[k] - g.origin.x) - 0.5)));
      for (std::int64_t c = lo; c <= std::min<std::int64_t>(hi, static_cast<std::int64_t>(g.cols) - 1); ++c)
        g.cells[static_cast<std::size_t>(c) + g.cols * r] |= bits;
    }
  }
}

TEST(Grid, FillMatchesTheRowByRowScanOnRandomRings) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> coord(-3.0, 23.0);
  std::uniform_int_distribution<int> points(0, 9), count(1, 6), odd(0, 19);
  const double inf = std::numeric_limits<double>::infinity();
  const double specials[] = {inf, -inf, std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300};
  for (int trial = 0; trial < 400; ++trial) {
    Rings rings(static_cast<std::size_t>(count(rng)));
    for (Ring& ring : rings) {
      const int n = points(rng);
      for (int k = 0; k < n; ++k) {
        Pt p{coord(rng), coord(rng)};
        // Points on the rows' centre lines and far or broken values, now and then.
        if (odd(rng) == 0) p.y = 0.125 + 0.25 * std::floor(p.y * 4.0);
        if (odd(rng) == 0) p.y = specials[static_cast<std::size_t>(odd(rng)) % 5];
        ring.push_back(p);
      }
    }
    Grid fast;
    fast.origin = {0.3, -1.1};
    fast.cols = 70;
    fast.rows = 1 + static_cast<std::size_t>(trial % 90);
    fast.cells.assign(fast.cols * fast.rows, 0);
    Grid plain = fast;
    fast.fill(rings, Grid::allowed);
    plain_fill(plain, rings, Grid::allowed);
    ASSERT_EQ(fast.cells, plain.cells) << "trial " << trial;
  }
}

// Clearing the cells near the edges leaves just the cells of the inset polygon: any cell
// the two disagree on has its centre at the inset's distance, where the polygon's round
// corners are chords.
TEST(Grid, ClearNearLeavesTheCellsOfTheInset) {
  Ring l_shape{{0, 0}, {6, 0}, {6, 1.1}, {1.3, 1.1}, {1.3, 5}, {0, 5}};  // a reflex corner
  Ring diagonal{{0, 0}, {9, 7.3}, {8.2, 8.1}, {-0.7, 0.9}};             // long slanted edges
  const struct {
    const char* what;
    Rings rings;
    double d;
  } cases[] = {
      {"square", {rect(0.3, 0.2, 7.9, 6.1)}, 0.15},
      {"frame with a hole", {rect(0, 0, 8, 8), rect(1.1, 1.7, 6.4, 7.2)}, 0.3},
      {"L", {l_shape}, 0.3},
      {"slanted bar", {diagonal}, 0.15},
      {"disc", {circle({4, 4}, 3.3, 90)}, 0.3},
      {"too thin to keep an inset", {rect(1, 1, 7, 1.25)}, 0.15},
  };
  for (const auto& c : cases) {
    Grid near;
    near.origin = {-1.05, -0.95};
    near.cols = 48;
    near.rows = 44;
    near.cells.assign(near.cols * near.rows, 0);
    Grid inset = near;
    near.fill(c.rings, Grid::hidden);
    near.clear_near(c.rings, c.d, Grid::hidden);
    inset.fill(polyops::offset(c.rings, -c.d), Grid::hidden);
    std::size_t kept = 0;
    for (std::size_t k = 0; k < near.cells.size(); ++k) {
      kept += near.cells[k] != 0 ? 1U : 0U;
      if (near.cells[k] == inset.cells[k]) continue;
      const Pt centre{near.origin.x + (static_cast<double>(k % near.cols) + 0.5) * 0.25,
                      near.origin.y + (static_cast<double>(k / near.cols) + 0.5) * 0.25};
      EXPECT_NEAR(dist_to_rings(centre, c.rings), c.d, 1e-3) << c.what << " at " << centre.x << "," << centre.y;
    }
    if (std::string_view(c.what).starts_with("too thin")) {
      EXPECT_EQ(kept, 0U);
    } else {
      EXPECT_GT(kept, 10U) << c.what;
    }
  }
}

// ---- the router ----

TEST(BeyondReach, OnlyPointsClearOfTheGrownShapesAreBeyond) {
  const Shape square{rect(0, 0, 10, 10)};
  const Shape framed{rect(20, 0, 30, 10), rect(22, 2, 28, 8)};  // a hole of 6 mm
  const std::vector<Shape> both{square, framed};
  struct Case {
    Pt p;
    bool beyond;
  };
  const Case cases[] = {
      {{5, 5}, false},       // inside
      {{10.4, 5}, false},    // within the 0.5 mm growth
      {{10.505, 5}, false},  // in the margin kept for the growth's grain
      {{10.52, 5}, true},    //
      {{15, 5}, true},       // between the two
      {{25, 5}, true},       // in the middle of the hole
      {{22.4, 5}, false},    // near the hole's edge
      {{-0.3, -0.3}, false}, // off a corner, 0.42 mm
      {{-0.4, -0.4}, true},  // off a corner, 0.57 mm
  };
  for (const Case& c : cases) {
    EXPECT_EQ(beyond_reach(both, c.p), c.beyond) << c.p.x << "," << c.p.y;
  }
  EXPECT_TRUE(beyond_reach({}, Pt{0, 0}));
  const Shape broken{{Pt{std::numeric_limits<double>::quiet_NaN(), 0}, Pt{1, 1}, Pt{2, 0}}};
  EXPECT_FALSE(beyond_reach(std::vector<Shape>{broken}, Pt{50, 50}));
}

TEST(BeyondReach, AnEndBeyondReachHasNoRoute) {
  // Random pairs of points round two squares: whenever either end is beyond reach the
  // router finds nothing, so skipping it changes no answer.
  const Cover cover{{rect(0, 0, 10, 10), rect(10.8, 0, 20, 10)}, {}};
  const std::vector<Shape> shapes{cover.covering};
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> coord(-1.5, 21.5);
  int beyond = 0;
  for (int k = 0; k < 300; ++k) {
    const Pt a{coord(rng), coord(rng)}, b{coord(rng), coord(rng)};
    if (!beyond_reach(shapes, a) && !beyond_reach(shapes, b)) continue;
    ++beyond;
    EXPECT_FALSE(route_cached(a, b, cover).has_value()) << a.x << "," << a.y << " " << b.x << "," << b.y;
  }
  EXPECT_GT(beyond, 20);
}

TEST(RouteCached, UnusableQuestionsGiveNoRoute) {
  const Cover square{{rect(0, 0, 10, 10)}, {}};
  const Cover apart{{rect(0, 0, 10, 10), rect(15, 0, 25, 10)}, {}};
  struct Case {
    const char* name;
    Pt from, to;
    Cover cover;
    bool found;
  };
  const Case cases[] = {
      {"empty cover", {1, 1}, {2, 2}, {}, false},
      {"end outside the grown region", {5, 5}, {10.6, 5}, square, false},
      {"start outside the grown region", {-0.6, 5}, {5, 5}, square, false},
      {"ends on two islands", {2, 2}, {17, 2}, apart, false},
      {"both ends on one island", {2, 2}, {8, 8}, apart, true},
      // Inside the rounded corner of the grown square (0.42 mm from the corner), but in
      // the cell whose centre (-0.375, -0.375) lies 0.53 mm out: no sight test can
      // start there.
      {"end in a cell whose centre lies outside", {-0.3, -0.3}, {5, 5}, square, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = route_cached(c.from, c.to, c.cover);
    ASSERT_EQ(r.has_value(), c.found);
    if (c.found) {
      EXPECT_EQ(*r, (Route{c.from, c.to}));
    }
  }
}

TEST(RouteCached, AHiddenStraightTravelIsTheDirectRoute) {
  const Cover square{{rect(0, 0, 10, 10)}, {}};
  EXPECT_EQ(route_cached({1, 1}, {9, 8}, square), (Route{{1, 1}, {9, 8}}));
  EXPECT_EQ(route_cached({4, 4}, {4, 4}, square), (Route{{4, 4}, {4, 4}}));
}

TEST(RouteCached, TravelAroundAHoleStaysInsideAndPrefersHiddenWays) {
  // A ring with a hole: the straight line from left to right crosses the hole.
  const Rings ring{rect(0, 0, 20, 20), rect(4, 4, 16, 16)};
  const Cover cover{ring, {}};
  const Pt from{2, 10}, to{18, 10};
  const auto r = route_cached(from, to, cover);
  ASSERT_TRUE(r.has_value());
  ASSERT_GE(r->size(), 3u);
  EXPECT_EQ(r->front(), from);
  EXPECT_EQ(r->back(), to);
  expect_inside_allowed(*r, ring);
  // The detour runs under the ring, never over the hole.
  EXPECT_LT(shown_length(*r, ring), 0.5);
}

TEST(RouteCached, NearbyCoversJoinOverTheGapAtFourTimesTheCost) {
  // 0.6 mm apart: one island once grown by 0.5 mm; the route crosses the gap.
  const Rings two{rect(0, 0, 10, 10), rect(10.6, 0, 20, 10)};
  const auto r = route_cached({5, 5}, {15, 5}, {two, {}});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->front(), (Pt{5, 5}));
  EXPECT_EQ(r->back(), (Pt{15, 5}));
  expect_inside_allowed(*r, two);
  const double shown = shown_length(*r, two);
  EXPECT_GT(shown, 0.5);
  EXPECT_LT(shown, 2.0);
  // 5 mm apart: two islands, no route.
  EXPECT_FALSE(route_cached({5, 5}, {20, 5}, {{rect(0, 0, 10, 10), rect(15, 0, 25, 10)}, {}}).has_value());
}

// A start on a passable bridge, 1.95 or 2.05 mm from the covering square's inset
// contour (x = 0.3): only the nearer one gets the snap point (0.3, 5) as a node, and
// the cheapest way then turns there to run hidden for the rest.
TEST(RouteCached, AnEndSnapsToTheCoverOnlyWithinTwoMillimetres) {
  const Cover cover{{rect(0, 0, 10, 10)}, {rect(-5, 4, 0, 6)}};
  const auto via_snap = [](const Route& r) {
    return std::any_of(r.begin() + 1, r.end() - 1, [](Pt p) { return Pt::dist(p, {0.3, 5}) < 0.02; });
  };
  const auto near = route_cached({-1.65, 5}, {5, 5}, cover);
  ASSERT_TRUE(near.has_value());
  EXPECT_EQ(near->size(), 3u);
  EXPECT_TRUE(via_snap(*near));
  const auto far = route_cached({-1.75, 5}, {5, 5}, cover);
  ASSERT_TRUE(far.has_value());
  EXPECT_FALSE(via_snap(*far));
}

TEST(RouteCached, PassableAreasCarryTravelThatShows) {
  // Two covers joined only through a passable bridge.
  const Rings covering{rect(0, 0, 10, 10), rect(20, 0, 30, 10)};
  const Rings bridge{rect(9, 4, 21, 6)};
  const auto r = route_cached({5, 5}, {25, 5}, {covering, bridge});
  ASSERT_TRUE(r.has_value());
  expect_inside_allowed(*r, polyops::boolean(covering, bridge, polyops::BoolOp::Union));
  EXPECT_GT(shown_length(*r, covering), 9.0);
  EXPECT_FALSE(route_cached({5, 5}, {25, 5}, {covering, {}}).has_value());
}

TEST(RouteCached, ACachedAnswerCountsTheSamplesItTook) {
  const Rings ring{rect(0, 0, 20, 20), rect(4, 4, 16, 16)};
  std::uint64_t first = 0, again = 0;
  const auto a = route_cached({2, 10}, {18, 10}, {ring, {}}, first);
  const auto b = route_cached({2, 10}, {18, 10}, {ring, {}}, again);
  EXPECT_EQ(a, b);
  EXPECT_GT(first, 0u);
  EXPECT_EQ(first, again);
}

TEST(RouteCached, TheSameQuestionGetsTheSameAnswerOnAnyThread) {
  std::mt19937_64 rng(17);
  std::uniform_real_distribution<double> u(0, 1);
  struct Question {
    Pt from, to;
    Cover cover;
  };
  std::vector<Question> questions;
  for (int i = 0; i < 25; ++i) {
    Rings rings{circle({0, 0}, 12 + 6 * u(rng), 40)};
    for (int h = 0; h < 3; ++h) rings.push_back(circle({u(rng) * 12 - 6, u(rng) * 12 - 6}, 1 + 2 * u(rng), 16));
    questions.push_back({{u(rng) * 16 - 8, u(rng) * 16 - 8}, {u(rng) * 16 - 8, u(rng) * 16 - 8}, {rings, {}}});
  }
  std::vector<std::optional<Route>> here;
  for (const Question& q : questions) here.push_back(route_cached(q.from, q.to, q.cover));
  const std::size_t size = route_cache_size();
  // Asked again on this thread: answered from the cache, identically.
  for (std::size_t i = 0; i < questions.size(); ++i)
    EXPECT_EQ(route_cached(questions[i].from, questions[i].to, questions[i].cover), here[i]);
  EXPECT_EQ(route_cache_size(), size);
  // Asked on a fresh thread: the same answers, whether shared or found again.
  std::vector<std::optional<Route>> there;
  std::thread([&] {
    for (const Question& q : questions) there.push_back(route_cached(q.from, q.to, q.cover));
  }).join();
  EXPECT_EQ(there, here);
  std::size_t found = 0;
  for (std::size_t i = 0; i < questions.size(); ++i) {
    if (!here[i]) continue;
    ++found;
    EXPECT_EQ(here[i]->front(), questions[i].from);
    EXPECT_EQ(here[i]->back(), questions[i].to);
    expect_inside_allowed(*here[i], questions[i].cover.covering);
  }
  EXPECT_GT(found, 5u);
}

TEST(RouteCached, TheCacheIsEmptiedWhenItPassesItsLimit) {
  std::thread([] {
    EXPECT_EQ(route_cache_size(), 0u);
    for (int i = 0; i < 4097; ++i) route_cached({static_cast<double>(i), 0}, {0, 0}, {});
    EXPECT_EQ(route_cache_size(), 4097u);
    // The 4098th question finds 4097 answers: the cache starts again with it alone.
    route_cached({-1, 0}, {0, 0}, {});
    EXPECT_EQ(route_cache_size(), 1u);
    // Emptied, it still finds what it holds and takes what it does not.
    route_cached({-1, 0}, {0, 0}, {});
    EXPECT_EQ(route_cache_size(), 1u);
    route_cached({5, 0}, {0, 0}, {});
    EXPECT_EQ(route_cache_size(), 2u);
  }).join();
}

TEST(RouteCached, ManyContourVerticesAreThinnedButTheRouteHolds) {
  // A cog with 400 sharp teeth around a hole: far more than 160 vertices survive
  // simplification at 2 mm.
  Ring cog;
  for (int i = 0; i < 800; ++i) {
    const double a = 2 * std::numbers::pi * i / 800;
    const double r = i % 2 == 0 ? 60.0 : 57.0;
    cog.push_back({r * std::cos(a), r * std::sin(a)});
  }
  const Rings rings{cog, circle({0, 0}, 40, 64)};
  const auto r = route_cached({-50, 0}, {50, 0}, {rings, {}});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->front(), (Pt{-50, 0}));
  EXPECT_EQ(r->back(), (Pt{50, 0}));
  expect_inside_allowed(*r, rings);
}

TEST(ShowsMoreThan, GapsWiderThanTheLimitShow) {
  const Shape left{rect(0, 0, 10, 10)};
  const Shape ring{rect(12, -5, 30, 15), rect(14, -3, 28, 13)};  // a frame round bare fabric
  const Shape island{rect(16, 0, 26, 10)};                        // inside the frame, 2 mm clear
  // A saw whose teeth reach x = 10.5, all but one that reaches 10.6: only its tip decides
  // how near a shape to the right comes, among many edges nearly as near, and in a chain
  // of gaps that tenth of a millimetre tells.
  Ring saw{{0, 0}, {10, 0}};
  for (int k = 0; k < 20; ++k) {
    saw.push_back({k == 13 ? 10.6 : 10.5, 0.5 * k + 0.25});
    saw.push_back({10, 0.5 * k + 0.5});
  }
  saw.push_back({0, 10});
  struct Case {
    const char* what;
    std::vector<Shape> shapes;
    Pt from, to;
    bool shows;
  };
  const Case cases[] = {
      {"across a 2 mm gap", {left, ring}, {5, 5}, {13, 5}, true},
      {"across a 1 mm gap", {left, Shape{rect(11, 0, 20, 10)}}, {5, 5}, {15, 5}, false},
      {"across a gap of the limit and a sample", {left, Shape{rect(11.25, 0, 20, 10)}}, {5, 5}, {15, 5}, false},
      {"overlapping shapes", {left, Shape{rect(9, 0, 20, 10)}}, {5, 5}, {15, 5}, false},
      {"a chain of narrow gaps", {left, Shape{rect(10.8, 0, 20, 10)}, Shape{rect(20.8, 0, 30, 10)}}, {5, 5}, {25, 5}, true},
      {"past a saw's long tooth and a narrow gap",
       {Shape{saw}, Shape{rect(11.5, 0, 14, 10)}, Shape{rect(14.55, 0, 20, 10)}}, {5, 5}, {17, 5}, false},
      {"past a saw's long tooth and a gap a little too wide",
       {Shape{saw}, Shape{rect(11.5, 0, 14, 10)}, Shape{rect(14.65, 0, 20, 10)}}, {5, 5}, {17, 5}, true},
      {"within one shape", {left}, {1, 1}, {9, 9}, false},
      {"an end 2 mm off", {left}, {12, 5}, {5, 5}, true},
      // Each end must also reach the hidden inside, 0.15 mm in from the edge.
      {"ends 0.6 mm off either side of a shape", {left}, {-0.6, 5}, {10.6, 5}, true},
      {"ends 0.3 mm off either side of a shape", {left}, {-0.3, 5}, {10.3, 5}, false},
      {"ends close together on bare fabric", {left}, {12, 5}, {12.5, 5}, false},
      {"out of a frame's hole onto an island", {ring, island}, {13, 5}, {20, 5}, true},
      {"a shape inside another's hole, touching nothing", {ring, island, Shape{rect(15, -1, 27, 11)}}, {13, 5}, {20, 5}, false},
      {"no shapes", {}, {0, 0}, {50, 0}, false},
      {"a broken shape", {Shape{{Pt{std::numeric_limits<double>::quiet_NaN(), 0}, Pt{1, 1}, Pt{2, 0}}}}, {0, 0}, {50, 0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(shows_more_than(c.shapes, c.from, c.to, 1.0), c.shows) << c.what;
}

// Whatever was measured of two shapes under one limit, another limit measures afresh,
// with the shapes in either order. The L wraps round the square 1.5 mm off, so their
// boxes overlap under either limit.
TEST(ShowsMoreThan, EachLimitMeasuresTheSameShapesAfresh) {
  const Ring ell{{11.5, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 11.5}, {11.5, 11.5}};
  const std::vector<Shape> shapes{Shape{rect(0, 0, 10, 10)}, Shape{ell}};
  const std::vector<Shape> swapped{shapes[1], shapes[0]};
  for (const auto* list : {&shapes, &swapped}) {
    EXPECT_TRUE(shows_more_than(*list, {5, 5}, {15, 5}, 1.0));
    EXPECT_FALSE(shows_more_than(*list, {5, 5}, {15, 5}, 2.0));
    EXPECT_TRUE(shows_more_than(*list, {5, 5}, {15, 5}, 1.0));
  }
}

// Leaning strips side by side from x = 0, as line art's hatching lies: each `height`
// tall, `thinnest` to `thinnest + spread` wide, leaning up to `lean` / 2 either way, the
// gaps between them from `gap_from` (below 0: overlapping) to `gap_to` mm.
struct StripLook {
  double height, thinnest, spread, lean, gap_from, gap_to;
};
struct Strips {
  std::vector<Shape> shapes;
  double end = 0.0;  // where the gap after the last strip ends
};
Strips strips(std::mt19937& rng, int count, const StripLook& look) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Strips out;
  double& x = out.end;
  for (int k = 0; k < count; ++k) {
    const double w = look.thinnest + look.spread * unit(rng);
    const double tilt = look.lean * (unit(rng) - 0.5);
    const double h = look.height;
    out.shapes.push_back(Shape{{Pt{x, 0}, Pt{x + w, 0}, Pt{x + w + tilt, h}, Pt{x + tilt, h}}});
    x += w + look.gap_from + (look.gap_to - look.gap_from) * unit(rng);
  }
  return out;
}

TEST(ShowsMoreThan, NeverRefusesARouteThatShowsLittle) {
  // Random strips with gaps round the limit, as line art's hatching lies: wherever the
  // gaps say a way must show more than the limit, the router's way over their union,
  // measured as the travel across earlier objects measures it, does too (or there is none).
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int refused = 0;
  int kept_short = 0;
  for (int trial = 0; trial < 60; ++trial) {
    const Strips made = strips(rng, 2 + trial % 5, {20.0, 0.8, 2.0, 3.0, -0.1, 1.5});
    const std::vector<Shape>& shapes = made.shapes;
    const double x = made.end;
    for (int q = 0; q < 6; ++q) {
      const Pt a{x * unit(rng) - 1.0, 20 * unit(rng)}, b{x * unit(rng) - 1.0, 20 * unit(rng)};
      const bool shows = shows_more_than(shapes, a, b, 1.0);
      const Rings region = union_all(shapes);
      const auto route = route_cached(a, b, Cover{region, {}});
      const bool short_way = route && shown_length(*route, region) <= 1.0;
      if (shows) {
        ++refused;
        EXPECT_FALSE(short_way) << "trial " << trial << ": " << a.x << "," << a.y << " " << b.x << "," << b.y;
      } else if (short_way) {
        ++kept_short;
      }
    }
  }
  EXPECT_GT(refused, 40);
  EXPECT_GT(kept_short, 40);
}

TEST(HiddenRouteAcross, TakesTheWayAcrossOnlyWhenItShowsLittle) {
  // The way across the union is taken where it shows at most the limit and refused
  // otherwise, whether the gaps refuse it first or the way found shows too much.
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int taken = 0;
  int refused_by_gaps = 0;
  int refused_as_found = 0;
  for (int trial = 0; trial < 40; ++trial) {
    const Strips made = strips(rng, 2 + trial % 5, {20.0, 0.8, 2.0, 3.0, -0.1, 1.5});
    const std::vector<Shape>& shapes = made.shapes;
    const Rings region = union_all(shapes);
    for (int q = 0; q < 6; ++q) {
      const Pt a{made.end * unit(rng) - 1.0, 20 * unit(rng)}, b{made.end * unit(rng) - 1.0, 20 * unit(rng)};
      const auto hidden = hidden_route_across(a, b, shapes, 1.0);
      const auto across = route_across(a, b, shapes);
      const bool little = across && shown_length(*across, region) <= 1.0;
      ASSERT_EQ(hidden.has_value(), little) << "trial " << trial << " question " << q;
      if (hidden) {
        EXPECT_EQ(*hidden, *across);
        ++taken;
      } else if (shows_more_than(shapes, a, b, 1.0)) {
        ++refused_by_gaps;
      } else if (across) {
        ++refused_as_found;
      }
      // Asked again, the same answer from what was kept.
      EXPECT_EQ(hidden_route_across(a, b, shapes, 1.0), hidden);
    }
  }
  EXPECT_GT(taken, 20);
  EXPECT_GT(refused_by_gaps, 20);
  EXPECT_GT(refused_as_found, 0);
}

TEST(RouteAcross, AnswersAsTheRouterOverTheUnion) {
  // Strips, frames with holes and islands apart from each other: growing each shape on
  // its own instead of the union leaves every answer as it was, islands included.
  // (Comparing whole routes is the point: a different island, raster or set of turning
  // points gives a different way.)
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int routes = 0;
  int none = 0;
  for (int trial = 0; trial < 60; ++trial) {
    Strips made = strips(rng, 2 + trial % 4, {15.0, 0.6, 3.0, 4.0, -0.4, 1.6});
    std::vector<Shape>& shapes = made.shapes;
    const double x = made.end;
    if (trial % 3 == 0) shapes.push_back(Shape{rect(-4, -4, x + 4, 19), rect(-3, -3, x + 3, 18)});
    if (trial % 5 == 1) shapes.push_back(Shape{circle({x + 8, 7}, 3.0, 24)});
    const Rings covering = union_all(shapes);
    for (int q = 0; q < 8; ++q) {
      const Pt a{(x + 12) * unit(rng) - 2.0, 17 * unit(rng) - 1.0};
      const Pt b{(x + 12) * unit(rng) - 2.0, 17 * unit(rng) - 1.0};
      const auto expected = route_cached(a, b, Cover{covering, {}});
      const auto found = route_across(a, b, shapes);
      ASSERT_EQ(found.has_value(), expected.has_value()) << "trial " << trial << " question " << q;
      if (expected) {
        // The insets are made from the union as it came rather than resolved again,
        // which can move a turning point by a rounding error, nothing more.
        ASSERT_EQ(found->size(), expected->size()) << "trial " << trial << " question " << q;
        for (std::size_t i = 0; i < found->size(); ++i)
          EXPECT_LT(Pt::dist((*found)[i], (*expected)[i]), 1e-6) << "trial " << trial << " question " << q;
        ++routes;
      } else {
        ++none;
      }
    }
  }
  EXPECT_GT(routes, 40);
  EXPECT_GT(none, 40);
}

TEST(RouteAcross, EveryOrderOfTheSameShapesIsAskedOnce) {
  // Sewing orders gather the same earlier shapes in orders of their own: the union, and
  // the answers across it, are those of the shapes, whatever their order.
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int routes = 0;
  for (int trial = 0; trial < 12; ++trial) {
    const Strips made = strips(rng, 3 + trial % 4, {15.0, 0.6, 3.0, 4.0, -0.4, 1.6});
    std::vector<Shape> shuffled = made.shapes;
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    std::vector<Shape> reversed(made.shapes.rbegin(), made.shapes.rend());
    const Rings covering = union_all(made.shapes);
    EXPECT_EQ(union_all(shuffled), covering) << "trial " << trial;
    EXPECT_EQ(union_all(reversed), covering) << "trial " << trial;
    for (int q = 0; q < 4; ++q) {
      const Pt a{made.end * unit(rng), 15 * unit(rng)}, b{made.end * unit(rng), 15 * unit(rng)};
      const auto first = route_across(a, b, made.shapes);
      const auto hidden = hidden_route_across(a, b, made.shapes, 1.0);
      const std::size_t kept = route_cache_size();
      EXPECT_EQ(route_across(a, b, shuffled), first) << "trial " << trial << " question " << q;
      EXPECT_EQ(route_across(a, b, reversed), first) << "trial " << trial << " question " << q;
      EXPECT_EQ(hidden_route_across(a, b, reversed, 1.0), hidden) << "trial " << trial << " question " << q;
      EXPECT_EQ(route_cache_size(), kept) << "trial " << trial << " question " << q;
      routes += first ? 1 : 0;
    }
  }
  EXPECT_GT(routes, 10);
}

// ---- travel between fill sections ----

std::size_t cell_of(const SectionRoutes& s, Pt p) {
  const auto c = static_cast<std::size_t>(std::floor((p.x - s.origin.x) * 4));
  const auto r = static_cast<std::size_t>(std::floor((p.y - s.origin.y) * 4));
  return c + s.cols * r;
}

TEST(SectionRoutes, OneSectionOwnsItsRingGrownByATenth) {
  // Cell centres lie at -0.4 + (c + 0.5)/4: -0.275, -0.025, ... 10.225.
  const SectionRoutes s = SectionRoutes::make({rect(0, 0, 10.1, 10)});
  EXPECT_EQ(s.owner.size(), s.cols * s.rows);
  EXPECT_EQ(s.owner[cell_of(s, {5, 5})], 0);
  EXPECT_EQ(s.owner[cell_of(s, {-0.025, 5})], 0);     // within the 0.1 mm growth
  EXPECT_EQ(s.owner[cell_of(s, {10.225, 5})], -1);    // beyond it, inside the allowed 0.15
  EXPECT_TRUE(s.inside[cell_of(s, {10.225, 5})]);
  EXPECT_FALSE(s.inside[cell_of(s, {-0.275, 5})]);
  EXPECT_EQ(s.route(0, {1, 1}, {9, 9}), (Route{{1, 1}, {9, 9}}));
  // An end whose cell lies outside the allowed region cannot be travelled from.
  EXPECT_FALSE(s.route(0, {-0.3, 5}, {5, 5}).has_value());
  // Every travel counts its samples; a record that has spent its budget answers no
  // route.
  EXPECT_GT(s.samples, 0u);
  s.samples = SectionRoutes::total_sample_limit + 1;
  EXPECT_FALSE(s.route(0, {1, 1}, {9, 9}).has_value());
}

TEST(SectionRoutes, TheLastSectionCoveringACellOwnsIt) {
  const Rings sections{rect(0, 0, 4, 4), rect(2, 0, 6, 4), rect(10, 0, 12, 4), rect(3, 0, 8, 4)};
  const SectionRoutes s = SectionRoutes::make(sections);
  EXPECT_EQ(s.owner[cell_of(s, {3.6, 2.1})], 3);
  EXPECT_EQ(s.owner[cell_of(s, {1.1, 2.1})], 0);
  EXPECT_EQ(s.owner[cell_of(s, {2.6, 2.1})], 1);
  // Before section 2 the cells owned by 3 are still to be sewn: hidden travel.
  EXPECT_EQ(s.route(2, {3.6, 0.6}, {3.6, 3.4}), (Route{{3.6, 0.6}, {3.6, 3.4}}));
  // Before section 4 they are sewn: 2.8 mm over sewn fill is more than may show.
  EXPECT_FALSE(s.route(4, {3.6, 0.6}, {3.6, 3.4}).has_value());
  // A short hop over sewn fill is accepted.
  EXPECT_EQ(s.route(4, {3.6, 1.0}, {3.6, 1.8}), (Route{{3.6, 1.0}, {3.6, 1.8}}));
}

// The orders of one fill share all but the ownership: a record made for another order
// of the same sections, or for other sections, is the one `make` gives. The sections
// overlap and ring a hole, so that their union has crossings and a hole of its own.
// The union of another order agrees to the last bits of its points only, so the origin
// and the turning points are compared to a nanometre; the rasters must be the same.
TEST(SectionRoutes, OrdersOfTheSameSectionsShareTheRestOfTheRecord) {
  Rings sections;
  for (int i = 0; i < 8; ++i) {
    const double a = i * std::numbers::pi / 4;
    const Pt c{20 * std::cos(a), 20 * std::sin(a)};
    sections.push_back(circle(c, 9.5, 40));
  }
  sections.push_back(rect(-3, -30, 3, 30));
  const auto expect_same = [](const SectionRoutes& a, const SectionRoutes& b) {
    EXPECT_LT(Pt::dist(a.origin, b.origin), 1e-6);
    EXPECT_EQ(a.cols, b.cols);
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.owner, b.owner);
    EXPECT_EQ(a.inside, b.inside);
    ASSERT_EQ(a.nodes.size(), b.nodes.size());
    for (std::size_t i = 0; i < a.nodes.size(); ++i) EXPECT_LT(Pt::dist(a.nodes[i], b.nodes[i]), 1e-6) << i;
  };
  SectionShapes shapes;
  std::mt19937 random(7);
  Rings order = sections;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    expect_same(shapes.routes(order), SectionRoutes::make(order));
    std::shuffle(order.begin(), order.end(), random);
  }
  // Other sections make a record of their own.
  const Rings fewer(sections.begin(), sections.begin() + 5);
  const SectionRoutes other = shapes.routes(fewer);
  expect_same(other, SectionRoutes::make(fewer));
  EXPECT_EQ(other.owner[cell_of(other, {20, 0})], 0);
}

// A hand-made record: 0.25 mm cells, all inside, every one owned by section 5 (still
// to be sewn before section 1) except the listed cells of the bottom row. The travel
// from the centre of cell 0 to that of cell 9 of that row is 2.25 mm long and takes one
// sample per cell, each but the last adding 0.25 mm.
SectionRoutes strip(const std::vector<std::int32_t>& bottom, std::vector<Pt> nodes = {}) {
  SectionRoutes s;
  s.origin = {0, 0};
  s.cols = 10;
  s.rows = 25;
  s.owner.assign(s.cols * s.rows, 5);
  s.inside.assign(s.cols * s.rows, true);
  for (std::size_t c = 0; c < bottom.size(); ++c) s.owner[c] = bottom[c];
  s.nodes = std::move(nodes);
  return s;
}

TEST(SectionRoutes, TheLimitsOnBareAndShownTravel) {
  const Pt from{0.125, 0.125}, to{2.375, 0.125};
  struct Case {
    const char* name;
    std::vector<std::int32_t> bottom;
    bool direct;
  };
  const Case cases[] = {
      {"0.25 bare and 0.75 sewn: 1.0 shows", {-1, 0, 0, 0}, true},
      {"0.25 bare and 1.0 sewn: 1.25 shows", {-1, 0, 0, 0, 0}, false},
      {"0.5 bare", {5, -1, -1}, false},
      {"the last sample adds nothing", {5, 5, 5, 5, 5, 5, 5, 5, 5, -1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = strip(c.bottom).route(1, from, to);
    EXPECT_EQ(r.has_value(), c.direct);
    if (r) {
      EXPECT_EQ(*r, (Route{from, to}));
    }
  }
  // A way round through a node far above is hidden all along but costs 11.96: it is
  // taken when the direct travel costs more (0.75 bare: 2.25 + 15 x 0.75 = 13.5) ...
  const Pt above{1.25, 6.0};
  EXPECT_EQ(strip({5, -1, -1, -1}, {above}).route(1, from, to), (Route{from, above, to}));
  // ... but with 0.5 bare the direct travel costs 9.75, is the cheapest and breaks the
  // limit; only the cheapest is judged, so there is no route.
  EXPECT_FALSE(strip({5, -1, -1}, {above}).route(1, from, to).has_value());
}

TEST(SectionRoutes, TravelDetoursUnderSectionsStillToBeSewn) {
  // A sewn bar along the top and a U still to be sewn below it: the travel from one arm
  // of the U to the other runs round the U rather than over the sewn bar.
  const Ring u{{0, 3}, {3, 3}, {3, 17}, {17, 17}, {17, 3}, {20, 3}, {20, 20}, {0, 20}};
  const SectionRoutes s = SectionRoutes::make({rect(0, 0, 20, 3), u});
  const auto r = s.route(1, {1.5, 4}, {18.5, 4});
  ASSERT_TRUE(r.has_value());
  ASSERT_GE(r->size(), 3u);
  EXPECT_EQ(r->front(), (Pt{1.5, 4}));
  EXPECT_EQ(r->back(), (Pt{18.5, 4}));
  for (const Pt p : *r) EXPECT_GT(p.y, 3.0);
  // Bare fabric between two sections far apart cannot be crossed.
  const SectionRoutes apart = SectionRoutes::make({rect(0, 0, 5, 5), rect(7, 0, 12, 5)});
  EXPECT_FALSE(apart.route(1, {2, 2}, {10, 2}).has_value());
}

TEST(SectionRoutes, RastersAgreeWithThePointTestOnEveryCell) {
  std::mt19937_64 rng(23);
  std::uniform_real_distribution<double> u(0, 1);
  for (int t = 0; t < 6; ++t) {
    Rings sections;
    for (int k = 0; k < 8; ++k) {
      const Pt c{u(rng) * 30 - 15, u(rng) * 30 - 15};
      Ring r;
      const int n = 3 + static_cast<int>(u(rng) * 12);
      for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        const double rad = 2 + 6 * u(rng);
        r.push_back({c.x + rad * std::cos(a), c.y + rad * std::sin(a)});
      }
      sections.push_back(r);
    }
    const SectionRoutes s = SectionRoutes::make(sections);
    std::vector<Shape> shapes;
    for (const Ring& r : sections) shapes.push_back({r});
    const Rings g = polyops::offset_joined(union_all(shapes), 0.15, polyops::Join::round());
    std::vector<Rings> grown;
    for (const Ring& r : sections) grown.push_back(polyops::offset_joined({r}, 0.1, polyops::Join::round()));
    ASSERT_EQ(s.owner.size(), s.cols * s.rows);
    std::size_t owned = 0;
    for (std::size_t row = 0; row < s.rows; ++row) {
      for (std::size_t col = 0; col < s.cols; ++col) {
        const Pt centre = s.origin + Pt{(static_cast<double>(col) + 0.5) * 0.25, (static_cast<double>(row) + 0.5) * 0.25};
        std::int32_t want = -1;
        for (std::size_t k = 0; k < grown.size(); ++k)
          if (geom::point_in_rings(centre, grown[k])) want = static_cast<std::int32_t>(k);
        ASSERT_EQ(s.owner[col + s.cols * row], want) << col << "," << row;
        ASSERT_EQ(s.inside[col + s.cols * row], geom::point_in_rings(centre, g)) << col << "," << row;
        if (want >= 0) ++owned;
      }
    }
    EXPECT_GT(owned, 1000u);
  }
}

TEST(SectionRoutes, ContourNodesAreCappedAtSixtyFour) {
  Ring cog;
  // 150 teeth 10 mm deep, 2.5 mm apart: every tip and valley survives simplification
  // at 4 mm, so the nodes are thinned by stepping.
  for (int i = 0; i < 300; ++i) {
    const double a = 2 * std::numbers::pi * i / 300;
    const double r = i % 2 == 0 ? 60.0 : 50.0;
    cog.push_back({r * std::cos(a), r * std::sin(a)});
  }
  const SectionRoutes s = SectionRoutes::make({cog});
  EXPECT_LE(s.nodes.size(), 64u);
  EXPECT_GT(s.nodes.size(), 32u);
  const Rings grown = polyops::offset_joined({cog}, 0.15, polyops::Join::round());
  for (const Pt p : s.nodes) EXPECT_TRUE(geom::point_in_rings(p, grown));
}


// ---- travel between the blocks of one area object ----

namespace inner {

// Every sample of the route at 8 per mm, apart from the 0.75 mm around its ends, lies
// at least the rim margin inside the area (less the fine raster's half diagonal).
void expect_inside_rims(const Route& route, const Rings& area) {
  for (std::size_t i = 1; i < route.size(); ++i) {
    const Pt a = route[i - 1], b = route[i];
    const int n = std::max(1, static_cast<int>(std::ceil(8 * Pt::dist(a, b))));
    for (int k = 0; k <= n; ++k) {
      const Pt p = a + (b - a) * (static_cast<double>(k) / n);
      if (Pt::dist(p, route.front()) <= 0.75 || Pt::dist(p, route.back()) <= 0.75) continue;
      EXPECT_TRUE(geom::point_in_rings(p, area)) << p.x << "," << p.y;
      EXPECT_GE(dist_to_rings(p, area), InnerRoutes::rim - 0.18) << p.x << "," << p.y;
    }
  }
}

// A 40 x 20 mm plate with a 10 mm hole in the middle, sewn as three bands: the left
// third, the middle round the hole, the right third.
const Rings plate{rect(0, 0, 40, 20), circle({20, 10}, 5, 64)};
const std::vector<std::optional<Ring>> bands{rect(0, 0, 14, 20), rect(13.5, 0, 26.5, 20), rect(26, 0, 40, 20)};

TEST(InnerRoutes, TravelRunsUnderLaterBlocksInsideTheRims) {
  const InnerRoutes routes = InnerRoutes::make(plate, bands);
  struct Case {
    const char* what;
    std::size_t before;
    Pt from, to;
    bool found;
    double most_shown;  // of the answer, mm
  };
  const Case cases[] = {
      // Before the middle band, from where it overlaps the first, round the hole under
      // it: nothing shows.
      {"round the hole under a later band", 1, {13.8, 10}, {26.2, 10}, true, 0.0},
      // The straight line under later blocks is the answer itself.
      {"straight and hidden", 0, {2, 2}, {38, 18}, true, 0.0},
      // Before the last band the middle one is sewn: crossing it shows about its width.
      {"across a sewn band", 2, {13.8, 10}, {26.2, 10}, false, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto found = routes.route(c.before, c.from, c.to, 1.0);
    ASSERT_EQ(found.has_value(), c.found);
    if (!found) continue;
    EXPECT_EQ(found->route.front(), c.from);
    EXPECT_EQ(found->route.back(), c.to);
    EXPECT_LE(found->shown, c.most_shown + 1e-9);
    expect_inside_rims(found->route, plate);
  }
  // The travel that is refused above is found when enough may show, and measured.
  const auto shown = routes.route(2, {13.8, 10}, {26.2, 10}, 20.0);
  ASSERT_TRUE(shown.has_value());
  EXPECT_GT(shown->shown, 5.0);
  expect_inside_rims(shown->route, plate);
}

TEST(InnerRoutes, EndsOnRimsAndSeparatePieces) {
  // Rows end on the rims: an end on the edge itself still travels.
  const InnerRoutes routes = InnerRoutes::make(plate, bands);
  const auto edge = routes.route(0, {0.0, 5}, {40.0, 15}, 1.0);
  ASSERT_TRUE(edge.has_value());
  expect_inside_rims(edge->route, plate);
  // Two squares 0.3 mm apart: joined for the general router's grown region, but
  // travel inside the rims cannot cross between them.
  const Rings apart{rect(0, 0, 10, 10), rect(10.3, 0, 20, 10)};
  const std::vector<std::optional<Ring>> halves{rect(0, 0, 10, 10), rect(10.3, 0, 20, 10)};
  const InnerRoutes two = InnerRoutes::make(apart, halves);
  EXPECT_FALSE(two.route(0, {5, 5}, {15, 5}, 1.0).has_value());
  // Ends off the raster, and an area with nothing in it.
  EXPECT_FALSE(routes.route(1, {-50, 0}, {20, 2}, 1.0).has_value());
  const InnerRoutes empty = InnerRoutes::make({}, {});
  EXPECT_EQ(empty.cols, 0u);
  EXPECT_FALSE(empty.route(0, {0, 0}, {1, 1}, 1.0).has_value());
}

TEST(InnerRoutes, AThoroughQuestionFindsAHiddenWayTooNarrowForTheCoarseCells) {
  // The plate is sewn but for a strip 0.45 mm wide that bends once. The raster starts
  // 0.25 mm below the plate's corner, so two fine cells of 0.25 mm lie across the strip,
  // each in a different coarse cell of 0.5 mm whose other half is sewn.
  const Rings area{rect(0, 0, 40, 20)};
  const Ring strip{{1, 10}, {20.45, 10}, {20.45, 15}, {39, 15}, {39, 15.45}, {20, 15.45}, {20, 10.45}, {1, 10.45}};
  const std::vector<std::optional<Ring>> blocks{rect(0, 0, 40, 20), strip};
  const InnerRoutes routes = InnerRoutes::make(area, blocks);
  const Pt from{1.2, 10.2}, to{38.8, 15.2};
  EXPECT_FALSE(routes.route(1, from, to, 1.0).has_value());
  const auto found = routes.route(1, from, to, 1.0, true);
  ASSERT_TRUE(found.has_value());
  EXPECT_LE(found->shown, 1.0);
  EXPECT_EQ(found->route.front(), from);
  EXPECT_EQ(found->route.back(), to);
  expect_inside_rims(found->route, area);
  // It keeps to the strip, round its bend.
  EXPECT_LT(routes.shown(1, found->route), 1.0);
  EXPECT_GT(geom::polyline_len(found->route), 40.0);
  // Measured on the raster, the straight line shows nearly all its length.
  const Pt line[] = {from, to};
  EXPECT_GT(routes.shown(1, line), 30.0);
}

TEST(InnerRoutes, ManyHolesAndRepeatedQuestionsAgree) {
  // A 10 x 10 grid of 4 mm holes, sewn as two halves: every travel before the second
  // half between two far corners of it finds its way between the holes unseen, and the
  // same question asked again (its working arrays reused) gets the same answer.
  Rings holed{rect(0, 0, 100, 100)};
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) holed.push_back(circle({5.0 + 10 * c, 5.0 + 10 * r}, 2, 24));
  const std::vector<std::optional<Ring>> halves{rect(0, 0, 50.2, 100), rect(49.8, 0, 100, 100)};
  const InnerRoutes routes = InnerRoutes::make(holed, halves);
  const auto first = routes.route(1, {51, 1}, {99, 99}, 1.0);
  ASSERT_TRUE(first.has_value());
  EXPECT_LE(first->shown, 1.0);
  expect_inside_rims(first->route, holed);
  for (const Pt p : first->route) EXPECT_GE(p.x, 49.8);
  (void)routes.route(1, {60, 50}, {51, 99}, 1.0);
  const auto again = routes.route(1, {51, 1}, {99, 99}, 1.0);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->route, first->route);
}

TEST(InnerRoutes, AnEndShutInByWhatShowsIsToldFromEitherSide) {
  // A large hidden region before block 1 and a hidden pocket beyond a strip that is sewn
  // already: the search looks at much of the region before it comes to the strip, and
  // has given up steps into what shows by then. Across a strip narrower than the search
  // allows there is a way; across a wider one there is none until more may show. A
  // pocket larger than the first look from the end takes, and a region large enough
  // for later looks, tell the same.
  struct Case {
    const char* what;
    double strip;  // mm between the region and the pocket
    bool found_within_a_millimetre;
    double region_width = 100.0;  // mm, from x = 0
    double height = 80.0;         // mm of the area and the region, from y = 0
    double pocket_side = 8.0;     // mm across the pocket, at least 10 mm tall
    double area_width = 120.0;    // mm, from x = 0
  };
  const Case cases[] = {
      {"a way showing less than the search allows", 2.0, true},
      {"no way within the search's allowance", 4.0, false},
      {"a large pocket joined across a narrow strip", 2.0, true, 200.0, 100.0, 40.0, 260.0},
      {"a large pocket shut in by a wide strip", 4.0, false, 200.0, 100.0, 40.0, 260.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double pocket = c.region_width + c.strip, mid = c.height / 2.0, half = c.pocket_side / 2.0;
    const Rings area{rect(0, 0, c.area_width, c.height)};
    const std::vector<std::optional<Ring>> blocks{area.front(), rect(0, 0, c.region_width, c.height),
                                                  rect(pocket, mid - std::max(half, 5.0), pocket + c.pocket_side,
                                                       mid + std::max(half, 5.0))};
    const InnerRoutes routes = InnerRoutes::make(area, blocks);
    const Pt from{10, mid}, to{pocket + half, mid};
    for (const bool thorough : {false, true}) {
      const auto found = routes.route(1, from, to, 1.0, thorough);
      ASSERT_EQ(found.has_value(), c.found_within_a_millimetre);
      if (!found) continue;
      EXPECT_GE(found->shown, c.strip - 0.5);
      EXPECT_LE(found->shown, c.strip + 1.0);
      expect_inside_rims(found->route, area);
    }
    const auto more = routes.route(1, from, to, 8.0);
    ASSERT_TRUE(more.has_value());
    EXPECT_GE(more->shown, c.strip - 0.5);
    EXPECT_LE(more->shown, c.strip + 1.0);
    EXPECT_EQ(more->route.front(), from);
    EXPECT_EQ(more->route.back(), to);
    // Asked of a raster that was never asked anything, the same.
    const InnerRoutes fresh = InnerRoutes::make(area, blocks);
    const auto again = fresh.route(1, from, to, 8.0);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->route, more->route);
    // A copy of the raster asked before, whose working state stays behind, answers a
    // new question as a fresh raster does.
    const InnerRoutes copy = routes;
    const Pt moved{12, mid};
    const auto copied = copy.route(1, moved, to, 1.0, true);
    const auto unasked = InnerRoutes::make(area, blocks).route(1, moved, to, 1.0, true);
    ASSERT_EQ(copied.has_value(), unasked.has_value());
    if (copied) {
      EXPECT_EQ(copied->route, unasked->route);
    }
  }
}

TEST(InnerRoutes, QuestionsAskedInTurnAgreeWithFreshRasters) {
  // The travel before one block asks the same ends again with other allowances, and a
  // raster keeps its walks to answer them: every answer must be the one a raster that
  // was never asked anything gives. The questions of one table are asked in turn of one
  // raster; some refuse for what shows, some find with more allowed or with the fine
  // cells, some differ only in the block they come before.
  struct Ask {
    std::size_t before;
    Pt from, to;
    double most_shown;
    bool thorough;
  };
  const Ring strip{{1, 10}, {20.45, 10}, {20.45, 15}, {39, 15}, {39, 15.45}, {20, 15.45}, {20, 10.45}, {1, 10.45}};
  const Rings narrow_area{rect(0, 0, 40, 20)};
  const std::vector<std::optional<Ring>> narrow_blocks{rect(0, 0, 40, 20), strip};
  struct Case {
    const char* what;
    const Rings* area;
    const std::vector<std::optional<Ring>>* blocks;
    std::vector<Ask> asks;
  };
  const Pt a{13.8, 10}, b{26.2, 10}, s{1.2, 10.2}, t{38.8, 15.2};
  const Case cases[] = {
      {"across a sewn band, allowing more each time",
       &plate,
       &bands,
       {{2, a, b, 1.0, false}, {2, a, b, 8.0, false}, {2, a, b, 1e9, false}, {2, a, b, 1.0, true}, {2, a, b, 20.0, false},
        {2, a, b, 1.0, false}}},
      {"the same ends before other blocks",
       &plate,
       &bands,
       {{2, a, b, 20.0, false}, {1, a, b, 20.0, false}, {2, a, b, 1.0, false}, {1, a, b, 1.0, false}, {0, a, b, 1.0, true}}},
      {"allowing less after more",
       &plate,
       &bands,
       {{2, a, b, 1e9, false}, {2, a, b, 8.0, false}, {2, a, b, 1.0, false}, {2, b, a, 1.0, false}}},
      {"a way only the fine cells see",
       &narrow_area,
       &narrow_blocks,
       {{1, s, t, 1.0, false}, {1, s, t, 8.0, false}, {1, s, t, 1.0, true}, {1, s, t, 1e9, false}, {1, s, t, 1.0, false},
        {1, s, t, 1.0, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const InnerRoutes asked = InnerRoutes::make(*c.area, *c.blocks);
    for (std::size_t i = 0; i < c.asks.size(); ++i) {
      SCOPED_TRACE(i);
      const Ask& q = c.asks[i];
      const auto got = asked.route(q.before, q.from, q.to, q.most_shown, q.thorough);
      const auto fresh = InnerRoutes::make(*c.area, *c.blocks).route(q.before, q.from, q.to, q.most_shown, q.thorough);
      ASSERT_EQ(got.has_value(), fresh.has_value());
      if (!got) continue;
      EXPECT_EQ(got->route, fresh->route);
      EXPECT_EQ(got->shown, fresh->shown);
    }
  }
}

}  // namespace inner

// ---- travel between the sections of a fill with many holes ----

// A 100 mm plate with a 10 x 10 grid of 4 mm holes, more than the section travel's
// turning points can go round.
Rings hundred_holes() {
  Rings holed{rect(0, 0, 100, 100)};
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) holed.push_back(circle({5.0 + 10 * c, 5.0 + 10 * r}, 2, 24));
  return holed;
}

TEST(HoledRoutes, OnlyFillsWithMoreHolesThanTheTurningPointsUseThem) {
  Rings plate{rect(0, 0, 100, 100)};
  for (int i = 0; i < 64; ++i) plate.push_back(circle({5.0 + 12 * (i % 8), 5.0 + 12 * (i / 8)}, 2, 12));
  EXPECT_FALSE(HoledRoutes::wanted(plate));
  plate.push_back(circle({97, 97}, 1, 12));
  EXPECT_TRUE(HoledRoutes::wanted(plate));
}

// Many rings are not many holes: the letters of a text are outlines side by side, and
// an island inside a hole is no hole.
TEST(HoledRoutes, ManyHolesAreRingsInsideAnOddNumberOfOthers) {
  const auto plate = [](int holes) {
    Rings r{rect(0, 0, 200, 200)};
    for (int i = 0; i < holes; ++i) r.push_back(circle({10.0 + 20 * (i % 9), 10.0 + 20 * (i / 9)}, 3, 12));
    return r;
  };
  Rings letters;
  for (int i = 0; i < 80; ++i) letters.push_back(rect(12.0 * i, 0, 12.0 * i + 10, 10));
  Rings islands = plate(40);
  for (int i = 0; i < 40; ++i) islands.push_back(circle({10.0 + 20 * (i % 9), 10.0 + 20 * (i / 9)}, 1, 12));
  Rings counters;  // 70 letters with a counter each
  for (int i = 0; i < 70; ++i) {
    counters.push_back(rect(12.0 * i, 0, 12.0 * i + 10, 10));
    counters.push_back(rect(12.0 * i + 3, 3, 12.0 * i + 7, 7));
  }
  struct Case {
    const char* what;
    Rings rings;
    bool many;
  };
  const Case cases[] = {
      {"a plate with 65 holes", plate(65), true},
      {"a plate with 64 holes", plate(64), false},
      {"80 letters side by side", letters, false},
      {"40 holes, each with an island", islands, false},
      {"70 letters with a counter each", counters, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HoledRoutes::many_holes(c.rings), c.many);
  }
}

TEST(HoledRoutes, TravelGoesRoundTheHolesUnderSectionsStillToCome) {
  const Rings holed = hundred_holes();
  // Sewn in three bands from left to right, overlapping a little as rows do.
  const std::vector<std::optional<Ring>> bands{rect(0, 0, 33.6, 100), rect(33.4, 0, 66.6, 100), rect(66.4, 0, 100, 100)};
  const HoledRoutes holes(holed, bands);
  ASSERT_TRUE(holes.usable());
  // The plan measures what it is handed on its own raster of the same blocks.
  const InnerRoutes plan = InnerRoutes::make(holed, bands);
  struct Case {
    const char* what;
    std::size_t before;
    Pt from, to;
    bool found;
  };
  const Case cases[] = {
      // The straight line passes through holes in rows 1 and 3; the way round them lies
      // under the bands still to come.
      {"between the holes of later bands", 1, {34, 11}, {98, 79}, true},
      {"past one hole, straight line blocked", 2, {70, 55}, {80, 55}, true},
      {"from the rim of a hole", 1, {45, 2.8}, {52.2, 25}, true},
      // Before the last band, the middle one is sewn: crossing it shows its width.
      {"across a sewn band", 2, {30, 50}, {70, 50}, false},
      {"an end off the plate", 1, {-50, 0}, {50, 50}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto found = holes.route(c.before, c.from, c.to);
    ASSERT_EQ(found.has_value(), c.found);
    if (!found) continue;
    EXPECT_EQ(found->front(), c.from);
    EXPECT_EQ(found->back(), c.to);
    EXPECT_TRUE(plan.clear(*found));
    EXPECT_LE(plan.shown(c.before, *found), HoledRoutes::most_shown);
    inner::expect_inside_rims(*found, holed);
  }
}

TEST(HoledRoutes, TravelsFoundSideBySideAnswerAsOneByOne) {
  // The travels of one order are found on several threads at once, all reading the one
  // raster; each must come out as the same question asked alone, in any position.
  const Rings holed = hundred_holes();
  const std::vector<std::optional<Ring>> bands{rect(0, 0, 33.6, 100), rect(33.4, 0, 66.6, 100), rect(66.4, 0, 100, 100)};
  std::vector<HoledRoutes::Gap> gaps;
  for (int i = 0; i < 24; ++i) {
    const double t = i / 23.0;
    gaps.push_back({1, {34, 11 + 3 * t}, {98, 79 - 60 * t}});
    gaps.push_back({2, {70, 5 + 90 * t}, {80 + 15 * t, 55}});
    gaps.push_back({2, {30, 50}, {70, 50 - 40 * t}});  // across a sewn band: none
    gaps.push_back({1, {-50, 0}, {50, 50 * t}});       // an end off the plate: none
  }
  const HoledRoutes together(holed, bands);
  const auto found = together.routes(gaps);
  ASSERT_EQ(found.size(), gaps.size());
  const HoledRoutes alone(holed, bands);
  std::size_t routes = 0;
  for (std::size_t i = 0; i < gaps.size(); ++i) {
    SCOPED_TRACE(i);
    const auto want = alone.route(gaps[i].k, gaps[i].from, gaps[i].to);
    ASSERT_EQ(found[i].has_value(), want.has_value());
    if (want) {
      EXPECT_EQ(*found[i], *want);
    }
    routes += want ? std::size_t{1} : std::size_t{0};
  }
  EXPECT_GE(routes, 40u);
  EXPECT_LT(routes, gaps.size());
}

TEST(HoledRoutes, AnotherOrderOfTheSameSectionsAnswersAsAFreshRecord) {
  const Rings holed = hundred_holes();
  const std::vector<std::optional<Ring>> left_first{rect(0, 0, 50.2, 100), rect(49.8, 0, 100, 100)};
  const std::vector<std::optional<Ring>> right_first{rect(49.8, 0, 100, 100), rect(0, 0, 50.2, 100)};
  HoledRoutes reordered(holed, left_first);
  reordered.reorder(right_first);
  const HoledRoutes fresh(holed, right_first);
  // Before the left half when it comes second: the way runs under it, and the first
  // order's ownership would have shown it sewn.
  const Pt from{49, 1}, to{1, 99};
  const auto got = reordered.route(1, from, to);
  const auto want = fresh.route(1, from, to);
  ASSERT_TRUE(want.has_value());
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, *want);
  EXPECT_FALSE(HoledRoutes(holed, left_first).route(1, from, to).has_value());
}

// The plan travels between the blocks of the fill on the raster its sections' routes
// were found on, offered by the fill for the order it chose. The plan's blocks are the
// underlay's (without regions) and then the sections, so every owner is renumbered;
// what shows before each block must be what a raster the plan built would show.
TEST(HoledRoutes, TheRasterOfferedToThePlanShowsWhatItsOwnWould) {
  const Rings holed = hundred_holes();
  const std::vector<std::optional<Ring>> bands{rect(0, 0, 33.6, 100), rect(33.4, 0, 66.6, 100), rect(66.4, 0, 100, 100)};
  const std::vector<std::optional<Ring>> reversed{bands[2], bands[1], bands[0]};
  struct Case {
    const char* what;
    const std::vector<std::optional<Ring>>* routed;   // the order last routed
    const std::vector<std::optional<Ring>>* chosen;   // the order offered
    const std::vector<std::optional<Ring>>* planned;  // the sections as the plan has them
  };
  const Case cases[] = {
      {"the order routed last", &bands, &bands, &bands},
      {"an order routed before the last", &reversed, &bands, &bands},
      {"another order than the plan's", &bands, &reversed, &bands},
  };
  const std::vector<Pt> across{{2, 50}, {98, 50}};
  const std::vector<Pt> diagonal{{2, 2}, {98, 98}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HoledRoutes holes(holed, *c.routed);
    ASSERT_TRUE(holes.usable());
    holes.share(*c.chosen);
    std::vector<std::optional<Ring>> blocks(2);  // two underlay blocks
    blocks.insert(blocks.end(), c.planned->begin(), c.planned->end());
    blocks.emplace_back();  // and one more without a region
    InnerTravel travel(holed, blocks);
    const InnerRoutes own = InnerRoutes::make(holed, blocks);
    for (std::size_t k = 0; k <= blocks.size(); ++k) {
      SCOPED_TRACE(k);
      for (const auto* line : {&across, &diagonal}) {
        const auto shown = travel.shown(k, *line);
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(*shown, own.shown(k, *line));
      }
    }
  }
}


}  // namespace
}  // namespace tavelo::stitch::branch
