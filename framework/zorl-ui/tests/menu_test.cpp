#include "zorl/ui/menu.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zorl::ui::menu {
namespace {

using theme::Tokens;

const Tokens tokens = Tokens::light();
const Rect screen{{0, 0}, {800, 600}};

Item off_row(std::string id) {
  Item item = Item::action(id, id, "");
  item.enabled = false;
  return item;
}

// 0 new, 1 separator, 2 recent ▸ (a, b disabled, c), 3 heading, 4 quit, 5 disabled.
std::vector<Item> sample_items() {
  return {Item::action("new", "New", ""),
          Item::sep(),
          Item::submenu("recent", "Recent", "", {Item::action("a", "A", ""), off_row("b"), Item::action("c", "C", "")}),
          Item::heading("More"),
          Item::action("quit", "Quit", ""),
          off_row("off")};
}

// A chain `depth` submenus deep, each level holding one submenu row at index 0.
Item chain(std::size_t depth) {
  Item leaf = Item::action("leaf", "Leaf", "");
  for (std::size_t i = 0; i < depth; ++i) leaf = Item::submenu("sub" + std::to_string(i), "Sub", "", {leaf});
  return leaf;
}

TEST(MenuLevels, PathIsFollowedWhileItNamesAnEnabledSubmenu) {
  const std::vector<Item> items = sample_items();
  struct Case {
    const char* name;
    std::vector<std::size_t> path;
    std::size_t levels;
  };
  const std::vector<Case> cases = {
      {"root only", {}, 1},      {"into recent", {2}, 2},      {"plain row stops", {0}, 1},
      {"separator stops", {1}, 1}, {"past the end", {9}, 1},    {"extra entries", {2, 0, 1}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(levels(items, c.path).size(), c.levels);
  }
  // A disabled submenu row (every child disabled) is not followed.
  const std::vector<Item> dead = {Item::submenu("s", "S", "", {off_row("x")})};
  EXPECT_EQ(levels(dead, std::vector<std::size_t>{0}).size(), 1u);
  // Never more than sixteen entries are followed, however deep the Items go.
  const std::vector<Item> deep = {chain(20)};
  EXPECT_EQ(levels(deep, std::vector<std::size_t>(20, 0)).size(), max_path + 1);
}

TEST(MenuNavigate, KeysMoveOverChoosableRowsAndWrap) {
  // Rows 1 and 3 are choosable.
  const bool rows[] = {false, true, false, true, false};
  struct Case {
    const char* name;
    std::optional<std::size_t> from;
    Keys keys;
    std::optional<std::size_t> to;
    bool activated;
  };
  const std::vector<Case> cases = {
      {"down from none", std::nullopt, {.down = true}, 1, false},
      {"up from none", std::nullopt, {.up = true}, 3, false},
      {"down", 1, {.down = true}, 3, false},
      {"down wraps", 3, {.down = true}, 1, false},
      {"up wraps", 1, {.up = true}, 3, false},
      {"from an inert row", 2, {.down = true}, 1, false},
      {"past the end", 9, {.up = true}, 3, false},
      {"down beats up", 1, {.up = true, .down = true}, 3, false},
      {"home", 3, {.home = true}, 1, false},
      {"end", 1, {.end = true}, 3, false},
      {"home beats end and down", 3, {.down = true, .home = true, .end = true}, 1, false},
      {"enter", 3, {.enter = true}, 3, true},
      {"enter on an inert row", 2, {.enter = true}, 2, false},
      {"enter with none", std::nullopt, {.enter = true}, std::nullopt, false},
      {"down then enter", 1, {.down = true, .enter = true}, 3, true},
      {"nothing", 3, {}, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<std::size_t> current = c.from;
    EXPECT_EQ(navigate_rows(rows, current, c.keys), c.activated);
    EXPECT_EQ(current, c.to);
  }
  std::optional<std::size_t> none;
  EXPECT_FALSE(navigate_rows(std::span<const bool>{}, none, {.down = true, .home = true}));
  EXPECT_EQ(none, std::nullopt);
}

TEST(MenuLevelSize, WidthHeightAndTheirBounds) {
  const auto width_of = [](float label) { return [label](const Item&) { return label; }; };
  const auto no_key = [](const Item&) { return 0.0f; };
  const std::vector<Item> none;
  EXPECT_EQ(content_width(none, tokens, width_of(0), no_key), 190.0f);
  EXPECT_EQ(level_size(content_width(none, tokens, width_of(0), no_key), none, tokens, screen), (Vec2{204, 14}));

  const std::vector<Item> one = {Item::action("a", "A", "")};
  // 400 + 2 + 28 + 24 needed, wider than any level may be.
  EXPECT_EQ(content_width(one, tokens, width_of(400), no_key), 454.0f);
  EXPECT_EQ(level_size(454, one, tokens, screen).x, 375.0f);
  // A narrow screen: its width less the frame.
  EXPECT_EQ(level_size(190, one, tokens, Rect{{0, 0}, {150, 600}}).x, 136.0f);
  EXPECT_EQ(level_size(190, one, tokens, Rect{{0, 0}, {10, 600}}).x, 1.0f);
  // A submenu row reserves its chevron; a key adds its width; NaN is ignored.
  const std::vector<Item> sub = {Item::submenu("s", "S", "", {Item::action("x", "X", "")})};
  EXPECT_EQ(content_width(sub, tokens, width_of(150), [](const Item&) { return 10.0f; }), 150 + 10 + 54 + 16.0f);
  EXPECT_EQ(content_width(one, tokens, width_of(NAN), no_key), 190.0f);
  // Separators aren't measured.
  const std::vector<Item> sep = {Item::sep()};
  EXPECT_EQ(content_width(sep, tokens, width_of(900), no_key), 190.0f);

  // Heights: 14 of frame, 11 a separator, 24 a heading, 30 each other row.
  const std::vector<Item> mix = {Item::sep(), Item::heading("H"), Item::note("n"), Item::action("a", "A", "")};
  EXPECT_EQ(level_size(190, mix, tokens, screen).y, 14 + 11 + 24 + 30 + 30.0f);

  // A theme's primary border sets the stroke.
  Tokens bordered = tokens;
  bordered.borders.primary = theme::BorderLine{2, theme::from_rgb(0x101010)};
  EXPECT_EQ(LevelMetrics::of(bordered).stroke, 2.0f);
  EXPECT_EQ(level_size(190, none, bordered, screen), (Vec2{206, 16}));
  Tokens fractional = tokens;
  fractional.space_04 = 6.9f;
  EXPECT_EQ(LevelMetrics::of(fractional).margin, 6.0f);
}

TEST(MenuRows, TheHotRule) {
  struct Case {
    const char* name;
    bool enabled;
    bool pointer;
    HotInput in;
    bool hot;
  };
  const std::vector<Case> cases = {
      {"under the pointer", true, true, {}, true},
      {"not under it", true, false, {}, false},
      {"open submenu row", true, false, {.open_row = 0}, true},
      {"disabled never", false, true, {.open_row = 0}, false},
      {"region disabled", true, true, {.ui_enabled = false}, false},
      {"keyboard ignores the pointer", true, true, {.keyboard = true, .deepest = true}, false},
      {"keyboard highlight", true, false, {.highlighted = 0, .keyboard = true, .deepest = true}, true},
      {"keyboard highlight on a shallower level", true, false, {.highlighted = 0, .keyboard = true}, false},
      {"keyboard open row", true, false, {.open_row = 0, .keyboard = true}, true},
      {"pointer mode ignores the highlight", true, false, {.highlighted = 0, .deepest = true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(row_hot(0, c.enabled, c.pointer, c.in), c.hot);
  }
}

TEST(MenuPlacement, RootBelowAButtonAndAtAPoint) {
  struct Case {
    const char* name;
    MenuAnchor anchor;
    Vec2 size;
    Vec2 at;
  };
  const std::vector<Case> cases = {
      {"below", Below{{{100, 20}, {160, 40}}}, {200, 100}, {100, 44}},
      {"above when it doesn't fit below", Below{{{100, 540}, {160, 560}}}, {200, 100}, {100, 436}},
      {"below and clamped when neither fits", Below{{{100, 60}, {160, 80}}}, {200, 560}, {100, 40}},
      {"moved left at the right edge", Below{{{700, 20}, {760, 40}}}, {200, 100}, {600, 44}},
      {"left wins on a narrow screen", Below{{{700, 20}, {760, 40}}}, {900, 100}, {0, 44}},
      {"at the point", At{{300, 200}}, {200, 100}, {300, 200}},
      {"flipped at the right and bottom", At{{700, 550}}, {200, 100}, {500, 450}},
      {"neither side fits", At{{100, 100}}, {850, 650}, {0, 0}},
      {"pinned to the right", At{{150, 100}}, {700, 100}, {100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(place_root(c.anchor, c.size, screen, tokens), c.at);
  }
}

TEST(MenuPlacement, DeeperLevelsCascadeRightThenLeft) {
  const LevelMetrics lm{1, 6};  // g = 9
  const Rect row{{100, 50}, {300, 80}};
  EXPECT_EQ(place_deeper(row, {200, 100}, screen, false, lm), (Placed{{309, 43}, false}));
  // No room on the right: to the left, and deeper levels stay there while they fit.
  const Rect far{{500, 50}, {700, 80}};
  EXPECT_EQ(place_deeper(far, {200, 100}, screen, false, lm), (Placed{{291, 43}, true}));
  EXPECT_EQ(place_deeper(row, {50, 100}, screen, true, lm), (Placed{{41, 43}, true}));
  // Once it doesn't fit on the left either it goes right again.
  EXPECT_EQ(place_deeper(row, {200, 100}, screen, true, lm), (Placed{{309, 43}, false}));
  // Near the bottom it is lifted; without a parent row the screen's centre stands in.
  EXPECT_EQ(place_deeper(Rect{{100, 560}, {300, 590}}, {200, 100}, screen, false, lm).position, (Vec2{309, 500}));
  EXPECT_EQ(place_deeper(std::nullopt, {200, 100}, screen, false, lm), (Placed{{409, 293}, false}));
}

// ---- one frame after another, with levels drawn by a stand-in ----

// Draws each level as a column at its position, rows stacked inside the frame, and
// reports what a pointer at `pointer` does, like the real level.
class FakeLevels : public LevelHost {
 public:
  std::optional<Vec2> pointer;
  bool moved = false;
  bool clicked = false;
  Keys taken;
  std::vector<LevelCall> calls;

  void take_keys(const Keys& keys) override { taken = keys; }
  Vec2 level_size(std::size_t, std::span<const Item> items) override {
    return menu::level_size(190, items, tokens, screen_now);
  }
  DrawnLevel draw(const LevelCall& call) override {
    calls.push_back(call);
    DrawnLevel out;
    out.rect = gui::rect_from_size(call.position, call.size);
    float y = call.position.y + 7;
    for (std::size_t i = 0; i < call.items.size(); ++i) {
      const Item& item = call.items[i];
      const float h = row_height(item, tokens);
      const Rect r{{call.position.x + 7, y}, {call.position.x + call.size.x - 7, y + h}};
      y += h;
      if (item.kind() != ItemKind::Row) {
        out.seen.rows.push_back(gui::nothing_rect());
        continue;
      }
      out.seen.rows.push_back(r);
      const bool over = pointer && gui::contains(r, *pointer);
      if (!over) continue;
      out.seen.hovered = item;
      if (item.enabled) out.seen.hovered_row = i;
      if (item.enabled && item.has_children() && (clicked || moved)) out.seen.open = std::pair(i, r);
      if (item.enabled && !item.has_children() && clicked) out.seen.chosen = item;
      if (call.open_row && *call.open_row != i) out.seen.left_parent = true;
    }
    return out;
  }
  Rect screen_now = screen;
};

struct Sim {
  std::vector<Item> items = sample_items();
  std::optional<MenuState> state = MenuState{.anchor = At{{100, 100}}};
  FakeLevels host;
  double now = 0;
  std::uint64_t frame = 1;
  StepResult last;

  // One frame; answers its output.
  MenuOutput run(Keys keys = {}, bool just_opened = false, std::optional<Vec2> press = std::nullopt) {
    FrameInput in;
    in.keys = keys;
    in.just_opened = just_opened;
    in.pointer_moved = host.moved;
    in.press = press;
    in.now = now;
    in.frame = frame++;
    in.screen = host.screen_now;
    in.tokens = tokens;
    host.calls.clear();
    last = step(*state, items, in, host);
    state = last.state;
    host.moved = false;
    host.clicked = false;
    now += 1.0 / 60;
    return last.output;
  }
  // The centre of row `row` of level `level` as drawn in the last frame.
  Vec2 row_centre(std::size_t level, std::size_t row) const {
    FakeLevels copy = host;
    const LevelCall& call = host.calls.at(level);
    const DrawnLevel drawn = copy.draw(call);
    return gui::centre_of(drawn.seen.rows.at(row));
  }
  void point_at(Vec2 p) {
    host.pointer = p;
    host.moved = true;
  }
};

TEST(MenuSequence, KeyboardWalksWrapsOpensAndChooses) {
  Sim sim;
  // Just opened: Enter and Space are swallowed, nothing is chosen, Down isn't read yet.
  MenuOutput out = sim.run({.down = true, .enter = true, .space = true}, true);
  EXPECT_TRUE(out.open);
  EXPECT_FALSE(out.chosen);
  EXPECT_TRUE(sim.host.taken.enter && sim.host.taken.space);
  EXPECT_FALSE(sim.host.taken.down);
  EXPECT_EQ(sim.state->current.at(0), std::nullopt);

  // Down highlights New, skips the separator to Recent, skips the heading to Quit, then
  // wraps past the disabled row back to New; Up wraps to Quit.
  const std::vector<std::optional<std::size_t>> downs = {0, 2, 4, 0};
  for (const auto& want : downs) {
    sim.run({.down = true});
    EXPECT_TRUE(sim.host.taken.down);
    EXPECT_EQ(sim.state->current.at(0), want);
    EXPECT_TRUE(sim.state->keyboard);
  }
  sim.run({.up = true});
  EXPECT_EQ(sim.state->current.at(0), 4u);
  sim.run({.up = true});
  EXPECT_EQ(sim.state->current.at(0), 2u);
  // The keyboard highlight is what the level is told to draw.
  EXPECT_EQ(sim.host.calls.at(0).highlighted, 2u);
  EXPECT_TRUE(sim.host.calls.at(0).keyboard);

  // Right opens Recent with its first choosable child highlighted.
  sim.run({.right = true});
  ASSERT_EQ(sim.state->path, (std::vector<std::size_t>{2}));
  EXPECT_EQ(sim.state->current.at(1), 0u);
  ASSERT_EQ(sim.host.calls.size(), 2u);
  EXPECT_EQ(sim.host.calls[0].open_row, 2u);
  EXPECT_TRUE(sim.host.calls[1].deepest);
  // Down skips the disabled b.
  sim.run({.down = true});
  EXPECT_EQ(sim.state->current.at(1), 2u);
  // Left closes only the deepest level and highlights its parent.
  sim.run({.left = true});
  EXPECT_TRUE(sim.state->path.empty());
  EXPECT_EQ(sim.state->current, (std::vector<std::optional<std::size_t>>{2}));
  // Enter on a submenu row opens it too; Right on a plain row does nothing.
  sim.run({.enter = true});
  EXPECT_EQ(sim.state->path, (std::vector<std::size_t>{2}));
  sim.run({.right = true});
  EXPECT_EQ(sim.state->path.size(), 1u);
  // Enter on c chooses it and closes the menu.
  sim.run({.down = true});
  out = sim.run({.enter = true});
  ASSERT_TRUE(out.chosen);
  EXPECT_EQ(out.chosen->id, "c");
  EXPECT_TRUE(out.closed);
  EXPECT_FALSE(out.open);
  EXPECT_FALSE(sim.state);
  EXPECT_EQ(sim.last.repaint_after, 0.0);
}

TEST(MenuSequence, EscapeClosesLevelByLevel) {
  Sim sim;
  sim.run();
  sim.run({.down = true});
  sim.run({.down = true});
  sim.run({.right = true});
  ASSERT_EQ(sim.state->path.size(), 1u);
  MenuOutput out = sim.run({.escape = true});
  EXPECT_TRUE(out.open);
  EXPECT_TRUE(sim.state->path.empty());
  EXPECT_EQ(sim.state->current.at(0), 2u);
  EXPECT_TRUE(sim.host.taken.escape);
  out = sim.run({.escape = true});
  EXPECT_TRUE(out.closed);
  EXPECT_FALSE(sim.state);
  // Right with nothing highlighted highlights the first choosable row.
  Sim other;
  other.run();
  other.run({.right = true});
  EXPECT_EQ(other.state->current.at(0), 0u);
  EXPECT_TRUE(other.state->keyboard);
}

TEST(MenuSequence, SixteenPathEntriesAtMost) {
  Sim sim;
  sim.items = {chain(20)};
  sim.run();
  sim.run({.down = true});
  for (int i = 0; i < 20; ++i) sim.run({.right = true});
  EXPECT_EQ(sim.state->path.size(), max_path);
  EXPECT_EQ(sim.host.calls.size(), max_path + 1);
  sim.run({.enter = true});
  EXPECT_EQ(sim.state->path.size(), max_path);
  // Nor does the pointer open a seventeenth.
  sim.point_at(sim.row_centre(max_path, 0));
  sim.run();
  EXPECT_EQ(sim.state->path.size(), max_path);
}

TEST(MenuSequence, PointerOpensAndTheGraceClosesSubmenus) {
  for (const double rest : {0.29, 0.31}) {
    SCOPED_TRACE(rest);
    Sim sim;
    sim.run({}, true);
    // Moving onto Recent opens it at once, and a repaint is asked for.
    sim.point_at(sim.row_centre(0, 2));
    sim.run();
    ASSERT_EQ(sim.state->path, (std::vector<std::size_t>{2}));
    EXPECT_EQ(sim.last.repaint_after, 0.0);
    EXPECT_FALSE(sim.state->keyboard);
    // Resting on New (a sibling of the parent) starts the grace.
    sim.point_at(sim.row_centre(0, 0));
    const double start = sim.now;
    sim.run();
    EXPECT_EQ(sim.state->leave_since, start);
    ASSERT_TRUE(sim.last.repaint_after);
    EXPECT_NEAR(*sim.last.repaint_after, submenu_grace, 1e-9);
    EXPECT_EQ(sim.state->path.size(), 1u);
    sim.now = start + rest;
    sim.run();
    EXPECT_EQ(sim.state->path.size(), rest < submenu_grace ? 1u : 0u);
    if (rest < submenu_grace) {
      EXPECT_NEAR(*sim.last.repaint_after, submenu_grace - rest, 1e-9);
      // Back over the parent row cancels the timer.
      sim.point_at(sim.row_centre(0, 2));
      sim.run();
      EXPECT_FALSE(sim.state->leave_since);
      EXPECT_EQ(sim.state->path.size(), 1u);
    } else {
      EXPECT_FALSE(sim.state->leave_since);
    }
  }
}

TEST(MenuSequence, RestingPointerDoesNotStealTheKeyboardHighlight) {
  Sim sim;
  sim.run({}, true);
  sim.point_at(sim.row_centre(0, 4));
  sim.run();
  EXPECT_EQ(sim.state->current.at(0), 4u);
  sim.run({.down = true});  // 4 → wraps to 0
  EXPECT_EQ(sim.state->current.at(0), 0u);
  sim.run();
  EXPECT_EQ(sim.state->current.at(0), 0u);
  // A move takes the highlight back.
  sim.point_at(sim.row_centre(0, 4));
  sim.run();
  EXPECT_FALSE(sim.state->keyboard);
  EXPECT_EQ(sim.state->current.at(0), 4u);
}

TEST(MenuSequence, ClicksChooseKeepOpenAndPressOutside) {
  Sim sim;
  sim.items[0].keep_open = true;
  sim.run({}, true);
  sim.host.pointer = sim.row_centre(0, 0);
  sim.host.clicked = true;
  MenuOutput out = sim.run({}, false, sim.host.pointer);
  ASSERT_TRUE(out.chosen);
  EXPECT_EQ(out.chosen->id, "new");
  EXPECT_TRUE(out.open);
  EXPECT_TRUE(sim.state);
  ASSERT_TRUE(out.rect);
  EXPECT_EQ(out.hovered->id, "new");
  // A disabled row reports itself hovered but can't be chosen.
  sim.host.pointer = sim.row_centre(0, 5);
  sim.host.clicked = true;
  out = sim.run({}, false, sim.host.pointer);
  EXPECT_FALSE(out.chosen);
  EXPECT_EQ(out.hovered->id, "off");
  EXPECT_TRUE(out.open);
  // A press on the level's edge stays inside; one outside closes.
  out = sim.run({}, false, out.rect->max);
  EXPECT_TRUE(out.open);
  out = sim.run({}, false, Vec2{out.rect->max.x + 1, out.rect->max.y});
  EXPECT_TRUE(out.closed);
  // The opening frame ignores the press.
  Sim opening;
  EXPECT_TRUE(opening.run({}, true, Vec2{700, 500}).open);
}

TEST(MenuSequence, LeftCascadeOnANarrowScreen) {
  Sim sim;
  sim.host.screen_now = Rect{{0, 0}, {640, 600}};
  const Item deep = chain(3);
  sim.items = {deep};
  sim.state->anchor = At{{420, 10}};
  sim.run({}, true);
  sim.run({.down = true});
  for (int i = 0; i < 3; ++i) sim.run({.right = true});
  ASSERT_EQ(sim.host.calls.size(), 4u);
  // Root at 420 (204 wide); level 1 would pass 640 on the right, so it goes left, and so
  // does the next, each 9 points beyond its parent row.
  EXPECT_EQ(sim.host.calls[0].position.x, 420.0f);
  EXPECT_EQ(sim.host.calls[1].position.x, 427 - 9 - 204.0f);
  EXPECT_EQ(sim.host.calls[2].position.x, 214 + 7 - 9 - 204.0f);
  // No room on the left for the fourth: it turns right again, beside its parent row.
  EXPECT_EQ(sim.host.calls[3].position.x, 8 + 204 - 7 + 9.0f);
  EXPECT_EQ(sim.host.calls[1].position.y, 10 + 7 - 7.0f);
}

}  // namespace
}  // namespace zorl::ui::menu
