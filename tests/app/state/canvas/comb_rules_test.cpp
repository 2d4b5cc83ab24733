// The curvature comb's reports are kept while an object's curves stay as they are and
// made again once a node, a list or the guide changes; objects no longer combed are
// forgotten.
#include "app/state/canvas/comb_rules.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "app/state/canvas/paint_pieces.hpp"
#include "design/edit/edit.hpp"
#include "app/state/canvas_input_support.hpp"
#include "design/design.hpp"

namespace tavelo::app {
namespace canvas {
namespace {

using design::Node;

// An open path with one curve node between two corners. It has no guide, so it yields a single
// report until a test adds one.
design::EmbObject curve(ObjectId id) {
  design::EmbObject o;
  o.id = id;
  o.shape = design::Path{{Node::corner({0, 0}), Node{{10, 5}, design::NodeKind::Curve, std::nullopt, std::nullopt},
                          Node::corner({20, 0})},
                         false};
  return o;
}

// made() is a running total, so the steps depend on their order: each expects the count before it,
// plus one if the reports had to be made again.
TEST(CombCache, KeptUntilTheCurvesChange) {
  CombCache cache;
  design::EmbObject o = curve(ObjectId{1});
  const auto first = cache.reports(o);
  ASSERT_EQ(first.size(), 1u);
  (void)cache.reports(o);
  EXPECT_EQ(cache.made(), 1u) << "the same curves: the kept reports";
  o.params.angle = 30;
  (void)cache.reports(o);
  EXPECT_EQ(cache.made(), 1u) << "only the curves count";
  // The id is unchanged here, so the cache has to compare the nodes themselves to notice the move.
  std::get<design::Path>(o.shape).nodes[1].p.y = 7;
  (void)cache.reports(o);
  EXPECT_EQ(cache.made(), 2u) << "a node moved";
  // The object now has two reports, yet the count rises by one: it counts rebuilds of an object,
  // not single reports.
  o.guide = std::vector<Node>{Node::corner({0, 20}), Node::corner({20, 20})};
  EXPECT_EQ(cache.reports(o).size(), 2u) << "the guide's report comes last";
  EXPECT_EQ(cache.made(), 3u);
  // An empty list drops the entry, so the next call makes the reports again although the curves
  // are the same.
  const std::vector<ObjectId> none;
  cache.keep_only(none);
  (void)cache.reports(o);
  EXPECT_EQ(cache.made(), 4u) << "forgotten once not combed";
}

TEST(CombCache, TheCombFromKeptReportsIsTheCombMadeFresh) {
  CombCache cache;
  const design::EmbObject o = curve(ObjectId{1});
  const View view = canvas_test::view_at(7.0);
  // The reports are asked for without a view, which comes in only here, so kept reports can serve
  // at any zoom. The comparison is exact, with no tolerance.
  const Comb kept = curvature_comb(cache.reports(o), view);
  const Comb fresh = curvature_comb(o, view);
  EXPECT_EQ(kept.teeth, fresh.teeth);
  EXPECT_EQ(kept.inflections, fresh.inflections);
  EXPECT_EQ(kept.tightest, fresh.tightest);
}

}  // namespace
}  // namespace canvas
}  // namespace tavelo::app
