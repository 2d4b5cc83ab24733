// The canvas's floating areas on the headless host through the frame driver: every button
// is found by its action in the last frame's tree, a click runs its row once, the thread
// menu opens, closes and applies, the percentage resets the zoom, the disabled fits, both
// forms of the view pill flip the flags of the "view.show" rows, the card's buttons, and
// the glyphs these areas draw are all in the font atlas.
#include "app/shell/canvas_areas.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/frame.hpp"
#include "app/state/canvas/area_rules.hpp"
#include "app/state/commands/bodies.hpp"
#include "product/tavelo.hpp"
#include "themes/themes.hpp"
#include "ui/look.hpp"
#include "ui/ui.hpp"
#include "ui/widgets.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/look/fonts.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/core/utf8.hpp"

namespace tavelo::app::shell {
namespace canvas_areas_test {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace cv = ::tavelo::app::canvas;
using cv::FloatArea;

// Corners run once around the square from (x, y), and the first is not repeated at the end.
// square_at(20, 0, 10) gives (20, 0), (30, 0), (30, 10), (20, 10).
std::vector<design::Node> square_at(double x, double y, double side) {
  using design::Node;
  return {Node::corner({x, y}), Node::corner({x + side, y}), Node::corner({x + side, y + side}),
          Node::corner({x, y + side})};
}

// The window's state with the product's look, its areas drawn at fixed places each frame.
struct Areas {
  // Declared before the window because the window is built on this driver's context. Members are
  // destroyed in reverse order, so the context outlives the window.
  gui::FrameDriver driver;
  std::unique_ptr<WindowApp> window;
  // Ids passed to the replaced run_command, in click order. Actions that change the state directly
  // leave it empty, and several tests rely on that difference.
  std::vector<std::string> commands;
  bool compact = false;
  // The areas draw() places each frame. The start card is left out here, and the tests of the card
  // replace the whole list with it alone.
  std::vector<FloatArea> shown{FloatArea::ZoomPill, FloatArea::ViewPill, FloatArea::SelectionBar};

  Areas() {
    ui::kit::look::register_hooks();
    zui::look::install_product(driver.ctx(), product(), classic_themes(), zorl::look::icons::base::SET);
    zui::look::install_classic(driver.ctx(), ui::kit::look::themes(), &ui::theme::style);
    // node() and labels() find everything through the accessibility tree, so it has to be on
    // before the first frame.
    driver.ctx().set_accessibility(true);
    window = std::make_unique<WindowApp>(driver.ctx(),
                                         [](Host& host) { return App::with_library(host, production::Library{}); });
    app().library.setup_done = true;
    app().sheet = SheetKind::None;
    // The runner only records the id and the command itself does not run: a click on Delete leaves
    // the object in the design. The lambda holds this, so the fixture has to stay where it was
    // constructed.
    app().run_command = [this](App&, std::string_view id) { commands.emplace_back(id); };
    app().front.design.objects.clear();
  }
  App& app() { return window->app(); }

  // Adds a 10 by 10 square with its corner at (x, 0). Tests use x = 0 and x = 20, which keeps two
  // objects apart. The thread index is passed on unchecked, so it may lie past the thread list.
  ObjectId add(double x, ThreadIndex thread = ThreadIndex{0}) {
    design::Area area;
    area.rings.push_back(square_at(x, 0, 10));
    return app().front.design.add(std::move(area), design::params::Style::Tatami, thread);
  }

