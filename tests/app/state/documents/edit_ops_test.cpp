/*
 * Checks the edits the window makes to the front document, from combining and deleting shapes to
 * turning stitches, undoing, zooming and sorting the sewing order. A typical test puts shapes
 * straight into the design, sets the selection by hand, runs one operation, then reads back the
 * design, the selection, the toasts and the change marks. Setup can leave flags of its own, so
 * tests call clear_marks() or reset the front flags just before the operation they watch. Tables
 * of cases that count toasts or flags build a fresh App on a FakeHost for each row, so that one
 * row's messages cannot leak into the next.
 */
#include "app/state/documents/edit_ops.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <expected>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/state_support.hpp"
#include "app/state/documents/document_forms.hpp"
#include "app/state/documents/drawing.hpp"
#include "app/state/commands/key_dispatch.hpp"
#include "app/state/panels/sequence_model.hpp"

namespace tavelo::app {
namespace {

using design::EmbObject;
using design::Node;

using state_test::square;

// A level path of two corners running right from x, y. The tests below sew it as a satin, which
// has no angle that could be turned.
design::Shape line(double x, double y, double length) {
  return design::Path{{Node::corner({x, y}), Node::corner({x + length, y})}, false};
}

// GoogleTest builds a new fixture for each test, so the app that StateTest supplies, its toasts
// and its marks start afresh every time.
struct EditTest : ::testing::Test, state_test::StateTest {

  // Hands out the live design, not a copy: a test that compares before with after has to copy it
  // into a Design of its own first.
  Design& design() { return app.front.design; }
  // Adds a 10 mm square whose left edge is at x, so fills placed 20 apart leave a 10 mm gap. It
  // writes to the design directly instead of going through app.op, which keeps the setup free of
  // toasts. The angle is set after the add, on the object the design now holds.
  ObjectId add_fill(double x, double angle = 45.0, Style style = Style::Tatami) {
    const ObjectId id = design().add(square(x, 0.0, 10.0), style, ThreadIndex{0});
    design().get(id)->params.angle = angle;
    return id;
  }
  // A cache the edits must drop, as generation would have left it.
  void give_cache(ObjectId id) { design().get(id)->cached_blocks = std::make_shared<const std::vector<Block>>(); }
  // The object has to exist: the result of get is used without a check.
  bool has_cache(ObjectId id) { return design().get(id)->cached_blocks != nullptr; }
};

// ---- the edit wrapper ----

TEST_F(EditTest, AFailingOperationLeavesEverythingAndSaysWhyOnce) {
  const ObjectId a = add_fill(0), b = add_fill(20);
  // The reverse of the order they were added in, so a selection rebuilt from the design would not
  // pass the comparison below.
  app.front.selection = {b, a};
  clear_marks();
  const Design before = design();

  // The operation got half way (it removed an object) before it gave up.
  const auto result = app.op("Combined", [](Design& d, const std::vector<ObjectId>& selection)
                                             -> std::expected<int, std::string> {
    // This changes the design the operation was handed, so the comparison after the call holds
    // only if app.op throws half-done work away.
    d.objects.erase(d.objects.begin());
    EXPECT_EQ(selection.size(), 2u);
    return std::unexpected("Select two shapes that overlap");
  });

  EXPECT_FALSE(result);
  EXPECT_EQ(design(), before);
  EXPECT_EQ(app.front.selection, (std::vector<ObjectId>{b, a}));
  EXPECT_EQ(marks(), false);
  // The operation's own sentence is shown, flagged as an error; "Combined" is kept for success.
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{"Select two shapes that overlap", true}}));
}

TEST_F(EditTest, ASucceedingOperationPrunesTheSelectionAndMarksTheDocument) {
  const ObjectId a = add_fill(0), b = add_fill(20), c = add_fill(40);
  struct Case {
    std::string message;
    std::vector<std::pair<std::string, bool>> toasts;
  };
  // A message is toasted as it stands when the operation succeeds, and an empty one makes success
  // silent.
  const std::vector<Case> cases = {{"Split", {{"Split", false}}}, {"", {}}};
  for (const Case& k : cases) {
    FakeHost window;
    App fresh = App::with_library(window, production::Library{});
    fresh.front.design = design();
    fresh.front.selection = {c, b, a};
    // A successful op has to raise these three flags, so they are put down first; otherwise the
    // checks below could pass on what the setup left.
    fresh.front.history.changed = fresh.front.edited = fresh.front.replan = false;
    const auto result = fresh.op(k.message, [&](Design& d, const std::vector<ObjectId>&)
                                                -> std::expected<std::size_t, std::string> {
      // Takes out b, which stands in the middle of the selection {c, b, a}. Pruning has to close
      // the gap and keep the rest in order, giving {c, a}.
      std::erase_if(d.objects, [&](const EmbObject& o) { return o.id == b; });
      return d.objects.size();
    });
    ASSERT_TRUE(result);
    // The value the operation returned comes back to the caller through op.
    EXPECT_EQ(*result, 2u);
    EXPECT_EQ(fresh.front.design.objects.size(), 2u);
    EXPECT_EQ(fresh.front.selection, (std::vector<ObjectId>{c, a}));
    EXPECT_TRUE(fresh.front.history.changed);
    EXPECT_TRUE(fresh.front.edited);
    EXPECT_TRUE(fresh.front.replan);
    std::vector<std::pair<std::string, bool>> said;
    for (const Toast& t : fresh.toasts) said.emplace_back(t.text, t.error);
    EXPECT_EQ(said, k.toasts) << k.message;
  }
}

