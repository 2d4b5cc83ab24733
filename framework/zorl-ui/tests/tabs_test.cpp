/*
 * Tests the tab strip in two layers. The first tests call the pure helpers directly: width rule
 * and window, middle elision, ring arc, drag slot and target, menu ids and labels. The rest run
 * the strip in headless frames through the Strip fixture, which rebuilds the strip from its fields
 * in every frame, collects the actions that come back and keeps the last frame's shapes. Controls
 * are found by published names such as "tab:2:close"; pointer or focus input goes in between
 * frames, and the actions, the access tree or the shapes are read afterwards.
 */
#include "zorl/ui/tabs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui::tabs {
namespace tabs_test {
namespace {

using gui::Vec2;

// Every scalar value 7 points wide, as a fixed-advance font lays it out.
float fixed_advance(std::string_view s) {
  float w = 0;
  for (const char c : s) {
    // A UTF-8 continuation byte has the form 10xxxxxx and adds nothing, so the two bytes of é and
    // the three of the ellipsis each count as one 7-point character.
    if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) w += 7;
  }
  return w;
}

TEST(TabLayout, NaturalWidthsCapTheTitleAndKeepTheMinimum) {
  struct Case {
    float title;
    bool progress;
    float want;
  };
  // The title is capped at 160, then 40 points are added for the rest of the tab and 16 more with
  // progress, with 90 as the least: 60 + 40 = 100, 60 + 40 + 16 = 116, and 200 becomes 160 + 40 =
  // 200. A negative title width ends at 90 as well.
  const Case cases[] = {
      {10, false, 90}, {60, false, 100}, {60, true, 116}, {200, false, 200}, {160, true, 216}, {-5, false, 90},
  };
  for (const Case& c : cases) EXPECT_EQ(natural_width(c.title, c.progress), c.want) << c.title << " " << c.progress;
}

TEST(TabLayout, WidthRuleAndTheWindowAroundTheFront) {
  struct Case {
    const char* name;
    float width;
    std::vector<float> naturals;
    std::size_t front;
    bool new_button;
    StripLayout want;
  };
  const std::vector<float> twelve(12, 120);
  // want lists the front, the first tab shown, the shown widths and whether tabs are left out. The
  // natural widths need 100 + 150 + 120 and two gaps of 2, which is 374. At 328 the New button
  // takes 30, and (298 - 4) / 3 = 98 each. When equal widths would fall below 90, as with twelve
  // tabs in 400, a window of 90-point tabs is used instead.
  const Case cases[] = {
      {"all natural", 600, {100, 150, 120}, 1, true, {1, 0, {100, 150, 120}, false}},
      {"natural exactly fits", 374, {100, 150, 120}, 0, false, {0, 0, {100, 150, 120}, false}},
      {"even width", 328, {100, 150, 120}, 2, true, {2, 0, {98, 98, 98}, false}},
      // 430 less the New button is 400: (400 - 28) / 92 holds 4 tabs, the front the last of them.
      {"front 9 of 12", 430, twelve, 9, true, {9, 6, {90, 90, 90, 90}, true}},
      {"front inside the first window", 430, twelve, 2, true, {2, 0, {90, 90, 90, 90}, true}},
      {"front past the end is the last", 430, twelve, 40, true, {11, 8, {90, 90, 90, 90}, true}},
      {"under 120 shows no tab", 149, twelve, 3, true, {3, 0, {}, true}},
      {"empty list", 300, {}, 5, true, {0, 0, {}, false}},
      {"no room at all", -10, {100}, 0, true, {0, 0, {}, true}},
  };
  // The window starts at 0 unless the front lies beyond it; then the front is its last tab, 9 - 4
  // + 1 = 6. A front of 40 is first held to 11, giving 11 - 3 = 8. Width 149 leaves 119, one short
  // of the 28 + 92 that one tab needs.
  for (const Case& c : cases) EXPECT_EQ(layout(c.width, c.naturals, c.front, c.new_button), c.want) << c.name;
}

TEST(TabElide, ShortensInTheMiddleByWholeCharacters) {
  struct Case {
    const char* text;
    float max;
    const char* want;
  };
  // At 7 points a character, 42 holds the ellipsis and five others, split 3 and 2; 35 holds four,
  // split 2 and 2. In "ab cd ef" the head would be "ab" and a blank, which is dropped. The
  // ellipsis is returned even where its own 7 points exceed the limit, as with 3 and 1.
  const Case cases[] = {
      {"abcdef", 42, "abcdef"},
      // Five characters fit: the head keeps the odd one.
      {"abcdefghij", 42, "abc\u2026ij"},
      {"abcdefghij", 35, "ab\u2026ij"},
      // Blanks beside the cut go, so the ellipsis never stands beside one.
      {"ab cd ef", 42, "ab\u2026ef"},
      {"x", 3, "\u2026"},
      // One character fits beside the ellipsis: the head takes it, the tail stays empty.
      {"abc", 14, "a\u2026"},
      {"ab", 13, "\u2026"},
      {"abcdef", 1, "\u2026"},
      // Multi-byte characters count once and are never split.
      {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 28, "\u00e9\u00e9\u2026\u00e9"},
      {"", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(elide_middle(c.text, fixed_advance, c.max), c.want) << c.text << " " << c.max;
}

TEST(TabRing, ArcStartsAtTwelveAndRunsClockwise) {
  EXPECT_TRUE(ring_points({0, 0}, 6, 0).empty());
  EXPECT_TRUE(ring_points({0, 0}, 6, -1).empty());
  EXPECT_TRUE(ring_points({0, 0}, 6, std::numeric_limits<float>::quiet_NaN()).empty());
  // 3 is held to 1, a full turn. Both arcs here have 33 points, so 32 segments whatever the
  // fraction, and the full one ends where it began. The start lies straight above the centre, at
  // 20 - 6 = 14.
  const auto full = ring_points({10, 20}, 6, 3);
  ASSERT_EQ(full.size(), 33u);
  EXPECT_NEAR(full.front().x, 10, 1e-4);
  EXPECT_NEAR(full.front().y, 14, 1e-4);
  EXPECT_NEAR(full.back().x, full.front().x, 1e-4);
  EXPECT_NEAR(full.back().y, full.front().y, 1e-4);
  const auto quarter = ring_points({0, 0}, 6, 0.25f);
  ASSERT_EQ(quarter.size(), 33u);
  EXPECT_NEAR(quarter.back().x, 6, 1e-4);  // 3 o'clock with y growing downwards
  EXPECT_NEAR(quarter.back().y, 0, 1e-4);
  EXPECT_GT(quarter[1].x, 0);  // clockwise: moving right from the top
}

TEST(TabDrag, SlotAndTargetFollowTheCentres) {
  // Four tabs 100 wide with 2-point gaps: centres at 50, 152, 254, 356.
  const std::vector<Rect> rects{{{0, 0}, {100, 26}}, {{102, 0}, {202, 26}}, {{204, 0}, {304, 26}},
                                {{306, 0}, {406, 26}}};
  struct Case {
    float x;
    std::size_t from;
    std::size_t slot;
    std::size_t target;
  };
  // The slot counts the centres at or left of x, so x = 50 already passes the first tab. The
  // target is the index after the dragged tab is taken out: slot 3 from tab 1 gives 2, while slot
  // 2 gives 1, its own place.
  const Case cases[] = {
      {-50, 1, 0, 0}, {50, 1, 1, 1}, {200, 1, 2, 1}, {260, 1, 3, 2}, {900, 1, 4, 3}, {10, 3, 0, 0}, {160, 3, 2, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drag_slot(rects, c.x), c.slot) << c.x;
    EXPECT_EQ(drag_target(0, c.slot, c.from), c.target) << c.x;
  }
  EXPECT_EQ(drag_slot({}, 10), 0u);
  // A window starting at 6: slot 2 is document 8, the dragged 7 takes 7 after removal.
  EXPECT_EQ(drag_target(6, 2, 7), 7u);
  EXPECT_EQ(drag_target(6, 2, 9), 8u);
}

TEST(TabMorePick, OnlyWholeNumbersThatFitAnIndex) {
  struct Case {
    const char* id;
    std::optional<TabAction> want;
  };
  // The number must be bare digits to the end of the id: signs, blanks and trailing letters are
  // refused, and a number too large for an index gives nullopt instead of a wrapped value.
  const Case cases[] = {
      {"tab:new", TabAction{TabAction::New{}}},
      {"tab:0", TabAction{TabAction::Select{0}}},
      {"tab:11", TabAction{TabAction::Select{11}}},
      {"tab:", std::nullopt},
      {"tab:-1", std::nullopt},
      {"tab:+1", std::nullopt},
      {"tab:3x", std::nullopt},
      {"tab: 3", std::nullopt},
      {"tab:99999999999999999999999999", std::nullopt},
      {"menu:3", std::nullopt},
      {"tab:new:close", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(more_pick(c.id), c.want) << c.id;
}

TEST(TabLabel, EditedAndWorkingWordsFloorThePercent) {
  struct Case {
    DocTab tab;
    TabWords words;
    const char* want;
  };
  // The fraction is held to 0..1 and floored as a percentage: 0.427 gives 42, 7 gives 100. The
  // last case replaces one phrase by a template, whose {percent} and {name} are filled wherever
  // they stand; unset words use the built-in English.
  const Case cases[] = {
      {{"Rose", false, std::nullopt, std::nullopt}, {}, "Rose"},
      {{"Rose", true, std::nullopt, std::nullopt}, {}, "Rose, edited"},
      {{"Rose", false, 0.427f, std::nullopt}, {}, "Rose, working 42 percent"},
      {{"Rose", false, 0.5f, std::nullopt}, {}, "Rose, working 50 percent"},
      {{"Rose", true, 0.5f, std::nullopt}, {}, "Rose, edited, working 50 percent"},
      {{"Rose", false, 7.0f, std::nullopt}, {}, "Rose, working 100 percent"},
      {{"Rose", false, -1.0f, std::nullopt}, {}, "Rose, working 0 percent"},
      {{"Rose", false, 0.5f, std::nullopt}, {std::nullopt, std::nullopt, std::nullopt, "{percent}% {name}"}, "50% Rose"},
  };
  for (const Case& c : cases) EXPECT_EQ(tab_label(c.tab, c.words), c.want) << c.want;
}

// ---- the strip in frames ----

constexpr Rect strip_rect{{0, 0}, {430, 40}};

// Fixture for one strip over several frames. Tests change its fields between frames to alter the
// strip. Actions are recorded but not applied, so front and docs stay as the test set them even
// after a Select, Close or Move.
struct Strip {
  gui::FrameDriver driver{gui::HeadlessOptions{{800, 600}}};
  std::vector<DocTab> docs;
  std::size_t front = 0;
  bool new_button = true;
  std::optional<std::vector<menu::Item>> menu;
  Rect rect = strip_rect;
  std::vector<TabAction> actions;
  gui::FrameResult last;

  explicit Strip(std::size_t n, std::size_t f = 0) : front(f) {
    driver.ctx().set_accessibility(true);
    for (std::size_t i = 0; i < n; ++i) docs.push_back({"D" + std::to_string(i), false, std::nullopt, std::nullopt});
  }
  // Draws one frame and returns a reference to last, which the next call overwrites; take a copy
  // to compare two frames.
  gui::FrameResult& frame() {
    last = driver.frame([&](Region& root) {
      registry::clear_handles();
      TabStrip s;
      s.tabs = docs;
      s.front = front;
      s.new_button = new_button;
      s.menu = menu;
      if (auto a = tab_strip(root, rect, s)) actions.push_back(*a);
    });
    return last;
  }
  // Move, press and release each get a frame of their own, so the strip sees the hover first, then
  // the button going down, then up; effects that show later need one more frame() from the caller.
  void click(Vec2 at, gui::PointerButton button = gui::PointerButton::Primary) {
    driver.move_to(at);
    frame();
    driver.press(button);
    frame();
    driver.release(button);
    frame();
  }
  const gui::AccessNode* node_of(gui::Role role, std::optional<bool> selected = std::nullopt) {
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.role == role && (!selected || n.selected == selected)) return &n;
    }
    return nullptr;
  }
  std::vector<std::string> tab_labels() {
    std::vector<std::string> out;
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.role == gui::Role::Tab) out.push_back(n.label);
    }
    return out;
  }
};

std::optional<double> count_of(std::string_view name) {
  std::optional<double> out;
  registry::visit_counts([&](std::string_view n, double v) {
    if (n == name) out = v;
  });
  return out;
}

// Precondition: the last frame published the name, because the optional is dereferenced directly.
Vec2 centre(std::string_view name) { return gui::centre_of(*test_support::published_rect(name)); }

TEST(TabStripFrames, OverflowShowsAWindowHoldingTheFront) {
  Strip s(12, 9);
  s.frame();
  s.frame();
  for (int i = 0; i < 12; ++i) {
    const bool shown = i >= 6 && i <= 9;
    EXPECT_EQ(test_support::published_rect("tab:" + std::to_string(i)).has_value(), shown) << i;
  }
  EXPECT_EQ(s.tab_labels(), (std::vector<std::string>{"D6", "D7", "D8", "D9"}));
  const auto more = test_support::published_rect("tab:more");
  const auto add = test_support::published_rect("tab:new");
  ASSERT_TRUE(more && add);
  // 4 points after the last tab (which ends at 4 x 90 + 3 x 2), the New button 6 after it.
  EXPECT_EQ(more->min.x, 370);
  // The more button is 26 wide: 370 + 26 + 6 = 402.
  EXPECT_EQ(add->min.x, 402);
  EXPECT_EQ(more->height(), 26);
  EXPECT_EQ(more->min.y, 7);

  const gui::AccessNode* list = s.node_of(gui::Role::TabList);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->label, "Open documents");
  const gui::AccessNode* selected = s.node_of(gui::Role::Tab, true);
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->label, "D9");
  bool more_label = false;
  for (const gui::AccessNode& n : s.driver.ctx().last_access_tree().nodes) {
    if (n.role == gui::Role::Button && n.label == "8 more documents") more_label = true;
  }
  EXPECT_TRUE(more_label);
}

