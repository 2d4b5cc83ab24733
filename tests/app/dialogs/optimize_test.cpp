// The optimise sewing order sheet through the real sheet host on the headless host: the
// figures now and with the new order, the buttons for a changed and an unchanged order,
// and what "Use the new order", Return, "Keep mine", "Close" and the header's close do.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/frame.hpp"
#include "app/state/core/optimize_model.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "product/tavelo.hpp"
#include "themes/themes.hpp"
#include "ui/look.hpp"
#include "ui/theme.hpp"
#include "ui/ui.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"
#include "app/state/documents/document_forms.hpp"

namespace tavelo::app {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

// Builds one closed ring of four corner nodes, with (x, y) as the corner of lowest coordinates:
// square(50, 0, 10) spans 50 to 60 in x and 0 to 10 in y. The first node isn't repeated at the
// end.
design::Shape square(double x, double y, double side) {
  design::Area area;
  area.rings.push_back({design::Node::corner({x, y}), design::Node::corner({x + side, y}),
                        design::Node::corner({x + side, y + side}), design::Node::corner({x, y + side})});
  return area;
}

// Runs the whole window on the frame driver. A test fills the design with three_squares, calls
// open, then reads the drawn controls by label and works them with click or keys. The undo depth
// and marks taken in settle are the baseline that later checks compare with.
class OptimizeSheet : public ::testing::Test {
 protected:
  OptimizeSheet() {
    ui::kit::look::register_hooks();
    zui::look::install_product(driver.ctx(), product(), classic_themes(), zorl::look::icons::base::SET);
    zui::look::install_classic(driver.ctx(), ui::kit::look::themes(), &ui::theme::style);
    // node, labels and click all find controls through the access tree, so this has to be on
    // before the first frame.
    driver.ctx().set_accessibility(true);
    window = std::make_unique<shell::WindowApp>(
        driver.ctx(), [](Host& host) { return App::with_library(host, production::Library{}); });
    app().library.setup_done = true;
    app().sheet = SheetKind::None;
    // Commands sent through this hook do nothing here, which is why open calls sort_by_color
    // directly.
    app().run_command = [](App&, std::string_view) {};
    // Starts from an empty design, so the three squares are all that the optimiser gets to order.
    app().front.design.objects.clear();
  }
  App& app() { return window->app(); }
  void frame() {
    driver.frame([&](gui::Region& root) { window->frame_ui(root); });
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Black, red, black: the optimiser sews the blacks together.
  void three_squares(ThreadIndex middle) {
    // A braced list is evaluated left to right, so ids follows the sewing order and ids[1] is the
    // middle square. With middle 1 the threads run 0, 1, 0, two colour changes that 0, 0, 1 cuts
    // to one; with middle 0 there is no change to save.
    ids = {app().front.design.add(square(0, 0, 10), design::params::Style::Tatami, ThreadIndex{0}),
           app().front.design.add(square(50, 0, 10), design::params::Style::Tatami, middle),
           app().front.design.add(square(0, 30, 10), design::params::Style::Tatami, ThreadIndex{0})};
  }
  // The command's way in: a proposal for the design as it is, and the sheet opened.
  void open() {
    sort_by_color(app());
    frames(4);
    // Taken after the sheet is up, so that anything opening it did to the marks or the history
    // isn't blamed on the button under test.
    settle();
  }
  // The marks and the history as they stand, so that a test sees what a button changes.
  void settle() {
    app().front.history.changed = false;
    app().front.edited = false;
    app().front.replan = false;
    undo = app().front.history.undo_depth();
  }
  std::vector<ObjectId> order() const {
    std::vector<ObjectId> out;
    // The cast is there only because app() isn't const; nothing but the ids is read.
    for (const auto& o : const_cast<OptimizeSheet*>(this)->app().front.design.objects) out.push_back(o.id);
    return out;
  }
  // The first control of that name, or with `last` the last one: the header's close
  // button comes before the footer's "Close".
  const gui::AccessNode* node(std::string_view label, bool last = false) {
    // The pointer leads into the tree of the last frame, so use it before drawing another one.
    // Nodes without bounds are skipped, since callers click or measure what they get.
    const gui::AccessNode* found = nullptr;
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.bounds && n.label == label) {
        found = &n;
        if (!last) break;
      }
    }
    return found;
  }
  std::string labels() {
    std::string all;
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes)
      if (!n.label.empty()) all += n.label + " | ";
    return all;
  }
  void click(std::string_view label, bool last = false) {
    // Draws once first, so that the tree shows what a test has just changed directly in the app or
    // the design.
    frame();
    const gui::AccessNode* n = node(label, last);
    // A failed ASSERT leaves only this function; the calling test goes on to its next line.
    ASSERT_NE(n, nullptr) << label << ": " << labels();
    driver.move_to(gui::centre_of(*n->bounds));
    // Move, press and release each get a frame of their own, so the interface sees them as
    // separate steps.
    frame();
    driver.press();
    frame();
    driver.release();
    frames(2);
  }
  bool marked() { return app().front.history.changed || app().front.edited || app().front.replan; }

  // Declared before window, and so destroyed after it: the window is built on this driver's
  // context.
  gui::FrameDriver driver;
  std::unique_ptr<shell::WindowApp> window;
  std::vector<ObjectId> ids;
  std::size_t undo = 0;
};