// app.op also takes operations that answer with the engine's Result, both with a value and with
// void, besides the std::expected with a string used above.
TEST_F(EditTest, EngineOperationsPassTheirSentenceThrough) {
  const ObjectId a = add_fill(0);
  app.front.selection = {a};
  const auto refused = app.op("Combined", [](Design&, const std::vector<ObjectId>&) -> Result<ObjectId> {
    return fail_with("Select at least two shapes to combine");
  });
  EXPECT_FALSE(refused);
  const auto made = app.op("Combined", [](Design& d, const std::vector<ObjectId>&) -> Result<ObjectId> {
    return d.add(square(50, 0, 5), Style::Tatami, ThreadIndex{0});
  });
  ASSERT_TRUE(made);
  // The id is looked up in the live design, which shows that the new object was kept and not just
  // made in a working copy.
  EXPECT_NE(design().get(*made), nullptr);
  // An operation that answers nothing: whether it took.
  EXPECT_FALSE(app.op("Cleared", [](Design&, const std::vector<ObjectId>&) -> Result<void> {
    return fail_with("Nothing to clear");
  }));
  EXPECT_TRUE(app.op("Cleared", [](Design&, const std::vector<ObjectId>&) -> Result<void> { return {}; }));
  // Four calls give four toasts in the order of the calls: the failures show the engine's
  // sentence, the successes the message given to op.
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{"Select at least two shapes to combine", true},
                                                                 {"Combined", false},
                                                                 {"Nothing to clear", true},
                                                                 {"Cleared", false}}));
}

// ---- selection units ----

struct UnitTest : EditTest {
  // One group of two (g1, g2), one array of three (m2, m1, grouped_member) and one object on its
  // own. They are added in the order g1, m1, g2, lone, m2, grouped_member, so the units lie
  // interleaved in the design and the array's member order differs from the order of adding.
  ObjectId g1, g2, m1, m2, lone, grouped_member;
  void SetUp() override {
    g1 = add_fill(0);
    m1 = add_fill(20);
    g2 = add_fill(40);
    lone = add_fill(60);
    m2 = add_fill(80);
    grouped_member = add_fill(100);
    design().get(g1)->group = 900;
    design().get(g2)->group = 900;
    // An array's members move together even when one of them is in a group too.
    design().get(grouped_member)->group = 901;
    design::ArrayRec array;
    // The array takes its id from the same counter as the objects, so the counter has to move on
    // by one or the next object added would share the id.
    array.id = design().next_id;
    design().next_id = ObjectId{array.id.value + 1};
    array.members = {m2, m1, grouped_member};
    // Offsets count in tenths of a millimetre: 500 is a copy 50 mm to the right. The first entry,
    // with no shift, is the original itself.
    array.offsets = {{0, 0}, {500, 0}};
    design().arrays.push_back(array);
  }
};

// The unit comes back in its own order whichever member was clicked: g2 gives {g1, g2}, and m1
// gives the array's order, starting at m2. grouped_member carries group 901 as well, yet the array
// wins. An id the design does not hold is selected as a unit of one.
TEST_F(UnitTest, AClickSelectsTheArrayElseTheGroupElseTheObject) {
  struct Case {
    ObjectId click;
    std::vector<ObjectId> selection;
  };
  const std::vector<Case> cases = {
      {g2, {g1, g2}},
      {g1, {g1, g2}},
      {m1, {m2, m1, grouped_member}},
      {grouped_member, {m2, m1, grouped_member}},
      {lone, {lone}},
      {ObjectId{4242}, {ObjectId{4242}}},
  };
  for (const Case& c : cases) {
    // A selection with a point, stitches and a letter picked is put in place for each case, so
    // that anything select fails to clear shows up.
    app.front.selection = {lone};
    app.front.primary_point = 3;
    app.front.picked_stitches = {1, 2};
    app.front.picked_letter = 1;
    select(app, c.click, false);
    EXPECT_EQ(app.front.selection, c.selection) << c.click.value;
    // The key object is the first of the unit, not the one clicked: a click on g2 makes g1 the
    // key.
    EXPECT_EQ(app.front.key_object, c.selection.front());
    // Every pick of the old selection ends with the new one: point, stitches and letter.
    EXPECT_FALSE(app.front.primary_point);
    EXPECT_TRUE(app.front.picked_stitches.empty());
    EXPECT_FALSE(app.front.picked_letter) << c.click.value;
  }
}

TEST_F(UnitTest, AddingTogglesWholeUnitsAndTheKeyFollows) {
  select(app, lone, false);
  // The last argument asks for adding: the group joins behind lone instead of replacing it.
  select(app, g2, true);
  EXPECT_EQ(app.front.selection, (std::vector<ObjectId>{lone, g1, g2}));
  EXPECT_EQ(app.front.key_object, g1);

  // An array with one member already selected adds only the others, in the unit's order.
  app.front.selection = {lone, g1, g2, m1};
  select(app, m2, true);
  EXPECT_EQ(app.front.selection, (std::vector<ObjectId>{lone, g1, g2, m1, m2, grouped_member}));
  // The key goes to the first object newly added. Here that is m2, since m1 was selected already.
  EXPECT_EQ(app.front.key_object, m2);

  // Clicking a selected member again takes its whole group out, and the key with it.
  app.front.key_object = g1;
  select(app, g2, true);
  EXPECT_EQ(app.front.selection, (std::vector<ObjectId>{lone, m1, m2, grouped_member}));
  // The key was g1, though the click was on g2; it is cleared because g1 left with the group.
  EXPECT_FALSE(app.front.key_object);

  // A key outside the unit taken out stays.
  app.front.key_object = lone;
  // Clicking m1 removes m2 and grouped_member too, as the toggle works on the whole array.
  select(app, m1, true);
  EXPECT_EQ(app.front.selection, (std::vector<ObjectId>{lone}));
  EXPECT_EQ(app.front.key_object, lone);
}

