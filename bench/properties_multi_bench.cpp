// The properties panel's frame with 500 objects selected: all in one style (the shared
// settings card) and in two styles (the direction card), with nothing edited, and with
// one row edited every frame through a typed field, which writes the shared settings back
// to the 500 objects in the frame. Headless, and in the real window under
// scripts/with-xvfb.sh.
//   build/bench/properties_multi_bench
//   scripts/with-xvfb.sh build/bench/properties_multi_bench
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/properties/cards.hpp"
#include "app_window.hpp"
#include "app/shell/frame.hpp"
#include "product/tavelo.hpp"
#include "themes/themes.hpp"
#include "ui/look.hpp"
#include "ui/theme.hpp"
#include "ui/ui.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui_window/window.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"

namespace {

namespace gui = zorl::gui;
namespace app = tavelo::app;
namespace design = tavelo::design;
using design::params::Style;

// Frames before the measured ones: the layout settles, and an edited run finds its field,
// focuses it and types its first value.
constexpr int warm_frames = 8;

// The panel over 500 selected objects on a window's context: tatami squares, or tatami and
// satin fill squares by turns. With `edit`, one number field of the settings card is typed
// into every frame: "Row spacing" with one style, "Stitch direction" with two. Both
// styles take the angle, so it stays one value and the field keeps its text; a style
// without one would show "Mixed" after the first edit.
class Panel {
 public:
  Panel(gui::Context& ctx, bool mixed, bool edit) : mixed_(mixed), edit_(edit) {
    bench_app::install_look(ctx);
    // The field is found by its accessible name, then the tree is no longer built.
    ctx.set_accessibility(edit);
    window_ = bench_app::quiet_window(ctx);
    app::App& a = window_->app();
    design::Design& d = a.front.design;
    d.objects.clear();
    for (int i = 0; i < 500; ++i) {
      const double x = 12.0 * (i % 25);
      const double y = 12.0 * (i / 25);
      design::Area area;
      area.rings.push_back({design::Node::corner({x, y}), design::Node::corner({x + 10, y}),
                            design::Node::corner({x + 10, y + 10}), design::Node::corner({x, y + 10})});
      const tavelo::ObjectId id =
          d.add(std::move(area), mixed && i % 2 == 1 ? Style::SatinFill : Style::Tatami, tavelo::ThreadIndex{0});
      // Values that differ, so rows show as mixed.
      d.get(id)->params.spacing = 0.4 + 0.001 * (i % 7);
      a.front.selection.push_back(id);
    }
  }

  // One frame of the panel in a column of its usual width.
  void draw(gui::Region& root) {
    if (edit_ && !field_) focus_field(root.ctx());
    const gui::Rect all = root.available();
    auto column = root.child_at({all.min, {all.min.x + 320.0f, all.max.y}}, gui::Layout::down(), "props");
    app::properties::properties_panel(*column, window_->app());
    if (field_ && frames_ >= typed_from_) {
      const design::params::Params& first = window_->app().front.design.objects.front().params;
      const double now = mixed_ ? first.angle : first.spacing;
      if (now == last_) ++same_frames_;
      last_ = now;
    }
    ++frames_;
  }

  // The keys of the coming frame: once the field edits its text, the first value typed
  // over its selected text, then by turns its last digit rubbed out and a digit typed,
  // "6" and "5" (one style) or "1" and "0" (two), so that every frame writes a new value.
  // One key a frame: the toolkit's editor takes a key and a character typed after it
  // in the next frame anyway.
  std::vector<gui::InputEvent> keys() {
    if (!field_ || frames_ < typed_from_) return {};
    const int step = frames_ - typed_from_;
    if (step == 0) return {gui::event::Text{mixed_ ? "60" : "0.55"}};
    if (step % 2 == 1) {
      return {gui::event::Key{gui::Key::Backspace, gui::Key::Backspace, true, false, {}},
              gui::event::Key{gui::Key::Backspace, gui::Key::Backspace, false, false, {}}};
    }
    const bool six = step % 4 == 2;
    return {gui::event::Text{mixed_ ? (six ? "1" : "0") : (six ? "6" : "5")}};
  }

  // Whether every frame since the first value was typed wrote a new value to the objects.
  bool typed() const { return field_ && frames_ > typed_from_ && same_frames_ == 0; }

