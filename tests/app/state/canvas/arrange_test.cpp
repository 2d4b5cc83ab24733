/*
 * Exercises the functions that place objects on the canvas: snapping, jumping, nudging, guides,
 * aligning, spacing and duplicating, and the sentences that report them. The tests that use the
 * fixture share one pattern: set inputs on app, call a function, then read back object boxes,
 * app.front.snaps, app.front.gaps, the spoken line, the toasts or the change marks. The stages
 * feed each other, since snapped_move leaves its snaps in app.front, where say_move picks them up
 * together with the gaps. Lengths are in millimetres, x grows to the right and y grows downwards,
 * so a negative y step is spoken as "up". Many tests loop over a table of cases on one app, so a
 * case must set all the state it depends on, and in a few tables the order matters.
 */
#include "app/state/canvas/arrange.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/canvas/hit_snap.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/state/commands/key_dispatch.hpp"
#include "app/state/core/app.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "app/state/state_support.hpp"
#include "ops/snapping.hpp"
#include "ops/align.hpp"
#include "ops/units.hpp"
#include "stitch/stitch.hpp"

namespace tavelo::app {
namespace {

using design::Node;
using ops::arrange::Edge;
using ops::arrange::Gap;
using ops::arrange::Line;
using ops::arrange::LineKind;
using ops::arrange::Snapped;
using production::Units;

// A closed run outline of a square: its stitches lie on its corners, so the box the
// arranging steps see is the square whether or not the caches are filled.
design::Shape outline(double x, double y, double side) {
  // The true flag closes the path, so the side from the last corner back to the first exists
  // without repeating the first node.
  return design::Path{{Node::corner({x, y}), Node::corner({x + side, y}), Node::corner({x + side, y + side}),
                       Node::corner({x, y + side})},
                      true};
}

// The corners are taken as given and not sorted, so callers must pass the minimum corner first.
geom::BBox box(double x0, double y0, double x1, double y1) { return geom::BBox{{x0, y0}, {x1, y1}}; }

struct ArrangeTest : ::testing::Test, state_test::StateTest {

