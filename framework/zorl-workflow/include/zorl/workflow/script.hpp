// Workflow scripts: one step a line, read all at once into plain records. Parsing is all
// or nothing, runs nothing and reads only the environment (for "$NAME" in words).
#pragma once

#include <array>
#include <compare>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "zorl/core/error.hpp"
#include "zorl/core/json.hpp"
#include "zorl/workflow/app.hpp"

namespace zorl::workflow::script {

using workflow::Point;

// The five modifier flags in the toolkit's order. `command` is the platform's shortcut
// modifier; scripts set it together with `mac_cmd`.
struct Modifiers {
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  bool mac_cmd = false;
  bool command = false;
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

// The named keys, in the order `combo` tries them. Each has a name and an identifier
// (they differ for the arrows, "Down" / "ArrowDown", and the digits, "0" / "Num0").
enum class Key : std::uint8_t {
  ArrowDown, ArrowLeft, ArrowRight, ArrowUp,
  Escape, Tab, Backspace, Enter, Insert, Delete, Home, End, PageUp, PageDown,
  Copy, Cut, Paste,
  Space, Colon, Comma, Minus, Period, Plus, Equals, Semicolon, OpenBracket, CloseBracket,
  OpenCurlyBracket, CloseCurlyBracket, Backtick, Backslash, Slash, Pipe, Questionmark,
  Exclamationmark, Quote,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15, F16, F17, F18, F19,
  F20, F21, F22, F23, F24, F25, F26, F27, F28, F29, F30, F31, F32, F33, F34, F35,
  BrowserBack, BrowserForward, BrowserRefresh, BrowserSearch, BrowserHome, BrowserFavorites,
  BrowserStop,
  MediaPlayPause, MediaTrackNext, MediaTrackPrevious, MediaStop,
  AudioVolumeMute, AudioVolumeDown, AudioVolumeUp,
  LaunchMail, LaunchApp1, LaunchApp2,
  ShiftLeft, ShiftRight, ControlLeft, ControlRight, AltLeft, AltRight, SuperLeft, SuperRight,
  IntlBackslash, CapsLock, NumLock, ScrollLock, PrintScreen, Pause, Menu, Fn, Eject, Help,
  Power, Sleep, Clear,
};
inline constexpr std::size_t key_count = static_cast<std::size_t>(Key::Clear) + 1;

// The key's name ("Down", "0", "F12") and its identifier ("ArrowDown", "Num0", "F12").
std::string_view key_name(Key key);
std::string_view key_id(Key key);

// A whole number of seconds and the nanoseconds beyond them.
struct Duration {
  std::uint64_t seconds = 0;
  std::uint32_t nanos = 0;  // below 1e9
  friend auto operator<=>(const Duration&, const Duration&) = default;
};

// A JSON value shared between the clones of a step; never changed once parsed.
class Params {
 public:
  Params();  // the empty object
  explicit Params(core::json::Value value);
  const core::json::Value& value() const { return *value_; }
  const core::json::Value& operator*() const { return *value_; }
  friend bool operator==(const Params& a, const Params& b);

