#include "stitch/satin/satin.hpp"

#include <utility>

namespace tavelo::stitch::satin {

Rails centre_rails(std::span<const Pt>, const Params&, double, double, bool) { return {}; }

Rails match_rails_synced(std::span<const Pt>, std::span<const Pt>, std::span<const SyncPair>, double) { return {}; }

Rails match_rails(std::span<const Pt> left, std::span<const Pt> right, double step) {
  return match_rails_synced(left, right, {}, step);
}

std::vector<SyncPair> pair_sync(std::span<const Pt>, std::span<const Pt>, std::span<const Rung>) { return {}; }

std::optional<Projection> project_forward(std::span<const Pt>, Pt, std::size_t, double) { return std::nullopt; }

std::vector<SyncPair> rung_sync(std::span<const Pt>, std::span<const Pt>, std::span<const std::vector<Pt>>) {
  return {};
}

std::optional<double> crossing(std::span<const Pt>, std::span<const Pt>) { return std::nullopt; }

std::vector<Block> column_synced(std::span<const Pt>, std::span<const Pt>, std::span<const SyncPair>, const Params&,
                                 Style) {
  return {};
}

std::vector<Block> path(std::span<const Pt>, const Params&) { return {}; }

Rails spaced_by_width(Rails rails, const Params&) { return rails; }

Rails push(Rails rails, double, double) { return rails; }

std::vector<Block> finish(std::vector<Block> underlay, std::span<const Pt>, std::span<const Pt>, const Params&) {
  Block top;
  top.reversible = true;
  underlay.push_back(std::move(top));
  return underlay;
}

}  // namespace tavelo::stitch::satin
