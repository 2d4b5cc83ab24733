// Sewing appliques' stages together and apart again: the refusals in their order, the
// groups replaced, the objects gathered, the messages and the undo step.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/state/shapes/shape_edits.hpp"
#include "app/state/state_support.hpp"

namespace {

using tavelo::ObjectId;
using tavelo::design::Design;
using tavelo::design::Node;
using tavelo::design::Path;
using tavelo::design::StageGroup;
using tavelo::design::params::Style;

// Serves two refusals: fewer than two units, and two or more units with no applique among them.
constexpr const char* too_few = "Select two or more patches or appliqués to sew their stages together";
constexpr const char* overlap =
    "They overlap: one's placement line would land on another's stitching. Space them apart first.";
constexpr const char* arrayed = "An array already sews its copies stage by stage: choose that in its options";

// A running-stitch square outline of `side` mm with its corner at (x, y): its stitches
// lie on its corners, so its box is exactly the square drawn.
tavelo::design::Shape outline(double x, double y, double side) {
  return Path{{Node::corner({x, y}), Node::corner({x + side, y}), Node::corner({x + side, y + side}),
               Node::corner({x, y + side})},
              true};
}

class StageGroups : public state_test::StateTest, public ::testing::Test {
 public:
  Design& design() { return app.front.design; }
  ObjectId applique(double x, double y) { return add(state_test::square(x, y, 10), Style::Applique); }
  ObjectId run(double x, double y) { return add(outline(x, y, 10), Style::Run); }
  // Puts a group straight into the design without stage_selection_together, so a test can start
  // from groups already there. The id comes from next_id, which is moved on so that a later group
  // can't get the same one. What is returned is a copy, which stays good when stage_groups
  // changes.
  StageGroup group_of(std::vector<ObjectId> members) {
    const ObjectId id = design().next_id;
    design().next_id = ObjectId{id.value + 1};
    design().stage_groups.push_back(StageGroup{id, std::move(members)});
    return design().stage_groups.back();
  }
  std::vector<ObjectId> order() const {
    std::vector<ObjectId> ids;
    for (const auto& o : app.front.design.objects) ids.push_back(o.id);
    return ids;
  }
};

// One row of the table: build runs in the loop on that row's new design, since the ids it returns
// exist only once the objects are added.
struct StageCase {
  const char* name;
  // Builds the objects and returns the selection.
  std::function<std::vector<ObjectId>(StageGroups&)> build;
  std::optional<std::string> refusal;  // none: accepted
  std::size_t units = 0;               // counted in the toast when accepted
};

TEST_F(StageGroups, SelectionsAreAcceptedOrRefusedInTheirOrder) {
  const std::vector<StageCase> cases = {
      {"two appliques and an outline, all apart",
       [](StageGroups& t) {
         return std::vector{t.applique(0, 0), t.applique(30, 0), t.run(60, 0)};
       },
       std::nullopt, 3},
      {"two appliques of one group are one unit",
       [](StageGroups& t) {
         const ObjectId a = t.applique(0, 0), b = t.applique(30, 0);
         t.design().get(a)->group = 7;
         t.design().get(b)->group = 7;
         return std::vector{a, b};
       },
       too_few},
      {"one applique alone", [](StageGroups& t) { return std::vector{t.applique(0, 0)}; }, too_few},
      {"two units but no applique",
       [](StageGroups& t) {
         return std::vector{t.run(0, 0), t.run(30, 0)};
       },
       too_few},
      {"no applique is refused before an overlap",
       [](StageGroups& t) {
         // The boxes share 5 mm on both axes, so the overlap text would fit as well; expecting
         // too_few pins which check comes first.
         return std::vector{t.run(0, 0), t.run(5, 5)};
       },
       too_few},
      {"boxes overlapping by exactly 0.1 mm",
       [](StageGroups& t) {
         // The first box ends at 10 mm and the second starts at 9.9, an overlap of 0.1 mm that is
         // still let through; the next row's 9.8 gives 0.2 and is refused. The applique at 40
         // touches neither and is there to meet the need for one.
         return std::vector{t.run(0, 0), t.run(9.9, 0), t.applique(40, 0)};
       },
       std::nullopt, 3},
      {"boxes overlapping by 0.2 mm",
       [](StageGroups& t) {
         return std::vector{t.run(0, 0), t.run(9.8, 0), t.applique(40, 0)};
       },
       overlap},
      {"boxes overlapping by 0.2 mm across but apart downwards",
       [](StageGroups& t) {
         // Across, 9.8 to 10 is shared, but one box runs from 0 to 10 downwards and the other from
         // 40 to 50: boxes must meet on both axes to be refused.
         return std::vector{t.run(0, 0), t.run(9.8, 40), t.applique(40, 0)};
       },
       std::nullopt, 3},
      {"boxes overlapping on both axes",
       [](StageGroups& t) {
         return std::vector{t.applique(0, 0), t.applique(5, 5)};
       },
       overlap},
      {"an array member",
       [](StageGroups& t) {
         const ObjectId a = t.applique(0, 0);
         t.design().arrays.push_back({ObjectId{900}, {a}, {}, {{0, 0}, {200, 0}}, {}});
         return std::vector{a, t.applique(60, 0)};
       },
       arrayed},
      {"an overlap is told before an array member",
       [](StageGroups& t) {
         const ObjectId a = t.applique(0, 0);
         t.design().arrays.push_back({ObjectId{900}, {a}, {}, {{0, 0}, {200, 0}}, {}});
         // The copy spans 20 to 30 mm across and 0 to 10 down, this applique 25 to 35 and 5 to 15.
         // It clears the original at 0 to 10, so the overlap is found only if the array's copies
         // are measured too.
         return std::vector{a, t.applique(25, 5)};  // over the copy at 20 mm
       },
       overlap},
  };
  for (const StageCase& c : cases) {
    SCOPED_TRACE(c.name);
    app.front.design = Design::make_default();
    app.toasts.clear();
    app.front.selection = c.build(*this);
    const std::vector<ObjectId> before = order();
    // Read after the build, so it is the id a new group would take; a refusal must leave it
    // unused.
    const ObjectId next = design().next_id;
    clear_marks();

    stage_selection_together(app);

    if (c.refusal) {
      EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{*c.refusal, true}}));
      EXPECT_TRUE(design().stage_groups.empty());
      EXPECT_EQ(order(), before);
      EXPECT_EQ(design().next_id, next);
      EXPECT_EQ(marks(), false);
    } else {
      const std::string said = std::to_string(c.units) +
                               " sew their stages together: placements, one pause, then tack-downs";
      EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{said, false}}));
      EXPECT_EQ(design().stage_groups, (std::vector<StageGroup>{{next, app.front.selection}}));
      EXPECT_EQ(design().next_id, ObjectId{next.value + 1});
      EXPECT_EQ(marks(), true);
    }
  }
}

