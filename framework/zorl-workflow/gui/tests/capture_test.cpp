// The capture of the last frame's tree on real widgets, its plain record and the widgets
// under the pointer.
#include "zorl/workflow_gui/capture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <optional>
#include <string>
#include <vector>

#include "zorl/core/json.hpp"
#include "zorl/gui/combo.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/widgets.hpp"

namespace zorl::workflow::tree {
namespace {

using gui::AccessNode;
using gui::AccessTree;
using gui::Region;
using gui::WidgetId;

// Returns the first match in list order, or null. The role is for names that several controls may
// share. The pointer leads into the vector passed in, so that vector has to outlive it; a
// temporary will not do.
const Control* named(const std::vector<Control>& all, std::string_view name, std::optional<Role> role = {}) {
  for (const Control& c : all) {
    if (c.name == name && (!role || c.role == *role)) return &c;
  }
  return nullptr;
}

// Roles are compared by name because role_of casts by number: two roles swapped in one of the
// enums would keep the count equal but fail here.
TEST(PlainTree, EveryRoleAndPropertyComesOverAsTheToolkitGaveIt) {
  for (std::size_t i = 0; i < gui::role_count; ++i) {
    const auto role = static_cast<gui::Role>(i);
    EXPECT_EQ(role_name(role_of(role)), gui::role_name(role)) << i;
  }
  AccessTree t;
  t.root = WidgetId::from_value(7);
  // No node has the id 8. Focus and children are copied as bare ids and not looked up, so a tree
  // of one node is enough.
  t.focus = WidgetId::from_value(8);
  AccessNode n;
  n.id = WidgetId::from_value(7);
  n.role = gui::Role::Slider;
  n.label = "Width";
  n.value = "2 mm";
  n.numeric_value = 2.0;
  // These fractions are exact in float, so the widened doubles can be compared for equality.
  n.bounds = gui::Rect{{1.5f, 2}, {30, 40.25f}};
  n.disabled = true;
  n.clickable = true;
  n.children = {WidgetId::from_value(8), WidgetId::from_value(9)};
  for (const auto& [state, want] : {std::pair{gui::Toggled::Off, Toggle::Off}, std::pair{gui::Toggled::On, Toggle::On},
                                    std::pair{gui::Toggled::Mixed, Toggle::Mixed}}) {
    n.toggled = state;
    t.nodes = {n};
    const Tree p = plain_tree(t);
    ASSERT_EQ(p.nodes.size(), 1u);
    const Node& got = p.nodes[0];
    EXPECT_EQ(got.toggled, want);
    EXPECT_EQ(got.id, 7u);
    EXPECT_EQ(got.role, Role::Slider);
    EXPECT_EQ(got.label, "Width");
    EXPECT_EQ(got.value, "2 mm");
    EXPECT_EQ(got.number, 2.0);
    EXPECT_EQ(got.bounds, (std::array<double, 4>{1.5, 2, 30, 40.25}));
    EXPECT_TRUE(got.disabled);
    EXPECT_TRUE(got.clickable);
    EXPECT_EQ(got.children, (std::vector<std::uint64_t>{8, 9}));
    EXPECT_EQ(p.root, 7u);
    EXPECT_EQ(p.focus, 8u);
  }
  // What is absent must stay absent: a missing state must not turn into Off, nor missing bounds
  // into a rectangle of zeros.
  n.toggled.reset();
  n.bounds.reset();
  t.nodes = {n};
  t.focus.reset();
  const Tree p = plain_tree(t);
  EXPECT_EQ(p.nodes[0].toggled, std::nullopt);
  EXPECT_EQ(p.nodes[0].bounds, std::nullopt);
  EXPECT_EQ(p.focus, std::nullopt);
}

// A window with an icon button, a combo and a text field without labels; with a dialog
// holding a "Save" button and a menu open inside it on request.
struct Screen {
  // When set, the screen has two buttons named "Save", one in the window and one in the dialog,
  // which the layer test tells apart.
  bool dialog = false;
  std::string typed = "hello";
  void operator()(Region& root) {
    gui::Context& ctx = root.ctx();
    auto column = root.child_at({{0, 0}, {300, 600}}, gui::Layout::down());
    // The icon and the surplus spaces do not reach the control's name; the tests find this button
    // as "Save as".
    ui::widgets::secondary_button(*column, " \xee\x80\x80   Save as ");
    ui::widgets::secondary_button(*column, "Save");
    gui::Combo combo;
    combo.id = WidgetId::named("stitch_kind");
    combo.shown = "Satin";
    gui::combo(*column, combo, [](gui::ComboList& list) { list.option("Satin", true); });
    ui::fields::text_field(*column, typed, "");
    if (!dialog) return;
    gui::modal(ctx, WidgetId::named("test_dialog"), {0, 0, 0, 100}, [&](Region& in) {
      const gui::Response save = ui::widgets::secondary_button(in, "Save");
      // Opened from the code on each pass, so the menu is there without a simulated click.
      gui::open_popup(ctx, WidgetId::named("test_menu"));
      gui::popup_below(ctx, WidgetId::named("test_menu"), save, [](Region& menu) {
        ui::widgets::secondary_button(menu, "Copy");
      });
    });
  }
};

TEST(TreeCapture, EmptyBeforeTheFirstFrameThenTheLastFramesControls) {
  gui::FrameDriver d;
  // Switched off first, so that the check after install shows that install itself turns the tree
  // on.
  d.ctx().set_accessibility(false);
  const TreeCapture capture = TreeCapture::install(d.ctx());
  EXPECT_TRUE(d.ctx().accessibility());  // installing turns the tree on
  EXPECT_FALSE(capture.has_tree());
  EXPECT_TRUE(capture.controls().empty());

  Screen screen;
  d.frame([&](Region& r) { screen(r); });
  // A second install shares the slot the first made.
  const TreeCapture again = TreeCapture::install(d.ctx());
  ASSERT_TRUE(again.has_tree());
  const std::vector<Control> all = again.controls();
  // Both handles must give the same list, though the frame ran before the second was made.
  EXPECT_EQ(all, capture.controls());
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front().role, Role::Window);

