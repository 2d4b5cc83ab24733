// The sequence card through the frame driver: back to automatic, the point pick, the
// move buttons at the ends, the pause note's row, and idle frames over a stored NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "one_card.hpp"

namespace props_panel_test {
namespace {

using design::params::Style;

// Draws one sequence card over three running lines. `ids` keeps them in the order they were added,
// while `index` is a place in the design's object list, so the two part ways once an object moves.
// Look an object up by id after a move.
class SequenceCard : public ::testing::Test, public OneCard {
 protected:
  SequenceCard() {
    for (int i = 0; i < 3; ++i) {
      const double y = 10.0 * i;
      ids.push_back(app().front.design.add(
          design::Path{{design::Node::corner({0, y}), design::Node::corner({20, y})}, false}, Style::Run,
          ThreadIndex{0}));
    }
    // The middle object has a neighbour on both sides, so a test that picks no other object starts
    // with all four move buttons usable.
    show(1);
  }
  // The card of the object at `index`, which alone is selected.
  void show(std::size_t at) {
    index = at;
    app().front.selection = {app().front.design.objects[at].id};
    // The closure reads `index` at each draw rather than keeping a copy, so the card follows the
    // place in the list, not the object.
    card = [this](gui::Region& ui, App& a) { properties::sequence_card(ui, a, index); };
  }
  // Dereferences the lookup without a check, so the id must still be in the design.
  design::EmbObject& object(ObjectId id) { return *app().front.design.get(id); }
  // The nodes whose label ends with the text (icon glyphs come first).
  std::vector<const gui::AccessNode*> ending(std::string_view text) {
    // The pointers lead into the last frame's access tree. Ask again after any further frame, as
    // the pick test does between its two clicks.
    std::vector<const gui::AccessNode*> out;
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.bounds && n.label.size() >= text.size() && n.label.ends_with(text)) out.push_back(&n);
    }
    return out;
  }

  std::vector<ObjectId> ids;
  std::size_t index = 0;
};

TEST_F(SequenceCard, BackToAutomaticGivesWayToAutomaticAndPick) {
  // Only the end point is fixed, so the card shows one "Back to automatic" beside one "Automatic"
  // and one "Pick".
  object(ids[1]).seq.exit = geom::Pt{3.0, 4.0};
  frames(3);
  EXPECT_EQ(all("Back to automatic").size(), 1u);
  EXPECT_EQ(all("Automatic").size(), 1u) << "the start point is automatic";
  EXPECT_EQ(ending("  Pick").size(), 1u);
  EXPECT_EQ(all("An end point is honoured when the object sews as one piece (no underlay).").size(), 1u);
  clear_marks();

  click("Back to automatic");
  EXPECT_EQ(object(ids[1]).seq.exit, std::nullopt);
  EXPECT_TRUE(marked());
  EXPECT_TRUE(all("Back to automatic").empty());
  EXPECT_EQ(all("Automatic").size(), 2u);
  EXPECT_EQ(ending("  Pick").size(), 2u);
  EXPECT_TRUE(all("An end point is honoured when the object sews as one piece (no underlay).").empty());
}

TEST_F(SequenceCard, PickAsksTheCanvasForThatEnd) {
  // Starts from another tool, so the switch to Select below is a change the test can see.
  app().tool = Tool::Run;
  frames(3);
  const auto picks = ending("  Pick");
  ASSERT_EQ(picks.size(), 2u);
  // The nodes come in drawing order: the first "Pick" belongs to the start point, the second to
  // the end point.
  click_at(gui::centre_of(*picks[1]->bounds));
  ASSERT_TRUE(app().front.point_pick.has_value());
  EXPECT_EQ(app().front.point_pick->first, ids[1]);
  EXPECT_TRUE(app().front.point_pick->second) << "the end point";
  EXPECT_EQ(app().tool, Tool::Select);

  click_at(gui::centre_of(*ending("  Pick")[0]->bounds));
  ASSERT_TRUE(app().front.point_pick.has_value());
  EXPECT_FALSE(app().front.point_pick->second) << "the start point";
}

