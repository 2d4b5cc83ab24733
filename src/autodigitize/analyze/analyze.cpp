#include "autodigitize/analyze/analyze.hpp"

#include <cmath>

#include "autodigitize/analyze/finish.hpp"
#include "autodigitize/analyze/labels.hpp"
#include "autodigitize/analyze/noise.hpp"
#include "autodigitize/analyze/palette.hpp"
#include "autodigitize/analyze/pass.hpp"

namespace tavelo::autodigitize {

std::optional<double> patch_pass_width(const Analysis& first, double width_mm) {
  if (!first.patch) return std::nullopt;
  const auto box = raster::bounds(first.patch->inside);
  if (!box) return std::nullopt;
  const double measured = static_cast<double>(box->x1 - box->x0) * first.mm_per_px;
  if (!(std::fabs(measured - width_mm) > 0.02)) return std::nullopt;
  return width_mm * width_mm / measured;
}

std::optional<Analysis> analyze_with(const std::function<std::optional<Analysis>(const AutoOpts&)>& pass,
                                     const AutoOpts& opts) {
  std::optional<Analysis> first = pass(opts);
  if (!first) return std::nullopt;
  const auto corrected = patch_pass_width(*first, opts.width_mm);
  if (!corrected) return first;
  AutoOpts again = opts;
  again.width_mm = *corrected;
  std::optional<Analysis> second = pass(again);
  if (!second) return std::nullopt;
  if (!second->patch) return first;
  return second;
}

std::optional<Analysis> analyze(const image::RgbaImage& artwork, const AutoOpts& opts,
                                const production::Palette* chart, Progress& progress) {
  return analyze_with([&](const AutoOpts& o) { return analyze_at(artwork, o, chart, progress); }, opts);
}

std::optional<Analysis> analyze_at(const image::RgbaImage& artwork, const AutoOpts& opts,
                                   const production::Palette* chart, Progress& progress) {
  std::optional<Working> wk = start_pass(artwork, opts, progress);
  if (!wk) return std::nullopt;
  remove_noise(*wk);
  if (!progress(0.08f)) return std::nullopt;
  std::optional<FoundColours> found = find_colours(*wk, opts);
  if (!found) return empty_analysis(*wk);
  if (!progress(0.2f)) return std::nullopt;
  PixelLabels labels = label_pixels(*wk, found->swatches);
  return finish_pass(std::move(*wk), std::move(*found), std::move(labels), opts, chart, progress);
}

}  // namespace tavelo::autodigitize
