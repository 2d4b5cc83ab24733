// The headless host: the same frame code as the window, on a toolkit context with a
// baked font atlas and no renderer. Textures are recorded; screenshots never arrive.
#pragma once

#include <memory>

#include "zorl/gui/app.hpp"
#include "zorl/gui/context.hpp"

namespace zorl::gui {

struct HeadlessOptions {
  Vec2 screen_size{1440, 920};
  float pixels_per_point = 1;
  double frame_step = 1.0 / 60.0;  // seconds between frames when the input gives no time
};

class HeadlessHost {
 public:
  explicit HeadlessHost(HeadlessOptions options = {});
  Context& ctx() { return *ctx_; }
  RecordingTextures& textures() { return *textures_; }
  const HeadlessOptions& options() const { return options_; }

  // Runs one frame of the application; the input's size, scale and time default to the
  // host's (its clock moves by one frame step a frame).
  FrameOutput run_frame(FrameApp& app, RawInput input = {});
  double now() const { return now_; }
  void advance(double seconds) { now_ += seconds; }

 private:
  HeadlessOptions options_;
  std::unique_ptr<Context> ctx_;
  std::shared_ptr<RecordingTextures> textures_;
  double now_ = 0;
  bool first_ = true;
};

}  // namespace zorl::gui
