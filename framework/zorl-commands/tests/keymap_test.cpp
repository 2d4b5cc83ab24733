/*
 * Exercises the map from commands to chords through its public calls. Most tests start from a
 * fresh copy of one small sample table, change it with set, bind or load, and compare the chord
 * texts, the is_default answer or the saved text with literals. The bool that bind, conflicts and
 * the lookups take selects the Windows rules, where Cmd and Ctrl count as one modifier, or, when
 * false, the macOS rules, where they differ. An empty result from bind means success, so
 * EXPECT_FALSE around it asserts that the chord was accepted.
 */
#include "zorl/commands/keymap.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace keymap_test {

namespace {

using zorl::commands::keymap::BindError;
using zorl::commands::keymap::Conflict;
using zorl::commands::keymap::Keymap;
using zorl::commands::keys::Chord;
using zorl::commands::keys::Mods;

// The text must parse, since the result is dereferenced directly; use it for chords known to be
// good, not to test parsing.
Chord chord(std::string_view text) { return *Chord::parse(text); }

// Chords are compared by their saved text, so a failure prints readable keys, and the order of the
// list counts.
std::vector<std::string> texts(std::span<const Chord> chords) {
  std::vector<std::string> out;
  for (const Chord& c : chords) out.push_back(c.text());
  return out;
}

using Defaults = std::vector<std::pair<std::string_view, std::vector<std::string_view>>>;

// A small table: a global group, one locked command, and a scoped pair.
Keymap sample() {
  // Escape belongs to both edit.escape and satin.done, which is no conflict because their scopes
  // differ. help.none starts without keys, so an empty string loaded for it equals its default and
  // is not saved.
  const Defaults defaults = {
      {"file.new", {"Cmd+N"}},
      {"file.open", {"Cmd+O"}},
      {"file.save", {"Cmd+S", "Cmd+Shift+S"}},
      {"edit.escape", {"Escape"}},
      {"edit.copy", {"Cmd+C"}},
      {"edit.paste", {"Cmd+V"}},
      {"view.zoom_in", {"Cmd+Equals", "Plus"}},
      {"satin.flip", {"F"}},
      {"satin.done", {"Escape"}},
      {"help.none", {}},
  };
  // A command left out here acts as one in the empty scope: file.new, given "" outright, still
  // competes with file.open and edit.copy.
  const std::vector<std::pair<std::string_view, std::string_view>> scopes = {
      {"satin.flip", "satin"}, {"satin.done", "satin"}, {"file.new", ""}};
  // The lock makes set leave edit.escape alone, bind refuse it and load report an entry for it. It
  // also keeps Shift+Escape and Cmd+Alt+Escape from file.new, which shares its scope.
  const std::vector<std::string_view> locked = {"edit.escape"};
  return Keymap::make(defaults).with_scopes(scopes).with_locked(locked);
}

TEST(KeymapBuild, KeepsTheFirstFourReadableDefaultsAndTheLaterPair) {
  const Defaults defaults = {
      {"a.one", {"Cmd+Q"}},
      {"a.many", {"A", "bogus+", "B", "C", "", "D", "E"}},
      {"a.one", {"Cmd+W"}},
  };
  // The last pair given for an id wins, for scopes as for keys: "" replaces "x", and Cmd+W
  // replaces Cmd+Q instead of joining it.
  const std::vector<std::pair<std::string_view, std::string_view>> scopes = {{"a.one", "x"}, {"a.one", ""}};
  const Keymap map = Keymap::make(defaults).with_scopes(scopes);
  // Of the seven texts, "bogus+" and "" don't parse and use up no place, so A, B, C and D fill the
  // four places and E is dropped.
  EXPECT_EQ(texts(map.defaults("a.many")), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(texts(map.keys("a.one")), (std::vector<std::string>{"Cmd+W"}));
  EXPECT_EQ(map.scope("a.one"), "");
  // An unknown id gets an answer, not a failure: no keys, no shortcut, not locked, and counted as
  // default.
  EXPECT_TRUE(map.keys("no.such").empty());
  EXPECT_FALSE(map.shortcut("no.such"));
  EXPECT_TRUE(map.is_default("no.such"));
  EXPECT_FALSE(map.is_locked("no.such"));
}

TEST(KeymapSet, KeepsTheInvariants) {
  Keymap map = sample();
  // A list equal to the defaults, order included, is not held as a choice.
  map.set("file.save", {chord("Cmd+S"), chord("Cmd+Shift+S")});
  EXPECT_TRUE(map.is_default("file.save"));
  // The same chords in another order are a choice of their own.
  map.set("file.save", {chord("Cmd+Shift+S"), chord("Cmd+S")});
  EXPECT_FALSE(map.is_default("file.save"));
  // shortcut gives the first chord of the list, so reordering the same two chords changes it.
  EXPECT_EQ(map.shortcut("file.save")->text(), "Cmd+Shift+S");
  // An empty list is a choice to have no keys. It differs from reset, which brings the default
  // chords back.
  map.set("file.save", {});
  EXPECT_TRUE(map.keys("file.save").empty());
  EXPECT_FALSE(map.shortcut("file.save"));
  map.reset("file.save");
  EXPECT_EQ(map.shortcut("file.save")->text(), "Cmd+S");
  // A locked command keeps its defaults.
  map.set("edit.escape", {chord("F1")});
  EXPECT_TRUE(map.is_default("edit.escape"));
  EXPECT_EQ(texts(map.keys("edit.escape")), (std::vector<std::string>{"Escape"}));
  // An id the table lacks is still stored.
  map.set("no.such", {chord("F2")});
  EXPECT_EQ(texts(map.keys("no.such")), (std::vector<std::string>{"F2"}));
}

TEST(KeymapBind, RefusesInOrderWithTheirSentences) {
  struct Case {
    std::string_view id, chord;
    bool take, windows;
    std::string message;
  };
  // satin.flip is outside edit.escape's scope, so Ctrl+Escape gets past the kept key and meets the
  // system's claim instead. Alt+F4 is refused even with take set: taking frees a chord from other
  // commands, not from the system.
  const Case cases[] = {
      {"no.such", "Cmd+K", false, true, "there's no command no.such"},
      {"edit.escape", "F9", false, true, "its keys can't be changed"},
      {"file.new", "Shift+Escape", false, true, "Shift+Escape stays edit.escape's"},
      {"satin.flip", "Ctrl+Escape", false, true, "Ctrl+Esc opens the Start menu"},
      {"file.new", "Alt+F4", true, true, "Alt+F4 closes the window"},
      {"file.new", "Cmd+H", false, false, "Command-H hides the app"},
      {"file.new", "Ctrl+Space", false, false, "Control-Space switches the input source"},
      {"file.new", "Ctrl+O", false, true, "Ctrl+O is file.open's"},
      {"file.new", "Cmd+C", false, true, "Cmd+C is edit.copy and edit.paste's"},
  };
  for (const Case& c : cases) {
    Keymap map = sample();
    // Gives Cmd+C a second holder, so the last case has to name both commands.
    map.set("edit.paste", {chord("Cmd+C")});
    // The saved text stands for all choices made so far; finding it equal after the refusal shows
    // that a failed bind changed none of them.
    const std::string before = map.saved();
    const auto error = map.bind(c.id, chord(c.chord), std::nullopt, c.take, c.windows);
    // Ends the test if bind succeeds, because the next line reads the error.
    ASSERT_TRUE(error) << c.chord;
    EXPECT_EQ(error->message(), c.message);
    EXPECT_EQ(map.saved(), before) << c.chord;
  }
}

TEST(KeymapBind, HoldersCompareFoldedOnWindowsOnly) {
  Keymap map = sample();
  EXPECT_TRUE(map.bind("file.new", chord("Ctrl+O"), std::nullopt, false, true));
  // On macOS Control and Command are different keys.
  EXPECT_FALSE(map.bind("file.new", chord("Ctrl+O"), std::nullopt, false, false));
  // The refused call left no trace: Ctrl+O is there once, behind the default Cmd+N, and stored as
  // Ctrl although Windows would fold it.
  EXPECT_EQ(texts(map.keys("file.new")), (std::vector<std::string>{"Cmd+N", "Ctrl+O"}));
  // A holder in another scope is no holder.
  EXPECT_FALSE(map.bind("file.new", chord("F"), std::nullopt, false, true));
}

TEST(KeymapBind, AddsReplacesAndDropsRepeats) {
  Keymap map = sample();
  // Already there (also folded): success, nothing changed.
  EXPECT_FALSE(map.bind("file.save", chord("Ctrl+S"), std::nullopt, false, true));
  EXPECT_TRUE(map.is_default("file.save"));
  // Replacing the other chord with a repeat leaves one chord fewer.
  EXPECT_FALSE(map.bind("file.save", chord("Cmd+S"), 1, false, true));
  // Index 1 held Cmd+Shift+S. It goes, and Cmd+S, already at index 0, is not stored twice.
  EXPECT_EQ(texts(map.keys("file.save")), (std::vector<std::string>{"Cmd+S"}));
  // An index past the list appends.
  EXPECT_FALSE(map.bind("file.save", chord("F5"), 7, false, true));
  EXPECT_FALSE(map.bind("file.save", chord("F6"), std::nullopt, false, true));
  EXPECT_FALSE(map.bind("file.save", chord("F7"), std::nullopt, false, true));
  // F5 was bound at index 7 while the list held one chord, so it landed at index 1, and F6 and F7
  // followed it up to the limit of four.
  EXPECT_EQ(texts(map.keys("file.save")), (std::vector<std::string>{"Cmd+S", "F5", "F6", "F7"}));
  // With no index the chord would have to be a fifth, so the call fails instead of pushing one
  // out.
  const auto error = map.bind("file.save", chord("F8"), std::nullopt, false, true);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message(), "a command has at most 4 keys");
  // Replacing works on a full list.
  EXPECT_FALSE(map.bind("file.save", chord("F8"), 3, false, true));
  // Index 3 was F7; F8 takes its place and the count stays at four.
  EXPECT_EQ(texts(map.keys("file.save")), (std::vector<std::string>{"Cmd+S", "F5", "F6", "F8"}));
}

TEST(KeymapBind, TakeMovesTheChordAndDropsAHolderBackToItsDefaults) {
  Keymap map = sample();
  // Now two commands, edit.copy and file.open, hold the chord about to be taken, and both must
  // lose it.
  map.set("edit.copy", {chord("Cmd+C"), chord("Cmd+O")});
  EXPECT_FALSE(map.bind("file.new", chord("Ctrl+O"), std::nullopt, true, true));
  // Without Cmd+O, edit.copy is left with Cmd+C alone, which equals its defaults, so it no longer
  // counts as a choice.
  EXPECT_TRUE(map.is_default("edit.copy"));
  EXPECT_TRUE(map.keys("file.open").empty());
  // file.open lost its only chord. An empty list differs from its default Cmd+O, so this has to be
  // remembered as a choice.
  EXPECT_FALSE(map.is_default("file.open"));
  EXPECT_EQ(texts(map.keys("file.new")), (std::vector<std::string>{"Cmd+N", "Ctrl+O"}));
}

TEST(KeymapBind, TooManyWithTakeLeavesTheHoldersTheirChord) {
  Keymap map = sample();
  // Fills file.new to the limit, so there is no place for the chord it is about to take.
  map.set("file.new", {chord("F1"), chord("F2"), chord("F3"), chord("F4")});
  const std::string before = map.saved();
  const auto error = map.bind("file.new", chord("Cmd+O"), std::nullopt, true, true);
  ASSERT_TRUE(error);
  // The count has to be checked before the chord is taken from file.open; the other way round, a
  // failed bind would leave Cmd+O with no command at all.
  EXPECT_TRUE(std::holds_alternative<zorl::commands::keymap::TooMany>(error->reason));
  EXPECT_EQ(texts(map.keys("file.open")), (std::vector<std::string>{"Cmd+O"}));
  EXPECT_EQ(map.saved(), before);
}

TEST(KeymapBind, TakeOfAChordAlreadyHeldStillFreesIt) {
  Keymap map = sample();
  map.set("edit.paste", {chord("Cmd+C")});
  // edit.copy already has Cmd+C, so there is nothing to add. Returning early for such a repeat
  // would leave edit.paste holding the chord, although take was asked for.
  EXPECT_FALSE(map.bind("edit.copy", chord("Cmd+C"), std::nullopt, true, true));
  EXPECT_TRUE(map.keys("edit.paste").empty());
  EXPECT_TRUE(map.is_default("edit.copy"));
}

TEST(KeymapKeptFor, ComparesTheKeyOnlyInTheSameScope) {
  const Keymap map = sample();
  // Modifiers play no part here: the two chords have only the key Escape in common, and that is
  // enough.
  EXPECT_EQ(map.kept_for("file.new", chord("Cmd+Alt+Escape")), "edit.escape");
  // edit.escape is not kept from its own key.
  EXPECT_FALSE(map.kept_for("edit.escape", chord("Escape")));
  // satin.flip has the scope satin, where the lock on a command of the empty scope has no force.
  EXPECT_FALSE(map.kept_for("satin.flip", chord("Escape")));
  EXPECT_FALSE(map.kept_for("file.new", chord("F1")));
}

TEST(KeymapCommandIn, ExactFirstThenTheHeaviestLooseMatch) {
  Keymap map = sample();
  // Puts file.new on file.open's chord. bind without take would refuse this; set doesn't look at
  // other holders, so lookups must cope with two.
  map.set("file.new", {chord("Cmd+O")});
  // Two commands of one scope on one chord: the smaller id.
  EXPECT_EQ(map.command_in(chord("Ctrl+O"), true, "", {}), "file.new");
  // Both commands store Cmd+O, and macOS doesn't fold Ctrl onto it.
  EXPECT_FALSE(map.command_in(chord("Ctrl+O"), false, "", {}));
  EXPECT_EQ(map.command_in(chord("Cmd+O"), false, "", {}), "file.new");
  // Scope must match exactly.
  EXPECT_EQ(map.command_in(chord("F"), true, "satin", {}), "satin.flip");
  // The search doesn't fall back from one scope to another; a caller that wants both has to ask
  // for each.
  EXPECT_FALSE(map.command_in(chord("F"), true, "", {}));
  // Escape is held by edit.escape and satin.done, so the scope alone decides between them.
  EXPECT_EQ(map.command_in(chord("Escape"), true, "satin", {}), "satin.done");
  // Loose: extra held modifiers each allowed by `loose`.
  EXPECT_FALSE(map.command_in(chord("Shift+F"), true, "satin", {}));
  EXPECT_EQ(map.command_in(chord("Shift+F"), true, "satin", Mods{.shift = true}), "satin.flip");
  // Shift is allowed as an extra, but Cmd is extra as well and not allowed, and one such modifier
  // is enough to fail the match.
  EXPECT_FALSE(map.command_in(chord("Cmd+Shift+F"), true, "satin", Mods{.shift = true}));
  // On Windows the folded flag is governed by `loose.cmd`.
  EXPECT_FALSE(map.command_in(chord("Ctrl+F"), true, "satin", Mods{.ctrl = true}));
  EXPECT_EQ(map.command_in(chord("Ctrl+F"), true, "satin", Mods{.cmd = true}), "satin.flip");
  // Nothing folds on macOS, so the held Ctrl is judged by loose.ctrl.
  EXPECT_EQ(map.command_in(chord("Ctrl+F"), false, "satin", Mods{.ctrl = true}), "satin.flip");

  // The loose match with more modifiers wins over an earlier lighter one.
  Keymap two = Keymap::make(Defaults{{"a.light", {"K"}}, {"b.heavy", {"Alt+K"}}, {"c.same", {"Shift+K"}}});
  // With all four modifiers allowed as extras, only the weight of the stored chords can separate
  // the matches.
  const Mods all{.cmd = true, .ctrl = true, .alt = true, .shift = true};
  // Against the held Cmd+Alt+K, a.light matches with two extras and b.heavy with one. c.same needs
  // Shift, which isn't held, so it is out.
  EXPECT_EQ(two.command_in(chord("Cmd+Alt+K"), true, "", all), "b.heavy");
  // Now c.same fits too and ties with b.heavy at one modifier each; the earlier command wins.
  EXPECT_EQ(two.command_in(chord("Cmd+Alt+Shift+K"), true, "", all), "b.heavy");
  EXPECT_EQ(two.command_in(chord("Alt+K"), true, "", all), "b.heavy");
}

TEST(KeymapCommandIn, FollowsThePersonsChordsThroughSetsLoadsResetsAndCopies) {
  Keymap map = Keymap::make(Defaults{{"edit.copy", {"Cmd+C"}}, {"tool.run", {"R"}}});
  map.set("tool.run", {chord("J")});  // a key no default uses
  EXPECT_EQ(map.command_in(chord("J"), true, "", {}), "tool.run");
  // The default R must stop answering once another list is chosen: lookups go by the current
  // chords.
  EXPECT_FALSE(map.command_in(chord("R"), true, "", {}));
  // Copied while tool.run is on J, so the reset below can be seen not to reach the copy.
  const Keymap copy = map;
  map.reset("tool.run");
  EXPECT_EQ(map.command_in(chord("R"), true, "", {}), "tool.run");
  EXPECT_FALSE(map.command_in(chord("J"), true, "", {}));
  EXPECT_EQ(copy.command_in(chord("J"), true, "", {}), "tool.run");  // the copy keeps its own chords
  EXPECT_TRUE(map.load(R"({"edit.copy": "Cmd+Y"})").empty());
  EXPECT_EQ(map.command_in(chord("Cmd+Y"), true, "", {}), "edit.copy");
  // The loaded chord replaces the default Cmd+C and is not added to it.
  EXPECT_FALSE(map.command_in(chord("Cmd+C"), true, "", {}));
  // A map without commands is a valid one to ask and finds nothing.
  EXPECT_FALSE(Keymap{}.command_in(chord("R"), true, "", {}));
}

TEST(KeymapLooseCommand, CandidateOrderOwnRuleAndCanRun) {
  const Keymap map = Keymap::make(Defaults{{"a.light", {"K"}}, {"b.heavy", {"Alt+K"}}, {"c.exact", {"Cmd+Alt+K"}}});
  const std::vector<std::string_view> candidates = {"c.exact", "b.heavy", "a.light"};
  const auto everything = [](std::string_view) { return Mods{.cmd = true, .alt = true, .shift = true}; };
  const auto yes = [](std::string_view) { return true; };
  // The exact chord of c.exact doesn't count; the heavier loose match wins.
  EXPECT_EQ(map.loose_command(candidates, chord("Cmd+Alt+K"), true, everything, yes), "b.heavy");
  // A refused command leaves the lighter one.
  const auto not_heavy = [](std::string_view id) { return id != "b.heavy"; };
  // A refusal removes one candidate and does not end the search.
  EXPECT_EQ(map.loose_command(candidates, chord("Cmd+Alt+K"), true, everything, not_heavy), "a.light");
  // Each candidate's own loose set.
  const auto only_light = [](std::string_view id) { return id == "a.light" ? Mods{.cmd = true, .alt = true} : Mods{}; };
  // b.heavy already stores Alt and needs only Cmd as an extra, but its own set is empty. a.light
  // needs Cmd and Alt, and its set allows both.
  EXPECT_EQ(map.loose_command(candidates, chord("Cmd+Alt+K"), true, only_light, yes), "a.light");
  // Ties keep the earlier candidate.
  const Keymap tie = Keymap::make(Defaults{{"a.alt", {"Alt+J"}}, {"b.shift", {"Shift+J"}}});
  // The candidates stand in reverse id order, so breaking the tie by id would wrongly give a.alt.
  const std::vector<std::string_view> order = {"b.shift", "a.alt"};
  EXPECT_EQ(tie.loose_command(order, chord("Alt+Shift+J"), true, everything, yes), "b.shift");
  // Each chord needs one extra modifier here, and an empty set allows none.
  EXPECT_FALSE(tie.loose_command(order, chord("Alt+Shift+J"), true, [](std::string_view) { return Mods{}; }, yes));
}

TEST(KeymapConflicts, GroupsByChordThenScopeShowingTheStoredChord) {
  Keymap map = sample();
  // Ctrl+X here and Cmd+X on file.new are one chord under the Windows rules and two under the
  // macOS rules, so this pair appears in the first result only.
  map.set("file.open", {chord("Ctrl+X")});
  map.set("file.new", {chord("Cmd+X")});
  map.set("satin.flip", {chord("Escape")});
  map.set("edit.paste", {chord("Cmd+C"), chord("F")});
  const auto windows = map.conflicts(true);
  ASSERT_EQ(windows.size(), 3u);
  // Groups come in chord order: no modifiers before Cmd, then C before X. The Escape group names
  // only the two satin commands, as edit.escape holds the key in another scope.
  EXPECT_EQ(windows[0].chord.text(), "Escape");
  EXPECT_EQ(windows[0].commands, (std::vector<std::string>{"satin.done", "satin.flip"}));
  EXPECT_EQ(windows[1].chord.text(), "Cmd+C");
  EXPECT_EQ(windows[1].commands, (std::vector<std::string>{"edit.copy", "edit.paste"}));
  EXPECT_EQ(windows[2].chord.text(), "Cmd+X");
  // file.open stores Ctrl+X, yet the group shows Cmd+X, because file.new comes first by id and its
  // stored form is the one shown.
  EXPECT_EQ(windows[2].commands, (std::vector<std::string>{"file.new", "file.open"}));
  // On macOS Ctrl+X and Cmd+X differ; "F" in two scopes is no conflict.
  const auto mac = map.conflicts(false);
  ASSERT_EQ(mac.size(), 2u);
  EXPECT_EQ(mac[0].chord.text(), "Escape");
  EXPECT_EQ(mac[1].chord.text(), "Cmd+C");
  // The chord is shown as the first command stores it.
  Keymap ctrl_first = sample();
  ctrl_first.set("edit.copy", {chord("Ctrl+V")});
  const auto shown = ctrl_first.conflicts(true);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].chord.text(), "Ctrl+V");
}

