/*
 * Turns keys into names and back through one table, and decides which key presses mean copy, cut
 * or paste.
 */
#include "zorl/gui/input.hpp"

#include <array>

namespace zorl::gui {

namespace {

// Indexed by the numeric value of Key, so the order must follow the enum's. A name left out shifts
// the later ones and leaves the last entry empty, without a compile error.
constexpr std::array<std::string_view, key_count> names{
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
    "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Comma", "Period", "Minus", "Plus", "Equals", "Semicolon", "Colon", "Slash", "Backslash", "OpenBracket",
    "CloseBracket", "Backtick", "Quote",
    "Space", "Escape", "Tab", "Backspace", "Enter", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
    "Left", "Right", "Up", "Down",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "F13", "F14", "F15", "F16",
    "F17", "F18", "F19", "F20",
    "Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5", "Keypad6", "Keypad7", "Keypad8",
    "Keypad9", "KeypadDecimal", "KeypadDivide", "KeypadMultiply", "KeypadSubtract", "KeypadAdd",
    "KeypadEnter", "KeypadEquals",
};

}  // namespace

std::string_view key_name(Key key) { return names[static_cast<std::size_t>(key)]; }

// The match is exact and minds case: "A" is found, "a" is not.
std::optional<Key> key_from_name(std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<Key>(i);
  }
  return std::nullopt;
}

ClipboardAction clipboard_action(Key key, const Modifiers& m) {
  // Exactly one of the three modifiers may be down, so Ctrl+Shift+C is no copy and
  // Ctrl+Shift+Insert is neither copy nor paste.
  const bool ctrl_only = m.ctrl && !m.alt && !m.shift;
  const bool shift_only = m.shift && !m.ctrl && !m.alt;
  if (ctrl_only) {
    if (key == Key::C || key == Key::Insert) return ClipboardAction::Copy;
    if (key == Key::X) return ClipboardAction::Cut;
    if (key == Key::V) return ClipboardAction::Paste;
  }
  if (shift_only) {
    if (key == Key::Delete) return ClipboardAction::Cut;
    if (key == Key::Insert) return ClipboardAction::Paste;
  }
  return ClipboardAction::None;
}

}  // namespace zorl::gui
