/*
 * Checks the app bar in two stages: first the helpers that fit the end group, build the overflow
 * menu, name commands and choose the mark's ink, then whole bars drawn headless. The drawn tests
 * share a fixture that holds the bar's inputs as fields, hands them to a spec on each frame and
 * gathers the returned actions across frames. Rectangles and click points come from the registry,
 * which is emptied before a bar is drawn, so a name found there belongs to the latest frame. A
 * frame must therefore run before a test looks up a handle.
 */
#include "zorl/ui/app_bar.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/theme/readability.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui::app_bar {
namespace {

using gui::Vec2;
using test_support::TokensInForce;
using Icon = BarItem::Icon;

// One word serves as id, icon name and label, so the tables below can tell items apart by it.
BarItem icon(std::string_view id, bool enabled = true) { return {Icon{id, id, id, "", enabled, false}}; }
BarItem sep() { return {BarItem::Separator{}}; }
BarItem search(std::string_view id = "find") { return {BarItem::Search{id, "Search commands", "Ctrl+K"}}; }

using Ids = std::vector<std::size_t>;

// Neighbours stand 4 apart, and a more button costs 26 plus its own gap of 4. In the collapse row,
// 26 + 160 + 26 with two gaps is 220, over the 100 available, so the search drops to 26 and the
// total becomes 86. With 60 available even 86 is too much, and items leave from the left until 26
// + 30 = 56 fits.
TEST(AppBarFit, TheSearchCollapsesFirstThenItemsOverflowLeftmostFirst) {
  struct Case {
    const char* name;
    std::vector<BarItem> items;
    std::vector<float> widths;
    float available;
    // Index of the first item still on the bar; it equals the item count when all have overflowed.
    std::size_t first;
    // Indices after the cut that are kept off the bar as well: a separator left leading the group.
    Ids hidden;
    bool collapsed;
    // Sum of what is drawn: the visible widths, the gaps between them and, after a cut, the more
    // button with its gap.
    float total;
    std::vector<float> fitted;
  };
  // The two separator rows differ in room. All four items need 91. With 90, cutting a leaves the
  // separator in front, so index 1 is hidden, and b, c and the more button take 56 + 30 = 86. With
  // 70 the cut moves on to 3; the separator now lies before it and is no longer listed.
  const std::vector<Case> cases = {
      {"all fit", {icon("a"), sep(), icon("b"), search()}, {26, 1, 26, 160}, 1000, 0, {}, false, 225, {26, 1, 26, 160}},
      {"empty", {}, {}, 0, 0, {}, false, 0, {}},
      {"search collapses", {icon("a"), search(), icon("b")}, {26, 160, 26}, 100, 0, {}, true, 86, {26, 26, 26}},
      {"only the first search", {search("s1"), search("s2")}, {160, 160}, 200, 0, {}, true, 190, {26, 160}},
      {"then overflow", {icon("a"), search(), icon("b")}, {26, 160, 26}, 60, 2, {}, true, 56, {26, 26, 26}},
      {"separator after cut hides", {icon("a"), sep(), icon("b"), icon("c")}, {26, 1, 26, 26}, 90, 1, {1}, false,
       86, {26, 1, 26, 26}},
      {"hidden separator leaves with the cut", {icon("a"), sep(), icon("b"), icon("c")}, {26, 1, 26, 26}, 70, 3, {},
       false, 56, {26, 1, 26, 26}},
      {"all overflow", {icon("a"), icon("b")}, {26, 26}, 10, 2, {}, false, 30, {26, 26}},
      {"exactly fits", {icon("a"), icon("b")}, {26, 26}, 56, 0, {}, false, 56, {26, 26}},
  };
  for (const Case& c : cases) {
    const EndFit fit = fit_end(c.items, c.widths, c.available);
    EXPECT_EQ(fit.first, c.first) << c.name;
    EXPECT_EQ(fit.hidden, c.hidden) << c.name;
    EXPECT_EQ(fit.collapsed, c.collapsed) << c.name;
    EXPECT_FLOAT_EQ(fit.total, c.total) << c.name;
    EXPECT_EQ(fit.widths, c.fitted) << c.name;
  }
}

// Text widths depend on the font, so they are compared with bounds or with each other, while the
// widths of icon, separator and bare pill are exact.
TEST(AppBarFit, WidthsFollowTheKindsTable) {
  gui::FrameDriver driver;
  gui::Context& ctx = driver.ctx();
  driver.frame([](Region&) {});
  EXPECT_EQ(icon("a").width(ctx), 26);
  EXPECT_EQ(sep().width(ctx), 1);
  EXPECT_EQ((BarItem{BarItem::Pill{"p", "bell", "", "", PillTone::Neutral, false}}).width(ctx), 30);
  // The hide button adds 18 to the pill: 48 against 30.
  EXPECT_EQ((BarItem{BarItem::Pill{"p", "bell", "", "", PillTone::Neutral, true}}).width(ctx), 48);
  // Pill texts and action labels share one font: the same words give the same text width.
  const float pill = BarItem{BarItem::Pill{"p", "bell", "Update ready", "", PillTone::Accent, false}}.width(ctx);
  const float action = BarItem{BarItem::Action{"x", "export", "Update ready", "", "", true, true}}.width(ctx);
  EXPECT_GT(pill, 34);
  EXPECT_FLOAT_EQ(pill, action);
  EXPECT_GT((BarItem{BarItem::Text{"v", "1.0.0", "", true}}).width(ctx), 24);
  // A short placeholder keeps the field at 160; a long one and a key widen it.
  EXPECT_EQ((BarItem{BarItem::Search{"s", "Go", ""}}).width(ctx), 160);
  const std::string long_label(60, 'W');
  const float wide = BarItem{BarItem::Search{"s", long_label, ""}}.width(ctx);
  EXPECT_GT(wide, 160);
  EXPECT_GT((BarItem{BarItem::Search{"s", long_label, "Ctrl+K"}}).width(ctx), wide + 8);
}

// Nine items give six rows. A separator survives only between two real rows: the leading and
// trailing ones vanish, and the pair after Open becomes one. A text that can't be clicked keeps
// its words as a disabled row.
TEST(AppBarMore, RowsByKindWithoutStrayOrDoubledSeparators) {
  const std::vector<BarItem> items = {
      sep(),
      {Icon{"open", "folder", "Open", "Ctrl+O", false, false}},
      sep(),
      sep(),
      {BarItem::Pill{"update", "bell", "Update", "", PillTone::Accent, true}},
      {BarItem::Text{"version", "1.2", "", false}},
      {BarItem::Action{"export", "export", "Export", "help", "Ctrl+E", true, true}},
      search("search"),
      sep(),
  };
  const std::vector<menu::Item> rows = more_items(items);
  struct Row {
    std::string id, label, icon, key;
    bool enabled;
  };
  const std::vector<Row> want = {
      {"open", "Open", "folder", "Ctrl+O", false}, {"-", "", "", "", true},
      {"update", "Update", "bell", "", true},       {"version", "1.2", "", "", false},
      {"export", "Export", "export", "Ctrl+E", true}, {"search", "Search commands", "search", "Ctrl+K", true},
  };
  ASSERT_EQ(rows.size(), want.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].id, want[i].id) << i;
    EXPECT_EQ(rows[i].label, want[i].label) << i;
    EXPECT_EQ(rows[i].icon, want[i].icon) << i;
    EXPECT_EQ(rows[i].key, want[i].key) << i;
    if (!rows[i].is_separator()) {
      EXPECT_EQ(rows[i].enabled, want[i].enabled) << i;
    }
  }
  EXPECT_TRUE(more_items(std::vector<BarItem>{sep(), sep()}).empty());
}