  // Frames and clicks both draw through here, so a button is still at the position read from the
  // last tree when the click arrives. The pivot says which point of the area lands on the
  // position: {1, 1} at (1000, 700) puts the bottom right corner there.
  void draw(gui::Region& root) {
    for (const FloatArea a : shown) {
      gui::Area placed;
      // The id comes from the shared table, indexed by the enum value, so an area can later be
      // looked up by its name, as the card test does with "empty_state".
      placed.id = gui::WidgetId::named(cv::float_area_ids[static_cast<std::size_t>(a)]);
      switch (a) {
        case FloatArea::EmptyState: placed.position = {500, 300};
          placed.pivot = {0.5f, 0.5f};
          break;
        case FloatArea::ViewPill: placed.position = {14, 700};
          placed.pivot = {0.0f, 1.0f};
          break;
        case FloatArea::ZoomPill: placed.position = {1000, 700};
          placed.pivot = {1.0f, 1.0f};
          break;
        case FloatArea::SelectionBar: placed.position = {500, 200};
          placed.pivot = {0.5f, 1.0f};
          break;
      }
      placed.order = a == FloatArea::SelectionBar ? gui::Order::Foreground : gui::Order::Middle;
      (void)gui::show_area(root.ctx(), placed, [&](gui::Region& r) { area_content(a, r, app(), compact); });
    }
  }
  void frame() {
    driver.frame([&](gui::Region& root) { draw(root); });
  }
  // Lookups read the last finished frame. After a change to the state at least one frame has to
  // run before node() or labels() can show it.
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Returns the first node with exactly this label that also has bounds, or null. The pointer
  // leads into the last frame's tree, so it is to be used before another frame is drawn.
  const gui::AccessNode* node(std::string_view label) {
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.label == label && n.bounds) return &n;
    }
    return nullptr;
  }
  // Copies the labels, so the list stays valid over later frames. Unlike node(), it also takes
  // nodes without bounds.
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) out.push_back(n.label);
    return out;
  }
  void click_at(gui::Vec2 at) {
    (void)driver.click(at, [&](gui::Region& root) { draw(root); });
    // Clicks a person makes are apart in time.
    for (int i = 0; i < 5; ++i) {
      // Five steps of 0.1 put 0.5 between one click and the next, so opening and closing a menu is
      // not taken for a double click. The frame after each step also lets the tree show the result
      // before the caller looks.
      driver.wait(0.1);
      frame();
    }
  }
  // A missing label fails the test, but the ASSERT returns only from this helper and the calling
  // test goes on.
  void click(std::string_view label) {
    const gui::AccessNode* n = node(label);
    ASSERT_NE(n, nullptr) << label;
    click_at(gui::centre_of(*n->bounds));
  }
};

// Finds a rectangle by its name in the registry instead of the accessibility tree. If a name is
// visited more than once the last one wins; an unknown name gives nullopt.
std::optional<gui::Rect> published(std::string_view name) {
  std::optional<gui::Rect> found;
  zui::registry::visit_rects([&](std::string_view n, const gui::Rect& r) {
    if (n == name) found = r;
  });
  return found;
}

bool has(const std::vector<std::string>& labels, std::string_view label) {
  return std::find(labels.begin(), labels.end(), label) != labels.end();
}

TEST(CanvasAreas, EveryButtonIsFoundByItsAction) {
  Areas a;
  const ObjectId one = a.add(0);
  a.app().front.selection = {one};
  a.frames(3);
  auto labels = a.labels();
  for (const char* label : {"Thread", "Duplicate", "Edit points", "Edit stitches one by one", "Delete", "Zoom out",
                            "Zoom 100%", "Zoom in", "Fit the selection", "Fit the design", "Fit the hoop",
                            "Previous view", "Thread shading", "Stitches", "Needle penetrations (zoom in to see them)",
                            "Density map: amber is dense, red is over the limit", "Shape outlines"}) {
    EXPECT_TRUE(has(labels, label)) << label;
  }
  EXPECT_FALSE(has(labels, "Group: select and move together"));
  EXPECT_FALSE(has(labels, "icon button"));
  // Goes by role and not by label, so it also covers buttons that the list above does not name.
  for (const gui::AccessNode& n : a.driver.ctx().last_access_tree().nodes) {
    if (n.role == gui::Role::Button) {
      EXPECT_FALSE(n.label.empty()) << "a button without a name";
    }
  }

  // Two loose objects: Group instead of the editing tools; a whole group: Ungroup.
  const ObjectId two = a.add(20);
  a.app().front.selection = {one, two};
  a.frames(2);
  labels = a.labels();
  EXPECT_TRUE(has(labels, "Group: select and move together"));
  EXPECT_FALSE(has(labels, "Edit points"));
  EXPECT_FALSE(has(labels, "Ungroup"));
  // Both objects get the same group number and both are selected, which makes the selection one
  // whole group.
  for (auto& o : a.app().front.design.objects) o.group = 7;
  a.frames(2);
  labels = a.labels();
  EXPECT_TRUE(has(labels, "Ungroup"));
  ASSERT_NE(a.node("Ungroup"), nullptr);
  EXPECT_EQ(a.node("Ungroup")->selected, std::optional<bool>(true));

  // The folded view pill is one "View" button.
  a.compact = true;
  a.frames(2);
  labels = a.labels();
  EXPECT_TRUE(has(labels, "View"));
  EXPECT_FALSE(has(labels, "Shape outlines"));
}

