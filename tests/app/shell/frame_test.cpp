// The frame loop on the headless host through the frame driver: its steps in order, the
// toasts' lives, layout and actions, the sheet host's close rules and published kind, the
// undo snapshot held back while a button is down, and the tab strip driving the state.
#include "app/shell/frame.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/window.hpp"
#include "app/state/documents/setup.hpp"
#include "app/state/documents/tabs.hpp"
#include "app/state/documents/quitting.hpp"
#include "product/tavelo.hpp"
#include "project/project.hpp"
#include "themes/themes.hpp"
#include "ui/ui.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/ui/registry.hpp"
#include "published.hpp"

namespace tavelo::app::shell {
namespace frame_test {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

// Corners run round the outline from the lowest x and y, and the first one is not repeated at the
// end. `half` is half the side: square_at(0, 0, 5) runs from -5 to 5 on both axes, a square of 10.
std::vector<design::Node> square_at(double cx, double cy, double half) {
  using design::Node;
  return {Node::corner({cx - half, cy - half}), Node::corner({cx + half, cy - half}),
          Node::corner({cx + half, cy + half}), Node::corner({cx - half, cy + half})};
}

// The window's application on the frame driver, with the product's look installed as the
// window installs it.
struct Shell {
  // The window is built on this driver's context, so the driver is declared before it and
  // destroyed after it.
  gui::FrameDriver driver;
  // Also declared ahead of the window, which is handed a pointer to it in the step order test.
  FrameLog log;
  std::unique_ptr<WindowApp> window;
  // Ids of the commands the application asked for, in order. The recorder set in the constructor
  // fills it.
  std::vector<std::string> commands;

