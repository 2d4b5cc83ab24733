// The threads and needles sheet through the real frame on the headless host: Return and
// Escape, the rows' remove buttons and the removal prompt, a chart colour replacing the
// highlighted thread, the needle section only on a multi-needle machine, and the needle
// list written once its box lets go of the keyboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/frame.hpp"
#include "app/shell/production_sheets.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "sheet_frame.hpp"
#include "product/tavelo.hpp"
#include "production/library.hpp"
#include "support/scratch.hpp"
#include "themes/themes.hpp"
#include "ui/ui.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/ui/registry.hpp"
#include "production/production.hpp"

namespace tavelo::app::shell {
namespace threads_sheet_test {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace fs = std::filesystem;

using sheet_frame::published;

design::Thread coded(std::string name, Rgb rgb, std::string code) {
  design::Thread t = design::Thread::make(std::move(name), rgb);
  t.code = std::move(code);
  return t;
}

// A data folder of its own first, so the library the sheet writes lands there.
struct DataFolder {
  test_support::Scratch scratch;
  test_support::ScopedEnv data{"TAVELO_DATA_DIR", (scratch / "data").string()};
};

struct Shell : DataFolder, sheet_frame::SheetFrame {
  Shell() {
    design::Design& d = app().front.design;
    d.threads = {coded("Red", {210, 30, 30}, "1001"), coded("Crimson", {180, 10, 40}, "1003"),
                 coded("Blue", {20, 40, 200}, "")};
    d.add(design::Path{{design::Node::corner({0, 0}), design::Node::corner({10, 0})}, false}, design::Style::Run,
          ThreadIndex{0});
    app().front.replan = true;
  }
  void open(const production::Machine& machine) {
    app().machine() = machine;
    SheetFrame::open(SheetKind::Threads);
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const design::Thread& t : app().front.design.threads) out.push_back(t.name);
    return out;
  }
  fs::path library_file() const { return scratch / "data" / "library.json"; }
};

const production::Machine single = production::machines()[2];
const production::Machine eox = production::machines()[0];

TEST(ThreadsSheet, ReturnFiresDoneOnceAndEscapeCloses) {
  Shell s;
  s.open(single);
  ASSERT_EQ(s.app().sheet, SheetKind::Threads);
  EXPECT_TRUE(s.node("Done"));
  EXPECT_TRUE(s.node("In this design"));
  EXPECT_FALSE(published("dialog:close")) << "the sheet has no close button in its header";
  s.driver.ctx().clear_focus();
  s.frame();
  s.press(gui::Key::Enter);
  EXPECT_EQ(s.app().sheet, SheetKind::None);
  EXPECT_FALSE(s.app().enter_pressed) << "the Return was used up by Done";

  s.app().open_sheet(SheetKind::Threads);
  s.frames(3);
  ASSERT_EQ(s.app().sheet, SheetKind::Threads);
  s.press(gui::Key::Escape);
  EXPECT_EQ(s.app().sheet, SheetKind::None);
}

// Escape closes the innermost layer only: the colour popover of a thread first, the sheet
// with the next Escape.
TEST(ThreadsSheet, EscapeInTheColourPopoverClosesThePopoverAlone) {
  Shell s;
  s.open(single);
  ASSERT_EQ(s.app().sheet, SheetKind::Threads);
  const auto popover_open = [&] {
    // The picker in the popover has a field of its own for the hex code.
    return std::ranges::any_of(s.nodes(), [](const gui::AccessNode& n) { return n.bounds && n.label == "Hex colour"; });
  };
  ASSERT_FALSE(popover_open());
  s.click_sheet_node("Thread 1 colour");
  ASSERT_TRUE(popover_open()) << "the colour picker opened";
  s.press(gui::Key::Escape);
  EXPECT_EQ(s.app().sheet, SheetKind::Threads) << "the sheet stays open";
  EXPECT_FALSE(popover_open()) << "the popover went";
  s.press(gui::Key::Escape);
  EXPECT_EQ(s.app().sheet, SheetKind::None);
}

TEST(ThreadsSheet, NeedleControlsOnlyOnAMultiNeedleMachine) {
  struct Case {
    const char* what;
    production::Machine machine;
    bool needles;
  };
  std::vector<float> name_widths;
  for (const Case& c : {Case{"one needle", single, false}, Case{"fifteen needles", eox, true}}) {
    SCOPED_TRACE(c.what);
    Shell s;
    s.open(c.machine);
    EXPECT_TRUE(s.node("Thread 1 name"));
    EXPECT_EQ(s.node("Thread 1 needle").has_value(), c.needles);
    EXPECT_EQ(s.node("On the machine now").has_value(), c.needles);
    EXPECT_EQ(s.node("Needle 15 number").has_value(), c.needles);
    EXPECT_EQ(s.node("Load this design's threads in order").has_value(), c.needles);
    // The row fits the sheet: its last button ends inside the footer's right edge.
    const auto name = s.node("Thread 1 name");
    const auto remove = s.node("Remove thread 1");
    const auto done = s.node("Done");
    ASSERT_TRUE(name && remove && done);
    EXPECT_LE(remove->max.x, done->max.x + 0.5f);
    name_widths.push_back(name->width());
  }
  // Without the needle dropdown the Name box takes its room.
  ASSERT_EQ(name_widths.size(), 2u);
  EXPECT_GT(name_widths[0], name_widths[1] + 96.0f);
}

TEST(ThreadsSheet, RemovingByTheRowsButtonsAndThePrompt) {
  Shell s;
  s.open(single);
  // Crimson is unused: it goes at once.
  s.click_node("Remove thread 2");
  EXPECT_EQ(s.names(), (std::vector<std::string>{"Red", "Blue"}));
  // Red is used: the prompt opens aimed at the only other thread; "Keep it" keeps it.
  s.click_node("Remove thread 1");
  ASSERT_TRUE(sheet_forms(s.app()).threads.pending_removal);
  EXPECT_TRUE(s.node("1 object uses this thread. Move it to"));
  s.click_node("Keep it");
  EXPECT_FALSE(sheet_forms(s.app()).threads.pending_removal);
  EXPECT_EQ(s.names(), (std::vector<std::string>{"Red", "Blue"}));
  s.click_node("Remove thread 1");
  s.click_node("Remove thread");
  EXPECT_EQ(s.names(), std::vector<std::string>{"Blue"});
  EXPECT_EQ(s.app().front.design.objects.front().color, ThreadIndex{0});
  // One thread left: its button is disabled.
  const gui::AccessNode* last = s.find("Remove thread 1");
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(last->disabled);
  s.click_node("Remove thread 1");
  EXPECT_EQ(s.names(), std::vector<std::string>{"Blue"});
}

TEST(ThreadsSheet, AChartColourReplacesTheHighlightedThread) {
  Shell s;
  s.open(single);
  const production::Palette chart = s.app().library.all_palettes().front();
  ASSERT_GT(chart.threads.size(), chart.first_match);
  const production::PaletteThread& entry = chart.threads[chart.first_match];
  const std::string swatch = entry.code + " " + entry.name;
  s.click_node("Thread 2");
  EXPECT_EQ(sheet_forms(s.app()).threads.highlighted, ThreadIndex{1});
  s.click_node(swatch);
  EXPECT_EQ(s.app().front.design.threads[1].name, entry.name);
  EXPECT_EQ(s.app().front.design.threads[1].code, entry.code);
  EXPECT_EQ(s.app().front.design.threads.size(), 3u);
}

TEST(ThreadsSheet, ControlsOutOfViewWaitUntilTheKeyboardIsInUse) {
  Shell s;
  std::vector<design::Thread>& threads = s.app().front.design.threads;
  for (int i = 0; i < 40; ++i) threads.push_back(coded("More " + std::to_string(i), {90, 90, 90}, ""));
  s.open(eox);
  s.driver.ctx().clear_focus();
  s.frames(2);
  EXPECT_TRUE(s.node("Thread 1 name"));
  EXPECT_FALSE(s.node("Thread 43 name")) << "a row far below the view is only space";
  EXPECT_FALSE(s.node("Needle 15 number"));
  // With a box focused every control is drawn, so that Tab reaches them all.
  s.click_node("Thread 1 name");
  ASSERT_TRUE(s.driver.ctx().focused_id());
  EXPECT_TRUE(s.node("Thread 43 name"));
  EXPECT_TRUE(s.node("Needle 15 number"));
  EXPECT_TRUE(s.node("Load this design's threads in order"));
}

TEST(ThreadsSheet, TheNeedleListIsWrittenWhenItsBoxLetsGoOfTheKeyboard) {
  Shell s;
  s.open(eox);
  s.click_node("Needle 1 number");
  s.driver.text("2002");
  s.frames(3);
  EXPECT_EQ(s.app().library.needles.at(0), "2002");
  EXPECT_TRUE(sheet_forms(s.app()).threads.library_unsaved);
  EXPECT_FALSE(fs::exists(s.library_file())) << "written while the box still has the keyboard";
  EXPECT_TRUE(s.app().front.edited);

  s.driver.ctx().clear_focus();
  s.frame();
  EXPECT_FALSE(sheet_forms(s.app()).threads.library_unsaved);
  ASSERT_TRUE(fs::exists(s.library_file()));
  EXPECT_EQ(production::Library::load_from(s.library_file()).library.needles.at(0), "2002");
}

}  // namespace
}  // namespace threads_sheet_test
}  // namespace tavelo::app::shell
