/*
 * Checks objects and their shapes against hand-worked coordinates: reading and editing nodes,
 * outlines and stitch runs, moving and transforming, and changes of style and role. Tests build an
 * object with with_shape, call an operation and compare the fields it may touch. Where an
 * operation should drop or keep derived stitches and outlines, fill_caches plants placeholders
 * first and caches_empty looks afterwards. Edit indexes run through a shape's node lists in order
 * and then the guide, except for text and stitches. The last test sends random matrices forward
 * and back to cover the angle rule and point arithmetic beyond the tabled cases.
 */
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "design/design.hpp"
#include "support/ids.hpp"
#include "support/shapes.hpp"

namespace object_test {

using namespace tavelo::design;
using tavelo::geom::Pt;
using test_support::oid;
using test_support::tid;

namespace {

using test_support::nodes::square;
Node corner(double x, double y) { return Node::corner({x, y}); }
// No handles are stored, so such a node reports automatic ones on the sides where it has a
// segment.
Node smooth(double x, double y) { return Node{{x, y}, NodeKind::Smooth, std::nullopt, std::nullopt}; }

// Assigns the style directly instead of through set_style, so a test can pair a shape with a style
// without the allowed list or the style defaults coming into play.
EmbObject with_shape(Shape shape, Style style = Style::Run) {
  EmbObject o;
  o.id = oid(1);
  o.shape = std::move(shape);
  o.style = style;
  return o;
}

// The cache is a shared pointer to constant blocks: an object gives it up by releasing its
// reference, and other holders keep theirs.
BlockCache some_blocks(std::vector<Pt> pts) {
  tavelo::Block b;
  b.points = std::move(pts);
  return std::make_shared<const std::vector<tavelo::Block>>(std::vector{b});
}

OutlineCache some_outlines(tavelo::geom::Rings rings) { return std::make_shared<const tavelo::geom::Rings>(std::move(rings)); }

// The contents are arbitrary. What matters afterwards is whether the pointers are still set.
void fill_caches(EmbObject& o) {
  o.cached_blocks = some_blocks({{0, 0}, {1, 0}});
  o.cached_outlines = some_outlines({{{0, 0}, {1, 0}, {0, 1}}});
}

// Both have to be gone. An object that never had caches passes too, so tests of dropping must call
// fill_caches first.
bool caches_empty(const EmbObject& o) { return !o.cached_blocks && !o.cached_outlines; }

constexpr Matrix identity{{{1, 0}, {0, 1}}};

// The rows give the new x and y: at 90 degrees (1, 0) goes to (0, 1). cos and sin leave tiny
// errors, so tests rely on a tolerance or on the rounding of the fill angle.
Matrix rotation(double deg) {
  const double r = deg * M_PI / 180.0;
  return {{{std::cos(r), -std::sin(r)}, {std::sin(r), std::cos(r)}}};
}

// Gives a braced list a type, since the comparison macros cannot deduce one.
std::vector<Pt> pts(std::initializer_list<Pt> l) { return l; }

TEST(AreaRings, FollowTheShapeKind) {
  // A closed path needs three nodes; areas and columns give their paths; hand-placed
  // stitches and text before generation give none.
  const auto tri = std::vector<Node>{Node::corner({0, 0}), Node::corner({4, 0}), Node::corner({0, 3})};
  EXPECT_EQ(area_rings(with_shape(Path{tri, true})), (tavelo::geom::Rings{{{0, 0}, {4, 0}, {0, 3}}}));
  EXPECT_FALSE(area_rings(with_shape(Path{tri, false})));
  EXPECT_FALSE(area_rings(with_shape(Path{{Node::corner({0, 0}), Node::corner({4, 0})}, true})));
  EXPECT_FALSE(area_rings(with_shape(Stitches{})));
  EXPECT_FALSE(area_rings(with_shape(Text{})));
  EXPECT_FALSE(area_rings(with_shape(Area{})));

  // The two rings stay separate entries, and the closing point is not repeated: a square gives
  // four points.
  const auto area = area_rings(with_shape(Area{{square(0, 0, 10), square(0, 0, 2)}}));
  ASSERT_TRUE(area);
  EXPECT_EQ(area->size(), 2u);
  EXPECT_EQ(area->front().size(), 4u);

  Column c;
  c.left = {Node::corner({0, 0}), Node::corner({10, 0})};
  c.right = {Node::corner({0, 2}), Node::corner({10, 2})};
  // The outline runs along the left rail and back along the right one. The stored right rail (0,
  // 2), (10, 2) is therefore walked from its far end; joined in stored order the outline would
  // cross itself.
  EXPECT_EQ(area_rings(with_shape(c)), (tavelo::geom::Rings{{{0, 0}, {10, 0}, {10, 2}, {0, 2}}}));

  EmbObject text = with_shape(Text{});
  text.cached_outlines = std::make_shared<const tavelo::geom::Rings>(tavelo::geom::Rings{{{0, 0}, {1, 0}, {1, 1}}});
  EXPECT_EQ(area_rings(text), *text.cached_outlines);
}

}  // namespace

// ---- geometry access ----

TEST(NodeLists, ByShapeKind) {
  const Shape path = Path{{corner(0, 0), corner(1, 0)}, true};
  const Shape area = Area{{{corner(0, 0), corner(1, 0), corner(0, 1)}, {corner(5, 5)}}};
  const Shape column = Column{{corner(0, 0), corner(0, 9)}, {corner(2, 0), corner(2, 9)}, {}};
  const Shape text = Text(Lettering::make("A", {3, 4}, 10));
  const Shape stitches = Stitches{{{{1, 1}, ManualCmd::Stitch}, {{2, 2}, ManualCmd::Jump}}};

  auto lists = path.node_lists();
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_TRUE(lists[0].closed);
  EXPECT_EQ(lists[0].nodes.data(), std::get<Path>(path).nodes.data());  // a view, not a copy

  lists = area.node_lists();
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_TRUE(lists[0].closed && lists[1].closed);
  // A ring of one node is still listed: node lists report what is stored, with no minimum size.
  EXPECT_EQ(lists[1].nodes.size(), 1u);

  lists = column.node_lists();
  ASSERT_EQ(lists.size(), 2u);
  // The rails are two open lists, although the outline they form together is closed.
  EXPECT_FALSE(lists[0].closed || lists[1].closed);
  EXPECT_EQ(lists[1].nodes[0].p, (Pt{2, 0}));

  EXPECT_TRUE(text.node_lists().empty());
  EXPECT_TRUE(stitches.node_lists().empty());

  EXPECT_EQ(area.points(), pts({{0, 0}, {1, 0}, {0, 1}, {5, 5}}));
  // The right rail keeps its stored order in nodes.
  EXPECT_EQ(column.points(), pts({{0, 0}, {0, 9}, {2, 0}, {2, 9}}));
  // Text and stitches own no node lists, yet nodes() still answers: one corner at the text's
  // origin, and one corner for each stitch, without its command.
  EXPECT_EQ(text.nodes(), (std::vector<Node>{corner(3, 4)}));
  EXPECT_EQ(stitches.nodes(), (std::vector<Node>{corner(1, 1), corner(2, 2)}));

  Shape edited = column;
  // The mutable lists point at the shape's own vectors, so adding a node through one lengthens the
  // rail itself. Growing a vector can move its storage, so a view taken before the change must not
  // be used after it.
  auto muts = edited.node_lists_mut();
  muts[1].nodes->push_back(corner(2, 12));
  EXPECT_EQ(std::get<Column>(edited).right.size(), 3u);
}

TEST(EditLists, AreaWithGuideIndexesTheGuideLast) {
  EmbObject o = with_shape(Area{{{corner(0, 0), corner(4, 0), corner(0, 4)}, {corner(1, 1), corner(2, 1), corner(1, 2)}}},
                           Style::Guided);
  // Flat indexes run through the lists in turn: ring 0 takes 0 to 2, ring 1 takes 3 to 5, the
  // guide 6 and 7. Index 4 is thus list 1, item 1, and 8 is past the end.
  o.guide = std::vector<Node>{corner(-1, -1), corner(9, 9)};
  const auto lists = o.edit_lists();
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_FALSE(lists[2].closed);
  const auto nodes = o.edit_nodes();
  ASSERT_EQ(nodes.size(), 8u);
  EXPECT_EQ(nodes[6].p, (Pt{-1, -1}));
  EXPECT_EQ(o.edit_points()[7], (Pt{9, 9}));
  // The loop runs two past the last node, because an index beyond the guide must not count as
  // lying on it.
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(o.on_guide(i), i == 6 || i == 7) << i;
  EXPECT_EQ(o.locate(4), (EditLocation{1, 1, true}));
  EXPECT_EQ(o.locate(7), (EditLocation{2, 1, false}));
  EXPECT_EQ(o.locate(8), std::nullopt);
  ASSERT_NE(o.node_mut(7), nullptr);
  // The pointer leads into the stored guide, so writing through it edits the object.
  o.node_mut(7)->p = {8, 8};
  EXPECT_EQ(o.guide->back().p, (Pt{8, 8}));

  // Once the guide is gone, 6 is one past the six ring nodes.
  EmbObject no_guide = o;
  no_guide.guide.reset();
  EXPECT_FALSE(no_guide.on_guide(6));
}

TEST(EditLists, TextAndStitchesLeaveTheGuideOutOfTheirNodes) {
  EmbObject text = with_shape(Text(Lettering::make("Hi", {3, 4}, 10)), Style::SatinFill);
  // The guide is set but gets no index here: the text answers with its origin alone.
  text.guide = std::vector<Node>{corner(0, 0), corner(1, 1)};
  EXPECT_EQ(text.edit_nodes(), (std::vector<Node>{corner(3, 4)}));
  EmbObject st = with_shape(Stitches{{{{1, 1}, ManualCmd::Stitch}, {{2, 2}, ManualCmd::Trim}}});
  EXPECT_EQ(st.edit_points(), pts({{1, 1}, {2, 2}}));
}

TEST(EditLists, AnIndexPastTheEndTouchesNothing) {
  EmbObject o = with_shape(Path{{smooth(0, 0), smooth(5, 5), smooth(10, 0)}, false});
  o.guide = std::vector<Node>{corner(0, 9), corner(9, 9)};
  const EmbObject before = o;
  // Three path nodes and two guide nodes end at index 4, which makes 5 the first index past the
  // end. Comparing the object after set_point would reveal a write to a neighbouring node.
  for (std::size_t i : {5u, 6u, 100u}) {
    EXPECT_EQ(o.locate(i), std::nullopt);
    EXPECT_EQ(o.node_mut(i), nullptr);
    EXPECT_EQ(o.handles(i), Handles{});
    EXPECT_FALSE(o.on_guide(i));
    o.set_point(i, 50, 50);
    EXPECT_EQ(o, before);
  }
}

TEST(Handles, PresenceAtEndsCornersAndClosedLists) {
  // Every node stores both handles: what decides is whether the node has a segment on
  // that side. The middle of a smooth list gets automatic ones.
  const auto handled = [](double x, double y) { return Node{{x, y}, NodeKind::Smooth, Pt{-1, 0.5}, Pt{1, 0.5}}; };
  const EmbObject open = with_shape(Path{{handled(0, 0), smooth(5, 5), handled(10, 0)}, false});
  const EmbObject closed = with_shape(Path{{handled(0, 0), smooth(5, 5), handled(10, 0)}, true});
  const EmbObject corners = with_shape(Path{{corner(0, 0), corner(5, 5), corner(10, 0)}, false});
  const EmbObject single = with_shape(Path{{handled(3, 3)}, false});
  struct Case {
    const EmbObject* o;
    std::size_t index;
    bool in;
    bool out;
  };
  // An open list has no segment before its first node or after its last, so handles stored there
  // go unreported; closing the list gives both ends two sides. The single node has no segment at
  // all, and a corner without stored handles gets none even in the middle.
  const Case cases[] = {
      {&open, 0, false, true},    {&open, 1, true, true},       {&open, 2, true, false},
      {&closed, 0, true, true},   {&closed, 2, true, true},     {&corners, 1, false, false},
      {&corners, 0, false, false}, {&single, 0, false, false},
  };
  for (const auto& c : cases) {
    const Handles h = c.o->handles(c.index);
    EXPECT_EQ(h.in.has_value(), c.in) << c.index;
    EXPECT_EQ(h.out.has_value(), c.out) << c.index;
  }
  // Stored handles are reported as absolute positions.
  EmbObject stored = with_shape(Path{{corner(0, 0), Node{{5, 5}, NodeKind::Smooth, Pt{-1, 0}, Pt{2, 0}}, corner(10, 0)}, false});
  // Handles are stored as offsets from the node: (5, 5) with (-1, 0) and (2, 0) gives (4, 5) and
  // (7, 5).
  EXPECT_EQ(stored.handles(1), (Handles{Pt{4, 5}, Pt{7, 5}}));
  // Moving the node carries its stored handles, and the caches are the caller's to drop.
  fill_caches(stored);
  stored.set_point(1, 6, 1);
  EXPECT_EQ(stored.handles(1), (Handles{Pt{5, 1}, Pt{8, 1}}));
  EXPECT_FALSE(caches_empty(stored));
}

TEST(Handles, AControlPointWithinAMillionthOfTheNodeIsNoHandle) {
  struct Case {
    double length;
    bool present;
  };
  // The limit itself still counts as no handle: 1e-6 is absent, 2e-6 present. The node under test
  // is a corner, so no automatic handle can stand in for a dropped one.
  const Case cases[] = {{5e-7, false}, {1e-6, false}, {2e-6, true}, {0, false}};
  for (const auto& c : cases) {
    // At the origin the control points lie exactly `length` from the node.
    const Node mid{{0, 0}, NodeKind::Corner, Pt{-c.length, 0}, Pt{0, c.length}};
    const EmbObject o = with_shape(Path{{corner(-5, 0), mid, corner(5, 0)}, false});
    const Handles h = o.handles(1);
    EXPECT_EQ(h.in.has_value(), c.present) << c.length;
    EXPECT_EQ(h.out.has_value(), c.present) << c.length;
  }
}

TEST(SetPoint, TextMovesOnlyItsOriginAndStitchesTheirPoints) {
  EmbObject text = with_shape(Text(Lettering::make("A", {1, 1}, 5)), Style::SatinFill);
  // A text has one editable point, its origin at index 0. Index 1 is past the end and must leave
  // the origin alone.
  text.set_point(1, 9, 9);
  EXPECT_EQ(std::get<Text>(text.shape).lettering().origin, (Pt{1, 1}));
  text.set_point(0, 9, 8);
  EXPECT_EQ(std::get<Text>(text.shape).lettering().origin, (Pt{9, 8}));

  EmbObject st = with_shape(Stitches{{{{1, 1}, ManualCmd::Stitch}, {{2, 2}, ManualCmd::Jump}}});
  st.set_point(1, 7, 7);
  // Index 2 is one past the last stitch: the call is ignored and does not append. The stitch moved
  // before it keeps its Jump command.
  st.set_point(2, 8, 8);
  EXPECT_EQ(std::get<Stitches>(st.shape).pts[1], (ManualStitch{{7, 7}, ManualCmd::Jump}));
  EXPECT_EQ(std::get<Stitches>(st.shape).pts.size(), 2u);
}

TEST(Paths, ByShapeKind) {
  const EmbObject open = with_shape(Path{{corner(0, 0), corner(3, 0)}, false});
  const EmbObject closed = with_shape(Path{{corner(0, 0), corner(3, 0), corner(0, 3)}, true});
  // A polyline pairs its points with a closed flag. Straight segments add no points between the
  // corners.
  EXPECT_EQ(open.paths(), (std::vector<Polyline>{{pts({{0, 0}, {3, 0}}), false}}));
  EXPECT_EQ(closed.paths().size(), 1u);
  EXPECT_TRUE(closed.paths()[0].second);
  EXPECT_TRUE(closed.rings().empty());  // a closed line is no fill
  EXPECT_TRUE(open.rings().empty());

  const EmbObject area = with_shape(Area{{{corner(0, 0), corner(4, 0), corner(0, 4)}}}, Style::Tatami);
  EXPECT_EQ(area.paths(), (std::vector<Polyline>{{pts({{0, 0}, {4, 0}, {0, 4}}), true}}));
  EXPECT_EQ(area.rings(), (tavelo::geom::Rings{pts({{0, 0}, {4, 0}, {0, 4}})}));

  // One outline: along the left rail, then back along the right rail.
  const EmbObject column =
      with_shape(Column{{corner(0, 0), corner(0, 5), corner(0, 10)}, {corner(2, 0), corner(2, 10)}, {}}, Style::Satin);
  // The rails have three and two nodes, so their counts need not match. The right rail contributes
  // (2, 10) first and (2, 0) last.
  EXPECT_EQ(column.paths(), (std::vector<Polyline>{{pts({{0, 0}, {0, 5}, {0, 10}, {2, 10}, {2, 0}}), true}}));
  // Unlike a closed path, a column encloses a fill, so its outline is also given as a ring.
  EXPECT_EQ(column.rings().size(), 1u);
}

TEST(Paths, TextComesFromItsOutlineCache) {
  EmbObject text = with_shape(Text(Lettering::make("A", {1, 1}, 5)), Style::SatinFill);
  // Asking for paths does not generate them: without cached outlines a text has none, and after
  // invalidate it has none again until outlines are set.
  EXPECT_TRUE(text.paths().empty());
  EXPECT_TRUE(text.rings().empty());
  const tavelo::geom::Rings outlines{pts({{0, 0}, {1, 0}, {1, 1}}), pts({{5, 5}, {6, 5}, {6, 6}})};
  text.cached_outlines = some_outlines(outlines);
  ASSERT_EQ(text.paths().size(), 2u);
  EXPECT_TRUE(text.paths()[1].second);
  EXPECT_EQ(text.rings(), outlines);
  text.invalidate();
  EXPECT_TRUE(text.paths().empty());
}

TEST(Paths, StitchRuns) {
  const Pt p1{1, 0}, p2{2, 0}, p3{3, 0}, p4{4, 0}, p5{5, 0}, p6{6, 0};
  using enum ManualCmd;
  // A jump ends the run, and its landing point starts the next: p1 and p2 form one run, p3 and p4
  // another. p5 and p6 each begin a run that gets no second point, and such single points are
  // dropped.
  const EmbObject st = with_shape(Stitches{{{p1, Stitch}, {p2, Stitch}, {p3, Jump}, {p4, Stitch}, {p5, Jump}, {p6, Jump}}});
  EXPECT_EQ(st.paths(), (std::vector<Polyline>{{{p1, p2}, false}, {{p3, p4}, false}}));
  EXPECT_TRUE(st.rings().empty());
  // A leading jump starts the first run; a trim or stop starts one the same way.
  const EmbObject lead = with_shape(Stitches{{{p1, Jump}, {p2, Stitch}, {p3, Trim}, {p4, Stop}, {p5, Stitch}}});
  EXPECT_EQ(lead.paths(), (std::vector<Polyline>{{{p1, p2}, false}, {{p4, p5}, false}}));
  EXPECT_TRUE(with_shape(Stitches{}).paths().empty());
}

TEST(Caches, InvalidateAndInvalidateAll) {
  Design d = Design::make_default();
  d.add(Path{{corner(0, 0), corner(1, 0)}, false}, Style::Run, tid(0));
  d.add(Text(Lettering::make("A", {}, 5)), Style::SatinFill, tid(0));
  for (auto& o : d.objects) fill_caches(o);
  const auto held = d.objects[0].cached_blocks;  // a worker's reference survives
  // Invalidating releases the objects' references without touching the shared blocks, so a holder
  // elsewhere can go on reading the old result.
  d.invalidate_all();
  for (const auto& o : d.objects) EXPECT_TRUE(caches_empty(o));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->size(), 1u);
}