// A picked row is known by its id alone, so the end items are passed along to tell a search from
// the rest. An id that matches none of them becomes a plain click instead of being dropped.
TEST(AppBarMore, APickedRowOfASearchGivesSearchAnyOtherClicked) {
  const std::vector<BarItem> end = {icon("help"), search("find")};
  EXPECT_EQ(more_action(end, "find"), (BarAction{BarAction::Search{"find"}}));
  EXPECT_EQ(more_action(end, "help"), (BarAction{BarAction::Clicked{"help"}}));
  EXPECT_EQ(more_action(end, "elsewhere"), (BarAction{BarAction::Clicked{"elsewhere"}}));
}

// An id with no command yields nullopt. Help is such an id, even though support maps to a command
// in the help group.
TEST(AppBarWords, CommandsTooltipsAndTheMarkInk) {
  EXPECT_EQ(bar_command("open"), "file.open");
  EXPECT_EQ(bar_command("search"), "app.command_search");
  EXPECT_EQ(bar_command("settings"), "app.preferences");
  EXPECT_EQ(bar_command("support"), "help.support_file");
  EXPECT_EQ(bar_command("help"), std::nullopt);
  EXPECT_EQ(bar_command(""), std::nullopt);

  struct Case {
    std::string_view label, key, want;
  };
  for (const Case& c : {Case{"Open", "", "Open"}, Case{"Open", "Ctrl+O", "Open  (Ctrl+O)"}, Case{"", "Ctrl+O", "(Ctrl+O)"},
                        Case{"", "", ""}}) {
    EXPECT_EQ(with_key(c.label, c.key), c.want) << c.label << "/" << c.key;
  }

  theme::Tokens t = theme::Tokens::get();
  t.app_bar = {30, 30, 30, 255};
  t.app_bar_text = {240, 240, 240, 255};
  t.accent = {250, 200, 40, 255};
  // The yellow accent stands out from the dark bar and is used as it is; (40, 40, 46) on (30, 30,
  // 30) is too close, so the bar's text colour takes over.
  EXPECT_EQ(mark_ink(t), t.accent);
  t.accent = {40, 40, 46, 255};  // lost on the bar
  EXPECT_EQ(mark_ink(t), t.app_bar_text);

  EXPECT_EQ(BarItem::help(), (BarItem{Icon{"help", "help", "Help", "", true, false}}));
  EXPECT_EQ(BarItem::settings(), (BarItem{Icon{"settings", "settings", "Settings", "", true, false}}));
}

