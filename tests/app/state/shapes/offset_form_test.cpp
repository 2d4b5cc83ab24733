/*
 * Drives the Offset sheet in its two modes, offsetting and removing overlaps, and the refresh that
 * keeps linked offsets in step with their sources. The sheet's choices live in
 * shape_forms(app).offset; of::view turns them and the selection into rows, and of::primary acts
 * on them. A linked offset holds its source's id and a key, and refresh_links recomputes its shape
 * when the source has changed. Tests that edit an object directly have to call mark_changed
 * themselves before the next frame. Counting the refresh's passes shows that idle frames and
 * designs without links cost nothing.
 */
#include "app/state/shapes/offset_form.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "design/design.hpp"
#include "ops/offsets.hpp"
#include "app/state/state_support.hpp"
#include "lettering/lettering.hpp"
#include "app/state/shapes/shape_forms.hpp"

namespace tavelo::app {
namespace {

namespace of = offset_form;
using design::Node;
using design::OffsetSides;
using Mode = ShapeForms::Offset::Mode;
using Row = of::Row;
using state_test::square;

// The helper shapes lie at different heights, so they do not overlap the square at 0 to 10 or one
// another.
design::Shape open_line() { return design::Path{{Node::corner({0, 30}), Node::corner({20, 30})}, false}; }
design::Shape closed_line() {
  // Three corners with the closing flag set: the outline returns to its start without repeating a
  // point.
  return design::Path{{Node::corner({0, 40}), Node::corner({10, 40}), Node::corner({10, 50})}, true};
}
// Two rails 20 mm long and 3 mm apart, both running in the same direction.
design::Shape column() {
  design::Column c;
  c.left = {Node::corner({0, 60}), Node::corner({20, 60})};
  c.right = {Node::corner({0, 63}), Node::corner({20, 63})};
  return c;
}

struct OffsetForm : ::testing::Test, state_test::StateTest {
  design::Design& design() { return app.front.design; }
  // Dereferences the lookup directly, so the id must still be in the design.
  design::EmbObject& object(ObjectId id) { return *design().get(id); }
  // A 10 mm square, selected, with its linked offset added through the sheet.
  std::pair<ObjectId, ObjectId> square_and_offset() {
    // select_new adds to the selection instead of replacing it; tests that need several shapes
    // selected rely on that.
    const ObjectId source = select_new(square(0, 0, 10));
    shape_forms(app).offset.distance = 2.0;
    app.open_sheet(SheetKind::Offset);
    of::primary(app);
    EXPECT_EQ(app.front.selection.size(), 1u);
    // After the button runs, the selection is the new offset and no longer its source.
    const ObjectId offset = app.front.selection.at(0);
    // Drops the message about the added offset, so callers see only what their own steps say.
    app.toasts.clear();
    return {source, offset};
  }
  // What the frame does between frames: the refresh, then the plan.
  void frame() {
    // Must come before the rebuild, so that the plan is made from the offsets' new shapes and not
    // their old ones.
    refresh_links(app);
    app.rebuild();
  }
  std::size_t count(std::string_view text) const {
    std::size_t n = 0;
    // Matches the whole text, so a message that merely contains it is not counted.
    for (const Toast& t : app.toasts) n += t.text == text ? 1u : 0u;
    return n;
  }
};

// ---- the view ----

TEST_F(OffsetForm, RowsFollowTheSelectionModeRowsAndSides) {
  enum Pick { Area, Line, Loop, Col, Lettering };
  struct Case {
    std::vector<Pick> picks;
    Mode mode;
    std::uint32_t rows;
    OffsetSides sides;
    // Compared as a list, so the order of the rows counts as well as their presence.
    std::vector<Row> shown;
  };
  // These two rows come first for every selection in Offset mode; removing overlaps shows a single
  // row of its own.
  const std::vector<Row> base{Row::Distance, Row::CornersAndRows};
  const auto with = [&](std::vector<Row> more) {
    std::vector<Row> out = base;
    out.insert(out.end(), more.begin(), more.end());
    return out;
  };
  // Each extra row has its own condition: Spacing needs more than one row, Lines an open line,
  // Ends an open line offset on both sides, and Holes a fill, a column or lettering. Replace
  // closes the list.
  const std::vector<Case> cases{
      {{Area}, Mode::Offset, 1, OffsetSides::Both, with({Row::Holes, Row::Replace})},
      {{Col}, Mode::Offset, 1, OffsetSides::Both, with({Row::Holes, Row::Replace})},
      {{Lettering}, Mode::Offset, 1, OffsetSides::Both, with({Row::Holes, Row::Replace})},
      {{Line}, Mode::Offset, 1, OffsetSides::Both, with({Row::Lines, Row::Ends, Row::Replace})},
      {{Line}, Mode::Offset, 1, OffsetSides::One, with({Row::Lines, Row::Replace})},
      // A closed line is neither an open line nor a fill.
      {{Loop}, Mode::Offset, 1, OffsetSides::Both, with({Row::Replace})},
      {{Area, Line}, Mode::Offset, 1, OffsetSides::Both, with({Row::Lines, Row::Ends, Row::Holes, Row::Replace})},
      {{Area}, Mode::Offset, 2, OffsetSides::Both, with({Row::Spacing, Row::Holes, Row::Replace})},
      // Rows 0 counts as 1: no spacing to show.
      {{Area}, Mode::Offset, 0, OffsetSides::Both, with({Row::Holes, Row::Replace})},
      {{}, Mode::Offset, 3, OffsetSides::Both, with({Row::Spacing, Row::Replace})},
      {{Area, Line}, Mode::RemoveOverlaps, 3, OffsetSides::Both, {Row::Overlap}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // Only the selection is cleared. Shapes from earlier cases stay in the design, which does no
    // harm as the rows follow what is selected.
    app.front.selection.clear();
    for (const Pick p : c.picks) {
      switch (p) {
        case Area: select_new(square(0, 0, 10)); break;
        case Line: select_new(open_line(), design::params::Style::Run); break;
        case Loop: select_new(closed_line(), design::params::Style::Run); break;
        case Col: select_new(column(), design::params::Style::Satin); break;
        case Lettering: select_new(design::Text{}, design::params::Style::SatinFill); break;
      }
    }
    // All three choices are set for every case, since the form keeps whatever the previous case
    // left in it.
    shape_forms(app).offset.mode = c.mode;
    shape_forms(app).offset.rows = c.rows;
    shape_forms(app).offset.sides = c.sides;
    const of::View v = of::view(app);
    // The cases have no names, so the index in the message tells which one failed.
    EXPECT_EQ(v.rows, c.shown) << "case " << i;
    EXPECT_EQ(v.nothing_selected, c.picks.empty()) << "case " << i;
    EXPECT_EQ(v.can_run, !c.picks.empty()) << "case " << i;
  }
}

TEST_F(OffsetForm, EachModeHasItsTitleNoteAndButton) {
  select_new(square(0, 0, 10));
  shape_forms(app).offset.mode = Mode::Offset;
  of::View v = of::view(app);
  // The button carries the same text as the title in both modes.
  EXPECT_EQ(std::pair(v.title, v.primary), std::pair(of::offset_title, of::offset_title));
  EXPECT_EQ(v.note, "Kept an exact distance from each selected shape as it changes.");
  EXPECT_FALSE(v.removing);
  shape_forms(app).offset.mode = Mode::RemoveOverlaps;
  v = of::view(app);
  EXPECT_EQ(std::pair(v.title, v.primary), std::pair(of::overlaps_title, of::overlaps_title));
  EXPECT_EQ(v.note, "Cuts each selected shape where later ones cover it, so layers don't stack up.");
  EXPECT_TRUE(v.removing);
}

// A plain TEST is enough here, as these functions work on their arguments alone and need no app.
TEST(OffsetFormText, ResizedAndTrimmedSentences) {
  EXPECT_EQ(of::resized_text(1.5, false), "Grown by 1.5 mm");
  // Zero counts as growing, so the sentence changes only for distances below zero.
  EXPECT_EQ(of::resized_text(0.0, false), "Grown by 0.0 mm");
  EXPECT_EQ(of::resized_text(-2.0, false), "Shrunk by 2.0 mm");
  // The sign is replaced by the word, and the length is converted: 2.54 mm divided by 25.4 is 0.10
  // in.
  EXPECT_EQ(of::resized_text(-2.54, true), "Shrunk by 0.10 in");
  EXPECT_EQ(of::trimmed_text(1), "Trimmed 1 shape");
  EXPECT_EQ(of::trimmed_text(2), "Trimmed 2 shapes");
  EXPECT_EQ(of::rows_used(0), 1u);
  EXPECT_EQ(of::rows_used(7), 7u);
}

TEST_F(OffsetForm, SettingsAreTheTemplateTheButtonAndPreviewShare) {
  // Held by reference, so the assignments further down change the form itself.
  ShapeForms::Offset& f = shape_forms(app).offset;
  // The start values.
  EXPECT_EQ(f.mode, Mode::Offset);
  EXPECT_EQ(f.overlap, 0.4);
  EXPECT_FALSE(f.replace);
  OffsetTemplate t = offset_settings(app);
  // The template has no real source; an added offset carries the id of the shape it was made from.
  EXPECT_EQ(t.link.source, ObjectId{0});
  EXPECT_EQ(t.link.distance, 1.0);
  EXPECT_EQ(t.link.mitre_limit, 4.0);
  EXPECT_EQ(t.link.corners, design::OffsetCorners::Round);
  EXPECT_TRUE(t.link.holes);
  EXPECT_EQ(t.link.sides, OffsetSides::Both);
  EXPECT_EQ(t.link.ends, design::OffsetEnds::Round);
  EXPECT_EQ(std::pair(t.rows, t.spacing), std::pair(std::size_t{1}, 1.5));
  f.distance = -3.0;
  f.corners = design::OffsetCorners::Bevel;
  f.holes = false;
  f.sides = OffsetSides::One;
  f.ends = design::OffsetEnds::Flat;
  f.rows = 0;
  f.spacing = 2.5;
  // The template is a snapshot of the form, so it has to be asked for again after the changes.
  t = offset_settings(app);
  EXPECT_EQ(t.link.distance, -3.0);
  EXPECT_EQ(t.link.corners, design::OffsetCorners::Bevel);
  EXPECT_FALSE(t.link.holes);
  EXPECT_EQ(t.link.sides, OffsetSides::One);
  EXPECT_EQ(t.link.ends, design::OffsetEnds::Flat);
  // The form's 0 rows reach the template as 1, the same rule that rows_used applies.
  EXPECT_EQ(std::pair(t.rows, t.spacing), std::pair(std::size_t{1}, 2.5));
}

// ---- the buttons ----

TEST_F(OffsetForm, LinkedOffsetsAreAddedSelectedAndTold) {
  struct Case {
    std::uint32_t rows;
    std::size_t made;
  };
  // Rows 0 behaves like 1, and 3 rows give three separate objects.
  for (const Case c : {Case{1, 1}, Case{0, 1}, Case{3, 3}}) {
    design().objects.clear();
    app.front.selection.clear();
    app.toasts.clear();
    const ObjectId source = select_new(square(0, 0, 10));
    shape_forms(app).offset.rows = c.rows;
    app.open_sheet(SheetKind::Offset);
    // Cleared after the setup, so the mark checked below can only come from the button.
    clear_marks();
    of::primary(app);
    EXPECT_EQ(app.sheet, SheetKind::None);
    EXPECT_EQ(design().objects.size(), 1 + c.made) << c.rows;
    ASSERT_EQ(app.front.selection.size(), c.made) << c.rows;
    for (const ObjectId id : app.front.selection) {
      ASSERT_TRUE(object(id).link);
      // With several rows, each one is linked to the original shape, not to the row before it.
      EXPECT_EQ(object(id).link->source, source);
    }
    EXPECT_EQ(marks(), true);
    EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{std::string(of::linked_added), false}}));
    // The choices stay for the next time.
    EXPECT_EQ(shape_forms(app).offset.rows, c.rows);
  }
}

