#include "stitch/textures/textures.hpp"

namespace tavelo::stitch::textures {

std::vector<Run> motif(const Rings&, const Params&) { return {}; }

std::vector<Run> guided(const Rings&, const std::optional<std::vector<Pt>>&, const Params&) { return {}; }

std::vector<Run> contour(const Rings&, const Params&) { return {}; }

std::vector<Run> stipple(const Rings&, const Params&) { return {}; }

std::vector<Pt> run_shifted(std::span<const Pt> polyline, double, double) { return {polyline.begin(), polyline.end()}; }

std::vector<Pt> offset_polyline(std::span<const Pt> polyline, double) { return {polyline.begin(), polyline.end()}; }

std::vector<std::vector<Pt>> serpentine(const std::vector<Row>&, double) { return {}; }

std::vector<Run> join(std::vector<std::vector<Pt>> pieces, double) { return pieces; }

}  // namespace tavelo::stitch::textures