// A bar 800 wide and 40 high at the window's top, drawn with the BarSpec the test sets.
struct Bar {
  gui::FrameDriver driver{gui::HeadlessOptions{{800, 600}}};
  // Records window calls so a test can prove that none was made; the constructor installs it
  // before any frame runs.
  std::shared_ptr<gui::FakeWindowPort> port = std::make_shared<gui::FakeWindowPort>();
  Rect rect{{0, 0}, {800, 40}};
  std::string brand = "Atelier";
  std::vector<BarItem> start;
  std::vector<BarItem> end;
  std::vector<menu::Item> menu_rows;
  std::vector<tabs::DocTab> docs;
  bool with_tabs = false;
  TitleBar mode = TitleBar::Custom;
  // Response of the latest frame alone, while the list below grows over the whole test.
  BarResponse last;
  std::vector<BarAction> actions;

  Bar() { gui::set_window_port(driver.ctx(), port); }

  gui::FrameResult frame() {
    return driver.frame([&](Region& root) {
      // Without this, a control that is no longer drawn would still be found under its old name.
      registry::clear_handles();
      BarSpec spec;
      spec.brand_name = brand;
      spec.brand_icon = brand.empty() ? "" : "needle";
      spec.start = start;
      spec.end = end;
      spec.menu = menu_rows;
      if (with_tabs) spec.tabs = tabs::TabStrip{docs, 0, std::nullopt, true};
      spec.title_bar = mode;
      last = show_in(root, rect, spec);
      actions.insert(actions.end(), last.actions.begin(), last.actions.end());
    });
  }
  // Move, press and release get a frame each, so the bar sees them in order. The point is taken by
  // value, because these frames empty the registry it was looked up in.
  void click(Vec2 at) {
    driver.move_to(at);
    frame();
    driver.press();
    frame();
    driver.release();
    frame();
  }
};