TEST_F(UnitTest, OneGroupNeedsEverySelectedObjectInTheSameGroup) {
  struct Case {
    std::vector<ObjectId> selection;
    bool one;
  };
  // Part of a group is enough: {g1} counts although g2 is not selected. An empty selection, an
  // object with no group, a member of group 901 beside one of 900, and an id that is not in the
  // design each make the answer false.
  const std::vector<Case> cases = {
      {{}, false},         {{g1}, true},           {{g2, g1}, true}, {{g1, lone}, false},
      {{g1, grouped_member}, false}, {{g1, ObjectId{4242}}, false}, {{lone}, false},
  };
  for (const Case& c : cases) {
    app.front.selection = c.selection;
    EXPECT_EQ(selection_is_one_group(app), c.one) << c.selection.size();
  }
}

TEST_F(UnitTest, TheBoxOfAnArraySelectionCoversEverySewnCopy) {
  // The fills at x 20 and 80 and 100 are 10 mm squares; the one copy sits 50 mm right.
  app.front.selection = {m1, m2, grouped_member};
  // The members cover 20 to 30, 80 to 90 and 100 to 110 across. Shifted by 50 the last one reaches
  // 160, which sets the right edge, while the left edge stays at the original's 20.
  geom::BBox box = selection_bbox(app);
  EXPECT_DOUBLE_EQ(box.min.x, 20.0);
  EXPECT_DOUBLE_EQ(box.max.x, 160.0);
  EXPECT_DOUBLE_EQ(box.max.y, 10.0);
  ASSERT_TRUE(selected_array(app));
  // The answer is a position in design().arrays, not the array's id.
  EXPECT_EQ(*selected_array(app), 0u);

  // Skipped entries are positions in offsets. With copy 1 left out just the original remains, so
  // the right edge falls back to 110.
  design().arrays[0].skipped = {1};
  EXPECT_DOUBLE_EQ(selection_bbox(app).max.x, 110.0);

  // Two plain objects, at 60 to 70 and 0 to 10, span 0 to 70, and no array is reported for them.
  app.front.selection = {lone, g1};
  box = selection_bbox(app);
  EXPECT_DOUBLE_EQ(box.min.x, 0.0);
  EXPECT_DOUBLE_EQ(box.max.x, 70.0);
  EXPECT_FALSE(selected_array(app));

  app.front.selection = {ObjectId{4242}};
  // A selection of ids that are not in the design gives an empty box, so callers have to check
  // is_empty() before using its corners.
  EXPECT_TRUE(selection_bbox(app).is_empty());
}

TEST_F(UnitTest, TurningOrMirroringAnArrayIsLeftToItsOriginal) {
  app.front.selection = {m1, m2, grouped_member};
  clear_marks();
  const Design before = design();
  // The matrix (-1, 0, 0, 1) flips left and right. On an array selection it is refused with a
  // hint, and neither the design nor the marks may change.
  transform_selected(app, -1.0, 0.0, 0.0, 1.0);
  EXPECT_EQ(design(), before);
  ASSERT_TRUE(app.said);
  EXPECT_EQ(app.said->first,
            "Turn or mirror the array's original (Object ▸ Edit the original): every copy follows");
  EXPECT_EQ(app.said->second, -1.0);
  EXPECT_EQ(marks(), false);
}

// ---- moving, deleting, recolouring ----

TEST_F(EditTest, DeletingSaysHowManyAndTidiesTheRecords) {
  struct Case {
    std::size_t selected;
    std::vector<std::pair<std::string, bool>> toasts;
  };
  // With nothing selected delete_selected is silent and makes no edit. Otherwise it reports the
  // count, with "object" in the singular for one.
  const std::vector<Case> cases = {
      {0, {}}, {1, {{"Deleted 1 object", false}}}, {3, {{"Deleted 3 objects", false}}}};
  for (const Case& c : cases) {
    FakeHost window;
    App fresh = App::with_library(window, production::Library{});
    std::vector<ObjectId> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(fresh.front.design.add(square(i * 20.0, 0, 5), Style::Tatami, ThreadIndex{0}));
    design::ArrayRec array;
    array.id = ObjectId{99};
    // The array joins the first and the last of the four objects. Both deleting cases take ids[0]
    // and leave ids[3], so the array always loses exactly one of its two members.
    array.members = {ids[0], ids[3]};
    array.offsets = {{0, 0}, {100, 0}};
    fresh.front.design.arrays.push_back(array);
    fresh.front.selection.assign(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(c.selected));
    fresh.front.edited = false;

    delete_selected(fresh);

    EXPECT_EQ(fresh.front.design.objects.size(), 4 - c.selected);
    EXPECT_TRUE(fresh.front.selection.empty());
    EXPECT_EQ(fresh.front.edited, c.selected > 0);
    std::vector<std::pair<std::string, bool>> said;
    for (const Toast& t : fresh.toasts) said.emplace_back(t.text, t.error);
    EXPECT_EQ(said, c.toasts);
    if (c.selected > 0) {
      // The deleted member left the array; an array of one member is no array at all.
      for (const design::ArrayRec& a : fresh.front.design.arrays)
        EXPECT_EQ(std::ranges::count(a.members, ids[0]), 0);
    }
  }
}

