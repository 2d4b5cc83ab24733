/*
 * Puts values into shape_forms(app), opens the Move by, Spacing or Guide sheet and calls the
 * function behind its button, then checks the design, the open sheet and the stored form values.
 * The views are read as well, since they decide whether a button is enabled and what its labels
 * and tips say. Form values outlive the sheet, so a test sets what it depends on. Loops run their
 * cases on one app, which is why they clear objects, guides or marks before each case. Some tests
 * go through app.command instead, to cover what a command prepares before its sheet shows.
 */
#include "app/state/shapes/move_space_guide.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/commands/command_table.hpp"
#include "ops/units.hpp"
#include "app/state/state_support.hpp"
#include "app/state/canvas/arrange.hpp"
#include "app/state/shapes/shape_forms.hpp"

namespace tavelo::app {
namespace {

namespace msg = move_space_guide;
using design::Node;

// Takes the min corner and then the max corner; they are stored as given and not sorted.
geom::BBox box(double x0, double y0, double x1, double y1) { return geom::BBox{{x0, y0}, {x1, y1}}; }

// Each test gets a fresh app from the fixture, but the cases looped over inside one test share it.
struct MoveSpaceGuide : ::testing::Test, state_test::StateTest {
  // The commands and their default keys, as the window has them.
  MoveSpaceGuide() { commands::attach(app); }
  design::Design& design() { return app.front.design; }
  // A closed run outline, so its sewn box is exactly the square.
  ObjectId square_at(double x, double y, double side) {
    // The flag after the corner list closes the path. square_at(30, 0, 10) spans 30 to 40 in x and
    // 0 to 10 in y.
    return design().add(design::Path{{Node::corner({x, y}), Node::corner({x + side, y}),
                                      Node::corner({x + side, y + side}), Node::corner({x, y + side})},
                                     true},
                        design::params::Style::Run, ThreadIndex{0});
  }
  geom::BBox box_of(ObjectId id) { return ops::unit_bbox(design(), std::vector<ObjectId>{id}); }
  // The Reference role is what holds an object in place, unless its role is also marked unlocked.
  void hold(ObjectId id) { design().get(id)->set_role(design::RoleKind::Reference); }
  // The placeholder text lets a comparison fail readably when nothing was said, instead of reading
  // an empty optional.
  std::string said() const { return app.said ? app.said->first : std::string("<nothing>"); }
};

// ---- Move by ----

TEST_F(MoveSpaceGuide, MoveAndCopyByTheTypedStep) {
  // Except for Nothing, both squares are selected, and the reference is the second square.
  enum class Pick { Nothing, Plain, WithHeldReference, WithUnlockedReference };
  struct Case {
    const char* name;
    Pick pick;
    bool copy;
    // Stays true with a held reference in the selection: the button is enabled, and it is the move
    // itself that leaves everything in place.
    bool can_move;
    // Depends on the selection alone, so it is expected for the copy case with a held reference
    // too.
    bool held_note;
    // With a step of (10, -2.5), the square at 0 to 10 lands on 10 to 20 in x and -2.5 to 7.5 in
    // y. A copy leaves it where it was.
    geom::BBox first_after;  // where the first square ends up
    // A move keeps the 2 squares; copying both adds 2 more, giving 4.
    std::size_t objects_after;
  };
  const Case cases[] = {
      {"nothing selected: Move is disabled", Pick::Nothing, false, false, false, box(0, 0, 10, 10), 2},
      {"nothing selected: Copy only closes", Pick::Nothing, true, false, false, box(0, 0, 10, 10), 2},
      {"a plain selection moves", Pick::Plain, false, true, false, box(10, -2.5, 20, 7.5), 2},
      {"a plain selection is copied", Pick::Plain, true, true, false, box(0, 0, 10, 10), 4},
      {"a held reference keeps everything in place", Pick::WithHeldReference, false, true, true, box(0, 0, 10, 10), 2},
      {"a held reference is still copied", Pick::WithHeldReference, true, true, true, box(0, 0, 10, 10), 4},
      {"an unlocked reference moves", Pick::WithUnlockedReference, false, true, false, box(10, -2.5, 20, 7.5), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    design().objects.clear();
    app.front.selection.clear();
    // Copying records a step for Duplicate, so an earlier case's record is dropped here.
    app.front.last_duplicate.reset();
    const ObjectId a = square_at(0, 0, 10);
    const ObjectId b = square_at(30, 0, 10);
    if (c.pick != Pick::Nothing) app.front.selection = {a, b};
    if (c.pick == Pick::WithHeldReference || c.pick == Pick::WithUnlockedReference) hold(b);
    // Must follow hold(), because the role read here is the one that hold() sets.
    if (c.pick == Pick::WithUnlockedReference) design().get(b)->role->unlocked = true;
    shape_forms(app).move_by = {10.0, -2.5};
    app.open_sheet(SheetKind::MoveBy);

    // Read before the button runs, while the selection is still the one the sheet was opened for.
    const msg::MoveByView v = msg::move_by_view(app);
    EXPECT_EQ(v.can_move, c.can_move);
    EXPECT_EQ(v.held, c.held_note);
    if (c.copy) {
      msg::copy(app);
    } else {
      msg::move(app);
    }
    // The sheet closes in the refused and empty cases as well, not only after a real move.
    EXPECT_EQ(app.sheet, SheetKind::None);
    EXPECT_EQ(box_of(a), c.first_after);
    EXPECT_EQ(design().objects.size(), c.objects_after);
    // The values stay for the next time the sheet opens.
    EXPECT_EQ(shape_forms(app).move_by.dx, 10.0);
    EXPECT_EQ(shape_forms(app).move_by.dy, -2.5);
  }
}

// Copy stores its result and step in last_duplicate, and edit.duplicate applies the same step to
// the new selection. The corner goes from (0, 0) to (12, 3) and then to (24, 6).
TEST_F(MoveSpaceGuide, CopyThenDuplicateRepeatsTheStep) {
  const ObjectId a = square_at(0, 0, 10);
  app.front.selection = {a};
  shape_forms(app).move_by = {12.0, 3.0};
  app.open_sheet(SheetKind::MoveBy);
  msg::copy(app);
  ASSERT_EQ(app.front.selection.size(), 1u);
  // The copy replaces the original in the selection, so this id is the new object's.
  const ObjectId first = app.front.selection.front();
  EXPECT_EQ(box_of(first), box(12, 3, 22, 13));
  ASSERT_TRUE(app.front.last_duplicate);
  // The record names the copies, not the objects they were made from.
  EXPECT_EQ(app.front.last_duplicate->first, std::vector<ObjectId>{first});

  app.command("edit.duplicate");
  ASSERT_EQ(app.front.selection.size(), 1u);
  EXPECT_NE(app.front.selection.front(), first);
  EXPECT_EQ(box_of(app.front.selection.front()), box(24, 6, 34, 16));
  EXPECT_EQ(box_of(a), box(0, 0, 10, 10));
}

// The tip is put together from the keymap whenever the view is asked for, so a changed key shows
// at once. It relies on the default keys that the fixture attaches.
TEST_F(MoveSpaceGuide, TheCopyTipNamesTheChordDuplicateHasNow) {
  EXPECT_EQ(msg::move_by_view(app).copy_tip,
            "Leave the selection where it is and move a copy; Duplicate (Ctrl+D) then repeats it");
  app.keymap.set("edit.duplicate", {*zorl::commands::keymap::Chord::parse("Ctrl+Shift+U")});
  EXPECT_EQ(msg::move_by_view(app).copy_tip,
            "Leave the selection where it is and move a copy; Duplicate (Ctrl+Shift+U) then repeats it");
  // An empty list leaves the command without a key, and the brackets go along with the chord.
  app.keymap.set("edit.duplicate", {});
  EXPECT_EQ(msg::move_by_view(app).copy_tip,
            "Leave the selection where it is and move a copy; Duplicate then repeats it");
}

// ---- Space by a gap ----

TEST_F(MoveSpaceGuide, SpacingPutsTheGapBetweenSewnEdges) {
  struct Case {
    double gap;
    bool across;
    // Only the chosen axis changes. The first square ends at 10, so a gap of 6 starts the second
    // at 16, and a gap of -2 starts it at 8, overlapping by 2. Spacing across keeps y at 40 to 50;
    // spacing down keeps x at 50 to 60.
    geom::BBox second_after;
  };
  // The first unit stays where it is; the second follows it `gap` after its far edge.
  const Case cases[] = {
      {6.0, true, box(16, 40, 26, 50)},  {0.0, true, box(10, 40, 20, 50)},  {-2.0, true, box(8, 40, 18, 50)},
      {6.0, false, box(50, 16, 60, 26)}, {0.0, false, box(50, 10, 60, 20)}, {-2.0, false, box(50, 8, 60, 18)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "gap " << c.gap << (c.across ? " across" : " down"));
    design().objects.clear();
    const ObjectId a = square_at(0, 0, 10);
    // Placed away from the first square on both axes, so a shift along the wrong one would show in
    // its box.
    const ObjectId b = square_at(50, 40, 10);
    app.front.selection = {a, b};
    shape_forms(app).spacing.gap = c.gap;
    app.open_sheet(SheetKind::Spacing);
    ASSERT_TRUE(msg::spacing_view(app).can_space);
    msg::space(app, c.across);
    EXPECT_EQ(app.sheet, SheetKind::None);
    EXPECT_EQ(box_of(a), box(0, 0, 10, 10));
    EXPECT_EQ(box_of(b), c.second_after);
    EXPECT_EQ(shape_forms(app).spacing.gap, c.gap);
  }
}

TEST_F(MoveSpaceGuide, SpacingNeedsTwoUnits) {
  const ObjectId a = square_at(0, 0, 10);
  const ObjectId b = square_at(30, 0, 10);
  const ObjectId c = square_at(60, 0, 10);
  struct Case {
    std::vector<ObjectId> selection;
    // Each square is a unit of its own here, so the count equals the number selected.
    std::size_t units;
  };
  const Case cases[] = {{{}, 0}, {{a}, 1}, {{a, b}, 2}, {{a, b, c}, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.units);
    app.front.selection = k.selection;
    const msg::SpacingView v = msg::spacing_view(app);
    EXPECT_EQ(v.units, k.units);
    // A gap needs something on either side of it, so one unit is not enough.
    EXPECT_EQ(v.can_space, k.units >= 2);
  }
}

// ---- guides ----

TEST_F(MoveSpaceGuide, AddingAGuideRoundsItsPlaceToATenthAwayFromZero) {
  struct Case {
    double typed;
    double stored;
  };
  // The halves are the telling cases: 0.25 becomes 0.3 and -0.25 becomes -0.3, where adding a half
  // and rounding down would give -0.2.
  const Case cases[] = {{12.34, 12.3}, {-0.05, -0.1}, {0.05, 0.1}, {0.25, 0.3}, {-0.25, -0.3}, {-12.36, -12.4}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    design().guides.clear();
    msg::open_new_guide(app);
    // Written after the sheet is opened, in the order a user would type it.
    shape_forms(app).guide.at = c.typed;
    msg::guide_primary(app);
    ASSERT_EQ(design().guides.size(), 1u);
    // Tenths have no exact binary form, so the comparison allows for the last few bits.
    EXPECT_DOUBLE_EQ(design().guides[0].at, c.stored);
    EXPECT_EQ(app.sheet, SheetKind::None);
  }
}

TEST_F(MoveSpaceGuide, AddingAGuideShowsTheGuidesAndMarksTheChange) {
  // A guide that runs down is placed by its distance to the right of the centre, and one that runs
  // across by its distance below it. The labels and tips have to swap accordingly.
  for (const bool down : {true, false}) {
    SCOPED_TRACE(down);
    design().guides.clear();
    // Starts hidden, so that the check after adding proves the new guide turned the display on.
    app.library.show_guides.value = false;
    clear_marks();
    // Set before opening, because a new guide keeps the direction that the form last had.
    shape_forms(app).guide.down = down;
    msg::open_new_guide(app);
    const msg::GuideView v = msg::guide_view(app);
    EXPECT_FALSE(v.editing);
    EXPECT_EQ(v.title, "Add a guide");
    EXPECT_EQ(v.primary, "Add");
    EXPECT_EQ(v.place_label, down ? "Right of centre" : "Below the centre");
    EXPECT_EQ(v.place_tip, down ? "Negative is left of the centre" : "Negative is above the centre");
    shape_forms(app).guide.at = 7.0;
    msg::guide_primary(app);
    EXPECT_TRUE(app.library.show_guides.value);
    ASSERT_EQ(design().guides.size(), 1u);
    EXPECT_EQ(design().guides[0], (design::Guide{down, 7.0}));
    EXPECT_EQ(marks(), true);
  }
}

TEST_F(MoveSpaceGuide, TheAddGuideCommandStartsAtTheCentreInTheLastDirection) {
  design().guides = {design::Guide{true, 5.0}};
  // Filled as though guide 0 were being edited at 5.0. The command has to drop that edit and
  // return the place to 0, but leave the direction alone.
  shape_forms(app).guide = {0, 5.0, false};
  app.command("view.guides.add");
  EXPECT_EQ(app.sheet, SheetKind::Guide);
  EXPECT_FALSE(shape_forms(app).guide.edit);
  EXPECT_EQ(shape_forms(app).guide.at, 0.0);
  EXPECT_FALSE(shape_forms(app).guide.down);
  EXPECT_FALSE(msg::guide_view(app).editing);
}

TEST_F(MoveSpaceGuide, TheMoveAndSpacingCommandsOpenWithTheLastValues) {
  shape_forms(app).move_by = {3.0, 4.0};
  shape_forms(app).spacing.gap = 2.5;
  app.command("edit.move_by");
  EXPECT_EQ(app.sheet, SheetKind::MoveBy);
  EXPECT_EQ(shape_forms(app).move_by.dx, 3.0);
  EXPECT_EQ(shape_forms(app).move_by.dy, 4.0);
  app.close_sheet();
  const ObjectId a = square_at(0, 0, 10);
  const ObjectId b = square_at(30, 0, 10);
  // Two squares are selected first, since spacing needs at least two units.
  app.front.selection = {a, b};
  app.command("object.space_by_gap");
  EXPECT_EQ(app.sheet, SheetKind::Spacing);
  EXPECT_EQ(shape_forms(app).spacing.gap, 2.5);
}

TEST_F(MoveSpaceGuide, AGuidesKnobOpensItsSheetToMoveIt) {
  design().guides = {design::Guide{true, 5.0}, design::Guide{false, -4.1}};
  // The request carries the guide's index, direction and place, matching the second guide in the
  // list.
  app.guide_sheet = App::GuideSheetRequest{1, false, -4.1};
  // Taking the request also clears it, so one click on a knob opens the sheet once.
  msg::take_guide_request(app);
  EXPECT_FALSE(app.guide_sheet);
  EXPECT_EQ(app.sheet, SheetKind::Guide);
  const msg::GuideView v = msg::guide_view(app);
  EXPECT_TRUE(v.editing);
  EXPECT_EQ(v.title, "Guide");
  EXPECT_EQ(v.primary, "Move");
  EXPECT_EQ(v.place_label, "Below the centre");
  EXPECT_EQ(shape_forms(app).guide.at, -4.1);

  clear_marks();
  shape_forms(app).guide.at = 20.06;
  // A direction changed behind the sheet's back is not the edited guide's to take.
  shape_forms(app).guide.down = true;
  msg::guide_primary(app);
  // 20.06 is rounded to 20.1, as for a new guide, and the guide keeps its own direction and its
  // position in the list.
  EXPECT_EQ(design().guides, (std::vector<design::Guide>{{true, 5.0}, {false, 20.1}}));
  EXPECT_EQ(marks(), true);
  EXPECT_EQ(app.sheet, SheetKind::None);
}

TEST_F(MoveSpaceGuide, RemovingTheEditedGuideSaysWhichItWas) {
  design().guides = {design::Guide{true, 5.0}, design::Guide{false, -12.0}};
  // Index 1 picks the second guide; the form is filled by hand here rather than through a request.
  shape_forms(app).guide = {1, -12.0, false};
  app.open_sheet(SheetKind::Guide);
  msg::remove_guide(app);
  EXPECT_EQ(design().guides, (std::vector<design::Guide>{{true, 5.0}}));
  EXPECT_EQ(said(), guide_name(false, -12.0, false) + " removed");
  EXPECT_EQ(app.sheet, SheetKind::None);
}

TEST_F(MoveSpaceGuide, AVanishedGuideMakesItTheAddSheet) {
  design().guides = {design::Guide{true, 5.0}};
  // Index 3 is past the end of a list of one, so there is no guide to edit and the view falls back
  // to adding.
  shape_forms(app).guide = {3, 8.0, false};
  const msg::GuideView v = msg::guide_view(app);
  EXPECT_FALSE(v.editing);
  EXPECT_EQ(v.title, "Add a guide");
  EXPECT_EQ(v.primary, "Add");
  // The button follows the same fallback: it appends a guide with the form's direction and place
  // instead of writing to index 3.
  msg::guide_primary(app);
  EXPECT_EQ(design().guides, (std::vector<design::Guide>{{true, 5.0}, {false, 8.0}}));
  // Remove has nothing to remove either.
  shape_forms(app).guide = {5, 0.0, true};
  msg::remove_guide(app);
  EXPECT_EQ(design().guides.size(), 2u);
}

}  // namespace
}  // namespace tavelo::app