TEST(TabStripFrames, AnEmptyListShowsTheMoreAndNewButtons) {
  Strip s(0);
  s.frame();
  const auto more = test_support::published_rect("tab:more");
  const auto add = test_support::published_rect("tab:new");
  ASSERT_TRUE(more && add);
  EXPECT_EQ(more->min.x, 2);
  EXPECT_EQ(add->min.x, 34);
  bool zero = false;
  for (const gui::AccessNode& n : s.driver.ctx().last_access_tree().nodes) {
    if (n.label == "0 more documents") zero = true;
  }
  EXPECT_TRUE(zero);
  EXPECT_TRUE(s.tab_labels().empty());

  // Its menu holds only the separator and the New entry: picking that gives New.
  s.click(centre("tab:more"));
  s.frame();
  ASSERT_TRUE(test_support::published_rect("menu:tab:new").has_value());
  EXPECT_FALSE(test_support::published_rect("menu:tab:0").has_value());
  s.click(centre("menu:tab:new"));
  ASSERT_FALSE(s.actions.empty());
  EXPECT_EQ(s.actions.back(), TabAction{TabAction::New{}});
}

TEST(TabStripFrames, ClicksSelectCloseAndNew) {
  struct Case {
    const char* name;
    const char* target;
    gui::PointerButton button;
    TabAction want;
  };
  const Case cases[] = {
      {"tab", "tab:2", gui::PointerButton::Primary, {TabAction::Select{2}}},
      {"close of a non-front tab", "tab:2:close", gui::PointerButton::Primary, {TabAction::Close{2}}},
      {"middle click", "tab:1", gui::PointerButton::Middle, {TabAction::Close{1}}},
      {"front close", "tab:0:close", gui::PointerButton::Primary, {TabAction::Close{0}}},
      {"new", "tab:new", gui::PointerButton::Primary, {TabAction::New{}}},
  };
  for (const Case& c : cases) {
    Strip s(3);
    s.rect = {{0, 0}, {700, 40}};
    s.frame();
    s.click(centre(c.target), c.button);
    // Exactly one action: a click on a close button must not also select the tab under it.
    ASSERT_EQ(s.actions.size(), 1u) << c.name;
    EXPECT_EQ(s.actions.front(), c.want) << c.name;
  }
}

