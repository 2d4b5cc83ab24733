// The sheet rules on a recording window: which presses count as Return, when Escape and
// the backdrop close a sheet, the one primary button a Return drives, the focus carried
// into and out of sheets, the restore sheet's previews freed, widths and the top edge.
#include "app/state/core/sheets.hpp"
#include "app/state/documents/sheet_focus.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/documents/session_steps.hpp"

namespace tavelo::app {
namespace {

// Checks the sheet rules in two ways: tables of cases passed straight to the pure functions in
// sheets, and whole frames run through Machine. A Machine frame takes its key events from the
// recording host, turns Return and Escape into decisions, lets a callback stand for the drawing,
// then closes the sheet or leaves it open. What has to outlast a frame lives in App (the open
// kind, the kind last seen, the focus to give back), while the host holds the current focus and
// the list of freed textures. The order of calls inside a frame matters, because focus tracking
// runs both before and after the drawing.
input::Event key(std::string name, std::uint8_t modifiers = 0, bool pressed = true) {
  input::Key k;
  k.key = std::move(name);
  k.pressed = pressed;
  k.modifiers = modifiers;
  return k;
}

// One frame of the sheet host as the window runs it, with `draw` standing for the open
// sheet's drawing (it may press primaries or write the kind) and `close_asked` for a
// click on the backdrop.
struct Machine {
  // Declared before app, because members are initialised in this order and app's initialiser uses
  // the host.
  FakeHost host;
  App app = App::with_library(host, production::Library{});

  Machine() { app.library.setup_done = true; }

  void frame(const std::vector<input::Event>& events = {}, const std::function<void(App&)>& draw = {},
             bool close_asked = false) {
    host.frame_events = events;
    // Runs at the start of the frame, so a return armed by the tracking at the end of the closing
    // frame starts counting down in the next one.
    sheets::focus_return_step(app, host);
    // Notices a sheet that was set between frames, as the tests do by writing app.sheet directly.
    // The second call below notices one that was closed or switched by this frame's drawing.
    sheets::track_dialog_focus(app, host);
    if (app.sheet != SheetKind::None) {
      app.enter_pressed = sheets::return_counts(host.events(), host.focused());
      const bool escape = sheets::escape_pressed(host.events());
      // Copied before drawing, because the callback may write app.sheet and closes() needs both
      // the kind that was drawn and the kind there is now.
      const SheetKind drawn = app.sheet;
      // The default argument is an empty std::function, and calling that would throw.
      if (draw) draw(app);
      // The last argument says the sheet was opened in this very frame. It is always false here;
      // AKindChangedWhileDrawingStaysOpen checks the true case by calling closes() directly.
      if (sheets::closes(drawn, app.sheet, escape, close_asked, false)) app.close_sheet();
      // A Return that no button took ends with its frame and cannot press a primary in the next
      // one.
      app.enter_pressed = false;
    }
    sheets::track_dialog_focus(app, host);
    host.frame_events.clear();
  }
};

TEST(SheetKinds, KeepTheirBytes) {
  struct Case {
    std::uint8_t byte;
    std::optional<SheetKind> kind;
  };
  // Pins the numeric values, so renumbering a kind fails here. 15 is a gap between 14 and 16, and
  // 25 is the first byte past the last kind listed. Byte 0 must give an optional holding None,
  // which is not the same as nullopt.
  for (const Case c : {Case{0, SheetKind::None}, Case{1, SheetKind::AutoDigitize}, Case{10, SheetKind::ConfirmDiscard},
                       Case{14, SheetKind::Limits}, Case{15, std::nullopt}, Case{16, SheetKind::Updates},
                       Case{19, SheetKind::ImportFiles}, Case{23, SheetKind::Array}, Case{24, SheetKind::Preferences},
                       Case{25, std::nullopt}, Case{255, std::nullopt}}) {
    EXPECT_EQ(sheets::kind_of(c.byte), c.kind) << int(c.byte);
  }
}

TEST(SheetKinds, IconsAndWhereTheyAreDrawn) {
  struct Case {
    std::uint8_t byte;
    std::string_view icon;
    bool window;
  };
  // An icon does not imply the sheet window: 24 has "settings" and still reports false.
  for (const Case c : {Case{0, "", false}, Case{1, "magic_wand", true}, Case{9, "warning", true},
                       Case{10, "", false}, Case{11, "tavelo", true}, Case{16, "prefs_updates", true},
                       Case{19, "folder_open", true}, Case{21, "align_center_horizontal", true},
                       Case{24, "settings", false}, Case{15, "", false}, Case{200, "", false}}) {
    // The cast bypasses kind_of, so 15 and 200 reach both functions as values that name no kind,
    // and must give an empty icon and false.
    const auto kind = static_cast<SheetKind>(c.byte);
    EXPECT_EQ(sheets::dialog_icon(kind), c.icon) << int(c.byte);
    EXPECT_EQ(sheets::in_sheet_window(kind), c.window) << int(c.byte);
  }
}

TEST(SheetWidths, FactorTimesTheCardWidth) {
  struct Case {
    SheetKind kind;
    bool artwork;
    float points;
  };
  // With a card width of 264 the factors are 1.75 (462), 2.25 (594), 2.75 (726) and 3.25 (858).
  // Artwork moves AutoDigitize from 2.25 to 3.25.
  for (const Case c : {Case{SheetKind::AutoDigitize, false, 594}, Case{SheetKind::AutoDigitize, true, 858},
                       Case{SheetKind::Export, false, 858}, Case{SheetKind::Library, false, 726},
                       Case{SheetKind::Updates, false, 594}, Case{SheetKind::ImportFiles, false, 594},
                       Case{SheetKind::Guide, false, 462}, Case{SheetKind::Array, false, 462},
                       Case{SheetKind::ConfirmDiscard, false, 462}}) {
    EXPECT_FLOAT_EQ(sheets::width(c.kind, c.artwork, 264.0f), c.points) << int(c.kind);
  }
}

TEST(SheetTop, BelowTheTitlePanelOrSixteenFromTheTop) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    Rect title;
    float top;
  };
  // The rectangle reads as left, top, right, bottom, and the sheet starts 6 below the bottom: 34
  // gives 40, 54 gives 60. A height that is zero, negative (10 - 30) or not a number falls back to
  // 16.
  for (const Case& c : {Case{"panel", {0, 0, 1000, 34}, 40}, Case{"lower panel", {0, 20, 1000, 54}, 60},
                        Case{"no height", {0, 0, 1000, 0}, 16}, Case{"negative height", {0, 30, 1000, 10}, 16},
                        Case{"none drawn", Rect::empty(), 16}, Case{"not a number", {0, 0, 1000, nan}, 16}}) {
    EXPECT_FLOAT_EQ(sheets::top_edge(c.title), c.top) << c.what;
  }
}

