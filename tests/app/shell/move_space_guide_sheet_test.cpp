// The Move by, Space by a gap and guide sheets through the real frame on the headless
// host: the first field holding the keyboard on opening, Return driving the primary once,
// the secondary buttons by pointer, and Escape closing.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/shell/frame.hpp"
#include "app/shell/shape_sheets.hpp"
#include "app/state/shapes/move_space_guide.hpp"
#include "ops/units.hpp"
#include "sheet_frame.hpp"
#include "app/state/shapes/shape_forms.hpp"

namespace tavelo::app::shell {
namespace move_space_guide_sheet_test {
namespace {

namespace gui = zorl::gui;
using design::Node;
using Shell = sheet_frame::SheetFrame;

// A closed run outline, so its sewn box is exactly the square.
ObjectId square_at(App& app, double x, double y, double side) {
  return app.front.design.add(design::Path{{Node::corner({x, y}), Node::corner({x + side, y}),
                                            Node::corner({x + side, y + side}), Node::corner({x, y + side})},
                                           true},
                              design::params::Style::Run, ThreadIndex{0});
}
geom::BBox box_of(const App& app, ObjectId id) { return ops::unit_bbox(app.front.design, std::vector<ObjectId>{id}); }
// Boxes are compared exactly, without a tolerance. That works because the tests keep to small
// whole numbers, which doubles hold and add without error.
geom::BBox box(double x0, double y0, double x1, double y1) { return geom::BBox{{x0, y0}, {x1, y1}}; }

// False for a disabled control and also for one that is not there, so a false result alone does
// not tell the two apart.
bool sheet_enabled(Shell& s, std::string_view label) {
  const gui::AccessNode* n = s.sheet_node(label);
  return n != nullptr && !n->disabled;
}

TEST(MoveBySheet, AcrossHasTheKeyboardReturnMovesOnceCopyCopiesAndEscapeCloses) {
  Shell s;
  App& app = s.app();
  const ObjectId a = square_at(app, 0, 0, 10);
  app.front.selection = {a};
  // The form belongs to the app and not to the sheet, so it can be filled in before the sheet
  // opens.
  shape_forms(app).move_by = {4.0, 2.0};
  s.open(SheetKind::MoveBy);
  EXPECT_EQ(s.focused_label(), "Across");
  EXPECT_TRUE(s.node("Down"));
  EXPECT_TRUE(sheet_enabled(s, "Move"));
  EXPECT_FALSE(s.node("A reference is held in place: Move leaves it where it is. Copy still works."));

  s.press_return();
  EXPECT_EQ(app.sheet, SheetKind::None);
  // The square 0..10 moved by (4, 2) is 4..14 across and 2..12 down.
  EXPECT_EQ(box_of(app, a), box(4, 2, 14, 12)) << "moved once";
  // Further frames would show a move that repeats: a second one would put the corner at (8, 4).
  s.frames(3);
  EXPECT_EQ(box_of(app, a), box(4, 2, 14, 12));

  s.open(SheetKind::MoveBy);
  s.click_sheet_node("Copy");
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_EQ(app.front.design.objects.size(), 2u);
  // Copy leaves the original alone. The new square stands a further (4, 2) on, at (8, 4), and
  // becomes the whole selection.
  EXPECT_EQ(box_of(app, a), box(4, 2, 14, 12));
  ASSERT_EQ(app.front.selection.size(), 1u);
  EXPECT_EQ(box_of(app, app.front.selection.front()), box(8, 4, 18, 14));

  // With nothing selected the sheet still opens, but Move cannot be used. Escape then closes it
  // and the distances typed earlier stay in the form.
  app.front.selection.clear();
  s.open(SheetKind::MoveBy);
  EXPECT_FALSE(sheet_enabled(s, "Move"));
  s.press(gui::Key::Escape);
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_EQ(shape_forms(app).move_by.dx, 4.0);
}

TEST(SpacingSheet, GapHasTheKeyboardTwoUnitsAreNeededAndReturnSpacesAcross) {
  Shell s;
  App& app = s.app();
  const ObjectId a = square_at(app, 0, 0, 10);
  const ObjectId b = square_at(app, 50, 40, 10);
  // One unit has no neighbour to keep a gap from, so both buttons are off and the sheet says why.
  app.front.selection = {a};
  shape_forms(app).spacing.gap = 3.0;
  s.open(SheetKind::Spacing);
  EXPECT_EQ(s.focused_label(), "Gap");
  EXPECT_FALSE(sheet_enabled(s, "Space across"));
  EXPECT_FALSE(sheet_enabled(s, "Space down"));
  EXPECT_TRUE(s.node("Select two or more objects or groups."));
  s.press(gui::Key::Escape);
  EXPECT_EQ(app.sheet, SheetKind::None);

  app.front.selection = {a, b};
  s.open(SheetKind::Spacing);
  EXPECT_TRUE(sheet_enabled(s, "Space across"));
  EXPECT_TRUE(sheet_enabled(s, "Space down"));
  EXPECT_FALSE(s.node("Select two or more objects or groups."));
  s.press_return();
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_EQ(box_of(app, a), box(0, 0, 10, 10));
  // Return is Space across. The first square stays and ends at x = 10, so with a gap of 3 the
  // second goes from x = 50 to 13; its y of 40 is untouched.
  EXPECT_EQ(box_of(app, b), box(13, 40, 23, 50));

  s.open(SheetKind::Spacing);
  s.click_sheet_node("Space down");
  EXPECT_EQ(app.sheet, SheetKind::None);
  // The same sum downwards: 10 + 3 puts the top at 13 instead of 40, and x keeps the 13 from the
  // step before.
  EXPECT_EQ(box_of(app, b), box(13, 13, 23, 23));
}

TEST(GuideSheet, AddingTakesTheKeyboardAndReturnAKnobsGuideIsMovedOrRemoved) {
  Shell s;
  App& app = s.app();
  // Hidden to begin with, so the check after Return shows that adding a guide also turns guides
  // on.
  app.library.show_guides.value = false;
  // This only asks for the sheet; the frames that follow draw it and settle the keyboard focus.
  move_space_guide::open_new_guide(app);
  s.frames(3);
  EXPECT_TRUE(s.node("Add a guide"));
  EXPECT_TRUE(s.node("Runs"));
  EXPECT_EQ(s.focused_label(), "Right of centre");
  // Exactly halfway between two tenths, to pin the rounding: the guide is stored at -7.3, away
  // from zero, and not at -7.2.
  shape_forms(app).guide.at = -7.25;
  s.press_return();
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_EQ(app.front.design.guides, (std::vector<design::Guide>{{true, -7.3}}));
  EXPECT_TRUE(app.library.show_guides.value);

  // The guide's knob on the canvas asks for its sheet.
  app.front.design.guides.push_back(design::Guide{false, 4.0});
  // Index, direction and position all match the guide just pushed, which is second in the list.
  // The request is picked up by the next frames, not at once.
  app.guide_sheet = App::GuideSheetRequest{1, false, 4.0};
  s.frames(3);
  EXPECT_EQ(app.sheet, SheetKind::Guide);
  EXPECT_FALSE(s.node("Runs")) << "an existing guide keeps its direction";
  // The label follows the direction: a guide with false is measured below the centre, one with
  // true to the right of it.
  EXPECT_EQ(s.focused_label(), "Below the centre");
  EXPECT_TRUE(s.node("Remove"));
  s.click_sheet_node("Remove");
  EXPECT_EQ(app.sheet, SheetKind::None);
  // Only the guide at index 1 went; the one added by Return keeps its place and value.
  EXPECT_EQ(app.front.design.guides, (std::vector<design::Guide>{{true, -7.3}}));

  // Opens the remaining guide, now at index 0, to show that Escape neither moves nor removes it.
  app.guide_sheet = App::GuideSheetRequest{0, true, -7.3};
  s.frames(3);
  s.press(gui::Key::Escape);
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_EQ(app.front.design.guides, (std::vector<design::Guide>{{true, -7.3}}));
}

}  // namespace
}  // namespace move_space_guide_sheet_test
}  // namespace tavelo::app::shell
