// The layer's context: one per window or headless run. It owns the toolkit's context,
// the frame's input and what widgets took of it, the responses of this frame and the
// last, the memory, the dark and light styles with the theme preference, fonts,
// textures, repaint requests and what the host is asked to do after the frame.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <typeindex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "zorl/gui/access.hpp"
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

// The two diagonal resizes: north-west to south-east, north-east to south-west. `Alias`
// is the arrow with a bent arrow beside it (what is dragged is turned or copied);
// `Progress` the arrow with an hourglass (work is under way, and the window still answers).
enum class CursorIcon : std::uint8_t {
  Default, Text, PointingHand, Crosshair, ResizeHorizontal, ResizeVertical, Move, NotAllowed, Grab, Grabbing,
  ResizeNwSe, ResizeNeSw, Alias, Progress,
};
inline constexpr std::size_t cursor_icon_count = 14;

// Where an area's shapes go, back to front.
enum class Order : std::uint8_t { Background, Middle, Foreground, Tooltip, Debug };

// One layer: an order and the id of the area that paints it.
struct LayerId {
  Order order = Order::Background;
  WidgetId id;
  // The layer the root region paints.
  static LayerId background() { return {Order::Background, WidgetId::named("zorl_root")}; }
  friend bool operator==(const LayerId&, const LayerId&) = default;
};

// Keys a focused widget keeps for itself instead of leaving them to focus movement.
struct FocusLockFilter {
  bool tab = false;         // Tab and Shift+Tab
  bool horizontal = false;  // Left and Right
  bool vertical = false;    // Up and Down
  bool escape = false;      // Escape, which otherwise clears the focus
  friend bool operator==(const FocusLockFilter&, const FocusLockFilter&) = default;
};

// A widget as placed in a frame: what focus moves through, in drawing order.
struct WidgetRecord {
  WidgetId id;
  Rect rect;  // clipped to what the pointer can reach
  LayerId layer;
  Sense sense;
  bool enabled = true;
  Rect placed;  // the whole rect the widget was given, unclipped
  friend bool operator==(const WidgetRecord&, const WidgetRecord&) = default;
};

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
// Read the system clipboard and hand its text to the next frame as a paste event.
struct RequestPaste {};
}  // namespace viewport
using ViewportCommand = std::variant<viewport::Close, viewport::CancelClose, viewport::Title, viewport::Minimized,
                                     viewport::Maximized, viewport::Decorations, viewport::Focus,
                                     viewport::PaintWhileHidden, viewport::RequestPaste>;

// Wakes the host from another thread: a repaint as soon as it can. Safe to keep after
// the host has gone (it then does nothing).
class Waker {
 public:
  struct State {
    std::mutex mutex;
    std::function<void()> post;  // the host's way to end its wait; empty once it has gone
    std::atomic<bool> woken{false};
    std::atomic<bool> errand{false};
  };
  Waker() = default;
  explicit Waker(std::shared_ptr<State> state) : state_(std::move(state)) {}
  void wake() const;
  // Ends the host's wait for the application's errands (`FrameApp::errands`) only: a
  // frame follows when they say one is needed.
  void errand() const;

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
  // Much memory was let go this frame (a document closed): the host hands what the
  // allocator keeps free back to the system once the frame is shown.
  bool memory_released = false;
  // Events left for the next frame (a button pressed and released in one frame).
  bool input_left = false;
};