// ---- moving and transforming ----

TEST(Transform, FillAngleFollowsTheMatrix) {
  struct Case {
    bool text;
    Style style;
    double angle;
    Matrix m;
    double want;
  };
  // An area's angle is carried as a direction: 30 degrees mirrored left to right is (-cos 30, sin
  // 30), which is 150. A result out of range wraps by 360, so 170 + 20 = 190 becomes -170. For
  // text the matrix's own turn is added instead, as in 170 + 170 = 340.
  const Case cases[] = {
      {false, Style::Tatami, 30, {{{2, 0}, {0, 3}}}, 30},      // axis scaling keeps it
      {false, Style::Tatami, 30, {{{-1, 0}, {0, 1}}}, 150},    // mirrored left to right
      {false, Style::Motif, 45, {{{0, -1}, {1, 0}}}, 135},     // a quarter turn
      {false, Style::SatinFill, 30, rotation(10), 40},         // rounded to six decimals
      {false, Style::Guided, 170, rotation(20), -170},         // wrapped once
      {false, Style::Tatami, -170, rotation(-20), 170},
      {false, Style::Run, 30, {{{-1, 0}, {0, 1}}}, 30},        // not a directional fill
      {false, Style::Stipple, 30, rotation(90), 30},
      {true, Style::SatinFill, 170, rotation(170), -20},       // 340 wraps once
      {true, Style::SatinFill, -170, rotation(-170), 20},
      {true, Style::Tatami, 10, {{{2, 0}, {0, 2}}}, 10},
      {true, Style::Contour, 10, rotation(45), 10},
  };
  for (const auto& c : cases) {
    EmbObject o = c.text ? with_shape(Text(Lettering::make("A", {}, 5)), c.style)
                         : with_shape(Area{{{corner(0, 0), corner(4, 0), corner(0, 4)}}}, c.style);
    o.params.angle = c.angle;
    o.transform(0, 0, c.m);
    // Exact comparison works because a recomputed angle is rounded to six decimals, which removes
    // the noise of cos and sin.
    EXPECT_EQ(o.params.angle, c.want) << static_cast<int>(c.style) << " " << c.angle;
  }
}

