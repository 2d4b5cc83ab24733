// What the workflow driver needs of the window and the process, as plain records and two
// interfaces with no toolkit in them: `Frame` is one frame's raw input and the toolkit's
// state around it, `Port` is the window and the process for the whole run. The toolkit part
// implements both; tests fake them with a clock of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zorl/workflow/app.hpp"
#include "zorl/workflow/script.hpp"
#include "zorl/workflow/tree.hpp"

namespace zorl::workflow::port {

using script::Modifiers;

enum class Button : std::uint8_t { Primary, Secondary };

enum class Action : std::uint8_t { Click, Focus, ScrollIntoView };

// The events the driver adds to a frame's raw input. Positions are the toolkit's logical
// points. A key's physical key is the key itself and it never repeats.
namespace event {
struct PointerMoved {
  ScreenPos pos;
  friend bool operator==(const PointerMoved&, const PointerMoved&) = default;
};
struct PointerButton {
  ScreenPos pos;
  Button button = Button::Primary;
  bool pressed = false;
  Modifiers modifiers;
  friend bool operator==(const PointerButton&, const PointerButton&) = default;
};
struct PointerGone {
  friend bool operator==(const PointerGone&, const PointerGone&) = default;
};
struct Key {
  script::Key key = script::Key::A;
  bool pressed = false;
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
// An accessibility action addressed to a tree node (a control's `id`).
struct Access {
  Action action = Action::Click;
  std::uint64_t target = 0;
  friend bool operator==(const Access&, const Access&) = default;
};
}  // namespace event

using Event = std::variant<event::PointerMoved, event::PointerButton, event::PointerGone, event::Key,
                           event::ModifiersChanged, event::Text, event::Copy, event::Cut, event::Paste,
                           event::Access>;

// The toolkit's captured colour image: width × height pixels of red, green, blue and
// premultiplied alpha, row by row from the top.
struct Image {
  std::size_t width = 0;
  std::size_t height = 0;
  std::vector<std::uint8_t> rgba;
  friend bool operator==(const Image&, const Image&) = default;
};

// What the pointer did in the last frame, by widget ids (the controls' `id`s).
struct Interaction {
  std::vector<std::uint64_t> hovered;           // widgets the pointer hovers
  std::vector<std::uint64_t> contains_pointer;  // widgets whose area holds the pointer
  std::optional<std::uint64_t> clicked;         // the widget clicked in the last frame
  std::optional<std::uint64_t> pressed;         // the widget the primary button went down on
  std::uint8_t press_count = 0;                 // that press's number in a quick run (2 a double click)
  friend bool operator==(const Interaction&, const Interaction&) = default;
};

// One frame: the raw input the toolkit is about to process, and the toolkit's state from
// the frame before. Valid only during the `drive_in` call it is handed to.
class Frame {
 public:
  virtual ~Frame() = default;

  // Marks the window focused and removes the person's own input from the raw input: text,
  // keys, modifier changes, pointer moves, buttons and leaving, the wheel and window focus
  // changes. Everything else (clipboard commands, touches, accessibility requests, dropped
  // files) stays.
  virtual void drop_person_input() = 0;
  // Appends an event after those already in the raw input.
  virtual void add(Event event) = 0;
  // Appends a file to the raw input's dropped files, as if dragged onto the window.
  virtual void add_dropped_file(const std::filesystem::path& path) = 0;
  // The screenshot this frame's raw input carries, taken out of it; none when none came.
  virtual std::optional<Image> take_screenshot() = 0;

  // The interaction record of the current viewport.
  virtual Interaction interaction() const = 0;
  // The widget with the keyboard focus, if any.
  virtual std::optional<std::uint64_t> focused() const = 0;
  // Whether a text field has the keyboard focus (it is being edited).
  virtual bool editing_text() const = 0;

  // Asks for a repaint of the current viewport (the top of the viewport stack, or the
  // root), now or after a delay.
  virtual void repaint() = 0;
  virtual void repaint_after(double seconds) = 0;
  // Asks for a screenshot of the current viewport; the picture comes in a later frame's raw
  // input. The window keeps painting while hidden until it comes.
  virtual void request_screenshot() = 0;
};

// The window and the process for the length of the run.
class Port {
 public:
  virtual ~Port() = default;

  // Monotonic seconds from any fixed start.
  virtual double now() const = 0;
  // Puts the accessibility-tree capture on the window (once; later calls share it).
  virtual void install_capture() = 0;
  // The controls of the last captured tree, in tree order; none before the first frame.
  virtual std::vector<tree::Control> controls() const = 0;
  // Raises the toolkit's longest press-to-release time of a click to at least `seconds`.
  virtual void raise_click_time(double seconds) = 0;
  // A function any thread may call to repaint the current viewport; safe to keep after the
  // window has gone.
  virtual std::function<void()> waker() const = 0;
  // Writes the text and a line feed to standard error.
  virtual void error(std::string_view text) = 0;
  // Ends the process with the status: flushes standard error and leaves at once
  // (`std::_Exit`), while other threads may still run. A fake may return by throwing.
  [[noreturn]] virtual void exit(int status) = 0;
};

// What a real port's `exit` does: flushes the standard streams and leaves at once, running
// no exit handlers, so a thread still running can't hold the process up.
[[noreturn]] void end_process(int status) noexcept;

}  // namespace zorl::workflow::port
