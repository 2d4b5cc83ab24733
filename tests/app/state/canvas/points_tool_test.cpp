/*
 * Drives the Points tool with a scripted pointer and checks what it leaves in the app: the edited
 * shape, the picks, the running drag, the toasts and the undo history. Picking is first tested
 * alone, by building a scene from an object and asking what lies under a position. Later tests
 * send pointer events through points_tool_input, which edits the selected object and keeps the
 * gesture in app.front.drag between events. Picks and modifiers also outlast an event, so tests
 * that loop over cases reset what the next case depends on.
 */
#include "app/state/canvas/points_tool.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/state/canvas/canvas_state.hpp"
#include "app/state/canvas_input_support.hpp"
#include "app/state/documents/drawing.hpp"
#include "app/state/state_support.hpp"
#include "app/state/canvas/canvas_input.hpp"
#include "design/paths/node_path.hpp"
#include "app/state/commands/key_dispatch.hpp"
#include "app/state/documents/session_steps.hpp"

namespace {

using namespace tavelo;
using namespace tavelo::app;
using canvas::PointHit;
using canvas::ScreenPt;
using design::Node;
using design::NodeKind;
using geom::Pt;

constexpr double zoom = 10.0;
// The reach is 6 points on screen, turned into millimetres: 0.6 at this zoom. It has to be derived
// from the zoom to stay the same size on screen.
constexpr double tol = 6.0 / zoom;

// A node with no handles of its own, so the curve through it gets automatic ones. Several tests
// depend on that difference from a node with stored handles.
Node smooth(Pt p) { return Node{p, NodeKind::Smooth, std::nullopt, std::nullopt}; }
Node with_handles(Pt p, NodeKind kind, std::optional<Pt> in, std::optional<Pt> out) { return Node{p, kind, in, out}; }

// A straight segment whose curve point moves evenly with t: handles at its thirds.
std::vector<Node> even_line(Pt a, Pt b) {
  // With the control points at the thirds the cubic reduces to a + t (b - a), so a test can read t
  // off the position: x = 5 on a line from 0 to 10 is t = 0.5.
  const Pt third = (b - a) / 3.0;
  return {with_handles(a, NodeKind::Corner, std::nullopt, third), with_handles(b, NodeKind::Corner, -third, std::nullopt)};
}

// Ties the scripted pointer to the tool. The callback holds this and reads app and view when an
// event arrives, not when the fixture is built.
class PointsTool : public state_test::StateTest, public ::testing::Test {
 public:
  PointsTool() : pointer([this](const canvas::CanvasInput& in) { return canvas::points_tool_input(app, in, view, tol); }) {
    app.tool = Tool::Points;
    // With snapping off, a dragged node ends exactly where the pointer does, so the tests can
    // compare positions for equality.
    app.snap = false;
  }

  // Selecting the object is what makes it the one being edited. Picked nodes and segments are left
  // as they were, so a test that edits a second object sets them itself.
  ObjectId edit(design::Shape shape, design::params::Style style = design::params::Style::Run) {
    const ObjectId id = add(std::move(shape), style);
    app.front.selection = {id};
    return id;
  }
  ObjectId edit_path(std::vector<Node> nodes, bool closed = false) { return edit(design::Path{std::move(nodes), closed}); }
  // The id must still be in the design: the pointer from get is used without a check.
  const design::EmbObject& object(ObjectId id) { return *app.front.design.get(id); }
  std::vector<Pt> points(ObjectId id) { return object(id).edit_points(); }
  ScreenPt at(double x, double y) const { return view.s({x, y}); }
  // Asks for the hit directly, without sending an event, so nothing in the app changes. The
  // primary point goes into the scene because it decides which handles are there to be hit.
  PointHit pick(ObjectId id, Pt p) {
    return canvas::pick_point(canvas::points_scene(object(id), app.front.primary_point, view.zoom), view.s(p), view, tol);
  }

