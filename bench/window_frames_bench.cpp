// Whole frames of the design window in a real 1600 x 1000 window on the X server
// scripts/with-xvfb.sh gives, drawn by Mesa's software renderer as on a computer without
// a working graphics driver: each iteration is one frame from its start to the next,
// the buffer swap included. A bare window of the same size, which only clears, is the
// floor; then the window with an empty design, the badge sample, a digitized-like design
// of 2,000 objects and about 300,000 stitches (the pointer moving over it, panned a step
// a frame, zoomed a wheel step a frame, opened afresh a frame, opened from its file in
// the frame and on a worker, and an object of it moved while the worker re-plans), and
// a name typed into a field a key a frame, and a large photo chosen as artwork. Last, the memory run: cycles of opening one of five designs,
// zooming it, editing it and closing it, with the process's resident memory over time.
// Beside the frames, the copy of the digitized design an edit hands to its worker.
//   scripts/with-xvfb.sh build/bench/window_frames_bench
//   TAVELO_MEMORY_CYCLES=1800 ... --benchmark_filter=Memory   (about an hour of use)
// LP_NUM_THREADS=2 gives the renderer the cores of a small computer. On a software
// renderer the window keeps its picture and draws only what changed, so the bare window's
// frames (which change nothing) cost almost nothing; ZORL_GUI_WHOLE_FRAMES=1 draws every
// frame whole and swaps, the floor of a window that clears and swaps each frame.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/frame.hpp"
#include "app/shell/window.hpp"
#include "app/state/documents/background.hpp"
#include "design/design.hpp"
#include "digitized_engraving.hpp"
#include "project/project.hpp"
#include "stitch/stitch.hpp"
#include "window_bench.hpp"
#include "app/state/commands/key_dispatch.hpp"
#include "app/state/documents/artwork.hpp"
#include "app/state/documents/files.hpp"

#include <stb/stb_image_write.h>