TEST_F(OffsetForm, ReplacingReshapesTheSelectionAndSaysByHowMuch) {
  struct Case {
    double d;
    const char* told;
    // The distance applies on both sides: 10 + 2 * 1.5 is 13, and 10 - 2 * 2 is 6.
    double side;  // of the square afterwards
  };
  for (const Case c : {Case{1.5, "Grown by 1.5 mm", 13.0}, Case{-2.0, "Shrunk by 2.0 mm", 6.0}}) {
    design().objects.clear();
    app.front.selection.clear();
    app.toasts.clear();
    const ObjectId id = select_new(square(0, 0, 10));
    shape_forms(app).offset.replace = true;
    shape_forms(app).offset.distance = c.d;
    app.open_sheet(SheetKind::Offset);
    of::primary(app);
    EXPECT_EQ(app.sheet, SheetKind::None);
    EXPECT_EQ(design().objects.size(), 1u);
    // The shape is changed in place: it keeps its id and stays selected, and no link is made.
    EXPECT_EQ(app.front.selection, (std::vector<ObjectId>{id}));
    EXPECT_FALSE(object(id).link);
    const geom::BBox box = design::outline_bbox(object(id));
    EXPECT_NEAR(box.max.x - box.min.x, c.side, 0.05) << c.d;
    EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{c.told, false}}));
  }
}