  Design& design() { return app.front.design; }
  // Adds a run-stitched square with its minimum corner at (x, y) and names it. The id is what
  // tests should hold on to: the object is looked up again through get() each time, so a later add
  // cannot leave a stale pointer.
  ObjectId add_square(double x, double y, double side, std::string name) {
    const ObjectId id = design().add(outline(x, y, side), Style::Run, ThreadIndex{0});
    design().get(id)->name = std::move(name);
    return id;
  }
  // Measures through the same ops::unit_bbox that works on whole units, here with a list of one,
  // so a grouped object is still measured alone.
  geom::BBox box_of(ObjectId id) { return ops::unit_bbox(design(), std::vector<ObjectId>{id}); }
  // The placeholder turns "nothing was said" into a readable mismatch instead of a read from an
  // empty optional.
  std::string said() const { return app.said ? app.said->first : std::string("<nothing>"); }
  // Sets all five preferences, including the ones turned off, so neither the defaults nor an
  // earlier case can add a snapping target.
  void only_targets(bool grid, bool objects, bool hoop, bool guides, bool show_guides) {
    app.library.snap_grid.value = grid;
    app.library.snap_objects.value = objects;
    app.library.snap_hoop.value = hoop;
    app.library.snap_guides.value = guides;
    app.library.show_guides.value = show_guides;
  }
};

// ---- words and numbers ----

TEST(ArrangeWords, DistancesInThePersonsUnitsWithoutTheLocale) {
  struct Case {
    Units units;
    double mm;
    const char* text;
  };
  // Rounding comes before the sign is chosen: -0.04 mm rounds to zero and loses its minus, while
  // -0.06 mm becomes -0.1. In inches, -0.1 mm is about -0.004 in, which is also a plain 0.00, and
  // 3.0 / 25.4 = 0.118 gives 0.12. Large values get no thousands separator.
  const Case cases[] = {
      {Units::Millimetres, 12.34, "12.3 mm"}, {Units::Millimetres, -3.26, "-3.3 mm"},
      {Units::Millimetres, 0.0, "0.0 mm"},    {Units::Millimetres, -0.04, "0.0 mm"},
      {Units::Millimetres, -0.0, "0.0 mm"},   {Units::Inches, -0.1, "0.00 in"},
      {Units::Millimetres, -0.06, "-0.1 mm"}, {Units::Millimetres, 1234.56, "1234.6 mm"},
      {Units::Inches, 25.4, "1.00 in"},       {Units::Inches, 12.7, "0.50 in"},
      {Units::Inches, -50.8, "-2.00 in"},     {Units::Inches, 3.0, "0.12 in"},
  };
  for (const Case& c : cases) EXPECT_EQ(arranging::distance_text(c.units, c.mm), c.text) << c.mm;
}

TEST(ArrangeWords, CapitalisedUsesTheFullUpperCaseMapping) {
  struct Case {
    const char* text;
    const char* capitalised;
  };
  // Some literals are split in two because a hex escape takes in every hex digit that follows:
  // "\xff" directly before "abc", or "\x84" before "emal", would otherwise be read as one overlong
  // escape.
  const Case cases[] = {
      {"left edge", "Left edge"},
      {"", ""},
      {"ß and more", "SS and more"},  // one character becomes two
      {"ŉ", "\xca\xbcN"},             // U+0149 becomes U+02BC U+004E
      {"ǆemal",
       "\xc7\x84"
       "emal"},  // the upper case, not the title case U+01C5
      {"élan", "Élan"},
      {"istanbul", "Istanbul"},  // the root locale: no dotted capital I
      {"1st line", "1st line"},
      {"Already", "Already"},
      {"\xff"
       "abc",
       "\xff"
       "abc"},                   // not UTF-8: left as it is
      {"\xe2\x82", "\xe2\x82"},  // a cut-off sequence
  };
  for (const Case& c : cases) EXPECT_EQ(layout::capitalised(c.text), c.capitalised) << c.text;
}

TEST(ArrangeWords, GridStepIsTheFirstTenPixelsWide) {
  struct Case {
    float zoom;
    double step;
  };
  // A step qualifies once step × zoom reaches 10 pixels, and exactly 10 is enough: at zoom 100 the
  // 0.1 mm step is 10 px and is taken, while at 99 it is 9.9 px and 0.2 mm follows. When no step
  // is wide enough, the largest, 10 mm, is the answer, which also covers a zoom of zero.
  const Case cases[] = {
      {4.0f, 5.0},  // 2 mm × 4 = 8 px is too small
      {120.0f, 0.1}, {100.0f, 0.1}, {99.0f, 0.2}, {50.0f, 0.2}, {20.0f, 0.5},
      {10.0f, 1.0},  {5.0f, 2.0},   {2.0f, 5.0},  {1.0f, 10.0}, {0.3f, 10.0},  // even 10 mm is below 10 px
      {0.0f, 10.0},
  };
  for (const Case& c : cases) EXPECT_EQ(canvas::snap_step(c.zoom), c.step) << c.zoom;
  // The range is 7 divided by the zoom, so it stays the same size on screen. Zero and negative
  // zooms give 7000, the value for a zoom of 0.001, and not an infinite or negative reach.
  EXPECT_DOUBLE_EQ(arranging::snap_range(7.0f), 1.0);
  EXPECT_DOUBLE_EQ(arranging::snap_range(0.0f), 7000.0);
  EXPECT_DOUBLE_EQ(arranging::snap_range(-3.0f), 7000.0);
}

TEST(ArrangeWords, GuideNames) {
  struct Case {
    bool inches;
    double at;
    bool vertical;
    const char* name;
  };
  // The sign of the position becomes a word and the number is spoken without it: a vertical guide
  // is right (+) or left (-) of centre, a horizontal one below (+) or above (-). The centre-line
  // wording follows the rounded value, so -0.04 mm counts as zero.
  const Case cases[] = {
      {false, -0.04, true, "Guide, on the centre line"},    {true, 0.0, false, "Guide, on the centre line"},
      {true, 25.4, true, "Guide, 1.00 in right of centre"}, {false, -12.0, false, "Guide, 12.0 mm above centre"},
      {false, 7.3, false, "Guide, 7.3 mm below centre"},    {false, -30.0, true, "Guide, 30.0 mm left of centre"},
  };
  for (const Case& c : cases) EXPECT_EQ(guide_name(c.inches, c.at, c.vertical), c.name) << c.at;
}

// ---- naming ----

TEST_F(ArrangeTest, UnitNamesSayWhatMovesWithTheObject) {
  const ObjectId lone = add_square(0, 0, 5, "Star");
  const ObjectId g1 = add_square(10, 0, 5, "Leaf"), g2 = add_square(20, 0, 5, "Stem"),
                 g3 = add_square(30, 0, 5, "Petal");
  // A shared group number is what makes the three one unit; each is then named by its own name
  // plus the count of the others.
  for (const ObjectId id : {g1, g2, g3}) design().get(id)->group = 7;
  const ObjectId a = add_square(40, 0, 5, "Badge");
  design::ArrayRec array;
  // The array takes the next free id and the counter moves on, so that nothing added later gets
  // the same id.
  array.id = design().next_id;
  design().next_id = ObjectId{design().next_id.value + 1};
  array.members = {a};
  array.offsets = {{0, 0}, {100, 0}, {200, 0}, {300, 0}};
  // Skipped holds positions in the offsets, so of the four places the one at index 2 is left out
  // and the name counts 3.
  array.skipped = {2};
  design().arrays.push_back(array);

  struct Case {
    ObjectId id;
    const char* name;
  };
  // An id that is not in the design gives an empty name instead of failing.
  const Case cases[] = {
      {lone, "Star"},           {g1, "Leaf and 2 more"},   {g2, "Stem and 2 more"},
      {g3, "Petal and 2 more"}, {a, "Badge (array of 3)"}, {ObjectId{999}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(unit_name(app, c.id), c.name) << c.id.value;
}

TEST_F(ArrangeTest, LinesAreDescribedByKindAndAxis) {
  const ObjectId other = add_square(20, 0, 10, "Moon");
  app.library.units = Units::Millimetres;
  // Leaves the position unset, because an object's line is described by the object's name and the
  // marked edge, not by a coordinate.
  auto object_line = [&](Edge marks) {
    Line l;
    l.kind = LineKind::Object;
    l.marks = marks;
    l.unit = other;
    return l;
  };
  auto simple = [](LineKind kind, double at) {
    Line l;
    l.kind = kind;
    l.at = at;
    return l;
  };
  struct Case {
    Line line;
    bool vertical;
    const char* words;
  };
  // The axis picks the word: Min is "left" on a vertical line and "top" on a horizontal one, and
  // Centre is "centre" or "middle". Guide and grid lines keep the sign of their position, unlike
  // guide names, which turn it into a side.
  const Case cases[] = {
      {object_line(Edge::Max), true, "Moon's right edge"},
      {object_line(Edge::Min), false, "Moon's top edge"},
      {object_line(Edge::Centre), false, "Moon's middle"},
      {object_line(Edge::Centre), true, "Moon's centre"},
      {simple(LineKind::HoopCentre, 0), true, "the hoop's centre line"},
      {simple(LineKind::HoopEdge, 63.5), false, "the sewing field's edge"},
      {simple(LineKind::Guide, 20.0), true, "the guide at 20.0 mm"},
      {simple(LineKind::Grid, -2.5), false, "the grid line at -2.5 mm"},
      {simple(LineKind::EqualGap, 4.0), true, "the same gap as its neighbours"},
  };
  for (const Case& c : cases) EXPECT_EQ(describe_line(app, c.line, c.vertical), c.words);
  // The unit is read from the preferences at the time of the call, so the same kind of line
  // changes its wording at once: -2.54 mm is -0.10 in.
  app.library.units = Units::Inches;
  EXPECT_EQ(describe_line(app, simple(LineKind::Grid, -2.54), true), "the grid line at -0.10 in");
}

// ---- the spoken line of a move ----

TEST_F(ArrangeTest, SayMoveJoinsTheMoveTheSnapsAndTheNearestGaps) {
  // All four squares lie on the same spot on purpose: say_move takes the distances from
  // app.front.gaps, which this test fills by hand, and needs the objects just for their names.
  const ObjectId b = add_square(0, 0, 5, "Bee"), c = add_square(0, 0, 5, "Cat"), d = add_square(0, 0, 5, "Dog"),
                 e = add_square(0, 0, 5, "Eel");
  Line right_of_b;
  right_of_b.kind = LineKind::Object;
  right_of_b.marks = Edge::Max;
  right_of_b.unit = b;
  Line guide;
  guide.kind = LineKind::Guide;
  guide.at = 12.0;
  // A gap without an object id stands for the distance to the hoop's edge.
  auto gap = [](std::optional<ObjectId> to, double size) {
    Gap g;
    g.to = to;
    g.size = size;
    return g;
  };

  struct Case {
    const char* what;
    double dx, dy;
    std::vector<std::pair<bool, Snapped>> snaps;
    std::vector<Gap> gaps;
    Units units;
    const char* sentence;
  };
  // In a snap, the flag says whether the line is vertical, the line names the target, and the edge
  // is the moving box's own. Gaps below zero are overlaps and are dropped, and objects are sorted
  // by distance and cut to two. In the "objects before the hoop" case, Eel at 1.0 and Cat at 3.0
  // fill both places, so the hoop is left out although it is nearest at 0.5.
  const std::vector<Case> cases = {
      {"up only", 0, -1.5, {}, {}, Units::Millimetres, "Moved 1.5 mm up"},
      {"the worked example",
       2,
       -1.5,
       {{true, Snapped{right_of_b, Edge::Min, 0.3}}},
       {gap(c, 3.0)},
       Units::Millimetres,
       "Moved 2.0 mm right and 1.5 mm up; left edge on Bee's right edge; 3.0 mm from Cat"},
      {"two snaps in order",
       -4,
       2,
       {{true, Snapped{right_of_b, Edge::Max, 0}}, {false, Snapped{guide, Edge::Centre, 0}}},
       {},
       Units::Millimetres,
       "Moved 4.0 mm left and 2.0 mm down; right edge on Bee's right edge; middle on the guide at 12.0 mm"},
      {"objects before the hoop, nearest first, two at most",
       1,
       0,
       {},
       {gap(std::nullopt, 0.5), gap(c, 3.0), gap(d, -0.5), gap(e, 1.0)},
       Units::Millimetres,
       "Moved 1.0 mm right; 1.0 mm from Eel; 3.0 mm from Cat"},
      {"the hoop when one object is near",
       0,
       1,
       {},
       {gap(std::nullopt, 9.0), gap(c, 3.0), gap(std::nullopt, 2.0)},
       Units::Millimetres,
       "Moved 1.0 mm down; 3.0 mm from Cat; 2.0 mm from the hoop's edge"},
      {"an overlap is never spoken", 0, 1, {}, {gap(d, -0.5)}, Units::Millimetres, "Moved 1.0 mm down"},
      {"a touching neighbour is", 0, 1, {}, {gap(d, 0.0)}, Units::Millimetres, "Moved 1.0 mm down; 0.0 mm from Dog"},
      {"inches",
       25.4,
       -12.7,
       {},
       {gap(std::nullopt, 50.8)},
       Units::Inches,
       "Moved 1.00 in right and 0.50 in up; 2.00 in from the hoop's edge"},
  };
  for (const Case& k : cases) {
    app.front.snaps = k.snaps;
    app.front.gaps = k.gaps;
    app.library.units = k.units;
    // Cleared for each case, so a silent say_move shows up as "<nothing>" and not as the sentence
    // of the case before.
    app.said.reset();
    say_move(app, k.dx, k.dy);
    EXPECT_EQ(said(), k.sentence) << k.what;
    ASSERT_TRUE(app.said);
    // A time of -1 marks a sentence that has not been shown yet; see the last test for the same
    // rule on say().
    EXPECT_EQ(app.said->second, -1.0);
  }
}

TEST_F(ArrangeTest, ANoMoveSaysNothing) {
  // A zero move must leave the earlier sentence standing, not replace it with an empty one.
  say(app, "Before");
  say_move(app, 0.0, 0.0);
  EXPECT_EQ(said(), "Before");
}

// ---- the snapped move ----

TEST_F(ArrangeTest, TheAxisLockKeepsTheLongerMoveAndResultsAreRoundedToTheMachineStep) {
  app.snap = false;  // nothing snaps: only the lock and the rounding act
  struct Case {
    geom::Pt move;
    bool lock;
    geom::Pt result;
  };
  // The lock compares absolute lengths: |-5| beats |3|, so x is dropped. On a tie x is kept,
  // whichever way it points. Rounding goes to tenths of a millimetre, 2.34 to 2.3 and 0.16 to 0.2.
  const Case cases[] = {
      {{3, -5}, true, {0, -5}},          {{4, 4}, true, {4, 0}},         {{-4, 4}, true, {-4, 0}},
      {{2.34, 0.16}, false, {2.3, 0.2}}, {{-2.36, 7.0}, true, {0, 7.0}},
  };
  for (const Case& c : cases) {
    // A start away from the origin shows that the result is a difference and not a position.
    // Adding and subtracting it may leave tiny errors, hence the DOUBLE_EQ comparisons below.
    const geom::Pt start{10, 20};
    const geom::Pt got = snapped_move(app, start, start + c.move, box(0, 0, 10, 10), c.lock);
    EXPECT_DOUBLE_EQ(got.x, c.result.x) << c.move.x << "," << c.move.y;
    EXPECT_DOUBLE_EQ(got.y, c.result.y) << c.move.x << "," << c.move.y;
    EXPECT_TRUE(app.front.snaps.empty());
  }
}

TEST_F(ArrangeTest, SnappingIsGatedByEachTargetsPreference) {
  // A guide at x = 11, a unit whose left edge is at x = 12, the grid: all within reach of
  // the moved box's right edge at 10.8 at a zoom of 4 (range 1.75 mm, grid step 5 mm).
  design().guides.push_back(design::Guide{true, 11.0});
  const ObjectId other = add_square(12, 40, 10, "Other");
  // The candidate units are put in by hand, since snapped_move reads this prepared list. The box
  // has to match the square above.
  app.front.snap_units = {ops::Unit{{other}, box(12, 40, 22, 50)}};
  app.front.camera.zoom = 4.0;
  struct Case {
    const char* what;
    bool grid, objects, hoop, guides, show_guides;
    std::optional<LineKind> x_line;
  };
  // With the box's edges at 0.8 and 10.8, the guide at 11 is 0.2 mm away, the unit at 12 is 1.2
  // mm, the grid lines at 0 and 10 are 0.8 mm, and the hoop's centre at 0 is 0.8 mm. All are in
  // reach, so which kind is recorded depends on the preferences alone. Guides need two of them:
  // snapping to guides and showing them.
  const Case cases[] = {
      {"nothing on", false, false, false, false, false, std::nullopt},
      {"guides hidden do not snap", false, false, false, true, false, std::nullopt},
      {"shown guides do", false, false, false, true, true, LineKind::Guide},
      {"shown but not snapped to", false, false, false, false, true, std::nullopt},
      {"objects", false, true, false, false, false, LineKind::Object},
      {"grid only", true, false, false, false, false, LineKind::Grid},
      {"the hoop's centre", false, false, true, false, false, LineKind::HoopCentre},
  };
  for (const Case& c : cases) {
    only_targets(c.grid, c.objects, c.hoop, c.guides, c.show_guides);
    app.front.snaps = {{true, Snapped{}}};  // an older move's snaps go
    // The box [0, 10] moved by 0.8: its right edge at 10.8, its left at 0.8.
    snapped_move(app, {0, 0}, {0.8, 0}, box(0, 0, 10, 10), true);
    // Stays empty if no snap was recorded, which is what the cases without a target expect.
    std::optional<LineKind> got;
    for (const auto& [vertical, s] : app.front.snaps) {
      EXPECT_TRUE(vertical) << c.what;  // the lock keeps the y axis out
      got = s.line.kind;
    }
    EXPECT_EQ(got, c.x_line) << c.what;
  }
}

TEST_F(ArrangeTest, TheSnappedMoveAddsEachAxisOffsetAndRecordsTheSnaps) {
  only_targets(true, true, false, false, false);
  app.front.camera.zoom = 4.0;  // grid step 5 mm, range 1.75 mm
  const ObjectId other = add_square(20, 100, 10, "Other");
  app.front.snap_units = {ops::Unit{{other}, box(20, 100, 30, 110)}};

  // Right edge 18.5 meets the other's left edge at 20; in y the grid takes the top edge
  // from 0.2 to 0 (the unit is far below, out of range).
  const geom::Pt got = snapped_move(app, {0, 0}, {8.5, 0.2}, box(0, 0, 10, 10), false);
  // The right edge is 1.5 mm from 20, inside the 1.75 mm range, so the move grows from 8.5 to 10.
  // A grid line lies at 20 as well, just as far away, so this also pins down that the object is
  // recorded and not the grid.
  EXPECT_DOUBLE_EQ(got.x, 10.0);
  EXPECT_DOUBLE_EQ(got.y, 0.0);
  // The x snap is stored before the y snap, and the spoken line keeps that order. The size is
  // asserted first because the lines below index into the list.
  ASSERT_EQ(app.front.snaps.size(), 2u);
  EXPECT_TRUE(app.front.snaps[0].first);
  EXPECT_EQ(app.front.snaps[0].second.line.kind, LineKind::Object);
  EXPECT_EQ(app.front.snaps[0].second.line.unit, other);
  EXPECT_EQ(app.front.snaps[0].second.edge, Edge::Max);
  EXPECT_FALSE(app.front.snaps[1].first);
  EXPECT_EQ(app.front.snaps[1].second.line.kind, LineKind::Grid);

  // Without gaps the sentence ends after the snaps. The y move came out as zero and is not spoken,
  // yet its snap still is.
  app.front.gaps.clear();
  say_move(app, got.x, got.y);
  EXPECT_EQ(said(), "Moved 10.0 mm right; right edge on Other's left edge; top edge on the grid line at 0.0 mm");

  // Locked to a mostly vertical drag: only the y axis snaps, though x would too.
  const geom::Pt locked = snapped_move(app, {0, 0}, {8.5, 14.5}, box(0, 0, 10, 10), true);
  // The longer y move wins the lock, so x goes back to zero and is not snapped. In y, 14.5 is 0.5
  // mm short of the grid line at 15.
  EXPECT_DOUBLE_EQ(locked.x, 0.0);
  EXPECT_DOUBLE_EQ(locked.y, 15.0);
  ASSERT_EQ(app.front.snaps.size(), 1u);
  EXPECT_FALSE(app.front.snaps[0].first);
}

TEST_F(ArrangeTest, NoSnappingWhenSwitchedOffSuspendedOrWithoutABox) {
  only_targets(true, true, true, true, true);
  app.front.camera.zoom = 4.0;
  struct Case {
    const char* what;
    bool snapping, free_move;
    geom::BBox start;
  };
  // Each row disables snapping by one route while all targets are switched on and in reach: the
  // left edge at 0.84 would otherwise be pulled to 0. The move is still rounded, 0.84 to 0.8 and
  // 0.26 to 0.3.
  const Case cases[] = {
      {"the master switch", false, false, box(0, 0, 10, 10)},
      {"the suspending key", true, true, box(0, 0, 10, 10)},
      {"an empty box", true, false, geom::BBox{}},
  };
  for (const Case& c : cases) {
    app.snap = c.snapping;
    canvas_state(app).free_move = c.free_move;
    // A leftover snap must be cleared on the routes that skip snapping too, or say_move would
    // report a line the object is not on.
    app.front.snaps = {{true, Snapped{}}};
    const geom::Pt got = snapped_move(app, {0, 0}, {0.84, 0.26}, c.start, false);
    EXPECT_DOUBLE_EQ(got.x, 0.8) << c.what;
    EXPECT_DOUBLE_EQ(got.y, 0.3) << c.what;
    EXPECT_TRUE(app.front.snaps.empty()) << c.what;
  }
}

// ---- jumping to the next target ----

TEST_F(ArrangeTest, JumpsMoveToTheNextTargetAndSayWhereTheyLanded) {
  app.canvas_rect = Rect{0, 0, 800, 600};
  app.front.camera.zoom = 4.0;  // shows x -100 .. 100, y -75 .. 75
  const ObjectId moving = add_square(30, 0, 10, "Box");
  design().guides.push_back(design::Guide{true, 20.0});
  app.front.selection = {moving};

  // With one guide at 20 and the box spanning 30 to 40, the leftward distances are 10 for the left
  // edge, 15 for the centre and 20 for the right edge. The jumps take them in that order, nearest
  // first.
  only_targets(false, false, false, true, true);
  jump_to_next_snap(app, -1, 0);
  EXPECT_EQ(said(), "Left edge on the guide at 20.0 mm");
  EXPECT_EQ(box_of(moving), box(20, 0, 30, 10));

  jump_to_next_snap(app, -1, 0);  // the left edge is on the guide: the centre is next
  EXPECT_EQ(said(), "Centre on the guide at 20.0 mm");
  EXPECT_EQ(box_of(moving), box(15, 0, 25, 10));

  jump_to_next_snap(app, -1, 0);
  EXPECT_EQ(said(), "Right edge on the guide at 20.0 mm");
  EXPECT_EQ(box_of(moving), box(10, 0, 20, 10));

  // All three edges are now on or past the guide, so nothing lies ahead: the box stays put and the
  // sentence says so.
  jump_to_next_snap(app, -1, 0);
  EXPECT_EQ(said(), "Nothing more to line up with that way");
  EXPECT_EQ(box_of(moving), box(10, 0, 20, 10));

  // The grid counts with snapping off; the other targets do not.
  app.snap = false;
  only_targets(true, true, true, true, true);
  // Top, middle and bottom at 0, 5 and 10 are already on grid lines, so each would reach its next
  // line after the same 5 mm. The bottom edge, which leads the move, is the one named.
  jump_to_next_snap(app, 0, 1);  // grid step 5 mm at zoom 4: bottom edge 10 → 15
  EXPECT_EQ(said(), "Bottom edge on the grid line at 15.0 mm");
  EXPECT_EQ(box_of(moving), box(10, 5, 20, 15));
}

TEST_F(ArrangeTest, JumpsLineUpOnlyWithObjectsTheCanvasShows) {
  app.canvas_rect = Rect{0, 0, 800, 600};
  app.front.camera.zoom = 4.0;  // shows x -100 .. 100
  const ObjectId moving = add_square(0, 0, 10, "Box");
  const ObjectId far = add_square(150, 0, 10, "Far");
  // Near spans 60 to 70, inside the visible width, while Far starts at 150, beyond the right
  // border at 100.
  const ObjectId near = add_square(60, 0, 10, "Near");
  app.front.selection = {moving};
  only_targets(false, true, false, false, false);

  jump_to_next_snap(app, 1, 0);
  EXPECT_EQ(said(), "Right edge on Near's left edge");
  EXPECT_EQ(box_of(moving), box(50, 0, 60, 10));
  jump_to_next_snap(app, 1, 0);
  EXPECT_EQ(said(), "Centre on Near's left edge");
  // Onwards over Near's lines until none is left ahead: Far is off the canvas.
  std::string last;
  // The limit of 20 ends the test if the closing sentence never comes. Starting from 55, the box
  // goes to 60, 65 and 70, and the fourth jump finds nothing, so last keeps the sentence of the
  // final real move.
  for (int i = 0; i < 20 && said() != "Nothing more to line up with that way"; ++i) {
    last = said();
    jump_to_next_snap(app, 1, 0);
  }
  EXPECT_EQ(last, "Left edge on Near's right edge");
  EXPECT_EQ(box_of(moving), box(70, 0, 80, 10));
  EXPECT_EQ(box_of(far), box(150, 0, 160, 10));
  EXPECT_EQ(box_of(near), box(60, 0, 70, 10));
}

TEST_F(ArrangeTest, AHeldReferenceIsNeitherJumpedNorNudged) {
  app.canvas_rect = Rect{0, 0, 800, 600};
  const ObjectId ref = add_square(0, 0, 10, "Photo");
  design().get(ref)->set_role(design::RoleKind::Reference);
  app.front.selection = {ref};
  ASSERT_TRUE(selection_pinned(app));
  // Forgets the marks left by the setup, so marks() below answers for the calls that follow.
  clear_marks();

  jump_to_next_snap(app, 1, 0);
  EXPECT_EQ(said(), "A reference is held in place. Unlock it to move it.");
  // A pinned selection must neither move nor mark the design as changed, or a refused nudge would
  // count as an edit.
  move_by(app, 3, 0, false);
  EXPECT_EQ(box_of(ref), box(0, 0, 10, 10));
  EXPECT_EQ(marks(), false);

  // The role stays a reference; unlocking alone lets it move.
  design().get(ref)->role->unlocked = true;
  EXPECT_FALSE(selection_pinned(app));
  move_by(app, 3, 0, false);
  EXPECT_EQ(box_of(ref), box(3, 0, 13, 10));
  EXPECT_EQ(marks(), true);

  // Nothing selected: nothing said.
  app.front.selection.clear();
  app.said.reset();
  jump_to_next_snap(app, 1, 0);
  EXPECT_FALSE(app.said);
}

// ---- equal-gap markers ----

TEST_F(ArrangeTest, GapsComeFromThePreparedUnitsElseTheVisibleOnes) {
  app.canvas_rect = Rect{0, 0, 800, 600};
  app.front.camera.zoom = 4.0;
  const ObjectId moving = add_square(0, 0, 10, "Box");
  const ObjectId right = add_square(14, 0, 10, "Right");
  app.front.selection = {moving};

  show_gaps(app, 5.0, 2.0);
  // One gap for each side of the box, with the right side at index 1. From the right edge at 10 to
  // the neighbour at 14 is 4 mm.
  ASSERT_EQ(app.front.gaps.size(), 4u);
  EXPECT_EQ(app.front.gaps[1].to, right);
  EXPECT_DOUBLE_EQ(app.front.gaps[1].size, 4.0);
  // The two numbers passed are the current time and how long to show the markers: 5 + 2 = 7.
  EXPECT_DOUBLE_EQ(app.front.gaps_until, 7.0);

  // A drag prepared its own neighbours: those are measured, not the design's.
  app.front.snap_units = {ops::Unit{{right}, box(16, 0, 26, 10)}};
  // The prepared box starts at 16 while the design's square is still at 14, so a gap of 6 and not
  // 4 proves which source was measured.
  show_gaps(app, 6.0, 2.0);
  EXPECT_DOUBLE_EQ(app.front.gaps[1].size, 6.0);

  // Turning the preference off has to empty the stored gaps as well, not just stop new ones from
  // being measured.
  app.library.distances.value = false;
  show_gaps(app, 7.0, 2.0);
  EXPECT_TRUE(app.front.gaps.empty());
  app.library.distances.value = true;
  app.front.selection.clear();
  show_gaps(app, 7.0, 2.0);
  EXPECT_TRUE(app.front.gaps.empty());
}

// The gaps a nudge shows are those the objects' stitches give, whichever of the boxes
// kept from the last plan still hold after the edits made since. Satin lines stitch
// wider than the line they follow, so a box from the line or from stale stitches would
// measure a different gap.
TEST_F(ArrangeTest, NudgeGapsAreThoseOfTheStitchesAfterAnyEdit) {
  const auto satin_line = [](double x, double y) {
    return design::Shape{design::Path{{Node::corner({x, y}), Node::corner({x, y + 10.0})}, false}};
  };
  const auto stitch_again = [](App& a) { stitch::ensure_cache(a.front.design, *a.fonts); };
  struct Case {
    const char* edit;
    std::function<void(App&, ObjectId)> made;  // applied to the neighbour on the right
  };
  // The edits cover a kept box that still holds and several ways in which it stops holding: the
  // object moved, its stitches were made again, it was replaced, or it was hidden.
  const std::vector<Case> cases = {
      {"nothing since the plan", [](App&, ObjectId) {}},
      {"moved, its stitches not made again", [](App& a, ObjectId id) { a.front.design.get(id)->translate(3.0, 0.0); }},
      {"moved and stitched again",
       [&](App& a, ObjectId id) {
         a.front.design.get(id)->translate(3.0, 0.0);
         stitch_again(a);
       }},
      {"widened and stitched again",
       [&](App& a, ObjectId id) {
         // The width is written straight into the parameters, so invalidate() comes before
         // stitching again; otherwise blocks made with the old width could still count as current.
         design::EmbObject& o = *a.front.design.get(id);
         o.params.width += 2.0;
         o.invalidate();
         stitch_again(a);
       }},
      {"stitched again unchanged", [&](App& a, ObjectId id) {
         a.front.design.get(id)->invalidate();
         stitch_again(a);
       }},
      {"removed, another drawn nearer",
       [&](App& a, ObjectId id) {
         // The old neighbour's id is gone after this, and the new line at 12 is closer than the
         // old one at 16, so a remembered box for the removed object would give too wide a gap.
         std::erase_if(a.front.design.objects, [&](const design::EmbObject& o) { return o.id == id; });
         a.front.design.add(satin_line(12.0, 0.0), Style::Satin, ThreadIndex{0});
         stitch_again(a);
       }},
      {"hidden", [](App& a, ObjectId id) { a.front.design.get(id)->visible = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit);
    // Each case builds its own objects, so one edit cannot carry over into the next.
    app.front.design.objects.clear();
    app.canvas_rect = Rect{0, 0, 800, 600};
    app.front.camera.zoom = 1.0;
    app.library.distances.value = true;
    const ObjectId moving = add_square(0, 0, 10, "Box");
    const ObjectId right = design().add(satin_line(16.0, 0.0), Style::Satin, ThreadIndex{0});
    // A second satin neighbour below the box, 16 against the bottom edge at 10, so the vertical
    // gap depends on stitches too.
    design().add(satin_line(5.0, 16.0), Style::Satin, ThreadIndex{0});
    // Makes the plan and its stitches before the edit. There is no rebuild after the edit, so
    // nudge has to notice for itself which kept boxes are out of date.
    app.front.replan = true;
    app.rebuild();
    ASSERT_TRUE(design().get(right)->cached_blocks);
    // The fixture bites: the stitches reach past the line they follow.
    ASSERT_LT(box_of(right).min.x, 16.0 - 0.5);
    c.made(app, right);
    app.front.selection = {moving};
    nudge(app, 0.5, 0.0);
    // The expected gaps are worked out after the nudge, since the moving box has shifted by 0.5
    // mm, and from the design itself, not from anything the nudge kept.
    const std::vector<ops::Unit> others = ops::other_units(design(), app.front.selection);
    const auto expected = ops::arrange::gaps(box_of(moving), others, design().hoop);
    EXPECT_EQ(app.front.gaps, std::vector<Gap>(expected.begin(), expected.end()));
  }
}

// ---- guides ----

TEST_F(ArrangeTest, GuidesAreAddedRoundedRemovedByNameAndCleared) {
  clear_marks();
  // Positions are stored in tenths of a millimetre, so 12.34 becomes 12.3.
  add_guide(app, true, 12.34);
  add_guide(app, false, -12.0);
  ASSERT_EQ(design().guides.size(), 2u);
  EXPECT_EQ(design().guides[0], (design::Guide{true, 12.3}));
  EXPECT_EQ(marks(), true);
  EXPECT_FALSE(app.said) << "adding says nothing";

  clear_marks();
  add_guide(app, true, std::numeric_limits<double>::quiet_NaN());
  add_guide(app, true, std::numeric_limits<double>::infinity());
  EXPECT_EQ(design().guides.size(), 2u) << "a position that is not a number is never stored";
  EXPECT_EQ(marks(), false);

  // An index past the end is ignored: nothing is removed and nothing is said.
  remove_guide(app, 5);
  EXPECT_EQ(design().guides.size(), 2u);
  EXPECT_FALSE(app.said);
  // Guides are removed by index. Taking the second one first leaves the other still at index 0.
  remove_guide(app, 1);
  EXPECT_EQ(said(), "Guide, 12.0 mm above centre removed");
  app.library.units = Units::Inches;
  // The name follows the current unit, not the one in use when the guide was added: 12.3 / 25.4 =
  // 0.48 in.
  remove_guide(app, 0);
  EXPECT_EQ(said(), "Guide, 0.48 in right of centre removed");
  EXPECT_TRUE(design().guides.empty());
  EXPECT_EQ(marks(), true);

  clear_marks();
  // With no guides there is nothing to clear, so neither a toast nor a change mark appears. The
  // second call below clears two guides with a single toast.
  clear_guides(app);
  EXPECT_TRUE(toasts().empty());
  EXPECT_EQ(marks(), false);
  add_guide(app, true, 1);
  add_guide(app, false, 2);
  clear_guides(app);
  EXPECT_TRUE(design().guides.empty());
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{"Guides cleared", false}}));
}

// ---- aligning and spacing ----

TEST_F(ArrangeTest, TheAlignTargetResolvesTheChoiceForTheSelection) {
  const ObjectId a = add_square(0, 0, 10, "A"), b = add_square(20, 5, 10, "B"), c = add_square(40, 9, 10, "C");
  struct Case {
    std::uint8_t choice;
    std::vector<ObjectId> selection;
    std::optional<ObjectId> key;
    ops::AlignTarget target;
  };
  using T = ops::AlignTarget;
  // Choice 1 is the selection, 2 the key object and 3 the hoop; 0 picks the selection for several
  // objects and the hoop for one. A key object counts while it is selected and not alone: alone it
  // would be aligned to itself, so the hoop takes over.
  const Case cases[] = {
      {0, {a, b}, std::nullopt, T::Selection},  // the starting choice
      {0, {a}, std::nullopt, T::Hoop},
      {1, {a, b, c}, b, T::Selection},
      {2, {a, b}, b, T::Key},
      {2, {a, b}, c, T::Selection},  // the key object is no longer selected
      {2, {a}, a, T::Hoop},
      {3, {a, b}, a, T::Hoop},
      {9, {a, b}, a, T::Selection},  // a byte past the choices counts as the start
  };
  for (const Case& k : cases) {
    app.align_to = k.choice;
    app.front.selection = k.selection;
    app.front.key_object = k.key;
    EXPECT_EQ(align_target(app), k.target) << int(k.choice) << " with " << k.selection.size();
  }
}

TEST_F(ArrangeTest, AligningMovesUnitsAndMarksOnlyWhenSomethingMoved) {
  const ObjectId a = add_square(0, 0, 10, "A"), b = add_square(20, 5, 10, "B");
  app.front.selection = {a, b};
  app.front.key_object = b;
  // A's top moves from 0 down to B's top at 5, and B, being the key, does not move.
  app.align_to = 2;  // the key object stays
  clear_marks();
  align_selected(app, ops::AlignTo::Top);
  EXPECT_EQ(box_of(a), box(0, 5, 10, 15));
  EXPECT_EQ(box_of(b), box(20, 5, 30, 15));
  EXPECT_EQ(marks(), true);

  clear_marks();
  align_selected(app, ops::AlignTo::Top);
  EXPECT_EQ(marks(), false) << "nothing moved the second time";

  app.front.selection.clear();
  // With nothing selected, aligning is silent: no refusal toast, unlike spacing.
  align_selected(app, ops::AlignTo::Left);
  EXPECT_EQ(marks(), false);
  EXPECT_TRUE(toasts().empty());
}

TEST_F(ArrangeTest, SpacingRefusesTooFewUnits) {
  const ObjectId a = add_square(0, 0, 10, "A"), b = add_square(30, 0, 10, "B"), c = add_square(40, 0, 10, "C");
  struct Case {
    std::vector<ObjectId> selection;
    ops::Spacing mode;
    std::optional<std::string> refusal;
  };
  const std::string three = "Select three or more objects or groups to space them evenly";
  const std::string two = "Select two or more objects or groups to space them";
  // Even spacing needs a unit between two outer ones, so it asks for three; a set gap works from
  // two. The cases share one design, and the last two change it in turn, so their order decides
  // the final boxes.
  const Case cases[] = {
      {{a, b}, ops::Spacing::Centres, three},
      {{a, b}, ops::Spacing::Gaps, three},
      {{a}, ops::Spacing::ByGap, two},
      {{}, ops::Spacing::ByGap, two},
      {{a, b}, ops::Spacing::ByGap, std::nullopt},
      {{a, b, c}, ops::Spacing::Gaps, std::nullopt},
  };
  for (const Case& k : cases) {
    app.toasts.clear();
    app.front.selection = k.selection;
    clear_marks();
    // A fresh copy for each case, because the accepted cases move objects and a single copy from
    // the start would no longer match.
    const design::Design before = design();
    distribute_selected(app, true, k.mode, 2.0);
    // Refusals carry a toast flag of true, where ordinary messages such as "Guides cleared" carry
    // false.
    if (k.refusal) {
      EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{*k.refusal, true}}));
      EXPECT_EQ(marks(), false);
      for (std::size_t i = 0; i < before.objects.size(); ++i)
        EXPECT_EQ(box_of(before.objects[i].id), ops::unit_bbox(before, std::vector<ObjectId>{before.objects[i].id}));
    } else {
      EXPECT_TRUE(toasts().empty());
      EXPECT_EQ(marks(), true);
    }
  }
  // The set spacing of 2 mm put B 2 mm right of A; equal gaps then evened A, B, C.
  EXPECT_EQ(box_of(a), box(0, 0, 10, 10));
  // A and C are the outer units and stay. The span of 50 less three widths of 10 leaves 20, so
  // each gap is 10 and B goes from 12 to 20.
  EXPECT_EQ(box_of(c), box(40, 0, 50, 10));
  EXPECT_EQ(box_of(b), box(20, 0, 30, 10));
}