namespace {

namespace gui = zorl::gui;
using tavelo::app::shell::WindowApp;
using tavelo::design::Design;
using tavelo::design::Node;
using tavelo::design::Style;

constexpr gui::Vec2 window_size{1600, 1000};

std::filesystem::path fresh_data_dir() {
  const auto dir = std::filesystem::temp_directory_path() / ("tavelo-window-frames-bench-" + std::to_string(::getpid()));
  // One folder a run, named by the process: it goes when the run ends, where every run
  // had left its own behind.
  static const struct Removed {
    std::filesystem::path path;
    ~Removed() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } removed{dir};
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// `count` small objects in rows of 50, as a digitized picture breaks into them: tatami
// patches, satin columns and running outlines in threads that change every 50 objects.
Design large_design(int count = 2000) {
  Design d = Design::make_default();
  d.threads.clear();
  for (int t = 0; t < (count + 49) / 50; ++t) {
    d.threads.push_back(tavelo::design::Thread::make(
        "T" + std::to_string(t), {static_cast<std::uint8_t>(t * 6 % 240), static_cast<std::uint8_t>(250 - t * 6 % 240), 120}));
  }
  const auto square = [](double x, double y, double s) {
    return std::vector<Node>{Node::corner({x, y}), Node::corner({x + s, y}), Node::corner({x + s, y + s}),
                             Node::corner({x, y + s})};
  };
  constexpr double pitch = 10.5, side = 10.0;
  for (int i = 0; i < count; ++i) {
    const double x = -262.0 + (i % 50) * pitch, y = -210.0 + (i / 50) * pitch;
    const tavelo::ThreadIndex thread{static_cast<std::size_t>(i / 50)};
    switch (i % 5) {
      case 0:
      case 1:
      case 2: d.add(tavelo::design::Area{{square(x, y, side)}}, Style::Tatami, thread); break;
      case 3: {
        tavelo::design::Column c{{Node::corner({x, y}), Node::corner({x + 0.8 * side, y + 0.95 * side})},
                                 {Node::corner({x + 0.25 * side, y}), Node::corner({x + side, y + 0.75 * side})}, {}};
        d.add(c, Style::Satin, thread);
        break;
      }
      default:
        d.add(tavelo::design::Path{{Node::corner({x, y}), Node::corner({x + 0.95 * side, y + 0.2 * side}),
                                    Node::corner({x + 0.1 * side, y + 0.95 * side})},
                                   false},
              Style::Run, thread);
        break;
    }
  }
  return d;
}

std::optional<Design> design_of(std::int64_t which) {
  switch (which) {
    case 1: {
      auto loaded = tavelo::project::load(TAVELO_BADGE);
      if (!loaded) return std::nullopt;
      return std::move(loaded->design);
    }
    case 2: return large_design();
    default: return std::nullopt;
  }
}

const char* label_of(std::int64_t which) {
  switch (which) {
    case 1: return "badge";
    case 2: return "2,000 objects";
    default: return "empty design";
  }
}

std::vector<gui::InputEvent> none(gui::Context&, std::int64_t) { return {}; }

// The design window made in `window`, past its first-run sheet, with no sheet open.
WindowApp& open_window(std::unique_ptr<gui::FrameApp>& window, gui::Context& ctx) {
  window = tavelo::app::shell::create_window_app(ctx);
  auto& shell = static_cast<WindowApp&>(*window);
  shell.app().library.setup_done = true;
  shell.app().sheet = tavelo::app::SheetKind::None;
  return shell;
}

// The design window with `which` design in front, `input(ctx, frame)` its events.
template <class Input>
void app_frames(benchmark::State& state, const char* title, std::int64_t which, Input input, bool wheel_pans = false) {
  ::setenv("TAVELO_DATA_DIR", fresh_data_dir().c_str(), 1);
  std::unique_ptr<gui::FrameApp> window;
  std::uint64_t generation = 0;
  bench_window::run_in_window(
      state, title, window_size,
      [&](gui::Context& ctx) {
        auto& shell = open_window(window, ctx);
        if (wheel_pans) shell.app().navigation.wheel_pans = true;
        if (auto d = design_of(which)) shell.app().show_in_tab(std::move(*d), std::nullopt, shell.host());
        // Planned before the frames are measured, which a large design's worker would not be.
        shell.app().rebuild();
      },
      [&](gui::Region& root) {
        auto& shell = static_cast<WindowApp&>(*window);
        shell.ui(root);
        if (root.ctx().pass() <= 4) generation = shell.app().front.plan_generation;
      },
      input);
  if (window) {
    auto& shell = static_cast<WindowApp&>(*window);
    state.counters["stitches"] = static_cast<double>(shell.app().front.plan.stitches.size());
    state.counters["objects"] = static_cast<double>(shell.app().front.design.objects.size());
    state.counters["replans"] = static_cast<double>(shell.app().front.plan_generation - generation);
  }
  state.SetLabel(label_of(which));
}

// The floor: a window of the same size that clears and draws nothing.
void BM_BareWindow(benchmark::State& state) {
  bench_window::run_in_window(state, "window_frames_bench bare", window_size, [](gui::Context&) {},
                              [](gui::Region&) {}, none);
}
BENCHMARK(BM_BareWindow)->Unit(benchmark::kMillisecond)->Iterations(100)->UseRealTime();

// The pointer moving over the canvas, a point a frame.
void BM_PointerOverCanvas(benchmark::State& state) {
  app_frames(state, "window_frames_bench pointer", state.range(0), [](gui::Context&, std::int64_t frame) {
    return std::vector<gui::InputEvent>{
        gui::event::PointerMoved{{700.0f + static_cast<float>(frame % 40), 500.0f}}};
  });
}
BENCHMARK(BM_PointerOverCanvas)->Unit(benchmark::kMillisecond)->Iterations(100)->UseRealTime()->Arg(0)->Arg(1)->Arg(2);

// The wheel over the large design, a step a frame, 20 one way and 20 back: with the
// wheel set to pan, and as it comes (a zoom a step).
auto wheel_steps(float step) {
  return [step](gui::Context&, std::int64_t frame) {
    if (frame < 0) return std::vector<gui::InputEvent>{gui::event::PointerMoved{{700.0f, 500.0f}}};
    const float dy = (frame / 20) % 2 == 0 ? step : -step;
    return std::vector<gui::InputEvent>{gui::event::Scroll{{0.0f, dy}, {}}};
  };
}
void BM_PanLargeDesign(benchmark::State& state) {
  app_frames(state, "window_frames_bench pan", 2, wheel_steps(12.0f), true);
}
BENCHMARK(BM_PanLargeDesign)->Unit(benchmark::kMillisecond)->Iterations(100)->UseRealTime();
void BM_ZoomLargeDesign(benchmark::State& state) {
  app_frames(state, "window_frames_bench zoom", 2, wheel_steps(12.0f));
}
BENCHMARK(BM_ZoomLargeDesign)->Unit(benchmark::kMillisecond)->Iterations(100)->UseRealTime();

// The large design opened in a new tab each frame: the frame it opens in, the plan
// included when the window's thread makes it.
void BM_OpenLargeDesign(benchmark::State& state) {
  ::setenv("TAVELO_DATA_DIR", fresh_data_dir().c_str(), 1);
  std::unique_ptr<gui::FrameApp> window;
  const Design large = large_design();
  bench_window::run_in_window(
      state, "window_frames_bench open", window_size,
      [&](gui::Context& ctx) { open_window(window, ctx); },
      [&](gui::Region& root) {
        auto& shell = static_cast<WindowApp&>(*window);
        if (root.ctx().pass() > 3) shell.app().show_in_tab(large.clone(), std::nullopt, shell.host());
        shell.ui(root);
      },
      none);
  state.SetLabel("2,000 objects");
}
BENCHMARK(BM_OpenLargeDesign)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

// Milliseconds on the steady clock.
double now_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Opens a design of `objects` objects with `open` over and over, each time closed once its
// stitches are shown. Counters, averaged over the opens: the frame the open is asked in
// (to the next frame's start), the time until the stitches are shown, the longest frame
// in between and the longest stretch of work on the window's thread in one frame.
template <class Open>
void open_rows(benchmark::State& state, const char* title, std::size_t objects, Open open) {
  std::unique_ptr<gui::FrameApp> window;
  double frame_start = 0, asked = -1, first_sum = 0, shown_sum = 0, longest = 0, longest_work = 0;
  int opens = 0, shown = 0;
  bool first_pending = false;
  bench_window::run_in_window(
      state, title, window_size, [&](gui::Context& ctx) { open_window(window, ctx); },
      [&](gui::Region& root) {
        auto& shell = static_cast<WindowApp&>(*window);
        auto& app = shell.app();
        const double start = now_ms();
        if (frame_start > 0 && asked >= 0) longest = std::max(longest, start - frame_start);
        if (first_pending) {
          first_sum += start - asked;
          first_pending = false;
        }
        frame_start = start;
        if (root.ctx().pass() > 3) {
          const bool in = app.front.design.objects.size() == objects && !app.front.opening &&
                          !app.front.plan.stitches.empty() && !app.front.background_plan;
          if (asked >= 0 && in) {
            shown_sum += start - asked;
            ++shown;
            asked = -1;
            app.remove_tab(app.front_index, shell.host());
          } else if (asked < 0) {
            asked = start;
            first_pending = true;
            ++opens;
            open(shell);
          }
        }
        shell.ui(root);
        if (root.ctx().pass() > 4) longest_work = std::max(longest_work, now_ms() - start);
      },
      none);
  if (shown > 0) {
    state.counters["first_frame_ms"] = first_sum / opens;
    state.counters["shown_ms"] = shown_sum / shown;
    state.counters["longest_frame_ms"] = longest;
    state.counters["longest_work_ms"] = longest_work;
    state.counters["opens"] = shown;
  }
}

// The large design saved to a file and opened over and over, each time its stitches are
// shown then closed: read, made and planned in the frame that opens it (0, as opening
// once did), read in that frame and planned on a worker (2, as it did next) or all of it
// on a worker while the tab shows its progress (1). Counters, averaged over the
// opens: the frame the open is asked in (to the next frame's start), the time until the
// stitches are shown, and the longest frame in between.
void BM_OpenLargeFile(benchmark::State& state) {
  const bool on_worker = state.range(0) == 1;
  const bool plan_on_worker = state.range(0) == 2;
  const auto dir = fresh_data_dir();
  ::setenv("TAVELO_DATA_DIR", dir.c_str(), 1);
  const std::filesystem::path file = dir / "large.tavel";
  if (!tavelo::project::save(large_design(), file, "bench")) {
    state.SkipWithError("could not write the design");
    return;
  }
  open_rows(state, "window_frames_bench open file", 2000, [&](WindowApp& shell) {
    auto& app = shell.app();
    if (on_worker) {
      open_project(app, file, shell.host());
    } else {
      auto loaded = tavelo::project::load(file);
      app.show_in_tab(std::move(loaded->design), file, shell.host());
      if (!plan_on_worker) app.rebuild();
    }
  });
  state.SetLabel(on_worker        ? "2,000 objects, on a worker"
                 : plan_on_worker ? "2,000 objects, read in the frame, planned on a worker"
                                  : "2,000 objects, in the frame");
}
BENCHMARK(BM_OpenLargeFile)->Unit(benchmark::kMillisecond)->Iterations(150)->UseRealTime()->Arg(0)->Arg(2)->Arg(1);

// Moves the object at `moved` half a millimetre each time the plan of the last move is
// in, and counts the frames while the worker re-plans, the time from each move to its
// stitches, the longest frame and the longest work on the window's thread (and that of
// the frame the plan lands in); on average, the move itself, the work of the frame it is
// made in and of the frame its plan lands in, and of each the part the document's update
// takes. `keep` false drops what the last plan kept before each
// move. Hands back the window, for counters read from its state.
std::unique_ptr<gui::FrameApp> edit_rows(benchmark::State& state, const char* name, std::function<Design()> make,
                                         std::size_t moved, bool keep) {
  ::setenv("TAVELO_DATA_DIR", fresh_data_dir().c_str(), 1);
  std::unique_ptr<gui::FrameApp> window;
  double frame_start = 0, edited = -1, replan_sum = 0, longest = 0, longest_work = 0, landing_work = 0;
  // Sums over the edits and landings: the edit itself, the frame's work in both frames
  // and the parts of it the document's update takes (the plan handed out or taken in) and
  // the undo step of the edit.
  double edit_sum = 0, edit_work_sum = 0, edit_update_sum = 0, edit_commit_sum = 0, first_commit = 0,
         landing_work_sum = 0, landing_update_sum = 0;
  int replans = 0, frames = 0, replan_frames = 0, edits = 0, landings = 0;
  std::uint64_t generation = 0;
  bench_window::run_in_window(
      state, name, window_size,
      [&](gui::Context& ctx) {
        auto& shell = open_window(window, ctx);
        shell.app().show_in_tab(make(), std::nullopt, shell.host());
        shell.app().rebuild();
      },
      [&](gui::Region& root) {
        auto& shell = static_cast<WindowApp&>(*window);
        auto& app = shell.app();
        const double start = now_ms();
        if (frame_start > 0 && root.ctx().pass() > 4) longest = std::max(longest, start - frame_start);
        frame_start = start;
        if (root.ctx().pass() > 3 && !app.front.background_plan && !app.front.replan) {
          if (edited >= 0 && app.front.plan_generation != generation) {
            replan_sum += start - edited;
            replan_frames += frames;
            ++replans;
            edited = -1;
          }
          if (edited < 0) {
            if (!keep) app.front.plan_memory.reset();
            app.front.selection = {app.front.design.objects[moved].id};
            const double edit_start = now_ms();
            nudge(app, 0.5, 0.0);
            edit_sum += now_ms() - edit_start;
            ++edits;
            generation = app.front.plan_generation;
            edited = start;
            frames = 0;
          }
        }
        const bool edit_frame = frames == 0 && edited == start;
        ++frames;
        const std::uint64_t before = app.front.plan_generation;
        // The frame brings the document up to date first thing; done here once more it
        // is timed alone, and the frame's own call finds nothing left to do.
        const double update_start = now_ms();
        app.rebuild_in_frame();
        const double update = now_ms() - update_start;
        // The undo step the frame's idle work records for the edit, timed alone the same way.
        const double commit_start = now_ms();
        if (edit_frame) app.front.history.commit(app.front.design);
        const double commit = now_ms() - commit_start;
        shell.ui(root);
        const double work = now_ms() - start;
        if (root.ctx().pass() > 4) longest_work = std::max(longest_work, work);
        if (app.front.plan_generation != before) {
          landing_work = std::max(landing_work, work);
          landing_work_sum += work;
          landing_update_sum += update;
          ++landings;
        }
        if (edit_frame) {
          edit_work_sum += work;
          edit_update_sum += update;
          // The first step after the design opened meets an undo base taken before any
          // stitches were made, so every object differs from it by its caches: apart.
          if (edits == 1) {
            first_commit = commit;
          } else {
            edit_commit_sum += commit;
          }
        }
      },
      none);
  if (replans > 0) {
    state.counters["replan_ms"] = replan_sum / replans;
    state.counters["replan_frames"] = static_cast<double>(replan_frames) / replans;
    state.counters["longest_frame_ms"] = longest;
    state.counters["longest_work_ms"] = longest_work;
    state.counters["landing_work_ms"] = landing_work;
    state.counters["edit_ms"] = edit_sum / std::max(edits, 1);
    state.counters["edit_frame_ms"] = edit_work_sum / std::max(edits, 1);
    state.counters["edit_update_ms"] = edit_update_sum / std::max(edits, 1);
    state.counters["edit_commit_ms"] = edit_commit_sum / std::max(edits - 1, 1);
    state.counters["first_commit_ms"] = first_commit;
    state.counters["landing_frame_ms"] = landing_work_sum / std::max(landings, 1);
    state.counters["landing_update_ms"] = landing_update_sum / std::max(landings, 1);
    state.counters["replans"] = replans;
  }
  return window;
}

// One object of the large design moved half a millimetre each time the plan of the last
// move is in, the object at the second argument's place in the sewing order: the frames
// while the worker re-plans, and the time from the move to its stitches. 0 drops what
// the last plan kept before each move (a plan from nothing, as before), 1 keeps it.
void BM_EditLargeDesign(benchmark::State& state) {
  const bool keep = state.range(0) == 1;
  const auto moved = static_cast<std::size_t>(state.range(1));
  edit_rows(state, "window_frames_bench edit", [] { return large_design(); }, moved, keep);
  state.SetLabel(keep ? "2,000 objects, the last plan kept" : "2,000 objects, planned from nothing");
}
BENCHMARK(BM_EditLargeDesign)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(150)
    ->UseRealTime()
    ->Args({0, 1000})
    ->Args({1, 1000})
    ->Args({0, 1900})
    ->Args({1, 1900});

// The assembly of the large design after one object moved, on this thread, as the worker
// runs it: from nothing (0) or from what the last plan kept (1); the object at the second
// argument's place. Its stitches were made again before the clock runs, as generation is
// cached per object either way.
void BM_ReplanAfterEdit(benchmark::State& state) {
  const bool keep = state.range(0) == 1;
  const auto moved = static_cast<std::size_t>(state.range(1));
  Design design = large_design();
  tavelo::lettering::FontCache fonts;
  tavelo::stitch::ensure_cache(design, fonts);
  const auto resident = [] {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, in_memory = 0;
    statm >> pages >> in_memory;
    return static_cast<double>(in_memory) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
  };
  std::shared_ptr<tavelo::app::PlanMemory> memory;
  const double before = resident();
  (void)tavelo::app::assemble_again(design, memory);
  // What a document keeps beside its plan for the next one.
  state.counters["kept_mb"] = resident() - before;
  double dx = 0.5;
  std::size_t stitches = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto& o = design.objects[moved];
    for (auto& ring : std::get<tavelo::design::Area>(o.shape).rings) {
      for (Node& n : ring) n.p.x += dx;
    }
    dx = -dx;
    o.invalidate();
    tavelo::stitch::ensure_cache(design, fonts);
    if (!keep) memory.reset();
    state.ResumeTiming();
    stitches = tavelo::app::assemble_again(design, memory).stitches.size();
  }
  state.counters["stitches"] = static_cast<double>(stitches);
  state.SetLabel(keep ? "the last plan kept" : "from nothing");
}
BENCHMARK(BM_ReplanAfterEdit)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Args({0, 1000})
    ->Args({1, 1000})
    ->Args({0, 1900})
    ->Args({1, 1900});

// A photo as a phone makes one, 4000 x 3000: a JPEG of a few megabytes, smooth colour with
// grain; written once a run into the data folder.
std::filesystem::path large_photo() {
  const auto path = std::filesystem::temp_directory_path() / ("tavelo-window-frames-photo-" + std::to_string(::getpid()) + ".jpg");
  if (std::filesystem::exists(path)) return path;
  constexpr int w = 4000, h = 3000;
  std::vector<std::uint8_t> rgb(std::size_t{w} * h * 3);
  std::uint32_t grain = 12345;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* px = &rgb[(std::size_t{static_cast<std::size_t>(y)} * w + static_cast<std::size_t>(x)) * 3];
      grain = grain * 1664525u + 1013904223u;
      const int noise = static_cast<int>(grain >> 27) - 16;
      px[0] = static_cast<std::uint8_t>(std::clamp(x * 255 / w + noise, 0, 255));
      px[1] = static_cast<std::uint8_t>(std::clamp(y * 255 / h + noise, 0, 255));
      px[2] = static_cast<std::uint8_t>(std::clamp(((x / 250 + y / 250) % 2) * 160 + 40 + noise, 0, 255));
    }
  }
  if (stbi_write_jpg(path.c_str(), w, h, 3, rgb.data(), 90) == 0) return {};
  return path;
}

