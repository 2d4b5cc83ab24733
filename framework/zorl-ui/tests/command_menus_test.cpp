/*
 * Checks the way from command menus to menu rows and back: entries become Item rows, a chosen
 * row's id is picked back into a command with its params, and that command runs through a
 * registry. The first tests build entries by hand and compare the rows; later ones let a registry
 * resolve the menus, so ids, key text and marks come from command specs. Recorder's commands
 * append what reached them to a list, which the tests read to see what ran and what was refused
 * before running. The last tests paint key caps and the badge through a FrameDriver and read the
 * shapes back from the frame. Tests that draw put their tokens in force before the first frame.
 */
#include "zorl/ui/command_menus.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/look/fonts.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/menu.hpp"

namespace zorl::ui::command_menus {
namespace {

namespace cm = commands::menu;
namespace reg = commands::registry;
namespace keys = commands::keys;
using menu::Item;
using theme::Tokens;
using test_support::TokensInForce;

// The parse result is dereferenced without a check, so the text passed in must be a chord that
// parses.
keys::Chord chord(std::string_view text) { return *keys::Chord::parse(text); }

// This helper and the three after it wrap one kind of entry each, so nested menus can be written
// inline in a test.
cm::Entry command_entry(cm::MenuItem item) { return cm::Entry{std::move(item)}; }
// The title ends up in the row's id as well as in its label: "Export" under "File" gives
// "sub:File/Export". Changing a title in a test therefore changes the ids expected there.
cm::Entry sub_entry(std::string title, std::vector<cm::Entry> inner) {
  return cm::Entry{cm::SubEntries{std::move(title), std::move(inner)}};
}
cm::Entry sep_entry() { return cm::Entry{cm::Sep{}}; }
cm::Entry note_entry(std::string text) { return cm::Entry{cm::Note{std::move(text)}}; }

// ---- entries ----

struct CommandCase {
  // Printed when a check fails, since the cases share one loop and the line number alone wouldn't
  // tell them apart.
  std::string name;
  cm::MenuItem source;
  Item want;
};

// Gives the row of a plain action. The cases start from it and set just the fields in which their
// own row departs from one.
Item row(std::string id, std::string label, std::string icon = {}) {
  return Item::action(std::move(id), std::move(label), std::move(icon));
}

// The cases are gathered first and checked in the loop at the end. The braces around them keep
// each "want" local, so no field set for one case carries over into the next.
TEST(CommandEntries, CommandRowsCarryPathLabelKeyReasonAndMark) {
  std::vector<CommandCase> cases;
  cases.push_back({"plain", {.path = "file.save", .label = "Save", .id = "file.save", .icon = "save"},
                   row("file.save", "Save", "save")});
  {
    Item want = row("file.save", "Save", "save");
    // The source chord is "Cmd+S". It shows as "Ctrl+S" because the loop passes true as the last
    // argument of entries().
    want.key = "Ctrl+S";
    cases.push_back({"with a chord",
                     {.path = "file.save", .label = "Save", .chord = chord("Cmd+S"), .id = "file.save", .icon = "save"},
                     want});
  }
  {
    Item want = row("edit.undo", "Undo");
    want.key = "Ctrl+Z";
    // One source field, the disabled reason, sets two row fields: enabled goes off and the text
    // lands in off_because. The key is still shown on a row that can't run.
    want.enabled = false;
    want.off_because = "Nothing to undo";
    cases.push_back({"unavailable",
                     {.path = "edit.undo",
                      .label = "Undo",
                      .disabled = std::string("Nothing to undo"),
                      .chord = chord("Cmd+Z"),
                      .id = "edit.undo"},
                     want});
  }
  {
    Item want = row("view.grid", "Grid");
    // A check of 1 makes a toggle: the row carries a mark and keeps the menu open. Compare the
    // next case, where a check of 2 makes a radio row and keep_open stays at its default.
    want.keep_open = true;
    want.checked = true;
    cases.push_back(
        {"toggle", {.path = "view.grid", .label = "Grid", .id = "view.grid", .check = 1, .checked = true}, want});
  }
  {
    Item want = row("view.mode#2", "Stitches");
    want.radio = true;
    // The field is an optional, so an explicit false, a choice that isn't the current one, is a
    // different value from no mark at all. The row takes its id from the path "view.mode#2" and
    // not from the command id "view.mode", which keeps the choices of one command apart.
    want.checked = false;
    cases.push_back({"choice",
                     {.path = "view.mode#2", .label = "Stitches", .id = "view.mode", .check = 2, .checked = false},
                     want});
  }
  {
    // Unavailable and marked: disabled, and the mark still shows.
    Item want = row("view.rulers", "Rulers");
    want.enabled = false;
    want.off_because = "No design open";
    want.keep_open = true;
    want.checked = true;
    cases.push_back({"unavailable toggle",
                     {.path = "view.rulers",
                      .label = "Rulers",
                      .disabled = std::string("No design open"),
                      .id = "view.rulers",
                      .check = 1,
                      .checked = true},
                     want});
  }
  {
    // A parameter row (a recent file) is named by its path, never by the bare id.
    cases.push_back({"parameter row",
                     {.path = "file.open_recent#3",
                      .label = "badge.tavel",
                      .params = reg::Json(nlohmann::ordered_json{{"path", "/d/badge.tavel"}}),
                      .id = "file.open_recent"},
                     row("file.open_recent#3", "badge.tavel")});
  }
  {
    // An empty reason still disables the row.
    Item want = row("file.print", "Print");
    want.enabled = false;
    want.off_because = std::string();
    cases.push_back(
        {"empty reason", {.path = "file.print", .label = "Print", .disabled = std::string(), .id = "file.print"}, want});
  }
  for (const CommandCase& c : cases) {
    const std::vector<cm::Entry> list{command_entry(c.source)};
    const std::vector<Item> got = entries(list, "File", true);
    // Stops the test before got[0] is read from an empty result.
    ASSERT_EQ(got.size(), 1u) << c.name;
    EXPECT_EQ(got[0], c.want) << c.name;
    // A command row is a leaf; children belong to submenu rows.
    EXPECT_TRUE(got[0].children.empty()) << c.name;
  }
}

// A submenu's id grows by one title per level: "File" is passed in, "Export" is nested in it and
// "Machine" in that, giving "sub:File/Export/Machine". Command rows keep their own path as id
// however deep they sit, so "file.export_dst" gets no prefix.
TEST(CommandEntries, SeparatorsNotesAndSubmenusKeepOrderAndSpellTheirPath) {
  const std::vector<cm::Entry> list{
      command_entry({.path = "file.new", .label = "New", .id = "file.new"}),
      sep_entry(),
      note_entry("No recent designs"),
      note_entry(""),
      sub_entry("Export", {command_entry({.path = "file.export_png", .label = "PNG", .id = "file.export_png"}),
                           sub_entry("Machine", {command_entry({.path = "file.export_dst", .label = "DST",
                                                                .id = "file.export_dst"})})}),
  };
  const std::vector<Item> got = entries(list, "File", true);
  // Counts the top level alone; the nested entries are reached through children. It has to hold
  // before the indexing below.
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].id, "file.new");
  EXPECT_EQ(got[1], Item::sep());
  EXPECT_EQ(got[2], Item::note("No recent designs"));
  EXPECT_EQ(got[3].id, "~");
  EXPECT_TRUE(got[3].is_note());
  const Item& sub = got[4];
  EXPECT_EQ(sub.id, "sub:File/Export");
  EXPECT_EQ(sub.label, "Export");
  EXPECT_TRUE(sub.icon.empty());
  // A submenu's state follows from its contents. This one holds commands that can run, so it can
  // be opened.
  EXPECT_TRUE(sub.enabled);
  ASSERT_EQ(sub.children.size(), 2u);
  EXPECT_EQ(sub.children[0].id, "file.export_png");
  EXPECT_EQ(sub.children[1].id, "sub:File/Export/Machine");
  ASSERT_EQ(sub.children[1].children.size(), 1u);
  EXPECT_EQ(sub.children[1].children[0].id, "file.export_dst");
}

