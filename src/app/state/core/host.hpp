// What the application state needs of the window it runs in, as one abstract port: the
// state never includes the toolkit, so its logic runs in tests on a recording fake and
// the shell adapts the real toolkit behind the same interface.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zorl/workflow/port.hpp"

namespace tavelo::app {

// A widget's identity as the toolkit hands it out; plain bits, compared for equality.
using WidgetId = std::uint64_t;

// A rectangle in interface points. The empty one has an infinite minimum and a
// negative-infinite maximum, so that any point widens it and nothing lies inside.
struct Rect {
  float min_x = 0.0f;
  float min_y = 0.0f;
  float max_x = 0.0f;
  float max_y = 0.0f;

  static Rect empty() {
    constexpr float inf = std::numeric_limits<float>::infinity();
    return Rect{inf, inf, -inf, -inf};
  }
  bool is_empty() const { return !(min_x <= max_x && min_y <= max_y); }
  float width() const { return max_x - min_x; }
  float height() const { return max_y - min_y; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The modifier keys held with an input, as bits.
namespace modifier {
inline constexpr std::uint8_t alt = 1;
inline constexpr std::uint8_t ctrl = 2;
inline constexpr std::uint8_t shift = 4;
inline constexpr std::uint8_t mac_cmd = 8;
inline constexpr std::uint8_t command = 16;  // the primary command modifier (Ctrl here)
}  // namespace modifier

// The frame's input, one plain record per event. Keys go by the key table's canonical
// name ("A", "Num0", "PageUp", "Escape"), the same names the key map stores.
namespace input {
struct PointerMoved {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const PointerMoved&, const PointerMoved&) = default;
};
enum class Button : std::uint8_t { Primary, Secondary, Middle, Extra1, Extra2 };
struct PointerButton {
  float x = 0.0f;
  float y = 0.0f;
  Button button = Button::Primary;
  bool pressed = false;
  std::uint8_t modifiers = 0;
  friend bool operator==(const PointerButton&, const PointerButton&) = default;
};
struct PointerGone {
  friend bool operator==(const PointerGone&, const PointerGone&) = default;
};
struct Key {
  std::string key;                    // the key the layout gives
  std::optional<std::string> physical;  // the key at that place of a US keyboard
  bool pressed = false;
  bool repeat = false;
  std::uint8_t modifiers = 0;
  friend bool operator==(const Key&, const Key&) = default;
};
struct ModifiersChanged {
  std::uint8_t modifiers = 0;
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
struct Scroll {
  float dx = 0.0f;
  float dy = 0.0f;
  std::uint8_t modifiers = 0;
  friend bool operator==(const Scroll&, const Scroll&) = default;
};
struct WindowFocus {
  bool focused = true;
  friend bool operator==(const WindowFocus&, const WindowFocus&) = default;
};
using Event = std::variant<PointerMoved, PointerButton, PointerGone, Key, ModifiersChanged, Text, Copy, Cut,
                           Paste, Scroll, WindowFocus>;
}  // namespace input

// The desktop's file panels as requests the frame polls; the same records as the
// toolkit's panels, so the shell's adapter copies them field by field.
namespace panel {
enum class Kind : std::uint8_t { OpenOne, OpenMany, Save, Folder };
struct Filter {
  std::string label;
  std::vector<std::string> extensions;  // each without its dot; none: every file
  friend bool operator==(const Filter&, const Filter&) = default;
};
struct Request {
  Kind kind = Kind::OpenOne;
  std::vector<Filter> filters;
  std::string save_name;  // the name a save panel starts with
  std::string parent;     // the window the panel belongs to, "x11:<hex id>"; empty: none
  // The panel's title, saying what to pick; empty: the system's own.
  std::string title = {};
  // Where the window's own panel starts: the front design's folder; empty: the last
  // folder used for `place`, else the home folder.
  std::filesystem::path folder = {};
  // The kind of file asked for ("designs", "artwork", "machine files", or the filter's
  // label): the window's own panel remembers the last folder of each.
  std::string place = {};
  // Only the window's own panel, never the desktop's: a script drives it by input.
  bool own = false;
  friend bool operator==(const Request&, const Request&) = default;
};
enum class Status : std::uint8_t { Waiting, Chosen, Cancelled, Unavailable };
struct Answer {
  Status status = Status::Waiting;
  std::vector<std::filesystem::path> paths;
  friend bool operator==(const Answer&, const Answer&) = default;
};
// One panel in flight, named by the host.
using Ticket = std::uint64_t;
}  // namespace panel

// A picture handed to the toolkit to draw: RGBA rows, top first.
struct TextureImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};
using TextureId = std::uint64_t;

// Asks the window for a frame; safe to call from any thread, also after the window has
// gone (then it does nothing).
using Waker = std::function<void()>;

// How often the window looks in on background work while it runs (a job's progress, a
// count, a load): ten times a second, so the work keeps its cores.
inline constexpr double job_repaint_seconds = 0.1;

class Host {
 public:
  virtual ~Host() = default;

