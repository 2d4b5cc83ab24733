#include "stitch/branch/branch.hpp"

namespace tavelo::stitch::branch {

std::vector<Shape> reachable(std::vector<Shape>, std::span<const Pt>, std::span<const Shape>) { return {}; }

Rings union_all(std::vector<Shape>) { return {}; }

double shown_length(std::span<const Pt> route, const Rings&) { return geom::polyline_len(route); }

bool joined(const Shape&, std::uint64_t, const Shape&, std::uint64_t) { return false; }

std::shared_ptr<const Outline> outline_of(const Shape&, std::uint64_t) { return std::make_shared<const Outline>(); }

std::uint64_t shape_key(const Shape&) { return 0; }

void Grid::fill(const Rings&, std::uint8_t) {}

std::optional<Route> route_cached(Pt, Pt, const Cover&) { return std::nullopt; }

std::size_t route_cache_size() { return 0; }

SectionRoutes SectionRoutes::make(Rings) { return {}; }

std::optional<Route> SectionRoutes::route(std::size_t, Pt, Pt) const { return std::nullopt; }

}  // namespace tavelo::stitch::branch
