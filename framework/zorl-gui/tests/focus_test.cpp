// Keyboard focus on the headless host: Tab order over focusable, disabled and plain
// widgets, Space and Enter as clicks, the lock filter, Escape, clicks and widgets that
// are no longer drawn.
#include <gtest/gtest.h>

#include "zorl/gui/bevels.hpp"
#include "zorl/gui/frame_driver.hpp"

namespace zorl::gui {
namespace focus_test {
namespace {

// The ids are listed in the order Form draws them, and Tab follows that order. `disabled` and
// `plain` are passed over, so the stops are `first` and `last`.
const WidgetId first = WidgetId::named("first");
const WidgetId disabled = WidgetId::named("disabled");
const WidgetId plain = WidgetId::named("plain");
const WidgetId last = WidgetId::named("last");

// A user interface small enough to reason about: the four widgets lie one below another without
// overlapping, so a pointer position picks out at most one. The object is handed to the driver as
// the frame's callable. It is const when drawn, so tests change `filter` or `draw_last` between
// frames, not during them.
struct Form {
  FocusLockFilter filter;  // what `first` keeps while focused
  bool draw_last = true;
  void operator()(Region& root) const {
    const Response a = root.interact(first, {{10, 10}, {100, 30}}, Sense::clicks());
    // The filter is handed over in a frame where `first` already reports focus. A key meant to
    // meet the filter must therefore come in a later frame than the one that gave the focus.
    if (a.has_focus) root.ctx().set_focus_lock_filter(first, filter);
    {
      // The disabling is confined to a child region, so `plain` and `last`, drawn through `root`
      // afterwards, stay enabled.
      auto off = root.child(Layout::down());
      off->disable();
      off->interact(disabled, {{10, 40}, {100, 60}}, Sense::clicks());
    }
    // Sensing hover alone is what makes this widget no focus stop, although it is enabled.
    root.interact(plain, {{10, 70}, {100, 90}}, Sense::hover());
    if (draw_last) root.interact(last, {{10, 100}, {100, 120}}, Sense::clicks());
  }
};

// Builds a press, never a release: `pressed` is fixed to true. Tests that need the key up again
// call the driver's `key` with false.
event::Key key_event(Key k, bool repeat = false, Modifiers m = {}) { return {k, k, true, repeat, m}; }

// The form drawn once and `first` holding the focus.
void focus_first(FrameDriver& d, const Form& form) {
  // Two frames are needed around the request. The first makes the widget known, and in the second
  // `first` reports its focus and the form installs its lock filter, so the filter is in place
  // before a test sends its key.
  d.frame(form);
  d.ctx().request_focus(first);
  d.frame(form);
}

// One full stroke of Tab: the press and the release get a frame each, so the next call starts with
// the key up and counts as a new press. Shift is carried by the press event itself. Returns the
// focus after the release frame, or nullopt when no widget holds it.
std::optional<WidgetId> press_tab(FrameDriver& d, const Form& form, bool backward) {
  d.event(key_event(Key::Tab, false, Modifiers{.shift = backward}));
  d.frame(form);
  d.key(Key::Tab, false);
  d.frame(form);
  return d.ctx().focused_id();
}

// Starts with no focus at all, so the first Tab has to choose an end: forward enters at `first`,
// backward at `last`. Four strokes over two stops then go past the end of the order, which shows
// the wrap, and any stop at `disabled` or `plain` would break the sequence.
TEST(Focus, TabMovesThroughFocusableEnabledWidgetsAndWraps) {
  struct Case {
    const char* name;
    bool backward;
    std::vector<WidgetId> expected;
  };
  const Case cases[] = {
      {"forward", false, {first, last, first, last}},
      {"backward", true, {last, first, last, first}},
  };
  for (const Case& c : cases) {
    // A new driver for each direction, since the focus left by one case would change where the
    // next one enters.
    FrameDriver d;
    const Form form;
    d.frame(form);
    for (const WidgetId& want : c.expected) {
      EXPECT_EQ(press_tab(d, form, c.backward), want) << c.name;
    }
  }
}

// Focus changes are reported on the responses of the very frame that reads the Tab, not one frame
// later. The gain is gone in the next frame although the focus stays, so a widget may use it to
// start something once.
TEST(Focus, GainedAndLostAreReportedOnceAndTabIsTaken) {
  FrameDriver d;
  const Form form;
  d.frame(form);
  d.event(key_event(Key::Tab));
  // Starts as true so that the later check fails if the callable does not run.
  bool tab_seen = true;
  const FrameResult r = d.frame([&](Region& root) {
    form(root);
    tab_seen = std::ranges::any_of(root.ctx().events(), [](const InputEvent& e) { return std::holds_alternative<event::Key>(e); });
  });
  EXPECT_FALSE(tab_seen);
  EXPECT_TRUE(r.at(first).has_focus);
  EXPECT_TRUE(r.at(first).gained_focus);
  d.key(Key::Tab, false);
  EXPECT_FALSE(d.frame(form).at(first).gained_focus);
  d.event(key_event(Key::Tab));
  // With the focus on `first`, this Tab moves it to `last`; the loss and the gain appear in the
  // same frame's result.
  const FrameResult moved = d.frame(form);
  EXPECT_TRUE(moved.at(first).lost_focus);
  EXPECT_TRUE(moved.at(last).gained_focus);
}

// Ctrl+Tab (with or without Shift) is no focus key: it is left in the frame's events for
// the application (its tabs), and the focus stays where it was.
TEST(Focus, CtrlTabIsLeftToTheApplication) {
  // One flag decides both expectations, because they are opposites: a Tab that moves the focus is
  // consumed, and one that does not move it must still be found among the events.
  struct Case {
    const char* name;
    Modifiers held;
    bool moves;
  };
  // The Ctrl rows set `command` together with `ctrl`, as two separate flags of the modifiers.
  const Case cases[] = {
      {"Tab", {}, true},
      {"Shift+Tab", {.shift = true}, true},
      {"Ctrl+Tab", {.ctrl = true, .command = true}, false},
      {"Ctrl+Shift+Tab", {.ctrl = true, .shift = true, .command = true}, false},
  };
  for (const Case& c : cases) {
    FrameDriver d;
    const Form form;
    focus_first(d, form);
    d.event(key_event(Key::Tab, false, c.held));
    bool seen = false;
    d.frame([&](Region& root) {
      form(root);
      // The search asks for a pressed Tab in particular, so another key event or a Tab release in
      // the frame would not count as seen.
      seen = std::ranges::any_of(root.ctx().events(), [](const InputEvent& e) {
        const auto* k = std::get_if<event::Key>(&e);
        return k != nullptr && k->key == Key::Tab && k->pressed;
      });
    });
    EXPECT_EQ(seen, !c.moves) << c.name;
    EXPECT_EQ(d.ctx().focused_id() != first, c.moves) << c.name;
  }
}

// No pointer takes part here, so a reported click can come from the key alone. The repeat row
// guards against a held Enter clicking again and again.
TEST(Focus, SpaceAndEnterClickTheFocusedWidgetButNotTheirRepeats) {
  struct Case {
    const char* name;
    event::Key key;
    bool clicked;
  };
  const Case cases[] = {
      {"Space", key_event(Key::Space), true},
      {"Enter", key_event(Key::Enter), true},
      {"keypad Enter", key_event(Key::KeypadEnter), true},
      {"Enter repeat", key_event(Key::Enter, true), false},
      {"A", key_event(Key::A), false},
  };
  for (const Case& c : cases) {
    FrameDriver d;
    const Form form;
    focus_first(d, form);
    d.event(c.key);
    const FrameResult r = d.frame(form);
    EXPECT_EQ(r.at(first).clicked, c.clicked) << c.name;
    // `last` is clickable too, so this shows that the key goes to the focus holder and not to
    // clickable widgets in general.
    EXPECT_FALSE(r.at(last).clicked) << c.name;
  }
}

// Covers both keys with and without their lock. A lock keeps the focus in place and leaves the
// event for the widget to read.
TEST(Focus, TheLockFilterLeavesItsKeysToTheWidget) {
  struct Case {
    const char* name;
    FocusLockFilter filter;
    Key key;
    std::optional<WidgetId> focus_after;
    bool event_left;
  };
  // Tab and Escape differ when unlocked: a Tab that moves the focus is removed from the events,
  // while an Escape that clears it remains readable. So `event_left` is false in the first row
  // alone.
  const Case cases[] = {
      {"Tab moves", {}, Key::Tab, last, false},
      {"Tab kept", {.tab = true}, Key::Tab, first, true},
      {"Escape clears", {}, Key::Escape, std::nullopt, true},
      {"Escape kept", {.escape = true}, Key::Escape, first, true},
  };
  for (const Case& c : cases) {
    FrameDriver d;
    // Sets the filter only; `draw_last` keeps its default, so an unlocked Tab has `last` to go to.
    const Form form{c.filter};
    focus_first(d, form);
    d.event(key_event(c.key));
    bool left = false;
    d.frame([&](Region& root) {
      form(root);
      left = std::ranges::any_of(root.ctx().events(), [](const InputEvent& e) { return std::holds_alternative<event::Key>(e); });
    });
    EXPECT_EQ(d.ctx().focused_id(), c.focus_after) << c.name;
    EXPECT_EQ(left, c.event_left) << c.name;
  }
}

// Follows one driver through a chain of focus changes, so the order of the steps matters: each
// expectation builds on the focus the step before left behind.
TEST(Focus, ClicksFocusAndWidgetsNotDrawnLoseIt) {
  FrameDriver d;
  Form form;
  d.frame(form);
  // The point (20, 110) lies in the rectangle of `last`, which runs from (10, 100) to (100, 120).
  d.click({20, 110}, form);
  EXPECT_EQ(d.ctx().focused_id(), last);
  EXPECT_TRUE(d.ctx().has_focus(last));
  // Losing the window's focus hides the widget's focus without dropping it: the response says no,
  // but the id is remembered and still there when the window comes back.
  d.window_focus(false);
  EXPECT_FALSE(d.frame(form).at(last).has_focus);  // the focus test needs the window's focus
  EXPECT_EQ(d.ctx().focused_id(), last);
  d.window_focus(true);
  d.frame(form);
  // Giving up the focus on behalf of a widget that does not hold it changes nothing, so `last`
  // keeps it.
  d.ctx().surrender_focus(first);
  EXPECT_EQ(d.ctx().focused_id(), last);
  // One frame without the widget is enough to clear the focus, so no undrawn id goes on receiving
  // keys.
  form.draw_last = false;
  d.frame(form);
  EXPECT_EQ(d.ctx().focused_id(), std::nullopt);
  // A disabled or plain widget is never focused.
  for (const WidgetId& id : {disabled, plain}) {
    // Starts from no focus, so a refused request shows as nullopt and cannot be mistaken for an
    // older holder.
    d.ctx().request_focus(id);
    d.frame(form);
    EXPECT_EQ(d.ctx().focused_id(), std::nullopt);
  }
}

// The second argument picks the frame: false reads what has been recorded so far in the running
// frame, true reads the last finished one. The count of four includes the disabled and the
// hover-only widget, so being recorded does not mean being a focus stop.
TEST(Focus, RecordsAreKeptPerLayerForThisFrameAndTheLast) {
  FrameDriver d;
  const Form form;
  std::size_t now = 0;
  d.frame([&](Region& root) {
    form(root);
    // The size is taken inside the callable and after the form, because the records of this frame
    // grow as widgets are drawn.
    now = root.ctx().widget_records(LayerId::background(), false).size();
  });
  EXPECT_EQ(now, 4u);
  EXPECT_EQ(d.ctx().widget_records(LayerId::background(), true).size(), 4u);
  // A layer that nothing was drawn on gives an empty list, so callers need no check beforehand.
  EXPECT_TRUE(d.ctx().widget_records({Order::Foreground, WidgetId::named("menu")}, true).empty());
}

// The callable paints nothing but the ring, so the number of shapes in the frame tells whether it
// was drawn: none before the focus, one after.
TEST(Focus, TheRingIsPaintedOnlyAroundTheFocusedWidget) {
  FrameDriver d;
  const auto ui = [](Region& root) {
    paint_focus_ring(root, root.interact(first, {{10, 10}, {100, 30}}, Sense::clicks()));
  };
  EXPECT_TRUE(d.frame(ui).shapes.empty());
  d.ctx().request_focus(first);
  EXPECT_EQ(d.frame(ui).shapes.size(), 1u);
}

}  // namespace
}  // namespace focus_test
}  // namespace zorl::gui