// The person choosing that photo as artwork 20 frames after the last one came in, its
// sheet closed again once it is in: read in the frame it is chosen (0), as a picture an
// agent names is, or on a worker while the frames go on (1), as the window reads a chosen
// one. "longest_ms" is the run's longest frame, the one a person feels; "pictures" those
// that came in.
void BM_ChooseLargePicture(benchmark::State& state) {
  const bool worker = state.range(0) == 1;
  const std::filesystem::path photo = large_photo();
  if (photo.empty()) {
    state.SkipWithError("the photo could not be written");
    return;
  }
  ::setenv("TAVELO_DATA_DIR", fresh_data_dir().c_str(), 1);
  std::unique_ptr<gui::FrameApp> window;
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> last;
  double longest = 0.0;
  std::int64_t frame = 0;
  std::int64_t settled_at = 0;
  int landed = 0;
  bench_window::run_in_window(
      state, "window_frames_bench picture", window_size, [&](gui::Context& ctx) { open_window(window, ctx); },
      [&](gui::Region& root) {
        auto& shell = static_cast<WindowApp&>(*window);
        auto& app = shell.app();
        const Clock::time_point now = Clock::now();
        if (last && frame > 8) longest = std::max(longest, std::chrono::duration<double, std::milli>(now - *last).count());
        last = now;
        const bool waiting = app.front.artwork_opening != nullptr;
        if (!waiting && frame >= settled_at + 20) {
          app.front.artwork.reset();
          if (worker) {
            tavelo::app::open_chosen_artwork(app, photo, shell.host());
          } else {
            tavelo::app::open_artwork(app, photo, shell.host());
          }
        }
        shell.ui(root);
        // Only the picture's arrival is measured, not the sheet it opens.
        if (app.sheet == tavelo::app::SheetKind::AutoDigitize) {
          app.close_sheet();
          if (app.front.artwork) ++landed;
          settled_at = frame;
        }
        ++frame;
      },
      none);
  state.counters["longest_ms"] = longest;
  state.counters["pictures"] = landed;
  state.SetLabel(worker ? "read on a worker" : "read in the frame");
  std::filesystem::remove(photo);
}
BENCHMARK(BM_ChooseLargePicture)->Unit(benchmark::kMillisecond)->Iterations(500)->UseRealTime()->Arg(0)->Arg(1);

