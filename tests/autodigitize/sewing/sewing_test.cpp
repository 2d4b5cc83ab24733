#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <limits>
#include <map>
#include <mutex>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "autodigitize/sewing/facts.hpp"
#include "autodigitize/sewing/finishing.hpp"
#include "autodigitize/sewing/grouping.hpp"
#include "autodigitize/sewing/reading.hpp"
#include "autodigitize/sewing/trial_sew.hpp"
#include "lettering/lettering.hpp"
#include "stitch/stitch.hpp"

namespace tavelo::autodigitize::sewing {
namespace sewing_test {
namespace {

using design::Design;
using design::EmbObject;
using design::Node;
using design::params::Style;

constexpr ThreadIndex A{0}, B{1}, C{2};

// Objects are made through a scratch design for their ids and parameters, then taken out.
struct Maker {
  Design d = [] {
    Design x = Design::make_default();
    x.objects.clear();
    x.hoop = {"Big", 600.0, 600.0, design::HoopShape::Rect};
    return x;
  }();
  lettering::FontCache fonts;

  EmbObject take(design::Shape shape, Style style, ThreadIndex t, bool stitched = true) {
    d.add(std::move(shape), style, t);
    EmbObject o = d.objects.back().clone();
    d.objects.pop_back();
    if (stitched) {
      auto g = stitch::generate(o, fonts);
      o.cached_blocks = std::make_shared<const std::vector<Block>>(std::move(g.blocks));
      o.cached_outlines = std::make_shared<const geom::Rings>(std::move(g.outlines));
    }
    return o;
  }
  EmbObject fill(double x0, double y0, double x1, double y1, ThreadIndex t, bool stitched = true) {
    std::vector<Node> ring{Node::corner({x0, y0}), Node::corner({x1, y0}), Node::corner({x1, y1}), Node::corner({x0, y1})};
    return take(design::Area{{ring}}, Style::Tatami, t, stitched);
  }
  EmbObject line(double x0, double y0, double x1, double y1, ThreadIndex t, bool closed = false) {
    return take(design::Path{{Node::corner({x0, y0}), Node::corner({x1, y1})}, closed}, Style::Run, t);
  }
  // A two-ended object along y from x0 to x1, a run path or a 1 mm satin column, both
  // stitched as the same one reversible block so that only the shape's kind differs.
  EmbObject two_ended(bool column, double x0, double x1, double y, ThreadIndex t) {
    EmbObject o = column ? take(design::Column{{Node::corner({x0, y - 0.5}), Node::corner({x1, y - 0.5})},
                                               {Node::corner({x0, y + 0.5}), Node::corner({x1, y + 0.5})}, {}},
                                Style::Satin, t, false)
                         : take(design::Path{{Node::corner({x0, y}), Node::corner({x1, y})}, false}, Style::Run, t, false);
    Block b;
    const int steps = 10;
    for (int i = 0; i <= steps; ++i) b.points.push_back({x0 + (x1 - x0) * i / steps, y});
    b.reversible = true;
    o.cached_blocks = std::make_shared<const std::vector<Block>>(std::vector{b});
    return o;
  }
};

std::vector<Sewable> wrap(std::vector<EmbObject> objects) {
  std::vector<Sewable> out;
  for (auto& o : objects) out.push_back({std::move(o), {}, std::nullopt});
  return out;
}

Progress always() {
  return [](float) { return true; };
}

// ---- facts ----

TEST(SewingFacts, BeforeAndAbuttingFollowInputOrderAndCoverage) {
  Maker mk;
  // 0 and 1 overlap (other threads); 2 only shares an edge with 1; 3 has no coverage.
  auto objects = wrap({mk.fill(0, 0, 10, 10, A), mk.fill(5, 0, 15, 10, B), mk.fill(15, 0, 25, 10, A),
                       mk.take(design::Path{{Node::corner({20, 5})}, false}, Style::Run, B)});
  objects[1].with = {objects[1].object.id};  // its own id: ignored
  const Facts f = object_facts(objects, 3.0);
  EXPECT_TRUE(f.before[0].empty());
  EXPECT_EQ(f.before[1], (std::vector<std::size_t>{0}));
  EXPECT_TRUE(f.abutting[1].empty());
  EXPECT_EQ(f.before[2], (std::vector<std::size_t>{1}));
  EXPECT_EQ(f.abutting[2], (std::vector<std::size_t>{1}));
  // A one-node path strokes to nothing: a predecessor or follower by box alone.
  EXPECT_EQ(f.before[3], (std::vector<std::size_t>{2}));
}

TEST(SewingFacts, TouchingOnlyBetweenSameThreadFills) {
  Maker mk;
  auto objects = wrap({mk.fill(0, 0, 10, 10, A), mk.fill(10.2, 0, 20, 10, A), mk.fill(30, 0, 40, 10, A),
                       mk.line(0, 20, 10, 20, A), mk.line(0, 20.1, 10, 20.1, A), mk.fill(10.1, 0, 12, 10, B)});
  const Facts f = object_facts(objects, 3.0);
  EXPECT_EQ(f.touching[0], (std::vector<std::size_t>{1}));
  EXPECT_EQ(f.touching[1], (std::vector<std::size_t>{0}));
  EXPECT_TRUE(f.touching[2].empty());
  EXPECT_TRUE(f.touching[3].empty());
  EXPECT_TRUE(f.touching[4].empty());
  EXPECT_TRUE(f.touching[5].empty());
  EXPECT_DOUBLE_EQ(f.margin[3], 0.25);
  EXPECT_GT(f.margin[0], 0.25);  // a fill's margin adds its pull compensation
}

TEST(SewingFacts, EndsOnlyForOpenReversibleObjects) {
  Maker mk;
  auto open = mk.line(0, 0, 10, 0, A);
  auto closed = mk.take(design::Path{{Node::corner({0, 0}), Node::corner({10, 0}), Node::corner({10, 10})}, true},
                        Style::Run, A);
  auto entry = mk.line(0, 5, 10, 5, A);
  entry.seq.entry = geom::Pt{0, 5};
  auto unstitched = mk.take(design::Path{{Node::corner({0, 0}), Node::corner({10, 0})}, false}, Style::Run, A, false);
  auto objects = wrap({open, closed, entry, unstitched});
  const Facts f = object_facts(objects, 3.0);
  ASSERT_TRUE(f.ends[0]);
  EXPECT_NEAR(f.ends[0]->first.x, 0.0, 1e-9);
  EXPECT_NEAR(f.ends[0]->second.x, 10.0, 1e-9);
  for (std::size_t k = 1; k < 4; ++k) {
    EXPECT_FALSE(f.ends[k]) << k;
    EXPECT_EQ(f.dir_cost[k], (std::pair{0.0, 0.0})) << k;
  }
}

TEST(SewingFacts, DirectionCostOfInnerMoves) {
  // Two blocks with a gap of L between them: the inner move is priced by its length.
  struct Case {
    double gap;
    double cost;
  };
  for (Case c : {Case{0.04, 0.0}, Case{3.0, 3.0}, Case{2.0, 2.0}, Case{5.0, 40.0}}) {
    Maker mk;
    auto o = mk.line(0, 0, 10 + c.gap, 0, A);
    Block first;
    first.points = {{0, 0}, {5, 0}};
    first.reversible = true;
    Block second;
    second.points = {{5 + c.gap, 0}, {10 + c.gap, 0}};
    o.cached_blocks = std::make_shared<const std::vector<Block>>(std::vector{first, second});
    auto objects = wrap({o});
    const Facts f = object_facts(objects, 3.0);
    ASSERT_TRUE(f.ends[0]);
    EXPECT_NEAR(f.dir_cost[0].first, c.cost, 1e-9) << c.gap;
  }
}

// ---- predicates ----

TEST(SewingPredicates, StretchedQuestionsAnswerAsThePlainOnes) {
  // A 70-point star (ring and outline), the same with a NaN point, a star with a short
  // line beside it and degenerate lines: every point of a grid over them (vertices and
  // their rows included) and reaches of 0, 0.3, 2, NaN and infinity must get the plain
  // functions' answers.
  std::vector<Pt> star;
  for (int i = 0; i < 70; ++i) {
    const double a = 2.0 * 3.14159265358979 * i / 70.0;
    const double r = i % 2 ? 4.0 : 10.0;
    star.push_back({r * std::cos(a), r * std::sin(a)});
  }
  std::vector<Pt> broken = star;
  broken[20].y = std::nan("");
  const std::vector<std::vector<Pt>> sets[] = {{star}, {broken}, {star, {{20, 0}, {25, 1}}}, {{{1, 1}}, {}}};
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  for (const auto& lines : sets) {
    std::vector<std::vector<Pt>> outline = lines;
    for (auto& line : outline) {
      if (!line.empty()) line.push_back(line.front());
    }
    const auto rings = stretches(lines, true);
    const auto parts = stretches(outline, false);
    for (double x = -12; x <= 26; x += 0.5) {
      for (double y = -12; y <= 12; y += 0.25) {
        const Pt p{x, y};
        ASSERT_EQ(inside_even_odd(p, lines, rings), inside_even_odd(p, lines)) << x << "," << y;
        for (const double d : {0.0, 1e-150, 0.3, 2.0, 4.0, nan, inf}) {
          ASSERT_EQ(outline_within(p, outline, parts, d), distance_to_outline(p, outline) <= d)
              << x << "," << y << " d " << d;
        }
      }
    }
    for (const Pt& v : star) {
      EXPECT_EQ(inside_even_odd(v, lines, rings), inside_even_odd(v, lines));
      EXPECT_EQ(outline_within(v, outline, parts, 0.0), distance_to_outline(v, outline) <= 0.0);
    }
  }
}

// The exposure of a travel with every sample asked of every object of the thread, as the
// rule reads: a sample weighs 0 under the object travelled to or one still to come, 1/4
// over sewn ones only, else 1.
// The near rule as it reads: within the box grown by d, and inside the fill or within d
// of the outline.
bool near_plain(const Facts& f, Pt q, std::size_t k, double d) {
  const BBox& b = f.boxes[k];
  if (q.x < b.min.x - d || q.x > b.max.x + d || q.y < b.min.y - d || q.y > b.max.y + d) return false;
  if (f.fill_rings[k] && inside_even_odd(q, *f.fill_rings[k])) return true;
  return distance_to_outline(q, f.outline[k]) <= d;
}

template <class Near>
double exposed_by_sample(const std::vector<Sewable>& objects, const Facts& f, const Near& p, Pt a, Pt b,
                         const std::vector<bool>& sewn, ThreadIndex thread, std::size_t to) {
  const double len = std::hypot(b.x - a.x, b.y - a.y);
  const double m = std::max(1.0, std::ceil(len / 0.1));
  double sum = 0.0;
  for (double s = 0; s < m; s += 1.0) {
    const Pt q = a + (b - a) * ((s + 0.5) / m);
    double w = 1.0;
    for (std::size_t k = 0; k < objects.size(); ++k) {
      if (objects[k].object.color != thread || !p.near(q, k, f.margin[k])) continue;
      if (k == to || !sewn[k]) {
        w = 0.0;
        break;
      }
      w = 0.25;
    }
    sum += w;
  }
  return sum * len / m;
}

TEST(SewingPredicates, ExposedTravelOverStarsAndHolesMatchesEverySample) {
  // A star fill with a hole, a square fill and a run line of one thread, and travels
  // rising, falling, flat and upright across them, from inside and outside.
  Maker mk;
  std::vector<Node> star, hole;
  for (int i = 0; i < 40; ++i) {
    const double a = 2.0 * 3.14159265358979 * i / 40.0;
    const double r = i % 2 ? 6.0 : 14.0;
    star.push_back(Node::corner({20 + r * std::cos(a), 20 + r * std::sin(a)}));
    if (i % 4 == 0) hole.push_back(Node::corner({20 + 2.5 * std::cos(-a), 20 + 2.5 * std::sin(-a)}));
  }
  // A wavy run of many points, over several stretches, crossed and skimmed by the travels.
  std::vector<Node> wave;
  for (int i = 0; i <= 60; ++i) wave.push_back(Node::corner({2 + 0.65 * i, 30 + 2.5 * std::sin(i * 0.4)}));
  auto objects = wrap({mk.take(design::Area{{star, hole}}, Style::Tatami, A), mk.fill(36, 4, 44, 12, A),
                       mk.line(0, 38, 40, 30, A), mk.fill(0, 0, 5, 5, B), mk.take(design::Path{wave, false}, Style::Run, A)});
  const Facts f = object_facts(objects, 3.0);
  const Predicates p(objects, f);
  const std::vector<std::vector<bool>> sewn{
      {false, false, false, false, false}, {true, false, true, false, true}, {true, true, true, true, false}};
  std::vector<std::pair<Pt, Pt>> travels{{{20, 20}, {20, 20}}, {{0, 20}, {40, 20}}, {{20, -2}, {20, 42}},
                                         {{20, 42}, {20, -2}}, {{-1, -1}, {45, 41}}, {{45, 41}, {-1, -1}},
                                         {{2, 36}, {43, 5}},   {{20, 17.5}, {20, 22.5}},
                                         {{0, 31}, {42, 31}},  {{42, 29.5}, {0, 29.5}}};
  for (int i = 0; i < 24; ++i) {  // spokes through the hole's centre
    const double a = 2.0 * 3.14159265358979 * i / 24.0 + 0.01;
    travels.push_back({{20 - 21 * std::cos(a), 20 - 21 * std::sin(a)}, {20 + 21 * std::cos(a), 20 + 21 * std::sin(a)}});
  }
  for (const auto& [from, to] : travels) {
    for (const auto& done : sewn) {
      for (const std::size_t target : {std::size_t{0}, std::size_t{2}, std::size_t{4}}) {
        EXPECT_DOUBLE_EQ(p.exposed(from, to, done, A, target), exposed_by_sample(objects, f, p, from, to, done, A, target))
            << from.x << "," << from.y << " to " << to.x << "," << to.y;
      }
    }
  }
}

TEST(SewingPredicates, ExposedOverFillsOfManyEdgesMatchesEverySample) {
  // Wavy bands of 400 points a ring, filed in bands of y so that a sweep starts where
  // its first sample lies, and a wavy ring with a hole: travels rising, falling, flat and
  // upright that start inside, below, above and between them, and ones that only
  // graze a band's top or bottom.
  Maker mk;
  std::vector<EmbObject> list;
  for (int b = 0; b < 3; ++b) {
    const double y0 = 4.0 * b;
    std::vector<Node> ring;
    for (int i = 0; i <= 200; ++i) ring.push_back(Node::corner({i * 0.25, y0 + 0.8 * std::sin(i * 0.3)}));
    for (int i = 200; i >= 0; --i) ring.push_back(Node::corner({i * 0.25, y0 + 2.5 + 0.8 * std::sin(i * 0.3)}));
    list.push_back(mk.take(design::Area{{ring}}, Style::Tatami, A));
  }
  std::vector<Node> blob, hole;
  for (int i = 0; i < 160; ++i) {
    const double a = 2.0 * 3.14159265358979 * i / 160.0;
    const double r = 6.0 + 0.7 * std::sin(9.0 * a);
    blob.push_back(Node::corner({30 + r * std::cos(a), 22 + r * std::sin(a)}));
    if (i % 8 == 0) hole.push_back(Node::corner({30 + 2.0 * std::cos(-a), 22 + 2.0 * std::sin(-a)}));
  }
  list.push_back(mk.take(design::Area{{blob, hole}}, Style::Tatami, A));
  auto objects = wrap(std::move(list));
  const Facts f = object_facts(objects, 3.0);
  for (std::size_t k = 0; k < objects.size(); ++k) ASSERT_FALSE(f.fill_edges[k].bands.empty()) << k;
  const Predicates p(objects, f);
  const std::vector<std::vector<bool>> sewn{{false, false, false, false}, {true, false, true, false}, {true, true, true, true}};
  std::vector<std::pair<Pt, Pt>> travels{{{10, -2}, {12, 14}}, {{12, 14}, {10, -2}}, {{0, 1.2}, {50, 1.3}},
                                         {{25, 1.0}, {26, 9.5}}, {{26, 9.5}, {25, 1.0}}, {{5, -0.8}, {45, -0.75}},
                                         {{5, 11.3}, {45, 11.3}}, {{30, 13}, {30, 31}}, {{30, 31}, {30, 13}},
                                         {{22, 22}, {38, 22.4}}, {{31, 22}, {31, 27.9}}, {{24, 16}, {36, 28}}};
  for (int i = 0; i < 16; ++i) {  // short travels starting at every height through the bands
    const double y = -1.5 + 0.9 * i;
    travels.push_back({{3.0 + 2.7 * i, y}, {4.0 + 2.7 * i, y + (i % 2 ? 2.6 : -2.6)}});
  }
  for (const auto& [from, to] : travels) {
    for (const auto& done : sewn) {
      for (const std::size_t target : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
        EXPECT_DOUBLE_EQ(p.exposed(from, to, done, A, target), exposed_by_sample(objects, f, p, from, to, done, A, target))
            << from.x << "," << from.y << " to " << to.x << "," << to.y;
      }
    }
  }
}

// Rings of an ellipse, counter-clockwise or not, of `count` points.
std::vector<Node> ellipse(Pt centre, double rx, double ry, int count, bool reverse, double wobble = 0.0) {
  std::vector<Node> out;
  for (int i = 0; i < count; ++i) {
    const double a = 2.0 * 3.14159265358979 * (reverse ? count - i : i) / count;
    const double r = 1.0 + wobble * std::sin(53.0 * a);
    out.push_back(Node::corner({centre.x + rx * r * std::cos(a), centre.y + ry * r * std::sin(a)}));
  }
  return out;
}

// An engraving's kind of design: wide rings of many points round everything, thin wavy
// strokes as fills and as runs, a ring crossing itself and another thread's fill among
// them, so that travels meet objects filed in many cells, fills whose inside is known by
// cell and outlines filed by stretch.
std::vector<Sewable> engraving_objects(Maker& mk) {
  std::vector<EmbObject> list;
  list.push_back(mk.take(design::Area{{ellipse({50, 60}, 45, 55, 700, false, 0.02), ellipse({50, 60}, 42, 52, 700, true, 0.02)}},
                         Style::Tatami, A));
  list.push_back(mk.take(design::Area{{ellipse({50, 60}, 30, 36, 600, false, 0.04), ellipse({50, 60}, 27.5, 33, 500, true)}},
                         Style::Tatami, A));
  std::mt19937 rng(53);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int k = 0; k < 24; ++k) {
    const double x0 = 10 + 70 * u(rng), y0 = 10 + 90 * u(rng), len = 8 + 25 * u(rng), angle = 3.14159 * u(rng);
    const double ca = std::cos(angle), sa = std::sin(angle), amp = 0.5 + u(rng), phase = 6.0 * u(rng);
    std::vector<Node> top, bottom, run;
    for (int i = 0; i <= 40; ++i) {
      const double t = len * i / 40.0, v = amp * std::sin(t / 3.0 + phase);
      const auto at = [&](double off) { return Pt{x0 + ca * t - sa * (v + off), y0 + sa * t + ca * (v + off)}; };
      top.push_back(Node::corner(at(0.0)));
      bottom.insert(bottom.begin(), Node::corner(at(0.35)));
      run.push_back(Node::corner(at(2.0)));
    }
    top.insert(top.end(), bottom.begin(), bottom.end());
    list.push_back(mk.take(design::Area{{top}}, Style::Tatami, A));
    if (k % 3 == 0) list.push_back(mk.take(design::Path{run, false}, Style::Run, A));
  }
  // A figure of eight, its lobes of opposite turn.
  std::vector<Node> eight;
  for (int i = 0; i < 90; ++i) {
    const double a = 2.0 * 3.14159265358979 * i / 90.0;
    eight.push_back(Node::corner({70 + 12 * std::sin(a), 20 + 8 * std::sin(2.0 * a)}));
  }
  list.push_back(mk.take(design::Area{{eight}}, Style::Tatami, A));
  list.push_back(mk.fill(20, 40, 40, 60, B));
  // A long wavy run of many stretches.
  std::vector<Node> wave;
  for (int i = 0; i <= 700; ++i) wave.push_back(Node::corner({2 + 0.14 * i, 112 + 3 * std::sin(i * 0.05)}));
  list.push_back(mk.take(design::Path{wave, false}, Style::Run, A));
  return wrap(std::move(list));
}

TEST(SewingPredicates, ExposedAmongManyObjectsMatchesEverySample) {
  Maker mk;
  const auto objects = engraving_objects(mk);
  const std::size_t n = objects.size();
  const Facts f = object_facts(objects, 3.0);
  // The design reaches every way of answering: cells of known inside, outlines filed by
  // stretch and objects filed in many cells.
  ASSERT_FALSE(f.inside[0].state.empty());
  ASSERT_FALSE(f.outline_cells[0].empty());
  ASSERT_FALSE(f.outline_cells[n - 1].empty());
  ASSERT_FALSE(f.thread_cells[0].empty());
  const Predicates p(objects, f);
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<std::vector<bool>> sewn{std::vector<bool>(n, false)};
  for (int s = 0; s < 1; ++s) {
    std::vector<bool> some(n);
    for (std::size_t k = 0; k < n; ++k) some[k] = u(rng) < 0.5;
    sewn.push_back(some);
  }
  std::vector<std::pair<Pt, Pt>> travels{{{50, 60}, {50, 60}},  {{0, 60}, {100, 60}}, {{50, -5}, {50, 125}},
                                         {{50, 125}, {50, -5}}, {{-5, -5}, {105, 125}}, {{105, 6}, {5, 118}},
                                         {{50, 60}, {94.9, 60}}, {{8, 112}, {90, 113.5}}};
  for (int i = 0; i < 44; ++i) {
    const Pt a{-5 + 110 * u(rng), -5 + 130 * u(rng)};
    const double len = i % 4 == 0 ? 2.0 * u(rng) : 60.0 * u(rng), angle = 6.2832 * u(rng);
    travels.push_back({a, {a.x + len * std::cos(angle), a.y + len * std::sin(angle)}});
  }
  struct {
    const Facts& f;
    bool near(Pt q, std::size_t k, double d) const { return near_plain(f, q, k, d); }
  } plain_near{f};
  // To the bit: the length itself when no object of the thread has a box near the
  // travel's, else the sum of the samples.
  const auto plain = [&](Pt from, Pt to, const std::vector<bool>& done, std::size_t target) {
    bool any = false;
    for (std::size_t k = 0; k < n; ++k) {
      const BBox& bx = f.boxes[k];
      any = any || (objects[k].object.color == A && bx.min.x <= std::max(from.x, to.x) + 0.3 &&
                    bx.max.x >= std::min(from.x, to.x) - 0.3 && bx.min.y <= std::max(from.y, to.y) + 0.3 &&
                    bx.max.y >= std::min(from.y, to.y) - 0.3);
    }
    return any ? exposed_by_sample(objects, f, plain_near, from, to, done, A, target)
               : std::hypot(to.x - from.x, to.y - from.y);
  };
  for (const auto& [from, to] : travels) {
    for (const auto& done : sewn) {
      for (const std::size_t target : {std::size_t{0}, n - 1}) {
        ASSERT_EQ(p.exposed(from, to, done, A, target), plain(from, to, done, target))
            << from.x << "," << from.y << " to " << to.x << "," << to.y;
      }
    }
  }
}

TEST(SewingPredicates, CellFileFindsEveryBoxNearASegment) {
  // Random boxes (some empty, one infinite) grown by random amounts, and segments of every
  // length: whatever box grown by its amount comes within the reach of a segment is found,
  // once, in ascending order.
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<BBox> boxes;
  std::vector<double> grow;
  std::vector<std::uint32_t> ids;
  for (std::uint32_t i = 0; i < 300; ++i) {
    const Pt at{100 * u(rng), 60 * u(rng)};
    boxes.push_back(i % 50 == 7 ? BBox{} : BBox{at, at + Pt{8 * u(rng) * u(rng), 8 * u(rng) * u(rng)}});
    grow.push_back(i % 5 == 0 ? 0.0 : u(rng));
    ids.push_back(3 * i + 1);
  }
  boxes.push_back(BBox{{-std::numeric_limits<double>::infinity(), 0}, {0, 1}});
  grow.push_back(0.0);
  ids.push_back(5000);
  const CellFile file = file_boxes(boxes, grow, ids);
  ASSERT_FALSE(file.empty());
  // A segment and a box apart are nearest at an end of the segment or a corner of the box.
  const auto distance = [](Pt a, Pt b, const BBox& box) {
    const auto to_box = [&](Pt q) {
      return std::hypot(std::fmax(std::fmax(box.min.x - q.x, q.x - box.max.x), 0.0),
                        std::fmax(std::fmax(box.min.y - q.y, q.y - box.max.y), 0.0));
    };
    const auto to_segment = [&](Pt q) {
      const Pt ab = b - a;
      const double l2 = geom::dot(ab, ab);
      const double t = l2 > 0 ? std::clamp(geom::dot(q - a, ab) / l2, 0.0, 1.0) : 0.0;
      return Pt::dist(q, a + ab * t);
    };
    double best = std::fmin(to_box(a), to_box(b));
    for (const Pt q : {box.min, box.max, Pt{box.min.x, box.max.y}, Pt{box.max.x, box.min.y}}) best = std::fmin(best, to_segment(q));
    // Crossing the box: some point of the segment inside it.
    for (int s = 0; s <= 64; ++s) best = std::fmin(best, to_box(a + (b - a) * (s / 64.0)));
    return best;
  };
  std::vector<std::uint32_t> found;
  for (int t = 0; t < 200; ++t) {
    const Pt a{-10 + 120 * u(rng), -10 + 80 * u(rng)};
    const double len = t % 3 == 0 ? 0.5 * u(rng) : 90 * u(rng), angle = 6.2832 * u(rng);
    const Pt b = t % 17 == 0 ? a : Pt{a.x + len * std::cos(angle), a.y + len * std::sin(angle)};
    const double reach = t % 2 ? 0.0 : 0.7;
    file.along(a, b, reach, found);
    ASSERT_TRUE(std::is_sorted(found.begin(), found.end()));
    ASSERT_TRUE(std::adjacent_find(found.begin(), found.end()) == found.end());
    for (std::size_t k = 0; k < ids.size(); ++k) {
      const bool listed = std::binary_search(found.begin(), found.end(), ids[k]);
      if (boxes[k].is_empty() || k + 1 == ids.size()) {
        EXPECT_TRUE(listed) << k;  // not filed by a finite box: asked about everywhere
        continue;
      }
      const BBox g{boxes[k].min - Pt{grow[k], grow[k]}, boxes[k].max + Pt{grow[k], grow[k]}};
      if (distance(a, b, g) <= reach + 1e-3) {
        EXPECT_TRUE(listed) << k << " travel " << t;
      }
    }
  }
}

TEST(SewingPredicates, ExposedSkimmingSmallFillsMatchesEverySample) {
  // Four hundred small squares filed in small cells, and travels that pass each row and
  // column of them just inside and just outside their margin: an object whose cells are
  // those of its bare box would miss the samples beside it.
  Maker mk;
  std::vector<EmbObject> list;
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < 20; ++c) list.push_back(mk.fill(2.3 * c, 2.3 * r, 2.3 * c + 1.0, 2.3 * r + 1.0, A, false));
  const auto objects = wrap(std::move(list));
  const std::size_t n = objects.size();
  const Facts f = object_facts(objects, 3.0);
  const Predicates p(objects, f);
  struct {
    const Facts& f;
    bool near(Pt q, std::size_t k, double d) const { return near_plain(f, q, k, d); }
  } plain_near{f};
  std::vector<bool> half(n);
  for (std::size_t k = 0; k < n; ++k) half[k] = k % 3 == 0;
  for (int i = 0; i < 20; ++i) {
    for (const double off : {-0.26, -0.24, -0.12, 1.12, 1.24, 1.26}) {
      const double at = 2.3 * i + off;
      for (const auto& [from, to] : std::vector<std::pair<Pt, Pt>>{{{-1, at}, {46, at}},
                                                                   {{at, 46}, {at, -1}},
                                                                   {{2.3 * i - 0.5, at}, {2.3 * i + 1.5, at}},
                                                                   {{-1, at - 0.3}, {46, at + 0.3}}}) {
        ASSERT_EQ(p.exposed(from, to, half, A, 5), exposed_by_sample(objects, f, plain_near, from, to, half, A, 5))
            << from.x << "," << from.y << " to " << to.x << "," << to.y;
      }
    }
  }
}

TEST(SewingPredicates, NearAmongManyObjectsMatchesThePlainRules) {
  // Every object asked at points all over the design, on its ring's points and on the
  // corners of the cells its inside is known by.
  Maker mk;
  const auto objects = engraving_objects(mk);
  const Facts f = object_facts(objects, 3.0);
  const Predicates p(objects, f);
  const auto plain = [&](Pt q, std::size_t k, double d) { return near_plain(f, q, k, d); };
  for (std::size_t k = 0; k < objects.size(); ++k) {
    std::vector<Pt> points;
    for (double x = -2; x <= 102; x += 1.73)
      for (double y = -2; y <= 122; y += 1.61) points.push_back({x, y});
    if (f.fill_rings[k]) {
      for (const auto& ring : *f.fill_rings[k]) points.insert(points.end(), ring.begin(), ring.end());
      const InsideGrid& g = f.inside[k];
      for (std::size_t r = 0; r <= g.rows; r += 3)
        for (std::size_t c = 0; c <= g.cols; c += 3)
          points.push_back(g.origin + Pt{static_cast<double>(c) * g.cell, static_cast<double>(r) * g.cell});
    }
    for (const Pt q : points) {
      for (const double d : {0.0, f.margin[k]}) {
        ASSERT_EQ(p.near(q, k, d), plain(q, k, d)) << k << ": " << q.x << "," << q.y << " d " << d;
      }
    }
  }
}

TEST(SewingPredicates, ExposedTravelWeights) {
  Maker mk;
  auto objects = wrap({mk.fill(0, 0, 10, 10, A), mk.fill(20, 0, 30, 10, B), mk.fill(40, 0, 50, 10, A)});
  const Facts f = object_facts(objects, 3.0);
  const Predicates p(objects, f);
  std::vector<bool> none(3, false);
  std::vector<bool> first(3, false);
  first[0] = true;
  EXPECT_DOUBLE_EQ(p.exposed({2, 5}, {2, 5}, none, A, 2), 0.0);           // zero length: one hidden sample
  EXPECT_DOUBLE_EQ(p.exposed({2, 5}, {8, 5}, none, A, 2), 0.0);           // under a fill still to come
  EXPECT_NEAR(p.exposed({2, 5}, {8, 5}, first, A, 2), 6.0 * 0.25, 1e-9);  // over a sewn one
  EXPECT_NEAR(p.exposed({22, 5}, {28, 5}, none, A, 2), 6.0, 1e-9);        // over another thread
  // Over the sewn fill, then over the object about to be sewn.
  EXPECT_NEAR(p.exposed({5, 5}, {45, 5}, first, A, 2), 0.25 * (10.0 - 5.0 + f.margin[0]) + 1.0 * (40.0 - 2 * f.margin[0] - 10.0),
              0.2);
  const auto by_sample = [&](Pt a, Pt b, const std::vector<bool>& sewn, std::size_t to) {
    return exposed_by_sample(objects, f, p, a, b, sewn, A, to);
  };
  const std::vector<std::pair<Pt, Pt>> travels{{{-3, 5}, {53, 5}},   {{5, -2}, {45, 12}},  {{0, 10}, {50, 0}},
                                               {{10, 0}, {10, 10}},  {{40, 10}, {10, 0}},  {{9.9, 5}, {40.1, 5}},
                                               {{0, 0}, {0, 0}},     {{25, -5}, {25, 15}}, {{50, 10}, {-1, -1}}};
  for (const auto& [from, to] : travels) {
    for (const auto& sewn : {none, first, std::vector<bool>{true, true, true}}) {
      EXPECT_DOUBLE_EQ(p.exposed(from, to, sewn, A, 2), by_sample(from, to, sewn, 2)) << from.x << "," << from.y;
    }
  }
  // A memo answers as the plain question does, whichever objects are placed and in
  // whatever order the questions come: each state asked twice over, the others between.
  ExposedMemo memo;
  const std::vector<std::vector<bool>> states{none, first, {true, false, true}, {true, true, true}};
  for (int round = 0; round < 2; ++round) {
    for (const auto& [from, to] : travels) {
      for (const auto& sewn : states) {
        for (const std::size_t to_object : {std::size_t{0}, std::size_t{2}}) {
          EXPECT_DOUBLE_EQ(p.exposed(from, to, sewn, A, to_object, &memo), p.exposed(from, to, sewn, A, to_object))
              << from.x << "," << from.y << " to " << to_object;
        }
      }
    }
  }
  // Near with d = 0: inside a fill, or exactly on a run path.
  auto lines = wrap({mk.line(0, 0, 10, 0, A)});
  const Facts lf = object_facts(lines, 3.0);
  const Predicates lp(lines, lf);
  EXPECT_TRUE(p.near({5, 5}, 0, 0.0));
  EXPECT_TRUE(lp.near({5, 0}, 0, 0.0));
  EXPECT_FALSE(lp.near({5, 0.01}, 0, 0.0));
}

TEST(SewingPredicates, EntryExitWithoutBlocksIsTheCentre) {
  Maker mk;
  auto objects = wrap({mk.fill(0, 0, 10, 4, A, false)});
  const Facts f = object_facts(objects, 3.0);
  const Predicates p(objects, f);
  auto [in, out] = p.entry_exit(0, false);
  EXPECT_DOUBLE_EQ(in.x, 5.0);
  EXPECT_DOUBLE_EQ(in.y, 2.0);
  EXPECT_DOUBLE_EQ(out.x, 5.0);
}

// ---- the search ----

TEST(SewingSearch, TravelPartBranches) {
  struct Case {
    TravelCase c;
    double exposed;
    double cost;
  };
  auto tc = [](bool first, bool other, bool needle, bool second, double j) {
    TravelCase c;
    c.first = first;
    c.other_thread = other;
    c.at_needle = needle;
    c.second_pass = second;
    c.jump = j;
    c.travel_limit = 3.0;
    return c;
  };
  const double k = 0.26666666666666666;
  const Case cases[] = {
      {tc(true, false, false, false, 9.0), 5.0, 0.0},
      {tc(false, true, false, false, 3.0), 5.0, k * 3.0 + 400.0},
      {tc(false, false, true, false, 2.0), 5.0, 2.0},
      {tc(false, false, true, true, 0.4), 5.0, 0.4},
      {tc(false, false, true, true, 2.0), 0.6, 0.6 * 40.0 / 1.5 + 2.0},
      {tc(false, false, false, false, 0.4), 5.0, 0.4},
      {tc(false, false, false, false, 2.0), 1.0, 1.0 * 40.0 / 1.5 + 2.0},
      {tc(false, false, false, false, 2.0), 1.01, k * 2.0 + 40.0},
      {tc(false, false, false, false, 3.0), 0.0, 3.0},
      {tc(false, false, false, false, 3.01), 0.0, k * 3.01 + 40.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(travel_part(c.c, [&] { return c.exposed; }), c.cost) << c.c.jump << " " << c.exposed;
  }
}

TEST(SewingSearch, ThreadsStayTogether) {
  Maker mk;
  auto objects = wrap({mk.fill(0, 0, 10, 10, A), mk.fill(20, 0, 30, 10, B), mk.fill(40, 0, 50, 10, A)});
  const Facts f = object_facts(objects, 3.0);
  const Context ctx{objects, f, Predicates(objects, f), 3.0};
  Progress go = always();
  for (std::size_t beam : {1u, 12u}) {
    auto r = search_run(ctx, {beam, false, false}, false, go);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->seq.size(), 3u);
    EXPECT_NE(r->seq[1], 1u) << beam;  // B never between the two A fills
  }
}

TEST(SewingSearch, EstimateReachOfFillsIsOneMillimetre) {
  // A fill counts as at the exit within 1.0 mm only; a run path within the travel limit.
  Maker mk;
  auto objects = wrap({mk.fill(12, 0, 22, 10, A), mk.line(12, 20, 22, 20, A), mk.fill(40, 0, 50, 10, B)});
  const Facts f = object_facts(objects, 3.0);
  const Context ctx{objects, f, Predicates(objects, f), 3.0};
  std::vector<bool> path_placed{false, true, true};
  std::vector<bool> fill_placed{true, false, true};
  // 2 mm left of the fill: not at the exit, one trim to reach it.
  EXPECT_DOUBLE_EQ(estimate(ctx, path_placed, A, {10, 5}, 0), 40.0);
  EXPECT_DOUBLE_EQ(estimate(ctx, path_placed, A, {11.5, 5}, 0), 0.0);
  // 2 mm left of the path's start: at the exit.
  EXPECT_DOUBLE_EQ(estimate(ctx, fill_placed, A, {10, 20}, 0), 0.0);
  EXPECT_DOUBLE_EQ(estimate(ctx, fill_placed, A, {8.9, 20}, 0), 40.0);
  // A change per other waiting thread; two components and nothing at the exit.
  std::vector<bool> none{false, false, false};
  EXPECT_DOUBLE_EQ(estimate(ctx, none, A, {100, 100}, 1), 2 * 40.0 + 400.0);
}

TEST(SewingSearch, EstimateTablesAgreeWithEstimate) {
  // Touching fills of thread A in a chain (every inner fill a cut) ending in a triangle
  // (its joint a cut though a cycle runs through it), four touching each other (no cut), a lone fill, run paths of A near some of them and fills of B among them. Every
  // placed set and candidate must give the estimate's own number, exits on objects, near
  // them, far away and off the grid included.
  Maker mk;
  std::vector<EmbObject> list;
  for (int i = 0; i < 5; ++i) list.push_back(mk.fill(10.0 * i, 0, 10.0 * i + 10.2, 8, A, false));
  list.push_back(mk.fill(0, 30, 10.2, 40.2, A, false));
  list.push_back(mk.fill(10, 30, 20, 40.2, A, false));
  list.push_back(mk.fill(0, 40, 10.2, 50, A, false));
  list.push_back(mk.fill(10, 40, 20, 50, A, false));
  list.push_back(mk.fill(60, 60, 70, 70, A, false));
  list.push_back(mk.fill(49, 7.8, 58, 16, A, false));
  list.push_back(mk.fill(41, 7.8, 49.2, 16, A, false));
  list.push_back(mk.line(0, 12, 30, 12, A));
  list.push_back(mk.line(40, 45, 55, 45, A));
  list.push_back(mk.fill(20, 20, 40, 28, B, false));
  list.push_back(mk.fill(25, 2, 35, 6, B, false));
  auto objects = wrap(std::move(list));
  const std::size_t n = objects.size();
  for (const double limit : {3.0, 0.5, std::numeric_limits<double>::infinity()}) {
    const Facts f = object_facts(objects, limit);
    ASSERT_GE(f.touching[1].size(), 2u);  // the chain is there
    const Context ctx{objects, f, Predicates(objects, f), limit};
    const ObjectGrid grid = object_grid(ctx);
    const geom::Pt exits[] = {{5, 4}, {-0.9, 4}, {51.5, 4}, {0, 13.5}, {30, 9}, {56.5, 45}, {65, 71},
                              {500, -300}, {20, 29}, {std::nan(""), 0}};
    std::mt19937 rng(7);
    for (int round = 0; round < 60; ++round) {
      std::vector<bool> placed(n);
      for (std::size_t k = 0; k < n; ++k) placed[k] = rng() % 3 == 0;
      for (const ThreadIndex t : {A, B}) {
        const Estimates table(ctx, grid, placed, t);
        for (std::size_t k = 0; k < n; ++k) {
          if (placed[k] || objects[k].object.color != t) continue;
          std::vector<bool> after = placed;
          after[k] = true;
          for (const geom::Pt exit : exits) {
            for (const std::size_t others : {std::size_t{0}, std::size_t{2}}) {
              EXPECT_EQ(table.after(k, exit, others), estimate(ctx, after, t, exit, others))
                  << "limit " << limit << " round " << round << " object " << k << " exit " << exit.x << "," << exit.y;
            }
          }
        }
      }
    }
  }
}

TEST(SewingSearch, OnlyRunPathsAreReversedWithoutReverseAny) {
  // The two-ended object comes first (the fill must follow it); sewn backwards it ends
  // 0.6 mm from the fill, under the needle, so reversing saves a trim. Without
  // reverse_any only a run path may be reversed, never a satin column.
  struct Case {
    bool column;
    bool reverse_any;
    bool reversed;
  };
  const Case cases[] = {{false, false, true}, {true, false, false}, {true, true, true}, {false, true, true}};
  for (const Case& c : cases) {
    Maker mk;
    auto objects = wrap({mk.two_ended(c.column, 0, 10, 0, A), mk.fill(-10, -5, -0.6, 5, A)});
    objects[1].with = {objects[0].object.id};
    const Facts f = object_facts(objects, 3.0);
    ASSERT_TRUE(f.ends[0]);
    const Context ctx{objects, f, Predicates(objects, f), 3.0};
    Progress go = always();
    for (std::size_t beam : {1u, 12u}) {
      auto r = search_run(ctx, {beam, c.reverse_any, false}, false, go);
      ASSERT_TRUE(r);
      ASSERT_EQ(r->seq, (std::vector<std::size_t>{0, 1}));
      EXPECT_EQ(r->entry[0].has_value(), c.reversed) << c.column << c.reverse_any << beam;
      if (c.reversed && r->entry[0]) {
        EXPECT_EQ(*r->entry[0], (geom::Pt{10, 0}));
      }
    }
  }
}

// A pile of 60 fills, run paths and two-ended columns in four threads over overlapping
// regions, some covering earlier ones, ordered by every setting of both passes: the
// orders, forced entries and merged blocks must stay exactly those the search has always given, so a
// faster search that changes any choice fails here.
TEST(SewingSearch, PileOrdersArePinned) {
  Maker mk;
  std::vector<EmbObject> list;
  std::vector<Sewable> objects;
  for (std::size_t i = 0; i < 60; ++i) {
    const double x = static_cast<double>(i % 8) * 5.5 + std::fmod(static_cast<double>(i) * 1.3, 1.7);
    const double y = static_cast<double>(i / 8) * 5.0 + std::fmod(static_cast<double>(i) * 0.7, 1.9);
    const ThreadIndex t{(i * 5 / 7) % 4};
    EmbObject o = i % 6 == 5   ? mk.line(x, y, x + 8.0, y + 3.0, t)
                  : i % 9 == 4 ? mk.two_ended(true, x, x + 6.0, y + 1.0, t)
                               : mk.fill(x, y, x + 6.2, y + 5.6, t);
    Sewable s{std::move(o), {}, i % 11 == 10 ? std::nullopt : std::optional<std::size_t>(i / 4)};
    // Every seventh covers the one two before it, so the sew-before lists have entries.
    if (i % 7 == 6) s.with = {objects[i - 2].object.id};
    objects.push_back(std::move(s));
  }
  // limit, pass, setting
  const std::uint64_t expected[2][2][5] = {
      {{3444486816027116166ull, 9688743691856359745ull, 9572871100359302893ull, 17553824258052497591ull, 7224029596223582193ull},
       {3444486816027116166ull, 9688743691856359745ull, 9572871100359302893ull, 17553824258052497591ull, 7224029596223582193ull}},
      {{3444486816027116166ull, 9113774569888890210ull, 9572871100359302893ull, 15815180290511410072ull, 7224029596223582193ull},
       {3444486816027116166ull, 9113774569888890210ull, 9572871100359302893ull, 15815180290511410072ull, 7224029596223582193ull}}};
  const SearchSetting settings[] = {{1, false, false}, {12, false, false}, {1, true, false}, {12, true, false}, {3, true, true}};
  for (std::size_t l = 0; l < 2; ++l) {
    const double limit = l == 0 ? 3.0 : 1.5;
    const Facts f = object_facts(objects, limit);
    const Context ctx{objects, f, Predicates(objects, f), limit};
    Progress go = always();
    for (std::size_t pass = 0; pass < 2; ++pass) {
      for (std::size_t k = 0; k < std::size(settings); ++k) {
        auto r = search_run(ctx, settings[k], pass == 1, go);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->seq.size(), objects.size());
        // FNV-1a over the order and the bits of every forced entry.
        std::uint64_t h = 14695981039346656037ull;
        const auto mix = [&](std::uint64_t v) {
          for (int b = 0; b < 8; ++b) {
            h ^= (v >> (8 * b)) & 0xffu;
            h *= 1099511628211ull;
          }
        };
        for (std::size_t v : r->seq) mix(v);
        // The blocks of one thread pulled together as well.
        std::vector<std::size_t> merged = r->seq;
        merge_blocks(ctx, merged);
        for (std::size_t v : merged) mix(v);
        for (const auto& e : r->entry) {
          mix(e ? 1u : 0u);
          if (e) {
            mix(std::bit_cast<std::uint64_t>(e->x));
            mix(std::bit_cast<std::uint64_t>(e->y));
          }
        }
        EXPECT_EQ(h, expected[l][pass][k]) << "limit " << limit << " pass " << pass << " setting " << k;
      }
    }
  }
}

