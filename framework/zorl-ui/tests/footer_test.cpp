/*
 * Checks that Tab and Shift+Tab move through a dialog footer by left edge, whatever order its
 * controls were drawn in. The first tests call the sorting and key-filtering functions directly;
 * the rest drive whole frames through a dialog fixture and look at which control holds the focus
 * afterwards. One fixture places bare controls at chosen positions, the other draws the
 * framework's real footers. Both need a couple of frames before the first Tab, because the footer
 * works from an order recorded in an earlier frame. Most tests are tables of moves, each with its
 * own starting focus.
 */
#include "zorl/ui/footer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/gui/text_edit.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui::panel {
namespace {

using gui::Modifiers;

// The id depends on the name alone, so a control can be focused or recognised later without
// keeping its response. Names must therefore differ between all the controls of one dialog.
WidgetId id_of(const std::string& name) { return WidgetId::named(name); }

// The awkward floats are here because a plain less-than is not enough to sort them. It finds -0
// and +0 equal, which would leave "plus" ahead of "minus", and it is false for every comparison
// with NaN, which breaks the ordering a sort relies on. Equal edges must keep the drawn order: b
// and a, both at 50, come out as b, a after c at 10.
TEST(FooterReadingOrder, LeftEdgesUnderATotalOrderStably) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, float>> stops;  // in drawn order
    std::vector<const char*> want;
  };
  const std::vector<Case> cases = {
      {"right to left", {{"ok", 300}, {"apply", 200}, {"cancel", 100}}, {"cancel", "apply", "ok"}},
      {"equal edges keep the drawn order", {{"b", 50}, {"a", 50}, {"c", 10}}, {"c", "b", "a"}},
      {"-0 before +0", {{"plus", 0.0f}, {"minus", -0.0f}}, {"minus", "plus"}},
      {"NaN at the end, infinities in place", {{"n", nan}, {"i", inf}, {"m", -inf}, {"z", 1}}, {"m", "z", "i", "n"}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<WidgetId, Rect>> stops;
    // Only the left edge varies between the stops; the width of 10 and the top of 0 are the same
    // for each, so they can't decide the order.
    for (const auto& [name, x] : c.stops) stops.emplace_back(id_of(name), Rect{{x, 0}, {x + 10, 10}});
    std::vector<WidgetId> want;
    for (const char* name : c.want) want.push_back(id_of(name));
    EXPECT_EQ(reading_order(stops), want);
  }
}

