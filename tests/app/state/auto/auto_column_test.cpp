// The settings column's and colour list's decisions on hand-made analyses and previews:
// the colour counts, the patch block, the finished size, the notes, which colours get a
// row and what they are offered, the menu ids, the upkeep of the stored choices, and the
// thread picker's matching and order.
#include "app/state/auto/auto_column.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "color/color.hpp"
#include "design/design.hpp"
#include "app/state/state_support.hpp"

namespace tavelo::app {
namespace auto_ {
namespace {

using autodigitize::Analysis;
using autodigitize::AutoOpts;
using autodigitize::ColourEdit;
using autodigitize::PatchMode;
using autodigitize::Region;

Rgb rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return Rgb{r, g, b}; }

// Found colours with a thread each: "Thread i", code "C{i}" unless `coded` is false.
Analysis analysis_of(const std::vector<Rgb>& colours, bool coded = true) {
  // Colour i gets swatch i and thread i. The lists must stay the same length and order, because a
  // colour index is used for both.
  Analysis a;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    // The swatch keeps its colour in Oklab, so the tests below get their expected values back
    // through found_rgb instead of repeating the RGB literals.
    a.swatches.push_back({1, color::oklab(colours[i])});
    design::Thread t = design::Thread::make("Thread " + std::to_string(i), colours[i]);
    if (coded) t.code = "C" + std::to_string(i);
    a.threads.push_back(t);
  }
  return a;
}

// Adds a region without pixels. The colour list depends on a region's colour and kind, so no
// geometry is needed.
void add_part(Analysis& a, ColourIndex colour) {
  Region r;
  r.colour = colour;
  a.regions.push_back(r);
}

Preview preview_with(std::uint64_t colours_found) {
  Preview p;
  p.analysis.colours_found = colours_found;
  return p;
}

// ---- the settings column ----

TEST(ColourCount, UntickingStartsFromThePreviewsCount) {
  // Without a preview the count starts at 6. With one it is the number found, held to 1 to 15, so
  // 23 gives 15 and 0 gives 1.
  const struct {
    std::optional<std::uint64_t> found;  // none: no preview
    std::uint32_t count;
  } cases[] = {{std::nullopt, 6}, {23, 15}, {0, 1}, {7, 7}, {15, 15}, {16, 15}, {1, 1}};
  for (const auto& c : cases) {
    std::optional<Preview> preview;
    if (c.found) preview = preview_with(*c.found);
    EXPECT_EQ(starting_colour_count(preview), c.count) << (c.found ? std::to_string(*c.found) : "no preview");
  }
}

TEST(ColourCount, ATypedCountIsRoundedAndHeldToTheRange) {
  // Rounding comes with halves going up, as 8.5 to 9 shows where rounding to even would give 8.
  // The result is held to 1 to 15, which also takes care of the infinities. The second argument of
  // the call, 4, is the stored count and doesn't affect these cases.
  const struct {
    double typed;
    std::uint32_t stored;
  } cases[] = {{0, 1},
               {40, 15},
               {7.6, 8},
               {7.4, 7},
               {1, 1},
               {15, 15},
               {15.4, 15},
               {-3, 1},
               {0.5, 1},
               {8.5, 9},
               {std::numeric_limits<double>::infinity(), 15},
               {-std::numeric_limits<double>::infinity(), 1}};
  for (const auto& c : cases) EXPECT_EQ(thread_colours(c.typed, 4), c.stored) << c.typed;
  // NaN compares false with both bounds, so limiting the range can't catch it. It needs a rule of
  // its own, which is to leave the stored count alone.
  EXPECT_EQ(thread_colours(std::nan(""), 4), 4u) << "not a number keeps the stored count";
}

TEST(PatchBlock, ShowsWithAPreviewWhenOnOrPatchLike) {
  // The block needs a preview, and then either the mode On or a picture that looks like a patch.
  // Off doesn't hide it for a patch-like picture, and Auto alone doesn't show it.
  const struct {
    bool preview;
    PatchMode mode;
    bool patch_like;
    bool shown;
  } cases[] = {
      {false, PatchMode::On, true, false},   {true, PatchMode::On, false, true}, {true, PatchMode::Auto, true, true},
      {true, PatchMode::Auto, false, false}, {true, PatchMode::Off, true, true}, {true, PatchMode::Off, false, false},
  };
  for (const auto& c : cases) {
    std::optional<Preview> preview;
    if (c.preview) {
      preview.emplace();
      preview->analysis.looks_like_patch = c.patch_like;
    }
    AutoOpts opts;
    opts.patch_mode = c.mode;
    EXPECT_EQ(patch_block_shown(preview, opts), c.shown)
        << c.preview << " " << static_cast<int>(c.mode) << " " << c.patch_like;
  }
}

TEST(PatchBlock, UntickingThenTickingGivesAutomaticNotOn) {
  AutoOpts opts;
  // Starting from On shows that the earlier choice isn't restored: after off and on again the mode
  // is Auto. For a picture that isn't patch-like the block is then hidden, by the rule tested
  // above.
  opts.patch_mode = PatchMode::On;
  opts.patch_mode = patch_mode_for(false);
  EXPECT_EQ(opts.patch_mode, PatchMode::Off);
  opts.patch_mode = patch_mode_for(true);
  EXPECT_EQ(opts.patch_mode, PatchMode::Auto);
}

TEST(PatchBlock, TheBorderChoiceIsMerrowUnlessSatin) {
  AutoOpts opts;
  // An empty border_kind stands for satin. It is cleared explicitly so that the test doesn't rest
  // on the default.
  opts.border_kind.reset();
  EXPECT_FALSE(border_is_merrow(opts));
  set_border(opts, true);
  EXPECT_EQ(opts.border_kind, design::params::MerrowLook::Rope);
  EXPECT_TRUE(border_is_merrow(opts));
  // Choosing satin has to empty the option again, not store some other look in it.
  set_border(opts, false);
  EXPECT_FALSE(opts.border_kind.has_value());
}

TEST(PatchBlock, TheFillColourComesFromTheFoundPatch) {
  Analysis a = analysis_of({rgb(200, 20, 20), rgb(20, 20, 200)});
  EXPECT_EQ(patch_fill(a), std::nullopt);
  a.patch.emplace();
  // Border and fill get different colours, so returning the border by mistake would fail the next
  // check.
  a.patch->border = 0;
  a.patch->fill = 1;
  EXPECT_EQ(patch_fill(a), found_rgb(a, 1));
  // There are two found colours, so index 7 is out of range. A patch can be present and still give
  // no fill colour.
  a.patch->fill = 7;
  EXPECT_EQ(patch_fill(a), std::nullopt) << "a fill past the found colours names none";
}

TEST(FinishedSize, TheBuiltDesignsBoxInTheLibrarysUnits) {
  // The square is 50.8 mm wide, exactly two inches, so neither unit involves rounding. Its
  // position at (-10, 5) must not enter the size.
  design::Design built;
  (void)built.add(state_test::square(-10, 5, 50.8), design::params::Style::Tatami, ThreadIndex{0});
  EXPECT_EQ(finished_size(built, production::Units::Millimetres), "50.8 \u00d7 50.8 mm");
  EXPECT_EQ(finished_size(built, production::Units::Inches), "2.00 \u00d7 2.00 in");

  // A design with nothing in it has no extent to measure, and the text must still read as zeros
  // with the usual number of decimals.
  const design::Design empty;
  EXPECT_EQ(finished_size(empty, production::Units::Millimetres), "0.0 \u00d7 0.0 mm");
  EXPECT_EQ(finished_size(empty, production::Units::Inches), "0.00 \u00d7 0.00 in");
}

TEST(Notes, TheDenseNoteCountsSpots) {
  EXPECT_EQ(dense_note(0), std::nullopt);
  // One spot has its own singular wording, so the whole sentence is compared here. For three,
  // checking the start is enough to see the count and the plural.
  EXPECT_EQ(dense_note(1),
            "1 spot is denser than the machine likes: stitches there may pucker the fabric or break needles. Lighter "
            "fill spacing helps.");
  ASSERT_TRUE(dense_note(3).has_value());
  EXPECT_TRUE(dense_note(3)->starts_with("3 spots are denser than the machine likes:")) << *dense_note(3);
}

TEST(Notes, WorthKnowingOnlyForTheCurrentPreview) {
  AutoState state;
  // The notes appear while three things hold: there is a preview, its generation equals the
  // state's, and `last` is set. This state meets them all, and the copies below change one aspect
  // at a time.
  state.generation = 4;
  state.last = std::pair{AutoOpts{}, false};
  state.preview.emplace();
  state.preview->generation = 4;
  state.preview->result.notes = {"First.", "Second."};
  state.preview->dense_cells = 2;
  const std::vector<std::string> notes = worth_knowing(state);
  ASSERT_EQ(notes.size(), 3u);
  // The run's own notes come first, in their order, and the note about dense spots is added at the
  // end.
  EXPECT_EQ(notes[0], "First.");
  EXPECT_EQ(notes[1], "Second.");
  EXPECT_TRUE(notes[2].starts_with("2 spots are denser")) << notes[2];

  AutoState stale = state;
  stale.generation = 5;
  EXPECT_TRUE(worth_knowing(stale).empty()) << "options changed since the run";
  AutoState uncounted = state;
  // The generations still match here, so the missing `last` alone is enough to silence the notes.
  uncounted.last.reset();
  EXPECT_TRUE(worth_knowing(uncounted).empty());
  AutoState quiet = state;
  // With no notes and no dense cells the list is empty, so the preview being current adds nothing
  // by itself.
  quiet.preview->result.notes.clear();
  quiet.preview->dense_cells = 0;
  EXPECT_TRUE(worth_knowing(quiet).empty());
}

TEST(Notes, TheStitchesNoteNamesTheChart) {
  EXPECT_EQ(stitches_note("Brother (PES/PEC chart)"),
            "Threads come from the Brother (PES/PEC chart) chart, the nearest by eye (CIEDE2000). Setup chooses the "
            "chart.");
  // The name goes in as it is. An empty one leaves two spaces in a row and isn't replaced by other
  // wording.
  EXPECT_EQ(stitches_note(""),
            "Threads come from the  chart, the nearest by eye (CIEDE2000). Setup chooses the chart.");
}

// ---- the colour list ----

// 0 the background, unsewn; 1 and 2 a gradient; 3 nobody's; 4 unsewn; 5 a word's thread;
// 6 a part's colour whose only part is not sewn.
struct ListCase : ::testing::Test {
  ListCase() {
    a = analysis_of({rgb(250, 250, 250), rgb(200, 20, 20), rgb(220, 60, 60), rgb(20, 200, 20), rgb(20, 20, 200),
                     rgb(240, 200, 0), rgb(90, 40, 10)});
    a.background = 0;
    a.dropped = {0, 4};
    add_part(a, 1);
    add_part(a, 2);
    add_part(a, 6);
    // This is the part of colour 6, added on the line before.
    a.regions.back().kind = autodigitize::RegionKind::Skip;
    a.gradients = {{1, 2}};
    autodigitize::Rebuild word;
    word.text = "ACME";
    // The word carries a thread, not a colour index. Colour 5 has no region, so its row and its
    // place among the merge targets come from matching this thread.
    a.words.emplace_back(word, a.threads[5]);
  }
  Analysis a;
};

TEST_F(ListCase, RowsForUnsewnPartAndWordColoursWithoutLaterGradientMembers) {
  // A colour gets a row if it is unsewn, has a part, even a skipped one, or is a word's thread.
  // That gives 0, 1, 2, 4, 5 and 6; colour 2 then goes because the gradient is shown by its first
  // member.
  const std::vector<ColourRow> rows = colour_rows(a);
  std::vector<ColourIndex> indices;
  std::vector<std::string> labels;
  for (const ColourRow& r : rows) {
    indices.push_back(r.index);
    labels.push_back(r.label);
  }
  EXPECT_EQ(indices, (std::vector<ColourIndex>{0, 1, 4, 5, 6}));
  // The background's label takes precedence over plain "Not sewn", although colour 0 is in the
  // dropped list too. A gradient's row shows the thread's name without its code.
  EXPECT_EQ(labels, (std::vector<std::string>{"Background, not sewn", "Thread 1 (a gradient)", "Not sewn",
                                              "C5 Thread 5", "C6 Thread 6"}));
  EXPECT_TRUE(rows[0].background && rows[0].unsewn);
  EXPECT_TRUE(rows[2].unsewn && !rows[2].background);
  EXPECT_FALSE(rows[1].unsewn);
  // A row's colour is the found colour, not its thread's.
  EXPECT_EQ(rows[1].colour, found_rgb(a, 1));
}

TEST_F(ListCase, ATwillPatchsBorderColourIsListedWithItsThread) {
  // Colour 3 has no part: it is the band round the edge, sewn as the patch's border.
  autodigitize::PatchFound patch;
  // Colour 3 had no row before. As the border it gets one, in index order between 1 and 4, while
  // the fill colour 4 stays "Not sewn" because it is still dropped.
  patch.border = 3;
  patch.fill = 4;
  a.patch = patch;
  std::vector<std::string> labels;
  for (const ColourRow& r : colour_rows(a)) labels.push_back(r.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Background, not sewn", "Thread 1 (a gradient)", "C3 Thread 3",
                                              "Not sewn", "C5 Thread 5", "C6 Thread 6"}));
}

