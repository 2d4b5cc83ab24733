/*
 * Checks the tree rows in two layers. Plain calls to drop_target, row_events, click_modifiers and
 * row_geometry pin down the rules with no window, and then whole frames run through a FrameDriver
 * to show that tree_row applies them to real pointer input. Input queued on the driver takes
 * effect in the next frame, so a gesture is stepped as move, frame, press, frame, release, frame,
 * and its events are read from the responses of the frame that reports them. Rects and counts come
 * back through the shared registry, which is cleared as a frame starts so that names from the
 * frame before cannot satisfy a check.
 */
#include "zorl/ui/tree.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/bevels.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/ui/registry.hpp"

// The cases name only the fields they change.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace zorl::ui::tree {
namespace {

using gui::Rect;
using gui::Vec2;
using test_support::published_rect;

// The target is the index the row has after the move, with its old place already closed up. The
// pointer's half picks a gap: `row` for the upper half, `row + 1` for the lower. A gap below the
// dragged row then counts one less.
TEST(TreeDrop, TargetFollowsThePointersHalfAndSkipsNoMoves) {
  struct Case {
    std::size_t from, row;
    bool lower;
    std::optional<Moved> want;
  };
  // From 2 onto the lower half of 5 is gap 6, less one for the row taken out, so 5; the upper half
  // is gap 5, so 4. Going up nothing shifts: from 5 onto the lower half of 2 is gap 3 and stays 3.
  // Gaps `from` and `from + 1` leave the order as it is and give no move.
  const Case cases[] = {
      {2, 5, true, Moved{2, 5}},  {2, 5, false, Moved{2, 4}}, {5, 2, false, Moved{5, 2}},
      {5, 2, true, Moved{5, 3}},  {2, 2, false, std::nullopt}, {2, 2, true, std::nullopt},
      {2, 1, true, std::nullopt},  // the lower half of the row just above
      {0, 0, true, std::nullopt},  {3, 0, false, Moved{3, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(drop_target(c.from, c.row, c.lower), c.want) << c.from << " " << c.row << c.lower;
}

TEST(TreeEvents, ComeInTheirFixedOrderAndADoubleClickHasNoClick) {
  // Visible and locked start opposite to their usual state, so the expected events show that a
  // toggle carries the state to change to, not the one the row has now.
  const TreeRow row{.expanded = true, .visible = false, .locked = true};
  RowInput all{.lock_clicked = true,
               .eye_clicked = true,
               .fold_clicked = true,
               .clicked = true,
               .double_clicked = true,
               .secondary_clicked = true,
               .context_at = {3, 4},
               .moved = Moved{1, 2}};
  // Both click flags are set, yet only DoubleClick appears; it takes the place Click would have,
  // between Fold and Context.
  const std::vector<TreeEvent> want{Locked{false}, Visible{true}, Fold{}, DoubleClick{}, Context{{3, 4}}, Moved{1, 2}};
  EXPECT_EQ(row_events(row, all), want);
  all.double_clicked = false;
  all.modifiers.shift = true;
  const auto events = row_events(row, all);
  // Still six events: with the double click gone, Click fills slot 3 and the others keep their
  // places.
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[3].index(), 0u);  // Click, tag 0
  EXPECT_TRUE(std::get<Click>(events[3]).modifiers.shift);
  EXPECT_EQ(events[5].index(), 6u);  // Moved, tag 6
  // A toggle the row does not have yields nothing.
  EXPECT_TRUE(row_events(TreeRow{}, RowInput{.lock_clicked = true, .eye_clicked = true, .fold_clicked = true}).empty());
}

#if !defined(__APPLE__)
// `command` is derived from Ctrl here, not passed through: Ctrl sets it, a `command` that arrives
// without Ctrl is cleared, and `mac_cmd` is dropped.
TEST(TreeEvents, OnLinuxTheCommandKeyIsCtrl) {
  const gui::Modifiers ctrl = click_modifiers({.ctrl = true, .mac_cmd = true});
  EXPECT_TRUE(ctrl.ctrl);
  EXPECT_TRUE(ctrl.command);
  EXPECT_FALSE(ctrl.mac_cmd);
  EXPECT_FALSE(click_modifiers({.shift = true, .command = true}).command);
}
#endif

TEST(TreeGeometry, ToggleSlotsSummaryAndIndent) {
  const Rect r{{0, 0}, {300, 26}};
  struct Case {
    const char* what;
    TreeRow row;
    bool revealed;
    bool eye, lock, summary;
  };
  // With tools on hover, a resting row still shows the toggles that tell of an unusual state,
  // hidden or locked. The summary gives way only when such a row is hovered; a row whose tools are
  // permanent keeps it.
  const Case cases[] = {
      {"tools on hover, at rest", {.tools_on_hover = true, .visible = true, .locked = false}, false, false, false, true},
      {"tools on hover, hovered", {.tools_on_hover = true, .visible = true, .locked = false}, true, true, true, false},
      {"hidden and locked at rest", {.tools_on_hover = true, .visible = false, .locked = true}, false, true, true, true},
      {"no tools on hover", {.visible = true, .locked = false}, true, true, true, true},
      {"no toggles", {}, true, false, false, true},
  };
  for (const Case& c : cases) {
    const RowGeometry g = row_geometry(c.row, r, c.revealed);
    EXPECT_EQ(g.eye.has_value(), c.eye) << c.what;
    EXPECT_EQ(g.lock.has_value(), c.lock) << c.what;
    EXPECT_EQ(g.summary_shown, c.summary) << c.what;
    if (c.eye) {
      // A toggle slot is 19 points wide and as high as the row, filled from the right edge: 300 -
      // 19 = 281.
      EXPECT_EQ(*g.eye, (Rect{{281, 0}, {300, 26}})) << c.what;
    }
    if (c.lock) {
      // The lock sits directly left of the eye and moves to the edge when there is no eye.
      EXPECT_FLOAT_EQ(g.lock->max.x, c.eye ? 281 : 300) << c.what;
    }
    // The main part ends where the leftmost slot begins, so it does not overlap the toggles.
    EXPECT_FLOAT_EQ(g.main.max.x, g.slots_left) << c.what;
  }
  // The lock alone takes 281 to 300, the badge slot the 19 points before it. The badge's centre is
  // therefore 281 - 9.5 = 271.5, and the slots end at 262. Badge 0 still takes its slot.
  const RowGeometry badge = row_geometry({.locked = true, .badge = 0}, r, true);
  EXPECT_EQ(*badge.badge, (Vec2{300 - 19 - 9.5f, 13}));
  EXPECT_FLOAT_EQ(badge.slots_left, 300 - 38);
  // Indent is 14 points a level and stops growing at 32 levels, so depth 40 gives 448 and not 560.
  // The disclosure slot starts there, and the main part follows it at 467, even though the row is
  // only 300 wide.
  const RowGeometry deep = row_geometry({.depth = 40, .expanded = false}, r, true);
  EXPECT_FLOAT_EQ(deep.indent, 14 * 32);
  EXPECT_EQ(*deep.disclosure, (Rect{{448, 0}, {448 + 4 + 15, 26}}));
  EXPECT_FLOAT_EQ(deep.main.min.x, 448 + 4 + 15);
}

// A list of eight draggable rows at the top left, 300 wide, row i at y = 26 i.
struct TreeList {
  gui::FrameDriver driver;
  std::vector<std::string> names{"a", "b", "c", "d", "e", "f", "g", "h"};
  // One response for each row of the latest frame, in row order, so an index here is a row index.
  std::vector<TreeResponse> responses;
  bool popup_over = false;
  // The target that the latest frame published as "tree:drop"; -1 when it published none. Reset
  // before every frame, so an old target cannot linger.
  double drop_count = -1;
  float gap = 0;  // between the rows
  gui::FrameResult last;

  float pitch() const { return 26 + gap; }
  void frame() {
    responses.clear();
    drop_count = -1;
    last = driver.frame([&](gui::Region& root) {
      registry::clear_handles();
      auto column = root.child_at({{0, 0}, {300, 600}}, gui::Layout::down());
      column->style_mut().spacing.item_spacing = {0, gap};
      for (std::size_t i = 0; i < names.size(); ++i) {
        responses.push_back(tree_row(*column, {.drag = i, .name = names[i], .number = std::to_string(i + 1)}));
      }
      // The cover spans y 100 to 200 in a higher layer, hiding the rows there from the pointer
      // while those above 100 stay reachable.
      if (popup_over) {
        gui::Area a{.id = gui::WidgetId::named("cover"), .position = {0, 100}, .order = gui::Order::Foreground,
                    .size = Vec2{300, 100}};
        gui::show_area(root.ctx(), a, [](gui::Region& ui) { (void)ui.allocate({300, 100}, gui::Sense::hover()); });
      }
    });
    registry::visit_counts([&](std::string_view n, double v) {
      if (n == "tree:drop") drop_count = v;
    });
  }
  // Pairs an event with the row that reported it, which for a drop is the row under the pointer
  // and not the one dragged.
  std::vector<std::pair<std::size_t, TreeEvent>> all_events() const {
    std::vector<std::pair<std::size_t, TreeEvent>> out;
    for (std::size_t i = 0; i < responses.size(); ++i) {
      for (const TreeEvent& e : responses[i].events) out.emplace_back(i, e);
    }
    return out;
  }
  // Presses on row `from`, drags to `to_y` in steps and stops before releasing.
  void drag(std::size_t from, float to_y) {
    // The middle of the row at rest; pitch() includes the gap, so this also holds for spaced
    // lists.
    const float y0 = pitch() * static_cast<float>(from) + 13;
    driver.move_to({150, y0});
    frame();
    driver.press();
    frame();
    // Four moves with a frame after each, so the row sees the pointer travel with the button down.
    // The last lands exactly on `to_y`; from row 2 to 150 they are 86.25, 107.5, 128.75 and 150.
    for (int s = 1; s <= 4; ++s) {
      driver.move_to({150, y0 + (to_y - y0) * static_cast<float>(s) / 4});
      frame();
    }
  }
};

TEST(TreeRows, DraggingReordersOnRelease) {
  struct Case {
    std::size_t from;
    float to_y;
    std::optional<Moved> want;
  };
  // With rows 26 high, 150 is the lower half of row 5 and 135 its upper half. The last case ends
  // at 46, the lower half of row 1, which is already row 2's own place.
  const Case cases[] = {
      {2, 26 * 5 + 20, Moved{2, 5}},
      {2, 26 * 5 + 5, Moved{2, 4}},
      {5, 26 * 2 + 5, Moved{5, 2}},
      {2, 26 * 1 + 20, std::nullopt},
  };
  for (const Case& c : cases) {
    TreeList list;
    list.drag(c.from, c.to_y);
    EXPECT_EQ(list.drop_count, c.want ? static_cast<double>(c.want->to) : -1.0) << c.from << " " << c.to_y;
    // The drag itself is under way even where the drop would change nothing, so a missing target
    // does not mean a missing drag.
    EXPECT_TRUE(list.driver.ctx().has_drag_payload());
    list.driver.release();
    list.frame();
    std::vector<std::pair<std::size_t, TreeEvent>> want;
    // The row under the pointer reports the move: 150 / 26 cut to a whole number is row 5.
    if (c.want) want.emplace_back(static_cast<std::size_t>(c.to_y / 26), *c.want);
    EXPECT_EQ(list.all_events(), want) << c.from << " " << c.to_y;
    // The payload is looked at one frame after the release frame, in which the target row still
    // needs it.
    list.frame();
    EXPECT_FALSE(list.driver.ctx().has_drag_payload()) << c.from << " " << c.to_y;
  }
}

// Between rows 6 points apart a release in the gap still lands, and the drop line stands
// whole in that gap, where the row will go.
TEST(TreeRows, AReleaseInTheGapBetweenRowsLandsWhereTheLineShows) {
  struct Case {
    const char* what;
    std::size_t from;
    float to_y;
    Moved want;
    float line_y;
  };
  // Row i spans 32 i to 32 i + 26; the gap below it runs to 32 (i + 1).
  const Case cases[] = {
      {"the gap below row 5", 2, 32 * 5 + 28, Moved{2, 5}, 32 * 5 + 29},
      {"the gap above row 2", 5, 32 * 2 - 2, Moved{5, 2}, 32 * 2 - 3},
  };
  // Both rows beside a gap agree on the target: below row 5 is gap 6 whichever of them is asked,
  // and from row 2 that becomes 5. The line is drawn at the gap's middle, 186 + 3 = 189, not at
  // the pointer's 188.
  for (const Case& c : cases) {
    TreeList list;
    list.gap = 6;
    list.drag(c.from, c.to_y);
    EXPECT_EQ(list.drop_count, static_cast<double>(c.want.to)) << c.what;
    bool line = false;
    for (const gui::ClippedShape& shape : list.last.shapes) {
      const auto* seg = std::get_if<gui::shape::Segment>(&shape.shape);
      // Width 2 and the exact height pick out the drop line; the stroke reaches 1 point above and
      // below `line_y`, which is why the clip check uses that margin.
      if (seg == nullptr || seg->stroke.width != 2 || seg->a.y != c.line_y) continue;
      // Not cut by a row's clip: the whole stroke's height is inside the clip.
      line = shape.clip.min.y <= c.line_y - 1 && shape.clip.max.y >= c.line_y + 1;
    }
    EXPECT_TRUE(line) << c.what;
    list.driver.release();
    list.frame();
    bool moved = false;
    for (const auto& [row, event] : list.all_events()) {
      if (const auto* m = std::get_if<Moved>(&event)) moved = *m == c.want;
    }
    EXPECT_TRUE(moved) << c.what;
  }
}

TEST(TreeRows, ARowUnderAPopupTakesNoDrop) {
  TreeList list;
  list.popup_over = true;
  // The press at y 39 is clear of the cover, so the drag starts normally; it ends at 150, over row
  // 5 but beneath the cover.
  list.drag(1, 26 * 5 + 20);
  EXPECT_EQ(list.drop_count, -1);
  list.driver.release();
  list.frame();
  EXPECT_TRUE(list.all_events().empty());
}

TEST(TreeRows, ClickCarriesModifiersAndADoubleClickFrameHasNoClick) {
  TreeList list;
  list.driver.move_to({150, 26 * 3 + 13});
  list.frame();
  list.driver.key(gui::Key::Z, false, {.shift = true});  // holds Shift for the presses after it
  list.driver.press();
  list.frame();
  list.driver.release();
  list.frame();
  auto events = list.all_events();
  // The press frame gives no Click; the release frame gives exactly one.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, 3u);
  EXPECT_TRUE(std::get<Click>(events[0].second).modifiers.shift);
  // The second press is the double click; its release is no further Click.
  list.driver.press();
  list.frame();
  events = list.all_events();
  ASSERT_EQ(events.size(), 1u);
  const TreeEvent twice = DoubleClick{};
  EXPECT_EQ(events[0].second, twice);
  list.driver.release();
  list.frame();
  EXPECT_TRUE(list.all_events().empty());
  // A later single click is a Click again.
  list.driver.wait(1.0);
  // A frame after the second has passed with the button up, so the next press begins a new click
  // and does not continue the double click.
  list.frame();
  list.driver.press();
  list.frame();
  list.driver.release();
  list.frame();
  events = list.all_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].second.index(), 0u);
}

TEST(TreeRows, SecondaryClickGivesContextAtThePointer) {
  TreeList list;
  list.driver.move_to({40, 26 * 2 + 10});
  list.frame();
  list.driver.press(gui::PointerButton::Secondary);
  list.frame();
  list.driver.release(gui::PointerButton::Secondary);
  list.frame();
  const auto events = list.all_events();
  ASSERT_EQ(events.size(), 1u);
  // The position is the pointer's on the screen; measured from row 2's top, y would be 10 and not
  // 62.
  const TreeEvent want = Context{{40, 26 * 2 + 10}};
  EXPECT_EQ(events[0].second, want);
}

// A single row in the shared test column. `response` is overwritten by each frame, so after a
// click it holds what the release frame reported.
struct OneRow {
  gui::FrameDriver driver;
  TreeResponse response;
  gui::FrameResult result;
  void frame(const TreeRow& row) {
    result = test_support::in_frame(driver, [&](gui::Region& ui) { response = tree_row(ui, row); });
  }
};

TEST(TreeRows, TogglesPublishLabelsAndReportTheNewState) {
  OneRow one;
  // The row is constant and the test never applies an event to it, so each click below is judged
  // against visible and unlocked. Names are published under the key, not the shown name.
  const TreeRow row{.name = "Leaf", .key = std::string_view("object 12"), .expanded = true, .visible = true,
                    .locked = false};
  one.frame(row);
  const auto eye = published_rect("tree:object 12:eye");
  const auto lock = published_rect("tree:object 12:lock");
  const auto fold = published_rect("tree:object 12:fold");
  ASSERT_TRUE(eye && lock && fold && published_rect("tree:object 12"));
  EXPECT_EQ(one.response.eye, eye);
  test_support::click_at(one.driver, gui::centre_of(*lock), [&](gui::Region& ui) { one.response = tree_row(ui, row); });
  // The list holds just the toggle's event: a click on a toggle is not also a Click on the row.
  EXPECT_EQ(one.response.events, std::vector<TreeEvent>{Locked{true}});
  test_support::click_at(one.driver, gui::centre_of(*eye), [&](gui::Region& ui) { one.response = tree_row(ui, row); });
  EXPECT_EQ(one.response.events, std::vector<TreeEvent>{Visible{false}});
  test_support::click_at(one.driver, gui::centre_of(*fold), [&](gui::Region& ui) { one.response = tree_row(ui, row); });
  EXPECT_EQ(one.response.events, std::vector<TreeEvent>{Fold{}});

  // The tree of the last frame drawn. The buttons' labels stay "Lock" and "Show" with the row's
  // name, and `selected` carries the current state.
  const gui::AccessTree& tree = one.driver.ctx().last_access_tree();
  int found = 0;
  for (const gui::AccessNode& n : tree.nodes) {
    if (n.role == gui::Role::TreeItem && n.label == "Leaf") {
      EXPECT_EQ(n.expanded, true);
      EXPECT_EQ(n.selected, false);
      ++found;
    }
    if (n.role == gui::Role::Button && n.label == "Lock Leaf") {
      EXPECT_EQ(n.selected, false);
      ++found;
    }
    if (n.role == gui::Role::Button && n.label == "Show Leaf") {
      EXPECT_EQ(n.selected, true);
      ++found;
    }
    if (n.role == gui::Role::DisclosureTriangle && n.label == "Collapse") ++found;
  }
  // One each of the row, lock, eye and fold nodes; a duplicate would fail this as surely as a
  // missing one.
  EXPECT_EQ(found, 4);
}

TEST(TreeRows, BadgesDrawTheirColours) {
  const theme::Tokens t = theme::Tokens::get();
  struct Case {
    std::uint8_t badge;
    std::optional<gui::Color> dot;
  };
  // 77 has no colour of its own and falls back to the accent; 255 means no badge.
  const Case cases[] = {{2, t.accent}, {3, t.form_success}, {77, t.accent}, {255, std::nullopt}};
  for (const Case& c : cases) {
    OneRow one;
    one.frame({.name = "Row", .badge = c.badge});
    std::optional<gui::Color> seen;
    for (const auto& circle : test_support::all_of<gui::shape::Circle>(one.result)) {
      // Radius 3 identifies the badge's dot among the circles drawn.
      if (circle.radius == 3) seen = circle.fill;
    }
    EXPECT_EQ(seen, c.dot) << static_cast<int>(c.badge);
  }
}

TEST(TreeRows, NameFontInkAndCuts) {
  const theme::Tokens t = theme::Tokens::get();
  struct Case {
    const char* what;
    TreeRow row;
    std::string family;
    bool dim_ink;
    bool elided;
  };
  const std::string long_name(120, 'w');
  const Case cases[] = {
      {"plain", {.name = "Leaf"}, "", false, false},
      {"dimmed", {.name = "Leaf", .dimmed = true}, "", true, false},
      {"selected and dimmed", {.name = "Leaf", .selected = true, .dimmed = true}, "ui-semibold", false, false},
      {"too long", {.name = long_name, .summary = "1 204"}, "", false, true},
  };
  for (const Case& c : cases) {
    gui::FrameDriver driver;
    std::optional<gui::Color> accent_ink;
    // The accent belongs to the context, so it is read inside the frame that draws the row.
    const auto f = test_support::in_frame(driver, [&](gui::Region& ui) {
      accent_ink = gui::tab_accent_current(ui.ctx()).ink;
      (void)tree_row(ui, c.row);
    });
    bool found = false;
    for (const auto& text : test_support::all_of<gui::shape::Text>(f)) {
      // The name is recognised by its font size, which leaves out the summary's text; `found`
      // makes sure that the filter matched something.
      if (text.galley->font.size != t.size_07) continue;
      found = true;
      EXPECT_EQ(text.galley->font.family, c.family) << c.what;
      // Selection wins over dimming: a row that is both uses the accent ink.
      const gui::Color want = c.row.selected ? *accent_ink : c.dim_ink ? t.text_dim : t.text;
      EXPECT_EQ(text.color, want) << c.what;
      EXPECT_EQ(text.galley->elided, c.elided) << c.what;
      EXPECT_LE(text.galley->size().x, 300) << c.what;
    }
    EXPECT_TRUE(found) << c.what;
  }
}

TEST(TreeRows, ThumbSlotIsClampedAndReturned) {
  struct Case {
    float asked, side;
  };
  // The side is held between 0 and the row height of 26. A negative request still returns a slot,
  // with no width.
  for (const Case c : {Case{20, 20}, Case{40, 26}, Case{-3, 0}}) {
    OneRow one;
    one.frame({.thumb = c.asked, .name = "T"});
    ASSERT_TRUE(one.response.thumb);
    EXPECT_FLOAT_EQ(one.response.thumb->width(), c.side);
    EXPECT_EQ(published_rect("tree:T:thumb"), one.response.thumb);
  }
}

TEST(TreeRows, ScrollBarRoomNeverGoesBelowZero) {
  gui::FrameDriver driver;
  // Starting at -1 makes both checks fail if the frame's body never runs.
  float wide = -1, narrow = -1;
  test_support::in_frame(driver, [&](gui::Region& ui) {
    const gui::ScrollStyle& s = ui.style().spacing.scroll;
    const float bar = s.bar_width + s.bar_inner_margin + s.bar_outer_margin;
    wide = keep_clear_of_the_scroll_bar(ui)->max_rect().width() - (300 - bar);
    // Half as wide as the bar's room, so a plain subtraction would give a negative width; the
    // result must stop at 0.
    auto thin = ui.child_at({{0, 0}, {bar / 2, 100}}, gui::Layout::down());
    narrow = keep_clear_of_the_scroll_bar(*thin)->max_rect().width();
  });
  EXPECT_FLOAT_EQ(wide, 0);
  EXPECT_FLOAT_EQ(narrow, 0);
}

}  // namespace
}  // namespace zorl::ui::tree
