// The selection's conversions: what each combine, conversion and branching leaves selected
// and says, that a refusal leaves the design, the selection, the change marks and the
// history exactly as they were, the hand-edited shortcut to plain stitches, one undo step
// per conversion, and told runs that fail with the row's reason or the operation's sentence.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/state/commands/command_table.hpp"
#include "app/state/command_support.hpp"
#include "app/state/properties/selection_edits.hpp"
#include "design/design.hpp"

namespace {

using namespace command_test;
using tavelo::ObjectId;
using tavelo::ThreadIndex;
using tavelo::design::ManualCmd;
using tavelo::design::ManualStitch;
using tavelo::design::Node;
namespace design = tavelo::design;
using Style = design::params::Style;

using state_test::square;

// Three corners make an L, from the origin to the right and then down. Closed, the same points
// bound a triangle that can become a fill; open, they are only a line, so the flag alone decides
// which conversions accept the shape.
design::Shape line(double length, bool closed) {
  return design::Path{{Node::corner({0, 0}), Node::corner({length, 0}), Node::corner({length, length})}, closed};
}

// An empty text is allowed here and still gives a lettering object, which the refusal test uses as
// an object that has no stitches to convert.
design::Shape lettering(std::string text) { return design::Text(design::Lettering::make(std::move(text), {0, 0}, 10)); }

// The base supplies the app, the helpers that add and select objects, and the readers for toasts
// and change marks. Both tables of setups reach these through a reference to this fixture, so its
// members have to stay public.
struct ConversionsTest : ::testing::Test, state_test::StateTest {
  // The idle frame's commit, as the shell makes it.
  void commit() { app.front.history.commit(app.front.design); }
  // The reference points into the live design. Fetch it after the operation under test rather than
  // before, since a conversion may replace or move the objects it reads.
  const design::EmbObject& object(ObjectId id) {
    const design::EmbObject* o = app.front.design.get(id);
    EXPECT_NE(o, nullptr);
    return *o;
  }
};

// ---- combining ----

TEST_F(ConversionsTest, ACombineLeavesTheOneNewShapeSelectedAndSaysWhatItDid) {
  // One row per operation. The toast also serves as the trace label, so a failure names the row it
  // came from.
  struct Case {
    CombineOp op;
    int squares;  // 10 mm squares 5 mm apart, each overlapping the next
    std::string toast;
  };
  // Two squares span 0 to 10 and 5 to 15, so they share the strip from 5 to 10. Exclude therefore
  // leaves two separate strips, 0 to 5 and 10 to 15, and the test still expects them as one
  // object.
  const std::vector<Case> cases = {
      {CombineOp::Union, 3, "United"},
      {CombineOp::Subtract, 2, "Subtracted"},
      {CombineOp::Intersect, 2, "Intersected"},
      {CombineOp::Exclude, 2, "Overlap excluded"},
  };
  // All rows share one app, so objects, selection and toasts are emptied first. A leftover object
  // would break the count of one, and a leftover toast the exact list comparison.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toast);
    app.front.design.objects.clear();
    app.front.selection.clear();
    app.toasts.clear();
    for (int i = 0; i < c.squares; ++i) select_new(square(5.0 * i, 0, 10));
    // Read before the operation runs, because the combined shape is expected to keep the id of the
    // first selected square, and afterwards the other ids are gone.
    const ObjectId first = app.front.selection.front();
    // Adding the squares may itself leave marks. Clearing them here means that the marks found
    // below can only come from the combine.
    clear_marks();
    boolean(app, static_cast<std::uint8_t>(c.op));
    // This has to stop the test on a wrong count, because the first object is indexed just below.
    ASSERT_EQ(app.front.design.objects.size(), 1u);
    EXPECT_EQ(app.front.selection, std::vector<ObjectId>{first});
    EXPECT_EQ(app.front.design.objects[0].id, first);
    // Each toast is its text and whether it is an error. Comparing the whole list also catches a
    // second, unexpected toast.
    EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{c.toast, false}}));
    EXPECT_EQ(marks(), true);
  }
  // The union of three covers all three: 20 mm across.
  app.front.design.objects.clear();
  app.front.selection.clear();
  for (int i = 0; i < 3; ++i) select_new(square(5.0 * i, 0, 10));
  boolean(app, static_cast<std::uint8_t>(CombineOp::Union));
  const tavelo::geom::BBox box = design::outline_bbox(app.front.design.objects.at(0));
  // The three squares start at 0, 5 and 10, so the last one ends at 20. Had the union taken only
  // the first two, the width would be 15. The tolerance leaves room for rounding in the outline
  // arithmetic.
  EXPECT_NEAR(box.max.x - box.min.x, 20.0, 1e-6);
}

