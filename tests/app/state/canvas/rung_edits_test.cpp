// Satin rungs on a state over the fake window: where a new rung lands and in which order,
// reading and setting how far along its rail each end lies, removing the picked rung,
// and the polyline measures and rail crossings underneath.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/state/canvas/direction_rules.hpp"
#include "app/state/canvas/rung_edits.hpp"
#include "design/paths/node_path.hpp"
#include "app/state/state_support.hpp"
#include "app/state/canvas/points_tool.hpp"

namespace state_test {
namespace {

using namespace tavelo;
using design::Node;
using design::params::Style;
using geom::Pt;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

std::vector<Node> corners(std::vector<Pt> points) {
  std::vector<Node> out;
  for (const Pt p : points) out.push_back(Node::corner(p));
  return out;
}

// A straight column 20 mm long and 4 mm wide, its left rail in two segments meeting at x = 10.
design::Column column(std::vector<design::Rung> rungs = {}) {
  design::Column c;
  c.left = corners({{0, 0}, {10, 0}, {20, 0}});
  c.right = corners({{0, 4}, {20, 4}});
  c.rungs = std::move(rungs);
  return c;
}

void expect_near(Pt got, Pt want, double tol, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
}

class RungEdits : public StateTest, public ::testing::Test {
 protected:
  design::EmbObject& object(ObjectId id) { return *app.front.design.get(id); }
  std::vector<design::Rung> rungs(ObjectId id) { return std::get<design::Column>(object(id).shape).rungs; }
};

// ---- the polyline measures ----

TEST(RungMeasures, AlongAPolylineIsTheArcLengthToTheNearestPointEarlierSegmentsWinningTies) {
  const std::vector<Pt> bend{{0, 0}, {10, 0}, {10, 5}};
  // Out and back over the same line: both segments are as near, the outward one counts.
  const std::vector<Pt> back{{0, 0}, {10, 0}, {0, 0}};
  // A repeated point makes a segment of no length, which projects to its start.
  const std::vector<Pt> stutter{{0, 0}, {0, 0}, {10, 0}};
  const std::vector<Pt> one{{3, 4}};
  const std::vector<Pt> none{};
  const struct {
    const char* name;
    const std::vector<Pt>& line;
    Pt p;
    double along;
  } cases[] = {
      {"on the first segment", bend, {5, 0}, 5.0},
      {"beside the first segment", bend, {5, 3}, 5.0},
      {"beside the second segment", bend, {12, 2}, 12.0},
      {"before the start clamps to it", bend, {-3, -1}, 0.0},
      {"past the end clamps to it", bend, {10, 10}, 15.0},
      {"a tie between overlapping segments", back, {5, 1}, 5.0},
      {"a zero-length segment", stutter, {4, 0}, 4.0},
      {"a single point", one, {9, 9}, 0.0},
      {"no points", none, {1, 1}, 0.0},
  };
  for (const auto& c : cases) EXPECT_NEAR(app::curves::along(c.line, c.p), c.along, 1e-12) << c.name;
}

TEST(RungMeasures, APointAlongAPolylineWalksItsSegmentsAndStopsAtItsEnds) {
  const std::vector<Pt> bend{{0, 0}, {10, 0}, {10, 5}};
  const std::vector<Pt> stutter{{0, 0}, {0, 0}, {10, 0}};
  const std::vector<Pt> one{{3, 4}};
  const std::vector<Pt> none{};
  const struct {
    const char* name;
    const std::vector<Pt>& line;
    double d;
    Pt p;
  } cases[] = {
      {"the start", bend, 0.0, {0, 0}},
      {"a negative distance", bend, -4.0, {0, 0}},
      {"an undefined distance", bend, nan, {0, 0}},
      {"inside the first segment", bend, 2.5, {2.5, 0}},
      {"the corner", bend, 10.0, {10, 0}},
      {"inside the second segment", bend, 12.0, {10, 2}},
      {"exactly the length", bend, 15.0, {10, 5}},
      {"past the end", bend, 99.0, {10, 5}},
      {"over a zero-length segment", stutter, 2.0, {2, 0}},
      {"a single point", one, 7.0, {3, 4}},
      {"no points", none, 7.0, {0, 0}},
  };
  for (const auto& c : cases) expect_near(app::curves::point_along(c.line, c.d), c.p, 1e-12, c.name);
  // Walking then measuring back lands where it started, anywhere along the line.
  for (double d = 0.0; d <= 15.0; d += 0.75)
    EXPECT_NEAR(app::curves::along(bend, app::curves::point_along(bend, d)), d, 1e-12);
}

TEST(RungMeasures, ALineCrossesARailAtItsFirstSegmentInOrderEndsIncluded) {
  const std::vector<Node> rail = corners({{0, 0}, {10, 0}, {10, 10}});
  const struct {
    const char* name;
    Pt a;
    Pt b;
    std::optional<Pt> at;
  } cases[] = {
      {"straight across the first segment", {4, -2}, {4, 2}, Pt{4, 0}},
      // The line meets the second segment first along itself; the rail's order decides.
      {"across both segments", {12, 6}, {5, -1}, Pt{6, 0}},
      {"touching the rail's last point", {10, 10}, {14, 14}, Pt{10, 10}},
      {"ending on the rail's first point", {0, -3}, {0, 0}, Pt{0, 0}},
      {"lying along the rail", {2, 0}, {8, 0}, std::nullopt},
      {"stopping short", {4, -3}, {4, -1}, std::nullopt},
      {"beyond the rail's end", {12, -1}, {12, 1}, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<Pt> got = app::curves::rail_crossing(rail, c.a, c.b);
    ASSERT_EQ(got.has_value(), c.at.has_value()) << c.name;
    if (got) expect_near(*got, *c.at, 1e-12, c.name);
  }
  EXPECT_FALSE(app::curves::rail_crossing(corners({{0, 0}}), {0, -1}, {0, 1}));
  EXPECT_FALSE(app::curves::rail_crossing({}, {0, -1}, {0, 1}));
}

TEST(RungMeasures, ALineDraggedAcrossAColumnMakesARungFromRailToRail) {
  // Lengthened by half at each end, the line from y 1 to 3 just reaches both rails.
  const auto rung = app::rung_from_line(column(), {5, 1}, {5, 3});
  ASSERT_TRUE(rung);
  expect_near(rung->first, {5, 0}, 1e-12, "left");
  expect_near(rung->second, {5, 4}, 1e-12, "right");
  EXPECT_FALSE(app::rung_from_line(column(), {5, 1}, {5, 2}));
  EXPECT_FALSE(app::rung_from_line(column(), {25, 1}, {25, 3}));
}

// ---- adding ----

TEST_F(RungEdits, ARungGoesInOrderOfItsLeftEndAndIsPicked) {
  const design::Rung at5{{5, 0}, {5, 4}};
  const design::Rung at10{{10, 0}, {10, 4}};
  const design::Rung at15{{15, 0}, {15, 4}};
  const struct {
    const char* name;
    Pt click;
    std::size_t index;
    Pt left;
    Pt right;
  } cases[] = {
      {"before every rung", {1, 2}, 0, {1, 0}, {1, 4}},
      {"between two", {7, 1}, 1, {7, 0}, {7, 4}},
      // Level with a rung (and exactly between two left segments): after it.
      {"level with one", {10, 2}, 2, {10, 0}, {10, 4}},
      {"after every rung", {19, 3}, 3, {19, 0}, {19, 4}},
      {"outside the column", {-5, 9}, 0, {0, 0}, {0, 4}},
  };
  for (const auto& c : cases) {
    const ObjectId id = add(column({at5, at10, at15}), Style::Satin);
    object(id).cached_too_large = true;
    clear_marks();
    app.front.picked_rung.reset();
    ASSERT_TRUE(add_rung(app, id, c.click.x, c.click.y)) << c.name;
    const std::vector<design::Rung> now = rungs(id);
    ASSERT_EQ(now.size(), 4u) << c.name;
    // The nearest-point search on a segment is good to a few hundredths of a micrometre.
    expect_near(now[c.index].first, c.left, 1e-6, c.name);
    expect_near(now[c.index].second, c.right, 1e-6, c.name);
    EXPECT_EQ(app.front.picked_rung, c.index) << c.name;
    EXPECT_EQ(marks(), true) << c.name;
    EXPECT_FALSE(object(id).cached_too_large) << c.name;
  }
}

TEST_F(RungEdits, AClickAsNearTwoRailSegmentsAttachesToTheEarlierOne) {
  // The left rail runs out to x = 10 and back: (5, 2) is 2 mm from both of its segments,
  // 0.5 along the first and 1.5 along the rail on the second. The rung at the turn sits
  // at 1.0, so the new one goes before it only when the first segment won.
  design::Column c;
  c.left = corners({{0, 0}, {10, 0}, {0, 0}});
  c.right = corners({{0, 4}, {10, 4}});
  c.rungs = {{{10, 0}, {10, 4}}};
  const ObjectId id = add(c, Style::Satin);
  ASSERT_TRUE(add_rung(app, id, 5, 2));
  ASSERT_EQ(rungs(id).size(), 2u);
  expect_near(rungs(id)[0].first, {5, 0}, 1e-9, "new left end");
  EXPECT_EQ(app.front.picked_rung, 0u);
}

TEST_F(RungEdits, OnlyAColumnWithTwoRealRailsTakesARung) {
  design::Column short_left = column();
  short_left.left.resize(1);
  design::Column short_right = column();
  short_right.right.clear();
  const ObjectId a = add(short_left, Style::Satin);
  const ObjectId b = add(short_right, Style::Satin);
  const ObjectId line = add(design::Path{corners({{0, 0}, {10, 0}}), false}, Style::Run);
  clear_marks();
  for (const ObjectId id : {a, b, line, ObjectId{999}}) EXPECT_FALSE(add_rung(app, id, 5, 2));
  EXPECT_EQ(marks(), false);
  EXPECT_FALSE(app.front.picked_rung);
  EXPECT_TRUE(rungs(a).empty() && rungs(b).empty());
}

TEST_F(RungEdits, AddingAtThePickedPointLetsGoOfThatPointOnly) {
  const ObjectId id = select_new(column({{{15, 0}, {15, 4}}}), Style::Satin);
  // Editable nodes: the left rail's three, then the right rail's two; 1 is (10, 0).
  app.front.primary_point = 1;
  app.front.picked_points = {3};
  add_rung_at_point(app);
  ASSERT_EQ(rungs(id).size(), 2u);
  expect_near(rungs(id)[0].first, {10, 0}, 1e-9, "left end");
  expect_near(rungs(id)[0].second, {10, 4}, 1e-9, "right end");
  EXPECT_FALSE(app.front.primary_point);
  EXPECT_EQ(app.front.picked_points, (std::vector<std::size_t>{3}));
  EXPECT_EQ(app.front.picked_rung, 0u);
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{
                          {"Rung added: drag its ends along the edges to turn the stitches there", false}}));

