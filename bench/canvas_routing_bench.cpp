// The canvas's pointer routing and the drawing tools' previews, one frame each, on the
// headless toolkit: the routing's hover hit test over 5,000 objects (aim: under 1 ms a
// frame), and the previews with a click-to-stitch hover of 40,000 outline pieces, the
// most that is drawn, over a painter that only counts what it is given.
//   build/bench/canvas_routing_bench
#include <benchmark/benchmark.h>

#include <cmath>
#include <optional>
#include <vector>

#include "app/canvas/frame.hpp"
#include "app/canvas/layers.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/auto/clickstitch.hpp"
#include "app/state/canvas/canvas_input.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/theme/tokens.hpp"

namespace {

using namespace tavelo::app;
using tavelo::ThreadIndex;
using tavelo::design::Node;
using tavelo::design::params::Style;

// A painter's canvas that keeps nothing, so a measured loop does not grow a recording.
class CountingCanvas final : public zorl::gui::Canvas {
 public:
  std::size_t count = 0;
  void add(const zorl::gui::Shape&, const zorl::gui::Rect&) override { ++count; }
  void fill(zorl::gui::ShapeSlot, const zorl::gui::Shape&) override {}
  zorl::gui::ShapeSlot reserve(const zorl::gui::Rect&) override { return {}; }
  zorl::gui::PaintMark mark() override { return {}; }
  void reflect_since(const zorl::gui::PaintMark&, float, bool) override {}
  void rotate_since(const zorl::gui::PaintMark&, zorl::gui::Vec2, float) override {}
};

// What routing and the previews ask of the toolkit, answered with nothing.
class QuietSurface final : public canvas::Surface {
 public:
  explicit QuietSurface(const zorl::gui::Painter& painter) : painter_(painter) {}
  zorl::gui::Context* ctx = nullptr;
  void drop_enter_and_space() override {}
  canvas::Allocation allocate() override { return {}; }
  std::optional<WidgetId> focused() const override { return std::nullopt; }
  void take_focus(WidgetId) override {}
  void lock_arrows(WidgetId) override {}
  void describe(WidgetId, std::string_view, bool, std::optional<std::string>) override {}
  canvas::ScreenPt content_size() const override { return {1440, 920}; }
  CanvasState::NavFlags navigate(zorl::canvas::Camera2d&, const canvas::NavRequest&) override { return {}; }
  zorl::gui::Context& context() override { return *ctx; }
  const zorl::gui::Painter& painter() const override { return painter_; }
  void set_cursor(canvas::Cursor) override {}
  void request_repaint_after(double) override {}
  canvas::KnobInput knob(const canvas::KnobRequest&) override { return {}; }
  Rect floating_area(canvas::FloatArea, canvas::ScreenPt, canvas::ScreenPt, bool) override { return Rect::empty(); }
  std::optional<Rect> area_last_rect(canvas::FloatArea) const override { return std::nullopt; }

 private:
  const zorl::gui::Painter& painter_;
};

// 5,000 filled squares and run lines in a grid over a large hoop.
tavelo::design::Design five_thousand() {
  using namespace tavelo::design;
  Design d = Design::make_default();
  d.objects.clear();
  d.hoop.width = 360.0;
  d.hoop.height = 360.0;
  for (int i = 0; i < 5000; ++i) {
    const double x = -175.0 + 5.0 * (i % 70);
    const double y = -175.0 + 5.0 * (i / 70);
    if (i % 2 == 0) {
      Area a;
      a.rings.push_back({Node::corner({x, y}), Node::corner({x + 4, y}), Node::corner({x + 4, y + 4}),
                         Node::corner({x, y + 4})});
      d.add(std::move(a), Style::Tatami, ThreadIndex{0});
    } else {
      d.add(Path{{Node::corner({x, y}), Node::corner({x + 2, y + 1}), Node::corner({x + 4, y + 3})}, false},
            Style::Run, ThreadIndex{0});
    }
  }
  return d;
}

struct Rig {
  Rig() : app(App::with_library(host, tavelo::production::Library{})), painter(counting, {{0, 0}, {1440, 920}}),
          surface(painter) {
    app.front.design = five_thousand();
    app.front.camera.zoom = 2.0;
  }
  FakeHost host;
  App app;
  CountingCanvas counting;
  zorl::gui::Painter painter;
  QuietSurface surface;
  zorl::gui::FrameDriver driver;
};

// The pointer moving over the grid with the Points tool: the hit test runs, the tool's
// handler gets the frame.
void BM_RoutingHoverOverFiveThousandObjects(benchmark::State& state) {
  Rig rig;
  rig.app.tool = Tool::Points;
  const Rect rect{0, 0, 1440, 920};
  const canvas::View view = canvas::View::of(rig.app.front.camera, rect);
  const zorl::theme::Tokens tokens = zorl::theme::Tokens::get();
  (void)rig.driver.frame([&](zorl::gui::Region& r) {
    rig.surface.ctx = &r.ctx();
    int step = 0;
    for (auto _ : state) {
      canvas::CanvasInput in;
      in.hovered = true;
      in.pointer = canvas::ScreenPt{100.0f + static_cast<float>(step % 1200), 100.0f + static_cast<float>(step % 700)};
      ++step;
      const canvas::LayerFrame f{rig.app, rig.surface, rig.painter, view, tokens, in, in.pointer};
      canvas::route_pointer(f);
      benchmark::DoNotOptimize(canvas_state(rig.app).hover_object);
    }
  });
}
BENCHMARK(BM_RoutingHoverOverFiveThousandObjects)->Unit(benchmark::kMicrosecond);

// The Fill tool over a region whose outline has 40,000 pieces.
void BM_PreviewsOfAFortyThousandSegmentHover(benchmark::State& state) {
  Rig rig;
  rig.app.tool = Tool::Fill;
  clickstitch::Hovered hover;
  hover.label = "Fill";
  for (int i = 0; i < 40000; ++i) {
    const double a = 2.0 * M_PI * i / 40000.0;
    const double b = 2.0 * M_PI * (i + 1) / 40000.0;
    hover.segments.push_back({{60.0 * std::cos(a), 60.0 * std::sin(a)}, {60.0 * std::cos(b), 60.0 * std::sin(b)}});
  }
  rig.app.front.hovered() = std::move(hover);
  const Rect rect{0, 0, 1440, 920};
  const canvas::View view = canvas::View::of(rig.app.front.camera, rect);
  const zorl::theme::Tokens tokens = zorl::theme::Tokens::get();
  (void)rig.driver.frame([&](zorl::gui::Region& r) {
    rig.surface.ctx = &r.ctx();
    canvas::CanvasInput in;
    in.hovered = true;
    in.pointer = canvas::ScreenPt{700, 400};
    const canvas::LayerFrame f{rig.app, rig.surface, rig.painter, view, tokens, in, in.pointer};
    for (auto _ : state) {
      canvas::paint_tool_previews(f);
      benchmark::DoNotOptimize(rig.counting.count);
    }
  });
}
BENCHMARK(BM_PreviewsOfAFortyThousandSegmentHover)->Unit(benchmark::kMicrosecond);

}  // namespace
