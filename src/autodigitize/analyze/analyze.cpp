#include "autodigitize/analyze/analyze.hpp"

#include <cmath>

#include "autodigitize/analyze/finish.hpp"
#include "autodigitize/analyze/labels.hpp"
#include "autodigitize/analyze/noise.hpp"
#include "autodigitize/analyze/palette.hpp"
#include "autodigitize/analyze/pass.hpp"

namespace tavelo::autodigitize {

double patch_width_mm(const Analysis& analysis) {
  if (!analysis.patch) return 0.0;
  const auto box = raster::bounds(analysis.patch->inside);
  return box ? static_cast<double>(box->x1 - box->x0) * analysis.mm_per_px : 0.0;
}

std::optional<Analysis> analyze(const image::RgbaImage& artwork, const AutoOpts& opts,
                                const production::Palette* chart, Progress& progress) {
  return analyze_at(artwork, opts, chart, progress);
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
