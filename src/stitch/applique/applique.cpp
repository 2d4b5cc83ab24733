#include "stitch/applique/applique.hpp"

namespace tavelo::stitch::applique {

std::vector<Block> blocks(const Rings&, const Params&) { return {}; }

Rings cut_outline(const Rings& rings, const Params&) { return rings; }

std::vector<Pt> closed(std::span<const Pt> ring) {
  std::vector<Pt> out(ring.begin(), ring.end());
  if (!out.empty()) out.push_back(out.front());
  return out;
}

}  // namespace tavelo::stitch::applique