  // The look goes into the context before the window is made on that same context. The recorder at
  // the end captures `this`, so a Shell has to stay where it was built; the tests pass it by
  // reference.
  Shell() {
    ui::kit::look::register_hooks();
    zui::look::install_product(driver.ctx(), product(), classic_themes(), zorl::look::icons::base::SET);
    zui::look::install_classic(driver.ctx(), ui::kit::look::themes(), &ui::theme::style);
    window = std::make_unique<WindowApp>(driver.ctx(),
                                         [](Host& host) { return App::with_library(host, production::Library{}); });
    // Commands are recorded and not carried out: "file.new" leaves its id in the list and opens no
    // tab. A test that needs a command to act puts its own function here, as the Escape test does.
    app().run_command = [this](App&, std::string_view id) { commands.emplace_back(id); };
  }
  App& app() { return window->app(); }
  gui::FrameResult frame() {
    return driver.frame([&](gui::Region& root) { window->frame_ui(root); });
  }
  // One click takes several frames, one result for each, so state that lives for a single frame is
  // already gone when this returns.
  std::vector<gui::FrameResult> click(gui::Vec2 at) {
    return driver.click(at, [&](gui::Region& root) { window->frame_ui(root); });
  }
  std::vector<gui::FrameResult> tap(gui::Key key) {
    return driver.tap(key, [&](gui::Region& root) { window->frame_ui(root); });
  }
  // Texts in queue order, oldest first, including toasts that wait off screen because only three
  // are drawn.
  std::vector<std::string> toast_texts() {
    std::vector<std::string> out;
    for (const auto& t : app().toasts) out.push_back(t.text);
    return out;
  }
};

TEST(FrameLoop, StepsRunInTheirOrder) {
  Shell s;
  // Set after construction and before the only frame, so the log holds exactly one pass. Other
  // tests lean on this order: "menu" comes before "sheets", so a menu command can open a sheet
  // that is drawn in the same frame.
  s.window->set_log(&s.log);
  s.frame();
  EXPECT_EQ(s.log, (FrameLog{"look", "updater", "art", "menu", "focus", "close", "files", "keys", "agents", "jobs",
                             "player", "panels", "sheets", "palette", "overlay", "toasts", "rebuild", "nudge", "undo",
                             "session", "end"}));
  // The panels' rectangles are the state's for the next frame's steps.
  EXPECT_FLOAT_EQ(s.app().title_rect.height(), 34.0f);
  EXPECT_FALSE(s.app().canvas_rect.is_empty());
  EXPECT_GE(s.app().order_width, 200.0f);
  EXPECT_GE(s.app().props_width, 260.0f);
}

TEST(FrameLoop, AMemoryRestoredAfterStartGetsTheProductsIconSetBack) {
  Shell s;
  // The window host loads the saved memory after the app was made, replacing the one the
  // look went into.
  s.driver.ctx().set_memory(gui::Memory{});
  // Shows that the fresh memory really has no icon set; without this the check after the frame
  // would pass even if nothing had been put back.
  ASSERT_EQ(zorl::look::icons::installed(s.driver.ctx()), nullptr);
  // This calls the window's `ui`, the entry the window start test also drives, where the Shell's
  // own helper calls `frame_ui`.
  s.driver.frame([&](gui::Region& root) { s.window->ui(root); });
  EXPECT_EQ(zorl::look::icons::installed(s.driver.ctx()), &ui::kit::look::ICONS);
  EXPECT_EQ(zorl::look::icons::in_use(s.driver.ctx()).resolve("stitch_run").master, "stitch_run");
}

TEST(FrameLoop, MenuPicksRunOnceAtTheStartOfTheNextFrame) {
  Shell s;
  s.app().menu_picks = {"file.save", "view.fit"};
  s.frame();
  // The second frame would record both ids again if the picks were not cleared when they ran.
  s.frame();
  EXPECT_EQ(s.commands, (std::vector<std::string>{"file.save", "view.fit"}));
  EXPECT_TRUE(s.app().menu_picks.empty());
}

TEST(Toasts, EachLivesItsOwnTime) {
  Shell s;
  s.app().toast("Saved");
  s.app().toast_err("Couldn't save");
  Toast with_action;
  with_action.text = "Imported";
  with_action.action = std::pair{std::string("Centre"), ToastAction{ToastAction::CentreObjects{}}};
  s.app().toasts.push_back(with_action);
  s.frame();  // first shown now
  // `wait` is added to the clock before one more frame; `left` lists the toasts still queued after
  // that frame.
  struct Step {
    double wait;
    // The waits add up to 3.5, 3.6, 5.9, 6.0, 8.8 and 9.0 s, plus one frame's time per step. Each
    // toast's end is thus caught between two neighbouring sums: the plain one by 3.6 s, the error
    // by 6.0 s and the one with a button by 9.0 s. Changing one wait shifts all the later sums.
    std::vector<std::string> left;
  };
  // Each wait counts from the frame before, which itself moves the clock by a frame.
  for (const Step& step : {Step{3.5, {"Saved", "Couldn't save", "Imported"}}, Step{0.1, {"Couldn't save", "Imported"}},
                           Step{2.3, {"Couldn't save", "Imported"}}, Step{0.1, {"Imported"}},
                           Step{2.8, {"Imported"}}, Step{0.2, {}}}) {
    s.driver.wait(step.wait);
    const auto result = s.frame();
    EXPECT_EQ(s.toast_texts(), step.left) << "at " << s.driver.ctx().time();
    // A toast on screen keeps the frames coming.
    EXPECT_EQ(result.output.repaint_after == 0, !step.left.empty());
  }
}

TEST(Toasts, TheNewestThreeShowAndAnOlderOneComesBack) {
  Shell s;
  Toast oldest;
  oldest.text = "Imported";
  oldest.action = std::pair{std::string("Centre"), ToastAction{ToastAction::CentreObjects{}}};
  // Pushed first, so it is the oldest of four and the one that finds no room among the three
  // shown.
  s.app().toasts.push_back(oldest);
  for (const char* text : {"One", "Two", "Three"}) s.app().toast(text);
  s.frame();
  s.frame();
  // The number in a published name is a place among the toasts on screen, not an index into the
  // queue. The oldest is at queue index 0, yet message-0 is there without its "Centre" button.
  EXPECT_TRUE(published("toast:message-0"));
  EXPECT_TRUE(published("toast:message-2"));
  EXPECT_FALSE(published("toast:message-3"));
  EXPECT_FALSE(published("toast:message-0:Centre"));  // the oldest, with its button, is off screen
  s.driver.wait(4.0);  // the three plain ones expire, the oldest has 9 s
  s.frame();
  EXPECT_EQ(s.toast_texts(), std::vector<std::string>{"Imported"});
  // With the plain toasts gone the oldest is alone on screen, so it now holds place 0 and its
  // button is published.
  EXPECT_TRUE(published("toast:message-0:Centre"));
  EXPECT_FALSE(published("toast:message-1"));
}

TEST(Toasts, CentreObjectsRemovesEqualActionsAndCentresOnATenth) {
  Shell s;
  design::Design& d = s.app().front.design;
  // The squares span x from -3.74 to 0.26 and from 2.26 to 6.26, so together they run from -3.74
  // to 6.26 with their centre at 1.26. Neither square has its own centre there, so the result
  // shows that the pair moves as one.
  const ObjectId a = d.add(design::Area{{square_at(1.26 - 3, -0.04, 2)}}, design::params::Style::Tatami, ThreadIndex{0});
  const ObjectId b = d.add(design::Area{{square_at(1.26 + 3, -0.04, 2)}}, design::params::Style::Tatami, ThreadIndex{0});
  const ToastAction centre{ToastAction::CentreObjects{{a, b}}};
  for (const char* text : {"Imported 2 objects", "Imported again"}) {
    Toast t;
    t.text = text;
    t.action = std::pair{std::string("Centre"), centre};
    s.app().toasts.push_back(t);
  }
  s.app().toast("Other");
  s.frame();
  s.frame();
  // Three toasts are queued and all fit, so place 1 is the middle one, "Imported again". Clicking
  // it must also remove "Imported 2 objects", whose action holds the same ids.
  const auto button = published("toast:message-1:Centre");
  ASSERT_TRUE(button);
  s.click(gui::centre_of(*button));
  EXPECT_EQ(s.toast_texts(), (std::vector<std::string>{"Other", "Centred in the hoop"}));
  geom::BBox box;
  box.merge(design::object_bbox(*d.get(a)));
  box.merge(design::object_bbox(*d.get(b)));
  // The move is rounded to a tenth, not the final position: 1.26 rounds to 1.3, so the pair shifts
  // by -1.3 and its centre ends at -0.04 instead of exactly 0.
  EXPECT_NEAR(box.center().x, 1.26 - 1.3, 1e-9);
  EXPECT_NEAR(box.center().y, -0.04, 1e-9);  // −0.04 rounds to 0: no move across
  EXPECT_TRUE(s.app().front.edited);
  // The click spans several frames, so the undo step may already have taken its snapshot and
  // cleared the flag. Either state shows that the move was recorded.
  EXPECT_TRUE(s.app().front.history.changed || s.app().front.history.undo_depth() == 1);

  // Ids of objects that are gone move nothing and say nothing.
  const std::size_t before = s.app().toasts.size();
  // Called directly with no frame in between, so no toast can expire and hide one that was added.
  s.app().run_toast_action(ToastAction{ToastAction::CentreObjects{{ObjectId{999}}}}, s.window->host());
  EXPECT_EQ(s.app().toasts.size(), before);
}

// An empty body with a default response: it asks for nothing itself, which leaves any closing in
// these tests to the host's rules.
zui::panel::WindowResponse plain_body(gui::Region&, App&) { return {}; }

TEST(SheetHost, EscapeAndCloseRules) {
  // `opened_this_frame` picks how the sheet is opened below, and `stays` is whether it is still
  // open after Escape.
  struct Case {
    const char* what;
    SheetKind kind;
    bool opened_this_frame;
    bool stays;
  };
  for (const Case c : {Case{"export closes", SheetKind::Export, false, false},
                       Case{"recover stays", SheetKind::Recover, false, true},
                       Case{"opened this frame stays", SheetKind::Export, true, true}}) {
    SCOPED_TRACE(c.what);
    Shell s;
    // Entries hold the id, the title and the body. Replacing them keeps the real sheets' contents
    // out of a test that is only about the host.
    s.window->sheets()[SheetKind::Export] = {"export", "Export", plain_body};
    s.window->sheets()[SheetKind::Recover] = {"recover", "Recover", plain_body};
    s.app().library.setup_done = true;
    s.app().run_command = [&](App& app, std::string_view id) {
      if (id == "open.sheet") app.open_sheet(c.kind);
    };
    if (!c.opened_this_frame) {
      s.app().open_sheet(c.kind);
      s.frame();
      s.frame();
      // The first half of the pair is the sheet's kind as a number, the second its rectangle on
      // screen.
      EXPECT_EQ(s.app().dialog_rect.first, static_cast<std::uint8_t>(c.kind));
      EXPECT_FALSE(s.app().dialog_rect.second.is_empty());
    } else {
      s.frame();
      // The pick waits for the next frame, the one that also gets the Escape. Its menu step opens
      // the sheet and the sheets step then sees both; a host that ignored the moment of opening
      // would close the sheet before the user saw it.
      s.app().menu_picks = {"open.sheet"};  // opened by the step before the sheets in the frame of the Escape
    }
    s.driver.key(gui::Key::Escape, true);
    s.frame();
    EXPECT_EQ(s.app().sheet, c.stays ? c.kind : SheetKind::None);
    // The release goes in a frame of its own, after the result of the press has been checked.
    s.driver.key(gui::Key::Escape, false);
    s.frame();
  }
}

TEST(SheetHost, ASheetThatOpensAnotherIsNotClosedByTheSameEscape) {
  Shell s;
  // The body swaps the sheet while the host is in the middle of drawing it. When the host then
  // handles the Escape, the current kind is Export, not the Limits it started with, and closing
  // whatever is current would lose the new sheet.
  s.window->sheets()[SheetKind::Limits] = {"limits", "Limits", [](gui::Region&, App& app) {
                                             app.open_sheet(SheetKind::Export);
                                             return zui::panel::WindowResponse{};
                                           }};
  s.window->sheets()[SheetKind::Export] = {"export", "Export", plain_body};
  s.app().sheet = SheetKind::Limits;
  s.driver.key(gui::Key::Escape, true);
  s.frame();
  EXPECT_EQ(s.app().sheet, SheetKind::Export);
}

TEST(SheetHost, NoSheetPublishes255AndUnbuiltKindsCloseAtOnce) {
  Shell s;
  s.frame();
  // 255 stands for no sheet in the published kind.
  EXPECT_EQ(s.app().dialog_rect.first, 255);
  for (const SheetKind kind : {SheetKind::Preferences}) {
    s.app().sheet = kind;
    s.frame();
    EXPECT_EQ(s.app().sheet, SheetKind::None) << static_cast<int>(kind);
    EXPECT_EQ(s.app().dialog_rect.first, 255);
  }
  // The discard question without a close waiting for it closes itself in the same frame.
  s.app().sheet = SheetKind::ConfirmDiscard;
  s.frame();
  EXPECT_EQ(s.app().sheet, SheetKind::None);
}

TEST(SheetHost, EnterPressedOnlyWithNothingFocused) {
  Shell s;
  // The flag is raised only while the sheet is being handled, so the body has to note it; reading
  // it after the frame would find it cleared.
  bool seen = false;
  s.window->sheets()[SheetKind::Export] = {"export", "Export", [&](gui::Region&, App& app) {
                                             seen = seen || app.enter_pressed;
                                             return zui::panel::WindowResponse{};
                                           }};
  s.app().sheet = SheetKind::Export;
  s.frame();
  s.driver.key(gui::Key::Enter, true);
  s.frame();
  EXPECT_TRUE(seen);
  EXPECT_FALSE(s.app().enter_pressed);  // cleared once the host is done
}

TEST(SheetHost, WidthFactors) {
  // The second argument matters for AutoDigitize, where it widens the sheet from 2.25 to 3.25. A
  // kind without an entry of its own falls back to 1.75.
  EXPECT_EQ(sheet_width_factor(SheetKind::Export, false), 3.25f);
  EXPECT_EQ(sheet_width_factor(SheetKind::AutoDigitize, false), 2.25f);
  EXPECT_EQ(sheet_width_factor(SheetKind::AutoDigitize, true), 3.25f);
  EXPECT_EQ(sheet_width_factor(SheetKind::Limits, false), 2.75f);
  EXPECT_EQ(sheet_width_factor(SheetKind::Recover, false), 2.25f);
  EXPECT_EQ(sheet_width_factor(SheetKind::MoveBy, false), 1.75f);
  EXPECT_EQ(sheet_width_factor(SheetKind::ConfirmDiscard, false), 1.75f);  // not listed
}

TEST(UndoSnapshot, HeldBackWhileAButtonIsDown) {
  Shell s;
  s.frame();
  // Stands in for an edit: the flag asks the undo step for a snapshot, and taking it clears the
  // flag.
  s.app().front.history.changed = true;
  s.driver.move_to({700, 500}).press();
  // Several frames with the button held, as in a drag. A snapshot in each would split one gesture
  // into many undo steps; here a single one follows the release.
  for (int i = 0; i < 5; ++i) s.frame();
  EXPECT_EQ(s.app().front.history.undo_depth(), 0u);
  EXPECT_TRUE(s.app().front.history.changed);
  s.driver.release();
  s.frame();
  EXPECT_EQ(s.app().front.history.undo_depth(), 1u);
  EXPECT_FALSE(s.app().front.history.changed);
}

TEST(TabStrip, DrivesTheOpenDocuments) {
  Shell s;
  new_design(s.app(), s.window->host());
  new_design(s.app(), s.window->host());
  s.frame();
  // The application starts with one document and each new design is added behind it and brought to
  // the front, hence three tabs with index 2 in front.
  ASSERT_EQ(s.app().tab_count(), 3u);
  EXPECT_EQ(s.app().front_index, 2u);
  // The id is kept because an index names a place in the strip, and places shift when a tab
  // closes.
  const std::uint64_t first_id = s.app().doc_at(0)->id;
  const auto first = published("tab:0");
  ASSERT_TRUE(first);
  s.click(gui::centre_of(*first));
  EXPECT_EQ(s.app().front_index, 0u);
  EXPECT_EQ(s.app().front.id, first_id);
  s.frame();
  const auto close = published("tab:1:close");
  ASSERT_TRUE(close);
  // Tab 1 is behind the front and unedited, so it closes without a question and the front document
  // stays as it was.
  s.click(gui::centre_of(*close));
  EXPECT_EQ(s.app().tab_count(), 2u);
  EXPECT_EQ(s.app().front.id, first_id);
  s.frame();
  // The new-tab control runs the menu's command, at the next frame's menu step.
  const auto add = published("tab:new");
  ASSERT_TRUE(add);
  s.click(gui::centre_of(*add));
  // The click only queues the pick. It runs in the menu step of the following frame, and the
  // recorder keeps its id.
  EXPECT_TRUE(s.commands.empty());
  s.frame();
  EXPECT_EQ(s.commands, std::vector<std::string>{"file.new"});
}

// A frame after which a document is gone (its tab closed, the last one too) tells the
// host that its memory was let go; frames that open, switch or only draw tabs do not.
TEST(TabStrip, AFrameThatLetsADocumentGoSaysSo) {
  Shell s;
  EXPECT_FALSE(s.frame().output.memory_released);  // the first frame meets its first document
  struct Step {
    const char* name;
    std::function<void(Shell&)> act;
    bool released;
  };
  // All steps act on the same Shell, each starting from the tabs the one before left, so their
  // order matters. "a close" removes a tab behind the front and "the front closed" the front
  // itself, since both must report the release.
  const Step steps[] = {
      {"nothing", [](Shell&) {}, false},
      {"a new tab", [](Shell& t) { new_design(t.app(), t.window->host()); }, false},
      {"another", [](Shell& t) { new_design(t.app(), t.window->host()); }, false},
      {"a switch", [](Shell& t) { switch_tab(t.app(), 0, t.window->host()); }, false},
      {"a close", [](Shell& t) { t.app().remove_tab(1, t.window->host()); }, true},
      {"the frame after", [](Shell&) {}, false},
      {"the front closed", [](Shell& t) { t.app().remove_tab(t.app().front_index, t.window->host()); }, true},
      {"a design shown in a new tab",
       [](Shell& t) { t.app().show_in_tab(design::Design::make_default(), std::nullopt, t.window->host()); }, false},
      {"its tab closed", [](Shell& t) { t.app().remove_tab(t.app().front_index, t.window->host()); }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act(s);
    // The report belongs to the first frame after the act and is given once, which is why "the
    // frame after" expects false.
    EXPECT_EQ(s.frame().output.memory_released, step.released);
  }
}

TEST(TabStrip, ClosingAnEditedTabAsksAndDontSaveCloses) {
  Shell s;
  new_design(s.app(), s.window->host());
  // A reference to whichever document is in front, taken after new_design so that it names the new
  // one. It is not used again once the tab is closing.
  Doc& d = s.app().front;
  d.design.add(design::Area{{square_at(0, 0, 5)}}, design::params::Style::Tatami, ThreadIndex{0});
  d.edited = true;
  s.frame();
  const auto close = published("tab:1:close");
  ASSERT_TRUE(close);
  s.click(gui::centre_of(*close));
  // The click only raises the question; the tab itself goes when the answer is given below.
  EXPECT_EQ(s.app().sheet, SheetKind::ConfirmDiscard);
  s.frame();
  EXPECT_EQ(s.app().dialog_rect.first, static_cast<std::uint8_t>(SheetKind::ConfirmDiscard));
  answer_discard(s.app(), DiscardAnswer::DontSave, s.window->host());
  EXPECT_EQ(s.app().tab_count(), 1u);
  EXPECT_EQ(s.app().sheet, SheetKind::None);
  // The close that was waiting for an answer has to be cleared along with the sheet. The question
  // closes itself when no close is waiting.
  EXPECT_FALSE(s.app().pending_close);
}

TEST(WindowStart, DesignFilesGivenOpenInTabsOnceTheGreetingHasGone) {
  // The process id in the name keeps test processes running side by side out of each other's
  // folders. A leftover folder is removed first, because the greeting depends on the folder being
  // fresh.
  const auto data = std::filesystem::temp_directory_path() / ("tavelo-shell-start-" + std::to_string(::getpid()));
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  ::setenv("TAVELO_DATA_DIR", data.c_str(), 1);
  std::vector<std::filesystem::path> files;
  for (const char* name : {"one.tavel", "two.tavel"}) {
    design::Design d = design::Design::make_default();
    d.add(design::Area{{square_at(0, 0, 5)}}, design::params::Style::Tatami, ThreadIndex{0});
    ASSERT_TRUE(project::save(d, data / name, "test"));
    files.push_back(data / name);
  }
  // The files are handed over before the window application exists, so this has to come ahead of
  // create_window_app.
  before_launch(files);
  gui::FrameDriver driver;
  auto created = create_window_app(driver.ctx());
  auto& window = static_cast<WindowApp&>(*created);
  // A fresh data folder greets with the setup sheet; the files wait until it is gone.
  EXPECT_EQ(window.app().sheet, SheetKind::Setup);
  // Several frames pass to show that the files really wait, and that drawing alone does not end
  // the greeting.
  for (int i = 0; i < 3; ++i) driver.frame([&](gui::Region& root) { created->ui(root); });
  EXPECT_EQ(window.app().sheet, SheetKind::Setup);
  finish_setup(window.app(), false);
  for (int i = 0; i < 3; ++i) driver.frame([&](gui::Region& root) { created->ui(root); });
  // Exactly the two files, in the order given and with the last in front; no blank starting
  // document stays beside them.
  ASSERT_EQ(window.app().tab_count(), 2u);
  EXPECT_EQ(window.app().doc_at(0)->path, files[0]);
  EXPECT_EQ(window.app().doc_at(1)->path, files[1]);
  EXPECT_EQ(window.app().front_index, 1u);
  std::filesystem::remove_all(data);
}

TEST(WindowStart, OptionsFromTheEnvironment) {
  // The launch values are filled in by hand, so the result does not depend on the environment the
  // test runs in.
  Launch launch;
  launch.window_size = "1280x800";
  launch.background = true;
  launch.data_dir = "/data/tavelo";
  // The second argument is the stored choice about window decoration. With none stored the
  // system's frame is off; the call further down passes true and gets it.
  gui::WindowOptions o = window_options(launch, std::nullopt);
  EXPECT_EQ(o.title, "Tavelo");
  EXPECT_EQ(o.inner_size, (gui::Vec2{1280, 800}));
  EXPECT_EQ(o.min_inner_size, (gui::Vec2{980, 640}));
  EXPECT_FALSE(o.take_focus);
  EXPECT_FALSE(o.decorated);  // never stored: the application's own title bar
  ASSERT_TRUE(o.persistence_file);
  EXPECT_EQ(*o.persistence_file, std::filesystem::path("/data/tavelo/window.json"));
  ASSERT_TRUE(o.icon);
  EXPECT_EQ(o.icon->width, 256u);
  EXPECT_EQ(o.icon->height, 256u);
  // An empty launch gives the defaults: 1440 by 920, taking focus, and no persistence file because
  // there is no data folder to put it in.
  o = window_options(Launch{}, true);
  EXPECT_EQ(o.inner_size, (gui::Vec2{1440, 920}));
  EXPECT_TRUE(o.take_focus);
  EXPECT_TRUE(o.decorated);
  EXPECT_FALSE(o.persistence_file);
}

TEST(FrameHooks, FixedAnswers) {
  Shell s;
  const gui::ClearColor c = s.window->clear_color(gui::Visuals{});
  EXPECT_FLOAT_EQ(c.r, 8.0f / 255.0f);
  EXPECT_FLOAT_EQ(c.g, 8.0f / 255.0f);
  EXPECT_FLOAT_EQ(c.b, 8.0f / 255.0f);
  EXPECT_FLOAT_EQ(c.a, 180.0f / 255.0f);
  EXPECT_EQ(s.window->auto_save_interval(), 30.0);
  EXPECT_TRUE(s.window->persist_memory());
}

TEST(Player, TicksOnTheFrameClock) {
  Shell s;
  Doc& d = s.app().front;
  d.design.add(design::Area{{square_at(0, 0, 5)}}, design::params::Style::Tatami, ThreadIndex{0});
  // Asks for the stitch plan to be built again; the next frame does it, so the player has stitches
  // to step through.
  d.replan = true;
  s.frame();
  // More than three stitches keep the short run below clear of the end of the plan, so the player
  // is still playing when it is checked.
  ASSERT_GT(d.plan.stitches.size(), 3u);
  d.sewout.position = 0;
  d.sewout.playing = true;
  d.sewout.speed = 25.0f;
  s.frame();
  s.frame();
  s.frame();
  // The position counts whole stitches. With frames a sixtieth of a second apart, 25 stitches a
  // second give 3 × 25 / 60 = 1.25 over three frames, so the fractions must add up across frames:
  // rounding each frame's 0.42 down would never leave 0.
  EXPECT_EQ(d.sewout.position, 1u);
  EXPECT_TRUE(d.sewout.playing);
}

}  // namespace
}  // namespace frame_test
}  // namespace tavelo::app::shell
