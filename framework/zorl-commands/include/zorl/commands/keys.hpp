// Key chords: one key of a fixed key table with a set of modifiers. Owns the key table,
// the saved text form of a chord (the only form that reads back), the forms shown to
// people on Windows and on macOS, the chords each system keeps for itself, and the check
// for chords that misbehave on macOS. Every function is pure; the tables are constants.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "zorl/core/error.hpp"

namespace zorl::commands::keys {

// The conventions of the system this build runs on, for the calls that take `windows`:
// everything but macOS follows the Windows ones (Ctrl is the primary modifier).
#if defined(__APPLE__)
inline constexpr bool windows_conventions = false;
#else
inline constexpr bool windows_conventions = true;
#endif

// The modifier set. Chords order by these flags in this order, a clear flag first.
struct Mods {
  bool cmd = false;    // the primary command modifier: Ctrl on Windows, Command on macOS ("Cmd")
  bool ctrl = false;   // Control where it differs from the primary modifier (macOS) ("Ctrl")
  bool alt = false;    // Alt, Option on macOS ("Alt")
  bool shift = false;  // Shift ("Shift")

  friend auto operator<=>(const Mods&, const Mods&) = default;
};

enum class KeyKind : std::uint8_t { Letter, Digit, Punctuation, Space, Named, Function };

// One entry of the key table.
struct Key {
  std::string_view name;          // canonical, written in the saved form
  std::string_view mac_word;      // the word in the macOS display and spelled-out forms
  std::string_view windows_word;  // the word in the Windows display form
  std::span<const std::string_view> aliases;  // further names `key_named` accepts
  KeyKind kind;
};

// The 84 keys in search order: A-Z, 0-9, punctuation, Space, the named keys, F1-F20.
std::span<const Key> key_table() noexcept;

// The entry a key name names: surrounding white space trimmed (a text of blanks only is
// one blank, the Space key), then names and then aliases compared ignoring ASCII case.
const Key* key_named(std::string_view text) noexcept;

// Sets the flags a modifier word ("cmd", "control", "opt"…) or a run of modifier symbols
// (⌃⌥⇧⌘) names and answers true; the empty text is accepted and changes nothing.
// Anything else answers false and leaves `mods` as it was.
bool add_modifiers(Mods& mods, std::string_view text) noexcept;

class Chord {
 public:
  // The chord of a key name (any name or alias `key_named` accepts), or none.
  static std::optional<Chord> make(Mods mods, std::string_view key) noexcept;
  // Reads a chord from text, the saved form or a display form ("Ctrl+S", "⇧⌘S"); a failure
  // is one sentence quoting the text as given.
  static core::Result<Chord> parse(std::string_view text);

  // The canonical name of the key.
  std::string_view key() const noexcept { return entry_->name; }
  const Key& entry() const noexcept { return *entry_; }

  // The saved form, "Cmd+Ctrl+Alt+Shift+" as set, then the key's name.
  std::string text() const;
  // The form shown in menus and lists: "Ctrl+Shift+PgUp" on Windows, "⇧⌘Page Up" on macOS.
  std::string display(bool windows) const;
  // Spelled out for sentences: "Control-Option-Shift-Command-" then the key on macOS; the
  // display form on Windows.
  std::string words(bool windows) const;
  // Why the system keeps the chord for itself ("switches windows"), or none. On Windows
  // Cmd and Ctrl count as one modifier.
  std::optional<std::string_view> reserved(bool windows) const;
  // A sentence when the chord is reserved on macOS or changes with the keyboard layout there.
  std::optional<std::string> mac_problem() const;

  Mods mods;

  friend bool operator==(const Chord& a, const Chord& b) noexcept { return a.mods == b.mods && a.key() == b.key(); }
  // By the flags (cmd, ctrl, alt, shift; clear first), then the key name in byte order.
  friend std::strong_ordering operator<=>(const Chord& a, const Chord& b) noexcept {
    if (auto c = a.mods <=> b.mods; c != 0) return c;
    return a.key() <=> b.key();
  }

 private:
  Chord(Mods m, const Key* entry) noexcept : mods(m), entry_(entry) {}
  const Key* entry_;
};

// The same as `chord.reserved(windows)`.
std::optional<std::string_view> reserved(const Chord& chord, bool windows);

}  // namespace zorl::commands::keys
