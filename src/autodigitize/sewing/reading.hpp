// Reading order: among objects of one thread, the order in which a person reads the
// artwork (top to bottom, left to right within a line), and how far a sewing order
// strays from it.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "autodigitize/sewing/grouping.hpp"

namespace tavelo::autodigitize::sewing {

struct ReadingGroup {
  std::vector<std::size_t> members;
  BBox box;
};

// The groups' member lists, row by row, each row left to right.
std::vector<std::vector<std::size_t>> in_reading_order(std::vector<ReadingGroup> groups);


// Pairs of same-thread objects sewn against reading order, by the boxes of their
// cached stitch paths.
std::size_t reading_disorder(const std::vector<design::EmbObject>& objects);

}  // namespace tavelo::autodigitize::sewing
