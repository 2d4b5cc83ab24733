/*
 * Carries the selection through pointer gestures, one frame at a time, on the front document.
 * select_tool_input routes each frame: a lifted button ends the running drag, a fresh press starts
 * one, a held button updates it, and clicks and hover count only while no drag runs. The press
 * stores in the document's drag whatever later frames measure against. Scale and rotate rebuild
 * the objects from copies saved at the press, so their errors do not add up, while a move applies
 * just the difference from the offset it has already given. Press and hover both go through
 * box_hit, with different reaches, so the cursor announces what a press will take.
 */
#include "app/state/canvas/select_tool.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <tuple>
#include <unordered_set>
#include <utility>

#include "app/state/canvas/canvas_state.hpp"
#include "app/state/core/app.hpp"
#include "app/state/canvas/hit_snap.hpp"
#include "app/state/canvas/points_rules.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "lettering/lettering.hpp"
#include "ops/units.hpp"
#include "stitch/stitch.hpp"
#include "ops/snapping.hpp"
#include "app/state/canvas/arrange.hpp"
#include "app/state/canvas/array_copies.hpp"
#include "app/state/canvas/canvas_rules.hpp"

namespace tavelo::app {
namespace canvas {

namespace {

double sel_screen_distance(ScreenPt a, ScreenPt b) {
  return std::hypot(static_cast<double>(a.x) - static_cast<double>(b.x), static_cast<double>(a.y) - static_cast<double>(b.y));
}

bool sel_inside(const Rect& r, ScreenPt p) { return p.x >= r.min_x && p.x <= r.max_x && p.y >= r.min_y && p.y <= r.max_y; }

double sel_middle(double a, double b) { return (b - a) * 0.5 + a; }

// The factor that carries `edge` onto `to` about `anchor` along one axis; an axis with
// no extent (a straight line's width) is left as it is rather than divided by zero.
double sel_axis_factor(double anchor, double edge, double to) {
  // With the anchor at 0 and the edge at 10, a pointer at 15 gives 1.5 and one at −5 gives −0.5,
  // which mirrors the axis. The negated test also turns a NaN span into 1.
  const double span = edge - anchor;
  if (!(std::fabs(span) > 1e-9)) return 1.0;
  return (to - anchor) / span;
}

// The drag kinds this tool starts and may finish. Any other running drag is left untouched by
// select_tool_input.
bool sel_my_drag(const Drag& drag) {
  return drag.as<Drag::Move>() || drag.as<Drag::Scale>() || drag.as<Drag::Rotate>() || drag.as<Drag::Marker>() ||
         drag.as<Drag::Marquee>();
}

// The stage group an object belongs to, as the picked unit (copy 0); the first group of
// the design's list when the object is in more than one.
std::optional<std::pair<ObjectId, std::size_t>> sel_group_unit(const design::Design& design, ObjectId id) {
  if (const design::StageGroup* g = design.stage_group_of(id)) return std::pair{g->id, std::size_t{0}};
  return std::nullopt;
}

// Makes the font cache on first use and leaves it owned by the app, so later calls share it.
lettering::FontCache& sel_fonts_of(App& app) {
  if (!app.fonts) app.fonts = std::make_unique<lettering::FontCache>();
  return *app.fonts;
}

// The design area the canvas shows, mm.
geom::BBox sel_seen_area(const View& view) {
  geom::BBox seen;
  seen.include(view.w({static_cast<float>(view.screen.min.x), static_cast<float>(view.screen.min.y)}));
  seen.include(view.w({static_cast<float>(view.screen.max.x), static_cast<float>(view.screen.max.y)}));
  return seen;
}

// Boxes that merely touch along an edge meet; an empty box meets nothing.
bool sel_meets(const geom::BBox& a, const geom::BBox& b) {
  return !a.is_empty() && !b.is_empty() && a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y &&
         b.min.y <= a.max.y;
}

// The whole transform of a scale or rotate drag put on the copies taken at the press:
// p ↦ M·(p − c) + c.
void sel_transform_from_saved(App& app, std::span<const design::EmbObject> saved, geom::Pt c, const design::Matrix& m) {
  // M·(p − c) + c equals M·p + (c − M·c), and the bracket is the translation worked out here.
  // Doubling x about c = (10, 0) gives tx = 10 − 20 = −10, so the point at 10 lands on 20 − 10 =
  // 10 and stays put.
  const double tx = c.x - (m[0][0] * c.x + m[0][1] * c.y);
  const double ty = c.y - (m[1][0] * c.x + m[1][1] * c.y);
  restore_objects(app, saved, tx, ty, m);
}

void sel_start_moving(App& app, const View& view, geom::Pt p, bool alt) {
  Doc& d = app.front;
  // Read before any copies are made, so it tells the document's state before the press.
  const bool was_dirty = d.history.changed;
  std::optional<Drag::Made> made;
  if (alt && !d.selection.empty()) {
    // The copies take ids from the counter on: Escape removes everything from there and
    // gives the sources their selection back.
    const Drag::Made before{d.selection, d.design.next_id};
    // When nothing could be duplicated, `made` stays empty and the drag goes on as a plain move.
    if (std::optional<std::vector<ObjectId>> copies = duplicate_by(app, 0.0, 0.0)) {
      made = before;
      d.last_duplicate = std::pair{std::move(*copies), geom::Pt{0.0, 0.0}};
    }
  }
  // The unit boxes come from the stitches where there are any.
  stitch::ensure_cache(d.design, sel_fonts_of(app));
  Drag::Move move;
  // Saved after the Alt step, so these are the objects selected once duplicate_by is done.
  move.saved_objects = originals(d.design, d.selection);
  move.start = p;
  move.moving_box = ops::unit_bbox(d.design, d.selection);
  move.was_dirty = was_dirty;
  const geom::BBox seen = sel_seen_area(view);
  // Snapping candidates are gathered once per drag and cut down to those in view, so the selection
  // does not snap to something off screen. sel_release empties the list again.
  d.snap_units = other_units(d);
  std::erase_if(d.snap_units, [&](const ops::Unit& u) { return !sel_meets(u.bbox, seen); });
  Drag drag{std::move(move)};
  drag.made = std::move(made);
  drag.pending_at_start = was_dirty;
  d.drag = std::move(drag);
}

// Starts the one drag that the press point calls for, tried in order: a marker, the knob or a
// handle, an object or array copy, the inside of the box, and last a rubber band. The order
// matters because these areas overlap; an object tested first would hide the handles standing over
// it.
void sel_press(App& app, const CanvasInput& input, const View& view, double tolerance, bool shift) {
  Doc& d = app.front;
  // The pointer may have moved on by the time a drag is recognised, so the place where the button
  // went down decides what was grabbed.
  const std::optional<ScreenPt> s = input.press_origin ? input.press_origin : input.pointer;
  if (!s) return;
  const geom::Pt p = view.w(*s);
  // Read up front because later steps of the press can change the document.
  const bool pending = d.history.changed;
  const auto put = [&](auto&& what) {
    Drag drag{std::forward<decltype(what)>(what)};
    drag.pending_at_start = pending;
    d.drag = std::move(drag);
  };

  const MarkerHit marker = marker_at(app, s->x, s->y, view);
  if (marker.object && marker.which != Marker::None) {
    put(Drag::Marker{*marker.object, marker.which == Marker::Exit});
    return;
  }
  const geom::BBox mm_box = selection_bbox(app);
  const std::optional<Rect> box = selection_box(mm_box, view);
  if (box && !selection_is_array(app)) {
    const BoxHit hit = box_hit(*box, *s, true);
    if (hit.part == BoxPart::Knob) {
      const geom::Pt c = mm_box.center();
      // The pointer's own angle about the centre is the zero of the turn, so the selection does
      // not jump when the knob is grabbed off its middle.
      put(Drag::Rotate{originals(d.design, d.selection), c, std::atan2(p.y - c.y, p.x - c.x), pending});
      return;
    }
    if (hit.part == BoxPart::Handle) {
      const BoxHandle& h = box_handles[hit.handle];
      put(Drag::Scale{originals(d.design, d.selection), scale_anchor(mm_box, h.sx, h.sy), mm_box, h.sx, h.sy,
                      pending});
      return;
    }
  }
  std::optional<ObjectId> found = hit_test(app, d.design.objects, p.x, p.y, tolerance);
  if (found) {
    // An object outside any stage group gives none here, which also drops a copy picked earlier.
    d.picked_copy = sel_group_unit(d.design, *found);
  } else if (const auto copy = copy_at(app, p, tolerance)) {
    found = std::get<2>(*copy);
    d.picked_copy = std::pair{std::get<0>(*copy), std::get<1>(*copy)};
  }
  if (found) {
    // Pressing an object that is already selected leaves the selection whole, so several objects
    // can be dragged by one of them.
    if (std::ranges::find(d.selection, *found) == d.selection.end()) select(app, *found, shift);
    sel_start_moving(app, view, p, input.alt());
    return;
  }
  // The gaps between selected objects also move them, since the box counts as a grip where no
  // object was hit.
  if (box && sel_inside(*box, *s)) {
    sel_start_moving(app, view, p, input.alt());
    return;
  }
  put(Drag::Marquee{p, p, shift});
}

// Needs both a running drag and a pointer, as both are read unchecked; select_tool_input tests
// them first.
void sel_drag_to(App& app, const CanvasInput& input, const View& view, bool shift) {
  Doc& d = app.front;
  const geom::Pt p = view.w(*input.pointer);
  Drag& drag = *d.drag;
  if (Drag::Move* m = drag.as<Drag::Move>()) {
    if (!selection_pinned(app)) {
      // The offset is the whole way from the press, snapping included, so only what is new gets
      // applied: with (2, 0) applied and (5, 1) wanted, the objects move by (3, 1).
      const geom::Pt offset = snapped_move(app, m->start, p, m->moving_box, shift);
      if (offset != m->applied) {
        translate_selected(app, offset.x - m->applied.x, offset.y - m->applied.y);
        m->applied = offset;
      }
    }
    show_gaps(app, input.time, 0.0);
  } else if (Drag::Scale* sc = drag.as<Drag::Scale>()) {
    // Shift reverses the setting. With proportions kept, a plain drag scales by one factor and
    // Shift frees the axes; with them not kept, a plain drag is free and Shift ties them.
    const bool independent = shift == canvas_state(app).keep_proportions;
    const geom::Pt f =
        scale_factors(sc->anchor, scale_edge(sc->box, sc->side_x, sc->side_y), sc->side_x, sc->side_y, p, independent);
    sel_transform_from_saved(app, sc->saved_objects, sc->anchor, design::Matrix{{{f.x, 0.0}, {0.0, f.y}}});
  } else if (Drag::Rotate* r = drag.as<Drag::Rotate>()) {
    const double a = rotation(r->centre, r->start_angle, p, shift);
    // This matrix turns in the sense atan2 measures, taking (1, 0) to (0, 1) for a quarter turn,
    // so the shape follows the pointer.
    const double c = std::cos(a), s = std::sin(a);
    sel_transform_from_saved(app, r->saved_objects, r->centre, design::Matrix{{{c, -s}, {s, c}}});
  } else if (Drag::Marker* mk = drag.as<Drag::Marker>()) {
    // Looked up by id every frame: an object gone meanwhile (an undo, an agent) takes nothing.
    design::EmbObject* o = d.design.get(mk->id);
    if (o == nullptr) return;
    const geom::Pt at = snap_to(app, p.x, p.y, view.zoom_f32, std::nullopt, true).first;
    (mk->exit ? o->seq.exit : o->seq.entry) = at;
    o->invalidate();
    app.mark_changed();
  } else if (Drag::Marquee* band = drag.as<Drag::Marquee>()) {
    band->now = p;
  }
}

void sel_release(App& app, double now, bool shift) {
  Doc& d = app.front;
  // Taken out first, so the document has no running drag while the rest runs, and the local keeps
  // alive what `m` and `band` point into. Scale, rotate and marker drags need no closing step, as
  // their last frame already changed the objects.
  Drag drag = std::move(*d.drag);
  d.drag.reset();
  if (const Drag::Move* m = drag.as<Drag::Move>()) {
    d.snap_units.clear();
    d.gaps.clear();
    show_gaps(app, now, 1.5);
    if (m->applied != geom::Pt{0.0, 0.0}) {
      say_move(app, m->applied.x, m->applied.y);
    } else if (selection_pinned(app)) {
      say(app, std::string(reference_held));
    }
  } else if (const Drag::Marquee* band = drag.as<Drag::Marquee>()) {
    // Cleared before band_pick reads it, so a plain band replaces the selection and a Shift band
    // adds to it. Shift counts as it is at the release.
    if (!shift) d.selection.clear();
    geom::BBox rect;
    // Including the two corners one by one gives a proper box whichever way the band was drawn.
    rect.include(band->start);
    rect.include(band->now);
    for (const ObjectId id : band_pick(d.design, rect, d.selection)) d.selection.push_back(id);
    d.primary_point.reset();
    d.picked_stitches.clear();
  }
}

void sel_double_click(App& app, const CanvasInput& input, const View& view, double tolerance) {
  Doc& d = app.front;
  const geom::Pt p = view.w(*input.pointer);
  std::optional<ObjectId> hit = hit_test(app, d.design.objects, p.x, p.y, tolerance);
  if (!hit) {
    if (const auto copy = copy_at(app, p, tolerance)) hit = std::get<2>(*copy);
  }
  // A double click on empty canvas changes nothing and stays in this tool.
  if (!hit) return;
  d.selection = {*hit};
  d.key_object.reset();
  d.picked_copy.reset();
  d.measure.reset();
  d.point_pick.reset();
  d.picked_points.clear();
  d.picked_segment.reset();
  app.continuing.reset();
  set_tool(app, Tool::Points);  // empties the draft, the picked point and the picked stitches
}

void sel_click(App& app, const CanvasInput& input, const View& view, double tolerance, bool shift) {
  Doc& d = app.front;
  const geom::Pt p = view.w(*input.pointer);
  if (const std::optional<ObjectId> hit = hit_test(app, d.design.objects, p.x, p.y, tolerance)) {
    select(app, *hit, shift);
    d.picked_copy = sel_group_unit(d.design, *hit);
    return;
  }
  // Drawn objects win over array copies. The copy's first two values name the picked unit; the
  // third is the object that gets selected.
  if (const auto copy = copy_at(app, p, tolerance)) {
    select(app, std::get<2>(*copy), shift);
    d.picked_copy = std::pair{std::get<0>(*copy), std::get<1>(*copy)};
    return;
  }
  // A Shift click that misses keeps the selection, so a slip does not lose one being built up.
  if (!shift) {
    d.selection.clear();
    d.key_object.reset();
    d.picked_copy.reset();
  }
}

Cursor sel_hover(App& app, ScreenPt s, const View& view) {
  const MarkerHit marker = marker_at(app, s.x, s.y, view);
  if (marker.object && marker.which != Marker::None) return Cursor::Grab;
  const std::optional<Rect> box = selection_box(selection_bbox(app), view);
  if (!box || selection_is_array(app)) return Cursor::Default;
  // Tested with the shorter hover reaches, in the same order as a press: marker first, then box
  // parts.
  const BoxHit hit = box_hit(*box, s, false);
  switch (hit.part) {
    case BoxPart::Knob:
      app.canvas_hint = std::string(rotate_hint);
      return Cursor::Alias;
    case BoxPart::Handle: return box_handles[hit.handle].cursor;
    case BoxPart::Inside: return Cursor::Move;
    case BoxPart::None: break;
  }
  return Cursor::Default;
}

// The pointer a running drag keeps while it lasts.
Cursor sel_dragging_cursor(const Drag& drag) {
  if (drag.as<Drag::Move>()) return drag.made ? Cursor::Alias : Cursor::Move;
  if (const Drag::Scale* sc = drag.as<Drag::Scale>()) {
    // The drag remembers the handle's sides and not its index, so the cursor is found by matching
    // them.
    for (const BoxHandle& h : box_handles)
      if (h.sx == sc->side_x && h.sy == sc->side_y) return h.cursor;
  }
  if (drag.as<Drag::Rotate>()) return Cursor::Alias;
  if (drag.as<Drag::Marker>()) return Cursor::Grabbing;
  return Cursor::Default;
}

}  // namespace

std::optional<Rect> selection_box(const geom::BBox& selection, const View& view) {
  if (selection.is_empty()) return std::nullopt;
  const Rect r = view.rect(selection);
  if (r.is_empty()) return std::nullopt;
  // The margin goes on after the change to screen points, so it looks the same at any zoom: a
  // selection from 100 to 140 gets a box from 96 to 144.
  return Rect{r.min_x - box_margin_points, r.min_y - box_margin_points, r.max_x + box_margin_points,
              r.max_y + box_margin_points};
}

ScreenPt handle_point(const Rect& box, const BoxHandle& h) {
  const float x = h.sx < 0 ? box.min_x : h.sx > 0 ? box.max_x : (box.max_x - box.min_x) * 0.5f + box.min_x;
  const float y = h.sy < 0 ? box.min_y : h.sy > 0 ? box.max_y : (box.max_y - box.min_y) * 0.5f + box.min_y;
  return {x, y};
}

ScreenPt knob_point(const Rect& box) {
  // Screen y grows downwards, so subtracting lifts the knob: a box top at 96 puts it at 70.
  return {(box.max_x - box.min_x) * 0.5f + box.min_x, box.min_y - knob_rise_points};
}

BoxHit box_hit(const Rect& box, ScreenPt at, bool press) {
  const double knob_reach = press ? knob_press_points : knob_hover_points;
  const double handle_reach = press ? box_handle_press_points : box_handle_hover_points;
  if (sel_screen_distance(at, knob_point(box)) <= knob_reach) return {BoxPart::Knob, 0};
  // The box includes its margins, so this means a selection under 28 points on either axis. One 6
  // points wide has a box of 14, whose side handles stand 7 from the middle, within the 9 point
  // press reach; without the body test below it could hardly be moved.
  const bool crowded = box.max_x - box.min_x < crowded_box_points || box.max_y - box.min_y < crowded_box_points;
  const Rect body{box.min_x + box_margin_points, box.min_y + box_margin_points, box.max_x - box_margin_points,
                  box.max_y - box_margin_points};
  if (crowded && sel_inside(body, at)) return {BoxPart::Inside, 0};
  // Where reaches overlap, the earlier handle in the list wins, even if a later one is nearer.
  for (std::size_t i = 0; i < box_handles.size(); ++i) {
    if (sel_screen_distance(at, handle_point(box, box_handles[i])) <= handle_reach) return {BoxPart::Handle, i};
  }
  if (sel_inside(box, at)) return {BoxPart::Inside, 0};
  return {};
}

geom::Pt scale_anchor(const geom::BBox& box, int sx, int sy) {
  return {sx < 0 ? box.max.x : sx > 0 ? box.min.x : sel_middle(box.min.x, box.max.x),
          sy < 0 ? box.max.y : sy > 0 ? box.min.y : sel_middle(box.min.y, box.max.y)};
}

// For a box from 0 to 10 the right handle gives edge 10 and anchor 0, the left one edge 0 and
// anchor 10. A side of 0 gives the same middle for both.
geom::Pt scale_edge(const geom::BBox& box, int sx, int sy) {
  return {sx < 0 ? box.min.x : sx > 0 ? box.max.x : sel_middle(box.min.x, box.max.x),
          sy < 0 ? box.min.y : sy > 0 ? box.max.y : sel_middle(box.min.y, box.max.y)};
}

double held_factor(double f) {
  if (std::fabs(f) < least_scale) return std::copysign(least_scale, f);
  return f;
}

geom::Pt scale_factors(geom::Pt anchor, geom::Pt edge, int sx, int sy, geom::Pt p, bool independent) {
  double fx = 1.0;
  double fy = 1.0;
  if (sx == 0) {
    fy = sel_axis_factor(anchor.y, edge.y, p.y);
  } else if (sy == 0) {
    fx = sel_axis_factor(anchor.x, edge.x, p.x);
  } else if (independent) {
    fx = sel_axis_factor(anchor.x, edge.x, p.x);
    fy = sel_axis_factor(anchor.y, edge.y, p.y);
  } else {
    const double ex = edge.x - anchor.x;
    const double ey = edge.y - anchor.y;
    // With the anchor at the origin and the edge at (10, 5), a pointer at (10, 10) gives (50 +
    // 100) / 125 = 1.2. A pointer beyond the anchor gives a negative factor, which mirrors both
    // axes. The floor keeps the division off zero.
    const double f = ((p.y - anchor.y) * ey + (p.x - anchor.x) * ex) / std::max(ey * ey + ex * ex, 1e-9);
    fx = fy = f;
  }
  return {held_factor(fx), held_factor(fy)};
}

double rotation(geom::Pt centre, double start_angle, geom::Pt p, bool snap) {
  // The difference is not wrapped: from 170° to −170° it is −340°, which sine and cosine treat as
  // 20°. Snapping agrees, as a full turn is 24 steps: −340° rounds to −345°, the same as 15°.
  double a = std::atan2(p.y - centre.y, p.x - centre.x) - start_angle;
  if (snap) {
    const double step = 15.0 * std::numbers::pi / 180.0;
    a = std::round(a / step) * step;
  }
  return a;
}

std::vector<ObjectId> band_pick(const design::Design& design, const geom::BBox& band,
                                std::span<const ObjectId> selected) {
  std::unordered_set<ObjectId> taken;
  std::unordered_set<std::uint64_t> groups;
  // Two passes: this one notes the enclosed objects and their groups, the next walks the design so
  // the result comes in its order and without duplicates.
  for (const ObjectId id : objects_in_band(design.objects, band)) {
    const design::EmbObject* o = design.get(id);
    if (o == nullptr || !shown(*o)) continue;
    taken.insert(id);
    if (o->group) groups.insert(*o->group);
  }
  std::vector<ObjectId> out;
  for (const design::EmbObject& o : design.objects) {
    // A group member comes along even if the band missed it or it is not shown itself.
    const bool in = taken.contains(o.id) || (o.group && groups.contains(*o.group));
    if (in && std::ranges::find(selected, o.id) == selected.end()) out.push_back(o.id);
  }
  return out;
}

Cursor select_tool_input(App& app, const CanvasInput& input, const View& view, double tolerance, bool shift) {
  Doc& d = app.front;
  const ButtonFacts& b = input.primary();
  // Tested before anything else and without needing a pointer, so a button let go off the canvas
  // still ends the drag.
  if (d.drag && sel_my_drag(*d.drag) && !b.down) {
    sel_release(app, input.time, shift);
    return Cursor::Default;
  }
  if (!d.drag && b.drag_started && b.down) sel_press(app, input, view, tolerance, shift);
  // Runs in the same frame as the press too, so the distance covered before the drag was
  // recognised is applied at once.
  if (d.drag && sel_my_drag(*d.drag)) {
    if (b.down && input.pointer) sel_drag_to(app, input, view, shift);
    return d.drag ? sel_dragging_cursor(*d.drag) : Cursor::Default;
  }
  if (d.drag || !input.pointer) return Cursor::Default;
  // Tested before the plain click, so a frame reporting both only opens the object.
  if (b.double_clicked) {
    sel_double_click(app, input, view, tolerance);
  } else if (b.clicked) {
    sel_click(app, input, view, tolerance, shift);
  }
  if (!input.hovered) return Cursor::Default;
  return sel_hover(app, *input.pointer, view);
}

}  // namespace canvas
}  // namespace tavelo::app
