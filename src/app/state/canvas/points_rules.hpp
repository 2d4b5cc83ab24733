// The small rules around the canvas's pointer tools: the node or handle under the
// pointer, the hand-placed stitch segment nearest to it, what a rubber band encloses,
// the originals a transform drag starts from, what the keyboard means to a focused
// handle, and which modifiers and keys the canvas keeps. Each is a pure function of the
// frame's input, the view and the design.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "app/state/core/canvas_view.hpp"
#include "app/state/core/host.hpp"
#include "base/ids.hpp"
#include "design/design.hpp"
#include "design/object.hpp"
#include "geom/geom.hpp"

namespace tavelo::app {
namespace canvas {

// Screen reach, in points; the pointer must be nearer than these.
inline constexpr double node_points = 8.0;
inline constexpr double handle_points = 7.0;

// ---- Points tool ----
// The nearest of `points` nearer than 8 points to the pointer; the first of equals.
std::optional<std::size_t> node_under(std::span<const geom::Pt> points, ScreenPt at, const View& view);
// The first of `points` nearer than 8 points, for a quick "is there one" answer.
std::optional<std::size_t> any_node_near(std::span<const geom::Pt> points, ScreenPt at, const View& view);

struct HandleAt {
  std::size_t node = 0;
  bool out = false;  // the out-handle, else the in-handle
  geom::Pt at;       // the handle's position, mm
};
struct HandleHit {
  std::size_t node = 0;
  bool out = false;
  double distance = 0.0;  // screen points
  friend bool operator==(const HandleHit&, const HandleHit&) = default;
};
// The nearest handle nearer than 7 points, of those lying more than `marker` + 2 points
// from their own node (`nodes` by index), so a handle on its node leaves the node to be
// picked. `first_handle_under` answers the first such handle instead of the nearest.
std::optional<HandleHit> handle_under(std::span<const HandleAt> handles, std::span<const geom::Pt> nodes,
                                      float marker, ScreenPt at, const View& view);
std::optional<HandleHit> first_handle_under(std::span<const HandleAt> handles, std::span<const geom::Pt> nodes,
                                            float marker, ScreenPt at, const View& view);
// The indices of the points inside the band, edges included.
std::vector<std::size_t> points_in_band(std::span<const geom::Pt> points, const geom::BBox& band);
// Copies of the object's node lists with their closed flags, taken before an edit.
std::vector<std::pair<std::vector<design::Node>, bool>> node_snapshot(const design::EmbObject& object);

// ---- Stitches tool ----
// The stitch i (a plain stitch, i ≥ 1) whose segment from stitch i − 1 lies nearest to `p`.
std::optional<std::size_t> segment_under(std::span<const design::ManualStitch> stitches, geom::Pt p);

// ---- Select tool ----
// The objects whose box is not empty and lies wholly inside the band, edges included.
std::vector<ObjectId> objects_in_band(std::span<const design::EmbObject> objects, const geom::BBox& band);
// Copies of the objects in the selection, in design order.
std::vector<design::EmbObject> originals(const design::Design& design, std::span<const ObjectId> selection);
// Copies of the objects with these ids, in the order listed; unknown ids are skipped.
std::vector<design::EmbObject> ghosts(const design::Design& design, std::span<const ObjectId> ids);

// ---- stitch-direction handle ----
// The selected objects with their stitch angles, in selection order; unknown ids skipped.
std::vector<std::pair<ObjectId, double>> direction_angles(const design::Design& design,
                                                          std::span<const ObjectId> selection);
inline constexpr std::string_view direction_tip_label = "Stitch direction handle";
inline constexpr std::string_view direction_tail_label = "Stitch direction handle, far end";
struct KnobKeys {
  bool decrease = false;  // Left or Down pressed this frame
  bool increase = false;  // Right or Up pressed this frame
  bool shift = false;
  friend bool operator==(const KnobKeys&, const KnobKeys&) = default;
};
KnobKeys knob_keys(std::span<const input::Event> events, std::uint8_t modifiers);

// ---- canvas-wide ----
struct Held {
  bool shift = false;
  bool alt = false;
  bool command = false;  // the command modifier: suspends snapping
  friend bool operator==(const Held&, const Held&) = default;
};
Held held(std::uint8_t modifiers);
// Ctrl itself, apart from the command modifier's meaning.
bool ctrl_held(std::uint8_t modifiers);
// Files hovering over the window. The window toolkit (GLFW 3.3) reports files only
// when they are dropped, never while they hover, so this is always false and the drop
// overlay never shows; dropping itself works.
bool files_hovering();
// The keys the focused canvas keeps from focus navigation: the four arrows.
bool canvas_keeps_key(std::string_view key);
// A press of Enter or Space, which the canvas takes out of the frame's input.
bool is_enter_or_space(const input::Event& event);

}  // namespace canvas
}  // namespace tavelo::app