TEST(CanvasAreas, AClickRunsItsRowOnce) {
  struct Case {
    const char* button;
    const char* command;
  };
  for (const Case c : {Case{"Duplicate", "edit.duplicate"}, Case{"Delete", "edit.delete"},
                       Case{"Edit points", "tool.points"}, Case{"Edit stitches one by one", "tool.stitches"},
                       Case{"Zoom in", "view.zoom_in"}, Case{"Zoom out", "view.zoom_out"},
                       Case{"Fit the selection", "view.fit_selection"}, Case{"Fit the hoop", "view.fit_hoop"},
                       Case{"Fit the design", "view.fit_design"}}) {
    // A new fixture for each button starts with an empty command list and an untouched view.
    Areas a;
    a.app().front.selection = {a.add(0)};
    a.frames(3);
    a.click(c.button);
    // Comparing the whole list checks the count as well as the id: a click that ran twice would
    // give two entries and fail.
    EXPECT_EQ(a.commands, std::vector<std::string>{c.command}) << c.button;
  }
  Areas a;
  const ObjectId one = a.add(0);
  a.app().front.selection = {one, a.add(20)};
  a.frames(3);
  a.click("Group: select and move together");
  EXPECT_EQ(a.commands, std::vector<std::string>{"object.group"});
}

TEST(CanvasAreas, DisabledFitsDoNotRun) {
  Areas a;
  a.app().front.selection.clear();
  // With no earlier view to return to, "Previous view" is disabled, just as the empty selection
  // disables "Fit the selection".
  a.app().front.camera.history.clear();
  a.frames(3);
  for (const char* label : {"Fit the selection", "Previous view"}) {
    const gui::AccessNode* n = a.node(label);
    ASSERT_NE(n, nullptr) << label;
    EXPECT_TRUE(n->disabled) << label;
    // A disabled button still has bounds, so a real click lands on its centre; the command list
    // must stay empty afterwards.
    a.click(label);
  }
  EXPECT_TRUE(a.commands.empty());
  // One stored view is enough to enable the button. The frames that follow are needed because
  // node() would otherwise still read the disabled one.
  a.app().front.camera.push_view();
  a.frames(2);
  EXPECT_FALSE(a.node("Previous view")->disabled);
  a.click("Previous view");
  EXPECT_EQ(a.commands, std::vector<std::string>{"view.previous"});
}

TEST(CanvasAreas, ThePercentageResetsZoomAndPan) {
  Areas a;
  auto& cam = a.app().front.camera;
  // The label is relative to a zoom of 4.0, which counts as 100%: 10.0 / 4.0 = 2.5, shown as 250%.
  cam.zoom = 10.0;
  cam.pan = {30.0, -20.0};
  cam.push_view();
  a.frames(3);
  ASSERT_NE(a.node("Zoom 250%"), nullptr);
  a.click("Zoom 250%");
  EXPECT_EQ(cam.zoom, 4.0);
  EXPECT_EQ(cam.pan.x, 0.0);
  EXPECT_EQ(cam.pan.y, 0.0);
  // Still the one view pushed above: the reset neither adds to the history nor clears it.
  EXPECT_EQ(cam.history.size(), 1u);
  // The reset changes the camera itself and does not go through run_command.
  EXPECT_TRUE(a.commands.empty());
  EXPECT_NE(a.node("Zoom 100%"), nullptr);
}

