/*
 * Checks what the canvas draws over the design: where array copies go, which node handles appear,
 * how big and of what look the markers are, an object's first and last stitch, the size label and
 * a fill's direction line. The records are built by hand and passed straight to the rules, with no
 * app state, so a result depends on the arguments alone. Several cases use an index past the end
 * of a list or two lists of unequal length, and expect an empty or shortened answer.
 */
#include "app/state/canvas/overlay_rules.hpp"
#include "app/state/canvas/points_tool.hpp"

#include <gtest/gtest.h>

#include "app/state/state_support.hpp"

namespace {

using namespace tavelo::app::canvas;
using tavelo::ObjectId;
using tavelo::design::Node;
using tavelo::design::NodeKind;
using tavelo::geom::Pt;
using tavelo::pattern::Cmd;
using tavelo::pattern::Meta;
using tavelo::pattern::Pattern;
using tavelo::production::Units;
using state_test::square;

// The offsets are whole tenths of a millimetre and the first is zero, so index 1 is the first
// entry that moves anything.
tavelo::design::ArrayRec array_of(ObjectId member) {
  tavelo::design::ArrayRec a;
  a.id = ObjectId{900};
  a.members = {member};
  a.offsets = {{0, 0}, {25, -10}, {50, -20}, {75, -30}};
  a.skipped = {2};
  return a;
}

TEST(CopyOffset, TenthsOfAMillimetreAndNothingPastTheList) {
  const tavelo::design::ArrayRec a = array_of(ObjectId{1});
  // {25, -10} tenths divided by 10 gives 2.5 and -1.0 mm.
  EXPECT_EQ(copy_offset(a, 1), (Pt{2.5, -1.0}));
  EXPECT_EQ(copy_offset(a, 9), (Pt{0, 0})) << "a copy the offsets do not reach stays put";
}

TEST(OverlayHandles, ThePickedNodesHandlesThenItsNeighboursFacingOnes) {
  tavelo::design::EmbObject o;
  tavelo::design::Path path;
  // Every node gets both handles, so one that is absent from a result was left out by the rule and
  // not for want of data.
  for (int i = 0; i < 4; ++i) path.nodes.push_back(Node{{10.0 * i, 0}, NodeKind::Smooth, Pt{-2, 1}, Pt{2, -1}});
  o.shape = path;
  EXPECT_TRUE(shown_handles(std::nullopt, o).empty());
  struct Case {
    std::size_t picked;
    bool closed;
    std::vector<std::pair<std::size_t, bool>> want;  // (node, out side)
  };
  // The order is fixed: the picked node's in and out handles, the previous node's out handle, then
  // the next node's in handle. The neighbours' two are those that shape the segments meeting at
  // the picked node. With node 0 of a closed list the previous one wraps to 3.
  const Case cases[] = {
      {1, false, {{1, false}, {1, true}, {0, true}, {2, false}}},
      {0, false, {{0, true}, {1, false}}},  // an open list's first node has no in side, no previous
      {0, true, {{0, false}, {0, true}, {3, true}, {1, false}}},  // a closed list wraps
      {3, true, {{3, false}, {3, true}, {2, true}, {0, false}}},
  };
  for (const Case& c : cases) {
    std::get<tavelo::design::Path>(o.shape).closed = c.closed;
    std::vector<std::pair<std::size_t, bool>> got;
    for (const HandleAt& h : shown_handles(c.picked, o)) got.emplace_back(h.node, h.out);
    EXPECT_EQ(got, c.want) << "picked " << c.picked << (c.closed ? " closed" : " open");
  }
  std::get<tavelo::design::Path>(o.shape).nodes.resize(2);
  std::get<tavelo::design::Path>(o.shape).closed = false;
  // Node 0 is the first of an open list, so its out handle is the only one. Node 1's facing
  // handle, which a longer list would show, is left out.
  EXPECT_EQ(shown_handles(0, o).size(), 1u) << "a list of two shows the picked node's own handles only";
  EXPECT_TRUE(shown_handles(7, o).empty()) << "an index past the nodes";
}

TEST(MarkerSizes, ShrinkOnDenseContent) {
  struct Case {
    std::size_t count;
    double zoom;
    float nodes, stitches;
  };
  // Node markers are 8 up to 120 nodes at a zoom of 4 or more and drop to 5 past either limit, but
  // a single node stays at 8 even at zoom 1. Stitch markers are still 6 for 3000 stitches at zoom
  // 3, and 3.5 for 3001 stitches or at zoom 1.
  const Case cases[] = {
      {121, 50.0, 5.0f, 6.0f}, {120, 4.0, 8.0f, 6.0f}, {2, 3.9, 5.0f, 6.0f},
      {1, 1.0, 8.0f, 3.5f},    {3000, 3.0, 5.0f, 6.0f}, {3001, 10.0, 5.0f, 3.5f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(node_marker_size(c.count, c.zoom), c.nodes) << c.count << " at " << c.zoom;
    EXPECT_EQ(stitch_marker_size(c.count, c.zoom), c.stitches) << c.count << " at " << c.zoom;
  }
  struct Look {
    Node node;
    NodeKind want;
  };
  // A smooth or symmetric node with at least one handle looks like a curve, and without any it
  // looks smooth. Corner and tangent nodes keep their own look: here the corner has a handle and
  // the tangent has none.
  const Look looks[] = {
      {{{0, 0}, NodeKind::Corner, Pt{1, 0}, std::nullopt}, NodeKind::Corner},
      {{{0, 0}, NodeKind::Smooth, std::nullopt, std::nullopt}, NodeKind::Smooth},
      {{{0, 0}, NodeKind::Smooth, std::nullopt, Pt{1, 0}}, NodeKind::Curve},
      {{{0, 0}, NodeKind::Symmetric, Pt{1, 0}, std::nullopt}, NodeKind::Curve},
      {{{0, 0}, NodeKind::Symmetric, std::nullopt, std::nullopt}, NodeKind::Smooth},
      {{{0, 0}, NodeKind::Tangent, std::nullopt, std::nullopt}, NodeKind::Tangent},
  };
  for (const Look& l : looks) EXPECT_EQ(node_marker_look(l.node), l.want);
}

TEST(EntryAndExit, TheFirstAndLastPlainStitchOfTheObjectThatIsNotTravel) {
  Pattern plan;
  // Adds to both lists at once, since a stitch and its meta are matched by index.
  const auto push = [&](Cmd cmd, std::uint32_t object, tavelo::StitchKind kind) {
    plan.stitches.push_back({0, 0, cmd});
    plan.metas.push_back(Meta{object, kind});
  };
  const tavelo::StitchKind top = tavelo::StitchKind::Top;
  push(Cmd::Stitch, 1, tavelo::pattern::kind_travel);  // 0: travel into object 1
  push(Cmd::Jump, 1, top);                              // 1: a jump is no stitch
  push(Cmd::Stitch, 1, top);                            // 2: entry
  push(Cmd::Stitch, 0, top);                            // 3: another object
  push(Cmd::Stitch, 1, top);                            // 4: exit
  push(Cmd::Trim, 1, top);                              // 5
  push(Cmd::Stitch, 2, tavelo::pattern::kind_travel);   // 6: object 2 only travels
  EXPECT_EQ(entry_and_exit(plan, 1), (std::pair<std::size_t, std::size_t>{2, 4}));
  EXPECT_EQ(entry_and_exit(plan, 2), std::nullopt) << "only travel";
  EXPECT_EQ(entry_and_exit(plan, 5), std::nullopt) << "no stitches at all";
  // Stitches past the end of the metas have no known object and are not counted. With three metas
  // left, index 2 is both the first and the last match.
  plan.metas.resize(3);
  EXPECT_EQ(entry_and_exit(plan, 1), (std::pair<std::size_t, std::size_t>{2, 2})) << "metas shorter than the list";
}

TEST(SizeLabel, TheWidthLosesItsUnit) {
  EXPECT_EQ(size_label(Units::Millimetres, 12.5, 8.0), "12.5 \u00D7 8.0 mm");
  // Sizes come in as millimetres: 25.4 is 1.00 in and 12.7 is 0.50, with the unit written once at
  // the end.
  EXPECT_EQ(size_label(Units::Inches, 25.4, 12.7), "1.00 \u00D7 0.50 in");
}

TEST(DirectionLine, ThroughTheBoxCentreAtTheFillAngle) {
  tavelo::design::EmbObject o;
  o.shape = square(0, 0, 10);
  o.style = tavelo::design::params::Style::Tatami;
  // At 90 degrees the line is vertical through the centre (5, 5), so x stays at 5 and the ends
  // differ in y alone, the upper one first.
  o.params.angle = 90.0;
  const auto line = fill_direction_line(o);
  ASSERT_TRUE(line);
  EXPECT_NEAR(line->first.x, 5.0, 1e-9);
  EXPECT_NEAR(line->first.y, 2.0, 1e-9);  // 0.3 × 10 = 3 mm each way
  EXPECT_NEAR(line->second.y, 8.0, 1e-9);
  EXPECT_TRUE(shows_direction_line(o));
  o.style = tavelo::design::params::Style::Guided;
  o.guide = std::vector<Node>{Node::corner({0, 0}), Node::corner({1, 1})};
  EXPECT_FALSE(shows_direction_line(o)) << "a guided fill follows its guide";
  // 0.3 × 1 = 0.3 mm is below the minimum, so the line reaches 2 mm from the centre at 0.5, down
  // to y = 2.5.
  o.shape = square(0, 0, 1);
  o.guide.reset();
  EXPECT_NEAR(fill_direction_line(o)->second.y - 0.5, 2.0, 1e-9) << "at least 2 mm each way";
  // A path without nodes has no box to take a centre from, so there is no line.
  o.shape = tavelo::design::Path{};
  EXPECT_EQ(fill_direction_line(o), std::nullopt) << "an empty box";
}

}  // namespace
