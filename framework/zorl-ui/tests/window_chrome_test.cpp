/*
 * Runs the pieces of a window's own title bar (drag area, caption buttons, resize edges) on a
 * headless 800 by 600 driver, with a fake window port that records each request as a string.
 * Chrome is the shared harness: its helpers queue pointer input, run frames, and keep the actions
 * the pieces return beside the calls that reach the port. The early tests check the plain mapping
 * from action to command to port call; the later ones drive whole gestures and then read the port,
 * the registry, the access tree or the painted shapes. The maximised flag on the port is the state
 * that ties them together, since it decides the command of a toggle, the middle button's label and
 * whether the edges exist.
 */
#include "zorl/ui/window_chrome.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui::window_chrome {
namespace {

using gui::FakeWindowPort;
using gui::Vec2;
using theme::Tokens;
using test_support::TokensInForce;
using Kind = WindowAction::Kind;
using CK = WindowCommand::Kind;
using Calls = std::vector<std::string>;

constexpr Rect bar_rect{{0, 0}, {800, 40}};
// The caption buttons of an 800-wide bar: 46 wide each from x = 662.
constexpr Vec2 minimize_at{685, 20}, maximize_at{731, 20}, close_at{777, 20};
// Left of the buttons, which begin at x = 662, and at y = 20 below both the 5-point top strip and
// the 10-point corner squares, so a press here meets the drag area alone.
constexpr Vec2 drag_at{300, 20};

// The app bar as it calls the pieces: the drag area over its whole rectangle, the caption
// buttons inside it, the resize edges last; every action of every frame is kept.
struct Chrome {
  // The resize tests rely on this size: their corner and border points, such as (797, 597), are
  // measured from 800 by 600.
  gui::FrameDriver driver{gui::HeadlessOptions{{800, 600}}};
  // Held here as well as handed to the context, so a test can set `maximized` before a frame and
  // read `calls` after it.
  std::shared_ptr<FakeWindowPort> port = std::make_shared<FakeWindowPort>();
  TitleBar mode = TitleBar::Custom;
  // Grows over all frames until a test clears it, so comparing the whole list also proves that
  // nothing was reported twice.
  std::vector<WindowAction> actions;

  // The port must be in place before the first frame, because the pieces send their commands
  // themselves; the harness only records what they return.
  Chrome() { gui::set_window_port(driver.ctx(), port); }
  explicit Chrome(TitleBar m) : Chrome() { mode = m; }

