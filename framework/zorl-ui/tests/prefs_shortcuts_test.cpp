// The keyboard shortcuts page on the headless host: which rows a filter keeps, the key map
// the page builds, the saved text's bound, and over frames recording a key, the outcomes
// of binding it, taking a key over, reset and clear, locked rows and the empty page.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/commands/keys.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/ui/command_menus.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/prefs.hpp"
#include "zorl/ui/prefs_shortcuts.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui::prefs_pages {
namespace {

namespace pp = product::prefs;
using commands::registry::Effect;
using gui::Key;
using gui::Modifiers;

// Reads a chord from its written form, such as "Cmd+S" or "Alt+F4". The tests write Cmd here,
// while the page paints the same chord as Ctrl.
Chord chord(std::string_view text) {
  auto c = Chord::parse(text);
  EXPECT_TRUE(c) << text;
  return *c;
}

// What a test wants a command to be. Designated initialisers name just the fields that matter, and
// C++ requires them in the order declared here. The string_view members own nothing, so their text
// has to outlive the spec.
struct RowSpec {
  std::string_view id;
  std::string label;
  std::string_view group = "File";
  std::vector<std::string_view> keys = {};
  std::string_view scope = "";
  bool locked = false;
  bool bindable = true;
  bool agents = true;
  Effect effect = Effect::Edit;
};

// Turns a spec into the row the page takes. A spec with bindable false gives a row with no_params
// false, which bindable_rows leaves out. That is how the tests make a command that exists but
// isn't listed.
CommandRow command(const RowSpec& s) {
  CommandRow row;
  row.id = s.id;
  row.label = s.label;
  row.group = s.group;
  row.scope = s.scope;
  for (std::string_view k : s.keys) row.defaults.push_back(chord(k));
  // The row's current keys start equal to its defaults. Overrides come separately, from the stored
  // text given to keymap_of.
  row.keys = row.defaults;
  row.locked = s.locked;
  row.no_params = s.bindable;
  row.agents = s.agents;
  row.effect = s.effect;
  return row;
}

// The smallest schema the page can run on: one page holding one text field. Every override lives
// in that field as JSON, keyed by command id, and the empty default means that no command is
// overridden.
pp::Schema keys_schema() {
  pp::Schema schema;
  schema.add_page({"shortcuts", "Shortcuts", "prefs_shortcuts", "Every command's keys.", {"keys"}, 3});
  pp::Field field;
  field.id = "shortcuts.keys";
  field.label = "Keyboard shortcuts";
  field.page = "shortcuts";
  field.section = "Shortcuts";
  // The size test reads this limit back through the schema, so the bound is written in one place
  // in these tests.
  field.kind = pp::kind::Text{200'000};
  field.default_value = pp::Def::text("");
  field.control = pp::Control::Custom;
  schema.add_fields({field});
  return schema;
}

// The usual table: two commands sharing Ctrl+K, a locked Quit, a command with four keys,
// one only a person runs, one that needs a parameter (not listed).
std::vector<CommandRow> usual_rows() {
  // The order matters. Quit comes after the Edit commands here, yet has to appear under File. Knot
  // stands before Kerning, while the page's messages name Kerning first, so they don't follow
  // table order. Seven rows are given and six are listed.
  return {
      command({.id = "file.save", .label = "Save", .keys = {"Cmd+S"}}),
      command({.id = "edit.knot", .label = "Knot", .group = "Edit", .keys = {"Cmd+K"}}),
      command({.id = "edit.kern", .label = "Kerning", .group = "Edit", .keys = {"Cmd+K"}}),
      command({.id = "app.quit", .label = "Quit", .keys = {"Cmd+Q"}, .locked = true}),
      command({.id = "view.zoom", .label = "Zoom in", .group = "View", .keys = {"Cmd+Plus", "Cmd+Equals", "F7", "F8"}}),
      command({.id = "machine.send", .label = "Send to machine", .group = "Machine", .effect = Effect::Device}),
      command({.id = "file.open_named", .label = "Open a named design", .bindable = false}),
  };
}

// The page over frames, in a column 640 wide, as the window lends it.
struct Page {
  // env, state and values live as long as the Page, while frame() makes a new Cx each time. A
  // recording, question or note therefore carries over in state, and overrides in values.
  prefs::PrefsEnv env;
  prefs::PrefsState state;
  pp::Values values;
  gui::FrameDriver driver;
  std::vector<std::string> changed;     // what the last frame stored
  std::vector<std::string> texts;       // every text the last frame painted
  std::vector<gui::InputEvent> left;    // the events nobody took in the last frame
  bool draw = true;                     // false: the window shows another page

  explicit Page(std::vector<CommandRow> rows) {
    env.schema = keys_schema();
    env.shortcut_rows = std::move(rows);
    state.open_at("shortcuts");
  }

  // Runs one frame and refreshes what the tests look at: changed, texts and left. With draw false
  // the page function isn't called, but the frame still passes and changed comes out empty.
  gui::FrameResult frame() {
    gui::FrameResult f = test_support::in_frame(
        driver,
        [&](Region& column) {
          layout::form_look(column, theme::Tokens::get());
          prefs::Cx cx(state, values, env, 0);
          if (draw) shortcuts(column, cx);
          changed = cx.changed;
          // Read after the page has run, so events the page took are already gone. Read earlier,
          // it would show the input as it arrived.
          left = column.ctx().events();
        },
        640);
    // Cleared first so that painted() answers for this frame alone. Without it, a text that has
    // gone from the page would still be found.
    texts.clear();
    for (const auto& t : test_support::all_of<gui::shape::Text>(f)) texts.push_back(t.galley->text);
    return f;
  }
  bool painted(std::string_view text) const { return std::ranges::find(texts, text) != texts.end(); }
  // Asks the registry for a control's name, where painted() looks for text. A row out of view can
  // have its name here without its buttons.
  bool has(std::string_view name) const { return registry::handle_at(name).has_value(); }

  // Onto the control, press, release: three frames.
  void click(std::string_view name) {
    // This first frame brings the registry up to date, since the previous action may have added or
    // moved controls. The position is read after it. A name that isn't found ends this helper but
    // not the calling test, because a gtest ASSERT returns from its own function.
    frame();
    const auto at = registry::handle_at(name);
    ASSERT_TRUE(at) << name;
    driver.move_to(*at);
    frame();
    driver.press();
    frame();
    driver.release();
    frame();
  }
  // The key down in one frame (with whatever else is queued), up in the next.
  void press(Key key, Modifiers mods = {}) {
    // Two frames run here, so afterwards changed and left describe the release frame. A test that
    // needs them from the frame the key went down queues the key itself and calls frame() once.
    driver.key(key, true, mods);
    frame();
    driver.key(key, false, mods);
    frame();
  }
  std::string stored() const { return values.text("shortcuts.keys"); }
  // Built again from the stored text at each call, so a test sees what was saved and not a map the
  // page still holds in memory.
  Keymap map() const { return keymap_of(bindable_rows(env.shortcut_rows), stored()); }
  // The command's keys in the saved form, "Cmd+S", not the "Ctrl+S" that is painted. A command
  // with no keys gives an empty list.
  std::vector<std::string> keys_of(std::string_view id) const {
    std::vector<std::string> out;
    // Held in a local so that the map lives through the loop over its keys.
    const Keymap now = map();
    for (const Chord& c : now.keys(id)) out.push_back(c.text());
    return out;
  }
};

// Sets both flags for a held Ctrl key. The page then records J as "Cmd+J", the form in which the
// tests expect it to be stored.
Modifiers ctrl() {
  Modifiers m;
  m.ctrl = true;
  m.command = true;
  return m;
}

// ---- the pure half ----

TEST(ShortcutsFilter, MatchesLabelIdGroupAndEitherFormOfAKey) {
  // Each row can be found in different ways: "Refresh" has F5, which appears nowhere else in it,
  // and the last row has no key, so just its words can match.
  const std::vector<CommandRow> rows = {
      command({.id = "file.save", .label = "Save Design", .keys = {"Cmd+S"}}),
      command({.id = "view.refresh", .label = "Refresh", .group = "View", .keys = {"F5"}}),
      command({.id = "edit.none", .label = "Nothing bound", .group = "Edit"}),
  };
  // These are pointers into rows, so rows must stay alive and unchanged for as long as listed is
  // used.
  const std::vector<const CommandRow*> listed = bindable_rows(rows);
  const Keymap map = keymap_of(listed, "");
  struct Case {
    std::string_view filter;
    std::vector<std::string_view> shown;
  };
  const Case cases[] = {
      {"", {"file.save", "view.refresh", "edit.none"}},
      {"   ", {"file.save", "view.refresh", "edit.none"}},
      {"  DESIGN ", {"file.save"}},               // trimmed, capitals find lower case
      {"file.save", {"file.save"}},               // the id
      {"view", {"view.refresh"}},                 // the group (and the id)
      {"f5", {"view.refresh"}},                   // only a key
      {"ctrl+s", {"file.save"}},                  // the display form
      {"cmd+s", {"file.save"}},                   // the saved form
      {"edit", {"edit.none"}},
      {"zzz", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string_view> shown;
    // The filter is trimmed and put in lower case once, before the loop, and row_matches takes the
    // result as it is. "  DESIGN " becomes "design" and finds "Save Design"; three spaces become
    // an empty query, which keeps every row.
    const std::string query = query_of(c.filter);
    for (const CommandRow* row : listed) {
      if (row_matches(*row, map, query, true)) shown.push_back(row->id);
    }
    EXPECT_EQ(shown, c.shown) << "filter '" << c.filter << "'";
  }
  EXPECT_EQ(query_of("  SaVe \t"), "save");
  // The id is compared as written: a capital in the query never finds it.
  const CommandRow odd = command({.id = "x.MixedCase", .label = "l", .group = "g"});
  // The label and group are single letters that can't contain the query, so a match can come from
  // the id alone.
  EXPECT_TRUE(row_matches(odd, map, "MixedCase", true));
  EXPECT_FALSE(row_matches(odd, map, "mixedcase", true));
}

// Builds one table and reads it with three stored texts: empty, valid and broken. Each keymap_of
// call starts again from the rows, so nothing carries over from the map before.
TEST(ShortcutsKeymap, FourDefaultsScopesLocksAndTheStoredOverrides) {
  const std::vector<CommandRow> rows = {
      command({.id = "a", .label = "A", .keys = {"F1", "F2", "F3", "F4", "F5"}}),
      command({.id = "b", .label = "B", .keys = {"Cmd+B"}, .scope = "canvas"}),
      command({.id = "c", .label = "C", .keys = {"Cmd+B"}, .scope = "list"}),
      command({.id = "q", .label = "Quit", .keys = {"Cmd+Q"}, .locked = true}),
      command({.id = "p", .label = "Needs a parameter", .keys = {"Cmd+P"}, .bindable = false}),
  };
  const std::vector<const CommandRow*> listed = bindable_rows(rows);
  // Five rows go in and "p" drops out because it needs a parameter. The others keep their order,
  // which leaves "q" last.
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_EQ(listed.back()->id, "q");

  Keymap map = keymap_of(listed, "");
  // "a" is given five defaults, F1 to F5, and four are kept.
  EXPECT_EQ(map.keys("a").size(), 4u) << "at most four defaults";
  EXPECT_EQ(map.scope("b"), "canvas");
  EXPECT_TRUE(map.conflicts(true).empty()) << "one chord in two scopes is no conflict";
  EXPECT_TRUE(map.is_locked("q"));
  EXPECT_FALSE(map.knows("p"));

  // The stored JSON may give a command a list of keys or one bare string. The list for "b"
  // replaces its default, while the string for "q" is ignored because that command is locked.
  map = keymap_of(listed, R"({"b": ["Ctrl+G", "F9"], "q": "Ctrl+W"})");
  ASSERT_EQ(map.keys("b").size(), 2u);
  EXPECT_EQ(map.keys("b")[0], chord("Ctrl+G"));
  EXPECT_EQ(map.keys("q")[0], chord("Cmd+Q")) << "a locked command keeps its key";
  // Text that does not read leaves the defaults; the problems are not shown.
  map = keymap_of(listed, "{not json");
  // "b" has lost the Ctrl+G of the previous map and is back on its default. The unreadable text
  // isn't kept either: saved() is empty, as with no overrides.
  EXPECT_EQ(map.keys("b")[0], chord("Cmd+B"));
  EXPECT_EQ(map.saved(), "");

  EXPECT_EQ(label_in(listed, "b"), "B");
  // An id that isn't in the table stands in for its own label, so a message still has something to
  // name.
  EXPECT_EQ(label_in(listed, "gone"), "gone");
}

// Builds the largest text the page is expected to store and passes it through the field and back.
// With 400 commands and a limit of 200,000, each command has 500 characters on average for its id,
// four chords and punctuation.
TEST(ShortcutsKeymap, TheSavedTextOf400CommandsWithFourKeysFitsTheStoredField) {
  // The worst chords: all four modifiers on the four longest key names; ids as long as
  // any the framework gives (a group, a dot, a long name).
  std::vector<std::string_view> names;
  for (const commands::keys::Key& k : commands::keys::key_table()) names.push_back(k.name);
  // Longest names first, so the loop below takes the four that make the longest chords. Their
  // names differ, which makes four different chords.
  std::ranges::stable_sort(names, [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
  std::vector<Chord> four;
  for (std::size_t i = 0; i < 4; ++i) {
    four.push_back(*Chord::make({.cmd = true, .ctrl = true, .alt = true, .shift = true}, names[i]));
  }
  std::vector<std::string> ids;
  for (int i = 0; i < 400; ++i) ids.push_back("machine.send_the_current_design_to_the_second_machine_" + std::to_string(i));
  std::vector<CommandRow> rows;
  for (const std::string& id : ids) rows.push_back(command({.id = id, .label = id}));
  const std::vector<const CommandRow*> listed = bindable_rows(rows);
  Keymap map = keymap_of(listed, "");
  // All 400 commands get the same four chords. set() accepts keys that other commands already
  // hold; asking about keys in use belongs to bind().
  for (const std::string& id : ids) map.set(id, four);
  // If set() had dropped some of the chords, the text would be shorter and the size check below
  // would prove little.
  ASSERT_EQ(map.keys(ids.back()).size(), 4u);
  const std::string saved = map.saved();
  const std::size_t limit = std::get<pp::kind::Text>(keys_schema().field("shortcuts.keys")->kind).max_chars;
  // size() counts bytes, which are never fewer than the characters, so text within the limit by
  // this count is within it by characters too.
  EXPECT_LE(saved.size(), limit) << "a cut text would lose every override";
  // Stored and read back, nothing is lost.
  pp::Values values;
  ASSERT_TRUE(values.set(keys_schema(), "shortcuts.keys", saved));
  EXPECT_EQ(values.text("shortcuts.keys"), saved);
  // Comparing the text written again from the stored value shows that the commands and their keys
  // were all read back, not just that the string survived.
  EXPECT_EQ(keymap_of(listed, values.text("shortcuts.keys")).saved(), saved);
}

// ---- the page ----

TEST(ShortcutsPage, NoCommandToBindShowsZeroCommandsAndTheEmptyStateWithoutAFilter) {
  // An app with no commands, and one whose single command needs a parameter. Both leave nothing to
  // list, so both must reach the empty state.
  for (std::vector<CommandRow> rows : {std::vector<CommandRow>{},
                                       std::vector<CommandRow>{command({.id = "p", .label = "P", .bindable = false})}}) {
    Page page(std::move(rows));
    page.frame();
    page.frame();
    EXPECT_TRUE(page.painted("0 commands"));
    EXPECT_TRUE(test_support::published_rect("empty:Keyboard shortcuts"));
    EXPECT_TRUE(page.painted("This app has no commands to give keys to yet."));
    EXPECT_FALSE(page.has("shortcuts:filter"));
    EXPECT_TRUE(page.changed.empty());
  }
}

// Takes one page through three views: no filter, a filter that keeps one row, and one that keeps
// none. The filter is written straight into the state, as if it had been typed.
TEST(ShortcutsPage, RowsGroupedWithConflictsFilterAndNoMatchLine) {
  Page page(usual_rows());
  page.frame();
  page.frame();
  EXPECT_TRUE(page.painted("6 commands"));
  EXPECT_TRUE(page.has("shortcuts:filter"));
  // The name of a published line contains its wording, so finding the rectangle also checks the
  // message.
  EXPECT_TRUE(test_support::published_rect("dialog:status:Ctrl+K runs Kerning and Knot. Give one of them another key."));
  for (std::string_view group : {"File", "Edit", "View", "Machine"}) {
    EXPECT_TRUE(test_support::published_rect("dialog:heading:" + std::string(group))) << group;
  }
  EXPECT_FALSE(page.has("shortcuts:row:file.open_named")) << "a command needing a parameter is not listed";
  EXPECT_TRUE(page.painted("Ctrl+S"));
  // Groups in order of first appearance: File's rows (Save, Quit) come before Edit's.
  EXPECT_LT(registry::handle_at("shortcuts:row:app.quit")->y, registry::handle_at("shortcuts:row:edit.knot")->y);

  page.state.shortcuts.filter = "  F7 ";
  page.frame();
  EXPECT_TRUE(page.has("shortcuts:row:view.zoom"));
  EXPECT_FALSE(page.has("shortcuts:row:file.save"));
  // A group whose rows are all filtered out loses its heading too.
  EXPECT_FALSE(test_support::published_rect("dialog:heading:File"));

  page.state.shortcuts.filter = " NoThing ";
  page.frame();
  // The line quotes the query after trimming and lowering, so " NoThing " is shown as “nothing”.
  EXPECT_TRUE(test_support::published_rect("dialog:status:No command or key matches “nothing”."));
  EXPECT_FALSE(page.has("shortcuts:row:view.zoom"));
  EXPECT_TRUE(page.changed.empty()) << "filtering stores nothing";
}

TEST(ShortcutsPage, ButtonsByKeysOverrideAndLock) {
  Page page(usual_rows());
  // Gives file.save an override before the first frame. It is the one command here with something
  // to reset, which sets it apart from view.zoom.
  page.values.set(page.env.schema, "shortcuts.keys", std::string(R"({"file.save": ["Cmd+Shift+S"]})"));
  page.frame();
  page.frame();
  // Four keys: no add button, the caps still take a recording.
  EXPECT_FALSE(page.has("shortcuts:add:view.zoom"));
  EXPECT_TRUE(page.has("shortcuts:clear:view.zoom"));
  // Slots count from zero, so the fourth cap of view.zoom ends in 3.
  EXPECT_TRUE(page.has("shortcuts:key:view.zoom:3"));
  EXPECT_FALSE(page.has("shortcuts:reset:view.zoom")) << "no override";
  EXPECT_TRUE(page.has("shortcuts:reset:file.save"));
  // No key: the label and the add button only.
  EXPECT_TRUE(page.has("shortcuts:add:machine.send"));
  EXPECT_FALSE(page.has("shortcuts:clear:machine.send"));
  EXPECT_TRUE(page.painted("No key"));
  // Only a person runs it, or agents may not: the chip.
  EXPECT_TRUE(page.has("shortcuts:persons_own:machine.send"));
  EXPECT_FALSE(page.has("shortcuts:persons_own:file.save"));
  // Locked: its caps, "Always this key", no buttons.
  EXPECT_TRUE(page.has("shortcuts:key:app.quit:0"));
  EXPECT_TRUE(page.painted("Always this key"));
  for (std::string_view part : {"add", "reset", "clear"}) {
    EXPECT_FALSE(page.has("shortcuts:" + std::string(part) + ":app.quit")) << part;
  }
  // Buttons line up across rows whatever the caps before them (to the 1/32 point the
  // space before them is rounded to).
  const float add_x = test_support::published_rect("shortcuts:add:file.save")->min.x;
  EXPECT_NEAR(test_support::published_rect("shortcuts:add:machine.send")->min.x, add_x, 1.0 / 32);
  EXPECT_NEAR(test_support::published_rect("shortcuts:add:edit.knot")->min.x, add_x, 1.0 / 32);

  page.click("shortcuts:key:app.quit:0");
  EXPECT_FALSE(page.state.shortcuts.recording) << "a locked cap starts nothing";
}

TEST(ShortcutsPage, RecordingAddsAndReplacesAKeyAndStoresOnlyWhenTheTextChanges) {
  Page page(usual_rows());
  page.click("shortcuts:add:file.save");
  ASSERT_TRUE(page.state.shortcuts.recording);
  EXPECT_EQ(page.state.shortcuts.recording->command, "file.save");
  // An empty slot means that the key will be added after the others. A cap sets the slot to its
  // own index, and its key is replaced.
  EXPECT_FALSE(page.state.shortcuts.recording->slot);
  page.frame();
  EXPECT_TRUE(page.painted("Press a key… (Esc to stop)"));
  EXPECT_TRUE(page.changed.empty());
  const gui::FrameResult waiting = page.frame();
  EXPECT_EQ(waiting.output.repaint_after, 0) << "a repaint every frame while recording";

  // A key the command key table has no name for neither ends nor disturbs the recording.
  ASSERT_FALSE(command_menus::chord_of(Key::Keypad5, {}, true));
  page.press(Key::Keypad5);
  EXPECT_TRUE(page.state.shortcuts.recording);

  // The press, with its text, is taken whole from the frame.
  page.driver.key(Key::J, true, ctrl());
  page.driver.text("j");
  page.frame();
  EXPECT_FALSE(page.state.shortcuts.recording);
  EXPECT_EQ(page.changed, std::vector<std::string>{"shortcuts.keys"});
  EXPECT_TRUE(std::ranges::none_of(page.left, [](const gui::InputEvent& e) {
    return std::holds_alternative<gui::event::Key>(e) || std::holds_alternative<gui::event::Text>(e);
  }));
  EXPECT_EQ(page.keys_of("file.save"), (std::vector<std::string>{"Cmd+S", "Cmd+J"}));
  // An override holds the command's whole list, not just the addition, so the default Cmd+S is
  // written along with Cmd+J.
  EXPECT_EQ(page.stored(), R"({"file.save":["Cmd+S","Cmd+J"]})");
  page.driver.key(Key::J, false, ctrl());
  page.frame();
  EXPECT_TRUE(page.changed.empty()) << "stored only in the frame the text changed";

  // A cap replaces its own key; while waiting it shows the prompt in its place.
  page.click("shortcuts:key:file.save:0");
  ASSERT_TRUE(page.state.shortcuts.recording);
  EXPECT_EQ(page.state.shortcuts.recording->slot, KeySlot(0));
  page.frame();
  EXPECT_TRUE(page.painted("Press a key… (Esc to stop)"));
  EXPECT_FALSE(page.painted("Ctrl+S"));
  page.press(Key::F6);
  // F6 takes slot 0 and Cmd+J keeps its place after it: a replacement doesn't reorder the list.
  EXPECT_EQ(page.keys_of("file.save"), (std::vector<std::string>{"F6", "Cmd+J"}));
}

// The same key has two meanings while recording. Plain Escape ends it with nothing stored;
// Shift+Escape is a chord like others and is added after Cmd+S.
TEST(ShortcutsPage, EscapeAloneStopsAndEscapeWithAModifierIsRecorded) {
  Page page(usual_rows());
  page.click("shortcuts:add:file.save");
  page.press(Key::Escape);
  EXPECT_FALSE(page.state.shortcuts.recording);
  EXPECT_EQ(page.stored(), "");

  page.click("shortcuts:add:file.save");
  Modifiers shift;
  shift.shift = true;
  page.press(Key::Escape, shift);
  EXPECT_FALSE(page.state.shortcuts.recording);
  EXPECT_EQ(page.keys_of("file.save"), (std::vector<std::string>{"Cmd+S", "Shift+Escape"}));
}

TEST(ShortcutsPage, LeavingThePageEndsTheRecording) {
  Page page(usual_rows());
  page.click("shortcuts:add:file.save");
  ASSERT_TRUE(page.state.shortcuts.recording);
  page.draw = false;  // another page for a frame
  page.frame();
  page.draw = true;
  // The key arrives in the very frame in which the page is drawn again. The page therefore has to
  // drop the old recording before it looks at the keys, or Ctrl+G would be bound to file.save.
  page.press(Key::G, ctrl());
  EXPECT_FALSE(page.state.shortcuts.recording);
  EXPECT_EQ(page.stored(), "") << "the first key on return is not bound";
}

// Calls bind() directly, without drawing a frame, once for each outcome on a new page. A result is
// a changed map, a question in taken, or a note with the refusal; some cases leave neither
// question nor note.
TEST(ShortcutsPage, BindOutcomesFileAQuestionOrARefusal) {
  struct Case {
    std::string_view name;
    std::string_view command;
    std::string_view chord;
    KeySlot slot;
    bool take_over;
    std::optional<std::vector<std::string>> taken;  // the others asked about
    std::optional<std::string> note;
    std::vector<std::string> keys_after;
  };
  // Cmd+K is held by two commands: without take_over it asks about both and changes nothing, with
  // it the key is bound at once. Cmd+Shift+Q is refused although Quit has just Cmd+Q, since extra
  // modifiers don't free a locked command's key. An unknown command gets no question, note or key.
  const Case cases[] = {
      {"bound", "file.save", "Cmd+J", std::nullopt, false, std::nullopt, std::nullopt, {"Cmd+S", "Cmd+J"}},
      {"replaced", "file.save", "Cmd+J", KeySlot(0), false, std::nullopt, std::nullopt, {"Cmd+J"}},
      {"used by two", "file.save", "Cmd+K", std::nullopt, false, std::vector<std::string>{"edit.kern", "edit.knot"},
       std::nullopt, {"Cmd+S"}},
      {"taken over", "file.save", "Cmd+K", std::nullopt, true, std::nullopt, std::nullopt, {"Cmd+S", "Cmd+K"}},
      {"kept by a locked command", "file.save", "Cmd+Shift+Q", std::nullopt, false, std::nullopt,
       "Ctrl+Shift+Q stays with Quit, whatever else is held with it.", {"Cmd+S"}},
      {"reserved", "file.save", "Alt+F4", std::nullopt, false, std::nullopt, "Alt+F4 closes the window", {"Cmd+S"}},
      {"locked", "app.quit", "Cmd+J", std::nullopt, false, std::nullopt, "its keys can't be changed", {"Cmd+Q"}},
      {"too many", "view.zoom", "Cmd+J", std::nullopt, false, std::nullopt, "a command has at most 4 keys",
       {"Cmd+Plus", "Cmd+Equals", "F7", "F8"}},
      {"no such command", "gone", "Cmd+J", std::nullopt, false, std::nullopt, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    Page page(usual_rows());
    // A note left on another row. Every case must remove it, including those that bind the key, so
    // a note found afterwards comes from this call.
    page.state.shortcuts.note = RowNote{"edit.knot", "an earlier refusal"};
    Keymap map = page.map();
    prefs::Cx cx(page.state, page.values, page.env, 0);
    prefs_pages::bind(cx, map, c.command, chord(c.chord), c.slot, c.take_over, true);
    const ShortcutsState& s = page.state.shortcuts;
    ASSERT_EQ(s.taken.has_value(), c.taken.has_value()) << c.name;
    if (c.taken) {
      EXPECT_EQ(s.taken->others, *c.taken) << c.name;
      EXPECT_EQ(s.taken->command, c.command) << c.name;
      EXPECT_EQ(s.taken->slot, c.slot) << c.name;
    }
    ASSERT_EQ(s.note.has_value(), c.note.has_value()) << c.name << ": the earlier note goes";
    if (c.note) {
      EXPECT_EQ(s.note->command, c.command) << c.name;
      EXPECT_EQ(s.note->message, *c.note) << c.name;
    }
    std::vector<std::string> keys;
    // Read from the map that was passed in, which bind() changes in place, not from the stored
    // text.
    for (const Chord& k : map.keys(c.command)) keys.push_back(k.text());
    EXPECT_EQ(keys, c.keys_after) << c.name;
  }
}

// Goes through the question twice, once with each answer. While it is open nothing is stored, so
// keeping the keys needs no undoing.
TEST(ShortcutsPage, AKeyInUseAsksAndKeepItOrUseItHereAnswer) {
  Page page(usual_rows());
  page.click("shortcuts:add:file.save");
  page.press(Key::K, ctrl());
  ASSERT_TRUE(page.state.shortcuts.taken);
  page.frame();
  const std::string question = "dialog:status:Ctrl+K runs Kerning and Knot now. Use it here instead?";
  EXPECT_TRUE(test_support::published_rect(question));
  EXPECT_EQ(page.stored(), "");

  page.click("dialog:button::Keep it");
  EXPECT_FALSE(page.state.shortcuts.taken);
  EXPECT_EQ(page.stored(), "") << "every key as it was";
  page.frame();
  EXPECT_FALSE(test_support::published_rect(question));

  page.click("shortcuts:add:file.save");
  page.press(Key::K, ctrl());
  page.click("shortcuts:take_over");
  EXPECT_FALSE(page.state.shortcuts.taken);
  EXPECT_EQ(page.keys_of("file.save"), (std::vector<std::string>{"Cmd+S", "Cmd+K"}));
  // Taking over removes the key from both commands that had it. It was their one key, so both end
  // with none, and the conflict line goes with it.
  EXPECT_TRUE(page.keys_of("edit.knot").empty());
  EXPECT_TRUE(page.keys_of("edit.kern").empty());
  page.frame();
  EXPECT_FALSE(test_support::published_rect("dialog:status:Ctrl+K runs Kerning and Knot. Give one of them another key."));
}

TEST(ShortcutsPage, ARefusalShowsUnderItsRowUntilTheNextAction) {
  Page page(usual_rows());
  page.click("shortcuts:add:file.save");
  // F4 with Alt alone, which ctrl() can't give. The refusal comes as a note in the state, and the
  // next frame draws it.
  page.press(Key::F4, [] {
    Modifiers m;
    m.alt = true;
    return m;
  }());
  ASSERT_TRUE(page.state.shortcuts.note);
  page.frame();
  const auto line = test_support::published_rect("dialog:status:Alt+F4 closes the window");
  ASSERT_TRUE(line);
  EXPECT_GT(line->min.y, registry::handle_at("shortcuts:row:file.save")->y);
  // Quit is the next row in the File group, so a line between the two handles stands directly
  // under Save.
  EXPECT_LT(line->min.y, registry::handle_at("shortcuts:row:app.quit")->y);
  page.click("shortcuts:add:edit.knot");
  // Starting a recording on a different row is enough to remove the note.
  EXPECT_FALSE(page.state.shortcuts.note);
}

// Reset and clear differ in what they leave behind. Reset removes the command's override so its
// defaults apply; clear stores an override with no keys, which is why the row still offers reset
// but no longer clear.
TEST(ShortcutsPage, ResetBringsTheDefaultsBackAndClearTakesEveryKey) {
  Page page(usual_rows());
  page.values.set(page.env.schema, "shortcuts.keys", std::string(R"({"file.save": ["F2"], "edit.knot": ["F3"]})"));
  page.click("shortcuts:reset:file.save");
  EXPECT_EQ(page.keys_of("file.save"), std::vector<std::string>{"Cmd+S"});
  // The override of edit.knot stays. It was given as a list, ["F3"], and is written back as a bare
  // string, the form used for a single key.
  EXPECT_EQ(page.stored(), R"({"edit.knot":"F3"})") << "the stored text drops the command";

  page.click("shortcuts:clear:file.save");
  EXPECT_TRUE(page.keys_of("file.save").empty());
  page.frame();
  EXPECT_TRUE(page.painted("No key"));
  EXPECT_FALSE(page.has("shortcuts:clear:file.save"));
  EXPECT_TRUE(page.has("shortcuts:reset:file.save"));
}

TEST(ShortcutsPage, KeyCapsAnnounceTheCommandAndTheirKey) {
  Page page(usual_rows());
  page.frame();
  page.frame();
  const gui::AccessTree& tree = page.driver.ctx().last_access_tree();
  bool save = false;
  bool quit = false;
  for (const auto& node : tree.nodes) {
    // The label joins the command's name and the painted form of the key. The flag stays false
    // when the node is missing as well as when its role is wrong, so each check below covers both.
    if (node.label == "Save: Ctrl+S") save = node.role == gui::Role::Button;
    if (node.label == "Quit: Ctrl+Q") quit = node.role == gui::Role::Label;
  }
  EXPECT_TRUE(save);
  EXPECT_TRUE(quit) << "a locked cap is a plain label";
}

// A table of 120 rows, much taller than the view. Rows out of sight skip their controls but must
// still take up their height, or the rows below them would move.
TEST(ShortcutsPage, RowsFarOutOfViewOnlyTakeTheirPlace) {
  std::vector<std::string> ids;
  for (int i = 0; i < 120; ++i) ids.push_back("file.command_" + std::to_string(i));
  std::vector<CommandRow> rows;
  for (const std::string& id : ids) rows.push_back(command({.id = id, .label = "Command " + id}));
  Page page(std::move(rows));
  // Row 100 gets a note, which makes it the one distant row that has to be drawn in full.
  page.state.shortcuts.note = RowNote{ids[100], "a refusal far down"};
  page.frame();
  page.frame();
  // Every row keeps its place at one pitch, drawn or not.
  const float pitch = registry::handle_at("shortcuts:row:" + ids[1])->y - registry::handle_at("shortcuts:row:" + ids[0])->y;
  EXPECT_GT(pitch, 20);
  // Stops at row 99, since the note under row 100 takes extra room and the rows after it no longer
  // follow at the same pitch.
  for (std::size_t i = 1; i < 100; ++i) {
    EXPECT_NEAR(registry::handle_at("shortcuts:row:" + ids[i])->y - registry::handle_at("shortcuts:row:" + ids[i - 1])->y,
                pitch, 0.01)
        << i;
  }
  // Near the view its controls are there; far below, only the row.
  EXPECT_TRUE(page.has("shortcuts:add:" + ids[0]));
  EXPECT_TRUE(page.has("shortcuts:row:" + ids[99]));
  EXPECT_FALSE(page.has("shortcuts:add:" + ids[99]));
  EXPECT_FALSE(page.has("shortcuts:key:" + ids[99] + ":0"));
  // A row with a note is drawn wherever it stands.
  EXPECT_TRUE(page.has("shortcuts:add:" + ids[100]));
  EXPECT_TRUE(test_support::published_rect("dialog:status:a refusal far down"));
}

}  // namespace
}  // namespace zorl::ui::prefs_pages
