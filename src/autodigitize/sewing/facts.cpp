#include "autodigitize/sewing/facts.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <variant>

#include "autodigitize/sewing/spread.hpp"
#include "design/paths/node_path.hpp"
#include "polyops/polyops.hpp"
#include "stitch/plan/plan.hpp"
#include "zorl/core/numeric.hpp"

namespace tavelo::autodigitize::sewing {

namespace {

BBox box_of_points(const std::vector<std::vector<Pt>>& lines) {
  BBox box;
  for (const auto& line : lines) {
    for (Pt p : line) box.include(p);  // fmin / fmax skip NaN
  }
  return box;
}

// Whether the area `grown` shares with `b` exceeds the limit.
bool area_exceeds(const Rings& grown, const Rings& b, double limit) {
  return polyops::area(polyops::boolean(grown, b, polyops::BoolOp::Intersection)) > limit;
}

// An object's rings grown once, when first asked for on any thread, for all the pairs it
// is tried in.
class GrownOnce {
 public:
  GrownOnce(std::size_t n, double grow) : grown_(n), once_(n), grow_(grow) {}
  const Rings& of(std::size_t i, const Rings& rings) {
    std::call_once(once_[i], [&] { grown_[i] = polyops::offset_joined(rings, grow_, polyops::Join{}); });
    return grown_[i];
  }

 private:
  std::vector<Rings> grown_;
  std::vector<std::once_flag> once_;
  double grow_;
};

std::span<const Block> blocks_of(const design::EmbObject& object) {
  if (!object.cached_blocks) return {};
  return {object.cached_blocks->data(), object.cached_blocks->size()};
}

}  // namespace

// Stretches of 16 points; a ring's take in the point before each (the ring's last for
// the first), whose segment ends in the stretch.
std::vector<Stretch> stretches(const std::vector<std::vector<Pt>>& lines, bool ring) {
  constexpr std::size_t size = 16;
  std::vector<Stretch> out;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const auto& line = lines[l];
    for (std::size_t from = 0; from < line.size(); from += size) {
      Stretch st{l, from, std::min(from + size, line.size()), {}, false};
      const auto take = [&](Pt q) {
        if (std::isnan(q.x) || std::isnan(q.y)) st.always = true;
        st.box.include(q);
      };
      if (ring) take(line[from == 0 ? line.size() - 1 : from - 1]);
      // A line's segment from the stretch's last point reaches the next stretch's first.
      const std::size_t end = ring ? st.to : std::min(st.to + 1, line.size());
      for (std::size_t i = from; i < end; ++i) take(line[i]);
      out.push_back(st);
    }
  }
  return out;
}

namespace {

Pt segment_closest(Pt p, Pt a, Pt b) {
  Pt ab = b - a;
  double len2 = geom::dot(ab, ab);
  Pt c = a;
  if (len2 >= 1e-12) {
    double t = std::clamp(geom::dot(p - a, ab) / len2, 0.0, 1.0);
    c = a + ab * t;
  }
  return c;
}

double segment_distance(Pt p, Pt a, Pt b) {
  const Pt c = segment_closest(p, a, b);
  return std::hypot(p.x - c.x, p.y - c.y);
}

// segment_distance(p, a, b) <= d, with the root taken only where the squares are too
// close to d² to tell: they are within a few units in the last place of the true value.
bool segment_within(Pt p, Pt a, Pt b, double d) {
  const Pt c = segment_closest(p, a, b);
  const double dx = p.x - c.x, dy = p.y - c.y;
  const double sq = dx * dx + dy * dy, d2 = d * d;
  if (std::isfinite(sq) && std::isfinite(d2) && d2 > 1e-290) {
    if (sq > d2 * (1.0 + 1e-9)) return false;
    if (sq < d2 * (1.0 - 1e-9)) return true;
  }
  return std::hypot(dx, dy) <= d;
}

}  // namespace

bool inside_even_odd(Pt p, const Rings& rings, const std::vector<Stretch>& stretches) {
  bool in = false;
  for (const Stretch& st : stretches) {
    const auto& ring = rings[st.line];
    if (ring.size() < 3) continue;
    // Every point of the stretch above p, or none: no edge crosses p's row.
    if (!st.always && (p.y < st.box.min.y || p.y >= st.box.max.y)) continue;
    Pt q = ring[st.from == 0 ? ring.size() - 1 : st.from - 1];
    for (std::size_t i = st.from; i < st.to; ++i) {
      const Pt v = ring[i];
      if ((p.y < v.y) != (p.y < q.y)) {
        double x = v.x + (p.y - v.y) * (q.x - v.x) / (q.y - v.y);
        if (x > p.x) in = !in;
      }
      q = v;
    }
  }
  return in;
}

bool outline_within(Pt p, const std::vector<std::vector<Pt>>& outline, const std::vector<Stretch>& stretches, double d) {
  for (const Stretch& st : stretches) {
    const auto& line = outline[st.line];
    if (line.size() < 2) continue;
    if (!st.always) {
      const double dx = std::fmax(std::fmax(st.box.min.x - p.x, p.x - st.box.max.x), 0.0);
      const double dy = std::fmax(std::fmax(st.box.min.y - p.y, p.y - st.box.max.y), 0.0);
      // Farther than d by more than rounding: no segment inside can be within d. Either
      // side alone often tells, without the root.
      const double reach = d * (1.0 + 1e-9) + 1e-9;
      if (dx > reach || dy > reach || std::hypot(dx, dy) > reach) continue;
    }
    for (std::size_t i = st.from; i < st.to && i + 1 < line.size(); ++i) {
      if (segment_within(p, line[i], line[i + 1], d)) return true;
    }
  }
  return false;
}