// The edges of the angle rule: which matrices count as a plain scaling (|b|, |c| up to
// 1e-12, a and d not negative, zero included), ties of the six-decimal rounding (1/128
// is exactly 0.0078125) and the two ends of the range.
TEST(Transform, AngleRuleAtItsBoundaries) {
  struct Case {
    bool text;
    double angle;
    Matrix m;
    double want;
  };
  // For text the turn is that of the matrix's first column. (1, 0) adds nothing, while the 1e-6
  // beside it keeps the matrix from counting as a scaling, so 0.0078125 goes through the rounding.
  // (0, 1) adds 90 to 90 and gives 180; (0, -1) takes -90 to -180.
  const Case cases[] = {
      {false, 30, {{{2, 0}, {0, 0}}}, 30},          // a zero factor is still a scaling
      {false, 30, {{{1, 1e-12}, {0, 0}}}, 30},      // at the threshold: a scaling
      {false, 30, {{{1, 2e-12}, {0, 0}}}, 0},       // past it: the direction collapses onto x
      {false, 30, {{{1, 0}, {-1e-12, 0}}}, 30},
      {false, 30, {{{1, 0}, {-2e-12, 0}}}, 0},
      {false, 90, {{{1, 0}, {0, -1}}}, -90},        // mirrored top to bottom
      {true, 0.0078125, {{{1, 1e-6}, {0, 1}}}, 0.007813},    // a tie rounds away from zero
      {true, -0.0078125, {{{1, 1e-6}, {0, 1}}}, -0.007813},
      {true, 90, {{{0, -1}, {1, 0}}}, 180},         // 180 is in range
      {true, -90, {{{0, 1}, {-1, 0}}}, 180},        // -180 is not: it becomes 180
  };
  for (const auto& c : cases) {
    EmbObject o = c.text ? with_shape(Text(Lettering::make("A", {}, 5)), Style::SatinFill)
                         : with_shape(Area{{{corner(0, 0), corner(4, 0), corner(0, 4)}}}, Style::Tatami);
    o.params.angle = c.angle;
    o.transform(0, 0, c.m);
    // With -2e-12 the direction lies a hair below the x axis and rounds to zero. A negative zero
    // would pass as well, since it compares equal to 0.
    EXPECT_EQ(o.params.angle, c.want) << c.text << " " << c.angle;
  }
}