TEST_F(StageGroups, StagingReplacesTheGroupsItTouchesAndGathersItsMembers) {
  const ObjectId a = applique(0, 0), b = applique(30, 0), x = run(0, 40), c = applique(60, 0);
  const ObjectId d = applique(90, 0), e = applique(120, 0);
  group_of({a, b});
  const StageGroup untouched = group_of({d, e});
  const ObjectId next = design().next_id;
  app.front.selection = {c, b, ObjectId{4000}};  // picked backwards, and one that has gone

  stage_selection_together(app);

  // The group holding b goes with its other member; the new one lists the design's order.
  EXPECT_EQ(design().stage_groups, (std::vector<StageGroup>{untouched, {next, {b, c}}}));
  EXPECT_EQ(design().next_id, ObjectId{next.value + 1});
  // c moves up to follow b, the first member, and x, which lay between them, now comes after both.
  // a stays where it was although its group is gone.
  EXPECT_EQ(order(), (std::vector<ObjectId>{a, b, c, x, d, e}));
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{
                          {"2 sew their stages together: placements, one pause, then tack-downs", false}}));
}

TEST_F(StageGroups, UnstagingSaysSoOnlyWhenAGroupWent) {
  const ObjectId a = applique(0, 0), b = applique(30, 0), c = applique(60, 0), d = applique(90, 0);
  const ObjectId e = applique(120, 0), f = applique(150, 0);
  const StageGroup kept = group_of({e, f});

  app.front.selection = {a, b};  // in no stage group
  clear_marks();
  unstage_selection(app);
  EXPECT_TRUE(toasts().empty());
  EXPECT_EQ(marks(), false);
  EXPECT_EQ(design().stage_groups, (std::vector<StageGroup>{kept}));

  group_of({a, b});
  group_of({c, d});
  // Selecting one member dissolves its whole group: a takes {a, b} and d takes {c, d}, with one
  // toast for both. The marks were left clear by the silent call above, so their being set comes
  // from this one.
  app.front.selection = {a, d};  // one member of each of two groups
  unstage_selection(app);
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{"Sewn one after another again", false}}));
  EXPECT_EQ(marks(), true);
  EXPECT_EQ(design().stage_groups, (std::vector<StageGroup>{kept}));
}

TEST_F(StageGroups, EachIsOneUndoStep) {
  const ObjectId a = applique(0, 0), x = run(0, 40), b = applique(30, 0);
  app.front.history.reset(design());
  app.front.selection = {a, b};

  stage_selection_together(app);
  ASSERT_EQ(design().stage_groups.size(), 1u);
  EXPECT_EQ(order(), (std::vector<ObjectId>{a, b, x}));
  // Left pending for the frame loop to commit when idle.
  EXPECT_TRUE(app.front.history.changed);
  EXPECT_EQ(app.front.history.undo_depth(), 0u);
  // Takes the frame loop's part, closing the staging as a step of its own before the unstaging
  // begins.
  app.front.history.commit(design());

  unstage_selection(app);
  EXPECT_TRUE(design().stage_groups.empty());
  EXPECT_TRUE(app.front.history.changed);

  // The unstaging was never committed here, yet this undo takes back that edit alone and the group
  // returns.
  app.undo();
  EXPECT_EQ(design().stage_groups.size(), 1u);
  app.undo();
  EXPECT_TRUE(design().stage_groups.empty());
  // The move of b past x is undone together with the group, so both belong to the one step.
  EXPECT_EQ(order(), (std::vector<ObjectId>{a, x, b}));
  EXPECT_EQ(app.front.history.undo_depth(), 0u);
}

}  // namespace