TEST_F(EditTest, MovingCarriesTheDuplicateStepOnlyForTheSameSelection) {
  const ObjectId a = add_fill(0), b = add_fill(20);
  give_cache(a);
  app.front.selection = {a, b};
  // The remembered step belongs to the list of ids stored beside it. A move of that same selection
  // is added to the step: 5 + 1.5 across and 0 - 2 down give (6.5, -2).
  app.front.last_duplicate = std::pair{std::vector<ObjectId>{a, b}, geom::Pt{5.0, 0.0}};
  clear_marks();
  translate_selected(app, 1.5, -2.0);
  EXPECT_DOUBLE_EQ(design::outline_bbox(*design().get(a)).min.x, 1.5);
  EXPECT_DOUBLE_EQ(design::outline_bbox(*design().get(b)).min.y, -2.0);
  EXPECT_FALSE(has_cache(a));
  EXPECT_EQ(app.front.last_duplicate->second, (geom::Pt{6.5, -2.0}));
  EXPECT_EQ(marks(), true);

  // The same two objects in the other order count as a different selection, so this move leaves
  // the step at (5, 0).
  app.front.last_duplicate = std::pair{std::vector<ObjectId>{b, a}, geom::Pt{5.0, 0.0}};
  translate_selected(app, 1.0, 1.0);
  EXPECT_EQ(app.front.last_duplicate->second, (geom::Pt{5.0, 0.0}));

  // Nothing selected still counts as an edit, as the drag that asked for it did.
  app.front.selection.clear();
  clear_marks();
  translate_selected(app, 1.0, 1.0);
  EXPECT_EQ(marks(), true);
}

TEST_F(EditTest, TransformsTurnAboutTheSelectionsCentre) {
  const ObjectId a = add_fill(0), b = add_fill(30);  // together 0..40 across, 0..10 down
  app.front.selection = {a, b};
  // The centre of 0 to 40 is 20, so x becomes 40 - x: a moves from 0..10 to 30..40 and b from
  // 30..40 to 0..10. Were each object turned about its own centre, both would stay where they are.
  transform_selected(app, -1.0, 0.0, 0.0, 1.0);  // mirror across
  EXPECT_DOUBLE_EQ(design::outline_bbox(*design().get(a)).min.x, 30.0);
  EXPECT_DOUBLE_EQ(design::outline_bbox(*design().get(b)).max.x, 10.0);
  EXPECT_EQ(marks(), true);
}

TEST_F(EditTest, RecolouringTakesTheThreadForNewObjectsToo) {
  const ObjectId a = add_fill(0);
  give_cache(a);
  clear_marks();
  // Nothing is selected yet, so just the colour for new objects changes; a keeps thread 0 and the
  // document is not marked.
  set_selected_color(app, ThreadIndex{3});
  EXPECT_EQ(app.front.new_color, ThreadIndex{3});
  EXPECT_EQ(design().get(a)->color, ThreadIndex{0});
  EXPECT_EQ(marks(), false);  // nothing selected: nothing changed in the design

  app.front.selection = {a};
  set_selected_color(app, ThreadIndex{2});
  EXPECT_EQ(design().get(a)->color, ThreadIndex{2});
  // The cached stitches go with the old colour.
  EXPECT_FALSE(has_cache(a));
  EXPECT_EQ(marks(), true);
}

TEST_F(EditTest, RemovingAThreadReportsWhereItsObjectsWent) {
  struct Case {
    std::size_t on_removed;  // objects on thread 0
    std::string text;
  };
  // The text gives the thread's number as it is after the removal, counting from one. Gold stands
  // at index 2, slides to index 1 when Black goes, and so is "thread 2".
  const std::vector<Case> cases = {
      {4, "Removed 1800 Black; 4 objects moved to thread 2, Gold"},
      {1, "Removed 1800 Black; 1 object moved to thread 2, Gold"},
      {0, "Removed 1800 Black"},
  };
  for (const Case& c : cases) {
    FakeHost window;
    App fresh = App::with_library(window, production::Library{});
    Design& d = fresh.front.design;
    d.threads = {design::Thread::make("Black", {0, 0, 0}), design::Thread::make("Red", {200, 0, 0}),
                 design::Thread::make("Gold", {220, 180, 40})};
    d.threads[0].code = "1800";
    for (std::size_t i = 0; i < c.on_removed; ++i) d.add(square(0, 0, 5), Style::Tatami, ThreadIndex{0});
    // An object on another thread, which must not be counted among those that moved.
    d.add(square(0, 0, 5), Style::Tatami, ThreadIndex{1});
    fresh.front.new_color = ThreadIndex{2};
    remove_thread(fresh, ThreadIndex{0}, ThreadIndex{2});
    ASSERT_EQ(d.threads.size(), 2u);
    EXPECT_EQ(d.threads[1].name, "Gold");
    EXPECT_EQ(fresh.front.new_color, ThreadIndex{1});  // still Gold, one place up
    EXPECT_EQ(fresh.toasts.back().text, c.text);
    EXPECT_TRUE(fresh.front.edited);
  }
}

