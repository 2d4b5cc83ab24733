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
constexpr std::size_t max_objects = 20'000;
// Outline points flattened to resolve non-zero fills, over the whole import.
constexpr std::size_t max_flattened = 8'000'000;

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

bool finite(const std::vector<Subpath>& subs) {
  auto ok = [](Pt p) { return std::isfinite(p.x) && std::isfinite(p.y); };
  for (const Subpath& s : subs) {
    for (const Node& n : s.nodes) {
      if (!ok(n.p) || (n.h_in && !ok(*n.h_in)) || (n.h_out && !ok(*n.h_out))) return false;
    }
  }
  return true;
}

std::string hex_name(const Rgb& rgb) { return fmt::format("#{:02X}{:02X}{:02X}", rgb[0], rgb[1], rgb[2]); }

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
  const std::string too_many = fmt::format("the SVG has more than {} shapes to stitch", "20,000");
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
          if (s.nodes.size() > 2) rings.push_back(s.nodes);
        }
        if (path->fill->rule == FillRule::NonZero && rings.size() > 1) {
          geom::Rings flat;
          for (const auto& ring : rings) {
            flat.push_back(design::geometry::flatten(ring, true));
            flattened += flat.back().size();
            if (flattened > max_flattened) return fail_with("the SVG's shapes are too detailed to import");
          }
          const geom::Rings resolved = polyops::from_nonzero(flat);
          const double resolved_area = polyops::area(resolved);
          const double flat_area = polyops::area(flat);
          if (std::fabs(resolved_area - flat_area) > 0.01 * std::fmax(resolved_area, 1.0)) {
            rings.clear();
            for (const geom::Ring& r : resolved) rings.push_back(design::geometry::corners(r));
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

  // The box of the node points (handles left out).
  double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
  for (const Item& it : items) {
    for (const Node& n : it.shape.nodes()) {
      min_x = std::fmin(min_x, n.p.x);
      min_y = std::fmin(min_y, n.p.y);
      max_x = std::fmax(max_x, n.p.x);
      max_y = std::fmax(max_y, n.p.y);
    }
  }
  const bool empty = !(min_x <= max_x) || !(min_y <= max_y);
  const double w = empty ? 0.0 : max_x - min_x;
  const double h = empty ? 0.0 : max_y - min_y;
  double s = 1.0;
  if (fit && width > 0.0 && !empty && w > 1e-9) s = width / w;

  const std::uint64_t group = design.next_id++;
  for (Item& it : items) {
    if (!empty) it.shape.translate(-(min_x + w / 2.0), -(min_y + h / 2.0));
    it.shape.transform(0.0, 0.0, design::Matrix{{{s, 0.0}, {0.0, s}}});
    const std::size_t thread = design.thread_for_rgb(design::packed(it.rgb), hex_name(it.rgb));
    const std::uint64_t id = design.add_with(std::move(it.shape), it.style, design::params::Params::for_style(it.style), thread);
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
