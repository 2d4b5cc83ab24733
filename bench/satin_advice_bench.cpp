// The advice of the "How it sews" card is worked out every frame the card is shown: its
// cost on a satin of 10,000 points, a line with that many nodes and a column with that many
// points per rail, both with their stitches cached.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "app/state/properties/satin_advice.hpp"
#include "design/design.hpp"
#include "lettering/lettering.hpp"
#include "stitch/stitch.hpp"

namespace {

using namespace tavelo;
using design::Node;
using design::params::Style;

constexpr int points = 10'000;

// A gentle wave, 0.2 mm a point, so the satin bends but never folds.
geom::Pt wave(int i, double offset) {
  const double x = 0.2 * i;
  return {x, 6.0 * std::sin(x / 40.0) + offset};
}

design::EmbObject cached(design::Shape shape) {
  design::Design d = design::Design::make_default();
  d.objects.clear();
  const ObjectId id = d.add(std::move(shape), Style::Satin, ThreadIndex{0});
  d.get(id)->params.width = 3.0;
  lettering::FontCache fonts;
  stitch::ensure_cache(d, fonts);
  return d.get(id)->clone();
}

void run(benchmark::State& state, const design::EmbObject& object) {
  std::size_t stitches = 0;
  for (const Block& b : *object.cached_blocks) stitches += b.points.size();
  for (auto _ : state) benchmark::DoNotOptimize(app::width::satin_notes(object, false));
  state.counters["stitches"] = static_cast<double>(stitches);
}

void BM_SatinNotesLine(benchmark::State& state) {
  design::Path line;
  for (int i = 0; i < points; ++i) line.nodes.push_back(Node::corner(wave(i, 0.0)));
  static const design::EmbObject object = cached(std::move(line));
  run(state, object);
}
BENCHMARK(BM_SatinNotesLine)->Unit(benchmark::kMillisecond);

void BM_SatinNotesColumn(benchmark::State& state) {
  design::Column column;
  for (int i = 0; i < points; ++i) {
    column.left.push_back(Node::corner(wave(i, 0.0)));
    column.right.push_back(Node::corner(wave(i, 3.0)));
  }
  static const design::EmbObject object = cached(std::move(column));
  run(state, object);
}
BENCHMARK(BM_SatinNotesColumn)->Unit(benchmark::kMillisecond);

// The card's frame over the same line once its notes are worked out: only the comparison
// with the kept copy.
void BM_SatinNotesKept(benchmark::State& state) {
  design::Path line;
  for (int i = 0; i < points; ++i) line.nodes.push_back(Node::corner(wave(i, 0.0)));
  static const design::EmbObject object = cached(std::move(line));
  app::width::NotesMemo memo;
  (void)memo.notes(object, false);
  for (auto _ : state) benchmark::DoNotOptimize(memo.notes(object, false));
  state.counters["computed"] = static_cast<double>(memo.computed());
}
BENCHMARK(BM_SatinNotesKept)->Unit(benchmark::kMicrosecond);

}  // namespace