// Ctrl, Alt and command make the chord somebody else's, and the expected value is then an empty
// TabKeys. The mac_cmd flag on its own does not disqualify a press.
TEST(FooterTabKeys, OnlyPlainTabAndShiftTabCount) {
  struct Case {
    const char* name;
    Modifiers mods;
    TabKeys want;
  };
  const std::vector<Case> cases = {
      {"Tab", {}, {true, false}},
      {"Shift+Tab", {.shift = true}, {false, true}},
      {"Shift+Tab with the Mac command key", {.shift = true, .mac_cmd = true}, {false, true}},
      {"Ctrl+Tab", {.ctrl = true, .command = true}, {}},
      {"Alt+Tab", {.alt = true}, {}},
      {"Ctrl+Shift+Tab", {.ctrl = true, .shift = true, .command = true}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const gui::event::Key press{gui::Key::Tab, gui::Key::Tab, true, false, c.mods};
    EXPECT_EQ(tab_keys(std::vector{press}), c.want);
    // The same event with only the pressed flag cleared, so that nothing but the release can
    // explain the empty result.
    gui::event::Key up = press;
    up.pressed = false;
    EXPECT_EQ(tab_keys(std::vector{up}), TabKeys{}) << "a release is no press";
  }
}

// A control: its name, its left edge, whether it is enabled.
struct Stop {
  std::string name;
  float x = 0;
  bool enabled = true;
};

// A dialog: controls above the footer, the footer's (in the order drawn) and below it.
struct Dialog {
  // Lives as long as the dialog, so the focus and the footer's recorded order carry over from one
  // frame to the next. The other fields are read afresh in each frame and may be changed between
  // frames.
  gui::FrameDriver driver;
  std::vector<Stop> body;
  std::vector<Stop> footer;
  std::vector<Stop> after;
  bool in_modal = false;
  bool covered = false;          // another modal lies over the dialog
  bool footer_disabled = false;  // the footer's region is disabled
  bool ordered = true;           // the footer's controls are drawn under the footer's order

  // Each control gets a child region of its own, so disabling it leaves its neighbours alone.
  // Controls are 60 wide; left edges on one row should lie at least that far apart to avoid
  // overlap.
  void place(Region& ui, const Stop& s, float y) {
    auto cell = ui.child_at({{s.x, y}, {s.x + 60, y + 20}}, gui::Layout::down());
    if (!s.enabled) cell->disable();
    (void)cell->interact(id_of(s.name), {{s.x, y}, {s.x + 60, y + 20}}, gui::Sense::clicks());
  }
  // The drawing order matters as much as the positions: body, footer, then what follows. That is
  // the order in which the focus is expected to pass from one group to the next, while inside the
  // footer the left edges decide.
  void contents(Region& ui) {
    for (const Stop& s : body) place(ui, s, 10);
    auto band = ui.child_at({{0, 100}, {400, 130}}, gui::Layout::down());
    if (footer_disabled) band->disable();
    if (ordered) {
      tabs_in_reading_order(*band, [&](Region& f) {
        for (const Stop& s : footer) place(f, s, 105);
      });
    } else {
      for (const Stop& s : footer) place(*band, s, 105);
    }
    for (const Stop& s : after) place(ui, s, 200);
  }
  void frame() {
    driver.frame([&](Region& root) {
      if (!in_modal) {
        contents(root);
      } else {
        gui::modal(root.ctx(), WidgetId::named("dialog"), theme::Color{}, [&](Region& ui) { contents(ui); });
      }
      // Drawn after the dialog so that it lies on top. Its single control, "top", is then the only
      // place Tab may go.
      if (covered) {
        gui::modal(root.ctx(), WidgetId::named("over"), theme::Color{}, [&](Region& ui) { place(ui, {"top", 0}, 0); });
      }
    });
  }
  // Frames enough for the footer to know its order.
  void settle() {
    frame();
    frame();
  }
  // Only asks for the change. Callers run a frame afterwards, so that the focus is in place before
  // the Tab arrives; no name means no focus at all.
  void focus(const std::optional<std::string>& name) {
    if (name) {
      driver.ctx().request_focus(id_of(*name));
    } else {
      driver.ctx().clear_focus();
    }
  }
  // One frame with the Tab presses, then one with the release.
  void tab(Modifiers mods = {}, int repeats = 0) {
    // Keys are queued first and read by the next frame. With repeats = 2, that one frame sees
    // three presses. The release gets its own frame, so the next call starts with a fresh press.
    driver.key(gui::Key::Tab, true, mods);
    for (int i = 0; i < repeats; ++i) driver.event(gui::event::Key{gui::Key::Tab, gui::Key::Tab, true, true, mods});
    frame();
    driver.key(gui::Key::Tab, false, mods);
    frame();
  }
  // Turns the focused id back into a name by comparing it with the ids of the known names, so a
  // failed check prints a control's name. No focus gives "nothing", and an id outside the lists
  // gives "unknown".
  std::string focused() {
    const auto f = driver.ctx().focused_id();
    if (!f) return "nothing";
    for (const auto* list : {&body, &footer, &after}) {
      for (const Stop& s : *list) {
        if (id_of(s.name) == *f) return s.name;
      }
    }
    if (*f == id_of("top")) return "top";
    return "unknown";
  }
};

const Modifiers shift{.shift = true};

// OK drawn first at the right, then Apply, then Cancel on the left.
std::vector<Stop> right_to_left() { return {{"ok", 300}, {"apply", 200}, {"cancel", 100}}; }

// One step of a walk: put the focus on `from`, or clear it when there is none, press Tab with
// `mods`, and expect the focus on `to`.
struct Move {
  const char* name;
  std::optional<std::string> from;
  Modifiers mods;
  std::string to;
};

// Settles once, then sets the focus anew for each move. A move that goes wrong therefore does not
// shift the starting point of those after it.
void run_moves(Dialog& d, const std::vector<Move>& moves) {
  d.settle();
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    d.focus(m.from);
    d.frame();
    d.tab(m.mods);
    EXPECT_EQ(d.focused(), m.to);
  }
}