TEST_F(OptimizeSheet, AChangedOrderIsComparedAndOffered) {
  three_squares(ThreadIndex{1});
  open();
  ASSERT_EQ(app().sheet, SheetKind::Optimize);
  const OrderProposal p = *document_forms(app()).optimize.proposal;
  ASSERT_TRUE(p.changed());
  for (const std::string_view text :
       {"Optimize sewing order", "Fewer colour changes and shorter jumps, keeping what has to stay put.", "Now",
        "Optimized", "Colour changes", "Trims", "Jumps", "Stitches", "What has to stay put does.", "Keep mine"}) {
    EXPECT_NE(node(text), nullptr) << text << ": " << labels();
  }
  for (const OptimizeRow& row : optimize_rows(p, production::Units::Millimetres)) {
    EXPECT_NE(node(row.now), nullptr) << row.caption << " " << row.now;
    EXPECT_NE(node(row.optimized), nullptr) << row.caption << " " << row.optimized;
  }
  const gui::AccessNode* use = node("Use the new order");
  ASSERT_NE(use, nullptr);
  EXPECT_FALSE(use->disabled);
  EXPECT_EQ(node("The order is already as good as it gets."), nullptr);
  // The figures' columns: "Now" left of "Optimized", the caption left of both.
  EXPECT_LT(node("Colour changes")->bounds->max.x, node("Now")->bounds->min.x + 1.0f);
  EXPECT_LT(node("Now")->bounds->max.x, node("Optimized")->bounds->min.x);

  app().library.units = production::Units::Inches;
  frames(2);
  // The proposal is still the same one; only the units differ, so the sheet has to write its
  // figures anew while it is open.
  EXPECT_NE(node(optimize_rows(p, production::Units::Inches)[2].now), nullptr) << labels();
}

TEST_F(OptimizeSheet, AnOrderAlreadyAtItsBestOffersOnlyClose) {
  three_squares(ThreadIndex{0});
  open();
  ASSERT_FALSE(document_forms(app()).optimize.proposal->changed());
  const gui::AccessNode* use = node("Use the new order");
  ASSERT_NE(use, nullptr);
  EXPECT_TRUE(use->disabled);
  EXPECT_NE(node("The order is already as good as it gets."), nullptr) << labels();
  EXPECT_EQ(node("Keep mine"), nullptr);

  // Return does nothing for a disabled primary.
  driver.key(gui::Key::Enter, true);
  frame();
  driver.key(gui::Key::Enter, false);
  frames(2);
  EXPECT_EQ(app().sheet, SheetKind::Optimize);
  EXPECT_TRUE(app().toasts.empty());
}

TEST_F(OptimizeSheet, KeepMineAndCloseLeaveTheDesignAlone) {
  for (const ThreadIndex middle : {ThreadIndex{1}, ThreadIndex{0}}) {
    app().front.design.objects.clear();
    three_squares(middle);
    open();
    const std::vector<ObjectId> before = order();
    // Asking for the last match matters for "Close", which the header has as well; the first match
    // would press a different button.
    click(middle == ThreadIndex{1} ? "Keep mine" : "Close", true);
    EXPECT_EQ(app().sheet, SheetKind::None);
    EXPECT_FALSE(document_forms(app()).optimize.proposal);
    EXPECT_EQ(order(), before);
    EXPECT_FALSE(marked());
    EXPECT_EQ(app().front.history.undo_depth(), undo);
    EXPECT_TRUE(app().toasts.empty());
  }
}