 private:
  std::shared_ptr<const core::json::Value> value_;
};

// The library's own checks, and the application's as the last variant.
namespace check {
struct Focused { std::string name; friend bool operator==(const Focused&, const Focused&) = default; };
struct Objects { std::uint64_t count = 0; friend bool operator==(const Objects&, const Objects&) = default; };
struct ObjectsOver { std::uint64_t count = 0; friend bool operator==(const ObjectsOver&, const ObjectsOver&) = default; };
struct Selected { std::uint64_t count = 0; friend bool operator==(const Selected&, const Selected&) = default; };
struct Shown { std::string name; friend bool operator==(const Shown&, const Shown&) = default; };
struct Hidden { std::string name; friend bool operator==(const Hidden&, const Hidden&) = default; };
struct Contains { std::string text; friend bool operator==(const Contains&, const Contains&) = default; };
struct Lacks { std::string text; friend bool operator==(const Lacks&, const Lacks&) = default; };
struct Disabled { std::string name; friend bool operator==(const Disabled&, const Disabled&) = default; };
struct Value {
  std::string name;
  std::string want;
  std::optional<double> within;
  friend bool operator==(const Value&, const Value&) = default;
};
struct Saved { bool saved = true; friend bool operator==(const Saved&, const Saved&) = default; };  // false: "unsaved"
struct File { std::filesystem::path path; friend bool operator==(const File&, const File&) = default; };
struct Tool { std::string name; friend bool operator==(const Tool&, const Tool&) = default; };
struct Toast { std::string text; friend bool operator==(const Toast&, const Toast&) = default; };
struct Font { std::string name; friend bool operator==(const Font&, const Font&) = default; };
struct Tabs { std::uint64_t count = 0; friend bool operator==(const Tabs&, const Tabs&) = default; };
struct Front { std::string name; friend bool operator==(const Front&, const Front&) = default; };
struct Menu { std::string name; friend bool operator==(const Menu&, const Menu&) = default; };
struct Checked { std::string name; bool on = true; friend bool operator==(const Checked&, const Checked&) = default; };
struct Greyed { std::string name; friend bool operator==(const Greyed&, const Greyed&) = default; };
template <class C>
struct App {
  C check;
  friend bool operator==(const App&, const App&) = default;
};
}  // namespace check

template <class C>
using Check = std::variant<check::Focused, check::Objects, check::ObjectsOver, check::Selected, check::Shown,
                           check::Hidden, check::Contains, check::Lacks, check::Disabled, check::Value,
                           check::Saved, check::File, check::Tool, check::Toast, check::Font, check::Tabs,
                           check::Front, check::Menu, check::Checked, check::Greyed, check::App<C>>;

// The steps, in the order of the variant below.
namespace step {
struct Click {
  std::string name;
  std::uint64_t nth = 1;  // at least 1
  bool double_click = false;
  friend bool operator==(const Click&, const Click&) = default;
};
struct Tap {
  std::string name;
  std::uint64_t nth = 1;  // at least 1
  bool quick = false;     // press and release in one frame
  friend bool operator==(const Tap&, const Tap&) = default;
};
struct Press { std::string name; friend bool operator==(const Press&, const Press&) = default; };
struct Key {
  Modifiers modifiers;
  script::Key key = script::Key::A;
  friend bool operator==(const Key&, const Key&) = default;
};
struct Type { std::string text; friend bool operator==(const Type&, const Type&) = default; };
struct Set {
  std::string label;
  std::string value;
  friend bool operator==(const Set&, const Set&) = default;
};
struct ClickAt {
  Point at;
  std::uint8_t clicks = 1;  // 1 or 2
  bool right = false;
  Modifiers modifiers;
  friend bool operator==(const ClickAt&, const ClickAt&) = default;
};
struct Drag {
  Point from;
  Point to;
  Modifiers modifiers;
  bool hold = false;  // the button stays down at the end
  friend bool operator==(const Drag&, const Drag&) = default;
};
// Where "drag-control" takes its control.
struct To { Point at; friend bool operator==(const To&, const To&) = default; };
struct By {
  float dx = 0.0f;
  float dy = 0.0f;
  friend bool operator==(const By&, const By&) = default;
};
struct ToAngle { double degrees = 0.0; friend bool operator==(const ToAngle&, const ToAngle&) = default; };
struct DragControl {
  std::string name;
  std::variant<To, By, ToAngle> target;
  bool hold = false;
  friend bool operator==(const DragControl&, const DragControl&) = default;
};
struct Release { friend bool operator==(const Release&, const Release&) = default; };
struct Focus { std::string name; friend bool operator==(const Focus&, const Focus&) = default; };
struct Drop {
  std::vector<std::filesystem::path> paths;  // at least one
  friend bool operator==(const Drop&, const Drop&) = default;
};
struct HoverAt {
  Point at;
  Modifiers modifiers;
  friend bool operator==(const HoverAt&, const HoverAt&) = default;
};
struct OpenInFinder {
  std::vector<std::filesystem::path> paths;  // possibly none
  friend bool operator==(const OpenInFinder&, const OpenInFinder&) = default;
};
struct Answer {
  std::optional<std::filesystem::path> path;  // absent: cancel, or the own panel
  bool own_panel = false;                     // "answer own-panel": the window's own panel opens
  friend bool operator==(const Answer&, const Answer&) = default;
};
struct Menu { std::string name; friend bool operator==(const Menu&, const Menu&) = default; };
struct CloseWindow { friend bool operator==(const CloseWindow&, const CloseWindow&) = default; };
struct Terminate { friend bool operator==(const Terminate&, const Terminate&) = default; };
struct Wait {
  std::string name;
  std::optional<Duration> within;
  friend bool operator==(const Wait&, const Wait&) = default;
};
struct Hold { Duration duration; friend bool operator==(const Hold&, const Hold&) = default; };
struct WaitGone { std::string name; friend bool operator==(const WaitGone&, const WaitGone&) = default; };
template <class C>
struct Expect {
  Check<C> check;
  friend bool operator==(const Expect&, const Expect&) = default;
};
struct ExpectExit { friend bool operator==(const ExpectExit&, const ExpectExit&) = default; };
struct Screenshot { std::filesystem::path path; friend bool operator==(const Screenshot&, const Screenshot&) = default; };
struct Run {
  std::string id;
  Params params;
  friend bool operator==(const Run&, const Run&) = default;
};
// A step of the application's own; the parser makes none.
template <class S>
struct App {
  S step;
  friend bool operator==(const App&, const App&) = default;
};
}  // namespace step

template <class S, class C>
using Step = std::variant<step::Click, step::Tap, step::Press, step::Key, step::Type, step::Set, step::ClickAt,
                          step::Drag, step::DragControl, step::Release, step::Focus, step::Drop, step::HoverAt,
                          step::OpenInFinder, step::Answer, step::Menu, step::CloseWindow, step::Terminate,
                          step::Wait, step::Hold, step::WaitGone, step::Expect<C>, step::ExpectExit,
                          step::Screenshot, step::Run, step::App<S>>;

// One step line of a script.
template <class S, class C>
struct Line {
  Step<S, C> step;
  std::string text;          // comment cut, trimmed, before expansion; reports show it
  std::uint64_t number = 0;  // 1-based; blank and comment lines count
  friend bool operator==(const Line&, const Line&) = default;
};

// The lines of a script for an application type.
template <class A>
using LineOf = Line<typename A::Step, typename A::Check>;
template <class A>
using StepOf = Step<typename A::Step, typename A::Check>;
template <class A>
using CheckOf = Check<typename A::Check>;

// The pieces of the parser, each over its own text; errors are the message without the
// line number.

// The words of a line: white space separates them outside double quotes; quotes are
// dropped, and a closing quote ends its word even when it is empty.
std::vector<std::string> words(std::string_view line);
// "$NAME" and "${NAME}" replaced by the environment's value (empty when unset or not
// UTF-8); a "$" without a valid name stays. Values are not expanded again.
std::string expand(std::string_view text);
// X,Y in millimetres.
core::Result<Point> point(std::string_view word);
// Pieces joined by "+": ctrl, shift, alt, cmd and their other spellings.
core::Result<Modifiers> modifiers(std::string_view word);
// Modifiers then a key, joined by "+" ("ctrl+shift+s", "Plus").
struct Combo {
  Modifiers modifiers;
  Key key = Key::A;
  friend bool operator==(const Combo&, const Combo&) = default;
};
core::Result<Combo> combo(std::string_view word);
// The "run" step from the trimmed line itself, so JSON keeps its quotes and spaces.
core::Result<step::Run> run_step(std::string_view line);

namespace detail {
// The parser proper, over stand-ins: an application check it takes is kept by the
// callback and the line holds its index.
struct NoStep {
  friend bool operator==(const NoStep&, const NoStep&) = default;
};
struct Taken {
  std::size_t index = 0;
  friend bool operator==(const Taken&, const Taken&) = default;
};
using KitLine = Line<NoStep, Taken>;
// Offered the words after "expect": an error text, false when not the application's, or
// true when it kept the check.
using OfferCheck = std::function<std::expected<bool, std::string>(std::span<const std::string>)>;
core::Result<std::vector<KitLine>> parse(std::string_view text, const OfferCheck& offer);

template <class C>
Check<C> with_app_check(Check<Taken>&& check, std::vector<C>& taken) {
  return std::visit(
      [&](auto&& c) -> Check<C> {
        using T = std::remove_cvref_t<decltype(c)>;
        if constexpr (std::is_same_v<T, check::App<Taken>>) {
          return check::App<C>{std::move(taken[c.check.index])};
        } else {
          return std::move(c);
        }
      },
      std::move(check));
}

template <class S, class C>
Step<S, C> with_app_check(Step<NoStep, Taken>&& step, std::vector<C>& taken) {
  return std::visit(
      [&](auto&& s) -> Step<S, C> {
        using T = std::remove_cvref_t<decltype(s)>;
        if constexpr (std::is_same_v<T, step::Expect<Taken>>) {
          return step::Expect<C>{with_app_check<C>(std::move(s.check), taken)};
        } else if constexpr (std::is_same_v<T, step::App<NoStep>>) {
          std::abort();  // the parser never makes one
        } else {
          return std::move(s);
        }
      },
      std::move(step));
}
}  // namespace detail

// The whole script, or the first error as "line {}: {}". The application's `parse_check`
// sees every "expect" line first.
template <workflow::App A>
core::Result<std::vector<LineOf<A>>> parse(std::string_view text) {
  std::vector<typename A::Check> taken;
  auto kit = detail::parse(text, [&taken](std::span<const std::string> words) -> std::expected<bool, std::string> {
    auto answer = A::parse_check(words);
    if (!answer) return std::unexpected(std::move(answer.error()));
    if (!*answer) return false;
    taken.push_back(std::move(**answer));
    return true;
  });
  if (!kit) return std::unexpected(std::move(kit.error()));
  std::vector<LineOf<A>> lines;
  lines.reserve(kit->size());
  for (auto& line : *kit) {
    lines.push_back(LineOf<A>{detail::with_app_check<typename A::Step, typename A::Check>(std::move(line.step), taken),
                              std::move(line.text), line.number});
  }
  return lines;
}

}  // namespace zorl::workflow::script
