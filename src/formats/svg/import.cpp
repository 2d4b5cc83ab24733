#include "formats/svg/import.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "design/paths/node_path.hpp"
#include "polyops/polyops.hpp"

namespace tavelo::formats::svg {

namespace {

using design::Node;
using design::NodeKind;
using geom::Pt;

// 96 document pixels per inch.
constexpr double mm_per_px = 25.4 / 96.0;
// An import that would make more objects than this is refused: no stitched design has
// that many, and each object carries its own parameters.
constexpr std::size_t max_objects = 20'000;  // as the refusal says
// Outline points flattened to resolve non-zero fills, over the whole import.
constexpr std::size_t max_flattened = 8'000'000;
// The polygon library's resolution grows with the square of the pieces it makes (it sorts
// out which lies inside which): the rings and the crossings between their edges. One fill
// may have 10,000 of them, and the sum of their squares over the import is capped alike.
constexpr std::size_t max_resolved = 10'000;
constexpr std::size_t max_resolve_work = max_resolved * max_resolved;

struct Subpath {
  std::vector<Node> nodes;
  bool closed = false;
};

struct Item {
  design::Shape shape;
  design::Style style = design::Style::Run;
  double width = 0.0;  // mm, for satins
  Rgb rgb{};
};

std::string read_error(std::string_view why) { return fmt::format("couldn't read the SVG ({})", why); }

double length(Pt v) { return std::hypot(v.x, v.y); }

// The path's subpaths in millimetres. The transform is applied in single precision, as
// the drawing's coordinates are read; the result is scaled to millimetres in double.
std::vector<Subpath> subpaths(const PathNode& path) {
  const Transform& m = path.transform;
  const float sx = static_cast<float>(m.a), ky = static_cast<float>(m.b), kx = static_cast<float>(m.c);
  const float sy = static_cast<float>(m.d), tx = static_cast<float>(m.e), ty = static_cast<float>(m.f);
  auto map = [&](Point p) {
    const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
    const float mx = sx * x + kx * y + tx;
    const float my = ky * x + sy * y + ty;
    return Pt{static_cast<double>(mx) * mm_per_px, static_cast<double>(my) * mm_per_px};
  };
  auto minus = [](Pt a, Pt b) { return Pt{a.x - b.x, a.y - b.y}; };
  auto times = [](Pt a, double k) { return Pt{a.x * k, a.y * k}; };

  std::vector<Subpath> out;
  std::vector<Node> current;
  auto finish_open = [&] {
    if (current.size() >= 2) out.push_back({std::move(current), false});
    current.clear();
  };
  for (const Segment& s : path.segments) {
    switch (s.kind) {
      case SegmentKind::Move:
        finish_open();
        current.push_back(Node::corner(map(s.p)));
        break;
      case SegmentKind::Line:
        current.push_back(Node::corner(map(s.p)));
        break;
      case SegmentKind::Quad: {
        const Pt q = map(s.c1), p = map(s.p);
        if (!current.empty()) current.back().h_out = times(minus(q, current.back().p), 2.0 / 3.0);
        current.push_back(Node{p, NodeKind::Corner, times(minus(q, p), 2.0 / 3.0), std::nullopt});
        break;
      }
      case SegmentKind::Cubic: {
        const Pt c1 = map(s.c1), c2 = map(s.c2), p = map(s.p);
        if (!current.empty()) current.back().h_out = minus(c1, current.back().p);
        current.push_back(Node{p, NodeKind::Corner, minus(c2, p), std::nullopt});
        break;
      }
      case SegmentKind::Close: {
        if (current.size() < 2) {
          current.clear();
          break;
        }
        // A last node on the first one closes the ring: the first node takes its handle.
        if (length(minus(current.back().p, current.front().p)) <= 1e-6) {
          current.front().h_in = current.back().h_in;
          current.pop_back();
          if (current.size() < 2) {
            current.clear();
            break;
          }
        }
        out.push_back({std::move(current), true});
        current.clear();
        break;
      }
    }
  }
  finish_open();
  for (Subpath& sp : out) {
    for (Node& n : sp.nodes) {
      if (!n.h_in || !n.h_out) continue;
      const double a = length(*n.h_in), b = length(*n.h_out);
      if (!(a > 1e-9) || !(b > 1e-9)) continue;
      const double dot = (n.h_in->x * n.h_out->x + n.h_in->y * n.h_out->y) / (a * b);
      if (dot < -0.999) n.kind = NodeKind::Smooth;
    }
  }
  return out;
}

// The proper crossings between the edges of the rings, counted through a grid of about
// one cell per edge, up to just past `limit`. Edges that cross are what makes the region
// resolution slow, so a count that would itself take too long also answers past the limit.
std::size_t crossings(const geom::Rings& rings, std::size_t limit) {
  struct Edge {
    Pt a, b;
  };
  std::vector<Edge> edges;
  double min_x = HUGE_VAL, min_y = HUGE_VAL, max_x = -HUGE_VAL, max_y = -HUGE_VAL;
  for (const geom::Ring& r : rings) {
    for (std::size_t i = 0; i < r.size() && r.size() > 1; ++i) {
      const Pt a = r[i], b = r[(i + 1) % r.size()];
      if (a == b) continue;
      edges.push_back({a, b});
      min_x = std::fmin(min_x, std::fmin(a.x, b.x));
      max_x = std::fmax(max_x, std::fmax(a.x, b.x));
      min_y = std::fmin(min_y, std::fmin(a.y, b.y));
      max_y = std::fmax(max_y, std::fmax(a.y, b.y));
    }
  }
  if (edges.size() < 2) return 0;
  const std::size_t too_many = limit + 1;
  const std::size_t side = std::clamp<std::size_t>(static_cast<std::size_t>(std::sqrt(static_cast<double>(edges.size()))), 1, 2048);
  const double w = (max_x - min_x) / static_cast<double>(side), h = (max_y - min_y) / static_cast<double>(side);
  auto column = [&](double x) {
    if (!(w > 0.0)) return std::size_t{0};
    return std::min(side - 1, static_cast<std::size_t>(std::fmax(0.0, (x - min_x) / w)));
  };
  auto row = [&](double y) {
    if (!(h > 0.0)) return std::size_t{0};
    return std::min(side - 1, static_cast<std::size_t>(std::fmax(0.0, (y - min_y) / h)));
  };
  // Edges filed under every cell their box covers, by counting first.
  const std::size_t max_entries = 16 * edges.size() + 1'000'000;
  std::vector<std::size_t> start(side * side + 1, 0);
  std::size_t entries = 0;
  auto each_cell = [&](const Edge& e, auto&& visit) {
    const std::size_t c0 = column(std::fmin(e.a.x, e.b.x)), c1 = column(std::fmax(e.a.x, e.b.x));
    const std::size_t r0 = row(std::fmin(e.a.y, e.b.y)), r1 = row(std::fmax(e.a.y, e.b.y));
    for (std::size_t r = r0; r <= r1; ++r) {
      for (std::size_t c = c0; c <= c1; ++c) visit(r * side + c);
    }
  };
  for (const Edge& e : edges) {
    const std::size_t c0 = column(std::fmin(e.a.x, e.b.x)), c1 = column(std::fmax(e.a.x, e.b.x));
    const std::size_t r0 = row(std::fmin(e.a.y, e.b.y)), r1 = row(std::fmax(e.a.y, e.b.y));
    entries += (c1 - c0 + 1) * (r1 - r0 + 1);
    if (entries > max_entries) return too_many;
    each_cell(e, [&](std::size_t cell) { ++start[cell + 1]; });
  }
  for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
  std::vector<std::uint32_t> filed(entries);
  std::vector<std::size_t> fill(start.begin(), start.end() - 1);
  for (std::size_t i = 0; i < edges.size(); ++i) {
    each_cell(edges[i], [&](std::size_t cell) { filed[fill[cell]++] = static_cast<std::uint32_t>(i); });
  }
  auto orient = [](Pt a, Pt b, Pt c) {
    const double v = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    return (v > 0.0) - (v < 0.0);
  };
  std::size_t count = 0, checks = 0;
  constexpr std::size_t max_checks = 20'000'000;
  for (std::size_t cell = 0; cell + 1 < start.size(); ++cell) {
    for (std::size_t i = start[cell]; i < start[cell + 1]; ++i) {
      for (std::size_t j = i + 1; j < start[cell + 1]; ++j) {
        if (++checks > max_checks) return too_many;
        const Edge& p = edges[filed[i]];
        const Edge& q = edges[filed[j]];
        if (orient(p.a, p.b, q.a) * orient(p.a, p.b, q.b) >= 0) continue;
        if (orient(q.a, q.b, p.a) * orient(q.a, q.b, p.b) >= 0) continue;
        // Counted in the one cell that holds the crossing point.
        const double d = (p.b.x - p.a.x) * (q.b.y - q.a.y) - (p.b.y - p.a.y) * (q.b.x - q.a.x);
        const double t = ((q.a.x - p.a.x) * (q.b.y - q.a.y) - (q.a.y - p.a.y) * (q.b.x - q.a.x)) / d;
        const Pt x{p.a.x + t * (p.b.x - p.a.x), p.a.y + t * (p.b.y - p.a.y)};
        if (row(x.y) * side + column(x.x) != cell) continue;
        if (++count > limit) return count;
      }
    }
  }
  return count;
}

bool finite(const std::vector<Subpath>& subs) {
  auto ok = [](Pt p) { return std::isfinite(p.x) && std::isfinite(p.y); };
  for (const Subpath& s : subs) {
    for (const Node& n : s.nodes) {
      if (!ok(n.p) || (n.h_in && !ok(*n.h_in)) || (n.h_out && !ok(*n.h_out))) return false;
    }
  }
  return true;
}

std::string hex_name(const Rgb& rgb) { return fmt::format("#{:02X}{:02X}{:02X}", rgb.r, rgb.g, rgb.b); }

// An outline of two nodes joined by a curve (a leaf, a petal, a lens; read as closed, as
// every filled outline is) as a ring of three, its first curve split in half exactly: a
// ring needs three nodes, and the shape encloses area. None for two nodes joined by
// straight lines, which enclose nothing.
std::optional<std::vector<Node>> curved_pair(const Subpath& s) {
  if (s.nodes.size() != 2) return std::nullopt;
  if (std::fabs(polyops::area(geom::Rings{design::paths::flatten(s.nodes, true)})) <= 1e-9) return std::nullopt;
  std::vector<Node> ring = s.nodes;
  const std::size_t curved = ring[0].h_out || ring[1].h_in ? 0 : 1;
  design::paths::insert_point(ring, curved, 0.5, true, 0.0);
  return ring;
}

}  // namespace

void collect(const Group& group, std::vector<const PathNode*>& paths, std::size_t& skipped) {
  // An explicit stack of (group, next child): depth first, document order.
  std::vector<std::pair<const Group*, std::size_t>> stack{{&group, 0}};
  while (!stack.empty()) {
    auto& [g, next] = stack.back();
    if (next >= g->children.size()) {
      stack.pop_back();
      continue;
    }
    const SvgNode& child = g->children[next++];
    if (const auto* sub = std::get_if<Group>(&child)) {
      stack.emplace_back(sub, 0);
    } else if (const auto* p = std::get_if<PathNode>(&child)) {
      paths.push_back(p);
    } else {
      ++skipped;
    }
  }
}

Result<Imported> import(std::span<const std::uint8_t> bytes, design::Design& design, bool fit, double width) {
  if (bytes.size() > 1 && bytes[0] == 0x1F && bytes[1] == 0x8B) {
    return fail_with(read_error("compressed SVG is not supported"));
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  auto tree = read_svg(text);
  if (!tree) return fail_with(read_error(tree.error().message));

  std::vector<const PathNode*> paths;
  Imported result;
  collect(tree->root, paths, result.skipped);

  std::vector<Item> items;
  std::size_t flattened = 0;
  std::size_t resolve_work = 0;
  const std::string too_complex = "the SVG's filled shapes have too many outlines and crossings to import";
  const std::string too_many = "the SVG has more than 20,000 shapes to stitch";
  for (const PathNode* path : paths) {
    if (!path->visible) continue;
    std::vector<Subpath> subs = subpaths(*path);
    // Coordinates beyond single precision draw nothing that can be sewn.
    if (!finite(subs)) continue;
    if (path->fill) {
      if (path->fill->paint.kind != PaintKind::Color) {
        ++result.skipped;
      } else {
        std::vector<std::vector<Node>> rings;
        for (const Subpath& s : subs) {
          if (s.nodes.size() > 2) {
            rings.push_back(s.nodes);
          } else if (std::optional<std::vector<Node>> lens = curved_pair(s)) {
            rings.push_back(std::move(*lens));
          }
        }
        if (path->fill->rule == FillRule::NonZero && rings.size() > 1) {
          if (rings.size() > max_resolved) return fail_with(too_complex);
          geom::Rings flat;
          for (const auto& ring : rings) {
            flat.push_back(design::paths::flatten(ring, true));
            flattened += flat.back().size();
            if (flattened > max_flattened) return fail_with("the SVG's shapes are too detailed to import");
          }
          const std::size_t pieces = rings.size() + crossings(flat, max_resolved - rings.size());
          resolve_work += pieces * pieces;
          if (pieces > max_resolved || resolve_work > max_resolve_work) return fail_with(too_complex);
          const geom::Rings resolved = polyops::from_nonzero(flat);
          const double resolved_area = polyops::area(resolved);
          const double flat_area = polyops::area(flat);
          if (std::fabs(resolved_area - flat_area) > 0.01 * std::fmax(resolved_area, 1.0)) {
            rings.clear();
            for (const geom::Ring& r : resolved) rings.push_back(design::paths::corners(r));
          }
        }
        if (!rings.empty()) {
          items.push_back({design::Area{std::move(rings)}, design::Style::Tatami, 0.0, path->fill->paint.rgb});
        }
      }
    }
    if (path->stroke) {
      if (path->stroke->paint.kind != PaintKind::Color) {
        ++result.skipped;
      } else {
        const Transform& m = path->transform;
        const double w = path->stroke->width * std::sqrt(std::fabs(m.a * m.d - m.c * m.b)) * mm_per_px;
        const design::Style style = w >= 1.0 ? design::Style::Satin : design::Style::Run;
        for (Subpath& s : subs) {
          items.push_back({design::Path{std::move(s.nodes), s.closed}, style, w, path->stroke->paint.rgb});
        }
      }
    }
    if (items.size() > max_objects) return fail_with(too_many);
  }
  if (items.empty()) return fail_with("the SVG has no filled or stroked shapes Tavelo can stitch");

  // The box of the lines as drawn: a curve bulges past its nodes, and a box of the nodes
  // alone would centre the artwork off the hoop and fit the wrong width.
  double min_x = HUGE_VAL, min_y = HUGE_VAL, max_x = -HUGE_VAL, max_y = -HUGE_VAL;
  for (const Item& it : items) {
    for (const design::NodeListView& list : it.shape.node_lists()) {
      for (const Pt p : design::paths::flatten(list.nodes, list.closed)) {
        min_x = std::fmin(min_x, p.x);
        min_y = std::fmin(min_y, p.y);
        max_x = std::fmax(max_x, p.x);
        max_y = std::fmax(max_y, p.y);
      }
    }
  }
  const bool empty = !(min_x <= max_x) || !(min_y <= max_y);
  const double w = empty ? 0.0 : max_x - min_x;
  const double h = empty ? 0.0 : max_y - min_y;
  double s = 1.0;
  // A width within the rounding of coordinates this far out is no width: fitting it to the
  // width asked would blow the rounding of the flattened lines up into the drawing.
  const double reach = std::fmax(1.0, std::fmax(std::fabs(min_x), std::fabs(max_x)));
  if (fit && width > 0.0 && !empty && w > 1e-9 * reach) s = width / w;

  const std::uint64_t group = design.next_id.value;
  design.next_id = ObjectId{group + 1};
  for (Item& it : items) {
    if (!empty) it.shape.translate(-(min_x + w / 2.0), -(min_y + h / 2.0));
    it.shape.transform(0.0, 0.0, design::Matrix{{{s, 0.0}, {0.0, s}}});
    const auto thread = design.thread_for_rgb(design::packed(it.rgb), hex_name(it.rgb));
    const auto id = design.add_with(std::move(it.shape), it.style, design::params::Params::for_style(it.style), thread);
    design::EmbObject* object = design.get(id);
    if (it.style == design::Style::Satin) {
      object->params.width = std::min(12.0, std::max(0.5, it.width * s));
      object->params.apply_style_defaults(design::Style::Satin);
    }
    object->group = group;
    ++result.added;
  }
  result.width = w * s;
  result.height = h * s;
  return result;
}

}  // namespace tavelo::formats::svg