TEST_F(OptimizeSheet, UseTheNewOrderByClickOrReturn) {
  for (const bool by_return : {false, true}) {
    SCOPED_TRACE(by_return ? "Return" : "click");
    app().front.design.objects.clear();
    // Both passes share one window, and the message is read from toasts[0], so the first pass's
    // toast must not linger.
    app().toasts.clear();
    three_squares(ThreadIndex{1});
    open();
    // A copy, because using the order empties the slot while the expected message still needs the
    // proposal.
    const OrderProposal p = *document_forms(app()).optimize.proposal;
    if (by_return) {
      driver.key(gui::Key::Enter, true);
      frame();
      driver.key(gui::Key::Enter, false);
      frames(2);
    } else {
      click("Use the new order");
    }
    EXPECT_EQ(app().sheet, SheetKind::None);
    EXPECT_FALSE(document_forms(app()).optimize.proposal);
    // Only the last place is checked; which of the two black squares sews first is left open.
    EXPECT_EQ(order()[2], ids[1]) << "the red square sews last";
    ASSERT_FALSE(app().toasts.empty());
    EXPECT_EQ(app().toasts[0].text, optimised_message(p));
  }
}

TEST_F(OptimizeSheet, ADesignChangedWhileTheSheetIsOpenIsNotReordered) {
  three_squares(ThreadIndex{1});
  open();
  // An agent deletes an object while the person looks at the sheet.
  app().front.design.objects.erase(app().front.design.objects.begin());
  // Read after the deletion: two squares remain, while the open proposal was made for three.
  const std::vector<ObjectId> before = order();
  // Takes the baseline again after the direct change, so the undo depth below tells only of the
  // click.
  settle();
  click("Use the new order");
  EXPECT_EQ(order(), before);
  EXPECT_EQ(app().front.history.undo_depth(), undo);
  EXPECT_EQ(app().sheet, SheetKind::None);
  ASSERT_EQ(app().toasts.size(), 1u);
  EXPECT_EQ(app().toasts[0].text, stale_order_message);
  EXPECT_TRUE(app().toasts[0].error);
}

TEST_F(OptimizeSheet, TheHeadersCloseKeepsTheProposalAndAnEmptySlotClosesTheSheet) {
  three_squares(ThreadIndex{1});
  open();
  // The header's close button: the "Close" level with the sheet's title (the window's own
  // title bar has one too).
  const gui::AccessNode* title = node("Optimize sewing order");
  ASSERT_NE(title, nullptr);
  const gui::AccessNode* close = nullptr;
  for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
    // Accepts a "Close" that starts no further left than the title's right edge, less one unit,
    // and whose centre is within 16 of the title's in height: for a title centred at y 100, from
    // just over 84 to just under 116.
    if (n.bounds && n.label == "Close" && n.bounds->min.x >= title->bounds->max.x - 1.0f &&
        std::abs(gui::centre_of(*n.bounds).y - gui::centre_of(*title->bounds).y) < 16.0f) {
      close = &n;
    }
  }
  ASSERT_NE(close, nullptr) << labels();
  // The steps of click are repeated here because it can pick only the first or last control of a
  // name, not one by its place.
  driver.move_to(gui::centre_of(*close->bounds));
  frame();
  driver.press();
  frame();
  driver.release();
  frames(2);
  EXPECT_EQ(app().sheet, SheetKind::None);
  // Unlike "Keep mine", which empties the slot, this way out leaves it filled.
  EXPECT_TRUE(document_forms(app()).optimize.proposal) << "left for the next look";
  EXPECT_FALSE(marked());

  // With the slot empty the sheet has nothing to show, and must close by itself within the two
  // frames.
  document_forms(app()).optimize.proposal.reset();
  app().open_sheet(SheetKind::Optimize);
  frames(2);
  EXPECT_EQ(app().sheet, SheetKind::None);
}

}  // namespace
}  // namespace tavelo::app