TEST(Transform, PointsAboutTheCentreAndHandlesAsVectors) {
  EmbObject o = with_shape(Path{{corner(1, 1), Node{{3, 1}, NodeKind::Smooth, std::nullopt, Pt{1, 0}}}, false});
  o.guide = std::vector<Node>{Node{{2, 2}, NodeKind::Smooth, Pt{0, 1}, std::nullopt}};
  o.manual = std::vector<ManualStitch>{{{3, 3}, ManualCmd::Stitch}};
  o.seq.entry = Pt{1, 2};
  fill_caches(o);
  // Points scale about (1, 1): x = 3 becomes 1 + 2 * 2 = 5, and the guide's (2, 2) becomes (3, 4).
  // Handles are offsets and take the matrix alone, so (0, 1) becomes (0, 3); applying the centre
  // to them as well would distort the curve.
  o.transform(1, 1, {{{2, 0}, {0, 3}}});
  const auto& nodes = std::get<Path>(o.shape).nodes;
  EXPECT_EQ(nodes[0], corner(1, 1));  // the centre stays, absent handles stay absent
  EXPECT_EQ(nodes[1].p, (Pt{5, 1}));
  EXPECT_EQ(nodes[1].h_out, (Pt{2, 0}));
  EXPECT_EQ(nodes[1].h_in, std::nullopt);
  EXPECT_EQ((*o.guide)[0].p, (Pt{3, 4}));
  EXPECT_EQ((*o.guide)[0].h_in, (Pt{0, 3}));
  EXPECT_EQ((*o.manual)[0].p, (Pt{5, 7}));
  EXPECT_EQ(o.seq.entry, (Pt{1, 4}));
  EXPECT_EQ(o.seq.exit, std::nullopt);  // an unset point stays unset
  EXPECT_TRUE(caches_empty(o));
}

