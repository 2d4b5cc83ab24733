#include "stitch/merrow/merrow.hpp"

namespace tavelo::stitch::merrow {

Pt Ring::point(double) const { return points.empty() ? Pt{} : points.front(); }

Pt Ring::off(double s, double) const { return point(s); }

std::vector<Block> border(std::span<const Pt>, const Params&, const Merrow&, std::optional<Pt>) { return {}; }

std::vector<double> steps(double a, double b, std::size_t n) {
  std::vector<double> out;
  if (n == 0) return {a};
  out.reserve(n + 1);
  for (std::size_t i = 0; i <= n; ++i) out.push_back(a + static_cast<double>(i) * (b - a) / static_cast<double>(n));
  return out;
}

std::vector<Pt> split_long(std::span<const Pt> polyline, double) { return {polyline.begin(), polyline.end()}; }

}  // namespace tavelo::stitch::merrow
