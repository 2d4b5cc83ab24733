// Planning a whole design: 200 objects (fills, satin columns and running lines) in 20
// threads, about 300,000 stitches. Warm: the blocks are cached and this thread's route
// cache holds the answers of an earlier plan, as when the window re-plans after an edit
// that touched no travel. Cold routes: the same on a fresh thread, so every hidden
// travel is routed anew. Cold: the blocks are generated too.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "design/design.hpp"
#include "fontgen/fontgen.hpp"
#include "sample_designs.hpp"
#include "lettering/lettering.hpp"
#include "stitch/plan/plan.hpp"
#include "stitch/stitch.hpp"

namespace {

using tavelo::design::Design;
using tavelo::design::Node;
using tavelo::design::Style;
using tavelo::pattern::Pattern;
using bench_designs::big_design;

const Design& cached_design() {
  static const Design d = [] {
    Design out = big_design();
    tavelo::lettering::FontCache fonts;
    tavelo::stitch::ensure_cache(out, fonts, std::max(1u, std::thread::hardware_concurrency()));
    return out;
  }();
  return d;
}

void report(benchmark::State& state, const Pattern& p) {
  const auto s = tavelo::stitch::plan::stats(p);
  state.counters["stitches"] = static_cast<double>(s.stitches);
  state.counters["colour_changes"] = static_cast<double>(s.colour_changes);
  state.counters["trims"] = static_cast<double>(s.trims);
}

// The least any plan of this design does: one record and meta per block point, into
// lists as long as the plan's, in units. The reference the plan rows are read against.
void BM_PlanFloor(benchmark::State& state) {
  const Design& d = cached_design();
  Pattern p;
  for (auto _ : state) {
    p.stitches.clear();
    p.metas.clear();
    for (std::size_t i = 0; i < d.objects.size(); ++i) {
      for (const auto& b : *d.objects[i].cached_blocks) {
        for (const auto& pt : b.points) {
          p.stitches.push_back({tavelo::pattern::to_units(pt.x), tavelo::pattern::to_units(pt.y),
                                tavelo::pattern::Cmd::Stitch});
          p.metas.push_back({static_cast<std::uint32_t>(i), b.kind});
        }
      }
    }
    benchmark::DoNotOptimize(p.stitches.data());
  }
  state.counters["stitches"] = static_cast<double>(p.stitches.size());
}
BENCHMARK(BM_PlanFloor)->Unit(benchmark::kMillisecond);

void BM_PlanWarm(benchmark::State& state) {
  const Design& d = cached_design();
  Pattern p;
  tavelo::stitch::plan::assemble(p, d, d.sewing);
  for (auto _ : state) {
    tavelo::stitch::plan::assemble(p, d, d.sewing);
    benchmark::DoNotOptimize(p.stitches.data());
  }
  report(state, p);
}
BENCHMARK(BM_PlanWarm)->Unit(benchmark::kMillisecond);

void BM_PlanColdRoutes(benchmark::State& state) {
  const Design& d = cached_design();
  Pattern p;
  for (auto _ : state) {
    std::thread fresh([&] { tavelo::stitch::plan::assemble(p, d, d.sewing); });
    fresh.join();
    benchmark::DoNotOptimize(p.stitches.data());
  }
  report(state, p);
}
BENCHMARK(BM_PlanColdRoutes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlanCold(benchmark::State& state) {
  const Design source = big_design();
  Pattern p;
  for (auto _ : state) {
    Design d = source.clone();
    std::thread fresh([&] { p = tavelo::stitch::plan_design(d); });
    fresh.join();
    benchmark::DoNotOptimize(p.stitches.data());
  }
  report(state, p);
}
BENCHMARK(BM_PlanCold)->Unit(benchmark::kMillisecond)->UseRealTime();

// The plan of a design of many objects with cached blocks, on a fresh thread.
void plan_objects(benchmark::State& state, Design& d) {
  tavelo::lettering::FontCache fonts;
  tavelo::stitch::ensure_cache(d, fonts, std::max(1u, std::thread::hardware_concurrency()));
  Pattern p;
  for (auto _ : state) {
    std::thread([&] { tavelo::stitch::plan::assemble(p, d, d.sewing); }).join();
    benchmark::DoNotOptimize(p.stitches.data());
  }
  report(state, p);
  state.counters["objects"] = static_cast<double>(d.objects.size());
}

// N short running-stitch lines 8 mm apart in one thread: every move between them is
// longer than the trim length, so each asks for a route across earlier objects. The
// blocks are cached; the plan runs on a fresh thread.
void BM_ManyRuns(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  Design d = Design::make_default();
  const std::size_t per_row = 400;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i % per_row) * 8.0 - 1600.0;
    const double y = static_cast<double>(i / per_row) * 8.0 - 1000.0;
    d.add(tavelo::design::Path{{Node::corner({x, y}), Node::corner({x + 5.0, y + 1.0})}, false}, Style::Run,
          tavelo::ThreadIndex{0});
  }
  plan_objects(state, d);
}
BENCHMARK(BM_ManyRuns)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The stitch-font preview as the command line makes it: a font made from an outline
// font once, then the text set in it, generated and planned on a fresh thread.
// Argument 0: the preview's default text (five lines, 65 letters); 1: 64 letters on
// one line.
// A stitch font made by the font tools from the outline font `font`, into the system's
// temporary folder under `folder`.
std::filesystem::path make_font(const std::string& font, const std::string& folder) {
  const auto out = std::filesystem::temp_directory_path() / folder;
  std::filesystem::remove_all(out);
  tavelo::fontgen::StitchFontRequest request;
  request.font = font;
  request.letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,:;!?&-";
  request.name = "Bench";
  request.height = 10.0;
  (void)tavelo::fontgen::make_stitch_font(request, out);
  return out;
}

