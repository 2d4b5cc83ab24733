/*
 * Turns one frame of pointer facts into draft points, artwork stitching, dragged shapes or text.
 * Drawing first refreshes the artwork hover, because a hovered region takes the click that would
 * otherwise place a point. A pull or a shape lives in the front document's drag slot from its
 * first frame to its release, where it is taken out before its result is applied. Points go
 * through placed_point, and closes_draft decides whether one of them ends the draft as a closed
 * outline.
 */
#include "app/state/canvas/creation_rules.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include <fmt/format.h>

#include "app/state/auto/art_map.hpp"
#include "app/state/auto/clickstitch.hpp"
#include "app/state/canvas/canvas_input.hpp"
#include "app/state/canvas/canvas_rules.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/documents/drawing.hpp"

namespace tavelo::app {

namespace {
namespace creation_detail {

// Satin counts as closable only while it draws an outline; otherwise a point on the first one is
// placed like any other.
bool closable_tool(const App& app) {
  return app.tool == Tool::Run || app.tool == Tool::Fill || (app.tool == Tool::Satin && app.satin_outline);
}

bool same_point(geom::Pt a, geom::Pt b) { return std::hypot(a.x - b.x, a.y - b.y) <= canvas::same_point_mm; }

// `text` without a trailing " mm" or " in".
std::string without_unit(std::string text) {
  // Both suffixes are three characters long, so one cut serves either; text without a unit comes
  // back unchanged.
  if (text.ends_with(" mm") || text.ends_with(" in")) text.resize(text.size() - 3);
  return text;
}

std::optional<geom::Pt> pointer_mm(const canvas::CanvasInput& input, const canvas::View& view) {
  if (!input.pointer) return std::nullopt;
  return view.w(*input.pointer);
}

// Only the primary button starts a drag in these tools, yet the end of a drag by any of the three
// buttons finishes the one in the slot.
bool any_drag_stopped(const canvas::CanvasInput& input) {
  return input.primary().drag_stopped || input.secondary().drag_stopped || input.middle().drag_stopped;
}

}  // namespace creation_detail
}  // namespace

// An angle-locked point reports no snap, so a Shift-click cannot close the draft in drawing_input
// even when it lands on the first point. With an empty draft there is no direction to lock, and
// Shift falls through to snapping.
std::pair<geom::Pt, bool> placed_point(const App& app, geom::Pt p, float zoom, bool curve) {
  if (app.modifiers.shift && !app.front.draft.empty()) return {canvas::angle_locked(app.front.draft.points.back(), p), false};
  return snap_to(app, p.x, p.y, zoom, std::nullopt, !curve);
}

// The size test comes first, so front() is not reached on an empty draft.
bool closes_draft(const App& app, geom::Pt p) {
  const auto& points = app.front.draft.points;
  return points.size() > 2 && !app.continuing && creation_detail::closable_tool(app) &&
         creation_detail::same_point(p, points.front());
}

namespace canvas {

// From (0, 0) to (10, 2) the angle is about 11.3°, or 0.75 of a step, which rounds to 15°; the
// distance 10.2 is kept, giving about (9.85, 2.64). When both points coincide the distance is 0
// and `last` comes back.
geom::Pt angle_locked(geom::Pt last, geom::Pt p) {
  const double dx = p.x - last.x;
  const double dy = p.y - last.y;
  const double r = std::hypot(dx, dy);
  const double step = std::numbers::pi / 12.0;
  const double a = std::round(std::atan2(dy, dx) / step) * step;
  return {last.x + r * std::cos(a), last.y + r * std::sin(a)};
}

// The two limits meet at 10 points per mm. At zoom 5 the screen reach would be 0.6 mm, so 0.3 mm
// holds; at zoom 20 it shrinks to 0.15 mm, which lets close-up work place finer points. `zoom`
// must be above 0.
bool too_close(geom::Pt last, geom::Pt p, double zoom) {
  const double reach = std::min(spacing_points / zoom, spacing_mm);
  return std::hypot(p.x - last.x, p.y - last.y) <= reach;
}

// Shift is applied before Alt, so both together give a square about the start. From (0, 0) to (4,
// -2), Shift gives (0, 0) and (4, -4), and adding Alt gives (-4, 4) and (4, -4). Shift also turns
// a perfectly flat drag into a square, since copysign gives the zero side the full length.
ShapeBox shape_box(geom::Pt start, geom::Pt end, bool shift, bool alt) {
  double dx = end.x - start.x;
  double dy = end.y - start.y;
  if (shift) {
    const double side = std::max(std::fabs(dx), std::fabs(dy));
    dx = std::copysign(side, dx);
    dy = std::copysign(side, dy);
  }
  if (alt) return {{start.x - dx, start.y - dy}, {start.x + dx, start.y + dy}};
  return {start, {start.x + dx, start.y + dy}};
}

// Looks at the current parameters first, then at those kept for Satin, and takes the style's
// built-in width when neither exists.
double satin_default_width(const App& app) {
  if (app.new_params_style == Style::Satin) return app.new_params.width;
  if (const auto kept = app.params_by_style.find(Style::Satin); kept != app.params_by_style.end()) {
    return kept->second.width;
  }
  return Params::for_style(Style::Satin).width;
}

// stitch_label splits the kind at its ", " to put the size before the hole count, so that
// separator has to stay the same in both.
std::string stitch_kind(Tool tool, bool round_outline, bool ignore_holes, std::size_t holes) {
  switch (tool) {
    case Tool::Satin: return "Satin";
    case Tool::Run: return round_outline ? "Run round its outline" : "Run along its middle";
    case Tool::Fill:
      if (holes == 0 || ignore_holes) return "Fill";
      return fmt::format("Fill, {} hole{}", holes, holes == 1 ? "" : "s");
    default: return "";
  }
}

std::string stitch_label(std::string_view kind, production::Units units, double width, double height,
                         std::string_view swatch) {
  const std::string size =
      fmt::format("{} × {}", creation_detail::without_unit(production::fmt(units, width)), production::fmt(units, height));
  if (const auto comma = kind.find(", "); comma != std::string_view::npos) {
    return fmt::format("{}, {}, {} · {}", kind.substr(0, comma), size, kind.substr(comma + 2), swatch);
  }
  return fmt::format("{}, {} · {}", kind, size, swatch);
}

// The artwork map is fetched only when a click could stitch and there is a point to look up; with
// no map or no region under the point, the hover is cleared.
void update_stitch_hover(App& app, std::optional<geom::Pt> at) {
  std::optional<clickstitch::Hovered>& hovered = app.front.hovered();
  const bool can_run = !app.continuing && !app.front.satin_outline && click_stitch_live(app);
  const clickstitch::SharedMap art = can_run && at ? app.art() : nullptr;
  const std::optional<std::size_t> region = art ? art->region_at(*at) : std::nullopt;
  if (!region) {
    hovered.reset();
    return;
  }
  // Staying inside one region returns here, so its outline and label are not rebuilt on every
  // frame.
  if (hovered && hovered->region == *region) return;
  const clickstitch::RegionSize size = art->size_and_holes(*region);
  const std::string kind = stitch_kind(app.tool, app.trace_outline, app.ignore_holes, size.holes);
  hovered = clickstitch::Hovered{
      art->outline_edges(*region),
      stitch_label(kind, app.library.units, size.width, size.height, art->swatch_name(*region)),
      *region,
  };
}

Cursor drawing_input(App& app, const CanvasInput& input, const View& view) {
  Doc& d = app.front;
  const std::optional<geom::Pt> at = creation_detail::pointer_mm(input, view);
  const bool on_canvas = input.hovered && input.pointer;
  const float zoom = view.zoom_f32;
  // Alt inverts the chosen kind: with kind 1 (curve), holding Alt gives a corner, and with kind 0
  // it gives a curve.
  const bool flipped = app.modifiers.alt != (canvas_state(app).new_point_kind == 1);

  // 1-2. What a click would stitch from the artwork.
  update_stitch_hover(app, on_canvas ? at : std::nullopt);
  if (app.front.hovered()) {
    app.canvas_hint = "Click to make it; Shift-click adds it to the last one made; Esc draws by hand.";
  }
  // While a clicked part is being made the pointer says so; later clicks wait their turn.
  const bool making = d.art().making || !d.art().waiting.empty();
  const Cursor cursor = making ? Cursor::Progress : app.front.hovered() ? Cursor::PointingHand : Cursor::Crosshair;

  // 3-4. A click stitches the region, or places a point.
  const bool pulling = d.drag && d.drag->as<Drag::DraftHandle>() != nullptr;
  // A double-click also arrives as a click, so this step runs before step 8 ends the line. Clicks
  // of either button place nothing while a handle is being pulled.
  if (app.front.hovered()) {
    if (input.primary().clicked && at) stitch_region_at(app, *at, app.tool, app.modifiers.shift, app.modifiers.alt);
  } else if ((input.primary().clicked || input.secondary().clicked) && at && !pulling) {
    // The secondary button gives a curve point whatever Alt or the chosen kind says.
    const bool curve = input.secondary().clicked || flipped;
    const auto [p, snapped] = placed_point(app, *at, zoom, curve);
    if (snapped && closes_draft(app, p)) {
      finish_draft_omitting(app, true, false);
    } else if (!d.draft.empty() && too_close(d.draft.points.back(), p, view.zoom)) {
      // A second click on the last point (the first half of a double-click) adds nothing.
    } else {
      app.push_draft(p.x, p.y, curve, std::nullopt);
      add_other_edge(app, p, curve);
    }
  }

  // 5-6. A press dragged pulls out the handle of the point it places.
  if (input.primary().drag_started && input.press_origin) {
    // The anchor comes from where the press began, not from where the pointer was once the
    // movement counted as a drag. It is placed as a curve point, so guides and the grid leave it
    // alone.
    const geom::Pt press = view.w(*input.press_origin);
    const geom::Pt anchor = placed_point(app, press, zoom, true).first;
    d.drag = Drag{Drag::DraftHandle{press, anchor, anchor}};
  }
  // `dragged` already holds on the drag's first frame, so a new pull follows the pointer at once.
  if (input.primary().dragged && at && d.drag) {
    if (auto* h = d.drag->as<Drag::DraftHandle>()) h->current = *at;
  }

  // 7. The release places the pulled point; a pull too short to see is a click.
  if (creation_detail::any_drag_stopped(input) && d.drag) {
    // Emptying the slot first means the draft calls below run with no drag in progress; `h` points
    // into `taken`, which outlives them.
    const Drag taken = std::move(*d.drag);
    d.drag.reset();
    if (const auto* h = taken.as<Drag::DraftHandle>()) {
      const geom::Pt pull{h->current.x - h->anchor.x, h->current.y - h->anchor.y};
      // The pull is in mm and the limit in screen points: at zoom 8, 0.5 mm makes 4 points and
      // counts as a pull, while 0.4 mm makes 3.2 and counts as a click.
      const bool dragged = view.zoom * std::hypot(pull.x, pull.y) >= pull_points;
      geom::Pt anchor = h->anchor;
      // The press is placed again because its anchor was found as a curve point; a corner may also
      // land on guides or the grid.
      if (!dragged) anchor = placed_point(app, h->press, zoom, flipped).first;
      if (!d.draft.empty() && creation_detail::same_point(anchor, d.draft.points.front()) &&
          closes_draft(app, anchor)) {
        finish_draft_omitting(app, true, false);
      } else {
        // The handle is passed as an offset from the anchor, not as a position.
        app.push_draft(anchor.x, anchor.y, dragged || flipped, dragged ? std::optional<geom::Pt>(pull) : std::nullopt);
      }
    }
  }

  // 8. A double-click ends the line where it is.
  if (input.primary().double_clicked) finish_draft_omitting(app, false, false);
  return cursor;
}

Cursor shape_input(App& app, const CanvasInput& input, const View& view) {
  Doc& d = app.front;
  const float zoom = view.zoom_f32;
  const auto snapped = [&](geom::Pt p) { return snap_to(app, p.x, p.y, zoom, std::nullopt, true).first; };
  if (input.primary().drag_started && input.press_origin) {
    const geom::Pt start = snapped(view.w(*input.press_origin));
    d.drag = Drag{Drag::Shape{start, start}};
  }
  // This runs before the release is handled, so the release frame's own pointer position counts;
  // if the pointer has left the window, the last end stays.
  if (d.drag && input.pointer) {
    if (auto* s = d.drag->as<Drag::Shape>()) s->end = snapped(view.w(*input.pointer));
  }
  if (creation_detail::any_drag_stopped(input) && d.drag) {
    const Drag taken = std::move(*d.drag);
    d.drag.reset();
    if (const auto* s = taken.as<Drag::Shape>()) {
      // Shift and Alt are read at the release, so what is held then decides the box, whatever was
      // held during the drag.
      const ShapeBox box = shape_box(s->start, s->end, app.modifiers.shift, app.modifiers.alt);
      if (std::fabs(box.b.x - box.a.x) >= least_shape_mm && std::fabs(box.b.y - box.a.y) >= least_shape_mm) {
        add_shape(app, box.a, box.b);
      } else {
        app.toast_err("Drag out both a width and a height, or click for a 10 mm shape");
      }
    }
  }
  // A click at (20, 20) gives a shape from (15, 15) to (25, 25); Shift and Alt do not alter it.
  if (input.primary().clicked && input.pointer) {
    const geom::Pt p = snapped(view.w(*input.pointer));
    const double half = clicked_shape_mm / 2.0;
    add_shape(app, {p.x - half, p.y - half}, {p.x + half, p.y + half});
  }
  return Cursor::Crosshair;
}

// Text goes exactly where the pointer is, without the snapping the other tools apply.
Cursor text_input(App& app, const CanvasInput& input, const View& view) {
  if (input.primary().clicked && input.pointer) {
    const geom::Pt p = view.w(*input.pointer);
    add_text(app, p.x, p.y);
  }
  return Cursor::Text;
}

}  // namespace canvas
}  // namespace tavelo::app
