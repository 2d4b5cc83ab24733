// Loose chord matching: the extra modifiers each command tolerates, the presses the
// filter makes of a frame's events, and which command a press finds in a scope when no
// chord matches exactly.
#include "app/state/commands/loose_keys.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/commands/key_dispatch.hpp"
#include "zorl/commands/registry.hpp"

namespace tavelo::app {
namespace {

namespace registry = zorl::commands::registry;
using zorl::commands::keys::Mods;

// loose_for takes a command id and whether Cmd is held, and answers with the modifiers that may be
// down in addition to the bound chord. The rows pair ids so that a rule's edge shows:
// view.zoom_out gives all with Cmd held but only no_alt without it, and edit.undo drops from all
// to none.
TEST(LooseFor, TheTableInItsOrder) {
  // Mods fields: cmd, ctrl, alt, shift. Cmd is never loose.
  const Mods none{};
  // The initialisers are positional, so the order cmd, ctrl, alt, shift matters. Here "all" still
  // leaves cmd false.
  const Mods all{false, true, true, true};
  const Mods no_shift{false, true, true, false};
  const Mods no_alt{false, true, false, true};
  struct Case {
    std::string_view id;
    bool primary;
    Mods want;
  };
  // Prefixes count with their dot: "satin.wider" without Cmd tolerates Ctrl and Alt, while plain
  // "satin" tolerates nothing. The empty id has to fall through to none as well.
  const std::vector<Case> cases{
      {"window.design.1", true, no_shift},
      {"window.design.last", true, no_shift},
      {"window.design", true, all},  // shorter than the prefix
      {"file.save", true, all},
      {"edit.undo", true, all},
      {"view.zoom_out", true, all},
      {"satin.wider", true, all},
      {"edit.escape", false, all},
      {"edit.return", false, all},
      {"edit.delete", false, all},
      {"play.toggle", false, all},
      {"play.step_back", false, none},
      {"view.zoom_in", false, no_alt},
      {"view.zoom_out", false, no_alt},
      {"satin.wider", false, no_shift},
      {"object.angle.plus_15", false, no_shift},
      {"view.fit_hoop", false, no_shift},
      {"satin", false, none},  // only starts like "satin."
      {"object.angle", false, none},
      {"view.fit", false, none},
      {"edit.undo", false, none},
      {"window.design.1", false, none},
      {"tool.select", false, none},
      {"", false, none},
  };
  for (const auto& c : cases) {
    // The suffix tells apart rows that share an id and differ only in primary.
    EXPECT_EQ(commands::loose_for(c.id, c.primary), c.want) << c.id << (c.primary ? " with Cmd" : "");
  }
}

// The defaults describe a first, unmodified press with no physical key. The two flags sit side by
// side: a third argument of false makes a release, and a repeat needs true for both.
input::Event loose_key(std::string name, std::uint8_t modifiers = 0, bool pressed = true, bool repeat = false,
                 std::optional<std::string> physical = std::nullopt) {
  input::Key k;
  k.key = std::move(name);
  k.physical = std::move(physical);
  k.pressed = pressed;
  k.repeat = repeat;
  k.modifiers = modifiers;
  return k;
}

// What one press holds, written out so that a table row reads as the press.
struct SeenPress {
  // The order counts in the comparison: the logical key's chord comes before the physical one. The
  // list may be empty, since a key with no chord name still makes a press.
  std::vector<std::string> chords;
  // Set for a paste, which carries its text; empty for key presses, copies and cuts.
  std::optional<std::string> text;
  // True when Ctrl or the command modifier was held, and also for clipboard events, which stand
  // for Cmd chords.
  bool command = false;
  bool clipboard = false;
  friend bool operator==(const SeenPress&, const SeenPress&) = default;
};
// An ordinary key press needs only its chords. In the table rows a bare {} in second place is an
// empty optional, meaning no text, not an empty string.
SeenPress press(std::vector<std::string> chords, std::optional<std::string> text = std::nullopt, bool command = false,
           bool clipboard = false) {
  return SeenPress{std::move(chords), std::move(text), command, clipboard};
}

// Flattens the filter's presses into comparable values, keeping their order, and checks along the
// way that Ctrl has been folded into Cmd in each chord.
std::vector<SeenPress> seen_presses(const std::vector<commands::Press>& presses) {
  std::vector<SeenPress> out;
  for (const auto& p : presses) {
    SeenPress s = press({}, p.text, p.command, p.clipboard);
    // Chords are compared through their text form, so a failure prints as a readable shortcut.
    for (const auto& c : p.chords) s.chords.push_back(c.text());
    // On this platform no press carries the Ctrl flag: Ctrl is Cmd.
    for (const auto& c : p.chords) EXPECT_FALSE(c.mods.ctrl) << c.text();
    out.push_back(std::move(s));
  }
  return out;
}

TEST(PressFilter, TheEdgeCases) {
  using modifier::alt;
  using modifier::command;
  using modifier::ctrl;
  using modifier::shift;
  struct Case {
    const char* what;
    std::vector<input::Event> events;
    // Only the clipboard rows depend on this: a paste with Shift held becomes Cmd+Shift+V. Key
    // events bring their own modifiers, so Ctrl+S gives Cmd+S although this is 0.
    std::uint8_t held;  // the modifier state now
    std::vector<SeenPress> want;
  };
  // Ctrl held during a copy adds nothing, because the chord already has Cmd: alt | ctrl gives
  // Cmd+Alt+C. When logical and physical names agree, the press holds one chord, not the same one
  // twice.
  const std::vector<Case> cases{
      {"each repeat of a held key is a press",
       {loose_key("Right", 0, true, false), loose_key("Right", 0, true, true), loose_key("Right", 0, true, true)},
       0,
       {press({"Right"}), press({"Right"}), press({"Right"})}},
      {"Ctrl+S", {loose_key("S", ctrl)}, 0, {press({"Cmd+S"}, {}, true)}},
      {"the command modifier with S", {loose_key("S", command)}, 0, {press({"Cmd+S"}, {}, true)}},
      {"both at once", {loose_key("S", ctrl | command)}, 0, {press({"Cmd+S"}, {}, true)}},
      {"a paste", {input::Paste{"tulip"}}, 0, {press({"Cmd+V"}, "tulip", true, true)}},
      {"a paste with Shift held", {input::Paste{"x"}}, shift, {press({"Cmd+Shift+V"}, "x", true, true)}},
      {"a copy with Alt held", {input::Copy{}}, alt | ctrl, {press({"Cmd+Alt+C"}, {}, true, true)}},
      {"a cut", {input::Cut{}}, 0, {press({"Cmd+X"}, {}, true, true)}},
      {"logical and physical agree", {loose_key("Q", 0, true, false, "Q")}, 0, {press({"Q"})}},
      {"logical first, then physical", {loose_key("Z", shift, true, false, "Y")}, 0, {press({"Shift+Z", "Shift+Y"})}},
      {"a release", {loose_key("S", command, false)}, 0, {}},
      {"pointer events",
       {input::PointerMoved{3, 4}, input::PointerButton{3, 4, input::Button::Primary, true, command},
        input::Scroll{0, 1, command}},
       0,
       {}},
      {"a key without a chord name", {loose_key("Keypad5", alt)}, 0, {press({})}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(seen_presses(commands::collect_presses(c.events, c.held)), c.want) << c.what;
  }
}

// A small table whose rows answer with their own id, on a window with a key map.
struct Loose {
  // The host must be declared before the app, whose initialiser uses it.
  FakeHost host;
  App app = App::with_library(host, production::Library{});
  registry::Registry<App> table;

  Loose() {
    using Spec = registry::CommandSpec<App>;
    // All rows share this handler, which has no effect. What a key triggered is read from the ids
    // that run_command logs in ran.
    const auto ok = [](App&, const registry::Call&) -> registry::Reply { return registry::Json(); };
    std::vector<Spec> specs;
    // Save and save_as differ only by Shift, which file.save would tolerate with Cmd held, so the
    // exact match has to win for Cmd+Shift+S.
    specs.push_back(Spec{.id = "file.save", .keys = {"Cmd+S"}}.run(ok));
    specs.push_back(Spec{.id = "file.save_as", .keys = {"Cmd+Shift+S"}}.run(ok));
    specs.push_back(Spec{.id = "edit.undo", .keys = {"Cmd+Z"}}.run(ok));
    specs.push_back(Spec{.id = "edit.escape", .keys = {"Escape"}}.run(ok));
    specs.push_back(Spec{.id = "tool.select", .keys = {"V"}}.run(ok));
    specs.push_back(Spec{.id = "view.fit_hoop", .keys = {"Shift+1"}}.run(ok));
    specs.push_back(Spec{.id = "view.zoom_in", .keys = {"Equals"}}.run(ok));
    specs.push_back(Spec{.id = "window.design.1", .keys = {"Cmd+1"}}.run(ok));
    // Bound to the same key as object.angle.plus_15 below, but in its own scope, so a loose match
    // in a scope can be set against an exact one outside it.
    specs.push_back(Spec{.id = "satin.wider", .keys = {"CloseBracket"}, .scope = "satin"}.run(ok));
    specs.push_back(Spec{.id = "play.toggle", .keys = {"Space"}, .scope = "sewout"}.run(ok));
    specs.push_back(Spec{.id = "object.angle.plus_15", .keys = {"Alt+CloseBracket"}}.run(ok));
    specs.push_back(Spec{.id = "view.larger", .keys = {"Cmd+Equals"}, .scope = "window"}.run(ok));
    specs.push_back(Spec{.id = "edit.paste", .keys = {"Cmd+V"}}.run(ok));
    specs.push_back(Spec{.id = "edit.paste_settings", .keys = {"Cmd+Shift+V"}}.run(ok));
    specs.push_back(Spec{.id = "object.nudge.right", .keys = {"Right"}}.run(ok));
    // The table has to be filled before the next lines take its key map and its address.
    table = registry::Registry<App>(std::move(specs));
    app.keymap = table.keymap();
    // The app now points at this object's own table and host, and the lambda below captures this,
    // so a Loose must stay where it was built. A copy would still refer to the first one.
    app.key_rows = &table;
    app.host = &host;
    app.run_command = [this](App&, std::string_view id) { ran.emplace_back(id); };
  }
  // Ids in the order they ran, repeats included.
  std::vector<std::string> ran;
};

TEST(PressCommand, LooseMatchesScopeByScope) {
  Loose k;
  struct Case {
    std::string_view chord;
    std::string_view scope;
    std::optional<std::string> want;
  };
  // A named scope is searched completely, loose matches included, before the general rows.
  // Alt+CloseBracket in "satin" finds satin.wider by its tolerated Alt, although
  // object.angle.plus_15 is an exact match outside. Cmd+Shift+1 finds nothing: window.design.1
  // refuses the extra Shift, and view.fit_hoop, bound to Shift+1, refuses Cmd.
  const std::vector<Case> cases{
      {"Cmd+Shift+S", "", "file.save_as"},    // the exact chord first
      {"Cmd+Alt+S", "", "file.save"},         // an extra Alt with Cmd held
      {"Cmd+Alt+Shift+Z", "", "edit.undo"},   // any extra with Cmd held
      {"Z", "", std::nullopt},                // Cmd is never optional
      {"Cmd+Escape", "", std::nullopt},       // nor is it tolerated as an extra
      {"Shift+V", "", std::nullopt},          // a plain tool key tolerates nothing
      {"Alt+Shift+Escape", "", "edit.escape"},
      {"1", "", std::nullopt},                // a bound modifier is never optional
      {"Alt+Shift+1", "", "view.fit_hoop"},
      {"Shift+Equals", "", "view.zoom_in"},
      {"Alt+Equals", "", std::nullopt},
      {"Cmd+Shift+1", "", std::nullopt},      // tab chords never take an extra Shift
      {"Cmd+Alt+1", "", "window.design.1"},
      {"Alt+CloseBracket", "", "object.angle.plus_15"},
      {"Alt+Shift+CloseBracket", "", std::nullopt},  // nor do angle steps
      {"Shift+CloseBracket", "", std::nullopt},     // the satin row is in its own scope
      {"Shift+CloseBracket", "satin", std::nullopt},  // and tolerates no Shift
      {"Alt+CloseBracket", "satin", "satin.wider"},
      {"Alt+Space", "sewout", "play.toggle"},
      {"Alt+Space", "", std::nullopt},
      {"Cmd+Shift+Equals", "window", "view.larger"},
      {"Cmd+Shift+Equals", "", std::nullopt},
  };
  for (const auto& c : cases) {
    // The parse result is dereferenced unchecked, so a chord added to the table must be one that
    // parses.
    const std::vector<commands::Chord> chords{*commands::Chord::parse(c.chord)};
    EXPECT_EQ(press_command(k.app, chords, c.scope), c.want) << c.chord << " in '" << c.scope << "'";
  }
}

// Runs the whole path from a frame's events to the commands run: events become presses, presses
// find a command, and the app's run_command hook records it.
TEST(KeyPass, PressesRunTheirCommandsOncePerPress) {
  using modifier::command;
  using modifier::ctrl;
  using modifier::shift;
  struct Case {
    const char* what;
    std::vector<input::Event> events;
    std::uint8_t held;
    std::vector<std::string> want;
  };
  // In the first row four events give three commands, since the release at the end runs none. In
  // the last, Cmd+Shift+Equals reaches view.larger, which is bound to Cmd+Equals in the window
  // scope and tolerates the Shift.
  const std::vector<Case> cases{
      {"a held key runs once per repeat",
       {loose_key("Right"), loose_key("Right", 0, true, true), loose_key("Right", 0, true, true), loose_key("Right", 0, false)},
       0,
       {"object.nudge.right", "object.nudge.right", "object.nudge.right"}},
      {"Ctrl alone is the command modifier", {loose_key("S", ctrl)}, 0, {"file.save"}},
      {"a paste with Shift held is the settings' paste", {input::Paste{"x"}}, shift, {"edit.paste_settings"}},
      {"a plain paste", {input::Paste{"x"}}, 0, {"edit.paste"}},
      {"a window chord runs before the others", {loose_key("Equals", command | shift)}, shift | command, {"view.larger"}},
  };
  for (const auto& c : cases) {
    // A new app for each row, so that ran starts empty.
    Loose k;
    // keys takes its input from the host, so both the events and the held modifiers must be in
    // place before the call.
    k.host.frame_events = c.events;
    k.host.held_modifiers = c.held;
    keys(k.app, k.host);
    EXPECT_EQ(k.ran, c.want) << c.what;
  }
}

}  // namespace
}  // namespace tavelo::app