const std::filesystem::path& preview_font() {
  static const std::filesystem::path dir = make_font(TAVELO_BENCH_FONT, "tavelo-plan-bench-font");
  return dir;
}

void plan_lettering(benchmark::State& state, const std::filesystem::path& font, const std::string& text);

void BM_PreviewFont(benchmark::State& state) {
  plan_lettering(state, preview_font(),
                 state.range(0) == 0 ? "ABCDEFGHIJKLM\nNOPQRSTUVWXYZ\nabcdefghijklm\nnopqrstuvwxyz\n0123456789 .,:;!?&-"
                                     : "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789AB");
}
BENCHMARK(BM_PreviewFont)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Lettering in two stitch fonts, generated and planned from empty caches on a fresh
// thread as after an edit: one made by the font tools from the built-in outline font
// (satin-filled letters), and one imported from an Ink/Stitch folder (Chopin Script,
// satin columns that join from letter to letter). The folder is read from
// ../shared/inkstitch-fonts beside the sources, or under the folder TAVELO_SHARED_DIR names.
const std::filesystem::path& made_font() {
  static const std::filesystem::path dir = make_font("Built-in Sans", "tavelo-plan-bench-sans");
  return dir;
}

const std::filesystem::path& imported_font() {
  static const std::filesystem::path dir = [] {
    const char* root = std::getenv("TAVELO_SHARED_DIR");
    const std::filesystem::path in =
        std::filesystem::path(root != nullptr ? root : TAVELO_SOURCE_DIR "/../shared") / "inkstitch-fonts" / "chopin";
    const auto out = std::filesystem::temp_directory_path() / "tavelo-plan-bench-chopin";
    std::filesystem::remove_all(out);
    if (!tavelo::fontgen::import_inkstitch(in, out)) return std::filesystem::path{};
    return out;
  }();
  return dir;
}

// `letters` letters of the alphabet on one line, or the preview's five lines for 0.
std::string lettering_text(std::int64_t letters) {
  if (letters == 0) return "ABCDEFGHIJKLM\nNOPQRSTUVWXYZ\nabcdefghijklm\nnopqrstuvwxyz\n0123456789 .,:;!?&-";
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::string out;
  for (std::int64_t i = 0; i < letters; ++i) out += alphabet[static_cast<std::size_t>(i) % alphabet.size()];
  return out;
}

void plan_lettering(benchmark::State& state, const std::filesystem::path& font, const std::string& text) {
  if (font.empty()) {
    state.SkipWithError("the Ink/Stitch font folder is missing");
    return;
  }
  tavelo::design::Lettering lettering = tavelo::design::Lettering::make(text, {0, 0}, 10.0);
  lettering.font = std::string(tavelo::design::stitched_prefix) + font.string();
  lettering.align = tavelo::design::Align::Center;
  Design source = Design::make_default();
  source.add_with(tavelo::design::Shape{tavelo::design::Text{std::move(lettering)}}, Style::SatinFill,
                  tavelo::design::params::Params::for_style(Style::SatinFill), tavelo::ThreadIndex{0});
  Pattern p;
  for (auto _ : state) {
    Design d = source.clone();
    std::thread([&] {
      tavelo::lettering::FontCache fonts;
      p = tavelo::stitch::plan_design(d, fonts);
    }).join();
    benchmark::DoNotOptimize(p.stitches.data());
  }
  report(state, p);
}

// Argument: letters on one line; 0 the preview's five lines.
void BM_LetteringMadeFont(benchmark::State& state) {
  plan_lettering(state, made_font(), lettering_text(state.range(0)));
}
BENCHMARK(BM_LetteringMadeFont)->Arg(0)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Arg(400)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_LetteringImportedFont(benchmark::State& state) {
  plan_lettering(state, imported_font(), lettering_text(state.range(0)));
}
BENCHMARK(BM_LetteringImportedFont)->Arg(0)->Arg(10)->Arg(20)->Arg(40)->Arg(400)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// N tatami squares of 4 mm, 6 mm apart, one thread, hidden travel on: every move to the
// next square is longer than the trim length and asks for a way across earlier squares.
// The blocks are cached; the plan runs on a fresh thread.
void BM_TatamiSquares(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  Design d = Design::make_default();
  d.sewing.hidden_travel = true;
  const std::size_t per_row = 200;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i % per_row) * 6.0 - 600.0;
    const double y = static_cast<double>(i / per_row) * 6.0 - 300.0;
    d.add(tavelo::design::Area{{{Node::corner({x, y}), Node::corner({x + 4.0, y}), Node::corner({x + 4.0, y + 4.0}),
                                 Node::corner({x, y + 4.0})}}},
          Style::Tatami, tavelo::ThreadIndex{0});
  }
  plan_objects(state, d);
}
BENCHMARK(BM_TatamiSquares)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
