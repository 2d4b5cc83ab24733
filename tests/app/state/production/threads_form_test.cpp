/*
 * Covers the threads sheet: its texts, the thread list with removal, the thread chart, and the
 * machine's needle list. Threads belong to the design and changing them marks it, while the needle
 * list belongs to the library and has its own library_unsaved flag. begin_frame runs before view
 * in each frame, and save_when_settled later writes the library once typing has ended. Highlight,
 * pending removal, chosen chart and search are kept in sheet_forms(app).threads as plain indices
 * and text, so they can go stale when a list changes.
 */
#include "app/state/documents/edit_ops.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "app/state/production/threads_form.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/state/core/app.hpp"
#include "production/library.hpp"
#include "app/state/state_support.hpp"
#include "production/production.hpp"

namespace tavelo::app {
namespace {

namespace tf = threads_form;
namespace fs = std::filesystem;
using design::Thread;

// Needle 0 stands for any needle. The brand "Own" differs from the chart's, so a thread taken from
// the chart can be told apart.
Thread coded(std::string name, Rgb rgb, std::string code, std::uint8_t needle = 0) {
  Thread t = Thread::make(std::move(name), rgb);
  t.code = std::move(code);
  t.brand = "Own";
  t.needle = needle;
  return t;
}

// The entries are picked for the tests: "ra" occurs in the first code and the last name, "00" in
// every code, and only the second thread has notes.
production::Palette test_chart() {
  production::Palette p;
  p.name = "Test chart";
  p.brand = "Madeira";
  p.notes = "For the tests.";
  p.threads = {{"RA1001", "Signal red", {200, 20, 20}, {}, {}},
               {"2002", "Sky blue", {40, 120, 230}, {}, "Fades in sun"},
               {"3003", "Lawn green", {30, 170, 40}, {}, {}},
               {"4004", "Rare Amber", {230, 160, 20}, {}, {}}};
  return p;
}

class ThreadsForm : public state_test::StateTest, public ::testing::Test {
 protected:
  const production::Machine single = production::machines()[2];  // one needle
  const production::Machine eox = production::machines()[0];     // fifteen needles

  // Tests rely on these positions and values: Red is on needle 3, Blue has no code, and Crimson is
  // the colour closest to Red. The sheet is marked open because an open sheet with a focused box
  // holds back the library's save.
  ThreadsForm() {
    design::Design d = design::Design::make_default();
    d.threads = {coded("Red", {210, 30, 30}, "1001", 3), coded("Orange", {240, 120, 20}, "1002"),
                 coded("Crimson", {180, 10, 40}, "1003"), coded("Blue", {20, 40, 200}, "")};
    app.front.design = std::move(d);
    app.sheet = SheetKind::Threads;
  }