TEST(SewingGrouping, ProgressAndCancel) {
  Progress never_called = [](float) -> bool {
    ADD_FAILURE() << "no steps, no progress";
    return true;
  };
  auto empty = group_by_thread({}, 3.0, never_called);
  ASSERT_TRUE(empty);
  ASSERT_EQ(empty->candidates.size(), 1u);
  EXPECT_TRUE(empty->candidates[0].empty());

  Maker mk;
  std::vector<float> seen;
  Progress count = [&](float v) {
    seen.push_back(v);
    return true;
  };
  auto one = group_by_thread(wrap({mk.fill(0, 0, 10, 10, A)}), 3.0, count);
  ASSERT_TRUE(one);
  EXPECT_EQ(seen, std::vector<float>(10, 0.99f));

  std::vector<EmbObject> many;
  for (int i = 0; i < 10; ++i) many.push_back(mk.fill(i * 20.0, 0, i * 20.0 + 10, 10, i % 2 ? A : B));
  int calls = 0;
  Progress stop_at_8 = [&](float) { return ++calls < 2; };  // step 0 goes on, step 8 stops
  EXPECT_FALSE(group_by_thread(wrap(many), 3.0, stop_at_8));
  EXPECT_EQ(calls, 2);
}

TEST(SewingGrouping, CycleFallsBackToLowestUnplaced) {
  Maker mk;
  auto objects = wrap({mk.fill(0, 0, 10, 10, A), mk.fill(20, 0, 30, 10, A)});
  objects[0].with = {objects[1].object.id};
  objects[1].with = {objects[0].object.id};
  Progress go = always();
  auto g = group_by_thread(objects, 3.0, go);
  ASSERT_TRUE(g);
  for (const auto& cand : g->candidates) {
    ASSERT_EQ(cand.size(), 2u);
    EXPECT_EQ(cand[0].id, objects[0].object.id);
  }
  EXPECT_EQ(g->reading.before_ids.at(objects[0].object.id.value), std::vector<ObjectId>{objects[1].object.id});
  EXPECT_EQ(g->reading.region_of.at(objects[0].object.id.value), no_region);
}