  // ---- repaints ----
  virtual void request_repaint() = 0;
  virtual void request_repaint_after(double seconds) = 0;
  virtual Waker waker() = 0;

  // ---- the clock: seconds since the window started ----
  virtual double now() const = 0;

  // ---- keyboard focus ----
  virtual std::optional<WidgetId> focused() const = 0;
  virtual void set_focus(WidgetId id) = 0;
  virtual void clear_focus() = 0;

  // ---- this frame's input ----
  virtual const std::vector<input::Event>& events() const = 0;
  virtual std::uint8_t modifiers() const = 0;
  // Any pointer button held down now.
  virtual bool pointer_down() const = 0;
  // Files dropped on the window this frame; taking them empties the list.
  virtual std::vector<std::filesystem::path> take_dropped_files() = 0;

  // ---- the window ----
  virtual bool close_requested() const = 0;
  virtual void cancel_close() = 0;
  virtual void send_close() = 0;
  virtual void set_decorations(bool system_frame) = 0;
  virtual void set_title(std::string_view title) = 0;

  // ---- clipboard text ----
  virtual void copy_text(std::string_view text) = 0;

  // ---- textures ----
  virtual TextureId load_texture(std::string_view name, const TextureImage& image) = 0;
  virtual void free_texture(TextureId id) = 0;

  // ---- what the panels keep for a document ----
  // The document with this id has closed: what the window's panels kept for it (their
  // cards' open flags, scratch state and scroll areas) goes with it.
  virtual void forget_document(std::uint64_t doc_id) { (void)doc_id; }

  // ---- interface zoom ----
  virtual float zoom() const = 0;
  virtual void set_zoom(float factor) = 0;
  // The toolkit's own keyboard zoom of the interface (its built-in chords).
  virtual void set_keyboard_zoom(bool on) = 0;

  // ---- published handles for automation ----
  virtual void publish(std::string_view name, const Rect& rect) = 0;

  // ---- file panels ----
  virtual panel::Ticket open_panel(const panel::Request& request) = 0;
  // Waiting until the answer is there, then the answer; an unknown ticket answers
  // Unavailable.
  virtual panel::Answer poll_panel(panel::Ticket ticket) = 0;
  // Abandons a panel; its answer, if one still comes, goes nowhere.
  virtual void drop_panel(panel::Ticket ticket) = 0;

  // ---- keys ----
  // A label shows selected text: copying it is the toolkit's, not the design's.
  virtual bool label_text_selected() const = 0;
  // Takes this frame's presses of Enter without modifiers out of the input, so that no
  // widget also acts on them; answers how many there were.
  virtual std::size_t take_plain_enter() = 0;

  // ---- scripted workflows ----
  // The window as a workflow script drives it, for the run's whole length; none where no
  // script can drive the window (a windowless run, a test's fake).
  virtual std::unique_ptr<zorl::workflow::port::Port> workflow_port() { return nullptr; }

  // ---- screen staging ----
  // Has the window captured whole, and `done` called once on the window's thread with
  // the picture (RGBA rows, top first). A window that cannot capture never calls it.
  virtual void request_screenshot(std::function<void(const TextureImage&)> done) { (void)done; }
  // The look in effect is dark: the theme preference, or the system's theme when it
  // follows the system, else the toolkit's fallback.
  virtual bool dark_look() const { return true; }
  // Marks open the popup whose id is made from the pair (`base`, `key`).
  virtual void open_popup(std::string_view base, std::string_view key) {
    (void)base;
    (void)key;
  }
};

}  // namespace tavelo::app