bool boxes_overlap(const BBox& a, const BBox& b, double m) {
  return a.min.x <= b.max.x + m && b.min.x <= a.max.x + m && a.min.y <= b.max.y + m && b.min.y <= a.max.y + m;
}

bool inside_even_odd(Pt p, const Rings& rings) {
  bool in = false;
  for (const auto& ring : rings) {
    if (ring.size() < 3) continue;
    Pt q = ring.back();
    for (Pt v : ring) {
      if ((p.y < v.y) != (p.y < q.y)) {
        double x = v.x + (p.y - v.y) * (q.x - v.x) / (q.y - v.y);
        if (x > p.x) in = !in;
      }
      q = v;
    }
  }
  return in;
}

double distance_to_outline(Pt p, const std::vector<std::vector<Pt>>& outline) {
  double best = std::numeric_limits<double>::infinity();
  for (const auto& line : outline) {
    if (line.size() < 2) continue;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      best = std::min(best, segment_distance(p, line[i], line[i + 1]));
    }
  }
  return best;
}

Facts object_facts(const std::vector<Sewable>& objects, double travel_limit, unsigned workers) {
  const std::size_t n = objects.size();
  Facts f;
  f.node_box.resize(n);
  f.coverage.resize(n);
  f.abutting.assign(n, {});
  f.before.assign(n, {});
  f.fill_rings.resize(n);
  f.touching.assign(n, {});
  f.outline.resize(n);
  f.boxes.resize(n);
  f.ends.resize(n);
  f.dir_cost.assign(n, {0.0, 0.0});
  f.margin.assign(n, 0.25);

  // The areas as the plan hides travel under them: the searches judge travel against
  // the same outlines the trial sewings will, with far fewer points to test.
  // Every object's facts of its own come from its record alone, so they are found over
  // the threads; what pairs objects is filed in one order.
  const auto each = [&](const std::function<void(std::size_t)>& fact) {
    run_spread(n, workers, [&](std::size_t i, bool) { fact(i); }, [](std::size_t) { return true; });
  };
  std::vector<std::optional<Rings>> rings(n);
  each([&](std::size_t i) {
    const auto& o = objects[i].object;
    for (const auto& node : o.shape.nodes()) f.node_box[i].include(node.p);
    rings[i] = stitch::plan::hiding_area(o);
  });
  std::unordered_map<std::uint64_t, std::size_t> position;
  for (std::size_t i = 0; i < n; ++i) position[objects[i].object.id.value] = i;

  // Coverage: a path's stroke, any other shape's fill rings.
  each([&](std::size_t i) {
    const auto& o = objects[i].object;
    if (const auto* path = std::get_if<design::Path>(&o.shape)) {
      auto line = design::paths::flatten(path->nodes, path->closed);
      if (path->closed && !line.empty()) line.push_back(line.front());
      const bool wide = o.style == design::params::Style::Zigzag || o.style == design::params::Style::Satin;
      double half = wide ? o.params.width * 0.5 : 0.3;
      f.coverage[i] = polyops::stroke_line(line, half, true, polyops::Join{});
    } else if (rings[i]) {
      f.coverage[i] = *rings[i];
    }
  });

  // Must-come-first and merely-touching objects. One large object can overlap most of
  // the others, so the pairs are tried in stretches of the earlier objects, over the
  // threads, and each object's finds filed in the order of its earlier objects.
  std::vector<std::vector<std::size_t>> listed(n);
  for (std::size_t i = 0; i < n; ++i) {
    for (ObjectId id : objects[i].with) {
      auto it = position.find(id.value);
      if (it != position.end()) listed[i].push_back(it->second);
    }
  }
  constexpr std::size_t stretch = 64;
  struct Pairs {
    std::size_t i = 0, from = 0, to = 0;
    std::vector<std::size_t> overlapping;
    std::vector<std::size_t> abutting;
  };
  std::vector<Pairs> pairs;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t from = 0; from < i; from += stretch) pairs.push_back({i, from, std::min(i, from + stretch), {}, {}});
  }
  GrownOnce grown_coverage(n, 0.5);
  run_spread(
      pairs.size(), workers,
      [&](std::size_t p, bool) {
        Pairs& w = pairs[p];
        const std::size_t i = w.i;
        const auto& oi = objects[i].object;
        for (std::size_t j = w.from; j < w.to; ++j) {
          const auto& oj = objects[j].object;
          if (oj.color == oi.color || !boxes_overlap(f.node_box[j], f.node_box[i], 0.5)) continue;
          if (f.coverage[j].empty() || f.coverage[i].empty()) {
            w.overlapping.push_back(j);
            continue;
          }
          Rings both =
              polyops::boolean(grown_coverage.of(j, f.coverage[j]), f.coverage[i], polyops::BoolOp::Intersection);
          if (!(polyops::area(both) > 0.01)) continue;
          w.overlapping.push_back(j);
          if (std::find(listed[i].begin(), listed[i].end(), j) != listed[i].end()) continue;
          Rings shrunk = polyops::offset_joined(both, -0.5, polyops::Join{});
          bool thin = true;
          for (const auto& ring : shrunk) {
            if (polyops::area(Rings{ring}) >= 0.01) thin = false;
          }
          if (thin) w.abutting.push_back(j);
        }
      },
      [](std::size_t) { return true; });
  for (const Pairs& w : pairs) {
    for (std::size_t j : w.abutting) f.abutting[w.i].push_back(j);
    for (std::size_t j : w.overlapping) f.before[w.i].push_back(j);
  }
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j : listed[i]) {
      if (j != i) f.before[i].push_back(j);
    }
  }

  for (std::size_t i = 0; i < n; ++i) {
    const auto& shape = objects[i].object.shape;
    if (std::holds_alternative<design::Area>(shape) || std::holds_alternative<design::Column>(shape)) {
      f.fill_rings[i] = rings[i];
    }
  }

  // Each object's later partners are found on their own, over the threads, and filed
  // in the order one pass over the pairs would file them.
  std::vector<std::vector<std::size_t>> touching_after(n);
  run_spread(
      n, workers,
      [&](std::size_t i, bool) {
        if (!f.fill_rings[i]) return;
        std::optional<Rings> grown;
        for (std::size_t j = i + 1; j < n; ++j) {
          if (objects[i].object.color != objects[j].object.color) continue;
          if (!boxes_overlap(f.node_box[i], f.node_box[j], 0.3)) continue;
          if (!f.fill_rings[j]) continue;
          if (!grown) grown = polyops::offset_joined(*f.fill_rings[i], 0.3, polyops::Join{});
          if (area_exceeds(*grown, *f.fill_rings[j], 0.01)) touching_after[i].push_back(j);
        }
      },
      [](std::size_t) { return true; });
  for (std::size_t i = 0; i < n; ++i) {
    for (const std::size_t j : touching_after[i]) {
      f.touching[i].push_back(j);
      f.touching[j].push_back(i);
    }
  }

  for (std::size_t i = 0; i < n; ++i) {
    const auto& o = objects[i].object;
    if (const auto* path = std::get_if<design::Path>(&o.shape)) {
      f.outline[i].push_back(design::paths::flatten(path->nodes, path->closed));
    } else if (rings[i]) {
      for (const auto& ring : *rings[i]) {
        auto simple = geom::simplify_ring(ring, 0.1);
        if (!simple.empty()) simple.push_back(simple.front());
        f.outline[i].push_back(std::move(simple));
      }
    }
    f.boxes[i] = box_of_points(f.outline[i]);
  }

  for (std::size_t i = 0; i < n; ++i) {
    const auto& o = objects[i].object;
    if (!o.cached_blocks) continue;
    const auto* path = std::get_if<design::Path>(&o.shape);
    const bool two_ended_shape = (path && !path->closed) || std::holds_alternative<design::Column>(o.shape);
    if (!two_ended_shape || o.seq.entry || o.seq.exit) continue;
    for (const auto& block : *o.cached_blocks) {
      if (block.points.empty()) continue;
      if (block.reversible && !block.closed && block.points.size() >= 2) {
        f.ends[i] = std::pair{block.points.front(), block.points.back()};
      }
      break;
    }
  }

  each([&](std::size_t i) {
    const auto& o = objects[i].object;
    if (!f.ends[i] || !o.cached_blocks) return;
    Rings grown;
    if (f.fill_rings[i]) grown = polyops::offset_joined(*f.fill_rings[i], 0.5, polyops::Join{});
    auto inner = [&](Pt from) {
      double sum = 0.0;
      for (auto [a, b] : stitch::plan::inner_moves(blocks_of(o), o, from)) {
        double len = std::hypot(b.x - a.x, b.y - a.y);
        if (len < 0.05) continue;
        if (len <= travel_limit) {
          sum += len;
          continue;
        }
        if (grown.empty()) {
          sum += trim_cost;
          continue;
        }
        const double m = std::max(1.0, std::ceil(len / 0.8));
        bool all_in = true;
        for (double k = 0; k < m && all_in; k += 1.0) {
          all_in = inside_even_odd(a + (b - a) * (k / m), grown);
        }
        sum += all_in && inside_even_odd(b, grown) ? len : trim_cost;
      }
      return sum;
    };
    f.dir_cost[i] = {inner(f.ends[i]->first), inner(f.ends[i]->second)};
  });

  for (std::size_t i = 0; i < n; ++i) {
    if (f.fill_rings[i]) f.margin[i] = std::max(objects[i].object.params.pull_comp, 0.0) + 0.25;
  }
  f.outline_stretches.resize(n);
  f.ring_stretches.resize(n);
  f.fill_edges.resize(n);
  f.inside.resize(n);
  f.outline_cells.resize(n);
  each([&](std::size_t i) {
    f.outline_stretches[i] = stretches(f.outline[i], false);
    if (f.fill_rings[i]) f.ring_stretches[i] = stretches(*f.fill_rings[i], true);
    if (f.fill_rings[i]) f.fill_edges[i] = fill_edges(*f.fill_rings[i]);
    if (f.fill_rings[i]) f.inside[i] = inside_grid(*f.fill_rings[i], f.fill_edges[i]);
    const auto& parts = f.outline_stretches[i];
    if (parts.size() < 16) return;
    // As far as a segment's test can reach: the margin, and its rounding.
    const double reach = f.margin[i] * (1.0 + 1e-8) + 1e-8;
    std::vector<BBox> boxes;
    std::vector<std::uint32_t> ids;
    for (std::size_t s = 0; s < parts.size(); ++s) {
      boxes.push_back(parts[s].always ? BBox{} : parts[s].box);
      ids.push_back(static_cast<std::uint32_t>(s));
    }
    f.outline_cells[i] = file_boxes(boxes, std::vector<double>(parts.size(), reach), ids);
  });
  f.thread_place.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const ThreadIndex t = objects[i].object.color;
    const std::size_t slot = f.thread_slot(t);
    if (slot == f.threads.size()) {
      f.threads.push_back(t);
      f.thread_objects.emplace_back();
    }
    f.thread_place[i] = f.thread_objects[slot].size();
    f.thread_objects[slot].push_back(i);
  }
  for (const auto& members : f.thread_objects) {
    std::vector<BBox> boxes;
    std::vector<double> grow;
    std::vector<std::uint32_t> ids;
    for (const std::size_t k : members) {
      boxes.push_back(f.boxes[k]);
      grow.push_back(f.margin[k] * (1.0 + 1e-8) + 1e-8);
      ids.push_back(static_cast<std::uint32_t>(k));
    }
    f.thread_cells.push_back(file_boxes(boxes, grow, ids));
  }
  return f;
}