  canvas::View view = canvas_test::view_at(zoom);
  canvas_test::Pointer pointer;
};

// ---- the pick ----

TEST_F(PointsTool, DotsAreSmallFrom121NodesOrBelowFourPointsAMillimetre) {
  struct Case {
    std::size_t nodes;
    double zoom;
    float dot;
  };
  // With no node or one node the dots stay large even at a low zoom. From two nodes on, a zoom of
  // exactly 4 is still large and 3.9 is small. 120 nodes are still large, while 121 are small even
  // at zoom 50.
  const Case cases[] = {{0, 1.0, 4.0f}, {1, 1.0, 4.0f}, {2, 3.9, 2.5f}, {2, 4.0, 4.0f}, {120, 4.0, 4.0f},
                        {121, 4.0, 2.5f}, {121, 50.0, 2.5f}};
  for (const Case& c : cases) EXPECT_EQ(canvas::dot_radius(c.nodes, c.zoom), c.dot) << c.nodes << " at " << c.zoom;
}

TEST_F(PointsTool, AHandleBeatsItsNodeOnlyWhenStrictlyNearer) {
  // The middle node at the origin with its handles 1 mm (10 points) to either side.
  const ObjectId id = edit_path({Node::corner({-9, 5}), with_handles({0, 0}, NodeKind::Curve, Pt{-1, 0}, Pt{1, 0}),
                                 Node::corner({9, 5})});
  // Handles are offered only around a picked node. Without this line the handle cases below would
  // find nothing but the node or the curve.
  app.front.primary_point = 1;
  EXPECT_EQ(pick(id, {0.5, 0}), (PointHit{PointHit::Node{1}})) << "equal distances keep the node";
  EXPECT_EQ(pick(id, {-0.5, 0}), (PointHit{PointHit::Node{1}}));
  // The pointer is 6 points from the node and 4 from the handle, so the handle wins. At 0.5 mm
  // both were 5 points away.
  EXPECT_EQ(pick(id, {0.6, 0}), (PointHit{PointHit::Handle{1, true}}));
  EXPECT_EQ(pick(id, {-0.6, 0}), (PointHit{PointHit::Handle{1, false}}));
}

TEST_F(PointsTool, HandlesCloseToTheirNodeLeaveTheNodeToBePicked) {
  // A handle 5 points from its node: out of reach beside 4-point dots (it must stick out
  // more than 6), within reach beside the 2.5-point dots of a 121-node line (more than 4.5).
  struct Case {
    std::size_t nodes;
    bool handle;
  };
  for (const Case c : {Case{120, false}, Case{121, true}}) {
    std::vector<Node> nodes;
    for (std::size_t i = 0; i < c.nodes; ++i) nodes.push_back(Node::corner({static_cast<double>(i) * 3.0, 10.0}));
    // The other nodes lie 10 mm off, so only this node and its handle compete. The pointer is
    // right on the handle, at distance 0, and still the handle loses when it does not stick out
    // far enough.
    nodes[0] = with_handles({0, 0}, NodeKind::Curve, std::nullopt, Pt{0.5, 0});
    const ObjectId id = edit_path(nodes);
    app.front.primary_point = 0;
    const PointHit hit = pick(id, {0.5, 0});
    EXPECT_EQ(std::holds_alternative<PointHit::Handle>(hit.what), c.handle) << c.nodes << " nodes";
    app.front.design.objects.clear();
  }
}

TEST_F(PointsTool, NodesTieToTheLowerIndexAndSegmentsToTheEarlierOne) {
  // Two nodes at one place: the first is picked.
  const ObjectId twin = edit_path({Node::corner({0, 0}), Node::corner({0, 0}), Node::corner({10, 0})});
  EXPECT_EQ(pick(twin, {0.2, 0}), (PointHit{PointHit::Node{0}}));
  // Two rails along one line: the same segment twice, so the first list keeps the tie;
  // a second rail a little nearer takes it.
  struct Case {
    double second_y;
    std::size_t list;
  };
  for (const Case c : {Case{0.0, 0}, Case{0.05, 1}}) {
    app.front.design.objects.clear();
    const ObjectId id = edit(design::Column{even_line({0, 0}, {10, 0}), even_line({0, c.second_y}, {10, c.second_y}), {}},
                             design::params::Style::Satin);
    // The pointer is 0.5 mm from the first rail. The second is just as far in the first case and
    // 0.45 mm away in the second, where it wins.
    const PointHit hit = pick(id, {5, 0.5});
    const auto* s = std::get_if<PointHit::Segment>(&hit.what);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->list, c.list);
    EXPECT_NEAR(s->t, 0.5, 1e-6);
  }
}

TEST_F(PointsTool, TheCurveIsInReachBelowOneAndAHalfTolerances) {
  const ObjectId id = edit_path(even_line({0, 0}, {10, 0}));
  // The limit is 1.5 × 0.6 = 0.9 mm. The two presses are 0.84 and 0.96 mm off, midway along the
  // line so that neither end node is in reach.
  EXPECT_TRUE(std::holds_alternative<PointHit::Segment>(pick(id, {5, 1.4 * tol}).what));
  EXPECT_TRUE(std::holds_alternative<PointHit::Nothing>(pick(id, {5, 1.6 * tol}).what));
}

TEST_F(PointsTool, RungEndsComeBeforeTheCurveAndRungBodiesAfterIt) {
  design::Column column{even_line({0, 0}, {20, 0}), even_line({0, 6}, {20, 6}), {{{10, 0}, {10, 6}}}};
  const ObjectId id = edit(column, design::params::Style::Satin);
  // The rail is only 0.1 mm away and the rung's end about 0.22 mm, yet the end is picked. If the
  // nearest simply won, an end lying on its rail could hardly be grabbed.
  EXPECT_EQ(pick(id, {10.2, 0.1}), (PointHit{PointHit::RungEnd{0, false}}));
  EXPECT_EQ(pick(id, {10.2, 5.9}), (PointHit{PointHit::RungEnd{0, true}}));
  // Halfway across, both rails are 3 mm away and out of reach, so the rung's body, 0.3 mm off,
  // gets its turn.
  EXPECT_EQ(pick(id, {10.3, 3}), (PointHit{PointHit::Rung{0}}));
  EXPECT_TRUE(std::holds_alternative<PointHit::Nothing>(pick(id, {14, 3}).what));
}

