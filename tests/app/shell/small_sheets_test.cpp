// The first-run setup, the restore sheet, the discard question and the busy card through
// the real frame on the headless host: rows and footers used by pointer and Return, the
// previews landing from their job, Escape on the restore sheet, the question's layout
// record, and the card's bar, Cancel and tab switch.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/shell/frame.hpp"
#include "app/dialogs/sheet.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "app/state/documents/tabs.hpp"
#include "product/tavelo.hpp"
#include "themes/themes.hpp"
#include "ui/ui.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/ui/registry.hpp"
#include "production/production.hpp"

namespace tavelo::app::shell {
namespace small_sheets_test {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

std::optional<gui::Rect> published(std::string_view name) {
  std::optional<gui::Rect> found;
  zui::registry::visit_rects([&](std::string_view n, const gui::Rect& r) {
    if (n == name) found = r;
  });
  return found;
}

}  // namespace
struct Shell {
  gui::FrameDriver driver;
  std::unique_ptr<WindowApp> window;

  Shell() {
    ui::kit::look::register_hooks();
    zui::look::install_product(driver.ctx(), product(), classic_themes(), zorl::look::icons::base::SET);
    zui::look::install_classic(driver.ctx(), ui::kit::look::themes(), &ui::theme::style);
    driver.ctx().set_accessibility(true);
    window = std::make_unique<WindowApp>(driver.ctx(),
                                         [](Host& host) { return App::with_library(host, production::Library{}); });
    app().library.setup_done = true;
    app().sheet = SheetKind::None;
    app().run_command = [](App&, std::string_view) {};
  }
  App& app() { return window->app(); }
  void frame() {
    driver.frame([&](gui::Region& root) { window->frame_ui(root); });
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  void press(gui::Key key) {
    driver.key(key, true, {});
    frame();
    driver.key(key, false, {});
    frame();
  }
  void click(gui::Vec2 at) {
    driver.move_to({at.x, at.y - 200.0f});
    frame();
    driver.move_to(at);
    frame();
    driver.press();
    frame();
    driver.release();
    frame();
    // Clicks a person makes are apart in time too.
    for (int i = 0; i < 30; ++i) {
      driver.wait(0.05);
      frame();
    }
  }
  // The last frame's node with this label, when it has bounds.
  std::optional<gui::Rect> node(std::string_view label) const {
    for (const gui::AccessNode& n : const_cast<Shell*>(this)->driver.ctx().last_access_tree().nodes) {
      if (n.label == label && n.bounds) return n.bounds;
    }
    return std::nullopt;
  }
  void click_node(std::string_view label) {
    const auto at = node(label);
    ASSERT_TRUE(at) << label;
    click(gui::centre_of(*at));
  }
};

namespace {
TEST(SetupSheet, AFirstRunByPointerAndReturn) {
  Shell s;
  s.app().library.setup_done = false;
  s.app().open_sheet(SheetKind::Setup);
  s.frames(2);
  EXPECT_TRUE(s.node("Step 1 of 4: Your machine"));
  EXPECT_FALSE(s.node("Back"));  // nothing to go back to on the first page
  ASSERT_TRUE(published("dialog:list:Brother / Baby Lock   1 needle, PES"));
  s.click(gui::centre_of(*published("dialog:list:Brother / Baby Lock   1 needle, PES")));
  EXPECT_EQ(s.app().machine().label, "Brother / Baby Lock");
  EXPECT_EQ(s.app().export_format(), formats::Format::Pes);

  // Return with nothing focused is "Next" on the first three pages.
  for (std::size_t step = 1; step <= 3; ++step) {
    s.driver.ctx().clear_focus();
    s.frame();
    s.press(gui::Key::Enter);
    EXPECT_EQ(sheet_forms(s.app()).setup.step, step);
    EXPECT_TRUE(s.node("Back"));
    if (step == 2) {
      EXPECT_TRUE(s.node("Starting hoop"));
    }
  }
  EXPECT_TRUE(s.node("Open the tutorials"));
  EXPECT_FALSE(s.node("Skip"));
  EXPECT_FALSE(s.node("Next"));
  s.driver.ctx().clear_focus();
  s.frame();
  s.press(gui::Key::Enter);  // "Start designing"
  EXPECT_TRUE(s.app().library.setup_done);
  EXPECT_EQ(s.app().sheet, SheetKind::None);
}

TEST(SetupSheet, BackAndNextByPointerAndTheTutorialsButtonEndsSetup) {
  Shell s;
  sheet_forms(s.app()).setup.step = 1;
  s.app().open_sheet(SheetKind::Setup);
  s.frames(2);
  s.click_node("Next");
  EXPECT_EQ(sheet_forms(s.app()).setup.step, 2u);
  s.click_node("Back");
  EXPECT_EQ(sheet_forms(s.app()).setup.step, 1u);
  sheet_forms(s.app()).setup.step = 3;
  s.frames(2);
  s.click_node("Open the tutorials");
  EXPECT_TRUE(s.app().library.setup_done);
  EXPECT_NE(s.app().sheet, SheetKind::Setup);
}

TEST(RestoreSheet, PreviewsLandEscapeStaysAndRestoreReopensTheWork) {
  Shell s;
  RecoveredWork work;
  work.design = design::Design::make_default();
  work.design.name = "Badge";
  using design::Node;
  work.design.add(design::Path{{Node::corner({0, 0}), Node::corner({20, 0}), Node::corner({20, 20})}, false},
                  design::Style::Run, ThreadIndex{0});
  work.age = "3 minutes ago";
  sheet_forms(s.app()).recovered = {work};
  s.app().open_sheet(SheetKind::Recover);
  s.frames(2);
  EXPECT_TRUE(s.node("It was never saved to a file."));
  // The picture comes once the job lands; the frames meanwhile go on.
  bool landed = false;
  for (int i = 0; i < 500 && !landed; ++i) {
    s.frame();
    landed = s.driver.ctx().textures().find("recovery-0").has_value();
    if (!landed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(landed);

  s.press(gui::Key::Escape);
  EXPECT_EQ(s.app().sheet, SheetKind::Recover);

  s.driver.ctx().clear_focus();
  s.frame();
  s.press(gui::Key::Enter);  // "Restore"
  EXPECT_EQ(s.app().sheet, SheetKind::None);
  EXPECT_EQ(s.app().front.design.name, "Badge");
  EXPECT_TRUE(s.app().front.edited);
  // Leaving the sheet let go of the picture.
  s.frame();
  EXPECT_FALSE(s.driver.ctx().textures().find("recovery-0"));
}

TEST(DiscardQuestion, ShowsTheBodyAndRecordsItsWidthLessTwo) {
  Shell s;
  s.app().front.design.name = "Badge";
  s.app().pending_close = Closing{Closing::Quit{}};
  s.app().open_sheet(SheetKind::ConfirmDiscard);
  s.frames(3);
  EXPECT_TRUE(s.node("Your changes will be lost if you don't save them."));
  const auto* layout = s.driver.ctx().memory().find_temp<dialogs::DialogLayout>(dialogs::layout_id());
  ASSERT_NE(layout, nullptr);
  const Rect shown = s.app().dialog_rect.second;
  EXPECT_FLOAT_EQ(layout->width, shown.max_x - shown.min_x - 2.0f);
  EXPECT_EQ(layout->overflow, 0.0f);
  // Escape is Cancel: the quit is over.
  s.press(gui::Key::Escape);
  EXPECT_EQ(s.app().sheet, SheetKind::None);
  EXPECT_FALSE(s.app().pending_close);
}

TEST(BusyCard, ShowsTheJobCancelsTwiceHarmlesslyAndFollowsTheFrontTab) {
  Shell s;
  s.app().front.job.emplace();
  Job& job = *s.app().front.job;
  job.label = "Digitizing artwork";
  job.progress->store(500);
  s.frames(2);
  const auto card = gui::area_last_rect(s.driver.ctx(), gui::WidgetId::named("job"));
  ASSERT_TRUE(card);
  // In the middle of the window, and the keyboard stays where it was.
  const gui::Rect screen = s.driver.ctx().screen_rect();
  EXPECT_NEAR(gui::centre_of(*card).x, gui::centre_of(screen).x, 2.0f);
  EXPECT_FALSE(s.driver.ctx().focused_id());
  bool half = false;
  for (const gui::AccessNode& n : s.driver.ctx().last_access_tree().nodes) {
    if (n.label == "Digitizing artwork" && n.numeric_value) half = *n.numeric_value == 50.0;  // in percent
  }
  EXPECT_TRUE(half);

  s.click_node("Cancel");
  EXPECT_TRUE(job.cancel->load());
  s.click_node("Cancel");
  EXPECT_TRUE(job.cancel->load());
  EXPECT_TRUE(s.app().front.job);  // the worker's answer, not the card, empties the slot
  EXPECT_EQ(s.app().sheet, SheetKind::None);

  // Another tab hides the card; its job keeps its slot.
  new_design(s.app(), s.window->host());
  s.frames(2);
  EXPECT_FALSE(s.node("You can keep looking around; the design changes when it's done."));
  ASSERT_TRUE(s.app().doc_at(0)->job);
  s.app().doc_at(0)->job->progress->store(750);
  switch_tab(s.app(), 0, s.window->host());
  s.frames(2);
  EXPECT_TRUE(s.node("You can keep looking around; the design changes when it's done."));
}

}  // namespace
}  // namespace small_sheets_test
}  // namespace tavelo::app::shell
