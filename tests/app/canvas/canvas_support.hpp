// The canvas frame on a fake toolkit: an App on the recording fake window, a surface
// that answers what a test sets (focus, content size, the canvas rect, navigation) and
// records what the frame asked of it, and a recording painter inside a headless frame
// (the labels need the toolkit's fonts).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/canvas/frame.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/state_support.hpp"
#include "app/state/canvas/canvas_input.hpp"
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
  CanvasState::NavFlags nav;
  canvas::CanvasInput input;  // the canvas widget's pointer facts each frame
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
    a.input = input;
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
  CanvasState::NavFlags navigate(zorl::canvas::Camera2d& /*camera*/, const canvas::NavRequest& request) override {
    nav_requests.push_back(request);
    return nav;
  }
  zorl::gui::Context& context() override { return *ctx; }
  const zorl::gui::Painter& painter() const override { return recording; }

  // The tools' and marks' requests, and the knobs' answers a test sets by id text.
  std::vector<canvas::Cursor> cursors;
  std::vector<double> repaints;
  std::vector<canvas::KnobRequest> knobs_asked;   // `id` and `name` point into the caller's texts
  std::vector<std::pair<std::string, canvas::KnobInput>> knob_answers;  // (id text, answer)
  struct AreaShown {
    canvas::FloatArea area;
    canvas::ScreenPt at;
    canvas::ScreenPt pivot;
    bool compact = false;
  };
  std::vector<AreaShown> areas;
  std::vector<std::pair<canvas::FloatArea, Rect>> last_rects;
  bool hovering_files = false;

  void set_cursor(canvas::Cursor c) override { cursors.push_back(c); }
  void request_repaint_after(double seconds) override { repaints.push_back(seconds); }
  // Answers for one of several knobs of one id text, told apart by index; tried first.
  std::vector<std::tuple<std::string, std::int64_t, canvas::KnobInput>> indexed_answers;
  // The ruler bands asked for: their unit and the selection box they mark.
  std::vector<std::pair<std::string, std::optional<tavelo::geom::BBox>>> rulers_painted;
  void rulers(const zorl::canvas::Camera2d&, const zorl::canvas::rulers::RulerUnit& unit,
              std::optional<tavelo::geom::BBox> selection) override {
    rulers_painted.emplace_back(unit.name, selection);
  }
  canvas::KnobInput knob(const canvas::KnobRequest& wanted) override {
    knobs_asked.push_back(wanted);
    for (const auto& [name, index, answer] : indexed_answers)
      if (name == wanted.id && index == wanted.index) return answer;
    for (const auto& [name, answer] : knob_answers)
      if (name == wanted.id) return answer;
    return {};
  }
  Rect floating_area(canvas::FloatArea a, canvas::ScreenPt at, canvas::ScreenPt pivot, bool compact) override {
    areas.push_back({a, at, pivot, compact});
    return Rect{at.x, at.y, at.x, at.y};
  }
  std::optional<Rect> area_last_rect(canvas::FloatArea a) const override {
    for (const auto& [which, r] : last_rects)
      if (which == a) return r;
    return std::nullopt;
  }
  bool files_hovering() const override { return hovering_files; }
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