TEST_F(OffsetForm, RemovingOverlapsCountsTheTrimmedShapes) {
  struct Case {
    // Later squares cover earlier ones. With left edges 0 and 5, the first loses its part from 5
    // to 10. With 0, 4 and 8, the first two are trimmed, and the last has nothing above it.
    std::vector<double> xs;  // 10 mm squares' left edges, in sewing order
    std::string told;
    bool changed;
  };
  const std::vector<Case> cases{
      {{0, 5}, "Trimmed 1 shape", true},
      {{0, 4, 8}, "Trimmed 2 shapes", true},
      {{0, 30}, "Nothing was hidden, so nothing changed", false},
  };
  for (const Case& c : cases) {
    design().objects.clear();
    app.front.selection.clear();
    app.toasts.clear();
    // The order of adding is the sewing order, so the list's order decides which square gets cut.
    for (const double x : c.xs) select_new(square(x, 0, 10));
    // A separate copy, as the button works on the design itself.
    const design::Design before = design().clone();
    shape_forms(app).offset.mode = Mode::RemoveOverlaps;
    app.open_sheet(SheetKind::Offset);
    clear_marks();
    of::primary(app);
    EXPECT_EQ(app.sheet, SheetKind::None) << c.told;
    EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{c.told, false}}));
    // Nothing hidden leaves no edit behind to undo.
    EXPECT_EQ(marks(), c.changed) << c.told;
    if (!c.changed) {
      EXPECT_EQ(design().objects, before.objects);
    }
  }
}