  // One run line in thread `k` (with `blend` as its second thread when given).
  ObjectId line_in(std::size_t k, std::optional<std::size_t> blend = std::nullopt) {
    // Each line lies 3 further along y than the one before, so no two cover each other: the third
    // object gets y = 6.
    const double y = static_cast<double>(app.front.design.objects.size()) * 3.0;
    const ObjectId id = app.front.design.add(
        design::Path{{design::Node::corner({0.0, y}), design::Node::corner({10.0, y})}, false}, design::Style::Run,
        ThreadIndex{k});
    if (blend) app.front.design.get(id)->params.blend = ThreadIndex{*blend};
    return id;
  }
  // Runs the two steps of a frame in order, so stale indices and a short needle list are put right
  // by the time the result is read. Without an argument there are no charts at all, which both
  // calls have to cope with.
  tf::View shown(std::span<const production::Palette> charts = {}) {
    tf::begin_frame(app, charts);
    return tf::view(app, charts);
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Thread& t : app.front.design.threads) out.push_back(t.name);
    return out;
  }
  // Lists the main thread of each object only; a second thread has to be checked through
  // params.blend.
  std::vector<std::size_t> colours() const {
    std::vector<std::size_t> out;
    for (const design::EmbObject& o : app.front.design.objects) out.push_back(o.color.value);
    return out;
  }
  fs::path library_file() const { return scratch / "data" / "library.json"; }
};

// ---- texts ----

TEST(ThreadsFormTexts, ThreadTextsPromptsAndHovers) {
  EXPECT_EQ(thread_label(coded("Red", {}, "1001")), "1001 Red");
  EXPECT_EQ(thread_label(coded("Red", {}, "")), "Red");
  // The number in front is the position counted from 1, so index 0 gives "1" and index 11 gives
  // "12".
  EXPECT_EQ(tf::move_item(0, coded("Red", {}, "1001")), "1  1001 Red");
  EXPECT_EQ(tf::move_item(11, coded("Blue", {}, "")), "12  Blue");

  struct Case {
    std::size_t threads, uses;
    std::string_view hover;
  };
  // The rule of at least one thread comes before the count of uses: a single thread with 4 uses
  // still gets the first text.
  for (const Case& c :
       {Case{1, 0, "A design keeps at least one thread"}, Case{1, 4, "A design keeps at least one thread"},
        Case{2, 0, "Remove this thread"}, Case{2, 1, "Remove this thread and move what's sewn in it to another"}}) {
    EXPECT_EQ(tf::remove_hover(c.threads, c.uses), c.hover) << c.threads << " " << c.uses;
  }
  EXPECT_EQ(tf::prompt_text(1), "1 object uses this thread. Move it to");
  EXPECT_EQ(tf::prompt_text(2), "2 objects use this thread. Move them to");
  // Everything except exactly 1 takes the plural, 0 included.
  EXPECT_EQ(tf::prompt_text(0), "0 objects use this thread. Move them to");

  const production::Palette chart = test_chart();
  EXPECT_EQ(tf::chart_item(chart), "Test chart (4)");
  EXPECT_EQ(tf::swatch_name(chart.threads[0]), "RA1001 Signal red");
  EXPECT_EQ(tf::swatch_hover(chart, chart.threads[0]), "Madeira RA1001  Signal red");
  // Notes go on a line of their own, and only for a thread that has some.
  EXPECT_EQ(tf::swatch_hover(chart, chart.threads[1]), "Madeira 2002  Sky blue\nFades in sun");
}

// With spacing 8 a row of 700 leaves 700 - 24 - 12 - 208 = 456. A multi-needle machine takes 304
// and one more spacing instead of 208, which leaves 352. A row of 300 would leave 56 or less, so
// the minimum of 80 applies.
TEST(ThreadsFormTexts, TheNameBoxTakesWhatTheRowLeavesButNeverLessThan80) {
  struct Case {
    float row, spacing;
    bool multi;
    float width;
  };
  for (const Case& c : {Case{700, 8, false, 700 - 24 - 12 - 208}, Case{700, 8, true, 700 - 24 - 12 - 304 - 8},
                        Case{300, 8, false, 80}, Case{300, 8, true, 80}, Case{0, 4, true, 80}}) {
    EXPECT_FLOAT_EQ(tf::name_width(c.row, c.spacing, c.multi), c.width) << c.row << " " << c.multi;
  }
  // Every comparison with NaN is false, so the limit has to be written so that 80 wins:
  // std::max(80.0f, x) returns 80 for a NaN x, but std::max(x, 80.0f) returns the NaN.
  EXPECT_FLOAT_EQ(tf::name_width(std::nanf(""), 8, false), 80.0f);
}

// The position in the list is the needle number itself, with "Any needle" at 0. Numbers above 15
// have no item and are shown as the last one, so an index from needle_item is always inside the
// list.
TEST(ThreadsFormTexts, NeedleItemsAreOneToFifteenAndAHigherNeedleShowsFifteen) {
  const std::vector<std::string> items = tf::needle_items();
  ASSERT_EQ(items.size(), 16u);
  EXPECT_EQ(items.front(), "Any needle");
  EXPECT_EQ(items[1], "Needle 1");
  EXPECT_EQ(items.back(), "Needle 15");
  struct Case {
    std::uint8_t needle;
    std::size_t item;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{15, 15}, Case{16, 15}, Case{20, 15}, Case{255, 15}}) {
    EXPECT_EQ(tf::needle_item(c.needle), c.item) << int(c.needle);
  }
}

// Only A to Z and a to z are folded, so "Ä1" and "ä1" differ. Lengths and blanks count. Two empty
// codes don't match either; otherwise an empty needle box would show the colour of a thread
// without a code.
TEST(ThreadsFormTexts, CodesCompareWithoutTheCaseOfAsciiLettersAndEmptyNeverMatches) {
  struct Case {
    std::string_view a, b;
    bool same;
  };
  for (const Case& c : {Case{"ra1001", "RA1001", true}, Case{"1001", "1001", true}, Case{"1001", "1001 ", false},
                        Case{"", "", false}, Case{"Ä1", "ä1", false}, Case{"100", "1001", false}}) {
    EXPECT_EQ(tf::same_code(c.a, c.b), c.same) << c.a << " / " << c.b;
  }
}

