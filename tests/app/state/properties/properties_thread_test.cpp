// The thread card's model: the chart status of a thread, the selection's thread taken in
// sewing order, the needle looked up in a needle plan kept per plan, and a pick.
#include "app/state/properties/properties_thread.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include <unicode/locid.h>

#include "app/state/documents/export.hpp"
#include "app/state/props_fixture.hpp"
#include "production/production.hpp"

namespace tavelo::app {
namespace properties {
namespace {

// Builds a chart whose threads differ in nothing but their code, as the name "Thread" and the
// empty remaining fields are the same for the whole chart. A status can then depend only on the
// chart's name, its brand and its codes.
production::Palette chart(std::string name, std::string brand, std::vector<std::string> codes) {
  production::Palette p;
  p.name = std::move(name);
  p.brand = std::move(brand);
  for (std::string& c : codes) p.threads.push_back({std::move(c), "Thread", {}, {}, {}});
  return p;
}

// Name and colour are fixed, so two threads made here can get a different status only through
// their code or brand.
design::Thread thread_of(std::string code, std::string brand) {
  design::Thread t = design::Thread::make("Red", {200, 0, 0});
  t.code = std::move(code);
  t.brand = std::move(brand);
  return t;
}

TEST(ThreadStatus, NumbersAndBrandsAsTheChartsAreSearched) {
  // The order counts: two charts share a brand and both hold "42", so a lookup has to stop at the
  // first of them. One chart has an empty code and another has "000", which meet codes made of
  // zeros only. The literals with a letter beyond ASCII are split before the digit because a hex
  // escape swallows every hex digit that follows it.
  const std::vector<production::Palette> charts{
      chart("Madeira Classic", "Madeira", {"1000", "42", "Ab7", "\xC3\xA4" "1"}),  // "ä1"
      chart("Zeros", "Zeros", {"", "12"}),
      chart("More Madeira", "Madeira", {"42", "77"}),
      chart("Isacord", "Isacord", {"000"}),
      chart("Caf\xC3\xA9", "Caf\xC3\xA9", {"5"}),  // "Café"
  };
  // Shown when nothing is left of the code once its blanks are gone. It goes with the "warning"
  // colour, while a code that no chart has gets the next text in "text_dim".
  const std::string none = "No thread number yet: pick it from a chart";
  const std::string off = "Not on your thread charts";
  struct Case {
    const char* what;
    std::string code;
    std::string brand;
    std::string text;
    std::string colour;
  };
  // Code and brand follow different rules. "0042" is cut to "42" and found, and " 42 " is trimmed
  // first; a brand ignores ASCII case but keeps its blanks, so "Madeira " finds nothing. "000" is
  // cut to an empty code yet still counts as a number, unlike a blank one, so blankness is judged
  // before the zeros go.
  const Case cases[] = {
      {"no number", "", "Madeira", none, "warning"},
      {"only blanks", " \t ", "Madeira", none, "warning"},
      {"leading zeros go", "0042", "Madeira", "On your Madeira Classic chart", "form_dim"},
      {"brand without case", "0042", "MADEIRA", "On your Madeira Classic chart", "form_dim"},
      {"a brand with a trailing blank", "42", "Madeira ", off, "text_dim"},
      {"a code with blanks round it", " 42 ", "madeira", "On your Madeira Classic chart", "form_dim"},
      {"the first chart of the brand wins", "77", "Madeira", "On your More Madeira chart", "form_dim"},
      {"letters lower-cased", "AB7", "Madeira", "On your Madeira Classic chart", "form_dim"},
      {"beyond ASCII lower-cased", "\xC3\x84" "1", "Madeira", "On your Madeira Classic chart", "form_dim"},  // "Ä1"
      {"zeros only meet an empty code", "000", "Zeros", "On your Zeros chart", "form_dim"},
      {"zeros only meet zeros only", "0", "Isacord", "On your Isacord chart", "form_dim"},
      {"another brand", "42", "Isacord", off, "text_dim"},
      {"brand letters beyond ASCII as they are", "5", "CAF\xC3\xA9", "On your Caf\xC3\xA9 chart", "form_dim"},
      {"brand folding is ASCII only", "5", "CAF\xC3\x89", off, "text_dim"},  // "CAFÉ"
      {"a number no chart has", "43", "Madeira", off, "text_dim"},
      {"inner zeros stay", "402", "Madeira", off, "text_dim"},
  };
  for (const Case& c : cases) {
    const ThreadStatus s = thread_status(thread_of(c.code, c.brand), charts);
    EXPECT_EQ(s.text, c.text) << c.what;
    EXPECT_EQ(s.colour, c.colour) << c.what;
  }
  // With no charts at all, a thread that has a number gets the "not on your charts" text, not the
  // prompt to pick a number.
  EXPECT_EQ(thread_status(thread_of("42", "Madeira"), {}).text, off);
}

TEST(ThreadStatus, ChartCodes) {
  struct Case {
    std::string code;
    std::string normal;
  };
  // The rows fix the order of the steps: outer blanks go first, then leading zeros. "0 42"
  // therefore ends as " 42", since its blank was an inner one when the trimming was done. The zero
  // in "A0" is not a leading one and stays.
  const Case cases[] = {{"0042", "42"}, {"  0042\n", "42"}, {"000", ""}, {"0 42", " 42"}, {"A0", "a0"},
                        {"\xC3\x89" "0", "\xC3\xA9" "0"}};
  for (const Case& c : cases) EXPECT_EQ(chart_code(c.code), c.normal) << c.code;

  // The same code lowers the same wherever the program runs: a Turkish default locale
  // would turn the capital I of a code with a letter beyond ASCII into a dotless i.
  const icu::Locale before = icu::Locale::getDefault();
  // ICU reads this as an input too: a failure code already in it makes calls return without doing
  // anything, so it has to start as U_ZERO_ERROR.
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
  ASSERT_TRUE(U_SUCCESS(status));
  // An EXPECT and not an ASSERT, so that a failure here still reaches the next line. The default
  // locale belongs to the whole process, and later tests would otherwise run under the Turkish
  // one.
  EXPECT_EQ(chart_code("\u00C4I12"), "\u00E4i12");
  icu::Locale::setDefault(before, status);
}

class ThreadModelTest : public ::testing::Test, public props_test::PropsTest {
 protected:
  // Static, so that its address can be handed to thread_model as a plain function. The "L:" prefix
  // proves that a text came through this callback and was not read straight from the thread's
  // name.
  static std::string label(const design::Thread& t) { return "L:" + t.name; }
  // Replaces the design's whole thread list, which makes index 0 Red and index 1 Blue. Objects
  // that a test does not recolour are expected on index 0, so the satin_open object counts as Red
  // below.
  void two_threads() {
    app.front.design.threads = {design::Thread::make("Red", {200, 0, 0}), design::Thread::make("Blue", {0, 0, 200})};
  }
};

TEST_F(ThreadModelTest, TheCurrentThreadIsTakenInSewingOrder) {
  two_threads();
  object(ids.holed).color = ThreadIndex{1};
  object(ids.column).color = ThreadIndex{0};
  struct Case {
    const char* what;
    std::vector<ObjectId> selection;
    std::optional<ThreadIndex> current;
    bool mixed;
  };
  // The row selected backwards shows that the design's order decides and not the selection's: the
  // column on thread 0 is named first, yet thread 1 of the holed area is the answer. An id that
  // the design lacks is passed over, leaving no thread and nothing mixed.
  const Case cases[] = {
      {"nothing", {}, std::nullopt, false},
      {"one", {ids.holed}, ThreadIndex{1}, false},
      // the column comes later in the design: the holed area decides
      {"selected backwards", {ids.column, ids.holed}, ThreadIndex{1}, true},
      {"two on one thread", {ids.satin_open, ids.column}, ThreadIndex{0}, false},
      {"an id not in the design", {ObjectId{999999}}, std::nullopt, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(current_thread(app.front.design, c.selection), c.current) << c.what;
    EXPECT_EQ(threads_mixed(app.front.design, c.selection), c.mixed) << c.what;
  }
}

TEST(ThreadNeedle, TheFirstStopOfTheThread) {
  // The first stop has no thread and must be stepped over, not matched. The other two both sew
  // thread 2, on needles 4 and 7, so the answer 4 shows that the earlier stop wins. A thread
  // without a stop and an empty plan both give no needle.
  std::vector<production::NeedleStop> stops(3);
  stops[0].thread = std::nullopt;
  stops[0].needle = 9;
  stops[1].thread = ThreadIndex{2};
  stops[1].needle = 4;
  stops[2].thread = ThreadIndex{2};
  stops[2].needle = 7;
  EXPECT_EQ(needle_of(stops, ThreadIndex{2}), std::uint8_t{4});
  EXPECT_EQ(needle_of(stops, ThreadIndex{0}), std::nullopt);
  EXPECT_EQ(needle_of({}, ThreadIndex{0}), std::nullopt);
}

TEST_F(ThreadModelTest, SummaryRowAndSwatches) {
  two_threads();
  object(ids.holed).color = ThreadIndex{1};
  struct Case {
    const char* what;
    std::vector<ObjectId> selection;
    std::string summary;
    bool row;
    std::vector<bool> marked;
  };
  // A mixed selection still has a current thread by sewing order, but the card does not present
  // it: the summary reads "Mixed", the thread row is hidden and no swatch is marked. An empty
  // selection differs from it only in its empty summary.
  const Case cases[] = {
      {"one object", {ids.holed}, "L:Blue", true, {false, true}},
      {"two on one thread", {ids.satin_open, ids.column}, "L:Red", true, {true, false}},
      {"mixed", {ids.satin_open, ids.holed}, "Mixed", false, {false, false}},
      {"nothing", {}, "", false, {false, false}},
  };
  for (const Case& c : cases) {
    select_only(c.selection);
    const ThreadModel m = thread_model(app, &label);
    EXPECT_EQ(m.card.id, "card_thread") << c.what;
    EXPECT_EQ(m.card.title, "Thread") << c.what;
    EXPECT_TRUE(m.card.open_at_first) << c.what;
    EXPECT_EQ(m.card.summary, c.summary) << c.what;
    EXPECT_EQ(m.thread_row, c.row) << c.what;
    // This has to stop the test on failure, because the loop and the label check after it index
    // two swatches.
    ASSERT_EQ(m.swatches.size(), 2u) << c.what;
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(m.swatches[i].marked, c.marked[i]) << c.what << i;
    EXPECT_EQ(m.swatches[1].label, "L:Blue");
  }
}

TEST_F(ThreadModelTest, AThreadOutsideTheListIsUnknownAndMarksNoSwatch) {
  two_threads();
  object(ids.holed).color = ThreadIndex{5};
  select_only({ids.holed});
  const ThreadModel m = thread_model(app, &label);
  EXPECT_EQ(m.label, "L:Unknown");
  EXPECT_EQ((std::array{m.rgb.r, m.rgb.g, m.rgb.b}), (std::array<std::uint8_t, 3>{128, 128, 128}));
  EXPECT_EQ(m.status.text, "No thread number yet: pick it from a chart");
  for (const ThreadSwatch& s : m.swatches) EXPECT_FALSE(s.marked);
}

TEST_F(ThreadModelTest, TheNeedleShowsOnAMachineOfSeveralNeedlesOnceThePlanSewsTheThread) {
  two_threads();
  select_only({ids.holed});
  // Several needles alone are not enough: before a plan exists there is no stop to find the thread
  // in, so the needle stays empty and hidden.
  app.machine().needles = 15;
  ThreadModel m = thread_model(app, &label);
  EXPECT_EQ(m.needle, std::nullopt) << "no plan yet";
  EXPECT_FALSE(m.show_needle);

  // The flag has to be set before rebuild, which then makes the plan that the needle is looked up
  // in. The selected area sews with thread 0, hence the index in the comparison below.
  app.front.replan = true;
  app.rebuild();
  m = thread_model(app, &label);
  ASSERT_TRUE(m.needle.has_value());
  EXPECT_TRUE(m.show_needle);
  EXPECT_EQ(m.needle, needle_of(needle_plan(app), ThreadIndex{0}));

  // Showing the needle takes both a needle found and a machine with more than one. Here the first
  // still holds and the second does not, so the two fields of the model part.
  app.machine().needles = 1;
  m = thread_model(app, &label);
  EXPECT_TRUE(m.needle.has_value()) << "looked up all the same";
  EXPECT_FALSE(m.show_needle);
}

TEST_F(ThreadModelTest, TheNeedlePlanIsMadeOncePerPlan) {
  two_threads();
  select_only({ids.holed});
  app.machine().needles = 15;
  app.front.replan = true;
  app.rebuild();
  // A copy, not a reference: needle_stops hands out its kept list, as the address check below
  // shows, and a reference would compare that list with itself.
  const std::vector<production::NeedleStop> planned = needle_stops(app);
  ASSERT_FALSE(planned.empty());
  // A plan swapped without a new generation is not looked at again: the stops are kept.
  const pattern::Pattern kept = app.front.plan;
  // The plan is emptied while plan_generation stays as it was. Stops worked out afresh would now
  // be empty, so equality with the earlier copy proves that the kept ones were returned.
  app.front.plan = pattern::Pattern{};
  EXPECT_EQ(needle_stops(app), planned);
  EXPECT_EQ(&needle_stops(app), &needle_stops(app));
  // A new generation, other needle names or another needle count make it again.
  ++app.front.plan_generation;
  EXPECT_TRUE(needle_stops(app).empty());
  app.front.plan = kept;
  // The names change with no new generation, and the needle count does so after them. Each must be
  // noticed by itself, which is checked against needle_plan, the result worked out directly.
  app.library.needles = {"1000"};
  EXPECT_EQ(needle_stops(app), needle_plan(app));
  app.machine().needles = 2;
  EXPECT_EQ(needle_stops(app), needle_plan(app));
}

TEST_F(ThreadModelTest, ChartsAreReadAgainWhenThePersonsOwnChange) {
  // The size is taken as a number before the first change, so it can't follow the list when that
  // grows.
  const std::size_t builtin = thread_charts(app).size();
  EXPECT_EQ(builtin, app.library.all_palettes().size());
  app.library.palettes.push_back(chart("Mine", "Mine", {"1"}));
  ASSERT_EQ(thread_charts(app).size(), builtin + 1);
  EXPECT_EQ(thread_charts(app).back().name, "Mine");
  two_threads();
  // "01" is cut to "1" and "mine" matches "Mine" without case, so the status finds the chart just
  // added. That shows thread_model works on the refreshed charts too.
  app.front.design.threads[0].code = "01";
  app.front.design.threads[0].brand = "mine";
  select_only({ids.satin_open});
  EXPECT_EQ(thread_model(app, &label).status.text, "On your Mine chart");
}

TEST_F(ThreadModelTest, APickPutsTheSelectionOnTheThread) {
  two_threads();
  select_only({ids.satin_open, ids.holed});
  object(ids.holed).color = ThreadIndex{1};
  // A cache, even an empty one, has to be there beforehand; otherwise the null check after the
  // pick would hold without the pick having dropped anything.
  object(ids.satin_open).cached_blocks = std::make_shared<const std::vector<Block>>();
  // The first member is the thread picked, the second asks for the thread list to be opened. A
  // pick recolours the whole selection, sets the colour for new objects and marks the design, but
  // sends no command.
  apply_thread(app, {ThreadIndex{1}, false});
  EXPECT_EQ(object(ids.satin_open).color, ThreadIndex{1});
  EXPECT_EQ(object(ids.holed).color, ThreadIndex{1});
  EXPECT_EQ(object(ids.satin_open).cached_blocks, nullptr);
  EXPECT_EQ(app.front.new_color, ThreadIndex{1});
  EXPECT_TRUE(marked());
  EXPECT_FALSE(thread_model(app, &label).mixed);
  EXPECT_TRUE(commands.empty());

  // The pick above left the design marked, so the marks are cleared before testing that opening
  // the thread list marks nothing.
  clear_marks();
  apply_thread(app, {std::nullopt, true});
  EXPECT_EQ(commands, std::vector<std::string>{"design.threads"});
  EXPECT_FALSE(marked());
  // Neither a thread nor a request: the command count stays at the one sent before, and the design
  // stays unmarked.
  apply_thread(app, {});
  EXPECT_EQ(commands.size(), 1u);
  EXPECT_FALSE(marked());
}

}  // namespace
}  // namespace properties
}  // namespace tavelo::app
