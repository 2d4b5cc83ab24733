/*
 * Checks the edit menu of a text box at two levels. The first tests call the menu's plain
 * functions with tables of cases, without a window. The later ones drive a real text box frame by
 * frame through a Field, which keeps the driver, the text and the latest response together. Each
 * simulated input takes effect in the frame run after it, so the order of input calls and frames
 * matters, and the expected results are tied to particular frames.
 */
#include "zorl/ui/text_menu.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/ui/menu.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/row_controls.hpp"

namespace zorl::ui::text_menu {
namespace {

using test_support::in_frame;
using test_support::published_rect;

TEST(TextMenuApply, CommandsWorkOnCharactersNotBytes) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<Range> selection;
    Edit edit;
    bool password;
    bool accepts;
    std::string text_after;
    EditOutcome want;
  };
  // Ranges count characters, and either end may come first. In "héllo" the é takes two bytes, so
  // {4, 2} gives "ll" by character but would start inside the é by byte. Ends past the text are
  // clamped to its length: {3, 50} becomes {3, 5}, and {20, 9} becomes the empty {5, 5}. In the
  // expected outcome the first flag is set where a cut removed text, the second where a paste is
  // to be asked for; a paste leaves the text itself alone.
  const std::vector<Case> cases = {
      {"cut the first two of héllo", "héllo", Range{2, 0}, Edit::Cut, false, true, "llo", {"hé", {0, 0}, true, false}},
      {"cut the é alone, backwards", "héllo", Range{1, 2}, Edit::Cut, false, true, "hllo", {"é", {1, 1}, true, false}},
      {"copy after the é", "héllo", Range{4, 2}, Edit::Copy, false, true, "héllo", {"ll", {4, 2}, false, false}},
      {"cut 5 of 11", "héllo wörld", Range{5, 0}, Edit::Cut, false, true, " wörld", {"héllo", {0, 0}, true, false}},
      {"copy reaching past the end is clamped", "héllo", Range{3, 50}, Edit::Copy, false, true, "héllo",
       {"lo", {3, 5}, false, false}},
      {"a range wholly past the end is empty", "héllo", Range{20, 9}, Edit::Cut, false, true, "héllo",
       {std::nullopt, {5, 5}, false, false}},
      {"no selection: the end", "héllo", std::nullopt, Edit::Copy, false, true, "héllo",
       {std::nullopt, {5, 5}, false, false}},
      {"password cut", "héllo", Range{2, 0}, Edit::Cut, true, true, "héllo", {std::nullopt, {2, 0}, false, false}},
      {"password copy", "héllo", Range{2, 0}, Edit::Copy, true, true, "héllo", {std::nullopt, {2, 0}, false, false}},
      {"cut of a text that takes no edits", "héllo", Range{2, 0}, Edit::Cut, false, false, "héllo",
       {std::nullopt, {2, 0}, false, false}},
      {"paste at a cursor", "héllo", Range{1, 1}, Edit::Paste, false, true, "héllo", {std::nullopt, {1, 1}, false, true}},
      {"paste over a selection", "héllo", Range{1, 3}, Edit::Paste, false, true, "héllo",
       {std::nullopt, {1, 3}, false, true}},
      {"paste into a read-only text", "héllo", Range{1, 1}, Edit::Paste, false, false, "héllo",
       {std::nullopt, {1, 1}, false, false}},
      {"select all of three", "abc", Range{1, 1}, Edit::SelectAll, false, true, "abc", {std::nullopt, {3, 0}, false, false}},
      {"select all of héllo from a selection", "héllo", Range{1, 2}, Edit::SelectAll, true, true, "héllo",
       {std::nullopt, {5, 0}, false, false}},
      {"select all of nothing", "", std::nullopt, Edit::SelectAll, false, true, "", {std::nullopt, {0, 0}, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases are const and apply edits its argument in place, so it works on a copy, which is
    // then compared as well as the outcome.
    std::string text = c.text;
    EXPECT_EQ(apply(text, c.selection, c.edit, c.password, c.accepts), c.want);
    EXPECT_EQ(text, c.text_after);
  }
}

TEST(TextMenuItems, EntriesInOrderEnabledByTheirConditions) {
  const std::vector<menu::Item> all = items(true, true, true, false);
  ASSERT_EQ(all.size(), 4u);
  const char* ids[] = {"text_cut", "text_copy", "text_paste", "text_select_all"};
  const char* labels[] = {"Cut", "Copy", "Paste", "Select All"};
  const char* icons[] = {"cut", "copy", "paste", ""};
  const char* keys[] = {"Ctrl+X", "Ctrl+C", "Ctrl+V", "Ctrl+A"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(all[i].id, ids[i]);
    EXPECT_EQ(all[i].label, labels[i]);
    EXPECT_EQ(all[i].icon, icons[i]);
    EXPECT_EQ(all[i].key, keys[i]);
    // The cast ties the order of the entries to the order of the Edit values: entry 0 must be Cut
    // and entry 3 SelectAll. Reordering either one alone fails here.
    EXPECT_EQ(edit_of(ids[i]), static_cast<Edit>(i));
  }
  EXPECT_EQ(edit_of("text_undo"), std::nullopt);

  struct Case {
    const char* name;
    bool editable, selection, text, password;
    std::vector<bool> enabled;  // cut, copy, paste, select all
  };
  // The rows tell the conditions apart. Cut needs an editable field, a selection and no password;
  // copy drops the need to be editable; paste needs only an editable field; select all needs only
  // some text. A password field therefore still offers paste and select all.
  const std::vector<Case> cases = {
      {"everything", true, true, true, false, {true, true, true, true}},
      {"an empty field", true, false, false, false, {false, false, true, false}},
      {"no selection", true, false, true, false, {false, false, true, true}},
      {"read-only or disabled", false, true, true, false, {false, true, false, true}},
      {"a password", true, true, true, true, {false, false, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<bool> got;
    for (const menu::Item& item : items(c.editable, c.selection, c.text, c.password)) got.push_back(item.enabled);
    EXPECT_EQ(got, c.enabled);
  }
}

// A text box at the top left whose edit menu runs as the fields run it.
struct Field {
  gui::FrameDriver driver;
  std::string text;
  // Gives the id and rectangle that the other helpers use, so a frame must have run before any of
  // them aims the pointer or looks up the menu.
  Response last;
  std::optional<Range> select;  // put into the edit after it is drawn
  gui::FrameResult frame() {
    return in_frame(driver, [&](Region& ui) {
      last = fields::text_box(ui, text, fields::TextBox{});
      // Applied after the box is drawn, because the id comes from its response, and cleared at
      // once so that later frames don't overwrite what the menu does to the selection.
      if (select) {
        gui::set_edit_selection(ui.ctx(), last.id, *select);
        select.reset();
      }
    });
  }
  gui::Vec2 inside(float fraction = 0.5f) const {
    return {last.rect.min.x + last.rect.width() * fraction, gui::centre_of(last.rect).y};
  }
  // Focuses the field with a click and selects `range`.
  void focus_and_select(Range range) {
    // Lays the box out first, so that inside() has a real rectangle to click.
    frame();
    test_support::click_over(driver, inside(), [&] { return frame(); });
    select = range;
    frame();
    // The frame before set the selection only after drawing the box; this is the first one drawn
    // with it in place.
    frame();
  }
  void secondary_click(gui::Vec2 at) {
    driver.move_to(at);
    frame();
    driver.press(gui::PointerButton::Secondary);
    frame();
    driver.release(gui::PointerButton::Secondary);
    frame();
  }
  // Returns the result of the frame that sees the release, which is where a copied text or a paste
  // request is looked for. A missing entry is reported with EXPECT, since ASSERT can't be used in
  // a function that returns a value.
  gui::FrameResult choose(const char* entry) {
    const auto rect = published_rect(std::string("menu:") + entry);
    EXPECT_TRUE(rect) << entry;
    if (!rect) return frame();
    driver.move_to(gui::centre_of(*rect));
    frame();
    driver.press();
    frame();
    driver.release();
    return frame();
  }
  bool menu_open() { return menu::Menu::is_open(driver.ctx(), menu::Menu::id_for(last)); }
};

TEST(TextMenu, CutCopyAndSelectAllFromTheMenu) {
  {
    SCOPED_TRACE("cut");
    Field f;
    f.text = "hello world";
    f.focus_and_select({5, 0});
    f.secondary_click(f.inside(0.9f));
    ASSERT_TRUE(f.menu_open());
    const gui::FrameResult done = f.choose("text_cut");
    EXPECT_EQ(f.text, " world");
    EXPECT_EQ(done.output.copied_text, "hello");
    EXPECT_TRUE(done.at(f.last.id).changed) << "the cut is seen in its own frame";
    EXPECT_FALSE(f.menu_open());
    f.frame();
    EXPECT_TRUE(f.driver.ctx().has_focus(f.last.id));
    EXPECT_EQ(gui::edit_selection(f.driver.ctx(), f.last.id), (Range{0, 0}));
  }
  {
    SCOPED_TRACE("copy");
    Field f;
    f.text = "héllo wörld";
    // Characters 7 to 11 are "örld"; the same numbers taken as bytes would give "wör".
    f.focus_and_select({7, 11});
    f.secondary_click(f.inside(0.2f));
    const gui::FrameResult done = f.choose("text_copy");
    EXPECT_EQ(done.output.copied_text, "örld");
    EXPECT_EQ(f.text, "héllo wörld");
    f.frame();
    EXPECT_EQ(gui::edit_selection(f.driver.ctx(), f.last.id), (Range{7, 11})) << "the selection stays";
  }
  {
    SCOPED_TRACE("select all");
    Field f;
    f.text = "abc";
    f.focus_and_select({1, 1});
    f.secondary_click(f.inside());
    f.choose("text_select_all");
    f.frame();
    EXPECT_EQ(gui::edit_selection(f.driver.ctx(), f.last.id), (Range{3, 0}));
  }
}

TEST(TextMenu, PasteArrivesInALaterFrame) {
  Field f;
  f.text = "ab";
  f.focus_and_select({1, 1});
  f.secondary_click(f.inside());
  const gui::FrameResult done = f.choose("text_paste");
  EXPECT_EQ(f.text, "ab") << "nothing changes in the frame of the click";
  // Counts the paste requests among the commands one frame sends to the host, so a repeated
  // request would show as well as a missing one.
  const auto asks = [](const gui::FrameResult& r) {
    return std::ranges::count_if(r.output.viewport_commands, [](const gui::ViewportCommand& c) {
      return std::holds_alternative<gui::viewport::RequestPaste>(c);
    });
  };
  // Asked for once the field edits again: an edit drops keys in the frame it starts.
  EXPECT_EQ(asks(done), 0);
  const gui::FrameResult next = f.frame();
  EXPECT_EQ(asks(next), 1);
  f.driver.paste("XY");  // the host's answer comes with the very next frame
  // This call also runs the frame that takes in the pasted text, so the text check must come after
  // it. "XY" goes in at cursor 1 of "ab", giving "aXYb".
  EXPECT_EQ(asks(f.frame()), 0) << "asked once";
  EXPECT_EQ(f.text, "aXYb");
}

TEST(TextMenu, EscapeClosesAndGivesTheFieldItsFocus) {
  Field f;
  f.text = "abc";
  f.focus_and_select({0, 3});
  f.secondary_click(f.inside());
  ASSERT_TRUE(f.menu_open());
  EXPECT_FALSE(f.driver.ctx().has_focus(f.last.id)) << "the open menu holds the keys";
  f.driver.key(gui::Key::Escape, true);
  f.frame();
  f.driver.key(gui::Key::Escape, false);
  f.frame();
  EXPECT_FALSE(f.menu_open());
  EXPECT_TRUE(f.driver.ctx().has_focus(f.last.id));
}

TEST(TextMenu, AnEmptySelectionLeavesCutAndCopyOff) {
  Field f;
  f.text = "abc";
  f.focus_and_select({2, 2});
  f.secondary_click(f.inside());
  ASSERT_TRUE(f.menu_open());
  const gui::FrameResult done = f.choose("text_copy");
  // No value at all is expected, which differs from an empty string having been copied.
  EXPECT_EQ(done.output.copied_text, std::nullopt) << "a disabled entry is not chosen";
  EXPECT_EQ(f.text, "abc");
}

TEST(TextMenuKeepSelection, ASecondaryPressInsideKeepsTheLastSelection) {
  struct Case {
    const char* name;
    Range cursor_after_press;  // what the press did to the editor
    std::optional<Range> kept;
  };
  // The selection covers positions 1 to 6 with both ends included: a press that puts the cursor at
  // 3 or 6 keeps it, one at 8 gives it up.
  const std::vector<Case> cases = {
      {"inside", {3, 3}, Range{6, 1}},
      {"on an end", {6, 6}, Range{6, 1}},
      {"outside", {8, 8}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Field f;
    f.text = "stitch length";
    f.focus_and_select({6, 1});
    f.driver.move_to(f.inside());
    f.frame();
    // The press lands and has moved the editor's cursor; the last frame's selection is known.
    gui::set_edit_selection(f.driver.ctx(), f.last.id, c.cursor_after_press);
    f.driver.press(gui::PointerButton::Secondary);
    std::optional<Range> seen;
    // Drawn by hand instead of through frame(), so the kept range can be read in the very frame of
    // the press, right after the box has run.
    in_frame(f.driver, [&](Region& ui) {
      f.last = fields::text_box(ui, f.text, fields::TextBox{});
      const Range* kept = ui.ctx().memory().find_temp<Range>(kept_key(f.last.id));
      seen = kept ? std::optional<Range>(*kept) : std::nullopt;
    });
    EXPECT_EQ(seen, c.kept);
    if (c.kept) {
      EXPECT_EQ(gui::edit_selection(f.driver.ctx(), f.last.id), c.kept) << "put back into the editor";
    }
    f.driver.release(gui::PointerButton::Secondary);
    f.frame();
    EXPECT_EQ(f.driver.ctx().memory().find_temp<Range>(kept_key(f.last.id)), nullptr) << "gone with the button";
  }
}

TEST(TextMenuKeepSelection, StoredRangesAreClampedToAShorterText) {
  gui::FrameDriver driver;
  std::string text = "ab";
  const WidgetId id = WidgetId::named("field");
  // Puts a remembered range in place directly, with no earlier frame to leave one. Both 9 and 4
  // lie beyond the two characters of "ab", so each is clamped to 2.
  driver.ctx().memory().temp<Range>(last_key(id)) = Range{9, 4};  // kept for "abcdef"
  std::optional<Range> got;
  in_frame(driver, [&](Region& ui) {
    gui::TextEdit edit;
    // The edit must carry the same id the range was stored under, or keep_selection would look
    // under another key.
    edit.id = id;
    const Response r = gui::text_edit(ui, text, edit).response;
    got = keep_selection(ui, r, 2);
  });
  EXPECT_EQ(got, (Range{2, 2})) << "a range beyond the end counts as empty";
}

}  // namespace
}  // namespace zorl::ui::text_menu