// ---- refusals ----

// Every refusal: the operation's sentence as the one error toast, and nothing else at all
// changed, not even the history once the idle frame has committed.
TEST_F(ConversionsTest, ARefusalChangesNothingAndShowsTheSentence) {
  // A row has two steps because the state is recorded between them: the setup builds the selection
  // through the fixture, then the run gets only the app and must be refused.
  struct Case {
    std::string name;
    std::function<void(ConversionsTest&)> setup;
    std::function<void(App&)> run;
    std::string sentence;
  };
  // The full name is needed in the body, because this local variable hides the function of the
  // same name. The kind is captured by value since the returned closure outlives this call.
  const auto convert = [](ConvertKind kind) {
    return [kind](App& a) { tavelo::app::convert(a, static_cast<std::uint8_t>(kind)); };
  };
  const auto combine = [](CombineOp op) { return [op](App& a) { boolean(a, static_cast<std::uint8_t>(op)); }; };
  // Each row breaks one precondition. In the first, the squares span 0 to 10 and 40 to 50, so both
  // are valid operands and only the empty result is refused.
  const std::vector<Case> cases = {
      {"shapes apart",
       [](ConversionsTest& t) {
         t.select_new(square(0, 0, 10));
         t.select_new(square(40, 0, 10));
       },
       combine(CombineOp::Intersect), "That leaves nothing to stitch: the shapes don't overlap."},
      {"one shape", [](ConversionsTest& t) { t.select_new(square(0, 0, 10)); }, combine(CombineOp::Union),
       "Select two or more filled shapes or closed outlines."},
      {"a shape and an open line",
       [](ConversionsTest& t) {
         // The square alone would qualify. The open line does not count towards the two shapes
         // needed, so this row ends in the same sentence as a single shape.
         t.select_new(square(0, 0, 10));
         t.select_new(line(10, false), Style::Run);
       },
       combine(CombineOp::Union), "Select two or more filled shapes or closed outlines."},
      {"an open line to a fill", [](ConversionsTest& t) { t.select_new(line(10, false), Style::Run); },
       convert(ConvertKind::Area), "Only closed outlines, columns and lettering can become fills."},
      {"a closed line to a column", [](ConversionsTest& t) { t.select_new(line(10, true), Style::Satin); },
       convert(ConvertKind::Column), "Only open satin lines become columns."},
      {"a fill to letters", [](ConversionsTest& t) { t.select_new(square(0, 0, 10)); }, convert(ConvertKind::Letters),
       "Select lettering first."},
      {"a line to outlines", [](ConversionsTest& t) { t.select_new(line(10, true), Style::Run); },
       convert(ConvertKind::RunOutlines), "Only fills turn into outlines."},
      {"a line to satin borders", [](ConversionsTest& t) { t.select_new(line(10, true), Style::Run); },
       convert(ConvertKind::SatinBorders), "Only fills turn into outlines."},
      {"empty lettering to stitches", [](ConversionsTest& t) { t.select_new(lettering(""), Style::SatinFill); },
       convert(ConvertKind::Stitches), "This object has no stitches yet."},
      {"two threads",
       [](ConversionsTest& t) {
         t.select_new(square(0, 0, 10));
         const ObjectId other = t.select_new(square(20, 0, 10));
         // Appending a copy of the front thread makes sure that index 1 exists before the second
         // square refers to it.
         t.app.front.design.threads.push_back(t.app.front.design.threads.front());
         t.app.front.design.get(other)->color = ThreadIndex{1};
       },
       [](App& a) { branch_selection(a); },
       "Branching joins objects sewn in the same thread; these use different threads."},
      {"one to branch", [](ConversionsTest& t) { t.select_new(square(0, 0, 10)); },
       [](App& a) { branch_selection(a); }, "Select two or more objects to branch."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.front.design.objects.clear();
    app.front.selection.clear();
    app.toasts.clear();
    c.setup(*this);
    // The setup is marked and committed before the depth is read. Left pending, it would be
    // recorded by the commit after the refusal, and the depth would grow for a reason unrelated to
    // the run.
    app.mark_changed();
    commit();
    clear_marks();
    // A full copy, not a reference, so that the comparison after the run sees any change in the
    // design, including threads and stored fields.
    const design::Design before = app.front.design;
    const std::vector<ObjectId> selected = app.front.selection;
    const std::size_t depth = app.front.history.undo_depth();

    c.run(app);
    // The flag is true here: a refusal shows as an error toast, while the successful operations in
    // this file expect false.
    EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{c.sentence, true}}));
    EXPECT_TRUE(app.front.design == before);
    EXPECT_EQ(app.front.selection, selected);
    EXPECT_EQ(marks(), false);
    // Committing again is what proves the history untouched. A change made without a mark or a
    // toast could otherwise sit unrecorded until the next idle frame.
    commit();
    EXPECT_EQ(app.front.history.undo_depth(), depth);
  }
}