TEST(SewingGrouping, TwoRunsGiveIdenticalCandidates) {
  Maker mk;
  std::vector<EmbObject> objects;
  for (int i = 0; i < 12; ++i) {
    const double x = (i * 7) % 40;
    const double y = (i * 13) % 30;
    objects.push_back(i % 3 ? mk.fill(x, y, x + 6, y + 5, ThreadIndex{static_cast<std::size_t>(i % 3)})
                            : mk.line(x, y, x + 8, y + 3, C));
  }
  Progress go = always();
  auto a = group_by_thread(wrap(objects), 3.0, go);
  auto b = group_by_thread(wrap(objects), 3.0, go);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->candidates.size(), b->candidates.size());
  for (std::size_t i = 0; i < a->candidates.size(); ++i) {
    ASSERT_EQ(a->candidates[i].size(), objects.size());
    for (std::size_t k = 0; k < objects.size(); ++k) {
      EXPECT_EQ(a->candidates[i][k].id, b->candidates[i][k].id);
      EXPECT_EQ(a->candidates[i][k].seq, b->candidates[i][k].seq);
    }
  }
}

TEST(SewingGrouping, EachCandidateIsHandedOverAsItsRunEnds) {
  // The same drawing grouped on one thread and on four, with and without taking the
  // candidates early: the candidates are the same, and each one kept was handed over
  // once, exactly as it is returned, from its own run or from a later one of the same
  // result that ended first.
  Maker mk;
  std::vector<EmbObject> objects;
  for (int i = 0; i < 12; ++i) {
    const double x = (i * 7) % 40;
    const double y = (i * 13) % 30;
    objects.push_back(i % 3 ? mk.fill(x, y, x + 6, y + 5, ThreadIndex{static_cast<std::size_t>(i % 3)})
                            : mk.line(x, y, x + 8, y + 3, C));
  }
  Progress go = always();
  const auto plain = group_by_thread(wrap(objects), 3.0, go, 1);
  ASSERT_TRUE(plain);
  const auto ids = [](const std::vector<EmbObject>& list) {
    std::vector<ObjectId> out;
    for (const EmbObject& o : list) out.push_back(o.id);
    return out;
  };
  for (const unsigned workers : {1u, 4u}) {
    SCOPED_TRACE(workers);
    std::mutex mutex;
    std::multimap<std::size_t, std::vector<ObjectId>> handed;
    const EarlyCandidate take = [&](std::size_t source, const std::vector<EmbObject>& candidate, bool) {
      const std::lock_guard lock(mutex);
      handed.emplace(source, ids(candidate));
      return true;
    };
    const auto early = group_by_thread(wrap(objects), 3.0, go, workers, take);
    ASSERT_TRUE(early);
    ASSERT_EQ(early->candidates.size(), plain->candidates.size());
    ASSERT_EQ(early->sources.size(), early->candidates.size());
    ASSERT_EQ(early->tried_as.size(), early->candidates.size());
    for (std::size_t c = 0; c < early->candidates.size(); ++c) {
      EXPECT_EQ(ids(early->candidates[c]), ids(plain->candidates[c]));
      EXPECT_GE(early->tried_as[c], early->sources[c]);
      EXPECT_EQ(handed.count(early->tried_as[c]), 1u);
      const auto it = handed.find(early->tried_as[c]);
      ASSERT_NE(it, handed.end());
      EXPECT_EQ(it->second, ids(early->candidates[c]));
    }
  }
  // A no from the taker cancels the grouping.
  const EarlyCandidate refuse = [](std::size_t, const std::vector<EmbObject>&, bool) { return false; };
  EXPECT_FALSE(group_by_thread(wrap(objects), 3.0, go, 2, refuse));
}

