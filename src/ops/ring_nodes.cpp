#include "ops/ring_nodes.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "autodigitize/trace/trace.hpp"

namespace tavelo::ops::detail {

std::vector<std::size_t> ordered(const design::Design& design, std::span<const ObjectId> ids) {
  std::vector<std::size_t> out;
  out.reserve(ids.size());
  for (const ObjectId id : ids) {
    if (auto i = design.index_of(id)) out.push_back(*i);
  }
  std::ranges::sort(out);
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<geom::Pt> densify(std::span<const geom::Pt> points, bool closed) {
  std::vector<geom::Pt> out;
  const std::size_t n = points.size();
  if (n == 0) return out;
  const std::size_t segments = closed ? n : n - 1;
  const auto segment = [&](std::size_t i) {
    const geom::Pt a = points[i], b = points[(i + 1) % n];
    return std::hypot(b.x - a.x, b.y - a.y);
  };
  // Geometry from a crafted file can be kilometres long; past a million steps in all the
  // steps grow instead, so the points stay bounded. No sewable shape comes near that.
  double total = 0.0;
  for (std::size_t i = 0; i < segments; ++i) total += segment(i);
  if (!std::isfinite(total)) return {points.begin(), points.end()};
  const double step = std::fmax(0.2, total / 1e6);
  for (std::size_t i = 0; i < segments; ++i) {
    const geom::Pt a = points[i];
    const geom::Pt b = points[(i + 1) % n];
    out.push_back(a);
    const double steps = std::ceil(segment(i) / step);
    if (!(steps > 1.0)) continue;  // a NaN or negative count adds nothing
    const auto count = static_cast<std::size_t>(steps);
    for (std::size_t k = 1; k < count; ++k) {
      const double t = static_cast<double>(k) / static_cast<double>(count);
      out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    }
  }
  if (!closed) out.push_back(points[n - 1]);
  return out;
}

NodeRings refit(const geom::Rings& rings) {
  NodeRings out;
  for (const geom::Ring& ring : rings) {
    if (ring.size() <= 2) continue;
    const std::vector<geom::Pt> dense = densify(ring, true);
    NodeRing nodes = autodigitize::trace::fit_polyline_snapping(dense, 0.02, 30.0, 0.08, true, false);
    if (nodes.size() > 1) out.push_back(std::move(nodes));
  }
  return out;
}

ObjectId take_id(design::Design& design) {
  const ObjectId id = design.next_id;
  design.next_id = ObjectId{design.next_id.value + 1};
  return id;
}

void remove_at(design::Design& design, std::vector<std::size_t> positions) {
  std::ranges::sort(positions, std::greater<>{});
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  for (const std::size_t i : positions) {
    design.objects.erase(design.objects.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

bool line_style(design::params::Style style) {
  using design::params::Style;
  return style == Style::Run || style == Style::Bean || style == Style::Zigzag || style == Style::Satin;
}

}  // namespace tavelo::ops::detail