TEST(TabStripFrames, MorePickOfTheFrontSelectsIt) {
  Strip s(12, 9);
  s.frame();
  s.click(centre("tab:more"));
  s.frame();
  // The menu lists shown documents as well as hidden ones, so the front itself can be picked and
  // still reports Select.
  ASSERT_TRUE(test_support::published_rect("menu:tab:0").has_value());
  ASSERT_TRUE(test_support::published_rect("menu:tab:11").has_value());
  s.click(centre("menu:tab:9"));
  ASSERT_FALSE(s.actions.empty());
  EXPECT_EQ(s.actions.back(), TabAction{TabAction::Select{9}});
}

TEST(TabStripFrames, DraggingReordersAndMarksTheDrop) {
  struct Case {
    const char* name;
    float to_x;
    float to_y;
    std::optional<TabAction> want;
  };
  // Four tabs of 90 points: centres at 45, 137, 229, 321.
  const Case cases[] = {
      {"past the third's centre", 240, 20, TabAction{TabAction::Move{1, 2}}},
      {"above the strip, same x", 240, -200, TabAction{TabAction::Move{1, 2}}},
      {"between the first and third centres", 200, 20, std::nullopt},
      {"before the first", 10, 20, TabAction{TabAction::Move{1, 0}}},
  };
  // The dragged tab is 1. At x = 240 three centres are passed, so slot 3 and target 2. At 200 only
  // two are, so slot 2 and target 1: the drop changes nothing and no action comes. Height is
  // ignored, and y = -200, far above the strip, gives the same Move.
  for (const Case& c : cases) {
    Strip s(4);
    s.rect = {{0, 0}, {700, 40}};
    s.frame();
    s.driver.move_to(centre("tab:1"));
    s.frame();
    s.driver.press();
    s.frame();
    s.driver.move_to({c.to_x, c.to_y});
    s.frame();
    s.frame();
    const bool c_move = c.want.has_value();
    const auto drop = count_of("tab:drop");
    ASSERT_TRUE(drop.has_value()) << c.name;
    if (c_move) {
      EXPECT_EQ(*drop, static_cast<double>(std::get<TabAction::Move>(c.want->value).to)) << c.name;
    }
    // The insertion marker: a 2-point accent line 2 points past the tabs' top and bottom.
    bool marker = false;
    for (const auto& seg : test_support::all_of<gui::shape::Segment>(s.last)) {
      // The tabs span y 7 to 33 in the 40-point strip, so 2 points beyond gives 5 and 35.
      if (seg.stroke.width == 2 && seg.a.x == seg.b.x && seg.a.y == 5 && seg.b.y == 35) marker = true;
    }
    EXPECT_TRUE(marker) << c.name;
    s.driver.release();
    s.frame();
    s.frame();
    if (c.want) {
      ASSERT_EQ(s.actions.size(), 1u) << c.name;
      EXPECT_EQ(s.actions.front(), *c.want) << c.name;
    } else {
      EXPECT_TRUE(s.actions.empty()) << c.name;
    }
    EXPECT_FALSE(count_of("tab:drop").has_value()) << c.name;
  }
}