TEST(SheetReturn, CountsOnlyPlainWithNothingFocused) {
  using namespace modifier;
  struct Case {
    const char* what;
    std::vector<input::Event> events;
    std::optional<WidgetId> focus;
    bool counts;
  };
  // One plain press in the frame is enough: in the last case the earlier Shift+Enter does not veto
  // the plain Enter after it.
  for (const Case& c : {Case{"plain", {key("Enter")}, std::nullopt, true},
                        Case{"a field has the keyboard", {key("Enter")}, WidgetId{7}, false},
                        Case{"ctrl", {key("Enter", ctrl | command)}, std::nullopt, false},
                        Case{"alt", {key("Enter", alt)}, std::nullopt, false},
                        Case{"shift", {key("Enter", shift)}, std::nullopt, false},
                        Case{"command", {key("Enter", mac_cmd)}, std::nullopt, false},
                        Case{"released only", {key("Enter", 0, false)}, std::nullopt, false},
                        Case{"another key", {key("Space")}, std::nullopt, false},
                        Case{"plain after a modified one", {key("Enter", shift), key("Enter")}, std::nullopt, true}}) {
    EXPECT_EQ(sheets::return_counts(c.events, c.focus), c.counts) << c.what;
  }
}

TEST(SheetPrimary, TheFirstEnabledOneDrawnTakesReturn) {
  struct Case {
    const char* what;
    bool enter;
    std::vector<std::pair<bool, bool>> buttons;  // enabled, clicked
    std::vector<bool> used;
    bool return_left;  // still pending for a later button
  };
  // A disabled button leaves Return pending for the next one. A click counts as a use of its own,
  // so in the last case the first button is used by the click and the second by Return.
  for (const Case& c : {
           Case{"two enabled", true, {{true, false}, {true, false}}, {true, false}, false},
           Case{"a disabled one first", true, {{false, false}, {true, false}}, {false, true}, false},
           Case{"disabled only", true, {{false, false}}, {false}, true},
           Case{"no Return", false, {{true, false}, {true, false}}, {false, false}, false},
           Case{"a click leaves Return to the next", true, {{true, true}, {true, false}}, {true, true}, false},
       }) {
    bool pending = c.enter;
    std::vector<bool> used;
    // pending is passed by reference and cleared by the button that takes it, so the calls must
    // follow the drawing order.
    for (const auto& [enabled, clicked] : c.buttons) used.push_back(sheets::take_primary(pending, enabled, clicked));
    EXPECT_EQ(used, c.used) << c.what;
    EXPECT_EQ(pending, c.return_left) << c.what;
  }
}