TEST_F(EditTest, ImpossibleThreadRemovalsDoNothing) {
  struct Case {
    std::size_t threads, index, into;
  };
  // In turn: a thread handed over to itself, an index past the end, a target past the end, and the
  // last thread of the design, which has to stay. Each must leave the design, the edited flag and
  // the toasts alone.
  const std::vector<Case> cases = {{3, 1, 1}, {3, 3, 0}, {3, 0, 3}, {1, 0, 0}};
  for (const Case& c : cases) {
    FakeHost window;
    App fresh = App::with_library(window, production::Library{});
    fresh.front.design.threads.resize(c.threads);
    fresh.front.edited = false;
    const Design before = fresh.front.design;
    remove_thread(fresh, ThreadIndex{c.index}, ThreadIndex{c.into});
    EXPECT_EQ(fresh.front.design, before);
    EXPECT_FALSE(fresh.front.edited);
    EXPECT_TRUE(fresh.toasts.empty());
  }
}

TEST(EditText, TheFrontThreadFollowsARemoval) {
  struct Case {
    std::size_t current, removed, into, left, after;
  };
  const std::vector<Case> cases = {
      {0, 0, 2, 2, 1},  // the removed thread's objects went to 2, now 1
      {2, 0, 1, 2, 1},  // a later thread closes the gap
      {1, 2, 0, 2, 1},  // an earlier one stays
      {2, 2, 0, 2, 0},  // the removed thread hands over to the earlier one
      {4, 1, 0, 3, 2},  // past the end is brought back within the list
  };
  // The last input is the number of threads left after the removal. In the case {4, 1, 0, 3, 2},
  // index 4 first drops to 3 because an earlier thread went, then to 2, the last of three.
  for (const Case& c : cases)
    EXPECT_EQ(thread_after_removal(c.current, c.removed, c.into, c.left), c.after) << c.current << c.removed;
  // A thread made without a code is labelled by its name alone.
  EXPECT_EQ(thread_label(design::Thread::make("Rose", {1, 2, 3})), "Rose");
}

// ---- stitch direction ----

TEST(EditText, DirectionsAreNormalisedIntoTheHalfOpenTurn) {
  // The range leaves out -180 and includes 180, so one direction never has two spellings: -180
  // becomes 180, and 540 less a full turn is 180 as well. Fractions are kept, and a value that is
  // not a number becomes 0.
  const std::vector<std::pair<double, double>> cases = {
      {0, 0},     {180, 180},  {-180, 180}, {190, -170}, {-190, 170}, {360, 0},
      {540, 180}, {-540, 180}, {725, 5},    {-30.5, -30.5}, {179.5, 179.5}, {std::nan(""), 0},
  };
  for (const auto& [in, out] : cases) EXPECT_DOUBLE_EQ(normalize_direction(in), out) << in;
  // turned_direction adds the turn and rounds to whole degrees, halves away from zero: 12.5 gives
  // 13 and -12.5 gives -13. Normalising has to come after the rounding: -179.6 rounds to -180,
  // which is outside the range and must come out as 180.
  const std::vector<std::pair<std::pair<double, double>, double>> turns = {
      {{30, 10}, 40}, {{175, 10}, -175}, {{-175, -10}, 175}, {{179.6, 0}, 180}, {{-179.6, 0}, 180},
      {{12.5, 0}, 13}, {{-12.5, 0}, -13}, {{44.4, 90}, 134}};
  for (const auto& [in, out] : turns) EXPECT_DOUBLE_EQ(turned_direction(in.first, in.second), out) << in.first;
}

TEST_F(EditTest, TurningGivesEveryTargetTheFirstTargetsNewAngle) {
  struct Case {
    std::vector<double> angles;
    double delta;
    double after;
  };
  // The first target leads. In the first case 30 + 10 gives 40, and the second fill takes 40 too
  // instead of turning from 170 to 180. In the last, -90.4 - 0.2 is -90.6, rounded to -91.
  const std::vector<Case> cases = {{{30, 170}, 10, 40}, {{175}, 10, -175}, {{-90.4, 12}, -0.2, -91}};
  for (const Case& c : cases) {
    FakeHost window;
    App fresh = App::with_library(window, production::Library{});
    for (std::size_t i = 0; i < c.angles.size(); ++i) {
      const ObjectId id = fresh.front.design.add(square(20.0 * static_cast<double>(i), 0, 10), Style::Tatami,
                                                 ThreadIndex{0});
      fresh.front.design.get(id)->params.angle = c.angles[i];
      fresh.front.design.get(id)->cached_blocks = std::make_shared<const std::vector<Block>>();
      fresh.front.selection.push_back(id);
    }
    fresh.front.edited = false;
    turn_direction(fresh, c.delta);
    for (const EmbObject& o : fresh.front.design.objects) {
      EXPECT_DOUBLE_EQ(o.params.angle, c.after) << c.angles.front();
      // The cached stitches were laid at the old angle, so they have to go along with it.
      EXPECT_FALSE(o.cached_blocks);
    }
    EXPECT_TRUE(fresh.front.edited);
    EXPECT_TRUE(fresh.toasts.empty());
  }
}

