// The tutorial table and the sample list as the sheet shows them, and picking a sample.
#include "app/state/documents/tutorials.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/state/state_support.hpp"
#include "lettering/lettering.hpp"
#include "samples/fixtures.hpp"

namespace {

using namespace state_test;
namespace tut = tavelo::app::tutorials;

TEST(Tutorials, TableInOrderWithItsSamplesAndStepCounts) {
  struct Row {
    const char* title;
    const char* sample;
    std::size_t steps;
  };
  const std::vector<Row> expected = {
      {"Logo to stitches", "routed-logo", 5},
      {"Draw and reshape by hand", "stitch-sampler", 5},
      {"Lettering and curved text", "curved-satin-text", 5},
      {"Names on a grid", "personalized-grid", 4},
      {"Fills with holes and overlaps", "fills-with-holes", 4},
      {"Patches and precut applique", "bordered-patch", 6},
      {"Sequence, trims and stops", "routed-logo", 4},
      {"Edit single stitches", "precut-applique", 5},
  };
  const auto table = tut::table();
  // This is an ASSERT because the loop indexes `expected` with the table's own index, and a longer
  // table would read past its end.
  ASSERT_EQ(table.size(), expected.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].title, expected[i].title) << i;
    EXPECT_EQ(table[i].sample, expected[i].sample) << i;
    EXPECT_EQ(table[i].steps.size(), expected[i].steps) << i;
  }
  // A kept index past the end shows the last tutorial.
  EXPECT_EQ(tut::shown(7).title, "Edit single stitches");
  EXPECT_EQ(tut::shown(99).title, "Edit single stitches");
  // Step numbers count from one for the reader while the index counts from zero, so 0 gives "1.".
  EXPECT_EQ(tut::step_number(0), "1.");
  EXPECT_EQ(tut::open_label("routed-logo"), "Open the sample: " + std::string(tavelo::samples::title("routed-logo")));
}

TEST(Tutorials, StepsNameThisPlatformsModifier) {
  // Every step goes into one string with a newline after it, so one search covers the whole table
  // and no phrase can match across two steps.
  std::string all;
  for (const auto& t : tut::table()) {
    for (const std::string_view step : t.steps) all += std::string(step) + "\n";
  }
  EXPECT_EQ(all.find("Cmd"), std::string::npos);
  for (const char* phrase : {"Shift+Ctrl+D", "(Ctrl moves freely)", "Ctrl+D repeats the step",
                             "Right-click (Ctrl-click on a Mac)", "Option/Alt-drag a handle"}) {
    EXPECT_NE(all.find(phrase), std::string::npos) << phrase;
  }
  // Two steps are pinned word for word: the first of the first tutorial and the fifth of the
  // eighth. Both indexes rely on the order and step counts checked in the first test.
  EXPECT_EQ(tut::table()[0].steps[0], "Drop a flat-colour logo (PNG or JPG) on the window, or use File, Import artwork.");
  EXPECT_EQ(tut::table()[7].steps[4], "Imported DST/PES/JEF files come in as plain stitches you can edit the same way.");
}

TEST(Tutorials, EverySampleShownIsOneTheEngineBuilds) {
  // The two iterators come from separate calls, so `samples()` has to refer to the same storage
  // each time.
  const std::vector<std::string_view> order(tut::samples().begin(), tut::samples().end());
  EXPECT_EQ(order, (std::vector<std::string_view>{"stitch-sampler", "curved-satin-text", "fills-with-holes",
                                                  "compensated-overlaps", "bordered-patch", "precut-applique",
                                                  "routed-logo", "personalized-grid"}));
  tavelo::lettering::FontCache fonts;
  // The tutorials' samples are appended to the listed ones, so a tutorial naming a sample outside
  // the list is built as well. Repeats such as routed-logo are simply built again.
  std::vector<std::string_view> named = order;
  for (const auto& t : tut::table()) named.push_back(t.sample);
  for (const std::string_view sample : named) {
    EXPECT_TRUE(tavelo::samples::build(sample, fonts).has_value()) << sample;
    // A bare "Sample" counts as having no title, so a sample that builds but was never given a
    // title fails here.
    EXPECT_NE(tut::sample_title(sample), "Sample") << sample;
  }
}

TEST(Tutorials, PickingASampleOpensItInATabAndClosesTheSheet) {
  StateTest t;
  t.app.sheet = SheetKind::Tutorials;
  tut::pick(t.app, t.host, "routed-logo");
  EXPECT_EQ(t.app.sheet, SheetKind::None);
  // The untouched untitled design gives its tab.
  EXPECT_EQ(t.app.tab_count(), 1u);
  EXPECT_EQ(t.app.front.design.name, tavelo::samples::title("routed-logo"));
  EXPECT_FALSE(t.app.front.design.objects.empty());
  // The title stands in curly quotes. The false beside it marks an ordinary message; the missing
  // sample below expects true.
  const std::string opened = "Opened the sample \u201c" + std::string(tavelo::samples::title("routed-logo")) + "\u201d";
  EXPECT_EQ(t.toasts(), (std::vector<std::pair<std::string, bool>>{{opened, false}}));

  t.app.sheet = SheetKind::Tutorials;
  // The front tab now holds the first sample instead of an untouched design, so this pick must add
  // a tab: 1 becomes 2.
  tut::pick(t.app, t.host, "fills-with-holes");
  EXPECT_EQ(t.app.tab_count(), 2u);
}

TEST(Tutorials, AnUnknownSampleSaysItIsMissingAndChangesNoDesign) {
  StateTest t;
  // A named design with objects stands in front, so replacing it would show in the name and
  // opening beside it in the tab count.
  t.app.front.design = design_with("Mine", 2);
  t.app.sheet = SheetKind::Tutorials;
  tut::pick(t.app, t.host, "no-such-sample");
  EXPECT_EQ(t.app.sheet, SheetKind::None);
  EXPECT_EQ(t.app.tab_count(), 1u);
  EXPECT_EQ(t.app.front.design.name, "Mine");
  EXPECT_EQ(t.toasts(), (std::vector<std::pair<std::string, bool>>{{"That sample is missing", true}}));
}

}  // namespace
