#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

#include "stitch/fill/fill.hpp"
#include "support/shapes.hpp"

namespace tavelo::stitch::fill {
namespace order_test {
namespace {

using test_support::rings::circle;
using test_support::rings::rect;
constexpr double kInf = std::numeric_limits<double>::infinity();

// The records a fill would make, reduced to what ordering reads: sewn back and
// forth from one end (forward) or the other (backward).
SectionRecord record_of(const Section& spans) {
  SectionRecord rec;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const Span& s = spans[i];
    const bool even = i % 2 == 0;
    rec.forward.push_back({even ? s.x0 : s.x1, s.y});
    rec.forward.push_back({even ? s.x1 : s.x0, s.y});
    rec.backward.push_back({even ? s.x1 : s.x0, s.y});
    rec.backward.push_back({even ? s.x0 : s.x1, s.y});
  }
  rec.outline = chain_area(spans, 0.2);
  return rec;
}

// ---- a literal reading of the ordering rules: every candidate weighed afresh ----

class Reference {
 public:
  Reference(const std::vector<SectionRecord>& records, const std::vector<Section>& spans)
      : records_(records), spans_(spans), n_(records.size()) {
    // A jump outweighs any travel inside the fill: 40 plus the diagonal of every entry
    // and exit.
    double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
    for (std::size_t s = 0; s < n_; ++s)
      for (int v = 0; v < 4; ++v)
        for (const Pt q : {entry(s, v), exit(s, v)}) {
          x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
        }
    jump_ = 40.0 + std::hypot(x1 - x0, y1 - y0);
  }

  double jump() const { return jump_; }

  // The order grown backwards from `last` in `variant`, and what it costs.
  Order grow(std::size_t last, int variant, double& cost) const {
    std::vector<bool> placed(n_, false);
    Order out;
    cost = entry_ok(last, variant, placed) ? 0.0 : jump_;
    placed[last] = true;
    out.push_back({last, static_cast<std::uint8_t>(variant)});
    Pt front = entry(last, variant);
    while (out.size() < n_) {
      struct Best {
        double cost;
        std::size_t s;
        int v;
      };
      std::optional<Best> best;
      const auto weigh = [&](std::size_t t, int v, double extra) {
        const double c = extra + Pt::dist(exit(t, v), front) + (entry_ok(t, v, placed) ? 0.0 : jump_);
        if (!best || c < best->cost) best = Best{c, t, v};  // ties: the lower section, then variant
      };
      for (std::size_t t = 0; t < n_; ++t)
        for (int v = 0; v < 4 && !placed[t]; ++v) {
          const int lead = leads(t, v, placed);
          if (lead > 0) weigh(t, v, lead == 2 ? 0.0 : 20.0);
        }
      if (!best) {
        for (std::size_t t = 0; t < n_; ++t)
          for (int v = 0; v < 4 && !placed[t]; ++v) weigh(t, v, jump_);
      }
      cost += best->cost;
      placed[best->s] = true;
      out.push_back({best->s, static_cast<std::uint8_t>(best->v)});
      front = entry(best->s, best->v);
    }
    std::reverse(out.begin(), out.end());
    return out;
  }

  // Grown from up to 24 last sections spread over the scan order, each in every
  // variant; the cheapest, the earlier start among equals.
  std::vector<Order> orders() const {
    const std::size_t starts = std::min<std::size_t>(n_, 24);
    std::optional<Order> best;
    double best_cost = 0.0;
    for (std::size_t k = 0; k < starts; ++k)
      for (int v = 0; v < 4; ++v) {
        double cost = 0.0;
        Order o = grow(k * n_ / starts, v, cost);
        if (!best || cost < best_cost) {
          best = o;
          best_cost = cost;
        }
      }
    return {*best};
  }

  // How the exit of (s, v) leads into the sections still to come (`later`): 2 within
  // 0.3 mm along the row of one of their spans in the rows beside it or its own, 1
  // within 0.6 mm, 0 not at all.
  int leads(std::size_t s, int v, const std::vector<bool>& later) const {
    const long long row = exit_row(s, v);
    const double x = exit(s, v).x;
    if (near(row, x, 0.3, later, s)) return 2;
    return near(row, x, 0.6, later, s) ? 1 : 0;
  }

  const std::vector<Pt>& list(std::size_t s, int v) const {
    return v / 2 == 0 ? records_[s].forward : records_[s].backward;
  }
  Pt entry(std::size_t s, int v) const { return v % 2 == 0 ? list(s, v).front() : list(s, v).back(); }
  Pt exit(std::size_t s, int v) const { return v % 2 == 0 ? list(s, v).back() : list(s, v).front(); }
  long long exit_row(std::size_t s, int v) const {
    return static_cast<long long>((v % 2 == 0 ? spans_[s].back() : spans_[s].front()).row);
  }

