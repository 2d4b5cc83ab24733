/*
 * Drives the settings search one frame at a time and checks what it leaves in the state, the event
 * queue and the published rectangles. Most tests share a small schema and a harness that keeps the
 * state between frames and passes it to the search in a new context each frame. Input queued on
 * the driver reaches the next frame, where drive_search looks at it before the box is drawn, so
 * events it takes are gone by then. Focus and cursor checks run extra frames, because their
 * effects need to hold after the frame that caused them. The hit list and the results view are
 * also tested on their own.
 */
#include "zorl/ui/settings_search.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/text_edit.hpp"
#include "zorl/ui/prefs.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui::prefs {
namespace {

using gui::Key;
using gui::Modifiers;
using gui::Vec2;
using product::prefs::Def;
using product::prefs::Shown;
using theme::Tokens;
using test_support::TokensInForce;
using test_support::published_rect;
namespace kind = product::prefs::kind;

// Builds a boolean field whose page is the part of its id before the first dot, so "look.ui_scale"
// lands on page "look". An id without a dot would be its own page name.
Field field(std::string id, std::string label, Shown shown = Shown::Always) {
  Field f;
  // Read before the id is moved from on the next line; afterwards the string's content could not
  // be relied on.
  f.page = id.substr(0, id.find('.'));
  f.id = std::move(id);
  f.label = std::move(label);
  f.section = "General";
  f.kind = kind::Bool{};
  f.default_value = Def::boolean(false);
  f.shown_when = shown;
  return f;
}

// Two pages whose fields "scale" finds: three results across them, one hidden one.
PrefsEnv search_env() {
  PrefsEnv env;
  env.schema.add_page({"look", "Look", "prefs_look", "", {}, 1});
  env.schema.add_page({"canvas", "Canvas", "prefs_canvas", "", {}, 2});
  env.schema.add_page({"other", "Other", "prefs_other", "", {}, 3});
  // "Theme" is the shown field that "scale" must miss, and the IfFlagA field matches by label but
  // stays out of the hits because it is not shown in this environment.
  env.schema.add_fields({field("look.ui_scale", "Interface scale"), field("look.theme", "Theme"),
                         field("look.scale_debug", "Scale debugging", Shown::IfFlagA),
                         field("canvas.scale_bar", "Scale bar"), field("canvas.grid_scale", "Grid scale"),
                         field("other.scale_x", "Scale X")});
  return env;
}

// The window's search over frames: drive_search first, then the box.
struct Search {
  PrefsEnv env = search_env();
  PrefsState state;
  Values values;
  std::vector<Page> pages;
  std::optional<std::string> highlight;
  // When set, each frame reports a key sink before drive_search runs, as a widget that takes
  // typing would.
  bool sink_this_pass = false;
  const gui::Rect box{{10, 10}, {240, 36}};

  Search() {
    // The third page is not listed: its fields are never results.
    pages = {*env.schema.page("look"), *env.schema.page("canvas")};
    state.open_at("look");
  }

  gui::FrameResult frame(gui::FrameDriver& driver) {
    return driver.frame([&](Region& root) {
      registry::clear_handles();
      if (sink_this_pass) settings_search::note_key_sink(root.ctx());
      Cx cx(state, values, env, root.ctx().time());
      drive_search(root, cx, pages);
      search_field(root, cx, box);
      // Copied out because the context lives only for this frame, while the tests read the
      // highlight after it.
      highlight = cx.highlight;
    });
  }
  // Counts the key events still queued. Called inside a frame, right after drive_search, it tells
  // whether the search took a key or left it for later code.
  std::size_t key_events(gui::FrameDriver& driver) const {
    std::size_t n = 0;
    for (const gui::InputEvent& e : driver.ctx().events()) n += std::holds_alternative<gui::event::Key>(e);
    return n;
  }
};

TEST(SearchHits, KeptToTheListedPagesAndTheShownFields) {
  const PrefsEnv env = search_env();
  const std::vector<Page> pages{*env.schema.page("look"), *env.schema.page("canvas")};
  // The upper-case query shows that case is ignored: the labels hold "Scale" and "scale".
  const std::vector<PageHits> hits = search_hits("SCALE", env, pages);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].page, "look");
  EXPECT_EQ(hits[0].fields, (std::vector<std::string>{"look.ui_scale"}));
  EXPECT_EQ(hits[1].fields, (std::vector<std::string>{"canvas.scale_bar", "canvas.grid_scale"}));
  // Flattening keeps page order and then field order, which gives the indices 0, 1 and 2 that the
  // arrow keys walk.
  EXPECT_EQ(flat_hits(hits), (std::vector<FlatHit>{{"look", "look.ui_scale"},
                                                   {"canvas", "canvas.scale_bar"},
                                                   {"canvas", "canvas.grid_scale"}}));
  // A page that matched keeps its place without fields; one that did not goes.
  PrefsEnv hidden = search_env();
  hidden.schema.add_page({"look", "Look", "prefs_look", "", {"debugging"}, 1});
  const std::vector<PageHits> page_only = search_hits("debugging", hidden, pages);
  ASSERT_EQ(page_only.size(), 1u);
  EXPECT_TRUE(page_only[0].page_matched);
  EXPECT_TRUE(flat_hits(page_only).size() == 2u);
  // A query of spaces finds nothing rather than everything. "title bar" finds nothing either,
  // although "Scale bar" holds one of its words, so a single matching word is not enough.
  EXPECT_TRUE(search_hits("  ", env, pages).empty());
  EXPECT_TRUE(search_hits("title bar", env, pages).empty());
}

