/*
 * Grows and shrinks shapes, either once or as linked objects that are rebuilt when their source
 * changes. A source object is first reduced to polygons and classed as an open line, a single ring
 * or a set of rings; that class decides which polygon operation runs and whether the result is a
 * path or an area. Each linked object stores a key hashed from its source's shape, its link and
 * its own shape. Refreshing breaks link cycles first, then compares keys and rebuilds only where
 * they differ, so the key must be renewed after every rebuild.
 */
#include "ops/offsets.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "design/paths/trace.hpp"
#include "design/design_json.hpp"
#include "design/paths/node_path.hpp"
#include "ops/convert.hpp"
#include "ops/ops.hpp"
#include "ops/ring_nodes.hpp"
#include "ops/units.hpp"
#include "ops/path_edit.hpp"
#include "ops/curves.hpp"
#include "polyops/polyops.hpp"
#include "zorl/core/siphash.hpp"

namespace tavelo::ops {

using design::Area;
using design::EmbObject;
using design::OffsetCorners;
using design::OffsetLink;
using design::OffsetSides;
using design::Path;

namespace {

polyops::Join join_of(const OffsetLink& link) {
  switch (link.corners) {
    case OffsetCorners::Mitre: return polyops::Join::mitre(link.mitre_limit);
    case OffsetCorners::Bevel: return polyops::Join::bevel();
    case OffsetCorners::Round: break;
  }
  return polyops::Join::round();
}

// |d| with one decimal, correctly rounded from the binary value (0.25 gives "0.2").
std::string one_decimal(double d) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::fixed, 1);
  if (ec != std::errc{}) return "0.0";
  return std::string(buf, end);
}

// A style the shape allows on a linked object, else the kind's default.
void fit_style(EmbObject& object, bool apply_defaults) {
  // A style that is already allowed is kept. New offsets also take the fallback style's defaults,
  // while a refresh passes false so that the object's own parameters survive a forced style
  // change.
  const auto allowed = design::allowed_styles(object.shape, true);
  if (allowed.empty() || std::ranges::find(allowed, object.style) != allowed.end()) return;
  if (const auto fallback = design::fallback_style(object.shape)) {
    object.style = *fallback;
    if (apply_defaults) object.params.apply_style_defaults(*fallback);
  }
}

// The closed-ring rule: the largest ring refitted as a closed path.
std::optional<LinkedShape> closed_ring_shape(const geom::Rings& rings) {
  // A closed path holds a single ring, so when an offset splits a shape in two the larger piece is
  // kept and the result is marked as lost.
  if (rings.empty()) return std::nullopt;
  NodeRings fitted = refit(geom::Rings{largest(rings)});
  Path path;
  path.closed = true;
  if (!fitted.empty()) path.nodes = std::move(fitted.front());
  return LinkedShape{std::move(path), rings.size() > 1};
}

// The rings a ring-kind source offsets: every ring, or only the outsides.
geom::Rings offset_input(const SourceGeometry& src, const OffsetLink& link) {
  return link.holes ? src.parts : outsides(src.parts);
}

}  // namespace

Result<std::vector<ObjectId>> offset(design::Design& design, std::span<const ObjectId> ids, double d, bool replace) {
  if (!std::isfinite(d)) return fail_with("The offset distance must be a finite number of millimetres.");
  const std::vector<std::size_t> picked = ordered(design, ids);
  std::vector<ObjectId> made;
  // Working from the last position to the first means that inserting a copy at i + 1 does not
  // shift positions still to be handled. The returned ids therefore run from the last object to
  // the first.
  for (auto it = picked.rbegin(); it != picked.rend(); ++it) {
    const std::size_t i = *it;
    const auto rings = area_rings(design.objects[i]);
    if (!rings) continue;
    const geom::Rings result = polyops::offset_joined(*rings, d, polyops::Join::round());
    if (result.empty()) continue;
    NodeRings nodes = refit(result);
    if (replace) {
      set_area(design.objects[i], std::move(nodes));
      made.push_back(design.objects[i].id);
      continue;
    }
    EmbObject copy = design.objects[i].clone();
    copy.id = detail::take_id(design);
    copy.name = fmt::format("{} {} {} mm", copy.name, d > 0 ? "grown" : "shrunk", one_decimal(d));
    // With the link kept, the next refresh could replace this shape by the linked offset of the
    // old source.
    copy.link.reset();
    copy.link_key.reset();
    set_area(copy, std::move(nodes));
    made.push_back(copy.id);
    design.objects.insert(design.objects.begin() + static_cast<std::ptrdiff_t>(i + 1), std::move(copy));
  }
  if (made.empty()) {
    if (d < 0) return fail_with("Shrinking that far leaves nothing.");
    return fail_with("Select filled shapes or closed outlines to offset.");
  }
  return made;
}