 private:
  long long entry_row(std::size_t s, int v) const {
    return static_cast<long long>((v % 2 == 0 ? spans_[s].front() : spans_[s].back()).row);
  }
  // The entry's row end lies where the rim runs so nearly along the rows that the band
  // 0.2 mm inside it stays more than 0.5 mm away along the row; a one-row section has
  // no slope to judge.
  bool wedge(std::size_t s, int v) const {
    const Section& sp = spans_[s];
    if (sp.size() < 2) return false;
    const Span& end = v % 2 == 0 ? sp.front() : sp.back();
    const Span& in = v % 2 == 0 ? sp[1] : sp[sp.size() - 2];
    const double x = entry(s, v).x;
    const bool low = std::abs(x - end.x0) <= std::abs(x - end.x1);
    const double slope = (low ? end.x0 - in.x0 : end.x1 - in.x1) / (in.y - end.y);
    return 0.2 * std::sqrt(1.0 + slope * slope) > 0.5;
  }
  // A wedge entry needs a way in from a section still to come.
  bool entry_ok(std::size_t s, int v, const std::vector<bool>& later) const {
    return !wedge(s, v) || near(entry_row(s, v), entry(s, v).x, 0.6, later, s);
  }

  bool near(long long row, double x, double tol, const std::vector<bool>& among, std::size_t skip) const {
    for (std::size_t t = 0; t < n_; ++t) {
      if (!among[t] || t == skip) continue;
      for (const Span& sp : spans_[t]) {
        const long long r = static_cast<long long>(sp.row);
        if (r >= row - 1 && r <= row + 1 && sp.x0 - tol <= x && x <= sp.x1 + tol) return true;
      }
    }
    return false;
  }

