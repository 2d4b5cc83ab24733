#include "app/state/canvas/hit_snap.hpp"
#include "app/state/core/app.hpp"

#include <array>
#include <cmath>
#include <variant>

#include "ops/snapping.hpp"
#include "ops/units.hpp"
#include "production/library.hpp"
#include "app/state/canvas/canvas_rules.hpp"

namespace tavelo::app {
namespace canvas {

namespace {

using design::EmbObject;
using geom::Pt;
using design::params::Style;

// The extra reach of a satin or zigzag line beyond its centre line.
double half_width(const EmbObject& o) {
  if (o.style != Style::Zigzag && o.style != Style::Satin) return 0.0;
  const double w = o.params.width_end ? std::fmax(o.params.width, *o.params.width_end) : o.params.width;
  return w / 2.0;
}

bool hits(const EmbObject& o, Pt p, double tolerance, BoxCache* boxes) {
  geom::BBox box = boxes != nullptr ? boxes->box(o) : design::object_bbox(o);
  // A lone hand-placed stitch lies outside the box of the runs; the stitches' own box holds it.
  if (const auto* hand = std::get_if<design::Stitches>(&o.shape)) box.merge(geom::BBox::of(hand->pts));
  if (box.is_empty()) return false;
  // The larger of the two widths: a taper's wide end would otherwise lie outside the
  // box its own hit rule reaches.
  const double grow = tolerance + (o.params.width_end ? std::fmax(o.params.width, *o.params.width_end) : o.params.width);
  if (p.x < box.min.x - grow || p.x > box.max.x + grow || p.y < box.min.y - grow || p.y > box.max.y + grow) {
    return false;
  }
  const std::vector<design::Polyline> paths = o.paths();
  if (std::holds_alternative<design::Path>(o.shape)) {
    const double reach = tolerance + half_width(o);
    for (const auto& [line, closed] : paths) {
      if (geom::dist_to_polyline(p, line, closed) < reach) return true;
    }
    return false;
  }
  if (const auto* hand = std::get_if<design::Stitches>(&o.shape)) {
    for (const auto& [line, closed] : paths) {
      if (geom::dist_to_polyline(p, line, false) < tolerance) return true;
    }
    // The outline paths leave out runs of one point (a lone stitch after a jump); such
    // a stitch is still picked as the point it is.
    for (const design::ManualStitch& m : hand->pts) {
      if (Pt::dist(p, m.p) < tolerance) return true;
    }
    return false;
  }
  // Area, column and text: inside by the even-odd rule, or near a closed outline.
  geom::Rings rings;
  rings.reserve(paths.size());
  for (const auto& [line, closed] : paths) {
    if (closed) rings.push_back(line);
  }
  if (geom::point_in_rings(p, rings)) return true;
  const double reach = std::holds_alternative<design::Text>(o.shape) ? 2.0 * tolerance : tolerance;
  for (const geom::Ring& r : rings) {
    if (geom::dist_to_polyline(p, r, true) < reach) return true;
  }
  return false;
}

bool takes_nodes(const EmbObject& o) {
  return std::holds_alternative<design::Path>(o.shape) || std::holds_alternative<design::Area>(o.shape) ||
         std::holds_alternative<design::Column>(o.shape);
}

}  // namespace

bool shown(const design::EmbObject& object) {
  if (object.role) return !object.role->hidden;
  return object.visible;
}

geom::BBox BoxCache::box(const design::EmbObject& o) {
  if (!o.cached_blocks) return design::object_bbox(o);
  auto [it, fresh] = entries_.try_emplace(o.id);
  Entry& e = it->second;
  // A list still alive at the same address is the same list: it cannot be reused while held.
  if (fresh || e.blocks.expired() || e.blocks.lock() != o.cached_blocks) {
    e.blocks = o.cached_blocks;
    e.box = design::object_bbox(o);
  }
  return e.box;
}

void BoxCache::trim(std::size_t objects) {
  if (entries_.size() > 2 * objects + 256) entries_.clear();
}

std::optional<std::size_t> hit_test(std::span<const design::EmbObject> objects, geom::Pt p, double tolerance,
                                    BoxCache* boxes) {
  if (boxes != nullptr) boxes->trim(objects.size());
  for (std::size_t i = objects.size(); i-- > 0;) {
    if (shown(objects[i]) && hits(objects[i], p, tolerance, boxes)) return i;
  }
  return std::nullopt;
}

double snap_step(float zoom) {
  // Compared as the screen's 32-bit points, returned exact.
  static constexpr std::array<float, 6> wide{0.1f, 0.2f, 0.5f, 1.0f, 2.0f, 5.0f};
  static constexpr std::array<double, 6> exact{0.1, 0.2, 0.5, 1.0, 2.0, 5.0};
  for (std::size_t i = 0; i < wide.size(); ++i) {
    if (wide[i] * zoom >= 10.0f) return exact[i];
  }
  return 10.0;
}

SnapSwitches SnapSwitches::of(const production::Library& l, bool master) {
  return {master, l.snap_grid, l.snap_points, l.snap_objects, l.snap_hoop, l.snap_guides, l.snap_art, l.show_guides};
}

Snap snap_to(const SnapScene& scene, geom::Pt p, float zoom, ExcludedNode excluded, bool axes) {
  if (!scene.switches.on || scene.suspended) return {p, false};
  const double r = snap_points / static_cast<double>(zoom);
  std::optional<Pt> best;
  double best_d = r;
  // Within r, inclusive; a later candidate must be strictly nearer.
  const auto offer = [&](Pt c) {
    const double d = Pt::dist(c, p);
    if (best ? d < best_d : d <= r) {
      best = c;
      best_d = d;
    }
  };
  if (scene.draft.size() >= 2) {
    for (std::size_t i = scene.draft.size() - 1; i-- > 0;) offer(scene.draft[i]);
  }
  if (scene.switches.points && scene.design != nullptr) {
    offer(Pt{0.0, 0.0});
    for (const EmbObject& o : scene.design->objects) {
      if (!shown(o) || !takes_nodes(o)) continue;
      // The node lists in the order of the shape's flat node index, read in place.
      std::size_t i = 0;
      for (const design::NodeListView& list : o.shape.node_lists()) {
        for (const design::Node& n : list.nodes) {
          if (!(excluded && excluded->first == o.id && excluded->second == i)) offer(n.p);
          ++i;
        }
      }
    }
  }
  if (best) return {*best, true};
  if (scene.switches.art && scene.art_tool && scene.art) {
    if (const auto edge = scene.art(p, r)) return {*edge, true};
  }
  if (!axes) return {p, false};
  std::optional<double> x;
  std::optional<double> y;
  if (scene.switches.guides && scene.switches.guides_shown && scene.design != nullptr) {
    for (const design::Guide& g : scene.design->guides) {
      std::optional<double>& axis = g.down ? x : y;
      const double at = g.down ? p.x : p.y;
      if (!axis && std::fabs(at - g.at) <= r) axis = g.at;
    }
  }
  Pt out = p;
  const double step = snap_step(zoom);
  if (x) {
    out.x = *x;
  } else if (scene.switches.grid) {
    out.x = std::round(p.x / step) * step;
  }
  if (y) {
    out.y = *y;
  } else if (scene.switches.grid) {
    out.y = std::round(p.y / step) * step;
  }
  return {out, false};
}

geom::Pt measure_snap(const SnapScene& scene, geom::Pt p, float zoom, std::span<const ObjectId> selection) {
  const Snap point = snap_to(scene, p, zoom, std::nullopt, false);
  if (point.snapped || !scene.switches.on || scene.suspended || scene.design == nullptr) return point.p;
  const double r = snap_points / static_cast<double>(zoom);
  const std::vector<ops::Unit> units = ops::other_units(*scene.design, selection);
  ops::arrange::Scene lines;
  lines.units = units;
  lines.hoop = scene.design->hoop;
  lines.guides = scene.design->guides;
  lines.grid_step = snap_step(zoom);
  lines.to_objects = scene.switches.objects;
  lines.to_hoop = scene.switches.hoop;
  lines.to_guides = scene.switches.guides && scene.switches.guides_shown;
  const auto settle = [&](double at, bool down) {
    std::optional<double> best;
    double best_d = 0.0;
    for (const ops::arrange::Line& line : lines.lines(down)) {
      const double d = std::fabs(line.at - at);
      if (d <= r && (!best || d < best_d)) {
        best = line.at;
        best_d = d;
      }
    }
    if (best) return *best;
    if (scene.switches.grid) return std::round(at / lines.grid_step) * lines.grid_step;
    return at;
  };
  return {settle(p.x, true), settle(p.y, false)};
}

MarkerHit marker_at(const design::Design& design, std::span<const ObjectId> selection, ScreenPt at,
                    const View& view) {
  if (selection.size() != 1) return {};
  const EmbObject* o = design.get(selection[0]);
  if (o == nullptr) return {};
  const auto near = [&](const std::optional<Pt>& mark) {
    if (!mark) return false;
    const ScreenPt s = view.s(*mark);
    const double dx = static_cast<double>(at.x) - static_cast<double>(s.x);
    const double dy = static_cast<double>(at.y) - (static_cast<double>(s.y) - pin_head_points);
    return std::hypot(dx, dy) <= marker_points;
  };
  if (near(o->seq.entry)) return {o->id, Marker::Entry};
  if (near(o->seq.exit)) return {o->id, Marker::Exit};
  return {};
}

}  // namespace canvas
}  // namespace tavelo::app

namespace tavelo::app {

// The hit test's object boxes, kept in the window's slots.
canvas::BoxCache& canvas_boxes(App& app) { return app.slots.get<canvas::BoxCache>(); }
const canvas::BoxCache& canvas_boxes(const App& app) { return app.slots.get<canvas::BoxCache>(); }

}  // namespace tavelo::app
