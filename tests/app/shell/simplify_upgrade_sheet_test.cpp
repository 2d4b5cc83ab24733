// The Simplify curves and Upgrade curves sheets through the real frame on the headless
// host: the tolerance field holding the keyboard, Return driving the primary once and
// only while it is enabled, Escape and Cancel, and the upgrade sheet closing itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/shell/frame.hpp"
#include "app/shell/shape_sheets.hpp"
#include "app/state/shapes/simplify_upgrade.hpp"
#include "sheet_frame.hpp"
#include "app/state/shapes/shape_forms.hpp"

namespace tavelo::app::shell {
namespace simplify_upgrade_sheet_test {
namespace {

namespace gui = zorl::gui;
using design::Node;
using design::NodeKind;
using Shell = sheet_frame::SheetFrame;

// An open run line of `count` automatic points of `kind`, straight or on a wave.
ObjectId line_of(App& app, std::size_t count, NodeKind kind, bool wavy) {
  std::vector<Node> nodes;
  for (std::size_t i = 0; i < count; ++i) {
    const double x = 2.0 * static_cast<double>(i);
    nodes.push_back(Node{{x, wavy ? 3.0 * std::sin(x / 3.0) : 0.0}, kind, std::nullopt, std::nullopt});
  }
  return app.front.design.add(design::Path{std::move(nodes), false}, design::params::Style::Run, ThreadIndex{0});
}

std::size_t points(const App& app, ObjectId id) { return app.front.design.get(id)->edit_lists()[0].nodes.size(); }

TEST(SimplifySheet, KeepWithinHasTheKeyboardAndReturnSimplifiesOnce) {
  Shell s;
  App& app = s.app();
  const ObjectId a = line_of(app, 10, NodeKind::Curve, false);
  app.front.selection = {a};
  shape_forms(app).simplify.tolerance = 0.2;
  s.open(SheetKind::Simplify);
  EXPECT_EQ(s.focused_label(), "Keep within");
  EXPECT_TRUE(s.node("10 points now, 2 after"));
  EXPECT_TRUE(s.enabled("Simplify"));

  s.press_return();
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_EQ(points(app, a), 2u);
  s.frames(3);
  EXPECT_EQ(s.toasts_saying("10 points became 2"), 1u);

  // Nothing left to take away: Simplify is disabled and Return leaves the sheet open;
  // Escape closes it and keeps the tolerance.
  s.open(SheetKind::Simplify);
  EXPECT_TRUE(s.node("2 points now, 2 after"));
  EXPECT_FALSE(s.enabled("Simplify"));
  s.press_return();
  EXPECT_EQ(app.sheet, SheetKind::Simplify);
  s.press(gui::Key::Escape);
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_EQ(shape_forms(app).simplify.tolerance, 0.2);

  // Cancel changes nothing.
  const ObjectId b = line_of(app, 10, NodeKind::Curve, false);
  app.front.selection = {b};
  s.open(SheetKind::Simplify);
  s.click_sheet_node("Cancel");
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_EQ(points(app, b), 10u);
}

TEST(UpgradeSheet, ReturnUpgradesEscapeKeepsCancelDropsAndNoTargetsCloses) {
  Shell s;
  App& app = s.app();
  // Opened with nothing stored, the sheet closes itself.
  s.open(SheetKind::UpgradeCurves);
  EXPECT_EQ(app.sheet, SheetKind::None);

  const ObjectId a = line_of(app, 7, NodeKind::Smooth, true);
  open_upgrade(app);
  s.frame();
  ASSERT_EQ(app.sheet, SheetKind::UpgradeCurves);
  EXPECT_TRUE(s.enabled("Upgrade"));
  // Escape closes the sheet and keeps the targets for the next time it opens.
  s.press(gui::Key::Escape);
  EXPECT_EQ(app.sheet, SheetKind::None);
  ASSERT_TRUE(pending_upgrade(app));
  s.open(SheetKind::UpgradeCurves);
  EXPECT_EQ(app.sheet, SheetKind::UpgradeCurves);
  // Cancel drops them.
  s.click_sheet_node("Cancel");
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_FALSE(pending_upgrade(app));
  EXPECT_EQ(app.front.design.get(a)->edit_lists()[0].nodes[0].kind, NodeKind::Smooth);

  open_upgrade(app);
  s.frame();
  s.press_return();
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_FALSE(pending_upgrade(app));
  const auto lists = app.front.design.get(a)->edit_lists();
  for (const Node& n : lists[0].nodes) EXPECT_EQ(n.kind, NodeKind::Curve);
  s.frames(3);
  const auto upgraded = std::ranges::count_if(
      app.toasts, [](const Toast& t) { return t.text.starts_with("Curves upgraded: the outline moved up to "); });
  EXPECT_EQ(upgraded, 1);
}

}  // namespace
}  // namespace simplify_upgrade_sheet_test
}  // namespace tavelo::app::shell