  const Control* save_as = named(all, "Save as");
  ASSERT_NE(save_as, nullptr);
  EXPECT_EQ(save_as->role, Role::Button);
  EXPECT_TRUE(save_as->clickable);
  ASSERT_TRUE(save_as->bounds.has_value());
  // Bounds hold left, top, right, bottom, so this compares right with left: the button has a
  // width.
  EXPECT_GT((*save_as->bounds)[2], (*save_as->bounds)[0]);

  const Control* combo = named(all, "Satin", Role::ComboBox);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->value, "Satin");
  EXPECT_EQ(combo->id, WidgetId::named("stitch_kind").value());

  const Control* field = nullptr;
  for (const Control& c : all) {
    // The field has no label to look up, so it is found by its role; the screen has a single text
    // input.
    if (c.role == Role::TextInput) field = &c;
  }
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->name, "");
  EXPECT_EQ(field->value, "hello");
  // Without a dialog or menu everything belongs to the window, which is layer 0.
  for (const Control& c : all) EXPECT_EQ(c.layer, 0) << c.name;

  // The next frame replaces what was kept: the text changed.
  screen.typed = "  two   words ";
  d.frame([&](Region& r) { screen(r); });
  bool found = false;
  // The typed text has outer spaces and a run of three inside; the control's value comes back
  // trimmed, with single spaces.
  for (const Control& c : capture.controls()) found = found || (c.role == Role::TextInput && c.value == "two words");
  EXPECT_TRUE(found);

  // A frame ended with the tree off keeps the last tree.
  const std::vector<Control> kept = capture.controls();
  // Such a frame carries the window's node alone. If the hook stored it, the list would shrink to
  // that node and the comparison below would fail.
  d.ctx().set_accessibility(false);
  screen.typed = "gone";
  d.frame([&](Region& r) { screen(r); });
  EXPECT_EQ(capture.controls(), kept);
}