// Gives nullopt when the latest frame registered no such name; if a name occurs twice, the later
// visit wins.
std::optional<Rect> rect_named(std::string_view name) {
  std::optional<Rect> out;
  registry::visit_rects([&](std::string_view n, const Rect& r) {
    if (n == name) out = r;
  });
  return out;
}

// The brand's rectangle starts at 80 in Inset and at 4 in the other two modes. Help ends at 792, 8
// short of the bar's right edge, except in Custom, where the caption buttons push it to 654. Inset
// and Custom have a drag area; Custom alone has caption buttons.
TEST(AppBarShow, SlotsFollowTheTitleBarMode) {
  struct Case {
    TitleBar mode;
    float brand_left;  // x0 - 4
    float end_right;   // the help item's right edge
    bool caption_buttons;
    bool drag;
  };
  for (const Case& c : {Case{TitleBar::Inset, 80, 792, false, true}, Case{TitleBar::Custom, 4, 654, true, true},
                        Case{TitleBar::System, 4, 792, false, false}}) {
    Bar bar;
    bar.mode = c.mode;
    bar.end = {BarItem::help()};
    bar.frame();
    const auto brand = rect_named("app_bar:brand");
    ASSERT_TRUE(brand) << static_cast<int>(c.mode);
    EXPECT_FLOAT_EQ(brand->min.x, c.brand_left);
    EXPECT_FLOAT_EQ(brand->min.y, 7);
    EXPECT_FLOAT_EQ(brand->max.y, 33);
    const auto help = rect_named("app_bar:help");
    ASSERT_TRUE(help);
    EXPECT_FLOAT_EQ(help->max.x, c.end_right);
    EXPECT_FLOAT_EQ(help->max.x - help->min.x, 26);
    EXPECT_EQ(rect_named("window:close").has_value(), c.caption_buttons);
    EXPECT_EQ(rect_named("window:drag").has_value(), c.drag);
    EXPECT_EQ(rect_named("app_bar"), bar.rect);
    EXPECT_EQ(last_bar_rect(bar.driver.ctx()), bar.rect);
  }
}

// Without a brand the row begins at 8, and each 26-wide button ends 4 before the next: 8 to 34, 38
// to 64, 68 to 94.
TEST(AppBarShow, StartItemsFollowTheMenuButtonFourApart) {
  Bar bar;
  bar.mode = TitleBar::System;
  bar.brand = "";
  bar.menu_rows = {menu::Item::action("file.open", "Open", "folder")};
  bar.start = {icon("open"), icon("save")};
  bar.frame();
  EXPECT_EQ(rect_named("app_bar:brand"), std::nullopt);
  EXPECT_EQ(bar.driver.ctx().memory().find_temp<BrandSlot>(brand_key()), nullptr);
  EXPECT_EQ(rect_named("app_bar:menu"), (Rect{{8, 7}, {34, 33}}));
  EXPECT_EQ(rect_named("app_bar:open"), (Rect{{38, 7}, {64, 33}}));
  EXPECT_EQ(rect_named("app_bar:save"), (Rect{{68, 7}, {94, 33}}));
}

// The slot lives in the context's temporary memory and carries the pass that drew it, which tells
// a fresh slot from a stale one. Dropping the brand must also remove the slot, or the old
// rectangle would outlive it.
TEST(AppBarShow, TheBrandLeavesItsReservedSlot) {
  Bar bar;
  bar.frame();
  const BrandSlot* slot = bar.driver.ctx().memory().find_temp<BrandSlot>(brand_key());
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->rect, rect_named("app_bar:brand"));
  EXPECT_EQ(slot->pass, bar.driver.ctx().pass());
  bar.brand = "";
  bar.frame();
  EXPECT_EQ(bar.driver.ctx().memory().find_temp<BrandSlot>(brand_key()), nullptr);
}

