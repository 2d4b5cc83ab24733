/*
 * Runs frames without a window: it fills in the screen size, scale and time the input leaves
 * unset, runs the app, then lets the textures do their after-render work.
 */
#include "zorl/gui/headless.hpp"

namespace zorl::gui {

HeadlessHost::HeadlessHost(HeadlessOptions options)
    : options_(options), ctx_(std::make_unique<Context>()), textures_(std::make_shared<RecordingTextures>()) {
  ctx_->set_texture_backend(textures_);
}

FrameOutput HeadlessHost::run_frame(FrameApp& app, RawInput input) {
  if (!input.screen_rect) input.screen_rect = Rect{{0, 0}, options_.screen_size};
  if (!input.pixels_per_point) input.pixels_per_point = options_.pixels_per_point;
  // The first frame runs at the starting time. Later ones add a step even when the input brings
  // its own time.
  if (!first_) now_ += options_.frame_step;
  first_ = false;
  if (!input.time) input.time = now_;
  FrameOutput out = run_app_frame(*ctx_, app, std::move(input));
  ctx_->textures().after_render();
  return out;
}

}  // namespace zorl::gui