// Here the outcome is silence, not a refusal: with no single live object there is nothing to
// judge, so not even a toast appears. One live object of the wrong kind gets a sentence instead,
// as the test above shows.
TEST_F(ConversionsTest, ConvertWithoutOneLiveObjectSelectedDoesNothingAtAll) {
  const ObjectId a = add(line(10, true), Style::Run);
  const ObjectId b = add(line(20, true), Style::Run);
  struct Case {
    std::string name;
    std::vector<ObjectId> selection;
  };
  // The three ways to miss exactly one live object: too few, too many, and the right count with an
  // id that finds nothing. Both lines are closed, so each on its own could become a fill.
  const std::vector<Case> cases = {
      {"nothing selected", {}},
      {"two selected", {a, b}},
      {"an id no longer in the design", {ObjectId{999}}},
  };
  // Settles the two added lines. The depth is expected to be zero after this commit and after each
  // later one, so any step in the history would come from a convert.
  commit();
  for (const Case& c : cases) {
    for (const ConvertKind kind : {ConvertKind::Area, ConvertKind::RunOutlines, ConvertKind::SatinBorders,
                                   ConvertKind::Column, ConvertKind::Letters, ConvertKind::Stitches}) {
      SCOPED_TRACE(c.name + " " + std::to_string(static_cast<int>(kind)));
      // Set again for every kind, so that a conversion which changed the selection cannot affect
      // the next pass.
      app.front.selection = c.selection;
      clear_marks();
      const design::Design before = app.front.design;
      convert(app, static_cast<std::uint8_t>(kind));
      EXPECT_TRUE(app.toasts.empty());
      EXPECT_TRUE(app.front.design == before);
      EXPECT_EQ(app.front.selection, c.selection);
      EXPECT_EQ(marks(), false);
      commit();
      EXPECT_EQ(app.front.history.undo_depth(), 0u);
    }
  }
}

// ---- converting ----