TEST(TabStripFrames, ADragForgottenWhenThePointerLeaves) {
  Strip s(4);
  s.rect = {{0, 0}, {700, 40}};
  s.frame();
  s.driver.move_to(centre("tab:1"));
  s.frame();
  s.driver.press();
  s.frame();
  // x = 300 is past the third centre at 229, so a release here would report Move{1, 2} had the
  // pointer stayed.
  s.driver.move_to({300, 20});
  s.frame();
  s.driver.event(gui::event::PointerGone{});
  s.frame();
  s.driver.release();
  s.frame();
  s.driver.move_to({300, 20});
  s.frame();
  EXPECT_TRUE(s.actions.empty());
}

// The close marks at rest and under the pointer: the × is two segments, the dot a disc.
TEST(TabStripFrames, CloseMarksFollowFrontEditedAndHover) {
  Strip s(3);
  s.rect = {{0, 0}, {700, 40}};
  s.docs[1].edited = true;
  // Inside the strip but far right of the tabs, which end at 3 × 90 + 2 × 2 = 274, so no tab is
  // hovered.
  s.driver.move_to({690, 39});
  s.frame();
  s.frame();
  const auto marks = [&](std::string_view name) {
    const Rect square = *test_support::published_rect(name);
    int segments = 0;
    int dots = 0;
    for (const auto& seg : test_support::all_of<gui::shape::Segment>(s.last)) {
      if (gui::contains(square, seg.a) && seg.stroke.width == 1.2f) ++segments;
    }
    for (const auto& c : test_support::all_of<gui::shape::Circle>(s.last)) {
      if (gui::contains(square, c.centre) && c.radius == 3.5f) ++dots;
    }
    return std::pair{segments, dots};
  };
  EXPECT_EQ(marks("tab:0:close"), (std::pair{2, 0}));  // the front, unedited
  EXPECT_EQ(marks("tab:1:close"), (std::pair{0, 1}));  // edited at rest
  EXPECT_EQ(marks("tab:2:close"), (std::pair{0, 0}));  // at rest
  // Over the middle of the tab, not its close button: hovering the tab is enough to turn the
  // edited dot into the ×.
  s.driver.move_to(centre("tab:1"));
  s.frame();
  s.frame();
  EXPECT_EQ(marks("tab:1:close"), (std::pair{2, 0}));
  s.driver.move_to(centre("tab:2"));
  s.frame();
  s.frame();
  EXPECT_EQ(marks("tab:2:close"), (std::pair{2, 0}));
}

