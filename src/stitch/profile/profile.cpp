#include "stitch/profile/profile.hpp"

#include <algorithm>
#include <cstddef>

namespace tavelo::stitch::profile {

double spacing_for(const AutoSpacing& table, double width) {
  (void)table;
  (void)width;
  return 0.4;
}

double width_at(std::span<const WidthStop> stops, bool straight, double t) {
  (void)straight;
  (void)t;
  return stops.empty() ? 0.0 : stops.front().width;
}

Rails respace(std::span<const Pt> left, std::span<const Pt> right,
              const std::function<double(double)>& spacing_of_width) {
  (void)spacing_of_width;
  const std::size_t n = std::min(left.size(), right.size());
  return Rails{{left.begin(), left.begin() + static_cast<std::ptrdiff_t>(n)},
               {right.begin(), right.begin() + static_cast<std::ptrdiff_t>(n)}};
}

}  // namespace tavelo::stitch::profile