TEST_F(ConversionsTest, AConversionSelectsWhatItMadeAndSaysWhatItIsNow) {
  // The check runs on each object left in the design, so it may only state what holds for all of
  // them, such as every letter being in a group.
  struct Case {
    ConvertKind kind;
    design::Shape shape;
    Style style;
    std::string toast;
    std::size_t made;                                      // objects selected afterwards
    std::function<void(const design::EmbObject&)> check;  // of each of them
  };
  // Each row starts from a shape and style that its kind accepts. The line is closed for a fill
  // but open and satin for a column, the reverse of the refused rows.
  const std::vector<Case> cases = {
      {ConvertKind::Area, line(10, true), Style::Run, "Now a fill", 1,
       [](const design::EmbObject& o) {
         EXPECT_TRUE(std::holds_alternative<design::Area>(o.shape));
         EXPECT_EQ(o.style, Style::Tatami);
       }},
      {ConvertKind::RunOutlines, square(0, 0, 10), Style::Tatami, "Now outlines", 1,
       [](const design::EmbObject& o) { EXPECT_EQ(o.style, Style::Run); }},
      {ConvertKind::SatinBorders, square(0, 0, 10), Style::Tatami, "Now satin borders", 1,
       [](const design::EmbObject& o) { EXPECT_EQ(o.style, Style::Satin); }},
      {ConvertKind::Column, line(30, false), Style::Satin,
       "Now a column: drag either edge's points to shape its width", 1,
       [](const design::EmbObject& o) { EXPECT_TRUE(std::holds_alternative<design::Column>(o.shape)); }},
      {ConvertKind::Letters, lettering("Hi"), Style::SatinFill, "Each letter is now its own shape (grouped)", 2,
       [](const design::EmbObject& o) {
         // Only the presence of a group is checked here. That the letters share the same one is
         // left to the next test.
         EXPECT_FALSE(std::holds_alternative<design::Text>(o.shape));
         EXPECT_TRUE(o.group.has_value());
       }},
      {ConvertKind::Stitches, square(0, 0, 10), Style::Tatami, "Now plain stitches: edit them with the stitch tool (E)",
       1,
       [](const design::EmbObject& o) {
         const auto* s = std::get_if<design::Stitches>(&o.shape);
         // A failed assertion returns from this lambda only, which is enough to keep the null
         // pointer from being read in the next line.
         ASSERT_NE(s, nullptr);
         EXPECT_FALSE(s->pts.empty());
         // The points now live in the shape itself. Manual edits left beside them would be a
         // second set of stitches for the same object.
         EXPECT_FALSE(o.manual.has_value());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toast);
    app.front.design.objects.clear();
    app.front.selection.clear();
    app.toasts.clear();
    select_new(c.shape, c.style);
    clear_marks();
    convert(app, static_cast<std::uint8_t>(c.kind));
    EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{c.toast, false}}));
    EXPECT_EQ(marks(), true);
    // Both counts must hold before the loop indexes the selection and the objects side by side.
    // "Hi" gives two of each.
    ASSERT_EQ(app.front.selection.size(), c.made);
    // The selection is every object the conversion left, in sewing order.
    ASSERT_EQ(app.front.design.objects.size(), c.made);
    for (std::size_t i = 0; i < c.made; ++i) {
      EXPECT_EQ(app.front.selection[i], app.front.design.objects[i].id);
      c.check(app.front.design.objects[i]);
    }
  }
}

TEST_F(ConversionsTest, LettersShareOneGroup) {
  select_new(lettering("Tav"), Style::SatinFill);
  convert(app, static_cast<std::uint8_t>(ConvertKind::Letters));
  ASSERT_EQ(app.front.selection.size(), 3u);
  // The first letter's group is the yardstick for the others. Three letters without a group would
  // pass this comparison too, so the check in the conversion table above, that a group exists, is
  // needed as well.
  const auto group = object(app.front.selection[0]).group;
  for (const ObjectId id : app.front.selection) EXPECT_EQ(object(id).group, group);
}

// An object with hand edits becomes exactly those points: no regeneration, no toast, the
// same id still selected.
TEST_F(ConversionsTest, HandEditsBecomeThePlainStitchesAsTheyAre) {
  const ObjectId id = select_new(square(0, 0, 10));
  // The points mix a stitch, a jump and a trim at uneven places. Stitches generated afresh from
  // the square would not match them, nor would a copy that dropped the commands.
  const std::vector<ManualStitch> edited = {
      {{1.0, 1.0}, ManualCmd::Stitch}, {{4.5, 2.0}, ManualCmd::Jump}, {{9.0, 9.0}, ManualCmd::Trim}};
  design::EmbObject& o = *app.front.design.get(id);
  o.manual = edited;
  // Even an empty spec counts as present, so the check below can tell that the conversion removed
  // it.
  o.spec = design::paths::ShapeSpec{};
  clear_marks();
  convert(app, static_cast<std::uint8_t>(ConvertKind::Stitches));
  // This is the difference from the table above, where the same kind of conversion on a square
  // without edits announces itself with a toast.
  EXPECT_TRUE(app.toasts.empty());
  EXPECT_EQ(app.front.selection, std::vector<ObjectId>{id});
  EXPECT_EQ(marks(), true);
  const design::EmbObject& after = object(id);
  const auto* s = std::get_if<design::Stitches>(&after.shape);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->pts, edited);
  EXPECT_FALSE(after.manual.has_value());
  EXPECT_FALSE(after.spec.has_value());
  EXPECT_EQ(app.front.design.objects.size(), 1u);
}

