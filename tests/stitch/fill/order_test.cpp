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

// ---- a literal reading of the ordering rules, one component search per candidate ----

class Reference {
 public:
  Reference(const std::vector<SectionRecord>& records, const std::vector<Section>& spans)
      : records_(records), spans_(spans), n_(records.size()), adj_(n_) {
    for (std::size_t i = 0; i < n_; ++i)
      for (std::size_t j = 0; j < n_; ++j) {
        if (i == j) continue;
        const Span& a = spans[i].back();
        const Span& b = spans[j].front();
        if (b.row == a.row + 1 && a.x0 < b.x1 && b.x0 < a.x1) {
          adj_[i].push_back(j);
          adj_[j].push_back(i);
        }
      }
    for (std::size_t i = 0; i < n_; ++i)
      for (const Span& s : spans[i]) rows_[static_cast<long long>(s.row)].push_back({i, s.x0, s.x1});
    // A jump outweighs any travel inside the fill: 40 plus the diagonal of every entry
    // and exit.
    double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
    for (std::size_t s = 0; s < n_; ++s)
      for (int v = 0; v < 4; ++v)
        for (const Pt q : {entry(s, v), exit(s, v).at}) {
          x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
        }
    jump_ = 40.0 + std::hypot(x1 - x0, y1 - y0);
  }

  double jump() const { return jump_; }

  struct Pos {
    long long row;
    Pt at;
  };
  struct Cand {
    double cost, d;
    std::size_t s;
    int v;
  };

  std::vector<Order> orders() {
    std::vector<bool> avail(n_, true);
    Order greedy;
    std::optional<Pos> pos;
    while (greedy.size() < n_) {
      const Cand c = candidates(avail, pos, true).front();
      greedy.push_back({c.s, static_cast<std::uint8_t>(c.v)});
      avail[c.s] = false;
      pos = exit(c.s, c.v);
    }
    avail.assign(n_, true);
    struct Frame {
      std::vector<Cand> cands;
      std::size_t next;
      double travelled;
    };
    std::vector<Frame> frames{{candidates(avail, std::nullopt, false), 0, 0.0}};
    int budget = 2000;
    std::optional<Order> first, best;
    double best_cost = 0;
    Order cur;
    while (!frames.empty()) {
      Frame& f = frames.back();
      if ((best && budget == 0) || f.next >= f.cands.size()) {
        frames.pop_back();
        if (!cur.empty()) {
          avail[cur.back().section] = true;
          cur.pop_back();
        }
        continue;
      }
      const Cand c = f.cands[f.next++];
      if (best && c.cost + f.travelled >= best_cost - 1e-9) {
        f.next = f.cands.size();
        continue;
      }
      cur.push_back({c.s, static_cast<std::uint8_t>(c.v)});
      const double t = f.travelled + c.d;
      if (cur.size() == n_) {
        if (!first) first = cur;
        best = cur;
        best_cost = t;
        cur.pop_back();
        continue;
      }
      avail[c.s] = false;
      const Pos p = exit(c.s, c.v);
      frames.push_back({candidates(avail, p, false), 0, t});
      budget = std::max(budget - 1, 0);
    }
    std::vector<Order> out{greedy};
    if (first && std::find(out.begin(), out.end(), *first) == out.end()) out.push_back(*first);
    if (best && std::find(out.begin(), out.end(), *best) == out.end()) out.push_back(*best);
    return out;
  }

