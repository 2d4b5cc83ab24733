// The camera of a 2D canvas: zoom (screen points per world unit), pan and a short history
// of earlier views, the mapping between world and screen, fits of a world box and zooms
// about a screen point. A plain value; the screen rectangle is passed into every call.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "zorl/canvas/geometry.hpp"

namespace zorl::canvas {

// One remembered view. The centre and the limits are the camera's and are not kept.
struct View {
  Point pan;
  double zoom = 1.0;
  friend bool operator==(const View&, const View&) = default;
};

// How a fit sizes a world box into a target rectangle.
struct Fit {
  Point fraction{1.0, 1.0};  // share of the target's width and height the box may fill
  double margin = 0;          // points kept free on each side
  double min_extent = 0;      // a box narrower or lower than this counts as this wide or high
  bool clamp = true;          // the zoom is kept within the camera's limits; else only >= 0.01

  // A content fit: 70% of the view, and a point or a line shows as a 4-unit box.
  static Fit design() { return {{0.7, 0.7}, 0, 4.0, true}; }
  // The home view (the work area): a little more of the view, wider than high.
  static Fit home() { return {{0.84, 0.80}, 0, 0, true}; }
  // A region framed in part of the canvas.
  static Fit region() { return {{0.92, 0.90}, 0, 4.0, true}; }
};

struct Camera2d {
  static constexpr std::size_t history_limit = 30;
  static constexpr double default_min_zoom = 0.3;
  static constexpr double default_max_zoom = 120.0;
  // An unclamped fit never zooms out further than this.
  static constexpr double unclamped_min_zoom = 0.01;

  std::vector<View> history;  // oldest first, at most `history_limit`
  double zoom = 1.0;
  Point pan;     // screen offset of `centre` from the screen rectangle's centre
  Point centre;  // the world point at the screen's centre when `pan` is zero
  double min_zoom = default_min_zoom;
  double max_zoom = default_max_zoom;
  bool flip_y = false;  // world y grows upwards on screen

  // Zoom 1 about the world origin, within the default limits, y down, no history.
  static Camera2d standard();
  // A camera with the caller's zoom, centre and limits; the zoom is clamped into them.
  // Limits that are not positive finite numbers with min <= max stop the program.
  static Camera2d make(double zoom, Point centre, double min_zoom, double max_zoom, bool flip_y = false);

  Point world_to_screen(const Box& screen, double x, double y) const;
  Point screen_to_world(const Box& screen, double x, double y) const;
  // The screen box of a world box, min/max per axis, so a flipped axis still gives a
  // proper box.
  Box rect_to_screen(const Box& screen, const Box& world) const;
  // The world box under the screen rectangle.
  Box visible(const Box& screen) const;

  // Multiplies the zoom by `factor` within the limits, keeping the world point under
  // `point` where it is on screen. False, changing nothing, for a factor that is not
  // positive and finite, a zoom already at the limit it moves towards, or a screen
  // rectangle or point that is not finite. Records no history.
  bool zoom_at(const Box& screen, Point point, double factor);
  // Zooms about the world point at the view's centre (scales the pan by the zoom ratio).
  bool zoom_by(double factor);

  // Takes a view's pan and its zoom clamped into the limits; no history entry. A view
  // with a zoom that is not positive and finite, or a pan that is not finite, is ignored.
  void set_view(const View& view);
  // Records the current view unless it repeats the newest entry; the oldest goes beyond
  // `history_limit`.
  void push_view();
  // Removes the newest entry and applies it as `set_view` does; false on an empty history.
  bool previous_view();

  // Shows `world` in the screen rectangle as `how` says and records the view it leaves
  // (only when the fit applies). False, changing nothing, for a screen rectangle without
  // positive width and height, an empty or non-finite box, or a fit that gives no zoom.
  bool fit(const Box& screen, const Box& world, const Fit& how);
  // As `fit`, but sizes and centres the box on `target`, a rectangle inside the screen;
  // records no history.
  bool fit_in(const Box& screen, const Box& target, const Box& world, const Fit& how);

  // The zoom clamped into the limits; stops the program when the limits contradict
  // each other.
  double clamped(double z) const;
  View view() const { return {pan, zoom}; }
};

}  // namespace zorl::canvas
