/*
 * Checks the lists that menus are made of: fixed command tables, entries built from the open
 * documents, the recent files and the selected units, and a Convert menu resolved against a small
 * command table. Most tests flatten entries with seen() into id, label and data, so that a whole
 * list compares in one step. State-based tests change the fixture's app and ask for the entries
 * again, because the answer depends on what is open and selected at that moment. The Convert test
 * goes one step further and reads the resolved label, shortcut and reason for being disabled.
 */
#include "app/state/commands/menus.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/core/fake_host.hpp"
#include "zorl/commands/keys.hpp"
#include "ops/align.hpp"
#include "app/state/canvas/arrange.hpp"
#include "app/state/documents/tabs.hpp"

namespace tavelo::app {
namespace {

namespace zorl_menu = zorl::commands::menu;
using zorl::commands::keys::Chord;
using MenuSpec = zorl::commands::registry::CommandSpec<App>;

// What an entry says: its command id, its own label and its data as compact JSON, or
// the note's text.
struct Seen {
  // Rows that are not commands get a name in angle brackets, "<note>" or "<other>".
  std::string id;
  // "<row's>" means that the entry sets no label of its own. For a note this is its text.
  std::string label;
  std::string data;
  friend bool operator==(const Seen&, const Seen&) = default;
};
// Lets gtest print a readable line when lists differ.
std::ostream& operator<<(std::ostream& os, const Seen& s) { return os << s.id << " '" << s.label << "' " << s.data; }

// Gives one Seen for each entry, in order, so sizes and positions can be checked on the result.
// Submenus are not entered: they come out as "<other>".
std::vector<Seen> seen(const std::vector<zorl_menu::Def>& defs) {
  std::vector<Seen> out;
  for (const zorl_menu::Def& d : defs) {
    if (const auto* note = std::get_if<zorl_menu::Note>(&d.row)) {
      out.push_back({"<note>", note->text, ""});
    } else if (const auto* cmd = std::get_if<zorl_menu::Cmd>(&d.row)) {
      out.push_back({std::string(cmd->id), cmd->label.value_or("<row's>"), cmd->params ? cmd->params->text() : ""});
    } else {
      out.push_back({"<other>", "", ""});
    }
  }
  return out;
}

struct MenusTest : ::testing::Test {
  // Declared before app, whose initialiser takes it.
  FakeHost host;
  App app = App::with_library(host, production::Library{});