TEST(Transform, SatinWidthScalesOnPathsOnly) {
  struct Case {
    Matrix m;
    double width;
    std::optional<double> width_end;
  };
  // The width follows the square root of |det|, the geometric mean of the two stretches. For
  // factors 4 and 1 that is 2, so 4 becomes 8 and 6 becomes 12. The absolute value lets a mirror,
  // whose determinant is negative, keep the width.
  const Case cases[] = {
      {{{{-1, 0}, {0, 1}}}, 4, 6},      // mirrored: |det| 1
      {{{{2, 0}, {0, 2}}}, 8, 12},      // doubled
      {{{{4, 0}, {0, 1}}}, 8, 12},      // √4
      {rotation(33), 4, 6},
  };
  for (const auto& c : cases) {
    EmbObject o = with_shape(Path{{corner(0, 0), corner(10, 0)}, false}, Style::Satin);
    o.params.width = 4;
    o.params.width_end = 6;
    o.transform(0, 0, c.m);
    EXPECT_NEAR(o.params.width, c.width, 1e-12);
    EXPECT_NEAR(*o.params.width_end, *c.width_end, 1e-12);
  }
  // An unset end width must stay unset and not turn into a scaled number.
  EmbObject unset = with_shape(Path{{corner(0, 0), corner(10, 0)}, false}, Style::Satin);
  unset.params.width = 4;
  unset.transform(0, 0, {{{2, 0}, {0, 2}}});
  EXPECT_EQ(unset.params.width, 8);
  EXPECT_EQ(unset.params.width_end, std::nullopt);
  // A column's width is its rails: the parameter is left alone.
  EmbObject column = with_shape(Column{{corner(0, 0), corner(0, 9)}, {corner(2, 0), corner(2, 9)}, {{{0, 1}, {2, 1}}}},
                                Style::Satin);
  column.params.width = 4;
  column.transform(0, 0, {{{2, 0}, {0, 2}}});
  EXPECT_EQ(column.params.width, 4);
  // Rails and rungs scale as points, so the column doubles in width although its parameter stays
  // at 4.
  EXPECT_EQ(std::get<Column>(column.shape).rungs[0], (Rung{{0, 2}, {4, 2}}));
  EXPECT_EQ(std::get<Column>(column.shape).right[1].p, (Pt{4, 18}));
}