// ---- refinement ----

TEST(SewingRefine, ShortRunsOfPathsAreSolvedExactly) {
  // Three collinear run paths 0.4 mm apart sewn out of order: the exact search sews
  // them end to end.
  Maker mk;
  auto objects = wrap({mk.line(0, 0, 10, 0, A), mk.line(10.4, 0, 20.4, 0, A), mk.line(20.8, 0, 30.8, 0, A)});
  const Facts f = object_facts(objects, 3.0);
  const Context ctx{objects, f, Predicates(objects, f), 3.0};
  RunResult r{{2, 0, 1}, std::vector<std::optional<geom::Pt>>(3)};
  refine_runs(ctx, r, false);
  const bool forwards = r.seq == std::vector<std::size_t>{0, 1, 2};
  const bool backwards = r.seq == std::vector<std::size_t>{2, 1, 0};
  EXPECT_TRUE(forwards || backwards);
  // A run of one object, and objects without ends, are left alone.
  RunResult single{{1}, std::vector<std::optional<geom::Pt>>(3)};
  refine_runs(ctx, single, false);
  EXPECT_EQ(single.seq, std::vector<std::size_t>{1});
}

TEST(SewingRefine, PredecessorsInsideTheRunAndLongRuns) {
  Maker mk;
  auto objects = wrap({mk.line(0, 0, 10, 0, A), mk.line(10.4, 0, 20.4, 0, A), mk.line(20.8, 0, 30.8, 0, A)});
  objects[0].with = {objects[2].object.id};  // 0 must follow 2
  const Facts f = object_facts(objects, 3.0);
  const Context ctx{objects, f, Predicates(objects, f), 3.0};
  RunResult r{{2, 1, 0}, std::vector<std::optional<geom::Pt>>(3)};
  refine_runs(ctx, r, false);
  const auto at = [&](std::size_t k) { return std::find(r.seq.begin(), r.seq.end(), k) - r.seq.begin(); };
  EXPECT_LT(at(2), at(0));
  // Nine paths in a row form a run too long to solve: left as it is.
  std::vector<EmbObject> nine;
  for (int i = 0; i < 9; ++i) nine.push_back(mk.line(i * 10.4, 0, i * 10.4 + 10, 0, A));
  auto many = wrap(nine);
  const Facts nf = object_facts(many, 3.0);
  const Context nctx{many, nf, Predicates(many, nf), 3.0};
  RunResult long_run{{8, 7, 6, 5, 4, 3, 2, 1, 0}, std::vector<std::optional<geom::Pt>>(9)};
  const RunResult before = long_run;
  refine_runs(nctx, long_run, false);
  EXPECT_EQ(long_run, before);
}