  // `count` documents in all, named "Design A", "Design B", ...; the front one at `front`.
  void open_documents(std::size_t count, std::size_t front) {
    // The app already has one document in front, so this one is renamed and counted as the first;
    // the loop adds only count - 1 more.
    app.front.design.name = "Design A";
    for (std::size_t i = 1; i < count; ++i) {
      design::Design d = design::Design::make_default();
      // i = 1 gives "Design B" and i = 9 gives "Design J". Single letters limit this to 26
      // documents.
      d.name = std::string("Design ") + static_cast<char>('A' + i);
      app.others.push_back(Doc::blank(std::move(d), app.next_doc_id++));
    }
    // The switch comes last, when the wanted tab exists; front has to be below count. Place 0 is
    // in front already.
    if (front != 0) switch_tab(app, front, host);
  }
};

// ---- the fixed tables ----

TEST(MenuTables, ChordsParseAndNoTwoRowsShareOne) {
  // Holds the text of the parsed chord, not the spelling in the table, so two spellings of one
  // shortcut still collide.
  std::set<std::string> chords;
  auto take = [&](std::string_view id, std::string_view chord) {
    // A row may have no shortcut, and such rows must not count as repeats of each other.
    if (chord.empty()) return;
    const auto parsed = Chord::parse(chord);
    // A failed ASSERT leaves only this lambda, so the remaining rows are still checked.
    ASSERT_TRUE(parsed) << id << ": " << chord;
    EXPECT_TRUE(chords.insert(parsed->text()).second) << id << " repeats " << chord;
  };
  for (const auto& r : commands::align_edges) take(r.id, r.chord);
  for (const auto& r : commands::view_items) take(r.id, r.chord);
  for (const auto& r : commands::tab_rows) take(r.id, r.chord);
  // Six align, three view and nine tab shortcuts, 18 in all. The total catches a row that loses
  // its chord, which the empty check above would let pass.
  EXPECT_EQ(chords.size(), 6u + 3u + 9u);
}

TEST(MenuTables, ViewItemsFlipEveryShownFlagOnce) {
  // Every "zorl_menu::Show" value but 10 (snapping, the "view.snap" row) has exactly one item.
  std::set<int> items;
  // insert reports false for a value already present, which names the row that repeats it.
  for (const auto& r : commands::view_items) EXPECT_TRUE(items.insert(r.item).second) << r.id;
  std::set<int> expected;
  // Values 0 to 17 without 10 make 17, the number of view entries expected in the next test. A new
  // value needs a new upper bound here.
  for (int i = 0; i <= 17; ++i)
    if (i != 10) expected.insert(i);
  EXPECT_EQ(items, expected);
}

TEST(MenuTables, EntriesFollowTheTablesWithoutLabelsOrData) {
  const auto align = seen(commands::align_entries());
  // Stops the test on a wrong size, before the entries are indexed.
  ASSERT_EQ(align.size(), 6u);
  // The order is that of the align edges: left, centres across, right, top, centres down, bottom.
  EXPECT_EQ(align[static_cast<std::size_t>(ops::AlignTo::Left)].id, "object.align.left");
  EXPECT_EQ(align[static_cast<std::size_t>(ops::AlignTo::CentresDown)].id, "object.align.centres_down");
  EXPECT_EQ(align[static_cast<std::size_t>(ops::AlignTo::Bottom)].id, "object.align.bottom");
  const auto snaps = seen(commands::snap_entries());
  ASSERT_EQ(snaps.size(), 6u);
  EXPECT_EQ(snaps.back().id, "view.snap_to.art");
  const auto views = seen(commands::view_entries());
  ASSERT_EQ(views.size(), 17u);
  EXPECT_EQ(views[7].id, "view.show.angles");
  for (const auto& list : {align, snaps, views}) {
    for (const Seen& s : list) {
      // With neither label nor data, the menu takes its wording from the command's own row, so the
      // text is kept in one place.
      EXPECT_EQ(s.label, "<row's>") << s.id;
      EXPECT_EQ(s.data, "") << s.id;
    }
  }
  // named is the exception: it puts its own wording on a command that has another label in the
  // table.
  EXPECT_EQ(seen({commands::named("file.save", "Save a copy")}), (std::vector<Seen>{{"file.save", "Save a copy", ""}}));
}

// ---- entries made from the state ----

TEST_F(MenusTest, TabEntriesUseChordedRowsThenTheirPlaceThenTheLastRow) {
  struct Case {
    std::size_t count;
    std::size_t place;
    commands::TabEntry entry;
  };
  // Places 0 to 7 use the numbered rows whatever the count, so with 8 documents the last one is
  // still window.design.8. From place 8 on, the final document gets window.design.last and those
  // between carry their index: of 10 documents, place 8 becomes window.show_design with 8 and
  // place 9 the last row.
  const Case cases[] = {
      {1, 0, {"window.design.1", std::nullopt}},     {8, 7, {"window.design.8", std::nullopt}},
      {8, 0, {"window.design.1", std::nullopt}},     {9, 7, {"window.design.8", std::nullopt}},
      {9, 8, {"window.design.last", std::nullopt}},  {10, 8, {"window.show_design", 8}},
      {10, 9, {"window.design.last", std::nullopt}}, {12, 10, {"window.show_design", 10}},
  };
  for (const Case& c : cases) EXPECT_EQ(commands::tab_entry(c.place, c.count), c.entry) << c.count << "/" << c.place;
}

TEST_F(MenusTest, TabEntriesForEightNineAndTenDocuments) {
  struct Case {
    std::size_t count;
    std::vector<Seen> tail;  // the entries from the eighth on
  };
  const Case cases[] = {
      {8, {{"window.design.8", "Design H", ""}}},
      {9, {{"window.design.8", "Design H", ""}, {"window.design.last", "Design I", ""}}},
      {10,
       {{"window.design.8", "Design H", ""},
        {"window.show_design", "Design I", R"({"index":8})"},
        {"window.design.last", "Design J", ""}}},
  };
  for (const Case& c : cases) {
    // open_documents adds to what the app holds, so each count needs a new app.
    app = App::with_library(host, production::Library{});
    open_documents(c.count, 3);  // the front one sits among the others: names stay in tab order
    const auto entries = seen(commands::tab_entries(app));
    // Also protects the begin() + 7 below, which needs at least seven entries.
    ASSERT_EQ(entries.size(), c.count);
    EXPECT_EQ(entries[0], (Seen{"window.design.1", "Design A", ""}));
    // Place 3 is the front document, which is stored apart from the others and still has to appear
    // in its tab's position.
    EXPECT_EQ(entries[3], (Seen{"window.design.4", "Design D", ""}));
    EXPECT_EQ(std::vector<Seen>(entries.begin() + 7, entries.end()), c.tail) << c.count;
  }
}

TEST_F(MenusTest, RecentEntriesCarryTheirPlaceInTheList) {
  // Labels keep only the file name, and the last path shows that one without a directory works
  // too.
  const std::vector<std::string> recent{"/work/jobs/cap.tavel", "/work/logo.tavel", "plain.tavel"};
  EXPECT_EQ(seen(commands::recent_entries(recent)),
            (std::vector<Seen>{{"file.open_recent", "cap.tavel", R"({"index":0})"},
                               {"file.open_recent", "logo.tavel", R"({"index":1})"},
                               {"file.open_recent", "plain.tavel", R"({"index":2})"}}));
  // No entry at all for an empty list; the "(No recent designs)" note in the File menu is not made
  // by this function.
  EXPECT_TRUE(commands::recent_entries({}).empty());
}

TEST_F(MenusTest, KeyObjectEntriesNeedTwoUnits) {
  const std::vector<Seen> note{{"<note>", "Select two or more objects or groups", ""}};
  EXPECT_EQ(seen(commands::key_object_entries({})), note);
  // Three objects in one group are still one unit, so there is nothing to choose between and the
  // note stays.
  const std::vector<std::pair<ObjectId, std::string>> one{{ObjectId{4}, "Star and 2 more"}};
  EXPECT_EQ(seen(commands::key_object_entries(one)), note);

  // From the state: a group of two and a lone object are two units.
  Design& d = app.front.design;
  // Adds a named object of three corner nodes, 5 units across, starting at x, and returns its id
  // for grouping and selecting.
  auto square = [&](double x, const char* name) {
    const design::Node n[] = {design::Node::corner({x, 0}), design::Node::corner({x + 5, 0}),
                              design::Node::corner({x + 5, 5})};
    const ObjectId id = d.add(design::Path{{n[0], n[1], n[2]}, false}, Style::Run, ThreadIndex{0});
    d.get(id)->name = name;
    return id;
  };
  const ObjectId leaf = square(0, "Leaf"), stem = square(10, "Stem"), sun = square(20, "Sun");
  d.get(leaf)->group = 9;
  d.get(stem)->group = 9;
  // Both members are selected, in the opposite order to their creation.
  app.front.selection = {stem, leaf};
  EXPECT_EQ(seen(commands::key_object_entries(selected_units(app))), note) << "a whole group is one unit";
  // The sun is selected first, yet the group comes first in the result, so the order is not that
  // of the selection. The group goes by leaf's id and name, with "1 more" for the stem.
  app.front.selection = {sun, stem, leaf};
  EXPECT_EQ(seen(commands::key_object_entries(selected_units(app))),
            (std::vector<Seen>{{"object.key_object", "Leaf and 1 more", "{\"id\":" + std::to_string(leaf.value) + "}"},
                               {"object.key_object", "Sun", "{\"id\":" + std::to_string(sun.value) + "}"}}));
}

// ---- the Convert menu ----

// What a resolved item shows.
struct Item {
  std::string label;
  // The reason shown to the user; empty when the item can be used.
  std::optional<std::string> disabled;
  std::optional<std::string> chord;
  friend bool operator==(const Item&, const Item&) = default;
};
std::ostream& operator<<(std::ostream& os, const Item& i) {
  return os << i.label << " [" << i.disabled.value_or("-") << "] " << i.chord.value_or("-");
}

TEST_F(MenusTest, TheConvertMenuResolvesItsRowsForTheCurrentState) {
  std::vector<MenuSpec> specs;
  // This row has a shortcut and a condition on the selection. The second has neither, but is
  // blocked while typing, so each cause of disabling can be seen apart from the others.
  specs.push_back(MenuSpec{.id = "object.convert.outlines",
                       .label = "Run outlines",
                       .keys = {"Cmd+Shift+O"},
                       .enabled = [](const App& a) -> std::optional<std::string> {
                         if (a.front.selection.empty()) return "Select shapes to convert";
                         return std::nullopt;
                       }});
  specs.push_back(MenuSpec{.id = "object.convert.stitches", .label = "Plain stitches", .not_while_typing = true});
  const commands::Table table(std::move(specs));
  // Shortcuts in the menu come from the app's key map, so it has to be the one made from this
  // table.
  app.keymap = table.keymap();
  // Entries without labels, so the wording expected below must come from the specs.
  const std::vector<zorl_menu::Def> rows{zorl_menu::Cmd{"object.convert.outlines"}, zorl_menu::Cmd{"object.convert.stitches"}};

  // Resolves the menu again on each call, so the same rows can be read after every change to the
  // app.
  auto items = [&] {
    const zorl_menu::MenuBar bar = commands::convert_menu_of(app, table, rows);
    EXPECT_EQ(bar.menus.size(), 1u);
    EXPECT_EQ(bar.menus.at(0).title, "Convert");
    std::vector<Item> out;
    for (const zorl_menu::MenuItem& i : bar.items())
      out.push_back({i.label, i.disabled, i.chord ? std::optional(i.chord->text()) : std::nullopt});
    return out;
  };
  // Taken through parse and text, so the expected value follows whatever form the chord prints in.
  const std::string chord = Chord::parse("Cmd+Shift+O")->text();

  EXPECT_EQ(items(), (std::vector<Item>{{"Run outlines", "Select shapes to convert", chord},
                                        {"Plain stitches", std::nullopt, std::nullopt}}));
  // The id need not belong to an object, since the condition only asks whether the selection is
  // empty.
  app.front.selection = {ObjectId{1}};
  EXPECT_EQ(items(),
            (std::vector<Item>{{"Run outlines", std::nullopt, chord}, {"Plain stitches", std::nullopt, std::nullopt}}));
  app.typing = true;
  EXPECT_EQ(items()[1].disabled, "Finish typing first");
  app.typing = false;
  // An open sheet disables both rows with the same reason, though the selection made above would
  // allow the first.
  app.open_sheet(SheetKind::Offset);
  for (const Item& i : items()) EXPECT_EQ(i.disabled, std::string(zorl_menu::dialog_reason)) << i.label;
  // Closed before the search opens, so the reason checked next can come only from the search.
  app.close_sheet();
  app.command_search_open = true;
  for (const Item& i : items()) EXPECT_EQ(i.disabled, std::string(zorl_menu::dialog_reason)) << i.label;

  // The window's own menu reads the process's table: with nothing selected, its note.
  app.command_search_open = false;
  // The selection and the search flag are reset first, because the app's own menu is resolved
  // against the same state.
  app.front.selection.clear();
  const zorl_menu::MenuBar own = convert_menu(app);
  ASSERT_EQ(own.menus.size(), 1u);
  EXPECT_EQ(own.menus[0].title, "Convert");
  ASSERT_EQ(own.menus[0].entries.size(), 1u);
  // get_if gives null when the entry is not a note, so the check below must come before the text
  // is read.
  const auto* note = std::get_if<zorl_menu::Note>(&own.menus[0].entries[0].entry);
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->text, "Select one object");
}

}  // namespace
}  // namespace tavelo::app
