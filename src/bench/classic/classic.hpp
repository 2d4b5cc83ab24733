// The classic auto-digitize pipeline, kept so the benchmark can compare the current
// digitizer against it: its own colour reduction, clean-up, regions and outline tracing,
// giving tatami and satin-fill areas, bean outlines of hairlines and darkest outlines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "image/image.hpp"
#include "autodigitize/options/options.hpp"
#include "design/design.hpp"
#include "geom/geom.hpp"

namespace tavelo::bench::classic {

using autodigitize::AutoOpts;
using autodigitize::Progress;

inline constexpr std::uint16_t no_label = 65535;

struct ClassicOpts {
  geom::Pt centre;              // where the image's centre lands, mm
  std::size_t colours = 6;      // 0 reads as 1, above 32 as 32
  double width_mm = 100.0;
  double speck_area = 1.5;      // mm²; half of it is the smallest ring kept
  double tolerance_px = 0.9;    // simplification, working-image pixels
  double angle_deg = 45.0;
  double spacing_mm = 0.42;
  std::uint32_t max_px = 420;   // longest side of the working image
  bool leave_background = false;
  bool smooth = true;
  bool turn_per_colour = true;
  bool outline_darkest = true;
};

struct ClassicResult {
  std::size_t objects = 0;  // added to the design
  std::size_t colours = 0;  // labels that kept a region
  friend bool operator==(const ClassicResult&, const ClassicResult&) = default;
};

// 4-connected regions of equal labels, numbered in raster order of their first pixel;
// each list ascending. Pixels without a label have id -1.
struct Components {
  std::vector<std::int32_t> id;
  std::vector<std::vector<std::uint32_t>> pixels;
};
Components components(const std::vector<std::uint16_t>& labels, std::uint32_t w, std::uint32_t h);

// One pass of the 3 x 3 majority filter: a label held by more than 4 of the clipped
// window's pixels takes the centre. Reads a copy, so the pass does not see its writes.
void majority(std::vector<std::uint16_t>& labels, std::uint32_t w, std::uint32_t h);

// Adds threads and objects to `design`; none when `progress` answered false (what was
// added stays).
std::optional<ClassicResult> auto_digitize_with(const image::RgbaImage& art, const ClassicOpts& opts,
                                                design::Design& design, Progress& progress);

}  // namespace tavelo::bench::classic