// The search may be found anywhere in the code or the name. An empty search lets every thread
// through.
TEST(ThreadsFormTexts, ASearchMatchesCodeOrNameInAnyCase) {
  const production::Palette chart = test_chart();
  struct Case {
    std::string search;
    std::vector<std::size_t> passing;
  };
  for (const Case& c : std::vector<Case>{{"", {0, 1, 2, 3}},
                                         {"ra", {0, 3}},  // the code's "RA" and "Rare Amber"
                                         {"sky", {1}},
                                         {"00", {0, 1, 2, 3}},
                                         {"SIGNAL R", {0}},
                                         {"violet", {}}}) {
    std::vector<std::size_t> got;
    for (std::size_t i = 0; i < chart.threads.size(); ++i) {
      if (tf::passes(chart.threads[i], c.search)) got.push_back(i);
    }
    EXPECT_EQ(got, c.passing) << c.search;
  }
}

// ---- the view ----

TEST_F(ThreadsForm, UsesCountEveryObjectsThreadAndItsSecondThread) {
  line_in(0);
  line_in(0, 2);
  line_in(2, 2);  // counted twice: thread and second thread
  line_in(1, 9);  // a second thread out of range counts nowhere
  // Red has its own line and the blended one, 2; Orange has 1. Crimson has one use as second
  // thread and two from the line that names it twice, 3. Blue has none, and index 9 is ignored
  // rather than written past the end of the counts.
  EXPECT_EQ(tf::uses(app.front.design), (std::vector<std::size_t>{2, 1, 3, 0}));
  const tf::View v = shown();
  ASSERT_EQ(v.rows.size(), 4u);
  EXPECT_EQ(v.rows[2].uses, 3u);
  EXPECT_EQ(v.rows[3].remove_hover, "Remove this thread");
  EXPECT_EQ(v.rows[0].remove_hover, "Remove this thread and move what's sewn in it to another");
  EXPECT_EQ(v.rows[1].number, "2");
}