// A key a frame into the design's name field: a letter, then Backspace, over and over.
void BM_TypeIntoField(benchmark::State& state) {
  app_frames(state, "window_frames_bench typing", 0, [](gui::Context& ctx, std::int64_t frame) {
    ctx.set_accessibility(true);
    std::vector<gui::InputEvent> out;
    if (frame < 0) {
      for (const gui::AccessNode& n : ctx.last_access_tree().nodes) {
        if (n.label == "Design name") out.push_back(gui::event::AccessRequest{gui::AccessAction::Focus, n.id});
      }
      return out;
    }
    const gui::Key key = frame % 2 == 0 ? gui::Key::A : gui::Key::Backspace;
    out.push_back(gui::event::Key{key, key, true, false, {}});
    if (key == gui::Key::A) out.push_back(gui::event::Text{"a"});
    out.push_back(gui::event::Key{key, key, false, false, {}});
    return out;
  });
}
BENCHMARK(BM_TypeIntoField)->Unit(benchmark::kMillisecond)->Iterations(100)->UseRealTime();

// The process's resident memory in MB.
double resident_mb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Cycles of a person's use, 20 frames each: a design opens in a new tab (the badge or one
// of four digitized-like designs of 60 to 2,000 objects, in turn), the wheel zooms in and
// out over it, everything is selected and moved (a re-plan), and the tab closes two frames
// before the cycle ends. The resident memory is taken twice a cycle, beside the bytes in
// use: in the frame of the close (`rss_*`, `growth_*`), where the allocator still holds
// what the closed design let go, and in the cycle's last frame (`settled_*`), once the
// window has handed that back as it does a frame after a close: what the window holds
// between designs; `own_*` is the settled memory less the pages of files, as medians;
// `scratch_values_*`, `kept_values_*` and `memory_file_kb_*` what the window's memory of
// widgets holds then (a closed design's panels leave none of theirs behind). The
// growth is from the end of the fifth cycle (each design met once: fonts, caches and pools
// are grown by then) to the end, and from the fiftieth (the allocator's heaps grown to
// their working size). TAVELO_MEMORY_CYCLES sets the cycles (1,800 cycles of 20 frames
// is about an hour at 10 frames a second); a line a 50 cycles goes to stderr.
std::int64_t memory_cycles() {
  const char* v = std::getenv("TAVELO_MEMORY_CYCLES");
  const long n = v != nullptr ? std::strtol(v, nullptr, 10) : 0;
  return n > 0 ? n : 60;
}
constexpr std::int64_t cycle_frames = 20;
constexpr std::int64_t close_step = cycle_frames - 3;
const bool trim_after_close = [] {
  const char* v = std::getenv("TAVELO_MEMORY_TRIM");
  return v != nullptr && std::string_view(v) == "1";
}();