TEST_F(EditTest, OnlyFillsThatTurnWithAnAngleAreTargets) {
  const ObjectId tatami = add_fill(0, 10, Style::Tatami);
  const ObjectId satin_fill = add_fill(20, 10, Style::SatinFill);
  const ObjectId motif = add_fill(40, 10, Style::Motif);
  const ObjectId guided_free = add_fill(60, 10, Style::Guided);
  const ObjectId guided_on_path = add_fill(80, 10, Style::Guided);
  // A guided fill follows its path once it has one, so this object is no target, while
  // guided_free, without a path, still turns with its angle.
  design().get(guided_on_path)->guide = std::vector<Node>{Node::corner({0, 0}), Node::corner({5, 5})};
  const ObjectId contour = add_fill(100, 10, Style::Contour);
  const ObjectId hand_edited = add_fill(120, 10, Style::Tatami);
  // The list is empty but set. Having one at all makes the object hand edited, whatever the list
  // holds.
  design().get(hand_edited)->manual = std::vector<design::ManualStitch>{};
  const ObjectId satin = design().add(line(0, 30, 20), Style::Satin, ThreadIndex{0});
  const ObjectId stitches = design().add(design::Stitches{}, Style::Tatami, ThreadIndex{0});
  const ObjectId unselected = add_fill(140, 10, Style::Tatami);

  // Selected in a mixed order on purpose: direction_targets answers in the order of the design,
  // and the first in that list is the one whose angle leads a turn.
  app.front.selection = {satin, motif, tatami, contour, guided_on_path, stitches, hand_edited, guided_free,
                         satin_fill};
  EXPECT_EQ(direction_targets(app), (std::vector<ObjectId>{tatami, satin_fill, motif, guided_free}));
  turn_direction(app, 5);
  for (const ObjectId id : {tatami, satin_fill, motif, guided_free}) EXPECT_EQ(design().get(id)->params.angle, 15.0);
  for (const ObjectId id : {guided_on_path, contour, hand_edited, unselected})
    EXPECT_EQ(design().get(id)->params.angle, 10.0);
}

TEST_F(EditTest, NothingToTurnIsSaidOnlyWhenSomethingIsSelected) {
  const ObjectId satin = design().add(line(0, 0, 20), Style::Satin, ThreadIndex{0});
  clear_marks();
  // With nothing selected the call is silent; the message is for a selection that holds no target.
  turn_direction(app, 10);
  EXPECT_TRUE(app.toasts.empty());

  app.front.selection = {satin};
  turn_direction(app, 10);
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{
                          {"The selected objects have no stitch direction to turn (satins follow their column, "
                           "contours their outline)",
                           true}}));
  EXPECT_EQ(marks(), false);
}

TEST_F(EditTest, SettingADirectionNormalisesIt) {
  const ObjectId a = add_fill(0), b = add_fill(20), c = add_fill(40, 7);
  give_cache(a);
  // Works on the ids it is given, not on the selection, which is empty here. The unknown id is
  // passed over, and c, not listed, keeps its 7 degrees. 270 is stored as -90.
  set_direction(app, std::vector<ObjectId>{a, b, ObjectId{4242}}, 270);
  EXPECT_EQ(design().get(a)->params.angle, -90.0);
  EXPECT_EQ(design().get(b)->params.angle, -90.0);
  EXPECT_EQ(design().get(c)->params.angle, 7.0);
  EXPECT_FALSE(has_cache(a));
  EXPECT_EQ(marks(), true);
}

TEST_F(EditTest, FinishingADirectionDragGivesEveryObjectTheLeadersAngle) {
  const ObjectId a = add_fill(0, 200), b = add_fill(20, 30);
  // The first id listed is not in the design, so the lead passes to a, the first that is. Its 200
  // degrees normalise to -160, and b takes the same in place of its 30.
  app.front.drag = Drag{Drag::Direction{{ObjectId{4242}, a, b}, {}, {}, 0.0, 1, false}};
  clear_marks();
  finish_direction_drag(app);
  EXPECT_FALSE(app.front.drag);
  EXPECT_EQ(design().get(a)->params.angle, -160.0);
  EXPECT_EQ(design().get(b)->params.angle, -160.0);
  EXPECT_EQ(marks(), true);

  // Another kind of drag stays where it is.
  app.front.drag = Drag{Drag::Marquee{{0, 0}, {5, 5}, false}};
  clear_marks();
  // Calling this during a marquee drag is harmless: neither the drag nor the marks change.
  finish_direction_drag(app);
  EXPECT_TRUE(app.front.drag);
  EXPECT_EQ(marks(), false);
}

// ---- undo and redo ----

TEST_F(EditTest, UndoAndRedoWithNothingToStepToChangeNothing) {
  app.front.edited = false;
  app.front.replan = false;
  app.undo();
  app.redo();
  EXPECT_TRUE(app.toasts.empty());
  EXPECT_FALSE(app.front.edited);
  EXPECT_FALSE(app.front.replan);
}

TEST_F(EditTest, UndoStepsBackAndLetsTheSelectionGoOfWhatIsGone) {
  const ObjectId kept = add_fill(0);
  // The history starts from the design with one object, so the next fill is the change to be
  // undone.
  app.front.history.reset(design());
  const ObjectId added = add_fill(20);
  // Tells the history that the design moved on. No commit is made here, yet redo brings the second
  // fill back, so undo has to record the pending change before it steps.
  app.front.history.changed = true;
  app.front.selection = {added, kept};
  app.front.picked_stitches = {4};
  app.front.replan = false;

  app.undo();
  EXPECT_EQ(design().objects.size(), 1u);
  // The fill that is gone leaves the selection and the one still there stays in it.
  EXPECT_EQ(app.front.selection, std::vector<ObjectId>{kept});
  EXPECT_TRUE(app.front.picked_stitches.empty());
  EXPECT_TRUE(app.front.replan);
  EXPECT_TRUE(app.front.edited);
  EXPECT_FALSE(app.front.history.changed);  // the history is consistent already

  app.redo();
  EXPECT_EQ(design().objects.size(), 2u);
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{"Undone", false}, {"Redone", false}}));
}