namespace zorl::gui {
namespace focus_test {
namespace {

// The bevel's state is read from the context and the response together. The widget rectangle, the
// focus and the held activation key are compared; the other flags in `want` are not.
TEST(Focus, BevelsReadHeldFocusAndTheActivationKeysFromTheFrame) {
  struct Case {
    const char* name;
    bool focus;
    std::optional<Key> held_key;
    theme::WidgetState want;
  };
  const Rect r{{10, 10}, {100, 30}};
  const Case cases[] = {
      {"plain", false, std::nullopt, {r, true, false, false, false}},
      {"focused", true, std::nullopt, {r, true, false, true, false}},
      {"focused, Space down", true, Key::Space, {r, true, false, true, true}},
  };
  for (const Case& c : cases) {
    FrameDriver d;
    const WidgetId id = WidgetId::named("bevelled");
    theme::WidgetState got;
    // A label-like widget: the Space it does not take stays down for the bevel.
    const auto ui = [&](Region& root) { got = widget_state(root.ctx(), root.interact(id, r, Sense::drags())); };
    // The first frame draws the widget before focus is asked for and the key goes down. The second
    // overwrites `got`, so the values compared are those of the second frame.
    d.frame(ui);
    if (c.focus) d.ctx().request_focus(id);
    // Pressed and not released, so the key still counts as held when the bevel reads it.
    if (c.held_key) d.key(*c.held_key, true);
    d.frame(ui);
    EXPECT_EQ(got.focused, c.want.focused) << c.name;
    EXPECT_EQ(got.activate_key_held, c.want.activate_key_held) << c.name;
    EXPECT_EQ(got.rect, c.want.rect) << c.name;
  }
}

}  // namespace
}  // namespace focus_test
}  // namespace zorl::gui

