// The canvas frame on a fake toolkit: an App on the recording fake window, a surface
// that answers what a test sets (focus, content size, the canvas rect, navigation) and
// records what the frame asked of it, and a recording painter inside a headless frame
// (the labels need the toolkit's fonts).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/canvas/frame.hpp"
#include "app/state/state_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/region.hpp"

namespace canvas_test {

using namespace tavelo::app;

class FakeSurface final : public canvas::Surface {
 public:
  // What the toolkit answers.
  WidgetId id = 77;
  Rect rect{0.0f, 0.0f, 800.0f, 600.0f};
  canvas::ScreenPt content{1000.0f, 700.0f};
  std::optional<WidgetId> focus;
  App::NavFlags nav;
  // What the frame asked for.
  int drops = 0;
  std::vector<WidgetId> focus_taken;
  std::vector<WidgetId> locked;
  struct Described {
    WidgetId id = 0;
    std::string name;
    bool enabled = false;
    std::optional<std::string> value;
  };
  std::vector<Described> described;
  std::vector<canvas::NavRequest> nav_requests;

  zorl::gui::Context* ctx = nullptr;
  zorl::gui::RecordingPainter recording;

  void drop_enter_and_space() override { ++drops; }
  canvas::Allocation allocate() override {
    canvas::Allocation a;
    a.id = id;
    a.rect = rect;
    return a;
  }
  std::optional<WidgetId> focused() const override { return focus; }
  void take_focus(WidgetId w) override {
    focus_taken.push_back(w);
    focus = w;
  }
  void lock_arrows(WidgetId w) override { locked.push_back(w); }
  void describe(WidgetId w, std::string_view name, bool enabled, std::optional<std::string> value) override {
    described.push_back({w, std::string(name), enabled, std::move(value)});
  }
  canvas::ScreenPt content_size() const override { return content; }
  App::NavFlags navigate(zorl::canvas::Camera2d& /*camera*/, const canvas::NavRequest& request) override {
    nav_requests.push_back(request);
    return nav;
  }
  zorl::gui::Context& context() override { return *ctx; }
  const zorl::gui::Painter& painter() const override { return recording; }
};

// An App on the fake window with a canvas surface; `frame` runs one canvas frame in a
// headless toolkit frame and answers the phases it logged.
class CanvasFixture : public state_test::StateTest {
 public:
  CanvasFixture() { app.front.fit_view = false; }

  std::vector<std::string_view> frame() {
    std::vector<std::string_view> log;
    (void)driver.frame([&](zorl::gui::Region& r) {
      surface.ctx = &r.ctx();
      canvas::frame(app, surface, &log);
    });
    return log;
  }
  // The screen point of a design point as the camera shows it now over the canvas rect.
  canvas::ScreenPt on_screen(double x, double y) const {
    return canvas::View::of(app.front.camera, surface.rect).s({x, y});
  }
  std::vector<zorl::gui::ClippedShape> painted() const { return surface.recording.shapes(); }

  zorl::gui::FrameDriver driver;
  FakeSurface surface;
};

}  // namespace canvas_test