TEST_F(ListCase, AThreadWithoutACodeIsLabelledByName) {
  // One colour with one part and no code, so the label is the name alone, with no blank in front.
  Analysis plain = analysis_of({rgb(10, 10, 10)}, false);
  add_part(plain, 0);
  ASSERT_EQ(colour_rows(plain).size(), 1u);
  EXPECT_EQ(colour_rows(plain)[0].label, "Thread 0");
}

TEST_F(ListCase, MergeTargetsAreSewnPartOrWordColours) {
  // Unlike the rows, the targets include the later gradient member 2 and leave out the unsewn
  // colours 0 and 4. Colour 3 is missing because nothing uses it.
  EXPECT_EQ(merge_targets(a), (std::vector<ColourIndex>{1, 2, 5, 6}));
  // The gradient's second member is offered, under its own thread's name, and a colour
  // never to itself.
  const std::vector<ColourIndex> targets = merge_targets(a);
  // The last argument is the colour being merged, which is taken out of the list. The ids carry
  // the colour index and not the position in the menu, so the second entry is "merge:5".
  const std::vector<MenuEntry> entries = merge_entries(a, targets, 1);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].id, "merge:2");
  EXPECT_EQ(entries[0].label, "Thread 2");
  EXPECT_EQ(entries[1].id, "merge:5");
  EXPECT_EQ(entries[2].id, "merge:6");
}

