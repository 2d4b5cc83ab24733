/*
 * Answers the pointer tools' questions about what is near the pointer, what a band encloses and
 * which keys are held, without changing its arguments. Hits on nodes and handles are measured on
 * screen after mapping through the view, so their reach does not change with zoom; bands and
 * stitch segments are measured in design coordinates. Both handle searches share one loop and
 * differ only in the rule for replacing a hit already found. Functions returning objects hand back
 * clones that the caller owns.
 */
#include "app/state/canvas/points_rules.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <variant>

namespace tavelo::app {
namespace canvas {

namespace {

using geom::Pt;

double screen_dist(ScreenPt a, ScreenPt b) {
  // The coordinates are widened before subtracting, so the difference is not rounded to float.
  return std::hypot(static_cast<double>(a.x) - static_cast<double>(b.x),
                    static_cast<double>(a.y) - static_cast<double>(b.y));
}

bool inside(const geom::BBox& band, Pt p) {
  // A coordinate that is not a number fails these comparisons, so such a point counts as outside.
  return p.x >= band.min.x && p.x <= band.max.x && p.y >= band.min.y && p.y <= band.max.y;
}

// `pick` is asked only once a hit is held: given the new distance and the held one, it says
// whether the new handle takes over.
template <class Pick>
std::optional<HandleHit> handles_with(std::span<const HandleAt> handles, std::span<const Pt> nodes, float marker,
                                      ScreenPt at, const View& view, Pick pick) {
  std::optional<HandleHit> best;
  for (const HandleAt& h : handles) {
    // A handle naming a node outside the list has nothing to be measured against and is skipped.
    if (h.node >= nodes.size()) continue;
    const ScreenPt hs = view.s(h.at);
    // A handle lying on its own node stays out of reach, so the node is picked instead.
    if (!(screen_dist(hs, view.s(nodes[h.node])) > static_cast<double>(marker) + 2.0)) continue;
    const double d = screen_dist(hs, at);
    // Written as a negation so that a distance that is not a number is rejected too.
    if (!(d < handle_points)) continue;
    if (!best || pick(d, best->distance)) best = HandleHit{h.node, h.out, d};
  }
  return best;
}

bool key_pressed(const input::Event& e, std::string_view name) {
  const auto* key = std::get_if<input::Key>(&e);
  return key != nullptr && key->pressed && key->key == name;
}

}  // namespace

std::optional<std::size_t> node_under(std::span<const geom::Pt> points, ScreenPt at, const View& view) {
  std::optional<std::size_t> best;
  double best_d = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double d = screen_dist(view.s(points[i]), at);
    if (d < node_points && (!best || d < best_d)) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

std::optional<std::size_t> any_node_near(std::span<const geom::Pt> points, ScreenPt at, const View& view) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (screen_dist(view.s(points[i]), at) < node_points) return i;
  }
  return std::nullopt;
}

std::optional<HandleHit> handle_under(std::span<const HandleAt> handles, std::span<const geom::Pt> nodes,
                                      float marker, ScreenPt at, const View& view) {
  // Strictly less, so of two handles equally near the earlier one stays.
  return handles_with(handles, nodes, marker, at, view, [](double d, double best) { return d < best; });
}

std::optional<HandleHit> first_handle_under(std::span<const HandleAt> handles, std::span<const geom::Pt> nodes,
                                            float marker, ScreenPt at, const View& view) {
  // Never replaces, so the first handle that passes the reach tests is the answer.
  return handles_with(handles, nodes, marker, at, view, [](double, double) { return false; });
}

std::vector<std::size_t> points_in_band(std::span<const geom::Pt> points, const geom::BBox& band) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (inside(band, points[i])) out.push_back(i);
  }
  return out;
}

std::vector<std::pair<std::vector<design::Node>, bool>> node_snapshot(const design::EmbObject& object) {
  std::vector<std::pair<std::vector<design::Node>, bool>> out;
  for (const design::NodeListView& list : object.shape.node_lists()) {
    out.emplace_back(std::vector<design::Node>(list.nodes.begin(), list.nodes.end()), list.closed);
  }
  return out;
}