  const std::vector<SectionRecord>& records_;
  const std::vector<Section>& spans_;
  std::size_t n_;
  double jump_ = 40.0;
};

struct Layout {
  std::vector<SectionRecord> records;
  std::vector<Section> spans;
};

Layout layout_of(const Rings& rings, double angle_deg, double spacing) {
  Layout l;
  l.spans = scan(rings, angle_deg * std::numbers::pi / 180, Rows{Rows::Even{spacing}}, 0, 4 * spacing, false, true);
  for (const Section& s : l.spans) l.records.push_back(record_of(s));
  return l;
}

Rings random_holed_shape(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(0, 1);
  const int n = 6 + static_cast<int>(u(rng) * 30);
  Ring outer;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    const double r = 15 * (0.5 + 0.5 * u(rng));
    outer.push_back({r * std::cos(a), r * std::sin(a)});
  }
  Rings rings{outer};
  const int holes = 1 + static_cast<int>(u(rng) * 6);
  for (int h = 0; h < holes; ++h)
    rings.push_back(circle({u(rng) * 14 - 7, u(rng) * 14 - 7}, 0.6 + 1.6 * u(rng), 12));
  return rings;
}

// Every order holds every section once, in one of its four variants.
void expect_permutations(const std::vector<Order>& orders, std::size_t n) {
  ASSERT_EQ(orders.size(), 1u);
  for (const Order& o : orders) {
    ASSERT_EQ(o.size(), n);
    std::vector<bool> seen(n, false);
    for (const Placement& p : o) {
      ASSERT_LT(p.section, n);
      EXPECT_FALSE(seen[p.section]);
      seen[p.section] = true;
      EXPECT_LT(p.variant, 4);
    }
  }
}

// The places in the order where a section's exit leads into none of the sections still
// to come, so that the needle must jump (or travel over sewn rows) to go on.
std::vector<std::size_t> dead_ends(const Reference& ref, const Order& order, std::size_t n) {
  std::vector<bool> later(n, true);
  std::vector<std::size_t> out;
  for (std::size_t k = 0; k + 1 < order.size(); ++k) {
    later[order[k].section] = false;
    if (ref.leads(order[k].section, order[k].variant, later) == 0) out.push_back(k);
  }
  return out;
}

TEST(OrderSections, MatchesTheLiteralRulesOnRandomFills) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> u(0, 1);
  int checked = 0;
  for (int i = 0; i < 150; ++i) {
    SCOPED_TRACE(i);
    const Layout l = layout_of(random_holed_shape(rng), 360 * u(rng), 0.6 + 1.5 * u(rng));
    if (l.spans.size() < 2) continue;
    const auto got = order_sections(l.records, l.spans);
    expect_permutations(got, l.spans.size());
    EXPECT_EQ(got, Reference(l.records, l.spans).orders());
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

TEST(OrderSections, TwoSeparatePiecesAreJoinedByOneJumpFromTheNearestCorner) {
  // Two separate equal squares 6 mm apart: whichever is sewn first ends at a corner
  // facing the other, and the jump goes straight across the gap to the other's facing
  // corner in the same row. Both ways cost the same; the order grown from the lower
  // section (sewn last) stays.
  const Layout l = layout_of({rect(0, 0, 4, 4), rect(10, 0, 14, 4)}, 0, 1.0);
  ASSERT_EQ(l.spans.size(), 2u);
  const auto orders = order_sections(l.records, l.spans);
  expect_permutations(orders, 2);
  const Reference ref(l.records, l.spans);
  EXPECT_EQ(orders, ref.orders());
  const Order& o = orders[0];
  EXPECT_EQ(o[1].section, 0u);
  const Pt out = ref.exit(o[0].section, o[0].variant), in = ref.entry(o[1].section, o[1].variant);
  EXPECT_DOUBLE_EQ(Pt::dist(out, in), 6.0);
  EXPECT_EQ(dead_ends(ref, o, 2), std::vector<std::size_t>{0});
  // The jump weighs more than any travel inside the fill could: 40 plus the diagonal.
  double cost = 0.0;
  EXPECT_EQ(ref.grow(0, o[1].variant, cost), o);
  EXPECT_GT(ref.jump(), 40.0 + 14.0);
  EXPECT_DOUBLE_EQ(cost, ref.jump() + 6.0);
}

TEST(OrderSections, ARingWithAHoleIsSewnWithoutAJump) {
  const Layout l = layout_of({rect(0, 0, 10, 10), rect(3, 3, 7, 7)}, 0, 1.0);
  ASSERT_EQ(l.spans.size(), 4u);  // top, left, right, bottom
  const auto orders = order_sections(l.records, l.spans);
  expect_permutations(orders, 4);
  const Reference ref(l.records, l.spans);
  EXPECT_EQ(orders, ref.orders());
  EXPECT_EQ(dead_ends(ref, orders[0], 4), std::vector<std::size_t>{});
  // Round the hole: the left side down from its x0 end, the bottom from its last row
  // (ending beside the right side), the right side up from its bottom, and the top,
  // which both sides lead into, last, sewn from its bottom row. Every exit lies on a
  // corner of the section sewn next.
  const Order want{{1, 0}, {3, 3}, {2, 3}, {0, 1}};
  EXPECT_EQ(orders[0], want);
}

// Connected fills of many sections, among them rims crossing the rows at 45 degrees
// (row ends moving one pitch from row to row) and holes in staggered rows that box
// sections in when the order sews the wrong way round them: every section's exit
// leads into the sections still to come, so the needle never has to jump.
TEST(OrderSections, ConnectedFillsAreSewnWithoutADeadEnd) {
  Rings plate{rect(-100, -75, 100, 75)};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 5; ++c) plate.push_back(circle({-87.5 + 40.0 * c + (r % 2) * 15.0, -54 + 36.0 * r}, 9, 48));
  Rings grid{rect(-100, -100, 100, 100)};
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) grid.push_back(circle({-90 + 20.0 * c, -90 + 20.0 * r}, 4, 32));
  Rings comb{rect(0, 0, 60, 20)};
  for (int i = 0; i < 14; ++i) comb.push_back(rect(2 + 4 * i, 3, 4 + 4 * i, 17));
  struct Case {
    const char* name;
    Rings rings;
    double angle;
    double spacing;
  };
  const Case cases[] = {
      {"a ring with a square hole", {rect(0, 0, 10, 10), rect(3, 3, 7, 7)}, 0, 1.0},
      {"a ring at 45 degrees", {rect(0, 0, 10, 10), rect(3, 3, 7, 7)}, 45, 0.4},
      {"a comb of slots", comb, 0, 0.8},
      {"a comb of slots at 30 degrees", comb, 30, 0.5},
      {"twenty holes in staggered rows at 45 degrees", plate, 45, 0.4},
      {"a hundred holes at 45 degrees", grid, 45, 0.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Layout l = layout_of(c.rings, c.angle, c.spacing);
    ASSERT_GT(l.spans.size(), 3u);
    const auto orders = order_sections(l.records, l.spans);
    expect_permutations(orders, l.spans.size());
    EXPECT_EQ(dead_ends(Reference(l.records, l.spans), orders[0], l.spans.size()), std::vector<std::size_t>{});
  }
}

TEST(OrderSections, ManySectionsAgreeWithTheLiteralRules) {
  // A comb of slots: dozens of sections, many of them beside each other.
  Rings rings{rect(0, 0, 60, 20)};
  for (int i = 0; i < 14; ++i) rings.push_back(rect(2 + 4 * i, 3, 4 + 4 * i, 17));
  const Layout l = layout_of(rings, 0, 0.8);
  ASSERT_GT(l.spans.size(), 15u);
  const auto orders = order_sections(l.records, l.spans);
  expect_permutations(orders, l.spans.size());
  EXPECT_EQ(orders, Reference(l.records, l.spans).orders());
}

TEST(OrderSections, ThousandsOfSectionsStillGiveOneValidOrder) {
  // Two facing combs of 1200 slots each: thousands of sections, more than the work
  // the ordering allows itself for many starts.
  Rings rings{rect(0, 0, 2402, 40)};
  for (int i = 0; i < 1200; ++i) {
    rings.push_back(rect(1 + 2 * i, 3, 2 + 2 * i, 18));
    rings.push_back(rect(1.5 + 2 * i, 22, 2.5 + 2 * i, 37));
  }
  const Layout l = layout_of(rings, 0, 0.5);
  ASSERT_GT(l.spans.size(), 2400u);
  const auto orders = order_sections(l.records, l.spans);
  expect_permutations(orders, l.spans.size());
  EXPECT_EQ(dead_ends(Reference(l.records, l.spans), orders[0], l.spans.size()), std::vector<std::size_t>{});
}

TEST(OrderSections, ThousandsOfSeparatePiecesStillGiveOneValidOrder) {
  // 3600 separate squares: every section a piece of its own, each reached by a jump;
  // past its budget the order takes them in scan order instead of weighing them all.
  Rings rings;
  for (int r = 0; r < 60; ++r)
    for (int c = 0; c < 60; ++c) rings.push_back(rect(3.0 * c, 3.0 * r, 3.0 * c + 1.5, 3.0 * r + 1.5));
  const Layout l = layout_of(rings, 0, 0.5);
  ASSERT_GE(l.spans.size(), 3600u);
  expect_permutations(order_sections(l.records, l.spans), l.spans.size());
}

// ---- outlines and nearest-end chaining ----

TEST(ChainArea, FollowsTheLeftEndsDownAndTheRightEndsBack) {
  const Section spans{{4, 1.0, 0, 5}, {5, 1.5, 1, 6}};
  const Ring want{{0, 0.8}, {0, 1.0}, {1, 1.5}, {1, 1.7}, {6, 1.7}, {6, 1.5}, {5, 1.0}, {5, 0.8}};
  EXPECT_EQ(chain_area(spans, 0.2).size(), want.size());
  const Ring got = chain_area(spans, 0.2);
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_DOUBLE_EQ(got[i].x, want[i].x);
    EXPECT_DOUBLE_EQ(got[i].y, want[i].y);
  }
  EXPECT_TRUE(chain_area({}, 0.2).empty());
}

