/*
 * Checks dialog windows from their default settings up to where the keyboard focus goes once they
 * close. Small functions for width, top and backdrop colour are tested alone; the rest runs
 * through a helper that draws a sheet over a focusable widget, frame after frame. A window's
 * answer has two separate parts: an action, which comes from the footer, and a close flag, which
 * comes from Escape or a click on the backdrop. The focus tests follow two records in the
 * context's memory, one for a window being shown and one for a focus waiting to be returned, so
 * the number and order of frames matter there.
 */
#include "zorl/ui/panel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/app_bar.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/surface.hpp"

namespace zorl::ui::panel {
namespace {

using gui::Key;
using gui::Rect;
using test_support::published_rect;

// Also marks a position as "not checked" in the placement cases, where it is tested with isnan
// because NaN never compares equal.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// The same id finds the window in the accessibility tree, its primary buttons and its focus
// record.
const WidgetId sheet_id = WidgetId::named("test_sheet");

// The dialog frame's horizontal margins and strokes with the tokens in force.
float frame_horizontal(gui::Context& ctx) {
  // Computed from the frame itself, so the expected content width follows the theme in place of a
  // number written down here.
  const auto look = container::Container::make(ctx, container::ContainerKind::Dialog)
                        .frame(ctx, theme::Tokens::get().dialog_body);
  const gui::Insets in = container::frame_insets(look);
  return in.left + in.right;
}

TEST(WindowMake, DefaultsAndCards) {
  const Window w = Window::make(sheet_id, "settings", "Title");
  EXPECT_EQ(w.id, sheet_id);
  EXPECT_EQ(w.icon, "settings");
  EXPECT_EQ(w.title, "Title");
  EXPECT_EQ(w.ok, "OK");
  EXPECT_EQ(w.cancel, "Cancel");
  EXPECT_FLOAT_EQ(w.width, 396);
  EXPECT_EQ(w.placement, Placement{Top{}});
  EXPECT_TRUE(w.modal);
  EXPECT_TRUE(w.wordless_cancel);
  EXPECT_TRUE(w.dismissable);

  struct Case {
    float n;
    float want;
  };
  // A card is 264 wide and the count is held to 16, so 40 cards give 16 × 264 = 4224. Zero,
  // negative and non-finite counts leave the default width of 396 alone. The window is const, so
  // no case can affect the next.
  const Case cases[] = {{2.75f, 2.75f * 264}, {40, 16 * 264}, {16, 16 * 264}, {1, 264},
                        {0, 396},           {-1, 396},      {nan, 396},     {inf, 396}, {-inf, 396}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_FLOAT_EQ(w.cards(c.n).width, c.want);
  }
}

TEST(WindowPieces, ContentWidthTopAndBackdrop) {
  struct Case {
    float width, screen, margins, want;
  };
  // The content gets the smaller of width and screen, less the margins: 300 - 2 = 298 on a narrow
  // screen. A result below zero becomes 0, and so does any case with a value that is not finite,
  // even an infinite screen.
  const Case widths[] = {
      {396, 1000, 2, 394}, {396, 300, 2, 298}, {396, 1, 2, 0}, {396, nan, 2, 0},
      {396, inf, 2, 0},    {396, -50, 2, 0},   {nan, 300, 2, 0},
  };
  for (const Case& c : widths) {
    SCOPED_TRACE(testing::Message() << c.width << " on " << c.screen);
    EXPECT_FLOAT_EQ(window_detail::content_width(c.width, c.screen, c.margins), c.want);
  }
  EXPECT_FLOAT_EQ(window_detail::default_top(std::nullopt, 8, 24), 24);
  EXPECT_FLOAT_EQ(window_detail::default_top(Rect{{0, 0}, {800, 52}}, 8, 24), 60);

  EXPECT_EQ(window_detail::backdrop_colour(theme::black), (gui::Color{0, 0, 0, 89}));
  EXPECT_EQ(window_detail::backdrop_colour({255, 255, 255, 255}), (gui::Color{89, 89, 89, 89}));
  EXPECT_EQ(window_detail::backdrop_colour({}), (gui::Color{0, 0, 0, 0}));
  // Each channel, alpha included, is scaled by 0.35 and rounded: 10 gives 3.5 and then 4, 3 gives
  // 1.05 and then 1, 2 gives 0.7 and then 1, and 1 gives 0.35 and then 0.
  EXPECT_EQ(window_detail::backdrop_colour({10, 3, 2, 1}), (gui::Color{4, 1, 1, 0}));
}

// A sheet shown every frame: an optional field, then a footer with OK and Cancel.
struct Sheet {
  gui::FrameDriver driver;
  Window window = Window::make(sheet_id, "", "Sheet");
  bool shown = true;
  bool field = false;
  bool header = false;         // a closable header band above the rest
  bool header_closed = false;  // its close button was clicked this frame
  bool ok_enabled = true;
  std::optional<std::string> third;  // an Apply beside OK
  std::string text;
  WidgetId field_id;
  // Holds the answer of the last frame that drew the sheet. A hidden frame leaves it alone, so
  // after closing it still shows the closing answer.
  WindowResponse last;
  gui::FrameResult result;