std::optional<std::size_t> segment_under(std::span<const design::ManualStitch> stitches, geom::Pt p) {
  std::optional<std::size_t> best;
  double best_d = 0.0;
  for (std::size_t i = 1; i < stitches.size(); ++i) {
    // Only the stitch ending the segment has to be a plain one; the stitch it starts from may have
    // another command.
    if (stitches[i].cmd != design::ManualCmd::Stitch) continue;
    const double d = geom::dist_to_segment(p, stitches[i - 1].p, stitches[i].p);
    // Total order: a distance that is not a number sorts after every real one.
    if (!best || std::strong_order(d, best_d) < 0) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

std::vector<ObjectId> objects_in_band(std::span<const design::EmbObject> objects, const geom::BBox& band) {
  std::vector<ObjectId> out;
  for (const design::EmbObject& o : objects) {
    const geom::BBox box = design::object_bbox(o);
    // Testing two opposite corners is enough, since the box and the band both have sides along the
    // axes. An empty box is ruled out first because its corners describe no area.
    if (!box.is_empty() && inside(band, box.min) && inside(band, box.max)) out.push_back(o.id);
  }
  return out;
}

std::vector<design::EmbObject> originals(const design::Design& design, std::span<const ObjectId> selection) {
  std::vector<design::EmbObject> out;
  // Walking the design rather than the selection gives design order, and one copy even if an id is
  // selected twice.
  for (const design::EmbObject& o : design.objects) {
    if (std::find(selection.begin(), selection.end(), o.id) != selection.end()) out.push_back(o.clone());
  }
  return out;
}

std::vector<design::EmbObject> ghosts(const design::Design& design, std::span<const ObjectId> ids) {
  std::vector<design::EmbObject> out;
  for (const ObjectId id : ids) {
    // Walking the ids instead means an id listed twice gives two copies.
    if (const design::EmbObject* o = design.get(id)) out.push_back(o->clone());
  }
  return out;
}

std::vector<std::pair<ObjectId, double>> direction_angles(const design::Design& design,
                                                          std::span<const ObjectId> selection) {
  std::vector<std::pair<ObjectId, double>> out;
  for (const ObjectId id : selection) {
    if (const design::EmbObject* o = design.get(id)) out.emplace_back(id, o->params.angle);
  }
  return out;
}

KnobKeys knob_keys(std::span<const input::Event> events, std::uint8_t modifiers) {
  KnobKeys keys;
  for (const input::Event& e : events) {
    // Only presses count, not releases. Opposite arrows pressed in one frame set both flags, and
    // the caller has to settle that.
    if (key_pressed(e, "Left") || key_pressed(e, "Down")) keys.decrease = true;
    if (key_pressed(e, "Right") || key_pressed(e, "Up")) keys.increase = true;
  }
  keys.shift = (modifiers & modifier::shift) != 0;
  return keys;
}

Held held(std::uint8_t modifiers) {
  // Either the command or the ctrl bit sets the third flag, so ctrl alone also counts as command
  // here; ctrl_held tells them apart.
  return {(modifiers & modifier::shift) != 0, (modifiers & modifier::alt) != 0,
          (modifiers & (modifier::command | modifier::ctrl)) != 0};
}

bool ctrl_held(std::uint8_t modifiers) { return (modifiers & modifier::ctrl) != 0; }

bool files_hovering() { return false; }

bool canvas_keeps_key(std::string_view key) {
  return key == "Left" || key == "Right" || key == "Up" || key == "Down";
}

bool is_enter_or_space(const input::Event& event) {
  // key_pressed also checks the event's type, so other kinds of input event give false.
  return key_pressed(event, "Enter") || key_pressed(event, "Space");
}

}  // namespace canvas
}  // namespace tavelo::app