std::size_t Facts::thread_slot(ThreadIndex t) const {
  return static_cast<std::size_t>(std::find(threads.begin(), threads.end(), t) - threads.begin());
}

namespace {

// The samples (s + 0.5) / m along a-b whose points may lie in the box grown by d: a range
// one sample wider on each side than the arithmetic says, so rounding never drops one;
// every sample when the box or the margin is not finite.
std::pair<std::size_t, std::size_t> samples_near_box(Pt a, Pt b, double m, const BBox& box, double d) {
  const auto count = static_cast<std::size_t>(m);
  double lo = 0.0, hi = m;
  const auto narrow = [&](double from, double to, double min, double max) {
    if (from == to) {
      if (from < min || from > max) lo = m;  // never inside: no sample
      return;
    }
    double t0 = (min - from) / (to - from), t1 = (max - from) / (to - from);
    if (t0 > t1) std::swap(t0, t1);
    lo = std::fmax(lo, std::floor(t0 * m - 0.5) - 1.0);
    hi = std::fmin(hi, std::ceil(t1 * m - 0.5) + 2.0);
  };
  const double x0 = box.min.x - d, x1 = box.max.x + d, y0 = box.min.y - d, y1 = box.max.y + d;
  if (!(std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1))) return {0, count};
  narrow(a.x, b.x, x0, x1);
  narrow(a.y, b.y, y0, y1);
  if (!(lo < hi)) return {0, 0};
  return {static_cast<std::size_t>(std::fmax(lo, 0.0)), std::min(count, static_cast<std::size_t>(hi))};
}

}  // namespace

