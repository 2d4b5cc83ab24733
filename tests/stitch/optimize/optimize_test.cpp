#include "stitch/optimize/optimize.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lettering/lettering.hpp"
#include "stitch/stitch.hpp"
#include "support/shapes.hpp"

namespace tavelo::stitch::optimize {
namespace {

using test_support::nodes::rect;
using design::Design;
using design::Node;
using design::params::Style;
using Order = std::vector<std::size_t>;

constexpr ThreadIndex A{0}, B{1};

Design blank() {
  Design d = Design::make_default();
  d.objects.clear();
  d.hoop = {"Big", 600.0, 600.0, design::HoopShape::Rect};
  return d;
}

design::EmbObject& fill(Design& d, double x0, double y0, double x1, double y1, ThreadIndex t) {
  return *d.get(d.add(design::Area{{rect(x0, y0, x1, y1)}}, Style::Tatami, t));
}

design::EmbObject& line(Design& d, double x0, double y0, double x1, double y1, ThreadIndex t) {
  return *d.get(d.add(design::Path{{Node::corner({x0, y0}), Node::corner({x1, y1})}, false}, Style::Run, t));
}

void cache(Design& d) {
  lettering::FontCache fonts;
  stitch::ensure_cache(d, fonts);
}

TEST(Optimize, ThreadRunsAndOverlapLayering) {
  // Fills A, B, A apart: the second A joins the first.
  Design d = blank();
  fill(d, 0, 0, 10, 10, A);
  fill(d, 40, 0, 50, 10, B);
  fill(d, 80, 0, 90, 10, A);
  cache(d);
  const Proposal p = optimize(d, d.sewing);
  EXPECT_EQ(p.order, (Order{0, 2, 1}));
  EXPECT_EQ(p.before.colour_changes, 2u);
  EXPECT_EQ(p.after.colour_changes, 1u);
  EXPECT_TRUE(p.changes_anything());

  // Fill 2 covers 4 mm² of fill 1: it must stay on top.
  Design o = blank();
  fill(o, 0, 0, 10, 10, A);
  fill(o, 40, 0, 50, 10, B);
  fill(o, 48, 0, 60, 2, A);
  cache(o);
  const Proposal q = optimize(o, o.sewing);
  EXPECT_EQ(q.order, (Order{0, 1, 2}));
  EXPECT_FALSE(q.changes_anything());
  EXPECT_EQ(q.after, q.before);

  EXPECT_FALSE(optimize(blank(), blank().sewing).changes_anything());
  EXPECT_TRUE(optimize(blank(), blank().sewing).order.empty());
}

TEST(Optimize, StrictlyShorterJumps) {
  // One thread, objects alternating between two far-apart places.
  Design d = blank();
  for (int i = 0; i < 6; ++i) {
    const double x = (i % 2 == 0 ? 0.0 : 200.0) + 15.0 * (i / 2);
    fill(d, x, 0, x + 10, 10, A);
  }
  cache(d);
  const Proposal p = optimize(d, d.sewing);
  EXPECT_TRUE(p.changes_anything());
  EXPECT_LT(p.after.jump_mm, p.before.jump_mm);
  EXPECT_LE(p.after.trims, p.before.trims);
  // Deterministic: the same proposal every time.
  const Proposal again = optimize(d, d.sewing);
  EXPECT_EQ(again.order, p.order);
  EXPECT_EQ(again.after, p.after);
}

// Uncached objects are measured at their box centres. Object 0 of thread A; object 1
// wide, centred at x = 90; object 2 inside it near object 0, so the greedy order is
// 0, 2, 1 unless something ties 2 behind 1.
struct Dep {
  const char* name;
  ThreadIndex t1, t2;
  bool blend = false;
  bool group = false;
  Order want;
};

TEST(Optimize, Dependencies) {
  const std::vector<Dep> cases = {
      {"same thread, no blend: free", A, A, false, false, {0, 2, 1}},
      {"same thread with a blend", A, A, true, false, {0, 1, 2}},
      {"different threads overlapping", B, A, false, false, {0, 1, 2}},
      {"one group", A, A, false, true, {0, 1, 2}},
  };
  for (const Dep& c : cases) {
    SCOPED_TRACE(c.name);
    Design d = blank();
    fill(d, 0, 0, 10, 10, A);
    fill(d, 20, 0, 160, 10, c.t1);
    fill(d, 25, 0, 35, 10, c.t2);
    if (c.blend) d.objects[1].params.blend = B;
    if (c.group) d.objects[1].group = d.objects[2].group = 4;
    EXPECT_EQ(optimize(d, d.sewing).order, c.want);
  }
  // A group keeps its order even when apart.
  Design g = blank();
  fill(g, 0, 0, 10, 10, A);
  fill(g, 200, 0, 210, 10, A);
  fill(g, 20, 0, 30, 10, A);
  EXPECT_EQ(optimize(g, g.sewing).order, (Order{0, 2, 1}));
  g.objects[1].group = g.objects[2].group = 1;
  EXPECT_EQ(optimize(g, g.sewing).order, (Order{0, 1, 2}));
}

TEST(Optimize, PathsHaveNoOutlineSoTouchingBoxesKeepOrder) {
  for (bool touching : {false, true}) {
    SCOPED_TRACE(touching);
    Design d = blank();
    fill(d, 0, 0, 10, 10, A);
    line(d, 100, 0, 110, 10, B);
    fill(d, touching ? 110 : 111, 0, 120, 10, A);
    EXPECT_EQ(optimize(d, d.sewing).order, touching ? (Order{0, 1, 2}) : (Order{0, 2, 1}));
  }
}

TEST(Optimize, LocksAndBranchGlue) {
  // Without fences the A objects gather: 0, 3, 4, then the B ones from the nearer end.
  Design d = blank();
  fill(d, 0, 0, 10, 10, A);
  fill(d, 40, 0, 50, 10, B);
  fill(d, 60, 0, 70, 10, B);
  fill(d, 80, 0, 90, 10, A);
  fill(d, 100, 0, 110, 10, A);
  EXPECT_EQ(optimize(d, d.sewing).order, (Order{0, 3, 4, 2, 1}));
  d.objects[2].seq.locked = true;
  EXPECT_EQ(optimize(d, d.sewing).order, (Order{0, 1, 2, 3, 4}));

  // Object 1 branches into object 2 of its thread: the pair stays together.
  Design b = blank();
  fill(b, 0, 0, 10, 10, A);
  fill(b, 200, 0, 210, 10, B);
  fill(b, 120, 0, 130, 10, B);
  fill(b, 100, 0, 110, 10, B);
  EXPECT_EQ(optimize(b, b.sewing).order, (Order{0, 3, 2, 1}));
  b.objects[1].seq.branch = true;
  EXPECT_EQ(optimize(b, b.sewing).order, (Order{0, 3, 1, 2}));
  b.objects[2].color = A;  // another thread: the link has no effect
  EXPECT_EQ(optimize(b, b.sewing).order, (Order{0, 2, 3, 1}));

  // The first choice has no position: the lowest-index ready object.
  Design f = blank();
  fill(f, 300, 0, 310, 10, A);
  fill(f, 0, 0, 10, 10, A);
  EXPECT_EQ(optimize(f, f.sewing).order, (Order{0, 1}));
}

TEST(Optimize, ApplyTakesOnlyPermutations) {
  Design d = blank();
  for (int i = 0; i < 3; ++i) fill(d, 20.0 * i, 0, 20.0 * i + 10, 10, A);
  const Design before = d;
  for (const Order& bad : {Order{0, 1}, Order{0, 1, 2, 3}, Order{0, 1, 1}, Order{0, 1, 3}}) {
    const auto r = apply(d, bad);
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.error().message.empty());
    EXPECT_EQ(d, before);
  }
  EXPECT_EQ(apply(d, {1, 1, 0}).error().message, "The new order does not name every object of the design exactly once.");
  EXPECT_EQ(apply(d, {0, 1}).error().message, "The new order names 2 objects but the design has 3.");
  ASSERT_TRUE(apply(d, {2, 0, 1}));
  EXPECT_EQ(d.objects[0].id, before.objects[2].id);
  EXPECT_EQ(d.objects[1].id, before.objects[0].id);
  EXPECT_EQ(d.objects[2].id, before.objects[1].id);
  EXPECT_EQ(d.threads, before.threads);
}

}  // namespace
}  // namespace tavelo::stitch::optimize
