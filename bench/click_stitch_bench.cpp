// Click-to-stitch on the shipped logo resampled to 1000 x 1000: the job that makes the
// largest part into objects (what a click hands its worker), a whole frame of the window
// with the Fill tool over the artwork, idle or with a click's job under way beside it, and
// the artwork key: the hash of every byte taken once when the artwork is decoded, against
// the key the window used to compute every frame (a hash of every 97th byte).
//   build/bench/click_stitch_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

#include "app/state/auto/art_map.hpp"
#include "app/state/auto/clickstitch.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "app_window.hpp"
#include "autodigitize/options/options.hpp"
#include "image/image.hpp"
#include "zorl/core/siphash.hpp"
#include "zorl/gui/frame_driver.hpp"

namespace {

namespace gui = zorl::gui;
namespace app = tavelo::app;
namespace cs = tavelo::app::clickstitch;
namespace ad = tavelo::autodigitize;
using Clock = std::chrono::steady_clock;

// The shipped logo resampled to 1000 x 1000.
const tavelo::image::RgbaImage& artwork() { return bench_app::artwork_1000(TAVELO_SAMPLE_LOGO); }

const tavelo::design::Backdrop placed{"logo.png", {0.0, 0.0}, 90.0, 0.55f, true};

// The map of the artwork as the window makes it, once for the whole run.
cs::SharedMap the_map() {
  static const cs::SharedMap map = [] {
    const app::Artwork art(artwork());
    auto made = cs::make_art_map(art.pixels(), ad::AutoOpts::for_preset(ad::Preset::Logo), nullptr,
                                 cs::art_key(art, placed), [](float) { return true; });
    return made ? *made : nullptr;
  }();
  return map;
}

// The part with the most pixels that is not the background.
std::size_t largest_part(const cs::ArtMap& map) {
  std::size_t best = 0, most = 0;
  for (std::size_t r = 0; r < map.analysis.regions.size(); ++r) {
    const auto& part = map.analysis.regions[r];
    if (map.analysis.background && part.colour == *map.analysis.background) continue;
    if (part.pixels.size() > most) {
      most = part.pixels.size();
      best = r;
    }
  }
  return best;
}

// A click's job for the largest part, as a fill and as a satin's centre line would ask:
// the part's build alone, into a design without objects.
void BM_ClickJob(benchmark::State& state) {
  const cs::SharedMap map = the_map();
  if (!map) {
    state.SkipWithError("the artwork gave no map");
    return;
  }
  const std::size_t part = largest_part(*map);
  const auto kind = state.range(0) == 0 ? ad::RegionKind::Fill : ad::RegionKind::Run;
  const tavelo::design::Design design = tavelo::design::Design::make_default();
  std::size_t objects = 0;
  for (auto _ : state) {
    cs::Built built = cs::build_one(*map, part, kind, design);
    objects = built.objects.size();
    benchmark::DoNotOptimize(built);
  }
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["part_px"] = static_cast<double>(map->analysis.regions[part].pixels.size());
}
BENCHMARK(BM_ClickJob)->Arg(0)->Arg(1)->ArgNames({"run"})->UseRealTime()->Unit(benchmark::kMillisecond);

using bench_app::Window;

// A frame of the window with the Fill tool over the artwork and its map current: idle, or
// with a click's job for the largest part always under way on a worker (a new click as
// soon as one lands; the objects it made are taken away again, and the design re-planned,
// outside the timing). The frame's art tick, canvas and panels are in it; the build is
// not. `job_frame_us` is the mean of the frames that began and ended with the job still
// running; the frames in which a click landed also re-plan the design with its new fill,
// as any edit does, and are counted apart (`landing_frame_us`).
void BM_WindowFrame(benchmark::State& state) {
  const bool clicking = state.range(0) != 0;
  const cs::SharedMap map = the_map();
  if (!map) {
    state.SkipWithError("the artwork gave no map");
    return;
  }
  Window w;
  app::App& a = w.window->app();
  a.front.artwork = artwork();
  a.front.artwork_texture = w.window->host().load_texture(
      "artwork", app::TextureImage{artwork().width, artwork().height, artwork().rgba});
  a.front.design.backdrop = placed;
  a.front.art().key = map->key;
  a.front.art().current = map;
  set_tool(a, app::Tool::Fill);
  a.click_stitch = true;
  const auto& part = map->analysis.regions[largest_part(*map)];
  const tavelo::geom::Pt at = part.centre;
  for (int i = 0; i < 5; ++i) w.frame();
  std::size_t job_frames = 0, landings = 0;
  double job_time = 0.0, landing_time = 0.0;
  for (auto _ : state) {
    if (clicking && !a.front.art().making) {
      state.PauseTiming();
      a.front.design.objects.clear();
      a.mark_changed();
      w.frame();
      stitch_region_at(a, at, app::Tool::Fill, false, false);
      state.ResumeTiming();
    }
    const bool running = a.front.art().making.has_value();
    const Clock::time_point start = Clock::now();
    w.frame();
    const double took = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (running && a.front.art().making) {
      ++job_frames;
      job_time += took;
    } else if (running) {
      ++landings;
      landing_time += took;
    }
  }
  if (clicking) {
    state.counters["job_frame_us"] = job_frames == 0 ? 0.0 : job_time / static_cast<double>(job_frames);
    state.counters["job_frames"] = static_cast<double>(job_frames);
    state.counters["landing_frame_us"] = landings == 0 ? 0.0 : landing_time / static_cast<double>(landings);
  }
  a.stop_jobs();
}
BENCHMARK(BM_WindowFrame)->Arg(0)->Arg(1)->ArgNames({"clicking"})->Unit(benchmark::kMicrosecond);

// The artwork key's hash: every byte once, at decode, against every 97th byte, each frame.
void BM_ArtworkHash(benchmark::State& state) {
  const auto& bytes = artwork().rgba;
  const bool sampled = state.range(0) != 0;
  for (auto _ : state) {
    if (sampled) {
      std::string every_97th;
      every_97th.reserve(bytes.size() / 97 + 1);
      for (std::size_t i = 0; i < bytes.size(); i += 97) every_97th.push_back(static_cast<char>(bytes[i]));
      benchmark::DoNotOptimize(zorl::core::siphash13(every_97th));
    } else {
      benchmark::DoNotOptimize(app::Artwork(artwork()).hash());
    }
  }
}
BENCHMARK(BM_ArtworkHash)->Arg(0)->Arg(1)->ArgNames({"every_97th"})->Unit(benchmark::kMicrosecond);

// What the window pays each frame for the key now: the placement rounded and the stored
// hash read.
void BM_ArtKeyPerFrame(benchmark::State& state) {
  const app::Artwork art(artwork());
  for (auto _ : state) benchmark::DoNotOptimize(cs::art_key(art, placed));
}
BENCHMARK(BM_ArtKeyPerFrame)->Unit(benchmark::kNanosecond);

}  // namespace
