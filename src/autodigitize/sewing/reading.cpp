/*
 * Sorts groups of boxes into rows and left to right, rearranges one colour block of a sewing list
 * that way, and counts the pairs a list sews against that order. `Reading::block` turns the block
 * into region groups, has `in_reading_order` rank them, then picks them in that rank as far as the
 * sew-before lists allow. Members are positions in the caller's object list throughout, and
 * objects outside the block keep theirs. `reading_disorder` works separately, from the cached
 * outlines rather than the stored boxes.
 */
#include "autodigitize/sewing/reading.hpp"

#include <algorithm>
#include <unordered_map>

#include "zorl/core/numeric.hpp"

namespace tavelo::autodigitize::sewing {

namespace {

// An inverted box, with its right edge left of its left edge, counts as flat.
double height(const BBox& b) { return b.max.x < b.min.x ? 0.0 : b.max.y - b.min.y; }
double centre_x(const BBox& b) { return b.min.x + (b.max.x - b.min.x) * 0.5; }

}  // namespace

std::vector<std::vector<std::size_t>> in_reading_order(std::vector<ReadingGroup> groups) {
  // Smaller y is higher up; groups with equal tops keep their incoming order.
  std::stable_sort(groups.begin(), groups.end(),
                   [](const ReadingGroup& a, const ReadingGroup& b) { return zorl::core::total_less(a.box.min.y, b.box.min.y); });
  std::vector<std::vector<const ReadingGroup*>> rows;
  for (const ReadingGroup& g : groups) {
    if (!rows.empty()) {
      // Compared with the row's first group, not its latest, so a staircase of boxes can't stretch
      // a row downwards. With a first box at y 0 to 10, one at 4 to 12 overlaps by 6, more than
      // half of 8, and joins; one at 7 to 15 overlaps by 3 and opens a new row. A flat box stays
      // alone in its row.
      const BBox& first = rows.back().front()->box;
      const double overlap = std::min(first.max.y, g.box.max.y) - std::max(first.min.y, g.box.min.y);
      if (overlap > 0.5 * std::min(height(first), height(g.box))) {
        rows.back().push_back(&g);
        continue;
      }
    }
    rows.push_back({&g});
  }
  std::vector<std::vector<std::size_t>> out;
  for (auto& row : rows) {
    std::stable_sort(row.begin(), row.end(), [](const ReadingGroup* a, const ReadingGroup* b) {
      return zorl::core::total_less(centre_x(a->box), centre_x(b->box));
    });
    for (const ReadingGroup* g : row) out.push_back(g->members);
  }
  return out;
}

std::optional<std::vector<design::EmbObject>> Reading::block(const Reading& reading,
                                                            const std::vector<design::EmbObject>& objects,
                                                            std::size_t start) {
  const std::size_t n = objects.size();
  if (start >= n) return std::nullopt;
  std::unordered_map<std::uint64_t, std::size_t> index;
  for (std::size_t i = 0; i < n; ++i) index[objects[i].id.value] = i;
  std::vector<std::size_t> region(n, no_region);
  std::vector<BBox> box(n);
  std::vector<std::vector<std::size_t>> pred(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto id = objects[i].id.value;
    if (auto it = reading.region_of.find(id); it != reading.region_of.end()) region[i] = it->second;
    if (auto it = reading.box_of.find(id); it != reading.box_of.end()) box[i] = it->second;
    if (auto it = reading.before_ids.find(id); it != reading.before_ids.end()) {
      for (ObjectId p : it->second) {
        // Predecessors absent from this list are dropped and hold nothing back.
        if (auto at = index.find(p.value); at != index.end()) pred[i].push_back(at->second);
      }
    }
  }
  std::size_t end = start + 1;
  while (end < n && objects[end].color == objects[start].color) ++end;

  std::vector<ReadingGroup> groups;
  for (std::size_t i = start; i < end; ++i) {
    bool joined = false;
    // Objects of one region move as a unit and keep their present order inside it; an object
    // without a region forms its own group.
    if (region[i] != no_region) {
      for (ReadingGroup& g : groups) {
        if (region[g.members.front()] == region[i]) {
          g.members.push_back(i);
          g.box.merge(box[i]);
          joined = true;
          break;
        }
      }
    }
    if (!joined) groups.push_back({{i}, box[i]});
  }
  auto ordered = in_reading_order(std::move(groups));

  std::vector<bool> taken(ordered.size(), false);
  std::vector<bool> placed(n, false);
  std::vector<std::size_t> block;
  for (std::size_t round = 0; round < ordered.size(); ++round) {
    std::size_t pick = ordered.size();
    // Each round searches again from the front, so a held-back group goes in as soon as its
    // predecessors are placed. If the ranking is A, B, C and A must follow C, the picks are B, C,
    // A.
    for (std::size_t g = 0; g < ordered.size() && pick == ordered.size(); ++g) {
      if (taken[g]) continue;
      bool waits = false;
      for (std::size_t member : ordered[g]) {
        for (std::size_t p : pred[member]) {
          const bool in_block = p >= start && p < end;
          const bool in_group = std::find(ordered[g].begin(), ordered[g].end(), p) != ordered[g].end();
          if (in_block && !placed[p] && !in_group) waits = true;
        }
      }
      if (!waits) pick = g;
    }
    // Reached when the remaining groups wait on each other. The pick keeps the loop going, but
    // leaves a member ahead of its predecessor, so the result ends up as none.
    if (pick == ordered.size()) {
      for (std::size_t g = 0; g < ordered.size(); ++g) {
        if (!taken[g]) {
          pick = g;
          break;
        }
      }
    }
    taken[pick] = true;
    for (std::size_t member : ordered[pick]) {
      placed[member] = true;
      block.push_back(member);
    }
  }
  bool same = true;
  for (std::size_t t = 0; t < block.size(); ++t) same = same && block[t] == start + t;
  if (same) return std::nullopt;

  std::vector<std::size_t> arrangement;
  for (std::size_t i = 0; i < start; ++i) arrangement.push_back(i);
  arrangement.insert(arrangement.end(), block.begin(), block.end());
  for (std::size_t i = end; i < n; ++i) arrangement.push_back(i);
  // Checks the whole list, since the picking above ignored predecessors outside the block: one
  // sewn after the block also gives none.
  std::vector<bool> seen(n, false);
  for (std::size_t i : arrangement) {
    for (std::size_t p : pred[i]) {
      if (!seen[p]) return std::nullopt;
    }
    seen[i] = true;
  }
  std::vector<design::EmbObject> out;
  out.reserve(n);
  for (std::size_t i : arrangement) out.push_back(objects[i].clone());
  return out;
}

std::size_t reading_disorder(const std::vector<design::EmbObject>& objects) {
  std::vector<std::optional<BBox>> boxes(objects.size());
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Objects without cached outlines get no box and take part in no pair.
    if (!objects[i].cached_outlines) continue;
    BBox b;
    for (const auto& path : *objects[i].cached_outlines) {
      for (Pt p : path) b.include(p);
    }
    boxes[i] = b;
  }
  std::size_t count = 0;
  // Pairs are counted within one unbroken run of a colour; a later run of the same colour is
  // counted separately.
  for (std::size_t s = 0; s < objects.size();) {
    std::size_t e = s + 1;
    while (e < objects.size() && objects[e].color == objects[s].color) ++e;
    for (std::size_t i = s; i < e; ++i) {
      for (std::size_t j = i + 1; j < e; ++j) {
        if (!boxes[i] || !boxes[j]) continue;
        const BBox& a = *boxes[i];
        const BBox& b = *boxes[j];
        if (b.max.y > a.min.y && a.max.y > b.min.y) {
          const double overlap = std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y);
          // In a shared row the pair counts only if the earlier object starts right of the later
          // one's centre: a start at x 20 against a box from 0 to 10 (centre 5) counts, a start at
          // 4 doesn't. Boxes overlapping in height by half or less of the smaller aren't counted
          // either way.
          if (overlap > 0.5 * std::min(height(a), height(b)) && a.min.x > centre_x(b)) ++count;
        } else if (a.min.y > b.max.y) {
          ++count;
        }
      }
    }
    s = e;
  }
  return count;
}

}  // namespace tavelo::autodigitize::sewing