namespace {

// inside_even_odd(p, rings) for points met along a line on which y never falls
// (`rising`) or never rises: an edge joins once the points reach its lower end (upper
// when falling) and leaves once they pass its other one, and only the edges in between
// are asked, by the same crossing test.
class RingSweep {
 public:
  RingSweep(const FillEdges& edges, bool rising) : edges_(edges), rising_(rising) {}

  bool inside(Pt p) {
    const std::size_t count = edges_.by_lo.size();
    if (!started_) {
      started_ = true;
      // The edges that span the first point are those its band holds that span it, and
      // those left to join are the ones the plain walk would meet after it.
      if (!edges_.bands.empty() && p.y >= edges_.band_from && p.y <= edges_.band_to) {
        for (const std::uint32_t i : edges_.bands[edges_.band(p.y)]) {
          const FillEdge& e = edges_.by_lo[i];
          if (e.lo <= p.y && e.hi > p.y) active_.push_back(&e);
        }
        if (rising_) {
          next_ = static_cast<std::size_t>(
              std::partition_point(edges_.by_lo.begin(), edges_.by_lo.end(), [&](const FillEdge& e) { return e.lo <= p.y; }) -
              edges_.by_lo.begin());
        } else {
          next_ = static_cast<std::size_t>(std::partition_point(edges_.by_hi.begin(), edges_.by_hi.end(),
                                                                [&](std::uint32_t i) { return edges_.by_lo[i].hi > p.y; }) -
                                           edges_.by_hi.begin());
        }
      }
    }
    if (rising_) {
      for (; next_ < count && edges_.by_lo[next_].lo <= p.y; ++next_) {
        if (edges_.by_lo[next_].hi > p.y) active_.push_back(&edges_.by_lo[next_]);
      }
    } else {
      for (; next_ < count && edges_.by_lo[edges_.by_hi[next_]].hi > p.y; ++next_) {
        const FillEdge& e = edges_.by_lo[edges_.by_hi[next_]];
        if (e.lo <= p.y) active_.push_back(&e);
      }
    }
    bool in = false;
    for (std::size_t i = 0; i < active_.size();) {
      const FillEdge& e = *active_[i];
      if (rising_ ? e.hi <= p.y : e.lo > p.y) {  // passed for good
        active_[i] = active_.back();
        active_.pop_back();
        continue;
      }
      if ((p.y < e.v.y) != (p.y < e.q.y)) {
        const double x = e.v.x + (p.y - e.v.y) * (e.q.x - e.v.x) / (e.q.y - e.v.y);
        if (x > p.x) in = !in;
      }
      ++i;
    }
    return in;
  }

 private:
  const FillEdges& edges_;
  bool rising_;
  std::size_t next_ = 0;
  bool started_ = false;
  std::vector<const FillEdge*> active_;
};

}  // namespace

FillEdges fill_edges(const Rings& rings) {
  FillEdges out;
  for (const auto& ring : rings) {
    if (ring.size() < 3) continue;
    Pt q = ring.back();
    for (const Pt v : ring) {
      if (!std::isnan(v.y) && !std::isnan(q.y)) out.by_lo.push_back({q, v, std::fmin(q.y, v.y), std::fmax(q.y, v.y)});
      q = v;
    }
  }
  std::sort(out.by_lo.begin(), out.by_lo.end(), [](const FillEdge& a, const FillEdge& b) { return a.lo < b.lo; });
  out.by_hi.resize(out.by_lo.size());
  for (std::size_t i = 0; i < out.by_hi.size(); ++i) out.by_hi[i] = static_cast<std::uint32_t>(i);
  std::sort(out.by_hi.begin(), out.by_hi.end(),
            [&](std::uint32_t a, std::uint32_t b) { return out.by_lo[a].hi > out.by_lo[b].hi; });
  const std::size_t count = out.by_lo.size();
  if (count < 64) return out;
  const double from = out.by_lo.front().lo, to = out.by_lo[out.by_hi.front()].hi;
  if (!(std::isfinite(from) && std::isfinite(to) && to > from)) return out;
  const std::size_t bands = std::min<std::size_t>(count / 4, 4096);
  out.band_from = from;
  out.band_to = to;
  out.band_height = (to - from) / static_cast<double>(bands);
  if (!(out.band_height > 0.0)) return out;
  out.bands.assign(bands, {});
  std::size_t filed = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t b0 = out.band(out.by_lo[i].lo), b1 = out.band(out.by_lo[i].hi);
    filed += b1 - b0 + 1;
    if (filed > 16 * count) {
      out.bands.clear();
      return out;
    }
    for (std::size_t b = b0; b <= b1; ++b) out.bands[b].push_back(static_cast<std::uint32_t>(i));
  }
  return out;
}