// The design as its file holds it: the caches a plan fills left out.
Design stored(const Design& d) {
  // Works on a clone, since clearing caches on the live design would throw away the very ones the
  // history compares against.
  Design out = d.clone();
  for (EmbObject& o : out.objects) {
    o.invalidate();
    o.link_key.reset();
  }
  return out;
}

// A planned design, where every object holds its stitches: the history takes an object
// whose stitch cache is still the very one it stored as keeping its points. Each edit,
// made the way the window makes it and committed as the idle frame does, is one step
// that undo takes back exactly and redo brings again.
TEST_F(EditTest, EveryEditOfAPlannedDesignIsOneStepUndoneExactly) {
  using Edit = std::function<void(App&, ObjectId)>;
  struct Case {
    const char* what;
    Edit edit;
  };
  // Wraps a change to one object in app.op, with an empty message so that no toast is made. The
  // change is captured by value because the returned function outlives this call.
  const auto by_op = [](std::function<void(EmbObject&)> change) -> Edit {
    return [change](App& a, ObjectId id) {
      a.front.selection = {id};
      (void)a.op("", [&](Design& d, const std::vector<ObjectId>&) -> Result<void> {
        change(*d.get(id));
        return {};
      });
    };
  };
  const std::vector<Case> cases{
      {"nudged", [](App& a, ObjectId id) { a.front.selection = {id}; nudge(a, 0.5, 0.0); }},
      {"moved", [](App& a, ObjectId id) { a.front.selection = {id}; translate_selected(a, 3.0, -2.0); }},
      {"one point moved",
       [](App& a, ObjectId id) {
         a.front.selection = {id};
         a.front.primary_point = 2;
         move_points(a, id, 0.0, 1.5);
       }},
      // Settings, names and colours leave the stitch cache where they do not change the
      // stitches; they are compared all the same.
      {"its spacing", by_op([](EmbObject& o) { o.params.spacing += 0.1; })},
      {"its angle", by_op([](EmbObject& o) { o.params.angle = 10.0; })},
      {"renamed", by_op([](EmbObject& o) { o.name = "renamed"; })},
      {"hidden", by_op([](EmbObject& o) { o.visible = false; })},
      {"its stop note", by_op([](EmbObject& o) { o.stop_note = "Change the foam"; })},
      {"recoloured", [](App& a, ObjectId id) { a.front.selection = {id}; set_selected_color(a, ThreadIndex{1}); }},
      {"sewn later",
       [](App& a, ObjectId) {
         sequence::Pending p;
         p.drop = sequence::Pending::Drop{1, 3};
         sequence::apply_pending(a, p);
       }},
      {"deleted", [](App& a, ObjectId id) { a.front.selection = {id}; delete_selected(a); }},
  };
  for (const Case& c : cases) {
    // The cases share one app, so each starts by replacing the whole design; the history is reset
    // further down to match.
    design() = Design::make_default();
    // Gives the recolouring case a thread to change to.
    design().threads.push_back(design::Thread::make("Second", {200, 40, 40}));
    std::vector<ObjectId> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(add_fill(20.0 * i));
    app.front.selection.clear();
    // The caches have to be filled before the history is reset, so that the step it starts from
    // holds the same caches as the live design. That sharing is what this test is about.
    app.rebuild();
    for (const ObjectId id : ids) ASSERT_TRUE(has_cache(id)) << c.what;
    app.front.history.reset(design());
    clear_marks();
    const Design before = stored(design());

    c.edit(app, ids[1]);
    app.rebuild();  // the stitches of what changed made again, as the next frame does
    app.front.history.commit(design());
    const Design edited = stored(design());
    // An edit that changed nothing would make the undo check below pass without proving anything.
    ASSERT_NE(edited, before) << c.what;
    // One edit, one step: a second step would need two undos to get back, and none would leave
    // nothing to undo.
    ASSERT_EQ(app.front.history.undo_depth(), 1u) << c.what;
    app.undo();
    EXPECT_EQ(stored(design()), before) << c.what;
    app.redo();
    EXPECT_EQ(stored(design()), edited) << c.what;
    // Undone a second time, to show that a redo leaves the step in the history in a state that can
    // be taken back again.
    app.undo();
    EXPECT_EQ(stored(design()), before) << c.what;
  }
}

// ---- the view ----

TEST_F(EditTest, FittingWantsSomethingToFit) {
  // No frame is drawn in these tests, so the canvas size that fitting measures against is set by
  // hand.
  app.canvas_rect = Rect{0, 0, 800, 600};
  fit_selection(app);
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{"Select something to zoom to", true}}));

  // An empty design: the canvas frames the hoop on its next frame, the view left one step back.
  app.front.fit_view = false;
  app.front.camera.zoom = 2.5;
  fit_design(app);
  EXPECT_TRUE(app.front.fit_view);
  ASSERT_EQ(app.front.camera.history.size(), 1u);
  EXPECT_EQ(app.front.camera.history[0].zoom, 2.5);
}

