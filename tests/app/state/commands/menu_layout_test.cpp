// The app bar's menus as the layout writes them for a state: the rows that follow the
// recent list, the selection, its stage groups, the artwork and the interface zoom, a
// text picture of the whole tree for one state, and the ids resolving to rows that the
// command layer has bodies for.
#include "app/state/commands/menu_layout.hpp"

#include "app/state/commands/command_table.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/commands/bodies.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/command_support.hpp"
#include "app/state/state_support.hpp"
#include "ops/align.hpp"

namespace tavelo::app {
namespace {

namespace app_menu = commands::menu;
namespace fs = std::filesystem;

// One row as a line: "id", "id \"label\"", "id {json}", "▸ title", "—" or "(note)".
std::string line_of(const app_menu::Def& def) {
  // A label is printed only when the layout sets one of its own, and always before the data. The
  // expected strings in the tests and the golden file depend on this form, for example
  // file.open_recent "rose.tavel" {"index":1}.
  if (const auto* c = std::get_if<app_menu::Cmd>(&def.row)) {
    std::string out(c->id);
    if (c->label) out += " \"" + *c->label + "\"";
    if (c->params) out += " " + c->params->text();
    return out;
  }
  if (const auto* s = std::get_if<app_menu::Sub>(&def.row)) return "▸ " + s->title;
  if (std::holds_alternative<app_menu::Sep>(def.row)) return "—";
  // Whatever is left must be a Note. A new kind of row needs its own branch above, because
  // std::get throws on any other alternative.
  return "(" + std::get<app_menu::Note>(def.row).text + ")";
}

// Writes rows in preorder: a submenu's title at this depth, then its rows one level deeper. Text
// is appended to out, so one string collects the whole tree through the recursion.
void draw(const std::vector<app_menu::Def>& rows, int depth, std::string& out) {
  for (const auto& def : rows) {
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + line_of(def) + "\n";
    if (const auto* s = std::get_if<app_menu::Sub>(&def.row)) draw(s->rows, depth + 1, out);
  }
}

// Menu titles stand at the margin and their rows start at depth 1, two spaces in.
std::string tree(const std::vector<app_menu::MenuDef>& menus) {
  std::string out;
  for (const auto& m : menus) {
    out += m.title + "\n";
    draw(m.rows, 1, out);
  }
  return out;
}

// The rows at a path of titles (a menu, then submenus), one line each; empty when the
// path leads nowhere.
std::vector<std::string> rows_at(const std::vector<app_menu::MenuDef>& menus, std::vector<std::string_view> path) {
  // Null means no match so far. The path must hold at least a menu title, since its front is read
  // without a check.
  const std::vector<app_menu::Def>* rows = nullptr;
  for (const auto& m : menus) {
    if (m.title == path.front()) rows = &m.rows;
  }
  for (std::size_t i = 1; i < path.size() && rows != nullptr; ++i) {
    // Starts from null at each level, so a title that is not found ends the walk and does not
    // leave the rows of the level above as the answer.
    const std::vector<app_menu::Def>* next = nullptr;
    for (const auto& def : *rows) {
      // Titles must match in full, including any part that varies with the state, such as the
      // percentage in "Interface size (110%)".
      if (const auto* s = std::get_if<app_menu::Sub>(&def.row); s != nullptr && s->title == path[i]) next = &s->rows;
    }
    rows = next;
  }
  // The lines are copied out as strings because rows points into menus, which at() passes as a
  // temporary. An empty submenu and a path that leads nowhere give the same empty result.
  std::vector<std::string> out;
  if (rows != nullptr) {
    for (const auto& def : *rows) out.push_back(line_of(def));
  }
  return out;
}

struct Fixture {
  // Declared before app, whose initialiser takes it.
  FakeHost host;
  App app = App::with_library(host, production::Library{});
  // Ids in the order of the design's objects, so ids[i] and objects[i] are the same object. The
  // tests index up to 2 and so need all three.
  std::vector<ObjectId> ids;