// Division by a positive height and floor never reverse an order, so an edge spanning
// y is filed in the band of y.
std::size_t FillEdges::band(double y) const {
  const double at = std::floor((y - band_from) / band_height);
  if (!(at > 0.0)) return 0;
  return std::min(static_cast<std::size_t>(at), bands.size() - 1);
}

namespace {

// The cell of v along one axis: floor((v - origin) / cell), which never decreases as v
// grows, so a box's cells and a point's agree on which side of the box the point lies.
std::int64_t cell_of(double v, double origin, double cell) {
  return zorl::core::saturate_cast<std::int64_t>(std::floor((v - origin) / cell));
}

std::size_t clamped(std::int64_t i, std::size_t n) {
  return static_cast<std::size_t>(std::clamp<std::int64_t>(i, 0, static_cast<std::int64_t>(n) - 1));
}

bool finite_box(const BBox& b) {
  return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.max.x) && std::isfinite(b.max.y) &&
         b.min.x <= b.max.x && b.min.y <= b.max.y;
}

}  // namespace

CellFile file_boxes(const std::vector<BBox>& boxes, const std::vector<double>& grow, const std::vector<std::uint32_t>& ids) {
  CellFile out;
  std::vector<BBox> grown(ids.size());
  BBox all;
  for (std::size_t k = 0; k < ids.size(); ++k) {
    const BBox& b = boxes[k];
    const double g = grow[k];
    if (!finite_box(b) || !std::isfinite(g) || g < 0.0) continue;
    grown[k] = BBox{b.min - Pt{g, g}, b.max + Pt{g, g}};
    if (!finite_box(grown[k])) {
      grown[k] = BBox{};
      continue;
    }
    all.merge(grown[k]);
  }
  if (!finite_box(all)) {
    out.everywhere = ids;
    return out;
  }
  const double w = all.width(), h = all.height();
  const double count = static_cast<double>(std::max<std::size_t>(ids.size(), 1));
  double cell = std::sqrt(w * h / count);
  cell = std::fmax(cell, std::fmax(w, h) / 1024.0);
  if (!(cell > 0.0) || !std::isfinite(cell)) cell = std::fmax(std::fmax(w, h), 1.0);
  out.origin = all.min;
  out.cell = cell;
  out.cols = static_cast<std::size_t>(std::clamp(std::ceil(w / cell) + 1.0, 1.0, 2048.0));
  out.rows = static_cast<std::size_t>(std::clamp(std::ceil(h / cell) + 1.0, 1.0, 2048.0));
  out.cells.assign(out.cols * out.rows, {});
  for (std::size_t k = 0; k < ids.size(); ++k) {
    const BBox& g = grown[k];
    if (!finite_box(g)) {
      out.everywhere.push_back(ids[k]);
      continue;
    }
    const std::size_t c0 = clamped(cell_of(g.min.x, out.origin.x, cell), out.cols);
    const std::size_t c1 = clamped(cell_of(g.max.x, out.origin.x, cell), out.cols);
    const std::size_t r0 = clamped(cell_of(g.min.y, out.origin.y, cell), out.rows);
    const std::size_t r1 = clamped(cell_of(g.max.y, out.origin.y, cell), out.rows);
    if ((c1 - c0 + 1) * (r1 - r0 + 1) > 4096) {
      out.everywhere.push_back(ids[k]);
      continue;
    }
    for (std::size_t r = r0; r <= r1; ++r)
      for (std::size_t c = c0; c <= c1; ++c) out.cells[r * out.cols + c].push_back(ids[k]);
  }
  for (auto& list : out.cells) std::sort(list.begin(), list.end());
  std::sort(out.everywhere.begin(), out.everywhere.end());
  return out;
}

