/*
 * Turns key texts into chords and chords back into text. A fixed table gives each key its name,
 * its words for macOS and Windows, its aliases and its kind; a chord is a set of modifiers plus a
 * pointer to a row of that table. Parsing splits off the modifiers, then looks the key up by name
 * or alias, while the writing methods read the same row to build the saved form or the form shown
 * to a person. The lists of reserved chords are written in saved form and parsed on first use, so
 * they depend on the parser and the table too.
 */
#include "zorl/commands/keys.hpp"

#include <array>
#include <vector>

#include "unicode.hpp"
#include "zorl/core/text.hpp"

namespace zorl::commands::keys {
namespace {

// Aliases, each list kept with static storage for the spans of the table.
constexpr std::string_view digit0[] = {"Num0", "Digit0"};
constexpr std::string_view digit1[] = {"Num1", "Digit1"};
constexpr std::string_view digit2[] = {"Num2", "Digit2"};
constexpr std::string_view digit3[] = {"Num3", "Digit3"};
constexpr std::string_view digit4[] = {"Num4", "Digit4"};
constexpr std::string_view digit5[] = {"Num5", "Digit5"};
constexpr std::string_view digit6[] = {"Num6", "Digit6"};
constexpr std::string_view digit7[] = {"Num7", "Digit7"};
constexpr std::string_view digit8[] = {"Num8", "Digit8"};
constexpr std::string_view digit9[] = {"Num9", "Digit9"};
constexpr std::string_view p_comma[] = {","};
constexpr std::string_view p_period[] = {"."};
// The second form is the Unicode minus sign, so a pasted minus is found as well as a typed hyphen.
constexpr std::string_view p_minus[] = {"-", "\u2212"};
// Also the separator between the parts of a chord, which is why Chord::parse treats a plus at the
// end of the text apart.
constexpr std::string_view p_plus[] = {"+"};
constexpr std::string_view p_equals[] = {"=", "Equal"};
constexpr std::string_view p_semicolon[] = {";"};
constexpr std::string_view p_colon[] = {":"};
constexpr std::string_view p_slash[] = {"/"};
constexpr std::string_view p_backslash[] = {"\\"};
constexpr std::string_view p_openbracket[] = {"[", "BracketLeft"};
constexpr std::string_view p_closebracket[] = {"]", "BracketRight"};
constexpr std::string_view p_backtick[] = {"`", "Grave"};
constexpr std::string_view p_quote[] = {"'"};
// Reached through the special case for blanks in key_named; trimming would otherwise leave nothing
// to compare.
constexpr std::string_view a_space[] = {" "};
constexpr std::string_view a_escape[] = {"Esc"};
constexpr std::string_view a_enter[] = {"Return"};
constexpr std::string_view a_delete[] = {"Del"};
constexpr std::string_view a_insert[] = {"Ins"};
constexpr std::string_view a_left[] = {"ArrowLeft"};
constexpr std::string_view a_right[] = {"ArrowRight"};
constexpr std::string_view a_up[] = {"ArrowUp"};
constexpr std::string_view a_down[] = {"ArrowDown"};

// Each row holds the name used in saved text, the macOS word, the Windows word, the aliases and
// the kind. Take care with "Delete": as a name it is the forward delete key, though macOS shows
// that word for Backspace. The size must follow the number of rows: too many don't compile, and
// too few leave blank rows at the end.
constexpr std::array<Key, 84> table = {{
    {"A", "A", "A", {}, KeyKind::Letter},
    {"B", "B", "B", {}, KeyKind::Letter},
    {"C", "C", "C", {}, KeyKind::Letter},
    {"D", "D", "D", {}, KeyKind::Letter},
    {"E", "E", "E", {}, KeyKind::Letter},
    {"F", "F", "F", {}, KeyKind::Letter},
    {"G", "G", "G", {}, KeyKind::Letter},
    {"H", "H", "H", {}, KeyKind::Letter},
    {"I", "I", "I", {}, KeyKind::Letter},
    {"J", "J", "J", {}, KeyKind::Letter},
    {"K", "K", "K", {}, KeyKind::Letter},
    {"L", "L", "L", {}, KeyKind::Letter},
    {"M", "M", "M", {}, KeyKind::Letter},
    {"N", "N", "N", {}, KeyKind::Letter},
    {"O", "O", "O", {}, KeyKind::Letter},
    {"P", "P", "P", {}, KeyKind::Letter},
    {"Q", "Q", "Q", {}, KeyKind::Letter},
    {"R", "R", "R", {}, KeyKind::Letter},
    {"S", "S", "S", {}, KeyKind::Letter},
    {"T", "T", "T", {}, KeyKind::Letter},
    {"U", "U", "U", {}, KeyKind::Letter},
    {"V", "V", "V", {}, KeyKind::Letter},
    {"W", "W", "W", {}, KeyKind::Letter},
    {"X", "X", "X", {}, KeyKind::Letter},
    {"Y", "Y", "Y", {}, KeyKind::Letter},
    {"Z", "Z", "Z", {}, KeyKind::Letter},
    {"0", "0", "0", digit0, KeyKind::Digit},
    {"1", "1", "1", digit1, KeyKind::Digit},
    {"2", "2", "2", digit2, KeyKind::Digit},
    {"3", "3", "3", digit3, KeyKind::Digit},
    {"4", "4", "4", digit4, KeyKind::Digit},
    {"5", "5", "5", digit5, KeyKind::Digit},
    {"6", "6", "6", digit6, KeyKind::Digit},
    {"7", "7", "7", digit7, KeyKind::Digit},
    {"8", "8", "8", digit8, KeyKind::Digit},
    {"9", "9", "9", digit9, KeyKind::Digit},
    {"Comma", ",", ",", p_comma, KeyKind::Punctuation},
    {"Period", ".", ".", p_period, KeyKind::Punctuation},
    {"Minus", "-", "-", p_minus, KeyKind::Punctuation},
    {"Plus", "+", "+", p_plus, KeyKind::Punctuation},
    {"Equals", "=", "=", p_equals, KeyKind::Punctuation},
    {"Semicolon", ";", ";", p_semicolon, KeyKind::Punctuation},
    {"Colon", ":", ":", p_colon, KeyKind::Punctuation},
    {"Slash", "/", "/", p_slash, KeyKind::Punctuation},
    {"Backslash", "\\", "\\", p_backslash, KeyKind::Punctuation},
    {"OpenBracket", "[", "[", p_openbracket, KeyKind::Punctuation},
    {"CloseBracket", "]", "]", p_closebracket, KeyKind::Punctuation},
    {"Backtick", "`", "`", p_backtick, KeyKind::Punctuation},
    {"Quote", "'", "'", p_quote, KeyKind::Punctuation},
    {"Space", "Space", "Space", a_space, KeyKind::Space},
    {"Escape", "Esc", "Esc", a_escape, KeyKind::Named},
    {"Tab", "Tab", "Tab", {}, KeyKind::Named},
    {"Backspace", "Delete", "Backspace", {}, KeyKind::Named},
    {"Enter", "Return", "Enter", a_enter, KeyKind::Named},
    {"Delete", "Forward Delete", "Del", a_delete, KeyKind::Named},
    {"Insert", "Insert", "Ins", a_insert, KeyKind::Function},
    {"Home", "Home", "Home", {}, KeyKind::Named},
    {"End", "End", "End", {}, KeyKind::Named},
    {"PageUp", "Page Up", "PgUp", {}, KeyKind::Named},
    {"PageDown", "Page Down", "PgDn", {}, KeyKind::Named},
    {"Left", "Left", "Left", a_left, KeyKind::Named},
    {"Right", "Right", "Right", a_right, KeyKind::Named},
    {"Up", "Up", "Up", a_up, KeyKind::Named},
    {"Down", "Down", "Down", a_down, KeyKind::Named},
    {"F1", "F1", "F1", {}, KeyKind::Function},
    {"F2", "F2", "F2", {}, KeyKind::Function},
    {"F3", "F3", "F3", {}, KeyKind::Function},
    {"F4", "F4", "F4", {}, KeyKind::Function},
    {"F5", "F5", "F5", {}, KeyKind::Function},
    {"F6", "F6", "F6", {}, KeyKind::Function},
    {"F7", "F7", "F7", {}, KeyKind::Function},
    {"F8", "F8", "F8", {}, KeyKind::Function},
    {"F9", "F9", "F9", {}, KeyKind::Function},
    {"F10", "F10", "F10", {}, KeyKind::Function},
    {"F11", "F11", "F11", {}, KeyKind::Function},
    {"F12", "F12", "F12", {}, KeyKind::Function},
    {"F13", "F13", "F13", {}, KeyKind::Function},
    {"F14", "F14", "F14", {}, KeyKind::Function},
    {"F15", "F15", "F15", {}, KeyKind::Function},
    {"F16", "F16", "F16", {}, KeyKind::Function},
    {"F17", "F17", "F17", {}, KeyKind::Function},
    {"F18", "F18", "F18", {}, KeyKind::Function},
    {"F19", "F19", "F19", {}, KeyKind::Function},
    {"F20", "F20", "F20", {}, KeyKind::Function},
}};


// One of the four flags of a modifier set.
using Flag = bool Mods::*;

// The four modifier symbols, in the order the macOS display writes them.
constexpr std::string_view ctrl_symbol = "\u2303";   // ⌃
constexpr std::string_view alt_symbol = "\u2325";    // ⌥
constexpr std::string_view shift_symbol = "\u21E7";  // ⇧
constexpr std::string_view cmd_symbol = "\u2318";    // ⌘

// The flag the modifier symbol at the front of `text` sets (each symbol takes
// `symbol_size` bytes); nullptr when the text does not start with one.
Flag symbol_at(std::string_view text) noexcept {
  if (text.starts_with(ctrl_symbol)) return &Mods::ctrl;
  if (text.starts_with(alt_symbol)) return &Mods::alt;
  if (text.starts_with(shift_symbol)) return &Mods::shift;
  if (text.starts_with(cmd_symbol)) return &Mods::cmd;
  return nullptr;
}
// Holds for all four symbols, whose code points take three bytes in UTF-8; U+2318, for one, is E2
// 8C 98. A symbol of another length would break the loops that step by this size.
constexpr std::size_t symbol_size = 3;

struct Word {
  std::string_view word;
  Flag flag;
};
// Words accepted for a modifier, several to a flag. "meta" and "primary" set cmd, not ctrl; on
// Windows the two are treated alike later, when chords are compared or shown.
constexpr Word modifier_words[] = {
    {"cmd", &Mods::cmd},   {"command", &Mods::cmd}, {"meta", &Mods::cmd}, {"primary", &Mods::cmd},
    {"ctrl", &Mods::ctrl}, {"control", &Mods::ctrl}, {"alt", &Mods::alt}, {"opt", &Mods::alt},
    {"option", &Mods::alt}, {"shift", &Mods::shift},
};

// A row in the form a person can read; its chord has to be one that Chord::parse accepts, since
// read_rows takes the value without a check.
struct Reserved {
  std::string_view chord;  // saved form
  std::string_view reason;
};
// Compared with Cmd and Ctrl folded together, so the row Cmd+Escape also covers Ctrl+Escape.
constexpr Reserved windows_reserved[] = {
    {"Alt+Tab", "switches windows"},
    {"Alt+F4", "closes the window"},
    {"Alt+Space", "opens the window menu"},
    {"Cmd+Alt+Delete", "is the system's"},
    {"Cmd+Escape", "opens the Start menu"},
};
// Compared exactly, modifier for modifier, so each variant needs a row of its own: Cmd+Tab doesn't
// cover Cmd+Shift+Tab.
constexpr Reserved mac_reserved[] = {
    {"Cmd+H", "hides the app"},
    {"Cmd+Alt+H", "hides the other apps"},
    {"Cmd+M", "minimizes the window"},
    {"Cmd+Tab", "switches apps"},
    {"Cmd+Shift+Tab", "switches apps"},
    {"Cmd+Backtick", "switches windows"},
    {"Cmd+Space", "opens Spotlight"},
    {"Ctrl+Space", "switches the input source"},
    {"Cmd+Ctrl+Space", "opens the character viewer"},
    {"Cmd+Alt+Escape", "opens Force Quit"},
    {"Cmd+Shift+3", "takes a screenshot"},
    {"Cmd+Shift+4", "takes a screenshot"},
    {"Cmd+Shift+5", "takes a screenshot"},
    {"Cmd+Ctrl+Q", "locks the screen"},
    {"Cmd+Alt+D", "shows and hides the Dock"},
};

// The parsed form of a row. The reason still views the literal in the table above, which lasts as
// long as the program.
struct ReservedChord {
  Chord chord;
  std::string_view reason;
};

// The rows read once; the tables stay in saved form above, where they can be checked by eye.
std::vector<ReservedChord> read_rows(std::span<const Reserved> rows) {
  std::vector<ReservedChord> out;
  for (const Reserved& r : rows) out.push_back({Chord::parse(r.chord).value(), r.reason});
  return out;
}

// Both lists are built on the first call, whichever is asked for, and kept until the program ends,
// so the reference stays good. Building them inside the function also means nothing is parsed
// before it is needed.
const std::vector<ReservedChord>& rows_for(bool windows) {
  static const std::vector<ReservedChord> win = read_rows(windows_reserved);
  static const std::vector<ReservedChord> mac = read_rows(mac_reserved);
  return windows ? win : mac;
}

// On Windows Cmd and Ctrl are the same key.
Mods folded(Mods m) noexcept { return {m.cmd || m.ctrl, false, m.alt, m.shift}; }

std::string join(std::span<const std::string_view> parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

std::string in_quotes(std::string_view text) { return "\"" + unicode::quotable(text) + "\""; }

}  // namespace

// The rows never move, so a row's distance from the start can serve as an index for its key; the
// keymap's per-key lists rely on that.
std::span<const Key> key_table() noexcept { return table; }

// Finds a key without regard to ASCII case, or returns nullptr for an empty or unknown name. The
// pointer refers to a row of the static table, so nobody has to free it.
const Key* key_named(std::string_view text) noexcept {
  // A text of nothing but blanks means the space key, and however many there are it is looked up
  // as one. This has to be settled before trimming, which would make it empty.
  const bool blanks = !text.empty() && text.find_first_not_of(' ') == std::string_view::npos;
  const std::string_view name = blanks ? std::string_view(" ") : unicode::trim(text);
  if (name.empty()) return nullptr;
  // All names are tried before any alias, so an alias added to one row can't take over the name of
  // another.
  for (const Key& k : table) {
    if (core::ascii_iequals(k.name, name)) return &k;
  }
  for (const Key& k : table) {
    for (std::string_view alias : k.aliases) {
      if (core::ascii_iequals(alias, name)) return &k;
    }
  }
  return nullptr;
}

// Adds to the flags already set and never clears one. Accepts a single word such as "ctrl" or a
// run of symbols such as ⌃⇧; an empty text is fine and changes nothing. When it returns false,
// `mods` is as it was.
bool add_modifiers(Mods& mods, std::string_view text) noexcept {
  if (text.empty()) return true;
  for (const Word& w : modifier_words) {
    if (core::ascii_iequals(w.word, text)) {
      mods.*w.flag = true;
      return true;
    }
  }
  // A run of symbols is applied only when every character is one, never in part.
  Mods run = mods;
  // The run ⌃⇧ is six bytes and takes two steps. In ⌃x the second step finds no symbol, so the
  // ctrl already set in `run` is thrown away.
  for (std::size_t i = 0; i < text.size(); i += symbol_size) {
    const Flag flag = symbol_at(text.substr(i));
    if (flag == nullptr) return false;
    run.*flag = true;
  }
  mods = run;
  return true;
}

// For modifiers that are known already: the text names the key alone, and a chord form such as
// Cmd+K isn't taken apart here. No chord results from an unknown key.
std::optional<Chord> Chord::make(Mods mods, std::string_view key) noexcept {
  const Key* entry = key_named(key);
  if (entry == nullptr) return std::nullopt;
  return Chord(mods, entry);
}

// Reads words joined by plus signs, symbols written straight before the key, or both mixed, as in
// Cmd+⇧K. The key part is split off first, then the modifiers are read from left to right.
// Repeated modifiers do no harm, since each just sets its flag again.
core::Result<Chord> Chord::parse(std::string_view text) {
  // Every message quotes the whole text as it was given, untrimmed, and then adds the reason.
  const auto failure = [&](std::string_view reason) {
    return core::fail_with(in_quotes(text) + " isn't a key: " + std::string(reason));
  };
  const std::string_view trimmed = unicode::trim(text);
  if (trimmed.empty()) return failure("it's empty");
  // The limit counts bytes, not characters, and applies after trimming.
  if (trimmed.size() > 64) return failure("it's too long");

  std::string_view key_part = trimmed;
  std::string_view mod_part;
  bool has_mod_part = false;
  // A plus can be the key itself, so two cases come before the general split: the text "+" alone,
  // and an ending of two pluses, where the last is the key and the one before it the separator.
  // "Cmd++" gives the key "+" and the modifiers "Cmd".
  if (trimmed == "+") {
    key_part = "+";
  } else if (trimmed.ends_with("++")) {
    key_part = "+";
    mod_part = trimmed.substr(0, trimmed.size() - 2);
    has_mod_part = true;
  } else if (const auto plus = trimmed.rfind('+'); plus != std::string_view::npos) {
    // The last plus parts the key from the rest: "Cmd+Shift+K" gives "K" and "Cmd+Shift". With
    // "Cmd+" the key part is empty, which is reported further down.
    key_part = trimmed.substr(plus + 1);
    mod_part = trimmed.substr(0, plus);
    has_mod_part = true;
  }

  Mods mods;
  while (has_mod_part) {
    const auto plus = mod_part.find('+');
    // Without another plus the count is npos, so the piece is all that remains and the loop ends
    // after it.
    const std::string_view piece = mod_part.substr(0, plus);
    const std::string_view word = unicode::trim(piece);
    // Empty pieces are passed over, so "+K" reads as plain K.
    if (!word.empty() && !add_modifiers(mods, word)) return failure(in_quotes(piece) + " isn't a modifier");
    if (plus == std::string_view::npos) break;
    mod_part.remove_prefix(plus + 1);
  }

  std::string_view name = unicode::trim(key_part);
  // Takes symbols off the front until something else is reached: ⇧⌘K sets shift and cmd and leaves
  // "K" for the lookup.
  while (const Flag flag = symbol_at(name)) {
    mods.*flag = true;
    name.remove_prefix(symbol_size);
  }
  const Key* entry = key_named(name);
  if (entry == nullptr) {
    // Modifiers with nothing after them get their own message, as there's no name to quote.
    if (name.empty()) return failure("it has no key");
    return failure("there's no key called " + in_quotes(name));
  }
  return Chord(mods, entry);
}

// The saved form, with modifiers in a fixed order so that equal chords give equal text. It uses
// the key's name, not its character, so the plus key comes out as "Cmd+Plus" and Chord::parse
// reads it back without its special cases.
std::string Chord::text() const {
  std::string out;
  if (mods.cmd) out += "Cmd+";
  if (mods.ctrl) out += "Ctrl+";
  if (mods.alt) out += "Alt+";
  if (mods.shift) out += "Shift+";
  out += entry_->name;
  return out;
}

// The short form for menus and the like, not for saving. Cmd+Shift+K shows as "Ctrl+Shift+K" on
// Windows and as ⇧⌘K on macOS.
std::string Chord::display(bool windows) const {
  if (windows) {
    std::string out;
    // Cmd and Ctrl are one modifier here, so a chord with both still shows a single "Ctrl+".
    if (mods.cmd || mods.ctrl) out += "Ctrl+";
    if (mods.alt) out += "Alt+";
    if (mods.shift) out += "Shift+";
    out += entry_->windows_word;
    return out;
  }
  std::string out;
  if (mods.ctrl) out += ctrl_symbol;
  if (mods.alt) out += alt_symbol;
  if (mods.shift) out += shift_symbol;
  if (mods.cmd) out += cmd_symbol;
  out += entry_->mac_word;
  return out;
}

std::string Chord::words(bool windows) const {
  if (windows) return display(true);
  // Room for the four modifiers and the key, which is the most that can be filled in. Only the
  // first n are joined, so Cmd+Shift+K reads "Shift-Command-K".
  std::array<std::string_view, 5> parts;
  std::size_t n = 0;
  if (mods.ctrl) parts[n++] = "Control";
  if (mods.alt) parts[n++] = "Option";
  if (mods.shift) parts[n++] = "Shift";
  if (mods.cmd) parts[n++] = "Command";
  parts[n++] = entry_->mac_word;
  return join(std::span(parts).first(n), "-");
}

// Gives the reason the system keeps this chord, or none. The modifiers must match in full: Alt+Tab
// is reserved on Windows, but Alt+Shift+Tab has no row and passes.
std::optional<std::string_view> Chord::reserved(bool windows) const {
  for (const ReservedChord& row : rows_for(windows)) {
    // On Windows both sides are folded before comparing, as the stored chord may have Ctrl where
    // the row has Cmd.
    const bool same = windows ? folded(row.chord.mods) == folded(mods) && row.chord.key() == key() : row.chord == *this;
    if (same) return row.reason;
  }
  return std::nullopt;
}

// Says in one sentence why a chord doesn't suit macOS. Reserved chords are checked first, so
// Cmd+Shift+3 is refused for the screenshot and Cmd+Shift+7 for the keyboard layout.
std::optional<std::string> Chord::mac_problem() const {
  if (const auto reason = reserved(false)) return words(false) + " " + std::string(*reason);
  const bool layout_key = entry_->kind == KeyKind::Digit || entry_->kind == KeyKind::Punctuation;
  // Needs all three together: Cmd+7 and Shift+7 pass, and so does Cmd+Shift+K, because a letter
  // isn't a layout key.
  if (mods.cmd && mods.shift && layout_key) {
    return words(false) + ": Shift changes a digit or punctuation key from one keyboard layout to the next; use a letter";
  }
  return std::nullopt;
}

std::optional<std::string_view> reserved(const Chord& chord, bool windows) { return chord.reserved(windows); }

}  // namespace zorl::commands::keys
