// The frame's view of the canvas: a copy of the camera taken once after navigation,
// with the canvas rectangle, through which everything painted or hit-tested in one
// frame maps between millimetres and screen points, so that all of it agrees.
#pragma once

#include "geom/geom.hpp"
#include "app/state/core/host.hpp"
#include "zorl/canvas/camera.hpp"

namespace tavelo::app {
namespace canvas {

// A point on screen, in the toolkit's 32-bit interface points.
struct ScreenPt {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const ScreenPt&, const ScreenPt&) = default;
};

// Copied by value and never written back to the camera.
struct View {
  zorl::canvas::Box screen;  // the canvas rectangle, widened from 32-bit points
  double zoom = 1.0;         // screen points per millimetre
  zorl::canvas::Point pan;
  zorl::canvas::Point centre;
  bool flip_y = false;
  float zoom_f32 = 1.0f;  // the same zoom, for screen-space widths and tolerances

  // The snapshot of `camera` over the canvas rectangle `screen`.
  static View of(const zorl::canvas::Camera2d& camera, const Rect& screen);

  // World (millimetres) to screen.
  ScreenPt s(geom::Pt world) const;
  // Screen to world.
  geom::Pt w(ScreenPt screen) const;
  // The screen rectangle of a world box, min/max per axis, so a flipped axis still gives
  // a proper rectangle.
  Rect rect(const geom::BBox& world) const;
};

// The design canvas's camera: 4 points a millimetre about the hoop centre, y down (the
// design's own axes), zoom held within 0.3 .. 120, no history.
zorl::canvas::Camera2d new_camera();

}  // namespace canvas
}  // namespace tavelo::app