TEST(DriveSearch, TypingAnywhereSearchesFocusesTheBoxWithTheCursorAtTheEnd) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  Search s;
  s.frame(driver);
  // Two text events in one frame must be joined in order to "scale"; neither may replace the
  // other.
  driver.text("sc");
  driver.text("ale");
  s.frame(driver);
  EXPECT_EQ(s.state.query, "scale");
  EXPECT_EQ(s.state.before_search, "look");
  EXPECT_EQ(s.highlight, "look.ui_scale");
  s.frame(driver);
  EXPECT_TRUE(driver.ctx().has_focus(search_box_id()));
  // Equal ends mean a bare cursor after the fifth character. Were the text selected instead, the
  // next letter would replace it.
  EXPECT_EQ(gui::edit_selection(driver.ctx(), search_box_id()), (gui::TextSelection{5, 5}));
  // Now the box owns the keys: typing goes through the edit, once.
  driver.text("s");
  s.frame(driver);
  s.frame(driver);
  // If both drive_search and the box handled the letter, this would read "scaless".
  EXPECT_EQ(s.state.query, "scales");
  EXPECT_EQ(gui::edit_selection(driver.ctx(), search_box_id()), (gui::TextSelection{6, 6}));
}

TEST(DriveSearch, AFieldThatHeldTheFocusThisPassOrTheLastKeepsTheTyping) {
  TokensInForce force(Tokens::light());
  struct Case {
    int frames_since_note;  // 0: noted in the frame that types
    bool searched;
  };
  // With 0 the sink is noted in the typing frame too. With 1 it was noted one frame earlier and
  // the loop below runs no frame. With 2 the loop runs one frame without a note, so the note has
  // expired and "x" starts a search.
  for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
    gui::FrameDriver driver;
    Search s;
    s.sink_this_pass = true;
    s.frame(driver);
    s.sink_this_pass = c.frames_since_note == 0;
    for (int i = 1; i < c.frames_since_note; ++i) s.frame(driver);
    driver.text("x");
    s.frame(driver);
    EXPECT_EQ(s.state.query == "x", c.searched) << c.frames_since_note;
  }
}

TEST(DriveSearch, CtrlFFocusesTheBoxAndOtherCtrlLettersAndControlTextNeverType) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  Search s;
  // Another widget has the focus; Ctrl+Shift+F still reaches the box and is taken.
  driver.ctx().request_focus(WidgetId::named("elsewhere"));
  s.frame(driver);
  Modifiers ctrl_shift;
  ctrl_shift.ctrl = ctrl_shift.command = ctrl_shift.shift = true;
  driver.key(Key::F, true, ctrl_shift);
  // A start value that no check expects, so the test fails if the frame callback never runs.
  std::size_t keys_left = 99;
  // Written out instead of using the harness, since the count has to be taken between drive_search
  // and the drawing of the box.
  driver.frame([&](Region& root) {
    Cx cx(s.state, s.values, s.env, 0);
    drive_search(root, cx, s.pages);
    keys_left = s.key_events(driver);
    search_field(root, cx, s.box);
  });
  EXPECT_EQ(keys_left, 0u);
  EXPECT_TRUE(driver.ctx().has_focus(search_box_id()));
  EXPECT_TRUE(s.state.query.empty());

  // Ctrl held: "a" is a shortcut, not typing. Control characters stay in the input.
  gui::FrameDriver plain;
  Search t;
  t.frame(plain);
  Modifiers ctrl;
  ctrl.ctrl = ctrl.command = true;
  // The text event carries no modifiers, so the held Ctrl has to be announced by an event of its
  // own.
  plain.event(gui::event::ModifiersChanged{ctrl});
  plain.text("a");
  t.frame(plain);
  EXPECT_EQ(t.state.query, "");
  // Ctrl is released first; otherwise the control characters below could be refused for the
  // modifier and not for what they are.
  plain.event(gui::event::ModifiersChanged{});
  plain.text("\x01");
  // These two bytes are the UTF-8 form of U+0085, a control character above the ASCII range, so a
  // test for bytes below 0x20 would miss it.
  plain.text("\xc2\x85");
  std::size_t texts_left = 0;
  plain.frame([&](Region& root) {
    Cx cx(t.state, t.values, t.env, 0);
    drive_search(root, cx, t.pages);
    for (const gui::InputEvent& e : root.ctx().events()) texts_left += std::holds_alternative<gui::event::Text>(e);
  });
  EXPECT_EQ(t.state.query, "");
  EXPECT_EQ(texts_left, 2u);
}