TEST(SheetClosing, EscapeAndBackdropByKind) {
  struct Case {
    SheetKind kind;
    bool escape;
    bool backdrop;
    bool open_after;
  };
  for (const Case c : {Case{SheetKind::AutoDigitize, true, false, false}, Case{SheetKind::AutoDigitize, false, true, false},
                       Case{SheetKind::AutoDigitize, false, false, true}, Case{SheetKind::Recover, true, false, true},
                       Case{SheetKind::Recover, false, true, true}, Case{SheetKind::ConfirmDiscard, true, false, true},
                       Case{SheetKind::Preferences, true, true, true}}) {
    Machine m;
    m.app.sheet = c.kind;
    // A frame without input lets tracking record the sheet before the key or click arrives.
    m.frame();
    m.frame(c.escape ? std::vector<input::Event>{key("Escape")} : std::vector<input::Event>{}, {}, c.backdrop);
    EXPECT_EQ(m.app.sheet, c.open_after ? c.kind : SheetKind::None) << int(c.kind);
  }
}

TEST(SheetClosing, AKindChangedWhileDrawingStaysOpen) {
  Machine m;
  m.app.sheet = SheetKind::Limits;
  m.frame();
  // Escape is held against Limits, the kind that was drawn, but the callback has already put
  // Export in its place, so the new sheet must survive that press.
  m.frame({key("Escape")}, [](App& app) { app.sheet = SheetKind::Export; });
  EXPECT_EQ(m.app.sheet, SheetKind::Export);
  EXPECT_FALSE(sheets::closes(SheetKind::Export, SheetKind::Export, true, false, true)) << "opened this very frame";
}

TEST(SheetReturn, ReachesTheSheetOnlyForItsFrame) {
  for (const SheetKind kind : {SheetKind::AutoDigitize, SheetKind::Recover, SheetKind::ConfirmDiscard,
                               SheetKind::Preferences}) {
    Machine m;
    m.app.sheet = kind;
    m.frame();
    std::vector<bool> used;
    m.frame({key("Enter")}, [&](App& app) {
      used.push_back(sheets::take_primary(app.enter_pressed, true, false));
      used.push_back(sheets::take_primary(app.enter_pressed, true, false));
    });
    EXPECT_EQ(used, (std::vector<bool>{true, false})) << int(kind);
    EXPECT_FALSE(m.app.enter_pressed);
    // With a focused widget return_counts is false, so enter_pressed stays false and even an
    // enabled primary gets nothing.
    m.host.focus = 5;  // a field of the sheet took the keyboard
    used.clear();
    m.frame({key("Enter")}, [&](App& app) { used.push_back(sheets::take_primary(app.enter_pressed, true, false)); });
    EXPECT_EQ(used, (std::vector<bool>{false})) << int(kind);
  }
}

TEST(SheetFocus, ComesBackOnTheSecondFrameAfterTheLastSheet) {
  Machine m;
  m.host.focus = 42;  // the canvas had the keyboard
  m.frame();
  m.app.sheet = SheetKind::Export;
  m.frame();
  EXPECT_EQ(m.app.focus_before_sheet, WidgetId{42});
  EXPECT_TRUE(sheets::take_autofocus(m.app));
  EXPECT_FALSE(sheets::take_autofocus(m.app)) << "once";
  m.host.focus = 9;  // a field inside the sheet
  // The sheet's button opens another: a new sheet, autofocus again, no return between.
  m.frame({}, [](App& app) { app.sheet = SheetKind::Offset; });
  EXPECT_TRUE(m.app.autofocus_pending);
  EXPECT_FALSE(m.app.focus_return);
  // Still the canvas, not field 9: switching from one sheet to another must not overwrite the
  // focus saved when the first one opened.
  EXPECT_EQ(m.app.focus_before_sheet, WidgetId{42});
  m.frame();
  EXPECT_EQ(m.host.focus, WidgetId{9});
  m.frame({key("Escape")});
  EXPECT_EQ(m.app.sheet, SheetKind::None);
  EXPECT_EQ(m.app.focus_return, WidgetId{42});
  // Emptied so that the checks below can tell a focus given back from one that was merely left in
  // place.
  m.host.focus.reset();
  m.frame();
  EXPECT_FALSE(m.host.focus) << "not on the first frame";
  m.frame();
  EXPECT_EQ(m.host.focus, WidgetId{42}) << "on the second";
  EXPECT_FALSE(m.app.focus_return);
  m.host.focus = 3;
  m.frame();
  EXPECT_EQ(m.host.focus, WidgetId{3}) << "given once";
}