// ---- selection facts ----

TEST_F(ArrangeTest, SelectionFacts) {
  const ObjectId a = add_square(0, 0, 10, "A"), b = add_square(20, 0, 10, "B"), c = add_square(40, 0, 10, "C"),
                 d = add_square(60, 0, 10, "D");
  design().get(c)->group = 3;
  design().get(d)->group = 3;
  design::ArrayRec array;
  array.id = ObjectId{50};
  array.members = {a, b};
  // Two places, the original and one copy, give the "array of 2" in the names below.
  array.offsets = {{0, 0}, {0, 200}};
  design().arrays.push_back(array);

  app.front.selection = {a, b};
  EXPECT_TRUE(selection_is_array(app));
  app.front.selection = {b, a};
  EXPECT_TRUE(selection_is_array(app));
  app.front.selection = {a};
  EXPECT_FALSE(selection_is_array(app));
  app.front.selection = {c, a, b};
  EXPECT_FALSE(selection_is_array(app)) << "the first selected is not in the array";
  app.front.selection.clear();
  EXPECT_FALSE(selection_is_array(app));

  app.front.selection = {c, a, b};
  // The units come back in the design's order, not the order of selection: A's array before C's
  // group. A and B share one entry, and C's name counts D although D is not selected.
  const auto units = selected_units(app);
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[0], (std::pair<ObjectId, std::string>{a, "A (array of 2)"}));
  EXPECT_EQ(units[1], (std::pair<ObjectId, std::string>{c, "C and 1 more"}));
}

