// The drawings and reports at the size of a large design: the preview raster and its PNG
// at the worksheet's 6 px/mm, the stitch SVG drawing and the needle plan, on a zigzag of
// 200,000 stitches across 200 x 150 mm in 40 colour blocks.
#include <benchmark/benchmark.h>

#include "design/design.hpp"
#include "formats/formats.hpp"
#include "worksheet/worksheet.hpp"
#include "preview/preview.hpp"
#include "production/production.hpp"

namespace {

using tavelo::pattern::Cmd;
using tavelo::pattern::Pattern;

// Must be a multiple of `blocks`: each block gets 200000 / 40 = 5000 stitches, and a remainder
// would be dropped while the item counts still used the full figure.
constexpr int stitches = 200000;
constexpr int blocks = 40;

Pattern big() {
  Pattern p;
  // Room for 200,120 records; the loop and the end record add 200,079, so the list never
  // reallocates while it is filled.
  p.stitches.reserve(stitches + 3 * blocks);
  for (int b = 0; b < blocks; ++b) {
    // The first block has no previous stitch to take a position from, and `back()` on an empty
    // list is undefined.
    if (b > 0) {
      p.stitches.push_back({p.stitches.back().x, p.stitches.back().y, Cmd::Trim});
      p.stitches.push_back({p.stitches.back().x, p.stitches.back().y, Cmd::ColorChange});
    }
    for (int i = 0; i < stitches / blocks; ++i) {
      // Counts on across the blocks, so block 1 starts at k = 5000, row 10, where block 0 stopped.
      const int k = b * (stitches / blocks) + i;
      // Rows of 4 mm zigzag, 0.4 mm apart, 2000 units wide.
      const int row = k / 500;
      const int x = (k % 500) * 4 - 1000;
      // For k = 501: row 1, x = -996, y = 4 - 750 + 40 = -706. Row 375 wraps to the top, so the
      // last 25 of the 400 rows lie over the first.
      const int y = (row * 4) % 1500 - 750 + (k % 2) * 40;
      p.stitches.push_back({x, y, Cmd::Stitch});
    }
    // The last block, 39, gives 234 and 21, so both channels stay within a byte.
    p.colours.push_back({{static_cast<std::uint8_t>(b * 6), 90, static_cast<std::uint8_t>(255 - b * 6)}, "T"});
    p.threads.push_back(static_cast<std::size_t>(b % 12));
  }
  p.stitches.push_back({0, 0, Cmd::End});
  return p;
}

const Pattern& pattern() {
  static const Pattern p = big();
  return p;
}

void Render(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tavelo::preview::render(pattern(), 6.0f, {233, 230, 223}));
  state.SetItemsProcessed(state.iterations() * stitches);
}
BENCHMARK(Render)->Unit(benchmark::kMillisecond);

void PreviewPng(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tavelo::worksheet::preview_png(pattern(), {233, 230, 223}));
  state.SetItemsProcessed(state.iterations() * stitches);
}
BENCHMARK(PreviewPng)->Unit(benchmark::kMillisecond);

void StitchSvg(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tavelo::formats::write(tavelo::formats::Format::Svg, pattern(), ""));
  state.SetItemsProcessed(state.iterations() * stitches);
}
BENCHMARK(StitchSvg)->Unit(benchmark::kMillisecond);

void NeedlePlan(benchmark::State& state) {
  tavelo::design::Design d = tavelo::design::Design::make_default();
  // One thread for each index `b % 12` can give; 40 blocks over 12 threads make each thread return
  // three or four times.
  d.threads.assign(12, tavelo::design::Thread::make("T", {0, 0, 0}));
  const std::vector<std::string> loaded{"", "", "3", "4"};
  for (auto _ : state) benchmark::DoNotOptimize(tavelo::production::needle_plan(d, pattern(), 15, loaded));
  state.SetItemsProcessed(state.iterations() * stitches);
}
BENCHMARK(NeedlePlan)->Unit(benchmark::kMillisecond);

}  // namespace