TEST_F(SequenceCard, TheMoveButtonsAtTheEnds) {
  struct Case {
    std::size_t index;
    std::vector<bool> disabled;  // earlier, later, first, last
  };
  // Object 0 has nothing before it, so "earlier" and "first" are off; object 2 mirrors that with
  // "later" and "last".
  const Case cases[] = {{0, {true, false, true, false}}, {1, {false, false, false, false}}, {2, {false, true, false, true}}};
  for (const Case& c : cases) {
    show(c.index);
    frames(3);
    const char* labels[] = {"Sew earlier", "Sew later", "Sew first", "Sew last"};
    for (std::size_t i = 0; i < 4; ++i) {
      const auto found = all(labels[i]);
      ASSERT_EQ(found.size(), 1u) << labels[i];
      EXPECT_EQ(found[0]->disabled, c.disabled[i]) << c.index << " " << labels[i];
    }
    EXPECT_EQ(all("Sewn " + std::to_string(c.index + 1) + " of 3").size(), 1u) << c.index;
  }
  // A disabled button ignores the click.
  show(2);
  frames(2);
  clear_marks();
  click("Sew last");
  EXPECT_EQ(app().front.design.objects.back().id, ids[2]);
  EXPECT_FALSE(marked());
}

TEST_F(SequenceCard, SewFirstMovesTheObjectAndKeepsItSelected) {
  frames(3);
  clear_marks();
  click("Sew first");
  EXPECT_EQ(app().front.design.objects.front().id, ids[1]);
  // The objects were 0, 1, 2 and are now 1, 0, 2: the one that was first moves down a place
  // instead of being swapped to the end.
  EXPECT_EQ(app().front.design.objects[1].id, ids[0]);
  EXPECT_EQ(app().front.selection, std::vector<ObjectId>{ids[1]});
  EXPECT_TRUE(marked());
}

TEST_F(SequenceCard, ThePauseNoteRowFollowsTheStop) {
  frames(3);
  EXPECT_TRUE(all("Pause note").empty());
  click("Stop the machine after this object");
  EXPECT_TRUE(object(ids[1]).seq.stop_after);
  EXPECT_TRUE(marked());
  EXPECT_FALSE(all("Pause note").empty());
}

TEST_F(SequenceCard, IdleFramesOverAStoredNaNLeaveTheMarksClear) {
  // NaN is unequal even to itself, so a field that compared its shown value with the stored one
  // would report an edit on every frame.
  object(ids[1]).seq.entry = geom::Pt{std::numeric_limits<double>::quiet_NaN(), 2.0};
  object(ids[1]).seq.exit = geom::Pt{1.0, std::numeric_limits<double>::quiet_NaN()};
  clear_marks();
  frames(10);
  EXPECT_FALSE(app().front.history.changed);
  EXPECT_FALSE(app().front.edited);
  EXPECT_FALSE(app().front.replan);
  // A point with one NaN coordinate still counts as fixed, at both ends.
  EXPECT_EQ(all("Back to automatic").size(), 2u);
  EXPECT_TRUE(std::isnan(object(ids[1]).seq.entry->x)) << "drawing the field stores nothing";
  EXPECT_TRUE(std::isnan(object(ids[1]).seq.exit->y));
}

TEST_F(SequenceCard, IdleFramesChangeNothing) {
  object(ids[1]).seq.entry = geom::Pt{1.25, -2.5};
  object(ids[1]).stop_note = "Cap frame";
  object(ids[1]).seq.stop_after = true;
  // One frame runs before the marks are cleared, so the test judges only the ten that follow.
  frames(1);
  clear_marks();
  frames(10);
  EXPECT_FALSE(marked());
  EXPECT_EQ(object(ids[1]).stop_note, "Cap frame");
}

}  // namespace
}  // namespace props_panel_test