namespace zorl::gui {
namespace focus_test {
namespace {

// The outline needs several conditions at once. The first four rows each fail one of them and
// expect no shape; the last meets them all and expects exactly one.
TEST(Focus, TheNumberFocusOutlineNeedsTheToolAccentFocusAndAnotherColour) {
  const theme::Tokens tokens = theme::Tokens::get();
  // A context in which nothing was stored falls back to the Accent ramp. The row without a ramp
  // relies on this: its number has the same colour as the tool, so no outline is drawn.
  EXPECT_EQ(tab_accent_current(FrameDriver().ctx()), theme::TabAccent::for_ramp(tokens, theme::AccentRamp::Accent));
  struct Case {
    const char* name;
    std::optional<bool> tool;
    bool focus;
    std::optional<theme::AccentRamp> ramp;
    std::size_t shapes;
  };
  const Case cases[] = {
      {"nothing stored", std::nullopt, true, theme::AccentRamp::Mesh, 0},
      {"tool accent off", false, true, theme::AccentRamp::Mesh, 0},
      {"not focused", true, false, theme::AccentRamp::Mesh, 0},
      {"the accent itself", true, true, std::nullopt, 0},
      {"another ramp", true, true, theme::AccentRamp::Mesh, 1},
  };
  for (const Case& c : cases) {
    FrameDriver d;
    const WidgetId id = WidgetId::named("number");
    // The settings travel through the context's temporary memory under these names, not as
    // arguments. A nullopt leaves the slot unwritten, which is a different case from storing
    // false.
    if (c.tool) d.ctx().memory().temp<bool>(WidgetId::named("zorl_tool_accent")) = *c.tool;
    if (c.ramp) d.ctx().memory().temp<theme::AccentRamp>(WidgetId::named("zorl_focus_ramp")) = *c.ramp;
    const auto ui = [&](Region& root) { number_focus(root, root.interact(id, {{10, 10}, {100, 30}}, Sense::click_and_drag())); };
    d.frame(ui);
    if (c.focus) d.ctx().request_focus(id);
    EXPECT_EQ(d.frame(ui).shapes.size(), c.shapes) << c.name;
    if (c.ramp) {
      // The number's colour follows the stored ramp even in the rows where the outline is missing,
      // so it depends neither on the tool flag nor on focus.
      EXPECT_EQ(number_accent_color(d.ctx()), theme::TabAccent::for_ramp(tokens, *c.ramp).accent) << c.name;
    }
  }
}

}  // namespace
}  // namespace focus_test
}  // namespace zorl::gui