  std::vector<Cand> candidates(std::vector<bool> avail, const std::optional<Pos>& pos, bool greedy) const {
    const auto c0 = components(avail);
    std::vector<bool> reach(n_, true);
    if (pos) {
      std::vector<bool> comp_near(n_, false);
      for (std::size_t t : nearby(pos->row, pos->at.x, avail)) comp_near[static_cast<std::size_t>(c0.first[t])] = true;
      for (std::size_t s = 0; s < n_; ++s) reach[s] = avail[s] && comp_near[static_cast<std::size_t>(c0.first[s])];
    }
    std::vector<Cand> out;
    for (std::size_t s = 0; s < n_; ++s) {
      if (!avail[s]) continue;
      avail[s] = false;
      const auto c1 = components(avail);
      for (int v = 0; v < 4; ++v) {
        double d = 0;
        if (pos) d = reach[s] ? Pt::dist(pos->at, entry(s, v)) : jump_ + Pt::dist(pos->at, entry(s, v));
        const Pos ex = exit(s, v);
        const auto near = nearby(ex.row, ex.at.x, avail);
        long long k;
        if (greedy) {
          std::vector<int> distinct;
          for (std::size_t t : near)
            if (std::find(distinct.begin(), distinct.end(), c1.first[t]) == distinct.end())
              distinct.push_back(c1.first[t]);
          k = c1.second - static_cast<long long>(distinct.size());
        } else {
          k = c1.second == 0 ? 0 : c1.second - 1 + (near.empty() ? 1 : 0);
        }
        // An entry in a wedge needs a way in from a section still to be sewn.
        if (pos && wedge(s, v) && nearby(entry_row(s, v), entry(s, v).x, avail).empty()) ++k;
        out.push_back({jump_ * static_cast<double>(k) + d, d, s, v});
      }
      avail[s] = true;
    }
    std::stable_sort(out.begin(), out.end(), [](const Cand& a, const Cand& b) { return a.cost < b.cost; });
    return out;
  }

 private:
  struct Entry {
    std::size_t s;
    double x0, x1;
  };

  const std::vector<Pt>& list(std::size_t s, int v) const {
    return v / 2 == 0 ? records_[s].forward : records_[s].backward;
  }
  Pt entry(std::size_t s, int v) const { return v % 2 == 0 ? list(s, v).front() : list(s, v).back(); }
  Pos exit(std::size_t s, int v) const {
    const Pt at = v % 2 == 0 ? list(s, v).back() : list(s, v).front();
    const Span& sp = v % 2 == 0 ? spans_[s].back() : spans_[s].front();
    return {static_cast<long long>(sp.row), at};
  }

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

  std::vector<std::size_t> nearby(long long row, double x, const std::vector<bool>& avail) const {
    std::vector<std::size_t> out;
    for (long long r = row - 1; r <= row + 1; ++r) {
      const auto it = rows_.find(r);
      if (it == rows_.end()) continue;
      for (const Entry& e : it->second)
        if (avail[e.s] && e.x0 - 0.3 <= x && x <= e.x1 + 0.3 && std::find(out.begin(), out.end(), e.s) == out.end())
          out.push_back(e.s);
    }
    return out;
  }

  std::pair<std::vector<int>, long long> components(const std::vector<bool>& avail) const {
    std::vector<int> comp(n_, -1);
    int count = 0;
    for (std::size_t root = 0; root < n_; ++root) {
      if (!avail[root] || comp[root] >= 0) continue;
      std::vector<std::size_t> stack{root};
      comp[root] = count;
      while (!stack.empty()) {
        const std::size_t v = stack.back();
        stack.pop_back();
        for (std::size_t w : adj_[v])
          if (avail[w] && comp[w] < 0) {
            comp[w] = count;
            stack.push_back(w);
          }
      }
      ++count;
    }
    return {comp, count};
  }

  const std::vector<SectionRecord>& records_;
  const std::vector<Section>& spans_;
  std::size_t n_;
  std::vector<std::vector<std::size_t>> adj_;
  std::map<long long, std::vector<Entry>> rows_;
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
  ASSERT_GE(orders.size(), 1u);
  ASSERT_LE(orders.size(), 3u);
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
  for (std::size_t i = 0; i < orders.size(); ++i)
    for (std::size_t j = i + 1; j < orders.size(); ++j) EXPECT_NE(orders[i], orders[j]);
}

