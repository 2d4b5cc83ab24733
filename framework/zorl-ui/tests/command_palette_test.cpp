/*
 * Exercises the command palette at three levels. Tables of cases drive the CommandSearch state and
 * the free helper functions directly, then listed() is checked for what it offers and in which
 * order. The remaining tests draw real frames through a headless driver: the Palette fixture owns
 * the state and rows, input is queued on the driver, and the next frame consumes it. Results are
 * read from the returned choice, the shared state and the rectangles published under
 * "command_search:" names. The fixture clears those handles and overwrites the choice on each
 * frame, so what a test reads belongs to the latest frame drawn.
 */
#include "zorl/ui/command_palette.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/look/fonts.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/app_bar.hpp"

namespace zorl::ui::command_palette {
namespace command_palette_test {
namespace {

using commands::registry::Effect;
using gui::Vec2;
using theme::Tokens;

// ---- the state ----

TEST(CommandSearchState, UsedKeepsTwelveNewestWithoutDuplicates) {
  struct Case {
    std::string name;
    std::vector<std::string> before;
    std::string id;
    std::vector<std::string> want;
  };
  std::vector<std::string> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back("c" + std::to_string(i));
  // Despite its name this holds twelve entries: "new", then c0 to c10. The newest id sits at the
  // front, so c11 at the back is the one that falls off.
  std::vector<std::string> thirteen{"new"};
  thirteen.insert(thirteen.end(), twelve.begin(), twelve.end() - 1);
  const std::vector<Case> cases = {
      {"first", {}, "file.open", {"file.open"}},
      {"new to the front", {"a", "b"}, "c", {"c", "a", "b"}},
      {"already there moves up", {"a", "b", "c"}, "c", {"c", "a", "b"}},
      {"twice no further effect", {"c", "a"}, "c", {"c", "a"}},
      {"duplicates all go", {"a", "c", "b", "c"}, "c", {"c", "a", "b"}},
      {"a 13th drops the oldest", twelve, "new", thirteen},
  };
  for (const Case& c : cases) {
    CommandSearch s;
    s.recent = c.before;
    s.used(c.id);
    EXPECT_EQ(s.recent, c.want) << c.name;
  }
}

TEST(CommandSearchState, OpenResetsAndCloseKeepsRecentAndSelection) {
  CommandSearch s;
  s.query = "exp";
  s.note = "why";
  s.selected = 4;
  s.opened_at = 9;
  s.recent = {"a"};
  s.close();
  EXPECT_FALSE(s.is_open);
  EXPECT_EQ(s.query, "");
  EXPECT_FALSE(s.note);
  EXPECT_EQ(s.selected, 4u);
  EXPECT_EQ(s.recent, std::vector<std::string>{"a"});
  // close() has already emptied query and note, so they are filled again to make open() do its own
  // reset. The selection still holds 4 from above.
  s.query = "x";
  s.note = "why";
  s.open();
  EXPECT_TRUE(s.is_open);
  EXPECT_TRUE(s.focus);
  EXPECT_EQ(s.query, "");
  EXPECT_EQ(s.selected, 0u);
  EXPECT_FALSE(s.note);
  EXPECT_FALSE(s.opened_at);
  EXPECT_EQ(s.recent, std::vector<std::string>{"a"});
}

// ---- the pure pieces ----

TEST(PalettePieces, WidthFollowsTheWindowBetween200And520) {
  const Tokens t = Tokens::dark();
  // The width is the content width less 48, held to 200..520: 400 gives 352, 568 gives exactly
  // 520, and 150 would give 102, so it becomes 200. NaN needs its own case because it compares
  // false with both limits and would pass through a plain clamp.
  const struct {
    float content;
    float want;
  } cases[] = {{150, 200}, {2000, 520}, {400, 352}, {568, 520}, {0, 200},
               {std::numeric_limits<float>::quiet_NaN(), 200}, {std::numeric_limits<float>::infinity(), 520}};
  for (const auto& c : cases) EXPECT_EQ(palette_width(c.content, t), c.want) << c.content;
}

TEST(PalettePieces, TopSitsUnderTheBarOrNearTheWindowTop) {
  const Tokens t = Tokens::dark();
  EXPECT_EQ(palette_top(std::nullopt, t), 24);
  // The bar's bottom edge is at 40 and the palette starts 8 below it, at 48.
  EXPECT_EQ(palette_top(gui::Rect{{0, 0}, {800, 40}}, t), 48);
}

TEST(PalettePieces, LabelMatchIsTheFirstCaseFreeOccurrence) {
  using Span = std::optional<std::pair<std::size_t, std::size_t>>;
  // Spans are half-open byte offsets into the label, not character counts. "ted" covers bytes 12
  // to 15, and "ÉT" covers 3 to 6 because the é takes two bytes and the t one. Blanks around the
  // query are dropped before matching, and a query that is then empty gives no span rather than an
  // empty one at 0.
  const struct {
    std::string_view query, label;
    Span want;
  } cases[] = {
      {"ExPo", "Export selected items", Span({0, 4})},
      {"  expo \t", "Export selected items", Span({0, 4})},
      {"ted", "Export selected items", Span({12, 15})},
      {"e", "Delete the edge", Span({1, 2})},
      {"ÉT", "Un été", Span({3, 6})},  // "é" is two bytes
      {"zz", "Export", std::nullopt},
      {"", "Export", std::nullopt},
      {"   ", "Export", std::nullopt},
      {"x", "", std::nullopt},
      {"exports", "Export", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(label_match(c.query, c.label), c.want) << c.query << " in " << c.label;
}

TEST(PalettePieces, SelectionStaysInsideTheList) {
  // The index is clamped even when no key is pressed, so a selection of 7 left over from a longer
  // list becomes 2 in a list of 3. With a count of 0 the result must be 0, since count - 1 would
  // wrap round in an unsigned type.
  const struct {
    std::size_t from, count;
    bool up, down;
    std::size_t want;
  } cases[] = {
      {0, 5, false, true, 1}, {4, 5, false, true, 4}, {0, 5, true, false, 0}, {3, 5, true, false, 2},
      {0, 0, false, true, 0}, {7, 3, false, false, 2}, {7, 0, true, false, 0},
  };
  for (const auto& c : cases) {
    std::size_t s = c.from;
    move_selection(s, c.count, c.up, c.down);
    EXPECT_EQ(s, c.want) << c.from << " of " << c.count;
  }
  EXPECT_EQ(disabled_message("Export", "No design open"), "Export can't run now: No design open");
}

TEST(PalettePieces, OnlyYouMarksDevicesAndCommandsAgentsMayNotRun) {
  Row row;
  row.agents = true;
  EXPECT_FALSE(persons_own(row));
  row.effect = Effect::Device;
  EXPECT_TRUE(persons_own(row));
  // The effect goes back to a harmless one so that the agents flag alone decides the next result.
  row.effect = Effect::File;
  row.agents = false;
  EXPECT_TRUE(persons_own(row));
}

// ---- the list ----

Row command(std::string_view id, std::string label, std::string_view help = "") {
  // Builds a row that is offered, can run now and is open to agents. Tests then change just the
  // field they are about.
  Row r;
  r.id = id;
  r.label = std::move(label);
  r.help = help;
  r.palette = true;
  r.agents = true;
  return r;
}

// listed() returns indices into rows, in display order, so they are turned into ids here to make
// expectations readable and independent of where a row is stored.
std::vector<std::string> ids_of(std::span<const Row> rows, const std::vector<std::size_t>& at) {
  std::vector<std::string> out;
  for (const std::size_t i : at) out.emplace_back(rows[i].id);
  return out;
}

TEST(PaletteList, OffersPaletteRowsRankedWithRecentFirstAtMostSixty) {
  std::vector<Row> rows = {command("file.open", "Open"), command("file.save", "Save"), command("edit.undo", "Undo")};
  rows[1].palette = false;
  // The field holds the reason a command can't run. An empty optional means it can, so setting a
  // text here disables the row.
  rows[2].enabled = "Nothing to undo";
  const std::vector<std::string> none;
  // Empty query: all offered, enabled before disabled, then labels.
  EXPECT_EQ(ids_of(rows, listed("", rows, none)), (std::vector<std::string>{"file.open", "edit.undo"}));
  // Recent use outranks being enabled when nothing is typed.
  const std::vector<std::string> recent{"edit.undo"};
  EXPECT_EQ(ids_of(rows, listed("", rows, recent)), (std::vector<std::string>{"edit.undo", "file.open"}));
  // The hidden row never comes back, even by its exact label.
  EXPECT_EQ(ids_of(rows, listed("save", rows, none)), std::vector<std::string>{});

  std::vector<std::string> names;
  // Eighty candidates, more than the cap, so the size checked below comes from the limit and not
  // from running out of rows.
  for (int i = 0; i < 80; ++i) names.push_back("cmd." + std::to_string(i));
  std::vector<Row> many;
  for (const std::string& n : names) many.push_back(command(n, "Command " + n));
  EXPECT_EQ(listed("", many, none).size(), max_listed);
}

// ---- frames ----

struct Palette {
  // Declared first, so it is constructed before the driver and destroyed after it.
  test_support::TokensInForce tokens{Tokens::dark()};
  gui::FrameDriver driver;
  CommandSearch state;
  std::vector<Row> rows;
  // The choice made in the latest frame. The next frame overwrites it, usually with nothing, so
  // read it straight after the frame that should choose.
  std::optional<Choice> out;
  std::vector<gui::InputEvent> seen_after;  // what a widget drawn after the palette sees

  // Sets up twelve rows, more than the eight that fit in view, with one disabled and one that
  // drives a device. The state is already open when a test starts, but nothing is drawn until its
  // first frame.
  explicit Palette(Vec2 screen = {1000, 700}) : driver(gui::HeadlessOptions{screen}) {
    rows.push_back(command("file.open", "Open design…", "Open a design file"));
    rows.push_back(command("file.export", "Export selected items", "Write the selection out"));
    rows.back().enabled = "No design open";
    rows.push_back(command("machine.send", "Send to machine", "Sew it out"));
    rows.back().effect = Effect::Device;
    rows.back().icon = "search";
    for (int i = 0; i < 9; ++i) rows.push_back(command(extra_ids[static_cast<std::size_t>(i)], "Zeta " + std::to_string(i)));
    rows.back().keys.push_back(*commands::keys::Chord::parse("Ctrl+Shift+P"));
    state.open();
  }

  static constexpr std::string_view extra_ids[] = {"z.0", "z.1", "z.2", "z.3", "z.4", "z.5", "z.6", "z.7", "z.8"};

  gui::FrameResult frame() {
    return driver.frame([&](gui::Region& root) {
      // Without this, a row or window that is no longer drawn would still be found by its old
      // handle, and the checks that something is absent would fail.
      registry::clear_handles();
      out = command_search(root.ctx(), state, rows, true);
      // Read after the palette has run, so that events it took for itself are missing from the
      // list.
      seen_after = root.ctx().events();
    });
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Presses and releases a key in two separate frames and returns the drawing of the press frame.
  // The release frame overwrites out, so a choice made on the press is saved and put back. State
  // and rectangles read afterwards are those of the release frame.
  gui::FrameResult tap(gui::Key key) {
    driver.key(key, true);
    gui::FrameResult f = frame();
    const std::optional<Choice> kept = out;
    driver.key(key, false);
    frame();
    if (kept) out = kept;
    return f;
  }
  gui::Rect rect(std::string_view name) {
    const auto r = test_support::published_rect(name);
    EXPECT_TRUE(r) << name;
    // A missing name has already been recorded as a failure, and the empty rectangle lets the test
    // carry on without dereferencing an empty optional.
    return r.value_or(gui::Rect{});
  }
  Vec2 centre(std::string_view name) { return gui::centre_of(rect(name)); }
};

TEST(PaletteFrames, PublishesItsPartsAndARowPerCommand) {
  Palette p;
  p.frames(2);
  const gui::Rect window = p.rect("command_search:window");
  const gui::Rect field = p.rect("command_search:field");
  const gui::Rect footer = p.rect("command_search:footer");
  const gui::Rect row = p.rect("command_search:file.open");
  // The mark is published only for a row that persons_own() accepts: machine.send has the Device
  // effect, while file.open has another effect and is open to agents.
  EXPECT_TRUE(test_support::published_rect("command_search:persons_own:machine.send"));
  EXPECT_FALSE(test_support::published_rect("command_search:persons_own:file.open"));
  // 520 inside a 1-point stroke, centred in 1000, 24 down with no app bar drawn.
  EXPECT_EQ(window.width(), 522);
  EXPECT_EQ(window.min.x, 240);
  EXPECT_EQ(window.min.y, 24);
  EXPECT_EQ(field.height(), 40);
  EXPECT_EQ(row.height(), 42);
  EXPECT_EQ(footer.height(), 32);
  // The field and the footer lie inside the window's 1-point stroke, hence the offset of 1 at the
  // top here and at the bottom below.
  EXPECT_EQ(field.min.y, window.min.y + 1);
  EXPECT_EQ(footer.max.y, window.max.y - 1);
  EXPECT_EQ(field.width(), 520);
  EXPECT_EQ(row.min.x, window.min.x + 1 + 6);
  // 12 rows, at most 8 in view: the list is 8 × 42 + 8 tall.
  EXPECT_EQ(footer.min.y - field.max.y, 344);
  EXPECT_EQ(registry::handle_at("command_search:field"), gui::centre_of(field));
}

TEST(PaletteFrames, WidthFollowsTheWindowAndTopFollowsTheBar) {
  // A 150-point screen still gives a field of 200, wider than the screen itself, because the lower
  // limit wins.
  for (const auto& [screen, want] : {std::pair(150.0f, 200.0f), std::pair(2000.0f, 520.0f)}) {
    Palette p({screen, 700});
    p.frames(2);
    EXPECT_EQ(p.rect("command_search:field").width(), want) << screen;
  }
  Palette p;
  // This frame goes to the driver directly and draws no palette. It only notes a bar whose bottom
  // is at 44, and the palette frames that follow still find it: 44 + 8 = 52.
  p.driver.frame([&](gui::Region& root) { app_bar::note_bar_rect(root.ctx(), {{0, 0}, {1000, 44}}); });
  p.frames(2);
  EXPECT_EQ(p.rect("command_search:window").min.y, 52);
}

bool key_pressed(const std::vector<gui::InputEvent>& events) {
  for (const gui::InputEvent& e : events) {
    // Only presses count. A release that passes through the palette is not a key another widget
    // would act on here.
    if (const auto* k = std::get_if<gui::event::Key>(&e); k && k->pressed) return true;
  }
  return false;
}

TEST(PaletteFrames, KeysMoveRunAndCloseAndReachNoOtherWidget) {
  Palette p;
  p.frames(2);
  const std::size_t last = p.rows.size() - 1;
  // Up on the first row stays on it.
  p.tap(gui::Key::Up);
  EXPECT_EQ(p.state.selected, 0u);
  // Eleven presses reach the last row, and the three extra ones show that the selection stops
  // there instead of wrapping to the top.
  for (std::size_t i = 0; i < last + 3; ++i) p.tap(gui::Key::Down);
  EXPECT_EQ(p.state.selected, last);  // Down on the last row stays
  EXPECT_FALSE(key_pressed(p.seen_after));
  // Up twice, then Return runs that row.
  p.tap(gui::Key::Up);
  p.tap(gui::Key::Up);
  const gui::FrameResult before = p.frame();
  EXPECT_EQ(p.state.selected, last - 2);
  // Pressed and released by hand because tap() would put the choice back into out, and the release
  // frame below has to show it empty.
  p.driver.key(gui::Key::Enter, true);
  p.frame();
  ASSERT_TRUE(p.out);
  EXPECT_EQ(p.out->id, "z.7");  // listed by label after Open and Send; Export last
  EXPECT_TRUE(p.out->params.is_object());
  EXPECT_FALSE(p.state.is_open);
  // The test never calls used(), so running a row through the palette is what records it as
  // recent.
  EXPECT_EQ(p.state.recent, std::vector<std::string>{"z.7"});
  p.driver.key(gui::Key::Enter, false);
  p.frame();
  EXPECT_FALSE(p.out);  // closed: nothing drawn, nothing chosen
  EXPECT_FALSE(test_support::published_rect("command_search:window"));

  // Esc closes while the field has the focus, and the press goes no further.
  p.state.open();
  p.frames(2);
  EXPECT_TRUE(p.driver.ctx().has_focus(field_id()));
  // Only one frame is drawn before the checks, so seen_after comes from the very frame that
  // received the press.
  p.driver.key(gui::Key::Escape, true);
  p.frame();
  EXPECT_FALSE(p.state.is_open);
  EXPECT_FALSE(p.out);
  EXPECT_FALSE(key_pressed(p.seen_after));
  EXPECT_EQ(p.state.recent, std::vector<std::string>{"z.7"});
}

TEST(PaletteFrames, TheKeyboardScrollsTheSelectionIntoView) {
  Palette p;
  p.frames(2);
  const gui::Rect field = p.rect("command_search:field");
  const gui::Rect footer = p.rect("command_search:footer");
  // Export, disabled, is listed last: the twelfth row, out of the 8-row view at first.
  EXPECT_GT(p.rect("command_search:file.export").max.y, footer.min.y);
  for (std::size_t i = 0; i + 1 < p.rows.size(); ++i) p.tap(gui::Key::Down);
  p.frames(2);
  const gui::Rect last = p.rect("command_search:file.export");
  // Lying wholly between the field's bottom and the footer's top means the row is fully visible,
  // not cut off at either edge.
  EXPECT_GE(last.min.y, field.max.y);
  EXPECT_LE(last.max.y, footer.min.y);
  // Back up to the top, and the first row shows again.
  for (std::size_t i = 0; i + 1 < p.rows.size(); ++i) p.tap(gui::Key::Up);
  p.frames(2);
  EXPECT_GE(p.rect("command_search:file.open").min.y, field.max.y);
  EXPECT_EQ(p.state.selected, 0u);
}

TEST(PaletteFrames, ADisabledRowExplainsItselfUntilTheQueryChanges) {
  Palette p;
  p.frames(2);
  // Listed: Open design…, Send to machine, Zeta 0…8 (enabled, by label), then Export.
  const std::size_t export_row = p.rows.size() - 1;
  for (std::size_t i = 0; i < export_row; ++i) p.tap(gui::Key::Down);
  EXPECT_EQ(p.state.selected, export_row);
  p.tap(gui::Key::Enter);
  EXPECT_FALSE(p.out);
  EXPECT_TRUE(p.state.is_open);
  EXPECT_EQ(p.state.note, "Export selected items can't run now: No design open");
  // A click on it says the same and chooses nothing.
  p.state.note.reset();
  p.frame();
  // click() draws its frames with the callback it is given, so the fixture's frame body is
  // repeated here. The choice is checked inside it because a later frame would overwrite one made
  // earlier.
  p.driver.click(p.centre("command_search:file.export"), [&](gui::Region& root) {
    registry::clear_handles();
    p.out = command_search(root.ctx(), p.state, p.rows, true);
    EXPECT_FALSE(p.out);
  });
  EXPECT_EQ(p.state.note, "Export selected items can't run now: No design open");
  // Typing a letter puts the selection back on the first row and clears the reason.
  p.state.focus = true;  // the click gave the row the focus
  p.frames(2);
  // Moved off the first row so that the reset to 0 caused by typing can be seen.
  p.state.selected = 3;
  p.driver.text("e");
  p.frame();
  EXPECT_EQ(p.state.query, "e");
  EXPECT_EQ(p.state.selected, 0u);
  EXPECT_FALSE(p.state.note);
}

TEST(PaletteFrames, AClickOnARowRunsIt) {
  Palette p;
  p.frames(2);
  const Vec2 at = p.centre("command_search:machine.send");
  p.driver.move_to(at);
  p.frame();
  p.driver.press();
  p.frame();
  // The choice arrives in the frame that sees the release. As out is replaced on each frame, it
  // must be checked before another is drawn.
  p.driver.release();
  p.frame();
  ASSERT_TRUE(p.out);
  EXPECT_EQ(p.out->id, "machine.send");
  EXPECT_FALSE(p.state.is_open);
}

TEST(PaletteFrames, ARestingPointerDoesNotTakeTheSelectionBack) {
  Palette p;
  p.frames(2);
  // Rows are 42 high from the list's top; rest on row 3, then press Down twice.
  const gui::Rect first = p.rect("command_search:file.open");
  const auto row_centre = [&](int i) { return Vec2{gui::centre_of(first).x, gui::centre_of(first).y + 42.0f * static_cast<float>(i)}; };
  // The pointer visits row 1 first, so that reaching row 3 is a real move from one row to another.
  p.driver.move_to(row_centre(1));
  p.frame();
  p.driver.move_to(row_centre(3));
  p.frame();
  EXPECT_EQ(p.state.selected, 3u);  // moving onto it selects it
  // The selection is moved away while the pointer stays on row 3. Hovering selects only when the
  // pointer moves; otherwise each frame would pull the selection back to 3 and the arrow keys
  // would be useless.
  p.state.selected = 0;
  p.frames(2);
  EXPECT_EQ(p.state.selected, 0u);
  p.tap(gui::Key::Down);
  p.tap(gui::Key::Down);
  p.frame();
  EXPECT_EQ(p.state.selected, 2u);
  p.driver.move_to(row_centre(5));
  p.frame();
  EXPECT_EQ(p.state.selected, 5u);
}

TEST(PaletteFrames, TheOpeningClickDoesNotCloseItALaterOneOutsideDoes) {
  Palette p;
  // The fixture starts open, but this test needs a frame with the palette closed and the pointer
  // already outside.
  p.state.is_open = false;
  const Vec2 outside{10, 650};
  p.driver.move_to(outside);
  p.frame();
  // The press that opens it lands in its first frame.
  p.driver.press();
  p.state.open();
  p.frame();
  EXPECT_TRUE(p.state.is_open);
  p.driver.release();
  p.frame();
  EXPECT_TRUE(p.state.is_open);
  // A press inside keeps it open.
  p.driver.move_to(p.centre("command_search:footer"));
  p.frame();
  p.driver.press();
  p.frame();
  p.driver.release();
  p.frame();
  EXPECT_TRUE(p.state.is_open);
  // Gives the query some text, so that the outside click can be seen to clear it as well as close
  // the palette.
  p.state.query = "open";
  p.frame();
  p.driver.move_to(outside);
  p.frame();
  p.driver.press();
  p.frame();
  EXPECT_FALSE(p.state.is_open);
  EXPECT_FALSE(p.out);
  EXPECT_EQ(p.state.query, "");
  EXPECT_TRUE(p.state.recent.empty());
}

// The texts a frame drew, with their font families and colours.
struct Drawn {
  std::string text;
  std::string family;
  gui::Color color;
};
// Each entry is one run of text with a single family and colour, so a label with a highlighted
// match shows up as several entries. The strings are copied, which lets callers pass a temporary
// frame result.
std::vector<Drawn> texts(const gui::FrameResult& f) {
  std::vector<Drawn> out;
  for (const gui::shape::Text& t : test_support::all_of<gui::shape::Text>(f)) out.push_back({t.galley->text, t.galley->font.family, t.color});
  return out;
}

TEST(PaletteFrames, TheMatchIsDrawnSemiboldAtItsFirstPlace) {
  const Tokens t = Tokens::dark();
  for (const std::string query : {"ExPo", "  ExPo  "}) {
    Palette p;
    p.rows[1].enabled.reset();  // Export selected items, enabled
    p.frames(2);
    p.state.query = query;
    const std::vector<Drawn> drawn = texts(p.frame());
    bool match = false;
    bool rest = false;
    for (const Drawn& d : drawn) {
      // The run keeps the label's own capitals, "Expo", whatever case was typed. The match starts
      // at byte 0, so there is no run before it and the rest is "rt selected items".
      if (d.text == "Expo" && d.family == look::fonts::semibold_key && d.color == t.selected_ink) match = true;
      if (d.text == "rt selected items" && d.family == look::fonts::proportional_family && d.color == t.form_ink) rest = true;
    }
    EXPECT_TRUE(match) << query;
    EXPECT_TRUE(rest) << query;
  }
}

TEST(PaletteFrames, NothingMatchingSaysSoAndReturnChoosesNothing) {
  Palette p;
  p.frames(2);
  // The padding checks that the message quotes the trimmed query.
  p.state.query = "  qqq ";
  const std::vector<Drawn> drawn = texts(p.frame());
  bool no_match = false;
  bool keys = false;
  for (const Drawn& d : drawn) {
    if (d.text == "No command matches “qqq”.") no_match = true;
    if (d.text.starts_with("0 commands · Up and Down choose")) keys = true;
  }
  EXPECT_TRUE(no_match);
  EXPECT_TRUE(keys);
  // With no rows the selection has to stay at 0, and Return then finds nothing to run and leaves
  // the palette open.
  p.tap(gui::Key::Down);
  EXPECT_EQ(p.state.selected, 0u);
  p.tap(gui::Key::Enter);
  EXPECT_FALSE(p.out);
  EXPECT_TRUE(p.state.is_open);
  EXPECT_FALSE(test_support::published_rect("command_search:file.open"));
}

TEST(PaletteFrames, RowsAndFieldAreNamedForAccessibility) {
  Palette p;
  p.frames(2);
  const gui::AccessTree& tree = p.driver.ctx().last_access_tree();
  // Finds the first node with both this label and this role, or null. The pointer goes into
  // tree.nodes, so it is good only as long as the tree is; each caller asserts it before use.
  const auto find = [&](std::string_view label, gui::Role role) -> const gui::AccessNode* {
    for (const gui::AccessNode& n : tree.nodes) {
      if (n.label == label && n.role == role) return &n;
    }
    return nullptr;
  };
  const gui::AccessNode* field = find("Search commands", gui::Role::TextInput);
  ASSERT_TRUE(field);
  const gui::AccessNode* open = find("Open design…", gui::Role::Button);
  ASSERT_TRUE(open);
  EXPECT_FALSE(open->disabled);
  const gui::AccessNode* exported = find("Export selected items", gui::Role::Button);
  ASSERT_TRUE(exported);
  // A disabled command stays in the tree, flagged as disabled, so it can still be found there.
  EXPECT_TRUE(exported->disabled);
  const gui::AccessNode* send = find("Send to machine", gui::Role::Button);
  ASSERT_TRUE(send);
  // The mark for commands agents may not run has to reach the description too, not just the
  // drawing.
  EXPECT_NE(send->description.find("Only you run this"), std::string::npos);
}

}  // namespace
}  // namespace command_palette_test
}  // namespace zorl::ui::command_palette
