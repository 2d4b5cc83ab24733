#include "stitch/rungs/rungs.hpp"

#include <algorithm>
#include <cstddef>

namespace tavelo::stitch::rungs {

namespace {

Rails truncated(std::span<const Pt> left, std::span<const Pt> right) {
  const auto n = static_cast<std::ptrdiff_t>(std::min(left.size(), right.size()));
  return Rails{{left.begin(), left.begin() + n}, {right.begin(), right.begin() + n}};
}

}  // namespace

Angles angles(std::span<const Pt>, std::span<const Pt>) { return {}; }

Rails smooth(std::span<const Pt> left, std::span<const Pt> right) { return truncated(left, right); }

Rails smooth_once(std::span<const Pt> left, std::span<const Pt> right) { return truncated(left, right); }

}  // namespace tavelo::stitch::rungs