std::vector<std::string> texts_of(const gui::FrameResult& f) {
  std::vector<std::string> out;
  for (const auto& t : test_support::all_of<gui::shape::Text>(f)) out.push_back(t.galley->text);
  return out;
}

// Compares whole strings, so "Close D0" is not found inside "Close D0  (Ctrl+W)"; the tooltip
// cases rely on that.
bool has_text(const gui::FrameResult& f, std::string_view text) {
  for (const std::string& t : texts_of(f)) {
    if (t == text) return true;
  }
  return false;
}

// Only the front tab's close tooltip names the stored key; a tab shows its own tooltip.
TEST(TabStripFrames, TooltipsOfTabsAndCloseButtons) {
  struct Case {
    const char* target;
    const char* key;
    const char* want;
    const char* not_want;
  };
  const Case cases[] = {
      {"tab:0:close", "Ctrl+W", "Close D0  (Ctrl+W)", "Close D0"},
      {"tab:1:close", "Ctrl+W", "Close D1", "Close D1  (Ctrl+W)"},
      {"tab:0:close", "", "Close D0", "Close D0  ()"},
      {"tab:1", "Ctrl+W", "/designs/D1.tvl", "D1 "},
      {"tab:2", "Ctrl+W", "D2", "Close D2"},
  };
  for (const Case& c : cases) {
    Strip s(3);
    s.rect = {{0, 0}, {700, 40}};
    s.docs[1].tooltip = "/designs/D1.tvl";
    set_tab_close_key(s.driver.ctx(), c.key);
    s.frame();
    s.driver.move_to(centre(c.target));
    s.frame();
    s.frame();
    s.driver.wait(0.6);
    s.frame();
    const gui::FrameResult& f = s.frame();
    EXPECT_TRUE(has_text(f, c.want)) << c.target << " " << c.key;
    EXPECT_FALSE(has_text(f, c.not_want)) << c.target << " " << c.key;
  }
}