TEST_F(ListCase, AColourAloneHasNothingToMergeInto) {
  Analysis alone = analysis_of({rgb(250, 250, 250), rgb(20, 20, 20), rgb(200, 0, 0)});
  // Colour 2 has a part but is dropped, so it is no target. That leaves colour 1, which can't be
  // merged into itself.
  alone.dropped = {0, 2};
  add_part(alone, 1);
  add_part(alone, 2);
  const std::vector<ColourIndex> targets = merge_targets(alone);
  EXPECT_EQ(targets, (std::vector<ColourIndex>{1}));
  EXPECT_TRUE(merge_entries(alone, targets, 1).empty());
}

TEST(MergeIds, ADecimalAfterThePrefixWithAnOptionalPlus) {
  // After the prefix comes at most one plus, then digits up to the very end. Leading zeros are
  // fine, so "007" is 7. Blanks, trailing letters, a minus and a number too large for the index
  // give nothing, not a partial or wrapped value.
  const struct {
    const char* id;
    std::optional<std::size_t> index;
  } cases[] = {
      {"merge:3", 3},
      {"merge:+3", 3},
      {"merge:0", 0},
      {"merge:007", 7},
      {"merge:x", std::nullopt},
      {"merge:", std::nullopt},
      {"merge:+", std::nullopt},
      {"merge:++3", std::nullopt},
      {"merge:-3", std::nullopt},
      {"merge: 3", std::nullopt},
      {"merge:3x", std::nullopt},
      {"merge:3 ", std::nullopt},
      {"merge:99999999999999999999999", std::nullopt},
      {"merge3", std::nullopt},
      {"drop", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(merge_index(c.id), c.index) << c.id;
}

TEST_F(ListCase, MenuIdsBecomeRequests) {
  // Row 0 is the background, so row 1 is colour 1.
  const ColourRow row = colour_rows(a)[1];  // colour 1
  {
    ColourRequests r;
    menu_request(r, a, row, "pick");
    // Picking a thread just asks for the picker to open; the edit is made later, when a thread is
    // chosen.
    EXPECT_EQ(r.picker, found_rgb(a, 1));
    EXPECT_FALSE(r.edit.has_value());
  }
  {
    ColourRequests r;
    menu_request(r, a, row, "drop");
    ASSERT_TRUE(r.edit.has_value());
    EXPECT_EQ(*r.edit, (ColourEdit{ColourEdit::Drop{found_rgb(a, 1)}}));
  }
  {
    ColourRequests r;
    menu_request(r, a, row, "merge:+5");
    ASSERT_TRUE(r.edit.has_value());
    // The edit names both colours by value, source first and target second, although the menu id
    // held an index.
    EXPECT_EQ(*r.edit, (ColourEdit{ColourEdit::Merge{found_rgb(a, 1), found_rgb(a, 5)}}));
  }
  // "merge:99" is a well-formed id, but there are only seven colours, so the index has to be
  // checked against the analysis as well. An ignored id must leave the request completely empty.
  for (const char* ignored : {"merge:x", "merge:99", "merge:5z", "merge", "other"}) {
    ColourRequests r;
    menu_request(r, a, row, ignored);
    EXPECT_FALSE(r.edit || r.picker || r.sew_again || r.background) << ignored;
  }
}

// ---- the upkeep ----

struct Upkeep : ::testing::Test {
  const Rgb c = rgb(200, 30, 30);
  // Differs from `c` by 5, 5 and 2 in the three channels. It stands for the same colour found
  // slightly differently, so edits stored for one must apply to the other.
  const Rgb near = rgb(205, 35, 32);  // within 10 of c
  const Rgb far = rgb(30, 30, 200);
  const design::Thread gold = design::Thread::make("Gold", rgb(220, 180, 40));
  AutoOpts opts;
  AutoState state;
};

TEST_F(Upkeep, TheColoursUsedAreNearAndFarAsMeant) {
  // The tests below rest on this pair of facts. If the closeness rule changes, this fails first
  // and points at the fixture's colours.
  EXPECT_TRUE(same_colour(c, near));
  EXPECT_FALSE(same_colour(c, far));
}

TEST_F(Upkeep, ANewEditIsAppended) {
  opts.colour_edits = {ColourEdit{ColourEdit::Drop{far}}};
  ColourRequests r;
  r.edit = ColourEdit{ColourEdit::Merge{c, far}};
  apply_requests(opts, state, r);
  // The earlier edit stays in place and the new one goes to the end, so the list keeps the order
  // in which edits were made.
  ASSERT_EQ(opts.colour_edits.size(), 2u);
  EXPECT_EQ(opts.colour_edits.back(), (ColourEdit{ColourEdit::Merge{c, far}}));
}

TEST_F(Upkeep, SewingAgainDropsEveryMergeAndDropOfThatColourButKeepsItsThread) {
  // Sewing `c` again removes the drop of `c`, the merge of `c` into `far` and the merge of `near`,
  // which counts as the same colour. The merge of `far` into `c` stays, because there `c` is the
  // target and is sewn anyway. The thread chosen for `c` stays too.
  opts.colour_edits = {
      ColourEdit{ColourEdit::UseThread{gold, c}}, ColourEdit{ColourEdit::Drop{c}},
      ColourEdit{ColourEdit::Merge{c, far}},      ColourEdit{ColourEdit::Drop{far}},
      ColourEdit{ColourEdit::Merge{near, far}},   ColourEdit{ColourEdit::Merge{far, c}},
  };
  // The separate list of dropped colours is cleaned by the same closeness rule, so both `c` and
  // `near` go.
  opts.drop_colours = {c, far, near};
  ColourRequests r;
  r.sew_again = c;
  apply_requests(opts, state, r);
  EXPECT_EQ(opts.colour_edits,
            (std::vector<ColourEdit>{ColourEdit{ColourEdit::UseThread{gold, c}}, ColourEdit{ColourEdit::Drop{far}},
                                     ColourEdit{ColourEdit::Merge{far, c}}}));
  EXPECT_EQ(opts.drop_colours, (std::vector<Rgb>{far}));
  EXPECT_TRUE(opts.leave_background);
}

TEST_F(Upkeep, TheNewEditComesBeforeTheSewAgainOfTheSameFrame) {
  ColourRequests r;
  r.edit = ColourEdit{ColourEdit::Drop{c}};
  // The edit is appended first and then removed again, because `near` matches `c`. In the other
  // order the drop would survive and the colour would stay unsewn.
  r.sew_again = near;
  apply_requests(opts, state, r);
  EXPECT_TRUE(opts.colour_edits.empty());
}

TEST_F(Upkeep, TheBackgroundIsSewnWithoutAnEdit) {
  // The background is governed by this flag and not by an entry in the edits, so the request just
  // clears it.
  opts.leave_background = true;
  ColourRequests r;
  r.background = true;
  apply_requests(opts, state, r);
  EXPECT_FALSE(opts.leave_background);
  EXPECT_TRUE(opts.colour_edits.empty());
}

TEST_F(Upkeep, APickerRequestOpensItWithAnEmptySearch) {
  // A search left from an earlier colour would hide threads for the new one, so opening clears it.
  // An empty request, as at the end of this test, must leave both the search and the open picker
  // alone.
  state.picker_filter = "navy";
  ColourRequests r;
  r.picker = c;
  apply_requests(opts, state, r);
  EXPECT_EQ(state.picker_colour, c);
  EXPECT_EQ(state.picker_filter, "");
  // With no request the search survives.
  state.picker_filter = "nav";
  apply_requests(opts, state, ColourRequests{});
  EXPECT_EQ(state.picker_filter, "nav");
  EXPECT_EQ(state.picker_colour, c);
}

TEST_F(Upkeep, APickedThreadReplacesTheColoursThreadAndCloses) {
  const design::Thread navy = design::Thread::make("Navy", rgb(20, 30, 90));
  // The thread set for `near` is replaced, since it belongs to the same colour as `c`. The drop of
  // `c` is another kind of edit and stays, as does the thread of `far`, and the new choice goes to
  // the end.
  opts.colour_edits = {ColourEdit{ColourEdit::UseThread{gold, near}}, ColourEdit{ColourEdit::Drop{c}},
                       ColourEdit{ColourEdit::UseThread{gold, far}}};
  state.picker_colour = c;
  // The last argument says whether the picker was asked to close. It is false here, so the picked
  // thread alone closes the picker.
  apply_pick(opts, state, navy, false);
  EXPECT_EQ(opts.colour_edits,
            (std::vector<ColourEdit>{ColourEdit{ColourEdit::Drop{c}}, ColourEdit{ColourEdit::UseThread{gold, far}},
                                     ColourEdit{ColourEdit::UseThread{navy, c}}}));
  EXPECT_FALSE(state.picker_colour.has_value());
}

TEST_F(Upkeep, CloseOnlyClosesAndNoAnswerKeepsThePickerOpen) {
  state.picker_colour = c;
  // Neither a thread nor a close is the ordinary case while the user is still looking, and it must
  // change nothing.
  apply_pick(opts, state, std::nullopt, false);
  EXPECT_EQ(state.picker_colour, c);
  apply_pick(opts, state, std::nullopt, true);
  EXPECT_FALSE(state.picker_colour.has_value());
  EXPECT_TRUE(opts.colour_edits.empty());
  // A thread reported with the picker closed is nobody's.
  apply_pick(opts, state, gold, false);
  // The picker was closed just above, so there is no colour to give this thread to and no edit may
  // be stored.
  EXPECT_TRUE(opts.colour_edits.empty());
}

// ---- the thread picker ----

production::Palette chart_of(std::vector<production::PaletteThread> threads) {
  production::Palette p;
  p.name = "Test chart";
  p.brand = "Testbrand";
  p.threads = std::move(threads);
  return p;
}

std::vector<std::string> codes(const std::vector<Candidate>& candidates) {
  std::vector<std::string> out;
  for (const Candidate& c : candidates) out.push_back(c.entry->code);
  return out;
}

TEST(ThreadPicker, TheQueryMatchesNamesAndCodesInLowerCaseAnywhere) {
  const production::Palette chart = chart_of({
      {"1001", "Navy Blue", rgb(20, 30, 90), {}, {}},
      {"2110", "BLUE SKY", rgb(120, 170, 230), {}, {}},
      {"300", "Red", rgb(200, 20, 20), {}, {}},
      {"410", "Lime", rgb(150, 220, 40), {}, {}},
      {"500", "Grey 10", rgb(128, 128, 128), {}, {}},
      {"600", "Bluish", rgb(60, 90, 160), {}, {}},
  });
  const Rgb colour = rgb(20, 30, 90);
  // The query is looked for as a substring of the name and of the code, ignoring case. "10"
  // matches the codes 1001, 2110 and 410 and the name "Grey 10". "blue " finds "BLUE SKY" but not
  // "Navy Blue", which ends without a blank, and "Bluish" doesn't contain "blue" at all.
  const struct {
    const char* query;
    std::vector<std::string> codes;  // sorted as shown
  } cases[] = {
      {"blue", {"1001", "2110"}},
      {"BLUE", {"1001", "2110"}},
      {"10", {"1001", "500", "2110", "410"}},
      {"blue ", {"2110"}},  // not trimmed: the blank must be there
      {"navy blue", {"1001"}},
      {"green", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> expected = c.codes;
    std::vector<std::string> got = codes(picker_candidates(chart, colour, c.query));
    // Matching is checked here; the order by difference below.
    std::ranges::sort(expected);
    // Both sides are sorted as text, so the order in which the table lists the codes doesn't
    // matter.
    std::ranges::sort(got);
    EXPECT_EQ(got, expected) << "\"" << c.query << "\"";
  }
}

TEST(ThreadPicker, NearestFirstAndEqualDifferencesInChartOrder) {
  const production::Palette chart = chart_of({
      {"1", "Far", rgb(0, 200, 0), {}, {}},
      {"2", "Twin A", rgb(200, 40, 40), {}, {}},
      {"3", "Exact", rgb(200, 20, 20), {}, {}},
      {"4", "Twin B", rgb(200, 40, 40), {}, {}},
      {"5", "Twin C", rgb(200, 40, 40), {}, {}},
  });
  // An empty query matches the whole chart. The three twins share one colour and so one
  // difference, and must keep their chart order 2, 4, 5; a sort that may swap equal entries would
  // make the list unstable.
  const std::vector<Candidate> got = picker_candidates(chart, rgb(200, 20, 20), "");
  EXPECT_EQ(codes(got), (std::vector<std::string>{"3", "2", "4", "5", "1"}));
  // Less or equal, because the twins' differences are the same.
  for (std::size_t i = 1; i < got.size(); ++i) EXPECT_LE(got[i - 1].delta, got[i].delta);
  EXPECT_EQ(got[0].delta, 0.0);
  EXPECT_EQ(candidate_text(got[0]), "3 Exact  (\u0394E 0)");
  // The expected text is built from the computed difference, rounded to a whole number, so the
  // test checks the format without fixing a value of the colour formula.
  const long long twin = std::llround(got[1].delta);
  EXPECT_EQ(candidate_text(got[1]), "2 Twin A  (\u0394E " + std::to_string(twin) + ")");
}

// The search has to come before the cut to forty. Against white the nearest forty are greys 20 to
// 59, and none of the eleven that match "grey 1" is among them, so cutting first would find
// nothing.
TEST(ThreadPicker, AtMostFortyOfTheNearestAndAllOfFewer) {
  std::vector<production::PaletteThread> threads;
  for (int i = 0; i < 60; ++i) {
    // The largest value is 4 * 59 = 236, which still fits a byte, so the greys keep getting
    // lighter without wrapping.
    const auto v = static_cast<std::uint8_t>(4 * i);
    threads.push_back({std::to_string(i), "Grey " + std::to_string(i), rgb(v, v, v), {}, {}});
  }
  const production::Palette chart = chart_of(threads);
  // Towards white: the 40 lightest, lightest first.
  const std::vector<Candidate> all = picker_candidates(chart, rgb(255, 255, 255), "");
  ASSERT_EQ(all.size(), 40u);
  EXPECT_EQ(all.front().entry->code, "59");
  EXPECT_EQ(all.back().entry->code, "20");
  // "Grey 1" and "Grey 1x": eleven matches, all shown.
  EXPECT_EQ(picker_candidates(chart, rgb(255, 255, 255), "grey 1").size(), 11u);
}

}  // namespace
}  // namespace auto_
}  // namespace tavelo::app
