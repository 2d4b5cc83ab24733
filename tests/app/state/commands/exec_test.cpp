/*
 * Runs menu actions through exec() on a state with a recording host and checks what each leaves
 * behind: tab order, zoom, roles, view flags, open sheet, selection, toasts and stored
 * preferences. The fixture joins a googletest fixture to StateTest, and many tests act on the
 * design in the front tab, so they set app.front.selection first and then send the action. Related
 * actions sit in tables of cases that one loop walks. Where a test asks whether an action marked
 * the design as changed, it calls clear_marks() beforehand, because marked() reads flags that stay
 * set from earlier steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/core/menu_action.hpp"
#include "ops/align.hpp"
#include "ops/units.hpp"
#include "project/project.hpp"
#include "app/state/documents/tabs.hpp"
#include "app/state/state_support.hpp"
#include "app/state/commands/exec.hpp"
#include "app/state/shapes/shape_forms.hpp"
#include "app/state/core/clipboard.hpp"
#include "app/state/documents/quitting.hpp"

namespace {

using namespace state_test;
using tavelo::ObjectId;
using tavelo::ThreadIndex;
using tavelo::design::Node;
using tavelo::design::RoleKind;
using Tag = MenuAction::Tag;
namespace design = tavelo::design;
namespace fs = std::filesystem;

using state_test::square;

// Despite the name this is an open path of three corners, an L: line(0, 0, 10) runs (0, 0), (10,
// 0), (10, 5). The third corner gives the split test an inner point to cut at.
design::Shape line(double x, double y, double length) {
  return design::Path{{Node::corner({x, y}), Node::corner({x + length, y}), Node::corner({x + length, y + 5.0})}, false};
}

// StateTest supplies app and host. It is also usable alone, which the tab test relies on to get a
// new state for each row.
struct ExecTest : ::testing::Test, StateTest {
  // Looks through app.front on each call, so after a tab switch or a new design it answers with
  // the design then in front. Don't hold its result across such a step.
  Design& design() { return app.front.design; }
  // Returns the id rather than a reference, so a test can look the object up again after an action
  // has rebuilt, moved or deleted it.
  ObjectId add(design::Shape shape, Style style = Style::Tatami) {
    return design().add(std::move(shape), style, ThreadIndex{0});
  }
  // The count is the total wanted, not the number to add: the state starts with one tab, so the
  // loop begins at 1 and open_tabs(3) makes two more. The last one made ends up in front.
  void open_tabs(std::size_t count) {
    for (std::size_t i = 1; i < count; ++i) new_design(app, host);
  }
  // All three must be set: the undo history's pending change, the unsaved-edit flag and the
  // request to plan the stitches again. An action that sets two of them counts as unmarked.
  bool marked() const { return app.front.history.changed && app.front.edited && app.front.replan; }
  // Looks through every toast held, so one from an earlier step in the same test also matches. The
  // text must be equal in full, and the error flag is not looked at.
  bool toasted(std::string_view text) const {
    for (const Toast& t : app.toasts)
      if (t.text == text) return true;
    return false;
  }
};

// ---- the action value ----

TEST(MenuActionTest, IsComparedByTagAndPayload) {
  // Checked while compiling, so a payload that grows the action past 16 bytes stops the build
  // instead of failing at run time.
  static_assert(sizeof(MenuAction) <= 16);
  EXPECT_EQ(MenuAction(Tag::Undo), MenuAction(Tag::Undo));
  EXPECT_NE(MenuAction(Tag::Undo), MenuAction(Tag::Redo));
  EXPECT_EQ(MenuAction::open_recent(3), MenuAction::open_recent(3));
  EXPECT_NE(MenuAction::open_recent(3), MenuAction::open_recent(4));
  // The same number under two tags: equality must look at the tag too, or opening recent file 3
  // would pass for showing tab 3.
  EXPECT_NE(MenuAction::open_recent(3), MenuAction::show_design(3));
  EXPECT_NE(MenuAction::align(tavelo::ops::AlignTo::Left), MenuAction::align(tavelo::ops::AlignTo::Right));
  EXPECT_EQ(MenuAction::equal_gaps(true).arg, 1);
  EXPECT_EQ(MenuAction::equal_gaps(false).arg, 0);
  // The byte payload and the number payload never mix.
  EXPECT_EQ(MenuAction::key_object(7).arg, 0);
  // The item travels in the byte payload, so the number stays 0 even for an item such as Angles.
  EXPECT_EQ(MenuAction::show(menu::Show::Angles).value, 0u);
}

// ---- tabs ----

TEST_F(ExecTest, NextAndPreviousWrapAtBothEnds) {
  struct Case {
    std::size_t tabs;
    std::size_t front;
    Tag tag;
    std::size_t expected;
  };
  // With three tabs, Next from index 2 comes round to 0 and Previous from 0 goes to 2. With a
  // single tab both directions land on index 0 again.
  const std::vector<Case> cases = {
      {3, 2, Tag::NextDesign, 0},     {3, 0, Tag::PreviousDesign, 2}, {3, 1, Tag::NextDesign, 2},
      {3, 1, Tag::PreviousDesign, 0}, {1, 0, Tag::NextDesign, 0},     {1, 0, Tag::PreviousDesign, 0},
  };
  for (const Case& c : cases) {
    // Each row needs its own state, since tabs opened for one row would still be there for the
    // next and spoil its count.
    StateTest fresh;
    for (std::size_t i = 1; i < c.tabs; ++i) new_design(fresh.app, fresh.host);
    // Opening tabs leaves the newest in front, so the row's starting tab has to be chosen after
    // the loop.
    switch_tab(fresh.app, c.front, fresh.host);
    exec(fresh.app, c.tag);
    EXPECT_EQ(fresh.app.front_index, c.expected) << c.tabs << " tabs, front " << c.front;
    EXPECT_EQ(fresh.app.tab_count(), c.tabs);
  }
}

TEST_F(ExecTest, TabMovesStopAtTheEnds) {
  open_tabs(3);
  switch_tab(app, 0, host);
  // The index says where the tab sits and the id says which design it is. Checking both shows that
  // the design itself travelled rather than the front switching to a neighbour.
  const std::uint64_t first = app.front.id;
  // Already leftmost: unlike stepping between tabs, moving one does not wrap round to the far end.
  exec(app, Tag::MoveTabLeft);
  EXPECT_EQ(app.front_index, 0u);
  exec(app, Tag::MoveTabRight);
  EXPECT_EQ(app.front_index, 1u);
  EXPECT_EQ(app.front.id, first);
  exec(app, Tag::MoveTabRight);
  // From index 1 the first of these two moves reaches 2, the last place, and the second has
  // nowhere to go.
  exec(app, Tag::MoveTabRight);
  EXPECT_EQ(app.front_index, 2u);
  EXPECT_EQ(app.front.id, first);
}

TEST_F(ExecTest, IndicesOutOfRangeDoNothing) {
  open_tabs(2);
  // Four entries make 0 to 3 the valid indices, so 4 below is the first one past the end and 5
  // lies further out.
  app.library.recent = {"/no/a.tavel", "/no/b.tavel", "/no/c.tavel", "/no/d.tavel"};
  const std::size_t toasts = app.toasts.size();
  exec(app, MenuAction::open_recent(5));
  exec(app, MenuAction::open_recent(4));
  // Two tabs have indices 0 and 1, so 2 is again exactly one past the end.
  exec(app, MenuAction::show_design(2));
  EXPECT_EQ(app.toasts.size(), toasts);
  EXPECT_EQ(app.front_index, 1u);
  // A valid index on the same state, which shows that the earlier calls were ignored for their
  // number and not because the action does nothing.
  exec(app, MenuAction::show_design(0));
  EXPECT_EQ(app.front_index, 0u);
}

TEST_F(ExecTest, OpenRecentOpensThatEntry) {
  Design saved = design_with("Rose", 2);
  const fs::path path = scratch / "rose.tavel";
  ASSERT_TRUE(tavelo::project::save(saved, path, "test"));
  // The wanted file sits second, behind a path that is not there, so opening the first entry by
  // mistake would not give this path or its two objects.
  app.library.recent = {"/gone/first.tavel", path.string()};
  exec(app, MenuAction::open_recent(1));
  ASSERT_EQ(app.front.path, path);
  EXPECT_EQ(app.front.design.objects.size(), 2u);
  // Opening moved it to the front of the list.
  EXPECT_EQ(app.library.recent.front(), path.string());
}

// ---- interface zoom ----

TEST_F(ExecTest, LargerAndSmallerStepByTenthsWithinTheirBounds) {
  struct Case {
    float from;
    Tag tag;
    float expected;
  };
  // The bounds are 0.8 and 1.6 and results land on whole tenths: 1.24 goes to 1.3, not 1.34, and
  // 0.85 stops at 0.8. A zoom that starts outside the bounds comes back to the nearer one even
  // when that is more than a step, as 2.5 to 1.6.
  const std::vector<Case> cases = {
      {1.55f, Tag::Larger, 1.6f}, {1.6f, Tag::Larger, 1.6f},  {0.85f, Tag::Smaller, 0.8f},
      {0.8f, Tag::Smaller, 0.8f}, {1.0f, Tag::Larger, 1.1f},  {1.0f, Tag::Smaller, 0.9f},
      {1.24f, Tag::Larger, 1.3f}, {2.5f, Tag::Smaller, 1.6f}, {0.5f, Tag::Larger, 0.8f},
  };
  for (const Case& c : cases) {
    // Written straight to the host, so a row can start from a zoom the menu itself would not
    // reach.
    host.zoom_factor = c.from;
    exec(app, c.tag);
    // Exactly the single-precision tenth the toolkit keeps.
    EXPECT_EQ(host.zoom_factor, c.expected) << c.from;
  }
  host.zoom_factor = 1.3f;
  exec(app, Tag::ActualSize);
  EXPECT_EQ(host.zoom_factor, 1.0f);
}

// ---- roles and references ----

TEST_F(ExecTest, RolesKeepTheirFlagsOnlyWhenTheObjectHadARole) {
  const ObjectId sewn = add(square(0, 0, 10));
  const ObjectId reference = add(square(20, 0, 10));
  // The role is optional, so it has to be set before the two flags inside it can be written.
  design().get(reference)->set_role(RoleKind::Reference);
  design().get(reference)->role->unlocked = true;
  design().get(reference)->role->hidden = true;

  app.front.selection = {sewn};
  exec(app, MenuAction::role(RoleChoice::Reference));
  const design::EmbObject& made = *design().get(sewn);
  ASSERT_TRUE(made.role);
  EXPECT_EQ(made.role->kind, RoleKind::Reference);
  EXPECT_FALSE(made.role->hidden);
  EXPECT_FALSE(made.role->unlocked);
  // Becoming a reference turns the object's own visible flag off, while the new role's hidden
  // flag, a separate value, starts false.
  EXPECT_FALSE(made.visible);

  app.front.selection = {reference};
  // Going from one role to another changes the kind and carries unlocked and hidden over. Both
  // were set to true above so that a reset would show.
  exec(app, MenuAction::role(RoleChoice::CutLine));
  const design::EmbObject& cut = *design().get(reference);
  EXPECT_EQ(cut.role->kind, RoleKind::CutLine);
  EXPECT_TRUE(cut.role->unlocked);
  EXPECT_TRUE(cut.role->hidden);

  // The selection still holds the same object. Sewn removes the whole role, flags included, and
  // makes the object visible.
  exec(app, MenuAction::role(RoleChoice::Sewn));
  EXPECT_FALSE(design().get(reference)->role);
  EXPECT_TRUE(design().get(reference)->visible);
}

TEST_F(ExecTest, SewnOnASewnObjectOnlyDropsItsCacheAndMarks) {
  const ObjectId id = add(square(0, 0, 10));
  // The list is empty but the pointer is not null, and the pointer is what the test asks about:
  // that is enough to count as a cache.
  design().get(id)->cached_blocks = std::make_shared<const std::vector<tavelo::Block>>();
  // A clone, because get() gives the live object, which the action is about to change.
  const design::EmbObject before = design().get(id)->clone();
  // Id 999 belongs to no object. A stale id in the selection must be passed over without keeping
  // the action from the real one.
  app.front.selection = {id, ObjectId{999}};
  clear_marks();
  exec(app, MenuAction::role(RoleChoice::Sewn));
  design::EmbObject after = design().get(id)->clone();
  EXPECT_FALSE(after.cached_blocks);
  // With the cache put back, comparing whole objects proves that the action changed no other
  // field.
  after.cached_blocks = before.cached_blocks;
  EXPECT_EQ(after, before);
  EXPECT_TRUE(marked());
}

// The action unlocks when everything selected is a held reference, and in any other case locks the
// references it finds. A mix therefore needs one press to be held, and a second press to be freed.
TEST_F(ExecTest, HoldReferencesHoldsAMixAndFreesAHeldSet) {
  const ObjectId held = add(square(0, 0, 10));
  const ObjectId free = add(square(20, 0, 10));
  const ObjectId plain = add(square(40, 0, 10));
  design().get(held)->set_role(RoleKind::Reference);
  design().get(free)->set_role(RoleKind::Reference);
  design().get(free)->role->unlocked = true;
  app.front.selection = {held, free, plain};

  // One reference is locked and one is not, so both end up locked.
  exec(app, Tag::HoldReferences);
  EXPECT_FALSE(design().get(held)->role->unlocked);
  EXPECT_FALSE(design().get(free)->role->unlocked);
  // A sewn object among them: not every one is a held reference, so they stay held.
  exec(app, Tag::HoldReferences);
  EXPECT_FALSE(design().get(held)->role->unlocked);
  EXPECT_FALSE(design().get(plain)->role);
  // Without the sewn object the set consists of held references alone, so the same action now
  // frees both.
  app.front.selection = {held, free};
  exec(app, Tag::HoldReferences);
  EXPECT_TRUE(design().get(held)->role->unlocked);
  EXPECT_TRUE(design().get(free)->role->unlocked);
}

// ---- view flags ----

TEST_F(ExecTest, EveryShowItemFlipsItsOwnFlag) {
  struct Case {
    menu::Show item;
    // A pointer to a member lets one loop read any of these flags as app.*flag, and comparing two
    // such pointers tells whether they name the same flag.
    bool App::*flag;
  };
  const std::vector<Case> cases = {
      {menu::Show::Stitches, &App::show_stitches},
      {menu::Show::ThreadShading, &App::show_thread_shading},
      {menu::Show::SewingStages, &App::show_stages},
      {menu::Show::Penetrations, &App::show_penetrations},
      {menu::Show::Jumps, &App::show_jumps},
      {menu::Show::Commands, &App::show_commands},
      {menu::Show::Density, &App::show_density},
      {menu::Show::Outlines, &App::show_outlines},
      {menu::Show::Grid, &App::show_grid},
      {menu::Show::Rulers, &App::show_rulers},
      {menu::Show::Snapping, &App::snap},
      {menu::Show::Curvature, &App::show_curvature},
      {menu::Show::WoodenHoop, &App::hide_hoop_wood},
      {menu::Show::FloatingBar, &App::show_floating_bar},
      {menu::Show::Angles, &App::show_stitch_angles},
  };
  for (const Case& c : cases) {
    // Expectations are relative to the value just before the action, so the table does not depend
    // on defaults, and flips left by earlier rows do no harm.
    const bool before = app.*c.flag;
    std::vector<bool> others;
    // A snapshot of every flag in the table, taken before the action, catches an item wired to a
    // second flag as well as its own.
    for (const Case& o : cases) others.push_back(app.*o.flag);
    exec(app, MenuAction::show(c.item));
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const bool now = app.*cases[i].flag;
      if (cases[i].flag == c.flag) {
        EXPECT_EQ(now, !before) << static_cast<int>(c.item);
      } else {
        EXPECT_EQ(now, others[i]) << static_cast<int>(c.item) << " moved item " << static_cast<int>(cases[i].item);
      }
    }
  }
}

TEST_F(ExecTest, ArtworkFlipsOnlyWithArtwork) {
  // Without a backdrop there is nothing to flip, and the action must not create one.
  exec(app, MenuAction::show(menu::Show::Artwork));
  EXPECT_FALSE(design().backdrop);
  design().backdrop = design::Backdrop{};
  exec(app, MenuAction::show(menu::Show::Artwork));
  EXPECT_FALSE(design().backdrop->visible);
  exec(app, MenuAction::show(menu::Show::Artwork));
  EXPECT_TRUE(design().backdrop->visible);
}

TEST_F(ExecTest, GuidesDistancesAndSnapTargetsAreSavedPreferences) {
  // These preferences start out true in the test's library, so one press of each must leave false.
  exec(app, MenuAction::show(menu::Show::Guides));
  exec(app, MenuAction::show(menu::Show::Distances));
  exec(app, MenuAction::snap_to(menu::SnapTo::Art));
  exec(app, MenuAction::snap_to(menu::SnapTo::Grid));
  EXPECT_FALSE(app.library.show_guides);
  EXPECT_FALSE(app.library.distances);
  EXPECT_FALSE(app.library.snap_art);
  EXPECT_FALSE(app.library.snap_grid);
  // Not among the targets pressed, so it has to keep its value.
  EXPECT_TRUE(app.library.snap_points);
  // Read again from the store, which tells a saved change from one that was made in memory alone.
  const auto stored = tavelo::production::Library::load(*app.product).library;
  EXPECT_FALSE(stored.show_guides);
  EXPECT_FALSE(stored.distances);
  EXPECT_FALSE(stored.snap_art);
  EXPECT_FALSE(stored.snap_grid);
  EXPECT_TRUE(stored.snap_hoop);
}

TEST_F(ExecTest, ClearRecentEmptiesTheStoredList) {
  app.library.recent = {"/a.tavel", "/b.tavel"};
  // Store the filled list first: otherwise the stored list would be empty from the start and the
  // last check would pass even if clearing were not saved.
  ASSERT_TRUE(app.store_library());
  exec(app, Tag::ClearRecent);
  EXPECT_TRUE(app.library.recent.empty());
  EXPECT_TRUE(tavelo::production::Library::load(*app.product).library.recent.empty());
}

// ---- sheets and plain switches ----

TEST_F(ExecTest, SheetActionsOpenTheirSheet) {
  const ObjectId id = add(square(0, 0, 10));
  // Some of these sheets need something selected. Simplify, for one, posts an error instead of
  // opening when the selection is empty.
  app.front.selection = {id};
  struct Case {
    Tag tag;
    SheetKind sheet;
  };
  const std::vector<Case> cases = {
      {Tag::Samples, SheetKind::Tutorials},
      {Tag::Tutorials, SheetKind::Tutorials},
      {Tag::ExportSheet, SheetKind::Export},
      {Tag::SpaceByGap, SheetKind::Spacing},
      {Tag::MoveBy, SheetKind::MoveBy},
      {Tag::RemoveOverlaps, SheetKind::Offset},
      {Tag::Offset, SheetKind::Offset},
      {Tag::Simplify, SheetKind::Simplify},
      {Tag::NewPatch, SheetKind::Patch},
      {Tag::ThreadsSheet, SheetKind::Threads},
      {Tag::PersonalizeSheet, SheetKind::Personalize},
      {Tag::LibrarySheet, SheetKind::Library},
      {Tag::AddGuide, SheetKind::Guide},
      {Tag::SetupGuide, SheetKind::Setup},
      {Tag::Limits, SheetKind::Limits},
      {Tag::OptimizeOrder, SheetKind::Optimize},
  };
  for (const Case& c : cases) {
    // Neighbouring rows can share a sheet, as Samples and Tutorials do. Without closing it, the
    // one left open would satisfy the next row even if its action did nothing.
    app.close_sheet();
    exec(app, c.tag);
    EXPECT_EQ(app.sheet, c.sheet) << static_cast<int>(c.tag);
  }
}

TEST_F(ExecTest, TheOffsetSheetOpensForTheJobAskedFor) {
  exec(app, Tag::RemoveOverlaps);
  // Both actions open the same sheet, and the mode is what tells the two jobs apart.
  EXPECT_EQ(shape_forms(app).offset.mode, ShapeForms::Offset::Mode::RemoveOverlaps);
  app.close_sheet();
  exec(app, Tag::Offset);
  EXPECT_EQ(shape_forms(app).offset.mode, ShapeForms::Offset::Mode::Offset);
  EXPECT_EQ(app.sheet, SheetKind::Offset);
}

TEST_F(ExecTest, SimplifyWithoutASelectionSaysSo) {
  exec(app, Tag::Simplify);
  EXPECT_EQ(app.sheet, SheetKind::None);
  ASSERT_EQ(app.toasts.size(), 1u);
  EXPECT_TRUE(app.toasts[0].error);
  EXPECT_EQ(app.toasts[0].text, "Select shapes or lines to simplify");
}

TEST_F(ExecTest, SwitchesAndMarks) {
  const ObjectId id = add(square(0, 0, 10));
  design().get(id)->seq.branch = true;
  design().get(id)->cached_blocks = std::make_shared<const std::vector<tavelo::Block>>();
  app.front.selection = {id};

  clear_marks();
  exec(app, Tag::StopBranching);
  EXPECT_FALSE(design().get(id)->seq.branch);
  EXPECT_TRUE(marked());

  clear_marks();
  exec(app, Tag::Regenerate);
  EXPECT_FALSE(design().get(id)->cached_blocks);
  EXPECT_TRUE(marked());

  clear_marks();
  exec(app, Tag::LockGuides);
  EXPECT_TRUE(design().guides_locked);
  EXPECT_TRUE(marked());

  // The target is kept as a plain number: the hoop is 3, and choosing a key object below sets 2
  // together with the object's id.
  exec(app, MenuAction::align_target(tavelo::ops::AlignTarget::Hoop));
  EXPECT_EQ(app.align_to, 3);
  exec(app, MenuAction::key_object(id.value));
  EXPECT_EQ(app.front.key_object, id);
  EXPECT_EQ(app.align_to, 2);

  exec(app, Tag::CheckDesign);
  EXPECT_TRUE(app.show_checks);
  exec(app, Tag::ResetPanels);
  EXPECT_TRUE(app.reset_panels);
  exec(app, Tag::TakeSettings);
  EXPECT_TRUE(app.taking_settings);
  EXPECT_TRUE(toasted("Click the object to take settings from. Esc cancels."));

  // Turned off first, so that the true seen later comes from the command.
  app.front.fit_view = false;
  const std::size_t views = app.front.camera.history.size();
  // The zoom at the moment of fitting goes into the camera's history. Setting 5.0 afterwards makes
  // sure that the 3.0 found later was taken back from there.
  app.front.camera.zoom = 3.0;
  exec(app, Tag::FitHoop);
  EXPECT_TRUE(app.front.fit_view);
  EXPECT_EQ(app.front.camera.history.size(), views + 1);
  app.front.camera.zoom = 5.0;
  exec(app, Tag::PreviousView);
  EXPECT_EQ(app.front.camera.zoom, 3.0);

  // The design has unsaved changes: the quit asks first, and closes once answered.
  exec(app, Tag::Quit);
  EXPECT_EQ(host.closes_sent, 0);
  EXPECT_EQ(app.sheet, SheetKind::ConfirmDiscard);
  answer_discard(app, DiscardAnswer::DontSave, host);
  EXPECT_EQ(host.closes_sent, 1);
}

TEST_F(ExecTest, EditOriginalPicksTheFirstMemberInThePointsTool) {
  const ObjectId a = add(square(0, 0, 10));
  const ObjectId b = add(square(20, 0, 10));
  design::ArrayRec array;
  array.id = design().next_id;
  array.members = {a, b};
  // One offset for each place in the array, the first of them zero.
  array.offsets = {{0, 0}, {300, 0}};
  design().arrays.push_back(array);
  // The selection lists b first and the array lists a first, so ending with a alone shows that the
  // array's order decides.
  app.front.selection = {b, a};
  // A half-drawn path and a picked point are left over on purpose, and changing what is edited has
  // to drop both.
  app.front.draft.points = {{1, 1}};
  app.front.primary_point = 2;

  exec(app, Tag::EditOriginal);
  EXPECT_EQ(app.front.selection, std::vector<ObjectId>{a});
  EXPECT_EQ(app.tool, Tool::Points);
  EXPECT_TRUE(app.front.draft.empty());
  EXPECT_FALSE(app.front.primary_point);
  ASSERT_TRUE(app.said);
  EXPECT_EQ(app.said->first, "Editing the original: every copy follows");

  // Without an array nothing happens.
  app.said.reset();
  app.tool = Tool::Select;
  // The selected object stays; with no array to belong to, it has no original to go to.
  design().arrays.clear();
  exec(app, Tag::EditOriginal);
  EXPECT_EQ(app.tool, Tool::Select);
  EXPECT_FALSE(app.said);
}

// ---- operations through the edit wrapper ----

TEST_F(ExecTest, CombiningWithHolesSelectsTheNewShape) {
  const ObjectId a = add(square(0, 0, 10));
  // Shifted by half its size, so the two squares overlap.
  const ObjectId b = add(square(5, 5, 10));
  app.front.selection = {a, b};
  exec(app, Tag::CombineWithHoles);
  ASSERT_EQ(app.front.selection.size(), 1u);
  EXPECT_NE(design().get(app.front.selection[0]), nullptr);
  EXPECT_TRUE(toasted("Combined: overlaps are now holes"));
}

TEST_F(ExecTest, JoinSplitAndReverseWorkOnLines) {
  // This line ends at (10, 5) and the next starts at (10, 10), so the join has to bridge a gap.
  const ObjectId a = add(line(0, 0, 10), Style::Run);
  const ObjectId b = add(line(10, 10, 10), Style::Run);
  app.front.selection = {a};
  exec(app, Tag::Join);  // one selected: nothing
  EXPECT_EQ(design().objects.size(), 2u);

  app.front.selection = {a, b};
  exec(app, Tag::Join);
  ASSERT_EQ(app.front.selection.size(), 1u);
  EXPECT_TRUE(toasted("Joined"));
  const ObjectId joined = app.front.selection[0];

  exec(app, Tag::Split);  // no picked point: nothing
  EXPECT_EQ(app.front.selection, std::vector<ObjectId>{joined});
  // Each line brought three nodes, so this index has path on both sides of it and the cut leaves
  // two pieces.
  app.front.primary_point = 2;
  exec(app, Tag::Split);
  EXPECT_EQ(app.front.selection.size(), 2u);
  EXPECT_TRUE(toasted("Split"));

  // A copy of the point, so reversing can't change it. The node that came first must be last
  // afterwards.
  const auto before = std::get<design::Path>(design().get(app.front.selection[0])->shape).nodes.front().p;
  exec(app, Tag::Reverse);
  EXPECT_TRUE(toasted("Reversed"));
  const auto after = std::get<design::Path>(design().get(app.front.selection[0])->shape).nodes.back().p;
  EXPECT_EQ(before, after);
}

TEST_F(ExecTest, AFailingOperationLeavesTheSelectionAndPostsItsSentence) {
  const ObjectId id = add(line(0, 0, 10), Style::Run);
  app.front.selection = {id};
  clear_marks();
  exec(app, Tag::BreakApart);
  EXPECT_EQ(app.front.selection, std::vector<ObjectId>{id});
  // Stops the test here if nothing was posted, since back() on an empty list is undefined.
  ASSERT_FALSE(app.toasts.empty());
  EXPECT_TRUE(app.toasts.back().error);
  EXPECT_FALSE(app.front.edited);

  // Nothing selected differs from an operation that fails: it stays silent, with no toast at all.
  app.front.selection.clear();
  const std::size_t toasts = app.toasts.size();
  exec(app, Tag::BreakApart);
  exec(app, Tag::Reverse);
  EXPECT_EQ(app.toasts.size(), toasts);
}

// ---- what is still to come ----

TEST_F(ExecTest, PathActionsReachTheirMethodsOverASquare) {
  const ObjectId id = add(square(0, 0, 10));
  app.front.selection = {id};
  struct Case {
    MenuAction action;
    std::string text;
    bool error;
  };
  // The square is already closed, so two of the actions refuse with an error. Evening it out moves
  // nothing, yet that still counts as done and reports 0.0 mm.
  const std::vector<Case> cases = {
      {Tag::ClosePath, "Only lines can be closed.", true},
      {Tag::Harmonize, "Curvature evened out: the curve moved up to 0.0 mm", false},
      {Tag::ContinueDrawing, "Continue drawing picks up an open line or a centre-line satin from its end", true},
  };
  for (const Case& c : cases) {
    // Emptied for each row, so that the single toast below belongs to this action.
    app.toasts.clear();
    exec(app, c.action);
    ASSERT_EQ(app.toasts.size(), 1u) << c.text;
    EXPECT_EQ(app.toasts[0].text, c.text);
    EXPECT_EQ(app.toasts[0].error, c.error) << c.text;
  }
  // The stored appearance chosen again is no change at all.
  app.toasts.clear();
  exec(app, MenuAction::appearance(tavelo::production::Appearance::System));
  EXPECT_TRUE(app.toasts.empty());
}

// The actions whose methods exist reach them: what each leaves behind, over two
// squares side by side and a third further right.
TEST_F(ExecTest, EditArrangeAndFileActionsReachTheirMethods) {
  // The tops differ by 3 and the sideways gaps are 10 and 20, so both the aligning and the spacing
  // below have something to move.
  const ObjectId a = add(square(0, 0, 10));
  const ObjectId b = add(square(20, 3, 10));
  const ObjectId c = add(square(50, 6, 10));
  app.front.selection = {a, b};

  exec(app, Tag::Copy);
  ASSERT_TRUE(held_clip(app));
  EXPECT_EQ(held_clip(app)->objects.size(), 2u);
  EXPECT_FALSE(host.copied.empty()) << "the description goes to the system clipboard";
  exec(app, Tag::Paste);
  // Three squares and two pasted make five. Duplicating then gives seven and cutting returns to
  // five, which works out because each step leaves two objects selected.
  EXPECT_EQ(design().objects.size(), 5u);
  exec(app, Tag::Duplicate);
  EXPECT_EQ(design().objects.size(), 7u);
  exec(app, Tag::Cut);
  EXPECT_EQ(design().objects.size(), 5u);

  // Looks the object up on each call, so the box is the one after the latest action. The id must
  // still exist, because the result of get() is used without a test.
  const auto box = [&](ObjectId id) { return design::outline_bbox(*app.front.design.get(id)); };
  app.front.selection = {a, b};
  exec(app, MenuAction::align(tavelo::ops::AlignTo::Top));
  EXPECT_EQ(box(b).min.y, box(a).min.y);

  app.front.selection = {a, b, c};
  exec(app, MenuAction::equal_gaps(true));
  const double left_gap = box(b).min.x - box(a).max.x;
  const double right_gap = box(c).min.x - box(b).max.x;
  EXPECT_NEAR(left_gap, right_gap, 0.051);

  exec(app, Tag::SelectAll);
  EXPECT_EQ(app.front.selection.size(), design().objects.size());
  app.front.selection = {a, b};
  exec(app, Tag::Group);
  // Must hold before the two groups are compared, since two objects without any group would
  // compare equal as well.
  ASSERT_TRUE(app.front.design.get(a)->group);
  EXPECT_EQ(app.front.design.get(a)->group, app.front.design.get(b)->group);
  exec(app, Tag::Ungroup);
  EXPECT_FALSE(app.front.design.get(a)->group);
  app.front.selection = {c};
  exec(app, Tag::Delete);
  EXPECT_EQ(app.front.design.get(c), nullptr);

  // One guide is added so that clearing has something to remove.
  design().guides.push_back({true, 12.0});
  exec(app, Tag::ClearGuides);
  EXPECT_TRUE(design().guides.empty());

  // The file actions ask where to write first.
  const std::size_t panels = host.panels_opened.size();
  exec(app, Tag::PrintWorksheet);
  exec(app, Tag::ExportPreview);
  exec(app, Tag::SupportFile);
  // One panel for each of the three actions, counted from before the first.
  EXPECT_EQ(host.panels_opened.size(), panels + 3);

  exec(app, Tag::Preferences);
  EXPECT_EQ(app.sheet, SheetKind::Preferences);
  for (const Toast& t : app.toasts) EXPECT_FALSE(t.text.ends_with("is not available yet")) << t.text;
}

}  // namespace