TEST(KeymapLoad, ReadsTheSavedText) {
  // problems holds the sentences load returns, and saved is what saved() writes afterwards. An
  // empty saved text means that nothing differs from the defaults.
  struct Case {
    std::string text;
    std::vector<std::string> problems;
    std::string saved;
  };
  // An unknown id keeps its value whatever its type, with no report. For a known command, a chord
  // that can't be used is reported and leaves an empty choice, while a value of the wrong type is
  // reported and leaves the defaults. Inside a list, numbers, nulls and empty strings are skipped
  // without a word.
  const Case cases[] = {
      {"", {}, ""},
      {"  \n ", {}, ""},
      {"[]", {"the saved shortcuts aren't a JSON object"}, ""},
      {"5", {"the saved shortcuts aren't a JSON object"}, ""},
      {"{bad", {"the saved shortcuts aren't a JSON object"}, ""},
      {R"({"x.unknown":"Cmd+Q"})", {}, R"({"x.unknown":"Cmd+Q"})"},
      {R"({"x.unknown":{"b":[1,2.5,null],"a":true}})", {}, R"({"x.unknown":{"b":[1,2.5,null],"a":true}})"},
      {R"({"file.new":""})", {}, R"({"file.new":""})"},
      {R"({"help.none":""})", {}, ""},
      {R"({"file.save":["Cmd+S","Cmd+Shift+S"]})", {}, ""},
      {R"({"file.save":["Cmd+Shift+S",3,"",null,"Cmd+S"]})", {}, R"({"file.save":["Cmd+Shift+S","Cmd+S"]})"},
      {R"({"file.new":"F1","file.open":["F2","F3"]})", {}, R"({"file.new":"F1","file.open":["F2","F3"]})"},
      {R"({"file.new":["F1","F2","F3","F4","F5"]})",
       {"file.new: F5 repeats or is one too many"},
       R"({"file.new":["F1","F2","F3","F4"]})"},
      {R"({"file.new":["F1","F1"]})", {"file.new: F1 repeats or is one too many"}, R"({"file.new":"F1"})"},
      {R"({"file.new":"Cmd+Bogus"})", {"file.new: \"Cmd+Bogus\" isn't a key: Bogus"}, R"({"file.new":""})"},
      {R"({"file.new":"Alt+F4"})", {"file.new: Alt+F4 is the system's"}, R"({"file.new":""})"},
      {R"({"file.new":"Shift+Esc"})", {"file.new: Shift+Esc stays edit.escape's"}, R"({"file.new":""})"},
      {R"({"edit.escape":"F1","file.new":7,"file.open":{"a":1}})",
       {"edit.escape: its keys can't be changed", "file.new: not a key or a list of keys",
        "file.open: not a key or a list of keys"},
       ""},
      // Members are read in name order whatever order the text gives.
      {R"({"zz.unknown":1,"file.open":"X","file.new":"F1 ","aa":2})", {},
       R"({"aa":2,"file.new":"F1","file.open":"X","zz.unknown":1})"},
  };
  for (const Case& c : cases) {
    Keymap map = sample();
    // F12 is in no expected text, so a case fails if an earlier choice outlives the load, even
    // when the text is empty or unreadable.
    map.set("file.save", {chord("F12")});  // every load starts from the defaults
    const auto problems = map.load(c.text);
    // Only the start of the sentence, up to the quoted chord, is compared for this case; the
    // problem given in its row is not used.
    if (c.text.find("Bogus") != std::string::npos) {
      ASSERT_EQ(problems.size(), 1u);
      EXPECT_TRUE(problems[0].starts_with("file.new: \"Cmd+Bogus\"")) << problems[0];
    } else {
      EXPECT_EQ(problems, c.problems) << c.text;
    }
    EXPECT_EQ(map.saved(), c.saved) << c.text;
  }
}