void CellFile::along(Pt a, Pt b, double reach, std::vector<std::uint32_t>& out) const {
  out.clear();
  if (cols == 0) {
    out = everywhere;
    return;
  }
  // The samples of a-b lie on it only to rounding: the pieces' boxes are grown by more.
  const double slack =
      reach + 1e-9 * (1.0 + std::fabs(a.x) + std::fabs(a.y) + std::fabs(b.x) + std::fabs(b.y));
  const double len = std::hypot(b.x - a.x, b.y - a.y);
  // Any number of pieces covers the way; pieces of about a cell cover few cells off it.
  const double limit = 4.0 * static_cast<double>(cols + rows) + 4.0;
  const std::size_t pieces = static_cast<std::size_t>(std::clamp(std::ceil(len / cell), 1.0, limit));
  const auto point = [&](std::size_t j) {
    if (j == 0) return a;
    if (j == pieces) return b;
    return a + (b - a) * (static_cast<double>(j) / static_cast<double>(pieces));
  };
  std::size_t last_cell = cells.size();
  for (std::size_t j = 0; j < pieces; ++j) {
    const Pt p0 = point(j), p1 = point(j + 1);
    const std::size_t c0 = clamped(cell_of(std::fmin(p0.x, p1.x) - slack, origin.x, cell), cols);
    const std::size_t c1 = clamped(cell_of(std::fmax(p0.x, p1.x) + slack, origin.x, cell), cols);
    const std::size_t r0 = clamped(cell_of(std::fmin(p0.y, p1.y) - slack, origin.y, cell), rows);
    const std::size_t r1 = clamped(cell_of(std::fmax(p0.y, p1.y) + slack, origin.y, cell), rows);
    for (std::size_t r = r0; r <= r1; ++r)
      for (std::size_t c = c0; c <= c1; ++c) {
        const std::size_t at = r * cols + c;
        if (at == last_cell) continue;
        last_cell = at;
        out.insert(out.end(), cells[at].begin(), cells[at].end());
      }
  }
  out.insert(out.end(), everywhere.begin(), everywhere.end());
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

InsideGrid inside_grid(const Rings& rings, const FillEdges& edges) {
  InsideGrid g;
  const std::size_t count = edges.by_lo.size();
  if (count < 32) return g;
  BBox all;
  double largest = 0.0;
  for (const auto& ring : rings) {
    if (ring.size() < 3) continue;
    for (const Pt p : ring) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return g;
      all.include(p);
      largest = std::fmax(largest, std::fmax(std::fabs(p.x), std::fabs(p.y)));
    }
  }
  if (!finite_box(all)) return g;
  // Far enough from every edge for the crossing count's rounding (a few units in the
  // last place of the coordinates) never to move a crossing across the point.
  const double eps = 1e-9 * (1.0 + largest);
  const double w = all.width() + 4.0 * eps, h = all.height() + 4.0 * eps;
  const double target = static_cast<double>(std::min<std::size_t>(4 * count, std::size_t{1} << 20));
  double cell = std::fmax(std::sqrt(w * h / target), std::fmax(w, h) / 2048.0);
  if (!(cell > 0.0) || !std::isfinite(cell)) return g;
  g.origin = all.min - Pt{2.0 * eps, 2.0 * eps};
  g.cell = cell;
  g.cols = static_cast<std::size_t>(std::clamp(std::ceil(w / cell), 1.0, 2048.0));
  g.rows = static_cast<std::size_t>(std::clamp(std::ceil(h / cell), 1.0, 2048.0));
  g.state.assign(g.cols * g.rows, 3);  // 3: no edge near yet, parity unknown
  std::size_t marked = 0;
  const std::size_t budget = 32 * g.state.size() + 4 * count;
  for (const auto& ring : rings) {
    if (ring.size() < 3) continue;
    Pt q = ring.back();
    for (const Pt v : ring) {
      const std::size_t c0 = clamped(cell_of(std::fmin(q.x, v.x) - eps, g.origin.x, cell), g.cols);
      const std::size_t c1 = clamped(cell_of(std::fmax(q.x, v.x) + eps, g.origin.x, cell), g.cols);
      const std::size_t r0 = clamped(cell_of(std::fmin(q.y, v.y) - eps, g.origin.y, cell), g.rows);
      const std::size_t r1 = clamped(cell_of(std::fmax(q.y, v.y) + eps, g.origin.y, cell), g.rows);
      marked += (c1 - c0 + 1) * (r1 - r0 + 1);
      if (marked > budget) return InsideGrid{};
      for (std::size_t r = r0; r <= r1; ++r)
        for (std::size_t c = c0; c <= c1; ++c) g.state[r * g.cols + c] = 0;
      q = v;
    }
  }
  // A cell no edge's box comes within eps of holds no point of the rings, so the
  // crossing count is the same everywhere in it: the count at its centre, from the
  // crossings of the centre's row, which rise with the rows.
  std::vector<const FillEdge*> active;
  std::vector<double> xs;
  std::size_t next = 0;
  for (std::size_t r = 0; r < g.rows; ++r) {
    const double y = g.origin.y + (static_cast<double>(r) + 0.5) * cell;
    for (; next < count && edges.by_lo[next].lo <= y; ++next) active.push_back(&edges.by_lo[next]);
    std::erase_if(active, [&](const FillEdge* e) { return e->hi <= y; });
    bool clean = false;
    for (std::size_t c = 0; c < g.cols && !clean; ++c) clean = g.state[r * g.cols + c] == 3;
    if (!clean) continue;
    xs.clear();
    for (const FillEdge* e : active) {
      if ((y < e->v.y) != (y < e->q.y)) xs.push_back(e->v.x + (y - e->v.y) * (e->q.x - e->v.x) / (e->q.y - e->v.y));
    }
    std::sort(xs.begin(), xs.end());
    for (std::size_t c = 0; c < g.cols; ++c) {
      std::uint8_t& st = g.state[r * g.cols + c];
      if (st != 3) continue;
      const Pt centre{g.origin.x + (static_cast<double>(c) + 0.5) * cell, y};
      if (cell_of(centre.x, g.origin.x, cell) != static_cast<std::int64_t>(c) ||
          cell_of(centre.y, g.origin.y, cell) != static_cast<std::int64_t>(r)) {
        st = 0;
        continue;
      }
      const auto above = xs.end() - std::upper_bound(xs.begin(), xs.end(), centre.x);
      st = above % 2 ? 2 : 1;
    }
  }
  return g;
}

std::uint8_t InsideGrid::at(Pt p) const {
  if (cols == 0) return 0;
  const double fx = std::floor((p.x - origin.x) / cell), fy = std::floor((p.y - origin.y) / cell);
  if (!(fx >= 0.0 && fx < static_cast<double>(cols) && fy >= 0.0 && fy < static_cast<double>(rows))) return 0;
  return state[static_cast<std::size_t>(fy) * cols + static_cast<std::size_t>(fx)];
}