TEST(OrderWith, NearestEndWithTiesToTheFirstPointAndTheEarlierPath) {
  using Items = std::vector<std::pair<std::vector<Pt>, Ring>>;
  const Ring a{{1, 1}}, b{{2, 2}}, c{{3, 3}};
  struct Case {
    const char* name;
    Items in;
    std::vector<std::vector<Pt>> paths;  // expected paths, in order
    std::vector<Ring> payloads;
  };
  const Case cases[] = {
      {"empty", {}, {}, {}},
      {"empty paths are dropped", {{{}, a}, {{{0, 0}, {1, 0}}, b}, {{}, c}}, {{{0, 0}, {1, 0}}}, {b}},
      // From (1, 0), the second path's ends are equally far: its first point wins.
      {"first point beats the last",
       {{{{0, 0}, {1, 0}}, a}, {{{1, 1}, {1, -1}}, b}},
       {{{0, 0}, {1, 0}}, {{1, 1}, {1, -1}}},
       {a, b}},
      // Reversed paths keep their payload.
      {"reversed when the last point is nearer",
       {{{{0, 0}, {1, 0}}, a}, {{{9, 0}, {2, 0}}, b}},
       {{{0, 0}, {1, 0}}, {{2, 0}, {9, 0}}},
       {a, b}},
      // Equal distances from the current point go to the path met first; the chosen
      // path's place is taken by the last one, so after B the last path D is met
      // before C.
      {"ties go to the path met first",
       {{{{0, 0}, {1, 0}}, a}, {{{1, 1}, {1, 1.5}}, b}, {{{3, 1.5}, {9, 9}}, c}, {{{-1, 1.5}, {-9, -9}}, a}},
       {{{0, 0}, {1, 0}}, {{1, 1}, {1, 1.5}}, {{-1, 1.5}, {-9, -9}}, {{3, 1.5}, {9, 9}}},
       {a, b, a, c}},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.name);
    const auto got = order_with(cs.in);
    ASSERT_EQ(got.size(), cs.paths.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].first, cs.paths[i]);
      EXPECT_EQ(got[i].second, cs.payloads[i]);
    }
  }
}

}  // namespace
}  // namespace order_test
}  // namespace tavelo::stitch::fill