TEST(SheetFocus, TrackingTwiceInAFrameChangesNothing) {
  Machine m;
  m.host.focus = 8;
  m.app.sheet = SheetKind::Export;
  sheets::track_dialog_focus(m.app, m.host);
  const bool armed = m.app.autofocus_pending;
  // Stands for the autofocus being taken. With the focus moved as well, a second tracking that
  // wrongly saw a new sheet would arm it again or replace 8 with 1.
  m.app.autofocus_pending = false;
  m.host.focus = 1;
  sheets::track_dialog_focus(m.app, m.host);
  EXPECT_TRUE(armed);
  EXPECT_FALSE(m.app.autofocus_pending);
  EXPECT_EQ(m.app.focus_before_sheet, WidgetId{8});
  EXPECT_EQ(m.app.sheet_seen, SheetKind::Export);
}

TEST(SheetFocus, ReturnCountSaturatesInsteadOfWrapping) {
  struct Case {
    std::uint8_t frames;
    int frames_until_given;
  };
  // Counts 0 and 1 both give the focus on the first step, 2 waits one step and 255 waits 254. If 0
  // wrapped on being decremented, it would wait as long as a large count.
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{255, 254}}) {
    FakeHost host;
    App app = App::with_library(host, production::Library{});
    app.focus_return = 77;
    app.focus_return_frames = c.frames;
    int waited = 0;
    while (true) {
      sheets::focus_return_step(app, host);
      if (host.focus) break;
      // The bound lies above the longest expected wait of 254, so a focus that is never given
      // fails the test instead of looping forever.
      ASSERT_LT(++waited, 300) << int(c.frames);
    }
    EXPECT_EQ(waited, c.frames_until_given) << int(c.frames);
    EXPECT_EQ(host.focus, WidgetId{77});
  }
}

TEST(SheetFocus, LeavingTheRestoreSheetFreesItsPreviews) {
  for (const SheetKind next : {SheetKind::None, SheetKind::Setup}) {
    Machine m;
    m.app.sheet = SheetKind::Recover;
    m.frame();
    const TextureId a = m.host.load_texture("recover-0", {});
    const TextureId b = m.host.load_texture("recover-1", {});
    recover_thumbs(m.app) = {a, b};
    // A frame with the restore sheet still open must free nothing.
    m.frame();
    EXPECT_TRUE(m.host.freed.empty());
    // The callback leaves the sheet during drawing, so the tracking at the end of this same frame
    // does the freeing, whether the sheet closes or another follows.
    m.frame({}, [&](App& app) { app.sheet = next; });
    // Comparing the whole list also catches a texture freed twice.
    EXPECT_EQ(m.host.freed, (std::vector<TextureId>{a, b})) << int(next);
    EXPECT_TRUE(recover_thumbs(m.app).empty());
  }
}

TEST(SheetLayout, OverflowIsWhatGrewBeyondTheWidth) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    float width, beyond, used, overflow;
  };
  // The result is the larger of beyond and used - width, never below zero: 480 - 500 gives 0, and
  // 540 - 500 = 40 beats a beyond of 12. Values that are not numbers give 0.
  for (const Case& c : {Case{"fits", 500, 0, 480, 0}, Case{"scroll content wider", 500, 120, 500, 120},
                        Case{"area grew", 500, 0, 530, 30}, Case{"the larger wins", 500, 12, 540, 40},
                        Case{"not a number", 500, nan, nan, 0}}) {
    EXPECT_FLOAT_EQ(sheets::overflow(c.width, c.beyond, c.used), c.overflow) << c.what;
  }
}

}  // namespace
}  // namespace tavelo::app