TEST_F(EditTest, FittingFillsSeventyPercentOfTheCanvas) {
  const ObjectId a = add_fill(0);  // a 10 mm square
  add_fill(90);                    // the design spans 100 mm across
  app.canvas_rect = Rect{0, 0, 800, 600};
  app.front.selection = {a};
  app.front.fit_view = false;
  fit_selection(app);
  // 70% of the 600-point height over 10 mm.
  EXPECT_NEAR(app.front.camera.zoom, 42.0, 1e-9);
  EXPECT_EQ(app.front.camera.history.size(), 1u);
  fit_design(app);
  // Now the width is the tighter side: 0.7 × 800 / 100 is 5.6, against 42 for the height. With
  // something to frame, the fit happens at once and fit_view stays down.
  EXPECT_NEAR(app.front.camera.zoom, 5.6, 1e-9);  // 70% of 800 over 100 mm
  EXPECT_FALSE(app.front.fit_view);
  EXPECT_TRUE(app.toasts.empty());
}

TEST_F(EditTest, ZoomStaysWithinTheCamerasLimits) {
  zoom_by(app, 2.0f);
  EXPECT_DOUBLE_EQ(app.front.camera.zoom, 8.0);  // from the design camera's 4
  // 8 × 1000 is held at the upper limit of 120.
  zoom_by(app, 1000.0f);
  EXPECT_DOUBLE_EQ(app.front.camera.zoom, 120.0);
  // A factor of zero leaves the zoom as it was, instead of bringing it down to the lower limit.
  zoom_by(app, 0.0f);
  EXPECT_DOUBLE_EQ(app.front.camera.zoom, 120.0);
}

TEST_F(EditTest, CentringPutsTheDesignsCentreOnTheHoopCentre) {
  add_fill(10);
  add_fill(40);  // the design spans 10..50 across, 0..10 down
  // The centre (30, 5) goes to the origin, which is the hoop's centre: 10..50 across becomes
  // -20..20, and 0..10 down becomes -5..5.
  center_design(app);
  const geom::BBox box = design().bbox();
  EXPECT_DOUBLE_EQ(box.min.x, -20.0);
  EXPECT_DOUBLE_EQ(box.max.y, 5.0);
  EXPECT_EQ(marks(), true);

  // An empty design is already centred, and is told so.
  FakeHost window;
  App fresh = App::with_library(window, production::Library{});
  fresh.front.edited = false;
  center_design(fresh);
  // With no objects to move, centring still counts as an edit.
  EXPECT_TRUE(fresh.front.edited);
  EXPECT_EQ(fresh.toasts.back().text, "Centred in the hoop");
}

// ---- tools ----

TEST_F(EditTest, PointAndStitchToolsWorkOnTheFirstSelectedObjectOnly) {
  struct Case {
    Tool tool;
    std::size_t kept;
  };
  // The Points and Stitches tools cut the selection to its first entry, which is b although a
  // comes first in the design. Select and Fill keep the three.
  const std::vector<Case> cases = {{Tool::Points, 1}, {Tool::Stitches, 1}, {Tool::Select, 3}, {Tool::Fill, 3}};
  const ObjectId a = add_fill(0), b = add_fill(20), c = add_fill(40);
  for (const Case& k : cases) {
    app.front.selection = {b, a, c};
    // An unfinished drawing and a picked point are put in place for each case, as changing the
    // tool has to drop both.
    app.front.draft.points = {{1, 1}};
    app.front.primary_point = 2;
    set_tool(app, k.tool);
    EXPECT_TRUE(app.tool == k.tool);
    EXPECT_EQ(app.front.selection.size(), k.kept);
    EXPECT_EQ(app.front.selection.front(), b);
    EXPECT_TRUE(app.front.draft.empty());
    EXPECT_FALSE(app.front.primary_point);
  }
}

// ---- sewing order ----

TEST_F(EditTest, SortingByColourProposesFirstAndAppliesWhenAsked) {
  // Black, red, black: sewing the blacks together saves a colour change.
  const ObjectId a = design().add(square(0, 0, 10), Style::Tatami, ThreadIndex{0});
  const ObjectId b = design().add(square(50, 0, 10), Style::Tatami, ThreadIndex{1});
  const ObjectId c = design().add(square(0, 30, 10), Style::Tatami, ThreadIndex{0});
  clear_marks();
  // Sorting just opens the sheet with a proposal; the objects move when apply_proposal is called.
  sort_by_color(app);
  EXPECT_TRUE(app.sheet == SheetKind::Optimize);
  ASSERT_TRUE(document_forms(app).optimize.proposal);
  EXPECT_EQ(app.front.design.objects[1].id, b);  // nothing moved yet
  EXPECT_EQ(marks(), false);

  apply_proposal(app);
  EXPECT_TRUE(app.sheet == SheetKind::None);
  EXPECT_FALSE(document_forms(app).optimize.proposal);
  EXPECT_EQ(design().objects[2].id, b);
  // The two blacks may come in either order, since both take one colour change; what matters is
  // that red is sewn last.
  EXPECT_TRUE((design().objects[0].id == a && design().objects[1].id == c) ||
              (design().objects[0].id == c && design().objects[1].id == a));
  ASSERT_EQ(app.toasts.size(), 1u);
  // Just the start of the sentence is compared, so the rest of the text may vary with the sewing
  // path.
  EXPECT_TRUE(app.toasts[0].text.starts_with("Sequence optimised: 2 → 1 colour changes, ")) << app.toasts[0].text;
  EXPECT_EQ(marks(), true);

  // Nothing waiting: the sheet closes and nothing is said.
  app.open_sheet(SheetKind::Optimize);
  apply_proposal(app);
  EXPECT_TRUE(app.sheet == SheetKind::None);
  // Still the one toast from the proposal applied above.
  EXPECT_EQ(app.toasts.size(), 1u);
}

}  // namespace
}  // namespace tavelo::app