// ---- hover, press and drag ----

TEST_F(PointsTool, HoverShowsWhatCanBeGrabbed) {
  const ObjectId id = edit_path(even_line({0, 0}, {10, 0}));
  (void)id;
  EXPECT_EQ(pointer.hover(at(0, 0)), canvas::Cursor::PointingHand);
  // The hint is emptied so that the text checked below must come from hovering over the curve, not
  // from the node before it.
  app.canvas_hint.reset();
  EXPECT_EQ(pointer.hover(at(5, 0.2)), canvas::Cursor::Grab);
  EXPECT_EQ(app.canvas_hint, "Bend the curve: drag it. Alt turns its handles too, Esc puts it back.");
  EXPECT_EQ(canvas_state(app).hover_segment, (std::pair<std::size_t, std::size_t>{0, 0}));
  EXPECT_EQ(pointer.hover(at(5, 5)), canvas::Cursor::Default);
  // Moving off the curve has to clear the highlight, or the segment would stay lit with nothing
  // under the pointer.
  EXPECT_FALSE(canvas_state(app).hover_segment);
}

// The nearest-point search lands within a few ulps of a parameter, so the cases stand
// just either side of the bend's limits rather than on them.
TEST_F(PointsTool, ACurvePressNearItsEndsStartsARubberBandAndInsideItABend) {
  struct Case {
    double t;
    bool bend;
  };
  for (const Case c : {Case{0.03, false}, Case{0.0501, true}, Case{0.5, true}, Case{0.9499, true},
                       Case{0.96, false}}) {
    app.front.design.objects.clear();
    app.front.drag.reset();
    // The line is 40 mm long so that t = 0.03 is still 1.2 mm, or 12 points, from the end node. On
    // a short line the press would grab the node instead and test neither outcome.
    const ObjectId id = edit_path(even_line({0, 0}, {40, 0}));
    // The press is 3 points off the line, well within reach of the curve, so it is the place along
    // the curve that decides between bend and band.
    pointer.press(at(40.0 * c.t, 0.3));
    pointer.move(at(40.0 * c.t, 2.0));
    ASSERT_TRUE(app.front.drag) << c.t;
    EXPECT_EQ(app.front.drag->as<Drag::Bend>() != nullptr, c.bend) << c.t;
    EXPECT_EQ(app.front.drag->as<Drag::Marquee>() != nullptr, !c.bend) << c.t;
    if (c.bend) {
      EXPECT_EQ(app.front.picked_segment, (std::pair<std::size_t, std::size_t>{0, 0}));
      EXPECT_GT(design::paths::point_at(std::get<design::Path>(object(id).shape).nodes, 0, c.t, false).y, 1.0)
          << "the curve follows the pointer";
    }
    pointer.release();
    EXPECT_FALSE(app.front.drag);
  }
}

TEST_F(PointsTool, ABendAlwaysStartsFromTheListAtThePress) {
  const ObjectId id = edit_path(even_line({0, 0}, {20, 0}));
  pointer.press(at(10, 0));
  for (int i = 1; i <= 10; ++i) pointer.move(at(10, 0.4 * i));
  // This is a copy, not a reference, because the moves below go on changing the nodes.
  const auto once = std::get<design::Path>(object(id).shape).nodes;
  // Down and back up by the same total: the same shape as going straight there.
  pointer.move(at(10, 8));
  pointer.move(at(10, 4));
  // Exact equality is possible because a move works from the nodes as they were at the press. If
  // each move bent the result of the one before, rounding would build up and the path taken would
  // show in the shape.
  EXPECT_EQ(std::get<design::Path>(object(id).shape).nodes, once);
  pointer.release();
}

TEST_F(PointsTool, ShiftKeepsANodeDragOnItsLongerAxis) {
  struct Case {
    Pt to;
    Pt expect;
  };
  // The shorter part of the move is dropped. When both are equal, as for (5, 5), the x axis is
  // kept.
  for (const Case c : {Case{{3, 5}, {0, 5}}, Case{{5, 5}, {5, 0}}, Case{{5, 3}, {5, 0}}}) {
    app.front.design.objects.clear();
    const ObjectId id = edit_path({Node::corner({0, 0}), Node::corner({20, 20})});
    pointer.modifiers = modifier::shift;
    pointer.drag(at(0, 0), at(c.to.x, c.to.y));
    // The pointer keeps its modifiers until they are changed, so they are put back before the next
    // event that should come without Shift.
    pointer.modifiers = 0;
    EXPECT_EQ(points(id)[0], c.expect) << c.to.x << ", " << c.to.y;
    EXPECT_EQ(points(id)[1], (Pt{20, 20}));
  }
}