// Its members that add to its lists of commands and hooks, or replace its memory, are
// compiled once, in context.cpp: growing a vector of a variant or of functions is costly
// to compile, and every unit that reads the context would do it again.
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
  // A button this frame: held, pressed or released in it, where it went down (while it
  // is held and in the frame it comes up) and the farthest the pointer has been from
  // there since, squared; for drags of any button, which responses report for the
  // primary one only.
  struct ButtonState {
    bool down = false;
    bool pressed = false;
    bool released = false;
    std::optional<Vec2> press_pos;
    float max_drag_sq = 0;
    // The presses in a row the last press made (2 for a double click), kept after its
    // release until the next press.
    std::uint16_t clicks = 0;
  };
  ButtonState button_state(PointerButton button) const;
  // Whether the key is held this frame.
  bool key_down(Key key) const;
  // How far the pointer moved since the last frame (zero when either position is unknown).
  Vec2 pointer_delta() const;
  Modifiers modifiers() const { return modifiers_; }
  bool window_focused() const { return focused_; }
  const std::vector<std::filesystem::path>& dropped_files() const { return dropped_files_; }
  bool close_requested() const { return close_requested_; }
  // The picture asked for with request_screenshot, in the frame it arrived.
  const std::optional<ColorImage>& screenshot() const { return screenshot_; }

  // ---- what the host does after the frame ----

  // Asked between frames (in the logic or the raw-input hook), these count for the coming
  // frame.
  void request_repaint() { request_repaint_after(0); }
  void request_repaint_after(double seconds);
  Waker waker() const { return Waker(waker_); }
  std::shared_ptr<Waker::State> waker_state() const { return waker_; }
  void copy_text(std::string text) { copied_text_ = std::move(text); }
  void set_cursor(CursorIcon icon) { cursor_ = icon; }
  void send_viewport(ViewportCommand command);
  // Renders the next frame into an off-screen buffer too; the picture arrives with a
  // later frame's input, rows from the top and every alpha 255.
  void request_screenshot() { screenshot_requested_ = true; }
  // Tells the host that much memory was let go this frame (see FrameOutput).
  void memory_released() { memory_released_ = true; }

  // ---- responses ----

  const Response* response(WidgetId id) const;       // this frame's
  const Response* last_response(WidgetId id) const;  // the last frame's
  // This frame's responses in the order the widgets were placed.
  const std::vector<Response>& responses() const { return responses_; }
  const std::vector<Response>& last_responses() const { return last_responses_; }
  // Registers a widget with the toolkit and works out its response (regions call this).
  Response interact(WidgetId id, const Rect& rect, const Rect& clip, Sense sense, bool enabled);
  // A widget that the toolkit's own text edit (under its id `toolkit_id`) handles: it is
  // registered, hovered and focused by a press like any other, but the press, the
  // drag and the keys are left to the toolkit, and Space and Enter stay text.
  Response interact_edit(WidgetId id, const Rect& rect, const Rect& clip, bool enabled, std::uint32_t toolkit_id);
  // Replaces this frame's response of the widget with what it learnt after placing.
  void update_response(const Response& response);

  // ---- keyboard focus: one focused widget ----

  // The focused widget, whether or not the window has the system's focus.
  std::optional<WidgetId> focused_id() const { return focus_; }
  // Whether the toolkit's text edit holds the keyboard: a text field is being edited.
  bool text_editing() const;
  // The focus test: the window is focused and `id` holds the focus.
  bool has_focus(WidgetId id) const { return focused_ && focus_ == id; }
  void request_focus(WidgetId id);
  // Gives the focus up when `id` holds it.
  void surrender_focus(WidgetId id);
  void clear_focus();
  // Keys the focused widget keeps for itself while it holds the focus (set each frame).
  void set_focus_lock_filter(WidgetId id, FocusLockFilter filter);
  FocusLockFilter focus_lock_filter() const { return lock_filter_; }
  // The widgets placed this frame and the last one, in drawing order; by layer on request.
  const std::vector<WidgetRecord>& widget_records() const { return records_; }
  const std::vector<WidgetRecord>& last_widget_records() const { return last_records_; }
  std::vector<WidgetRecord> widget_records(const LayerId& layer, bool last_frame) const;
  // The layer widgets are placed in now.
  const LayerId& current_layer() const { return layer_; }

  // ---- Tab moves, for widgets that keep a Tab order of their own ----

  // This frame's Tab presses (repeats included) that the focus move took, with their
  // modifiers; empty when the focused widget kept Tab for itself.
  const std::vector<event::Key>& tab_presses() const { return tab_presses_; }
  // The focus as it was before this frame's Tab move (the focus when there was none).
  std::optional<WidgetId> focus_before_tab() const { return tab_moved_ ? focus_before_tab_ : focus_; }
  // Where one step of the toolkit's Tab order goes from `from` (none: from nothing
  // focused), over the last frame's order and the layers live now.
  std::optional<WidgetId> tab_target(std::optional<WidgetId> from, bool backward) const;
  // Moves `id` in this frame's Tab order to here, after everything placed so far; its
  // place as a widget no longer counts. An id no focusable, enabled widget of the frame
  // carries is no stop. Ignored when a modal lies above the layer.
  void announce_focus(WidgetId id, const LayerId& layer);

  // ---- layers ----

  // Puts the layer on top of the others of its order from this frame on.
  void move_to_top(const LayerId& layer);
  // The layer the pointer belongs to: the topmost interactable area under it last frame.
  const LayerId& hovered_layer() const { return hover_layer_; }
  // Whether a layer takes hover, clicks, keys and Tab: no modal lies above it.
  bool layer_live(const LayerId& layer) const;
  // The topmost modal's layer, this frame's once it is shown, else the last frame's.
  std::optional<LayerId> top_modal() const;
  // Area support: enters a layer for an area's contents and leaves it for the previous
  // one, with the rect the area took; a modal's backdrop is registered first.
  void enter_layer(const LayerId& layer);
  void leave_layer(const LayerId& previous, const Rect& rect, bool interactable);
  void add_modal(const LayerId& backdrop) { modals_.push_back(backdrop); }

  // ---- accessibility ----

  // Whether the tree is built: off until someone asks for it (a capture of the tree,
  // the frame driver), so a window nobody reads costs nothing for it. Off, widgets
  // write their nodes into a scratch node that is thrown away and the last tree holds
  // the window alone.
  void set_accessibility(bool on) { access_on_ = on; }
  bool accessibility() const { return access_on_; }
  // Whether the renderer draws a draw list past 65,535 vertices in pieces (vertex offsets
  // per command): without it a frame's vertices share one 16-bit index range.
  bool large_meshes() const;
  // This frame's node of a widget or region, made under `parent` (the current parent
  // when none) on first call; a later call finds the same node.
  AccessNode& publish_node(WidgetId id, Role role, std::optional<WidgetId> parent = std::nullopt);
  // This frame's node when published.
  AccessNode* access_node(WidgetId id);
  // Where widgets' nodes go now (regions and areas set it).
  WidgetId access_parent() const { return access_parent_; }
  void set_access_parent(WidgetId id) { access_parent_ = id; }
  // The node the window is, every other's ancestor.
  static WidgetId access_root() { return WidgetId::named("zorl_root"); }
  const AccessTree& last_access_tree() const { return last_tree_; }
  using OutputHook = std::function<void(const FrameOutput&, const AccessTree&)>;
  // Runs at every frame's end with its output and tree (a capture, a plug-in).
  void add_output_hook(OutputHook hook);
  // What the pointer did in the last frame.
  InteractionRecord last_interaction() const;

  // ---- the payload a drag carries ----

  template <class T>
  void set_drag_payload(T value) {
    payload_ = std::make_shared<const T>(std::move(value));
    payload_type_ = typeid(T);
  }
  // The payload when it is of this type, else none.
  template <class T>
  std::shared_ptr<const T> drag_payload() const {
    if (!payload_ || payload_type_ != typeid(T)) return nullptr;
    return std::static_pointer_cast<const T>(payload_);
  }
  // The payload of this type when the primary button was released this frame; taking
  // it leaves none for later readers.
  template <class T>
  std::shared_ptr<const T> take_drag_payload() {
    auto p = drag_payload<T>();
    if (!p || !primary_released()) return nullptr;
    payload_.reset();
    return p;
  }
  bool has_drag_payload() const { return payload_ != nullptr; }
  // A widget is being dragged or a payload is on its way.
  bool dragging_anything() const;
  bool primary_released() const;

  // ---- memory, look, fonts, textures ----

  Memory& memory() { return memory_; }
  const Memory& memory() const { return memory_; }
  void set_memory(Memory memory);

  // While the scope lives, what widgets store in the memory and the windows of scroll
  // areas first begun belong to `owner` (see Memory): a document's panels are drawn in
  // one, and `forget_owned` lets all of it go when the document closes, the windows at
  // the next frame's start. Scopes nest; each gives back the owner it found.
  class OwnerScope {
   public:
    OwnerScope(const OwnerScope&) = delete;
    OwnerScope& operator=(const OwnerScope&) = delete;
    ~OwnerScope();

   private:
    friend class Context;
    OwnerScope(Context& ctx, WidgetId owner);
    Context& ctx_;
    WidgetId before_;
  };
  [[nodiscard]] OwnerScope owned_by(WidgetId owner) { return OwnerScope(*this, owner); }
  void forget_owned(WidgetId owner);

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
  // Hosts with a renderer that keeps shared meshes on the graphics card.
  void set_mesh_backend(std::shared_ptr<MeshBackend> backend);

  // Hosts: makes this context the toolkit's current one (before its renderer is set up
  // or shut down).
  void make_current();
  // Hosts: called between frames when the font atlas was baked again, so the renderer
  // uploads it anew.
  void set_font_atlas_changed(std::function<void()> callback);

  struct Impl;
  Impl& impl() { return *impl_; }
  const Impl& impl() const { return *impl_; }

 private:
  Response interact_with(WidgetId id, const Rect& rect, const Rect& clip, Sense sense, bool enabled,
                         std::optional<std::uint32_t> edit);
  void feed_toolkit(RawInput& input);
  void move_focus_by_keys();
  // The frame's Tab order for the next frame's moves, from its records and announcements.
  void keep_tab_order();
  void find_hovered_layer();
  // Puts the toolkit's windows in the layers' order and starts the next frame's stacks.
  void order_layers();
  // Back to front: the order, then the place in that order's stack.
  std::pair<int, std::ptrdiff_t> depth(const LayerId& layer) const;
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
  bool memory_released_ = false;

  std::optional<WidgetId> focus_;
  std::vector<event::Key> tab_presses_;
  std::optional<WidgetId> focus_before_tab_;
  bool tab_moved_ = false;
  // Tab stops announced this frame: the id and how many widgets were placed before it.
  std::vector<std::pair<WidgetId, std::size_t>> announced_;
  // The last frame's Tab order: focusable, enabled widgets and announcements, by layer.
  std::vector<std::pair<WidgetId, LayerId>> last_tab_order_;
  WidgetId lock_owner_;
  FocusLockFilter lock_filter_;
  LayerId layer_ = LayerId::background();
  LayerId hover_layer_ = LayerId::background();
  struct Shown {
    LayerId layer;
    Rect rect;
    bool interactable = true;
  };
  std::vector<Shown> shown_;       // this frame's areas
  std::vector<Shown> last_shown_;  // the last frame's
  std::vector<LayerId> stack_[5];  // per order, bottom to top
  std::vector<LayerId> modals_;
  std::vector<LayerId> last_modals_;
  std::vector<WidgetRecord> records_;
  std::vector<WidgetRecord> last_records_;

  std::vector<AccessNode> nodes_;
  std::vector<WidgetId> node_parents_;
  std::unordered_map<WidgetId, std::size_t> node_index_;
  WidgetId access_parent_;
  AccessTree last_tree_;
  bool access_on_ = false;
  AccessNode scratch_node_;
  std::vector<OutputHook> hooks_;

  std::shared_ptr<const void> payload_;
  std::type_index payload_type_ = typeid(void);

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

// Outlines the response's rect in the selection stroke while it has the focus.
void paint_focus_ring(Region& region, const Response& response);

}  // namespace zorl::gui