Result<std::vector<ObjectId>> linked_offsets(design::Design& design, std::span<const ObjectId> ids,
                                             const OffsetLink& link, std::size_t rows, double step,
                                             lettering::FontCache& fonts) {
  if (!std::isfinite(link.distance) || !std::isfinite(step)) {
    return fail_with("The offset distance must be a finite number of millimetres.");
  }
  if (rows > max_offset_rows) return fail_with(fmt::format("Make at most {} rows of offsets at once.", max_offset_rows));
  const std::vector<std::size_t> picked = ordered(design, ids);
  // A negative zero counts as shrinking, as its sign says.
  const double sign = std::signbit(link.distance) ? -1.0 : 1.0;
  std::vector<ObjectId> made;
  for (auto it = picked.rbegin(); it != picked.rend(); ++it) {
    const std::size_t s = *it;
    const EmbObject& selected = design.objects[s];
    // Offsetting an object that is itself linked attaches the new rows to that object's source and
    // adds the distances, instead of building an offset of an offset.
    const ObjectId source_id = selected.link ? selected.link->source : selected.id;
    const double base = selected.link ? selected.link->distance : 0.0;
    const EmbObject* source = design.get(source_id);
    if (source == nullptr) continue;

    // Rows are collected here and inserted after the loop, because selected and source point into
    // design.objects and an insertion could move its storage under them.
    std::vector<EmbObject> row_objects;
    for (std::size_t j = 0; j < rows; ++j) {
      OffsetLink row = link;
      row.source = source_id;
      // The step goes in the direction of the requested distance. From a selection linked at 2 mm,
      // a distance of -1 with a step of 1 gives rows at 1, 0 and -1 mm from the source.
      row.distance = base + link.distance + static_cast<double>(j) * step * sign;
      auto result = linked_result(*source, row, fonts);
      // A row that yields nothing is skipped without renumbering, so the names may have gaps.
      if (!result) continue;
      EmbObject o = selected.clone();
      o.id = detail::take_id(design);
      o.name = j == 0 ? source->name + " offset" : fmt::format("{} offset {}", source->name, j + 1);
      o.shape = std::move(result->shape);
      // These three were made for the selected object's shape and would not match the new one.
      o.spec.reset();
      o.guide.reset();
      o.manual.reset();
      o.link = row;
      // The key is taken over the shape as stored, so the next refresh finds it unchanged and
      // leaves the new object alone. The style is not part of the key, which is why it may still
      // be fitted afterwards.
      o.link_key = link_key(*source, row, o.shape);
      fit_style(o, true);
      o.invalidate();
      made.push_back(o.id);
      row_objects.push_back(std::move(o));
    }
    design.objects.insert(design.objects.begin() + static_cast<std::ptrdiff_t>(s + 1),
                          std::make_move_iterator(row_objects.begin()), std::make_move_iterator(row_objects.end()));
  }
  if (made.empty()) {
    if (link.distance < 0) return fail_with("Shrinking that far leaves nothing.");
    return fail_with("Select shapes, outlines, lines or lettering to offset.");
  }
  return made;
}

std::optional<SourceGeometry> source_of(const EmbObject& object, lettering::FontCache& fonts) {
  using Kind = SourceGeometry::Kind;
  if (const auto* path = std::get_if<Path>(&object.shape)) {
    // An open path needs two nodes to be a line and a closed one three to bound a region; anything
    // less has no geometry to offset.
    if (!path->closed && path->nodes.size() >= 2) {
      return SourceGeometry{Kind::Line, {design::paths::flatten(path->nodes, false)}};
    }
    if (path->closed && path->nodes.size() >= 3) {
      return SourceGeometry{Kind::Ring, {design::paths::flatten(path->nodes, true)}};
    }
    return std::nullopt;
  }
  if (std::holds_alternative<Area>(object.shape) || std::holds_alternative<design::Column>(object.shape)) {
    geom::Rings rings;
    for (auto& [points, closed] : object.paths()) rings.push_back(std::move(points));
    if (rings.empty()) return std::nullopt;
    return SourceGeometry{Kind::Rings, std::move(rings)};
  }
  if (const auto* text = std::get_if<design::Text>(&object.shape)) {
    geom::Rings rings;
    // The outlines of all the letters go into one set of rings, so lettering is offset as a whole.
    for (const lettering::Glyph& glyph : fonts.layout_text(text->lettering())) {
      rings.insert(rings.end(), glyph.outline.begin(), glyph.outline.end());
    }
    if (rings.empty()) return std::nullopt;
    return SourceGeometry{Kind::Rings, std::move(rings)};
  }
  return std::nullopt;
}

