// The layer's context: one per window or headless run. It owns the toolkit's context,
// the frame's input and what widgets took of it, the responses of this frame and the
// last, the memory, the dark and light styles with the theme preference, fonts,
// textures, repaint requests and what the host is asked to do after the frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "zorl/gui/geometry.hpp"
#include "zorl/gui/id.hpp"
#include "zorl/gui/input.hpp"
#include "zorl/gui/memory.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/gui/style.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/gui/textures.hpp"

namespace zorl::gui {

enum class CursorIcon : std::uint8_t { Default, Text, PointingHand, Crosshair, ResizeHorizontal, ResizeVertical, Move, NotAllowed, Grab, Grabbing };

// What the application asks of its window.
namespace viewport {
struct Close {};            // close now (on_exit runs)
struct CancelClose {};      // answer to a close request: stay open
struct Title { std::string title; };
struct Minimized { bool minimized = true; };
struct Maximized { bool maximized = true; };
struct Decorations { bool decorated = true; };
struct Focus {};
// Keep producing frames while the window is minimised or hidden, this frame's request.
struct PaintWhileHidden {};
}  // namespace viewport
using ViewportCommand = std::variant<viewport::Close, viewport::CancelClose, viewport::Title, viewport::Minimized,
                                     viewport::Maximized, viewport::Decorations, viewport::Focus,
                                     viewport::PaintWhileHidden>;

// Wakes the host from another thread: a repaint as soon as it can. Safe to keep after
// the host has gone (it then does nothing).
class Waker {
 public:
  struct State {
    std::mutex mutex;
    std::function<void()> post;  // the host's way to end its wait; empty once it has gone
    std::atomic<bool> woken{false};
  };
  Waker() = default;
  explicit Waker(std::shared_ptr<State> state) : state_(std::move(state)) {}
  void wake() const;

 private:
  std::shared_ptr<State> state_;
};

// What the frame leaves for its host.
struct FrameOutput {
  // Seconds until the next frame is wanted: 0 for at once, infinity for none.
  double repaint_after = std::numeric_limits<double>::infinity();
  std::optional<std::string> copied_text;
  CursorIcon cursor = CursorIcon::Default;
  std::vector<ViewportCommand> viewport_commands;
  bool screenshot_requested = false;
  // Events left for the next frame (a button pressed and released in one frame).
  bool input_left = false;
};

class Context {
 public:
  Context();
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // ---- the frame, driven by a host ----

  // Starts a frame: feeds the input to the toolkit (at most one change of each button
  // and key; the rest waits for the next frame) and opens the root region.
  void begin_frame(RawInput input);
  // The region that covers the screen this frame.
  Region& root();
  FrameOutput end_frame();
  // The toolkit's draw data of the last ended frame (an ImDrawData*), for the renderer.
  void* draw_data() const;
  // Keep the shapes of each frame as given (the frame driver's recording).
  void set_recording(bool on);
  std::vector<ClippedShape> take_recorded();

  // How many frames have begun, the current one included.
  std::uint64_t pass() const { return pass_; }
  double time() const { return time_; }
  float delta_time() const { return delta_time_; }
  Rect screen_rect() const { return screen_rect_; }
  float pixels_per_point() const { return pixels_per_point_; }
  float zoom_factor() const { return zoom_factor_; }
  // Takes effect from the next frame on: the host multiplies its content scale by it.
  void set_zoom_factor(float zoom) { zoom_factor_ = zoom; }

  // ---- input ----

  // This frame's events that nobody took.
  const std::vector<InputEvent>& events() const { return events_; }
  // Takes the events the predicate accepts: later readers and the toolkit no longer see them.
  std::vector<InputEvent> take(const std::function<bool(const InputEvent&)>& predicate);
  // Adds an event to this frame, for later readers and the toolkit.
  void push(InputEvent event);
  std::optional<Vec2> pointer_pos() const;
  bool pointer_down(PointerButton button) const;
  Modifiers modifiers() const { return modifiers_; }
  bool window_focused() const { return focused_; }
  const std::vector<std::filesystem::path>& dropped_files() const { return dropped_files_; }
  bool close_requested() const { return close_requested_; }
  // The picture asked for with request_screenshot, in the frame it arrived.
  const std::optional<ColorImage>& screenshot() const { return screenshot_; }

