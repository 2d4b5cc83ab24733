#include "stitch/underlay/underlay.hpp"

namespace tavelo::stitch::underlay {

std::vector<Block> column(std::span<const Pt>, std::span<const Pt>, std::span<const Pt>, const Params&) { return {}; }

std::vector<Block> area(const geom::Rings&, const Params&) { return {}; }

std::pair<Pt, Pt> inset_pair(Pt a, Pt b, double) { return {a, b}; }

}  // namespace tavelo::stitch::underlay
