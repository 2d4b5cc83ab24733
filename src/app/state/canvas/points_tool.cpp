/*
 * Turns pointer input into edits of the first selected object's nodes, handles, segments and
 * rungs. Each frame points_tool_input builds a scene from the object, picks against it for hover,
 * then handles press, drag, release and click in that order. A press stores a drag in the front
 * document with the state it began from, later frames apply movement from it, and release clears
 * it. The picks also live in that document and are flat node indices, a list and segment pair, or
 * a rung index. Edits written directly here end by invalidating the object and marking the app
 * changed.
 */
#include "app/state/canvas/points_tool.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <variant>

#include "app/state/canvas/canvas_state.hpp"
#include "app/state/core/app.hpp"
#include "app/state/canvas/hit_snap.hpp"
#include "app/state/documents/drawing.hpp"
#include "design/edit/edit.hpp"
#include "design/paths/node_path.hpp"
#include "app/state/canvas/canvas_rules.hpp"

namespace tavelo::app {
namespace canvas {

Cursor glyph_input(App& app, const CanvasInput& input, const View& view, double tolerance);

namespace {
namespace points_detail {

using design::EmbObject;
using design::Node;
using design::NodeKind;
using geom::Pt;
namespace paths = design::paths;

// Screen reach of a rung's end, points.
constexpr double rung_end_points = 7.0;

double screen_dist(ScreenPt a, ScreenPt b) {
  return std::hypot(static_cast<double>(a.x) - static_cast<double>(b.x),
                    static_cast<double>(a.y) - static_cast<double>(b.y));
}

// The distance from p to the box round a segment's four control points: the cubic lies
// inside their hull, so no point of it is nearer. Lets a long path skip most segments.
double hull_gap(const geom::BBox& hull, Pt p) {
  // For a proper box at most one of the two differences is positive, and inside both are clamped
  // to 0. With a box from (0, 0) to (10, 10) and p at (13, 14), dx = 3 and dy = 4, so the gap is
  // 5.
  const double dx = std::fmax(std::fmax(hull.min.x - p.x, p.x - hull.max.x), 0.0);
  const double dy = std::fmax(std::fmax(hull.min.y - p.y, p.y - hull.max.y), 0.0);
  return std::hypot(dx, dy);
}

// Distance to a rung's straight line; a rung shorter than 1e-6 mm is its first end.
double rung_dist(const design::Rung& r, Pt p) {
  if (Pt::dist(r.first, r.second) < 1e-6) return Pt::dist(p, r.first);
  return geom::dist_to_segment(p, r.first, r.second);
}

std::vector<std::pair<std::vector<Node>, bool>> lists_of(const EmbObject& o) {
  std::vector<std::pair<std::vector<Node>, bool>> out;
  // The nodes are copied out of the views, so a scene holding them stays as it was while this
  // frame's edits change the object.
  for (const design::NodeListView& l : o.edit_lists()) out.emplace_back(std::vector<Node>(l.nodes.begin(), l.nodes.end()), l.closed);
  return out;
}

void clear_picks(Doc& d) {
  // All four are dropped together, so a caller that then sets one of them is left with that one
  // alone.
  d.primary_point.reset();
  d.picked_points.clear();
  d.picked_segment.reset();
  d.picked_rung.reset();
}

// The picked set as primary and further picks, sorted, each once.
void set_picks(Doc& d, std::vector<std::size_t> picks) {
  std::ranges::sort(picks);
  // unique removes only neighbouring duplicates, which is why the sort comes first. Picks 7, 3, 7,
  // 5 become primary 3 with 5 and 7 as further picks.
  picks.erase(std::unique(picks.begin(), picks.end()), picks.end());
  clear_picks(d);
  if (picks.empty()) return;
  d.primary_point = picks.front();
  d.picked_points.assign(picks.begin() + 1, picks.end());
}

// A linked object takes its shape edits elsewhere: press refuses to drag its nodes, handles and
// segments, and double_click refuses it outright. Rung ends and the rubber band still work.
bool follower(const EmbObject& o) { return o.link.has_value(); }

// The drags that points_tool_input may end on release. The document has one drag slot, so any
// other kind found there is left alone.
bool is_tool_drag(const Drag& drag) {
  return drag.as<Drag::Point>() || drag.as<Drag::Handle>() || drag.as<Drag::Bend>() || drag.as<Drag::RungEnd>() ||
         drag.as<Drag::Marquee>() || drag.as<Drag::Letter>() || drag.as<Drag::Baseline>();
}

void start(Doc& d, Drag::What what) {
  Drag drag{std::move(what)};
  // Read before the drag has moved anything, so it tells whether a change was already pending.
  drag.pending_at_start = d.history.changed;
  d.drag = std::move(drag);
}

Pt snapped(const App& app, const CanvasInput& in, Pt p, float zoom, ExcludedNode excluded, bool axes) {
  // Holding command bypasses snapping altogether and keeps the raw pointer position.
  if (in.command()) return p;
  return snap_to(app, p.x, p.y, zoom, excluded, axes).first;
}

// A click on the canvas that picks objects: another one is edited instead, nothing
// empties the selection, the edited object itself stays.
void pick_object(App& app, Pt p, double tolerance, std::optional<ObjectId> edited) {
  Doc& d = app.front;
  const auto hit = hit_test(app, d.design.objects, p.x, p.y, tolerance);
  // Returns before the clearing below, so a click on the edited object keeps its picks.
  if (hit && edited && *hit == *edited) return;
  d.selection.clear();
  if (hit) d.selection.push_back(*hit);
  clear_picks(d);
}

void press(App& app, EmbObject& o, const PointsScene& scene, const CanvasInput& in, const View& view,
           double tolerance) {
  Doc& d = app.front;
  // A drag is reported after the pointer has moved, so the pick uses the spot where the button
  // went down; the current position is only the fallback.
  const std::optional<ScreenPt> origin = in.press_origin ? in.press_origin : in.pointer;
  if (!origin) return;
  const PointHit hit = pick_point(scene, *origin, view, tolerance);
  const Pt at = view.w(*origin);
  // Called as each drag is started, so the clone holds the object before the drag's first
  // movement.
  const auto saved = [&] { return std::vector<EmbObject>{o.clone()}; };
  const bool dirty = d.history.changed;
  const auto marquee = [&] { start(d, Drag::Marquee{at, at, in.shift()}); };
  if (const auto* n = std::get_if<PointHit::Node>(&hit.what)) {
    if (follower(o)) return app.toast_err(std::string(follower_refusal));
    const std::vector<std::size_t> picked = picked_points(app);
    // Pressing an unpicked node replaces the set, or with shift joins it. In the shift case the
    // old primary moves to the further picks first, or it would be lost when primary_point is
    // overwritten.
    if (std::ranges::find(picked, n->index) == picked.end()) {
      if (!in.shift()) {
        clear_picks(d);
      } else if (d.primary_point) {
        d.picked_points.push_back(*d.primary_point);
      }
    } else if (d.primary_point && *d.primary_point != n->index) {
      // Grabbing one of the further picks keeps the whole set: the old primary joins them.
      std::erase(d.picked_points, n->index);
      // With 2 as primary and 5, 8 as further picks, grabbing 5 leaves 8, 2 as further picks and 5
      // as primary.
      d.picked_points.push_back(*d.primary_point);
    }
    d.primary_point = n->index;
    d.picked_segment.reset();
    // The node's own position rather than the pointer's; drag_point holds one of its coordinates
    // while shift is down.
    const Pt from = n->index < scene.nodes.size() ? scene.nodes[n->index] : at;
    start(d, Drag::Point{saved(), o.id, n->index, from, dirty});
  } else if (const auto* h = std::get_if<PointHit::Handle>(&hit.what)) {
    if (follower(o)) return app.toast_err(std::string(follower_refusal));
    start(d, Drag::Handle{saved(), o.id, h->node, h->out, dirty});
  } else if (const auto* r = std::get_if<PointHit::RungEnd>(&hit.what)) {
    d.picked_rung = r->rung;
    start(d, Drag::RungEnd{saved(), o.id, r->rung, r->second, dirty});
  } else if (const auto* s = std::get_if<PointHit::Segment>(&hit.what)) {
    if (follower(o)) return app.toast_err(std::string(follower_refusal));
    // Only the stretch from bend_lo to bend_hi can be bent. Nearer either end of the segment a
    // press starts a rubber band, matching the hover, which shows the grab cursor only inside that
    // range.
    if (!(s->t >= bend_lo && s->t <= bend_hi)) return marquee();
    clear_picks(d);
    d.picked_segment = std::pair{s->list, s->segment};
    // The untouched nodes go into the drag, because drag_bend starts again from them on each
    // frame.
    const auto& [kept, closed] = scene.lists[s->list];
    start(d, Drag::Bend{kept, saved(), o.id, s->list, s->segment, s->t, s->at, closed, dirty});
  } else {
    marquee();
  }
}

void drag_point(App& app, const Drag::Point& drag, const CanvasInput& in, Pt p, float zoom) {
  EmbObject* o = app.front.design.get(drag.id);
  if (o == nullptr) return;
  const std::vector<Node> nodes = o->edit_nodes();
  // The corner flag is passed on as `axes`. An index past the end counts as a corner only until
  // the range check below returns.
  const bool corner = drag.index >= nodes.size() || nodes[drag.index].kind == NodeKind::Corner;
  Pt target = snapped(app, in, p, zoom, std::pair{drag.id, drag.index}, corner);
  if (in.shift()) {
    // Shift keeps the move on one axis, chosen from the raw pointer rather than the snapped
    // target. From (10, 10) to a pointer at (13, 11) the x travel is larger, so y is held at 10;
    // equal travel holds y as well.
    if (std::fabs(p.x - drag.start.x) < std::fabs(p.y - drag.start.y)) {
      target.x = drag.start.x;
    } else {
      target.y = drag.start.y;
    }
  }
  if (drag.index >= nodes.size()) return;
  const Pt now = nodes[drag.index].p;
  // The step is taken from where the node is now, not from where the drag began, so a pointer at
  // rest gives a step of 0 instead of repeating the move.
  move_points(app, drag.id, target.x - now.x, target.y - now.y);
}

void drag_handle(App& app, const Drag::Handle& drag, const CanvasInput& in, Pt p, float zoom) {
  const EmbObject* o = app.front.design.get(drag.id);
  if (o == nullptr) return;
  p = snapped(app, in, p, zoom, std::pair{drag.id, drag.node}, false);
  // Shift turns the handle in steps of 15 degrees about its node: a pointer at 50 degrees rounds
  // to 3 steps, or 45. This runs after snapping, so the angle has the last word.
  if (in.shift()) {
    const std::vector<Pt> points = o->edit_points();
    if (drag.node < points.size()) {
      const Pt node = points[drag.node];
      const design::Handles now = o->handles(drag.node);
      const std::optional<Pt> end = drag.out ? now.out : now.in;
      const Pt to = p - node;
      // An existing handle keeps its length and only turns; a missing one takes the pointer's
      // distance from the node.
      const double length = end ? Pt::dist(*end, node) : to.len();
      const double step = std::numbers::pi / 12.0;
      const double angle = std::round(std::atan2(to.y, to.x) / step) * step;
      p = node + Pt{std::cos(angle), std::sin(angle)} * length;
    }
  }
  move_handle(app, drag.id, drag.node, drag.out, p.x, p.y, in.alt());
}

void drag_bend(App& app, const Drag::Bend& drag, const CanvasInput& in, Pt p, float zoom) {
  EmbObject* o = app.front.design.get(drag.id);
  if (o == nullptr) return;
  std::vector<design::NodeListMut> lists = o->edit_lists_mut();
  if (drag.list >= lists.size()) return;
  // Each frame bends a fresh copy by the whole distance from the grab point, so bends do not pile
  // up from frame to frame.
  std::vector<Node> copy = drag.kept;
  p = snapped(app, in, p, zoom, std::nullopt, false);
  // A refused bend puts the kept nodes back, whatever the call did to the copy.
  if (!design::edit::bend(copy, drag.segment, drag.closed, drag.t, p - drag.grab, in.alt())) copy = drag.kept;
  *lists[drag.list].nodes = std::move(copy);
  o->invalidate();
  app.mark_changed();
}

void release_marquee(App& app, const Drag::Marquee& band, bool shift) {
  Doc& d = app.front;
  if (d.selection.empty()) return;
  const EmbObject* o = d.design.get(d.selection.front());
  if (o == nullptr) return;
  // Including both corners puts them in order, so a band dragged up or to the left works too.
  geom::BBox box;
  box.include(band.start);
  box.include(band.now);
  std::vector<std::size_t> picks = points_in_band(o->edit_points(), box);
  // Shift is read at release and adds the earlier picks. A node in both sets is harmless, as
  // set_picks keeps each index once.
  if (shift) {
    const std::vector<std::size_t> before = picked_points(app);
    picks.insert(picks.end(), before.begin(), before.end());
  }
  set_picks(d, std::move(picks));
}

void double_click(App& app, EmbObject& o, const PointsScene& scene, const CanvasInput& in, const View& view,
                  double tolerance) {
  Doc& d = app.front;
  if (follower(o)) return app.toast_err(std::string(follower_refusal));
  const PointHit hit = pick_point(scene, *in.pointer, view, tolerance);
  const Pt p = view.w(*in.pointer);
  if (const auto* n = std::get_if<PointHit::Node>(&hit.what)) {
    // Picks count nodes through all lists in a row; locate turns such a flat index into a list and
    // a place within it.
    const auto at = o.locate(n->index);
    if (!at) return;
    std::vector<Node>& nodes = *o.edit_lists_mut()[at->list].nodes;
    Node& node = nodes[at->index];
    // A double click switches between corner and smooth. Going smooth also aligns the handles,
    // with the out-handle leading; going back to a corner changes only the kind and leaves the
    // handles where they are.
    if (node.kind == NodeKind::Corner) {
      node.kind = paths::smooth_kind(nodes);
      paths::align_handles(node, true);
    } else {
      node.kind = NodeKind::Corner;
    }
    o.invalidate();
    app.mark_changed();
    return;
  }
  if (std::holds_alternative<PointHit::Segment>(hit.what)) {
    const auto lists = lists_of(o);
    // The curve is searched again with the reach for inserting, which is separate from the one
    // pick_point used, so a segment hit can still end without a new point.
    const auto s = curve_under(lists, p, insert_reach * tolerance, &curve_cache(app));
    if (!s) return;
    std::size_t before = 0;
    // Counts the nodes of the lists before this one. With lists of 4 and 6 nodes, a point inserted
    // at index 2 of the second gets flat index 4 + 2 = 6.
    for (std::size_t i = 0; i < s->list; ++i) before += lists[i].first.size();
    const std::vector<design::NodeListMut> live = o.edit_lists_mut();
    const std::size_t index = paths::insert_point(*live[s->list].nodes, s->segment, s->t, live[s->list].closed, 0.05);
    o.invalidate();
    // The insertion shifts the flat indices after it, so the old picks would name other nodes.
    clear_picks(d);
    d.primary_point = before + index;
    app.mark_changed();
    return;
  }
  // What is left is a double click on no node or segment, which adds a rung if the object is a
  // column and the point lies inside its outline.
  if (!std::holds_alternative<design::Column>(o.shape)) return;
  const geom::Rings rings = o.rings();
  if (!geom::point_in_rings(p, rings)) return;
  if (add_rung(app, o.id, p.x, p.y)) app.toast("Rung added: drag its ends along the edges to turn the stitches there");
}

void click(App& app, const EmbObject& o, const PointsScene& scene, const CanvasInput& in, const View& view,
           double tolerance) {
  Doc& d = app.front;
  const PointHit hit = pick_point(scene, *in.pointer, view, tolerance);
  if (const auto* n = std::get_if<PointHit::Node>(&hit.what)) {
    // Shift toggles the node in the set. The set is then sorted again, so its lowest index becomes
    // primary: with 4 and 9 picked, adding 2 makes 2 the primary.
    if (in.shift()) {
      std::vector<std::size_t> picks = picked_points(app);
      const auto found = std::ranges::find(picks, n->index);
      if (found != picks.end()) {
        picks.erase(found);
      } else {
        picks.push_back(n->index);
      }
      set_picks(d, std::move(picks));
    } else {
      clear_picks(d);
      d.primary_point = n->index;
    }
  } else if (std::holds_alternative<PointHit::Handle>(hit.what)) {
    // The picks stay, since the handles on show depend on the primary node.
    return;
  } else if (const auto* e = std::get_if<PointHit::RungEnd>(&hit.what)) {
    clear_picks(d);
    d.picked_rung = e->rung;
  } else if (const auto* r = std::get_if<PointHit::Rung>(&hit.what)) {
    clear_picks(d);
    d.picked_rung = r->rung;
  } else if (const auto* s = std::get_if<PointHit::Segment>(&hit.what)) {
    clear_picks(d);
    d.picked_segment = std::pair{s->list, s->segment};
  } else {
    // Passing the object's own id makes a click on its body change nothing, while a click on empty
    // canvas clears the selection.
    pick_object(app, view.w(*in.pointer), tolerance, o.id);
  }
}

}  // namespace points_detail
}  // namespace
namespace pd = points_detail;
using design::EmbObject;
using geom::Pt;
namespace paths = design::paths;

std::vector<HandleAt> shown_handles(std::optional<std::size_t> picked, const design::EmbObject& object) {
  std::vector<HandleAt> out;
  if (!picked) return out;
  const auto at = object.locate(*picked);
  if (!at) return out;
  const std::size_t n = object.edit_lists()[at->list].nodes.size();
  // Subtracting the place within the list from the flat index gives the list's start, needed to
  // turn neighbours back into flat indices.
  const std::size_t first = *picked - at->index;  // the list's first flat index
  const auto add = [&](std::size_t flat, bool out_side) {
    const design::Handles h = object.handles(flat);
    const std::optional<Pt>& end = out_side ? h.out : h.in;
    // A node without a handle on this side adds nothing.
    if (end) out.push_back(HandleAt{flat, out_side, *end});
  };
  add(*picked, false);
  add(*picked, true);
  // Neighbours add the handle that faces the picked node. In a closed list of two, both neighbours
  // would be the same node, so lists that short show none.
  if (n > 2) {
    // Adding n before subtracting 1 keeps the unsigned index from wrapping. In a closed list of 4
    // starting at flat index 10, picking its first node gives 10 + 3 % 4 = 13 as the previous one.
    if (at->index > 0 || at->closed) add(first + (at->index + n - 1) % n, true);
    if (at->index + 1 < n || at->closed) add(first + (at->index + 1) % n, false);
  }
  return out;
}

float dot_radius(std::size_t nodes, double zoom) {
  if (nodes == 0) return 4.0f;
  // The large dot needs at most 120 nodes and a zoom of 4 or more, though a single node has it at
  // any zoom. The radius matters for picking too: a handle must stand more than this plus 2 points
  // from its node.
  return nodes <= 120 && (nodes == 1 || zoom >= 4.0) ? 4.0f : 2.5f;
}

PointsScene points_scene(const design::EmbObject& object, std::optional<std::size_t> picked, double zoom) {
  PointsScene scene;
  scene.nodes = object.edit_points();
  scene.handles = shown_handles(picked, object);
  scene.lists = pd::lists_of(object);
  // Objects other than columns get no rungs, so the rung tests in pick_point find nothing for
  // them.
  if (const auto* column = std::get_if<design::Column>(&object.shape)) scene.rungs = column->rungs;
  scene.dot = dot_radius(scene.nodes.size(), zoom);
  return scene;
}

const std::vector<std::vector<CurveCache::Segment>>& CurveCache::segments(const NodeLists& lists) {
  // Compared by value with the lists of the last build, so an edit is noticed without being
  // announced. The returned reference holds its contents until a call with different lists.
  if (lists_ && *lists_ == lists) return segments_;
  ++builds_;
  segments_.clear();
  for (const auto& [nodes, closed] : lists) {
    // Added before the size test, so a list too short for a segment still keeps its place and the
    // indices match `lists`.
    std::vector<Segment>& out = segments_.emplace_back();
    if (nodes.size() < 2) continue;
    // Five nodes make five segments when closed, the last running back to the first node, and four
    // when open.
    const std::size_t count = closed ? nodes.size() : nodes.size() - 1;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      Segment s{paths::segment(nodes, i, closed), {}};
      for (const Pt& c : s.cubic) s.hull.include(c);
      out.push_back(s);
    }
  }
  lists_ = lists;
  return segments_;
}

std::optional<PointHit::Segment> curve_under(const NodeLists& lists, geom::Pt p, double reach, CurveCache* curves) {
  CurveCache own;
  // Without a shared cache a local one is built for this call; it is declared outside the
  // expression so that the reference stays valid through the loops.
  const auto& segments = (curves != nullptr ? *curves : own).segments(lists);
  std::optional<PointHit::Segment> best;
  // Starting from the reach makes it the first distance to beat, so a curve exactly at the reach
  // is not a hit.
  double best_d = reach;
  for (std::size_t l = 0; l < segments.size(); ++l) {
    for (std::size_t i = 0; i < segments[l].size(); ++i) {
      const CurveCache::Segment& s = segments[l][i];
      // Skips the costlier cubic search when even the box is no nearer than the best so far.
      if (!(pd::hull_gap(s.hull, p) < best_d)) continue;
      const paths::CubicHit hit = paths::nearest_on_cubic(s.cubic, p);
      if (hit.dist < best_d) {
        best_d = hit.dist;
        best = PointHit::Segment{l, i, hit.t, paths::bezier_point(s.cubic, hit.t)};
      }
    }
  }
  return best;
}

PointHit pick_point(const PointsScene& scene, ScreenPt at, const View& view, double tolerance) {
  const std::optional<std::size_t> node = node_under(scene.nodes, at, view);
  const std::optional<HandleHit> handle = handle_under(scene.handles, scene.nodes, scene.dot, at, view);
  // Node and handle compete by distance, and the handle must be strictly nearer: on a tie the node
  // wins.
  if (handle && (!node || handle->distance < pd::screen_dist(view.s(scene.nodes[*node]), at))) {
    return {PointHit::Handle{handle->node, handle->out}};
  }
  if (node) return {PointHit::Node{*node}};
  // Rung ends come before curves because they lie on the rails, where the curve would otherwise
  // take the hit. The first end in reach wins, not the nearest.
  for (std::size_t r = 0; r < scene.rungs.size(); ++r) {
    if (pd::screen_dist(view.s(scene.rungs[r].first), at) < pd::rung_end_points) return {PointHit::RungEnd{r, false}};
    if (pd::screen_dist(view.s(scene.rungs[r].second), at) < pd::rung_end_points) return {PointHit::RungEnd{r, true}};
  }
  // From here distances are measured in the design, against the tolerance, instead of in screen
  // points.
  const Pt p = view.w(at);
  if (const auto s = curve_under(scene.lists, p, curve_reach * tolerance, scene.curves)) return {*s};
  // The body of a rung comes last, so a curve in reach is picked before a rung crossing it.
  for (std::size_t r = 0; r < scene.rungs.size(); ++r) {
    if (pd::rung_dist(scene.rungs[r], p) < tolerance) return {PointHit::Rung{r}};
  }
  return {};
}

std::optional<std::pair<std::size_t, double>> nearest_on_rail(std::span<const design::Node> rail, geom::Pt p) {
  // A rail is searched as an open path, with no segment from its last node back to its first.
  const auto hit = paths::nearest_segment(rail, false, p);
  if (!hit) return std::nullopt;
  return std::pair{hit->segment, hit->t};
}

Cursor points_tool_input(App& app, const CanvasInput& in, const View& view, double tolerance) {
  Doc& d = app.front;
  // Both hovers are cleared on each frame and set again only by a fresh hit, so an old highlight
  // does not linger when the pointer leaves.
  canvas_state(app).hover_segment.reset();
  canvas_state(app).hover_letter.reset();
  EmbObject* o = d.selection.empty() ? nullptr : d.design.get(d.selection.front());
  if (o != nullptr && std::holds_alternative<design::Text>(o->shape)) return glyph_input(app, in, view, tolerance);
  // Dropping the object here leaves no scene, so hovering and pressing do nothing and a click can
  // only pick another object.
  if (o != nullptr && std::holds_alternative<design::Stitches>(o->shape)) o = nullptr;
  const ButtonFacts& b = in.primary();
  const float zoom = view.zoom_f32;
  Cursor cursor = Cursor::Default;

  // The picks read the object as the frame found it, before this frame's edits.
  std::optional<PointsScene> scene;
  if (o != nullptr) {
    scene = points_scene(*o, d.primary_point, view.zoom);
    // Sharing the cache lets the hover, press and click of this and later frames reuse the
    // segments while the shape is unchanged.
    scene->curves = &curve_cache(app);
  }

  // While a drag is under way the hover is left out, so the highlight does not jump to whatever
  // the pointer passes.
  if (scene && in.hovered && in.pointer && !d.drag) {
    const PointHit hit = pick_point(*scene, *in.pointer, view, tolerance);
    if (const auto* s = std::get_if<PointHit::Segment>(&hit.what)) {
      canvas_state(app).hover_segment = std::pair{s->list, s->segment};
      if (s->t >= bend_lo && s->t <= bend_hi && !pd::follower(*o)) {
        cursor = Cursor::Grab;
        app.canvas_hint = "Bend the curve: drag it. Alt turns its handles too, Esc puts it back.";
      }
    } else if (!std::holds_alternative<PointHit::Nothing>(hit.what)) {
      cursor = Cursor::PointingHand;
    }
  }

  // Comes before the drag step, so a drag started in this frame already follows the pointer in it.
  if (scene && b.drag_started && b.down && !d.drag) pd::press(app, *o, *scene, in, view, tolerance);

  if (d.drag && b.dragged && in.pointer) {
    const Pt p = view.w(*in.pointer);
    if (const auto* point = d.drag->as<Drag::Point>()) {
      pd::drag_point(app, *point, in, p, zoom);
    } else if (const auto* handle = d.drag->as<Drag::Handle>()) {
      pd::drag_handle(app, *handle, in, p, zoom);
    } else if (const auto* bend = d.drag->as<Drag::Bend>()) {
      pd::drag_bend(app, *bend, in, p, zoom);
    } else if (const auto* rung = d.drag->as<Drag::RungEnd>()) {
      slide_rung(app, rung->id, rung->rung, rung->second, p.x, p.y);
    } else if (auto* band = d.drag->as<Drag::Marquee>()) {
      band->now = p;
    }
  }

  // The button being up ends the drag as well as the stop event does, so a drag cannot outlast the
  // button.
  if (d.drag && pd::is_tool_drag(*d.drag) && (b.drag_stopped || !b.down)) {
    // Moved out before the slot is emptied, because release_marquee still needs the band.
    const Drag ended = std::move(*d.drag);
    d.drag.reset();
    if (const auto* band = ended.as<Drag::Marquee>()) pd::release_marquee(app, *band, in.shift());
  }

  if (b.clicked && in.pointer) {
    if (o == nullptr) {
      // With nothing to edit, the second click of a pair does not pick again.
      if (b.double_clicked) return cursor;
      pd::pick_object(app, view.w(*in.pointer), tolerance, std::nullopt);
    } else if (b.double_clicked) {
      // The scene is filled whenever there is an object, so dereferencing it holds in both
      // branches.
      pd::double_click(app, *o, *scene, in, view, tolerance);
    } else {
      pd::click(app, *o, *scene, in, view, tolerance);
    }
  }
  return cursor;
}

}  // namespace canvas