TEST(DriveSearch, DownAndUpWalkTheResultsAndStopAtTheEnds) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  Search s;
  s.state.query = "scale";
  s.frame(driver);
  struct Step {
    Key key;
    std::size_t selected;
    const char* highlight;
  };
  // With three hits the index runs from 0 to 2: the first Up stays at 0 and the third Down stays
  // at 2, so neither end wraps round.
  for (const Step step : {Step{Key::Up, 0, "look.ui_scale"}, Step{Key::Down, 1, "canvas.scale_bar"},
                          Step{Key::Down, 2, "canvas.grid_scale"}, Step{Key::Down, 2, "canvas.grid_scale"},
                          Step{Key::Up, 1, "canvas.scale_bar"}, Step{Key::Up, 0, "look.ui_scale"}}) {
    driver.key(step.key, true);
    s.frame(driver);
    // The release gets its own frame, so the check also shows that the selection moves once per
    // press and holds afterwards.
    driver.key(step.key, false);
    s.frame(driver);
    EXPECT_EQ(s.state.selected_hit, step.selected);
    EXPECT_EQ(s.highlight, step.highlight);
  }
  // With Ctrl held the arrows are not the search's.
  Modifiers ctrl;
  ctrl.ctrl = ctrl.command = true;
  driver.key(Key::Down, true, ctrl);
  s.frame(driver);
  // The walk above ended at 0, so a Down that counted would show here as 1.
  EXPECT_EQ(s.state.selected_hit, 0u);
}

TEST(DriveSearch, EnterOpensTheResultAndEscapeEndsTheSearch) {
  TokensInForce force(Tokens::light());
  {
    gui::FrameDriver driver;
    Search s;
    s.state.query = "scale";
    s.frame(driver);
    driver.key(Key::Down, true);
    s.frame(driver);
    driver.key(Key::Enter, true);
    std::size_t keys_left = 99;
    driver.frame([&](Region& root) {
      // The time is fixed at 10, so the flash set by Enter ends at 10 + 1.2 = 11.2.
      Cx cx(s.state, s.values, s.env, 10);
      drive_search(root, cx, s.pages);
      keys_left = s.key_events(driver);
    });
    EXPECT_EQ(keys_left, 0u);  // the footer never sees the Enter
    EXPECT_EQ(s.state.page, "canvas");
    EXPECT_EQ(s.state.flash, "canvas.scale_bar");
    EXPECT_DOUBLE_EQ(s.state.flash_until, 11.2);
    EXPECT_TRUE(s.state.query.empty());
    // Opening a result drops the remembered page, whereas Escape below goes back to it.
    EXPECT_FALSE(s.state.before_search);
  }
  {
    gui::FrameDriver driver;
    Search s;
    s.frame(driver);
    driver.text("grid");
    s.frame(driver);
    s.frame(driver);
    ASSERT_TRUE(driver.ctx().has_focus(search_box_id()));
    driver.key(Key::Escape, true);
    s.frame(driver);
    EXPECT_TRUE(s.state.query.empty());
    EXPECT_EQ(s.state.page, "look");
    EXPECT_FALSE(s.state.before_search);
    EXPECT_FALSE(driver.ctx().has_focus(search_box_id()));
    // The box does not put the old text back.
    s.frame(driver);
    s.frame(driver);
    EXPECT_TRUE(s.state.query.empty());
    // Escape ends only the search; the settings stay open.
    EXPECT_TRUE(s.state.open);
  }
  {
    // No hits: the selection stays 0 and Enter does nothing.
    gui::FrameDriver driver;
    Search s;
    s.state.query = "zzz";
    s.frame(driver);
    driver.key(Key::Enter, true);
    s.frame(driver);
    EXPECT_EQ(s.state.selected_hit, 0u);
    EXPECT_EQ(s.state.query, "zzz");
    EXPECT_EQ(s.state.page, "look");
    EXPECT_FALSE(s.highlight);
  }
}

