// The frame's view maps as the camera does, in both directions, with and without a
// flipped y axis, and keeps a proper rectangle when the axis is flipped.
#include "app/state/core/canvas_view.hpp"

#include <gtest/gtest.h>

namespace tavelo::app {
namespace canvas {
namespace {

TEST(CanvasView, TheDesignCameraStartsAtFourPointsAMillimetre) {
  const zorl::canvas::Camera2d c = new_camera();
  EXPECT_EQ(c.zoom, 4.0);
  EXPECT_EQ(c.pan, (zorl::canvas::Point{}));
  EXPECT_EQ(c.centre, (zorl::canvas::Point{}));
  EXPECT_EQ(c.min_zoom, 0.3);
  EXPECT_EQ(c.max_zoom, 120.0);
  EXPECT_FALSE(c.flip_y);
  EXPECT_TRUE(c.history.empty());
}

TEST(CanvasView, MapsAsTheCameraAndBack) {
  for (const bool flip : {false, true}) {
    SCOPED_TRACE(flip ? "flipped" : "y down");
    zorl::canvas::Camera2d camera = zorl::canvas::Camera2d::make(3.5, {10.0, -4.0}, 0.3, 120.0, flip);
    camera.pan = {12.25, -7.5};
    const Rect screen{100.0f, 50.0f, 900.0f, 650.0f};
    const View view = View::of(camera, screen);
    EXPECT_EQ(view.zoom_f32, 3.5f);

    const geom::Pt world{23.0, 17.5};
    const zorl::canvas::Point expected = camera.world_to_screen(view.screen, world.x, world.y);
    const ScreenPt at = view.s(world);
    EXPECT_NEAR(at.x, expected.x, 1e-3);
    EXPECT_NEAR(at.y, expected.y, 1e-3);
    const geom::Pt back = view.w(at);
    EXPECT_NEAR(back.x, world.x, 1e-4);
    EXPECT_NEAR(back.y, world.y, 1e-4);

    geom::BBox box;
    box.include({0.0, 0.0});
    box.include({20.0, 10.0});
    const Rect r = view.rect(box);
    EXPECT_LT(r.min_x, r.max_x);
    EXPECT_LT(r.min_y, r.max_y);
    EXPECT_NEAR(r.width(), 70.0f, 1e-3);
    EXPECT_NEAR(r.height(), 35.0f, 1e-3);
  }
}

}  // namespace
}  // namespace canvas
}  // namespace tavelo::app
