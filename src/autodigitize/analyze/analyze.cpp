#include "autodigitize/analyze/analyze.hpp"

#include <algorithm>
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

double sewn_width_mm(const Analysis& analysis) {
  if (analysis.patch) return patch_width_mm(analysis);
  const std::size_t w = analysis.labels.width;
  if (w == 0) return 0.0;
  const std::vector<ColourIndex> sewn = analysis.sewn_colours();
  std::optional<std::size_t> left, right;
  for (const Region& r : analysis.regions) {
    if (r.kind == RegionKind::Skip || r.pixels.empty()) continue;
    if (!std::binary_search(sewn.begin(), sewn.end(), r.colour)) continue;
    for (const std::uint32_t p : r.pixels) {
      const std::size_t x = p % w;
      if (!left || x < *left) left = x;
      if (!right || x > *right) right = x;
    }
  }
  return left ? static_cast<double>(*right + 1 - *left) * analysis.mm_per_px : 0.0;
}

double artwork_width_mm(const Analysis& analysis) {
  return static_cast<double>(analysis.labels.width) * analysis.mm_per_px;
}

std::optional<Analysis> analyze(const image::RgbaImage& artwork, const AutoOpts& opts,
                                const production::Palette* chart, Progress& progress) {
  return analyze(Artwork::of(artwork), opts, chart, progress);
}

std::optional<Analysis> analyze(const Artwork& artwork, const AutoOpts& opts, const production::Palette* chart,
                                Progress& progress) {
  std::optional<Analysis> first = analyze_at(artwork, opts, chart, progress);
  if (!first) return std::nullopt;
  // The finished width is the width of what is sewn: paper, transparency or dropped colours
  // round the art would otherwise count, and a heart asked at 95 mm would sew at 57 mm on a
  // 95 mm page. One more pass at the corrected width, never a third.
  const double measured = sewn_width_mm(*first);
  if (!(measured > 0.0) || std::fabs(measured - opts.width_mm) <= 0.02) return first;
  AutoOpts again = opts;
  again.width_mm = opts.width_mm * opts.width_mm / measured;
  // Words found in the artwork are placed with the whole artwork at the asked width; they
  // grow with it about the centre. The person's part choices are points of the analysis
  // they were shown, which is already at the corrected scale.
  const double grow = again.width_mm / opts.width_mm;
  for (Rebuild& word : again.words)
    for (Pt& corner : word.corners) corner = opts.centre + (corner - opts.centre) * grow;
  // The first pass has reported up to its end; the second holds there so the progress never
  // goes back, and every one of its reports can still cancel.
  const float reached = 0.4f;
  Progress held = [&](float) { return progress(reached); };
  std::optional<Analysis> second = analyze_at(artwork, again, chart, held);
  if (!second) return std::nullopt;
  // The corrected pass must still find what the first sewed, patch included.
  if (!(sewn_width_mm(*second) > 0.0) || (first->patch && !second->patch)) return first;
  return second;
}

std::optional<Analysis> analyze_at(const image::RgbaImage& artwork, const AutoOpts& opts,
                                   const production::Palette* chart, Progress& progress) {
  return analyze_at(Artwork::of(artwork), opts, chart, progress);
}

std::optional<Analysis> analyze_at(const Artwork& artwork, const AutoOpts& opts, const production::Palette* chart,
                                   Progress& progress) {
  std::optional<Working> wk = start_pass(artwork, opts, progress);
  if (!wk) return std::nullopt;
  remove_noise(*wk);
  if (!progress(0.08f)) return std::nullopt;
  std::optional<FoundColours> found = find_colours(*wk, opts);
  if (!found) return empty_analysis(*wk);
  if (!progress(0.2f)) return std::nullopt;
  PixelLabels labels = label_pixels(*wk, found->swatches, &found->flat_areas);
  return finish_pass(std::move(*wk), std::move(*found), std::move(labels), opts, chart, progress);
}

}  // namespace tavelo::autodigitize