TEST_F(OffsetForm, NothingSelectedRunsNothingAndCancelKeepsTheChoices) {
  // Uses add rather than select_new, so the design has a shape but the selection stays empty.
  add(square(0, 0, 10));
  app.open_sheet(SheetKind::Offset);
  shape_forms(app).offset.distance = 4.0;
  of::primary(app);
  // With nothing to work on, the button leaves the sheet open, so a selection can still be made.
  EXPECT_EQ(app.sheet, SheetKind::Offset);
  EXPECT_EQ(design().objects.size(), 1u);
  EXPECT_TRUE(app.toasts.empty());
  of::cancel(app);
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_EQ(shape_forms(app).offset.distance, 4.0);
}

// ---- the refresh ----

TEST_F(OffsetForm, ALoadedDesignOnlyStoresItsKeys) {
  const auto [source, offset] = square_and_offset();
  design::Design saved = design().clone();
  // Without keys, the refresh has nothing to compare the sources with. It keeps the stored shapes
  // and only records new keys.
  for (design::EmbObject& o : saved.objects) o.link_key.reset();
  // Taken before the design is moved into the tab below.
  const design::Shape shape = saved.get(offset)->shape;
  app.show_in_tab(std::move(saved), std::nullopt, host);
  const std::uint64_t passes = links_seen(app).passes;
  clear_marks();
  refresh_links(app);
  // One pass over the design is needed to store the keys, even though no shape changes.
  EXPECT_EQ(links_seen(app).passes, passes + 1);
  EXPECT_TRUE(object(offset).link_key);
  EXPECT_EQ(object(offset).shape, shape);
  // Storing a key is not an edit, so a design that was just opened does not count as changed.
  EXPECT_EQ(marks(), false);
  EXPECT_TRUE(app.toasts.empty());
}

