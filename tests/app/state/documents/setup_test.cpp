// The first-run setup's rules on a fake window: the page each step shows with its intro
// and footer, the row texts, the hoop the dropdown marks, what picking changes, and the
// end of setup with the chart chosen or not and a library that cannot be saved.
#include "app/state/documents/setup.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "app/state/core/menu_action.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "app/state/state_support.hpp"
#include "production/production.hpp"
#include "app/state/commands/exec.hpp"

namespace {

using namespace state_test;
namespace setup = tavelo::app::setup;
using setup::Button;
using tavelo::formats::Format;
using Tag = MenuAction::Tag;

TEST(SetupPages, IntroAndFooterByStep) {
  struct Case {
    std::size_t step;
    std::string intro;
    // The leading flag is false for step 0 alone, the page where Back has nowhere to go.
    setup::Footer footer;
  };
  const Case cases[] = {
      {0, "Step 1 of 4: Your machine", {false, Button::Next, Button::Skip}},
      {1, "Step 2 of 4: Your threads", {true, Button::Next, Button::Skip}},
      {2, "Step 3 of 4: Units and hoop", {true, Button::Next, Button::Skip}},
      {3, "Step 4 of 4: Ready", {true, Button::StartDesigning, Button::OpenTutorials}},
      // A step past the last page shows the last page.
      {4, "Step 4 of 4: Ready", {true, Button::StartDesigning, Button::OpenTutorials}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    EXPECT_EQ(setup::intro(c.step), c.intro);
    EXPECT_EQ(setup::footer(c.step), c.footer);
  }
  EXPECT_EQ(setup::label(Button::StartDesigning), "Start designing");
  EXPECT_EQ(setup::label(Button::OpenTutorials), "Open the tutorials");
}

TEST(SetupRows, MachineAndChartTexts) {
  const auto machines = tavelo::production::machines();
  // An ASSERT, because the loop below indexes `expected` by the number of machines: a seventh
  // would read past the end of the array. A new machine needs its row here, in the same order.
  ASSERT_EQ(machines.size(), 6u);
  const std::string expected[] = {
      "Poolin EOX (15 needles)   15 needles, DST", "Poolin EOC05 / 06 / 07   1 needle, DST",
      "Brother / Baby Lock   1 needle, PES",      "Janome / Elna   1 needle, JEF",
      "Tajima / other multi-needle   15 needles, DST", "Bernina / Melco   1 needle, EXP",
  };
  for (std::size_t i = 0; i < machines.size(); ++i) EXPECT_EQ(setup::machine_row(machines[i]), expected[i]);

  tavelo::production::Palette chart;
  chart.name = "My threads";
  // Only the number of threads reaches the row's text, so three default ones are enough.
  chart.threads.resize(3);
  EXPECT_EQ(setup::palette_row(chart), "My threads (3 colours)");
}

TEST(SetupRows, TheDropdownMarksTheFirstPresetEqualInEveryField) {
  const auto presets = tavelo::design::hoop_presets();
  ASSERT_GT(presets.size(), 2u);
  EXPECT_EQ(setup::hoop_preset_of(presets[1]), 1u);
  // Any one field off and no preset is the current one.
  tavelo::design::Hoop renamed = presets[1];
  // Size and shape still equal the preset's, so this copy goes unmarked only if the name is
  // compared as well.
  renamed.name = "My frame";
  tavelo::design::Hoop wider = presets[1];
  wider.width += 0.5;
  tavelo::design::Hoop taller = presets[1];
  taller.height += 0.5;
  // Built from presets[0] because this case needs a preset that isn't Round already: a copy of a
  // round one would stay equal to it and be marked.
  tavelo::design::Hoop round = presets[0];
  round.shape = tavelo::design::HoopShape::Round;
  for (const auto& hoop : {renamed, wider, taller, round}) EXPECT_FALSE(setup::hoop_preset_of(hoop)) << hoop.name;
}

class Setup : public StateTest, public ::testing::Test {};

TEST_F(Setup, PickingAMachineSetsTheExportFormatAndAHoopFitsWithoutAnEdit) {
  const auto machines = tavelo::production::machines();
  setup::pick_machine(app, machines[2]);
  EXPECT_EQ(app.machine().label, "Brother / Baby Lock");
  EXPECT_EQ(app.export_format(), Format::Pes);

  clear_marks();
  // Set to false first so that the true below can only come from pick_hoop.
  app.front.fit_view = false;
  setup::pick_hoop(app, 3);
  EXPECT_EQ(app.front.design.hoop, tavelo::design::hoop_presets()[3]);
  EXPECT_TRUE(app.front.fit_view);
  EXPECT_FALSE(app.front.edited);
  // A change left pending here would become an undo step at the next commit, so picking a hoop
  // must leave none.
  EXPECT_FALSE(app.front.history.changed);
  // An index past the presets changes nothing.
  setup::pick_hoop(app, 999);
  EXPECT_EQ(app.front.design.hoop, tavelo::design::hoop_presets()[3]);
}

TEST_F(Setup, NextAndBackWalkThePagesAndBackStopsAtTheFirst) {
  app.open_sheet(SheetKind::Setup);
  setup::press(app, Button::Back);
  EXPECT_EQ(sheet_forms(app).setup.step, 0u);
  for (int i = 0; i < 3; ++i) setup::press(app, Button::Next);
  EXPECT_EQ(sheet_forms(app).setup.step, 3u);
  setup::press(app, Button::Back);
  EXPECT_EQ(sheet_forms(app).setup.step, 2u);
  // Back from a step past the last page goes to the page before the one shown.
  sheet_forms(app).setup.step = 9;
  // Step 9 is shown as page 3, the last one, so Back lands on 2 and not on 8.
  setup::press(app, Button::Back);
  EXPECT_EQ(sheet_forms(app).setup.step, 2u);
  EXPECT_EQ(app.sheet, SheetKind::Setup);
}

TEST_F(Setup, FinishingMarksSetupDoneTakesTheChartAndSavesTheLibrary) {
  const auto palettes = app.library.all_palettes();
  ASSERT_GE(palettes.size(), 2u);
  struct Case {
    const char* name;
    // An index into all_palettes(); the size of that list, one past its last entry, stands for no
    // choice.
    std::size_t chart;
    Button button;
    std::string expected_chart;
    SheetKind after;
  };
  const Case cases[] = {
      {"chart chosen, start designing", 1, Button::StartDesigning, palettes[1].name, SheetKind::None},
      {"chart chosen, skip", 0, Button::Skip, palettes[0].name, SheetKind::None},
      {"no chart chosen keeps the stored one", palettes.size(), Button::OpenTutorials, "kept", SheetKind::Tutorials},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rounds share one app, so the flag and the chart are put back each time; otherwise a
    // later round could pass on what an earlier one left behind.
    app.library.setup_done = false;
    app.library.chart = "kept";
    sheet_forms(app).setup.palette = c.chart;
    app.open_sheet(SheetKind::Setup);
    setup::press(app, c.button);
    EXPECT_TRUE(app.library.setup_done);
    EXPECT_EQ(app.library.chart, c.expected_chart);
    EXPECT_EQ(app.sheet, c.after);
    // Loads the library again from where it was stored, so the round fails if press changed only
    // the copy in memory.
    const auto stored = tavelo::production::Library::load(*app.product);
    EXPECT_TRUE(stored.library.setup_done);
    EXPECT_EQ(stored.library.chart, c.expected_chart);
  }
  // The toasts aren't cleared between rounds, so this one check covers all three saves.
  EXPECT_TRUE(toasts().empty());
}

TEST_F(Setup, AFailedSaveIsToldAndTheSheetClosesAllTheSame) {
  // The data folder is a plain file, so nothing can be written into it.
  { std::ofstream(scratch / "data") << "not a folder"; }
  sheet_forms(app).setup.palette = 0;
  app.open_sheet(SheetKind::Setup);
  finish_setup(app, false);
  EXPECT_EQ(app.sheet, SheetKind::None);
  // The choices hold in memory although the save failed, so this run goes on with setup done.
  EXPECT_TRUE(app.library.setup_done);
  EXPECT_EQ(app.library.chart, app.library.all_palettes()[0].name);
  ASSERT_EQ(app.toasts.size(), 1u);
  EXPECT_TRUE(app.toasts[0].error);
  EXPECT_FALSE(app.toasts[0].action);
  // Only the opening words are compared; what follows the colon may vary with the reason for the
  // failure.
  EXPECT_TRUE(app.toasts[0].text.starts_with("Couldn't save your setup: ")) << app.toasts[0].text;
}

TEST_F(Setup, TheSetupGuideStartsAtTheFirstPageAndClosingKeepsThePage) {
  sheet_forms(app).setup.step = 2;
  app.close_sheet();
  app.open_sheet(SheetKind::Setup);  // opened again from elsewhere: the same page
  EXPECT_EQ(sheet_forms(app).setup.step, 2u);
  app.close_sheet();
  // Unlike open_sheet, the menu command puts the step back to 0; it was still 2 when the sheet
  // closed.
  exec(app, MenuAction(Tag::SetupGuide));
  EXPECT_EQ(app.sheet, SheetKind::Setup);
  EXPECT_EQ(sheet_forms(app).setup.step, 0u);
  EXPECT_FALSE(app.library.setup_done);
}

}  // namespace
