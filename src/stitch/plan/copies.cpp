/*
 * Turns a design's object list into the flat sequence of items to sew. `items` walks the objects
 * and hands the members of arrays and stage groups to `array_items` and `stage_group_items`, which
 * both start from `oriented` parts. Each tests the geometry for overlap first, and only when
 * nothing overlaps does it regroup blocks by the stage numbers from `stages`, so that a single
 * pause serves many copies or runs. No state is kept between calls; everything is derived from the
 * design passed in.
 */
#include "stitch/plan/copies.hpp"

#include <algorithm>
#include <compare>
#include <cmath>
#include <limits>

#include "stitch/plan/plan.hpp"

namespace tavelo::stitch::plan::copies {

using design::ArrayRec;
using design::Design;

namespace {

// Without a note the text falls back to a fixed phrase, so an object named Leaf gives "Leaf: stop
// after this object".
std::string stop_text(const design::EmbObject& o) {
  return o.name + ": " + (o.stop_note ? *o.stop_note : std::string("stop after this object"));
}

// The 0.1 slack lets boxes touch or overlap slightly: a box ending at x = 10 and another starting
// at 9.95 do not count, because 9.9 is not greater than 9.95.
bool boxes_overlap(const geom::BBox& a, const geom::BBox& b) {
  return a.max.x - 0.1 > b.min.x && b.max.x - 0.1 > a.min.x && a.max.y - 0.1 > b.min.y && b.max.y - 0.1 > a.min.y;
}

geom::BBox box_of(std::span<const Part> parts) {
  geom::BBox box;
  for (const auto& part : parts) {
    for (const Block& b : part.second) {
      for (const Pt p : b.points) box.include(p);
    }
  }
  return box;
}

}  // namespace

std::vector<std::pair<std::size_t, design::CopyOffset>> copy_order(const ArrayRec& array) {
  // At least one column, because the row and place below divide by this value.
  const std::int64_t columns = std::max<std::int64_t>(array.layout.columns, 1);
  std::vector<std::size_t> sewn = array.sewn();
  // Sorting by row and then by signed place reverses the odd rows. With 3 columns, indices 3, 4, 5
  // get the keys (1, 0), (1, -1), (1, -2), so a full 2 by 3 grid is sewn 0, 1, 2, 5, 4, 3. Rows
  // come from the original index, so a copy that is not sewn leaves a gap without shifting the
  // others.
  const auto key = [&](std::size_t i) -> std::pair<std::int64_t, std::int64_t> {
    if (array.layout.circle) return {0, static_cast<std::int64_t>(i)};
    const auto ii = static_cast<std::int64_t>(i);
    const std::int64_t row = ii / columns, place = ii % columns;
    return {row, row % 2 == 0 ? place : -place};
  };
  std::stable_sort(sewn.begin(), sewn.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
  std::vector<std::pair<std::size_t, design::CopyOffset>> out;
  out.reserve(sewn.size());
  for (const std::size_t i : sewn) out.emplace_back(i, array.offsets[i]);
  return out;
}

std::vector<Part> oriented(const Design& design, std::span<const ObjectId> members) {
  std::vector<std::size_t> indices;
  for (const auto id : members) {
    const auto at = design.index_of(id);
    if (!at) continue;
    const auto& o = design.objects[*at];
    if (o.visible && !o.role) indices.push_back(*at);
  }
  // Sewing order is the order in the design, whatever order the members are listed in.
  std::sort(indices.begin(), indices.end());
  std::vector<Part> parts;
  for (const std::size_t i : indices) {
    const auto& o = design.objects[i];
    if (!o.cached_blocks) continue;
    parts.emplace_back(i, orient(*o.cached_blocks, o, std::nullopt));
  }
  return parts;
}

// Builds the outline from two monotone chains over the sorted points, one walked forwards and one
// backwards.
std::vector<Pt> hull(std::span<const Pt> points) {
  std::vector<Pt> sorted(points.begin(), points.end());
  // `strong_order` is a total order over doubles, so the comparator stays valid for the sort even
  // with NaN or signed zeros.
  std::sort(sorted.begin(), sorted.end(), [](Pt a, Pt b) {
    const auto c = std::strong_order(a.x, b.x);
    return c != 0 ? c < 0 : std::strong_order(a.y, b.y) < 0;
  });
  std::vector<Pt> pts;
  for (const Pt p : sorted) {
    if (!pts.empty() && std::abs(p.x - pts.back().x) <= 1e-9 && std::abs(p.y - pts.back().y) <= 1e-9) continue;
    pts.push_back(p);
  }
  if (pts.size() <= 2) return pts;
  // The loop pops the last point while it makes no strict left turn, so (1, 0) between (0, 0) and
  // (2, 0) has cross product 0 and is dropped.
  const auto chain = [](auto begin, auto end) {
    std::vector<Pt> c;
    for (auto it = begin; it != end; ++it) {
      const Pt p = *it;
      while (c.size() >= 2 && geom::cross(c.back() - c[c.size() - 2], p - c[c.size() - 2]) <= 0) c.pop_back();
      c.push_back(p);
    }
    // The last point of one chain is the first of the other, so it is removed here to avoid
    // listing it twice. For points all on one line this leaves just the two ends.
    c.pop_back();
    return c;
  };
  std::vector<Pt> out = chain(pts.begin(), pts.end());
  const std::vector<Pt> upper = chain(pts.rbegin(), pts.rend());
  out.insert(out.end(), upper.begin(), upper.end());
  return out;
}

geom::BBox parts_box(std::span<const Part> parts) { return box_of(parts); }

bool copies_overlap(const geom::BBox& box, std::span<const Pt> hull, const ArrayRec& array) {
  std::vector<Pt> shifts;
  // Offsets are in tenths of a millimetre and the points in millimetres: 250 becomes 25.0.
  for (const std::size_t i : array.sewn()) shifts.push_back({array.offsets[i].first / 10.0, array.offsets[i].second / 10.0});
  for (std::size_t i = 0; i < shifts.size(); ++i) {
    for (std::size_t j = i + 1; j < shifts.size(); ++j) {
      const Pt si = shifts[i], sj = shifts[j];
      const bool boxes = box.max.x + si.x - 0.1 > box.min.x + sj.x && box.max.x + sj.x - 0.1 > box.min.x + si.x &&
                         box.max.y + si.y - 0.1 > box.min.y + sj.y && box.max.y + sj.y - 0.1 > box.min.y + si.y;
      if (!boxes) continue;
      // A hull of two points or fewer has no area to test for a separating edge, so the box result
      // decides.
      if (hull.size() <= 2) return true;
      const Pt d = sj - si;
      // Looks for a separating axis. Both copies are the same convex outline, only shifted, so the
      // edge normals of one hull cover both and no second set is needed.
      bool separated = false;
      for (std::size_t k = 0; k < hull.size() && !separated; ++k) {
        const Pt e = hull[(k + 1) % hull.size()] - hull[k];
        const double w = e.len();
        // A near-zero edge has no usable direction, and dividing by its length would spoil the
        // normal.
        if (w < 1e-12) continue;
        const Pt normal{-e.y / w, e.x / w};
        double c = std::numeric_limits<double>::infinity(), dmax = -std::numeric_limits<double>::infinity();
        for (const Pt h : hull) {
          c = std::fmin(c, geom::dot(h, normal));
          dmax = std::fmax(dmax, geom::dot(h, normal));
        }
        const double p = geom::dot(d, normal);
        // The first copy spans c to dmax along the normal and the second the same range moved by
        // p. With a range of 0 to 20 and p = 19.95, 0 + 19.95 + 0.1 reaches 20, so the copies
        // count as apart.
        if (c + 0.1 >= dmax + p || c + p + 0.1 >= dmax) separated = true;
      }
      if (!separated) return true;
    }
  }
  return false;
}

// Stage numbers run on across the parts and never go down. Each increment is paired with one
// pushed text, which keeps `stops[k - 1]` the text for stage k.
StageTable stages(const Design& design, std::span<const Part> parts) {
  StageTable t;
  std::size_t stage = 0;
  for (std::size_t pi = 0; pi < parts.size(); ++pi) {
    const auto& o = design.objects[parts[pi].first];
    auto& numbers = t.numbers.emplace_back();
    for (std::size_t bi = 0; bi < parts[pi].second.size(); ++bi) {
      const Block& b = parts[pi].second[bi];
      // A stop on the very first block opens no stage, since nothing has been sewn before it.
      if (b.stop && (pi != 0 || bi != 0)) {
        t.stops.push_back(o.name + ": " + *b.stop);
        ++stage;
      }
      numbers.push_back(stage);
    }
    // The last part's stop after is left out because no later part follows to be sewn in a new
    // stage.
    if (pi + 1 < parts.size() && o.seq.stop_after) {
      t.stops.push_back(stop_text(o));
      ++stage;
    }
  }
  return t;
}

namespace {

// Highest number used plus one, and at least 1 even when there are no blocks.
std::size_t stage_count(const StageTable& t) {
  std::size_t n = 1;
  for (const auto& numbers : t.numbers) {
    for (const std::size_t s : numbers) n = std::max(n, s + 1);
  }
  return n;
}

// `numbers` must run parallel to `blocks`, one entry for each block.
std::vector<Block> select(const std::vector<Block>& blocks, const std::vector<std::size_t>& numbers, std::size_t s) {
  std::vector<Block> out;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (numbers[i] == s) out.push_back(blocks[i]);
  }
  return out;
}

}  // namespace

std::vector<Item> array_items(const Design& design, const ArrayRec& array) {
  const std::vector<Part> parts = oriented(design, array.members);
  const auto order = copy_order(array);
  std::vector<Item> items;
  if (parts.empty()) return items;
  std::vector<Pt> all;
  for (const auto& part : parts) {
    for (const Block& b : part.second) all.insert(all.end(), b.points.begin(), b.points.end());
  }
  const std::vector<Pt> outline = hull(all);
  const geom::BBox box = parts_box(parts);
  // Overlapping copies are sewn one after another, each complete with all its parts, so the
  // layering inside a copy is not mixed with its neighbours. These pieces carry no stop text and
  // are marked whole, leaving the pauses to the objects' own stops.
  if (array.order == design::ArrayOrder::Copies || copies_overlap(box, outline, array)) {
    for (const auto& [copy, offset] : order) {
      for (const auto& part : parts) items.push_back(Piece{part.second, std::nullopt, part.first, offset, true});
    }
    return items;
  }
  const StageTable table = stages(design, parts);
  const std::size_t count = stage_count(table);
  for (std::size_t s = 0; s < count; ++s) {
    bool started = false;
    for (std::size_t pi = 0; pi < parts.size(); ++pi) {
      const std::vector<Block> blocks = select(parts[pi].second, table.numbers[pi], s);
      // Skipping before `started` is set lets the pause land on the first part that really has
      // blocks in this stage.
      if (blocks.empty() || order.empty()) continue;
      // Within a stage one part is sewn on every copy before the next part begins: A on copies 0
      // and 1, then B on copies 0 and 1.
      for (std::size_t c = 0; c < order.size(); ++c) {
        std::optional<std::string> stop;
        if (!started && c == 0 && s > 0) stop = table.stops[s - 1] + " (all " + std::to_string(order.size()) + " copies)";
        items.push_back(Piece{blocks, std::move(stop), parts[pi].first, order[c].second, false});
      }
      started = true;
    }
  }
  return items;
}

std::vector<Item> stage_group_items(const Design& design, const design::StageGroup& group) {
  const std::vector<Part> parts = oriented(design, group.members);
  std::vector<std::vector<Part>> runs;
  for (const auto& part : parts) {
    const auto& g = design.objects[part.first].group;
    // Only neighbouring parts with the same group join a run. An ungrouped part always forms its
    // own.
    if (!runs.empty() && g && design.objects[runs.back().front().first].group == g) {
      runs.back().push_back(part);
    } else {
      runs.push_back({part});
    }
  }
  std::vector<geom::BBox> boxes;
  for (const auto& run : runs) boxes.push_back(box_of(run));
  std::vector<Item> items;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      // One overlapping pair of runs is enough to give up staging: every part then goes out as a
      // whole object in design order.
      if (boxes_overlap(boxes[i], boxes[j])) {
        for (const auto& part : parts) items.emplace_back(std::in_place_type<Object>, part.first);
        return items;
      }
    }
  }
  std::vector<StageTable> tables;
  std::size_t count = 1;
  // Each run is numbered on its own from stage 0, so equal stage numbers line up across runs. A
  // run with fewer stages adds nothing to the later ones.
  for (const auto& run : runs) {
    tables.push_back(stages(design, run));
    count = std::max(count, stage_count(tables.back()));
  }
  for (std::size_t s = 0; s < count; ++s) {
    std::string text;
    if (s > 0) {
      for (const auto& t : tables) {
        // The text comes from the first run that has a stop opening stage s.
        if (t.stops.size() >= s) {
          text = t.stops[s - 1];
          break;
        }
      }
    }
    bool started = false;
    // Two passes put the applique blocks of a stage, over all runs, ahead of the other blocks.
    for (const bool applique : {true, false}) {
      for (std::size_t r = 0; r < runs.size(); ++r) {
        for (std::size_t pi = 0; pi < runs[r].size(); ++pi) {
          const auto& part = runs[r][pi];
          const bool is_applique = design.objects[part.first].style == design::params::Style::Applique;
          if (is_applique != applique) continue;
          std::vector<Block> blocks = select(part.second, tables[r].numbers[pi], s);
          if (blocks.empty()) continue;
          std::optional<std::string> stop;
          if (!started && s > 0) stop = text + " (all " + std::to_string(runs.size()) + ")";
          items.push_back(Piece{std::move(blocks), std::move(stop), part.first, {0, 0}, false});
          started = true;
        }
      }
    }
  }
  return items;
}