TEST(CanvasAreas, TheThreadMenuOpensClosesAndApplies) {
  Areas a;
  auto& d = a.app().front.design;
  d.threads = {design::Thread::make("Red", {200, 20, 20}), design::Thread::make("Blue", {20, 20, 200}),
               design::Thread::make("Gold", {220, 180, 40})};
  // Index 1 is "Blue", so the menu has to mark the middle row and not merely the first.
  const ObjectId one = a.add(0, ThreadIndex{1});
  a.app().front.selection = {one};
  a.frames(3);
  EXPECT_EQ(a.node("Gold"), nullptr);
  a.click("Thread");
  ASSERT_NE(a.node("Gold"), nullptr) << "the menu lists the threads";
  // The current thread's row is the marked one.
  bool blue_marked = false;
  for (const gui::AccessNode& n : a.driver.ctx().last_access_tree().nodes) {
    if (n.label == "Blue" && n.selected == std::optional<bool>(true)) blue_marked = true;
    if (n.label == "Red" || n.label == "Gold") {
      // Not equal to true accepts both a node that says false and one that carries no selected
      // state.
      EXPECT_NE(n.selected, std::optional<bool>(true)) << n.label;
    }
  }
  EXPECT_TRUE(blue_marked);
  a.click("Thread");
  EXPECT_EQ(a.node("Gold"), nullptr) << "a second click closes it";

  a.click("Thread");
  // Both flags are cleared after the menu is open, so that a set edited flag can only come from
  // the pick.
  a.app().front.history.changed = false;
  a.app().front.edited = false;
  ASSERT_TRUE(published("dialog:list:Gold"));
  a.click_at(gui::centre_of(*published("dialog:list:Gold")));
  // "Gold" is the third thread, index 2; the object started at index 1.
  EXPECT_EQ(d.objects[0].color.value, 2u);
  EXPECT_TRUE(a.app().front.edited);
  EXPECT_EQ(a.node("Gold"), nullptr) << "a pick closes the menu";

  // Choosing the thread that is already current applies it all the same.
  a.click("Thread");
  // The object already has index 2, so its colour cannot show that the second pick was applied.
  // Only the edited flag can.
  a.app().front.edited = false;
  a.click_at(gui::centre_of(*published("dialog:list:Gold")));
  EXPECT_TRUE(a.app().front.edited);
  EXPECT_TRUE(a.commands.empty());
}

TEST(CanvasAreas, PastTheThreadsTheSwatchIsGreyAndNoRowIsMarked) {
  Areas a;
  auto& d = a.app().front.design;
  d.threads = {design::Thread::make("Red", {200, 20, 20})};
  // Index 5 with a single thread in the list: the object refers to a thread that does not exist,
  // and the menu still has to open.
  a.app().front.selection = {a.add(0, ThreadIndex{5})};
  a.frames(3);
  a.click("Thread");
  for (const gui::AccessNode& n : a.driver.ctx().last_access_tree().nodes) {
    if (n.label == "Red") {
      EXPECT_NE(n.selected, std::optional<bool>(true));
    }
  }
  EXPECT_EQ(d.thread(ThreadIndex{5}).rgb, (Rgb{128, 128, 128}));
}

TEST(CanvasAreas, BothViewPillFormsFlipTheRowsFlags) {
  for (std::size_t i = 0; i < cv::view_toggles.size(); ++i) {
    const cv::ViewToggle& v = cv::view_toggles[i];
    // Reads the flag through the command's own row, with empty arguments, so the test needs no
    // knowledge of where each flag is stored.
    const auto checked = [&](App& app) {
      return bodies::checked(v.command)(app, zorl::commands::registry::detail::empty_object());
    };
    Areas a;
    a.frames(3);
    const bool before = checked(a.app());
    // The wide pill's button is named by its hover text before the key hint.
    const std::string name(ui::widgets::split_button_text(v.hover).label);
    a.click(name);
    EXPECT_EQ(checked(a.app()), !before) << v.command;
    // The button shows the flag's state in the next frame.
    EXPECT_EQ(a.node(name)->selected, std::optional<bool>(!before)) << v.command;

    // The same fixture goes on in the folded form. The wide button has flipped the flag once, so
    // the menu item has to bring it back to its first value.
    a.compact = true;
    a.frames(2);
    a.click("View");
    // The folded menu's items are named by menu_label, not by the split hover text used for the
    // wide pill.
    const gui::AccessNode* item = a.node(cv::menu_label(v.hover));
    ASSERT_NE(item, nullptr) << v.command;
    a.click_at(gui::centre_of(*item->bounds));
    EXPECT_EQ(checked(a.app()), before) << v.command;
    // Both forms flip the flag directly, so nothing reaches run_command.
    EXPECT_TRUE(a.commands.empty());
  }
}

