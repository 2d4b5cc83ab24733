// The thread card through the frame driver: the thread row and its status, a mixed
// selection put on one thread by a swatch, the needle chip by machine, and the button
// that opens the threads sheet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/canvas/paint.hpp"
#include "one_card.hpp"
#include "production/production.hpp"

namespace props_panel_test {
namespace {

using design::params::Style;

// Draws the thread card alone over a design of two tatami squares, ids[0] on the first thread and
// ids[1] on the second. Each test sets the selection, draws a few frames so that the card follows
// it, and then finds nodes by their labels. Clicks are checked through the design, its marks and
// the recorded commands.
class ThreadCard : public ::testing::Test, public OneCard {
 protected:
  ThreadCard() {
    auto& d = app().front.design;
    d.threads = {design::Thread::make("Red", {200, 0, 0}), design::Thread::make("Blue", {0, 0, 200})};
    // Only the second thread gets a number and a brand here, so the two objects lead to two
    // different status lines.
    d.threads[1].code = "0042";
    d.threads[1].brand = "Madeira";
    for (int i = 0; i < 2; ++i) {
      const double x = 30.0 * i;
      ids.push_back(d.add(state_square(x), Style::Tatami, ThreadIndex{static_cast<std::size_t>(i)}));
    }
    card = [](gui::Region& ui, App& a) { properties::thread_card(ui, a); };
  }
  static design::Shape state_square(double x) {
    design::Area a;
    a.rings.push_back({design::Node::corner({x, 0}), design::Node::corner({x + 20, 0}),
                       design::Node::corner({x + 20, 20}), design::Node::corner({x, 20})});
    return a;
  }
  // Asks the canvas for the label, so the tests hold whatever wording it gives a thread.
  std::string label_of(std::size_t i) { return canvas::thread_label(app().front.design.threads[i]); }
  static constexpr std::string_view mixed_line =
      "The selected objects use different threads. Pick one to give them all the same.";

  std::vector<ObjectId> ids;
};

TEST_F(ThreadCard, OneObjectShowsItsThreadAndStatus) {
  app().front.selection = {ids[0]};
  frames(3);
  EXPECT_FALSE(all(label_of(0)).empty());
  EXPECT_EQ(all("No thread number yet: pick it from a chart").size(), 1u);
  EXPECT_TRUE(all(mixed_line).empty());

  app().front.selection = {ids[1]};
  frames(2);
  EXPECT_EQ(all("Not on your thread charts").size(), 1u);
}

TEST_F(ThreadCard, AMixedSelectionIsPutOnOneThreadBySwatch) {
  app().front.selection = {ids[0], ids[1]};
  frames(3);
  EXPECT_EQ(all(mixed_line).size(), 1u);
  EXPECT_TRUE(all("Not on your thread charts").empty());
  EXPECT_TRUE(all("No thread number yet: pick it from a chart").empty());
  // Marks left by the setup must go first, or marked() below would not speak for the click alone.
  clear_marks();
  // The second thread's swatch.
  const auto swatches = all(label_of(1));
  ASSERT_FALSE(swatches.empty());
  click_at(gui::centre_of(*swatches.back()->bounds));
  EXPECT_EQ(app().front.design.get(ids[0])->color, ThreadIndex{1});
  EXPECT_EQ(app().front.design.get(ids[1])->color, ThreadIndex{1});
  EXPECT_TRUE(marked());
  EXPECT_TRUE(all(mixed_line).empty());
  // Both objects now share the second thread, so the mixed line gives way to that thread's own
  // status.
  EXPECT_EQ(all("Not on your thread charts").size(), 1u);
}

TEST_F(ThreadCard, TheNeedleChipWantsSeveralNeedlesAndAPlan) {
  app().front.selection = {ids[1]};
  app().machine().needles = 15;
  frames(2);
  // Reads the last tree at each call, so frames must be drawn between a change and the next count.
  const auto chips = [&] {
    std::size_t n = 0;
    for (const gui::AccessNode& node : driver.ctx().last_access_tree().nodes) {
      if (node.bounds && node.label.starts_with("Needle ")) ++n;
    }
    return n;
  };
  EXPECT_EQ(chips(), 0u) << "no plan yet";
  app().front.replan = true;
  app().rebuild();
  frames(2);
  EXPECT_EQ(chips(), 1u);
  // The plan is still there; the needle count alone takes the chip away.
  app().machine().needles = 1;
  frames(2);
  EXPECT_EQ(chips(), 0u);
}

TEST_F(ThreadCard, ThePlusButtonAsksForTheThreadsSheet) {
  app().front.selection = {ids[0]};
  frames(3);
  clear_marks();
  click("Add threads from a chart, or edit them");
  EXPECT_EQ(commands, std::vector<std::string>{"design.threads"});
  // Asking for the sheet is no edit of the design.
  EXPECT_FALSE(marked());
}

}  // namespace
}  // namespace props_panel_test