// A multi-needle machine shows as many boxes as it has needles, and the stored list grows to that
// number when it is shorter. It is never cut here, and a one-needle machine leaves it untouched.
TEST_F(ThreadsForm, ASingleNeedleMachineShowsNoNeedlesAndAMultiNeedleOneShowsItsOwn) {
  struct Case {
    std::string what;
    std::uint8_t needles;
    std::vector<std::string> stored;
    bool multi;
    std::size_t cells;
    std::size_t stored_after;
  };
  const std::vector<Case> cases{
      {"one needle", 1, {}, false, 0, 0},
      {"one needle keeps a list", 1, {"1001", ""}, false, 0, 2},
      {"fifteen, lengthened", 15, {"1001"}, true, 15, 15},
      {"six of a longer list", 6, std::vector<std::string>(10, "x"), true, 6, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.machine() = eox;
    app.machine().needles = c.needles;
    app.library.needles = c.stored;
    const tf::View v = shown();
    EXPECT_EQ(v.multi_needle, c.multi);
    EXPECT_EQ(v.needles.size(), c.cells);
    EXPECT_EQ(app.library.needles.size(), c.stored_after);
    // front() on an empty vector is undefined, and the first case has an empty list.
    if (!c.stored.empty()) {
      EXPECT_EQ(app.library.needles.front(), c.stored.front());
    }
  }
}

TEST_F(ThreadsForm, LoweringTheMachinesNeedlesKeepsTheLoadedListWhole) {
  app.machine() = eox;
  app.library.needles = {"1001", "1002", "", "", "", "", "", "", "", "", "", "", "", "", "1003"};
  (void)shown();
  // Fewer needles show fewer boxes, but the code on the fifteenth is kept, so going back to the
  // larger machine brings it up again.
  app.machine().needles = 4;
  const tf::View v = shown();
  EXPECT_EQ(v.needles.size(), 4u);
  EXPECT_EQ(app.library.needles.size(), 15u);
  EXPECT_EQ(app.library.needles.back(), "1003");
  app.machine().needles = 15;
  EXPECT_EQ(shown().needles.size(), 15u);
  EXPECT_EQ(app.library.needles.back(), "1003");
}

TEST_F(ThreadsForm, ANeedleBoxShowsTheSwatchOfTheThreadWithItsCodeInAnyCase) {
  app.front.design.threads[1].code = "ra1002";
  app.machine() = eox;
  // Five entries for fifteen needles: the rest are filled with empty codes, which is why
  // v.needles[14] exists.
  app.library.needles = {"RA1002", "1003", "9999", "", " 1003"};
  const tf::View v = shown();
  ASSERT_EQ(v.needles.size(), 15u);
  EXPECT_EQ(v.needles[0].needle, 1u);
  EXPECT_EQ(v.needles[0].swatch, (std::optional<Rgb>{Rgb{240, 120, 20}}));
  EXPECT_EQ(v.needles[1].swatch, (std::optional<Rgb>{Rgb{180, 10, 40}}));
  EXPECT_EQ(v.needles[2].swatch, std::nullopt);  // no thread has that number
  EXPECT_EQ(v.needles[3].swatch, std::nullopt);  // an empty box never matches the thread without a code
  EXPECT_EQ(v.needles[4].swatch, std::nullopt);  // whole texts only
  EXPECT_EQ(v.needles[14].needle, 15u);
}

// Showing the sheet must not change the design: needle 20 appears as item 15 while the thread
// keeps 20. Only set_needle writes, and it marks the design only when the number really changes.
TEST_F(ThreadsForm, ANeedleAboveFifteenShowsFifteenAndStaysUntilAnotherIsPicked) {
  app.machine() = eox;
  app.front.design.threads[1].needle = 20;
  EXPECT_EQ(shown().rows[1].needle_item, 15u);
  EXPECT_EQ(app.front.design.threads[1].needle, 20);
  clear_marks();
  tf::set_needle(app, ThreadIndex{1}, 4);
  EXPECT_EQ(app.front.design.threads[1].needle, 4);
  EXPECT_EQ(marks(), true);
  clear_marks();
  tf::set_needle(app, ThreadIndex{1}, 4);  // the same item again changes nothing
  EXPECT_EQ(marks(), false);
  tf::set_needle(app, ThreadIndex{1}, 0);
  EXPECT_EQ(shown().rows[1].needle_item, 0u);
}

// Without a chosen chart the library's chart is looked up by its exact name, and the first chart
// stands in when no name fits. A chosen index wins over the library's name and is held to the
// list, so 7 becomes 1 with two charts.
TEST_F(ThreadsForm, TheChartIsTheLibrarysByNameAtFirstAndStaysInTheList) {
  production::Palette second = test_chart();
  second.name = "Second";
  second.notes.clear();
  const std::vector<production::Palette> charts{test_chart(), second};
  struct Case {
    std::string what;
    std::optional<std::size_t> stored;
    std::string library_chart;
    std::size_t shown;
  };
  const std::vector<Case> cases{
      {"the library's chart", std::nullopt, "Second", 1},
      {"a name on no chart", std::nullopt, "Nothing", 0},
      {"names compare whole", std::nullopt, "second", 0},
      {"a chosen one stays", 0, "Second", 0},
      {"past the last", 7, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sheet_forms(app).threads.chart = c.stored;
    app.library.chart = c.library_chart;
    const tf::View v = shown(charts);
    EXPECT_EQ(v.chart, c.shown);
    // The index settled on is stored, so later frames start from it and not from the library's
    // name.
    EXPECT_EQ(sheet_forms(app).threads.chart, c.shown);
    EXPECT_EQ(v.chart_notes, charts[c.shown].notes);
    EXPECT_EQ(v.charts, (std::vector<std::string>{"Test chart (4)", "Second (4)"}));
  }
}

TEST_F(ThreadsForm, TheSearchFiltersTheSwatchesAndNothingMatchingLeavesNone) {
  const std::vector<production::Palette> charts{test_chart()};
  sheet_forms(app).threads.search = "ra";
  // These are positions in the full chart, not in the filtered list, so one of them can be passed
  // to pick_swatch as it is.
  EXPECT_EQ(shown(charts).swatches, (std::vector<std::size_t>{0, 3}));
  sheet_forms(app).threads.search = "zz";
  EXPECT_TRUE(shown(charts).swatches.empty());
  EXPECT_EQ(tf::no_match, "No thread on this chart matches that.");
}

// ---- removal ----

TEST_F(ThreadsForm, AnUnusedThreadGoesAtOnceAndAUsedOneWaitsForTheNearestColour) {
  line_in(0);
  line_in(0);
  line_in(3);
  clear_marks();
  tf::request_removal(app, ThreadIndex{1});  // orange: no object
  EXPECT_EQ(names(), (std::vector<std::string>{"Red", "Crimson", "Blue"}));
  // Taking out index 1 moves the later threads down by one, so the object in Blue goes from 3 to 2
  // and keeps its colour.
  EXPECT_EQ(colours(), (std::vector<std::size_t>{0, 0, 2}));
  EXPECT_FALSE(sheet_forms(app).threads.pending_removal);
  EXPECT_EQ(marks(), true);

  clear_marks();
  tf::request_removal(app, ThreadIndex{0});  // red: two objects; crimson is nearer than blue
  EXPECT_EQ(names(), (std::vector<std::string>{"Red", "Crimson", "Blue"}));
  EXPECT_EQ(marks(), false);
  ASSERT_TRUE(sheet_forms(app).threads.pending_removal);
  // The target is suggested as soon as the request is made. Nothing in the design changes before
  // it is confirmed, so the marks stay clear.
  EXPECT_EQ(sheet_forms(app).threads.pending_removal->second, ThreadIndex{1});
  const tf::View v = shown();
  ASSERT_TRUE(v.prompt);
  EXPECT_EQ(v.prompt->row, 0u);
  EXPECT_EQ(v.prompt->text, "2 objects use this thread. Move them to");
  // The thread to be removed is left out, yet the others keep their numbers from the full list.
  // shown counts within these items, so 0 means Crimson, which is thread 1.
  EXPECT_EQ(v.prompt->items, (std::vector<std::string>{"2  1003 Crimson", "3  Blue"}));
  EXPECT_EQ(v.prompt->shown, 0u);
  EXPECT_EQ(v.prompt->target_rgb, (Rgb{180, 10, 40}));

  // "Keep it" leaves everything as it was.
  tf::keep_thread(app);
  EXPECT_FALSE(sheet_forms(app).threads.pending_removal);
  EXPECT_EQ(names(), (std::vector<std::string>{"Red", "Crimson", "Blue"}));
  EXPECT_EQ(colours(), (std::vector<std::size_t>{0, 0, 2}));
  EXPECT_EQ(marks(), false);
  EXPECT_FALSE(shown().prompt);
}

TEST_F(ThreadsForm, RemoveThreadMovesTheObjectsToTheChosenTarget) {
  line_in(0);
  line_in(2);
  line_in(3, 0);
  tf::request_removal(app, ThreadIndex{0});
  // The third object has Red only as its second thread and still counts, since it would be left
  // pointing at a removed thread.
  EXPECT_EQ(shown().prompt->text, "2 objects use this thread. Move them to");
  tf::set_move_target(app, ThreadIndex{3});
  tf::set_move_target(app, ThreadIndex{0});  // never onto itself
  tf::set_move_target(app, ThreadIndex{9});  // nor out of the list
  // Both bad targets were ignored and Blue is still chosen: third of the items Orange, Crimson and
  // Blue.
  EXPECT_EQ(shown().prompt->shown, 2u);
  tf::confirm_removal(app);
  EXPECT_FALSE(sheet_forms(app).threads.pending_removal);
  EXPECT_EQ(names(), (std::vector<std::string>{"Orange", "Crimson", "Blue"}));
  // Moving comes first, then the shift: Red's object goes to Blue at 3, and without Red Blue
  // becomes 2 and Crimson 1. The second thread of the last object takes the same path, from 0 to
  // 2.
  EXPECT_EQ(colours(), (std::vector<std::size_t>{2, 1, 2}));
  EXPECT_EQ(app.front.design.objects[2].params.blend, ThreadIndex{2});
  // Blue is given as thread 3 because its number is the one after the removal.
  EXPECT_EQ(toasts().back().first, "Removed 1001 Red; 1 object moved to thread 3, Blue");
}

// A thread is never its own nearest, even though its distance is 0: A skips itself and gets C, not
// D, as the earlier of two equal colours. An index outside the list, or a list without another
// thread, gives no result.
TEST_F(ThreadsForm, TheNearestOtherColourIsTheFirstOfEqualDistances) {
  app.front.design.threads = {coded("A", {10, 10, 10}, ""), coded("B", {200, 0, 0}, ""), coded("C", {10, 10, 10}, ""),
                              coded("D", {10, 10, 10}, "")};
  EXPECT_EQ(tf::nearest_other(app.front.design, ThreadIndex{0}), ThreadIndex{2});
  EXPECT_EQ(tf::nearest_other(app.front.design, ThreadIndex{3}), ThreadIndex{0});
  EXPECT_EQ(tf::nearest_other(app.front.design, ThreadIndex{1}), ThreadIndex{0});
  EXPECT_EQ(tf::nearest_other(app.front.design, ThreadIndex{4}), std::nullopt);
  app.front.design.threads.resize(1);
  EXPECT_EQ(tf::nearest_other(app.front.design, ThreadIndex{0}), std::nullopt);
}

TEST_F(ThreadsForm, TheLastThreadCannotBeRemoved) {
  app.front.design.threads.resize(1);
  line_in(0);
  const tf::View v = shown();
  ASSERT_EQ(v.rows.size(), 1u);
  EXPECT_FALSE(v.rows[0].removable);
  EXPECT_EQ(v.rows[0].remove_hover, "A design keeps at least one thread");
  // Called although the row is not removable: the function has to refuse by itself, and without
  // leaving a pending removal behind.
  tf::request_removal(app, ThreadIndex{0});
  EXPECT_EQ(names(), std::vector<std::string>{"Red"});
  EXPECT_FALSE(sheet_forms(app).threads.pending_removal);
}

TEST_F(ThreadsForm, AStaleRemovalIsDroppedAtTheStartOfTheFrame) {
  struct Case {
    std::string what;
    std::size_t thread, target;
    bool kept;
  };
  // The design has four threads, so 4 and 7 are out of range. The valid pair is kept although
  // there are no objects here, so zero uses alone does not end a pending removal.
  const std::vector<Case> cases{
      {"valid", 0, 1, true},
      {"onto itself", 2, 2, false},
      {"thread gone", 4, 1, false},
      {"target gone", 1, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sheet_forms(app).threads.pending_removal = std::pair{ThreadIndex{c.thread}, ThreadIndex{c.target}};
    const tf::View v = shown();
    EXPECT_EQ(sheet_forms(app).threads.pending_removal.has_value(), c.kept);
    EXPECT_EQ(v.prompt.has_value(), c.kept);
  }
}

// ---- the chart ----

TEST_F(ThreadsForm, ASwatchReplacesTheHighlightedThreadKeepingItsNeedleOrJoinsTheDesign) {
  const production::Palette chart = test_chart();
  tf::toggle_highlight(app, ThreadIndex{0});
  EXPECT_TRUE(shown().rows[0].highlighted);
  clear_marks();
  tf::pick_swatch(app, chart, 1);
  const Thread replaced = app.front.design.threads[0];
  EXPECT_EQ(replaced.name, "Sky blue");
  EXPECT_EQ(replaced.code, "2002");
  EXPECT_EQ(replaced.brand, "Madeira");
  EXPECT_EQ(replaced.rgb, (Rgb{40, 120, 230}));
  // The chart supplies name, code, brand and colour, while the needle stays with the place in the
  // list.
  EXPECT_EQ(replaced.needle, 3);
  // Replaced in place, so the indices held by objects still point to the same entry.
  EXPECT_EQ(app.front.design.threads.size(), 4u);
  EXPECT_EQ(marks(), true);

  // The highlight toggles off on a second click, and the next pick is a new thread.
  tf::toggle_highlight(app, ThreadIndex{0});
  // That the second click turns it off also shows that picking a swatch left the highlight on.
  EXPECT_FALSE(sheet_forms(app).threads.highlighted);
  tf::pick_swatch(app, chart, 2);
  ASSERT_EQ(app.front.design.threads.size(), 5u);
  EXPECT_EQ(app.front.design.threads.back(), chart.thread(chart.threads[2]));
  EXPECT_EQ(app.front.design.threads.back().needle, 0);

  // A highlight left on a thread that is gone adds instead.
  sheet_forms(app).threads.highlighted = ThreadIndex{9};
  // The list has five threads at this point, so index 9 must be checked before it is used.
  tf::pick_swatch(app, chart, 3);
  EXPECT_EQ(app.front.design.threads.size(), 6u);
  EXPECT_EQ(app.front.design.threads.back().name, "Rare Amber");
}

TEST_F(ThreadsForm, MatchAllUsesTheWholeChartWhateverTheSearchAndKeepsNeedles) {
  sheet_forms(app).threads.search = "lawn";  // shows only green; the match still sees every thread
  app.front.design.threads[3].needle = 7;
  clear_marks();
  tf::match_all(app, test_chart());
  // Red and Crimson both match Signal red and stay two entries. Merging them would shift the
  // indices that objects hold.
  EXPECT_EQ(names(), (std::vector<std::string>{"Signal red", "Rare Amber", "Signal red", "Sky blue"}));
  EXPECT_EQ(app.front.design.threads[0].code, "RA1001");
  EXPECT_EQ(app.front.design.threads[0].brand, "Madeira");
  EXPECT_EQ(app.front.design.threads[0].needle, 3);
  EXPECT_EQ(app.front.design.threads[3].needle, 7);
  EXPECT_EQ(app.front.design.threads[3].rgb, (Rgb{40, 120, 230}));
  EXPECT_EQ(marks(), true);
  EXPECT_EQ(sheet_forms(app).threads.search, "lawn");

  // A chart with no thread to match changes nothing and marks nothing.
  const std::vector<Thread> before = app.front.design.threads;
  clear_marks();
  // The chart stays complete except for its threads, so there is no nearest one to take.
  production::Palette empty = test_chart();
  empty.threads.clear();
  tf::match_all(app, empty);
  EXPECT_EQ(app.front.design.threads, before);
  EXPECT_EQ(marks(), false);
}

// ---- the machine's needles ----

TEST_F(ThreadsForm, LoadInOrderPutsEachCodeOnceOnTheNextNeedle) {
  app.front.design.threads = {coded("A", {200, 0, 0}, "1001"), coded("B", {0, 200, 0}, "1001"),
                              coded("C", {0, 0, 200}, "2002"), coded("D", {90, 90, 90}, "")};
  // One line per thread, then a rebuild with replan set, because the loading order follows the
  // sewing plan and not the thread list.
  for (std::size_t k = 0; k < 4; ++k) line_in(k);
  app.front.replan = true;
  app.rebuild();
  app.machine() = eox;
  app.library.needles = {"x", "y"};
  clear_marks();
  tf::load_in_order(app);
  // The full list is replaced: the old "x" and "y" are gone, code 1001 appears once for its two
  // threads, and the thread without a code uses up no needle. The other thirteen needles are
  // empty.
  std::vector<std::string> expected(15);
  expected[0] = "1001";
  expected[1] = "2002";
  EXPECT_EQ(app.library.needles, expected);
  EXPECT_TRUE(sheet_forms(app).threads.library_unsaved);
  EXPECT_EQ(marks(), true);
}

TEST(ThreadsFormTexts, LoadedInOrderSkipsStepsWithoutCodeAndDropsWhatDoesNotFit) {
  design::Design d = design::Design::make_default();
  d.threads = {coded("A", {}, "a1"), coded("B", {}, "A1"), coded("C", {}, "c3"), coded("D", {}, ""),
               coded("E", {}, "e5")};
  const auto stop = [](std::optional<std::size_t> k) {
    production::NeedleStop s;
    if (k) s.thread = ThreadIndex{*k};
    return s;
  };
  const std::vector<production::NeedleStop> plan{
      stop(2), stop(std::nullopt), stop(0), stop(1), stop(3), stop(9), stop(2), stop(4)};
  // Stop by stop: c3 is loaded, the stop without a thread is passed over, a1 is loaded, A1 is the
  // same code in another case, thread 3 has no code, 9 is out of range, c3 is already there, and
  // e5 is loaded. The fourth needle stays empty. With only two needles e5 is dropped.
  EXPECT_EQ(tf::loaded_in_order(d, plan, 4), (std::vector<std::string>{"c3", "a1", "e5", ""}));
  EXPECT_EQ(tf::loaded_in_order(d, plan, 2), (std::vector<std::string>{"c3", "a1"}));
  EXPECT_EQ(tf::loaded_in_order(d, {}, 3), (std::vector<std::string>{"", "", ""}));
}

TEST_F(ThreadsForm, ClearEmptiesTheMachinesNeedles) {
  app.machine() = eox;
  app.machine().needles = 6;
  app.library.needles = {"1001", "1002", "", "", "", "", "", "1003"};
  clear_marks();
  tf::clear_needles(app);
  // Unlike a mere change of machine, clearing also fits the list to the needles: eight entries
  // become six, and the "1003" beyond them goes too.
  EXPECT_EQ(app.library.needles, std::vector<std::string>(6));
  EXPECT_TRUE(sheet_forms(app).threads.library_unsaved);
  EXPECT_EQ(marks(), true);
}

// ---- the library's save ----

TEST(ThreadsFormTexts, TheSaveIsDueOnceNoBoxOfTheSheetHasTheKeyboard) {
  const std::vector<WidgetId> boxes{11, 12, 13};
  struct Case {
    bool open;
    std::optional<WidgetId> focused;
    bool due;
  };
  // Only a focused box of this sheet holds the save back. Widget 99 belongs elsewhere, and once
  // the sheet is closed the focus no longer matters.
  for (const Case& c : {Case{true, 12, false}, Case{true, std::nullopt, true}, Case{true, 99, true},
                        Case{false, 12, true}, Case{false, std::nullopt, true}}) {
    EXPECT_EQ(tf::save_due(c.open, c.focused, boxes), c.due) << c.open << " " << c.focused.value_or(0);
  }
}

TEST_F(ThreadsForm, TheLibraryIsWrittenOnceWhenTheEditEnds) {
  app.machine() = eox;
  (void)shown();
  const std::vector<WidgetId> boxes{41, 42};
  // Four keystrokes in a row: each one sets library_unsaved again, but with box 41 focused nothing
  // is written. The earlier frame has lengthened the list, so index 0 exists.
  for (const char* typed : {"1", "10", "100", "1001"}) {
    app.library.needles[0] = typed;
    tf::needle_edited(app);
    tf::save_when_settled(app, WidgetId{41}, boxes);
  }
  EXPECT_FALSE(fs::exists(library_file())) << "written while still typing";
  EXPECT_TRUE(sheet_forms(app).threads.library_unsaved);

  tf::save_when_settled(app, std::nullopt, boxes);
  ASSERT_TRUE(fs::exists(library_file()));
  EXPECT_EQ(production::Library::load_from(library_file()).library.needles.front(), "1001");
  EXPECT_FALSE(sheet_forms(app).threads.library_unsaved);

  // Once written, later frames write nothing more.
  fs::remove(library_file());
  // The file was deleted just before, so another write would show up as a new file.
  tf::save_when_settled(app, std::nullopt, boxes);
  EXPECT_FALSE(fs::exists(library_file()));

  // Closing the sheet while a box still has the keyboard ends the edit too.
  app.library.needles[1] = "2002";
  tf::needle_edited(app);
  app.sheet = SheetKind::None;
  tf::save_when_settled(app, WidgetId{42}, boxes);
  ASSERT_TRUE(fs::exists(library_file()));
  EXPECT_EQ(production::Library::load_from(library_file()).library.needles[1], "2002");
  EXPECT_TRUE(toasts().empty());
}

TEST_F(ThreadsForm, AFailedSaveIsToldOnceAndTheListStaysInMemory) {
  // A folder where the library file belongs makes the save fail.
  fs::create_directories(library_file() / "in the way");
  app.machine() = eox;
  (void)shown();
  app.library.needles[0] = "1001";
  tf::needle_edited(app);
  // The flag is cleared even though the write failed. If it stayed set, each of these three frames
  // would try again and add another toast.
  for (int frame = 0; frame < 3; ++frame) tf::save_when_settled(app, std::nullopt, {});
  const auto told = toasts();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].second);
  EXPECT_TRUE(told[0].first.starts_with("Couldn't save the library: ")) << told[0].first;
  // The typed code is still in the list, so the save after the next needle edit includes it.
  EXPECT_EQ(app.library.needles[0], "1001");
  EXPECT_FALSE(sheet_forms(app).threads.library_unsaved);
}

TEST_F(ThreadsForm, AThreadEditMarksTheDesignButLeavesTheLibraryAlone) {
  clear_marks();
  app.front.design.threads[0].name = "Renamed";
  tf::thread_edited(app);
  EXPECT_EQ(marks(), true);
  EXPECT_FALSE(sheet_forms(app).threads.library_unsaved);
  // No box has the focus, so a pending save would be written here; that no file appears shows that
  // none was pending.
  tf::save_when_settled(app, std::nullopt, {});
  EXPECT_FALSE(fs::exists(library_file()));
}

TEST_F(ThreadsForm, DoneClosesTheSheet) {
  // With the sheet closed save_due is true whatever has the focus, so needle edits that are still
  // unsaved fall due.
  tf::done(app);
  EXPECT_EQ(app.sheet, SheetKind::None);
}

}  // namespace
}  // namespace tavelo::app