TEST(DriveSearch, BlankQueriesAndKeyRecordingLeaveEverythingAlone) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  Search s;
  s.state.query = "   ";
  s.frame(driver);
  EXPECT_FALSE(s.state.before_search);
  EXPECT_EQ(s.state.page, "look");

  s.state.query.clear();
  // While a shortcut is being recorded, both the letter and the key press must pass through
  // drive_search untouched.
  s.state.shortcuts.recording = prefs_pages::Recording{"file.open", std::nullopt};
  driver.text("a");
  driver.key(Key::F, true, Modifiers{false, true, false, false, true});
  std::size_t left = 0;
  driver.frame([&](Region& root) {
    Cx cx(s.state, s.values, s.env, 0);
    drive_search(root, cx, s.pages);
    left = root.ctx().events().size();
  });
  EXPECT_TRUE(s.state.query.empty());
  // A lower bound, because only the text and the key event matter here and the queue may hold
  // others.
  EXPECT_GE(left, 2u);
}

TEST(SearchField, TheClearButtonEmptiesTheQueryAndTheSearchEndsAtOnce) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  Search s;
  s.frame(driver);
  driver.text("theme");
  s.frame(driver);
  s.frame(driver);
  EXPECT_EQ(s.state.query, "theme");
  EXPECT_EQ(s.state.before_search, "look");
  const auto clear = published_rect("prefs:search:clear");
  ASSERT_TRUE(clear);
  const Vec2 at{(clear->min.x + clear->max.x) / 2, (clear->min.y + clear->max.y) / 2};
  // Move, press and release each get a frame, so the button sees the pointer arrive before the
  // click.
  driver.move_to(at);
  s.frame(driver);
  driver.press();
  s.frame(driver);
  driver.release();
  s.frame(driver);
  EXPECT_TRUE(s.state.query.empty());
  s.frame(driver);
  s.frame(driver);
  EXPECT_TRUE(s.state.query.empty());
  EXPECT_FALSE(s.state.before_search);
  EXPECT_EQ(s.state.page, "look");
  EXPECT_FALSE(published_rect("prefs:search:clear"));
}

TEST(Results, EachHitLinksItsPageAboveItsFieldsAndNoHitSaysSo) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  Search s;
  // The spaces around the word must not keep it from matching.
  s.state.query = "  scale ";
  const auto draw = [&] {
    return test_support::in_frame(
        driver,
        [&](Region& ui) {
          Cx cx(s.state, s.values, s.env, 5);
          results(ui, cx, s.pages);
        },
        600);
  };
  draw();
  const auto look = published_rect("prefs:result:look");
  const auto canvas = published_rect("prefs:result:canvas");
  ASSERT_TRUE(look && canvas);
  EXPECT_LT(look->max.y, published_rect("prefs:field:look.ui_scale")->min.y);
  EXPECT_LT(published_rect("prefs:field:look.ui_scale")->max.y, canvas->min.y);
  // A page listed for its fields shows only those that match, not all it has.
  EXPECT_FALSE(published_rect("prefs:field:look.theme"));
  EXPECT_FALSE(published_rect("prefs:result:other"));
  // The link opens its page with no field to flash.
  test_support::click_over(driver, gui::centre_of(*canvas), draw);
  EXPECT_EQ(s.state.page, "canvas");
  EXPECT_TRUE(s.state.query.empty());
  EXPECT_FALSE(s.state.flash);

  s.state.query = " zzz ";
  // Drawn twice so that the access tree read below belongs to a finished frame with the new query.
  draw();
  draw();
  bool line = false;
  for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
    // The message quotes the query without its outer spaces: " zzz " is shown as “zzz”.
    line = line || n.label == "No setting matches \u201czzz\u201d.";
  }
  EXPECT_TRUE(line);
}

}  // namespace
}  // namespace zorl::ui::prefs