// The drag area covers the bar in Custom mode, the fixture's default. Both presses must stop at
// the icon, the disabled one included: it reports nothing, yet must not let the press through to
// move the window.
TEST(AppBarShow, AnIconOverTheDragAreaIsClickedAndMovesNothing) {
  Bar bar;
  bar.end = {icon("help"), icon("off", false)};
  bar.frame();
  const Vec2 help = *registry::handle_at("app_bar:help");
  const Vec2 off = *registry::handle_at("app_bar:off");
  bar.click(help);
  bar.click(off);
  EXPECT_EQ(bar.actions, (std::vector<BarAction>{BarAction{BarAction::Clicked{"help"}}}));
  EXPECT_TRUE(bar.port->calls.empty());
  // The bare bar beside them still moves the window.
  bar.driver.move_to({400, 20});
  bar.frame();
  bar.driver.press();
  bar.frame();
  bar.driver.move_to({440, 24});
  bar.frame();
  EXPECT_EQ(bar.actions.back(), (BarAction{BarAction::Window{WindowAction::of(WindowAction::Kind::StartDrag)}}));
}

// At 300 wide, collapsing the search makes enough room and nothing overflows. At 140 it does not,
// and the search, being leftmost, goes behind the more button.
TEST(AppBarShow, CollapsedSearchPillHideAndOverflow) {
  Bar bar;
  bar.mode = TitleBar::System;
  bar.rect = {{0, 0}, {300, 40}};
  bar.end = {search("find"), {BarItem::Pill{"update", "bell", "New", "", PillTone::Accent, true}}};
  bar.frame();
  // 300 - 8 (brand start) ... the field cannot keep 160: it shrinks to an icon.
  const auto find = rect_named("app_bar:find");
  ASSERT_TRUE(find);
  EXPECT_FLOAT_EQ(find->max.x - find->min.x, 26);
  EXPECT_EQ(rect_named("app_bar:more"), std::nullopt);
  // Its words keep the key after one blank, where a tooltip's with_key puts two.
  bar.frame();
  const auto& nodes = bar.driver.ctx().last_access_tree().nodes;
  EXPECT_TRUE(std::any_of(nodes.begin(), nodes.end(), [](const gui::AccessNode& n) {
    return n.role == gui::Role::Button && n.label == "Search commands (Ctrl+K)";
  }));
  bar.click(*registry::handle_at("app_bar:find"));
  bar.click(*registry::handle_at("app_bar:update:hide"));
  bar.click(*registry::handle_at("app_bar:update"));
  EXPECT_EQ(bar.actions, (std::vector<BarAction>{BarAction{BarAction::Search{"find"}},
                                                 BarAction{BarAction::Hide{"update"}},
                                                 BarAction{BarAction::Clicked{"update"}}}));
  // Narrower still: the leftmost end items go behind the more button.
  bar.rect = {{0, 0}, {140, 40}};
  bar.frame();
  EXPECT_TRUE(rect_named("app_bar:more"));
  EXPECT_EQ(rect_named("app_bar:find"), std::nullopt);
}

TEST(AppBarShow, TheTitleBarNodeAndTheTabStripRoom) {
  Bar bar;
  bar.mode = TitleBar::System;
  bar.with_tabs = true;
  bar.docs = {{"Rose", false, std::nullopt, std::nullopt}, {"Tulip", true, std::nullopt, std::nullopt}};
  bar.end = {BarItem::help()};
  bar.frame();
  bar.frame();
  const auto& nodes = bar.driver.ctx().last_access_tree().nodes;
  const auto title = std::find_if(nodes.begin(), nodes.end(),
                                  [](const gui::AccessNode& n) { return n.role == gui::Role::TitleBar; });
  ASSERT_NE(title, nodes.end());
  EXPECT_EQ(title->label, "Atelier");
  const Rect brand = *rect_named("app_bar:brand");
  EXPECT_FLOAT_EQ(bar.last.tabs_rect.min.x, brand.max.x + 4 + 4);
  // Counted from the right: 8 of margin, the 26-wide help button, then 8 before the strip, so it
  // ends at 758.
  EXPECT_FLOAT_EQ(bar.last.tabs_rect.max.x, 792 - 26 - 8);

  // Squeezed below 56 the strip is not drawn and its rectangle stays empty.
  bar.rect = {{0, 0}, {180, 40}};
  bar.frame();
  // The negated comparison holds for an inverted rectangle and for one with NaN edges alike; the
  // next check settles which empty value it is.
  EXPECT_FALSE(bar.last.tabs_rect.min.x <= bar.last.tabs_rect.max.x);
  EXPECT_EQ(bar.last.tabs_rect, gui::nothing_rect());
}