TEST(TabStripFrames, ContextMenuPicksNameTheirTab) {
  Strip s(3);
  s.rect = {{0, 0}, {700, 40}};
  s.menu = std::vector<menu::Item>{menu::Item::action("rename", "Rename", ""), menu::Item::action("dup", "Duplicate", "")};
  s.frame();
  s.click(centre("tab:1"), gui::PointerButton::Secondary);
  s.frame();
  ASSERT_TRUE(test_support::published_rect("menu:dup").has_value());
  EXPECT_TRUE(s.actions.empty());
  s.click(centre("menu:dup"));
  ASSERT_EQ(s.actions.size(), 1u);
  // Carries the item's id and the tab that was clicked, 1, although the front is 0.
  EXPECT_EQ(s.actions.front(), (TabAction{TabAction::Picked{"dup", 1}}));
}

// A close button holding the keyboard focus shows its × even on a tab at rest.
TEST(TabStripFrames, AFocusedCloseButtonShowsItsGlyph) {
  Strip s(3);
  s.rect = {{0, 0}, {700, 40}};
  s.docs[2].edited = true;
  s.driver.window_focus(true);
  s.frame();
  const Rect square = *test_support::published_rect("tab:2:close");
  std::optional<WidgetId> close_id;
  // The fixture gets no widget ids from the strip, so the close button is found by its rect among
  // the frame's responses.
  for (const Response& r : s.last.responses) {
    if (r.rect == square) close_id = r.id;
  }
  ASSERT_TRUE(close_id.has_value());
  s.driver.ctx().request_focus(*close_id);
  s.frame();
  s.frame();
  int segments = 0;
  for (const auto& seg : test_support::all_of<gui::shape::Segment>(s.last)) {
    if (gui::contains(square, seg.a) && seg.stroke.width == 1.2f) ++segments;
  }
  // The two strokes of the ×, shown although the tab is edited, not the front and not hovered.
  EXPECT_EQ(segments, 2);
}