TEST_F(PointsTool, ADragMovesEveryPickedNode) {
  const ObjectId id = edit_path({Node::corner({0, 0}), Node::corner({10, 0}), Node::corner({20, 0})});
  app.front.primary_point = 2;
  // Pressing an unpicked node with Shift adds it to the picks instead of replacing them, so nodes
  // 0 and 2 move together. The drag is straight along y, so Shift's axis lock changes nothing
  // here.
  pointer.modifiers = modifier::shift;
  pointer.drag(at(0, 0), at(0, 4));
  pointer.modifiers = 0;
  // The function picked_points returns the primary point together with the others. The field
  // app.front.picked_points, used further down, leaves the primary out.
  EXPECT_EQ(picked_points(app), (std::vector<std::size_t>{0, 2}));
  EXPECT_EQ(points(id), (std::vector<Pt>{{0, 4}, {10, 0}, {20, 4}}));
  // Grabbing a further pick, Shift or not, moves the whole set and makes it the primary.
  pointer.drag(at(20, 4), at(20, 6));
  EXPECT_EQ(app.front.primary_point, 2u);
  EXPECT_EQ(picked_points(app), (std::vector<std::size_t>{0, 2}));
  EXPECT_EQ(points(id), (std::vector<Pt>{{0, 6}, {10, 0}, {20, 6}}));
}

TEST_F(PointsTool, ALinkedOffsetRefusesReshapingButStillPicks) {
  const ObjectId id = edit_path(even_line({0, 0}, {20, 0}));
  // The link alone makes the object a follower. Its shape is an ordinary line that would otherwise
  // accept both drags below.
  app.front.design.get(id)->link = design::OffsetLink{};
  const auto before = object(id);
  pointer.drag(at(0, 0), at(0, 5));
  // The first drag took a node and this one takes the curve: both ways of reshaping are refused,
  // with one toast for each drag.
  pointer.drag(at(10, 0), at(10, 5));
  EXPECT_EQ(object(id), before);
  ASSERT_EQ(app.toasts.size(), 2u);
  EXPECT_EQ(app.toasts[0].text, "This offset follows its source: Detach it (in the bar above) to reshape it");
  EXPECT_TRUE(app.toasts[0].error);
  pointer.double_click(at(20, 0));
  EXPECT_EQ(app.toasts.size(), 3u);
  EXPECT_EQ(object(id), before);
  // Picking changes no geometry, so it stays allowed on a follower.
  pointer.click(at(20, 0));
  EXPECT_EQ(app.front.primary_point, 1u);
  EXPECT_EQ(pointer.hover(at(10, 0.2)), canvas::Cursor::Default) << "no bend cursor on a follower";
}

TEST_F(PointsTool, ARubberBandReplacesOrWithShiftAddsToThePicks) {
  struct Case {
    bool shift;
    Pt from, to;  // the band starts over nothing: 1 mm off the line
    // Without Shift the first node in the band becomes the primary and the rest go into more. With
    // Shift the old primary stays and the new ones are added after it.
    std::optional<std::size_t> primary;
    std::vector<std::size_t> more;
  };
  const Case cases[] = {
      {false, {3, -1}, {7, 1}, 2, {3}},
      {true, {3, -1}, {7, 1}, 0, {2, 3}},
      {false, {30, 5}, {35, 9}, std::nullopt, {}},
      {false, {4, -1}, {6, 0}, 2, {3}},  // edges included
  };
  for (const Case& c : cases) {
    app.front.design.objects.clear();
    std::vector<Node> nodes;
    // The nodes are at x = 0, 2, 4, 6 and 8, so a band from 3 to 7 takes nodes 2 and 3.
    for (int i = 0; i < 5; ++i) nodes.push_back(Node::corner({2.0 * i, 0}));
    (void)edit_path(nodes);
    app.front.primary_point = 0;
    // A segment is picked beforehand so that the last check can show that a band drops it, even a
    // band that catches no node.
    app.front.picked_segment = std::pair<std::size_t, std::size_t>{0, 0};
    pointer.press(at(c.from.x, c.from.y));
    // Shift goes down after the press, so the band has to read it while it is drawn or when it
    // ends.
    pointer.modifiers = c.shift ? modifier::shift : 0;
    pointer.move(at(c.to.x, c.to.y));
    ASSERT_TRUE(app.front.drag && app.front.drag->as<Drag::Marquee>());
    pointer.release();
    pointer.modifiers = 0;
    EXPECT_EQ(app.front.primary_point.has_value(), c.primary.has_value());
    if (c.primary) {
      EXPECT_EQ(*app.front.primary_point, *c.primary);
    }
    EXPECT_EQ(app.front.picked_points, c.more);
    EXPECT_FALSE(app.front.picked_segment);
  }
}

// ---- double clicks and clicks ----