std::optional<LinkedShape> linked_result(const EmbObject& source, const OffsetLink& link, lettering::FontCache& fonts) {
  const polyops::Join join = join_of(link);
  const auto src = source_of(source, fonts);
  if (!src) return std::nullopt;
  switch (src->kind) {
    case SourceGeometry::Kind::Line: {
      const geom::Ring& line = src->parts.front();
      // One side keeps the sign of the distance and gives an open path. Otherwise the line is
      // outlined all round by the magnitude alone and becomes a closed path.
      if (link.sides == OffsetSides::One) {
        const auto side = polyops::parallel_line(line, link.distance, join);
        if (!side) return std::nullopt;
        const std::vector<geom::Pt> dense = densify(*side, false);
        Path path{design::paths::fit_polyline_snapping(dense, 0.02, 30.0, 0.08, false, false), false};
        return LinkedShape{std::move(path), false};
      }
      return closed_ring_shape(polyops::stroke_line(line, std::fabs(link.distance),
                                                    link.ends == design::OffsetEnds::Round, join));
    }
    case SourceGeometry::Kind::Ring:
      return closed_ring_shape(polyops::offset_joined(src->parts, link.distance, join));
    case SourceGeometry::Kind::Rings: {
      const geom::Rings input = offset_input(*src, link);
      const geom::Rings result = polyops::offset_joined(input, link.distance, join);
      if (result.empty()) return std::nullopt;
      // Fewer rings count as a loss only when shrinking: 3 rings in and 2 out at -1 mm means one
      // vanished. When growing, rings can merge, which also lowers the number but loses nothing.
      const bool lost = result.size() < input.size() && link.distance < 0;
      return LinkedShape{Area{refit(result)}, lost};
    }
  }
  return std::nullopt;
}

std::vector<design::Polyline> linked_preview(const EmbObject& source, const OffsetLink& link,
                                             lettering::FontCache& fonts) {
  const polyops::Join join = join_of(link);
  const auto src = source_of(source, fonts);
  if (!src) return {};
  // Uses the same polygon operations as linked_result but skips the curve fitting and returns
  // every ring, so a split closed outline shows all its pieces here while the linked object keeps
  // just the largest.
  geom::Rings rings;
  switch (src->kind) {
    case SourceGeometry::Kind::Line:
      if (link.sides == OffsetSides::One) {
        auto side = polyops::parallel_line(src->parts.front(), link.distance, join);
        if (!side) return {};
        return {{std::move(*side), false}};
      }
      rings = polyops::stroke_line(src->parts.front(), std::fabs(link.distance),
                                   link.ends == design::OffsetEnds::Round, join);
      break;
    case SourceGeometry::Kind::Ring: rings = polyops::offset_joined(src->parts, link.distance, join); break;
    case SourceGeometry::Kind::Rings: rings = polyops::offset_joined(offset_input(*src, link), link.distance, join); break;
  }
  std::vector<design::Polyline> out;
  out.reserve(rings.size());
  for (geom::Ring& ring : rings) out.emplace_back(std::move(ring), true);
  return out;
}

std::uint64_t link_key(const EmbObject& source, const OffsetLink& link, const design::Shape& shape) {
  namespace json = zorl::core::json;
  // The object's own shape is hashed as well, so reshaping a linked object directly also triggers
  // a rebuild. The byte 0xff cannot occur in valid UTF-8, so it marks clearly where one part ends
  // and the next begins.
  std::string bytes = json::to_text(source.shape, json::Layout::Compact);
  bytes.push_back('\xff');
  bytes += json::to_text(link, json::Layout::Compact);
  bytes.push_back('\xff');
  bytes += json::to_text(shape, json::Layout::Compact);
  bytes.push_back('\xff');
  return zorl::core::siphash13(bytes);
}