void move_handle(App& app, ObjectId id, std::size_t node, bool out, double x, double y, bool corner) {
  design::EmbObject* o = app.front.design.get(id);
  if (o == nullptr) return;
  const auto at = o->locate(node);
  if (!at) return;
  std::vector<design::Node>& nodes = *o->edit_lists_mut()[at->list].nodes;
  design::paths::freeze_handles(nodes, at->index, at->closed);
  // Handles are stored relative to their node, while x and y are a position in the design: for a
  // node at (5, 5), a handle dragged to (8, 5) is stored as (3, 0).
  design::Node& n = nodes[at->index];
  (out ? n.h_out : n.h_in) = geom::Pt{x, y} - n.p;
  if (corner) {
    n.kind = design::NodeKind::Corner;
  } else {
    // Corners and a missing opposite handle are left as they are by the alignment.
    design::paths::align_handles(n, out);
  }
  o->invalidate();
  app.mark_changed();
}

void slide_rung(App& app, ObjectId id, std::size_t rung, bool second, double x, double y) {
  design::EmbObject* o = app.front.design.get(id);
  if (o == nullptr) return;
  auto* column = std::get_if<design::Column>(&o->shape);
  if (column == nullptr || rung >= column->rungs.size()) return;
  // The first end of a rung runs on the left rail and the second on the right. The pointer may be
  // anywhere, as the end goes to the nearest place on its rail.
  const std::vector<design::Node>& rail = second ? column->right : column->left;
  if (rail.size() < 2) return;
  const auto near = canvas::nearest_on_rail(rail, {x, y});
  if (!near) return;
  const geom::Pt p = design::paths::point_at(rail, near->first, near->second, false);
  (second ? column->rungs[rung].second : column->rungs[rung].first) = p;
  o->invalidate();
  app.mark_changed();
}

