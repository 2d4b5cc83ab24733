// Gradient ramps: a part whose colour runs smoothly from one shade to another is sewn as a
// blended fill of two threads. The principal colour axis of the part gives the two end
// colours, a least-squares plane fit of the position along it gives the direction.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "autodigitize/options/analysis.hpp"
#include "color/color.hpp"
#include "design/records.hpp"

namespace tavelo::autodigitize {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

// Fewer pixels never carry a ramp; ends closer than this (CIEDE2000) are no gradient.
inline constexpr std::size_t min_pixels = 50;
inline constexpr double min_spread = 6.0;

// The unit principal axis of a symmetric matrix by 50 rounds of power iteration from
// (1, 1, 1) / sqrt 3; none when an iterate vanishes (below 1e-12).
std::optional<Vec3> principal_axis(const Mat3& c);

// The gradient (d t / d x, d t / d y) of the least-squares plane of t over the pixels'
// columns and rows (index mod width, index / width); none when the pixels lie on a line.
std::optional<std::array<double, 2>> plane_gradient(std::span<const std::uint32_t> pixels, std::span<const double> t,
                                                    std::size_t width);

// The ramp of one part without its threads: end colours and direction; none when the part
// has too few pixels, too little spread or no direction.
struct Span {
  Rgb rgb_a{};
  Rgb rgb_b{};
  std::array<double, 2> dir{};
};
std::optional<Span> colour_span(std::span<const std::uint32_t> pixels, std::span<const color::Oklab> colours,
                                std::size_t width);

// What the pass reads besides the regions.
struct RampInputs {
  std::span<const std::vector<ColourIndex>> gradients;
  std::span<const color::Oklab> colours;  // the labelling colours, one per working pixel
  std::size_t width = 0;                   // of the working grid
  bool photo = false;
  std::span<const design::Thread> colour_threads;  // one per found colour
  std::span<const design::Thread> thread_list;     // fixed threads, else the chart's
  std::span<const Swatch> swatches;                // the found colours; empty: ends as measured
};

// How far (CIEDE2000) a gradient's end and its thread may lie from the nearest found colour
// of the art: the tolerance the palette merges its own colours by.
inline constexpr double logo_end_tolerance = 7.0;
inline constexpr double photo_end_tolerance = 3.0;

// The end colour brought within `tolerance` of its nearest colour among `near` (moved
// straight towards it in Oklab), or unchanged when it already lies within or `near` is empty.
Rgb within_art(Rgb end, std::span<const Rgb> near, double tolerance);

// Gives ramps to the examined regions; a satin wider than 2 mm with a ramp becomes a fill.
void add_ramps(std::vector<Region>& regions, const RampInputs& in);

}  // namespace tavelo::autodigitize
