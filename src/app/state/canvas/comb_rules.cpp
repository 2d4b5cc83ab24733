/*
 * Answers a request for curvature reports by comparing values: the object's current node lists and
 * guide are set against the copies stored beside its last reports. When they all match, the stored
 * reports go back without sampling a curve. Otherwise a whole new entry is built and takes the old
 * one's place. Entries are removed through keep_only alone.
 */
#include "app/state/canvas/comb_rules.hpp"

#include <algorithm>
#include <optional>
#include <ranges>
#include <vector>

#include "design/edit/edit.hpp"

namespace tavelo::app {
namespace canvas {

namespace comb_detail {

// Samples per curved segment, as the comb has always drawn them.
constexpr std::size_t comb_samples = 16;

// Indexes `closed` by the same i as `lists`, so the two must be equally long; reports() fills them
// in step.
bool same_lists(const std::vector<std::vector<design::Node>>& lists, const std::vector<bool>& closed,
                const std::vector<design::NodeListView>& now) {
  if (lists.size() != now.size()) return false;
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (closed[i] != now[i].closed || !std::ranges::equal(lists[i], now[i].nodes)) return false;
  }
  return true;
}

}  // namespace comb_detail

using comb_detail::comb_samples;
using comb_detail::same_lists;

struct CombCache::Entry {
  std::vector<std::vector<design::Node>> lists;
  std::vector<bool> closed;
  std::optional<std::vector<design::Node>> guide;
  std::vector<design::edit::CurvatureReport> reports;
};

std::span<const design::edit::CurvatureReport> CombCache::reports(const design::EmbObject& object) {
  const std::vector<design::NodeListView> now = object.shape.node_lists();
  auto found = entries_.find(object.id);
  if (found != entries_.end() && found->second->guide == object.guide &&
      same_lists(found->second->lists, found->second->closed, now)) {
    return found->second->reports;
  }
  auto made = std::make_shared<Entry>();
  Entry& e = *made;
  for (const design::NodeListView& list : now) {
    e.lists.emplace_back(list.nodes.begin(), list.nodes.end());
    e.closed.push_back(list.closed);
    e.reports.push_back(design::edit::curvature_report(list.nodes, list.closed, comb_samples));
  }
  e.guide = object.guide;
  if (object.guide) e.reports.push_back(design::edit::curvature_report(*object.guide, false, comb_samples));
  ++made_;
  // Replacing the entry frees the reports that an earlier span for this object pointed into, so a
  // span must not be held across a call that finds changed curves.
  entries_[object.id] = made;
  return made->reports;
}

void CombCache::keep_only(std::span<const ObjectId> ids) {
  std::erase_if(entries_, [&](const auto& entry) { return std::ranges::find(ids, entry.first) == ids.end(); });
}

}  // namespace canvas
}  // namespace tavelo::app