TEST_F(ConversionsTest, OneConversionIsOneUndoStep) {
  const ObjectId id = select_new(line(10, true), Style::Run);
  // The new line gets its own place in the history first. Otherwise creating and converting it
  // would be recorded together, and the undo would remove the line as well.
  app.mark_changed();
  commit();
  const std::size_t depth = app.front.history.undo_depth();
  const design::Design before = app.front.design;
  convert(app, static_cast<std::uint8_t>(ConvertKind::Area));
  commit();
  EXPECT_EQ(app.front.history.undo_depth(), depth + 1);
  app.undo();
  // Finding a path under the old id shows that the undo went back exactly one step, to the line
  // before it became a fill.
  EXPECT_TRUE(std::holds_alternative<design::Path>(object(id).shape));
  EXPECT_EQ(app.front.design.objects.size(), before.objects.size());
}

// ---- branching ----

TEST_F(ConversionsTest, BranchingFourSaysFourAndKeepsThemSelected) {
  select_squares(4);
  const std::vector<ObjectId> four = app.front.selection;
  clear_marks();
  // The ids were copied beforehand, as branching is expected to keep all four objects and their
  // order, unlike a combine, which leaves one.
  branch_selection(app);
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{
                          {"Branched 4 objects: they sew on one thread, travelling inside the shapes", false}}));
  EXPECT_EQ(app.front.selection, four);
  EXPECT_EQ(marks(), true);
  // The flag is expected on every object except the last: true, true, true, false for four. It
  // links an object to the one after it, and nothing follows the last.
  for (std::size_t i = 0; i < four.size(); ++i) EXPECT_EQ(object(four[i]).seq.branch, i + 1 < four.size());
}

// ---- told runs ----

TEST_F(ConversionsTest, AToldRunFailsWithTheRowsReasonOrTheOperationsSentence) {
  // Runs a command by its id with no arguments and as a told run, then turns the outcome into an
  // answer whose text can be compared.
  const auto told_run = [&](std::string_view id) {
    return answer_of(commands::registry().run_inner(app, id, Value::object(), Origin::Told));
  };
  // Nothing selected: the convert rows refuse with their reason instead of answering
  // success for a conversion that did nothing.
  const Answer refused = told_run("object.convert.area");
  EXPECT_FALSE(refused.ok);
  // Tells a row that was unavailable from an operation that ran and failed. Here the row itself
  // refuses, so the text is its reason and not a conversion's sentence.
  EXPECT_TRUE(refused.disabled);
  EXPECT_EQ(refused.text, "Select one object");

  select_new(square(0, 0, 10));
  select_new(square(40, 0, 10));
  // Settled first, as the told run settles before it answers: the stitches are made now.
  app.rebuild();
  const design::Design before = app.front.design;
  const Answer apart = told_run("object.combine.intersect");
  EXPECT_FALSE(apart.ok);
  EXPECT_EQ(apart.text, "That leaves nothing to stitch: the shapes don't overlap.");
  EXPECT_TRUE(app.front.design == before);

  // The failed intersection left both squares selected, so this run can use them again. They share
  // no area, so excluding the overlap keeps both, now as one object. On failure the answer's text
  // is printed as the reason.
  const Answer united = told_run("object.combine.exclude");
  EXPECT_TRUE(united.ok) << united.text;
  EXPECT_EQ(app.front.design.objects.size(), 1u);
}

}  // namespace
