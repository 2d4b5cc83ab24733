// What a person does, as the layer's events: pointer, keys, text, clipboard, touch,
// accessibility requests, scrolling and window focus, and the raw input of one frame
// that a host fills and the application's hook may rewrite before the toolkit sees it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zorl/gui/geometry.hpp"
#include "zorl/gui/id.hpp"
#include "zorl/gui/image.hpp"

namespace zorl::gui {

// The keys of the command library's key table, in its order, then the keypad.
enum class Key : std::uint8_t {
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Comma, Period, Minus, Plus, Equals, Semicolon, Colon, Slash, Backslash, OpenBracket, CloseBracket,
  Backtick, Quote,
  Space, Escape, Tab, Backspace, Enter, Delete, Insert, Home, End, PageUp, PageDown, Left, Right, Up, Down,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15, F16, F17, F18, F19, F20,
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  KeypadDecimal, KeypadDivide, KeypadMultiply, KeypadSubtract, KeypadAdd, KeypadEnter, KeypadEquals,
};
inline constexpr std::size_t key_count = static_cast<std::size_t>(Key::KeypadEquals) + 1;

// The key table's canonical name ("A", "Num0", "PageUp", "F12"); the keypad's are
// "Keypad0" … "KeypadEquals".
std::string_view key_name(Key key);
// The key of a canonical name, matched exactly.
std::optional<Key> key_from_name(std::string_view name);

// Five flags, in this order. `command` is the primary command modifier: Ctrl here, so
// `mac_cmd` is never set by the hosts and the Super key is ignored.
struct Modifiers {
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  bool mac_cmd = false;
  bool command = false;
  bool any() const { return alt || ctrl || shift || mac_cmd || command; }
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

enum class PointerButton : std::uint8_t { Primary, Secondary, Middle, Extra1, Extra2 };
inline constexpr std::size_t pointer_button_count = 5;

enum class TouchPhase : std::uint8_t { Start, Move, End, Cancel };

enum class AccessAction : std::uint8_t { Click, Focus, ScrollIntoView };

namespace event {
struct PointerMoved {
  Vec2 pos;
  friend bool operator==(const PointerMoved&, const PointerMoved&) = default;
};
struct PointerButton {
  Vec2 pos;
  gui::PointerButton button = gui::PointerButton::Primary;
  bool pressed = false;
  Modifiers modifiers;
  friend bool operator==(const PointerButton&, const PointerButton&) = default;
};
// The pointer left the window.
struct PointerGone {
  friend bool operator==(const PointerGone&, const PointerGone&) = default;
};
struct Touch {
  std::uint64_t device = 0;
  std::uint64_t id = 0;
  TouchPhase phase = TouchPhase::Start;
  Vec2 pos;
  std::optional<float> force;
  friend bool operator==(const Touch&, const Touch&) = default;
};
struct Key {
  gui::Key key = gui::Key::A;           // the key the layout gives
  std::optional<gui::Key> physical_key;  // the key at that place of a US keyboard
  bool pressed = false;
  bool repeat = false;
  Modifiers modifiers;
  friend bool operator==(const Key&, const Key&) = default;
};
struct ModifiersChanged {
  Modifiers modifiers;
  friend bool operator==(const ModifiersChanged&, const ModifiersChanged&) = default;
};
struct Text {
  std::string text;
  friend bool operator==(const Text&, const Text&) = default;
};
struct Copy {
  friend bool operator==(const Copy&, const Copy&) = default;
};
struct Cut {
  friend bool operator==(const Cut&, const Cut&) = default;
};
struct Paste {
  std::string text;
  friend bool operator==(const Paste&, const Paste&) = default;
};
struct AccessRequest {
  AccessAction action = AccessAction::Click;
  WidgetId target;
  friend bool operator==(const AccessRequest&, const AccessRequest&) = default;
};
// Wheel or touchpad scrolling in points; positive y moves the content down.
struct Scroll {
  Vec2 delta;
  Modifiers modifiers;
  friend bool operator==(const Scroll&, const Scroll&) = default;
};
struct WindowFocus {
  bool focused = true;
  friend bool operator==(const WindowFocus&, const WindowFocus&) = default;
};
}  // namespace event

using InputEvent = std::variant<event::PointerMoved, event::PointerButton, event::PointerGone, event::Touch,
                                event::Key, event::ModifiersChanged, event::Text, event::Copy, event::Cut,
                                event::Paste, event::AccessRequest, event::Scroll, event::WindowFocus>;

// One frame's input as a host gathers it.
struct RawInput {
  std::vector<InputEvent> events;
  // The inner area in points; none keeps the last one.
  std::optional<Rect> screen_rect;
  // Physical pixels per point: the monitor's content scale times the zoom factor.
  std::optional<float> pixels_per_point;
  // Seconds since the host started; none lets the context advance by its own step.
  std::optional<double> time;
  std::vector<std::filesystem::path> dropped_files;
  // The person asked to close the window (its close button or the system's shortcut).
  bool close_requested = false;
  // The picture asked for with `request_screenshot`, when it was taken.
  std::optional<ColorImage> screenshot;
};

// What a key chord means for the clipboard: Ctrl+C and Ctrl+Insert copy, Ctrl+X and
// Shift+Delete cut, Ctrl+V and Shift+Insert paste; any other chord is a plain key.
enum class ClipboardAction : std::uint8_t { None, Copy, Cut, Paste };
ClipboardAction clipboard_action(Key key, const Modifiers& modifiers);

}  // namespace zorl::gui