 private:
  void focus_field(gui::Context& ctx) {
    const std::string_view label = mixed_ ? "Stitch direction" : "Row spacing";
    for (const gui::AccessNode& n : ctx.last_access_tree().nodes) {
      if (n.label == label && n.role == gui::Role::SpinButton) {
        field_ = n.id;
        ctx.request_focus(n.id);
        ctx.set_accessibility(false);
        // The field turns into a text edit in the next frame and selects its text in the one after.
        typed_from_ = frames_ + 2;
        return;
      }
    }
  }

  bool mixed_;
  bool edit_;
  std::unique_ptr<app::shell::WindowApp> window_;
  std::optional<gui::WidgetId> field_;
  int frames_ = 0;
  int typed_from_ = 0;
  double last_ = 0.0;
  int same_frames_ = 0;
};

// Headless: each iteration is one frame on the frame driver.
void headless(benchmark::State& state, bool mixed, bool edit) {
  gui::FrameDriver driver;
  Panel p(driver.ctx(), mixed, edit);
  const auto frame = [&] {
    for (gui::InputEvent& e : p.keys()) driver.event(std::move(e));
    return driver.frame([&](gui::Region& root) { p.draw(root); });
  };
  for (int i = 0; i < warm_frames; ++i) (void)frame();
  for (auto _ : state) benchmark::DoNotOptimize(frame());
  if (edit && !p.typed()) state.SkipWithError("the typed values did not reach the objects");
}

// In a real 1440 x 920 window: each measured iteration ends with a frame, so the time
// between two is a whole frame with its painting. Without a display it is skipped.
void in_window(benchmark::State& state, bool mixed, bool edit) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no display: run under scripts/with-xvfb.sh");
    return;
  }
  struct Runner final : gui::FrameApp {
    benchmark::State* bench;
    std::unique_ptr<Panel> panel;
    int warm = warm_frames;
    const gui::ViewportCommand close = gui::viewport::Close{};
    Runner(benchmark::State* s, std::unique_ptr<Panel> p) : bench(s), panel(std::move(p)) {}
    void raw_input_hook(gui::Context&, gui::RawInput& raw) override {
      for (gui::InputEvent& e : panel->keys()) raw.events.push_back(std::move(e));
    }
    void ui(gui::Region& root) override {
      panel->draw(root);
      root.ctx().request_repaint();
      if (warm > 0) {
        --warm;
        return;
      }
      if (!bench->KeepRunning()) root.ctx().send_viewport(close);
    }
    // Read as the window closes, while the panel is still there.
    void on_exit() override { *typed = panel->typed(); }
    bool* typed = nullptr;
    gui::ClearColor clear_color(const gui::Visuals&) const override { return {0.95f, 0.95f, 0.95f, 1}; }
    bool persist_memory() const override { return false; }
  };
  gui::WindowOptions options;
  options.title = "properties_multi_bench";
  options.inner_size = {1440, 920};
  bool typed = false;
  auto status = gui::WindowHost(options).run([&](gui::Context& ctx) {
    auto runner = std::make_unique<Runner>(&state, std::make_unique<Panel>(ctx, mixed, edit));
    runner->typed = &typed;
    return runner;
  });
  if (!status) {
    state.SkipWithError(status.error().message.c_str());
  } else if (edit && !typed) {
    state.SkipWithError("the typed values did not reach the objects");
  }
}

// The panel frame: nothing edited, so nothing is written.
void BM_PanelFrame(benchmark::State& state) { headless(state, state.range(0) == 1, false); }
BENCHMARK(BM_PanelFrame)->Arg(0)->Arg(1)->ArgNames({"mixed"})->Unit(benchmark::kMicrosecond);

// The frame of one row typed into: the spacing with one style, the angle with two,
// written back to every object with settings.
void BM_EditedFrame(benchmark::State& state) { headless(state, state.range(0) == 1, true); }
BENCHMARK(BM_EditedFrame)->Arg(0)->Arg(1)->ArgNames({"mixed"})->Unit(benchmark::kMicrosecond);

void BM_PanelFrameWindow(benchmark::State& state) { in_window(state, state.range(0) == 1, false); }
BENCHMARK(BM_PanelFrameWindow)->Arg(0)->Arg(1)->ArgNames({"mixed"})->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_EditedFrameWindow(benchmark::State& state) { in_window(state, state.range(0) == 1, true); }
BENCHMARK(BM_EditedFrameWindow)->Arg(0)->Arg(1)->ArgNames({"mixed"})->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