TEST(Transform, TextScalesHeightAndArcAndTurns) {
  Lettering l = Lettering::make("Arc", {2, 0}, 10);
  l.baseline = ArcBaseline{20, true};
  l.letter_spacing = 0.6;
  EmbObject o = with_shape(Text(l), Style::SatinFill);
  // The first column is (0, 2): its length 2 scales height and arc radius, and its direction turns
  // the text by 90 degrees. The origin goes through the matrix as a point, (2, 0) to (0, 4), while
  // letter_spacing stays as set.
  o.transform(0, 0, {{{0, -2}, {2, 0}}});  // a quarter turn, doubled
  const Lettering& t = std::get<Text>(o.shape).lettering();
  EXPECT_DOUBLE_EQ(t.height, 20);
  EXPECT_DOUBLE_EQ(t.rotation, 90);
  EXPECT_EQ(t.origin, (Pt{0, 4}));
  EXPECT_DOUBLE_EQ(std::get<ArcBaseline>(t.baseline).radius, 40);
  EXPECT_EQ(t.letter_spacing, 0.6);

  // A collapsed first column leaves a hundredth of the height, not nothing.
  EmbObject flat = with_shape(Text(Lettering::make("A", {}, 10)), Style::SatinFill);
  // The first column is (0, 0), so the plain factor would be 0; with the floor the height is 10 *
  // 0.01 = 0.1. A height of 0 could not be scaled up again.
  flat.transform(0, 0, {{{0, 1}, {0, 1}}});
  EXPECT_DOUBLE_EQ(std::get<Text>(flat.shape).lettering().height, 0.1);
}

TEST(Translate, MovesEverythingButHandles) {
  EmbObject o = with_shape(Column{{Node{{0, 0}, NodeKind::Smooth, Pt{0, 1}, std::nullopt}, corner(0, 9)},
                                  {corner(2, 0), corner(2, 9)},
                                  {{{0, 1}, {2, 1}}}},
                           Style::Satin);
  o.guide = std::vector<Node>{corner(5, 5)};
  o.manual = std::vector<ManualStitch>{{{3, 3}, ManualCmd::Stitch}};
  o.seq.exit = Pt{1, 1};
  o.params.angle = 30;
  fill_caches(o);
  // The handle (0, 1) stays as it is because it is an offset from its node; adding the move to it
  // too would shift its control point twice.
  o.translate(10, -1);
  const auto& c = std::get<Column>(o.shape);
  EXPECT_EQ(c.left[0], (Node{{10, -1}, NodeKind::Smooth, Pt{0, 1}, std::nullopt}));
  EXPECT_EQ(c.right[1].p, (Pt{12, 8}));
  EXPECT_EQ(c.rungs[0], (Rung{{10, 0}, {12, 0}}));
  EXPECT_EQ((*o.guide)[0].p, (Pt{15, 4}));
  EXPECT_EQ((*o.manual)[0].p, (Pt{13, 2}));
  EXPECT_EQ(o.seq.exit, (Pt{11, 0}));
  EXPECT_EQ(o.seq.entry, std::nullopt);
  EXPECT_EQ(o.params.angle, 30);
  EXPECT_TRUE(caches_empty(o));

  // Calls translate on the shape itself, for the two kinds without node lists: text moves its
  // origin, stitches their points.
  Shape text = Text(Lettering::make("A", {1, 1}, 5));
  text.translate(1, 2);
  EXPECT_EQ(std::get<Text>(text).lettering().origin, (Pt{2, 3}));
  Shape st = Stitches{{{{1, 1}, ManualCmd::Stop}}};
  st.translate(-1, -1);
  EXPECT_EQ(std::get<Stitches>(st).pts[0].p, (Pt{0, 0}));
}

TEST(Transform, IdentityAboutAnyCentreKeepsTheGeometry) {
  EmbObject o = with_shape(Area{{{corner(0, 0), corner(4, 0), corner(0, 4)}}}, Style::Tatami);
  const Shape before = o.shape;
  o.params.angle = 30;
  fill_caches(o);
  // The centre is taken off and added back. With these small whole coordinates that is exact, so
  // the shapes can be compared without a tolerance.
  o.transform(7, -3, identity);
  EXPECT_EQ(o.shape, before);
  EXPECT_EQ(o.params.angle, 30);
  EXPECT_TRUE(caches_empty(o));  // dropped all the same
}

// ---- style and role ----