TEST(TreeCapture, ControlsInsideADialogAndItsMenuSitOnTheirLayers) {
  gui::FrameDriver d;
  const TreeCapture capture = TreeCapture::install(d.ctx());
  Screen screen;
  screen.dialog = true;
  d.frames(2, [&](Region& r) { screen(r); });
  const std::vector<Control> all = capture.controls();

  // Collected in list order, so the check covers two things: the layer of each button and that the
  // window's controls come before the dialog's.
  std::vector<std::uint8_t> saves;
  for (const Control& c : all) {
    if (c.name == "Save" && c.role == Role::Button) saves.push_back(c.layer);
  }
  EXPECT_EQ(saves, (std::vector<std::uint8_t>{0, 1}));  // the window's, then the dialog's
  const Control* dialog = nullptr;
  for (const Control& c : all) {
    if (c.role == Role::Dialog) dialog = &c;
  }
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->layer, 1);
  const Control* copy = named(all, "Copy");
  ASSERT_NE(copy, nullptr);
  // Layers add up with nesting: the window is 0, the dialog 1, and the menu opened inside the
  // dialog 2.
  EXPECT_EQ(copy->layer, 2);
  // An open dialog does not change the layer of the controls behind it.
  EXPECT_EQ(named(all, "Save as")->layer, 0);
}

// The pointer over a window button behind an open dialog: the button holds the pointer
// though the dialog keeps it from being hovered.
TEST(UnderPointer, TheWidgetsThatHoldThePointerWhateverLiesAbove) {
  gui::FrameDriver d;
  const TreeCapture capture = TreeCapture::install(d.ctx());
  Screen screen;
  d.frames(2, [&](Region& r) { screen(r); });
  const std::vector<Control> before = capture.controls();
  const Control save = *named(before, "Save");
  const Control save_as = *named(before, "Save as");
  ASSERT_EQ(save.layer, 0);
  const auto& b = *save.bounds;
  // The middle of each axis: bounds of {10, 20, 110, 50} would give (60, 35).
  const gui::Vec2 centre{(b[0] + b[2]) / 2, (b[1] + b[3]) / 2};

  // Not before the pointer has come.
  EXPECT_FALSE(under_pointer(d.ctx(), save));
  // The move takes effect in the next frame, so a frame has to run before the record is read.
  d.move_to(centre);
  d.frame([&](Region& r) { screen(r); });
  EXPECT_TRUE(under_pointer(d.ctx(), save));
  // The neighbouring button shows that the answer depends on the control and not just on a pointer
  // being in the window.
  EXPECT_FALSE(under_pointer(d.ctx(), save_as));
  const std::vector<WidgetId> hovered = d.ctx().last_interaction().hovered;
  EXPECT_TRUE(std::ranges::find(hovered, WidgetId::from_value(save.id)) != hovered.end());

  // The pointer stays where it was; the dialog opening above it is the one change, so any
  // difference in the record comes from that.
  screen.dialog = true;
  d.frames(2, [&](Region& r) { screen(r); });
  const gui::InteractionRecord record = d.ctx().last_interaction();
  EXPECT_TRUE(under_pointer(d.ctx(), save));
  // The same record lists the button as holding the pointer but not as hovered, which is why
  // under_pointer reads the first list.
  EXPECT_TRUE(std::ranges::find(record.hovered, WidgetId::from_value(save.id)) == record.hovered.end());
  // A control that is no widget of the frame holds nothing.
  Control gone = save;
  // An id that matches no widget gives false and not an error, so a control kept from an earlier
  // frame can still be asked about.
  gone.id = WidgetId::named("no such widget").value();
  EXPECT_FALSE(under_pointer(d.ctx(), gone));
}

}  // namespace
}  // namespace zorl::workflow::tree