// ---- duplicating and moving by a step ----

TEST_F(ArrangeTest, DuplicatingAgainKeepsTheStepAsThePersonAdjustedIt) {
  const ObjectId a = add_square(0, 0, 10, "A");
  app.front.selection = {a};
  // Set so that the check below can show duplicating drops the key object, which would otherwise
  // point at something outside the new selection.
  app.front.key_object = a;

  duplicate_selected(app);
  ASSERT_EQ(app.front.selection.size(), 1u);
  const ObjectId first = app.front.selection[0];
  EXPECT_EQ(box_of(first), box(5, 5, 15, 15));
  EXPECT_FALSE(app.front.key_object);
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{"Duplicated 1 object", false}}));

  // The copy becomes the selection, so duplicating again starts from it: one more default step of
  // (5, 5) leads to (10, 10).
  duplicate_selected(app);
  const ObjectId second = app.front.selection[0];
  EXPECT_EQ(box_of(second), box(10, 10, 20, 20));

  translate_selected(app, 2, 0);  // the fresh copy moved: the step is now 7, 5
  duplicate_selected(app);
  const ObjectId third = app.front.selection[0];
  EXPECT_EQ(box_of(third), box(19, 15, 29, 25));
  // The copy stood (5, 5) from its source and was then moved by (2, 0), so the remembered step is
  // (7, 5). From (12, 10) that puts the third copy at (19, 15).
  ASSERT_TRUE(app.front.last_duplicate);
  EXPECT_EQ(app.front.last_duplicate->second, (geom::Pt{7, 5}));

  // Anything else selected: the default step again.
  app.front.selection = {a};
  duplicate_selected(app);
  EXPECT_EQ(box_of(app.front.selection[0]), box(5, 5, 15, 15));

  // A copying move remembers its own step.
  app.front.selection = {a};
  // The last argument asks for a copy: the original stays at 0 and the copy goes to -12. The next
  // duplicate repeats the step and lands at -24.
  move_by(app, 0, -12, true);
  EXPECT_EQ(box_of(app.front.selection[0]), box(0, -12, 10, -2));
  duplicate_selected(app);
  EXPECT_EQ(box_of(app.front.selection[0]), box(0, -24, 10, -14));

  // Nothing selected: nothing copied, nothing said.
  app.front.selection.clear();
  app.toasts.clear();
  clear_marks();
  // An empty selection gives an empty result, which callers can test, and no toast.
  EXPECT_FALSE(duplicate_by(app, 1, 1));
  duplicate_selected(app);
  move_by(app, 1, 1, true);
  move_by(app, 1, 1, false);
  EXPECT_TRUE(toasts().empty());
  EXPECT_EQ(marks(), false);
}