TEST_F(OffsetForm, ASourceEditIsFollowedWithoutANewChange) {
  const auto [source, offset] = square_and_offset();
  frame();  // stores the new offset's key
  object(source).translate(7.0, 0.0);
  // The object was moved directly rather than through an edit function, so the change has to be
  // reported by hand.
  app.mark_changed();
  // Commits the source's move and clears the edited flag, so anything set after the next frame
  // would come from the offset following it.
  app.front.history.commit(design());
  app.front.edited = false;
  frame();
  // Re-planned, but no second edit to undo and nothing new to save.
  EXPECT_FALSE(app.front.history.changed);
  EXPECT_FALSE(app.front.edited);
  EXPECT_FALSE(app.front.replan);
  // Worked out afresh from the moved source and the offset's own link, to compare with what the
  // refresh stored.
  const auto wanted = ops::linked_result(object(source), *object(offset).link, *app.fonts);
  ASSERT_TRUE(wanted);
  EXPECT_EQ(object(offset).shape, wanted->shape);
  // The source now starts at x = 7 and the offset lies 2 mm outside it, so it starts at 5.
  EXPECT_NEAR(design::outline_bbox(object(offset)).min.x, 5.0, 0.05);
}

TEST_F(OffsetForm, AnAgentsCatchUpFollowsTheSourceBeforeAnswering) {
  const auto [source, offset] = square_and_offset();
  frame();
  object(source).translate(0.0, 6.0);
  app.mark_changed();
  // Does the work of a whole frame by itself; frame() is left out on purpose.
  app.catch_up();
  // The source's top edge moved from 0 to 6, and the offset lies 2 mm beyond it, at 4.
  EXPECT_NEAR(design::outline_bbox(object(offset)).min.y, 4.0, 0.05);
  // Planned with the offset where it now is.
  EXPECT_FALSE(app.front.replan);
}

TEST_F(OffsetForm, AMovedOffsetSnapsBack) {
  const auto [source, offset] = square_and_offset();
  frame();
  const design::Shape kept = object(offset).shape;
  app.front.selection = {offset};
  // Moves only the offset. Its source stays put, so recomputing has to give back the shape it had
  // before.
  translate_selected(app, 5.0, 5.0);
  EXPECT_NE(object(offset).shape, kept);
  frame();
  EXPECT_EQ(object(offset).shape, kept);
}

