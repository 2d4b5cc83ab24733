// Parts of the artwork: every 4-connected patch of one found colour becomes a region with
// its area, width and thickest point, the way the analysis would sew it, the person's
// choice for it, and "Don't sew" when it lies outside the subject.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "autodigitize/options/analysis.hpp"
#include "image/image.hpp"
#include "autodigitize/options/options.hpp"
#include "raster/raster.hpp"

namespace tavelo::autodigitize {

// Narrower parts are runs; wider ones than satin_width are fills (or fills with arms).
inline constexpr double run_width = 1.0;
inline constexpr double satin_width = 7.0;

struct PartInputs {
  double px_per_mm = 1.0;
  double mm_per_px = 1.0;
  Pt origin{};
  bool photo = false;
  const image::GreyImage* mask = nullptr;  // the subject at working size, or none
};

// Whether a wide part of a logo carries satin arms: real arms (split off by an opening of
// 3.5 mm) making up at least 8 % of its pixels. `crop` holds the part.
bool has_arms(const raster::Mask& crop, double px_per_mm);
// The same from `depth`, the crop's raster::distance, when the caller has it already.
bool has_arms(const raster::Mask& crop, const raster::DistGrid& depth, double px_per_mm);

// The part choice that points into a region, the person's latest first; none without one.
std::optional<RegionKind> chosen_kind(const AutoOpts& opts, const Region& region, const raster::LabelGrid& labels,
                                      const PartInputs& in);

// The regions in component order; none when the progress callback cancelled. The parts
// are measured on every core; the callback is asked on the calling thread.
std::optional<std::vector<Region>> find_parts(const raster::LabelGrid& labels, const AutoOpts& opts, const PartInputs& in,
                                              Progress& progress);
// The same on at most `threads` threads (at least the calling one): the result does not
// depend on their number.
std::optional<std::vector<Region>> find_parts(const raster::LabelGrid& labels, const AutoOpts& opts, const PartInputs& in,
                                              Progress& progress, unsigned threads);

}  // namespace tavelo::autodigitize
