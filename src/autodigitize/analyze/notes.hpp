// The notes an analysis gives the person about what it changed that they might not
// expect: specks that took the colour around them, details too small to sew cleanly and
// lines too narrow for satin; and every colour left unsewn, by its thread's name.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "autodigitize/options/analysis.hpp"

namespace tavelo::autodigitize {

// Parts narrower than this are details sewn as a single run.
inline constexpr double detail_width = 0.5;

// The specks, details and lines notes in that order, each only when its count is above 0.
std::vector<std::string> analysis_notes(std::uint64_t specks_merged, double speck_area, std::span<const Region> regions);

// One note per colour left unsewn, in colour order: the paper round the artwork
// (`background`) and the colours the person dropped (`asked`), named by their threads. A
// colour neither enclosed by the artwork nor asked for is never dropped unsaid.
std::vector<std::string> dropped_notes(std::optional<ColourIndex> background, std::span<const ColourIndex> asked,
                                       std::span<const design::Thread> threads);

// The one note on the paper inside the artwork (`name` is the paper thread's): where it
// is left open as a hole through the art and where it is sewn as part of the subject,
// with the number of places of each. None when no enclosed place was judged.
std::optional<std::string> inner_paper_note(std::size_t open, std::size_t sewn, const std::string& name);

}  // namespace tavelo::autodigitize
