/*
 * Checks the helpers that turn a shape into an object ready to sew: finding or appending its
 * thread, giving it a fresh id and default settings, and mending or refusing its outline. The
 * first two change the design's threads and next id but leave its object list alone, while
 * make_sewable edits the object it is handed.
 */
#include "autodigitize/build/made.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "design/paths/node_path.hpp"

namespace tavelo::autodigitize {
namespace {

TEST(ThreadIndex, MatchesColourCodeAndNameButNotBrandOrNeedle) {
  design::Design d = design::Design::make_default();
  d.threads = {design::Thread{"Red", Rgb{200, 0, 0}, "1001", "Acme", 0}};
  struct Case {
    design::Thread thread;
    std::size_t index;
    std::size_t count;
  };
  // The cases run in order on one design, so each appended thread stays for the next: the last
  // case finds the one that the second case put at index 1.
  const Case cases[] = {
      {{"Red", Rgb{200, 0, 0}, "1001", "Other", 4}, 0, 1},  // brand and needle differ: found
      {{"Red", Rgb{200, 0, 1}, "1001", "Acme", 0}, 1, 2},   // colour differs: appended
      {{"Red", Rgb{200, 0, 0}, "1002", "Acme", 0}, 2, 3},   // code differs
      {{"Rot", Rgb{200, 0, 0}, "1001", "Acme", 0}, 3, 4},   // name differs
      {{"Red", Rgb{200, 0, 1}, "1001", "Zed", 7}, 1, 4},    // the first appended one again
  };
  for (const Case& c : cases) {
    EXPECT_EQ(thread_index(d, c.thread).value, c.index) << c.thread.name;
    EXPECT_EQ(d.threads.size(), c.count);
  }
  EXPECT_EQ(d.threads[1].brand, "Acme");  // appended as a full copy
}

TEST(NewObject, LeavesTheListAsItWasAndUsesUpTheId) {
  design::Design d = design::Design::make_default();
  d.add(design::Path{{design::Node::corner({0, 0}), design::Node::corner({1, 0})}, false},
        design::params::Style::Run, ThreadIndex{0});
  const auto before = d.objects;
  // Both objects take their ids from this counter and move it on by two, so an object added later
  // cannot share an id with them.
  const ObjectId next = d.next_id;
  const design::EmbObject a = new_object(d, design::Area{}, design::params::Style::Tatami, ThreadIndex{2});
  const design::EmbObject b = new_object(d, design::Area{}, design::params::Style::Tatami, ThreadIndex{2});
  EXPECT_EQ(d.objects, before);
  EXPECT_EQ(a.id, next);
  EXPECT_EQ(b.id.value, next.value + 1);
  EXPECT_EQ(d.next_id.value, next.value + 2);
  EXPECT_EQ(a.color.value, 2u);
  EXPECT_EQ(a.params.underlay, design::params::Params::for_style(design::params::Style::Tatami).underlay);
}

// Shoelace sum over the flattened curve, with the modulo joining the last point to the first. The
// 2 by 2 square sums to 8 and gives 4; the absolute value makes the ring's direction irrelevant.
double ring_area(const design::paths::Nodes& ring) {
  const auto line = design::paths::flatten(ring, true);
  double twice = 0.0;
  for (std::size_t i = 0; i < line.size(); ++i)
    twice += line[i].x * line[(i + 1) % line.size()].y - line[(i + 1) % line.size()].x * line[i].y;
  return std::fabs(twice) / 2.0;
}

TEST(MakeSewable, MendsTwoArcRingsAndLeavesOutWhatEnclosesNothing) {
  using design::paths::Node;
  using design::paths::NodeKind;
  using geom::Pt;
  // A small disc traced as two arcs: two nodes with handles, about pi mm².
  const design::paths::Nodes lens{Node{Pt{-1, 0}, NodeKind::Smooth, Pt{0, 1.33}, Pt{0, -1.33}},
                                  Node{Pt{1, 0}, NodeKind::Smooth, Pt{0, -1.33}, Pt{0, 1.33}}};
  const design::paths::Nodes flat{Node::corner({0, 0}), Node::corner({2, 0})};
  const design::paths::Nodes square{Node::corner({0, 0}), Node::corner({2, 0}), Node::corner({2, 2}),
                                    Node::corner({0, 2})};
  struct Case {
    const char* what;
    design::Shape shape;
    bool sewable;
    std::size_t rings;
  };
  const Case cases[] = {
      {"two arcs", design::Area{{lens}}, true, 1},
      {"a flat two-node ring beside a square", design::Area{{flat, square}}, true, 1},
      {"only a flat ring", design::Area{{flat}}, false, 0},
      {"no ring", design::Area{}, false, 0},
      {"a path of one point", design::Path{{Node::corner({0, 0})}, false}, false, 0},
      {"a path of two points", design::Path{{Node::corner({0, 0}), Node::corner({1, 0})}, false}, true, 0},
  };
  design::Design d = design::Design::make_default();
  for (const Case& c : cases) {
    // A fresh object for each case, since make_sewable changes the shape in place; the shape is
    // therefore read only after the call.
    design::EmbObject o = new_object(d, c.shape, design::params::Style::Tatami, ThreadIndex{0});
    EXPECT_EQ(make_sewable(o), c.sewable) << c.what;
    const auto* area = std::get_if<design::Area>(&o.shape.as_variant());
    // Paths have no rings to count, so their last table value is not read.
    if (!area) continue;
    ASSERT_EQ(area->rings.size(), c.rings) << c.what;
    for (const auto& ring : area->rings) EXPECT_GE(ring.size(), 3u) << c.what;
  }
  // A fill smaller than the speck size asked is not worth sewing; at the size it is.
  design::EmbObject speck = new_object(d, design::Area{{square}}, design::params::Style::Tatami, ThreadIndex{0});
  // The square is 4 mm², so 4.5 refuses it and 4.0, exactly its size, accepts it. Both calls use
  // the same object, so the refusal must leave its ring usable.
  EXPECT_FALSE(make_sewable(speck, 4.5));
  EXPECT_TRUE(make_sewable(speck, 4.0));
  // The mended disc keeps its curve.
  design::EmbObject disc = new_object(d, design::Area{{lens}}, design::params::Style::Tatami, ThreadIndex{0});
  ASSERT_TRUE(make_sewable(disc));
  // A disc mended with straight edges between its two nodes would lose its area, so equal areas
  // show that the added nodes lie on the old curve.
  EXPECT_NEAR(ring_area(std::get<design::Area>(disc.shape.as_variant()).rings[0]), ring_area(lens), 1e-6);
}

}  // namespace
}  // namespace tavelo::autodigitize