// The rows of the menu button and of the more button both register under the menu: prefix. The
// opening click must come first, because its last frame is the one that draws the rows and
// registers their handles. Opening a popup adds no action of its own, hence the exact counts.
TEST(AppBarShow, MenuRowsOverflowRowsAndTabsComeBackAsActions) {
  Bar bar;
  bar.mode = TitleBar::System;
  bar.rect = {{0, 0}, {320, 40}};
  bar.menu_rows = {menu::Item::action("file.open", "Open", "folder")};
  bar.with_tabs = true;
  bar.docs = {{"Rose", false, std::nullopt, std::nullopt}, {"Tulip", false, std::nullopt, std::nullopt}};
  bar.end = {{BarItem::Search{"find", "Search commands", "Ctrl+K"}}, icon("report"), BarItem::help()};
  bar.frame();
  ASSERT_TRUE(registry::handle_at("app_bar:menu"));
  bar.click(*registry::handle_at("app_bar:menu"));
  ASSERT_TRUE(registry::handle_at("menu:file.open"));
  bar.click(*registry::handle_at("menu:file.open"));
  ASSERT_EQ(bar.actions.size(), 1u);
  EXPECT_EQ(bar.actions.back(), (BarAction{BarAction::Menu{"file.open"}}));

  // The end group overflows: its items, the search first, sit behind the more button.
  ASSERT_TRUE(registry::handle_at("app_bar:more"));
  EXPECT_FALSE(registry::handle_at("app_bar:find"));
  bar.click(*registry::handle_at("app_bar:more"));
  ASSERT_TRUE(registry::handle_at("menu:find"));
  bar.click(*registry::handle_at("menu:find"));
  ASSERT_EQ(bar.actions.size(), 2u);
  EXPECT_EQ(bar.actions.back(), (BarAction{BarAction::Search{"find"}}));

  // With room the strip shows both tabs; a click on one comes back unchanged.
  bar.rect = {{0, 0}, {800, 40}};
  bar.frame();
  ASSERT_TRUE(registry::handle_at("tab:1"));
  bar.click(*registry::handle_at("tab:1"));
  ASSERT_FALSE(bar.actions.empty());
  EXPECT_EQ(bar.actions.back(), (BarAction{BarAction::Tab{tabs::TabAction{tabs::TabAction::Select{1}}}}));
}

// All three items are clicked, but the export action is disabled and the version text isn't
// clickable, so the notes alone arrive. Being clickable also makes a text a Link instead of a
// Label, while a disabled action stays a Button.
TEST(AppBarShow, DisabledItemsTakeNoClicksAndATextTurnsLabel) {
  Bar bar;
  bar.mode = TitleBar::System;
  bar.end = {{BarItem::Action{"export", "export", "Export", "Export the design", "", true, false}},
             {BarItem::Text{"version", "1.2.0", "", false}},
             {BarItem::Text{"notes", "Notes", "", true}}};
  bar.frame();
  bar.click(*registry::handle_at("app_bar:export"));
  bar.click(*registry::handle_at("app_bar:version"));
  bar.click(*registry::handle_at("app_bar:notes"));
  EXPECT_EQ(bar.actions, (std::vector<BarAction>{BarAction{BarAction::Clicked{"notes"}}}));
  const auto& nodes = bar.driver.ctx().last_access_tree().nodes;
  // The first node with the label wins; Unknown means that there is no such node, so a missing
  // item fails the role checks.
  const auto role_of = [&](std::string_view label) {
    for (const gui::AccessNode& n : nodes) {
      if (n.label == label) return n.role;
    }
    return gui::Role::Unknown;
  };
  EXPECT_EQ(role_of("1.2.0"), gui::Role::Label);
  EXPECT_EQ(role_of("Notes"), gui::Role::Link);
  EXPECT_EQ(role_of("Export"), gui::Role::Button);
}

}  // namespace
}  // namespace zorl::ui::app_bar