  Fixture() {
    // The layout is given only the app, so the zoom that tests set on the host reaches it through
    // this pointer.
    app.host = &host;
    app.front.design = state_test::design_with("Tulip", 3);
    for (const auto& o : app.front.design.objects) ids.push_back(o.id);
  }
  void select(std::vector<ObjectId> selection) { app.front.selection = std::move(selection); }
  // Lays the menus out again on each call, so a test can change the state and ask once more.
  std::vector<std::string> at(std::vector<std::string_view> path) const {
    return rows_at(commands::layout(app), std::move(path));
  }
};

using Lines = std::vector<std::string>;

// The first table compares whole submenus with their expected lines. The second puts each state
// through the staging, Workspace and Convert rows together, so a change meant for one of them
// cannot quietly move another.
TEST(MenuLayout, RowsThatFollowTheState) {
  const Lines workspace_without_art{"view.show.outlines", "view.show.grid",      "view.show.rulers",
                                    "view.snap",          "view.show.distances", "view.show.curvature",
                                    "view.show.wooden_hoop", "view.show.floating_bar", "view.reset_panels"};
  Lines workspace_with_art = workspace_without_art;
  // Index 6 places the artwork row after view.show.curvature and before view.show.wooden_hoop.
  workspace_with_art.insert(workspace_with_art.begin() + 6, "view.show.artwork");
  const Lines key_note{"(Select two or more objects or groups)"};
  const Lines satin_end{"—", "satin.from_shape", "satin.two_edges", "satin.centre_line"};

  struct Case {
    const char* what;
    std::function<void(Fixture&)> set;
    std::vector<std::string_view> path;
    // A function and not a plain list, because the ids and names of the objects exist only once
    // the row's Fixture has been built.
    std::function<Lines(const Fixture&)> want;
  };
  // Wraps a constant answer in the same signature. The lines are captured by value, since the
  // argument is gone when the function is called.
  const auto fixed = [](Lines lines) { return [lines](const Fixture&) { return lines; }; };
  const auto id_of = [](const Fixture& f, std::size_t i) { return std::to_string(f.ids[i].value); };
  const auto object_name = [](const Fixture& f, std::size_t i) { return f.app.front.design.objects[i].name; };
  const std::vector<Case> cases{
      {"no recent designs", [](Fixture&) {}, {"File", "Open recent"},
       fixed({"(No recent designs)", "—", "file.clear_recent"})},
      {"three recent designs, in list order",
       [](Fixture& f) { f.app.library.recent = {"/d/tulip.tavel", "/d/rose.tavel", "/d/daisy.tavel"}; },
       {"File", "Open recent"},
       fixed({"file.open_recent \"tulip.tavel\" {\"index\":0}", "file.open_recent \"rose.tavel\" {\"index\":1}",
              "file.open_recent \"daisy.tavel\" {\"index\":2}", "—", "file.clear_recent"})},
      {"nothing selected", [](Fixture&) {}, {"Object", "Align", "Key object"}, fixed(key_note)},
      {"one object selected", [](Fixture& f) { f.select({f.ids[0]}); }, {"Object", "Align", "Key object"},
       fixed(key_note)},
      {"a group and nothing else",
       [](Fixture& f) {
         // One group number on all three objects makes them a single unit, so the note stays
         // although three objects are selected.
         for (auto& o : f.app.front.design.objects) o.group = 7;
         f.select(f.ids);
       },
       {"Object", "Align", "Key object"}, fixed(key_note)},
      {"two ungrouped named objects", [](Fixture& f) { f.select({f.ids[0], f.ids[2]}); },
       {"Object", "Align", "Key object"},
       [&](const Fixture& f) {
         // The ungrouped objects 0 and 2 are two units. Each row has the object's name as its
         // label and its id as data, and object 1, not selected, has no row.
         return Lines{"object.key_object \"" + object_name(f, 0) + "\" {\"id\":" + id_of(f, 0) + "}",
                      "object.key_object \"" + object_name(f, 2) + "\" {\"id\":" + id_of(f, 2) + "}"};
       }},
      {"a unit without a name is left out",
       [](Fixture& f) {
         // Without its name the second object gives no row. That leaves one candidate, too few to
         // choose from, so the note appears as it does for a single selection.
         f.app.front.design.objects[1].name.clear();
         f.select({f.ids[0], f.ids[1]});
       },
       {"Object", "Align", "Key object"}, fixed(key_note)},
  };
  for (const auto& c : cases) {
    // A new fixture for each row keeps one row's groups, names and selection out of the next.
    Fixture f;
    c.set(f);
    EXPECT_EQ(f.at(c.path), c.want(f)) << c.what;
  }

  // The staging row, the artwork row and the Convert rows, each under a few states.
  struct Row {
    const char* what;
    std::function<void(Fixture&)> set;
    bool staged;
    bool artwork;
  };
  const std::vector<Row> states{
      {"nothing selected", [](Fixture&) {}, false, false},
      {"a selection outside any stage group", [](Fixture& f) { f.select({f.ids[0], f.ids[1]}); }, false, false},
      {"a selection with a stage group's member",
       [](Fixture& f) {
         // The stage group holds objects 1 and 2 while 0 and 2 are selected: one selected member
         // is enough for the unstage row, and the group need not be selected as a whole.
         f.app.front.design.stage_groups.push_back({ObjectId{90}, {f.ids[1], f.ids[2]}});
         f.select({f.ids[0], f.ids[2]});
       },
       true, false},
      {"a stage group, none of it selected",
       [](Fixture& f) {
         // The same group, but only object 0 is selected, so the row stays
         // "object.stage_together".
         f.app.front.design.stage_groups.push_back({ObjectId{90}, {f.ids[1], f.ids[2]}});
         f.select({f.ids[0]});
       },
       false, false},
      {"artwork behind the design",
       [](Fixture& f) { f.app.front.design.backdrop = design::Backdrop{"/d/art.png", {}, 80.0, 1.0f, true}; }, false,
       true},
  };
  for (const auto& s : states) {
    Fixture f;
    s.set(f);
    const Lines object = f.at({"Object"});
    const bool unstage = std::ranges::find(object, "object.unstage") != object.end();
    const bool together = std::ranges::find(object, "object.stage_together") != object.end();
    EXPECT_EQ(unstage, s.staged) << s.what;
    // Exactly one of the two staging rows is present: both together or neither would make these
    // flags equal.
    EXPECT_NE(unstage, together) << s.what;
    EXPECT_EQ(f.at({"View", "Workspace"}), s.artwork ? workspace_with_art : workspace_without_art) << s.what;
    const Lines convert = f.at({"Object", "Convert"});
    // Guards the next check, where stepping back 4 from the end of a shorter list would run past
    // its start.
    ASSERT_GE(convert.size(), satin_end.size()) << s.what;
    // Only the last four rows are compared, a separator and three satin commands, so the rows
    // before them may change freely.
    EXPECT_EQ(Lines(convert.end() - 4, convert.end()), satin_end) << s.what;
  }
}

TEST(MenuLayout, InterfaceSizeIsAWholePercentOfTheZoom) {
  struct Case {
    float zoom;
    std::string title;
  };
  // The percentage is rounded, not cut off: 1.125 is 112.5 percent and reads 113. The float
  // nearest 0.9 lies slightly below it, and still has to read 90.
  const std::vector<Case> cases{{1.0f, "Interface size (100%)"}, {1.1f, "Interface size (110%)"},
                                {1.25f, "Interface size (125%)"}, {0.8f, "Interface size (80%)"},
                                {0.9f, "Interface size (90%)"},   {1.6f, "Interface size (160%)"},
                                {1.125f, "Interface size (113%)"}};
  for (const auto& c : cases) {
    EXPECT_EQ(commands::interface_size_title(c.zoom), c.title) << c.zoom;
    Fixture f;
    f.host.zoom_factor = c.zoom;
    // The title is part of the path, so a wrong percentage in the layout finds no submenu and
    // fails here with an empty list.
    EXPECT_EQ(f.at({"View", c.title}), (Lines{"view.larger", "view.smaller", "view.actual_size"})) << c.zoom;
  }
}

// One fixture is kept and changed between calls, so a layout that held on to its first answer
// would fail the second half.
TEST(MenuLayout, RebuiltFromTheStateEachCall) {
  Fixture f;
  EXPECT_EQ(f.at({"File", "Open recent"}).front(), "(No recent designs)");
  // The size is checked mainly to show that the submenu was found under this title, as a missing
  // one has size 0.
  EXPECT_EQ(f.at({"View", "Interface size (100%)"}).size(), 3u);
  f.app.library.recent = {"/d/one.tavel"};
  f.host.zoom_factor = 1.1f;
  f.app.front.design.backdrop = design::Backdrop{"/d/art.png", {}, 80.0, 1.0f, true};
  EXPECT_EQ(f.at({"File", "Open recent"}).front(), "file.open_recent \"one.tavel\" {\"index\":0}");
  EXPECT_EQ(f.at({"View", "Interface size (110%)"}).size(), 3u);
  // The nine usual Workspace rows and the artwork row.
  EXPECT_EQ(f.at({"View", "Workspace"}).size(), 10u);
}

TEST(MenuLayout, ToolAndAlignmentIds) {
  struct ToolCase {
    Tool tool;
    std::string_view id;
  };
  // A value outside the table, 200 here, must still answer with an id, and that is "tool.pan".
  for (const auto& c : std::vector<ToolCase>{{Tool::Select, "tool.select"},
                                             {Tool::Measure, "tool.measure"},
                                             {Tool::Pan, "tool.pan"},
                                             {static_cast<Tool>(200), "tool.pan"}}) {
    EXPECT_EQ(commands::tool_id(c.tool), c.id);
  }
  // A row's position has to equal its tool's value. Reordering tool_rows without the enum, or the
  // enum without the table, fails here.
  for (std::size_t i = 0; i < commands::tool_rows.size(); ++i) {
    EXPECT_EQ(commands::tool_id(static_cast<Tool>(i)), commands::tool_rows[i].id);
    EXPECT_EQ(commands::tool_rows[i].tool, i);
  }
  struct AlignCase {
    ops::AlignTo to;
    std::string_view id;
  };
  // The value 9 lies beyond the six edges and answers with the bottom row's id.
  for (const auto& c : std::vector<AlignCase>{{ops::AlignTo::Left, "object.align.left"},
                                              {ops::AlignTo::CentresDown, "object.align.centres_down"},
                                              {ops::AlignTo::Bottom, "object.align.bottom"},
                                              {static_cast<ops::AlignTo>(9), "object.align.bottom"}}) {
    EXPECT_EQ(commands::align_id(c.to), c.id);
  }
}

// Every command id the layout names, depth first.
void ids_in(const std::vector<app_menu::Def>& rows, std::vector<std::string_view>& out) {
  // Repeated ids are kept on purpose, since the caller compares the length of this list with the
  // number of resolved menu items.
  for (const auto& def : rows) {
    if (const auto* c = std::get_if<app_menu::Cmd>(&def.row)) out.push_back(c->id);
    if (const auto* s = std::get_if<app_menu::Sub>(&def.row)) ids_in(s->rows, out);
  }
}

// A state that fills every row that depends on it: two recent designs, two named units
// selected, one in a stage group, artwork and a zoom of 1.1.
Fixture& full(Fixture& f) {
  // Returns the fixture it was given, so a call can stand inside commands::layout(full(f).app).
  f.app.library.recent = {"/designs/tulip.tavel", "/designs/rose.tavel"};
  // Object 1 is both in this group and selected below, which brings up the unstage row. The two
  // selected objects also fill the key object list.
  f.app.front.design.stage_groups.push_back({ObjectId{90}, {f.ids[1], f.ids[2]}});
  f.app.front.design.backdrop = design::Backdrop{"/art/tulip.png", {}, 80.0, 1.0f, true};
  f.select({f.ids[0], f.ids[1]});
  f.host.zoom_factor = 1.1f;
  return f;
}

// Compares the drawn tree with a stored text file. After an intended change to the menus, the
// stored file has to be replaced by hand, as the test never overwrites it.
TEST(MenuLayout, TheWholeTreeForOneState) {
  Fixture f;
  const std::string actual = tree(commands::layout(full(f).app));
  const fs::path golden = fs::path(TAVELO_TEST_DATA_DIR) / "commands" / "menu_layout.txt";
  std::ifstream in(golden);
  // A file that cannot be opened reads as an empty string, so a missing golden file fails like any
  // other difference and still leaves the .actual file behind.
  const std::string expected{std::istreambuf_iterator<char>(in), {}};
  if (actual != expected) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // when the failure is reported.
    std::ofstream(golden.string() + ".actual") << actual;
    ADD_FAILURE() << "the tree differs from " << golden << "; the tree made is beside it as .actual";
  }
}

TEST(MenuLayout, EveryIdIsARowWithABodyAndResolves) {
  Fixture f;
  const auto menus = commands::layout(full(f).app);
  std::vector<std::string_view> ids;
  for (const auto& m : menus) ids_in(m.rows, ids);
  // A sorted copy without repeats serves the per-id checks, while ids itself stays whole for the
  // count further down.
  std::vector<std::string_view> unique = ids;
  // std::unique removes only neighbours that are equal, so the sort has to come first.
  std::ranges::sort(unique);
  unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
  for (const auto id : unique) {
    // A body and a table row are separate things, and an id may have one without the other, so
    // both are looked up.
    EXPECT_TRUE(bodies::run(id) != nullptr) << id << " has no body";
    EXPECT_NE(commands::registry().get(id), nullptr) << id << " is not in the command table";
  }
  const app_menu::MenuBar bar = commands::registry().menus(f.app, f.app.keymap, menus, false, false);
  ASSERT_EQ(bar.menus.size(), 6u);
  std::size_t items = 0;
  for (const app_menu::MenuItem& item : bar.items()) {
    ++items;
    if (item.disabled) {
      // Being disabled is fine here, as many commands don't apply to this state. Only the reason
      // given for an id without a command is a failure.
      EXPECT_EQ(item.disabled->find("there's no command"), std::string::npos) << item.path;
    }
  }
  // Each command row yields one item, repeats such as the two recent designs included. Separators,
  // notes and submenu titles yield none.
  EXPECT_EQ(items, ids.size());
  // A recent design's row carries its place; a key object's row its object.
  const app_menu::MenuItem* second = bar.find("file.open_recent#2");
  // The suffix counts from one and the index from zero, so #2 is the second recent design with
  // index 1.
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->label, "rose.tavel");
  EXPECT_EQ(second->params->text(), "{\"index\":1}");
}

}  // namespace
}  // namespace tavelo::app
