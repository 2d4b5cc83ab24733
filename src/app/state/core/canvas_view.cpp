/*
 * Maps between world millimetres and screen points by scaling about the canvas rectangle's centre;
 * s and w undo each other up to 32-bit rounding.
 */
#include "app/state/core/canvas_view.hpp"

#include <algorithm>

namespace tavelo::app {
namespace canvas {

zorl::canvas::Camera2d new_camera() {
  return zorl::canvas::Camera2d::make(4.0, {}, zorl::canvas::Camera2d::default_min_zoom,
                                      zorl::canvas::Camera2d::default_max_zoom, false);
}

View View::of(const zorl::canvas::Camera2d& camera, const Rect& screen) {
  View v;
  v.screen = {{screen.min_x, screen.min_y}, {screen.max_x, screen.max_y}};
  v.zoom = camera.zoom;
  v.pan = camera.pan;
  v.centre = camera.centre;
  v.flip_y = camera.flip_y;
  v.zoom_f32 = static_cast<float>(camera.zoom);
  return v;
}

ScreenPt View::s(geom::Pt world) const {
  // With no pan, centre at the origin, zoom 4 and a screen centre of (400, 300), world (10, 5)
  // lands at (440, 320), or at (440, 280) when flipped.
  const zorl::canvas::Point c = screen.centre();
  const double sign = flip_y ? -1.0 : 1.0;
  return {static_cast<float>(c.x + pan.x + zoom * (world.x - centre.x)),
          static_cast<float>(c.y + pan.y + sign * zoom * (world.y - centre.y))};
}

geom::Pt View::w(ScreenPt at) const {
  const zorl::canvas::Point c = screen.centre();
  // A sign of 1 or -1 is its own inverse, so multiplying undoes the flip; zoom must be non-zero.
  const double sign = flip_y ? -1.0 : 1.0;
  return {centre.x + (static_cast<double>(at.x) - c.x - pan.x) / zoom,
          centre.y + sign * (static_cast<double>(at.y) - c.y - pan.y) / zoom};
}

Rect View::rect(const geom::BBox& world) const {
  // Two opposite corners are enough because s scales and shifts each axis separately, without
  // rotation.
  const ScreenPt a = s(world.min);
  const ScreenPt b = s(world.max);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace canvas
}  // namespace tavelo::app
