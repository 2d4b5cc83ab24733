// The Points tool's curve edits on a recording fake window: point kinds and handles,
// bending a segment, evening out curvature, closing and continuing a line, the fill's
// angle lines and the spoken description of the pick.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/properties/properties.hpp"
#include "app/state/shapes/shape_edits.hpp"
#include "design/edit/edit.hpp"
#include "design/paths/node_path.hpp"
#include "ops/curves.hpp"
#include "app/state/state_support.hpp"
#include "app/state/canvas/direction_rules.hpp"

namespace tavelo::app {
namespace {

using design::Node;
using design::NodeKind;
using design::params::Style;
using geom::Pt;
using Handle = std::optional<Pt>;
using Toasts = std::vector<std::pair<std::string, bool>>;

// Handles are offsets from the point, not positions on the canvas. An absent handle differs from
// one of zero length, and the tests tell the two apart.
Node corner(double x, double y, Handle in = std::nullopt, Handle out = std::nullopt) {
  return Node{{x, y}, NodeKind::Corner, in, out};
}
// As corner(), but for any kind. A Curve or Smooth point without handles is an automatic one,
// whose tangent is worked out from its neighbours.
Node of_kind(NodeKind kind, double x, double y, Handle in = std::nullopt, Handle out = std::nullopt) {
  return Node{{x, y}, kind, in, out};
}

void expect_near(const Handle& got, const Handle& want, const std::string& what) {
  // The assertion leaves this helper and not the calling test. It has to come first, because the
  // lines below dereference both handles.
  ASSERT_EQ(got.has_value(), want.has_value()) << what;
  if (!want) return;
  EXPECT_NEAR(got->x, want->x, 1e-9) << what;
  EXPECT_NEAR(got->y, want->y, 1e-9) << what;
}

struct CurveEdits : ::testing::Test, state_test::StateTest {
  // The new object is also selected, and an earlier selection stays: the harmonize test makes two
  // lines and acts on both. Tests of commands that work on the selection clear it between cases.
  ObjectId line(std::vector<Node> nodes, bool closed = false, Style style = Style::Run) {
    return select_new(design::Path{std::move(nodes), closed}, style);
  }
  // The id must exist, as the pointer is dereferenced unchecked. References from here and from
  // nodes() point into the live design, so they show later edits and don't outlive the object.
  const design::EmbObject& object(ObjectId id) { return *app.front.design.get(id); }
  const std::vector<Node>& nodes(ObjectId id) { return std::get<design::Path>(object(id).shape).nodes; }
};

// ---- point kinds ----

struct KindCase {
  const char* name;
  std::vector<Node> nodes;
  bool closed;
  std::size_t index;
  // The choices are 0 corner, 1 smooth, 2 symmetric and 3 tangent.
  std::uint8_t choice;
  // The kind expected afterwards, which the choice alone doesn't settle: smooth gives Smooth or
  // Curve, depending on the point and on the rest of its list.
  NodeKind kind;
  // Empty means the handle must be absent. Pt{0, 0} means it must be there with no length, as when
  // symmetric finds two equal handles and has no direction to take from their difference.
  Handle h_in;
  Handle h_out;
};

// In the tangent cases with both handles, the out side goes straight when the next point is a bare
// corner and the previous one is missing or isn't a bare corner. Otherwise the in side does: at
// the end of an open line, before a curved point, or between two bare corners.
TEST_F(CurveEdits, PointKindsFollowTheKindTableAtEveryPlaceInTheList) {
  // The length of the in handle {1, 1}, which smooth turns to {-√2, 0}, opposite {2, 0}. In the
  // symmetric case, {0, 3} - {-1, 0} = {1, 3} gives the direction and (1 + 3) / 2 = 2 the length,
  // so the out handle is 2 · {1, 3} / √10.
  const double r2 = std::sqrt(2.0);
  // clang-format off
  const std::vector<KindCase> cases{
      // Corner keeps whatever handles the point has.
      {"corner keeps handles",
       {corner(0, 0), of_kind(NodeKind::Curve, 10, 0, Pt{-2, 1}, Pt{3, 0}), corner(20, 0)},
       false, 1, 0, NodeKind::Corner, Pt{-2, 1}, Pt{3, 0}},
      // Smooth: a list still holding a classic automatic point keeps the classic rule.
      {"smooth in a classic list",
       {corner(0, 0), corner(10, 0), of_kind(NodeKind::Smooth, 20, 5)},
       false, 1, 1, NodeKind::Smooth, std::nullopt, std::nullopt},
      {"smooth in a current list",
       {corner(0, 0), corner(10, 0), of_kind(NodeKind::Smooth, 20, 5, std::nullopt, Pt{1, 0})},
       false, 1, 1, NodeKind::Curve, std::nullopt, std::nullopt},
      {"smooth keeps a smooth point's rule",
       {corner(0, 0), of_kind(NodeKind::Smooth, 10, 0, std::nullopt, Pt{1, 0}), corner(20, 0)},
       false, 1, 1, NodeKind::Smooth, std::nullopt, Pt{1, 0}},
      {"smooth turns the in handle opposite the out handle, keeping its length",
       {corner(0, 0), of_kind(NodeKind::Symmetric, 10, 0, Pt{1, 1}, Pt{2, 0}), corner(20, 0)},
       false, 1, 1, NodeKind::Curve, Pt{-r2, 0}, Pt{2, 0}},
      {"smooth leaves the in handle when the out handle is too short to follow",
       {corner(0, 0), of_kind(NodeKind::Curve, 10, 0, Pt{1, 1}, Pt{1e-10, 0}), corner(20, 0)},
       false, 1, 1, NodeKind::Curve, Pt{1, 1}, Pt{1e-10, 0}},
      // Symmetric from explicit handles: along h_out - h_in, of their mean length.
      {"symmetric from explicit handles",
       {corner(0, 0), of_kind(NodeKind::Curve, 10, 0, Pt{-1, 0}, Pt{0, 3}), corner(20, 0)},
       false, 1, 2, NodeKind::Symmetric, Pt{-2 / std::sqrt(10.0), -6 / std::sqrt(10.0)},
       Pt{2 / std::sqrt(10.0), 6 / std::sqrt(10.0)}},
      {"symmetric from handles pointing the same way",
       {corner(0, 0), of_kind(NodeKind::Curve, 10, 0, Pt{1, 0}, Pt{1, 0}), corner(20, 0)},
       false, 1, 2, NodeKind::Symmetric, Pt{0, 0}, Pt{0, 0}},
      // Tangent: one handle keeps its side curved.
      {"tangent with only an in handle straightens the out side",
       {corner(0, 0), of_kind(NodeKind::Curve, 10, 0, Pt{-2, 1}), corner(20, 0)},
       false, 1, 3, NodeKind::Tangent, Pt{-2, 1}, std::nullopt},
      {"tangent with only an out handle straightens the in side",
       {corner(0, 0), of_kind(NodeKind::Curve, 10, 0, std::nullopt, Pt{2, 1}), corner(20, 0)},
       false, 1, 3, NodeKind::Tangent, std::nullopt, Pt{2, 1}},
      // Tangent with both handles: the neighbours decide.
      {"tangent at the last point of an open line",
       {corner(0, 0), corner(10, 0), of_kind(NodeKind::Curve, 20, 0, Pt{-2, 1}, Pt{2, 1})},
       false, 2, 3, NodeKind::Tangent, std::nullopt, Pt{2, 1}},
      {"tangent at the first point of an open line before a bare corner",
       {of_kind(NodeKind::Curve, 0, 0, Pt{-2, 1}, Pt{2, 1}), corner(10, 0), corner(20, 0)},
       false, 0, 3, NodeKind::Tangent, Pt{-2, 1}, std::nullopt},
      {"tangent at the first point of an open line before a smooth point",
       {of_kind(NodeKind::Curve, 0, 0, Pt{-2, 1}, Pt{2, 1}), of_kind(NodeKind::Curve, 10, 3, Pt{-1, 0}, Pt{1, 0}),
        corner(20, 0)},
       false, 0, 3, NodeKind::Tangent, std::nullopt, Pt{2, 1}},
      {"tangent before a corner with an in handle",
       {of_kind(NodeKind::Curve, 0, 0, Pt{-1, 0}, Pt{1, 0}), of_kind(NodeKind::Curve, 10, 0, Pt{-2, 1}, Pt{2, 1}),
        corner(20, 0, Pt{-1, 1})},
       false, 1, 3, NodeKind::Tangent, std::nullopt, Pt{2, 1}},
      {"tangent after a bare corner, before a bare corner",
       {corner(0, 0), of_kind(NodeKind::Curve, 10, 0, Pt{-2, 1}, Pt{2, 1}), corner(20, 0)},
       false, 1, 3, NodeKind::Tangent, std::nullopt, Pt{2, 1}},
      {"tangent after a corner with an out handle, before a bare corner",
       {corner(0, 0, std::nullopt, Pt{1, 1}), of_kind(NodeKind::Curve, 10, 0, Pt{-2, 1}, Pt{2, 1}), corner(20, 0)},
       false, 1, 3, NodeKind::Tangent, Pt{-2, 1}, std::nullopt},
      // A closed list wraps round for the neighbours of its first point.
      {"tangent at the first point of a closed list after a bare corner",
       {of_kind(NodeKind::Curve, 0, 0, Pt{-2, 1}, Pt{2, 1}), corner(10, 0), corner(10, 10)},
       true, 0, 3, NodeKind::Tangent, std::nullopt, Pt{2, 1}},
      {"tangent at the first point of a closed list after a corner with an out handle",
       {of_kind(NodeKind::Curve, 0, 0, Pt{-2, 1}, Pt{2, 1}), corner(10, 0), corner(10, 10, std::nullopt, Pt{-1, 0})},
       true, 0, 3, NodeKind::Tangent, Pt{-2, 1}, std::nullopt},
  };
  // clang-format on
  for (const KindCase& c : cases) {
    app.front.design.objects.clear();
    app.front.selection.clear();
    const ObjectId id = line(c.nodes, c.closed);
    // Making the line is an edit too, so the marks are cleared to leave those of the kind change
    // alone.
    clear_marks();
    const std::vector<std::size_t> refs{c.index};
    set_point_kind(app, id, refs, c.choice);
    const Node& got = nodes(id)[c.index];
    EXPECT_EQ(got.kind, c.kind) << c.name;
    expect_near(got.h_in, c.h_in, std::string(c.name) + " (in)");
    expect_near(got.h_out, c.h_out, std::string(c.name) + " (out)");
    // The object is marked even when its node comes out the same, as in the case where the out
    // handle is too short to follow.
    EXPECT_EQ(marks(), true) << c.name;
  }
}

TEST_F(CurveEdits, SymmetricAndTangentFirstMakeAutomaticHandlesExplicit) {
  struct Case {
    const char* name;
    // The kind the point starts with. It has no handles in any of the cases, so there is nothing
    // explicit for the choice to work from.
    NodeKind kind;
    std::uint8_t choice;
  };
  for (const Case& c : {Case{"symmetric from a bare corner", NodeKind::Corner, 2},
                        Case{"symmetric from an automatic point", NodeKind::Curve, 2},
                        Case{"tangent from an automatic point", NodeKind::Curve, 3}}) {
    app.front.design.objects.clear();
    // The middle point stands off centre and above its neighbours, so the automatic rule has a
    // real tangent to turn into handles.
    const ObjectId id = line({corner(0, 0), of_kind(c.kind, 10, 6), corner(30, 0)});
    const std::vector<std::size_t> refs{1};
    set_point_kind(app, id, refs, c.choice);
    const Node& got = nodes(id)[1];
    if (c.choice == 2) {
      EXPECT_EQ(got.kind, NodeKind::Symmetric) << c.name;
      ASSERT_TRUE(got.h_in && got.h_out) << c.name;
      // Rules out a zero-length pair, which would pass the mirror check below without any handle
      // having been worked out.
      EXPECT_GT(got.h_out->len(), 0.1) << c.name;
      // Symmetric means equal length and opposite direction, so the in handle must be the out
      // handle negated.
      expect_near(got.h_in, Pt{-got.h_out->x, -got.h_out->y}, c.name);
    } else {
      // Between bare corners the in side goes straight: only the frozen out handle stays.
      EXPECT_EQ(got.kind, NodeKind::Tangent) << c.name;
      EXPECT_FALSE(got.h_in) << c.name;
      ASSERT_TRUE(got.h_out) << c.name;
      EXPECT_GT(got.h_out->len(), 0.1) << c.name;
    }
  }
}

TEST_F(CurveEdits, PointReferencesReachEveryListAndMissesStillMarkTheObject) {
  design::Column column;
  column.left = {corner(0, 0), of_kind(NodeKind::Curve, 10, 1), corner(20, 0)};
  column.right = {corner(0, 5), of_kind(NodeKind::Curve, 10, 6), corner(20, 5)};
  const ObjectId id = select_new(column, Style::Satin);
  clear_marks();
  // References count through the lists one after another: the left edge holds 0 to 2 and the right
  // edge 3 to 5, so 4 is right[1].
  const std::vector<std::size_t> refs{1, 4};
  set_point_kind(app, id, refs, 0);
  const auto& made = std::get<design::Column>(object(id).shape);
  EXPECT_EQ(made.left[1].kind, NodeKind::Corner);
  EXPECT_EQ(made.right[1].kind, NodeKind::Corner);

  // References past the last node change nothing, yet the object counts as edited.
  clear_marks();
  // A copy is needed here, because `made` refers to the live shape and would follow a change.
  const design::Column before = made;
  const std::vector<std::size_t> missing{6, 40};
  set_point_kind(app, id, missing, 1);
  EXPECT_EQ(std::get<design::Column>(object(id).shape), before);
  EXPECT_EQ(marks(), true);

  // An object that is not there marks nothing.
  clear_marks();
  // Unlike a reference that misses, an id that misses leaves no object to mark.
  set_point_kind(app, ObjectId{9999}, refs, 1);
  EXPECT_EQ(marks(), false);
}

// ---- own handles ----

TEST_F(CurveEdits, OwnHandlesComeFromTheAutomaticRuleAndGoAgain) {
  // A classic automatic point in the list: a corner taking handles joins that rule.
  const ObjectId id = line({corner(0, 0), corner(10, 5), corner(20, 0), of_kind(NodeKind::Smooth, 30, 5)});
  clear_marks();
  // The first and the middle point, to compare a point lacking a neighbour on one side with one
  // that has both.
  const std::vector<std::size_t> refs{0, 1};
  set_own_handles(app, id, refs, true);
  EXPECT_EQ(marks(), true);
  const Node& first = nodes(id)[0];
  const Node& middle = nodes(id)[1];
  // The handle-less Smooth point at the end makes this a classic list, so the corner turns into
  // Smooth and not Curve, as in the kind table above.
  EXPECT_EQ(middle.kind, NodeKind::Smooth);
  EXPECT_TRUE(middle.h_in && middle.h_out);
  // The first point has no neighbour before it, so it takes no in handle.
  EXPECT_EQ(first.kind, NodeKind::Smooth);
  EXPECT_FALSE(first.h_in);
  EXPECT_TRUE(first.h_out);

  clear_marks();
  set_own_handles(app, id, refs, false);
  EXPECT_EQ(marks(), true);
  for (const std::size_t i : refs) {
    EXPECT_FALSE(nodes(id)[i].h_in) << i;
    EXPECT_FALSE(nodes(id)[i].h_out) << i;
    // Taking the handles away doesn't bring the corner back: the point stays Smooth and returns to
    // the automatic rule.
    EXPECT_EQ(nodes(id)[i].kind, NodeKind::Smooth) << i;
  }

  // Turning handles off on a reference that does not resolve still marks the object.
  clear_marks();
  const std::vector<Node> before = nodes(id);
  const std::vector<std::size_t> missing{17};
  set_own_handles(app, id, missing, false);
  EXPECT_EQ(nodes(id), before);
  EXPECT_EQ(marks(), true);
}

// ---- bulge ----

TEST_F(CurveEdits, BulgeBendsOnlyARealSegmentOfAnObjectThatOwnsItsShape) {
  struct Case {
    const char* name;
    bool closed;
    bool linked;
    // Which of the shape's node lists to bend. A line has one, so index 1 is past the end.
    std::size_t list;
    std::size_t segment;
    bool bends;
  };
  // Three open points have two segments, 0 and 1. Closing the line adds segment 2, from the last
  // point back to the first, so the same index is refused in one case and bends in the other.
  const std::vector<Case> cases{
      {"first segment", false, false, 0, 0, true},
      {"last segment of an open line", false, false, 0, 1, true},
      {"segment index equal to an open line's count", false, false, 0, 2, false},
      {"closing segment of a closed line", true, false, 0, 2, true},
      {"list index past the lists", false, false, 1, 0, false},
      {"linked offset", false, true, 0, 0, false},
  };
  for (const Case& c : cases) {
    app.front.design.objects.clear();
    const ObjectId id = line({corner(0, 0), corner(10, 0), corner(10, 10)}, c.closed);
    // A linked offset takes its shape from its source, so bending it is refused and its nodes stay
    // as they are.
    if (c.linked) app.front.design.get(id)->link = design::OffsetLink{ObjectId{1}, 2.0};
    clear_marks();
    const std::vector<Node> before = nodes(id);
    set_bulge(app, id, c.list, c.segment, 2.0);
    EXPECT_EQ(nodes(id) != before, c.bends) << c.name;
    // A refused bend leaves no mark, in contrast to set_point_kind, which marks the object even
    // when its references miss.
    EXPECT_EQ(marks(), c.bends) << c.name;
  }
  // The middle of the bent segment stands 2 mm to the +90° side of its chord.
  app.front.design.objects.clear();
  const ObjectId id = line({corner(0, 0), corner(10, 0), corner(10, 10)});
  set_bulge(app, id, 0, 0, 2.0);
  // The chord runs from (0, 0) to (10, 0). Its middle is (5, 0), and 2 mm to the +90° side puts
  // the curve at (5, 2).
  const Pt mid = design::paths::point_at(nodes(id), 0, 0.5, false);
  EXPECT_NEAR(mid.x, 5.0, 1e-6);
  EXPECT_NEAR(mid.y, 2.0, 1e-6);
}

TEST_F(CurveEdits, BulgeHandsAltOnToTheBend) {
  // Between two smooth points the bend may keep the handles' directions, unless Alt frees them.
  const std::vector<Node> start{of_kind(NodeKind::Curve, 0, 0, std::nullopt, Pt{3, 1}),
                                of_kind(NodeKind::Curve, 10, 0, Pt{-2, 3})};
  for (const bool alt : {false, true}) {
    app.front.design.objects.clear();
    const ObjectId id = line(start);
    app.modifiers.alt = alt;
    set_bulge(app, id, 0, 0, 2.0);
    std::vector<Node> expected = start;
    // The expected nodes come from the design-level bend with the same Alt value, so the test
    // checks that the app passes the key on, not the geometry again.
    ASSERT_TRUE(design::edit::set_bulge(expected, 0, false, 2.0, alt));
    EXPECT_EQ(nodes(id), expected) << alt;
  }
  std::vector<Node> kept = start;
  std::vector<Node> free = start;
  design::edit::set_bulge(kept, 0, false, 2.0, false);
  design::edit::set_bulge(free, 0, false, 2.0, true);
  // Without this check the loop above would pass even if Alt were ignored, had both bends come out
  // alike.
  EXPECT_NE(kept, free) << "the fixture cannot tell the two bends apart";
}

// ---- harmonize ----

std::vector<Node> uneven_wave() {
  // The inner points have handles of very different lengths, 1 mm against 6 mm at the first, so
  // evening out the curvature has something to move.
  return {corner(0, 0), of_kind(NodeKind::Curve, 10, 4, Pt{-1, 0}, Pt{6, 0}),
          of_kind(NodeKind::Curve, 20, 0, Pt{-5, -2}, Pt{1, 1}), corner(30, 3)};
}

TEST_F(CurveEdits, HarmonizeToastsEachFailureAndStillEvensOutTheRest) {
  // The offset is made first, so it is handled first: its failure must not stop the wave after it.
  const ObjectId offset = line(uneven_wave());
  app.front.design.get(offset)->link = design::OffsetLink{ObjectId{1}, 2.0};
  const ObjectId wave = line(uneven_wave());
  // The same operation runs on a clone first. That supplies the expected nodes and the distance
  // for the toast and leaves the live design untouched.
  design::Design oracle = app.front.design.clone();
  const auto moved = ops::harmonize(oracle, wave, {});
  ASSERT_TRUE(moved);
  // If nothing moved, comparing the nodes below would prove nothing.
  ASSERT_GT(*moved, 0.0);
  clear_marks();
  harmonize(app);
  EXPECT_EQ(nodes(wave), std::get<design::Path>(oracle.get(wave)->shape).nodes);
  EXPECT_EQ(nodes(offset), uneven_wave());
  // One success is enough to mark the design, although the other object was refused.
  EXPECT_EQ(marks(), true);
  // The toasts follow the order of the work: the offset's refusal, then the distance moved. The
  // distance goes through the app's own length formatting, so the test doesn't depend on the unit
  // shown.
  const Toasts want{
      {"A linked offset follows its source; detach it to reshape it.", true},
      {fmt::format("Curvature evened out: the curve moved up to {}", properties::length_text(*moved, false)), false}};
  EXPECT_EQ(toasts(), want);

  // With only the offset selected nothing succeeds: the error alone, nothing marked.
  app.toasts.clear();
  app.front.selection = {offset};
  clear_marks();
  harmonize(app);
  EXPECT_EQ(marks(), false);
  ASSERT_EQ(toasts().size(), 1u);
  EXPECT_TRUE(toasts().front().second);
}

TEST_F(CurveEdits, HarmonizeUsesThePickedPointsOnlyInThePointsTool) {
  // Works on a clone and returns a copy of the nodes, so both expected results start from the same
  // uneven wave. An empty list of picks means the whole line.
  const auto evened = [&](std::vector<std::size_t> picks) {
    design::Design oracle = app.front.design.clone();
    const ObjectId id = app.front.selection.front();
    EXPECT_TRUE(ops::harmonize(oracle, id, picks));
    return std::get<design::Path>(oracle.get(id)->shape).nodes;
  };
  const ObjectId wave = line(uneven_wave());
  const std::vector<Node> at_pick = evened({2});
  const std::vector<Node> everywhere = evened({});
  ASSERT_NE(at_pick, everywhere) << "the fixture cannot tell the picks apart";
  for (const Tool tool : {Tool::Points, Tool::Select}) {
    // The previous pass reshaped the line, so the wave is put back before the other tool has its
    // turn.
    app.front.design.get(wave)->shape = design::Path{uneven_wave(), false};
    app.tool = tool;
    // The pick is set for both tools, so the tool is the only difference: Points evens out the
    // curve at node 2, Select ignores the pick.
    app.front.primary_point = 2;
    harmonize(app);
    EXPECT_EQ(nodes(wave), tool == Tool::Points ? at_pick : everywhere) << tool_name(tool);
  }
}

// ---- close ----

TEST_F(CurveEdits, CloseJoinsTheEndsMergingOnlyEndsWithinAMillionthOfAMillimetre) {
  struct Case {
    const char* name;
    std::vector<Node> nodes;
    bool closed;
    std::size_t kept;  // nodes after closing; 0 when refused
    const char* error;
  };
  // Merging counts before the three-point rule. (0, 0), (10, 0), (0, 0) has three nodes but would
  // keep two, so it is refused. Of the close calls, 5e-7 is under the 1e-6 limit and turns four
  // nodes into three, while 1e-5 is over it and keeps four.
  const std::vector<Case> cases{
      {"four apart", {corner(0, 0), corner(10, 0), corner(10, 10), corner(0, 10)}, false, 4, ""},
      {"ends within 1e-6 merge", {corner(0, 0), corner(10, 0), corner(10, 10), corner(0, 5e-7)}, false, 3, ""},
      {"ends 1e-5 apart stay", {corner(0, 0), corner(10, 0), corner(10, 10), corner(0, 1e-5)}, false, 4, ""},
      {"three points that would keep two",
       {corner(0, 0), corner(10, 0), corner(0, 0)},
       false,
       0,
       "A closed outline needs at least three points."},
      {"already closed", {corner(0, 0), corner(10, 0), corner(10, 10)}, true, 0, "This line is already closed."},
  };
  for (const Case& c : cases) {
    app.front.design.objects.clear();
    app.front.selection.clear();
    app.toasts.clear();
    const ObjectId id = line(c.nodes, c.closed);
    // Every kind of pick is set, so the checks below can tell a cleared one from one that was
    // empty all along. Closing can drop a node, and indices from before may then no longer fit.
    app.front.primary_point = 1;
    app.front.picked_points = {0};
    app.front.picked_segment = std::pair<std::size_t, std::size_t>{0, 1};
    app.front.picked_rung = 0;
    clear_marks();
    close_path(app);
    const auto& path = std::get<design::Path>(object(id).shape);
    // A refusal must leave the nodes, the marks and the picked point as they were, with the error
    // as its sole toast.
    if (c.kept == 0) {
      EXPECT_EQ(path.nodes, c.nodes) << c.name;
      EXPECT_EQ(marks(), false) << c.name;
      EXPECT_EQ(toasts(), (Toasts{{c.error, true}})) << c.name;
      EXPECT_TRUE(app.front.primary_point) << c.name;
      continue;
    }
    EXPECT_TRUE(path.closed) << c.name;
    EXPECT_EQ(path.nodes.size(), c.kept) << c.name;
    EXPECT_EQ(marks(), true) << c.name;
    EXPECT_EQ(toasts(), (Toasts{{"Closed", false}})) << c.name;
    EXPECT_FALSE(app.front.primary_point) << c.name;
    EXPECT_TRUE(app.front.picked_points.empty()) << c.name;
    EXPECT_FALSE(app.front.picked_segment) << c.name;
    EXPECT_FALSE(app.front.picked_rung) << c.name;
  }
}

TEST_F(CurveEdits, CloseRefusesShapesOtherThanLinesAndIgnoresAnEmptySelection) {
  // A square is an Area, not a Path, so it is refused with a message of its own.
  select_new(state_test::square(0, 0, 10));
  close_path(app);
  EXPECT_EQ(toasts(), (Toasts{{"Only lines can be closed.", true}}));
  app.toasts.clear();
  // With nothing selected, closing does nothing and stays silent, unlike the refusal above.
  app.front.selection.clear();
  clear_marks();
  close_path(app);
  EXPECT_TRUE(toasts().empty());
  EXPECT_EQ(marks(), false);
}

// ---- continue drawing ----

TEST_F(CurveEdits, ContinueDrawingLoadsTheOpenLineIntoTheDraftOfItsTool) {
  struct Case {
    Style style;
    Tool tool;
  };
  // Bean has no case with a tool of its own: it continues in the Run tool, just as a plain run
  // does.
  for (const Case& c : {Case{Style::Run, Tool::Run}, Case{Style::Satin, Tool::Satin}, Case{Style::Bean, Tool::Run}}) {
    app.front.design.objects.clear();
    app.front.selection.clear();
    app.toasts.clear();
    app.tool = Tool::Points;
    // Both flags start on, so finding them off afterwards shows that continuing a centre-line
    // satin resets them.
    app.satin_two_edges = true;
    app.satin_outline = true;
    const ObjectId id = line({corner(0, 0), of_kind(NodeKind::Curve, 10, 4, Pt{-2, 0}, Pt{2, 1}),
                              of_kind(NodeKind::Tangent, 20, 0, Pt{-1, 1})},
                             false, c.style);
    continue_drawing(app);
    const std::string name(tool_name(c.tool));
    EXPECT_EQ(app.tool, c.tool) << name;
    EXPECT_EQ(app.front.draft.points, (std::vector<Pt>{{0, 0}, {10, 4}, {20, 0}})) << name;
    // Every kind but Corner loads as a curve point, the tangent one included.
    EXPECT_EQ(app.front.draft.curves, (std::vector<bool>{false, true, true})) << name;
    // The draft keeps one handle for each point, the outgoing one. The middle point loses its in
    // handle {-2, 0} and keeps {2, 1}; the last has an in handle alone, so its entry is empty.
    EXPECT_EQ(app.front.draft.handles, (std::vector<Handle>{std::nullopt, Pt{2, 1}, std::nullopt})) << name;
    // The id ties the draft to the line it came from.
    EXPECT_EQ(app.continuing, id) << name;
    EXPECT_FALSE(app.satin_two_edges) << name;
    EXPECT_FALSE(app.satin_outline) << name;
    EXPECT_EQ(toasts(), (Toasts{{"Click on from the end; Return finishes it", false}})) << name;
  }
}

TEST_F(CurveEdits, ContinueDrawingRefusesClosedLinesAndAreas) {
  // Both refusals, a closed line and an area, must leave the tool, the draft and the continued
  // object alone and show the same message.
  for (const bool area : {false, true}) {
    app.front.design.objects.clear();
    app.front.selection.clear();
    app.toasts.clear();
    app.tool = Tool::Points;
    if (area) {
      select_new(state_test::square(0, 0, 10));
    } else {
      line({corner(0, 0), corner(10, 0), corner(10, 10)}, true);
    }
    continue_drawing(app);
    EXPECT_EQ(app.tool, Tool::Points) << area;
    EXPECT_TRUE(app.front.draft.empty()) << area;
    EXPECT_FALSE(app.continuing) << area;
    EXPECT_EQ(toasts(), (Toasts{{"Continue drawing picks up an open line or a centre-line satin from its end", true}}))
        << area;
  }
}

// ---- angle lines ----

TEST_F(CurveEdits, TheFirstAngleLineJoinsALineStandingForTheCurrentAngle) {
  const ObjectId id = select_new(state_test::square(0, 0, 10));
  // The angle is set before the first line is drawn, because the line that stands for it is made
  // from the value at that moment.
  app.front.design.get(id)->params.angle = 90.0;
  clear_marks();
  ASSERT_TRUE(fill_angle_line(app, id, {1, 1}, {9, 3}));
  EXPECT_EQ(marks(), true);
  const auto& lines = object(id).params.angle_lines;
  ASSERT_EQ(lines.size(), 2u);
  // 6 mm through the middle of the outline, along the 90° rows.
  EXPECT_NEAR(lines[0][0].x, 5.0, 1e-9);
  EXPECT_NEAR(lines[0][0].y, 2.0, 1e-9);
  EXPECT_NEAR(lines[0][1].x, 5.0, 1e-9);
  EXPECT_NEAR(lines[0][1].y, 8.0, 1e-9);
  EXPECT_EQ(lines[1], (design::params::AngleLine{Pt{1, 1}, Pt{9, 3}}));
  // Drawing an angle line also switches the fill to the Guided style.
  EXPECT_EQ(object(id).style, Style::Guided);

  // Later lines are added to those already there.
  ASSERT_TRUE(fill_angle_line(app, id, {2, 8}, {8, 9}));
  // Three and not four: the line for the old angle is added when the list is empty, not with later
  // lines.
  EXPECT_EQ(object(id).params.angle_lines.size(), 3u);

  EXPECT_FALSE(fill_angle_line(app, ObjectId{9999}, {0, 0}, {1, 1}));
}

// ---- description of the pick ----

struct PickedPart {
  // Counts through all the node lists in turn, with a guide's points after those of the outline.
  std::optional<std::size_t> point;
  // The node list first, then the segment within it.
  std::optional<std::pair<std::size_t, std::size_t>> segment;
  std::optional<std::size_t> rung;
};

TEST_F(CurveEdits, TheDescriptionNamesThePickedPointSegmentOrRung) {
  enum Which : std::uint8_t { Kinds, Guided, Segments, Loop, Rungs };
  const auto make = [&](Which which) -> ObjectId {
    switch (which) {
      case Kinds:
        // Six points covering each kind. The smooth ones show that a single handle, in or out, is
        // enough to count as having its own handles.
        return line({corner(0, 0), of_kind(NodeKind::Curve, 10, 2),
                     of_kind(NodeKind::Smooth, 20, 0, std::nullopt, Pt{1, 0}), of_kind(NodeKind::Symmetric, 30, 2),
                     of_kind(NodeKind::Tangent, 40, 0, Pt{-1, 1}), of_kind(NodeKind::Smooth, 50, 2, Pt{-1, 0})});
      case Guided: {
        const ObjectId id = select_new(state_test::square(0, 0, 10));
        // The square's ring has points 0 to 3, so the guide's two are 4 and 5. For segments the
        // guide is list 1: it is open and has one, while the closed ring in list 0 has four.
        app.front.design.get(id)->guide = std::vector<Node>{corner(0, 5), corner(10, 5)};
        return id;
      }
      case Segments:
        // Straight, straight, a handle along the chord (straight to look at, yet its
        // control point is off the end), then a handle lying exactly on its point.
        return line({corner(0, 0), corner(10, 0), corner(20, 0, std::nullopt, Pt{3, 0}),
                     corner(30, 0, std::nullopt, Pt{0, 0}), corner(40, 0)});
      // Three segments, as the line is closed. Segment 1 ends at the automatic point and so counts
      // as curved, though neither of its ends has a handle.
      case Loop: return line({corner(0, 0), corner(10, 0), of_kind(NodeKind::Curve, 10, 10)}, true);
      case Rungs: {
        design::Column column;
        column.left = {corner(0, 0), corner(20, 0)};
        column.right = {corner(0, 5), corner(20, 5)};
        // Three rungs over two edges of two points each, so this shape can answer a point, a
        // segment or a rung and show which goes first.
        column.rungs = {{{5, 0}, {5, 5}}, {{10, 0}, {10, 5}}, {{15, 0}, {15, 5}}};
        return select_new(column, Style::Satin);
      }
    }
    // Each value of Which returns inside the switch; this line covers the path after it.
    return ObjectId{};
  };
  struct Case {
    Which which;
    PickedPart pick;
    std::optional<std::string> want;
  };
  using Seg = std::pair<std::size_t, std::size_t>;
  // Picks count from zero and the text from one, so point 1 reads "Point 2". A point or segment
  // past the end gives no description: index 6 of six points, or segment 4 of an open line with
  // five points.
  const std::vector<Case> cases{
      {Kinds, {0, {}, {}}, "Point 1 of 6, corner"},
      {Kinds, {1, {}, {}}, "Point 2 of 6, smooth, automatic"},
      {Kinds, {2, {}, {}}, "Point 3 of 6, smooth, own handles"},
      {Kinds, {3, {}, {}}, "Point 4 of 6, symmetric, automatic"},
      {Kinds, {4, {}, {}}, "Point 5 of 6, tangent"},
      {Kinds, {5, {}, {}}, "Point 6 of 6, smooth, own handles"},
      {Kinds, {6, {}, {}}, std::nullopt},
      {Guided, {3, {}, {}}, "Point 4 of 6, corner"},
      {Guided, {4, {}, {}}, "Point 5 of 6 of the guide, corner"},
      {Guided, {{}, Seg{1, 0}, {}}, "Segment 1 of 1, straight"},
      {Guided, {{}, Seg{0, 3}, {}}, "Segment 4 of 4, straight"},
      {Segments, {{}, Seg{0, 0}, {}}, "Segment 1 of 4, straight"},
      {Segments, {{}, Seg{0, 2}, {}}, "Segment 3 of 4, curved"},
      {Segments, {{}, Seg{0, 3}, {}}, "Segment 4 of 4, straight"},
      {Segments, {{}, Seg{0, 4}, {}}, std::nullopt},
      {Segments, {{}, Seg{1, 0}, {}}, std::nullopt},
      {Loop, {{}, Seg{0, 1}, {}}, "Segment 2 of 3, curved"},
      {Loop, {{}, Seg{0, 0}, {}}, "Segment 1 of 3, straight"},
      {Rungs, {{}, {}, 1}, "Rung 2 of 3"},
      {Segments, {{}, {}, 0}, "Rung 1 of 0"},
      // A point goes before a segment, a segment before a rung.
      {Rungs, {1, Seg{0, 0}, 2}, "Point 2 of 4, corner"},
      {Rungs, {{}, Seg{1, 0}, 2}, "Segment 1 of 1, straight"},
      {Rungs, {{}, {}, {}}, std::nullopt},
  };
  for (const Case& c : cases) {
    app.front.design.objects.clear();
    app.front.selection.clear();
    make(c.which);
    // All three picks are written for every case, the empty ones too, so nothing picked in the
    // case before can take precedence.
    app.front.primary_point = c.pick.point;
    app.front.picked_segment = c.pick.segment;
    app.front.picked_rung = c.pick.rung;
    EXPECT_EQ(stop_description(app), c.want) << c.want.value_or("(none)") << " from object " << int(c.which);
  }
  app.front.selection.clear();
  app.front.primary_point = 0;
  // A picked point means nothing without a selected object, so no description is expected.
  EXPECT_EQ(stop_description(app), std::nullopt);
}

}  // namespace
}  // namespace tavelo::app
