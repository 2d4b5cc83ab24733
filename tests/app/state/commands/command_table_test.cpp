// The built command table: its rows, their order, groups, chords and flags; one told run
// of each run kind; the menus' states over typing, selection, clipboard and history; the
// Convert rows; roles and held references; the sew-out steps and the tab rows.
#include "app/state/commands/command_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/state/command_support.hpp"
#include "pattern/pattern.hpp"
#include "zorl/commands/keys.hpp"
#include "zorl/commands/menu.hpp"
#include "ops/snapping.hpp"
#include "app/state/core/command_registry.hpp"
#include "app/state/commands/key_dispatch.hpp"
#include "app/state/core/clipboard.hpp"
#include "app/state/documents/tabs.hpp"

namespace {

using namespace command_test;
using tavelo::ObjectId;
using tavelo::ThreadIndex;
using tavelo::design::Node;
namespace design = tavelo::design;
namespace zorl_menu = zorl::commands::menu;
using zorl::commands::keys::Chord;
using zorl::commands::registry::Effect;

// The one registry the process keeps, handed out by reference. Most tests here read it and none
// changes it; the first test also makes a separate one with `commands::build()` to compare the
// two.
const Registry& table() { return commands::registry(); }

// A run of the process's table, as the window or as a teller.
Answer run_in_table(App& app, std::string_view id, const Value& params, Origin origin) {
  // The run's result goes through `answer_of`, so the tests compare plain text, `ok` and
  // `disabled` whichever origin asked.
  return answer_of(table().run_inner(app, id, params, origin));
}
// Runs a row for a teller, who can't answer a dialog. Parameters default to an empty JSON object,
// the case of a row called with nothing given.
Answer told_run(App& app, std::string_view id, const Value& params = Value::object()) {
  return run_in_table(app, id, params, Origin::Told);
}
// The same table and row as `told_run`, with only the origin changed, so where the two answer
// differently the origin alone is the cause.
Answer person_run(App& app, std::string_view id, const Value& params = Value::object()) {
  return run_in_table(app, id, params, Origin::Window);
}

using state_test::square;

// A right-angled line of three corners. For x = 0 it goes (0, 0), (10, 0), (10, 10); when `closed`
// is true the last corner joins back to the first and makes a triangle. The Convert rows must tell
// these two apart.
design::Shape table_line(double x, bool closed) {
  return design::Path{{Node::corner({x, 0}), Node::corner({x + 10, 0}), Node::corner({x + 10, 10})}, closed};
}

using TableCase = state_test::StateTest;

// Joins the shared state to a gtest fixture, so `app`, `host` and `scratch` are plain members in a
// TEST_F. `TableCase` stays usable by itself: table-driven tests make a new one per case, so
// nothing carries over from one case to the next.
struct CommandTableTest : ::testing::Test, TableCase {};

// ---- the rows ----

struct Group {
  // Compared with the `group` of each spec, so it must match the table's word exactly, as in
  // "Sew-out".
  std::string_view name;
  std::vector<std::string_view> ids;
};

// The expected table, written out by hand and built once. The order of the groups and of the ids
// inside them matters, because the first test joins them into one list and compares that with the
// table row by row. A new row has to be added here at its true place.
const std::vector<Group>& groups() {
  static const std::vector<Group> all = {
      {"File",
       {"file.new", "file.open", "file.open_recent", "file.clear_recent", "file.open_sample", "file.close", "file.save",
        "file.save_as", "file.import_artwork", "file.import_stitches", "file.insert_design", "file.export",
        "file.print_worksheet", "file.export_cut_lines", "file.export_preview", "app.quit"}},
      {"Edit",
       {"edit.undo", "edit.redo", "edit.cut", "edit.copy", "edit.paste", "edit.copy_settings", "edit.paste_settings",
        "edit.take_settings", "edit.duplicate", "edit.move_by", "edit.delete", "edit.select_all", "edit.next_point",
        "edit.previous_point", "edit.escape", "edit.return", "edit.nudge.left", "edit.nudge.right", "edit.nudge.up",
        "edit.nudge.down", "edit.nudge.left_far", "edit.nudge.right_far", "edit.nudge.up_far",
        "edit.nudge.down_far", "object.group", "object.ungroup"}},
      {"Object",
       {"object.align_to.selection", "object.align_to.key", "object.align_to.hoop", "object.key_object",
        "object.align.left", "object.align.centres_across", "object.align.right", "object.align.top",
        "object.align.centres_down", "object.align.bottom", "object.space.across", "object.space.down",
        "object.gaps.across", "object.gaps.down", "object.space_by_gap", "object.array", "object.edit_original",
        "object.skip_copy", "object.detach_copies", "object.stage_together", "object.unstage",
        "object.combine.union", "object.combine.subtract", "object.combine.intersect", "object.combine.exclude",
        "object.combine.with_holes", "object.break_apart", "object.remove_overlaps", "object.offset",
        "object.simplify", "object.upgrade_curves", "path.split", "path.join", "path.close", "path.harmonize",
        "path.reverse", "path.continue", "object.convert.area", "object.convert.column",
        "object.convert.run_outlines", "object.convert.satin_borders", "object.convert.letters",
        "object.convert.stitches", "satin.from_shape", "satin.two_edges", "satin.centre_line", "object.branch",
        "object.stop_branching", "object.role.sewn", "object.role.cut_line", "object.role.reference",
        "object.hold_references", "object.new_patch", "object.angle.minus", "object.angle.plus",
        "object.angle.minus_far", "object.angle.plus_far", "object.snap_jump.left", "object.snap_jump.right",
        "object.snap_jump.up", "object.snap_jump.down", "satin.narrower", "satin.wider", "satin.narrower_far",
        "satin.wider_far"}},
      {"Lettering", {"text.kern.tighter", "text.kern.looser", "text.kern.tighter_far", "text.kern.looser_far"}},
      {"Design",
       {"design.centre", "design.optimize", "design.check", "design.threads", "design.personalize", "design.library",
        "design.regenerate", "design.auto_digitize"}},
      {"View",
       {"view.fit_hoop", "view.fit_design", "view.fit_selection", "view.previous", "view.zoom_in", "view.zoom_out",
        "view.show.stitches", "view.show.thread_shading", "view.show.sewing_stages", "view.show.penetrations",
        "view.show.jumps", "view.show.commands", "view.show.density", "view.show.angles", "view.show.outlines",
        "view.show.grid", "view.show.rulers", "view.show.distances", "view.show.curvature", "view.show.artwork",
        "view.show.wooden_hoop", "view.show.floating_bar", "view.show.guides", "view.snap", "view.snap_to.grid",
        "view.snap_to.points", "view.snap_to.objects", "view.snap_to.hoop", "view.snap_to.guides",
        "view.snap_to.art", "view.guides.add", "view.guides.lock", "view.guides.clear", "view.reset_panels",
        "view.larger", "view.smaller", "view.actual_size", "view.appearance"}},
      {"Window",
       {"window.next_design", "window.previous_design", "window.move_tab_left", "window.move_tab_right",
        "window.design.1", "window.design.2", "window.design.3", "window.design.4", "window.design.5",
        "window.design.6", "window.design.7", "window.design.8", "window.design.last", "window.show_design"}},
      {"Help",
       {"help.setup_guide", "help.tutorials", "help.limits", "help.support_file", "app.check_updates",
        "app.preferences", "app.command_search"}},
      {"Tools",
       {"tool.select", "tool.points", "tool.stitches", "tool.run", "tool.satin", "tool.width", "tool.fill",
        "tool.shape", "tool.text", "tool.angle", "tool.measure", "tool.pan"}},
      {"Sew-out", {"play.toggle", "play.step_back", "play.step_forward", "play.back_10", "play.forward_10"}},
  };
  return all;
}

// Builds its own registry, so the check covers what `build` makes and not just the copy the
// process holds.
TEST(CommandTable, HoldsEveryRowOnceInTheListsOrderAndGroups) {
  const Registry built = commands::build();
  const auto specs = built.specs();
  std::vector<std::string_view> ids;
  std::vector<std::string_view> want;
  std::vector<std::size_t> counts;
  for (const Group& g : groups()) {
    want.insert(want.end(), g.ids.begin(), g.ids.end());
    counts.push_back(g.ids.size());
  }
  for (const auto& s : specs) ids.push_back(s.id);
  // This has to stop the test on a mismatch: the loop further down indexes `specs` by the lengths
  // in `groups()`, and a shorter table would be read past its end.
  ASSERT_EQ(ids, want);
  // These counts are taken from the expected list, not from the table, so they guard the list
  // itself. They add up to 195, the number used next and again in the palette test; adding a row
  // means changing the group's count and both totals.
  EXPECT_EQ(counts, (std::vector<std::size_t>{16, 26, 65, 4, 8, 38, 14, 7, 12, 5}));
  // A set drops repeats, so a size of 195 shows that no id occurs twice. The comparison above
  // can't show this, since the expected list could hold the same repeat.
  EXPECT_EQ(std::set<std::string_view>(ids.begin(), ids.end()).size(), 195u);
  // `at` counts on through all the groups and isn't reset for each one: File takes 0 to 15, so the
  // first Edit row is read at 16.
  std::size_t at = 0;
  for (const Group& g : groups()) {
    for (std::size_t i = 0; i < g.ids.size(); ++i, ++at) EXPECT_EQ(specs[at].group, g.name) << specs[at].id;
  }
  // The table the process keeps is the one `build` makes.
  ASSERT_EQ(table().specs().size(), specs.size());
  // Two calls must give the same object, not two equal ones. `attach` hands out this address, and
  // the last test compares it by pointer.
  EXPECT_EQ(&table(), &commands::registry());
}

// A chord may belong to several rows provided each has a different scope. The test gathers the
// rows by chord, then checks the scopes, then compares the shared chords with a fixed list.
TEST(CommandTable, ChordsReadAndOnlyTheFamiliesShareThemAcrossScopes) {
  // chord text -> (scope, id) of every row bound to it
  std::map<std::string, std::vector<std::pair<std::string_view, std::string_view>>> bound;
  for (const auto& s : table().specs()) {
    for (const std::string_view text : s.keys) {
      const auto chord = Chord::parse(text);
      // The parsed chord is dereferenced on the next line, so an unreadable text has to end the
      // test here.
      ASSERT_TRUE(chord) << s.id << " " << text;
      // Filed under the parsed chord's own text and not the row's spelling, so two spellings that
      // parse to the same text meet in one entry.
      bound[chord->text()].emplace_back(s.scope, s.id);
    }
  }
  std::map<std::string, std::vector<std::pair<std::string_view, std::string_view>>> shared;
  for (const auto& [chord, rows] : bound) {
    std::set<std::string_view> scopes;
    // `insert` reports false when the scope is already in the set. Left passes with the scopes ""
    // and "sewout"; two rows both bound to Left with an empty scope would fail, as nothing could
    // choose between them.
    for (const auto& [scope, id] : rows) EXPECT_TRUE(scopes.insert(scope).second) << chord << " twice in " << scope;
    if (rows.size() > 1) {
      shared[chord] = rows;
      // Sorted by scope and then id, so the comparison doesn't depend on the table's order. The
      // empty scope sorts first, which is why the expected pairs below begin with "".
      std::ranges::sort(shared[chord]);
    }
  }
  using Rows = std::vector<std::pair<std::string_view, std::string_view>>;
  // The complete list of shared chords. A newly shared chord fails the test even when its scopes
  // differ, until it is added here on purpose.
  const std::map<std::string, Rows> want = {
      {"Left", {{"", "edit.nudge.left"}, {"sewout", "play.step_back"}}},
      {"Right", {{"", "edit.nudge.right"}, {"sewout", "play.step_forward"}}},
      {"Shift+Left", {{"", "edit.nudge.left_far"}, {"sewout", "play.back_10"}}},
      {"Shift+Right", {{"", "edit.nudge.right_far"}, {"sewout", "play.forward_10"}}},
      {"Alt+Left", {{"", "object.snap_jump.left"}, {"letter", "text.kern.tighter"}}},
      {"Alt+Right", {{"", "object.snap_jump.right"}, {"letter", "text.kern.looser"}}},
      {"Minus", {{"", "view.zoom_out"}, {"satin", "satin.narrower"}}},
      {"Equals", {{"", "view.zoom_in"}, {"satin", "satin.wider"}}},
  };
  // Compares whole maps, so both a missing pair and an unexpected one are caught.
  EXPECT_EQ(shared, want);
  // Rows with more than one default chord, the first being the one menus show.
  const std::map<std::string_view, std::vector<std::string_view>> several = {
      {"edit.redo", {"Cmd+Shift+Z", "Cmd+Y"}}, {"edit.delete", {"Backspace", "Delete"}},
      {"edit.return", {"Enter", "Shift+Enter"}}, {"view.zoom_in", {"Equals", "Plus"}},
      {"view.larger", {"Cmd+Equals", "Cmd+Plus"}}};
  for (const auto& s : table().specs()) {
    if (s.keys.size() > 1) {
      // `at` throws for an id that isn't listed, so a row that gains a second chord fails until it
      // is written above. The lists are compared in order, because the first chord has a role of
      // its own.
      EXPECT_EQ(several.at(s.id), s.keys) << s.id;
    }
  }
  // The key map made of the table knows every chord.
  const auto map = table().keymap();
  EXPECT_EQ(map.scope("satin.wider"), "satin");
  // Looks the chord up the other way, from keys to row, under the platform's conventions and with
  // no scope given.
  EXPECT_EQ(map.command_in(*Chord::parse("Cmd+Shift+S"), zorl::commands::keys::windows_conventions, "", {}),
            "file.save_as");
}

TEST(CommandTable, FlagsHoldForEveryRow) {
  // These six rows act on a text field while one has the focus. The menu tests rest on the same
  // six: they stay on during typing, and an open sheet doesn't grey them.
  const std::set<std::string_view> text_rows = {"edit.undo", "edit.redo", "edit.cut",
                                                "edit.copy", "edit.paste", "edit.select_all"};
  // Rows that show one choice out of several. Each needs a `checked` function as well as the
  // style, which the loop below makes sure of.
  const std::set<std::string_view> radio_rows = {
      "object.align_to.selection", "object.align_to.key", "object.align_to.hoop", "object.key_object",
      "object.role.sewn",          "object.role.cut_line", "object.role.reference", "window.design.1",
      "window.design.2",           "window.design.3",      "window.design.4",       "window.design.5",
      "window.design.6",           "window.design.7",      "window.design.8",       "window.design.last",
      "window.show_design"};
  // The rows an instance without a window may run, as the rows' tables give them.
  const std::set<std::string_view> headless_rows = {
      "file.new", "file.open", "file.open_recent", "file.save", "file.save_as", "file.import_artwork",
      "file.import_stitches", "file.insert_design", "file.export", "file.export_cut_lines", "file.export_preview",
      "edit.undo", "edit.redo", "edit.cut", "edit.copy", "edit.paste", "edit.copy_settings", "edit.paste_settings",
      "edit.duplicate", "edit.delete", "edit.select_all", "edit.escape", "edit.nudge.left", "edit.nudge.right",
      "edit.nudge.up", "edit.nudge.down", "edit.nudge.left_far", "edit.nudge.right_far", "edit.nudge.up_far",
      "edit.nudge.down_far", "object.group", "object.ungroup", "object.align_to.selection", "object.align_to.key",
      "object.align_to.hoop", "object.key_object", "object.align.left", "object.align.centres_across",
      "object.align.right", "object.align.top", "object.align.centres_down", "object.align.bottom",
      "object.space.across", "object.space.down", "object.gaps.across", "object.gaps.down", "object.detach_copies",
      "object.stage_together", "object.unstage", "object.combine.union", "object.combine.subtract",
      "object.combine.intersect", "object.combine.exclude", "object.combine.with_holes", "object.break_apart",
      "path.join", "path.close", "path.harmonize", "path.reverse", "object.convert.area", "object.convert.column",
      "object.convert.run_outlines", "object.convert.satin_borders", "object.convert.letters",
      "object.convert.stitches", "satin.from_shape", "satin.two_edges", "satin.centre_line", "object.branch",
      "object.stop_branching", "object.role.sewn", "object.role.cut_line", "object.role.reference",
      "object.hold_references", "object.angle.minus", "object.angle.plus", "object.angle.minus_far",
      "object.angle.plus_far", "design.centre", "design.optimize", "design.regenerate", "design.auto_digitize",
      "window.next_design", "window.previous_design", "window.move_tab_left", "window.move_tab_right",
      "window.design.1", "window.design.2", "window.design.3", "window.design.4", "window.design.5",
      "window.design.6", "window.design.7", "window.design.8", "window.design.last", "window.show_design"};
  // The rows whose effect is `File`. A row missing here must have the effect `Read` or `Edit`, so
  // a new row that touches files has to be added.
  const std::map<std::string_view, Effect> file_rows = {
      {"file.new", Effect::File},          {"file.open", Effect::File},       {"file.open_recent", Effect::File},
      {"file.close", Effect::File},        {"file.save", Effect::File},       {"file.save_as", Effect::File},
      {"file.export", Effect::File},       {"file.print_worksheet", Effect::File},
      {"file.export_cut_lines", Effect::File}, {"file.export_preview", Effect::File},
      {"help.support_file", Effect::File}};
  std::set<std::string_view> headless;
  for (const auto& s : table().specs()) {
    SCOPED_TRACE(std::string(s.id));
    EXPECT_TRUE(s.agents);
    EXPECT_FALSE(s.locked);
    // Written as an equality so it checks both ways: the search row must be kept out of the
    // palette, and no other row may be.
    EXPECT_EQ(s.palette, s.id != "app.command_search");
    EXPECT_EQ(s.edits_text, text_rows.contains(s.id));
    // The exact opposite of `edits_text`: a row either works on the text being typed or is barred
    // while typing, never both and never neither.
    EXPECT_EQ(s.not_while_typing, !text_rows.contains(s.id));
    EXPECT_EQ(s.check_style, radio_rows.contains(s.id) ? 1 : 0);
    if (s.check_style == 1) {
      // The style by itself draws no mark; without this function there would be nothing to ask
      // whether the row is the chosen one.
      EXPECT_TRUE(s.checked);
    }
    EXPECT_TRUE(s.run_fn);
    EXPECT_NE(s.effect, Effect::Device);
    // The file rows are told per row; every other row reads or edits.
    if (const auto it = file_rows.find(s.id); it != file_rows.end()) {
      EXPECT_EQ(s.effect, it->second);
    } else {
      EXPECT_TRUE(s.effect == Effect::Read || s.effect == Effect::Edit);
    }
    // Both sides are true for ordinary rows and both are false for `app.preferences`, so no other
    // row may have keywords.
    EXPECT_EQ(s.keywords.empty(), s.id != "app.preferences");
    // Collected first and compared as a whole after the loop, so one failure shows both the rows
    // that lost the flag and those that gained it.
    if (s.headless) headless.insert(s.id);
  }
  EXPECT_EQ(headless, headless_rows);
  EXPECT_EQ(table().get("app.preferences")->keywords, (std::vector<std::string_view>{"settings", "options"}));
}

// Checks what the rows of a family have in common: their scope, and the words made from a shared
// pattern.
TEST(CommandTable, ScopesAndSharedWordsOfTheFamilies) {
  std::map<std::string_view, std::vector<std::string_view>> by_scope;
  for (const auto& s : table().specs()) {
    // Rows without a scope are left out. The rest are added in table order, so the lists below
    // have to keep that order too.
    if (!s.scope.empty()) by_scope[s.scope].push_back(s.id);
  }
  const std::map<std::string_view, std::vector<std::string_view>> want = {
      {"satin", {"satin.narrower", "satin.wider", "satin.narrower_far", "satin.wider_far"}},
      {"letter", {"text.kern.tighter", "text.kern.looser", "text.kern.tighter_far", "text.kern.looser_far"}},
      {"window", {"view.larger", "view.smaller"}},
      {"sewout", {"play.toggle", "play.step_back", "play.step_forward", "play.back_10", "play.forward_10"}},
  };
  EXPECT_EQ(by_scope, want);
  // The tab rows name the primary modifier as this platform's key map writes it.
  const std::string last = Chord::parse("Cmd+9")->display(zorl::commands::keys::windows_conventions);
  for (const std::string_view id : {"window.design.1", "window.design.last"}) {
    // The numbered rows and the last one share a single sentence, so checking one of each is
    // enough to see that the chord was put in.
    EXPECT_EQ(table().get(id)->help,
              "Bring that design to the front (" + last + ": the last, however many are open).");
  }
  if (zorl::commands::keys::windows_conventions) {
    EXPECT_EQ(last, "Ctrl+9");
  }
  struct Words {
    std::string_view id;
    std::string_view label;
    std::string_view help;
  };
  // One sample from each of several families. A label is the row's own while the help may serve
  // the whole family: the row that turns by 15° says so in its label, yet its help names both the
  // one-degree step and the larger one.
  for (const Words& w : std::vector<Words>{
           {"edit.nudge.up", "Nudge up",
            "Move the selection (or the point picked) 0.1 mm, the finest step a DST file records."},
           {"edit.nudge.down_far", "Nudge down 1 mm", "Move the selection (or the point picked) 1 mm."},
           {"object.align.centres_down", "Centres down", "Line the selection up (with what Align ▸ To says)."},
           {"object.angle.plus_far", "Turn stitches 15° clockwise",
            "Turn the selection's stitch direction a degree (Shift: 15°)."},
           {"view.show.guides", "Show guides", "Show it on the canvas, or hide it."},
           {"view.snap_to.art", "Artwork edges", "Snap to this while moving and drawing."},
           {"tool.angle", "Stitch direction tool", "Pick this tool on the canvas."},
           {"play.forward_10", "On 10 stitches", "Step through the sew-out, with nothing selected."},
       }) {
    const auto* s = table().get(w.id);
    // `get` may give a null pointer for an id it doesn't know, and the next lines read through it.
    ASSERT_NE(s, nullptr) << w.id;
    EXPECT_EQ(s->label, w.label);
    EXPECT_EQ(s->help, w.help);
  }
}

TEST_F(CommandTableTest, ThePaletteListsEveryRowButTheSearch) {
  // `rows` is given the app and the key map, so this is the list as the palette would get it for
  // the present state, not the bare specs.
  const auto rows = table().rows(app, table().keymap());
  std::vector<std::string_view> palette;
  std::vector<std::string_view> needing_a_value;
  for (const auto& r : rows) {
    if (r.palette) palette.push_back(r.id);
    // The palette gives no parameters, so a row that needs one is left out of it.
    if (!r.no_params) {
      needing_a_value.push_back(r.id);
      EXPECT_FALSE(r.palette) << r.id;
    }
  }
  // Exactly these three rows can't run without a value: which recent design, which object, which
  // tab. They are found in table order.
  EXPECT_EQ(needing_a_value,
            (std::vector<std::string_view>{"file.open_recent", "object.key_object", "window.show_design"}));
  // 195 rows less the search row and the three that need a value leaves 191.
  EXPECT_EQ(palette.size(), 195u - 1u - needing_a_value.size());
  EXPECT_EQ(std::find(palette.begin(), palette.end(), "app.command_search"), palette.end());
}

// ---- told runs, one of each kind ----

TEST_F(CommandTableTest, EachRunKindAnswersATeller) {
  // Puts two squares in the design for the rest of the test. The selection is cleared below but
  // the squares stay, which is why `edit.select_all` later finds exactly two.
  select_squares(2);
  // A sheet row is refused at once.
  EXPECT_EQ(told_run(app, "design.threads").text, dialog_refusal("design.threads"));
  EXPECT_EQ(app.sheet, SheetKind::None);
  // Spells the refusal out in full, where the check before it builds the sentence with
  // `dialog_refusal`; together they pin the helper's wording.
  EXPECT_EQ(told_run(app, "app.command_search").text, "app.command_search opens a dialog: it runs from the window");
  EXPECT_FALSE(app.command_search_open);

  // An action row waits while a sheet is open and changes nothing.
  app.front.selection.clear();
  // Opened with nothing selected, so if the waiting command ran after all, the two squares would
  // show up in the selection.
  app.open_sheet(SheetKind::Export);
  const Answer waits = told_run(app, "edit.select_all");
  EXPECT_FALSE(waits.ok);
  EXPECT_EQ(waits.text, "edit.select_all waits: a sheet or Preferences is open in Tavelo's window");
  EXPECT_TRUE(app.front.selection.empty());
  EXPECT_EQ(app.sheet, SheetKind::Export);
  app.close_sheet();
  // The same command as before, now with the sheet closed. It shows that the sheet alone was in
  // the way, and that a run with nothing to report answers with an empty object.
  const Answer selects = told_run(app, "edit.select_all");
  EXPECT_TRUE(selects.ok) << selects.text;
  EXPECT_EQ(selects.text, "{}");
  EXPECT_EQ(app.front.selection.size(), 2u);

  // An action whose error toast fails the run with its text; with something selected its
  // sheet is closed again.
  app.front.selection.clear();
  const Answer simplify = told_run(app, "object.simplify");
  EXPECT_FALSE(simplify.ok);
  // Not marked as disabled, because the row's check let the run start and it was the action itself
  // that failed. A caller can tell the two apart by this flag.
  EXPECT_FALSE(simplify.disabled);
  EXPECT_EQ(simplify.text, "Select shapes or lines to simplify");
  select_squares(1);
  // The wording is "would open", not "opens": this row isn't refused in advance, and the sheet is
  // noticed once the action has run. It must be closed again, or it would be left in front of the
  // person and make later told runs wait.
  EXPECT_EQ(told_run(app, "object.simplify").text, "object.simplify would open a dialog: it runs from the window");
  EXPECT_EQ(app.sheet, SheetKind::None);
  // From the window the same action succeeds and its sheet stays open, so the refusal above
  // belongs to the teller and not to the row.
  EXPECT_TRUE(person_run(app, "object.simplify").ok);
  EXPECT_EQ(app.sheet, SheetKind::Simplify);
  app.close_sheet();

  // An own, told row: its captured value, the told checks, an empty reply.
  const Answer tool = told_run(app, "tool.points");
  EXPECT_EQ(tool.text, "{}");
  EXPECT_EQ(app.tool, Tool::Points);
}

// The steps build on each other: the design starts without a path, the told `file.save_as` gives
// it one, and the later `file.save` depends on that.
TEST_F(CommandTableTest, OwnRowsWithAndWithoutAPath) {
  // Without a path a teller is sent to the window, and nothing is saved.
  EXPECT_EQ(told_run(app, "file.save_as").text, dialog_refusal("file.save_as"));
  // `file.save` has its own sentence here, pointing the teller to the command that accepts a path,
  // since it can't ask where to save.
  EXPECT_EQ(told_run(app, "file.save").text, "a design never saved asks where: give file.save_as a path");
  EXPECT_FALSE(app.front.path);
  // With one it saves there and says where; a later told save goes to the same file.
  const std::filesystem::path where = scratch / "told.tavel";
  const Answer saved = told_run(app, "file.save_as", Value::parse(R"({"path": ")" + where.string() + R"("})"));
  ASSERT_TRUE(saved.ok) << saved.text;
  // The reply is JSON with a `path` member, so the teller learns where the design went without
  // asking again.
  EXPECT_EQ(Value::parse(saved.text)["path"], where.string());
  EXPECT_TRUE(std::filesystem::exists(where));
  // The same call was refused a few lines earlier; it works now because the design has a path.
  EXPECT_TRUE(told_run(app, "file.save").ok);
  // A person without a path gets the Save panel.
  EXPECT_TRUE(person_run(app, "file.save_as").ok);
  // The host records each panel it is asked to open. Exactly one shows that the told runs before
  // this opened none.
  ASSERT_EQ(host.panels_opened.size(), 1u);
  EXPECT_EQ(host.panels_opened[0].kind, panel::Kind::Save);
  // A member no row reads is refused before the run.
  const Answer odd = told_run(app, "file.save_as", Value::parse(R"({"where": "x"})"));
  EXPECT_FALSE(odd.ok);
  // Checks just that the answer names the unknown member, so the rest of the sentence may change
  // freely.
  EXPECT_NE(odd.text.find("where"), std::string::npos) << odd.text;
}

// A row can carry a check that greys its menu item and also stops the run, or one that greys the
// item alone. With nothing selected all eight rows are greyed, but only the first three refuse to
// run.
TEST_F(CommandTableTest, RunChecksRefuseAndMenuChecksOnlyGrey) {
  struct Case {
    std::string_view id;
    // True when the run itself is turned away. False means just the menu item is grey, and a told
    // run gets past the check even if it then does nothing useful.
    bool refused;  // with nothing selected
    std::string_view sentence;
  };
  const std::vector<Case> cases = {
      {"object.align.left", true, "Select something first"},
      {"object.gaps.across", true, "Select something first"},
      {"path.continue", true, "Select something first"},
      {"object.space.across", false, "Select three or more objects or groups"},
      {"file.clear_recent", false, "No recent designs"},
      {"object.combine.union", false, "Select two or more objects"},
      {"object.break_apart", false, "Select one object"},
      {"edit.duplicate", false, "Select something first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id));
    const auto* s = table().get(c.id);
    ASSERT_NE(s, nullptr);
    // The check returns the reason as text, and an empty result when the row is enabled, so one
    // comparison covers both the state and the sentence.
    EXPECT_EQ(s->is_menu_enabled(app), std::string(c.sentence));
    const Answer a = told_run(app, c.id);
    EXPECT_EQ(a.disabled, c.refused) << a.text;
    if (c.refused) {
      EXPECT_EQ(a.text, c.sentence);
    }
  }
  // With one or two selected, equal gaps runs, though its menu row stays grey.
  select_squares(2);
  EXPECT_EQ(table().get("object.gaps.down")->is_menu_enabled(app), "Select three or more objects or groups");
  // Two squares are too few for the menu item, which asks for three. The run's own check wants
  // just a selection, so it isn't refused.
  EXPECT_FALSE(told_run(app, "object.gaps.down").disabled);
}

// ---- menus ----

struct MenuState {
  std::string_view what;
  // Brings a new `TableCase` into the state to be tested, before the menus are asked for.
  std::function<void(TableCase&)> set;
  bool typing;
  // id -> why it is greyed (none: enabled)
  std::map<std::string_view, std::optional<std::string>> want;
};

TEST(CommandTableMenus, EditRowsFollowTypingSelectionClipboardAndHistory) {
  const std::vector<std::string_view> ids = {"edit.undo", "edit.redo", "edit.cut", "edit.copy", "edit.paste",
                                             "edit.select_all", "edit.duplicate"};
  const auto nothing = [](TableCase&) {};
  // An empty optional stands for an enabled row; `off` wraps the reason a row is greyed. The
  // expected maps below then read as on or off with a reason.
  const std::optional<std::string> on;
  const auto off = [](std::string_view s) { return std::optional<std::string>(std::string(s)); };
  // Each case gives the expected state of all seven rows, so a state that wrongly affects a row it
  // shouldn't is caught as well. While typing, for example, the text rows are on even with nothing
  // selected or copied, and Duplicate gives a different reason.
  const std::vector<MenuState> cases = {
      {"a fresh design", nothing, false,
       {{"edit.undo", off("Nothing to undo")},
        {"edit.redo", off("Nothing to redo")},
        {"edit.cut", off("Select something first")},
        {"edit.copy", off("Select something first")},
        {"edit.paste", off("Nothing copied yet")},
        {"edit.select_all", on},
        {"edit.duplicate", off("Select something first")}}},
      {"typing in a field", nothing, true,
       {{"edit.undo", on},
        {"edit.redo", on},
        {"edit.cut", on},
        {"edit.copy", on},
        {"edit.paste", on},
        {"edit.select_all", on},
        {"edit.duplicate", off("Finish typing first")}}},
      {"a selection", [](TableCase& t) { t.select_squares(1); }, false,
       {{"edit.undo", off("Nothing to undo")},
        {"edit.redo", off("Nothing to redo")},
        {"edit.cut", on},
        {"edit.copy", on},
        {"edit.paste", off("Nothing copied yet")},
        {"edit.select_all", on},
        {"edit.duplicate", on}}},
      {"something copied",
       [](TableCase& t) {
         t.select_squares(1);
         copy_selected(t.app, t.host, false);
         // Cleared after copying, not before, as the copy needs the selection. What was copied
         // outlasts it, so Paste stays on while Cut and Copy go grey.
         t.app.front.selection.clear();
       },
       false,
       {{"edit.undo", off("Nothing to undo")},
        {"edit.redo", off("Nothing to redo")},
        {"edit.cut", off("Select something first")},
        {"edit.copy", off("Select something first")},
        {"edit.paste", on},
        {"edit.select_all", on},
        {"edit.duplicate", off("Select something first")}}},
      {"an uncommitted change", [](TableCase& t) { t.app.front.history.changed = true; }, false,
       {{"edit.undo", on},
        {"edit.redo", off("Nothing to redo")},
        {"edit.cut", off("Select something first")},
        {"edit.copy", off("Select something first")},
        {"edit.paste", off("Nothing copied yet")},
        {"edit.select_all", on},
        {"edit.duplicate", off("Select something first")}}},
      {"an undo step undone",
       [](TableCase& t) {
         t.select_squares(1);
         // `mark_changed` records the one step that `undo` then takes back. Nothing is left to
         // undo and one step to redo, the only case here in which Redo is on without typing.
         t.app.mark_changed();
         t.app.undo();
         t.app.front.selection.clear();
       },
       false,
       {{"edit.undo", off("Nothing to undo")},
        {"edit.redo", on},
        {"edit.cut", off("Select something first")},
        {"edit.copy", off("Select something first")},
        {"edit.paste", off("Nothing copied yet")},
        {"edit.select_all", on},
        {"edit.duplicate", off("Select something first")}}},
  };
  for (const MenuState& c : cases) {
    SCOPED_TRACE(std::string(c.what));
    // New for each case, so a copy or an undo step made in one can't enable rows in the next.
    TableCase t;
    c.set(t);
    // Typing is set on the app and also passed to `menus` below. Both must agree, since a row's
    // own check can read the app.
    t.app.typing = c.typing;
    std::vector<zorl_menu::Def> rows;
    // The menu names rows by id alone; labels and greying come from the table when the bar is
    // made.
    for (const std::string_view id : ids) rows.emplace_back(zorl_menu::Cmd{id});
    const std::vector<zorl_menu::MenuDef> defs{zorl_menu::menu("Edit", std::move(rows))};
    const zorl_menu::MenuBar bar = table().menus(t.app, table().keymap(), defs, false, c.typing);
    std::map<std::string_view, std::optional<std::string>> got;
    // Keyed by id, so the order of the items doesn't matter, but a missing or extra item still
    // makes the maps differ.
    for (const zorl_menu::MenuItem& item : bar.items()) got[item.id] = item.disabled;
    EXPECT_EQ(got, c.want);
  }
}

TEST_F(CommandTableTest, ASheetSparesOnlyTheTextRows) {
  std::vector<zorl_menu::Def> rows;
  // Puts the whole table into one menu, so a row added later is covered without touching this
  // test.
  for (const auto& s : table().specs()) rows.emplace_back(zorl_menu::Cmd{s.id});
  const std::vector<zorl_menu::MenuDef> defs{zorl_menu::menu("All", std::move(rows))};
  // An open sheet and typing are both reported. The sheet would normally grey everything, and
  // typing is what gives the six text rows something to act on, such as a field in the sheet
  // itself.
  zorl_menu::MenuBar bar = table().menus(app, table().keymap(), defs, true, true);
  std::vector<std::string_view> spared;
  for (const zorl_menu::MenuItem& item : bar.items()) {
    // A row counts as spared when its reason is anything but the sheet's, which includes having no
    // reason at all.
    if (item.disabled != std::string(zorl_menu::dialog_reason)) spared.push_back(item.id);
  }
  EXPECT_EQ(spared, (std::vector<std::string_view>{"edit.undo", "edit.redo", "edit.cut", "edit.copy", "edit.paste",
                                                   "edit.select_all"}));
}

// ---- the Convert rows ----

TEST_F(CommandTableTest, ConvertRowsFollowTheSelectedShape) {
  using Defs = std::vector<std::string>;
  // Flattens menu entries to text so they compare easily: a command becomes its id and a note
  // becomes "note: " with its words. Other kinds of entry are skipped, so they don't affect the
  // result.
  const auto texts = [](const std::vector<zorl_menu::Def>& defs) {
    Defs out;
    for (const zorl_menu::Def& d : defs) {
      if (const auto* c = std::get_if<zorl_menu::Cmd>(&d.row)) out.emplace_back(c->id);
      if (const auto* n = std::get_if<zorl_menu::Note>(&d.row)) out.push_back("note: " + n->text);
    }
    return out;
  };
  design::Lettering lettering;
  lettering.text = "Ab";
  design::Stitches stitches;
  struct Case {
    std::string_view what;
    // The shapes to add and select, possibly none. Having none and having two both lead to the
    // same note, as converting works on a single object.
    std::vector<design::Shape> selected;
    Defs want;
  };
  const std::vector<Case> cases = {
      {"an open line", {table_line(0, false)}, {"object.convert.column", "object.convert.stitches"}},
      {"a closed line", {table_line(0, true)}, {"object.convert.area", "object.convert.stitches"}},
      {"a column",
       {design::Column{{Node::corner({0, 0}), Node::corner({10, 0})}, {Node::corner({0, 3}), Node::corner({10, 3})}, {}}},
       {"object.convert.area", "object.convert.stitches"}},
      {"a filled shape",
       {square(0, 0, 10)},
       {"object.convert.run_outlines", "object.convert.satin_borders", "object.convert.stitches"}},
      {"lettering", {design::Text(lettering)}, {"object.convert.letters", "object.convert.stitches"}},
      {"plain stitches", {stitches}, {"note: Already plain stitches"}},
      {"two objects", {square(0, 0, 10), square(20, 0, 10)}, {"note: Select one object"}},
      {"nothing", {}, {"note: Select one object"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what));
    TableCase t;
    // Each call adds to the selection instead of replacing it, which is how the case with two
    // squares ends up with two selected.
    for (const design::Shape& shape : c.selected) t.select_new(shape);
    EXPECT_EQ(texts(commands::convert_defs(t.app)), c.want);
  }
}

// ---- roles and held references ----

TEST_F(CommandTableTest, RolesMarkEveryObjectAndReferencesHoldInTurn) {
  // Asks a row whether it would show its mark at this moment. It reads the app anew on each call,
  // so it can be used before and after a run.
  const auto checked = [&](std::string_view id) { return table().get(id)->checked(app, Value::object()); };
  const ObjectId sewn = select_new(square(0, 0, 10));
  const ObjectId cut = select_new(square(20, 0, 10));
  // Set directly on the object, not by a command, so the two selected objects differ: one has no
  // role and one is a cut line.
  app.front.design.get(cut)->set_role(design::RoleKind::CutLine);
  // A mix shows no role checked; running one gives it to all.
  EXPECT_FALSE(checked("object.role.sewn"));
  EXPECT_FALSE(checked("object.role.cut_line"));
  ASSERT_TRUE(told_run(app, "object.role.sewn").ok);
  EXPECT_TRUE(checked("object.role.sewn"));
  // Being sewn is stored as having no role at all, so the command has to remove the cut-line role
  // and not write a new one.
  EXPECT_FALSE(app.front.design.get(cut)->role.has_value());

  // A held reference and a cut line: unchecked, and a run holds both.
  app.front.design.get(sewn)->set_role(design::RoleKind::Reference);
  // `sewn` and `cut` are just the ids from the start of the test; the first is now a reference.
  app.front.design.get(cut)->set_role(design::RoleKind::CutLine);
  struct Step {
    std::string_view what;
    bool checked_before;
    bool held_after;
  };
  EXPECT_FALSE(checked("object.hold_references"));
  ASSERT_TRUE(told_run(app, "object.hold_references").ok);
  // A lock is kept as the absence of `unlocked`, so false means held. The reference was held
  // already and has to stay so, because a mixed selection is brought to one state and not flipped
  // object by object.
  EXPECT_FALSE(app.front.design.get(sewn)->role->unlocked);
  EXPECT_FALSE(app.front.design.get(cut)->role->unlocked);
  // Only held references: checked, and runs release and hold them in turn.
  app.front.selection = {sewn};
  // Each step starts from the state the previous one left, so their order matters: held, then
  // released by the run, then held again by the next, then released once more.
  for (const Step& s : {Step{"held", true, false}, Step{"released", false, true}, Step{"held again", true, false}}) {
    SCOPED_TRACE(std::string(s.what));
    EXPECT_EQ(checked("object.hold_references"), s.checked_before);
    ASSERT_TRUE(told_run(app, "object.hold_references").ok);
    EXPECT_EQ(!app.front.design.get(sewn)->role->unlocked, s.held_after);
  }
  // With nothing selected, "they all have this role" would hold for every role at once. The rows
  // must show no mark in that case.
  app.front.selection.clear();
  for (const std::string_view id : {"object.role.sewn", "object.role.cut_line", "object.role.reference"})
    EXPECT_FALSE(checked(id)) << id;
}

// ---- the sew-out steps ----

TEST_F(CommandTableTest, SewOutStepsCountStitchRecordsAndStopAtTheEnds) {
  app.rebuild();  // the empty design's plan, which the told runs then keep
  // With 25 records the position runs from 0 to 25, where 25 means that all have been sewn.
  app.front.plan.stitches.assign(25, {0, 0, tavelo::pattern::Cmd::Stitch});
  struct Case {
    std::string_view id;
    std::size_t from;
    bool playing;
    // Stops at the ends: 4 back by 10 gives 0, which matters because the position is unsigned and
    // would wrap round to a huge number, and 20 on by 10 gives 25, not 30.
    std::size_t to;
  };
  const std::vector<Case> cases = {
      {"play.step_back", 10, false, 9},    {"play.step_forward", 10, true, 11}, {"play.back_10", 10, false, 0},
      {"play.back_10", 4, false, 0},       {"play.forward_10", 10, true, 20},   {"play.forward_10", 20, false, 25},
      {"play.step_forward", 25, false, 25}, {"play.step_back", 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " from " + std::to_string(c.from));
    // All three values are set again for each case, since a run changes the position and stops the
    // playing.
    app.front.sewout.held = true;
    app.front.sewout.position = c.from;
    app.front.sewout.playing = c.playing;
    const Answer a = told_run(app, c.id);
    ASSERT_TRUE(a.ok) << a.text;
    EXPECT_EQ(app.front.sewout.position, c.to);
    // A step pauses the sew-out even if it was playing, and even when it can't move, as in the
    // last case, which steps back from 0 while playing. The sew-out stays shown.
    EXPECT_FALSE(app.front.sewout.playing);
    EXPECT_TRUE(app.front.sewout.held);
  }
  // Not in the sew-out, or with something selected, the steps are refused and the
  // nudges run; in it with nothing selected, the other way round.
  app.front.sewout.held = false;
  // Left and Right are bound both to the nudges and to these steps. Their checks take turns
  // according to the sew-out and the selection, so a key press doesn't do both.
  EXPECT_EQ(told_run(app, "play.step_back").text, "Only in the sew-out, with nothing selected");
  EXPECT_EQ(told_run(app, "play.toggle").text, "Only while the sew-out is shown");
  EXPECT_TRUE(told_run(app, "edit.nudge.left").ok);
  app.front.sewout.held = true;
  // In the sew-out with nothing selected the nudge refuses, though the same call ran just before
  // outside it. This leaves the arrow keys to the steps.
  EXPECT_EQ(told_run(app, "edit.nudge.left").text, "Select something first");
  EXPECT_TRUE(told_run(app, "play.toggle").ok);
  EXPECT_TRUE(app.front.sewout.playing);
  select_squares(1);
  EXPECT_EQ(told_run(app, "play.forward_10").text, "Only in the sew-out, with nothing selected");
  EXPECT_TRUE(told_run(app, "edit.nudge.left").ok);
}

// ---- tabs ----

TEST_F(CommandTableTest, TabRowsWithOneAndThreeDesigns) {
  struct Case {
    std::string_view what;
    // How many designs are open in all, counting the one a new state starts with.
    std::size_t designs;
    // Tab positions count from 0, while the ids count from 1: `window.design.2` brings position 1
    // to the front.
    std::size_t front;
    std::string_view id;
    std::string params;
    std::size_t front_after;
  };
  const std::vector<Case> cases = {
      {"next with one", 1, 0, "window.next_design", "{}", 0},
      {"previous with one", 1, 0, "window.previous_design", "{}", 0},
      {"last with one", 1, 0, "window.design.last", "{}", 0},
      {"next wraps", 3, 2, "window.next_design", "{}", 0},
      {"previous wraps", 3, 0, "window.previous_design", "{}", 2},
      {"the fifth of three", 3, 1, "window.design.5", "{}", 1},
      {"the second", 3, 0, "window.design.2", "{}", 1},
      {"the last of three", 3, 0, "window.design.last", "{}", 2},
      {"show the first", 3, 2, "window.show_design", R"({"index": 0})", 0},
      {"show the tenth", 3, 1, "window.show_design", R"({"index": 9})", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what));
    TableCase t;
    // Starts at 1 because the state already has one design open, so three designs need two more.
    for (std::size_t i = 1; i < c.designs; ++i) new_design(t.app, t.host);
    // Sets the starting tab outright, so the cases don't depend on which tab `new_design` leaves
    // in front. The check after it stops the test if the start is wrong.
    switch_tab(t.app, c.front, t.host);
    ASSERT_EQ(t.app.front_index, c.front);
    const Answer a = answer_of(table().run_inner(t.app, c.id, Value::parse(c.params), Origin::Told));
    // A tab that doesn't exist isn't an error: asking for the fifth of three answers with success
    // and leaves position 1 in front. Next and previous wrap instead, so next from position 2 of
    // three gives 0.
    EXPECT_TRUE(a.ok) << a.text;
    EXPECT_EQ(a.text, "{}");
    EXPECT_EQ(t.app.front_index, c.front_after);
    EXPECT_EQ(t.app.tab_count(), c.designs);
  }
  // With one design next and previous are greyed; the marks follow the front tab.
  TableCase one;
  // Greys the menu item only; the first case above shows that a told run still succeeds with one
  // design and changes nothing.
  EXPECT_EQ(table().get("window.next_design")->is_menu_enabled(one.app), "Only one design is open");
  EXPECT_TRUE(table().get("window.design.1")->checked(one.app, Value::object()));
  // The single design is both the first and the last, so two rows carry the mark at once.
  EXPECT_TRUE(table().get("window.design.last")->checked(one.app, Value::object()));
  EXPECT_FALSE(table().get("window.design.2")->checked(one.app, Value::object()));
  // This row's mark depends on its parameter: the same row is checked for index 0 and unchecked
  // for index 9, which isn't open.
  EXPECT_TRUE(table().get("window.show_design")->checked(one.app, Value::parse(R"({"index": 0})")));
  EXPECT_FALSE(table().get("window.show_design")->checked(one.app, Value::parse(R"({"index": 9})")));
}

// ---- joining the App to the table ----

TEST_F(CommandTableTest, AttachGivesTheAppTheTablesKeysAndRuns) {
  // The person's own shortcuts, as JSON from row id to chords. They have to be in place before
  // `attach`, which makes the app's key map from them.
  app.library.shortcuts_keys = R"({"file.save": ["Cmd+Alt+S"]})";
  commands::attach(app);
  EXPECT_EQ(app.key_rows, &table());
  // The person's chord takes the place of the default for that row, while the row after it, which
  // they didn't touch, keeps its own.
  EXPECT_EQ(app.keymap.shortcut("file.save")->text(), "Cmd+Alt+S");
  EXPECT_EQ(app.keymap.shortcut("file.save_as")->text(), "Cmd+Shift+S");
  EXPECT_EQ(press_command(app, std::vector<Chord>{*Chord::parse("Ctrl+Shift+S")}, ""), "file.save_as");
  // Runs by name through what `attach` connected. A run that succeeds leaves no toast, so the one
  // counted below can only come from the refusal.
  app.command("tool.measure");
  EXPECT_EQ(app.tool, Tool::Measure);
  EXPECT_TRUE(app.toasts.empty());
  // A refused run tells the person why.
  app.command("object.align.left");
  ASSERT_EQ(app.toasts.size(), 1u);
  EXPECT_TRUE(app.toasts[0].error);
  EXPECT_NE(app.toasts[0].text.find("Select something first"), std::string::npos) << app.toasts[0].text;
}

}  // namespace
