#include "autodigitize/analyze/parts.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include "autodigitize/mask/mask.hpp"
#include "zorl/core/cores.hpp"
#include "zorl/core/numeric.hpp"

namespace tavelo::autodigitize {

using raster::kNoLabel;

bool has_arms(const raster::Mask& crop, double px_per_mm) { return has_arms(crop, raster::distance(crop), px_per_mm); }

bool has_arms(const raster::Mask& crop, const raster::DistGrid& depth, double px_per_mm) {
  const float r = static_cast<float>(3.5 * px_per_mm);
  const raster::Mask opened = raster::opening(crop, depth, r);
  raster::LabelGrid arm_cells(crop.width, crop.height, kNoLabel);
  std::size_t cells = 0, loose = 0;
  for (std::size_t i = 0; i < crop.size(); ++i) {
    cells += crop[i];
    if (crop[i] && !opened[i]) {
      arm_cells.set(i, std::uint16_t{0});
      ++loose;
    }
  }
  // Every real arm is at least as big as mask::arm_is_real asks, and the arms together can
  // hold no more than the loose cells: when these cannot reach either bound there is no need
  // to split them into arms. Most wide parts have only a ragged edge off their opening.
  if (0.6f * r * r > static_cast<float>(loose) ||
      static_cast<std::uint64_t>(loose) * 100 < static_cast<std::uint64_t>(cells) * 8)
    return false;
  const raster::Components arms = raster::components(arm_cells, false);
  std::uint64_t sum = 0;
  for (const auto& arm : arms.regions)
    if (mask::arm_is_real(arm, crop.width, r, px_per_mm, opened)) sum += arm.size();
  return sum > 0 && sum * 100 >= static_cast<std::uint64_t>(cells) * 8;
}

namespace {

// The pixel under a design point, cut toward zero; none off the grid.
std::optional<std::size_t> pixel_at(Pt p, const raster::LabelGrid& labels, const PartInputs& in) {
  const auto x = zorl::core::saturate_cast<std::int64_t>((p.x - in.origin.x) / in.mm_per_px);
  const auto y = zorl::core::saturate_cast<std::int64_t>((p.y - in.origin.y) / in.mm_per_px);
  if (x < 0 || y < 0 || static_cast<std::uint64_t>(x) >= labels.width || static_cast<std::uint64_t>(y) >= labels.height)
    return std::nullopt;
  return static_cast<std::size_t>(y) * labels.width + static_cast<std::size_t>(x);
}

RegionKind own_kind(const AutoOpts& opts, const PartInputs& in, double width, const raster::Mask& crop,
                    const raster::DistGrid& depth, bool& arms) {
  arms = false;
  if (in.photo) return RegionKind::Fill;
  if (width < run_width) return RegionKind::Run;
  // Line art simplifies to lines, but a solid area wider than a satin can cover stays a
  // fill: sewn as its outline it would come out hollow.
  if (width > satin_width) {
    if (opts.preset == Preset::LineArt || !opts.satin_narrow_bands) return RegionKind::Fill;
  } else if (opts.preset == Preset::LineArt) {
    return opts.satin_narrow_bands ? RegionKind::Satin : RegionKind::Run;
  }
  if (!opts.satin_narrow_bands) return RegionKind::Fill;
  if (width <= satin_width) return RegionKind::Satin;
  arms = has_arms(crop, depth, in.px_per_mm);
  return arms ? RegionKind::Satin : RegionKind::Fill;
}

}  // namespace

std::optional<RegionKind> chosen_kind(const AutoOpts& opts, const Region& region, const raster::LabelGrid& labels,
                                      const PartInputs& in) {
  for (auto it = opts.part_kinds.rbegin(); it != opts.part_kinds.rend(); ++it) {
    const auto p = pixel_at(it->first, labels, in);
    if (p && std::binary_search(region.pixels.begin(), region.pixels.end(), static_cast<std::uint32_t>(*p)))
      return it->second;
  }
  return std::nullopt;
}

namespace {

// The region of component `i` with its measures and kinds; takes the component's pixels.
Region measure_part(raster::Components& comps, std::size_t i, const raster::LabelGrid& labels, const AutoOpts& opts,
                    const PartInputs& in) {
  const double ppm = in.px_per_mm;
  Region r;
  r.pixels = std::move(comps.regions[i]);
  r.colour = labels[r.pixels.front()];
  const raster::Crop crop = raster::crop(labels, r.pixels, 2);
  const raster::DistGrid d = raster::edt(crop.mask, true);
  std::size_t best = 0;
  float d_max = 0.0f;
  for (std::size_t k = 0; k < d.size(); ++k)
    if (d[k] > d_max) {
      d_max = d[k];
      best = k;
    }
  const std::size_t cx = best % crop.mask.width, cy = best / crop.mask.width;
  r.area = static_cast<double>(r.pixels.size()) / (ppm * ppm);
  r.width = 2.0 * static_cast<double>(d_max) / ppm;
  r.centre = in.origin + Pt{(static_cast<double>(crop.x0 + cx) + 0.5) * in.mm_per_px,
                            (static_cast<double>(crop.y0 + cy) + 0.5) * in.mm_per_px};
  bool arms = false;
  r.auto_kind = own_kind(opts, in, r.width, crop.mask, d, arms);
  r.kind = chosen_kind(opts, r, labels, in).value_or(r.auto_kind);
  r.arms = arms && r.kind == RegionKind::Satin;
  return r;
}

// Below this many pixels a group of parts is measured on the calling thread alone: a
// thread costs more to start than such parts take.
constexpr std::size_t shared_pixels = 40'000;

// task(k) for every k in [begin, end), spread over up to `threads` threads (this one among
// them); the first exception any of them threw is thrown here once all have finished.
void spread(std::size_t begin, std::size_t end, unsigned threads, const std::function<void(std::size_t)>& task) {
  std::atomic<std::size_t> next{begin};
  std::atomic<bool> failed{false};
  std::mutex mutex;
  std::exception_ptr failure;
  const auto work = [&] {
    try {
      for (std::size_t k = next.fetch_add(1); k < end && !failed; k = next.fetch_add(1)) task(k);
    } catch (...) {
      const std::lock_guard lock(mutex);
      if (!failure) failure = std::current_exception();
      failed = true;
    }
  };
  {
    std::vector<std::jthread> helpers;
    const std::size_t count = std::min<std::size_t>(threads, end - begin);
    for (std::size_t t = 1; t < count; ++t) {
      try {
        helpers.emplace_back(work);
      } catch (const std::system_error&) {
        break;  // the threads that started, and this one, do the rest
      }
    }
    work();
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

std::optional<std::vector<Region>> find_parts(const raster::LabelGrid& labels, const AutoOpts& opts, const PartInputs& in,
                                              Progress& progress) {
  return find_parts(labels, opts, in, progress, zorl::core::usable_cores());
}

std::optional<std::vector<Region>> find_parts(const raster::LabelGrid& labels, const AutoOpts& opts, const PartInputs& in,
                                              Progress& progress, unsigned threads) {
  raster::Components comps = raster::components(labels, false);
  const std::size_t n = comps.regions.size();
  std::vector<Region> regions(n);
  // Sixteen parts at a time, each measured on its own: the progress is asked before every
  // group as the parts are counted, whichever thread measures them.
  for (std::size_t first = 0; first < n; first += 16) {
    if (!progress(static_cast<float>(first) * 0.1f / static_cast<float>(n) + 0.3f)) return std::nullopt;
    const std::size_t last = std::min(n, first + 16);
    std::size_t pixels = 0;
    for (std::size_t i = first; i < last; ++i) pixels += comps.regions[i].size();
    spread(first, last, pixels < shared_pixels ? 1u : threads,
           [&](std::size_t i) { regions[i] = measure_part(comps, i, labels, opts, in); });
  }

  if (in.mask != nullptr && !in.photo) {
    const image::GreyImage& m = *in.mask;
    std::vector<std::uint64_t> inside(regions.size(), 0);
    std::vector<std::uint64_t> colour_inside, colour_pixels;
    for (std::size_t k = 0; k < regions.size(); ++k) {
      for (std::uint32_t p : regions[k].pixels) inside[k] += p < m.grey.size() && m.grey[p] >= 128;
      const std::size_t c = regions[k].colour;
      if (c >= colour_inside.size()) {
        colour_inside.resize(c + 1, 0);
        colour_pixels.resize(c + 1, 0);
      }
      colour_inside[c] += inside[k];
      colour_pixels[c] += regions[k].pixels.size();
    }
    for (std::size_t k = 0; k < regions.size(); ++k) {
      Region& r = regions[k];
      const std::size_t c = r.colour;
      if (2 * colour_inside[c] < colour_pixels[c] && 2 * inside[k] < r.pixels.size()) {
        r.auto_kind = RegionKind::Skip;
        if (!chosen_kind(opts, r, labels, in)) {
          r.kind = RegionKind::Skip;
          r.arms = false;
        }
      }
    }
  }
  return regions;
}

}  // namespace tavelo::autodigitize