bool Predicates::near(Pt p, std::size_t k, double d) const {
  const BBox& b = facts_->boxes[k];
  if (p.x < b.min.x - d || p.x > b.max.x + d || p.y < b.min.y - d || p.y > b.max.y + d) return false;
  if (facts_->fill_rings[k]) {
    const std::uint8_t known = facts_->inside[k].at(p);
    if (known == 2) return true;
    if (known == 0 && inside_even_odd(p, *facts_->fill_rings[k], facts_->ring_stretches[k])) return true;
  }
  return outline_within(p, facts_->outline[k], facts_->outline_stretches[k], d);
}

std::optional<double> ExposedMemo::find(const Key& key) const {
  const std::lock_guard lock(mutex_);
  const auto it = answers_.find(key);
  return it == answers_.end() ? std::nullopt : std::optional<double>(it->second);
}

void ExposedMemo::keep(Key key, double answer) {
  const std::lock_guard lock(mutex_);
  answers_.emplace(std::move(key), answer);
}

std::size_t ExposedMemo::Hash::operator()(const Key& key) const {
  // FNV-1a over the words: the keys are few thousand, and equal keys are compared whole.
  std::uint64_t h = 0xcbf29ce484222325ull;
  const auto word = [&](std::uint64_t w) {
    h ^= w;
    h *= 0x100000001b3ull;
  };
  for (const std::uint64_t e : key.ends) word(e);
  word(key.thread);
  word(key.object);
  for (const std::uint64_t n : key.near) word(n);
  return static_cast<std::size_t>(h);
}

double Predicates::exposed(Pt a, Pt b, const std::vector<bool>& placed, ThreadIndex c, std::size_t o,
                           ExposedMemo* memo) const {
  std::vector<std::size_t> nearby;
  const std::size_t slot = facts_->thread_slot(c);
  static const std::vector<std::size_t> no_objects;
  const auto& objects = slot < facts_->thread_objects.size() ? facts_->thread_objects[slot] : no_objects;
  const auto meets = [&](std::size_t k) {
    const BBox& bx = facts_->boxes[k];
    return bx.min.x <= std::max(a.x, b.x) + 0.3 && bx.max.x >= std::min(a.x, b.x) - 0.3 &&
           bx.min.y <= std::max(a.y, b.y) + 0.3 && bx.max.y >= std::min(a.y, b.y) - 0.3;
  };
  const bool finite = std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y);
  const CellFile* file = finite && slot < facts_->thread_cells.size() ? &facts_->thread_cells[slot] : nullptr;
  std::vector<std::uint32_t> found;
  if (file) {
    // Only objects whose box grown by their margin holds a point of the travel can
    // cover one of its samples; the others whose box meets the travel's add nothing.
    file->along(a, b, 0.0, found);
    for (const std::uint32_t k : found) {
      if (meets(k)) nearby.push_back(k);
    }
  } else {
    for (std::size_t k : objects) {
      if (meets(k)) nearby.push_back(k);
    }
  }
  const double len = std::hypot(b.x - a.x, b.y - a.y);
  const double m = std::max(1.0, std::ceil(len / 0.1));
  if (nearby.empty()) {
    // With an object nearby but off the way, every sample is open: the sum of the
    // samples, which rounding can set apart from the length itself.
    const double open = static_cast<double>(static_cast<std::size_t>(m)) * len / m;
    if (!file || open == len) return len;
    return std::any_of(objects.begin(), objects.end(), meets) ? open : len;
  }
  if (memo == nullptr) return exposed_along(a, b, placed, o, nearby, len, m, finite);
  ExposedMemo::Key key;
  key.ends[0] = std::bit_cast<std::uint64_t>(a.x);
  key.ends[1] = std::bit_cast<std::uint64_t>(a.y);
  key.ends[2] = std::bit_cast<std::uint64_t>(b.x);
  key.ends[3] = std::bit_cast<std::uint64_t>(b.y);
  key.thread = c.value;
  key.object = o;
  key.near.reserve(nearby.size());
  for (const std::size_t k : nearby) key.near.push_back(2 * static_cast<std::uint64_t>(k) + (placed[k] ? 1 : 0));
  if (const auto known = memo->find(key)) return *known;
  const double answer = exposed_along(a, b, placed, o, nearby, len, m, finite);
  memo->keep(std::move(key), answer);
  return answer;
}