std::vector<Item> items(const Design& design) {
  std::vector<bool> done(design.objects.size(), false);
  // Marks hidden members too, and runs before the expansion, so later members reached by the loop
  // do not sew the same record again.
  const auto mark = [&](std::span<const ObjectId> members) {
    for (std::size_t i = 0; i < design.objects.size(); ++i) {
      if (std::find(members.begin(), members.end(), design.objects[i].id) != members.end()) done[i] = true;
    }
  };
  std::vector<Item> out;
  for (std::size_t i = 0; i < design.objects.size(); ++i) {
    const auto& o = design.objects[i];
    if (done[i] || !o.visible) continue;
    const auto listed = [&](const auto& record) {
      return std::find(record.members.begin(), record.members.end(), o.id) != record.members.end();
    };
    // Arrays are searched first, so an object listed in both an array and a stage group is
    // expanded through the array.
    if (const auto a = std::find_if(design.arrays.begin(), design.arrays.end(), listed); a != design.arrays.end()) {
      mark(a->members);
      auto more = array_items(design, *a);
      out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    } else if (const auto g = std::find_if(design.stage_groups.begin(), design.stage_groups.end(), listed);
               g != design.stage_groups.end()) {
      mark(g->members);
      auto more = stage_group_items(design, *g);
      out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    } else {
      out.emplace_back(std::in_place_type<Object>, i);
    }
  }
  return out;
}

}  // namespace tavelo::stitch::plan::copies