TEST(SewingRefine, OtherTwoEndedObjectsQualifyOnlyWithRefineAny) {
  // Three collinear pieces 0.4 mm apart handed in out of order: run paths are always
  // re-solved end to end; satin columns, two-ended as well, only when refine_any says.
  struct Case {
    bool column;
    bool refine_any;
    bool refined;
  };
  const Case cases[] = {{false, false, true}, {true, false, false}, {true, true, true}};
  for (const Case& c : cases) {
    Maker mk;
    auto objects = wrap({mk.two_ended(c.column, 0, 10, 0, A), mk.two_ended(c.column, 10.4, 20.4, 0, A),
                         mk.two_ended(c.column, 20.8, 30.8, 0, A)});
    const Facts f = object_facts(objects, 3.0);
    for (std::size_t k = 0; k < 3; ++k) ASSERT_TRUE(f.ends[k]) << k;
    const Context ctx{objects, f, Predicates(objects, f), 3.0};
    const RunResult given{{2, 0, 1}, std::vector<std::optional<geom::Pt>>(3)};
    RunResult r = given;
    refine_runs(ctx, r, c.refine_any);
    if (c.refined) {
      const bool forwards = r.seq == std::vector<std::size_t>{0, 1, 2};
      const bool backwards = r.seq == std::vector<std::size_t>{2, 1, 0};
      EXPECT_TRUE(forwards || backwards) << c.column << c.refine_any;
    } else {
      EXPECT_EQ(r, given) << c.column << c.refine_any;
    }
  }
}