TEST(KeymapLoad, EmptyStringLeavesACommandWithoutKeys) {
  Keymap map = sample();
  EXPECT_TRUE(map.load(R"({"file.new":"","file.save":["Cmd+S","Cmd+Shift+S"]})").empty());
  EXPECT_FALSE(map.shortcut("file.new"));
  // load changes the choice only; the built-in list is still there for a later reset.
  EXPECT_FALSE(map.defaults("file.new").empty());
  EXPECT_TRUE(map.is_default("file.save"));
}

TEST(KeymapLoad, ReadsTheFirst2000MembersAndReportsTheRest) {
  Defaults defaults;
  std::vector<std::string> ids;
  // Four padded digits make byte order equal number order, so c.2000 sorts last of the 2001 ids.
  const auto id_of = [](int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "c.%04d", i);
    return std::string(buf);
  };
  // All ids are in place before the next loop takes views of them: a vector that grew afterwards
  // would move its strings and leave those views dangling.
  for (int i = 0; i < 2001; ++i) ids.push_back(id_of(i));
  for (const std::string& id : ids) defaults.push_back({id, {}});
  Keymap map = Keymap::make(defaults);
  std::string text = "{";
  // Written from 2000 down to 0, so c.2000 is first in the text. That it is still the one left out
  // shows the limit applies in name order.
  for (int i = 2000; i >= 0; --i) text += (i == 2000 ? "\"" : ",\"") + id_of(i) + "\":\"F1\"";
  text += "}";
  const auto problems = map.load(text);
  // F1 now sits on 2000 commands of one scope, yet the limit is the only problem: load doesn't
  // report conflicts.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "only the first 2000 saved shortcuts are read: 1 more were left out");
  EXPECT_EQ(texts(map.keys("c.1999")), (std::vector<std::string>{"F1"}));
  EXPECT_TRUE(map.keys("c.2000").empty());
}

TEST(KeymapSaved, AChosenListReplacesAnUnknownEntry) {
  Keymap map = sample();
  EXPECT_TRUE(map.load(R"({"x.later":"Cmd+Q"})").empty());
  // The table lacks x.later, so load kept its value as it stood. The chosen list must take its
  // place, leaving the id in the saved text once.
  map.set("x.later", {chord("F3"), chord("F4")});
  EXPECT_EQ(map.saved(), R"({"x.later":["F3","F4"]})");
  // And the saved text reads back to the same key map.
  Keymap again = sample();
  EXPECT_TRUE(again.load(map.saved()).empty());
  EXPECT_EQ(again.saved(), R"({"x.later":["F3","F4"]})");
}

}  // namespace

}  // namespace keymap_test
