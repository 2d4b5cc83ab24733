// Lettering: laying out 200 characters in the built-in outline font, and laying them out
// and stitching them as satin lettering, the work every edit of a text object redoes.
#include <cstddef>
#include <string>

#include <benchmark/benchmark.h>

#include "design/object.hpp"
#include "lettering/lettering.hpp"
#include "stitch/stitch.hpp"

namespace {

using tavelo::design::EmbObject;
using tavelo::design::Lettering;
using tavelo::design::Params;
using tavelo::design::Style;
using tavelo::design::Text;

// 200 characters over four lines, kerned pairs among them.
Lettering sample() {
  std::string text;
  const std::string line = "The Quick Brown Fox AVAWAY To Yo, Jumps 0123456789!";
  for (int i = 0; i < 4; ++i) text += line.substr(0, i == 3 ? 47 : 50) + (i == 3 ? "" : "\n");
  Lettering l = Lettering::make(text, {0, 0}, 10.0);
  l.kerning = true;
  return l;
}

void BM_LayoutText(benchmark::State& state) {
  const Lettering l = sample();
  tavelo::lettering::FontCache fonts;
  std::size_t letters = 0;
  for (auto _ : state) {
    auto glyphs = fonts.layout_text(l);
    letters = glyphs.size();
    benchmark::DoNotOptimize(glyphs.data());
  }
  state.counters["characters"] = static_cast<double>(l.text.size());
  state.counters["letters"] = static_cast<double>(letters);
}
BENCHMARK(BM_LayoutText)->Unit(benchmark::kMillisecond);

// Argument 0: the letters filled with satin; 1: their outlines sewn as satin lines.
void BM_LayoutAndStitchSatinLettering(benchmark::State& state) {
  const Style style = state.range(0) == 0 ? Style::SatinFill : Style::Satin;
  EmbObject o;
  o.id = tavelo::ObjectId{1};
  o.shape = Text{sample()};
  o.style = style;
  o.params = Params::for_style(style);
  tavelo::lettering::FontCache fonts;
  std::size_t stitches = 0;
  for (auto _ : state) {
    const auto g = tavelo::stitch::generate(o, fonts);
    stitches = 0;
    for (const auto& b : g.blocks) stitches += b.points.size();
    benchmark::DoNotOptimize(stitches);
  }
  state.counters["stitches"] = static_cast<double>(stitches);
}
BENCHMARK(BM_LayoutAndStitchSatinLettering)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
