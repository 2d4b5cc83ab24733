// Hand-made truths and stitch lists for the benchmark's tests.
#pragma once

#include <initializer_list>
#include <utility>

#include "bench/bench.hpp"

namespace tavelo::bench::testing {

using pattern::Cmd;
using pattern::Meta;
using pattern::Stitch;

// A w x h truth at `ppm`, every pixel `fill`.
inline Truth flat_truth(std::size_t w, std::size_t h, double ppm, std::uint8_t fill, std::vector<Rgb> palette) {
  Truth t;
  t.width = w;
  t.height = h;
  t.px_per_mm = ppm;
  t.labels.assign(w * h, fill);
  t.palette = std::move(palette);
  return t;
}

// Columns [x0, x1) of every row set to `label`.
inline void paint_columns(Truth& t, std::size_t x0, std::size_t x1, std::uint8_t label) {
  for (std::size_t y = 0; y < t.height; ++y)
    for (std::size_t x = x0; x < x1; ++x) t.labels[y * t.width + x] = label;
}

// Points in millimetres with their commands; one colour block of `rgb`.
inline Pattern pattern_of(std::initializer_list<std::pair<Cmd, std::pair<double, double>>> points,
                          std::vector<Rgb> colours = {Rgb{200, 0, 0}}) {
  Pattern p;
  for (const auto& [cmd, pt] : points)
    p.stitches.push_back(Stitch{pattern::to_units(pt.first), pattern::to_units(pt.second), cmd});
  for (const Rgb& c : colours) p.colours.push_back({c, "thread"});
  return p;
}

}  // namespace tavelo::bench::testing
