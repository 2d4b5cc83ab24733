// The beam search that scores only the candidates that could be kept against the plain
// one that scores every ready candidate of every entry at every step: the same orders and
// forced entries over random piles, hatching, long touching chains and ties.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "autodigitize/sewing/facts.hpp"
#include "autodigitize/sewing/grouping.hpp"
#include "lettering/lettering.hpp"
#include "stitch/stitch.hpp"

namespace tavelo::autodigitize::sewing {
namespace grouping_test {
namespace {

using design::EmbObject;
using design::Node;
using design::params::Style;

struct Maker {
  design::Design d = [] {
    design::Design x = design::Design::make_default();
    x.objects.clear();
    x.hoop = {"Big", 600.0, 600.0, design::HoopShape::Rect};
    return x;
  }();
  lettering::FontCache fonts;

  EmbObject take(design::Shape shape, Style style, ThreadIndex t, bool stitched) {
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
    std::vector<Node> ring{Node::corner({x0, y0}), Node::corner({x1, y0}), Node::corner({x1, y1}),
                           Node::corner({x0, y1})};
    return take(design::Area{{ring}}, Style::Tatami, t, stitched);
  }
  EmbObject path(std::vector<geom::Pt> points, ThreadIndex t) {
    std::vector<Node> nodes;
    for (const geom::Pt p : points) nodes.push_back(Node::corner(p));
    return take(design::Path{nodes, false}, Style::Run, t, true);
  }
  EmbObject column(double x0, double x1, double y, ThreadIndex t) {
    return take(design::Column{{Node::corner({x0, y - 0.5}), Node::corner({x1, y - 0.5})},
                               {Node::corner({x0, y + 0.5}), Node::corner({x1, y + 0.5})},
                               {}},
                Style::Satin, t, true);
  }
};

// Both searches over every setting of the pass table (and a beam of 3), both passes.
void expect_same_runs(const std::vector<Sewable>& objects, double limit, const char* what) {
  const Facts f = object_facts(objects, limit);
  const Context ctx{objects, f, Predicates(objects, f), limit};
  const SearchSetting settings[] = {
      {1, false, false}, {12, false, false}, {1, true, false}, {12, true, false}, {3, true, true}};
  Progress go = [](float) { return true; };
  for (const bool second : {false, true}) {
    for (const SearchSetting& setting : settings) {
      const auto fast = search_run(ctx, setting, second, go);
      const auto plain = search_run_plain(ctx, setting, second, go);
      ASSERT_TRUE(fast && plain);
      EXPECT_EQ(fast->seq, plain->seq) << what << " limit " << limit << " beam " << setting.beam_width << " reverse "
                                       << setting.reverse_any << " second " << second;
      EXPECT_EQ(fast->entry, plain->entry) << what << " limit " << limit << " beam " << setting.beam_width;
    }
  }
}

// Fills, wavy run paths and satin columns in a few threads over regions that repeat,
// some covering earlier ones (sew-before lists), some copies of another (equal scores),
// and a pair that must each come before the other.
std::vector<Sewable> random_pile(std::mt19937& rng, std::size_t n, std::size_t threads) {
  Maker mk;
  std::uniform_real_distribution<double> at(0.0, 60.0), size(1.0, 9.0), unit(0.0, 1.0);
  std::vector<Sewable> out;
  for (std::size_t i = 0; i < n; ++i) {
    const ThreadIndex t{rng() % threads};
    const double x = at(rng), y = at(rng);
    const double kind = unit(rng);
    EmbObject o = [&] {
      if (kind < 0.45) return mk.fill(x, y, x + size(rng), y + size(rng), t);
      if (kind < 0.85) {
        std::vector<geom::Pt> pts;
        const double dx = size(rng) - 5.0, dy = size(rng) - 5.0, phase = unit(rng) * 6.0;
        for (int s = 0; s <= 6; ++s) pts.push_back({x + dx * s, y + dy * s + 0.6 * std::sin(s + phase)});
        return mk.path(pts, t);
      }
      return mk.column(x, x + size(rng), y, t);
    }();
    std::optional<std::size_t> region;
    if (rng() % 5 != 0) region = rng() % (n / 4 + 1);
    Sewable s{std::move(o), {}, region, Layer::Fill};
    if (!out.empty() && rng() % 6 == 0) s.with = {out[rng() % out.size()].object.id};
    out.push_back(std::move(s));
    if (rng() % 9 == 0 && out.size() < n) {
      // A copy in the same place: every score it gets ties with the original's.
      Sewable copy{out.back().object.clone(), {}, out.back().region, Layer::Fill};
      copy.object.id = mk.d.next_id;
      ++mk.d.next_id.value;
      out.push_back(std::move(copy));
      ++i;
    }
  }
  if (out.size() >= 4) {
    out[1].with.push_back(out[3].object.id);
    out[3].with.push_back(out[1].object.id);
  }
  return out;
}

TEST(SewingBoundedSearch, RandomPilesGiveThePlainOrders) {
  std::mt19937 rng(20261220);
  for (int round = 0; round < 6; ++round) {
    const std::size_t n = 20 + rng() % 50;
    const auto objects = random_pile(rng, n, 1 + rng() % 4);
    for (const double limit : {3.0, 1.5, std::numeric_limits<double>::infinity()}) {
      expect_same_runs(objects, limit, "pile");
    }
  }
}

// Hatching of one thread, every stroke its own region and most ready at once: the pools
// are wide, so the search opens the index's blocks; a second set puts every stroke in no
// region, so one large group holds them all.
TEST(SewingGroupingTable, EveryRunGivesWhatItsOwnSearchGives) {
  // Runs that differ only in what they refine share one search; each must still give
  // what searching and refining on its own gives, on one thread and on four. The
  // candidates are the distinct results in table order, merged, as their lists.
  const SearchSetting settings[] = {
      {1, false, false}, {12, false, false}, {1, true, false}, {12, true, false}, {12, true, true}};
  std::mt19937 rng(20261229);
  for (int round = 0; round < 3; ++round) {
    const auto objects = random_pile(rng, 40, 1 + rng() % 3);
    const Facts f = object_facts(objects, 3.0);
    const Context ctx{objects, f, Predicates(objects, f), 3.0};
    Progress go = [](float) { return true; };
    std::vector<RunResult> distinct;
    std::vector<std::vector<ObjectId>> expected;
    for (const bool second : {false, true}) {
      for (const SearchSetting& setting : settings) {
        auto run = search_run(ctx, setting, second, go);
        ASSERT_TRUE(run);
        refine_runs(ctx, *run, setting.refine_any);
        bool known = false;
        for (const RunResult& r : distinct) {
          bool same = r.seq == run->seq;
          for (std::size_t k = 0; same && k < r.entry.size(); ++k) same = r.entry[k].has_value() == run->entry[k].has_value();
          known = known || same;
        }
        if (known) continue;
        distinct.push_back(*run);
        merge_blocks(ctx, run->seq);
        std::vector<ObjectId> ids;
        for (const EmbObject& o : candidate_list(ctx, *run)) ids.push_back(o.id);
        expected.push_back(std::move(ids));
      }
    }
    for (const unsigned workers : {1u, 4u}) {
      const auto grouped = group_by_thread(objects, 3.0, go, workers);
      ASSERT_TRUE(grouped);
      ASSERT_EQ(grouped->candidates.size(), expected.size()) << "round " << round << " workers " << workers;
      for (std::size_t c = 0; c < expected.size(); ++c) {
        std::vector<ObjectId> ids;
        for (const EmbObject& o : grouped->candidates[c]) ids.push_back(o.id);
        EXPECT_EQ(ids, expected[c]) << "round " << round << " workers " << workers << " candidate " << c;
      }
    }
  }
}

TEST(SewingBoundedSearch, WideHatchingGivesThePlainOrders) {
  std::mt19937 rng(54);
  for (const bool regions : {true, false}) {
    Maker mk;
    std::vector<Sewable> objects;
    for (std::size_t i = 0; i < 90; ++i) {
      const double y = static_cast<double>(i % 30) * 1.1, x = static_cast<double>(i / 30) * 26.0;
      const double len = 8.0 + static_cast<double>(rng() % 14);
      std::vector<geom::Pt> pts;
      for (int s = 0; s <= 8; ++s) pts.push_back({x + len * s / 8.0, y + 0.3 * std::sin(s + static_cast<double>(i))});
      objects.push_back({mk.path(pts, ThreadIndex{i % 17 == 0 ? 1u : 0u}),
                         {},
                         regions ? std::optional<std::size_t>(i / 2) : std::nullopt,
                         Layer::Run});
    }
    expect_same_runs(objects, 3.0, regions ? "hatching by region" : "hatching without regions");
  }
}

// Touching fills in a long snake (too long to walk for every candidate, so the plain
// tables answer), with lone fills of the same thread beside it and another thread's.
TEST(SewingBoundedSearch, LongTouchingChainGivesThePlainOrders) {
  Maker mk;
  std::vector<Sewable> objects;
  for (std::size_t i = 0; i < 540; ++i) {
    const double x = static_cast<double>(i % 30) * 2.0, y = static_cast<double>(i / 30) * 4.0;
    const bool gap = (i / 30) % 2 == 1 && i % 30 != ((i / 30) % 4 == 1 ? 29u : 0u);
    if (gap) continue;
    objects.push_back({mk.fill(x, y, x + 2.2, y + 4.2, ThreadIndex{0}, false), {}, std::nullopt, Layer::Fill});
  }
  for (std::size_t i = 0; i < 12; ++i) {
    const double x = 70.0 + static_cast<double>(i % 4) * 5.0, y = static_cast<double>(i / 4) * 5.0;
    objects.push_back(
        {mk.fill(x, y, x + 3.0, y + 3.0, ThreadIndex{i % 3 == 0 ? 1u : 0u}, false), {}, std::nullopt, Layer::Fill});
  }
  ASSERT_GT(objects.size(), 280u);
  const Facts f = object_facts(objects, 3.0);
  // The snake is one component, larger than a walk per candidate may go.
  std::vector<bool> seen(objects.size(), false);
  std::vector<std::size_t> stack{0};
  std::size_t reached = 0;
  seen[0] = true;
  while (!stack.empty()) {
    const std::size_t v = stack.back();
    stack.pop_back();
    ++reached;
    for (const std::size_t u : f.touching[v]) {
      if (!seen[u]) {
        seen[u] = true;
        stack.push_back(u);
      }
    }
  }
  ASSERT_GT(reached, 270u);
  const Context ctx{objects, f, Predicates(objects, f), 3.0};
  Progress go = [](float) { return true; };
  for (const SearchSetting setting : {SearchSetting{1, false, false}, SearchSetting{2, true, false}}) {
    const auto fast = search_run(ctx, setting, true, go);
    const auto plain = search_run_plain(ctx, setting, true, go);
    ASSERT_TRUE(fast && plain);
    EXPECT_EQ(fast->seq, plain->seq) << setting.beam_width;
    EXPECT_EQ(fast->entry, plain->entry) << setting.beam_width;
  }
}

// Objects placed symmetrically round the first one tie in score and jump; the order
// between them comes from the sequences and the order the plain search made them in.
TEST(SewingBoundedSearch, TiesAreBrokenAsThePlainSearchBreaksThem) {
  Maker mk;
  std::vector<Sewable> objects;
  objects.push_back({mk.fill(-1, -1, 1, 1, ThreadIndex{0}), {}, 0, Layer::Fill});
  for (int ring = 1; ring <= 3; ++ring) {
    const double r = 6.0 * ring;
    for (const auto& [dx, dy] : {std::pair{r, 0.0}, std::pair{-r, 0.0}, std::pair{0.0, r}, std::pair{0.0, -r}}) {
      objects.push_back({mk.fill(dx - 1, dy - 1, dx + 1, dy + 1, ThreadIndex{0}), {}, ring, Layer::Fill});
      objects.push_back(
          {mk.path({{dx - 1, dy + 2}, {dx + 1, dy + 2}}, ThreadIndex{ring % 2 == 0 ? 1u : 0u}), {}, ring, Layer::Run});
    }
  }
  for (const double limit : {3.0, 0.5}) expect_same_runs(objects, limit, "ties");
}

// Objects the index cannot file or that lie far outside it (a path with a point that is
// not a number, objects a hundred kilometres away, fills without stitches entered at
// their centre) are found as the plain search finds them.
TEST(SewingBoundedSearch, OddGeometryGivesThePlainOrders) {
  Maker mk;
  std::vector<Sewable> objects;
  for (std::size_t i = 0; i < 40; ++i) {
    const double x = static_cast<double>(i % 8) * 4.0, y = static_cast<double>(i / 8) * 4.0;
    const ThreadIndex t{i % 3 == 0 ? 1u : 0u};
    if (i % 4 == 1) {
      objects.push_back({mk.path({{x, y}, {x + 3.0, y + 1.0}, {x + 5.0, y - 1.0}}, t), {}, i / 5, Layer::Run});
    } else {
      objects.push_back({mk.fill(x, y, x + 3.0, y + 3.0, t, i % 7 != 3), {}, i / 5, Layer::Fill});
    }
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  objects.push_back({mk.path({{2.0, 2.0}, {nan, 3.0}, {6.0, 2.0}}, ThreadIndex{0}), {}, std::nullopt, Layer::Run});
  objects.push_back({mk.fill(1e8, 1e8, 1e8 + 3.0, 1e8 + 3.0, ThreadIndex{0}), {}, std::nullopt, Layer::Fill});
  objects.push_back({mk.path({{-1e8, 0.0}, {-1e8 + 5.0, 0.0}}, ThreadIndex{1}), {}, 2, Layer::Run});
  // Within an endless travel limit the far ones would be sampled every 0.1 mm of the way.
  expect_same_runs(objects, 3.0, "odd");
}

}  // namespace
}  // namespace grouping_test
}  // namespace tavelo::autodigitize::sewing