TEST(CommandEntries, NoChordMeansNoKeyAndTheDisplayFlagPicksTheForm) {
  const std::vector<cm::Entry> list{
      command_entry({.path = "a", .label = "A", .id = "a"}),
      command_entry({.path = "b", .label = "B", .chord = chord("Cmd+Shift+PageUp"), .id = "b"}),
  };
  // The last argument picks the display form: true spells the command modifier as "Ctrl", false
  // gives the other form, checked further down.
  const std::vector<Item> windows = entries(list, "M", true);
  EXPECT_TRUE(windows[0].key.empty());
  EXPECT_EQ(windows[1].key, "Ctrl+Shift+PgUp");
  const std::vector<Item> mac = entries(list, "M", false);
  // The expected text comes from Chord::display(false) instead of being spelled out, so this line
  // ties entries() to that function. The next one makes sure the flag has an effect at all.
  EXPECT_EQ(mac[1].key, chord("Cmd+Shift+PageUp").display(false));
  EXPECT_NE(mac[1].key, windows[1].key);
}

// The rows come out in menu order, one per menu, with the id "menu:" plus the title. Whether a row
// is enabled depends on what is inside: "File" holds a command that can run, "Machine" holds a
// disabled command, a separator and a note, and "Empty" holds nothing, so only the rows with
// something to choose can be opened.
TEST(CommandMenus, TopLevelRowsAreSubmenusNamedByTitle) {
  const std::vector<cm::Menu> menus{
      {"File", {command_entry({.path = "file.new", .label = "New", .id = "file.new"}),
                sub_entry("Recent", {note_entry("No recent designs")})}},
      {"View", {sub_entry("Recent", {command_entry({.path = "view.a", .label = "A", .id = "view.a"})}),
                sub_entry("Recent", {command_entry({.path = "view.b", .label = "B", .id = "view.b"})})}},
      // Every entry inert: the top-level row can't be opened.
      {"Machine", {command_entry({.path = "machine.send", .label = "Send", .disabled = std::string("No machine"),
                                  .id = "machine.send"}),
                   sep_entry(), note_entry("Nothing connected")}},
      {"Empty", {}},
  };
  const std::vector<Item> got = menu_items(menus, true);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].id, "menu:File");
  EXPECT_EQ(got[0].label, "File");
  EXPECT_TRUE(got[0].icon.empty());
  EXPECT_TRUE(got[0].enabled);
  EXPECT_EQ(got[0].children, menu_rows(menus[0], true));
  // The same title in different menus differs; under one parent it is the same.
  EXPECT_EQ(got[0].children[1].id, "sub:File/Recent");
  // "Recent" holds just a note here, so the rule for inert contents applies to nested submenus
  // too. "File" itself stays enabled through "New".
  EXPECT_FALSE(got[0].children[1].enabled);
  EXPECT_EQ(got[1].children[0].id, "sub:View/Recent");
  EXPECT_EQ(got[1].children[1].id, "sub:View/Recent");
  EXPECT_EQ(got[2].id, "menu:Machine");
  EXPECT_FALSE(got[2].enabled);
  EXPECT_FALSE(got[2].choosable());
  EXPECT_EQ(got[3].id, "menu:Empty");
  EXPECT_FALSE(got[3].enabled);
}