// Every control of the strip that Tab reaches shows a ring in the accent colour while it
// holds the focus, the front tab's × (shown at rest) included, and none without it.
TEST(TabStripFrames, EveryFocusedControlShowsAnAccentRing) {
  for (const char* target : {"tab:0", "tab:1", "tab:0:close", "tab:1:close", "tab:new", "tab:more"}) {
    SCOPED_TRACE(target);
    // Twelve tabs overflow 430 points, and front 0 keeps tabs 0 and 1 in the window beside the
    // more and New buttons.
    Strip s(12, 0);
    s.driver.window_focus(true);
    s.frame();
    const Rect square = *test_support::published_rect(target);
    std::optional<WidgetId> id;
    for (const Response& r : s.last.responses) {
      if (r.rect == square) id = r.id;
    }
    ASSERT_TRUE(id.has_value());
    const auto accent = theme::Tokens::get().accent;
    // A ring may be a rectangle lying exactly on the control or a circle centred in it, so both
    // are counted; a stroke of zero width does not count.
    const auto rings = [&] {
      int n = 0;
      for (const auto& r : test_support::all_of<gui::shape::Rect>(s.last)) {
        if (r.rect == square && r.stroke.color == accent && r.stroke.width > 0) ++n;
      }
      for (const auto& c : test_support::all_of<gui::shape::Circle>(s.last)) {
        if (gui::contains(square, c.centre) && c.stroke.color == accent && c.stroke.width > 0) ++n;
      }
      return n;
    };
    s.frame();
    // Checked before the focus request, so the one ring found later can only come from the focus.
    EXPECT_EQ(rings(), 0);
    s.driver.ctx().request_focus(*id);
    s.frame();
    s.frame();
    EXPECT_EQ(rings(), 1);
  }
}

TEST(TabStripFrames, StoredWordsAndCloseKey) {
  Strip s(0);
  EXPECT_EQ(tab_words(s.driver.ctx()), TabWords{});
  EXPECT_EQ(tab_close_key(s.driver.ctx()), "");
  // Unset entries keep their defaults. {count} is filled with the number of hidden tabs, 0 for an
  // empty strip.
  set_tab_words(s.driver.ctx(), {"Files", std::nullopt, "{count} hidden", std::nullopt});
  set_tab_close_key(s.driver.ctx(), "Ctrl+W");
  s.frame();
  EXPECT_EQ(s.node_of(gui::Role::TabList)->label, "Files");
  bool hidden = false;
  for (const gui::AccessNode& n : s.driver.ctx().last_access_tree().nodes) {
    if (n.label == "0 hidden") hidden = true;
  }
  EXPECT_TRUE(hidden);
  EXPECT_EQ(tab_close_key(s.driver.ctx()), "Ctrl+W");
  EXPECT_EQ(words_key(), gui::WidgetId::named("zorl_tab_words"));
  EXPECT_EQ(close_key_id(), gui::WidgetId::named("zorl_tab_close_key"));
}

}  // namespace
}  // namespace tabs_test
}  // namespace zorl::ui::tabs
