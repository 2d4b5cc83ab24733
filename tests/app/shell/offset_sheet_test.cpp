// The offset sheet through the real frame on the headless host: the distance holding the
// keyboard, Return adding the linked offset once and only while something is selected,
// Escape and Cancel, the rows that come and go, and the choices taking clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/frame.hpp"
#include "app/shell/shape_sheets.hpp"
#include "app/state/shapes/offset_form.hpp"
#include "sheet_frame.hpp"
#include "app/state/shapes/shape_forms.hpp"

namespace tavelo::app::shell {
namespace offset_sheet_test {
namespace {

namespace gui = zorl::gui;
namespace of = offset_form;
using design::Node;
using Shell = sheet_frame::SheetFrame;

ObjectId square(App& app, double x) {
  design::Area area;
  area.rings.push_back(
      {Node::corner({x, 0}), Node::corner({x + 10, 0}), Node::corner({x + 10, 10}), Node::corner({x, 10})});
  return app.front.design.add(std::move(area), design::params::Style::Tatami, ThreadIndex{0});
}

// The sheet's own node of this label: inside the sheet's rect, as the panels behind it have
// controls of the same names ("Spacing" of a fill, for one).
const gui::AccessNode* in_sheet(Shell& s, std::string_view label) {
  const Rect sheet = s.app().dialog_rect.second;
  for (const gui::AccessNode& n : s.nodes()) {
    if (n.label != label || !n.bounds) continue;
    const gui::Rect& b = *n.bounds;
    if (b.min.x >= sheet.min_x && b.max.x <= sheet.max_x && b.min.y >= sheet.min_y && b.max.y <= sheet.max_y) return &n;
  }
  return nullptr;
}
// The sheet's primary, drawn after its title of the same words.
bool primary_enabled(Shell& s, std::string_view label) {
  const gui::AccessNode* n = s.sheet_node(label);
  return n != nullptr && !n->disabled;
}

TEST(OffsetSheet, ReturnAddsOneLinkedOffsetAndEscapeCloses) {
  Shell s;
  App& app = s.app();
  const ObjectId a = square(app, 0);
  app.front.selection = {a};
  s.open(SheetKind::Offset);
  EXPECT_EQ(s.focused_label(), "Distance");
  EXPECT_TRUE(primary_enabled(s, "Offset"));
  EXPECT_FALSE(s.node("Select shapes first."));
  EXPECT_TRUE(in_sheet(s, "Holes too"));
  EXPECT_FALSE(in_sheet(s, "Lines"));

  s.press_return();
  EXPECT_EQ(app.sheet, SheetKind::None);
  ASSERT_EQ(app.front.design.objects.size(), 2u);
  EXPECT_TRUE(app.front.design.objects[1].link);
  s.frames(3);
  EXPECT_EQ(s.toasts_saying(of::linked_added), 1u);
  EXPECT_EQ(app.front.design.objects.size(), 2u);

  // Nothing selected: the faint line, the primary disabled, Return running nothing.
  app.front.selection.clear();
  s.open(SheetKind::Offset);
  EXPECT_TRUE(s.node("Select shapes first."));
  EXPECT_FALSE(primary_enabled(s, "Offset"));
  s.press_return();
  EXPECT_EQ(app.sheet, SheetKind::Offset);
  EXPECT_EQ(app.front.design.objects.size(), 2u);
  s.press(gui::Key::Escape);
  EXPECT_EQ(app.sheet, SheetKind::None);
}

TEST(OffsetSheet, SpacingShowsFromTwoRowsAndTheChoicesTakeClicks) {
  Shell s;
  App& app = s.app();
  app.front.selection = {square(app, 0)};
  s.open(SheetKind::Offset);
  EXPECT_FALSE(in_sheet(s, "Spacing"));
  shape_forms(app).offset.rows = 2;
  s.frames(2);
  EXPECT_TRUE(in_sheet(s, "Spacing"));

  s.click_sheet_node("Sharp");
  EXPECT_EQ(shape_forms(app).offset.corners, design::OffsetCorners::Mitre);
  s.click_sheet_node("Replace the shape");
  EXPECT_TRUE(shape_forms(app).offset.replace);

  // Cancel runs nothing and keeps the choices.
  s.click_sheet_node("Cancel");
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_EQ(app.front.design.objects.size(), 1u);
  EXPECT_EQ(shape_forms(app).offset.rows, 2u);
  EXPECT_TRUE(shape_forms(app).offset.replace);
}

TEST(OffsetSheet, RemoveOverlapsModeTrimsWithItsOwnButton) {
  Shell s;
  App& app = s.app();
  app.front.selection = {square(app, 0), square(app, 5)};
  shape_forms(app).offset.mode = ShapeForms::Offset::Mode::RemoveOverlaps;
  s.open(SheetKind::Offset);
  EXPECT_EQ(s.focused_label(), "Keep an overlap of");
  EXPECT_FALSE(in_sheet(s, "Distance"));
  s.click_sheet_node("Remove overlaps");
  EXPECT_EQ(app.sheet, SheetKind::None);
  s.frames(2);
  EXPECT_EQ(s.toasts_saying("Trimmed 1 shape"), 1u);
}

}  // namespace
}  // namespace offset_sheet_test
}  // namespace tavelo::app::shell