  // A pick outside the editable nodes, no pick, or no selection: nothing happens.
  app.front.primary_point = 5;
  add_rung_at_point(app);
  EXPECT_EQ(app.front.primary_point, 5u);
  app.front.primary_point.reset();
  add_rung_at_point(app);
  app.front.primary_point = 0;
  app.front.selection.clear();
  add_rung_at_point(app);
  EXPECT_EQ(rungs(id).size(), 2u);
  EXPECT_EQ(app.toasts.size(), 1u);
}

// ---- removing ----

TEST_F(RungEdits, RemovingThePickedRungToastsAndLetsGoOfThePick) {
  const ObjectId id = select_new(column({{{5, 0}, {5, 4}}, {{10, 0}, {10, 4}}, {{15, 0}, {15, 4}}}), Style::Satin);
  app.front.picked_rung = 1;
  object(id).cached_too_large = true;
  clear_marks();
  delete_rung(app);
  ASSERT_EQ(rungs(id).size(), 2u);
  expect_near(rungs(id)[1].first, {15, 0}, 0.0, "the rung after it");
  EXPECT_FALSE(app.front.picked_rung);
  EXPECT_EQ(marks(), true);
  EXPECT_FALSE(object(id).cached_too_large);
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{"Rung removed", false}}));

  // A pick past the rungs, or a first selected object that is no column: nothing happens.
  clear_marks();
  app.front.picked_rung = 2;
  delete_rung(app);
  EXPECT_EQ(app.front.picked_rung, 2u);
  const ObjectId line = add(design::Path{corners({{0, 0}, {10, 0}}), false}, Style::Run);
  app.front.selection = {line, id};
  app.front.picked_rung = 0;
  delete_rung(app);
  EXPECT_EQ(rungs(id).size(), 2u);
  EXPECT_EQ(marks(), false);
  EXPECT_EQ(app.toasts.size(), 1u);
}