TEST_F(ArrangeTest, DuplicateToastsCountCopiesAndLostLinks) {
  const ObjectId source = add_square(0, 0, 10, "Source");
  std::vector<ObjectId> offsets;
  for (int i = 0; i < 3; ++i) {
    const ObjectId o = design().add(
        design::Area{{{Node::corner({-1, -1}), Node::corner({11, -1}), Node::corner({11, 11}), Node::corner({-1, 11})}}},
        Style::Run, ThreadIndex{0});
    // Ties each outline to the square as an offset of 1 mm, matching its corners at -1 and 11
    // around the 10 mm side.
    design().get(o)->link = design::OffsetLink{source, 1.0};
    offsets.push_back(o);
  }
  struct Case {
    std::vector<ObjectId> selection;
    const char* toast;
  };
  // A copied offset keeps its link if its source is copied along with it; otherwise the toast says
  // the link was lost, with separate wording for one and for several. Offset 0 can be used in two
  // cases because copying it leaves the original linked.
  const Case cases[] = {
      {{source, offsets[0]}, "Duplicated 2 objects"},
      {{offsets[0]}, "Duplicated 1 object. The copied offset isn't linked any more: its source wasn't copied."},
      {{offsets[1], offsets[2]},
       "Duplicated 2 objects. 2 copied offsets aren't linked any more: their sources weren't copied."},
  };
  for (const Case& c : cases) {
    app.toasts.clear();
    app.front.selection = c.selection;
    const auto made = duplicate_by(app, 0, 20);
    ASSERT_TRUE(made);
    // The returned ids are those of the copies, which are also the new selection.
    EXPECT_EQ(*made, app.front.selection);
    EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{c.toast, false}}));
  }
}

