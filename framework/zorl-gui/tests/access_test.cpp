// The accessibility tree of the last frame: nodes of widgets, nesting by region and
// layer, the focused node, output hooks, the interaction record and action requests.
#include <gtest/gtest.h>

#include "zorl/gui/feedback.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/layers.hpp"

namespace zorl::gui {
namespace access_test {
namespace {

const WidgetId ok = WidgetId::named("ok");
const WidgetId check = WidgetId::named("check");
const WidgetId slider = WidgetId::named("slider");
const WidgetId dialog = WidgetId::named("dialog");

// The interface the tests draw: an enabled button, a disabled group with a check box and a slider,
// and a modal on request. The click count lives in the object, so tests pass it by reference to
// keep one count over several frames.
struct Form {
  bool with_dialog = false;
  int clicks = 0;
  void operator()(Region& root) {
    Context& ctx = root.ctx();
    const Response button = root.interact(ok, {{10, 10}, {110, 40}}, Sense::clicks());
    // Adds 1 in a frame that reports a click and 0 otherwise.
    clicks += button.clicked;
    ctx.publish_node(ok, Role::Button).label = "OK";
    // The tooltip's text is expected back as the button node's description.
    tooltip(root, button, "Saves the design");
    auto group = root.child(Layout::down(), "settings");
    group->publish(Role::Group, "Settings");
    // Comes before the group's widgets are made, and the test expects the check box to be
    // published as disabled, neither clickable nor focusable.
    group->disable();
    group->interact(check, {{10, 50}, {110, 70}}, Sense::clicks());
    AccessNode& c = ctx.publish_node(check, Role::CheckBox);
    c.label = "Trim";
    c.toggled = Toggled::On;
    group->interact(slider, {{10, 80}, {210, 100}}, Sense::drags());
    AccessNode& s = ctx.publish_node(slider, Role::Slider);
    s.value = "2.5 mm";
    s.numeric_value = 2.5;
    // Ends the group's region before the dialog is drawn, so the modal is not made while the group
    // is still open.
    group.reset();
    if (with_dialog) {
      modal(ctx, dialog, {0, 0, 0, 100}, [](Region& r) { r.allocate_with_id(WidgetId::named("close"), {80, 20}, Sense::clicks()); });
    }
  }
};

// Draws the form once and compares the tree with it, first node by node, then by nesting.
TEST(Access, EveryWidgetPublishesANodeNestedByRegion) {
  FrameDriver d;
  Form form;
  d.frame([&](Region& root) { form(root); });
  const AccessTree& tree = d.ctx().last_access_tree();
  ASSERT_EQ(tree.root, Context::access_root());
  EXPECT_EQ(tree.nodes.front().role, Role::Window);
  const AccessNode* button = tree.find(ok);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->role, Role::Button);
  EXPECT_EQ(button->label, "OK");
  EXPECT_EQ(button->description, "Saves the design");
  EXPECT_TRUE(button->clickable);
  EXPECT_TRUE(button->focusable);
  EXPECT_FALSE(button->disabled);
  EXPECT_EQ(button->bounds, (Rect{{10, 10}, {110, 40}}));
  const AccessNode* box = tree.find(check);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->disabled);
  EXPECT_FALSE(box->clickable);
  EXPECT_FALSE(box->focusable);
  EXPECT_EQ(box->toggled, Toggled::On);
  const AccessNode* value = tree.find(slider);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->value, "2.5 mm");
  EXPECT_EQ(value->numeric_value, 2.5);
  // The check and the slider sit in the group, the group and the button in the window.
  const WidgetId group = WidgetId::named("zorl_root").with(std::string_view("settings"));
  // The group's id is the root's id extended by the name given to child, so the test can work it
  // out without asking the region.
  const AccessNode* settings = tree.find(group);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->role, Role::Group);
  // The comparison includes the order, which is the order of drawing: check box, then slider.
  EXPECT_EQ(settings->children, (std::vector<WidgetId>{check, slider}));
  EXPECT_EQ(tree.nodes.front().children, (std::vector<WidgetId>{ok, group}));
  EXPECT_EQ(role_name(Role::Unknown), "Unknown");
  EXPECT_EQ(role_name(Role::CheckBox), "CheckBox");
  EXPECT_EQ(role_name(Role::Terminal), "Terminal");
  EXPECT_EQ(role_count, 182u);
}

