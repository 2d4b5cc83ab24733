/*
 * Draws the preferences page list, page header, fact blocks and strip through a gui::FrameDriver
 * and checks what comes out: painted shapes, rects published in the registry and nodes of the
 * access tree. The page list tests go through `List`, whose `frame` must run before its lookups,
 * because they read what the last frame left behind. The block tests draw into a column through
 * `twice`. Expected gaps and heights are computed from theme tokens, so a changed token moves both
 * sides of a comparison. Pointer input is followed by a drawn frame before the next step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/theme/readability.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/prefs.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui::prefs {
namespace {

namespace pp = product::prefs;
using gui::Rect;
using test_support::all_of;
using test_support::published_rect;

// Derives the texts from the id so that a test can find them again: "canvas" gives the title "Page
// canvas" and the summary "About canvas.". The heading test also relies on the "Page " prefix to
// tell row titles from headings.
pp::Page titled_page(std::string id, pp::Group group) {
  pp::Page p;
  p.id = id;
  p.title = "Page " + id;
  p.icon = "prefs_" + id;
  p.summary = "About " + id + ".";
  p.group = group;
  return p;
}

const Rect list_rect{{10, 20}, {198, 600}};

// The page list alone in a frame, drawn into `list_rect`.
struct List {
  gui::FrameDriver driver;
  std::vector<Page> pages;
  PrefsState state;
  bool searching = false;
  gui::FrameResult result;

  gui::FrameResult frame() {
    result = driver.frame([&](Region& root) {
      // Cleared before the sidebar publishes again, so that `row` reads rects of the latest frame.
      registry::clear_handles();
      sidebar(root, pages, theme::Tokens::get(), list_rect, searching, state);
    });
    return result;
  }
  Rect row(std::string_view id) const {
    const auto r = published_rect("prefs:page:" + std::string(id));
    // A row that was not published fails the test here, but the empty rect lets the remaining
    // checks run instead of dereferencing nothing.
    EXPECT_TRUE(r) << id;
    return r.value_or(Rect{});
  }
  std::vector<std::string> selected_tabs() {
    std::vector<std::string> out;
    // Reads the tree of the last frame drawn and keeps its order, so comparing with a one-element
    // list also proves that no second tab is selected.
    for (const gui::AccessNode& node : driver.ctx().last_access_tree().nodes) {
      if (node.role == gui::Role::Tab && node.selected == true) out.push_back(node.label);
    }
    return out;
  }
  // The colour of the text painted with exactly this text.
  std::optional<gui::Color> ink_of(std::string_view text) const {
    // The first match wins, and nullopt means the text was not painted. It searches `result`, so
    // it knows nothing before the first `frame`.
    for (const auto& t : all_of<gui::shape::Text>(result)) {
      if (t.galley && t.galley->text == text) return t.color;
    }
    return std::nullopt;
  }
};

TEST(PrefsSidebar, HeadingsOnlyWhereTheGroupChanges) {
  const theme::Tokens t = theme::Tokens::get();
  struct Case {
    const char* name;
    std::vector<Page> pages;
    float first_top;  // the first row's top below the list's top
    std::vector<float> steps;  // from one row's top to the next
    std::vector<std::string> headings;
  };
  const float row = t.size_16 + t.space_03 + t.space_01;  // a row and the list's spacing
  // What a heading adds to the step between two rows: the gap above it, its own height and one
  // more list spacing.
  const float heading = t.space_05 + t.space_10 + t.space_01;
  // In the first case the groups run 0, 1, 1, 2. The step into "look" and the step into "work"
  // each change the group and cost row + heading, while "look" to "theme" stays in group 1 and
  // costs only row. Group 0 has no heading, so the first row starts at 0.
  const Case cases[] = {
      {"ungrouped first, then two groups",
       {titled_page("general", 0), titled_page("look", 1), titled_page("theme", 1), titled_page("work", 2)},
       0,
       {row + heading, row, row + heading},
       {"LOOK", "WORK"}},
      {"a grouped first row gets its gap and heading",
       {titled_page("input", 3), titled_page("extend", 4)},
       heading,
       {row + heading},
       {"INPUT", "EXTEND"}},
      {"group 0 twice, no heading", {titled_page("a", 0), titled_page("b", 0)}, 0, {row}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    List l;
    l.pages = c.pages;
    // Each frame overwrites `result` and the published rects, so the measurements below are those
    // of the second one.
    l.frame();
    l.frame();
    EXPECT_FLOAT_EQ(l.row(c.pages.front().id).min.y - list_rect.min.y, c.first_top);
    // `steps` has one entry fewer than `pages`: steps[i - 1] is the distance from page i - 1 to
    // page i.
    for (std::size_t i = 1; i < c.pages.size(); ++i) {
      EXPECT_FLOAT_EQ(l.row(c.pages[i].id).min.y - l.row(c.pages[i - 1].id).min.y, c.steps[i - 1]) << i;
    }
    EXPECT_FLOAT_EQ(l.row(c.pages.front().id).height(), t.size_16 + t.space_03);
    EXPECT_FLOAT_EQ(l.row(c.pages.front().id).width(), list_rect.width());
    // Headings have no published name here, so they are recognised as dim text that does not start
    // with "Page ". Comparing whole vectors checks their order and catches an extra heading as
    // well as a missing one.
    std::vector<std::string> painted;
    for (const auto& text : all_of<gui::shape::Text>(l.result)) {
      if (text.galley && text.color == t.form_dim && !text.galley->text.starts_with("Page ")) {
        painted.push_back(text.galley->text);
      }
    }
    EXPECT_EQ(painted, c.headings);
  }
}

TEST(PrefsSidebar, SelectionSearchAndClicks) {
  List l;
  l.pages = {titled_page("general", 0), titled_page("canvas", 2), titled_page("keys", 3)};
  l.state.page = "canvas";
  l.frame();
  l.frame();
  EXPECT_EQ(l.selected_tabs(), (std::vector<std::string>{"Page canvas"}));

  // While a search is active no row is selected, not even the page shown.
  l.searching = true;
  // The state of a search begun on "canvas". The sidebar learns of the search from the `searching`
  // argument, so the flag and these two fields are set together.
  l.state.query = "zoom";
  l.state.before_search = "canvas";
  l.frame();
  EXPECT_TRUE(l.selected_tabs().empty());

  // A click ends the search and shows the page clicked.
  const gui::Vec2 at = gui::centre_of(l.row("keys"));
  // Move, press and release each get their own frame, so the list sees the pointer arrive, go down
  // and come up in turn.
  l.driver.move_to(at);
  l.frame();
  l.driver.press();
  l.frame();
  l.driver.release();
  l.frame();
  EXPECT_EQ(l.state.page, "keys");
  EXPECT_EQ(l.state.query, "");
  EXPECT_FALSE(l.state.before_search);
  // The click changed only `state`. The flag belongs to the caller, so the test lowers it before
  // expecting a selected row again.
  l.searching = false;
  l.frame();
  EXPECT_EQ(l.selected_tabs(), (std::vector<std::string>{"Page keys"}));
  // Rows that are not selected must be focusable too, or the keyboard could not reach the other
  // pages.
  for (const gui::AccessNode& node : l.driver.ctx().last_access_tree().nodes) {
    if (node.role == gui::Role::Tab) {
      EXPECT_TRUE(node.focusable) << node.label;
    }
  }
}

TEST(PrefsSidebar, SelectedInkStandsOutOrFallsBack) {
  theme::Tokens base = theme::Tokens::get();
  struct Case {
    const char* name;
    bool low_contrast;
  };
  for (const Case& c : {Case{"built-in", false}, Case{"primary too close to the selection", true}}) {
    SCOPED_TRACE(c.name);
    theme::Tokens t = base;
    // With both colours equal the contrast ratio is 1, which is below the 1.5 checked further
    // down, so the selected row has to fall back to `selected_ink`.
    if (c.low_contrast) t.form_primary = t.selected_bg;
    // Set in both cases, so the built-in case also proves that the fallback ink is not used when
    // the primary colour reads well.
    t.selected_ink = {10, 20, 30, 255};
    // Must be in force before the first frame, because `List::frame` fetches the tokens anew each
    // time.
    test_support::TokensInForce in_force(t);
    List l;
    l.pages = {titled_page("general", 0), titled_page("canvas", 0)};
    l.state.page = "canvas";
    l.frame();
    l.frame();
    // Checks the premise of the case itself. If the built-in theme changed enough to drop below
    // 1.5, this would fail and explain the ink mismatch after it.
    const bool primary_reads = theme::contrast_ratio(t.form_primary, t.selected_bg) >= 1.5;
    EXPECT_EQ(primary_reads, !c.low_contrast);
    EXPECT_EQ(l.ink_of("Page canvas"), c.low_contrast ? t.selected_ink : t.form_primary);
    EXPECT_EQ(l.ink_of("Page general"), t.form_ink);
    // The selected row's background.
    bool filled = false;
    // The fill must cover exactly the row's published rect; a selection-coloured shape elsewhere
    // does not count.
    for (const auto& r : all_of<gui::shape::Rect>(l.result)) {
      if (r.rect == l.row("canvas") && r.fill == t.selected_bg) filled = true;
    }
    EXPECT_TRUE(filled);
  }
}

// ---- the page header, fact blocks and the strip ----

// One frame of `draw` in a column, then the same again so last-frame widths settle.
template <class F>
gui::FrameResult twice(gui::FrameDriver& driver, F&& draw) {
  // `draw` runs twice, so variables it assigns by reference hold the values of the second frame,
  // the same one that is returned.
  test_support::in_frame(driver, draw, 500);
  return test_support::in_frame(driver, draw, 500);
}

TEST(PrefsBlocks, PageHeaderTitleThenSummaryCloser) {
  gui::FrameDriver driver;
  const theme::Tokens t = theme::Tokens::get();
  Rect after;
  const gui::FrameResult f = twice(driver, [&](Region& ui) {
    // Sets a known item spacing, since the header's own gap is checked as a reduction of it.
    ui.style_mut().spacing.item_spacing.y = t.space_06;
    page_header(ui, titled_page("canvas", 2));
    // A probe standing for whatever follows the header. Its top shows whether the tighter spacing
    // inside the header leaks out.
    after = ui.allocate({10, 10}, gui::Sense::hover()).rect;
  });
  std::optional<gui::shape::Text> title, summary;
  for (const auto& text : all_of<gui::shape::Text>(f)) {
    if (text.galley->text == "Page canvas") title = text;
    if (text.galley->text == "About canvas.") summary = text;
  }
  ASSERT_TRUE(title && summary);
  EXPECT_EQ(title->galley->font, (gui::FontId{t.size_12, "ui-semibold"}));
  EXPECT_EQ(title->color, t.form_ink);
  EXPECT_EQ(summary->color, t.form_dim);
  // A text's position is its top, so adding the laid-out height gives the bottom edge. The gap to
  // the summary is then space_06 less space_04.
  const float title_bottom = title->pos.y + title->galley->size().y;
  EXPECT_FLOAT_EQ(summary->pos.y - title_bottom, t.space_06 - t.space_04);
  EXPECT_FLOAT_EQ(after.min.y, summary->pos.y + summary->galley->size().y + t.space_06)
      << "what follows keeps its distance from the summary";
  bool heading = false;
  for (const gui::AccessNode& node : driver.ctx().last_access_tree().nodes) {
    if (node.role == gui::Role::Heading && node.label == "Page canvas") heading = true;
  }
  EXPECT_TRUE(heading);
}

TEST(PrefsBlocks, AnEmptyFactBlockDrawsNothing) {
  gui::FrameDriver driver;
  PrefsEnv env;
  PrefsState state;
  Values values;
  Cx cx(state, values, env, 0);
  Rect used;
  const gui::FrameResult f = twice(driver, [&](Region& ui) {
    PageFacts empty;
    // Page and section only name the block. With no rows, note, buttons or status there is nothing
    // to draw, and even a section title would fail the checks below.
    empty.page = "p";
    empty.section = "s";
    page_facts(ui, cx, empty);
    used = ui.used_rect();
  });
  EXPECT_FALSE(gui::is_positive(used));
  EXPECT_TRUE(all_of<gui::shape::Text>(f).empty());
}

TEST(PrefsBlocks, FactBlockRowsNoteAndButtons) {
  gui::FrameDriver driver;
  PrefsEnv env;
  PrefsState state;
  Values values;
  Cx cx(state, values, env, 0);
  PageFacts facts;
  facts.page = "p";
  facts.section = "s";
  facts.rows = {{"Version", "1.2.3"}};
  facts.note = "A note under the rows.";
  // After id and label come the tooltip and whether the button is enabled: "copy" can be pressed,
  // "off" cannot.
  facts.buttons = {{"copy", "Copy", "", true, 0}, {"off", "Off", "Not now", false, 0}};
  facts.status = "All good";
  facts.tone = 3;
  const auto draw = [&](Region& ui) { page_facts(ui, cx, facts); };
  twice(driver, draw);
  const auto copy = published_rect("prefs:button:copy");
  const auto off = published_rect("prefs:button:off");
  ASSERT_TRUE(copy && off);
  EXPECT_LT(copy->max.x, off->min.x) << "buttons in list order along one row";
  EXPECT_FLOAT_EQ(copy->min.y, off->min.y);
  EXPECT_TRUE(published_rect("dialog:status:All good"));

  // The disabled button goes first and must leave `pressed` empty; the enabled one must then
  // report its own id.
  for (const auto& [id, want] : {std::pair{"off", false}, std::pair{"copy", true}}) {
    SCOPED_TRACE(id);
    // `cx` outlives the frames here, so a press from an earlier round would otherwise still be
    // there.
    cx.pressed.reset();
    test_support::click_over(driver, gui::centre_of(*published_rect(std::string("prefs:button:") + id)),
                             [&] { return test_support::in_frame(driver, draw, 500); });
    EXPECT_EQ(cx.pressed.has_value(), want);
    if (want) {
      EXPECT_EQ(cx.pressed, id);
    }
  }
}

TEST(PrefsBlocks, ADisabledButtonStillShowsItsTooltip) {
  gui::FrameDriver driver;
  PrefsEnv env;
  PrefsState state;
  Values values;
  Cx cx(state, values, env, 0);
  PageFacts facts;
  // A block with buttons alone, without rows or note, is still drawn, unlike the empty one above.
  facts.buttons = {{"off", "Off", "Not while a check runs", false, 0}, {"on", "On", "Starts a check", true, 0}};
  const auto draw = [&](Region& ui) { page_facts(ui, cx, facts); };
  twice(driver, draw);
  const auto painted = [](const gui::FrameResult& f, std::string_view text) {
    return std::ranges::any_of(all_of<gui::shape::Text>(f), [&](const auto& t) { return t.galley->text == text; });
  };
  for (const auto& [id, tip] : {std::pair{"off", "Not while a check runs"}, std::pair{"on", "Starts a check"}}) {
    SCOPED_TRACE(id);
    driver.move_to(gui::centre_of(*published_rect(std::string("prefs:button:") + id)));
    test_support::in_frame(driver, draw, 500);
    test_support::in_frame(driver, draw, 500);
    EXPECT_FALSE(painted(test_support::in_frame(driver, draw, 500), tip)) << "not before the delay";
    // Three frames over the button have shown no tooltip. After this wait one frame is drawn
    // before the one that is checked.
    driver.wait(2.0);
    test_support::in_frame(driver, draw, 500);
    EXPECT_TRUE(painted(test_support::in_frame(driver, draw, 500), tip));
  }
}

TEST(PrefsBlocks, StripButtonsReadInListOrderAtTheRightEnd) {
  gui::FrameDriver driver;
  const Strip s{"Signed in as ada", {{"a", "Account", "", true, 0}, {"b", "Sign out", "", true, 1}}};
  // Overwritten by each frame with what `strip` returns, so after the click it holds the answer of
  // the last frame drawn.
  std::optional<std::string> pressed;
  const auto draw = [&](Region& ui) { pressed = strip(ui, s); };
  twice(driver, draw);
  const auto band = published_rect("prefs:strip");
  const auto a = published_rect("prefs:strip:a");
  const auto b = published_rect("prefs:strip:b");
  ASSERT_TRUE(band && a && b);
  const theme::Tokens t = theme::Tokens::get();
  EXPECT_FLOAT_EQ(band->height(), t.size_16 + t.space_07);
  EXPECT_FLOAT_EQ(band->width(), 500);
  EXPECT_LT(a->max.x, b->min.x);
  // The last button ends space_07 short of the band's right edge, which pins the group to the
  // right while "a" stays left of "b".
  EXPECT_FLOAT_EQ(b->max.x, band->max.x - t.space_07);
  // Half a point of tolerance allows for rounding when the button is centred in the band.
  EXPECT_NEAR((b->min.y + b->max.y) / 2, (band->min.y + band->max.y) / 2, 0.5f);
  test_support::click_over(driver, gui::centre_of(*a), [&] { return test_support::in_frame(driver, draw, 500); });
  EXPECT_EQ(pressed, "a");
}

}  // namespace
}  // namespace zorl::ui::prefs