TEST_F(PointsTool, ADoubleClickSwitchesCornerAndCurve) {
  struct Case {
    std::vector<Node> nodes;
    NodeKind expect;
  };
  // A corner turns Smooth when the other nodes are Smooth with no handles of their own. It turns
  // Curve next to a node with stored handles, or among corners. The last case goes the other way:
  // a Curve node turns back into a corner.
  const Case cases[] = {
      {{Node::corner({0, 0}), smooth({10, 5}), smooth({20, 0})}, NodeKind::Smooth},
      {{Node::corner({0, 0}), with_handles({10, 5}, NodeKind::Smooth, Pt{-2, 0}, Pt{2, 0}), Node::corner({20, 0})},
       NodeKind::Curve},
      {{Node::corner({0, 0}), Node::corner({10, 5}), Node::corner({20, 0})}, NodeKind::Curve},
      {{Node{{0, 0}, NodeKind::Curve, std::nullopt, std::nullopt}, smooth({10, 5}), smooth({20, 0})}, NodeKind::Corner},
  };
  for (const Case& c : cases) {
    app.front.design.objects.clear();
    const ObjectId id = edit_path(c.nodes);
    clear_marks();
    pointer.double_click(at(0, 0));
    EXPECT_EQ(object(id).edit_nodes()[0].kind, c.expect);
    EXPECT_TRUE(app.front.history.changed);
  }
}

TEST_F(PointsTool, ADoubleClickOnTheCurveInsertsANodeWithinReach) {
  struct Case {
    double off;  // tolerances from the line
    bool inserted;
  };
  // The two presses are 0.84 and 0.96 mm off the line, either side of the same 0.9 mm reach that
  // picking uses.
  for (const Case c : {Case{1.4, true}, Case{1.6, false}}) {
    app.front.design.objects.clear();
    clear_marks();
    const ObjectId id = edit_path(even_line({0, 0}, {10, 0}));
    pointer.double_click(at(4, c.off * tol));
    const std::vector<Pt> now = points(id);
    EXPECT_EQ(now.size(), c.inserted ? 3u : 2u) << c.off;
    EXPECT_EQ(app.front.history.changed, c.inserted);
    if (c.inserted) {
      EXPECT_NEAR(now[1].x, 4.0, 1e-6);
      // The new node lands on the curve, not under the pointer, so inserting it leaves the line
      // where it was.
      EXPECT_NEAR(now[1].y, 0.0, 1e-6);
      EXPECT_EQ(app.front.primary_point, 1u);
      EXPECT_TRUE(app.front.picked_points.empty());
      EXPECT_FALSE(app.front.picked_segment);
    }
  }
}

TEST_F(PointsTool, TheNewNodeCountsTheListsBeforeIt) {
  const ObjectId id = edit(design::Column{even_line({0, 0}, {20, 0}), even_line({0, 6}, {20, 6}), {}},
                           design::params::Style::Satin);
  pointer.double_click(at(8, 6.2));
  // The nodes of both rails are numbered in one run, the first rail's before the second's: four to
  // begin with, and one more now.
  EXPECT_EQ(points(id).size(), 5u);
  EXPECT_EQ(app.front.primary_point, 3u) << "two nodes of the first rail, then the new second node";
}

TEST_F(PointsTool, ADoubleClickInsideAColumnAddsARung) {
  const ObjectId id = edit(design::Column{even_line({0, 0}, {20, 0}), even_line({0, 6}, {20, 6}), {}},
                           design::params::Style::Satin);
  pointer.double_click(at(8, 3));
  const auto& column = std::get<design::Column>(object(id).shape);
  ASSERT_EQ(column.rungs.size(), 1u);
  // A press at (8, 3) is 3 mm from both rails, so it cannot insert a node. The rung runs straight
  // across through it, with its first end on the first rail and its second on the other.
  EXPECT_NEAR(column.rungs[0].first.x, 8.0, 1e-6);
  EXPECT_NEAR(column.rungs[0].second.y, 6.0, 1e-6);
  ASSERT_EQ(app.toasts.size(), 1u);
  EXPECT_EQ(app.toasts[0].text, "Rung added: drag its ends along the edges to turn the stitches there");
  // 1.6 tolerances off the rail, inside: no node, but a rung; outside nothing at all.
  pointer.double_click(at(14, 6 - 1.6 * tol));
  EXPECT_EQ(std::get<design::Column>(object(id).shape).rungs.size(), 2u);
  EXPECT_EQ(points(id).size(), 4u);
  pointer.double_click(at(14, 10));
  EXPECT_EQ(std::get<design::Column>(object(id).shape).rungs.size(), 2u);
  const auto& rungs = std::get<design::Column>(object(id).shape).rungs;
  EXPECT_LT(rungs[0].first.x, rungs[1].first.x) << "rungs stay in order along the rail";
}