// The bytes the program holds from the allocator in MB (all its heaps and its own
// mappings): what it uses, as against what the allocator keeps for reuse.
double allocated_mb() {
  const struct mallinfo2 m = ::mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// The resident memory in MB by kind of mapping, from /proc/self/smaps: the allocator's main
// heap, anonymous mappings (other threads' arenas, large blocks, the renderer's own buffers),
// shared memory (the X server's image segments) and files (code and fonts).
struct ResidentByKind {
  double heap = 0, anonymous = 0, shared = 0, files = 0;
};
ResidentByKind resident_by_kind() {
  ResidentByKind out;
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  double* kind = nullptr;
  while (std::getline(smaps, line)) {
    if (line.empty()) continue;
    if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
      // "start-end perms offset dev inode   path": the path is the sixth field.
      std::size_t at = 0;
      for (int field = 0; field < 5 && at != std::string::npos; ++field) {
        at = line.find_first_not_of(' ', line.find(' ', at));
      }
      const std::string_view path = at == std::string::npos ? std::string_view{} : std::string_view(line).substr(at);
      if (path == "[heap]") kind = &out.heap;
      else if (path.empty() || path.starts_with("[anon")) kind = &out.anonymous;
      else if (path.starts_with("/SYSV") || path.starts_with("/dev/shm") || path.starts_with("/memfd")) kind = &out.shared;
      else if (path.starts_with("[")) kind = &out.anonymous;  // stacks and the like
      else kind = &out.files;
    } else if (kind != nullptr && line.starts_with("Rss:")) {
      *kind += std::strtod(line.c_str() + 4, nullptr) / 1024.0;
    }
  }
  return out;
}