// ---- the ends along their rails ----

TEST_F(RungEdits, AnEndIsReadAsItsDistanceAlongTheFlattenedRail) {
  design::Column c = column({{{12, 1}, {3, 4}}});
  const ObjectId id = add(c, Style::Satin);
  design::Column lone = column({{{12, 0}, {3, 4}}});
  lone.left.resize(1);
  const ObjectId one = add(lone, Style::Satin);
  const ObjectId line = add(design::Path{corners({{0, 0}, {10, 0}}), false}, Style::Run);
  const struct {
    const char* name;
    ObjectId id;
    std::size_t rung;
    std::uint8_t end;
    std::optional<double> along;
  } cases[] = {
      {"left end, off its rail, read at its projection", id, 0, 0, 12.0},
      {"right end", id, 0, 1, 3.0},
      {"a rail that flattens to one point", one, 0, 0, 0.0},
      {"a rung past the list", id, 1, 0, std::nullopt},
      {"no column", line, 0, 0, std::nullopt},
      {"no object", ObjectId{999}, 0, 0, std::nullopt},
  };
  for (const auto& k : cases) {
    const std::optional<double> got = app::rung_end_along(app.front.design.objects, k.id, k.rung, k.end);
    ASSERT_EQ(got.has_value(), k.along.has_value()) << k.name;
    if (got) {
      EXPECT_NEAR(*got, *k.along, 1e-12) << k.name;
    }
  }
}