TEST_F(PointsTool, ClicksPickAndShiftClicksToggle) {
  const ObjectId id = edit_path({Node::corner({0, 0}), Node::corner({10, 0}), Node::corner({20, 0})});
  pointer.click(at(10, 0));
  EXPECT_EQ(picked_points(app), (std::vector<std::size_t>{1}));
  pointer.modifiers = modifier::shift;
  pointer.click(at(20, 0));
  EXPECT_EQ(picked_points(app), (std::vector<std::size_t>{1, 2}));
  // Node 1 was picked first. Shift-clicking it takes it out again, and the remaining pick, node 2,
  // takes over as the primary.
  pointer.click(at(10, 0));
  EXPECT_EQ(app.front.primary_point, 2u);
  EXPECT_TRUE(app.front.picked_points.empty());
  pointer.modifiers = 0;
  // Picking a segment drops the picked nodes, so the two kinds of pick do not stand side by side
  // here.
  pointer.click(at(5, 0.1));
  EXPECT_EQ(app.front.picked_segment, (std::pair<std::size_t, std::size_t>{0, 0}));
  EXPECT_FALSE(app.front.primary_point);
  // Another object is edited instead; empty canvas leaves nothing selected.
  const ObjectId other = add(state_test::square(40, 40, 10));
  // The click is inside the square, away from its nodes, and with the line still selected. Missing
  // everything on the edited object is what lets the click choose another one.
  pointer.click(at(45, 45));
  EXPECT_EQ(app.front.selection, (std::vector<ObjectId>{other}));
  EXPECT_FALSE(app.front.picked_segment);
  pointer.click(at(-30, -30));
  EXPECT_TRUE(app.front.selection.empty());
  pointer.click(at(10, 0));
  EXPECT_EQ(app.front.selection, (std::vector<ObjectId>{id}));
}

// ---- handles ----

TEST_F(PointsTool, AListOfTwoShowsOnlyThePickedNodesOwnHandles) {
  const ObjectId two = edit_path({with_handles({0, 0}, NodeKind::Corner, std::nullopt, Pt{2, 2}),
                                  with_handles({10, 0}, NodeKind::Corner, Pt{-2, 2}, std::nullopt)});
  const auto shown = canvas::shown_handles(0, object(two));
  // Node 1 has a handle too, pointing back along the shared segment, but in a list of two it is
  // left out.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].node, 0u);
  EXPECT_TRUE(shown[0].out);
  EXPECT_EQ(shown[0].at, (Pt{2, 2}));
  EXPECT_TRUE(canvas::shown_handles(std::nullopt, object(two)).empty());
  // An index past the end gives no handles instead of failing, so a pick left over from a longer
  // list does no harm.
  EXPECT_TRUE(canvas::shown_handles(7, object(two)).empty());
}

TEST_F(PointsTool, ShownHandlesIncludeTheNeighboursAndWrapInAClosedList) {
  std::vector<Node> nodes;
  for (const Pt p : {Pt{0, 0}, Pt{10, 0}, Pt{10, 10}, Pt{0, 10}}) {
    nodes.push_back(with_handles(p, NodeKind::Curve, Pt{-1, 0}, Pt{1, 0}));
  }
  const ObjectId open = edit_path(nodes, false);
  const ObjectId closed = add(design::Path{nodes, true});
  const auto order = [](const std::vector<canvas::HandleAt>& h) {
    std::vector<std::pair<std::size_t, bool>> out;
    for (const auto& e : h) out.emplace_back(e.node, e.out);
    return out;
  };
  using V = std::vector<std::pair<std::size_t, bool>>;
  // Node 0 stores an in-handle, but no segment of an open list arrives there, so it is not shown.
  // The neighbour gives only the handle on the segment they share.
  EXPECT_EQ(order(canvas::shown_handles(0, object(open))), (V{{0, true}, {1, false}}));
  // The order is the node's own in and out, then the previous node's out and the next node's in.
  // In the closed list the node before 0 is 3.
  EXPECT_EQ(order(canvas::shown_handles(0, object(closed))), (V{{0, false}, {0, true}, {3, true}, {1, false}}));
  EXPECT_EQ(order(canvas::shown_handles(3, object(closed))), (V{{3, false}, {3, true}, {2, true}, {0, false}}));
}

TEST_F(PointsTool, MovingAHandleTurnsTheOppositeByTheNodesKind) {
  struct Case {
    NodeKind kind;
    bool corner;
    NodeKind after;
    Pt opposite;
  };
  // The out-handle is moved to (0, 4) from its node: 4 long, pointing down.
  const Case cases[] = {
      {NodeKind::Symmetric, false, NodeKind::Symmetric, {0, -4}},
      {NodeKind::Smooth, false, NodeKind::Smooth, {0, -2}},
      {NodeKind::Smooth, true, NodeKind::Corner, {-2, 0}},
      {NodeKind::Corner, false, NodeKind::Corner, {-2, 0}},
  };
  for (const Case& c : cases) {
    app.front.design.objects.clear();
    clear_marks();
    const ObjectId id = edit_path({Node::corner({-10, 0}), with_handles({0, 0}, c.kind, Pt{-2, 0}, Pt{2, 0}),
                                   Node::corner({10, 0})});
    move_handle(app, id, 1, true, 0, 4, c.corner);
    const Node n = object(id).edit_nodes()[1];
    EXPECT_EQ(n.kind, c.after);
    EXPECT_EQ(n.h_out, (Pt{0, 4}));
    ASSERT_TRUE(n.h_in);
    EXPECT_NEAR(n.h_in->x, c.opposite.x, 1e-12);
    EXPECT_NEAR(n.h_in->y, c.opposite.y, 1e-12);
    EXPECT_TRUE(app.front.history.changed);
  }
}

