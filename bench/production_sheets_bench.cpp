// The production sheets over bench/sample_designs.hpp's big design (about 300,000
// stitches), headless: a whole frame of the window with the export sheet or the threads
// and needles sheet open (a fifteen-needle machine, so the threads sheet draws its needle
// rows and grid too) against the same frame with an empty sheet of the same width, and
// one keystroke in the threads sheet's name box, which re-plans the design as every edit
// does. The export sheet is the registered body, whatever it draws now.
//   build/bench/production_sheets_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string_view>

#include "app/dialogs/sheet.hpp"
#include "app/shell/production_sheets.hpp"
#include "app_window.hpp"
#include "sample_designs.hpp"
#include "zorl/gui/access.hpp"
#include "zorl/gui/context.hpp"
#include "production/production.hpp"

namespace {

namespace gui = zorl::gui;
namespace app = tavelo::app;
using bench_app::Window;

// Which sheet a frame shows.
enum class Sheet : int { Empty = 0, Export = 1, Threads = 2 };

// Time spent inside the open sheet's body, frame after frame.
struct BodyClock {
  double seconds = 0.0;
  std::size_t frames = 0;
  double mean_us() const { return frames == 0 ? 0.0 : seconds * 1e6 / static_cast<double>(frames); }
};

// Wraps the registered body of `kind` so that each call is timed into `clock`.
void time_body(Window& w, app::SheetKind kind, BodyClock& clock) {
  app::dialogs::SheetBody& body = w.window->sheets()[kind];
  auto inner = body.body;
  body.body = [inner, &clock](gui::Region& ui, app::App& state) {
    const auto start = std::chrono::steady_clock::now();
    auto shown = inner(ui, state);
    clock.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++clock.frames;
    return shown;
  };
}

// The window with the big design planned and the sheet open, a few frames on.
void open(Window& w, Sheet sheet) {
  app::App& a = w.window->app();
  a.front.design = bench_designs::big_design();
  a.front.replan = true;
  a.machine() = tavelo::production::machines()[0];  // fifteen needles
  a.export_format() = a.machine().format;
  if (sheet == Sheet::Empty) {
    // The export sheet's width and frame with nothing in its body or footer.
    w.window->sheets()[app::SheetKind::Export] = app::dialogs::SheetBody{
        "", "Empty",
        [](gui::Region& ui, app::App& state) { return app::dialogs::sheet_shell(ui, state, "Empty", "", {}, {}); }};
  }
  a.open_sheet(sheet == Sheet::Threads ? app::SheetKind::Threads : app::SheetKind::Export);
  for (int i = 0; i < 5; ++i) w.frame();
}

std::size_t stitch_count(const app::App& a) { return a.front.plan.count(tavelo::pattern::Cmd::Stitch); }

void BM_SheetFrame(benchmark::State& state) {
  const auto sheet = static_cast<Sheet>(state.range(0));
  Window w;
  open(w, sheet);
  app::App& a = w.window->app();
  if (a.sheet == app::SheetKind::None) {
    state.SkipWithError("the sheet closed");
    return;
  }
  BodyClock clock;
  time_body(w, a.sheet, clock);
  for (auto _ : state) w.frame();
  state.counters["stitches"] = static_cast<double>(stitch_count(a));
  state.counters["sheet_us"] = clock.mean_us();
  state.SetLabel(sheet == Sheet::Empty ? "empty sheet" : sheet == Sheet::Export ? "export sheet" : "threads sheet");
}
BENCHMARK(BM_SheetFrame)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"sheet"})->Unit(benchmark::kMicrosecond);

// The last frame's node with this label, when it has bounds.
std::optional<gui::Rect> node(Window& w, std::string_view label) {
  for (const gui::AccessNode& n : w.driver.ctx().last_access_tree().nodes) {
    if (n.label == label && n.bounds) return n.bounds;
  }
  return std::nullopt;
}

// One character typed into the first thread's name box, or taken out again, and the
// frame that shows it: the thread renamed, the design marked and re-planned.
void BM_NameKeystroke(benchmark::State& state) {
  Window w;
  w.driver.ctx().set_accessibility(true);
  open(w, Sheet::Threads);
  const auto box = node(w, "Thread 1 name");
  if (!box) {
    state.SkipWithError("no name box");
    return;
  }
  w.driver.move_to(gui::centre_of(*box));
  w.frame();
  w.driver.press();
  w.frame();
  w.driver.release();
  w.frame();
  app::App& a = w.window->app();
  const std::string before = a.front.design.threads[0].name;
  w.driver.text("a");
  w.frame();
  if (a.front.design.threads[0].name == before) {
    state.SkipWithError("the name box took no typing");
    return;
  }
  bool typed = true;
  for (auto _ : state) {
    if (typed) {
      w.driver.key(gui::Key::Backspace, true, {});
    } else {
      w.driver.text("a");
    }
    w.frame();
    state.PauseTiming();
    if (typed) {
      w.driver.key(gui::Key::Backspace, false, {});
      w.frame();
    }
    typed = !typed;
    state.ResumeTiming();
  }
  state.counters["stitches"] = static_cast<double>(stitch_count(a));
}
BENCHMARK(BM_NameKeystroke)->Unit(benchmark::kMillisecond);

// The reference for the keystroke: the same window and sheet with the design marked
// changed and nothing typed, so the frame pays only the re-plan every edit asks for.
void BM_ReplanFrame(benchmark::State& state) {
  Window w;
  open(w, Sheet::Threads);
  app::App& a = w.window->app();
  for (auto _ : state) {
    a.mark_changed();
    w.frame();
  }
  state.counters["stitches"] = static_cast<double>(stitch_count(a));
}
BENCHMARK(BM_ReplanFrame)->Unit(benchmark::kMillisecond);

}  // namespace