// ---- resolved by the registry, picked back by path ----

struct MenuApp {
  // Read by the checked callback of "view.grid" below, which is how application state reaches the
  // mark on a row.
  bool grid = true;
};

// Follows a full round trip: specs make the registry, the registry resolves the menu definitions
// against the app and keymap into a bar, menu_items turns the bar into rows, and pick on that same
// bar takes a row's id back to a command with its params.
TEST(CommandMenus, AChosenRowsIdPicksItsCommandAndParams) {
  using Registry = reg::Registry<MenuApp>;
  std::vector<Registry::Spec> specs;
  // The menu below names this command once without params and twice with a path, so the path is
  // declared with prop and not with required_prop.
  specs.push_back({.id = "file.open", .label = "Open…", .keys = {"Cmd+O"},
                   .params = commands::schema::Schema().prop("path", commands::schema::Text{})});
  specs.push_back({.id = "view.grid", .label = "Grid",
                   .checked = [](const MenuApp& app, const reg::Value&) { return app.grid; }});
  const Registry registry(std::move(specs));
  const commands::keymap::Keymap map = registry.keymap();
  const std::vector<cm::MenuDef> defs{
      cm::menu("File", {cm::Cmd{"file.open"},
                        cm::sub("Recent", {cm::cmd_with("file.open", nlohmann::ordered_json{{"path", "/a.tavel"}}, "a"),
                                           cm::cmd_with("file.open", nlohmann::ordered_json{{"path", "/b.tavel"}}, "b")})}),
      cm::menu("View", {cm::Cmd{"view.grid"}}),
  };
  const MenuApp app;
  const cm::MenuBar bar = registry.menus(app, map, defs, false, false);
  const std::vector<Item> items = menu_items(bar.menus, true);
  ASSERT_EQ(items.size(), 2u);
  const Item& open = items[0].children[0];
  EXPECT_EQ(open.id, "file.open");
  EXPECT_EQ(open.key, "Ctrl+O");
  const Item& recent = items[0].children[1];
  ASSERT_EQ(recent.children.size(), 2u);
  // Two rows of one command: distinct names, each picking its own params.
  EXPECT_NE(recent.children[0].id, recent.children[1].id);
  // The chord "Cmd+O" shows on the plain "Open…" row alone. A row that carries params shows no
  // key, even though it names the same command.
  EXPECT_TRUE(recent.children[0].key.empty());
  const auto a = bar.pick(recent.children[0].id);
  const auto b = bar.pick(recent.children[1].id);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->id, "file.open");
  EXPECT_EQ(a->params.text(), R"({"path":"/a.tavel"})");
  EXPECT_EQ(b->params.text(), R"({"path":"/b.tavel"})");
  const auto plain = bar.pick(open.id);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->id, "file.open");
  const Item& grid = items[1].children[0];
  // The spec gives only a checked callback; being a toggle, and so keeping the menu open, follows
  // from that.
  EXPECT_TRUE(grid.keep_open);
  EXPECT_EQ(grid.checked, std::optional<bool>(true));
}

