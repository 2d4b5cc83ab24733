// Gradient detection: neighbouring found colours whose common boundary is soft (the step
// between the pixels across it is small against the gap between the two colours) are
// joined into one gradient group, carried by the group's most frequent colour.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "color/color.hpp"
#include "raster/raster.hpp"

namespace tavelo::autodigitize {

// At most this many steps are judged per pair of colours: the first ones in scan order.
inline constexpr std::size_t max_steps = 4000;

// The pairs of found colours (lower index first, in ascending order) whose common boundary
// is soft enough to be one gradient. When `among` is not empty only the colours it flags
// are judged.
std::vector<std::pair<std::uint16_t, std::uint16_t>> soft_steps(const raster::LabelGrid& labels,
                                                                std::span<const color::Oklab> colours,
                                                                std::span<const color::Oklab> centres, float factor,
                                                                std::span<const std::uint8_t> among = {});

// The groups of two or more colours, each sorted by pixel count (largest first, then by
// index) and the groups ordered by their smallest member. `colours` holds one Oklab colour
// per pixel, `centres` one per found colour; `factor` is how small the median step must
// be against the gap between the centres.
std::vector<std::vector<std::uint16_t>> find_gradients(const raster::LabelGrid& labels,
                                                       std::span<const color::Oklab> colours,
                                                       std::span<const color::Oklab> centres, float factor);

// The groups split so that no group joins a colour of the backdrop with one that is not:
// a subject on a fading backdrop is never blended into it. Each part keeps its order and
// stays a group when it has two or more members.
std::vector<std::vector<std::uint16_t>> keep_apart(std::vector<std::vector<std::uint16_t>> groups,
                                                    std::span<const std::uint16_t> backdrop);

// Gives every pixel of a group member its group's first member.
void relabel(raster::LabelGrid& labels, const std::vector<std::vector<std::uint16_t>>& groups);

}  // namespace tavelo::autodigitize