TEST(SewingRefine, ExactSearchMatchesEveryOrderTried) {
  // Small random runs of paths between a fill before and a fill after: the refined
  // order costs as little as the best of all orders and directions.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> at(0.0, 12.0);
  for (int trial = 0; trial < 12; ++trial) {
    Maker mk;
    const std::size_t m = 2 + static_cast<std::size_t>(trial % 4);
    std::vector<EmbObject> v{mk.fill(0, 0, 4, 4, A)};
    for (std::size_t k = 0; k < m; ++k) {
      const double x = at(random);
      const double y = at(random);
      v.push_back(mk.line(x, y, x + at(random) * 0.3 + 0.6, y + at(random) * 0.2, A));
    }
    v.push_back(mk.fill(8, 8, 14, 14, A));
    auto objects = wrap(v);
    if (trial % 3 == 0) objects[2].with = {objects[1].object.id};
    const Facts f = object_facts(objects, 3.0);
    const Context ctx{objects, f, Predicates(objects, f), 3.0};
    RunResult original{std::vector<std::size_t>(m + 2), std::vector<std::optional<geom::Pt>>(m + 2)};
    std::iota(original.seq.begin(), original.seq.end(), std::size_t{0});
    std::vector<std::size_t> perm(m);
    std::iota(perm.begin(), perm.end(), std::size_t{0});
    auto cheapest = [&](const std::vector<std::size_t>& order) {
      double best = std::numeric_limits<double>::infinity();
      for (std::uint32_t dirs = 0; dirs < (1u << m); ++dirs) {
        std::vector<std::pair<std::size_t, std::size_t>> o;
        for (std::size_t t = 0; t < m; ++t) o.emplace_back(order[t], (dirs >> t) & 1u);
        best = std::min(best, run_order_cost(ctx, original, 1, m, o));
      }
      return best;
    };
    double brute = std::numeric_limits<double>::infinity();
    do {
      brute = std::min(brute, cheapest(perm));
    } while (std::next_permutation(perm.begin(), perm.end()));
    RunResult refined = original;
    refine_runs(ctx, refined, false);
    std::vector<std::size_t> found;
    for (std::size_t t = 0; t < m; ++t) found.push_back(refined.seq[1 + t] - 1);
    EXPECT_NEAR(cheapest(found), brute, 1e-9) << trial;
    EXPECT_EQ(refined.seq.front(), 0u);
    EXPECT_EQ(refined.seq.back(), m + 1);
  }
}

// ---- block merging and candidates ----

TEST(SewingMerge, BlocksOfOneThreadJoinUnlessTied) {
  Maker mk;
  auto objects = wrap({mk.fill(0, 0, 10, 10, A), mk.fill(20, 0, 30, 10, B), mk.fill(40, 0, 50, 10, A)});
  {
    const Facts f = object_facts(objects, 3.0);
    const Context ctx{objects, f, Predicates(objects, f), 3.0};
    std::vector<std::size_t> seq{0, 1, 2};
    merge_blocks(ctx, seq);
    EXPECT_EQ(seq, (std::vector<std::size_t>{0, 2, 1}));
  }
  {
    // 2 must follow 1 (listed), so the later A cannot move up; A moves down instead.
    auto tied = objects;
    tied[2].with = {tied[1].object.id};
    const Facts f = object_facts(tied, 3.0);
    const Context ctx{tied, f, Predicates(tied, f), 3.0};
    std::vector<std::size_t> seq{0, 1, 2};
    merge_blocks(ctx, seq);
    EXPECT_EQ(seq, (std::vector<std::size_t>{1, 0, 2}));
  }
}

