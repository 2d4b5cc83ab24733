// Picking and snapping on the canvas: which object a point hits by shape kind, how point,
// artwork, guide and grid snaps take turns, the Measure tool's line snaps, and which pin
// of the selected object is under the pointer. The engine's ring and distance functions
// are checked against GEOS on random polygons with holes.
#include "app/state/canvas/hit_snap.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/state/canvas/canvas_state.hpp"
#include "app/state/core/app.hpp"
#include "app/state/canvas_input_support.hpp"
#include "app/state/state_support.hpp"
#include "design/design.hpp"
#include "support/geos.hpp"
#include "app/state/canvas/canvas_rules.hpp"

namespace tavelo::app {
namespace canvas {
namespace {

using design::Node;
using design::params::Style;
using geom::Pt;

design::Shape line(Pt a, Pt b) { return design::Path{{Node::corner(a), Node::corner(b)}, false}; }

// The corner (x, y) is the one with the smallest coordinates, so square(40, 0, 20) covers 40 to 60
// across and 0 to 20 down. The area has one ring, and a caller can push further rings as holes.
design::Shape square(double x, double y, double side) {
  design::Area area;
  area.rings.push_back({Node::corner({x, y}), Node::corner({x + side, y}), Node::corner({x + side, y + side}),
                        Node::corner({x, y + side})});
  return area;
}

// Removes whatever the default design brings along, so the objects, nodes and guides that can be
// hit or snapped to are just those a test adds.
design::Design empty_design() {
  design::Design d = design::Design::make_default();
  d.objects.clear();
  d.guides.clear();
  return d;
}

// hit_test answers with an index into the object list. The tests compare ids, which they get from
// add, so the index is translated here and a miss stays empty.
std::optional<ObjectId> hit_id(const design::Design& d, Pt p, double tolerance) {
  const auto at = hit_test(d.objects, p, tolerance);
  if (!at) return std::nullopt;
  return d.objects[*at].id;
}

TEST(HitTest, EachShapeKindByItsOwnRule) {
  design::Design d = empty_design();
  const ObjectId satin = d.add(line({0, 0}, {20, 0}), Style::Satin, ThreadIndex{0});
  // A satin is hit within half its width plus the tolerance: 4 / 2 + 1 = 3 mm. So 2.5 mm from the
  // centre line hits and 3.1 mm misses. The running line has no such width to add and ends at 1
  // mm.
  d.get(satin)->params.width = 4.0;
  const ObjectId run = d.add(line({0, 30}, {20, 30}), Style::Run, ThreadIndex{0});
  // A ring: a 20 mm square with a 10 mm hole.
  design::Area ring = std::get<design::Area>(square(40, 0, 20));
  // The second ring cuts a hole from 45 to 55 across and 5 to 15 down. Its middle (50, 10) is 5 mm
  // from any outline and misses, while (50, 5.5) is in the hole too but 0.5 mm from its edge,
  // which the tolerance covers.
  ring.rings.push_back(std::get<design::Area>(square(45, 5, 10)).rings[0]);
  const ObjectId area = d.add(ring, Style::Tatami, ThreadIndex{0});
  design::Stitches hand;
  // The jump splits the points into two runs: a line from (0, 60) to (10, 60) and the single point
  // (30, 60). The lone point is hit by its distance, about 0.71 mm from (30.5, 60.5), and the
  // stretch between the runs belongs to neither.
  hand.pts = {{{0, 60}, design::ManualCmd::Stitch},
              {{10, 60}, design::ManualCmd::Stitch},
              {{30, 60}, design::ManualCmd::Jump}};  // a run of one point
  const ObjectId stitches = d.add(hand, Style::Run, ThreadIndex{0});
  const ObjectId tapered = d.add(line({0, 90}, {20, 90}), Style::Satin, ThreadIndex{0});
  d.get(tapered)->params.width = 1.0;
  // The larger end counts along the whole length: 6 / 2 + 1 = 4 mm. The row at 2.9 mm tells this
  // from a width blended along the line, which at the middle would be 3.5 mm and reach just 2.75
  // mm.
  d.get(tapered)->params.width_end = 6.0;

  struct Case {
    const char* what;
    Pt p;
    std::optional<ObjectId> hit;
  };
  const Case cases[] = {
      {"a 4 mm satin 2.5 mm from its centre line", {10, 2.5}, satin},
      {"the satin beyond half its width and the tolerance", {10, 3.1}, std::nullopt},
      {"a running line at the same distance", {10, 32.5}, std::nullopt},
      {"a running line within the tolerance", {10, 30.9}, run},
      {"inside the ring", {42, 10}, area},
      {"the ring's hole", {50, 10}, std::nullopt},
      {"the hole, near its outline", {50, 5.5}, area},
      {"a hand-placed stitch", {5, 60.9}, stitches},
      {"beside a hand-placed stitch", {5, 61.1}, std::nullopt},
      {"a lone hand-placed stitch", {30.5, 60.5}, stitches},
      {"not the gap the jump crosses", {20, 60}, std::nullopt},
      {"a taper reaches half its larger end", {10, 92.9}, tapered},
  };
  for (const Case& c : cases) EXPECT_EQ(hit_id(d, c.p, 1.0), c.hit) << c.what;
}

TEST(HitTest, TheLaterObjectAndOnlyShownOnes) {
  design::Design d = empty_design();
  const ObjectId below = d.add(square(0, 0, 10), Style::Tatami, ThreadIndex{0});
  const ObjectId above = d.add(square(5, 5, 10), Style::Tatami, ThreadIndex{0});
  // The squares overlap from 5 to 10 on both axes, so (7, 7) lies in both and the one added later
  // wins. (2, 2) lies in the earlier one alone.
  EXPECT_EQ(hit_id(d, {7, 7}, 0.5), above);
  EXPECT_EQ(hit_id(d, {2, 2}, 0.5), below);

  d.get(above)->visible = false;
  EXPECT_EQ(hit_id(d, {7, 7}, 0.5), below) << "a hidden object is never hit";
  // visible is still false from the step above, yet the object is hit again: for a reference shape
  // the role's own hidden flag decides, not visible.
  d.get(above)->set_role(design::RoleKind::Reference);
  EXPECT_EQ(hit_id(d, {7, 7}, 0.5), above) << "a reference shape that is not hidden is";
  d.get(above)->role->hidden = true;
  EXPECT_EQ(hit_id(d, {7, 7}, 0.5), below) << "nor one whose role is hidden";
}

// The kept box is the stitches' box while the stitch list is the same one, and follows
// a new list or an edit that dropped it.
TEST(HitTest, KeptBoxesFollowTheStitchList) {
  design::Design d = empty_design();
  const ObjectId id = d.add(square(0, 0, 10), Style::Tatami, ThreadIndex{0});
  design::EmbObject& o = *d.get(id);
  // Each call makes a new shared list, even for equal points. The cache has to notice that the
  // object holds another list, so the test swaps lists and never edits one in place.
  const auto stitches = [](Pt a, Pt b) {
    Block block;
    block.points = {a, b};
    return std::make_shared<const std::vector<Block>>(std::vector<Block>{block});
  };
  // One cache serves the whole test, so a box kept from an earlier step would show up in a later
  // one.
  BoxCache boxes;
  o.cached_blocks = stitches({-3, -3}, {12, 12});  // pull compensation reaches past the outline
  EXPECT_EQ(hit_id(d, {-2.5, 5}, 0.1), std::nullopt);
  // The box reaches to x = -3 and lets x = -2.5 through, but the outline starts at x = 0, and 2.5
  // mm is far beyond the 0.1 mm tolerance. Passing the box is never enough for a hit.
  EXPECT_EQ(hit_test(d.objects, {-2.5, 5}, 0.1, &boxes), std::nullopt) << "the box passes, the shape does not";
  EXPECT_EQ(boxes.box(o).min, (Pt{-3, -3}));
  o.cached_blocks = stitches({1, 1}, {2, 2});
  EXPECT_EQ(boxes.box(o).max, (Pt{2, 2})) << "a new list, a new box";
  // (8, 8) is inside the 10 mm outline, so the shape test alone would hit it. The miss shows that
  // the box can reject a point before the shape is asked.
  EXPECT_EQ(hit_test(d.objects, {8, 8}, 0.1, &boxes), std::nullopt) << "outside the stitches' box";
  // Dropping the stitches and moving the shape leaves the kept box wrong twice over. The next
  // lookup must fall back to the new outline.
  o.invalidate();
  o.shape = square(20, 20, 5);
  EXPECT_EQ(boxes.box(o).min, (Pt{20, 20})) << "no stitches: the shape's own box";
  EXPECT_EQ(hit_test(d.objects, {22, 22}, 0.1, &boxes), std::optional<std::size_t>{0});
}

struct SnapFixture {
  design::Design design = empty_design();
  std::vector<Pt> draft;
  // The scene points at this fixture's design, so the fixture must outlive it. Each call builds a
  // fresh scene, which keeps switches flipped by one case out of the next.
  SnapScene scene() const {
    SnapScene s;
    s.design = &design;
    s.draft = draft;
    return s;
  }
};

TEST(SnapTo, PointsFirstThenArtworkThenGuidesAndGrid) {
  SnapFixture f;
  const ObjectId box = f.design.add(square(20, 20, 10), Style::Tatami, ThreadIndex{0});
  const ObjectId hidden = f.design.add(square(60, 60, 10), Style::Tatami, ThreadIndex{0});
  f.design.get(hidden)->set_role(design::RoleKind::Reference);
  f.design.get(hidden)->role->hidden = true;
  // At 10.0 the pointer sits exactly on a grid line with this guide 0.5 mm away, and the guide
  // still takes x. Each guide rules one axis, leaving the other to the grid.
  f.design.guides.push_back({true, 10.5});   // runs down: takes x
  f.design.guides.push_back({false, 40.5});  // runs across: takes y
  // The last point, (9, 9), is also a grid place, so the position alone can't tell what (9.2, 9.1)
  // snapped to. The expected false in snapped shows it was the grid.
  f.draft = {{1, 1}, {5, 5}, {9, 9}};
  // Answers with the same faraway point whatever it is asked, so a result of (-7, -7) can come
  // from nowhere but the artwork edges.
  const ArtEdges edges = [](Pt, double) -> std::optional<Pt> { return Pt{-7, -7}; };

  struct Case {
    const char* what;
    Pt p;
    float zoom;
    std::function<void(SnapScene&)> set;
    // Whether guides and grid may act at all. When false, a pointer with no point or artwork to
    // catch it stays where it is.
    bool axes;
    // The flag is true for a point or an artwork edge. A guide or the grid moves the position but
    // leaves it false.
    Snap want;
  };
  const auto none = [](SnapScene&) {};
  // The reach and the grid step depend on the zoom. A guide reaches 7 screen points, so at zoom 8
  // that is 0.875 mm, exactly the distance from 41.375 to 40.5, and the limit itself counts. The
  // grid step grows as the view shrinks: 0.1 mm at zoom 100, 1 mm at zoom 10, 5 mm at zoom 3,
  // where (6.4, 12.6) becomes (5, 15).
  const Case cases[] = {
      {"a draft point", {5.3, 5}, 10, none, true, {{5, 5}, true}},
      {"the draft's last point never attracts", {9.2, 9.1}, 10, none, true, {{9, 9}, false}},
      {"draft points with point snapping off", {5.3, 5}, 10, [](SnapScene& s) { s.switches.points = false; }, true,
       {{5, 5}, true}},
      {"a node of a shown object", {30.4, 20.2}, 10, none, true, {{30, 20}, true}},
      {"no nodes with point snapping off", {30.4, 20.2}, 10, [](SnapScene& s) { s.switches.points = false; }, false,
       {{30.4, 20.2}, false}},
      {"a hidden reference's node", {60.1, 60.1}, 10, none, false, {{60.1, 60.1}, false}},
      {"the hoop centre", {0.3, -0.3}, 10, none, false, {{0, 0}, true}},
      {"Ctrl places exactly", {5.3, 5}, 10, [](SnapScene& s) { s.suspended = true; }, true, {{5.3, 5}, false}},
      {"snapping switched off", {5.3, 5}, 10, [](SnapScene& s) { s.switches.on = false; }, true, {{5.3, 5}, false}},
      {"an artwork edge while drawing", {80, 80}, 10,
       [&](SnapScene& s) {
         s.art = edges;
         // Both the edges and the drawing tool are needed. The row that sets the edges alone falls
         // through to the grid.
         s.art_tool = true;
       },
       true, {{-7, -7}, true}},
      {"no artwork edge for other tools", {80.2, 80.2}, 10, [&](SnapScene& s) { s.art = edges; }, true,
       {{80, 80}, false}},
      {"grid 3 points per mm gives 5 mm", {6.4, 12.6}, 3, none, true, {{5, 15}, false}},
      {"grid 100 points per mm gives 0.1 mm", {81.234, 81.266}, 100, none, true, {{81.2, 81.3}, false}},
      {"a guide over a nearer grid line; the other axis to the grid", {10.0, 80.3}, 10, none, true,
       {{10.5, 80}, false}},
      {"a guide at exactly r still takes its axis", {80.2, 41.375}, 8, none, true, {{80, 40.5}, false}},
      {"hidden guides give way to the grid", {10.0, 80.3}, 10, [](SnapScene& s) { s.switches.guides_shown = false; },
       true, {{10, 80}, false}},
      {"no axes: left as it is", {80.3, 80.3}, 10, none, false, {{80.3, 80.3}, false}},
  };
  for (const Case& c : cases) {
    SnapScene s = f.scene();
    c.set(s);
    const Snap got = snap_to(s, c.p, c.zoom, std::nullopt, c.axes);
    EXPECT_NEAR(got.p.x, c.want.p.x, 1e-9) << c.what;
    EXPECT_NEAR(got.p.y, c.want.p.y, 1e-9) << c.what;
    EXPECT_EQ(got.snapped, c.want.snapped) << c.what;
  }
  (void)box;
}

TEST(SnapTo, TheNearestPointWinsAndTheDraggedNodeStaysOut) {
  SnapFixture f;
  const ObjectId a = f.design.add(line({10, 10}, {20, 10}), Style::Run, ThreadIndex{0});
  const ObjectId b = f.design.add(line({10.5, 10}, {40, 10}), Style::Run, ThreadIndex{0});
  // (10.25, 10) is as near to both first nodes: the earlier keeps it.
  EXPECT_EQ(snap_to(f.scene(), {10.25, 10}, 10, std::nullopt, false).p, (Pt{10, 10}));
  // Now 0.3 mm from one node and 0.2 mm from the other, so the later object wins by distance.
  // Order decides ties alone.
  EXPECT_EQ(snap_to(f.scene(), {10.3, 10}, 10, std::nullopt, false).p, (Pt{10.5, 10}));
  // The pair names an object and the index of its node being dragged. Without it the node would be
  // its own nearest target and stick to its place; with it (10.1, 10) passes over the node 0.1 mm
  // away and takes the one at 10.5.
  const Snap without = snap_to(f.scene(), {10.1, 10}, 10, std::pair{a, std::size_t{0}}, false);
  EXPECT_EQ(without.p, (Pt{10.5, 10}));
  EXPECT_TRUE(without.snapped);
  EXPECT_EQ(snap_to(f.scene(), {10.5, 10}, 10, std::pair{b, std::size_t{0}}, false).p, (Pt{10, 10}));
}

TEST(MeasureSnap, ArrangementLinesThenTheGrid) {
  SnapFixture f;
  f.design.add(square(20, 20, 10), Style::Tatami, ThreadIndex{0});
  const ObjectId selected = f.design.add(square(50, 50, 10), Style::Tatami, ThreadIndex{0});
  const std::vector<ObjectId> selection{selected};
  SnapScene s = f.scene();
  // Node snaps are taken first, so they are switched off to leave the arrangement lines and the
  // grid to answer.
  s.switches.points = false;
  // x 24.6 is 0.4 from the box's centre line 25; y 77.3 has no line and rounds to 1 mm.
  EXPECT_EQ(measure_snap(s, {24.6, 77.3}, 10, selection), (Pt{25, 77}));
  // The selection's own lines do not count: 50.3 rounds to the grid.
  EXPECT_EQ(measure_snap(s, {50.3, 77.3}, 10, selection), (Pt{50, 77}));
  s.switches.grid = false;
  // No line is near and the grid is off, so both axes keep the pointer's own values.
  EXPECT_EQ(measure_snap(s, {44.3, 77.3}, 10, selection), (Pt{44.3, 77.3}));
  s.switches.points = true;
  EXPECT_EQ(measure_snap(s, {20.2, 19.9}, 10, selection), (Pt{20, 20})) << "a point snap is taken as it is";
  s.suspended = true;
  EXPECT_EQ(measure_snap(s, {24.6, 77.3}, 10, selection), (Pt{24.6, 77.3}));
}

TEST(MarkerAt, TheOneSelectedObjectsPins) {
  design::Design d = empty_design();
  const ObjectId a = d.add(square(0, 0, 10), Style::Tatami, ThreadIndex{0});
  const ObjectId b = d.add(square(20, 0, 10), Style::Tatami, ThreadIndex{0});
  d.get(a)->seq.entry = Pt{0, 0};
  // On screen the marked points are at (400, 300) and (500, 300), so the pin heads are at y = 286.
  // The reach is 10 points from the head and includes the limit: 286 - 275.5 = 10.5 misses, and
  // the marked point itself is 14 away.
  d.get(a)->seq.exit = Pt{10, 0};
  const View view = canvas_test::view_at(10);  // (0, 0) at (400, 300); a pin head 14 points above
  const std::vector<ObjectId> one{a};
  struct Case {
    const char* what;
    ScreenPt at;
    MarkerHit want;
  };
  const Case cases[] = {
      {"the entry's pin head", {400, 286}, {a, Marker::Entry}},
      {"10 points from it", {410, 286}, {a, Marker::Entry}},
      {"beyond 10 points", {400, 275.5}, {}},
      {"the exit's pin head", {500, 290}, {a, Marker::Exit}},
      {"the marked point itself lies too far below", {400, 300}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(marker_at(d, one, c.at, view), c.want) << c.what;
  // The exit's head moves to x = 405, so a pointer at 403 is 2 points from it and 3 from the
  // entry's. The entry wins although it is farther.
  d.get(a)->seq.exit = Pt{0.5, 0};
  EXPECT_EQ(marker_at(d, one, {403, 286}, view).which, Marker::Entry) << "the entry wins when both reach";
  const std::vector<ObjectId> two{a, b};
  EXPECT_EQ(marker_at(d, two, {400, 286}, view), MarkerHit{});
}

struct AppRules : ::testing::Test, state_test::StateTest {};

// The application's doors read the person's switches, the held key and the draft.
TEST_F(AppRules, AnswerFromTheFrontDocumentAndTheSettings) {
  app.front.design.objects.clear();
  const ObjectId box = add(square(20, 20, 10));
  // The second point is there because the last draft point never attracts; with (50, 50) alone
  // there would be nothing to snap to.
  app.front.draft.points = {{50, 50}, {60, 60}};
  // This switch governs the nodes of objects. The draft point still attracts, while (20, 20) is
  // now reached by the grid and reported as not snapped.
  app.library.snap_points = false;
  EXPECT_EQ(snap_to(app, 50.2, 50.1, 10, std::nullopt, true), (std::pair{Pt{50, 50}, true}));
  EXPECT_EQ(snap_to(app, 20.2, 20.1, 10, std::nullopt, true), (std::pair{Pt{20, 20}, false})) << "the grid only";
  app.library.snap_points = true;
  EXPECT_EQ(snap_to(app, 20.2, 20.1, 10, std::nullopt, true), (std::pair{Pt{20, 20}, true}));
  // The held key suspends snapping for both points and grid, so the exact position comes back.
  canvas_state(app).free_move = true;
  EXPECT_EQ(snap_to(app, 20.2, 20.1, 10, std::nullopt, true), (std::pair{Pt{20.2, 20.1}, false}));
  canvas_state(app).free_move = false;
  app.snap = false;
  EXPECT_EQ(measure_snap(app, 24.6, 77.3, 10), (Pt{24.6, 77.3}));
  app.snap = true;
  app.front.draft.points.clear();
  EXPECT_EQ(measure_snap(app, 24.6, 77.3, 10), (Pt{25, 77}));

  EXPECT_EQ(hit_test(app, app.front.design.objects, 25, 25, 0.5), box);
  EXPECT_EQ(hit_test(app, app.front.design.objects, 70, 70, 0.5), std::nullopt);
  app.front.selection = {box};
  app.front.design.get(box)->seq.exit = Pt{0, 0};
  const View view = canvas_test::view_at(10);
  EXPECT_EQ(marker_at(app, 400, 286, view), (MarkerHit{box, Marker::Exit}));
}

// ---- the engine's geometry against GEOS ----

// A star-shaped ring about `c` (simple by construction): `n` corners at random radii.
geom::Ring star(std::mt19937& rng, Pt c, double r_min, double r_max, int n) {
  std::uniform_real_distribution<double> radius(r_min, r_max);
  geom::Ring ring;
  for (int i = 0; i < n; ++i) {
    // The corners follow each other at equal steps around the centre, so the ring goes round once
    // and can't cross itself, however the radii vary.
    const double a = 2.0 * 3.141592653589793 * i / n;
    const double r = radius(rng);
    ring.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return ring;
}

TEST(GeometryAgainstGeos, InsideAndDistancesAwayFromTheBoundary) {
  test_support::Geos geos;
  // A fixed seed repeats the same sequence of raw random numbers on every run, so a failure can be
  // repeated.
  std::mt19937 rng(80);
  std::uniform_real_distribution<double> coord(-30.0, 30.0);
  int compared = 0;
  for (int shape = 0; shape < 40; ++shape) {
    // Five to thirteen corners. In the worst case, five corners at radius 12, an edge comes as
    // near as 12 · cos 36° ≈ 9.7 mm to the centre. The holes reach at most 9 mm and about 8.6 mm
    // from it, and one ends at x = -1 before the other can begin at x = 1.5.
    geom::Rings rings{star(rng, {0, 0}, 12.0, 25.0, 5 + shape % 9)};
    // Holes well inside the outer ring's smallest radius, apart from each other.
    rings.push_back(star(rng, {-5, 0}, 1.0, 4.0, 4 + shape % 5));
    if (shape % 2 == 0) rings.push_back(star(rng, {5, 1}, 0.8, 3.5, 6));
    GEOSGeometry* polygon = geos.polygon(rings);
    GEOSGeometry* boundary = nullptr;
    boundary = GEOSBoundary_r(geos.ctx(), polygon);
    for (int k = 0; k < 200; ++k) {
      const Pt p{coord(rng), coord(rng)};
      GEOSGeometry* point = GEOSGeom_createPointFromXY_r(geos.ctx(), p.x, p.y);
      double to_boundary = 0.0;
      ASSERT_EQ(GEOSDistance_r(geos.ctx(), point, boundary, &to_boundary), 1);
      // On the boundary itself the two libraries may differ about what is inside, and rounding
      // decides the rest, so points this close are left out.
      if (to_boundary > 1e-6) {
        const bool inside = GEOSContains_r(geos.ctx(), polygon, point) == 1;
        EXPECT_EQ(geom::point_in_rings(p, rings), inside) << p.x << ", " << p.y;
        // GEOS measures to the whole boundary, holes included, so the engine's side is the
        // smallest distance over the rings, each taken as closed.
        double nearest = std::numeric_limits<double>::infinity();
        for (const geom::Ring& r : rings) nearest = std::min(nearest, geom::dist_to_polyline(p, r, true));
        EXPECT_NEAR(nearest, to_boundary, 1e-9);
        // The outer ring as an open line: GEOS measures the same line string.
        GEOSGeometry* open = geos.line(rings[0]);
        double to_line = 0.0;
        ASSERT_EQ(GEOSDistance_r(geos.ctx(), point, open, &to_line), 1);
        EXPECT_NEAR(geom::dist_to_polyline(p, rings[0], false), to_line, 1e-9);
        geos.destroy(open);
        ++compared;
      }
      geos.destroy(point);
    }
    geos.destroy(boundary);
    geos.destroy(polygon);
  }
  // Out of 40 · 200 = 8000 points few should fall on a boundary. The count keeps the test from
  // passing because nearly everything was skipped.
  EXPECT_GT(compared, 7000);
}

}  // namespace
}  // namespace canvas
}  // namespace tavelo::app