TEST_F(PointsTool, MovingAHandleFreezesTheAutomaticOnesFirst) {
  const ObjectId id = edit_path({Node::corner({-10, 0}), Node{{0, 3}, NodeKind::Curve, std::nullopt, std::nullopt},
                                 Node::corner({10, 0})});
  // The node stores no handles, and handles gives the ones in effect. The incoming one has to be
  // written down before the other is moved, or it would be worked out afresh and the curve before
  // the node would change shape.
  const design::Handles before = object(id).handles(1);
  ASSERT_TRUE(before.in);
  move_handle(app, id, 1, true, 2, 3, true);  // Alt: a corner, the other handle stays put
  const design::Handles after = object(id).handles(1);
  ASSERT_TRUE(after.in);
  EXPECT_NEAR(after.in->x, before.in->x, 1e-9);
  EXPECT_NEAR(after.in->y, before.in->y, 1e-9);
  // An unknown object and a node index past the end: both calls just have to return.
  move_handle(app, ObjectId{999}, 1, true, 2, 3, false);
  move_handle(app, id, 99, true, 2, 3, false);
}

TEST_F(PointsTool, ADraggedHandleSnapsItsDirectionWithShiftAndMakesACornerWithAlt) {
  const ObjectId id = edit_path({Node::corner({-10, 0}), with_handles({0, 0}, NodeKind::Smooth, Pt{-2, 0}, Pt{2, 0}),
                                 Node::corner({10, 0})});
  app.front.primary_point = 1;
  pointer.modifiers = modifier::shift;
  // The snapped handle keeps its length of 2 and only its direction changes, so both parts become
  // 2 / √2 = √2, although the pointer is about 2.76 mm from the node.
  pointer.drag(at(2, 0), at(2, 1.9));  // about 43.5 degrees: rounds to 45
  Node n = object(id).edit_nodes()[1];
  ASSERT_TRUE(n.h_out);
  EXPECT_NEAR(n.h_out->x, std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(n.h_out->y, std::sqrt(2.0), 1e-9);
  ASSERT_TRUE(n.h_in);
  EXPECT_NEAR(n.h_in->x, -std::sqrt(2.0), 1e-9) << "a smooth node's other handle turns with it";
  pointer.modifiers = modifier::alt;
  // The in-handle is grabbed where the first drag turned it to. Alt has replaced Shift, so its
  // direction is no longer snapped and it ends under the pointer.
  pointer.drag(at(-std::sqrt(2.0), -std::sqrt(2.0)), at(-2, -3));
  n = object(id).edit_nodes()[1];
  EXPECT_EQ(n.kind, NodeKind::Corner);
  ASSERT_TRUE(n.h_in);
  EXPECT_NEAR(n.h_in->x, -2.0, 1e-6);
  EXPECT_NEAR(n.h_in->y, -3.0, 1e-6);
  EXPECT_NEAR(n.h_out->x, std::sqrt(2.0), 1e-9) << "the other handle stays put";
}

TEST_F(PointsTool, ARungEndSlidesAlongItsRail) {
  design::Column column{even_line({0, 0}, {20, 0}), even_line({0, 6}, {20, 6}), {{{10, 0}, {10, 6}}}};
  const ObjectId id = edit(column, design::params::Style::Satin);
  // The pointer ends 3 mm beyond the rail. The rung's end goes to the nearest point on the rail,
  // (15, 6), and the other end stays.
  pointer.drag(at(10, 6), at(15, 9));
  const auto& rung = std::get<design::Column>(object(id).shape).rungs[0];
  EXPECT_NEAR(rung.second.x, 15.0, 1e-6);
  EXPECT_NEAR(rung.second.y, 6.0, 1e-9);
  EXPECT_EQ(rung.first, (Pt{10, 0}));
  EXPECT_EQ(app.front.picked_rung, 0u);
  slide_rung(app, id, 5, false, 1, 1);  // no such rung: nothing
  EXPECT_EQ(std::get<design::Column>(object(id).shape).rungs.size(), 1u);
}

// ---- objects that go away, Escape and undo ----

TEST_F(PointsTool, AnObjectGoneMidDragChangesNothing) {
  const ObjectId id = edit_path({Node::corner({0, 0}), Node::corner({10, 0})});
  const ObjectId other = add(design::Path{{Node::corner({0, 20}), Node::corner({10, 20})}, false});
  pointer.press(at(0, 0));
  pointer.move(at(0, 2));
  ASSERT_TRUE(app.front.drag && app.front.drag->as<Drag::Point>());
  const design::Design before = [&] {
    // Erasing the dragged object moves the other one to index 0. A drag that remembered a position
    // in the list instead of the id would now move the wrong object. The copy is taken after the
    // erase, so it holds just what must stay untouched.
    app.front.design.objects.erase(app.front.design.objects.begin());
    return app.front.design;
  }();
  (void)id;
  pointer.move(at(0, 4));
  pointer.move(at(3, 5));
  EXPECT_EQ(app.front.design, before);
  // The release must still end the drag, although its object no longer exists.
  pointer.release();
  EXPECT_FALSE(app.front.drag);
  EXPECT_EQ(object(other).edit_points()[0], (Pt{0, 20}));
}

// Twenty moves of one drag are one undo step once the button is up and the slot empty.
TEST_F(PointsTool, ADragIsOneUndoStepAtTheNextIdleFrame) {
  const ObjectId id = edit_path(even_line({0, 0}, {20, 0}));
  app.front.history.changed = true;  // the object's arrival is a step of its own
  app.front.history.commit(app.front.design);
  const auto start = object(id);
  const std::size_t depth = app.front.history.undo_depth();
  // One frame: the tool, then the frame's idle work with the button as it is now.
  const auto frame = [&](bool down, auto&& step) {
    step();
    // The button state is set after the tool has run and before autosave, which goes by it when
    // deciding whether the design may be committed.
    host.button_down = down;
    autosave(app, host);
  };
  frame(true, [&] { pointer.press(at(0, 0)); });
  for (int i = 1; i <= 20; ++i) frame(true, [&] { pointer.move(at(0.25 * i, 0.2 * i)); });
  EXPECT_EQ(app.front.history.undo_depth(), depth) << "nothing committed while dragging";
  frame(false, [&] { pointer.release(); });
  // A frame without input, in which autosave finds the button up and the drag already ended.
  frame(false, [] {});
  EXPECT_EQ(app.front.history.undo_depth(), depth + 1);
  EXPECT_EQ(points(id)[0], (Pt{5, 4}));
  app.undo();
  // Undo takes back the drag alone. The object is still there because its arrival was committed
  // earlier as a separate step.
  ASSERT_NE(app.front.design.get(id), nullptr);
  EXPECT_EQ(object(id).shape, start.shape);
}

TEST_F(PointsTool, EscapeMidDragPutsTheObjectBackAsItWasAtThePress) {
  struct Case {
    const char* name;
    Pt from;
    bool pick_first;
  };
  // The handle case needs node 0 picked, or its handle would not be there to grab. The bend starts
  // at y = 0.4 because the handle lifts the curve to about 0.3 mm at x = 10.
  const Case cases[] = {{"point", {0, 0}, false}, {"handle", {2, 1}, true}, {"bend", {10, 0.4}, false}};
  for (const Case& c : cases) {
    app.front.design.objects.clear();
    app.front.drag.reset();
    std::vector<Node> nodes = even_line({0, 0}, {20, 0});
    nodes[0].h_out = Pt{2, 1};
    const ObjectId id = edit_path(nodes);
    app.front.primary_point = c.pick_first ? std::optional<std::size_t>(0) : std::nullopt;
    clear_marks();
    // The copy is taken before the press, so it also shows any change the press itself might make.
    const design::EmbObject at_press = object(id);
    pointer.press(at(c.from.x, c.from.y));
    for (int i = 1; i <= 5; ++i) pointer.move(at(c.from.x + i, c.from.y + 2 * i));
    ASSERT_TRUE(app.front.drag) << c.name;
    // The drag must have changed the object by now, or the comparison after Escape would prove
    // nothing.
    EXPECT_NE(object(id), at_press) << c.name;
    escape_key(app);
    EXPECT_EQ(object(id), at_press) << c.name;
    // Escape also takes back the mark of a change, so a cancelled drag adds no undo step.
    EXPECT_FALSE(app.front.history.changed) << c.name;
    pointer.release();
  }
}

TEST_F(PointsTool, WithoutAnEditedObjectAClickOnlyPicks) {
  const ObjectId stitches =
      add(design::Stitches{{{{0, 0}, design::ManualCmd::Stitch}, {{10, 0}, design::ManualCmd::Stitch}}});
  // Hand-placed stitches have no nodes for this tool to edit, so the press on the first stitch
  // starts no drag, even with a primary point left over.
  app.front.selection = {stitches};
  const ObjectId square = add(state_test::square(30, 30, 10));
  app.front.primary_point = 0;
  pointer.drag(at(0, 0), at(0, 5));
  EXPECT_FALSE(app.front.drag);
  pointer.click(at(35, 35));
  EXPECT_EQ(app.front.selection, (std::vector<ObjectId>{square}));
  EXPECT_FALSE(app.front.primary_point);
  // The selection names an object that does not exist. The click must cope with that and clear it
  // like any other selection.
  app.front.selection = {ObjectId{12345}};
  pointer.click(at(-40, -40));
  EXPECT_TRUE(app.front.selection.empty());
}

}  // namespace