  // ---- what the host does after the frame ----

  void request_repaint() { request_repaint_after(0); }
  void request_repaint_after(double seconds);
  Waker waker() const { return Waker(waker_); }
  std::shared_ptr<Waker::State> waker_state() const { return waker_; }
  void copy_text(std::string text) { copied_text_ = std::move(text); }
  void set_cursor(CursorIcon icon) { cursor_ = icon; }
  void send_viewport(ViewportCommand command) { commands_.push_back(std::move(command)); }
  // Renders the next frame into an off-screen buffer too; the picture arrives with a
  // later frame's input, rows from the top and every alpha 255.
  void request_screenshot() { screenshot_requested_ = true; }

  // ---- responses ----

  const Response* response(WidgetId id) const;       // this frame's
  const Response* last_response(WidgetId id) const;  // the last frame's
  // This frame's responses in the order the widgets were placed.
  const std::vector<Response>& responses() const { return responses_; }
  const std::vector<Response>& last_responses() const { return last_responses_; }
  // Registers a widget with the toolkit and works out its response (regions call this).
  Response interact(WidgetId id, const Rect& rect, const Rect& clip, Sense sense, bool enabled);

  // ---- memory, look, fonts, textures ----

  Memory& memory() { return memory_; }
  const Memory& memory() const { return memory_; }
  void set_memory(Memory memory) { memory_ = std::move(memory); }

  ThemePreference theme_preference() const { return preference_; }
  void set_theme_preference(ThemePreference p) { preference_ = p; }
  std::optional<Theme> system_theme() const;
  // Hosts store what the system says (from any thread); none when it says nothing.
  void set_system_theme(std::optional<Theme> theme);
  Theme fallback_theme() const { return fallback_; }
  void set_fallback_theme(Theme theme) { fallback_ = theme; }
  // The preference, the system's theme when it follows the system, else the fallback.
  Theme theme() const;
  const Style& style() const { return *style_of(theme()); }
  std::shared_ptr<const Style> style_of(Theme theme) const;
  void set_style_of(Theme theme, Style style);

  Fonts& fonts() { return fonts_; }
  TextureStore& textures() { return *textures_; }
  void set_texture_backend(std::shared_ptr<TextureBackend> backend);

  // Hosts: makes this context the toolkit's current one (before its renderer is set up
  // or shut down).
  void make_current();
  // Hosts: called between frames when the font atlas was baked again, so the renderer
  // uploads it anew.
  void set_font_atlas_changed(std::function<void()> callback) { atlas_changed_ = std::move(callback); }

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  void feed_toolkit(RawInput& input);
  void rebuild_fonts_if_needed();
  void apply_visuals();

  std::unique_ptr<Impl> impl_;
  std::uint64_t pass_ = 0;
  double time_ = 0;
  float delta_time_ = 1.0f / 60.0f;
  Rect screen_rect_{{0, 0}, {800, 600}};
  float pixels_per_point_ = 1;
  float zoom_factor_ = 1;
  std::vector<InputEvent> events_;
  std::vector<InputEvent> deferred_;
  Modifiers modifiers_;
  bool focused_ = true;
  std::vector<std::filesystem::path> dropped_files_;
  bool close_requested_ = false;
  std::optional<ColorImage> screenshot_;

  double repaint_after_ = std::numeric_limits<double>::infinity();
  std::shared_ptr<Waker::State> waker_;
  std::optional<std::string> copied_text_;
  CursorIcon cursor_ = CursorIcon::Default;
  std::vector<ViewportCommand> commands_;
  bool screenshot_requested_ = false;

  std::vector<Response> responses_;
  std::unordered_map<WidgetId, std::size_t> response_index_;
  std::vector<Response> last_responses_;
  std::unordered_map<WidgetId, std::size_t> last_response_index_;

  Memory memory_;
  ThemePreference preference_ = ThemePreference::System;
  std::atomic<int> system_theme_{0};  // 0 none, 1 dark, 2 light
  Theme fallback_ = Theme::Dark;
  std::shared_ptr<const Style> dark_style_;
  std::shared_ptr<const Style> light_style_;
  Fonts fonts_;
  std::unique_ptr<TextureStore> textures_;
  std::function<void()> atlas_changed_;
};

}  // namespace zorl::gui