// Needs two frames: the first draws the dialog's button, and the second shows the focus requested
// in between.
TEST(Access, AModalAddsADialogLayerUnderTheWindowAndTheFocusIsNamed) {
  FrameDriver d;
  Form form;
  form.with_dialog = true;
  const auto ui = [&](Region& root) { form(root); };
  d.frame(ui);
  d.ctx().request_focus(WidgetId::named("close"));
  std::size_t hooked = 0;
  // Added after the first frame, so the count it leaves comes from the second frame's tree.
  d.ctx().add_output_hook([&](const FrameOutput&, const AccessTree& tree) { hooked = tree.nodes.size(); });
  d.frame(ui);
  const AccessTree& tree = d.ctx().last_access_tree();
  EXPECT_EQ(hooked, tree.nodes.size());
  const AccessNode* layer = tree.find(dialog);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->role, Role::Dialog);
  EXPECT_EQ(layer->children, (std::vector<WidgetId>{WidgetId::named("close")}));
  // Only membership is tested here, as the window's children also include the button and the
  // group.
  const auto& top = tree.nodes.front().children;
  EXPECT_NE(std::find(top.begin(), top.end(), dialog), top.end());
  EXPECT_EQ(tree.focus, WidgetId::named("close"));
}

// Sends each request between two frames, then checks the effect in the second; a real pointer
// click follows for the interaction record.
TEST(Access, ActionRequestsReachTheirWidgetAndTheInteractionIsRecorded) {
  struct Case {
    const char* name;
    AccessAction action;
    WidgetId target;
    int clicks;
    std::optional<WidgetId> focus;
  };
  // Each row gives the expected click count and focus. Clicking through a request leaves the focus
  // empty, while focusing adds no click.
  const Case cases[] = {
      {"click", AccessAction::Click, ok, 1, std::nullopt},
      {"focus", AccessAction::Focus, ok, 0, ok},
      {"click a disabled widget", AccessAction::Click, check, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    // A new driver and form for each row, so no focus or count carries over from the row before.
    FrameDriver d;
    Form form;
    const auto ui = [&](Region& root) { form(root); };
    d.frame(ui);
    d.event(event::AccessRequest{c.action, c.target});
    d.frame(ui);
    EXPECT_EQ(form.clicks, c.clicks) << c.name;
    EXPECT_EQ(d.ctx().focused_id(), c.focus) << c.name;
  }
  FrameDriver d;
  Form form;
  const auto ui = [&](Region& root) { form(root); };
  // The point (20, 20) is inside the button, which spans 10 to 110 across and 10 to 40 down, and
  // above the check box, which starts at 50.
  d.click({20, 20}, ui);
  const InteractionRecord record = d.ctx().last_interaction();
  EXPECT_EQ(record.clicked, ok);
  // Both lists hold the button alone; the window and the group are not expected in them.
  EXPECT_EQ(record.hovered, (std::vector<WidgetId>{ok}));
  EXPECT_EQ(record.contains_pointer, (std::vector<WidgetId>{ok}));
}

// Off until asked for (the frame driver asks), the tree holds the window alone while
// widgets keep working; switched on again, the next frame's tree is whole.
TEST(Access, TreeCanBeSwitchedOff) {
  // A context starts with the tree off, whereas the driver's context has it on, so the test must
  // switch it off itself.
  EXPECT_FALSE(Context().accessibility());
  FrameDriver d;
  EXPECT_TRUE(d.ctx().accessibility());
  Form form;
  d.ctx().set_accessibility(false);
  d.frame(std::ref(form));
  const AccessTree& off = d.ctx().last_access_tree();
  // The one node left is the window, with no children, though the form drew its widgets in the
  // same frame.
  ASSERT_EQ(off.nodes.size(), 1u);
  EXPECT_EQ(off.nodes[0].role, Role::Window);
  EXPECT_TRUE(off.nodes[0].children.empty());
  // The point (50, 25) is inside the button, so a count of 1 shows that clicks do not depend on
  // the tree.
  d.click({50, 25}, std::ref(form));
  EXPECT_EQ(form.clicks, 1);
  d.ctx().set_accessibility(true);
  d.frame(std::ref(form));
  // The tree is fetched again after the new frame, and the button must be back with its label.
  const AccessNode* node = d.ctx().last_access_tree().find(ok);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->label, "OK");
}

}  // namespace
}  // namespace access_test
}  // namespace zorl::gui