  explicit Sheet(gui::HeadlessOptions options = {}) : driver(options) {}

  gui::FrameResult frame() {
    result = driver.frame([&](Region& root) {
      // Forgets the rects published in the frame before, so a lookup afterwards can only find what
      // this frame drew.
      registry::clear_handles();
      // Something behind the sheet that can hold the focus.
      (void)root.allocate_with_id(WidgetId::named("behind"), {80, 20}, gui::Sense::clicks());
      if (!shown) return;
      last = window.show_custom(root.ctx(), [&](Region& ui) {
        // Without a header the band is not drawn at all, because the right side is then never
        // evaluated. The click is kept apart from the response, since the window itself does not
        // report it.
        header_closed = header && sheet_header(ui, "", "Sheet", true);
        (void)ui.allocate({200, 60}, gui::Sense::hover());
        if (field) field_id = fields::text_box(ui, text, {}).id;
        FooterOptions options;
        options.third = third;
        // Only the action is filled in here. The close flag and the rect in the final answer are
        // added by the window.
        WindowResponse r;
        r.action = footer_with_left(ui, window.ok, window.cancel, ok_enabled, options, [](Region&) {});
        return r;
      });
    });
    return result;
  }
  // Gives sizes and focus that depend on an earlier frame time to become stable before a test
  // reads them.
  void settle() {
    for (int i = 0; i < 3; ++i) frame();
  }
  // The key pressed in one frame, with any further presses; the answer of that frame.
  WindowResponse keys(std::vector<std::pair<Key, gui::Modifiers>> presses) {
    // All presses are queued before one frame, so the window sees them together. The answer has to
    // be copied before the release frame, which overwrites it.
    for (const auto& [key, mods] : presses) driver.key(key, true, mods);
    frame();
    const WindowResponse answer = last;
    for (const auto& [key, mods] : presses) driver.key(key, false, mods);
    frame();
    return answer;
  }
};

// Top takes its own offset if it has one, else 8 below the bar, else 24. Centre lies 70 above the
// middle: 700 / 2 - 70 = 280. An anchored window adds its offset to the far corner, so (1000, 700)
// with (-10, -20) ends at (990, 680).
TEST(WindowPlacement, TopUnderTheBarCentreAndAnchored) {
  struct Case {
    const char* name;
    Placement placement;
    std::optional<Rect> bar;
    // What to read of the panel's rect: its top, its centre's height, its far corner.
    float want_top = nan;
    float want_centre_y = nan;
    std::optional<gui::Vec2> want_max;
  };
  const gui::Vec2 screen{1000, 700};
  const Case cases[] = {
      {"no bar", Top{}, std::nullopt, 24, nan, std::nullopt},
      {"under a bar ending at 52", Top{}, Rect{{0, 0}, {1000, 52}}, 60, nan, std::nullopt},
      {"an offset of its own", Top{100.0f}, Rect{{0, 0}, {1000, 52}}, 100, nan, std::nullopt},
      {"centred, lifted by 70", Centre{}, std::nullopt, nan, 350 - 70, std::nullopt},
      {"anchored at the far corner", Anchored{Align::End, Align::End, {-10, -20}}, std::nullopt, nan, nan,
       gui::Vec2{990, 680}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sheet s({.screen_size = screen});
    s.window.placement = c.placement;
    // Noted once before the frames, so the bar's rect must still be known in each frame that
    // settle() runs.
    if (c.bar) app_bar::note_bar_rect(s.driver.ctx(), *c.bar);
    s.settle();
    ASSERT_TRUE(s.last.rect);
    const Rect r = *s.last.rect;
    EXPECT_EQ(published_rect("dialog:window"), r);
    if (c.want_max) {
      EXPECT_FLOAT_EQ(r.max.x, c.want_max->x);
      EXPECT_FLOAT_EQ(r.max.y, c.want_max->y);
    } else {
      EXPECT_NEAR((r.min.x + r.max.x) / 2, 500, 0.5f) << "centred across";
    }
    if (!std::isnan(c.want_top)) {
      EXPECT_FLOAT_EQ(r.min.y, c.want_top);
    }
    if (!std::isnan(c.want_centre_y)) {
      EXPECT_NEAR((r.min.y + r.max.y) / 2, c.want_centre_y, 0.5f);
    }
    EXPECT_FLOAT_EQ(r.width(), 396) << "the frame's margins come out of the width asked for";
  }
}

TEST(WindowPlacement, TheFirstFrameIsAlreadyCentredAcross) {
  for (const Placement& placement : {Placement{Top{}}, Placement{Centre{}}}) {
    Sheet s({.screen_size = {1000, 700}});
    s.window.placement = placement;
    // A single frame without settle(): a window placed by a width measured in an earlier frame
    // would appear off centre and then jump.
    s.frame();
    ASSERT_TRUE(s.last.rect);
    EXPECT_NEAR((s.last.rect->min.x + s.last.rect->max.x) / 2, 500, 0.5f);
  }
}

TEST(WindowPlacement, ANarrowScreenLeavesTheContentWhatItHas) {
  Sheet s({.screen_size = {300, 500}});
  std::optional<float> content;
  s.driver.frame([&](Region& root) {
    (void)s.window.surface(root.ctx(), [&](Region& ui) {
      content = ui.max_rect().width();
      return WindowResponse{};
    });
  });
  ASSERT_TRUE(content);
  EXPECT_FLOAT_EQ(*content, 300 - frame_horizontal(s.driver.ctx()));
  EXPECT_GT(frame_horizontal(s.driver.ctx()), 0);

  // On a screen one point wide the margins alone exceed the room, so the content width has to stop
  // at 0 and not go negative.
  Sheet tiny({.screen_size = {1, 500}});
  tiny.driver.frame([&](Region& root) {
    (void)tiny.window.surface(root.ctx(), [&](Region& ui) {
      content = ui.max_rect().width();
      return WindowResponse{};
    });
  });
  EXPECT_FLOAT_EQ(*content, 0);
}

TEST(WindowBackdrop, DimsTheScreenAndIsTheDialogLayer) {
  Sheet s;
  s.settle();
  const Rect screen = s.driver.ctx().screen_rect();
  bool dimmed = false;
  for (const auto& shape : test_support::all_of<gui::shape::Rect>(s.result)) {
    // The fill has to cover exactly the whole screen; a shadow or panel of the same colour would
    // not count.
    if (shape.rect == screen && shape.fill == gui::Color{0, 0, 0, 89}) dimmed = true;
  }
  EXPECT_TRUE(dimmed) << "the black of the dark tab fill, at 35 %";
  const gui::AccessNode* node = s.driver.ctx().last_access_tree().find(sheet_id);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->role, gui::Role::Dialog);
  EXPECT_EQ(node->label, "Sheet");
}

// Only modal is switched off; the window remains dismissable. Escape therefore still reaches the
// footer and gives Cancel, but the window does not ask to be closed.
TEST(WindowBackdrop, AFloatingFormHasNoneAndIsNotClosedByEscape) {
  Sheet s;
  s.window.modal = false;
  s.settle();
  ASSERT_TRUE(s.last.rect);
  EXPECT_EQ(published_rect("dialog:window"), s.last.rect);
  EXPECT_NEAR((s.last.rect->min.x + s.last.rect->max.x) / 2, 720, 0.5f);
  EXPECT_FLOAT_EQ(s.last.rect->min.y, 24);
  const Rect screen = s.driver.ctx().screen_rect();
  for (const auto& shape : test_support::all_of<gui::shape::Rect>(s.result)) EXPECT_NE(shape.rect, screen);
  const WindowResponse r = s.keys({{Key::Escape, {}}});
  EXPECT_FALSE(r.close);
  EXPECT_EQ(r.action, Action::Cancel) << "the footer's own Escape";
}

// Enter answers Ok only without Shift, with OK enabled and with no text field holding the focus.
// Escape answers Cancel in every case here and wins when both keys arrive in one frame. Whether
// the answer also asks to close depends on dismissable alone, so an owner has to look at both
// parts.
TEST(WindowKeyboard, EnterEscapeAndTheFooter) {
  const gui::Modifiers none{};
  const gui::Modifiers shift_held{.shift = true};
  struct Case {
    const char* name;
    bool field_focused;
    bool ok_enabled;
    bool dismissable;
    std::vector<std::pair<Key, gui::Modifiers>> presses;
    Action want_action;
    bool want_close;
  };
  const std::vector<Case> cases = {
      {"Enter", false, true, true, {{Key::Enter, none}}, Action::Ok, false},
      {"Enter with a focused field", true, true, true, {{Key::Enter, none}}, Action::None, false},
      {"Shift+Enter", false, true, true, {{Key::Enter, shift_held}}, Action::None, false},
      {"Enter, OK disabled", false, false, true, {{Key::Enter, none}}, Action::None, false},
      {"Escape on a sheet", false, true, true, {{Key::Escape, none}}, Action::Cancel, true},
      {"Escape, not dismissable", false, true, false, {{Key::Escape, none}}, Action::Cancel, false},
      {"Escape with Enter", false, true, true, {{Key::Enter, none}, {Key::Escape, none}}, Action::Cancel, true},
      {"Escape with OK disabled", false, false, true, {{Key::Escape, none}}, Action::Cancel, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sheet s;
    // The field is drawn in every case, so what separates the two Enter cases is the focus and not
    // the field's presence.
    s.field = true;
    s.ok_enabled = c.ok_enabled;
    s.window.dismissable = c.dismissable;
    s.settle();
    if (c.field_focused) {
      s.driver.ctx().request_focus(s.field_id);
      s.settle();
      // If the focus had been lost while settling, Enter would give Ok and the failure would point
      // at the wrong cause.
      ASSERT_TRUE(s.driver.ctx().has_focus(s.field_id));
    }
    const WindowResponse r = s.keys(c.presses);
    EXPECT_EQ(r.action, c.want_action);
    EXPECT_EQ(r.close, c.want_close);
  }
}

TEST(WindowKeyboard, AWordlessCancelIsDroppedUnlessAllowed) {
  for (const bool wordless : {true, false}) {
    SCOPED_TRACE(wordless ? "wordless cancel allowed" : "wordless cancel dropped");
    Sheet s;
    s.window.cancel = "";
    s.window.wordless_cancel = wordless;
    // With dismissal off, Escape can only act through the footer. An empty cancel label still
    // answers Escape when wordless cancels are allowed, and does nothing when they are not.
    s.window.dismissable = false;
    s.settle();
    const WindowResponse r = s.keys({{Key::Escape, {}}});
    EXPECT_EQ(r.action, wordless ? Action::Cancel : Action::None);
    EXPECT_FALSE(r.close);
  }
}

// A click on the backdrop asks to close without giving an action, unlike Escape on a sheet, which
// gives Cancel as well. An owner that watches only the action would miss it.
TEST(WindowBackdrop, ClicksCloseOnlyADismissableWindow) {
  struct Case {
    const char* name;
    bool dismissable;
    bool on_panel;
    bool want_close;
  };
  const Case cases[] = {
      {"backdrop of a sheet", true, false, true},
      {"backdrop of a window that is not dismissable", false, false, false},
      {"inside the panel", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sheet s;
    s.window.dismissable = c.dismissable;
    s.settle();
    ASSERT_TRUE(s.last.rect);
    const Rect panel = *s.last.rect;
    // Five points in from the panel's corner lies on the frame, clear of the widgets, so no button
    // can take the click.
    const gui::Vec2 at = c.on_panel ? gui::Vec2{panel.min.x + 5, panel.min.y + 5} : gui::Vec2{10, 600};
    bool closed = false;
    Action action = Action::None;
    test_support::click_over(s.driver, at, [&] {
      s.frame();
      // A click takes several frames and the flag belongs to just one of them, so it is gathered
      // over all of them. The same goes for the action below.
      closed = closed || s.last.close;
      if (s.last.action != Action::None) action = s.last.action;
      return s.result;
    });
    EXPECT_EQ(closed, c.want_close);
    EXPECT_EQ(action, Action::None);
  }
}

// Primary buttons are listed by the surface they are drawn on. One in the window and one behind it
// in the same frame must end up in two lists, or each layer would seem to have two.
TEST(WindowSurface, APrimaryButtonIsNotedUnderTheDialog) {
  Sheet s;
  WidgetId behind_surface;
  s.driver.frame([&](Region& root) {
    behind_surface = surface::of(root);
    (void)actions::primary_button(root, "Behind");
    (void)s.window.show_custom(root.ctx(), [&](Region& ui) {
      (void)actions::primary_button(ui, "Save");
      return WindowResponse{};
    });
  });
  const surface::Primaries* dialog = surface::primaries(s.driver.ctx(), sheet_id);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->names, std::vector<std::string>{"Save"});
  const surface::Primaries* behind = surface::primaries(s.driver.ctx(), behind_surface);
  ASSERT_NE(behind, nullptr);
  EXPECT_EQ(behind->names, std::vector<std::string>{"Behind"}) << "the layer behind keeps its own";
}

TEST(WindowSurface, TheFootersPrimaryButtonIsNotedUnderTheDialog) {
  Sheet s;
  s.settle();
  const surface::Primaries* dialog = surface::primaries(s.driver.ctx(), sheet_id);
  ASSERT_NE(dialog, nullptr);
  // One entry after three frames, so the list starts again in each frame and does not grow.
  EXPECT_EQ(dialog->names, std::vector<std::string>{"OK"});
}

// ---- focus ----

TEST(WindowFocus, ShownRecordsOverGaps) {
  gui::FrameDriver driver;
  gui::Context& ctx = driver.ctx();
  const WidgetId a = WidgetId::named("a");
  const WidgetId b = WidgetId::named("b");
  const WidgetId window = WidgetId::named("w");
  const auto frame = [&](bool show, std::optional<WidgetId> focus_now) {
    std::optional<bool> fresh;
    driver.frame([&](Region& root) {
      (void)root.allocate_with_id(a, {20, 20}, gui::Sense::clicks());
      (void)root.allocate_with_id(b, {20, 20}, gui::Sense::clicks());
      // The request comes before note_shown, so the record made in this very frame already finds
      // the new focus.
      if (focus_now) ctx.request_focus(*focus_now);
      if (show) fresh = focus::note_shown(ctx, window);
    });
    return fresh;
  };
  // Empty both when there is no record and when the record holds no focus.
  const auto recorded = [&]() -> std::optional<WidgetId> {
    const auto* shown = ctx.memory().find_temp<focus::Shown>(focus::shown_key(window));
    return shown == nullptr ? std::nullopt : shown->focus;
  };
  EXPECT_EQ(frame(true, a), true) << "a first showing";
  EXPECT_EQ(recorded(), a);
  EXPECT_EQ(frame(true, b), false) << "shown the frame before";
  EXPECT_EQ(recorded(), a) << "the focus found as it appeared stays";
  // The record's frame number moves on with every showing although its focus does not. That number
  // is what tells a window still open from one that was away for a frame.
  EXPECT_EQ(ctx.memory().find_temp<focus::Shown>(focus::shown_key(window))->frame, ctx.pass());
  (void)frame(false, b);
  EXPECT_EQ(frame(true, b), true) << "one frame away makes a new showing";
  EXPECT_EQ(recorded(), b);

  // Each window has a record of its own, while the pending return has a single key shared by all
  // windows.
  EXPECT_NE(focus::shown_key(window), focus::shown_key(a));
  EXPECT_EQ(focus::shown_key(window), WidgetId{}.with_all(std::string_view("zorl_window_focus"), window.value()));
  EXPECT_EQ(focus::pending_key(), WidgetId::named("zorl_window_focus_pending"));
}

// Giving back turns the window's record into a pending return and removes the record. The pending
// entry names the window, the widget and the pass in which it falls due, two after the current
// one. That leaves a frame in which the window may show up again.
TEST(WindowFocus, GiveBackLeavesAPendingReturnOnlyWithAFocus) {
  gui::FrameDriver driver;
  gui::Context& ctx = driver.ctx();
  const WidgetId a = WidgetId::named("a");
  const WidgetId window = WidgetId::named("w");
  driver.frame([&](Region& root) {
    (void)root.allocate_with_id(a, {20, 20}, gui::Sense::clicks());
    ctx.request_focus(a);
  });
  driver.frame([&](Region& root) {
    (void)root.allocate_with_id(a, {20, 20}, gui::Sense::clicks());
    (void)focus::note_shown(ctx, window);
    focus::give_back(ctx, window);
    const auto* pending = ctx.memory().find_temp<focus::Pending>(focus::pending_key());
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(*pending, (focus::Pending{window, a, ctx.pass() + 2}));
    EXPECT_EQ(ctx.memory().find_temp<focus::Shown>(focus::shown_key(window)), nullptr);
  });

  gui::FrameDriver fresh;
  fresh.frame([&](Region&) {
    (void)focus::note_shown(fresh.ctx(), window);
    focus::give_back(fresh.ctx(), window);
    EXPECT_EQ(fresh.ctx().memory().find_temp<focus::Pending>(focus::pending_key()), nullptr)
        << "nothing had the focus";
    focus::give_back(fresh.ctx(), window);  // a window never shown has nothing to give
  });
}

// An answer that ends the dialog returns the focus, whether it came by key or click and whether or
// not the window asks to close. Apply does not, as the sheet stays open. The header's close button
// does not either, because the window's answer is then empty.
TEST(WindowFocus, OkCancelAndDismissalGiveTheFocusBackApplyDoesNot) {
  struct Case {
    const char* name;
    std::optional<Key> key;
    const char* click;  // without a key: the published control clicked
    bool dismissable;
    Action want_action;
    bool want_close;
    bool want_back;
  };
  const Case cases[] = {
      {"OK by Enter", Key::Enter, nullptr, true, Action::Ok, false, true},
      {"Cancel by Escape, not dismissable", Key::Escape, nullptr, false, Action::Cancel, false, true},
      {"Escape on a sheet", Key::Escape, nullptr, true, Action::Cancel, true, true},
      {"OK clicked", std::nullopt, "dialog:ok", true, Action::Ok, false, true},
      {"Apply", std::nullopt, "dialog:apply", true, Action::Apply, false, false},
      // The sheet's own close button: the window's answer carries neither close nor action.
      {"the header's close button", std::nullopt, "dialog:close", true, Action::None, false, false},
  };
  const WidgetId behind = WidgetId::named("behind");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sheet s;
    s.window.dismissable = c.dismissable;
    s.third = "Apply";
    s.header = true;
    s.shown = false;
    // The sheet stays hidden until the widget behind it holds the focus, since the window records
    // the focus it finds on its first frame.
    s.frame();
    s.driver.ctx().request_focus(behind);
    s.frame();
    s.shown = true;
    s.settle();
    // The modal took the focus from the widget behind it; the window's record keeps it.
    EXPECT_FALSE(s.driver.ctx().has_focus(behind));
    const auto* shown = s.driver.ctx().memory().find_temp<focus::Shown>(focus::shown_key(sheet_id));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->focus, behind);

    // The owner closes the window on the frame's answer, as sheets do.
    WindowResponse answer;
    const auto frame_and_close = [&] {
      s.frame();
      // The header's click has to be asked for separately, because neither the action nor the
      // close flag shows it.
      if (s.last.action != Action::None || s.last.close || s.header_closed) {
        // Copied at once: after Apply the sheet is drawn again in later frames, and these
        // overwrite the last answer.
        answer = s.last;
        s.shown = c.want_action == Action::Apply;
      }
      return s.result;
    };
    if (c.key) {
      s.driver.key(*c.key, true);
      frame_and_close();
      s.driver.key(*c.key, false);
    } else {
      const auto target = published_rect(c.click);
      ASSERT_TRUE(target);
      test_support::click_over(s.driver, gui::centre_of(*target), frame_and_close);
    }
    EXPECT_EQ(answer.action, c.want_action);
    EXPECT_EQ(answer.close, c.want_close);
    const bool pending = s.driver.ctx().memory().find_temp<focus::Pending>(focus::pending_key()) != nullptr;
    EXPECT_EQ(pending, c.want_back);
    // The return falls due two passes after it was left, so two more frames are needed before the
    // focus can be judged.
    s.frame();
    s.frame();
    EXPECT_EQ(s.driver.ctx().has_focus(behind), c.want_back);
    EXPECT_EQ(s.shown, c.want_action == Action::Apply) << "the owner closed the window";
  }
}

// The return depends on the frame after it was left. If the window is drawn again in that frame,
// or the widget behind is not, the focus stays where it is.
TEST(WindowFocus, TheFocusComesBackWhenTheWindowStaysAway) {
  struct Case {
    const char* name;
    bool shown_again;
    bool behind_drawn;
    bool want_back;
  };
  const Case cases[] = {
      {"the window goes away", false, true, true},
      {"shown again on the next frame", true, true, false},
      {"the widget is not drawn", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gui::FrameDriver driver;
    gui::Context& ctx = driver.ctx();
    const WidgetId behind = WidgetId::named("behind");
    const WidgetId window = WidgetId::named("w");
    const auto frame = [&](bool show, bool give, bool draw_behind) {
      driver.frame([&](Region& root) {
        if (draw_behind) (void)root.allocate_with_id(behind, {20, 20}, gui::Sense::clicks());
        if (show) (void)focus::note_shown(ctx, window);
        if (give) focus::give_back(ctx, window);
      });
    };
    frame(false, false, true);
    ctx.request_focus(behind);
    frame(true, false, true);
    ctx.clear_focus();  // the window's own widget takes it meanwhile
    // Leaves the pending return. The focus must still be empty after this frame, as giving back
    // only records it and does not move it yet.
    frame(true, true, true);
    EXPECT_FALSE(ctx.focused_id());
    frame(c.shown_again, false, c.behind_drawn);
    // The same in every case, with the widget drawn and the window gone, so the outcome rests on
    // the frame before. This is the pass in which the return falls due, and the pending record has
    // to be gone afterwards even if no focus was returned.
    frame(false, false, true);
    EXPECT_EQ(ctx.focused_id() == behind, c.want_back);
    EXPECT_EQ(ctx.memory().find_temp<focus::Pending>(focus::pending_key()), nullptr)
        << "the record is gone once it was due";
  }
}

}  // namespace
}  // namespace zorl::ui::panel