namespace {

// Breaks every cycle of links (A follows B, B follows A, ...): walking each chain from
// the objects in design order, the link that leads back into the walk is removed.
// Without this each refresh would offset an offset of itself, growing or shrinking
// without end. Self links are left to the main pass, which drops them.
bool break_cycles(design::Design& design, LinkReport& report) {
  bool broke = false;
  const std::size_t n = design.objects.size();
  std::unordered_map<std::uint64_t, std::size_t> first;
  // If an id occurs more than once, the first position stands for it.
  for (std::size_t i = 0; i < n; ++i) first.try_emplace(design.objects[i].id.value, i);
  enum : unsigned char { Fresh, Walking, Done };
  std::vector<unsigned char> state(n, Fresh);
  std::vector<std::size_t> walk;
  for (std::size_t start = 0; start < n; ++start) {
    walk.clear();
    std::size_t cur = start;
    // The walk stops at an object that an earlier walk finished, so each object is entered once
    // however many chains lead to it.
    while (state[cur] == Fresh) {
      state[cur] = Walking;
      walk.push_back(cur);
      EmbObject& o = design.objects[cur];
      if (!o.link) break;
      const auto next = first.find(o.link->source.value);
      if (next == first.end() || next->second == cur) break;
      // Meeting an object of the current walk closes a loop. With A following B and B following A,
      // the walk from A reaches B, whose source is Walking, so B loses its link and A goes on
      // following B.
      if (state[next->second] == Walking) {
        o.link.reset();
        o.link_key.reset();
        report.unlinked.push_back(o.id);
        broke = true;
        break;
      }
      cur = next->second;
    }
    for (const std::size_t i : walk) state[i] = Done;
  }
  return broke;
}

}  // namespace

LinkReport refresh_links(design::Design& design, lettering::FontCache& fonts) {
  LinkReport report;
  const bool cycles = break_cycles(design, report);
  for (EmbObject& object : design.objects) {
    if (!object.link) continue;
    const EmbObject* source = design.get(object.link->source);
    if (source == nullptr || source == &object) {
      object.link.reset();
      object.link_key.reset();
      report.unlinked.push_back(object.id);
      continue;
    }
    const std::uint64_t key = link_key(*source, *object.link, object.shape);
    // A link without a key adopts the present shape as up to date instead of rebuilding it.
    if (!object.link_key) {
      object.link_key = key;
      continue;
    }
    if (*object.link_key == key) continue;
    // On success a partial loss is listed under both refreshed and failed. If nothing comes out,
    // the object keeps its last shape and is listed as failed only.
    if (auto result = linked_result(*source, *object.link, fonts)) {
      object.shape = std::move(result->shape);
      fit_style(object, false);
      object.invalidate();
      report.refreshed.push_back(object.id);
      if (result->lost) report.failed.push_back(object.id);
    } else {
      report.failed.push_back(object.id);
    }
    // Renewed after a failure too, so the same failing offset is not tried and reported again
    // until the source, the link or the shape changes.
    object.link_key = link_key(*source, *object.link, object.shape);
  }
  // The cycle pass reports before the main pass; the lists are promised in design order.
  if (cycles) {
    const auto by_position = [&](ObjectId a, ObjectId b) { return design.index_of(a) < design.index_of(b); };
    std::ranges::stable_sort(report.unlinked, by_position);
  }
  return report;
}

geom::Rings outsides(const geom::Rings& rings) {
  geom::Rings out;
  for (std::size_t i = 0; i < rings.size(); ++i) {
    // An empty ring has no first point to test, so it is passed through.
    if (rings[i].empty()) {
      out.push_back(rings[i]);
      continue;
    }
    // Counts how many other rings contain this ring's first point; an even count is an outside.
    // For an outline, a hole in it and an island in the hole the counts are 0, 1 and 2, so the
    // outline and the island are kept. One point stands for the whole ring, which assumes that
    // rings do not cross.
    std::size_t inside = 0;
    for (std::size_t j = 0; j < rings.size(); ++j) {
      if (j != i && geom::point_in_rings(rings[i].front(), std::span(&rings[j], 1))) ++inside;
    }
    if (inside % 2 == 0) out.push_back(rings[i]);
  }
  return out;
}

geom::Ring largest(const geom::Rings& rings) {
  // The absolute value makes the direction of the ring irrelevant, and the modulo closes it from
  // the last point to the first. A 4 by 3 rectangle sums to 24 and gives 12.
  const auto shoelace = [](const geom::Ring& r) {
    if (r.size() < 3) return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < r.size(); ++i) {
      const geom::Pt a = r[i];
      const geom::Pt b = r[(i + 1) % r.size()];
      sum += a.x * b.y - b.x * a.y;
    }
    return std::fabs(sum) / 2.0;
  };
  // Points into the caller's rings during the search; the winner is copied on return, and no rings
  // at all give an empty ring.
  const geom::Ring* best = nullptr;
  double best_area = 0.0;
  for (const geom::Ring& ring : rings) {
    const double a = shoelace(ring);
    // >= lets the later ring win a tie; NaN areas never win.
    if (best == nullptr || a >= best_area || std::isnan(best_area)) {
      best = &ring;
      best_area = a;
    }
  }
  return best == nullptr ? geom::Ring{} : *best;
}

}  // namespace tavelo::ops