TEST_F(ArrangeTest, StepsThatAreNotNumbersMoveNothing) {
  const ObjectId a = add_square(0, 0, 10, "A"), b = add_square(30, 0, 10, "B");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const design::Design before = design();
  struct Case {
    const char* what;
    std::function<void()> run;
    const char* refusal;
  };
  // Two units are enough for a set gap, so the spacing case gets past the count check and reaches
  // the number check. A copying move is refused in the words of duplicating, a plain move in its
  // own. Both NaN and infinity are refused, on either axis.
  const std::vector<Case> cases = {
      {"a spacing", [&] { distribute_selected(app, true, ops::Spacing::ByGap, nan); },
       "Couldn't space them: the spacing isn't a number"},
      {"a duplicate step", [&] { EXPECT_FALSE(duplicate_by(app, inf, 0)); },
       "Couldn't duplicate: the step isn't a number"},
      {"a copying move", [&] { move_by(app, 0, nan, true); }, "Couldn't duplicate: the step isn't a number"},
      {"a move", [&] { move_by(app, nan, 1, false); }, "Couldn't move the selection: the step isn't a number"},
  };
  for (const Case& c : cases) {
    app.toasts.clear();
    // Selected anew for each case, so the final check shows that the refused call itself left the
    // selection alone.
    app.front.selection = {a, b};
    clear_marks();
    c.run();
    EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{c.refusal, true}})) << c.what;
    // Spacing fills the stitch caches first; the shapes are what must not change.
    ASSERT_EQ(design().objects.size(), before.objects.size()) << c.what;
    // The object counts were asserted equal just above, so indexing both lists with the same i
    // stays in range.
    for (std::size_t i = 0; i < before.objects.size(); ++i)
      EXPECT_EQ(design().objects[i].shape, before.objects[i].shape);
    EXPECT_EQ(marks(), false) << c.what;
    EXPECT_EQ(app.front.selection, (std::vector<ObjectId>{a, b})) << c.what;
  }
}

TEST_F(ArrangeTest, SayReplacesTheLineAndMarksItUnshown) {
  // Starts from a sentence with a time of 12, so the test shows that both parts are replaced.
  // Keeping the old time would make the new sentence look as if it had already been shown.
  app.said = std::pair<std::string, double>{"Old", 12.0};
  say(app, "New");
  EXPECT_EQ(app.said, (std::pair<std::string, double>{"New", -1.0}));
}

}  // namespace
}  // namespace tavelo::app