// With no other stops the order is a ring: cancel at 100, apply at 200, ok at 300, and back to
// cancel. That is the reverse of the drawn order, so a Tab from cancel to apply can't come from
// drawing order.
TEST(FooterTabs, AFooterAloneWrapsInReadingOrder) {
  for (const bool modal : {false, true}) {
    SCOPED_TRACE(modal ? "in a modal" : "on the background");
    Dialog d;
    d.in_modal = modal;
    d.footer = right_to_left();
    run_moves(d, {
                     {"Cancel to Apply", "cancel", {}, "apply"},
                     {"Apply to OK", "apply", {}, "ok"},
                     {"OK wraps to Cancel", "ok", {}, "cancel"},
                     {"back from OK", "ok", shift, "apply"},
                     {"back from Apply", "apply", shift, "cancel"},
                     {"back from Cancel wraps to OK", "cancel", shift, "ok"},
                     {"Tab from nothing: the leftmost", std::nullopt, {}, "cancel"},
                     {"Shift+Tab from nothing: the rightmost", std::nullopt, shift, "ok"},
                 });
  }
}

// With other stops on the layer, the footer must not wrap within itself but hand the focus over at
// its ends. Entry goes by position too: Tab from "width" lands on cancel although ok is drawn
// first, and Shift+Tab from "more" lands on ok although cancel is drawn last.
TEST(FooterTabs, UnderABodyTheFooterIsEnteredAndLeftAtItsEnds) {
  Dialog d;
  d.in_modal = true;
  d.body = {{"name", 0}, {"width", 100}};
  d.footer = right_to_left();
  run_moves(d, {
                   {"the body's last field enters at the leftmost", "width", {}, "cancel"},
                   {"inside the footer", "cancel", {}, "apply"},
                   {"OK leaves the footer and wraps to the body", "ok", {}, "name"},
                   {"Shift+Tab on Cancel goes back into the body", "cancel", shift, "width"},
                   {"Shift+Tab on the first field reaches the rightmost", "name", shift, "ok"},
                   {"Shift+Tab from nothing reaches the rightmost", std::nullopt, shift, "ok"},
                   {"Tab from nothing starts in the body", std::nullopt, {}, "name"},
               });
  Dialog below;
  below.in_modal = true;
  below.body = {{"name", 0}};
  below.footer = right_to_left();
  below.after = {{"more", 0}};
  run_moves(below, {
                       {"OK goes on to what follows the footer", "ok", {}, "more"},
                       {"back from what follows: the rightmost", "more", shift, "ok"},
                       {"Shift+Tab on Cancel goes back into the body", "cancel", shift, "name"},
                   });
}

