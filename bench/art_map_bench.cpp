// The art map of click-to-stitch and artwork snapping: its job (the analysis of a 1000 x 1000
// logo-like picture into parts, on a worker), and what the window's thread pays per pointer
// move on that map: the part under the pointer, the nearest colour edge at snapping's reach
// and the far edge of a band; and, when the hovered part changes, its outline and its size
// and holes.
//   build/bench/art_map_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/state/auto/art_map.hpp"
#include "autodigitize/options/options.hpp"
#include "image/image.hpp"

namespace {

namespace cs = tavelo::app::clickstitch;
namespace ad = tavelo::autodigitize;
using tavelo::geom::Pt;

constexpr std::uint32_t side = 1000;
constexpr double width_mm = 100.0;  // 10 pixels a millimetre, below the analysis's limit

// White with a red disc, a blue ring round a gold disc, a green band across and a black
// frame: colour edges in every direction, a part with a hole, bands narrow and wide.
const tavelo::image::RgbaImage& artwork() {
  static const tavelo::image::RgbaImage art = [] {
    tavelo::image::RgbaImage img{side, side, std::vector<std::uint8_t>(std::size_t{side} * side * 4, 255)};
    const auto paint = [&](std::size_t x, std::size_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
      std::uint8_t* px = &img.rgba[(y * side + x) * 4];
      px[0] = r;
      px[1] = g;
      px[2] = b;
    };
    for (std::size_t y = 0; y < side; ++y) {
      for (std::size_t x = 0; x < side; ++x) {
        const double fx = static_cast<double>(x), fy = static_cast<double>(y);
        const double red = std::hypot(fx - 300.0, fy - 300.0);
        const double ring = std::hypot(fx - 680.0, fy - 320.0);
        if (red < 180.0) {
          paint(x, y, 210, 30, 40);
        } else if (ring < 90.0) {
          paint(x, y, 235, 185, 30);
        } else if (ring < 200.0) {
          paint(x, y, 30, 60, 200);
        } else if (fy > 640.0 + 0.2 * fx && fy < 700.0 + 0.2 * fx) {
          paint(x, y, 40, 160, 60);
        }
      }
    }
    return img;
  }();
  return art;
}

ad::AutoOpts options() {
  ad::AutoOpts opts = ad::AutoOpts::for_preset(ad::Preset::Logo);
  opts.width_mm = width_mm;
  return opts;
}

const cs::ArtKey key{{side, side, 1}, 0, 0, 100000};

const cs::ArtMap& the_map() {
  static const cs::SharedMap map = [] {
    auto made = cs::make_art_map(artwork(), options(), nullptr, key, nullptr);
    return made ? *made : nullptr;
  }();
  return *map;
}

// A pointer sweeping the artwork in small moves, over parts, edges and background.
std::vector<Pt> pointer_path() {
  std::vector<Pt> out;
  for (int i = 0; i < 4096; ++i) {
    const double t = static_cast<double>(i) / 4096.0;
    out.push_back({-45.0 + 90.0 * t, 40.0 * std::sin(t * 37.0) + 5.0 * std::cos(t * 211.0)});
  }
  return out;
}

void BM_MapJob(benchmark::State& state) {
  const auto& art = artwork();
  const auto opts = options();
  std::size_t regions = 0;
  for (auto _ : state) {
    auto made = cs::make_art_map(art, opts, nullptr, key, nullptr);
    if (!made) {
      state.SkipWithError("the artwork gave no map");
      return;
    }
    regions = (*made)->analysis.regions.size();
    benchmark::DoNotOptimize(made);
  }
  state.counters["parts"] = static_cast<double>(regions);
}
BENCHMARK(BM_MapJob)->Unit(benchmark::kMillisecond)->Iterations(5);

template <class Query>
void per_move(benchmark::State& state, Query query) {
  const cs::ArtMap& map = the_map();
  const std::vector<Pt> path = pointer_path();
  std::size_t i = 0, found = 0, asked = 0;
  for (auto _ : state) {
    const bool hit = query(map, path[i]);
    found += hit ? 1 : 0;
    ++asked;
    i = (i + 1) % path.size();
  }
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(std::max<std::size_t>(asked, 1));
}

void BM_RegionAt(benchmark::State& state) {
  per_move(state, [](const cs::ArtMap& m, Pt p) {
    const auto r = m.region_at(p);
    benchmark::DoNotOptimize(r);
    return r.has_value();
  });
}
BENCHMARK(BM_RegionAt)->Unit(benchmark::kMicrosecond);

// Snapping's reach, and the largest search the query allows (129 x 129 cells).
void BM_NearestEdge(benchmark::State& state) {
  const double radius = static_cast<double>(state.range(0)) / 10.0;
  per_move(state, [radius](const cs::ArtMap& m, Pt p) {
    const auto e = m.nearest_edge(p, radius);
    benchmark::DoNotOptimize(e);
    return e.has_value();
  });
}
BENCHMARK(BM_NearestEdge)->Arg(15)->Arg(64)->Unit(benchmark::kMicrosecond);

// With the direction across the band given (range 1), and estimated from the labels round
// the point (range 0).
void BM_OtherEdge(benchmark::State& state) {
  const bool given = state.range(0) != 0;
  per_move(state, [given](const cs::ArtMap& m, Pt p) {
    const auto e = m.other_edge(p, given ? std::optional<Pt>(Pt{1.0, 0.25}) : std::nullopt);
    benchmark::DoNotOptimize(e);
    return e.has_value();
  });
}
BENCHMARK(BM_OtherEdge)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The background is never hovered.
std::size_t largest_part(const cs::ArtMap& map) {
  const ad::Analysis& a = map.analysis;
  std::size_t best = a.regions.size();
  for (std::size_t r = 0; r < a.regions.size(); ++r) {
    if (a.background && a.regions[r].colour == *a.background) continue;
    if (best == a.regions.size() || a.regions[r].pixels.size() > a.regions[best].pixels.size()) best = r;
  }
  return best;
}

// When the pointer moves onto another part, the largest one: its outline for the hover
// record, and its size and holes for the label.
void BM_HoverOutline(benchmark::State& state) {
  const cs::ArtMap& map = the_map();
  const std::size_t part = largest_part(map);
  std::size_t segments = 0;
  for (auto _ : state) {
    const auto edges = map.outline_edges(part);
    segments = edges.size();
    benchmark::DoNotOptimize(edges.data());
  }
  state.counters["segments"] = static_cast<double>(segments);
  state.counters["pixels"] = static_cast<double>(map.analysis.regions[part].pixels.size());
}
BENCHMARK(BM_HoverOutline)->Unit(benchmark::kMillisecond);

void BM_HoverSizeAndHoles(benchmark::State& state) {
  const cs::ArtMap& map = the_map();
  const std::size_t part = largest_part(map);
  for (auto _ : state) {
    const auto size = map.size_and_holes(part);
    benchmark::DoNotOptimize(size);
  }
}
BENCHMARK(BM_HoverSizeAndHoles)->Unit(benchmark::kMillisecond);

}  // namespace
