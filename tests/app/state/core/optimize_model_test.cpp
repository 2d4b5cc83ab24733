// The proposed sewing order: what the optimiser proposes for a design, the sheet's
// figures in both display units, and putting the order into the design, which a design
// changed since the proposal refuses.
#include "app/state/core/optimize_model.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/state/documents/edit_ops.hpp"
#include "design/design.hpp"
#include "app/state/state_support.hpp"
#include "app/state/documents/document_forms.hpp"

namespace tavelo::app {
namespace {

using design::params::Style;
using state_test::square;

// Black, red, black: sewing the blacks together saves a colour change.
struct ThreeSquares : state_test::StateTest {
  // The squares go in as black, red, black, so ids[0], ids[1] and ids[2] match positions 0, 1 and
  // 2 of the design. The marks are cleared last, so that marked() answers for what a test does and
  // not for building the fixture.
  ThreeSquares() {
    ids = {app.front.design.add(square(0, 0, 10), Style::Tatami, ThreadIndex{0}),
           app.front.design.add(square(50, 0, 10), Style::Tatami, ThreadIndex{1}),
           app.front.design.add(square(0, 30, 10), Style::Tatami, ThreadIndex{0})};
    clear_marks();
  }
  // Reads the ids as the design holds them now, while ids keeps the order of adding; comparing the
  // two shows whether anything moved.
  std::vector<ObjectId> order() const {
    std::vector<ObjectId> out;
    for (const auto& o : app.front.design.objects) out.push_back(o.id);
    return out;
  }
  // True only when the history, the edited flag and the replan flag are set together, as using an
  // order must set them.
  bool marked() const { return app.front.history.changed && app.front.edited && app.front.replan; }
  std::vector<ObjectId> ids;
};

// ThreeSquares stays apart from ::testing::Test, which is abstract, so that the stale cases below
// can also build one as a plain local for each row.
struct OptimizeState : ::testing::Test, ThreeSquares {};

TEST(OrderProposal, ChangedWhenSomePositionHoldsAnotherObject) {
  struct Case {
    std::vector<std::size_t> order;
    bool changed;
  };
  // order[i] is the old position of the object that sews at place i. An empty order and 0, 1, 2
  // leave each object where it is; in 0, 2, 1 the places 1 and 2 trade objects.
  const std::vector<Case> cases = {{{}, false}, {{0, 1, 2}, false}, {{1, 0, 2}, true}, {{0, 2, 1}, true}};
  for (const Case& c : cases) {
    OrderProposal p;
    p.order = c.order;
    EXPECT_EQ(p.changed(), c.changed) << c.order.size();
  }
}

TEST(OrderProposal, TheSheetsFiguresInBothUnits) {
  OrderProposal p;
  // By the rows below, the first figure is the stitches, the second the colour changes, the fourth
  // the trims and the last the jump length in millimetres. The third shows in no row.
  p.before = {1234, 1234, 2, 1000, 12.34};
  p.after = {999, 3, 2, 0, 1.0};
  struct Case {
    production::Units units;
    std::array<OptimizeRow, 4> rows;
  };
  // Jumps get one decimal in millimetres and two in inches: 12.34 mm is 12.3 mm, and 12.34 / 25.4
  // = 0.486 gives 0.49 in. Stitches are grouped as 1,234, while colour changes stay 1234.
  const std::vector<Case> cases = {
      {production::Units::Millimetres,
       {{{"Colour changes", "1234", "3"}, {"Trims", "1000", "0"}, {"Jumps", "12.3 mm", "1.0 mm"},
         {"Stitches", "1,234", "999"}}}},
      {production::Units::Inches,
       {{{"Colour changes", "1234", "3"}, {"Trims", "1000", "0"}, {"Jumps", "0.49 in", "0.04 in"},
         {"Stitches", "1,234", "999"}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(optimize_rows(p, c.units), c.rows);
  EXPECT_EQ(optimised_message(p), "Sequence optimised: 1234 → 3 colour changes, 1000 → 0 trims");
}

TEST_F(OptimizeState, TheProposalKeepsTheObjectsItWasMadeForAndChangesNothing) {
  sort_by_color(app);
  ASSERT_TRUE(document_forms(app).optimize.proposal);
  const OrderProposal& p = *document_forms(app).optimize.proposal;
  EXPECT_EQ(p.made_for, ids);
  EXPECT_TRUE(p.changed());
  EXPECT_EQ(p.before.colour_changes, 2u);
  EXPECT_EQ(p.after.colour_changes, 1u);
  // Only the last place is pinned down. The blacks may come in either order before it, since both
  // ways cost one colour change instead of two.
  EXPECT_EQ(p.order[2], 1u) << "the red square sews last";
  EXPECT_EQ(order(), ids);
  EXPECT_FALSE(marked());
  EXPECT_EQ(app.sheet, SheetKind::Optimize);
}

TEST_F(OptimizeState, UsingTheOrderReordersMarksAndTellsTheProposalsFigures) {
  sort_by_color(app);
  // A copy, because apply_proposal drops the waiting proposal and a reference would dangle in the
  // checks that follow.
  const OrderProposal p = *document_forms(app).optimize.proposal;
  apply_proposal(app);
  // The order holds positions, not ids, so it is read through ids: 0, 2, 1 would leave the design
  // as ids[0], ids[2], ids[1].
  EXPECT_EQ(order(), (std::vector<ObjectId>{ids[p.order[0]], ids[p.order[1]], ids[p.order[2]]}));
  EXPECT_EQ(order()[2], ids[1]);
  EXPECT_TRUE(marked());
  ASSERT_EQ(app.toasts.size(), 1u);
  EXPECT_EQ(app.toasts[0].text, optimised_message(p));
  EXPECT_TRUE(app.toasts[0].text.starts_with("Sequence optimised: 2 → 1 colour changes, ")) << app.toasts[0].text;
  EXPECT_FALSE(app.toasts[0].error);
  EXPECT_FALSE(document_forms(app).optimize.proposal);
  EXPECT_EQ(app.sheet, SheetKind::None);

  // Nothing waiting: the sheet closes and nothing is said.
  app.open_sheet(SheetKind::Optimize);
  apply_proposal(app);
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_EQ(app.toasts.size(), 1u);
}

TEST_F(OptimizeState, AStaleProposalIsRefusedAndChangesNothing) {
  struct Case {
    const char* what;
    std::function<void(ThreeSquares&, OrderProposal&)> change;
  };
  // The first rows change the design behind the proposal, the last ones spoil the proposal itself.
  // With three objects the valid positions are 0 to 2, so 0, 1, 3 runs past the end, and 0, 0, 1
  // would lose the object at 2.
  const std::vector<Case> cases = {
      {"an object added since",
       [](ThreeSquares& t, OrderProposal&) { t.app.front.design.add(square(80, 80, 5), Style::Tatami, ThreadIndex{2}); }},
      {"an object deleted since", [](ThreeSquares& t, OrderProposal&) { t.app.front.design.objects.pop_back(); }},
      {"objects moved since",
       [](ThreeSquares& t, OrderProposal&) {
         // The same objects are still there, but made_for also fixes their order, and positions in
         // the proposal would now point at other objects.
         std::swap(t.app.front.design.objects[0], t.app.front.design.objects[2]);
       }},
      {"an object replaced by another as many",
       [](ThreeSquares& t, OrderProposal&) {
         // The count is three again, so comparing sizes would not notice; the new object's id has
         // to differ from the one in made_for.
         t.app.front.design.objects.pop_back();
         t.app.front.design.add(square(80, 80, 5), Style::Tatami, ThreadIndex{0});
       }},
      {"an order too short", [](ThreeSquares&, OrderProposal& p) { p.order.pop_back(); }},
      {"an order naming an object twice", [](ThreeSquares&, OrderProposal& p) { p.order = {0, 0, 1}; }},
      {"an order past the objects", [](ThreeSquares&, OrderProposal& p) { p.order = {0, 1, 3}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ThreeSquares t;
    sort_by_color(t.app);
    ASSERT_TRUE(document_forms(t.app).optimize.proposal);
    c.change(t, *document_forms(t.app).optimize.proposal);
    // Taken after the change, since a refusal must leave the design as it now stands, not as it
    // was when the proposal was made. The marks and undo depth are reset or read here for the same
    // reason.
    const std::vector<ObjectId> before = t.order();
    t.clear_marks();
    const std::size_t undo = t.app.front.history.undo_depth();

    apply_proposal(t.app);
    EXPECT_EQ(t.order(), before);
    EXPECT_FALSE(t.marked());
    EXPECT_EQ(t.app.front.history.undo_depth(), undo);
    ASSERT_EQ(t.app.toasts.size(), 1u);
    EXPECT_EQ(t.app.toasts[0].text, stale_order_message);
    EXPECT_TRUE(t.app.toasts[0].error);
    EXPECT_FALSE(document_forms(t.app).optimize.proposal);
    EXPECT_EQ(t.app.sheet, SheetKind::None);
  }
}

}  // namespace
}  // namespace tavelo::app