TEST_F(RungEdits, AnEndSetAlongACurvedRailReadsBackAndStaysOnIt) {
  // The left rail bows up through a smooth middle point; its length is that of its polyline.
  design::Column c;
  c.left = {Node::corner({0, 0}), Node{{10, -3}, design::NodeKind::Smooth, std::nullopt, std::nullopt},
            Node::corner({20, 0})};
  c.right = corners({{0, 4}, {20, 4}});
  c.rungs = {{{10, -3}, {10, 4}}};
  const ObjectId id = add(c, Style::Satin);
  const std::vector<Pt> flat = design::paths::flatten(c.left, false);
  double length = 0.0;
  for (std::size_t i = 0; i + 1 < flat.size(); ++i) length += Pt::dist(flat[i], flat[i + 1]);
  const auto left = [&] { return rungs(id)[0].first; };
  const auto read = [&] { return *app::rung_end_along(app.front.design.objects, id, 0, 0); };
  // The slide puts the end on the curve itself, within the flattening's 0.01 mm of the line.
  for (const double d : {0.5, 4.0, 11.0, length - 1.0}) {
    set_rung_end_along(app, id, 0, 0, d);
    EXPECT_NEAR(read(), d, 0.02) << d;
    const auto near = design::paths::nearest_segment(c.left, false, left());
    EXPECT_NEAR(near->dist, 0.0, 1e-6) << d;
  }
  const struct {
    double d;
    Pt lands;
  } ends[] = {{-2.0, {0, 0}}, {0.0, {0, 0}}, {length + 5.0, {20, 0}}, {1e9, {20, 0}}};
  for (const auto& e : ends) {
    set_rung_end_along(app, id, 0, 0, e.d);
    expect_near(left(), e.lands, 1e-9, std::to_string(e.d));
  }
  EXPECT_EQ(rungs(id)[0].second, (Pt{10, 4}));
  // A rung past the list and no column: nothing moves and nothing is marked.
  clear_marks();
  set_rung_end_along(app, id, 3, 0, 5.0);
  set_rung_end_along(app, ObjectId{999}, 0, 0, 5.0);
  EXPECT_EQ(marks(), false);
}

}  // namespace
}  // namespace state_test
