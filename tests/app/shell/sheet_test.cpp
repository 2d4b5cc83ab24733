// The sheet shell through the real sheet host on the headless host: the primary button
// Return drives, the header's close button, the one-shot autofocus, the layout record
// with its overflow, and the keyboard focus given back two frames after the last sheet.
#include "app/dialogs/sheet.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/frame.hpp"
#include "product/tavelo.hpp"
#include "themes/themes.hpp"
#include "ui/ui.hpp"
#include "ui/widgets.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/widgets.hpp"
#include "published.hpp"

namespace tavelo::app::shell {
namespace sheet_test {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

// A sheet of the test's own, drawn through the shell: an optional check box that asks
// for the keyboard, rows, an optional over-wide row, and two primaries and a Cancel.
struct TestSheet {
  // Read anew in every drawn frame: while this is true the body calls autofocus each time, which
  // is what lets a test show that only the first request takes effect.
  bool autofocus_check = false;
  bool first_enabled = true;
  bool wide_row = false;
  int rows = 3;
  // Both counters go up once for each frame in which their button reports use, so a Return
  // answered in two frames would show as 2.
  int first_used = 0;
  int second_used = 0;
  bool option = false;
  // Written by the body as it draws, so it holds the check box's id only after a frame with the
  // sheet open.
  gui::WidgetId check_id;

  // The returned closure keeps a pointer to this object, which must therefore stay in place while
  // frames are drawn. In return, fields changed between frames take effect in the next one.
  SheetBody body() {
    return {"", "Test", [this](gui::Region& ui, App& app) {
              return dialogs::sheet_shell(
                  ui, app, "Test sheet", "What the sheet is for, in a line.",
                  [&](gui::Region& b) {
                    const gui::Response check = ui::widgets::checkbox(b, option, "As references");
                    check_id = check.id;
                    if (autofocus_check) dialogs::autofocus(b, app, check);
                    for (int i = 0; i < rows; ++i) (void)ui::widgets::list_choice(b, "Row " + std::to_string(i), i == 0, 400);
                    // Far wider than the 594-point sheet, so the overflow it causes cannot be
                    // mistaken for rounding.
                    if (wide_row) (void)b.allocate({2000, 20}, gui::Sense::hover());
                  },
                  [&](gui::Region& f) {
                    // Right to left: the main button first, at the right end.
                    if (dialogs::primary(f, app, first_enabled, "Import")) ++first_used;
                    if (dialogs::primary(f, app, true, "Again")) ++second_used;
                    if (zui::widgets::secondary_button(f, "Cancel").clicked) app.close_sheet();
                  });
            }};
  }
};

// The window is built on the driver's context, so the driver is declared first and destroyed last.
struct Shell {
  gui::FrameDriver driver;
  std::unique_ptr<WindowApp> window;
  TestSheet sheet;