void BM_MemoryCycles(benchmark::State& state) {
  ::setenv("TAVELO_DATA_DIR", fresh_data_dir().c_str(), 1);
  std::unique_ptr<gui::FrameApp> window;
  std::vector<Design> designs;
  if (auto d = design_of(1)) designs.push_back(std::move(*d));
  for (const int n : {60, 200, 400, 2000}) designs.push_back(large_design(n));
  std::vector<double> rss, used, settled;
  // The settled memory without the pages of files (code, fonts), which the kernel drops
  // and reads again as the machine's other work needs room: the program's own part.
  std::vector<double> own;
  // What the window's memory of widgets holds between designs: scratch values, kept values
  // (open flags, widths) and the bytes of the file it would save.
  std::vector<double> scratch_values, kept_values, file_kb;
  double peak = 0;
  bench_window::run_in_window(
      state, "window_frames_bench memory", window_size,
      [&](gui::Context& ctx) { open_window(window, ctx); },
      [&](gui::Region& root) {
        auto& shell = static_cast<WindowApp&>(*window);
        auto& app = shell.app();
        const std::int64_t frame = static_cast<std::int64_t>(root.ctx().pass()) - 4;
        if (frame >= 0) {
          const std::int64_t cycle = frame / cycle_frames, step = frame % cycle_frames;
          if (step == 0) app.show_in_tab(designs[static_cast<std::size_t>(cycle) % designs.size()].clone(), std::nullopt,
                                         shell.host());
          if (step == 9) {
            select_all_key(app);
            nudge(app, 0.5, 0.25);
          }
          if (step == close_step) {
            app.sheet = tavelo::app::SheetKind::None;
            app.remove_tab(app.front_index, shell.host());
            // TAVELO_MEMORY_TRIM=1 hands the allocator's free memory back after each close,
            // which tells memory kept for reuse from memory still in use.
            if (trim_after_close) ::malloc_trim(0);
          }
        }
        shell.ui(root);
        if (frame >= 0 && frame % cycle_frames == close_step) {
          rss.push_back(resident_mb());
          used.push_back(allocated_mb());
          peak = std::max(peak, rss.back());
        }
        if (frame >= 0 && frame % cycle_frames == cycle_frames - 1) {
          settled.push_back(resident_mb());
          const gui::Memory& memory = root.ctx().memory();
          scratch_values.push_back(static_cast<double>(memory.temp_count()));
          kept_values.push_back(static_cast<double>(memory.persisted_count()));
          file_kb.push_back(static_cast<double>(memory.to_text().size()) / 1024.0);
          const ResidentByKind kinds = resident_by_kind();
          own.push_back(kinds.heap + kinds.anonymous + kinds.shared);
          if (settled.size() % 50 == 0) {
            std::fprintf(stderr,
                         "memory: cycle %zu, %.1f MB resident at the close, %.1f MB allocated; settled %.1f MB: heap "
                         "%.1f, anonymous %.1f, shared %.1f, files %.1f MB; %.1f MB allocated; %.0f scratch and %.0f "
                         "kept values\n",
                         settled.size(), rss.back(), used.back(), settled.back(), kinds.heap, kinds.anonymous,
                         kinds.shared, kinds.files, allocated_mb(), scratch_values.back(), kept_values.back());
          }
        }
      },
      [](gui::Context&, std::int64_t frame) {
        std::vector<gui::InputEvent> out{gui::event::PointerMoved{{700.0f, 500.0f}}};
        const std::int64_t step = frame < 0 ? -1 : frame % cycle_frames;
        if (step >= 2 && step < 8) out.push_back(gui::event::Scroll{{0.0f, step < 5 ? 12.0f : -12.0f}, {}});
        return out;
      });
  if (rss.size() > 5) {
    const double base = rss[4];
    state.counters["rss_start_mb"] = base;
    state.counters["rss_end_mb"] = rss.back();
    state.counters["rss_peak_mb"] = peak;
    state.counters["growth_pct"] = (rss.back() - base) / base * 100.0;
    if (rss.size() > 50) state.counters["growth_from_50_pct"] = (rss.back() - rss[49]) / rss[49] * 100.0;
    state.counters["allocated_start_mb"] = used[4];
    state.counters["allocated_end_mb"] = used.back();
    state.counters["cycles"] = static_cast<double>(rss.size());
  }
  if (settled.size() > 5) {
    state.counters["settled_start_mb"] = settled[4];
    state.counters["settled_end_mb"] = settled.back();
    state.counters["settled_growth_pct"] = (settled.back() - settled[4]) / settled[4] * 100.0;
    if (settled.size() > 50) {
      state.counters["settled_growth_from_50_pct"] = (settled.back() - settled[49]) / settled[49] * 100.0;
    }
    state.counters["scratch_values_start"] = scratch_values[4];
    state.counters["scratch_values_end"] = scratch_values.back();
    state.counters["kept_values_start"] = kept_values[4];
    state.counters["kept_values_end"] = kept_values.back();
    state.counters["memory_file_kb_start"] = file_kb[4];
    state.counters["memory_file_kb_end"] = file_kb.back();
  }
  // One cycle's figure swings by a fifth with what the closed design and the workers left
  // at that moment, so the program's own part is compared as medians: of cycles 50 to 99
  // against the last fifty.
  if (own.size() >= 150) {
    const auto median = [](std::vector<double> v) {
      std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
      return v[v.size() / 2];
    };
    const double start = median({own.begin() + 49, own.begin() + 99});
    const double end = median({own.end() - 50, own.end()});
    state.counters["own_start_mb"] = start;
    state.counters["own_end_mb"] = end;
    state.counters["own_growth_from_50_pct"] = (end - start) / start * 100.0;
  }
  state.SetLabel("open, zoom, edit, close; five designs");
}
BENCHMARK(BM_MemoryCycles)->Unit(benchmark::kMillisecond)->Iterations(memory_cycles() * cycle_frames)->UseRealTime();

