/*
 * Turns pointer drags and arrow keys into stitch directions on the front document. The Angle tool
 * collects a line as a drag held in the document over several frames, and on release that line
 * becomes a rung on a single satin, an angle line in a single fill, or one plain angle for all its
 * targets. The handle works from a state rebuilt from the targets, while its own drag holds the
 * ids, starting angles and pivot until it is finished. Angles are in degrees throughout and are
 * normalized before they are stored.
 */
#include "app/state/canvas/direction_rules.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "app/state/canvas/rung_edits.hpp"
#include "design/design.hpp"
#include "design/paths/node_path.hpp"
#include "ops/satin_convert.hpp"
#include "app/state/canvas/canvas_rules.hpp"

namespace tavelo::app {
namespace canvas {

using geom::Pt;
using design::params::Style;

namespace direction_detail {

constexpr double degrees_per_radian = 180.0 / std::numbers::pi;

// Lies within −180 to 180, and a zero vector gives 0, so callers that need a real direction test
// the length first.
double degrees_of(Pt v) { return std::atan2(v.y, v.x) * degrees_per_radian; }

Pt unit_at(double degrees) {
  const double r = degrees / degrees_per_radian;
  return {std::cos(r), std::sin(r)};
}

// A position for ordering points along a rail, not a length: the segment's index plus the fraction
// along it, so a quarter of the way into the third segment is 2.25. A rail with no nearest segment
// gives 0.
double along(std::span<const design::Node> rail, Pt p) {
  const auto hit = design::paths::nearest_segment(rail, false, p);
  return hit ? static_cast<double>(hit->segment) + hit->t : 0.0;
}

// Ids that no longer resolve are left out, so the result can be shorter than `ids`; each angle is
// paired with its id for that reason.
std::vector<std::pair<ObjectId, double>> angles_of(const design::Design& d, std::span<const ObjectId> ids) {
  std::vector<std::pair<ObjectId, double>> out;
  for (const ObjectId id : ids)
    if (const design::EmbObject* o = d.get(id)) out.emplace_back(id, o->params.angle);
  return out;
}

void release_line(App& app, const Drag::DirectionLine& line, const View& view, bool alt) {
  Doc& d = app.front;
  if (line.targets.empty()) {
    app.toast_err(std::string(direction_line_untargeted));
    return;
  }
  // Measured on screen, so the limit feels alike at every zoom: at a zoom of 3 a 1.5 mm line is
  // 4.5 points and is dropped. This stands before the conversion below, so a slip of the pointer
  // never converts a satin.
  if (Pt::dist(line.start, line.end) * view.zoom < direction_line_points) return;
  const design::EmbObject* first = d.design.get(line.targets.front());
  // Only a lone satin gets a rung; several targets, satins among them, all take the plain angle at
  // the end.
  if (line.targets.size() == 1 && first != nullptr && satin_like(*first)) {
    const ObjectId id = first->id;
    const bool was_column = std::holds_alternative<design::Column>(first->shape);
    if (!was_column) {
      const auto made = ops::satin_ops::to_two_edges(d.design, std::span<const ObjectId>(&id, 1));
      if (!made) {
        app.toast_err(made.error().message);
        return;
      }
      // Ids the conversion removed must not stay selected.
      std::erase_if(d.selection, [&](ObjectId s) { return d.design.get(s) == nullptr; });
      // Marked here as well as after the rung, because the returns below can leave before the
      // second mark.
      app.mark_changed();
    }
    // Looked up again by the copied id, since the conversion may have changed the design's objects
    // and `first` can't be relied on after it.
    design::EmbObject* o = d.design.get(id);
    auto* column = o != nullptr ? std::get_if<design::Column>(&o->shape) : nullptr;
    if (column == nullptr) return;
    const auto rung = rung_from_line(*column, line.start, line.end);
    if (!rung) {
      app.toast_err(std::string(rung_missed));
      return;
    }
    d.picked_rung = place_rung(*column, *rung);
    o->invalidate();
    app.mark_changed();
    app.toast(std::string(was_column ? rung_set_on_column : rung_set_on_new_column));
    return;
  }
  // With several targets Alt has no effect and the line sets their plain angle.
  if (line.targets.size() == 1 && alt) {
    if (fill_angle_line(app, line.targets.front(), line.start, line.end)) {
      app.toast(std::string(angle_line_added));
    } else {
      app.toast_err(std::string(angle_line_refused));
    }
    return;
  }
  // Rounding comes first, so a line at −179.7° becomes −180 and is then normalized to 180.
  const double angle = normalize_direction(std::round(degrees_of(line.end - line.start)));
  set_direction(app, line.targets, angle);
  const std::size_t n = line.targets.size();
  app.toast(fmt::format("Stitch direction {}\u00b0 for {} object{}", angle, n, n == 1 ? "" : "s"));
}

}  // namespace direction_detail

using direction_detail::along;
using direction_detail::angles_of;
using direction_detail::degrees_of;
using direction_detail::release_line;
using direction_detail::unit_at;

bool directional(const design::EmbObject& o) {
  // Tested before the style, which may still name a directional fill on such an object.
  if (o.manual || std::holds_alternative<design::Stitches>(o.shape)) return false;
  switch (o.style) {
    case Style::Zigzag:
    case Style::Satin:
    case Style::Tatami:
    case Style::SatinFill:
    case Style::Motif: return true;
    case Style::Guided: return !o.guide;
    // A style not listed above can't be turned until it is added here.
    default: return false;
  }
}

bool satin_like(const design::EmbObject& o) { return o.style == Style::Zigzag || o.style == Style::Satin; }

Pt line_end(Pt start, Pt pointer, bool shift) {
  if (!shift) return pointer;
  const Pt v = pointer - start;
  const double len = v.len();
  // A line without length has no direction to snap; the negated test also catches NaN.
  if (!(len > 0.0)) return pointer;
  // A pointer at (10, 3) from the start lies at about 16.7°, which snaps to 15°; with the length
  // of 10.44 kept, the end is about (10.08, 2.70).
  const double snapped = std::round(degrees_of(v) / 15.0) * 15.0;
  return start + unit_at(snapped) * len;
}

std::optional<design::Rung> rung_from_line(const design::Column& rails, Pt start, Pt end) {
  // A line from x = 2 to x = 8 is tested from −1 to 11, so it still meets rails at 0 and 10 though
  // it was drawn short of both.
  const Pt half = (end - start) * 0.5;
  const Pt a = start - half;
  const Pt b = end + half;
  const auto on_left = curves::rail_crossing(rails.left, a, b);
  const auto on_right = curves::rail_crossing(rails.right, a, b);
  if (!on_left || !on_right) return std::nullopt;
  // Left comes first whichever way the line was dragged; `place_rung` compares ends by that order.
  return design::Rung{*on_left, *on_right};
}

std::size_t place_rung(design::Column& column, const design::Rung& rung) {
  for (std::size_t i = 0; i < column.rungs.size(); ++i) {
    const design::Rung& old = column.rungs[i];
    if (Pt::dist(old.first, rung.first) <= 1.0 || Pt::dist(old.second, rung.second) <= 1.0) {
      column.rungs[i] = rung;
      return i;
    }
  }
  // The insertion relies on the rungs being in order along the left rail. With rungs at 0.5 and
  // 2.25, a new one at 1.5 goes in at index 1; one level with an old rung goes after it, as the
  // test is strict.
  const double at = along(column.left, rung.first);
  for (std::size_t i = 0; i < column.rungs.size(); ++i) {
    if (along(column.left, column.rungs[i].first) > at) {
      column.rungs.insert(column.rungs.begin() + static_cast<std::ptrdiff_t>(i), rung);
      return i;
    }
  }
  column.rungs.push_back(rung);
  return column.rungs.size() - 1;
}

Cursor direction_tool_input(App& app, const CanvasInput& in, const View& view, double tolerance) {
  Doc& d = app.front;
  const ButtonFacts& b = in.primary();
  // The line starts where the button went down, not where the pointer had got to when the press
  // counted as a drag.
  if (b.drag_started && b.down && in.press_origin) {
    const Pt p = view.w(*in.press_origin);
    std::vector<ObjectId> targets = direction_targets(app);
    if (const auto hit = hit_test(app, d.design.objects, p.x, p.y, tolerance)) {
      const design::EmbObject* o = d.design.get(*hit);
      // A satin under the press always takes over the selection, since its rung belongs to that
      // one column. Another directional object does so only with Alt or when there are no targets,
      // so a line across several selected fills turns them all.
      if (o != nullptr && directional(*o) && (satin_like(*o) || targets.empty() || in.alt())) {
        d.selection = {*hit};
        targets = {*hit};
      }
    }
    // Both ends start at the press, so a release without movement has zero length and changes
    // nothing.
    d.drag = Drag{Drag::DirectionLine{std::move(targets), p, p}};
  }
  auto* line = d.drag ? d.drag->as<Drag::DirectionLine>() : nullptr;
  if (line != nullptr && in.pointer && b.dragged) line->end = line_end(line->start, view.w(*in.pointer), in.shift());
  // The `down` test also ends a line whose button is up without a reported drag stop.
  if (line != nullptr && (b.drag_stopped || !b.down)) {
    // `line` points into `d.drag`, so its contents are moved out before the reset destroys them.
    const Drag::DirectionLine done = std::move(*line);
    d.drag.reset();
    release_line(app, done, view, in.alt());
  }
  if (b.clicked && in.pointer) {
    const Pt p = view.w(*in.pointer);
    if (const auto hit = hit_test(app, d.design.objects, p.x, p.y, tolerance)) {
      select(app, *hit, in.shift());
    } else {
      d.selection.clear();
    }
  }
  return in.hovered ? Cursor::Crosshair : Cursor::Default;
}

// ---- the handle ----

std::optional<DirectionHandleState> direction_handle_state(const App& app) {
  const Doc& d = app.front;
  if (app.tool != Tool::Select && app.tool != Tool::Angle) return std::nullopt;
  if (d.point_pick || d.sewout.held) return std::nullopt;
  // While turning, targets and centre come from the drag, so the pivot holds still even if the
  // outlines' box changes.
  const Drag::Direction* turning = d.drag ? d.drag->as<Drag::Direction>() : nullptr;
  DirectionHandleState h;
  h.targets = turning != nullptr ? turning->ids : direction_targets(app);
  geom::BBox box;
  const design::EmbObject* first = nullptr;
  for (const ObjectId id : h.targets) {
    const design::EmbObject* o = d.design.get(id);
    if (o == nullptr) continue;
    // The first target that still exists gives the shown angle, not necessarily the first id.
    if (first == nullptr) first = o;
    const geom::BBox b = design::outline_bbox(*o);
    if (!b.is_empty()) box.merge(b);
  }
  if (first == nullptr || box.is_empty()) return std::nullopt;
  h.centre = turning != nullptr ? turning->centre : box.center();
  h.angle = first->params.angle;
  if (turning == nullptr) {
    for (const ObjectId id : h.targets) {
      const design::EmbObject* o = d.design.get(id);
      if (o != nullptr && std::fabs(o->params.angle - h.angle) > 1e-6) h.mixed = true;
    }
  }
  return h;
}

ScreenPt grip_centre(const View& view, Pt centre, double angle, int grip) {
  const ScreenPt c = view.s(centre);
  // Projecting a second point 1 mm ahead gives the direction as the view shows it. If the two
  // points are 2 apart on screen, the offset is scaled by 23 to reach 46.
  const ScreenPt ahead = view.s(centre + unit_at(angle));
  const double dx = static_cast<double>(ahead.x - c.x), dy = static_cast<double>(ahead.y - c.y);
  const double len = std::hypot(dx, dy);
  if (!(len > 0.0)) return c;
  const double k = static_cast<double>(grip_reach) * (grip < 0 ? -1.0 : 1.0) / len;
  return {static_cast<float>(static_cast<double>(c.x) + dx * k), static_cast<float>(static_cast<double>(c.y) + dy * k)};
}

std::optional<double> grip_angle(ScreenPt centre, ScreenPt pointer, int grip, bool shift) {
  const Pt v{static_cast<double>(pointer.x - centre.x), static_cast<double>(pointer.y - centre.y)};
  if (!(v.len() > 4.0)) return std::nullopt;
  // The grip behind points the opposite way, so half a turn is added: dragged straight left it
  // reads 180 + 180 = 360, which normalizes to 0.
  double a = degrees_of(v) + (grip < 0 ? 180.0 : 0.0);
  a = shift ? std::round(a / 15.0) * 15.0 : std::round(a);
  return normalize_direction(a);
}

std::string direction_hint(const DirectionHandleState& h) {
  const std::string angle = h.mixed ? std::string("mixed") : fmt::format("{}\u00b0", h.angle);
  return fmt::format(
      "Stitch direction {}: drag to turn the stitches (the shape stays put). Shift snaps to 15\u00b0, Esc cancels.",
      angle);
}

// Handles one grip for one frame. The drag remembers which grip started it, so a call for the
// other grip leaves it alone.
GripEffect direction_grip_input(App& app, const DirectionHandleState& h, int grip, const KnobInput& k,
                                const View& view, double time) {
  Doc& d = app.front;
  GripEffect out;
  // The starting angles and the history's changed flag are captured before this drag alters
  // either.
  if (k.drag_started) {
    d.drag = Drag{Drag::Direction{h.targets, angles_of(d.design, h.targets), h.centre, time, grip,
                                  d.history.changed}};
  }
  if (k.hovered || k.dragged) {
    out.cursor = k.dragged ? Cursor::Grabbing : Cursor::Grab;
    app.canvas_hint = direction_hint(h);
  }
  auto* turning = d.drag ? d.drag->as<Drag::Direction>() : nullptr;
  if (turning != nullptr && turning->grip == grip && k.dragged && k.pointer) {
    const auto a = grip_angle(view.s(turning->centre), *k.pointer, grip, k.shift());
    if (a) {
      for (const ObjectId id : turning->ids)
        if (design::EmbObject* o = d.design.get(id)) o->params.angle = *a;
      // Angles are written on each move but stitches are invalidated only once the interval is up:
      // 0.02 s after the last update, a repaint is asked for in 0.04 s. The clock starts at the
      // drag's start time.
      const double since = time - turning->last_update;
      if (since >= direction_regen_interval) {
        for (const ObjectId id : turning->ids)
          if (design::EmbObject* o = d.design.get(id)) o->invalidate();
        app.mark_changed();
        turning->last_update = time;
      } else {
        // The angle shows at once; the stitches follow when the interval is up, and a
        // frame is asked for then so they do even if the pointer rests.
        d.history.changed = true;
        d.edited = true;
        out.repaint_after = direction_regen_interval - since;
      }
    }
  }
  if (k.drag_stopped && turning != nullptr && turning->grip == grip) finish_direction_drag(app);
  if (k.focused && (k.left || k.right || k.up || k.down)) {
    // Right and up add, left and down subtract. The step is taken from the first target and the
    // result given to all, so mixed angles become one; 179 plus a Shift step of 15 is 194, stored
    // as −166.
    const double step = (k.right || k.up ? 1.0 : -1.0) * (k.shift() ? 15.0 : 1.0);
    const design::EmbObject* first = h.targets.empty() ? nullptr : d.design.get(h.targets.front());
    if (first != nullptr) set_direction(app, h.targets, normalize_direction(first->params.angle + step));
  }
  return out;
}

void finish_direction_without_button(App& app, const CanvasInput& in) {
  const Doc& d = app.front;
  if (!d.drag || d.drag->as<Drag::Direction>() == nullptr) return;
  // Any held button keeps the drag alive, not just the primary one.
  const bool any_down = std::any_of(in.buttons.begin(), in.buttons.end(), [](const ButtonFacts& b) { return b.down; });
  if (!any_down) finish_direction_drag(app);
}

}  // namespace canvas

std::optional<design::Rung> rung_from_line(const design::Column& rails, geom::Pt start, geom::Pt end) {
  return canvas::rung_from_line(rails, start, end);
}

bool fill_angle_line(App& app, ObjectId id, geom::Pt start, geom::Pt end) {
  design::EmbObject* o = app.front.design.get(id);
  if (o == nullptr) return false;
  // Works on a copy, so the object's own lines are untouched until `set_angle_lines` accepts the
  // new set.
  std::vector<design::params::AngleLine> lines = o->params.angle_lines;
  if (lines.empty()) {
    // The fill's present angle counts as the first line, so the new line bends the rows
    // away from it rather than replacing it.
    geom::BBox box;
    for (const auto& [points, closed] : o->paths()) box.merge(geom::BBox::of(points));
    const geom::Pt centre = box.center();
    const double radians = o->params.angle * std::numbers::pi / 180.0;
    // Makes a 6 mm line through the middle of the outline's box; at 90° it runs from 3 mm on one
    // side of the centre to 3 mm on the other along y.
    const geom::Pt half{3.0 * std::cos(radians), 3.0 * std::sin(radians)};
    lines.push_back({centre - half, centre + half});
  }
  lines.push_back({start, end});
  // Refused (an outline with no closed path) the object is as it was.
  if (!ops::satin_ops::set_angle_lines(*o, lines)) return false;
  app.mark_changed();
  return true;
}

}  // namespace tavelo::app