TEST(SewingMerge, AStretchBetweenTwoBlocksPartsWhenNeitherBlockCanPassIt) {
  // Blocks of A at 0 and 3 with objects 1 (thread B) and 2 (thread C) between them. 3
  // must follow 1 and 2 must follow 0, so neither A block passes the whole stretch; but 1
  // needs nothing of A and 3 nothing of 2: 1 goes before the joined A blocks, 2 after.
  struct Case {
    const char* name;
    std::vector<std::pair<std::size_t, std::size_t>> follows;  // (later, earlier)
    std::vector<std::size_t> want;
  };
  const Case cases[] = {
      {"the stretch parts", {{3, 1}, {2, 0}}, {1, 0, 3, 2}},
      {"what must follow A is what B needs: a real chain", {{3, 2}, {2, 0}}, {0, 1, 2, 3}},
      {"a chain through the whole stretch", {{1, 0}, {2, 1}, {3, 2}}, {0, 1, 2, 3}},
  };
  Maker mk;
  for (const Case& c : cases) {
    auto objects = wrap({mk.fill(0, 0, 10, 10, A), mk.fill(20, 0, 30, 10, B), mk.fill(40, 0, 50, 10, C),
                         mk.fill(60, 0, 70, 10, A)});
    for (const auto& [later, earlier] : c.follows) objects[later].with.push_back(objects[earlier].object.id);
    const Facts f = object_facts(objects, 3.0);
    const Context ctx{objects, f, Predicates(objects, f), 3.0};
    std::vector<std::size_t> seq{0, 1, 2, 3};
    merge_blocks(ctx, seq);
    EXPECT_EQ(seq, c.want) << c.name;
  }
}

TEST(SewingMerge, BranchesFollowTouchingFillsWithinTheRunStillToCome) {
  // Random tiles in two threads, touching their neighbours, in random orders: an object
  // is branched into exactly when fills of its thread, each touching the next, lead to
  // it from the object before it through objects placed from it to the end of its run.
  std::mt19937 rng(3);
  for (int trial = 0; trial < 6; ++trial) {
    Maker mk;
    std::vector<EmbObject> tiles;
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 6; ++col) {
        const double x = col * 10.1, y = row * 10.1;
        tiles.push_back(mk.fill(x, y, x + 10, y + 10, (rng() % 3 == 0) ? B : A));
      }
    auto objects = wrap(std::move(tiles));
    const Facts f = object_facts(objects, 3.0);
    const Facts spread = object_facts(objects, 3.0, 4);
    ASSERT_EQ(spread.touching, f.touching) << "trial " << trial;  // the same pairs on any number of threads
    const Context ctx{objects, f, Predicates(objects, f), 3.0};
    RunResult r{std::vector<std::size_t>(objects.size()), std::vector<std::optional<geom::Pt>>(objects.size())};
    std::iota(r.seq.begin(), r.seq.end(), std::size_t{0});
    std::shuffle(r.seq.begin(), r.seq.end(), rng);
    const auto list = candidate_list(ctx, r);
    ASSERT_EQ(list.size(), r.seq.size());
    const auto color = [&](std::size_t k) { return objects[k].object.color; };
    for (std::size_t h = 1; h < r.seq.size(); ++h) {
      std::size_t end = h;
      while (end < r.seq.size() && color(r.seq[end]) == color(r.seq[h - 1])) ++end;
      const std::vector<std::size_t> stretch(r.seq.begin() + static_cast<std::ptrdiff_t>(h),
                                             r.seq.begin() + static_cast<std::ptrdiff_t>(end));
      std::vector<std::size_t> reached{r.seq[h - 1]};
      for (std::size_t i = 0; i < reached.size(); ++i)
        for (const std::size_t t : f.touching[reached[i]])
          if (std::count(stretch.begin(), stretch.end(), t) != 0 && std::count(reached.begin(), reached.end(), t) == 0)
            reached.push_back(t);
      const bool expected = std::count(reached.begin(), reached.end(), r.seq[h]) != 0;
      EXPECT_EQ(list[h - 1].seq.branch, expected) << "trial " << trial << " position " << h;
    }
  }
}

TEST(SewingMerge, CandidateListsCarryEntriesAndBranches) {
  Maker mk;
  auto objects = wrap({mk.fill(0, 0, 10, 10, A), mk.fill(10.1, 0, 20, 10, A), mk.fill(40, 0, 50, 10, B)});
  objects[1].object.seq.entry = geom::Pt{11, 1};  // kept when placed forwards
  const Facts f = object_facts(objects, 3.0);
  const Context ctx{objects, f, Predicates(objects, f), 3.0};
  RunResult r{{0, 1, 2}, std::vector<std::optional<geom::Pt>>(3)};
  r.entry[2] = geom::Pt{41, 1};
  auto list = candidate_list(ctx, r);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(list[0].seq.branch);
  EXPECT_FALSE(list[1].seq.branch);
  EXPECT_FALSE(list[2].seq.branch);
  EXPECT_EQ(list[1].seq.entry, (geom::Pt{11, 1}));
  EXPECT_EQ(list[2].seq.entry, (geom::Pt{41, 1}));
}

// ---- reading order ----

ReadingGroup group(std::size_t i, double x0, double y0, double x1, double y1) {
  ReadingGroup g{{i}, {}};
  g.box.include({x0, y0});
  g.box.include({x1, y1});
  return g;
}

TEST(SewingReading, RowsAndColumns) {
  // Tops differ a little, overlap more than half: one row, left to right.
  auto order = in_reading_order({group(0, 20, 1, 30, 11), group(1, 0, 0, 10, 10), group(2, 40, 2, 50, 12)});
  EXPECT_EQ(order, (std::vector<std::vector<std::size_t>>{{1}, {0}, {2}}));
  // Exactly half the smaller height: a new row.
  order = in_reading_order({group(0, 20, 5, 30, 15), group(1, 0, 0, 10, 10)});
  EXPECT_EQ(order, (std::vector<std::vector<std::size_t>>{{1}, {0}}));
  // The empty box goes last in a row of its own.
  order = in_reading_order({ReadingGroup{{0}, {}}, group(1, 30, 0, 40, 10), group(2, 0, 0, 10, 10)});
  EXPECT_EQ(order, (std::vector<std::vector<std::size_t>>{{2}, {1}, {0}}));
}

TEST(SewingReading, BlockRegroupsAndRespectsPredecessors) {
  Maker mk;
  std::vector<EmbObject> objects{mk.fill(30, 0, 40, 10, A), mk.fill(0, 0, 10, 10, A), mk.fill(15, 0, 25, 10, A)};
  Reading reading;
  for (auto& o : objects) reading.box_of[o.id.value] = {};
  auto box = [](double x0, double x1) {
    BBox b;
    b.include({x0, 0});
    b.include({x1, 10});
    return b;
  };
  reading.box_of[objects[0].id.value] = box(30, 40);
  reading.box_of[objects[1].id.value] = box(0, 10);
  reading.box_of[objects[2].id.value] = box(15, 25);
  auto out = Reading::block(reading, objects, 0);
  ASSERT_TRUE(out);
  EXPECT_EQ((*out)[0].id, objects[1].id);
  EXPECT_EQ((*out)[1].id, objects[2].id);
  EXPECT_EQ((*out)[2].id, objects[0].id);
  // Already in reading order: nothing.
  EXPECT_FALSE(Reading::block(reading, *out, 0));
  // 1 must follow 0: 1 waits, and the arrangement is then 0, 2... rejected when a
  // predecessor still stands after its follower.
  reading.before_ids[objects[1].id.value] = {objects[0].id};
  auto waited = Reading::block(reading, objects, 0);
  ASSERT_TRUE(waited);
  EXPECT_EQ((*waited)[0].id, objects[2].id);
  EXPECT_EQ((*waited)[1].id, objects[0].id);
  EXPECT_EQ((*waited)[2].id, objects[1].id);
  // Same region groups across another region's object.
  Reading regions = reading;
  regions.before_ids.clear();
  regions.region_of[objects[0].id.value] = 7;
  regions.region_of[objects[2].id.value] = 7;
  regions.region_of[objects[1].id.value] = 3;
  auto grouped = Reading::block(regions, objects, 0);
  ASSERT_TRUE(grouped);
  EXPECT_EQ((*grouped)[0].id, objects[1].id);
  EXPECT_EQ((*grouped)[1].id, objects[0].id);
  EXPECT_EQ((*grouped)[2].id, objects[2].id);
}

TEST(SewingReading, DisorderCountsPairsAgainstReadingOrder) {
  Maker mk;
  auto left = mk.fill(0, 0, 10, 10, A);
  auto right = mk.fill(20, 0, 30, 10, A);
  auto below = mk.fill(0, 20, 10, 30, A);
  auto other = mk.fill(20, 0, 30, 10, B);
  EXPECT_EQ(reading_disorder({left, right, below}), 0u);
  EXPECT_EQ(reading_disorder({right, left, below}), 1u);
  EXPECT_EQ(reading_disorder({below, left, right}), 2u);
  EXPECT_EQ(reading_disorder({other, left}), 0u);
}

// ---- trial sewing and finishing ----

TEST(SewingFinish, ComparisonRule) {
  auto sewn = [](double cost, std::size_t disorder) {
    Sewn s;
    s.cost = cost;
    s.disorder = disorder;
    return s;
  };
  EXPECT_TRUE(replaces_best(sewn(100.0 + 13.0, 1), sewn(100.0, 2)));    // within 40/3, less disorder
  EXPECT_FALSE(replaces_best(sewn(100.0 + 13.34, 1), sewn(100.0, 2)));  // beyond 40/3
  EXPECT_TRUE(replaces_best(sewn(80.0, 5), sewn(100.0, 0)));           // 20 cheaper wins anyway
  EXPECT_TRUE(replaces_best(sewn(99.0, 2), sewn(100.0, 2)));
  EXPECT_FALSE(replaces_best(sewn(100.0 - 1e-10, 2), sewn(100.0, 2)));
  EXPECT_FALSE(replaces_best(sewn(100.0, 2), sewn(100.0, 2)));
}