// ---- a real digitized design ----
// The line engraving through the digitizer twice side by side (digitized_engraving.hpp),
// about 2,200 objects and 340,000 stitches, made once and kept beside this program: panned and
// zoomed a wheel step a frame, opened from its file on a worker, and edited while the
// worker re-plans. Each row also gives the longest stretch of work on the window's thread
// in one frame (`longest_work_ms`, the frame's own code without its drawing).

const Design* digitized() {
  static const std::optional<Design> made = bench_art::two_engravings();
  return made ? &*made : nullptr;
}

void digitized_counters(benchmark::State& state, const tavelo::app::App& app) {
  state.counters["stitches"] = static_cast<double>(app.front.plan.stitches.size());
  state.counters["objects"] = static_cast<double>(app.front.design.objects.size());
}

template <class Input>
void digitized_frames(benchmark::State& state, const char* title, Input input, bool wheel_pans) {
  const Design* design = digitized();
  if (design == nullptr) {
    state.SkipWithError("the engraving could not be digitized");
    return;
  }
  ::setenv("TAVELO_DATA_DIR", fresh_data_dir().c_str(), 1);
  std::unique_ptr<gui::FrameApp> window;
  double longest_work = 0;
  bench_window::run_in_window(
      state, title, window_size,
      [&](gui::Context& ctx) {
        auto& shell = open_window(window, ctx);
        if (wheel_pans) shell.app().navigation.wheel_pans = true;
        shell.app().show_in_tab(design->clone(), std::nullopt, shell.host());
        shell.app().rebuild();
      },
      [&](gui::Region& root) {
        auto& shell = static_cast<WindowApp&>(*window);
        const double start = now_ms();
        shell.ui(root);
        if (root.ctx().pass() > 4) longest_work = std::max(longest_work, now_ms() - start);
      },
      input);
  if (window) digitized_counters(state, static_cast<WindowApp&>(*window).app());
  state.counters["longest_work_ms"] = longest_work;
  state.SetLabel("digitized engraving");
}

