// The drawing tools' previews: what a click would do before it happens. The draft as it
// will be stitched with the point the pointer would place, the closing edge of a fill,
// a handle being pulled, the outline-satin stage, a Shape being dragged out, the marker
// of where the pointer snaps, the click-to-stitch region and the rubber band of a
// selection drag. Painted from the state each frame; nothing here changes the design.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/canvas/layers.hpp"
#include "app/canvas/paint.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/canvas/creation_rules.hpp"
#include "app/state/auto/clickstitch.hpp"
#include "design/paths/node_path.hpp"
#include "design/paths/parametric.hpp"
#include "app/state/canvas/canvas_rules.hpp"

namespace tavelo::app::canvas {

namespace {
namespace previews_detail {

// The click-to-stitch hover of a region with more outline pieces than this is not drawn.
constexpr std::size_t most_hover_segments = 40000;
// The dashes between a two-edge satin's paired points: light grey at 80 %, premultiplied.
constexpr Color pair_dash{204, 204, 204, 204};
// The fill of a pulled handle's end knobs.
constexpr Color knob_fill{21, 26, 36, 255};

// The tools that build a draft click by click. Shape is left out because it is dragged out and has
// its own preview.
bool draws_lines(Tool tool) { return tool == Tool::Run || tool == Tool::Satin || tool == Tool::Fill; }

Vec2 vec(ScreenPt p) { return {p.x, p.y}; }

void segment(const gui::Painter& painter, Vec2 a, Vec2 b, float width, Color colour) {
  painter.add(gui::shape::Segment{a, b, {width, colour}});
}

// Repeating the first point closes the line for a painter that strokes open point lists. An empty
// input stays empty.
std::vector<Vec2> on_screen(const View& view, const std::vector<geom::Pt>& points, bool repeat_first) {
  std::vector<Vec2> out;
  out.reserve(points.size() + 1);
  for (const geom::Pt& p : points) out.push_back(vec(view.s(p)));
  if (repeat_first && !out.empty()) out.push_back(out.front());
  return out;
}

// The input is millimetres whichever unit is shown: 25.4 gives "1.00 in" or "25.4 mm".
std::string length_text(production::Units units, double mm) {
  return units == production::Units::Inches ? fmt::format("{:.2f} in", mm / 25.4) : fmt::format("{:.1f} mm", mm);
}

// A line as it will be stitched: its runs in the draft colour, faded more when wide,
// with a thin white line on top.
void band(const gui::Painter& painter, const std::vector<Vec2>& points, float width, Color colour) {
  // Split once and used for both passes. All coloured runs go down before any white one, otherwise
  // a later run's wide band would cover the white line of an earlier run.
  const std::vector<std::vector<Vec2>> runs = strokeable_runs(points);
  if (width > 0.0f) {
    // Up to 2.5 points wide the ink is nearly solid; a wider band drops to 45 % so that what lies
    // beneath stays visible.
    const Color ink = faded(colour, width <= 2.5f ? 0.9 : 0.45);
    for (const auto& run : runs) painter.line(run, {width, ink});
  }
  for (const auto& run : runs) painter.line(run, {1.0f, zorl::theme::white});
}

// The point the pointer would place, as the draft preview shows it.
struct CursorPoint {
  // World position in millimetres.
  geom::Pt p;
  bool curve = false;
  // An offset from `p` in millimetres, as draft_nodes expects, not a position.
  std::optional<geom::Pt> handle;
  // Set while a handle is being dragged; it makes paint_draft show the handle's line and knobs.
  bool pulled = false;
};

void paint_outline_stage(const LayerFrame& f, const std::vector<design::Node>& outline) {
  const auto& lines = f.app.front.outline_lines;
  f.painter.dashed(on_screen(f.view, design::paths::flatten(outline, true), true), {1.5f, f.tokens.accent}, 6.0f,
                   4.0f);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The first and last lines are thicker than those between. A single line is both and gets the
    // thick stroke.
    const float width = i == 0 || i + 1 == lines.size() ? 2.4f : 1.6f;
    segment(f.painter, vec(f.view.s(lines[i].first)), vec(f.view.s(lines[i].second)), width, f.tokens.text);
  }
}

void paint_stitch_hover(const LayerFrame& f, const clickstitch::Hovered& hover) {
  // Beyond the limit nothing is drawn at all, rather than a part of the region that would look
  // like the whole.
  if (hover.segments.size() > most_hover_segments) return;
  for (const auto& [a, b] : hover.segments) {
    segment(f.painter, vec(f.view.s(a)), vec(f.view.s(b)), 2.0f, f.tokens.accent);
  }
}

// Works on copies of the draft extended by the point under the pointer, so the same code draws
// fixed and pending points as one line. The state's own draft stays as it is.
void paint_draft(const LayerFrame& f) {
  App& app = f.app;
  const Doc& d = app.front;
  const View& view = f.view;
  const gui::Painter& painter = f.painter;

  if (app.front.hovered()) paint_stitch_hover(f, *app.front.hovered());
  // With an outline in place there are no more points to preview, so this stage replaces
  // everything below.
  if (app.tool == Tool::Satin && d.satin_outline) {
    paint_outline_stage(f, *d.satin_outline);
    return;
  }

  const auto rgb = d.design.thread(d.new_color).rgb;
  const Color colour = app.continuing ? f.tokens.accent : Color{rgb.r, rgb.g, rgb.b, 255};
  // Alt reverses the chosen kind of point: true for a curve setting without Alt or a corner
  // setting with it, false when both or neither hold.
  const bool flipped = app.modifiers.alt != (canvas_state(app).new_point_kind == 1);
  const auto& draft = d.draft;

  // Where the next point would go, or that the next click closes the shape.
  std::optional<CursorPoint> cursor;
  bool closing = false;
  const Drag::DraftHandle* pull = d.drag ? d.drag->as<Drag::DraftHandle>() : nullptr;
  // A pull takes precedence over the pointer: the new point stays at the anchor and the pointer
  // only shapes its handle. Anchor (10, 10) with the drag at (14, 13) gives the handle (4, 3).
  if (pull != nullptr) {
    cursor = CursorPoint{pull->anchor, true, geom::Pt{pull->current.x - pull->anchor.x, pull->current.y - pull->anchor.y},
                         true};
  } else if (f.hover) {
    const auto [p, snapped] = placed_point(app, view.w(*f.hover), view.zoom_f32, flipped);
    // On the closing point no cursor point is set, so no extra node is added, the line below is
    // drawn closed and the length tag is left out.
    if (snapped && closes_draft(app, p)) {
      closing = true;
    } else {
      cursor = CursorPoint{p, flipped, std::nullopt, false};
    }
  }

  std::vector<geom::Pt> points = draft.points;
  std::vector<bool> curves = draft.curves;
  // Flags and handles may be shorter than the points. They are padded before the cursor's values
  // are appended, because otherwise those would land on an earlier point; the marker loop further
  // down also indexes `curves` by point.
  curves.resize(points.size(), false);
  std::vector<std::optional<geom::Pt>> handles = draft.handles;
  handles.resize(points.size());
  if (cursor) {
    points.push_back(cursor->p);
    curves.push_back(cursor->curve);
    handles.push_back(cursor->handle);
  }

  if (!points.empty()) {
    // A two-edge satin deals its points to two rails, but continuing an existing line always goes
    // through the single-line branch.
    const bool paired = app.tool == Tool::Satin && app.satin_two_edges && !app.continuing;
    if (!paired) {
      const std::vector<design::Node> nodes = draft_nodes(points, curves, handles);
      // Shows the area the fill would cover if it ended here, which takes at least three points,
      // the pending one included. While closing, the band itself draws the closing side.
      if (app.tool == Tool::Fill && points.size() >= 3 && !closing) {
        painter.dashed(on_screen(view, design::paths::flatten(nodes, true), true), {1.5f, colour}, 6.0f, 4.0f);
      }
      float width = 2.0f;
      // The satin width is in millimetres and scales with the zoom: 3 mm at a zoom of 10 is 30
      // points. The floor of 2 keeps a narrow column visible when zoomed out.
      if (app.tool == Tool::Satin) width = std::max(width, static_cast<float>(satin_default_width(app) * view.zoom));
      band(painter, on_screen(view, design::paths::flatten(nodes, closing), closing), width, colour);
    } else {
      // The pending point is dealt out too, so it joins whichever edge is next in turn.
      const auto [left, right] = two_edges(points, curves, handles);
      for (const auto* edge : {&left, &right}) {
        if (edge->size() >= 2) band(painter, on_screen(view, design::paths::flatten(*edge, false), false), 2.0f, colour);
      }
      // Stops at the shorter edge, so a point still waiting for its partner gets no dash.
      for (std::size_t i = 0; i < std::min(left.size(), right.size()); ++i) {
        painter.dashed({vec(view.s(left[i].p)), vec(view.s(right[i].p))}, {1.0f, pair_dash}, 3.0f, 3.0f);
      }
    }
  }

  // Runs over the draft's own points, not the extended copy, so the pending point gets no marker
  // here.
  for (std::size_t i = 0; i < draft.points.size(); ++i) {
    const ScreenPt at = view.s(draft.points[i]);
    paint_node(painter, at.x, at.y, 7.0f, curves[i] ? design::NodeKind::Smooth : design::NodeKind::Corner,
               zorl::theme::white);
  }

  if (cursor && cursor->pulled && cursor->handle) {
    const geom::Pt a = cursor->p;
    const geom::Pt h = *cursor->handle;
    // Both ends are drawn from the one offset, mirrored about the anchor just as draft_nodes
    // mirrors it into the in-handle. The knobs are painted after the line to cover its ends.
    const Vec2 back = vec(view.s({a.x - h.x, a.y - h.y}));
    const Vec2 ahead = vec(view.s({a.x + h.x, a.y + h.y}));
    segment(painter, back, ahead, 1.0f, f.tokens.accent);
    for (const Vec2 end : {back, ahead}) painter.add(gui::shape::Circle{end, 4.0f, knob_fill, {1.5f, f.tokens.accent}});
    const ScreenPt at = view.s(a);
    paint_node(painter, at.x, at.y, 7.0f, design::NodeKind::Curve, zorl::theme::white);
  }

  if (!draft.empty() && cursor) {
    // The tag gives the straight distance from the last placed point, even when the line to the
    // pointer is curved.
    const geom::Pt last = draft.points.back();
    const ScreenPt at = view.s(cursor->p);
    widget_label(f.surface.context(), painter, at.x + 14.0f, at.y + 14.0f,
                 length_text(app.library.units, std::hypot(cursor->p.x - last.x, cursor->p.y - last.y)), f.tokens);
  }
}

void paint_shape_drag(const LayerFrame& f, const Drag::Shape& drag) {
  App& app = f.app;
  const View& view = f.view;
  // The modifiers act on the box before anything is drawn, so the dashed frame, the outline and
  // the measured size agree.
  const ShapeBox box = shape_box(drag.start, drag.end, app.modifiers.shift, app.modifiers.alt);
  const geom::Pt a = box.a;
  const geom::Pt b = box.b;
  f.painter.dashed(on_screen(view, {a, {b.x, a.y}, b, {a.x, b.y}}, true), {1.0f, faded(f.tokens.accent, 0.7)}, 4.0f,
                   4.0f);
  const std::vector<design::Node> outline = design::paths::outline(app.new_spec, a.x, a.y, b.x, b.y);
  // When the spec yields no outline, the dashed box and the size tag still appear.
  if (!outline.empty()) {
    const auto rgb = app.front.design.thread(app.front.new_color).rgb;
    const std::vector<Vec2> points = on_screen(view, design::paths::flatten(outline, true), true);
    const std::vector<std::vector<Vec2>> runs = strokeable_runs(points);
    const Color ink = faded(Color{rgb.r, rgb.g, rgb.b, 255}, 0.9);
    for (const auto& run : runs) f.painter.line(run, {2.5f, ink});
    for (const auto& run : runs) f.painter.line(run, {1.0f, zorl::theme::white});
  }
  // The two corners can lie in any order, so the box sorts them out before the tag is placed
  // beyond its largest x and y. The fabs calls below do the same for the size: corners (30, 10)
  // and (10, 25) read "20.0 mm × 15.0 mm".
  geom::BBox span;
  span.include(a);
  span.include(b);
  const Rect r = view.rect(span);
  const std::string label = fmt::format("{} × {}", length_text(app.library.units, std::fabs(b.x - a.x)),
                                        length_text(app.library.units, std::fabs(b.y - a.y)));
  widget_label(f.surface.context(), f.painter, r.max_x + 10.0f, r.max_y + 8.0f, label, f.tokens);
}

void paint_hover_marker(const LayerFrame& f) {
  App& app = f.app;
  const Doc& d = app.front;
  if (!f.hover || app.sheet != SheetKind::None) return;
  const bool lines_tool = draws_lines(app.tool);
  // Once a drag is under way paint_shape_drag takes over, so the marker shows only before it
  // starts.
  const bool shape_idle = app.tool == Tool::Shape && !d.drag;
  // A pending point pick shows the marker whatever the tool.
  if (!lines_tool && !shape_idle && !d.point_pick) return;
  if (app.modifiers.shift && !d.draft.empty()) return;
  // Same reversal by Alt as in paint_draft, limited to the line tools. Keep the two in step, or
  // the marker and the previewed point would disagree.
  const bool curve = lines_tool && app.modifiers.alt != (canvas_state(app).new_point_kind == 1);
  const geom::Pt pointer = f.view.w(*f.hover);
  const auto [p, snapped] = snap_to(app, pointer.x, pointer.y, f.view.zoom_f32, std::nullopt, !curve);
  const ScreenPt at = f.view.s(p);
  const gui::Stroke ring{1.5f, f.tokens.accent};
  // Tested before the plain snap, which would match as well. Closing gets a ring of 10 points and
  // a hint, another snap a ring of 7.
  if (snapped && closes_draft(app, p)) {
    f.painter.circle_stroke(vec(at), 10.0f, ring);
    widget_label(f.surface.context(), f.painter, at.x + 14.0f, at.y + 14.0f, "Click to close the shape", f.tokens);
  } else if (snapped) {
    // Without a snap target a cross marks the point, unless the point is a curve, snapping is off
    // or the command key is held; then nothing is drawn.
    f.painter.circle_stroke(vec(at), 7.0f, ring);
  } else if (!curve && app.snap && !app.modifiers.command) {
    segment(f.painter, {at.x - 5.0f, at.y}, {at.x + 5.0f, at.y}, 1.5f, f.tokens.accent);
    segment(f.painter, {at.x, at.y - 5.0f}, {at.x, at.y + 5.0f}, 1.5f, f.tokens.accent);
  }
}

void paint_band_rect(const LayerFrame& f, geom::Pt start, geom::Pt now) {
  const ScreenPt a = f.view.s(start);
  const ScreenPt b = f.view.s(now);
  // A drag can go in any direction, so the corners are sorted on screen: from (50, 40) to (20, 60)
  // the rectangle spans (20, 40) to (50, 60).
  const gui::Rect r{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
  f.painter.rect_filled(r, gui::CornerRadii::same(2.0f), faded(f.tokens.accent, 0.08));
  f.painter.rect_stroke(r, gui::CornerRadii::same(2.0f), {1.0f, f.tokens.accent}, gui::StrokeKind::Middle);
}

}  // namespace previews_detail
}  // namespace

// The order sets what lies on top: draft, dragged shape, snap marker, then the selection
// rectangle. A drag holds one kind at a time and `as` yields null for the others, so at most one
// of the drag previews is painted.
void paint_tool_previews(const LayerFrame& f) {
  using namespace previews_detail;
  const Doc& d = f.app.front;
  if (draws_lines(f.app.tool)) paint_draft(f);
  if (d.drag) {
    if (const auto* s = d.drag->as<Drag::Shape>()) paint_shape_drag(f, *s);
  }
  paint_hover_marker(f);
  if (d.drag) {
    if (const auto* m = d.drag->as<Drag::Marquee>()) paint_band_rect(f, m->start, m->now);
    if (const auto* m = d.drag->as<Drag::StitchMarquee>()) paint_band_rect(f, m->start, m->now);
  }
}

}  // namespace tavelo::app::canvas
