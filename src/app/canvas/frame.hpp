// The design canvas's frame: its set-up (keys, focus, accessibility, panel compensation,
// fits, navigation, the frame's view) and its layers in one fixed order. The toolkit is
// reached only through `Surface`, which the shell implements over its canvas widget and
// tests over a fake, so every rule here runs without a window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/canvas/canvas_state.hpp"
#include "app/state/core/app.hpp"
#include "app/state/canvas/canvas_input.hpp"
#include "app/state/core/canvas_view.hpp"
#include "geom/geom.hpp"
#include "zorl/canvas/camera.hpp"
#include "zorl/canvas/navigation.hpp"
#include "zorl/canvas/rulers.hpp"
#include "zorl/gui/painter.hpp"

namespace zorl::gui {
class Context;
}

namespace tavelo::app::canvas {

// The floating areas of controls over the canvas; their contents are the shell's.
enum class FloatArea : std::uint8_t { EmptyState, ViewPill, ZoomPill, SelectionBar };
// The areas' toolkit ids, by `FloatArea`.
inline constexpr std::string_view float_area_ids[] = {"empty_state", "view_pill", "zoom_pill", "selection_bar"};

// What the frame asks navigation for: the person's wheel settings and which drags pan.
struct NavRequest {
  zorl::canvas::nav::Navigation navigation;
  bool primary_pans = false;   // the Pan tool is active
  bool secondary_pans = true;
  bool wheel_and_pinch = true;
};

// The canvas widget of this frame, as the toolkit placed it.
struct Allocation {
  WidgetId id = 0;
  Rect rect = Rect::empty();
  bool enabled = true;
  CanvasInput input;
};

// The toolkit as the canvas frame reaches it.
class Surface {
 public:
  virtual ~Surface() = default;
  // Removes this frame's presses (not releases) of Enter and of Space before any widget
  // reads them.
  virtual void drop_enter_and_space() = 0;
  // Takes the whole space the panel offers as one widget sensing clicks, drags and focus.
  virtual Allocation allocate() = 0;
  virtual std::optional<WidgetId> focused() const = 0;
  virtual void take_focus(WidgetId id) = 0;
  // Keeps the four arrow keys with `id` while it holds the focus (Tab and Escape keep
  // their focus meaning).
  virtual void lock_arrows(WidgetId id) = 0;
  // Publishes the widget's accessibility node: a canvas with this name and value.
  virtual void describe(WidgetId id, std::string_view name, bool enabled, std::optional<std::string> value) = 0;
  // The window's content size this frame.
  virtual ScreenPt content_size() const = 0;
  // One frame of wheel, pinch and drag navigation on the canvas widget.
  virtual CanvasState::NavFlags navigate(zorl::canvas::Camera2d& camera, const NavRequest& request) = 0;
  // Text layout for the layers' labels.
  virtual zorl::gui::Context& context() = 0;
  // The panel's painter; the frame narrows it to the canvas rect.
  virtual const zorl::gui::Painter& painter() const = 0;
  // The renderer's handle of a texture the host loaded.
  virtual zorl::gui::TextureHandle texture(TextureId id) const { return zorl::gui::TextureHandle{id}; }

  // ---- for the tools and the marks ----
  // The pointer shape this frame (the last call wins).
  virtual void set_cursor(Cursor cursor) = 0;
  // Another frame within `seconds`, even on an idle window.
  virtual void request_repaint_after(double seconds) = 0;
  // A focusable knob or grip over the canvas: it keeps the arrow keys while it holds the
  // keyboard, publishes its name and value, and answers what it did this frame.
  virtual KnobInput knob(const KnobRequest& wanted) = 0;
  // Shows one of the floating areas over the canvas with its pivot (fractions of its
  // size, (0.5, 0.5) its centre) at `at`; `compact` asks the view pill's narrow form.
  // Answers the rect its contents took.
  virtual Rect floating_area(FloatArea area, ScreenPt at, ScreenPt pivot, bool compact) = 0;
  // The rect an area's contents took the last frame it was shown; none before that.
  virtual std::optional<Rect> area_last_rect(FloatArea area) const = 0;
  // Files are being dragged over the window.
  virtual bool files_hovering() const { return false; }
  // Paints the two ruler bands over the canvas with the toolkit's ruler painter, ticks in
  // `unit`, marking `selection` (mm) when given.
  virtual void rulers(const zorl::canvas::Camera2d& /*camera*/, const zorl::canvas::rulers::RulerUnit& /*unit*/,
                      std::optional<geom::BBox> /*selection*/) {}
};

// The phases of one canvas frame, in their order; a test build's log lists them so.
inline constexpr std::string_view phase_names[] = {
    "keys",     "allocate", "focus",   "focus lock", "access",  "compensate", "fit on open",
    "fit",      "navigate", "view",    "glyphs",     "painter", "hoop",       "artwork",
    "stitches", "roles",    "overlay", "previews",   "routing", "marks"};

// One canvas frame. `log`, when given, receives each phase's name as it starts.
void frame(App& app, Surface& surface, std::vector<std::string_view>* log = nullptr);

// ---- the frame's rules, on plain values ----

// Fill fractions, margin, least box size and clamping of the two fits.
inline constexpr zorl::canvas::Fit open_fit{{0.84, 0.8}, 0.0, 0.0, true};
inline constexpr zorl::canvas::Fit request_fit{{0.92, 0.9}, 0.0, 4.0, true};

// The box the first frame of a document frames: the hoop alone for an empty design or
// one narrower than 1 mm, else a box about the hoop centre holding hoop and design.
geom::BBox open_box(const geom::BBox& design_box, double hoop_width, double hoop_height);

// Where a fit request frames its box: the canvas, or the part below the array sheet
// (its bottom plus 12 points) when that sheet is open and leaves at least 120 points.
Rect fit_target(const Rect& canvas, std::optional<Rect> array_sheet);

// The pan change that keeps the design in place when the canvas moved inside an
// unchanged window (a side panel opened or closed); zero when the window changed size or
// there is no earlier frame.
zorl::canvas::Point compensation(const std::optional<CanvasState::CanvasFrame>& before, ScreenPt content, ScreenPt centre);

}  // namespace tavelo::app::canvas