TEST(SewingFinish, SplitThreadNotes) {
  Maker mk;
  Design d = mk.d;
  d.threads.resize(3);
  d.threads[0].name = "Red";
  d.threads[1].name = "Green";
  d.threads[2].name = "Blue";
  auto named = [&](ThreadIndex t, const char* name) {
    auto o = mk.fill(0, 0, 1, 1, t, false);
    o.name = name;
    return o;
  };
  struct Case {
    std::vector<ThreadIndex> threads;
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {{A, B, A}, {"Red is sewn in 2 blocks: g1 (Green) has to sew between them, over the first and under the next."}},
      {{A, B, A, B},
       {"Red is sewn in 2 blocks: g1 (Green) has to sew between them, over the first and under the next.",
        "Green is sewn in 2 blocks: r2 (Red) has to sew between them, over the first and under the next."}},
      {{A, B, C}, {}},
  };
  for (const Case& c : cases) {
    d.objects.clear();
    d.objects.push_back(named(C, "base"));
    const char* names[] = {"r0", "g1", "r2", "g3"};
    for (std::size_t i = 0; i < c.threads.size(); ++i) d.objects.push_back(named(c.threads[i], names[i]));
    EXPECT_EQ(split_thread_notes(d, 1), c.notes);
  }
}

TEST(SewingFinish, TrialOfOneObjectAndFixes) {
  Maker mk;
  Design d = mk.d;
  d.objects.push_back(mk.fill(0, 0, 10, 10, A));
  Progress go = always();
  auto one = sew_through(d, 1, {mk.fill(50, 0, 60, 10, A)}, go);
  ASSERT_TRUE(one);
  EXPECT_EQ(d.objects.size(), 2u);
  EXPECT_EQ(one->sewn.size(), 1u);
  EXPECT_EQ(one->sewn[0].seq.trim, design::params::Trim::Auto);  // the first travel is never fixed
  EXPECT_GT(one->cost, 0.0);                                     // the base object's trim counts
  // A false answer at the last check answers nothing.
  Progress stop = [](float) { return false; };
  EXPECT_FALSE(sew_through(d, 1, {mk.fill(50, 0, 60, 10, A)}, stop));
}

TEST(SewingFinish, TrialFixesTheWorstTravelFirstByBranchThenTrim) {
  // Two same-thread fills 2 mm apart: the travel between them shows (over 1.0 mm, under
  // the trim length). The first fix turns the branch mark off, the second forces a trim.
  Maker mk;
  Design d = mk.d;
  auto first = mk.fill(0, 0, 10, 10, A);
  first.seq.branch = true;
  const std::vector<EmbObject> pair{first, mk.fill(12, 0, 22, 10, A)};
  std::size_t rounds = 0;
  Progress count = [&](float) {
    ++rounds;
    return true;
  };
  auto sewn = sew_through(d, 0, pair, count);
  ASSERT_TRUE(sewn);
  EXPECT_FALSE(sewn->sewn[0].seq.branch);
  EXPECT_EQ(sewn->sewn[0].seq.trim, design::params::Trim::Always);
  EXPECT_EQ(rounds, 3u);  // two fixes and the final check
  EXPECT_TRUE(sewn->order[0].seq.branch);  // the order is kept as handed in
  // Once trimmed, the same order has nothing left to fix.
  rounds = 0;
  auto again = sew_through(d, 0, sewn->sewn, count);
  ASSERT_TRUE(again);
  EXPECT_EQ(rounds, 1u);
  EXPECT_DOUBLE_EQ(again->cost, sewn->cost);
}

TEST(SewingFinish, EmptyAndCancelled) {
  Maker mk;
  Design d = mk.d;
  d.objects.push_back(mk.fill(0, 0, 10, 10, A));
  Progress go = always();
  auto r = finish({}, d, {"kept"}, 0, false, go);
  ASSERT_TRUE(r);
  EXPECT_EQ(d.objects.size(), 1u);
  EXPECT_EQ(r->notes, std::vector<std::string>{"kept"});
  EXPECT_EQ(r->objects, 0u);

  std::vector<float> seen;
  Progress refuse = [&](float v) {
    seen.push_back(v);
    return seen.size() < 2;
  };
  std::vector<EmbObject> many;
  for (int i = 0; i < 9; ++i) many.push_back(mk.fill(i * 20.0, 0, i * 20.0 + 10, 10, A, false));
  EXPECT_FALSE(finish(wrap(many), d, {}, 1, false, refuse));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FLOAT_EQ(seen[0], 0.95f);
  EXPECT_FLOAT_EQ(seen[1], 8.0f * 0.04f / 9.0f + 0.95f);
}

TEST(SewingFinish, ReadingOrderTrialOnlyForABlockOutOfOrder) {
  // X (thread B) lies over one of two A fills in a row, so it is sewn first and the A
  // fill under it next. Over the left fill the A block is already in reading order and
  // costs no trial beyond the candidates; over the right fill one more trial tries the
  // block left to right.
  struct Case {
    double x_over;
    std::size_t extra;
  };
  for (Case c : {Case{0.0, 0}, Case{30.0, 1}}) {
    Maker mk;
    auto stitched = [&](EmbObject o) {
      o.params.rev = 1;  // kept as stitched by finishing
      return o;
    };
    const std::vector<EmbObject> v{stitched(mk.fill(c.x_over + 2, 2, c.x_over + 8, 8, B)),
                                   stitched(mk.fill(0, 0, 10, 10, A)), stitched(mk.fill(30, 0, 40, 10, A))};
    Progress go = always();
    auto g = group_by_thread(wrap(v), 3.0, go);
    ASSERT_TRUE(g);
    for (const auto& cand : g->candidates) {
      ASSERT_EQ(cand.size(), 3u);
      EXPECT_EQ(cand[0].id, v[0].id);
      EXPECT_EQ(cand[1].id, c.x_over == 0.0 ? v[1].id : v[2].id) << c.x_over;
    }
    Design d = mk.d;
    FinishStats stats;
    ASSERT_TRUE(finish(wrap(v), d, {}, 2, false, go, &stats));
    EXPECT_EQ(stats.trials, g->candidates.size() + c.extra) << c.x_over;
    ASSERT_EQ(d.objects.size(), 3u);
  }
}

TEST(SewingFinish, FinishesDeterministicallyWithNotesAndSmoothing) {
  Maker mk;
  const std::vector<EmbObject> v{mk.fill(0, 0, 10, 10, A, false), mk.fill(5, 0, 15, 10, B, false),
                                 mk.fill(10, 0, 20, 10, A, false), mk.line(0, 20, 20, 20, C)};
  auto make = [&] { return wrap(v); };
  auto run = [&](bool smooth, FinishStats* stats) {
    Design d = mk.d;
    Progress go = always();
    auto r = finish(make(), d, {}, 3, smooth, go, stats);
    EXPECT_TRUE(r);
    return std::pair{d, r.value_or(AutoResult{})};
  };
  FinishStats stats;
  auto [d1, r1] = run(false, &stats);
  auto [d2, r2] = run(false, nullptr);
  ASSERT_EQ(d1.objects.size(), 4u);
  EXPECT_EQ(r1.objects, 4u);
  EXPECT_EQ(r1.threads, 3u);
  EXPECT_GE(stats.trials, 1u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(d1.objects[i].id, d2.objects[i].id);
    EXPECT_EQ(d1.objects[i].seq, d2.objects[i].seq);
    EXPECT_TRUE(d1.objects[i].cached_blocks);
    EXPECT_EQ(d1.objects[i].params.rev, 1);
  }
  // B lies over both A fills: A is sewn in two blocks around it.
  EXPECT_EQ(r1.notes.size(), 1u);
  auto [d3, r3] = run(true, nullptr);
  for (const auto& o : d3.objects) EXPECT_FALSE(o.cached_blocks);
}

TEST(SewingFinish, AnyNumberOfWorkersGivesTheSameDesign) {
  // Thirty overlapping fills and paths in three threads, so that there are several
  // candidates and colour blocks for reading-order trials; the objects start without
  // stitches. One worker, two and eight must leave the same objects, blocks, stitch list,
  // notes and trial count.
  Maker mk;
  std::vector<EmbObject> v;
  for (int i = 0; i < 30; ++i) {
    const double x = (i % 6) * 7.0 + std::fmod(i * 1.7, 2.0);
    const double y = (i / 6) * 7.0 + std::fmod(i * 0.9, 2.0);
    const ThreadIndex t{static_cast<std::size_t>((i * 7 / 5) % 3)};
    v.push_back(i % 5 == 4 ? mk.line(x, y, x + 9, y + 4, t) : mk.fill(x, y, x + 8, y + 7.5, t, false));
  }
  struct Outcome {
    Design design;
    AutoResult result;
    std::size_t trials = 0;
  };
  const auto run = [&](unsigned workers) {
    Outcome out{mk.d, {}, 0};
    Progress go = always();
    FinishStats stats;
    auto r = finish(wrap(v), out.design, {"kept"}, 3, false, go, &stats, workers);
    EXPECT_TRUE(r);
    out.result = r.value_or(AutoResult{});
    out.trials = stats.trials;
    return out;
  };
  const Outcome one = run(1);
  ASSERT_EQ(one.design.objects.size(), v.size());
  EXPECT_GT(one.trials, 1u);
  const pattern::Pattern sewn = stitch::plan_design(const_cast<Design&>(one.design));
  for (const unsigned workers : {2u, 8u}) {
    const Outcome many = run(workers);
    EXPECT_EQ(many.result, one.result) << workers;
    EXPECT_EQ(many.trials, one.trials) << workers;
    ASSERT_EQ(many.design.objects.size(), one.design.objects.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      const auto& a = one.design.objects[i];
      const auto& b = many.design.objects[i];
      EXPECT_EQ(a.id, b.id) << workers << " " << i;
      EXPECT_EQ(a.seq, b.seq) << workers << " " << i;
      ASSERT_TRUE(a.cached_blocks && b.cached_blocks);
      EXPECT_EQ(*a.cached_blocks, *b.cached_blocks) << workers << " " << i;
    }
    Design copy = many.design;
    EXPECT_EQ(stitch::plan_design(copy).stitches, sewn.stitches) << workers;
  }
}

}  // namespace
}  // namespace sewing_test
}  // namespace tavelo::autodigitize::sewing
