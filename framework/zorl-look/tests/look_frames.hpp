// Frames on the headless host for the look's tests: a function per frame, and the pixels
// per point of each frame chosen by the test.
#pragma once

#include <functional>
#include <utility>

#include "zorl/gui/app.hpp"
#include "zorl/gui/headless.hpp"

namespace zorl::look::testing {

class FnApp final : public gui::FrameApp {
 public:
  explicit FnApp(std::function<void(gui::Region&)> fn) : fn_(std::move(fn)) {}
  void ui(gui::Region& root) override { fn_(root); }
  bool persist_memory() const override { return false; }

 private:
  std::function<void(gui::Region&)> fn_;
};

// Runs one frame at the given density.
inline void frame(gui::HeadlessHost& host, float ppp, const std::function<void(gui::Region&)>& fn) {
  FnApp app(fn);
  gui::RawInput raw;
  raw.pixels_per_point = ppp;
  host.run_frame(app, std::move(raw));
}

// Runs frames until sizes asked for in the first are baked, then `fn` in the last one.
inline void settled(gui::HeadlessHost& host, float ppp, const std::function<void(gui::Region&)>& fn) {
  for (int i = 0; i < 2; ++i) frame(host, ppp, fn);
  frame(host, ppp, fn);
}

}  // namespace zorl::look::testing