TEST(OrderSections, MatchesTheLiteralRulesOnRandomFills) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> u(0, 1);
  std::size_t counts[4] = {0, 0, 0, 0};
  for (int i = 0; i < 150; ++i) {
    SCOPED_TRACE(i);
    const Layout l = layout_of(random_holed_shape(rng), 360 * u(rng), 0.6 + 1.5 * u(rng));
    if (l.spans.size() < 2) continue;
    const auto got = order_sections(l.records, l.spans);
    expect_permutations(got, l.spans.size());
    EXPECT_EQ(got, Reference(l.records, l.spans).orders());
    ++counts[got.size()];
  }
  // The random fills exercise every outcome of the de-duplication: one, two and three
  // distinct orders.
  EXPECT_GT(counts[1], 0u);
  EXPECT_GT(counts[2], 0u);
  EXPECT_GT(counts[3], 0u);
}

TEST(OrderSections, TiesGoToTheLowestSectionThenVariant) {
  // Two separate equal squares: every first candidate costs the same, so the order
  // starts with section 0 in variant 0; the second square is out of reach.
  const Layout l = layout_of({rect(0, 0, 4, 4), rect(10, 0, 14, 4)}, 0, 1.0);
  ASSERT_EQ(l.spans.size(), 2u);
  const auto orders = order_sections(l.records, l.spans);
  ASSERT_GE(orders.size(), 1u);
  EXPECT_EQ(orders[0].front(), (Placement{0, 0}));
  Reference ref(l.records, l.spans);
  EXPECT_EQ(orders, ref.orders());
  // The literal candidates: the jump to the unreachable square costs more than any
  // travel inside the fill could (40 plus the fill's diagonal), plus its distance.
  const Pt at = l.records[0].forward.back();
  const auto cands = ref.candidates({false, true}, Reference::Pos{3, at}, false);
  ASSERT_EQ(cands.size(), 4u);
  EXPECT_GT(ref.jump(), 40.0 + 14.0);
  for (const auto& c : cands) {
    const auto& pts = c.v / 2 == 0 ? l.records[1].forward : l.records[1].backward;
    EXPECT_DOUBLE_EQ(c.d, ref.jump() + Pt::dist(at, c.v % 2 == 0 ? pts.front() : pts.back()));
    EXPECT_EQ(c.cost, c.d);
  }
}

TEST(OrderSections, ARingWithAHoleIsSewnWithoutAJump) {
  const Layout l = layout_of({rect(0, 0, 10, 10), rect(3, 3, 7, 7)}, 0, 1.0);
  ASSERT_EQ(l.spans.size(), 4u);  // top, left, right, bottom
  const auto orders = order_sections(l.records, l.spans);
  expect_permutations(orders, 4);
  EXPECT_EQ(orders, Reference(l.records, l.spans).orders());
  // Greedy: the top (all costs 0, lowest index), down the right side from its x1 end,
  // the bottom sewn end first so that it finishes beside the left side, which comes
  // last: no section is ever left behind.
  const Order greedy{{0, 0}, {2, 2}, {3, 1}, {1, 1}};
  EXPECT_EQ(orders[0], greedy);
}

TEST(OrderSections, ManySectionsStayWithinTheBudgetAndAgree) {
  // A comb of slots: dozens of sections, most frames pruned or cut off by the budget.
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
  // the ordering allows itself; the greedy order is finished in scan order.
  Rings rings{rect(0, 0, 2402, 40)};
  for (int i = 0; i < 1200; ++i) {
    rings.push_back(rect(1 + 2 * i, 3, 2 + 2 * i, 18));
    rings.push_back(rect(1.5 + 2 * i, 22, 2.5 + 2 * i, 37));
  }
  const Layout l = layout_of(rings, 0, 0.5);
  ASSERT_GT(l.spans.size(), 2400u);
  const auto orders = order_sections(l.records, l.spans);
  ASSERT_EQ(orders.size(), 1u);
  expect_permutations(orders, l.spans.size());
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
}  // namespace tavelo::stitch::fill
