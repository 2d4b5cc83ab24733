/*
 * Turns one frame of pointer input on the front document into edits of satin widths, in one of two
 * modes picked by the canvas state's width_brush flag. In stops mode a press grabs a knob or adds
 * a stop, the drag moves that stop through drag_stop, and a click picks, adds or removes a stop or
 * changes the selection. In brush mode a drag widens or narrows the satin it started on. Between
 * frames the gesture lives in the document's drag slot, along with a clone of the object taken
 * before the first edit.
 */
#include "app/state/canvas/width_tool.hpp"

#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "app/state/canvas/canvas_state.hpp"
#include "app/state/core/app.hpp"
#include "app/state/canvas/hit_snap.hpp"
#include "app/state/canvas/canvas_input.hpp"
#include "ops/width_stops.hpp"
#include "production/units.hpp"
#include "stitch/profile/profile.hpp"
#include "app/state/canvas/canvas_rules.hpp"

namespace tavelo::app {
namespace canvas {

namespace {

namespace so = ops::satin_ops;
using design::EmbObject;
using geom::Pt;

double knob_dist(ScreenPt a, ScreenPt b) {
  return std::hypot(static_cast<double>(a.x) - static_cast<double>(b.x),
                    static_cast<double>(a.y) - static_cast<double>(b.y));
}

// Within half the satin's width there plus 1 mm of its centre line.
std::optional<so::Share> on_satin(const EmbObject& o, Pt p) {
  const auto share = so::nearest_share(o, p);
  // A satin 4 mm wide is in reach up to 4 / 2 + 1 = 3 mm from its centre line. The negated <= also
  // turns a NaN distance or width into a miss.
  if (!share || !(share->distance <= so::width_there(o, share->at) / 2.0 + 1.0)) return std::nullopt;
  return share;
}

// The click's own reach: the profile's width at the nearest share.
std::optional<so::Share> on_profile(const EmbObject& o, Pt p) {
  // Clicks test this reach; hovering and starting a drag test on_satin, which measures with
  // width_there.
  const auto share = so::nearest_share(o, p);
  if (!share) return std::nullopt;
  const std::vector<so::WidthStop> stops = so::stops_of(o);
  const double w = stitch::profile::width_at(stops, o.params.width_straight, share->at);
  if (!(share->distance <= w / 2.0 + 1.0)) return std::nullopt;
  return share;
}

// Null without a valid target. width_target has to be asked first, since selection[0] is read here
// without a size check.
EmbObject* target_of(App& app) {
  if (!width_target(app)) return nullptr;
  return app.front.design.get(app.front.selection[0]);
}

// Leaves picked_stop alone: stops_mode resets that itself, also when a click only clears the
// selection.
void reset_picks(Doc& d) {
  d.picked_points.clear();
  d.picked_stitches.clear();
  d.primary_point.reset();
  d.picked_segment.reset();
  d.picked_rung.reset();
  d.picked_letter.reset();
  d.picked_copy.reset();
}

Cursor brush(App& app, const CanvasInput& in, const View& view, double tolerance) {
  Doc& d = app.front;
  const ButtonFacts& b = in.primary();
  auto* drag = d.drag ? std::get_if<Drag::WidthBrush>(&d.drag->what) : nullptr;
  if (b.drag_started && !drag) {
    // A drag is recognised after the pointer has moved, so the satin is looked for where the
    // button went down.
    const Pt p = view.w(in.press_origin.value_or(in.pointer.value_or(ScreenPt{})));
    std::optional<ObjectId> taken;
    if (!d.selection.empty()) {
      for (const ObjectId id : d.selection) {
        const EmbObject* o = d.design.get(id);
        if (o == nullptr || !brush_accepts(*o)) continue;
        // With a selection, its objects are tried one by one in selection order, with the brush
        // size added to the reach. Without one, the whole design is tested at plain tolerance, and
        // a hit the brush does not accept ends the search.
        if (hit_test(std::span<const EmbObject>(o, 1), p, tolerance + canvas_state(app).brush_size)) {
          taken = id;
          break;
        }
      }
    } else if (const auto at = hit_test(d.design.objects, p, tolerance, &canvas_boxes(app))) {
      if (brush_accepts(d.design.objects[*at])) taken = d.design.objects[*at].id;
    }
    if (!taken) {
      app.toast_err("Start the brush on a satin");
    } else {
      d.selection = {*taken};
      Drag started{Drag::WidthBrush{*taken, p, {d.design.get(*taken)->clone()}}};
      // Read before the stroke's first mark_changed, which would hide whether a change was already
      // pending.
      started.pending_at_start = d.history.changed;
      d.drag = std::move(started);
      // Fetched again from the stored drag, so that the painting block below already runs in the
      // frame that starts the stroke.
      drag = std::get_if<Drag::WidthBrush>(&d.drag->what);
    }
  }
  if (drag && b.dragged && in.pointer) {
    const Pt q = view.w(*in.pointer);
    const double dist = Pt::dist(drag->last, q);
    EmbObject* o = d.design.get(drag->id);
    if (dist > 0.0 && o != nullptr) {
      // Scaled by the distance travelled, so the total follows the length of the stroke and not
      // the frame rate: 5 mm of travel passes 0.5, or -0.5 with alt.
      const double amount = in.alt() ? -0.1 * dist : 0.1 * dist;
      if (std::holds_alternative<design::Column>(o->shape)) {
        so::brush_rails(*o, q, canvas_state(app).brush_size, amount);
      } else if (const auto share = so::nearest_share(*o, q)) {
        so::brush_profile(*o, share->at, canvas_state(app).brush_size, amount);
      }
      app.mark_changed();
      drag->last = q;
    }
  }
  // The second test ends the stroke even if the frame that reported the release was missed.
  if (drag && (b.drag_stopped || !b.down)) {
    d.drag.reset();
    app.mark_changed();
  }
  return in.hovered ? Cursor::Crosshair : Cursor::Default;
}

void drag_stop(App& app, Drag::WidthStop& what, const CanvasInput& in, const View& view) {
  Doc& d = app.front;
  EmbObject* o = d.design.get(what.id);
  if (o == nullptr || !in.pointer) return;
  std::vector<so::WidthStop> stops = so::stops_of(*o);
  if (what.index >= stops.size()) return;
  const Pt q = view.w(*in.pointer);
  so::WidthStop& stop = stops[what.index];
  if (!what.across) {
    const auto share = so::nearest_share(*o, q);
    if (!share) return;
    // A gap of 0.2 mm to each neighbour, as a share of the centre line: 0.004 on a 50 mm line. The
    // floor keeps a line of no length from dividing by zero.
    const double m = 0.2 / std::fmax(so::centre_length(*o), 0.000001);
    const double lower = what.index == 0 ? 0.0 : stops[what.index - 1].at + m;
    const double upper = what.index + 1 == stops.size() ? 1.0 : stops[what.index + 1].at - m;
    // Neighbours closer than two gaps cross the limits, and std::clamp is undefined when low
    // exceeds high. With neighbours at 0.500 and 0.506 and a gap of 0.004, the limits 0.504 and
    // 0.502 are swapped. Staying between them also keeps what.index valid.
    stop.at = std::clamp(share->at, std::fmin(lower, upper), std::fmax(lower, upper));
  } else {
    const auto knob = so::stop_at(*o, stop);
    if (!knob) return;
    const Pt c = knob->centre;
    const Pt to_edge = knob->one - c;
    // An edge knob lying on the centre gives no direction to normalise, so a fixed one stands in.
    const Pt n = to_edge.len() <= 0.000000001 ? Pt{0.0, 1.0} : to_edge / to_edge.len();
    const double step = in.shift() ? 0.1 : 0.05;
    // Twice the distance across the line, on either side: 1.23 mm out is 2.46, which snaps to
    // 2.45, or to 2.5 with shift.
    stop.width = std::round(2.0 * std::fabs(geom::dot(n, q - c)) / step) * step;
  }
  // stop refers into the vector that the next line moves away, so the hint needs a copy.
  const so::WidthStop shown_stop = stop;
  so::set_stops(*o, std::move(stops));
  app.mark_changed();
  const production::Units units = app.library.units;
  app.canvas_hint = fmt::format("Width stop {} at {}: {} wide", what.index + 1,
                                production::fmt(units, shown_stop.at * so::centre_length(*o)),
                                production::fmt(units, shown_stop.width));
}

Cursor stops_mode(App& app, const CanvasInput& in, const View& view, double tolerance) {
  Doc& d = app.front;
  const ButtonFacts& b = in.primary();
  EmbObject* target = target_of(app);
  Cursor cursor = Cursor::Default;
  const auto grab_at = [&](ScreenPt at) { return target ? stop_grab(*target, at, view) : StopGrab{}; };

  if (target && in.hovered && in.pointer) {
    const StopGrab over = grab_at(*in.pointer);
    if (over.kind == GrabKind::Width) {
      cursor = Cursor::ResizeLeftRight;
    } else if (over.kind == GrabKind::Position) {
      cursor = Cursor::OpenHand;
    } else if (on_satin(*target, view.w(*in.pointer))) {
      cursor = Cursor::Crosshair;
      app.canvas_hint = "Click to add a width stop here, or drag to add one and set its width.";
    }
  }

  auto* drag = d.drag ? std::get_if<Drag::WidthStop>(&d.drag->what) : nullptr;
  if (b.drag_started && !drag && target) {
    const ScreenPt origin = in.press_origin.value_or(in.pointer.value_or(ScreenPt{}));
    const StopGrab grab = grab_at(origin);
    std::optional<Drag::WidthStop> start;
    // The clone and the pending flag are both taken before add_stop below can edit the target.
    std::vector<EmbObject> before{target->clone()};
    const bool pending = d.history.changed;
    if (grab.kind != GrabKind::None) {
      d.picked_stop = static_cast<std::uint32_t>(grab.index);
      start = Drag::WidthStop{target->id, grab.index, grab.kind == GrabKind::Width, std::move(before)};
    } else if (const auto share = on_satin(*target, view.w(origin))) {
      const std::size_t index = so::add_stop(*target, share->at);
      d.picked_stop = static_cast<std::uint32_t>(index);
      app.mark_changed();
      // The new stop starts as an across drag, so one press both places it and sets its width.
      start = Drag::WidthStop{target->id, index, true, std::move(before)};
    }
    if (start) {
      Drag started{std::move(*start)};
      started.pending_at_start = pending;
      d.drag = std::move(started);
      drag = std::get_if<Drag::WidthStop>(&d.drag->what);
    }
  }
  if (drag && b.dragged) drag_stop(app, *drag, in, view);
  // Runs after the move, so movement in the release frame still counts.
  if (drag && (b.drag_stopped || !b.down)) d.drag.reset();

  if (b.clicked && in.pointer) {
    const StopGrab grab = grab_at(*in.pointer);
    const Pt p = view.w(*in.pointer);
    if (target && grab.kind != GrabKind::None) {
      if (in.alt()) {
        std::vector<so::WidthStop> stops = so::stops_of(*target);
        if (stops.size() > 2 && grab.index < stops.size()) {
          stops.erase(stops.begin() + static_cast<std::ptrdiff_t>(grab.index));
          so::set_stops(*target, std::move(stops));
          d.picked_stop.reset();
          app.mark_changed();
        } else {
          app.toast_err("A width profile keeps two stops at least");
        }
      } else {
        d.picked_stop = static_cast<std::uint32_t>(grab.index);
      }
    } else if (const auto share = target ? on_profile(*target, p) : std::nullopt) {
      d.picked_stop = static_cast<std::uint32_t>(so::add_stop(*target, share->at));
      app.mark_changed();
    } else {
      if (const auto hit = hit_test(d.design.objects, p, tolerance, &canvas_boxes(app))) {
        d.selection = d.design.unit_of(d.design.objects[*hit].id);
        reset_picks(d);
      } else {
        d.selection.clear();
      }
      d.picked_stop.reset();
    }
  }
  return cursor;
}

}  // namespace

bool stops_target(const design::EmbObject& o) {
  return o.style == design::params::Style::Satin && std::holds_alternative<design::Path>(o.shape) &&
         !o.params.merrow;
}

bool brush_accepts(const design::EmbObject& o) {
  if (o.style != design::params::Style::Satin) return false;
  if (std::holds_alternative<design::Column>(o.shape)) return true;
  return std::holds_alternative<design::Path>(o.shape) && !o.params.merrow;
}

StopGrab stop_grab(const design::EmbObject& target, ScreenPt at, const View& view) {
  StopGrab best;
  double best_d = 0.0;
  const std::vector<so::WidthStop> stops = so::stops_of(target);
  for (std::size_t i = 0; i < stops.size(); ++i) {
    const auto knob = so::stop_at(target, stops[i]);
    if (!knob) continue;
    const std::pair<Pt, GrabKind> knobs[] = {
        {knob->one, GrabKind::Width}, {knob->two, GrabKind::Width}, {knob->centre, GrabKind::Position}};
    for (const auto& [p, kind] : knobs) {
      // Measured on screen, so the reach stays the same at every zoom.
      const double dist = knob_dist(view.s(p), at);
      if (!(dist <= knob_points)) continue;
      // Where a stop's knobs coincide, the strict < keeps the edge knob tested first, and its
      // width can still be dragged.
      if (best.kind == GrabKind::None || dist < best_d) {
        best = {i, kind};
        best_d = dist;
      }
    }
  }
  return best;
}

Cursor width_tool_input(App& app, const CanvasInput& input, const View& view, double tolerance) {
  return canvas_state(app).width_brush ? brush(app, input, view, tolerance) : stops_mode(app, input, view, tolerance);
}

}  // namespace canvas
}  // namespace tavelo::app