double Predicates::exposed_along(Pt a, Pt b, const std::vector<bool>& placed, std::size_t o,
                                 const std::vector<std::size_t>& nearby, double len, double m, bool finite) const {
  std::vector<std::uint32_t> found;
  // The samples lie on a-b: the stretches of each nearby object that no point of its box
  // could use are left out once here rather than at every sample.
  struct Near {
    std::size_t k;
    std::vector<Stretch> outline;
  };
  std::vector<Near> kept;
  double lox = 0.0, hix = 0.0, loy = 0.0, hiy = 0.0, slack = 0.0;
  if (finite) {
    lox = std::min(a.x, b.x), hix = std::max(a.x, b.x);
    loy = std::min(a.y, b.y), hiy = std::max(a.y, b.y);
    slack = 1e-9 * (1.0 + std::fabs(lox) + std::fabs(hix) + std::fabs(loy) + std::fabs(hiy));
    for (std::size_t k : nearby) {
      Near n{k, {}};
      const double reach = facts_->margin[k] * (1.0 + 1e-9) + 1e-9 + slack;
      const auto keep = [&](const Stretch& st) {
        if (st.always || !(st.box.min.x - hix > reach || lox - st.box.max.x > reach || st.box.min.y - hiy > reach ||
                           loy - st.box.max.y > reach))
          n.outline.push_back(st);
      };
      const auto& all = facts_->outline_stretches[k];
      if (k < facts_->outline_cells.size() && !facts_->outline_cells[k].empty()) {
        // A stretch is filed by its box grown by the reach of the margin, so the ones
        // off the travel's way could mark no sample.
        facts_->outline_cells[k].along(a, b, 0.0, found);
        for (const std::uint32_t i : found) keep(all[i]);
      } else {
        for (const Stretch& st : all) keep(st);
      }
      kept.push_back(std::move(n));
    }
  }
  const auto sample = [&](double s) { return a + (b - a) * ((s + 0.5) / m); };
  if (!finite) {
    double sum = 0.0;
    for (double s = 0; s < m; s += 1.0) {
      const Pt p = sample(s);
      double w = 1.0;
      for (std::size_t k : nearby) {
        if (!near(p, k, facts_->margin[k])) continue;
        if (k == o || !placed[k]) {
          w = 0.0;
          break;
        }
        w = 0.25;
      }
      sum += w;
    }
    return sum * len / m;
  }
  // A sample is hidden by an object still to come (or the one travelled to), half hidden
  // by a sewn one. Each object is asked only about the samples its box could hold, and
  // only while its answer could still change the sample.
  const std::size_t count = static_cast<std::size_t>(m);
  enum : std::uint8_t { open = 0, over_sewn = 1, hidden = 2 };
  std::vector<std::uint8_t> cover(count, open);
  for (const Near& n : kept) {
    const bool hides = n.k == o || !placed[n.k];
    const std::size_t k = n.k;
    const double d = facts_->margin[k];
    const BBox& bx = facts_->boxes[k];
    const auto [first, last] = samples_near_box(a, b, m, bx, d);
    if (first >= last) continue;
    const std::uint8_t mark = hides ? hidden : over_sewn;
    const auto undecided = [&](std::size_t s) { return cover[s] != hidden && (hides || cover[s] != over_sewn); };
    const auto in_reach = [&](Pt p) {
      return !(p.x < bx.min.x - d || p.x > bx.max.x + d || p.y < bx.min.y - d || p.y > bx.max.y + d);
    };
    if (facts_->fill_rings[k]) {
      // The samples are met in order, so the fill's edges are swept rather than all read
      // at every sample. Sorting the edges pays for itself only over enough samples; a
      // few are asked the plain way. A sample in a cell no edge comes near needs neither.
      std::optional<RingSweep> fill;
      if ((last - first) * 16 > facts_->fill_edges[k].by_lo.size()) fill.emplace(facts_->fill_edges[k], b.y - a.y >= 0);
      std::optional<std::vector<Stretch>> rows;
      const auto plain = [&](Pt p) {
        if (!rows) {
          rows.emplace();
          for (const Stretch& st : facts_->ring_stretches[k]) {
            if (st.always || !(hiy + slack < st.box.min.y || loy - slack >= st.box.max.y)) rows->push_back(st);
          }
        }
        return inside_even_odd(p, *facts_->fill_rings[k], *rows);
      };
      const InsideGrid& grid = facts_->inside[k];
      for (std::size_t s = first; s < last; ++s) {
        if (!undecided(s)) continue;
        const Pt p = sample(static_cast<double>(s));
        if (!in_reach(p)) continue;
        const std::uint8_t known = grid.at(p);
        if (known ? known == 2 : fill ? fill->inside(p) : plain(p)) cover[s] = mark;
      }
    }
    // A sample is within reach of the outline when it is within reach of one of its
    // segments, so each segment is asked only about the samples its own box could hold:
    // far fewer than every sample asking every segment near the travel.
    for (const Stretch& st : n.outline) {
      const auto& line = facts_->outline[k][st.line];
      for (std::size_t i = st.from; i < st.to && i + 1 < line.size(); ++i) {
        const Pt p0 = line[i], p1 = line[i + 1];
        std::size_t from = first, to = last;
        if (std::isfinite(p0.x) && std::isfinite(p0.y) && std::isfinite(p1.x) && std::isfinite(p1.y)) {
          BBox sb;
          sb.include(p0);
          sb.include(p1);
          const auto [f0, l0] = samples_near_box(a, b, m, sb, d);
          from = std::max(from, f0);
          to = std::min(to, l0);
        }
        for (std::size_t s = from; s < to; ++s) {
          if (!undecided(s)) continue;
          const Pt p = sample(static_cast<double>(s));
          if (in_reach(p) && segment_within(p, p0, p1, d)) cover[s] = mark;
        }
      }
    }
  }
  // The weights are 1 and 1/4, so the sum is exact in any order.
  double sum = 0.0;
  for (const std::uint8_t state : cover) sum += state == open ? 1.0 : state == over_sewn ? 0.25 : 0.0;
  return sum * len / m;
}

Pt Predicates::centre(std::size_t k) const {
  const BBox& b = facts_->boxes[k];
  return {b.min.x + (b.max.x - b.min.x) * 0.5, b.min.y + (b.max.y - b.min.y) * 0.5};
}

std::pair<Pt, Pt> Predicates::ends_from(std::size_t k, std::optional<Pt> from) const {
  const auto& o = (*objects_)[k].object;
  if (o.cached_blocks) {
    if (auto pair = stitch::plan::ends(blocks_of(o), o, from)) return *pair;
  }
  Pt c = centre(k);
  return {c, c};
}

std::pair<Pt, Pt> Predicates::entry_exit(std::size_t k, bool reversed) const {
  Pt arrival = centre(k);
  if (const auto& e = facts_->ends[k]) arrival = reversed ? e->second : e->first;
  return ends_from(k, arrival);
}

}  // namespace tavelo::autodigitize::sewing