// ---- chord_of ----

// Modifiers as the toolkit reports them here: the command modifier is Ctrl.
gui::Modifiers held(bool ctrl, bool alt, bool shift) {
  // Since command follows ctrl, held(true, false, false) sets both flags. Which of the two is
  // meant is left to the portable argument of chord_of: with S it gives "Ctrl+S" for false and
  // "Cmd+S" for true.
  return {.alt = alt, .ctrl = ctrl, .shift = shift, .mac_cmd = false, .command = ctrl};
}

// The table covers three readings of the command modifier. With mac_cmd set the chord has Cmd
// whether portable or not; command without ctrl gives Cmd too; ctrl and command together depend on
// the portable flag. The keypad keys give no chord with any of the modifiers tried here, while the
// main Enter key does.
TEST(ChordOf, KeysAndModifiers) {
  struct Case {
    gui::Key key;
    gui::Modifiers mods;
    bool portable;
    // An empty optional means that no chord may come back for this key.
    std::optional<std::string> want;  // the saved form
  };
  const gui::Modifiers none{};
  const gui::Modifiers mac_command{.mac_cmd = true, .command = true};
  const gui::Modifiers mac_command_shift{.shift = true, .mac_cmd = true, .command = true};
  const gui::Modifiers command_only{.command = true};
  const std::array cases{
      Case{gui::Key::S, none, false, "S"},
      Case{gui::Key::S, held(true, false, false), false, "Ctrl+S"},
      Case{gui::Key::S, held(true, false, false), true, "Cmd+S"},
      Case{gui::Key::P, held(true, false, true), true, "Cmd+Shift+P"},
      Case{gui::Key::P, mac_command_shift, true, "Cmd+Shift+P"},
      Case{gui::Key::P, mac_command_shift, false, "Cmd+Shift+P"},
      Case{gui::Key::S, mac_command, false, "Cmd+S"},
      Case{gui::Key::S, command_only, false, "Cmd+S"},
      Case{gui::Key::F5, held(false, true, true), false, "Alt+Shift+F5"},
      Case{gui::Key::F5, held(false, true, false), true, "Alt+F5"},
      Case{gui::Key::Num0, held(true, false, false), false, "Ctrl+0"},
      Case{gui::Key::PageUp, none, true, "PageUp"},
      Case{gui::Key::Enter, held(true, true, false), false, "Ctrl+Alt+Enter"},
      Case{gui::Key::Keypad5, none, false, std::nullopt},
      Case{gui::Key::Keypad5, held(true, true, true), true, std::nullopt},
      Case{gui::Key::KeypadEnter, mac_command, false, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = chord_of(c.key, c.mods, c.portable);
    // The same key occurs with portable both on and off, so the flag goes into the name.
    const std::string name = std::string(gui::key_name(c.key)) + (c.portable ? " portable" : "");
    ASSERT_EQ(got.has_value(), c.want.has_value()) << name;
    // By now got and want are known to be both set or both empty, so want can be dereferenced
    // here.
    if (got) {
      EXPECT_EQ(got->text(), *c.want) << name;
    }
  }
}

// Unlike held(), which sets ctrl and command together, this sets just one of them on each side. In
// the portable form either one alone becomes mods.cmd, and mods.ctrl must stay clear, or the two
// chords would compare unequal and a binding saved from one wouldn't match the other.
TEST(ChordOf, PortableCtrlAndCommandKeyAgree) {
  const auto ctrl = chord_of(gui::Key::P, {.ctrl = true, .shift = true}, true);
  const auto command = chord_of(gui::Key::P, {.shift = true, .command = true}, true);
  ASSERT_TRUE(ctrl && command);
  EXPECT_EQ(*ctrl, *command);
  EXPECT_TRUE(ctrl->mods.cmd);
  EXPECT_TRUE(ctrl->mods.shift);
  EXPECT_FALSE(ctrl->mods.ctrl);
  EXPECT_FALSE(ctrl->mods.alt);
}

// ---- AppCommands ----

// An application whose commands record what reached them.
struct Recorder : AppCommands<Recorder> {
  struct Ran {
    std::string id;
    // The call's JSON params dumped to text, so a test can compare them with a literal.
    std::string params;
    reg::Origin origin;
  };
  std::vector<Ran> ran;
  // Handed out as it is by the enabled callback of "edit.cut": empty lets the command run, a text
  // disables it and becomes the reason.
  std::optional<std::string> busy;  // why "edit.cut" can't run
  // Starts as a copy of the registry's bindings and belongs to one Recorder, so a test can rebind
  // keys without touching the next test's app.
  commands::keymap::Keymap keymap = command_registry().keymap();

  // Built on the first call and then shared by the Recorders of all tests. It is const and its
  // callbacks keep nothing themselves: what changes lives in the app passed to them.
  static const reg::Registry<Recorder>& command_registry() {
    static const reg::Registry<Recorder> registry = [] {
      using Spec = reg::CommandSpec<Recorder>;
      // The body shared by the commands that succeed. It notes the call before replying, so an
      // empty list afterwards shows that none of these bodies was reached, and that a refusal came
      // before the run.
      const auto record = [](Recorder& app, const reg::Call& call) -> reg::Reply {
        app.ran.push_back({std::string(call.id), call.params.dump(), call.origin});
        return reg::Json(nlohmann::ordered_json{{"ran", std::string(call.id)}});
      };
      std::vector<Spec> specs;
      // The order of the two chords matters: key_text shows the first, so "F2" works as a binding
      // but isn't the one displayed.
      specs.push_back(Spec{.id = "file.save", .label = "Save", .keys = {"Cmd+S", "F2"}}.run(record));
      specs.push_back(Spec{.id = "edit.cut",
                           .label = "Cut",
                           .enabled = [](const Recorder& app) { return app.busy; }}
                          .run(record));
      // With agents off, the registry refuses this command for Origin::Told but runs it for
      // Origin::Window. The tests below check both.
      specs.push_back(Spec{.id = "machine.send", .label = "Send", .effect = reg::Effect::Device, .agents = false}
                          .run(record));
      // The level is required, so a call with no params is turned away before the body runs.
      specs.push_back(Spec{.id = "view.zoom",
                           .label = "Zoom",
                           .params = commands::schema::Schema().required_prop("level", commands::schema::Integer{})}
                          .run(record));
      specs.push_back(Spec{.id = "file.open",
                           .label = "Open…",
                           .params = commands::schema::Schema().prop("path", commands::schema::Text{})}
                          .run(record));
      // This one does reach its body, which fails without recording anything. It exercises an
      // error from the command itself and not a refusal by the registry.
      specs.push_back(Spec{.id = "file.fail", .label = "Fail"}.run(
          [](Recorder&, const reg::Call&) -> reg::Reply { return std::unexpected("the disk is full"); }));
      return reg::Registry<Recorder>(std::move(specs));
    }();
    return registry;
  }
  // Returns the member by reference, so a change a test makes to keymap shows in the next key_text
  // call.
  const commands::keymap::Keymap& command_keymap() const { return keymap; }
};

TEST(AppCommands, CommandRunsThroughTheRegistryForTheCaller) {
  Recorder app;
  // The level and the origin have to arrive in the command unchanged, and the command's own reply
  // has to come back out.
  const auto reply = app.command("view.zoom", nlohmann::ordered_json{{"level", 3}}, reg::Origin::Told);
  ASSERT_TRUE(reply) << reply.error().text();
  EXPECT_EQ(reply->text(), R"({"ran":"view.zoom"})");
  ASSERT_EQ(app.ran.size(), 1u);
  EXPECT_EQ(app.ran[0].params, R"({"level":3})");
  EXPECT_EQ(app.ran[0].origin, reg::Origin::Told);
}

TEST(AppCommands, CommandHandsBackTheRegistrysRefusals) {
  struct Case {
    std::string id;
    nlohmann::ordered_json args;
    reg::Origin origin;
    // An index into the variant error().reason, so reordering its alternatives means changing the
    // numbers below. As used here, 0 is an unknown id, 1 params that don't fit the schema, 2 a
    // disabled command, 4 a command kept from agents and 5 a failure in the body.
    std::size_t kind;  // the Error alternative
  };
  Recorder app;
  app.busy = "Nothing selected";
  const std::array cases{
      Case{"edit.cut", nlohmann::ordered_json::object(), reg::Origin::Window, 2},
      Case{"view.zoom", nlohmann::ordered_json::object(), reg::Origin::Window, 1},
      Case{"machine.send", nlohmann::ordered_json::object(), reg::Origin::Told, 4},
      Case{"file.fail", nlohmann::ordered_json::object(), reg::Origin::Window, 5},
      Case{"file.sav", nlohmann::ordered_json::object(), reg::Origin::Window, 0},
  };
  for (const Case& c : cases) {
    const auto reply = app.command(c.id, c.args, c.origin);
    ASSERT_FALSE(reply) << c.id;
    EXPECT_EQ(reply.error().reason.index(), c.kind) << c.id << ": " << reply.error().text();
  }
  // std::get throws on another alternative, so this checks the kind of error as well as the text,
  // which is the one put in busy above.
  EXPECT_EQ(std::get<reg::Disabled>(app.command("edit.cut", {}, reg::Origin::Window).error().reason).reason,
            "Nothing selected");
  // Holds even after "file.fail", whose body records nothing. It has to come before the next call,
  // which does run and is recorded.
  EXPECT_TRUE(app.ran.empty());
  // From the window a person may run what agents may not.
  EXPECT_TRUE(app.command("machine.send", {}, reg::Origin::Window));
}

// Six calls, two records. "edit.cut" is disabled by busy, "no.such" isn't registered, "view.zoom"
// lacks its required level and "file.fail" returns an error; none of them may throw or stop the
// calls after it. The last call also shows that act runs as Origin::Window, since "machine.send"
// is refused to agents.
TEST(AppCommands, ActRunsFromTheWindowWithNoParamsAndDropsFailures) {
  Recorder app;
  app.busy = "Nothing selected";
  app.act("file.save");
  app.act("edit.cut");
  app.act("no.such");
  app.act("view.zoom");
  app.act("file.fail");
  app.act("machine.send");
  ASSERT_EQ(app.ran.size(), 2u);
  EXPECT_EQ(app.ran[0].id, "file.save");
  EXPECT_EQ(app.ran[0].params, "{}");
  EXPECT_EQ(app.ran[0].origin, reg::Origin::Window);
  EXPECT_EQ(app.ran[1].id, "machine.send");
}

// A command without a chord and an id that isn't registered both give an empty text, so a caller
// needn't tell them apart.
TEST(AppCommands, KeyTextIsTheFirstChordPersonsOwnFirst) {
  Recorder app;
  EXPECT_EQ(app.key_text("file.save"), "Ctrl+S");
  EXPECT_EQ(app.key_text("edit.cut"), "");
  EXPECT_EQ(app.key_text("no.such"), "");
  // Replaces the whole list for the command, so the new first chord is shown even though "Cmd+S"
  // is still bound.
  app.keymap.set("file.save", {chord("Alt+F9"), chord("Cmd+S")});
  EXPECT_EQ(app.key_text("file.save"), "Alt+F9");
  // Setting an empty list unbinds the command. It doesn't fall back to the chords in the spec.
  app.keymap.set("file.save", {});
  EXPECT_EQ(app.key_text("file.save"), "");
}

// One pick, end to end: the registry's menu shown by a button's menu, a row chosen with
// the keyboard, its id picked back into the command and params, run for the window.
TEST(AppCommands, ARowChosenInTheMenuRunsItsCommandWithItsParams) {
  const TokensInForce in_force(Tokens::light());
  Recorder app;
  // Set before the menus are resolved below, because the "Cut" row gets its disabled state at that
  // point.
  app.busy = "Nothing selected";
  const std::vector<cm::MenuDef> defs{cm::menu(
      "File", {cm::Cmd{"edit.cut"}, cm::cmd_with("file.open", nlohmann::ordered_json{{"path", "/a.tavel"}}, "a"),
               cm::cmd_with("file.open", nlohmann::ordered_json{{"path", "/b.tavel"}}, "b")})};
  const cm::MenuBar bar = Recorder::command_registry().menus(app, app.keymap, defs, false, false);
  const std::vector<Item> items = menu_rows(bar.menus.at(0), true);
  gui::FrameDriver driver;
  std::optional<Item> chosen;
  gui::Rect button;
  const auto ui = [&](Region& root) {
    // A pointer-only trigger: a focused one would take the Enter meant for the menu.
    const Response r = root.allocate({80, 24}, gui::Sense{.click = true, .drag = false, .focusable = false});
    button = r.rect;
    // Assigned only when an item comes back, so later frames without one leave the earlier choice
    // in place.
    if (auto got = menu::Menu::button_items(root.ctx(), r, items)) chosen = std::move(got);
  };
  // This frame has to run before the click, because it fills in the button's rect. The two frames
  // after the click let the menu open before any key arrives.
  driver.frame(ui);
  driver.click(gui::centre_of(button), ui);
  driver.frames(2, ui);
  // With "Cut" disabled, the first Down lands on "a" and the second on "b". If the highlight
  // stopped on disabled rows, the same keys would end on "a" and the label check would catch it.
  driver.tap(gui::Key::Down, ui);
  driver.tap(gui::Key::Down, ui);
  driver.tap(gui::Key::Enter, ui);
  ASSERT_TRUE(chosen);
  // The unavailable row is passed over; the second "Open" row is the one chosen.
  EXPECT_EQ(chosen->label, "b");
  // The row's id goes back to the bar it came from. The command id alone wouldn't do, as "a" and
  // "b" both run "file.open" and differ in their params.
  const auto pick = bar.pick(chosen->id);
  ASSERT_TRUE(pick);
  const auto reply = app.command(pick->id, pick->params.get(), reg::Origin::Window);
  ASSERT_TRUE(reply) << reply.error().text();
  ASSERT_EQ(app.ran.size(), 1u);
  EXPECT_EQ(app.ran[0].id, "file.open");
  EXPECT_EQ(app.ran[0].params, R"({"path":"/b.tavel"})");
}

// ---- key caps and the badge ----

// The fill and the stroke of a plate, drawn as two rect shapes, and the one text.
struct Plate {
  gui::shape::Rect fill;
  gui::shape::Rect stroke;
  gui::shape::Text text;
};

// Gives nothing unless the frame holds exactly two rects and one text, so a test that uses it must
// paint one plate and nothing else. The fill is taken to be the first rect, which relies on it
// being painted before the stroke.
std::optional<Plate> plate_of(const gui::FrameResult& f) {
  const auto rects = test_support::all_of<gui::shape::Rect>(f);
  const auto texts = test_support::all_of<gui::shape::Text>(f);
  if (rects.size() != 2 || texts.size() != 1) return std::nullopt;
  return Plate{rects[0], rects[1], texts[0]};
}

TEST(KeyCaps, CapIsTheTextPlusPaddingRightAlignedAndCentred) {
  Tokens t = Tokens::light();
  t.radius_sm = 5;  // apart from any other radius
  const TokensInForce in_force(t);
  gui::FrameDriver driver;
  for (const std::string_view text : {"Ctrl+S", "F2", "Ctrl+Shift+PgUp"}) {
    // paint_keycap hands back just the size, so the expected rect below is worked out from it and
    // the anchor.
    Vec2 size;
    const gui::FrameResult f = test_support::in_frame(driver, [&](Region& ui) {
      size = paint_keycap(ui, 200, 40, text, t.form_ink);
    });
    const auto plate = plate_of(f);
    ASSERT_TRUE(plate) << text;
    const gui::Galley& galley = *plate->text.galley;
    EXPECT_EQ(galley.text, text);
    EXPECT_EQ(galley.font, (gui::FontId{11, std::string(zorl::look::fonts::monospace_family)}));
    EXPECT_FLOAT_EQ(size.x, galley.size().x + 10) << text;
    EXPECT_FLOAT_EQ(size.y, galley.size().y + 4) << text;
    const gui::Rect want{{200 - size.x, 40 - size.y / 2}, {200, 40 + size.y / 2}};
    EXPECT_EQ(plate->fill.rect, want) << text;
    EXPECT_EQ(plate->fill.fill, t.dialog_footer);
    EXPECT_EQ(plate->fill.radius, gui::CornerRadii::same(5));
    EXPECT_EQ(plate->stroke.rect, want);
    EXPECT_EQ(plate->stroke.stroke, (gui::Stroke{1, t.dialog_rule}));
    EXPECT_EQ(plate->stroke.radius, gui::CornerRadii::same(5));
    EXPECT_EQ(plate->text.color, t.form_ink);
    // Centred across; no lower than the plain centre, as the capitals are raised.
    EXPECT_NEAR(plate->text.pos.x + galley.size().x / 2, 200 - size.x / 2, 1e-3) << text;
    EXPECT_LE(plate->text.pos.y + galley.size().y / 2, 40 + 1e-3) << text;
  }
}

TEST(KeyCaps, SymbolKeysArePaintedInTheIconFont) {
  const TokensInForce in_force(Tokens::light());
  gui::FrameDriver driver;
  const gui::FrameResult f = test_support::in_frame(driver, [&](Region& ui) {
    static_cast<void>(paint_keycap(ui, 100, 20, "\u21e7\u2318S", theme::black));
  });
  const auto plate = plate_of(f);
  ASSERT_TRUE(plate);
  std::string storage;
  EXPECT_EQ(plate->text.galley->text, zorl::look::icons::key_glyphs("\u21e7\u2318S", storage));
  // Without this, the check above would also pass if key_glyphs returned its input unchanged.
  EXPECT_NE(plate->text.galley->text, "\u21e7\u2318S");
}

// Anchored like a key cap, by right edge and vertical centre, but the whole rect comes back
// instead of the size, and the padding across is 12 in place of 10.
TEST(PersonsOwn, BadgeHasRoundEndsAndTheSmallProportionalText) {
  const Tokens t = Tokens::light();
  const TokensInForce in_force(t);
  gui::FrameDriver driver;
  Rect badge;
  const gui::FrameResult f = test_support::in_frame(driver, [&](Region& ui) {
    badge = paint_persons_own(ui, 150, 30, t.text_dim);
  });
  const auto plate = plate_of(f);
  ASSERT_TRUE(plate);
  const gui::Galley& galley = *plate->text.galley;
  EXPECT_EQ(galley.text, "Only you");
  EXPECT_EQ(galley.font, (gui::FontId{11, ""}));
  EXPECT_FLOAT_EQ(badge.width(), galley.size().x + 12);
  EXPECT_FLOAT_EQ(badge.height(), galley.size().y + 4);
  EXPECT_FLOAT_EQ(badge.max.x, 150);
  EXPECT_FLOAT_EQ((badge.min.y + badge.max.y) / 2, 30);
  EXPECT_EQ(plate->fill.rect, badge);
  // Half the height, rounded to a whole number: a badge 17 high has a half of 8.5 and so a radius
  // of 9.
  EXPECT_EQ(plate->fill.radius, gui::CornerRadii::same(std::round(badge.height() / 2)));
  EXPECT_EQ(plate->fill.fill, t.dialog_footer);
  EXPECT_EQ(plate->stroke.stroke, (gui::Stroke{1, t.dialog_rule}));
  EXPECT_EQ(plate->text.color, t.text_dim);
}

TEST(PersonsOwn, WidgetIsALabelledRowExplainedByItsTooltip) {
  const Tokens t = Tokens::light();
  const TokensInForce in_force(t);
  gui::FrameDriver driver;
  // Kept outside the frame callback because later steps need its id to find the access node and
  // its rect to aim the pointer.
  Response r;
  const auto frame = [&] {
    return test_support::in_frame(driver, [&](Region& ui) { r = persons_own(ui); });
  };
  const gui::FrameResult first = frame();
  const auto plate = plate_of(first);
  ASSERT_TRUE(plate);
  // The row is 28 high whatever the text measures, while the plate is only as high as its text
  // plus padding. The checks below therefore compare right edges and vertical centres, not whole
  // rects.
  EXPECT_FLOAT_EQ(r.rect.height(), 28);
  EXPECT_FLOAT_EQ(r.rect.width(), plate->text.galley->size().x + 12);
  EXPECT_FALSE(r.sense.click);
  EXPECT_EQ(plate->fill.rect.max.x, r.rect.max.x);
  EXPECT_FLOAT_EQ((plate->fill.rect.min.y + plate->fill.rect.max.y) / 2, (r.rect.min.y + r.rect.max.y) / 2);
  EXPECT_EQ(plate->text.color, t.form_dim);
  // Looked up by the id from the frame just drawn, and checked for null before it is read.
  const gui::AccessNode* node = driver.ctx().last_access_tree().find(r.id);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->role, gui::Role::Label);
  EXPECT_EQ(node->label, "Only you");
  EXPECT_EQ(node->description,
            "Only you run this: it works a machine, or sends work to a printer or cutter. An agent never runs it by "
            "itself.");
  // Resting on it shows the tooltip once the delay is over.
  driver.move_to(gui::centre_of(r.rect));
  // This frame lets the widget see the pointer over it before the time moves on. The wait then
  // runs past the tooltip delay, and the frames after it draw the tooltip.
  frame();
  driver.wait(0.5);
  frame();
  const gui::FrameResult shown = frame();
  // One text is the badge, so a second one has to come from the tooltip. plate_of can't be used
  // here, as it accepts a single text.
  EXPECT_GE(test_support::all_of<gui::shape::Text>(shown).size(), 2u);
}

}  // namespace
}  // namespace zorl::ui::command_menus