TEST(SetStyle, AllowedByShape) {
  const Shape path = Path{{corner(0, 0), corner(5, 0)}, false};
  const Shape area = Area{{{corner(0, 0), corner(4, 0), corner(0, 4)}}};
  const Shape column = Column{{corner(0, 0), corner(0, 9)}, {corner(2, 0), corner(2, 9)}, {}};
  const Shape text = Text(Lettering::make("A", {}, 5));
  const Shape stitches = Stitches{{{{1, 1}, ManualCmd::Stitch}}};
  struct Case {
    const Shape* shape;
    bool linked;
    Style from;
    Style to;
    bool taken;
  };
  const Case cases[] = {
      {&path, false, Style::Run, Style::Satin, true},      {&path, false, Style::Run, Style::Tatami, false},
      {&path, true, Style::Run, Style::Tatami, false},     // the link widens only an Area's list
      {&area, false, Style::Tatami, Style::Stipple, true}, {&area, false, Style::Tatami, Style::Satin, false},
      {&area, true, Style::Tatami, Style::Stipple, true},  {&area, true, Style::Tatami, Style::Satin, true},
      {&area, true, Style::Tatami, Style::Run, true},      {&column, false, Style::Satin, Style::Zigzag, true},
      {&column, false, Style::Satin, Style::Run, false},   {&text, false, Style::SatinFill, Style::Run, true},
      {&text, false, Style::SatinFill, Style::Guided, false}, {&stitches, false, Style::Run, Style::Bean, false},
      {&stitches, false, Style::Run, Style::Satin, false},
  };
  for (const auto& c : cases) {
    EmbObject o = with_shape(*c.shape, c.from);
    // A default link is enough: what widens the list is that a link is set.
    if (c.linked) o.link = OffsetLink{};
    o.params.spacing = 0.77;
    fill_caches(o);
    o.set_style(c.to);
    if (c.taken) {
      // A taken style applies its defaults on top of the current params. The expected value goes
      // through the same function, so this test does not fix the default values themselves.
      Params want;
      want.spacing = 0.77;
      want.apply_style_defaults(c.to);
      EXPECT_EQ(o.style, c.to);
      EXPECT_EQ(o.params, want);
      EXPECT_TRUE(caches_empty(o));
    } else {
      // A refused style leaves the object as it was, caches included; dropping them would cost the
      // stitches for a change that did not happen.
      EXPECT_EQ(o.style, c.from);
      EXPECT_EQ(o.params.spacing, 0.77);
      EXPECT_FALSE(caches_empty(o));
    }
  }
  // The current style again: the person's settings and the stitches stay.
  EmbObject same = with_shape(path, Style::Satin);
  same.params.spacing = 0.77;
  fill_caches(same);
  same.set_style(Style::Satin);
  EXPECT_EQ(same.params.spacing, 0.77);
  EXPECT_FALSE(caches_empty(same));
}

TEST(Styles, ListsLabelsAndFallbacks) {
  const Shape area = Area{};
  // The link adds Run, Bean, Zigzag and Satin to an area's seven fills.
  EXPECT_EQ(allowed_styles(area, true).size(), 11u);
  EXPECT_EQ(allowed_styles(area, false).size(), 7u);
  EXPECT_EQ(allowed_styles(Text(), false)[0], Style::SatinFill);
  EXPECT_TRUE(allowed_styles(Stitches{}, true).empty());
  EXPECT_EQ(style_label(Style::Guided), "Curved fill");
  EXPECT_EQ(style_label(Style::Run), "Running stitch");
  EXPECT_EQ(shape_label(Path{{}, true}), "Outline");
  EXPECT_EQ(shape_label(Path{{}, false}), "Line");
  EXPECT_EQ(fallback_style(Path{}), Style::Run);
  EXPECT_EQ(fallback_style(area), Style::Tatami);
  EXPECT_EQ(fallback_style(Column{}), Style::Satin);
  EXPECT_EQ(fallback_style(Text()), Style::SatinFill);
  // Hand-placed stitches have no allowed style, so there is nothing to fall back to and callers
  // must handle the empty result. For the other shapes the fallback is the first style of the
  // unlinked list.
  EXPECT_EQ(fallback_style(Stitches{}), std::nullopt);
}