  // Runs one frame with whatever input is queued. The order matters: where a resize zone overlaps
  // the bar, as at (400, 2), the tests expect the resize and no move.
  gui::FrameResult frame() {
    return driver.frame([&](Region& root) {
      // The registry is looked up by name without a context, so it is shared between harnesses.
      // Clearing it here keeps the button handles of a Custom case from being found in the System
      // case after it.
      registry::clear_handles();
      // The fixed name "bar" is part of each widget's id; node() rebuilds the same path to find
      // them.
      auto bar = root.child_at(bar_rect, gui::Layout::across(), "bar");
      if (auto a = drag_area(*bar, bar_rect, mode)) actions.push_back(*a);
      if (auto a = caption_buttons(*bar, bar_rect, mode)) actions.push_back(*a);
      // Ends the bar's region before the edges are added, as they belong to the whole window and
      // take the context instead of the bar.
      bar.reset();
      if (auto a = resize_edges(root.ctx(), mode)) actions.push_back(*a);
    });
  }
  // Each input gets a frame of its own, so the pointer is over its target before the press and the
  // press is seen before the movement that turns it into a drag.
  void drag(Vec2 from, Vec2 to) {
    driver.move_to(from);
    frame();
    driver.press();
    frame();
    driver.move_to(to);
    frame();
    driver.release();
    frame();
  }
  void click(Vec2 at) {
    driver.move_to(at);
    frame();
    driver.press();
    frame();
    driver.release();
    frame();
  }
  // The second press follows with no wait between, so that the two clicks count as a pair.
  void double_click(Vec2 at) {
    click(at);
    driver.press();
    frame();
    driver.release();
    frame();
  }
  // Looks in the tree of the last frame, so at least one frame must have run. Gives null when the
  // mode did not draw that widget, which the mode test uses to check for absence.
  const gui::AccessNode* node(std::string_view name) {
    const WidgetId bar = WidgetId::named("zorl_root").with("bar");
    return driver.ctx().last_access_tree().find(bar.with(name));
  }
};

// The shapes painted inside `cell`, in drawing order.
template <class S>
std::vector<S> shapes_in(const gui::FrameResult& f, const Rect& cell) {
  std::vector<S> out;
  for (const S& s : test_support::all_of<S>(f)) {
    Vec2 at;
    if constexpr (std::is_same_v<S, gui::shape::Segment>) {
      at = s.a;
    } else if constexpr (std::is_same_v<S, gui::shape::Path>) {
      // An empty path has no first point; (-1, -1) lies outside every cell these tests ask for, so
      // it is left out.
      at = s.points.empty() ? Vec2{-1, -1} : s.points.front();
    } else {
      at = gui::centre_of(s.rect);
    }
    if (gui::contains(cell, at)) out.push_back(s);
  }
  return out;
}

// The whole caption button around its centre, 46 wide and as tall as the bar; only x is used. For
// minimise, 685 gives 662 to 708.
Rect cell_of(Vec2 centre) { return {{centre.x - 23, 0}, {centre.x + 23, 40}}; }

TEST(WindowAction, CommandsFollowTheWindowsState) {
  struct Case {
    const char* name;
    WindowAction action;
    bool maximized;
    // No value means the action has no window command of its own; the loop then sends nothing and
    // expects an empty call list.
    std::optional<WindowCommand> want;
    Calls sent;
  };
  const Case cases[] = {
      {"minimise", WindowAction::of(Kind::Minimize), false, WindowCommand{CK::Minimized, true}, {"iconify"}},
      {"maximise", WindowAction::of(Kind::ToggleMaximize), false, WindowCommand{CK::Maximized, true}, {"maximize"}},
      {"restore", WindowAction::of(Kind::ToggleMaximize), true, WindowCommand{CK::Maximized, false}, {"restore"}},
      {"close", WindowAction::of(Kind::Close), false, WindowCommand{CK::Close}, {"close"}},
      {"move", WindowAction::of(Kind::StartDrag), true, WindowCommand{CK::StartDrag}, {"begin_move"}},
      {"resize", WindowAction::resize(ResizeDirection::SouthWest), false,
       WindowCommand{CK::BeginResize, true, ResizeDirection::SouthWest}, {"begin_resize south-west"}},
      {"double click", WindowAction::of(Kind::TitleDoubleClick), false, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    Chrome chrome;
    // Set before command() runs, because a toggle reads it: false gives Maximized true, and true
    // gives Maximized false. The "move" row sets it too, to show that a drag does not depend on
    // it.
    chrome.port->maximized = c.maximized;
    const auto command = c.action.command(chrome.driver.ctx());
    EXPECT_EQ(command, c.want) << c.name;
    if (command) send(chrome.driver.ctx(), *command);
    EXPECT_EQ(chrome.port->calls, c.sent) << c.name;
  }
}

TEST(WindowAction, WithoutAPortTheWindowCountsAsNotMaximisedAndNothingIsSent) {
  gui::FrameDriver driver;
  EXPECT_FALSE(is_maximized(driver.ctx()));
  // With no port to ask, the toggle takes the not-maximised branch and still yields a command; it
  // is the sending that comes to nothing.
  EXPECT_EQ(WindowAction::of(Kind::ToggleMaximize).command(driver.ctx()), (WindowCommand{CK::Maximized, true}));
  send(driver.ctx(), {CK::Close});  // no port, no crash
  apply(TitleBar::Custom, driver.ctx());
}

TEST(WindowCommand, EveryCommandReachesThePort) {
  struct Case {
    WindowCommand command;
    const char* call;
  };
  // Un-minimising and un-maximising both arrive as "restore", so the port's log alone does not
  // tell them apart.
  const Case cases[] = {
      {{CK::Minimized, true}, "iconify"},          {{CK::Minimized, false}, "restore"},
      {{CK::Maximized, true}, "maximize"},         {{CK::Maximized, false}, "restore"},
      {{CK::Decorations, false}, "decorated off"}, {{CK::Decorations, true}, "decorated on"},
      {{CK::Close}, "close"},                      {{CK::StartDrag}, "begin_move"},
      {{CK::BeginResize, true, ResizeDirection::NorthEast}, "begin_resize north-east"},
  };
  for (const Case& c : cases) {
    Chrome chrome;
    send(chrome.driver.ctx(), c.command);
    EXPECT_EQ(chrome.port->calls, Calls{c.call}) << c.call;
  }
}

TEST(TitleBar, ApplySwitchesDecorationsAndEachModeKeepsItsRoom) {
  struct Case {
    TitleBar mode;
    Calls calls;
    KeptFree kept;
  };
  // The 138 kept free in Custom mode is the width of the three caption buttons, 3 x 46. Inset
  // makes no port call at all, while System turns the decorations on explicitly.
  const Case cases[] = {
      {TitleBar::Inset, {}, {76, 0}},
      {TitleBar::Custom, {"decorated off"}, {0, 138}},
      {TitleBar::System, {"decorated on"}, {0, 0}},
  };
  for (const Case& c : cases) {
    Chrome chrome;
    apply(c.mode, chrome.driver.ctx());
    EXPECT_EQ(chrome.port->calls, c.calls) << static_cast<int>(c.mode);
    EXPECT_EQ(kept_free(c.mode), c.kept) << static_cast<int>(c.mode);
  }
}

// ---- the three modes ----

TEST(TitleBar, EachModeHasItsOwnPieces) {
  struct Case {
    TitleBar mode;
    bool drag_area, buttons, edges;
    // No value means the double click must report no action at all, not merely one of another
    // kind.
    std::optional<Kind> double_click;
    Calls double_click_calls;
  };
  // A double click in Inset mode is reported as TitleDoubleClick and sends nothing, leaving the
  // answer to the caller. In Custom mode it becomes a toggle, and the port is told to maximise.
  const Case cases[] = {
      {TitleBar::Inset, true, false, false, Kind::TitleDoubleClick, {}},
      {TitleBar::Custom, true, true, true, Kind::ToggleMaximize, {"maximize"}},
      {TitleBar::System, false, false, false, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    const int m = static_cast<int>(c.mode);
    Chrome chrome(c.mode);
    chrome.frame();
    EXPECT_EQ(test_support::published_rect("window:drag").has_value(), c.drag_area) << m;
    for (const char* name : {"window:minimize", "window:maximize", "window:close"}) {
      EXPECT_EQ(test_support::published_rect(name).has_value(), c.buttons) << m << " " << name;
      EXPECT_EQ(registry::handle_at(name).has_value(), c.buttons) << m << " " << name;
      EXPECT_EQ(chrome.node(name) != nullptr, c.buttons) << m << " " << name;
    }
    if (c.drag_area) {
      EXPECT_EQ(test_support::published_rect("window:drag"), bar_rect) << m;
    }

    chrome.double_click(drag_at);
    // Exactly one action for the two clicks: the first click must not report anything by itself.
    // The assertion also guards the index into `actions` below.
    ASSERT_EQ(chrome.actions.size(), c.double_click ? 1u : 0u) << m;
    if (c.double_click) {
      EXPECT_EQ(chrome.actions[0].kind, *c.double_click) << m;
    }
    EXPECT_EQ(chrome.port->calls, c.double_click_calls) << m;

    // A drag on the bar moves the window wherever there is a drag area.
    chrome.actions.clear();
    // The double click has left its own entries behind; without clearing them the exact
    // comparisons after the drag would fail.
    chrome.port->calls.clear();
    chrome.drag(drag_at, {drag_at.x + 30, drag_at.y + 10});
    EXPECT_EQ(chrome.port->calls, c.drag_area ? Calls{"begin_move"} : Calls{}) << m;
    EXPECT_EQ(chrome.actions, c.drag_area ? std::vector{WindowAction::of(Kind::StartDrag)} : std::vector<WindowAction>{})
        << m;

    // A drag from the bottom-right corner resizes only where the edges exist.
    chrome.port->maximized = false;
    chrome.actions.clear();
    chrome.port->calls.clear();
    // Starts inside the bottom-right square, which covers 790 to 800 by 590 to 600, and ends
    // outside the window. The flag is reset beforehand because a maximised window has no edges,
    // and the double click in Custom mode has just asked for that.
    chrome.drag({797, 597}, {820, 620});
    EXPECT_EQ(chrome.port->calls, c.edges ? Calls{"begin_resize south-east"} : Calls{}) << m;
  }
}

TEST(DragArea, AClickAloneNeitherMovesNorMaximises) {
  Chrome chrome;
  chrome.click(drag_at);
  EXPECT_TRUE(chrome.actions.empty());
  EXPECT_TRUE(chrome.port->calls.empty());
  // A drag with the secondary button is no move either.
  chrome.driver.move_to(drag_at);
  chrome.frame();
  // The same press, move and release as drag(), which is written out here because the helper uses
  // the default button.
  chrome.driver.press(gui::PointerButton::Secondary);
  chrome.frame();
  chrome.driver.move_to({drag_at.x + 40, drag_at.y});
  chrome.frame();
  chrome.driver.release(gui::PointerButton::Secondary);
  chrome.frame();
  EXPECT_TRUE(chrome.port->calls.empty());
}

TEST(DragArea, DoubleClickWhileMaximisedRestores) {
  Chrome chrome;
  chrome.port->maximized = true;
  chrome.double_click(drag_at);
  EXPECT_EQ(chrome.port->calls, Calls{"restore"});
  // The fake port updates its own flag on a restore, so later frames see the new state without
  // help from the test.
  EXPECT_FALSE(chrome.port->maximized);
}

// ---- the resize edges ----

TEST(ResizeEdges, ZonesLieAlongTheBorderStripsFirst) {
  // Strips are 5 deep and corner squares 10 wide, so on an 800 by 600 window the east strip starts
  // at 795 and the south-east square at (790, 590). Corners come after the strips in the list, and
  // the next test shows that they win where the two overlap.
  const auto zones = resize_zones({{0, 0}, {800, 600}});
  const Rect want[] = {{{0, 0}, {800, 5}},     {{0, 595}, {800, 600}}, {{0, 0}, {5, 600}},
                       {{795, 0}, {800, 600}}, {{0, 0}, {10, 10}},     {{790, 0}, {800, 10}},
                       {{0, 590}, {10, 600}},  {{790, 590}, {800, 600}}};
  const ResizeDirection dirs[] = {ResizeDirection::North,     ResizeDirection::South,     ResizeDirection::West,
                                  ResizeDirection::East,      ResizeDirection::NorthWest, ResizeDirection::NorthEast,
                                  ResizeDirection::SouthWest, ResizeDirection::SouthEast};
  for (std::size_t i = 0; i < zones.size(); ++i) {
    EXPECT_EQ(zones[i].rect, want[i]) << i;
    EXPECT_EQ(zones[i].direction, dirs[i]) << i;
  }
}

TEST(ResizeEdges, CornersWinOverTheStripsTheyOverlap) {
  struct Case {
    Vec2 from;
    std::optional<ResizeDirection> want;
    gui::CursorIcon cursor;
  };
  using gui::CursorIcon;
  // The points near the top edge also lie on the bar, and (797, 2) on the close button as well, so
  // these rows check that the zones win over the bar's pieces. The point (12, 588) misses the
  // 10-point square by 2 on each axis and is well clear of the 5-point strips.
  const Case cases[] = {
      {{2, 2}, ResizeDirection::NorthWest, CursorIcon::ResizeNwSe},
      {{8, 8}, ResizeDirection::NorthWest, CursorIcon::ResizeNwSe},  // in the square, off both strips
      {{797, 2}, ResizeDirection::NorthEast, CursorIcon::ResizeNeSw},
      {{2, 597}, ResizeDirection::SouthWest, CursorIcon::ResizeNeSw},
      {{797, 597}, ResizeDirection::SouthEast, CursorIcon::ResizeNwSe},
      {{400, 2}, ResizeDirection::North, CursorIcon::ResizeVertical},
      {{400, 597}, ResizeDirection::South, CursorIcon::ResizeVertical},
      {{2, 300}, ResizeDirection::West, CursorIcon::ResizeHorizontal},
      {{797, 300}, ResizeDirection::East, CursorIcon::ResizeHorizontal},
      {{12, 588}, std::nullopt, CursorIcon::Default},  // beside the corner square, above the strip
      {{400, 300}, std::nullopt, CursorIcon::Default},
  };
  for (const Case& c : cases) {
    Chrome chrome;
    // Lays the zones out once before the pointer arrives.
    chrome.frame();
    chrome.driver.move_to(c.from);
    chrome.frame();
    // The cursor is read from the second frame after the move, once the hover has settled.
    EXPECT_EQ(chrome.frame().output.cursor, c.cursor) << c.from.x << "," << c.from.y;
    chrome.driver.press();
    chrome.frame();
    chrome.driver.move_to({c.from.x + 20, c.from.y + 20});
    chrome.frame();
    if (c.want) {
      // Compares the full list, so a StartDrag from the bar underneath would fail the case too.
      EXPECT_EQ(chrome.actions, std::vector{WindowAction::resize(*c.want)}) << c.from.x << "," << c.from.y;
      EXPECT_EQ(chrome.port->calls, Calls{"begin_resize " + std::string(gui::direction_name(*c.want))});
    } else {
      EXPECT_TRUE(chrome.port->calls.empty()) << c.from.x << "," << c.from.y;
    }
    chrome.driver.release();
    chrome.frame();
    // The drag began the resize once; holding on sends nothing more.
    EXPECT_LE(chrome.port->calls.size(), 1u);
  }
}

// ---- maximised ----

TEST(Maximised, NoZonesAndTheMaximiseButtonRestores) {
  Chrome chrome;
  chrome.port->maximized = true;
  chrome.frame();
  // This same drag begins a west resize at the end of the test; here the maximised flag must
  // suppress it.
  chrome.drag({2, 300}, {40, 300});
  EXPECT_TRUE(chrome.port->calls.empty());

  chrome.driver.move_to(maximize_at);
  chrome.frame();
  // The second frame with the pointer on the button, kept so that its shapes can be counted below.
  const gui::FrameResult shown = chrome.frame();
  ASSERT_NE(chrome.node("window:maximize"), nullptr);
  EXPECT_EQ(chrome.node("window:maximize")->label, "Restore");
  // The restore glyph: the front square and the outline of the one behind it.
  const Rect cell = cell_of(maximize_at);
  EXPECT_EQ(shapes_in<gui::shape::Path>(shown, cell).size(), 1u);

  chrome.click(maximize_at);
  EXPECT_EQ(chrome.port->calls, Calls{"restore"});
  EXPECT_EQ(chrome.actions, std::vector{WindowAction::of(Kind::ToggleMaximize)});
  // The label is built from the port's state when a frame is drawn, so one more frame is run after
  // the click before it is read again.
  chrome.frame();
  EXPECT_EQ(chrome.node("window:maximize")->label, "Maximize");
  // Not maximised now, so the edges are back.
  chrome.drag({2, 300}, {40, 300});
  // Only the last call is compared, because the list still holds the "restore" from the click.
  EXPECT_EQ(chrome.port->calls.back(), "begin_resize west");
}

// ---- the caption buttons ----

TEST(CaptionButtons, EachClickSendsItsCommand) {
  struct Case {
    Vec2 at;
    Kind kind;
    const char* call;
  };
  const Case cases[] = {
      {minimize_at, Kind::Minimize, "iconify"},
      {maximize_at, Kind::ToggleMaximize, "maximize"},
      {close_at, Kind::Close, "close"},
  };
  // A new harness for each button keeps the calls apart and starts every case from a window that
  // is not maximised.
  for (const Case& c : cases) {
    Chrome chrome;
    chrome.frame();
    chrome.click(c.at);
    EXPECT_EQ(chrome.actions, std::vector{WindowAction::of(c.kind)}) << c.call;
    EXPECT_EQ(chrome.port->calls, Calls{c.call});
  }
}

TEST(CaptionButtons, ColoursOfHoverAndPress) {
  const Tokens t = Tokens::dark();
  // Puts the dark tokens in force while the test runs, so the expected colours taken from `t` are
  // the ones the buttons paint with.
  TokensInForce force(t);
  // Close has no pressed token here: its pressed fill is the error colour mixed with the form ink
  // at 0.12, and the ink on it is worked out from that mixed fill, not from the hover one.
  const gui::Color pressed_close = theme::mix(t.form_error, t.form_ink, 0.12);
  struct Case {
    const char* name;
    Vec2 at;
    gui::Color hover, pressed;
    gui::Color hover_ink, pressed_ink;
  };
  const Case cases[] = {
      {"minimize", minimize_at, t.app_bar_hover_button, t.app_bar_hover_subtle, t.app_bar_text, t.app_bar_text},
      {"maximize", maximize_at, t.app_bar_hover_button, t.app_bar_hover_subtle, t.app_bar_text, t.app_bar_text},
      {"close", close_at, t.form_error, pressed_close, actions::on_fill_ink(t, t.form_error),
       actions::on_fill_ink(t, pressed_close)},
  };
  const auto fills = [](const gui::FrameResult& f, const Rect& cell) {
    std::vector<gui::Color> out;
    for (const auto& r : shapes_in<gui::shape::Rect>(f, cell)) {
      // Keeps just the fills that cover the button exactly; smaller rectangles belong to the
      // glyph, and a fully transparent fill counts as none.
      if (r.rect == cell && r.fill.a != 0) out.push_back(r.fill);
    }
    return out;
  };
  // Finds the glyph's colour whichever way it is drawn: the first stroked rectangle, or failing
  // that the first line segment.
  const auto ink = [](const gui::FrameResult& f, const Rect& cell) -> std::optional<gui::Color> {
    for (const auto& r : shapes_in<gui::shape::Rect>(f, cell)) {
      if (r.stroke.width > 0) return r.stroke.color;
    }
    for (const auto& s : shapes_in<gui::shape::Segment>(f, cell)) return s.stroke.color;
    return std::nullopt;
  };
  for (const Case& c : cases) {
    Chrome chrome;
    const Rect cell = cell_of(c.at);
    const gui::FrameResult idle = chrome.frame();
    // An idle button paints no background of its own, only its glyph.
    EXPECT_TRUE(fills(idle, cell).empty()) << c.name;
    EXPECT_EQ(ink(idle, cell), t.app_bar_text) << c.name;
    chrome.driver.move_to(c.at);
    chrome.frame();
    // Hover colours are read one frame after the pointer has arrived, while the press below is
    // expected to show in its very first frame.
    const gui::FrameResult hovered = chrome.frame();
    EXPECT_EQ(fills(hovered, cell), std::vector{c.hover}) << c.name;
    EXPECT_EQ(ink(hovered, cell), c.hover_ink) << c.name;
    chrome.driver.press();
    const gui::FrameResult pressed = chrome.frame();
    // An exact list of one fill, so the pressed colour must replace the hover colour and not be
    // painted over it.
    EXPECT_EQ(fills(pressed, cell), std::vector{c.pressed}) << c.name;
    EXPECT_EQ(ink(pressed, cell), c.pressed_ink) << c.name;
    // The command waits for the click.
    EXPECT_TRUE(chrome.port->calls.empty()) << c.name;
    chrome.driver.release();
    chrome.frame();
    // The release over the button sends the command, once.
    EXPECT_EQ(chrome.port->calls.size(), 1u) << c.name;
  }
}

TEST(CaptionButtons, AreLabelledButtonsReachedWithTheKeyboard) {
  Chrome chrome;
  chrome.frame();
  chrome.frame();
  struct Want {
    const char* name;
    const char* label;
    float left;
  };
  const Want wants[] = {{"window:minimize", "Minimize", 662}, {"window:maximize", "Maximize", 708}, {"window:close", "Close", 754}};
  for (const Want& w : wants) {
    const gui::AccessNode* n = chrome.node(w.name);
    ASSERT_NE(n, nullptr) << w.name;
    EXPECT_EQ(n->role, gui::Role::Button) << w.name;
    EXPECT_EQ(n->label, w.label) << w.name;
    EXPECT_FALSE(n->disabled) << w.name;
    EXPECT_TRUE(n->focusable) << w.name;
    // Bounds tile the right end of the bar without gaps: 662 to 708, 708 to 754 and 754 to 800.
    // The registry handle is the middle of each, for example (685, 20) for minimise.
    EXPECT_EQ(n->bounds, (Rect{{w.left, 0}, {w.left + 46, 40}})) << w.name;
    EXPECT_EQ(registry::handle_at(w.name), (Vec2{w.left + 23, 20})) << w.name;
  }
  // The access node has another name than the "window:drag" under which the area's rectangle is
  // published. It carries a label but no role, and takes no focus, so Tab skips it.
  const gui::AccessNode* drag = chrome.node("zorl_window_drag_area");
  ASSERT_NE(drag, nullptr);
  EXPECT_EQ(drag->role, gui::Role::Unknown);
  EXPECT_EQ(drag->label, "Move the window");
  EXPECT_FALSE(drag->focusable);

  // Tab passes the drag area and the edges by: the first stop is minimise, and Space there
  // is its click. Focus shows as the hover fill.
  const auto tab = [&] {
    chrome.driver.key(gui::Key::Tab, true);
    chrome.frame();
    chrome.driver.key(gui::Key::Tab, false);
    chrome.frame();
  };
  tab();
  // The second stop is maximise, which is the id checked below.
  tab();
  const gui::FrameResult focused = chrome.frame();
  EXPECT_EQ(chrome.driver.ctx().focused_id(), WidgetId::named("zorl_root").with("bar").with("window:maximize"));
  bool lit = false;
  for (const auto& r : shapes_in<gui::shape::Rect>(focused, cell_of(maximize_at))) {
    // The pointer never enters the window in this test, so the hover fill can only come from the
    // focus.
    lit |= r.rect == cell_of(maximize_at) && r.fill == Tokens::get().app_bar_hover_button;
  }
  EXPECT_TRUE(lit);
  chrome.driver.key(gui::Key::Space, true);
  chrome.frame();
  chrome.driver.key(gui::Key::Space, false);
  chrome.frame();
  // Down and up of Space together make a single click, so the port hears "maximize" once.
  EXPECT_EQ(chrome.port->calls, Calls{"maximize"});
}

TEST(CaptionButtons, ShowTheirLabelAsATooltip) {
  struct Case {
    Vec2 at;
    bool maximized;
    const char* label;
  };
  // The maximise row runs with the window maximised, so its tooltip must follow the state just as
  // the access label does.
  const Case cases[] = {{minimize_at, false, "Minimize"}, {maximize_at, true, "Restore"}, {close_at, false, "Close"}};
  for (const Case& c : cases) {
    Chrome chrome;
    chrome.port->maximized = c.maximized;
    chrome.frame();
    chrome.driver.move_to(c.at);
    chrome.frame();
    // The tooltip needs the pointer to rest for a while, so the driver's time is moved on before
    // the next frames.
    chrome.driver.wait(1);
    chrome.frame();
    const gui::FrameResult f = chrome.frame();
    bool shown = false;
    // Searches the text of the whole frame and not just the button's cell, because the tooltip may
    // be placed outside it.
    for (const auto& s : test_support::all_of<gui::shape::Text>(f)) shown |= s.galley->text == c.label;
    EXPECT_TRUE(shown) << c.label;
  }
}

}  // namespace
}  // namespace zorl::ui::window_chrome
