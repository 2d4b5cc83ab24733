// The small rules the canvas's painters share: which objects each one takes, how curves
// are sampled and the curvature comb scaled, how thread colours become mesh colours,
// which stitches show a needle point, and how the application's toasts are handed to
// the toast layer with their countdown. Pure functions; the shell draws.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/state/core/canvas_view.hpp"
#include "base/ids.hpp"
#include "design/design.hpp"
#include "design/object.hpp"
#include "pattern/pattern.hpp"

namespace tavelo::design::edit {
struct CurvatureReport;
}

namespace tavelo::app {
struct Toast;

namespace canvas {

// ---- which objects ----
// The objects overlay: visible objects without a role, as indices.
std::vector<std::size_t> overlay_objects(const design::Design& design);
// Reference shapes and cut lines that are not hidden, as indices.
std::vector<std::size_t> reference_objects(const design::Design& design);
// An array is drawn selected when every member is selected (one without members is).
bool array_selected(const design::ArrayRec& array, std::span<const ObjectId> selection);
// Of `ids`, the selected ones, in order.
std::vector<ObjectId> selected_only(std::span<const ObjectId> ids, std::span<const ObjectId> selection);

// ---- points to the screen ----
// Each point moved by `offset` (mm) and mapped through the view.
std::vector<ScreenPt> to_screen(std::span<const geom::Pt> points, const View& view, geom::Pt offset = {});
// The cubic's points at t = i / 32 for i from `first` to `last`, both included, on screen.
std::vector<ScreenPt> sample_cubic(const design::paths::Cubic& cubic, const View& view, int first = 0,
                                   int last = 32);

// ---- curvature comb ----
struct Comb {
  std::vector<std::vector<std::pair<ScreenPt, ScreenPt>>> teeth;  // per node list: (foot, tip)
  std::vector<std::vector<ScreenPt>> inflections;                 // per node list
  std::optional<std::pair<geom::Pt, double>> tightest;            // point and radius, mm
};
// The comb of one object's node lists (then its guide) at the view's zoom: the longest
// tooth stands 40 points. A straight object has no teeth and no tightest bend.
Comb curvature_comb(const design::EmbObject& object, const View& view);
// The same from reports already made, one per node list in that order.
Comb curvature_comb(std::span<const design::edit::CurvatureReport> reports, const View& view);

// ---- stitches ----
// The design's thread colours as opaque RGBA, in thread order.
std::vector<std::array<std::uint8_t, 4>> mesh_colours(const design::Design& design);
// Only a plain stitch shows a needle point.
bool shows_penetration(const pattern::Stitch& stitch);

// ---- toasts ----
// Seconds a toast lives: 9 with an action, else 6 for an error, else 3.6.
double toast_life(bool has_action, bool error);

// One toast as the toast layer takes it.
struct ToastCard {
  std::string key;                    // "message-0", "message-1", …
  std::string text;
  std::optional<std::string> button;  // the action's label
  double left = 1.0;                  // the countdown: 1 just shown, 0 expired
  bool error = false;
  friend bool operator==(const ToastCard&, const ToastCard&) = default;
};
// The newest three of the toasts in their stored order, at `now`; `first` is the index
// of the first of them in `toasts`.
struct ToastFeed {
  std::size_t first = 0;
  std::vector<ToastCard> cards;
};
ToastFeed toast_feed(std::span<const Toast> toasts, double now);

}  // namespace canvas
}  // namespace tavelo::app
