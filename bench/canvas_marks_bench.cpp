// The canvas's rulers, guides and readouts layers in one frame, headless through a
// recording painter: 200 guides across the view (each a knob, a line widget and two
// painted lines), the ruler call, the layout readout's pill and the pills' areas. Aim:
// under 1 ms a frame.
//   build/bench/canvas_marks_bench
#include <benchmark/benchmark.h>

#include "app/canvas/layers.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/canvas/canvas_input.hpp"
#include "design/design.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/region.hpp"

namespace {

using namespace tavelo::app;
namespace gui = zorl::gui;

// A toolkit that answers nothing and keeps nothing, so the layers' own work is measured.
class QuietSurface final : public canvas::Surface {
 public:
  gui::Context* ctx = nullptr;
  gui::RecordingPainter* recording = nullptr;
  void drop_enter_and_space() override {}
  canvas::Allocation allocate() override { return {}; }
  std::optional<WidgetId> focused() const override { return std::nullopt; }
  void take_focus(WidgetId) override {}
  void lock_arrows(WidgetId) override {}
  void describe(WidgetId, std::string_view, bool, std::optional<std::string>) override {}
  canvas::ScreenPt content_size() const override { return {1280, 800}; }
  CanvasState::NavFlags navigate(zorl::canvas::Camera2d&, const canvas::NavRequest&) override { return {}; }
  gui::Context& context() override { return *ctx; }
  const gui::Painter& painter() const override { return *recording; }
  void set_cursor(canvas::Cursor) override {}
  void request_repaint_after(double) override {}
  canvas::KnobInput knob(const canvas::KnobRequest&) override { return {}; }
  Rect floating_area(canvas::FloatArea, canvas::ScreenPt at, canvas::ScreenPt, bool) override {
    return {at.x, at.y, at.x, at.y};
  }
  std::optional<Rect> area_last_rect(canvas::FloatArea) const override { return std::nullopt; }
};

void GuidesAndReadouts(benchmark::State& state) {
  FakeHost host;
  App app = App::with_library(host, tavelo::production::Library{});
  Doc& d = app.front;
  d.design.guides.clear();
  const auto count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    d.design.guides.push_back({i % 2 == 0, -90.0 + 180.0 * i / count});
  }
  app.canvas_rect = {0, 0, 1280, 800};
  const canvas::View view = canvas::View::of(d.camera, app.canvas_rect);
  // One selected square, so the layout readout shows the note below.
  using tavelo::design::Node;
  tavelo::design::Area square;
  square.rings.push_back({Node::corner({-5, -5}), Node::corner({5, -5}), Node::corner({5, 5}), Node::corner({-5, 5})});
  d.selection = {d.design.add(std::move(square), tavelo::design::params::Style::Tatami, tavelo::ThreadIndex{0})};
  canvas_state(app).flash_note = std::pair{std::string("Guide, 10.0 mm right of centre"), std::optional<double>{}};
  QuietSurface surface;
  gui::FrameDriver driver;
  const zorl::theme::Tokens tokens = zorl::theme::Tokens::get();
  canvas::CanvasInput input;
  std::size_t shapes = 0;
  for (auto _ : state) {
    driver.frame([&](gui::Region& root) {
      gui::RecordingPainter recording;
      surface.ctx = &root.ctx();
      surface.recording = &recording;
      const canvas::LayerFrame f{app, surface, recording, view, tokens, input, std::nullopt};
      canvas::rulers_and_guides(f);
      canvas::readouts_and_areas(f);
      shapes = recording.shapes().size();
    });
  }
  state.counters["shapes"] = static_cast<double>(shapes);
}
BENCHMARK(GuidesAndReadouts)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
