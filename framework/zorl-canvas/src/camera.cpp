#include "zorl/canvas/camera.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "zorl/product/crash.hpp"

namespace zorl::canvas {

namespace {
namespace camera_detail {

bool positive_finite(double v) { return std::isfinite(v) && v > 0; }

bool has_area(const Box& b) { return is_finite(b) && b.width() > 0 && b.height() > 0; }

// The zoom that shows `world` in `target` as `how` says, or none when the fit cannot
// apply. Kept apart from the fit itself so a fit checks everything before it records
// the view it leaves.
std::optional<double> fitted_zoom(const Camera2d& camera, const Box& target, const Box& world, const Fit& how) {
  if (!has_area(target) || !is_finite(world)) return std::nullopt;
  if (world.width() < 0 || world.height() < 0) return std::nullopt;
  if (!is_finite(how.fraction) || !std::isfinite(how.margin) || !std::isfinite(how.min_extent)) return std::nullopt;
  const double ex = std::max(world.width(), how.min_extent);
  const double ey = std::max(world.height(), how.min_extent);
  if (!(ex > 0) || !(ey > 0)) return std::nullopt;
  const double zx = (how.fraction.x * target.width() - 2 * how.margin) / ex;
  const double zy = (how.fraction.y * target.height() - 2 * how.margin) / ey;
  if (std::isnan(zx) || std::isnan(zy)) return std::nullopt;
  double z = std::min(zx, zy);
  z = how.clamp ? camera.clamped(z) : std::max(z, Camera2d::unclamped_min_zoom);
  // An unclamped fit of a box far smaller than a point can overflow.
  if (!positive_finite(z)) return std::nullopt;
  return z;
}

}  // namespace camera_detail
}  // namespace

using camera_detail::positive_finite;

Camera2d Camera2d::standard() { return Camera2d{}; }

Camera2d Camera2d::make(double zoom, Point centre, double min_zoom, double max_zoom, bool flip_y) {
  Camera2d camera;
  camera.min_zoom = min_zoom;
  camera.max_zoom = max_zoom;
  camera.flip_y = flip_y;
  if (!positive_finite(zoom) || !is_finite(centre)) {
    product::fail("a camera needs a positive finite zoom and a finite centre, got zoom " + std::to_string(zoom));
  }
  camera.zoom = camera.clamped(zoom);
  camera.centre = centre;
  return camera;
}

double Camera2d::clamped(double z) const {
  // std::clamp with the bounds the wrong way round is undefined, and a zoom of zero or
  // less would break the reverse mapping: neither is a state to guess a way out of.
  if (!positive_finite(min_zoom) || !positive_finite(max_zoom) || min_zoom > max_zoom) {
    product::fail("the camera's zoom limits contradict each other: " + std::to_string(min_zoom) + " .. " +
                  std::to_string(max_zoom));
  }
  if (z < min_zoom) return min_zoom;
  if (z > max_zoom) return max_zoom;
  return z;
}

Point Camera2d::world_to_screen(const Box& screen, double x, double y) const {
  const Point c = screen.centre();
  const double s = flip_y ? -1.0 : 1.0;
  return {c.x + pan.x + zoom * (x - centre.x), c.y + pan.y + s * zoom * (y - centre.y)};
}

Point Camera2d::screen_to_world(const Box& screen, double x, double y) const {
  const Point c = screen.centre();
  const double s = flip_y ? -1.0 : 1.0;
  return {centre.x + (x - c.x - pan.x) / zoom, centre.y + s * (y - c.y - pan.y) / zoom};
}

Box Camera2d::rect_to_screen(const Box& screen, const Box& world) const {
  return spanned(world_to_screen(screen, world.min.x, world.min.y), world_to_screen(screen, world.max.x, world.max.y));
}

Box Camera2d::visible(const Box& screen) const {
  return spanned(screen_to_world(screen, screen.min.x, screen.min.y), screen_to_world(screen, screen.max.x, screen.max.y));
}

bool Camera2d::zoom_at(const Box& screen, Point point, double factor) {
  if (!positive_finite(factor)) return false;
  // A pan worked out from a point that is not a number would stay one for good.
  if (!is_finite(screen) || !is_finite(point)) return false;
  const double next = clamped(zoom * factor);
  if (next == zoom) return false;
  const Point p = screen_to_world(screen, point.x, point.y);
  const Point c = screen.centre();
  const double s = flip_y ? -1.0 : 1.0;
  zoom = next;
  pan = {point.x - c.x - next * (p.x - centre.x), point.y - c.y - s * next * (p.y - centre.y)};
  return true;
}

bool Camera2d::zoom_by(double factor) { return zoom_at(Box{}, Point{}, factor); }

void Camera2d::set_view(const View& v) {
  if (!positive_finite(v.zoom) || !is_finite(v.pan)) return;
  zoom = clamped(v.zoom);
  pan = v.pan;
}

void Camera2d::push_view() {
  const View now = view();
  if (!history.empty() && history.back() == now) return;
  history.push_back(now);
  if (history.size() > history_limit) history.erase(history.begin());
}

bool Camera2d::previous_view() {
  if (history.empty()) return false;
  const View v = history.back();
  history.pop_back();
  set_view(v);
  return true;
}

bool Camera2d::fit(const Box& screen, const Box& world, const Fit& how) {
  if (!camera_detail::fitted_zoom(*this, screen, world, how)) return false;
  push_view();
  return fit_in(screen, screen, world, how);
}

bool Camera2d::fit_in(const Box& screen, const Box& target, const Box& world, const Fit& how) {
  if (!is_finite(screen)) return false;
  const auto z = camera_detail::fitted_zoom(*this, target, world, how);
  if (!z) return false;
  const Point t = target.centre();
  const Point c = screen.centre();
  const Point b = world.centre();
  const double s = flip_y ? -1.0 : 1.0;
  zoom = *z;
  pan = {t.x - c.x - *z * (b.x - centre.x), t.y - c.y - *z * s * (b.y - centre.y)};
  return true;
}

}  // namespace zorl::canvas