TEST(FooterTabs, DisabledControlsAreNoStops) {
  Dialog d;
  d.footer = {{"ok", 300}, {"apply", 200, false}, {"cancel", 100}};
  run_moves(d, {{"over the disabled one", "cancel", {}, "ok"}, {"and back", "ok", shift, "cancel"}});

  // With ok disabled, cancel is both ends of the ring, so Tab wraps from it to itself.
  Dialog lone;
  lone.footer = {{"ok", 300, false}, {"cancel", 100}};
  run_moves(lone, {{"the only stop keeps the focus", "cancel", {}, "cancel"}});

  struct Case {
    const char* name;
    Modifiers mods;
    std::string from, disabled, to;
  };
  // The control that Tab would reach is disabled in the very frame of the key press, after the
  // order was recorded with it enabled. From cancel with apply gone, the focus goes on to ok. From
  // apply with ok gone nothing remains to the right, and the focus stays on apply instead of
  // wrapping to cancel.
  const std::vector<Case> cases = {
      {"the target goes off: the next one", {}, "cancel", "apply", "ok"},
      {"the target goes off backwards", shift, "ok", "apply", "cancel"},
      {"nothing left on the way: the rightmost left", {}, "apply", "ok", "apply"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog g;
    g.footer = {{"ok", 300}, {"apply", 200}, {"cancel", 100}};
    g.settle();
    g.focus(c.from);
    g.frame();
    // Changed after the frame that placed the focus and before the one that reads the Tab; any
    // earlier and the recorded order would already leave the control out.
    for (Stop& s : g.footer) s.enabled = s.name != c.disabled;
    g.tab(c.mods);
    EXPECT_EQ(g.focused(), c.to);
  }
}

TEST(FooterTabs, OtherChordsAndRepeatsAreTheToolkits) {
  // The toolkit's own order here is Apply, Cancel, OK: drawn order, the rightmost last.
  struct Case {
    const char* name;
    std::string from;
    Modifiers mods;
    int repeats;
    std::string to;
  };
  // Starting from apply tells the two orders apart: the reading order would give ok, the toolkit's
  // gives cancel. The repeat rows tell one step from several: two steps from cancel would end on
  // ok, and three steps back from ok would come round to ok again.
  const std::vector<Case> cases = {
      // Ctrl+Tab is no focus key in the toolkit either: it is left to the application.
      {"Ctrl+Tab leaves the focus as the toolkit does", "apply", {.ctrl = true, .command = true}, 0, "apply"},
      {"Alt+Tab moves as the toolkit does", "apply", {.alt = true}, 0, "cancel"},
      {"Ctrl+Shift+Tab leaves it too", "apply", {.ctrl = true, .shift = true, .command = true}, 0, "apply"},
      {"two Tabs in a frame move one step", "cancel", {}, 1, "apply"},
      {"three Shift+Tabs in a frame move one step", "ok", shift, 2, "apply"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog d;
    d.footer = right_to_left();
    d.settle();
    d.focus(c.from);
    d.frame();
    d.tab(c.mods, c.repeats);
    EXPECT_EQ(d.focused(), c.to);
  }
}

// Both directions arrive in a single frame. The outcome is neither direction alone, nor a return
// to the start: a lone Shift+Tab from apply would give cancel, and so would a lone Tab from ok.
TEST(FooterTabs, TabAndShiftTabInOneFrame) {
  const Modifiers none{};
  for (const auto& [from, to] : {std::pair{"apply", "ok"}, std::pair{"ok", "apply"}}) {
    SCOPED_TRACE(from);
    Dialog d;
    d.footer = right_to_left();
    d.settle();
    d.focus(from);
    d.frame();
    d.driver.key(gui::Key::Tab, true, none);
    d.driver.event(gui::event::Key{gui::Key::Tab, gui::Key::Tab, true, true, shift});
    d.frame();
    EXPECT_EQ(d.focused(), to);
  }
}

TEST(FooterTabs, AnInactiveFooterOnlyKeepsItsRecord) {
  for (const bool covered : {true, false}) {
    SCOPED_TRACE(covered ? "under another modal" : "in a disabled region");
    Dialog d;
    d.in_modal = true;
    d.covered = covered;
    d.footer_disabled = !covered;
    d.footer = right_to_left();
    // Gives the disabled-footer case a control outside the footer to hold the focus.
    d.body = {{"name", 0}};
    d.settle();
    const Dialog* self = &d;
    (void)self;
    if (covered) {
      d.focus("top");
      d.frame();
      d.tab();
      EXPECT_EQ(d.focused(), "top") << "Tab stays in the modal on top";
    } else {
      d.focus("name");
      d.frame();
      // Shift+Tab from the first field would reach ok if the footer were active, so staying on
      // "name" shows that its controls were passed over.
      d.tab(shift);
      EXPECT_EQ(d.focused(), "name") << "a disabled footer has no stops and takes no key";
    }
  }
  // The record is written either way.
  Dialog d;
  d.covered = true;
  d.footer = right_to_left();
  std::optional<FooterTabs> record;
  // The frame is written out by hand because the record has to be looked up inside it, under the
  // key of the same region that is passed to tabs_in_reading_order, and after that call has
  // returned. It is copied out, since the pointer belongs to the context's memory.
  d.driver.frame([&](Region& root) {
    auto band = root.child_at({{0, 100}, {400, 130}}, gui::Layout::down());
    const WidgetId key = footer_tabs_id(*band);
    tabs_in_reading_order(*band, [&](Region& f) {
      for (const Stop& s : d.footer) d.place(f, s, 105);
    });
    if (const FooterTabs* t = root.ctx().memory().find_temp<FooterTabs>(key)) record = *t;
    gui::modal(root.ctx(), WidgetId::named("over"), theme::Color{}, [&](Region& ui) { d.place(ui, {"top", 0}, 0); });
  });
  // An ASSERT, which ends the test on failure, because the next lines dereference the optional.
  ASSERT_TRUE(record);
  EXPECT_EQ(record->drawn_order, (std::vector{id_of("ok"), id_of("apply"), id_of("cancel")}));
  EXPECT_EQ(record->reading_order, (std::vector{id_of("cancel"), id_of("apply"), id_of("ok")}));
  // No body is drawn in this frame, so the footer's controls are the only ones on their layer.
  EXPECT_TRUE(record->whole_layer);
}

TEST(FooterTabs, TheFirstFrameLeavesTabToTheToolkit) {
  Dialog d;
  d.footer = right_to_left();
  // The footer's controls are drawn and settled without the ordering, so that no record exists
  // when the Tab arrives. The drawn order ok, apply, cancel then takes the focus from apply to
  // cancel. That frame leaves a record, and the second Tab from apply goes to ok.
  d.ordered = false;
  d.settle();
  d.focus("apply");
  d.frame();
  d.ordered = true;  // shown for the first time in the frame of the Tab
  d.tab();
  EXPECT_EQ(d.focused(), "cancel") << "the toolkit's drawn order";
  d.focus("apply");
  d.frame();
  d.tab();
  EXPECT_EQ(d.focused(), "ok") << "from then on the reading order";
}

// ---- the framework's own footers ----

// A modal dialog with the real footers: a confirmation (its third button on the left, OK
// and Cancel on the right), the Preferences window's footer (Restore on the left, Cancel,
// Apply and OK) or a sheet's, with text fields in the body above.
struct RealDialog {
  enum class Kind { Confirm, Preferences, Sheet };
  gui::FrameDriver driver;
  Kind kind = Kind::Confirm;
  // Must stay between 0 and 4, the number of strings in `texts`, which is indexed without a bounds
  // check.
  int fields = 0;
  bool ok_enabled = true;
  bool third_disabled = false;
  std::vector<std::string> texts = std::vector<std::string>(4, "text");
  std::map<std::string, WidgetId> ids;  // of the last frame, by name
  // What the footer returned in the latest frame. Each frame overwrites it, so a test has to read
  // it straight after the frame with the key press; a sheet's footer leaves it unchanged.
  Action action = Action::None;

  // The focusable widget of this frame on the rect published under `name`.
  void note_published(const char* key, std::string_view name) {
    std::optional<gui::Rect> rect;
    registry::visit_rects([&](std::string_view n, const gui::Rect& r) {
      if (n == name) rect = r;
    });
    if (!rect) return;
    for (const Response& r : driver.ctx().responses()) {
      if (r.rect == *rect && r.sense.focusable) ids[key] = r.id;
    }
  }
  void contents(Region& ui) {
    for (int i = 0; i < fields; ++i) {
      gui::TextEdit edit;
      // A fixed id made from the field's number, counted from 1, lets the tests focus the field by
      // name.
      edit.id = id_of("field " + std::to_string(i + 1));
      ids["field " + std::to_string(i + 1)] = *edit.id;
      (void)gui::text_edit(ui, texts[static_cast<std::size_t>(i)], edit);
    }
    // Starts at the cursor, so the footer comes below whatever fields were drawn before it.
    auto area = ui.child_at({ui.cursor(), {ui.cursor().x + 480, ui.cursor().y + 48}}, gui::Layout::down());
    switch (kind) {
      case Kind::Confirm: {
        FooterOptions options;
        options.third = "Don't save";
        options.third_on_left = true;
        action = footer_with_left(*area, "Save", "Cancel", ok_enabled, options, [](Region&) {});
        break;
      }
      case Kind::Preferences: {
        FooterOptions options;
        options.third = "Apply";
        options.third_disabled = third_disabled;
        // The Restore button is drawn by this callback, so its id can be taken from the response
        // directly.
        action = footer_with_left(*area, "OK", "Cancel", ok_enabled, options, [&](Region& left) {
          ids["restore"] = actions::button(left, "Restore page defaults", actions::ButtonKind::Secondary).id;
        });
        break;
      }
      case Kind::Sheet:
        // Drawn from the right edge inwards: Export at the right, Close on its left.
        sheet_footer_ui(*area, [&](Region& row) {
          ids["export"] = actions::button(row, "Export", actions::ButtonKind::Primary).id;
          ids["close"] = actions::button(row, "Close", actions::ButtonKind::Secondary).id;
        });
        break;
    }
  }
  void frame() {
    driver.frame([&](Region& root) {
      registry::clear_handles();
      (void)gui::modal(root.ctx(), WidgetId::named("dialog"), theme::Color{}, [&](Region& ui) {
        auto column = ui.child_at({ui.cursor(), {ui.cursor().x + 480, ui.cursor().y + 300}}, gui::Layout::down());
        contents(*column);
      });
      // These lookups come after the drawing and within the same frame, because they match the
      // rects and responses it produced. The third button is published as "dialog:apply" in both
      // kinds, and only the name used by the tests differs.
      note_published("ok", "dialog:ok");
      note_published("cancel", "dialog:cancel");
      note_published(kind == Kind::Confirm ? "don't save" : "apply", "dialog:apply");
    });
  }
  void settle() {
    frame();
    frame();
  }
  // Needs at least one earlier frame: ids is filled while drawing, and at() throws for a name it
  // doesn't hold. Unlike Dialog::focus, it runs the frame that follows the request itself.
  void focus(const std::optional<std::string>& name) {
    if (name) {
      driver.ctx().request_focus(ids.at(*name));
    } else {
      driver.ctx().clear_focus();
    }
    frame();
  }
  void tab(Modifiers mods = {}) {
    driver.key(gui::Key::Tab, true, mods);
    frame();
    driver.key(gui::Key::Tab, false, mods);
    frame();
  }
  std::string focused() {
    const auto f = driver.ctx().focused_id();
    if (!f) return "nothing";
    for (const auto& [name, id] : ids) {
      if (id == *f) return name;
    }
    return "unknown";
  }
};

// The counterpart of run_moves for the real footers, without a frame between focus and Tab because
// focus already runs one.
void walk(RealDialog& d, const std::vector<Move>& moves) {
  d.settle();
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    d.focus(m.from);
    d.tab(m.mods);
    EXPECT_EQ(d.focused(), m.to);
  }
}

// "ok" here is the button labelled Save. From left to right the stops are don't save, cancel, ok,
// and without fields above they form a ring.
TEST(RealFooterTabs, AConfirmationWrapsInReadingOrder) {
  RealDialog d;
  walk(d, {
              {"Don't save, at the left end, to Cancel", "don't save", {}, "cancel"},
              {"Cancel to Save", "cancel", {}, "ok"},
              {"Save wraps to Don't save", "ok", {}, "don't save"},
              {"back from Save", "ok", shift, "cancel"},
              {"back from Cancel", "cancel", shift, "don't save"},
              {"back from Don't save wraps to Save", "don't save", shift, "ok"},
              {"Tab from nothing: the leftmost", std::nullopt, {}, "don't save"},
              {"Shift+Tab from nothing: the rightmost", std::nullopt, shift, "ok"},
          });
}

// Leaves two stops, don't save and cancel. Tab from cancel finds nothing enabled to its right and
// wraps to the left end.
TEST(RealFooterTabs, AnUnarmedConfirmationsOkIsNoStop) {
  RealDialog d;
  d.ok_enabled = false;
  walk(d, {
              {"Cancel wraps past the disabled Save", "cancel", {}, "don't save"},
              {"and back", "don't save", shift, "cancel"},
          });
}

// Enter must trigger the focused button and not Save. The third button reports Action::Apply
// whatever its label says.
TEST(RealFooterTabs, EnterOnAFocusedFooterButtonIsThatButton) {
  RealDialog d;
  d.settle();
  for (const auto& [name, want] : {std::pair{"cancel", Action::Cancel}, std::pair{"don't save", Action::Apply}}) {
    SCOPED_TRACE(name);
    d.focus(name);
    d.driver.key(gui::Key::Enter, true);
    d.frame();
    EXPECT_EQ(d.action, want);
    // Released in a frame of its own, after the action was checked, so the next case begins with a
    // new press.
    d.driver.key(gui::Key::Enter, false);
    d.frame();
  }
}

// The stops run field 1, field 2, restore, cancel, apply, ok and back to field 1. Restore comes
// from the callback and the others from the footer itself, yet all four must form one sequence.
TEST(RealFooterTabs, ThePreferencesFooterUnderItsPage) {
  RealDialog d;
  d.kind = RealDialog::Kind::Preferences;
  d.fields = 2;
  walk(d, {
              {"the page's last field enters at Restore", "field 2", {}, "restore"},
              {"Restore to Cancel", "restore", {}, "cancel"},
              {"Cancel to Apply", "cancel", {}, "apply"},
              {"Apply to OK", "apply", {}, "ok"},
              {"OK leaves the footer for the page", "ok", {}, "field 1"},
              {"back from Restore into the page", "restore", shift, "field 2"},
              {"back from the page's first field: OK", "field 1", shift, "ok"},
          });
  RealDialog idle;
  idle.kind = RealDialog::Kind::Preferences;
  idle.fields = 1;
  idle.third_disabled = true;  // nothing to apply
  walk(idle, {
                 {"Cancel over the disabled Apply to OK", "cancel", {}, "ok"},
                 {"and back", "ok", shift, "cancel"},
             });
}

// Export is drawn first but stands at the right, so the focus enters at close, drawn second, and
// leaves from export.
TEST(RealFooterTabs, ASheetFooterHandsOverToItsBody) {
  RealDialog d;
  d.kind = RealDialog::Kind::Sheet;
  d.fields = 2;
  walk(d, {
              {"the last field enters at Close, on the left", "field 2", {}, "close"},
              {"Close to Export", "close", {}, "export"},
              {"Export leaves the footer", "export", {}, "field 1"},
              {"back from Close into the body", "close", shift, "field 2"},
              {"back from Export to Close", "export", shift, "close"},
              {"back from the first field: Export", "field 1", shift, "export"},
          });
}

// With no fields the two buttons form the whole ring, so each move here starts at one end and has
// to wrap to the other.
TEST(RealFooterTabs, ASheetFooterAloneWraps) {
  RealDialog d;
  d.kind = RealDialog::Kind::Sheet;
  walk(d, {
              {"Export wraps to Close", "export", {}, "close"},
              {"Close wraps back to Export", "close", shift, "export"},
          });
}

}  // namespace
}  // namespace zorl::ui::panel