  Shell() {
    ui::kit::look::register_hooks();
    zui::look::install_product(driver.ctx(), product(), classic_themes(), zorl::look::icons::base::SET);
    zui::look::install_classic(driver.ctx(), ui::kit::look::themes(), &ui::theme::style);
    window = std::make_unique<WindowApp>(driver.ctx(),
                                         [](Host& host) { return App::with_library(host, production::Library{}); });
    // Setup counts as done and no sheet is open, so each test starts from the bare window and
    // opens its own.
    app().library.setup_done = true;
    app().sheet = SheetKind::None;
    app().run_command = [](App&, std::string_view) {};
  }
  App& app() { return window->app(); }
  gui::FrameResult frame() {
    return driver.frame([&](gui::Region& root) { window->frame_ui(root); });
  }
  // Puts the test's body in the place of the one registered for this kind, so any difference in
  // behaviour between kinds comes from the host and not from the contents. The body must be
  // registered before the first frame that shows the kind. Two frames run so that focus, ids and
  // records read afterwards come from a sheet already drawn.
  void open(SheetKind kind) {
    window->sheets()[kind] = sheet.body();
    app().sheet = kind;
    frame();
    frame();
  }
  // Key down and key up each get a frame, so the sheet is drawn twice per press and a button that
  // also answered the release would be counted twice.
  void press(gui::Key key, gui::Modifiers modifiers = {}) {
    driver.key(key, true, modifiers);
    frame();
    driver.key(key, false, modifiers);
    frame();
  }
  // The move gets its own frame before the button goes down, so the widget under the pointer is
  // settled by then. The click takes effect by the end of the third frame.
  void click(gui::Vec2 at) {
    driver.move_to(at);
    frame();
    driver.press();
    frame();
    driver.release();
    frame();
  }
};

TEST(SheetShell, ReturnUsesTheFirstEnabledPrimaryOnce) {
  struct Case {
    const char* what;
    bool first_enabled;
    gui::Modifiers modifiers;
    int first, second;
  };
  gui::Modifiers ctrl;
  // Both flags are set, so the case holds whichever of the two the shell looks at.
  ctrl.ctrl = true;
  ctrl.command = true;
  gui::Modifiers shift;
  shift.shift = true;
  gui::Modifiers alt;
  alt.alt = true;
  // With the first primary disabled, Return passes to "Again" and the counts are 0 and 1; with any
  // of the three modifiers neither button is used.
  for (const Case& c : {Case{"plain", true, {}, 1, 0}, Case{"the first disabled", false, {}, 0, 1},
                        Case{"with Ctrl", true, ctrl, 0, 0}, Case{"with Shift", true, shift, 0, 0},
                        Case{"with Alt", true, alt, 0, 0}}) {
    Shell s;
    s.sheet.first_enabled = c.first_enabled;
    s.open(SheetKind::Export);
    // Return reaches a primary only while no widget has the keyboard, so a stray focus here would
    // make the counts meaningless.
    ASSERT_FALSE(s.driver.ctx().focused_id()) << c.what;
    s.press(gui::Key::Enter, c.modifiers);
    EXPECT_EQ(s.sheet.first_used, c.first) << c.what;
    EXPECT_EQ(s.sheet.second_used, c.second) << c.what;
    // The primaries of the test sheet only count, so the sheet must still be open: Return itself
    // closes nothing.
    EXPECT_EQ(s.app().sheet, SheetKind::Export) << c.what;
  }
}

TEST(SheetShell, AFocusedWidgetKeepsReturnAndAutofocusTakesTheCheckBoxOnce) {
  Shell s;
  s.sheet.autofocus_check = true;
  s.open(SheetKind::ImportFiles);
  EXPECT_EQ(s.driver.ctx().focused_id(), s.sheet.check_id);
  // The check box has the keyboard, so this Return is not passed on to the primary.
  s.press(gui::Key::Enter);
  EXPECT_EQ(s.sheet.first_used, 0);
  // Given once: the person moves the keyboard elsewhere and it stays there.
  s.driver.ctx().clear_focus();
  // autofocus_check is still true, so the body asks for the keyboard again in both frames and must
  // be refused.
  s.frame();
  s.frame();
  EXPECT_FALSE(s.driver.ctx().focused_id());
  s.press(gui::Key::Enter);
  EXPECT_FALSE(s.driver.ctx().focused_id());
  // The count goes from 0 to 1 only now, with nothing focused.
  EXPECT_EQ(s.sheet.first_used, 1);
}

TEST(SheetShell, HeaderCloseButtonClosesEvenTheRestoreSheet) {
  // Recover is the kind that Escape and a backdrop click leave open, as the next test shows, so
  // the header button is checked on it as well as on an ordinary sheet.
  for (const SheetKind kind : {SheetKind::Export, SheetKind::Recover}) {
    Shell s;
    s.open(kind);
    const auto close = published("dialog:close");
    ASSERT_TRUE(close) << int(kind);
    s.click(gui::centre_of(*close));
    EXPECT_EQ(s.app().sheet, SheetKind::None) << int(kind);
  }
}

TEST(SheetShell, EscapeAndTheBackdropByKind) {
  struct Case {
    SheetKind kind;
    bool escape;  // else a click on the backdrop
    bool stays;
  };
  for (const Case c : {Case{SheetKind::Export, true, false}, Case{SheetKind::Export, false, false},
                       Case{SheetKind::AutoDigitize, true, false}, Case{SheetKind::Recover, true, true},
                       Case{SheetKind::Recover, false, true}}) {
    Shell s;
    s.open(c.kind);
    if (c.escape) {
      s.press(gui::Key::Escape);
    } else {
      s.click({5, 700});  // on the dimmed backdrop, left of the sheet
    }
    EXPECT_EQ(s.app().sheet, c.stays ? c.kind : SheetKind::None) << int(c.kind) << (c.escape ? " escape" : " backdrop");
  }
}

TEST(SheetShell, LayoutRecordsTheWidthAndAnyOverflow) {
  for (const bool wide : {false, true}) {
    Shell s;
    s.sheet.wide_row = wide;
    s.open(SheetKind::AutoDigitize);
    // The record is looked up by type and id and is null if no sheet has written it, hence the
    // check before it is read.
    const auto* layout = s.driver.ctx().memory().find_temp<dialogs::DialogLayout>(dialogs::layout_id());
    ASSERT_NE(layout, nullptr);
    // The window is 594 points across; the content inside the frame a little less.
    EXPECT_GT(layout->width, 500.0f);
    EXPECT_LE(layout->width, 594.0f);
    if (wide) {
      // A 2000-point row in at most 594 points leaves over 1400 outside, well above this bound.
      EXPECT_GT(layout->overflow, 1000.0f);
    } else {
      EXPECT_EQ(layout->overflow, 0.0f);
    }
    // The rectangle is stored with the kind it belongs to; checking the kind first makes sure the
    // width below is this sheet's own.
    ASSERT_EQ(s.app().dialog_rect.first, static_cast<std::uint8_t>(SheetKind::AutoDigitize));
    EXPECT_NEAR(s.app().dialog_rect.second.width(), 594.0f, 1.0f);
  }
}

TEST(SheetShell, FocusComesBackTwoFramesAfterTheLastSheetOnly) {
  Shell s;
  // The widget records come from the last drawn frame, so one must run before they are searched.
  s.frame();
  // Something of the window under the sheets holds the keyboard.
  std::optional<gui::WidgetId> before;
  for (const auto& r : s.driver.ctx().last_widget_records()) {
    // Each match overwrites the one before, so the last enabled focusable widget is the one used.
    if (r.sense.focusable && r.enabled) before = r.id;
  }
  ASSERT_TRUE(before);
  s.driver.ctx().request_focus(*before);
  s.frame();
  ASSERT_EQ(s.driver.ctx().focused_id(), before);
  s.sheet.autofocus_check = true;
  s.open(SheetKind::Export);
  EXPECT_EQ(s.driver.ctx().focused_id(), s.sheet.check_id);
  // The sheet gives way to another: the focus stays in the sheets.
  s.window->sheets()[SheetKind::Offset] = s.sheet.body();
  // Set straight from one kind to the other, with no frame in between where no sheet is open.
  s.app().sheet = SheetKind::Offset;
  // Three frames are longer than the delay before focus is given back, so a hand-back wrongly
  // started by the switch would show in the check that follows.
  s.frame();
  s.frame();
  s.frame();
  EXPECT_NE(s.driver.ctx().focused_id(), before);
  // The key is driven by hand because press() would run a second frame and hide the state right
  // after closing. The release is delivered with the next frame.
  s.driver.key(gui::Key::Escape, true);
  s.frame();  // closed in this frame
  s.driver.key(gui::Key::Escape, false);
  EXPECT_EQ(s.app().sheet, SheetKind::None);
  EXPECT_NE(s.driver.ctx().focused_id(), before);
  s.frame();
  EXPECT_NE(s.driver.ctx().focused_id(), before) << "not yet on the first frame after";
  s.frame();
  s.frame();
  EXPECT_EQ(s.driver.ctx().focused_id(), before) << "back by the second";
}

TEST(SheetShell, PreferencesCancelGivesTheKeyboardBack) {
  Shell s;
  s.frame();
  std::optional<gui::WidgetId> before;
  for (const auto& r : s.driver.ctx().last_widget_records()) {
    if (r.sense.focusable && r.enabled) before = r.id;
  }
  ASSERT_TRUE(before);
  s.driver.ctx().request_focus(*before);
  s.frame();
  // This goes through the application's own way of opening Preferences, with its real body instead
  // of the test's.
  s.app().open_preferences(s.window->host(), "canvas");
  s.frame();
  s.frame();
  ASSERT_EQ(s.app().sheet, SheetKind::Preferences);
  const auto cancel = published("dialog:cancel");
  ASSERT_TRUE(cancel);
  s.click(gui::centre_of(*cancel));
  EXPECT_EQ(s.app().sheet, SheetKind::None);
  // The sheet closed during the click's last frame, so these are the two frames after which the
  // keyboard must be back on the earlier widget.
  s.frame();
  s.frame();
  EXPECT_EQ(s.driver.ctx().focused_id(), before);
}

}  // namespace
}  // namespace sheet_test
}  // namespace tavelo::app::shell