bool add_rung(App& app, ObjectId id, double x, double y) {
  design::EmbObject* o = app.front.design.get(id);
  if (o == nullptr) return false;
  auto* column = std::get_if<design::Column>(&o->shape);
  if (column == nullptr || column->left.size() < 2 || column->right.size() < 2) return false;
  // Each end on its rail's nearest segment, the earlier one on a tie.
  const auto left = canvas::nearest_on_rail(column->left, {x, y});
  // The same point is projected onto both rails, so the new rung passes near the click without
  // having to go through it.
  const auto right = canvas::nearest_on_rail(column->right, {x, y});
  if (!left || !right) return false;
  const geom::Pt a = design::paths::point_at(column->left, left->first, left->second, false);
  const geom::Pt b = design::paths::point_at(column->right, right->first, right->second, false);
  // Rungs stay in order of their left ends along the left rail (segment index + t), so the
  // stitches turn between neighbours; a rung level with an old one goes after it.
  const auto place = [&](geom::Pt p) {
    // A rung stores only its two points, so its place along the rail is found again by projection.
    const auto n = canvas::nearest_on_rail(column->left, p);
    return n ? static_cast<double>(n->first) + n->second : 0.0;
  };
  // Segment 2 at t = 0.25 gives 2.25. With rungs at 0.5, 2.25 and 3.1, the first one beyond it is
  // the third, so the new rung goes in at index 2.
  const double here = static_cast<double>(left->first) + left->second;
  const auto it = std::ranges::find_if(column->rungs, [&](const design::Rung& r) { return place(r.first) > here; });
  // Worked out before the insertion, which invalidates the iterator.
  const auto index = static_cast<std::size_t>(it - column->rungs.begin());
  column->rungs.insert(it, design::Rung{a, b});
  app.front.picked_rung = index;
  o->invalidate();
  app.mark_changed();
  return true;
}

}  // namespace tavelo::app

namespace tavelo::app {

// The edited object's curve segments, kept in the window's slots.
canvas::CurveCache& curve_cache(App& app) { return app.slots.get<canvas::CurveCache>(); }
// segments() is not a const method, so a caller holding this reference cannot trigger a rebuild.
const canvas::CurveCache& curve_cache(const App& app) { return app.slots.get<canvas::CurveCache>(); }

}  // namespace tavelo::app