namespace zorl::gui {
namespace focus_test {
namespace {

// Three stops a, b, c in drawing order; `announce` moves an id to the order's end.
struct Announcing {
  // With nullopt the drawing order stays as it is: a, b, c.
  std::optional<WidgetId> announce;
  void operator()(Region& root) const {
    for (const auto& [name, y] : {std::pair{"a", 10.0f}, std::pair{"b", 40.0f}, std::pair{"c", 70.0f}}) {
      root.interact(WidgetId::named(name), {{10, y}, {100, y + 20}}, Sense::clicks());
    }
    // Announced after the three widgets are drawn, on the same layer they were drawn on.
    // Announcing a therefore turns the order into b, c, a.
    if (announce) root.ctx().announce_focus(*announce, root.ctx().current_layer());
  }
};

// Checks the order in two ways that must agree: by asking for the target and by really pressing
// Tab. With a announced the order is b, c, a, so forward from c gives a, forward from a wraps to
// b, and backward from b wraps to a. The ghost id has no widget, so from c the focus wraps to a as
// in the plain order.
TEST(FocusHooks, AnAnnouncedIdTakesItsPlaceAtTheEndOfTheOrder) {
  const WidgetId a = WidgetId::named("a"), b = WidgetId::named("b"), c = WidgetId::named("c");
  struct Case {
    const char* name;
    std::optional<WidgetId> announce;
    WidgetId from;
    bool backward;
    WidgetId to;
  };
  const std::vector<Case> cases = {
      {"plain order", std::nullopt, a, false, b},
      {"a announced last: after c", a, c, false, a},
      {"a announced last: wraps to b", a, a, false, b},
      {"a announced last: back from b", a, b, true, a},
      {"an id no widget carries is no stop", WidgetId::named("ghost"), c, false, a},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FrameDriver d;
    const Announcing form{k.announce};
    d.frame(form);
    d.ctx().request_focus(k.from);
    d.frame(form);
    // Asking for the target is a look ahead that moves nothing: the focus is still `from` when the
    // Tab that follows sets off.
    EXPECT_EQ(d.ctx().tab_target(k.from, k.backward), k.to);
    const Modifiers m{.shift = k.backward};
    d.event(key_event(Key::Tab, false, m));
    d.frame(form);
    EXPECT_EQ(d.ctx().focused_id(), k.to);
    EXPECT_EQ(d.ctx().focus_before_tab(), k.from) << "what the focus was before the move";
    // An ASSERT, because the next line indexes the list.
    ASSERT_EQ(d.ctx().tab_presses().size(), 1u);
    EXPECT_EQ(d.ctx().tab_presses()[0].modifiers, m);
    d.key(Key::Tab, false);
    // The frame of the release holds no new press, so the record of presses is empty again; it
    // describes one frame and does not pile up.
    d.frame(form);
    EXPECT_TRUE(d.ctx().tab_presses().empty());
    EXPECT_EQ(d.ctx().focus_before_tab(), d.ctx().focused_id()) << "no move: the focus itself";
  }
}

// The widget spans x from 10 to 200 but the clip ends at 50. `placed` keeps the 200 and `rect` is
// cut to 50, so code that needs the widget's full extent must read `placed`.
TEST(FocusHooks, RecordsKeepTheWholeRectBesideTheClippedOne) {
  FrameDriver d;
  d.frame([](Region& root) {
    auto clipped = root.child_at({{0, 0}, {50, 50}}, Layout::down());
    clipped->narrow_clip({{0, 0}, {50, 50}});
    clipped->interact(WidgetId::named("wide"), {{10, 10}, {200, 30}}, Sense::clicks());
    const std::vector<WidgetRecord> records = root.ctx().widget_records(root.ctx().current_layer(), false);
    // A failed ASSERT leaves the lambda only, which is enough to keep the lines below from
    // indexing an empty list.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].placed, (Rect{{10, 10}, {200, 30}}));
    EXPECT_EQ(records[0].rect.max.x, 50);
  });
}

}  // namespace
}  // namespace focus_test
}  // namespace zorl::gui
