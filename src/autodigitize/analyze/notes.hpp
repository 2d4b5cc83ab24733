// The notes an analysis gives the person about what it changed that they might not
// expect: specks that took the colour around them, details too small to sew cleanly and
// lines too narrow for satin.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "autodigitize/options/analysis.hpp"

namespace tavelo::autodigitize {

// Parts narrower than this are details sewn as a single run.
inline constexpr double detail_width = 0.5;

// The specks, details and lines notes in that order, each only when its count is above 0.
std::vector<std::string> analysis_notes(std::uint64_t specks_merged, double speck_area, std::span<const Region> regions);

}  // namespace tavelo::autodigitize