void BM_PanDigitized(benchmark::State& state) {
  digitized_frames(state, "window_frames_bench pan digitized", wheel_steps(12.0f), true);
}
BENCHMARK(BM_PanDigitized)->Unit(benchmark::kMillisecond)->Iterations(100)->UseRealTime();
void BM_ZoomDigitized(benchmark::State& state) {
  digitized_frames(state, "window_frames_bench zoom digitized", wheel_steps(12.0f), false);
}
BENCHMARK(BM_ZoomDigitized)->Unit(benchmark::kMillisecond)->Iterations(100)->UseRealTime();

// The design saved to a file and opened on a worker over and over, each time closed once
// its stitches are shown: the frame the open is asked in, the time until the stitches
// are shown and the longest frame in between, averaged over the opens.
void BM_OpenDigitizedFile(benchmark::State& state) {
  const Design* design = digitized();
  if (design == nullptr) {
    state.SkipWithError("the engraving could not be digitized");
    return;
  }
  const auto dir = fresh_data_dir();
  ::setenv("TAVELO_DATA_DIR", dir.c_str(), 1);
  const std::filesystem::path file = dir / "engraving.tavel";
  if (!tavelo::project::save(*design, file, "bench")) {
    state.SkipWithError("could not write the design");
    return;
  }
  const std::size_t objects = design->objects.size();
  open_rows(state, "window_frames_bench open digitized", objects,
            [&](WindowApp& shell) { open_project(shell.app(), file, shell.host()); });
  state.counters["objects"] = static_cast<double>(objects);
  state.SetLabel("digitized engraving, on a worker");
}
BENCHMARK(BM_OpenDigitizedFile)->Unit(benchmark::kMillisecond)->Iterations(40000)->UseRealTime();

// An object of the design moved half a millimetre each time the plan of the last move is
// in: the object in the middle of the sewing order (0) or near its end (1). The time
// from the move to its stitches, the frames in between, the longest frame and the
// longest work on the window's thread in a frame; the frame the plan lands in is in both.
void BM_EditDigitized(benchmark::State& state) {
  const Design* design = digitized();
  if (design == nullptr) {
    state.SkipWithError("the engraving could not be digitized");
    return;
  }
  const std::size_t moved = state.range(0) == 0 ? design->objects.size() / 2 : design->objects.size() * 95 / 100;
  const std::unique_ptr<gui::FrameApp> window =
      edit_rows(state, "window_frames_bench edit digitized", [design] { return design->clone(); }, moved, true);
  if (window) digitized_counters(state, static_cast<WindowApp&>(*window).app());
  state.SetLabel(state.range(0) == 0 ? "digitized engraving, an object in the middle"
                                     : "digitized engraving, an object near the end");
}
BENCHMARK(BM_EditDigitized)->Unit(benchmark::kMillisecond)->Iterations(3000)->UseRealTime()->Arg(0)->Arg(1);

}  // namespace

namespace {

// What an edit of the design hands to the worker that plans it, on the window's thread:
// a copy of the whole design (0), as every edit made before, or the hand-over against the
// memory the last plan kept (1), which copies only the object the edit moved; and what
// the worker then does to have the whole design again (2).
void BM_HandOverDigitized(benchmark::State& state) {
  const Design* made = digitized();
  if (made == nullptr) {
    state.SkipWithError("the engraving could not be digitized");
    return;
  }
  Design design = made->clone();
  tavelo::lettering::FontCache fonts;
  tavelo::stitch::ensure_cache(design, fonts, tavelo::app::worker_threads());
  std::shared_ptr<tavelo::app::PlanMemory> memory;
  (void)tavelo::app::assemble_again(design, memory);
  auto& moved = design.objects[design.objects.size() / 2];
  moved.translate(0.5, 0.0);
  std::size_t copied = design.objects.size();
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0: benchmark::DoNotOptimize(design.clone()); break;
      case 1: {
        tavelo::app::Handover handed = tavelo::app::hand_over(design, memory.get());
        copied = static_cast<std::size_t>(std::ranges::count(handed.kept_at, tavelo::app::Handover::none));
        state.PauseTiming();
        handed = {};  // freed on the worker
        state.ResumeTiming();
        break;
      }
      default: {
        state.PauseTiming();
        tavelo::app::Handover handed = tavelo::app::hand_over(design, memory.get());
        state.ResumeTiming();
        benchmark::DoNotOptimize(std::move(handed).whole(memory.get()));
        break;
      }
    }
  }
  state.counters["objects"] = static_cast<double>(design.objects.size());
  state.counters["copied"] = static_cast<double>(copied);
  state.SetLabel(state.range(0) == 0   ? "the whole design copied, window's thread"
                 : state.range(0) == 1 ? "handed over against the kept memory, window's thread"
                                       : "made whole again, worker");
}
BENCHMARK(BM_HandOverDigitized)->Unit(benchmark::kMillisecond)->Iterations(60)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