// The stored lists, order included (a style picker shows them in this order), and every
// label that goes into default names.
TEST(Styles, EveryListAndLabelAsStored) {
  using enum Style;
  using List = std::vector<Style>;
  // Copies the returned range into a vector, so it can be compared with the expected list in one
  // step.
  auto list = [](const Shape& shape, bool linked) {
    const auto s = allowed_styles(shape, linked);
    return List(s.begin(), s.end());
  };
  const List area_fills{Tatami, SatinFill, Contour, Guided, Motif, Stipple, Applique};
  const List all{Run, Bean, Zigzag, Satin, Tatami, SatinFill, Contour, Guided, Motif, Stipple, Applique};
  struct Case {
    Shape shape;
    bool linked;
    List styles;
    const char* label;
  };
  const std::vector<Case> cases = {
      {Path{{}, false}, false, {Run, Bean, Zigzag, Satin}, "Line"},
      {Path{{}, true}, true, {Run, Bean, Zigzag, Satin}, "Outline"},
      {Area{}, false, area_fills, "Shape"},
      {Area{}, true, all, "Shape"},
      {Column{}, false, {Satin, Zigzag}, "Column"},
      {Column{}, true, {Satin, Zigzag}, "Column"},
      {Text(), false, {SatinFill, Tatami, Contour, Run, Bean, Satin}, "Lettering"},
      {Stitches{}, false, {}, "Stitches"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(list(c.shape, c.linked), c.styles) << c.label << " linked " << c.linked;
    EXPECT_EQ(shape_label(c.shape), c.label);
  }

  const std::pair<Style, const char*> labels[] = {
      {Run, "Running stitch"}, {Bean, "Bean stitch"},  {Zigzag, "Zigzag"},         {Satin, "Satin"},
      {Tatami, "Tatami fill"}, {SatinFill, "Satin fill"}, {Contour, "Contour fill"}, {Guided, "Curved fill"},
      {Motif, "Motif fill"},   {Stipple, "Stipple"},    {Applique, "Applique"},
  };
  // Ties the table to the full style list: a style added there without a label here makes the test
  // fail instead of going unchecked.
  ASSERT_EQ(std::size(labels), tavelo::design::params::all_styles.size());
  for (auto [style, text] : labels) EXPECT_EQ(style_label(style), text) << static_cast<int>(style);
}

TEST(SetRole, Sequence) {
  EmbObject o = with_shape(Path{{corner(0, 0), corner(5, 0)}, true});
  fill_caches(o);
  // A first role starts with both flags off and hides the object.
  o.set_role(RoleKind::CutLine);
  EXPECT_EQ(o.role, (Role{RoleKind::CutLine, false, false}));
  EXPECT_FALSE(o.visible);
  EXPECT_TRUE(caches_empty(o));

  // Both flags are turned on so that a role rebuilt from scratch would show up as a difference.
  o.role->hidden = true;
  o.role->unlocked = true;
  fill_caches(o);
  o.set_role(RoleKind::Reference);  // only the kind changes
  EXPECT_EQ(o.role, (Role{RoleKind::Reference, true, true}));
  EXPECT_FALSE(o.visible);
  EXPECT_TRUE(caches_empty(o));

  fill_caches(o);
  // Taking the role away also undoes the hiding that came with it.
  o.set_role(std::nullopt);
  EXPECT_EQ(o.role, std::nullopt);
  EXPECT_TRUE(o.visible);
  EXPECT_TRUE(caches_empty(o));

  // Clearing the role of an object that never had one keeps it hidden.
  EmbObject hidden = with_shape(Path{{corner(0, 0), corner(5, 0)}, false});
  hidden.visible = false;
  fill_caches(hidden);
  // The caches go even though there was no role to remove.
  hidden.set_role(std::nullopt);
  EXPECT_FALSE(hidden.visible);
  EXPECT_TRUE(caches_empty(hidden));
}

TEST(Transform, RandomMatricesKeepTheRowsOnTheFabric) {
  std::uint64_t seed = 7;
  const auto uniform = [&](double lo, double hi) {
    // The seed is fixed, so a failure repeats. Unsigned overflow wraps by definition. Shifting by
    // 11 leaves 53 bits, and dividing by 2 to the power 53 gives a fraction from 0 up to, but not
    // including, 1.
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return lo + (hi - lo) * static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  for (int round = 0; round < 500; ++round) {
    const Matrix m{{{uniform(-3, 3), uniform(-3, 3)}, {uniform(-3, 3), uniform(-3, 3)}}};
    const double det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    // Nearly singular matrices are skipped: the inverse divides by det, and a very small one would
    // magnify rounding errors past the tolerances below.
    if (std::abs(det) < 0.05) continue;
    const double cx = uniform(-20, 20), cy = uniform(-20, 20);
    EmbObject o = with_shape(Area{{{corner(0, 0), corner(4, 1), Node{{1, 5}, NodeKind::Smooth, Pt{1, 1}, Pt{-1, 0}}}}},
                             Style::Tatami);
    o.params.angle = uniform(-179, 180);
    const double t = o.params.angle * M_PI / 180.0;
    // The direction the rows should have afterwards, worked out apart from the object's own rule:
    // the unit vector at the old angle, multiplied by the matrix.
    const Pt dir{m[0][0] * std::cos(t) + m[0][1] * std::sin(t), m[1][0] * std::cos(t) + m[1][1] * std::sin(t)};
    EmbObject back = o;
    o.transform(cx, cy, m);
    // The new angle points along the old row direction carried through the matrix.
    EXPECT_GT(o.params.angle, -180.0);
    EXPECT_LE(o.params.angle, 180.0);
    const double n = o.params.angle * M_PI / 180.0;
    // The cross product is zero when the two directions are parallel. It grows with the length of
    // dir, so the tolerance is scaled by that length, and it leaves room for the rounded angle.
    // The positive dot product in the next check rules out the opposite direction.
    EXPECT_NEAR(std::cos(n) * dir.y - std::sin(n) * dir.x, 0.0, 1e-5 * dir.len());
    EXPECT_GT(std::cos(n) * dir.x + std::sin(n) * dir.y, 0.0);
    // The inverse matrix brings every node, and its handles, back.
    const Matrix inv{{{m[1][1] / det, -m[0][1] / det}, {-m[1][0] / det, m[0][0] / det}}};
    // The centre has to be the same as on the way out, or the points would come back shifted. The
    // comparison covers nodes and handles; the angle, being rounded on the way, is left out.
    o.transform(cx, cy, inv);
    const auto got = std::get<Area>(o.shape).rings[0];
    const auto want = std::get<Area>(back.shape).rings[0];
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(got[i].p.x, want[i].p.x, 1e-9);
      EXPECT_NEAR(got[i].p.y, want[i].p.y, 1e-9);
      EXPECT_EQ(got[i].h_in.has_value(), want[i].h_in.has_value());
    }
    // The third node is the one that stores handles, (1, 1) and (-1, 0). As offsets they return
    // through the inverse matrix alone.
    EXPECT_NEAR(got[2].h_in->x, 1, 1e-9);
    EXPECT_NEAR(got[2].h_out->x, -1, 1e-9);
  }
}

}  // namespace object_test