TEST(CanvasAreas, TheCardsButtons) {
  struct Case {
    const char* button;
    const char* command;
  };
  for (const Case c : {Case{"Draw a fill", "tool.fill"}, Case{"Add text", "tool.text"},
                       Case{"Samples\u2026", "help.tutorials"}}) {
    Areas a;
    a.shown = {FloatArea::EmptyState};
    a.frames(3);
    ASSERT_NE(a.node("Start a design"), nullptr);
    a.click(c.button);
    EXPECT_EQ(a.commands, std::vector<std::string>{c.command}) << c.button;
  }
  // The three buttons start 25 points into the 320-point row.
  Areas a;
  a.shown = {FloatArea::EmptyState};
  a.frames(3);
  const gui::AccessNode* title = a.node("Start a design");
  const gui::AccessNode* fill = a.node("Draw a fill");
  ASSERT_TRUE(title && fill);
  const auto card = gui::area_last_rect(a.driver.ctx(), gui::WidgetId::named("empty_state"));
  ASSERT_TRUE(card);
  // The row is 320 wide with a margin of 22 on each side, which makes 364.
  EXPECT_NEAR(card->width(), 320.0f + 44.0f, 4.0f);
  // (The card's stroke lies outside its 22-point margin.)
  const float lead = fill->bounds->min.x - (card->min.x + 22.0f);
  EXPECT_GE(lead, 25.0f);
  EXPECT_LE(lead, 27.0f);
  // Centred on its place.
  EXPECT_NEAR(gui::centre_of(*card).x, 500.0f, 1.0f);
}

// The ellipsis of the texts and every icon these areas name are baked into the fonts
// they draw in, so none of them comes out as the missing-glyph box.
TEST(CanvasAreasData, TheirGlyphsAreInTheAtlas) {
  gui::FrameDriver d;
  ui::kit::look::install_look(d.ctx());
  d.frames(2, [](gui::Region&) {});
  // Both ends of a range belong to it.
  const auto in_ranges = [](std::span<const gui::GlyphRange> ranges, char32_t c) {
    return std::any_of(ranges.begin(), ranges.end(), [&](const gui::GlyphRange& r) { return r.first <= c && c <= r.last; });
  };
  // Lays out one character alone in the given family and returns its glyph. Anything other than
  // one row with one glyph gives a default-made PlacedGlyph.
  const auto placed = [&](std::string_view family, char32_t c) {
    gui::TextFormat f;
    f.font = {16.0f, std::string(family)};
    std::string s;
    zorl::core::utf8::append(s, c);
    const auto galley = gui::layout(d.ctx(), s, f);
    gui::PlacedGlyph g;
    if (galley->rows.size() == 1 && galley->rows[0].glyphs.size() == 1) g = galley->rows[0].glyphs[0];
    return g;
  };
  // What a character missing from the atlas comes out as: the font's fallback glyph.
  const auto drawn = [&](std::string_view family, char32_t c) {
    const gui::PlacedGlyph g = placed(family, c);
    const gui::PlacedGlyph missing = placed(family, U'\uE000');
    // A character counts as drawn when it has width and visible ink and differs from the fallback
    // glyph in advance or in ink; one difference is enough.
    return g.advance > 0 && gui::is_positive(g.ink) && (g.advance != missing.advance || g.ink != missing.ink);
  };
  ASSERT_FALSE(drawn(zorl::look::fonts::icon_family_name, U'\uE000')) << "the check cannot tell a missing glyph";
  EXPECT_TRUE(in_ranges(zorl::look::fonts::text_ranges(), U'\u2026'));
  EXPECT_TRUE(drawn("", U'\u2026'));
  // The semibold family is checked separately, since a glyph present in one family says nothing
  // about another.
  EXPECT_TRUE(drawn("ui-semibold", U'\u2026'));
  const auto icon_ranges = zorl::look::fonts::icon_ranges();
  std::vector<std::string_view> ids{"copy", "link", "link_break", "nodes", "needle", "delete", "zoom_out",
                                    "zoom_in", "fit_selection", "fit_content", "fit", "previous_view", "eye",
                                    "chevron", "magic_wand", "image"};
  // The toggles' icons come from the table itself, so a toggle added there is checked without a
  // change here.
  for (const cv::ViewToggle& v : cv::view_toggles) ids.push_back(v.icon);
  for (const std::string_view id : ids) {
    const auto resolved = ui::kit::look::ICONS.resolve(id);
    EXPECT_FALSE(resolved.fallback) << id;
    // An icon may resolve to something other than a font glyph. get_if then gives null, and the
    // ASSERT stops before g->ch is read.
    const auto* g = std::get_if<zorl::look::icons::Glyph>(&resolved.icon);
    ASSERT_NE(g, nullptr) << id;
    EXPECT_TRUE(in_ranges(icon_ranges, g->ch)) << id;
    EXPECT_TRUE(drawn(zorl::look::fonts::icon_family_name, g->ch)) << id;
    // In a label (the card's import button, the folded pill) the text family draws it too.
    EXPECT_TRUE(drawn("", g->ch)) << id;
  }
}

}  // namespace
}  // namespace canvas_areas_test
}  // namespace tavelo::app::shell
