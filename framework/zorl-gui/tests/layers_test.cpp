// Areas and their order, modality and popups on the headless host.
#include <gtest/gtest.h>

#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/layers.hpp"

namespace zorl::gui {
namespace layers_test {
namespace {

// Ids are shared by the UI closures and the checks, so a result is looked up under the very id its
// widget was shown with.
const WidgetId panel_button = WidgetId::named("panel_button");
const WidgetId inside = WidgetId::named("inside");
const WidgetId popover = WidgetId::named("popover");
const WidgetId popover_button = WidgetId::named("popover_button");
const WidgetId dialog = WidgetId::named("dialog");
const Color dim{0, 0, 0, 128};

// Both key fields get the same key and the two flags are fixed, so callers choose just the key and
// its modifiers.
event::Key key_event(Key k, Modifiers m = {}) { return {k, k, true, false, m}; }

// The pointer at (80, 80) lies over all three widgets: the root button spans 0 to 400, and both
// areas start at 50 and are 100 wide. Only the order of the layers decides which one is hovered.
TEST(Layers, TheLaterShownAreaIsOnTopUntilAnotherIsMovedToTheTop) {
  const WidgetId a = WidgetId::named("a");
  const WidgetId b = WidgetId::named("b");
  const auto ui = [&](Region& root) {
    root.interact(panel_button, {{0, 0}, {400, 400}}, Sense::clicks());
    for (const WidgetId& id : {a, b}) {
      show_area(root.ctx(), {id, {50, 50}, {0, 0}, Order::Middle, true, Vec2{100, 100}},
                [&](Region& r) { r.interact(id.with("w"), r.max_rect(), Sense::clicks()); });
    }
  };
  FrameDriver d;
  d.move_to({80, 80});
  d.frames(2, ui);
  FrameResult r = d.frame(ui);
  EXPECT_FALSE(r.at(panel_button).hovered);
  EXPECT_FALSE(r.at(a.with("w")).hovered);
  EXPECT_TRUE(r.at(b.with("w")).hovered);
  // The order is changed between frames, and one frame runs before the result is read, so the
  // check sees hover worked out with the new order in place.
  d.ctx().move_to_top({Order::Middle, a});
  d.frame(ui);
  r = d.frame(ui);
  EXPECT_TRUE(r.at(a.with("w")).hovered);
  EXPECT_FALSE(r.at(b.with("w")).hovered);
  // Outside both areas the pointer belongs to the root again.
  d.move_to({300, 300});
  d.frame(ui);
  EXPECT_TRUE(d.frame(ui).at(panel_button).hovered);
}

// One UI for several tests, steered by flags that a test flips between frames. modal_out outlives
// the frame so that a test can read it afterwards. With open false the call returns early: the
// popover isn't shown either, and modal_out keeps its last value.
struct Scene {
  bool open = true;
  bool popover_open = false;
  bool contents_take_escape = false;
  ModalResponse modal_out;
  void operator()(Region& root) {
    root.interact(panel_button, {{10, 10}, {110, 40}}, Sense::clicks());
    if (!open) return;
    modal_out = modal(root.ctx(), dialog, dim, [&](Region& r) {
      r.allocate_with_id(inside, {200, 40}, Sense::clicks());
      r.allocate_with_id(inside.with(1), {200, 40}, Sense::clicks());
      if (contents_take_escape) {
        // The contents run inside modal(), so an Escape taken here is gone before the modal
        // settles escape_pressed.
        r.ctx().take([](const InputEvent& e) {
          const auto* k = std::get_if<event::Key>(&e);
          return k != nullptr && k->key == Key::Escape;
        });
      }
    });
    if (popover_open) {
      // Shown after the modal and also in the Foreground order, which puts it above the backdrop.
      // It covers (10, 10) to (130, 50), and so the whole panel button.
      show_area(root.ctx(), {popover, {10, 10}, {0, 0}, Order::Foreground, true, Vec2{120, 40}},
                [](Region& r) { r.interact(popover_button, r.max_rect(), Sense::clicks()); });
    }
  }
};

TEST(Layers, AModalBlocksWhatLiesBelowAndLeavesWhatIsAboveLive) {
  FrameDriver d;
  Scene scene;
  const auto ui = [&](Region& root) { scene(root); };
  d.frames(2, ui);
  // A click on the panel under the backdrop reaches the backdrop, not the panel.
  bool panel_clicked = false;
  bool backdrop_clicked = false;
  // A click yields several frame results and clicked may be set in any of them, so the flags are
  // gathered with or.
  for (const FrameResult& f : d.click({20, 20}, ui)) {
    panel_clicked |= f.at(panel_button).clicked;
    backdrop_clicked |= scene.modal_out.backdrop_clicked;
  }
  EXPECT_FALSE(panel_clicked);
  EXPECT_TRUE(backdrop_clicked);
  // The dialog's own widgets work.
  const Rect ok = d.frame(ui).at(inside).rect;
  bool ok_clicked = false;
  for (const FrameResult& f : d.click(centre_of(ok), ui)) ok_clicked |= f.at(inside).clicked;
  EXPECT_TRUE(ok_clicked);
  EXPECT_FALSE(scene.modal_out.backdrop_clicked);
  // A popover opened above the modal takes clicks at the same place as the panel.
  scene.popover_open = true;
  // The popover needs frames of its own before the click, so that it is already in place when the
  // pointer arrives at (20, 20).
  d.frames(2, ui);
  bool popover_clicked = false;
  for (const FrameResult& f : d.click({20, 20}, ui)) {
    popover_clicked |= f.at(popover_button).clicked;
    EXPECT_FALSE(f.at(panel_button).clicked);
  }
  EXPECT_TRUE(popover_clicked);
}

TEST(Layers, TabStaysInsideTheTopModalAndKeysMissTheLayersBelow) {
  FrameDriver d;
  Scene scene;
  const auto ui = [&](Region& root) { scene(root); };
  d.frames(2, ui);
  // The request names a widget that is shown but lies under the modal. The frame that follows must
  // drop it instead of leaving keys going to the panel.
  d.ctx().request_focus(panel_button);
  d.frame(ui);
  EXPECT_EQ(d.ctx().focused_id(), std::nullopt);  // a widget under a modal cannot hold the focus
  std::vector<std::optional<WidgetId>> order;
  // The dialog has two widgets, so the third Tab shows the wrap: first, second, then first again,
  // never the panel button.
  for (int i = 0; i < 3; ++i) {
    d.event(key_event(Key::Tab));
    d.frame(ui);
    order.push_back(d.ctx().focused_id());
  }
  EXPECT_EQ(order, (std::vector<std::optional<WidgetId>>{inside, inside.with(1), inside}));
  // Without the modal the focused dialog widget is no longer shown, and Tab must reach the panel
  // button, the one widget left.
  scene.open = false;
  d.frames(2, ui);
  d.event(key_event(Key::Tab));
  d.frame(ui);
  EXPECT_EQ(d.ctx().focused_id(), panel_button);
}

TEST(Layers, EscapeIsACloseRequestOnlyWhenTheContentsLeaveIt) {
  for (const bool taken : {false, true}) {
    FrameDriver d;
    Scene scene;
    scene.contents_take_escape = taken;
    const auto ui = [&](Region& root) { scene(root); };
    d.frame(ui);
    d.event(key_event(Key::Escape));
    d.frame(ui);
    EXPECT_EQ(scene.modal_out.escape_pressed, !taken);
    EXPECT_EQ(scene.modal_out.close_requested(), !taken);
    // The modal only reports Escape; the scene doesn't act on it, so the modal is still on top in
    // both cases. Its layer goes by an id derived from the dialog's, not by the dialog's own id.
    EXPECT_EQ(d.ctx().top_modal(), (LayerId{Order::Foreground, dialog.with("zorl_backdrop")}));
  }
}

TEST(Layers, APopupBelowItsWidgetClosesOnAClickOutsideOrEscape) {
  const WidgetId menu = WidgetId::named("menu");
  const WidgetId opener = WidgetId::named("opener");
  bool shown = false;
  Rect item;
  const auto ui = [&](Region& root) {
    const Response r = root.interact(opener, {{10, 10}, {110, 40}}, Sense::clicks());
    // Opened before popup_below runs, so the request is already known in the frame of the click.
    // The response r also serves as the anchor that the popup is placed against.
    if (r.clicked) open_popup(root.ctx(), menu);
    shown = popup_below(root.ctx(), menu, r, [&](Region& p) { item = p.allocate({80, 20}, Sense::clicks()).rect; });
  };
  // Each way of closing gets a fresh driver, so no open popup carries over from the other.
  for (const bool by_escape : {false, true}) {
    FrameDriver d;
    d.frame(ui);
    d.click({20, 20}, ui);
    d.frame(ui);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(is_popup_open(d.ctx(), menu));
    EXPECT_EQ(item.min.y, 40.0f);  // right below the widget
    // A click inside leaves it open.
    d.click(centre_of(item), ui);
    EXPECT_TRUE(is_popup_open(d.ctx(), menu));
    if (by_escape) {
      d.event(key_event(Key::Escape));
      d.frame(ui);
    } else {
      // The point must miss the opener as well as the popup, since a click on the opener leads to
      // open_popup again.
      d.click({600, 600}, ui);
    }
    EXPECT_FALSE(is_popup_open(d.ctx(), menu)) << by_escape;
    // shown is only updated when the UI runs, so it takes one more frame to see that popup_below
    // no longer shows the contents.
    d.frame(ui);
    EXPECT_FALSE(shown);
  }
}

// A popup that would run past the window's bottom opens above its widget, and one that
// would run past the right edge moves left: it lies inside the window (800 by 600).
TEST(Layers, APopupBelowItsWidgetStaysInsideTheWindow) {
  struct Case {
    const char* name;
    Rect widget;
    bool above;
  };
  const Case cases[] = {
      {"in the open", {{10, 10}, {110, 40}}, false},
      {"at the bottom edge", {{10, 560}, {110, 590}}, true},
      {"at the right edge", {{760, 10}, {800, 40}}, false},
  };
  const WidgetId menu = WidgetId::named("menu");
  for (const Case& c : cases) {
    FrameDriver d(HeadlessOptions{.screen_size = {800, 600}});
    Rect list;
    const auto ui = [&](Region& root) {
      const Response r = root.interact(WidgetId::named("opener"), c.widget, Sense::clicks());
      // Opened in every frame rather than by a click, so the cases test placement without any
      // pointer input.
      open_popup(root.ctx(), menu);
      (void)popup_below(root.ctx(), menu, r, [&](Region& p) { list = p.allocate({160, 120}, Sense::clicks()).rect; });
    };
    d.frames(3, ui);
    EXPECT_LE(list.max.x, 800.0f) << c.name;
    EXPECT_LE(list.max.y, 600.0f) << c.name;
    EXPECT_GE(list.min.x, 0.0f) << c.name;
    // At the bottom edge the widget ends at 590, leaving 10 of the 120 the item needs, so the item
    // must end at or above 560. At the right edge an item starting at 760 would end at 920, so it
    // has to move left by at least 120 while staying below.
    EXPECT_EQ(list.max.y <= c.widget.min.y, c.above) << c.name;
  }
}

}  // namespace
}  // namespace layers_test
}  // namespace zorl::gui
