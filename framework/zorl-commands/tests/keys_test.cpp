/*
 * Checks the key table, the modifier words and the chord type, by tables of inputs with literal
 * results and by sweeps over the whole key table. A chord is four modifier flags and one key name,
 * which parse and make build and text, display and words turn into text. The saved text must read
 * back to the same chord, while the display text need not. The bool that display, words and
 * reserved take is true for Windows, where Cmd and Ctrl are shown and judged as one modifier.
 */
#include "zorl/commands/keys.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "zorl/core/text.hpp"

namespace keys_test {

namespace {

using zorl::commands::keys::Chord;
using zorl::commands::keys::Key;
using zorl::commands::keys::key_named;
using zorl::commands::keys::key_table;
using zorl::commands::keys::KeyKind;
using zorl::commands::keys::Mods;

// A text that doesn't parse marks the test as failed and goes on with a plain A, so a loop over a
// table still reports its other rows.
Chord chord(std::string_view text) {
  auto c = Chord::parse(text);
  EXPECT_TRUE(c.has_value()) << text;
  // The fallback is built on each call, even when the parse worked, so "A" has to stay a valid key
  // name.
  return c.value_or(*Chord::make({}, "A"));
}

std::vector<Mods> every_mods() {
  std::vector<Mods> out;
  // Counts from 0 to 15 and reads the bits, highest first, as cmd, ctrl, alt and shift. 9 is
  // binary 1001, which gives Cmd+Shift. Each of the 16 sets comes up once.
  for (int bits = 0; bits < 16; ++bits) out.push_back({(bits & 8) != 0, (bits & 4) != 0, (bits & 2) != 0, (bits & 1) != 0});
  return out;
}

TEST(KeyTable, HoldsTheKeysInSearchOrder) {
  const auto table = key_table();
  // 26 letters, 10 digits, 13 punctuation keys, 15 keys from Space to Down and 20 function keys
  // make 84.
  ASSERT_EQ(table.size(), 84u);
  std::string names;
  // Joined into one string, so a single comparison covers the names and their order; the space
  // after the last name is why the expected text ends in one.
  for (const Key& k : table) names += std::string(k.name) + " ";
  EXPECT_EQ(names,
            "A B C D E F G H I J K L M N O P Q R S T U V W X Y Z 0 1 2 3 4 5 6 7 8 9 "
            "Comma Period Minus Plus Equals Semicolon Colon Slash Backslash OpenBracket CloseBracket Backtick Quote "
            "Space Escape Tab Backspace Enter Delete Insert Home End PageUp PageDown Left Right Up Down "
            "F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 F13 F14 F15 F16 F17 F18 F19 F20 ");
}

TEST(KeyTable, EntriesCarryTheirWordsAliasesAndKinds) {
  struct Row {
    std::string_view name, mac, windows;
    std::vector<std::string_view> aliases;
    KeyKind kind;
  };
  // On a Mac, Backspace is shown as Delete, which is also the name of another key. Insert has the
  // kind Function, while Delete and Home beside it are Named. PgUp and PgDn are display words
  // only, so those rows have no aliases.
  const Row rows[] = {
      {"A", "A", "A", {}, KeyKind::Letter},
      {"Z", "Z", "Z", {}, KeyKind::Letter},
      {"0", "0", "0", {"Num0", "Digit0"}, KeyKind::Digit},
      {"7", "7", "7", {"Num7", "Digit7"}, KeyKind::Digit},
      {"Comma", ",", ",", {","}, KeyKind::Punctuation},
      {"Period", ".", ".", {"."}, KeyKind::Punctuation},
      {"Minus", "-", "-", {"-", "\u2212"}, KeyKind::Punctuation},
      {"Plus", "+", "+", {"+"}, KeyKind::Punctuation},
      {"Equals", "=", "=", {"=", "Equal"}, KeyKind::Punctuation},
      {"Semicolon", ";", ";", {";"}, KeyKind::Punctuation},
      {"Colon", ":", ":", {":"}, KeyKind::Punctuation},
      {"Slash", "/", "/", {"/"}, KeyKind::Punctuation},
      {"Backslash", "\\", "\\", {"\\"}, KeyKind::Punctuation},
      {"OpenBracket", "[", "[", {"[", "BracketLeft"}, KeyKind::Punctuation},
      {"CloseBracket", "]", "]", {"]", "BracketRight"}, KeyKind::Punctuation},
      {"Backtick", "`", "`", {"`", "Grave"}, KeyKind::Punctuation},
      {"Quote", "'", "'", {"'"}, KeyKind::Punctuation},
      {"Space", "Space", "Space", {" "}, KeyKind::Space},
      {"Escape", "Esc", "Esc", {"Esc"}, KeyKind::Named},
      {"Tab", "Tab", "Tab", {}, KeyKind::Named},
      {"Backspace", "Delete", "Backspace", {}, KeyKind::Named},
      {"Enter", "Return", "Enter", {"Return"}, KeyKind::Named},
      {"Delete", "Forward Delete", "Del", {"Del"}, KeyKind::Named},
      {"Insert", "Insert", "Ins", {"Ins"}, KeyKind::Function},
      {"Home", "Home", "Home", {}, KeyKind::Named},
      {"End", "End", "End", {}, KeyKind::Named},
      {"PageUp", "Page Up", "PgUp", {}, KeyKind::Named},
      {"PageDown", "Page Down", "PgDn", {}, KeyKind::Named},
      {"Left", "Left", "Left", {"ArrowLeft"}, KeyKind::Named},
      {"Right", "Right", "Right", {"ArrowRight"}, KeyKind::Named},
      {"Up", "Up", "Up", {"ArrowUp"}, KeyKind::Named},
      {"Down", "Down", "Down", {"ArrowDown"}, KeyKind::Named},
      {"F1", "F1", "F1", {}, KeyKind::Function},
      {"F20", "F20", "F20", {}, KeyKind::Function},
  };
  for (const Row& r : rows) {
    const auto it = std::ranges::find(key_table(), r.name, &Key::name);
    // Ends the test before the iterator is read when the table lacks the name.
    ASSERT_NE(it, key_table().end()) << r.name;
    EXPECT_EQ(it->mac_word, r.mac) << r.name;
    EXPECT_EQ(it->windows_word, r.windows) << r.name;
    // The order of the aliases is compared too, not just which ones there are.
    EXPECT_EQ(std::vector<std::string_view>(it->aliases.begin(), it->aliases.end()), r.aliases) << r.name;
    EXPECT_EQ(it->kind, r.kind) << r.name;
  }
}

// Every entry is reachable: no name or alias is shadowed by an earlier entry's.
TEST(KeyTable, EveryNameAndAliasFindsItsOwnEntry) {
  std::set<std::string> names;
  for (const Key& k : key_table()) {
    // insert answers false for a repeat. Names are lowered first because the lookup ignores ASCII
    // case, so two that differ only in case would hide one another.
    EXPECT_TRUE(names.insert(zorl::core::ascii_lower(k.name)).second) << k.name;
    // Compares addresses: the lookup has to return the table's own entry, which also means
    // key_table() must give the same storage on each call.
    EXPECT_EQ(key_named(k.name), &k) << k.name;
    // If an earlier entry had the same alias, the lookup would return that entry and the addresses
    // would differ.
    for (std::string_view a : k.aliases) EXPECT_EQ(key_named(a), &k) << a;
  }
}

TEST(KeyNamed, TrimsAndIgnoresAsciiCase) {
  struct Case {
    std::string_view text;
    const char* name;  // nullptr: no key
  };
  // The blank rows fix an order of steps: a text of spaces alone has to be recognised before
  // trimming, which would leave nothing of it, as happens to the tab.
  const Case cases[] = {
      {"esc", "Escape"},
      {"ESCAPE", "Escape"},
      {"return", "Enter"},
      {"f12", "F12"},
      {"digit7", "7"},
      {"NUM0", "0"},
      {"   ", "Space"},  // blanks only name the Space key
      {" ", "Space"},
      {"space", "Space"},
      {" a ", "A"},
      {"\u3000Tab\u00A0", "Tab"},  // any Unicode white space is trimmed
      {"\t", nullptr},             // not blanks: trimmed to nothing
      {"", nullptr},
      {"PgUp", nullptr},  // display words only
      {"PgDn", nullptr},
      {"Forward Delete", nullptr},
      {"Del", "Delete"},
      {"ins", "Insert"},
      {"\u2212", "Minus"},
      {"equal", "Equals"},
      {"GRAVE", "Backtick"},
      {"arrowleft", "Left"},
      {"\xC3\xA9", nullptr},  // é: only ASCII case is ignored, and no key is called that
      {"\xFF", nullptr},
      {"F21", nullptr},
  };
  for (const Case& c : cases) {
    const Key* k = key_named(c.text);
    if (c.name == nullptr) {
      EXPECT_EQ(k, nullptr) << c.text;
    } else {
      // Ends the test on a missing key, because the next line reads through the pointer.
      ASSERT_NE(k, nullptr) << c.text;
      EXPECT_EQ(k->name, c.name) << c.text;
    }
  }
}

TEST(AddModifiers, SetsFlagsForWordsAndWholeSymbolRuns) {
  struct Case {
    std::string_view text;
    bool ok;
    Mods after;  // from a start of Alt alone
  };
  // Starting with Alt set shows that flags are added, not replaced: "CMD" gives Cmd and Alt, and
  // "opt" succeeds without changing a thing.
  const Mods alt{.alt = true};
  // The empty text succeeds and adds nothing. A run of symbols counts as a whole or not at all: in
  // the row ending in \xE2\x8C, the Command and Shift symbols are followed by two bytes of a
  // cut-off symbol, and neither flag is set.
  const Case cases[] = {
      {"", true, alt},
      {"CMD", true, {.cmd = true, .alt = true}},
      {"command", true, {.cmd = true, .alt = true}},
      {"Meta", true, {.cmd = true, .alt = true}},
      {"primary", true, {.cmd = true, .alt = true}},
      {"ctrl", true, {.ctrl = true, .alt = true}},
      {"Control", true, {.ctrl = true, .alt = true}},
      {"opt", true, alt},
      {"OPTION", true, alt},
      {"shift", true, {.alt = true, .shift = true}},
      {"\u2318\u21E7", true, {.cmd = true, .alt = true, .shift = true}},
      {"\u2303\u2325\u21E7\u2318", true, {true, true, true, true}},
      {"\u2303", true, {.ctrl = true, .alt = true}},
      // Refused runs change nothing, not even the symbols before the stranger.
      {"\u2318x", false, alt},
      {"\u2318 ", false, alt},
      {"\u2318\u21E7\xE2\x8C", false, alt},
      {"hyper", false, alt},
      {"shift ", false, alt},  // the caller trims
      {"s", false, alt},
  };
  for (const Case& c : cases) {
    // A fresh copy for each row, so flags from one row can't help the next to pass.
    Mods m = alt;
    EXPECT_EQ(zorl::commands::keys::add_modifiers(m, c.text), c.ok) << c.text;
    // Compared after refusals as well: a false answer must leave the flags as they were.
    EXPECT_EQ(m, c.after) << c.text;
  }
}

TEST(ChordParse, ReadsSavedAndDisplayForms) {
  struct Case {
    std::string text;
    std::string saved;  // the chord's text, or the whole failure sentence
  };
  // Nine times "Shift+" at 6 bytes is 54. With "Ctrl+" and "Space", 5 bytes each, the text has 64
  // and passes; "Escape" is one byte longer and makes 65, which is refused. Repeating a modifier
  // is allowed.
  const std::string shift9 = "Shift+Shift+Shift+Shift+Shift+Shift+Shift+Shift+Shift+";  // 54 bytes
  // A plus sign at the end is the Plus key only when it stands alone or follows another plus:
  // "Ctrl++" is Ctrl+Plus, while "Ctrl+" has no key. Blanks alone are empty here, though key_named
  // reads them as Space. The length is counted after trimming, but a failure quotes the text
  // untrimmed.
  const Case cases[] = {
      {"Ctrl++", "Ctrl+Plus"},
      {"++", "Plus"},
      {"+", "Plus"},
      {"+++", "Plus"},
      {"Ctrl++A", "Ctrl+A"},  // the empty piece between the plus signs is skipped
      {"shift+ctrl+cmd+a", "Cmd+Ctrl+Shift+A"},
      {"\u2303\u21E7\u2318A", "Cmd+Ctrl+Shift+A"},
      {"\u21E7\u2318S", "Cmd+Shift+S"},
      {"\u2318+\u21E7+k", "Cmd+Shift+K"},  // symbols in the modifier part too
      {"Ctrl+Ctrl+A", "Ctrl+A"},
      {" Ctrl + Shift + Tab ", "Ctrl+Shift+Tab"},
      {"esc", "Escape"},
      {"ctrl+ESCAPE", "Ctrl+Escape"},
      {"return", "Enter"},
      {"f12", "F12"},
      {"digit7", "7"},
      {"Alt+Del", "Alt+Delete"},
      {"Ins", "Insert"},
      {"Meta+Option+\u2212", "Cmd+Alt+Minus"},
      {"Cmd+Space", "Cmd+Space"},
      {"Ctrl+" + shift9 + "Space", "Ctrl+Shift+Space"},        // 64 bytes pass
      {"  Ctrl+" + shift9 + "Space\t ", "Ctrl+Shift+Space"},   // counted after trimming
      {"Ctrl+" + shift9 + "Escape",
       "\"Ctrl+" + shift9 + "Escape\" isn't a key: it's too long"},  // 65 bytes
      {"   ", "\"   \" isn't a key: it's empty"},
      {"", "\"\" isn't a key: it's empty"},
      {"Ctrl+", "\"Ctrl+\" isn't a key: it has no key"},
      {"Ctrl+ ", "\"Ctrl+ \" isn't a key: it has no key"},
      {"\u2318\u21E7", "\"\u2318\u21E7\" isn't a key: it has no key"},
      {"Ctrl+\u2318", "\"Ctrl+\u2318\" isn't a key: it has no key"},
      {"Ctrl+ Hyper +A", "\"Ctrl+ Hyper +A\" isn't a key: \" Hyper \" isn't a modifier"},
      {"a+b", "\"a+b\" isn't a key: \"a\" isn't a modifier"},
      {"  Ctrl+Foo ", "\"  Ctrl+Foo \" isn't a key: there's no key called \"Foo\""},
      {"PgUp", "\"PgUp\" isn't a key: there's no key called \"PgUp\""},
      {"\u2318 Hyper", "\"\u2318 Hyper\" isn't a key: there's no key called \" Hyper\""},
      // Ill-formed bytes are quoted as U+FFFD, so the sentence stays UTF-8.
      {"Ctrl+\xFF", "\"Ctrl+\xEF\xBF\xBD\" isn't a key: there's no key called \"\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) {
    const auto got = Chord::parse(c.text);
    // One column serves both outcomes, so a row that parses when it should fail prints the chord
    // it got.
    EXPECT_EQ(got ? got->text() : got.error().message, c.saved) << c.text;
  }
}

TEST(ChordParse, SavedFormOfEveryChordReadsBack) {
  // 84 keys with 16 sets of modifiers make 1344 chords. They include the Plus key, which is saved
  // as a word, so its sign can't be mistaken for a separator.
  for (const Key& k : key_table()) {
    for (const Mods m : every_mods()) {
      // The name comes from the table itself, so make can be dereferenced without a check.
      const Chord c = *Chord::make(m, k.name);
      const auto back = Chord::parse(c.text());
      ASSERT_TRUE(back.has_value()) << c.text();
      EXPECT_EQ(*back, c) << c.text();
    }
  }
}

TEST(ChordParse, DisplayFormsOfLetterAndDigitChordsReadBack) {
  for (const Key& k : key_table()) {
    // Other kinds are left out because their display word may name another key or none, as the
    // last two checks show.
    if (k.kind != KeyKind::Letter && k.kind != KeyKind::Digit) continue;
    for (const Mods m : every_mods()) {
      const Chord c = *Chord::make(m, k.name);
      EXPECT_EQ(Chord::parse(c.display(false)), c) << c.display(false);
      // On Windows Cmd and Ctrl show as one "Ctrl", which reads back as Ctrl.
      const Mods shown{.ctrl = m.cmd || m.ctrl, .alt = m.alt, .shift = m.shift};
      // Cmd+A is shown as Ctrl+A on Windows and reads back as Ctrl+A, which is another chord. The
      // display text can't stand in for the saved one.
      EXPECT_EQ(Chord::parse(c.display(true)), *Chord::make(shown, k.name)) << c.display(true);
    }
  }
  // The display words do not always name their own key.
  EXPECT_EQ(Chord::parse(chord("Backspace").display(false))->key(), "Delete");
  // The Mac form is "Page Up" with a space, which is neither the key's name nor an alias.
  EXPECT_FALSE(Chord::parse(chord("PageUp").display(false)).has_value());
}

TEST(ChordMake, StoresTheCanonicalName) {
  // make looks names up as parse does, trimmed and without regard to ASCII case, and stores the
  // table's name, not the text it was given.
  EXPECT_EQ(Chord::make({.cmd = true}, " esc ")->text(), "Cmd+Escape");
  EXPECT_EQ(Chord::make({}, "Return")->key(), "Enter");
  // PgUp is what Windows shows for PageUp, but no name or alias, so there is no chord to build.
  EXPECT_FALSE(Chord::make({}, "PgUp").has_value());
  EXPECT_EQ(chord("ctrl+a"), chord("Ctrl+A"));
  // Equality compares the stored flags as they are. Folding Cmd and Ctrl is left to the calls that
  // are told which system they answer for.
  EXPECT_NE(chord("Ctrl+A"), chord("Cmd+A"));
}

TEST(ChordForms, DisplayAndWordsOnBothSystems) {
  struct Case {
    std::string_view chord, windows, mac, mac_words;
  };
  // Windows shows a single Ctrl for Cmd, Ctrl or both. The Mac forms put Control, Option, Shift
  // and Command in that order, unlike the saved text, which starts with Cmd. In "Option--" the
  // first hyphen joins and the second is the Minus key.
  const Case cases[] = {
      {"Cmd+Ctrl+Delete", "Ctrl+Del", "\u2303\u2318Forward Delete", "Control-Command-Forward Delete"},
      {"Escape", "Esc", "Esc", "Esc"},
      {"Delete", "Del", "Forward Delete", "Forward Delete"},
      {"PageUp", "PgUp", "Page Up", "Page Up"},
      {"PageDown", "PgDn", "Page Down", "Page Down"},
      {"Space", "Space", "Space", "Space"},
      {"Insert", "Ins", "Insert", "Insert"},
      {"Enter", "Enter", "Return", "Return"},
      {"Shift+Backspace", "Shift+Backspace", "\u21E7Delete", "Shift-Delete"},
      {"Cmd+Alt+Shift+S", "Ctrl+Alt+Shift+S", "\u2325\u21E7\u2318S", "Option-Shift-Command-S"},
      {"Cmd+Ctrl+Alt+Shift+F5", "Ctrl+Alt+Shift+F5", "\u2303\u2325\u21E7\u2318F5", "Control-Option-Shift-Command-F5"},
      {"Ctrl+Plus", "Ctrl++", "\u2303+", "Control-+"},
      {"Cmd+Backtick", "Ctrl+`", "\u2318`", "Command-`"},
      {"Alt+Minus", "Alt+-", "\u2325-", "Option--"},
  };
  for (const Case& c : cases) {
    const Chord ch = chord(c.chord);
    // The chord column has to be in saved form already, with canonical names and modifiers in
    // saved order, or the row fails here.
    EXPECT_EQ(ch.text(), c.chord);
    EXPECT_EQ(ch.display(true), c.windows) << c.chord;
    // On Windows both calls give the same text, so one column serves for the two.
    EXPECT_EQ(ch.words(true), c.windows) << c.chord;
    EXPECT_EQ(ch.display(false), c.mac) << c.chord;
    EXPECT_EQ(ch.words(false), c.mac_words) << c.chord;
  }
}

TEST(ChordReserved, WindowsFoldsCmdAndCtrlAndMacComparesExactly) {
  struct Case {
    std::string_view chord;
    std::optional<std::string_view> windows, mac;
  };
  const auto none = std::nullopt;
  // For Windows, Escape with Cmd, Ctrl or both falls under one rule. For macOS the flags must
  // match exactly: Cmd+H is taken, but adding Ctrl or Shift frees it. Extra modifiers count on
  // Windows too, so Alt+Shift+Tab is free although Alt+Tab is not.
  const Case cases[] = {
      {"Ctrl+Escape", "opens the Start menu", none},
      {"Cmd+Escape", "opens the Start menu", none},
      {"Cmd+Ctrl+Escape", "opens the Start menu", none},
      {"Alt+Tab", "switches windows", none},
      {"Alt+Shift+Tab", none, none},
      {"Alt+F4", "closes the window", none},
      {"Alt+Space", "opens the window menu", none},
      {"Ctrl+Alt+Delete", "is the system's", none},
      {"Cmd+Alt+Delete", "is the system's", none},
      {"Ctrl+Tab", none, none},
      {"Cmd+Tab", none, "switches apps"},
      {"Cmd+Shift+Tab", none, "switches apps"},
      {"Cmd+H", none, "hides the app"},
      {"Cmd+Ctrl+H", none, none},
      {"Cmd+Shift+H", none, none},
      {"Cmd+Alt+H", none, "hides the other apps"},
      {"Cmd+M", none, "minimizes the window"},
      {"Cmd+Backtick", none, "switches windows"},
      {"Cmd+Space", none, "opens Spotlight"},
      {"Ctrl+Space", none, "switches the input source"},
      {"Cmd+Ctrl+Space", none, "opens the character viewer"},
      {"Cmd+Alt+Escape", none, "opens Force Quit"},
      {"Cmd+Shift+3", none, "takes a screenshot"},
      {"Cmd+Shift+4", none, "takes a screenshot"},
      {"Cmd+Shift+5", none, "takes a screenshot"},
      {"Cmd+Shift+6", none, none},
      {"Cmd+Ctrl+Q", none, "locks the screen"},
      {"Cmd+Alt+D", none, "shows and hides the Dock"},
      {"Cmd+S", none, none},
  };
  for (const Case& c : cases) {
    const Chord ch = chord(c.chord);
    EXPECT_EQ(ch.reserved(true), c.windows) << c.chord;
    EXPECT_EQ(ch.reserved(false), c.mac) << c.chord;
    // The free function has to agree with the method of the same name; this compares them for
    // Windows only.
    EXPECT_EQ(zorl::commands::keys::reserved(ch, true), c.windows) << c.chord;
  }
}

TEST(ChordMacProblem, NamesReservedAndLayoutDependentChords) {
  struct Case {
    std::string_view chord;
    std::optional<std::string> problem;
  };
  // The part the layout cases share; each row puts the chord's Mac words in front of it.
  const std::string layout = ": Shift changes a digit or punctuation key from one keyboard layout to the next; use a letter";
  // The layout sentence needs Cmd and Shift together with a digit or punctuation key. Ctrl+Shift+1
  // lacks Cmd, Cmd+1 lacks Shift, and A and F1 are of other kinds, so none of these has a problem.
  const Case cases[] = {
      {"Cmd+H", "Command-H hides the app"},
      {"Cmd+Shift+1", "Shift-Command-1" + layout},
      {"Cmd+Alt+Shift+Slash", "Option-Shift-Command-/" + layout},
      {"Cmd+Shift+3", "Shift-Command-3 takes a screenshot"},  // the reserved row wins
      {"Ctrl+Space", "Control-Space switches the input source"},
      {"Cmd+Shift+A", std::nullopt},
      {"Ctrl+Shift+1", std::nullopt},
      {"Cmd+1", std::nullopt},
      {"Cmd+Shift+F1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(chord(c.chord).mac_problem(), c.problem) << c.chord;
}

TEST(ChordOrder, FlagsInOrderClearFirstThenKeyBytes) {
  // Flags are compared before keys, with Cmd weighing most, then Ctrl, Alt and Shift. Ctrl+Shift+Z
  // therefore comes before Cmd+A in spite of its Z. With equal flags the bytes of the key names
  // decide: 9 comes before A, and Plus and Space follow B.
  const std::vector<std::string_view> sorted = {
      "9", "A", "B", "Plus", "Space", "Shift+A", "Alt+A", "Alt+Shift+A",
      "Ctrl+A", "Ctrl+Shift+Z", "Cmd+A", "Cmd+Shift+A", "Cmd+Ctrl+A", "Cmd+Ctrl+Alt+Shift+A",
  };
  std::vector<Chord> chords;
  // Filled in reverse, so a sort that left the list as it was would fail the comparison.
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) chords.push_back(chord(*it));
  std::ranges::sort(chords);
  std::vector<std::string> texts;
  for (const Chord& c : chords) texts.push_back(c.text());
  EXPECT_EQ(texts, std::vector<std::string>(sorted.begin(), sorted.end()));
}

}  // namespace

}  // namespace keys_test