TEST_F(OffsetForm, ARecomputedOffsetTakesAStyleItsNewShapeMayWear) {
  const ObjectId line = select_new(open_line(), design::params::Style::Run);
  shape_forms(app).offset.sides = OffsetSides::One;
  app.open_sheet(SheetKind::Offset);
  of::primary(app);
  const ObjectId offset = app.front.selection.at(0);
  // Offsetting a line to one side gives a path again, which is what makes a fill style unsuitable
  // for it.
  ASSERT_TRUE(std::holds_alternative<design::Path>(object(offset).shape));
  frame();
  // A fill style no line may wear, as an old file might hold it.
  object(offset).style = design::params::Style::Tatami;
  // The source has to change, because the style is corrected when the offset's shape is
  // recomputed.
  object(line).translate(0.0, 3.0);
  app.mark_changed();
  frame();
  EXPECT_EQ(object(offset).style, design::params::Style::Run);
}

TEST_F(OffsetForm, ADeletedSourceLeavesTheOffsetUnlinkedAndToldOnce) {
  const auto [source, offset] = square_and_offset();
  frame();
  // The last computed shape is what remains once there is no source to follow.
  const design::Shape kept = object(offset).shape;
  app.front.selection = {source};
  delete_selected(app);
  app.toasts.clear();
  // Runs several frames, so a message repeated on each of them would be counted more than once.
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_FALSE(object(offset).link);
  EXPECT_EQ(object(offset).shape, kept);
  EXPECT_EQ(count(of::source_deleted), 1u);
  EXPECT_EQ(app.toasts.size(), 1u);
}

TEST_F(OffsetForm, AnIdleFrameLooksAtNothing) {
  const ObjectId source = square_and_offset().first;
  app.front.history.commit(design());
  frame();
  frame();  // the plan that followed the last look
  // Counted from here, as adding the offset and storing its key have already taken passes.
  const std::uint64_t settled = links_seen(app).passes;
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(links_seen(app).passes, settled);
  // An edit, and its undo, are each looked at.
  app.front.selection = {source};
  translate_selected(app, 3.0, 0.0);
  frame();
  const std::uint64_t moved = links_seen(app).passes;
  // Only a rise is asked for, as the exact number of passes after an edit is not part of the rule.
  EXPECT_GT(moved, settled);
  app.undo();
  frame();
  EXPECT_GT(links_seen(app).passes, moved);
  // A tab switch brings another document to look at.
  const std::uint64_t undone = links_seen(app).passes;
  // A clone has the same contents, so it is the switch to another document that calls for a new
  // look, not a difference in shapes.
  design::Design other = design().clone();
  app.show_in_tab(std::move(other), std::nullopt, host);
  frame();
  EXPECT_GT(links_seen(app).passes, undone);
}

TEST_F(OffsetForm, ADesignWithoutLinksIsNeverGoneThrough) {
  select_squares(3);
  for (int i = 0; i < 3; ++i) {
    translate_selected(app, 1.0, 0.0);
    frame();
  }
  // The squares do move here, but with no link in the design the refresh stops before counting a
  // pass.
  EXPECT_EQ(links_seen(app).passes, 0u);
}

// ---- detaching ----

TEST_F(OffsetForm, DetachFreesEveryLinkedOffsetSelected) {
  const ObjectId source = select_new(square(0, 0, 10));
  shape_forms(app).offset.rows = 2;
  app.open_sheet(SheetKind::Offset);
  of::primary(app);
  const std::vector<ObjectId> offsets = app.front.selection;
  ASSERT_EQ(offsets.size(), 2u);
  // The source is selected too, to show that an object without a link is passed over.
  app.front.selection = {source, offsets[0], offsets[1]};
  app.toasts.clear();
  clear_marks();
  detach_offset(app);
  for (const ObjectId id : offsets) EXPECT_FALSE(object(id).link);
  // The freed offsets are the selection; the plain source leaves it.
  EXPECT_EQ(app.front.selection, offsets);
  EXPECT_EQ(marks(), true);
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{std::string(of::detached), false}}));
  // Following its source no more: moving the source leaves them be.
  const design::Shape kept = object(offsets[0]).shape;
  object(source).translate(4.0, 0.0);
  app.mark_changed();
  frame();
  EXPECT_EQ(object(offsets[0]).shape, kept);
}

}  // namespace
}  // namespace tavelo::app
