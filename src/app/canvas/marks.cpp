// Measuring and spacing marks: the Angle tool's line with its angle, the Measure tool's
// line with its readout, a move's snap lines, the key object's frame and the gaps
// between the selection and its neighbours. Also keeps the hover gaps current.
#include "app/canvas/marks.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/canvas/layers.hpp"
#include "app/canvas/overlay.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/canvas/hit_snap.hpp"
#include "app/state/canvas/measure_rules.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "ops/units.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/tokens.hpp"
#include "ops/snapping.hpp"
#include "ops/align.hpp"
#include "app/state/canvas/arrange.hpp"
#include "app/state/canvas/canvas_rules.hpp"

namespace tavelo::app::canvas {

namespace {
namespace marks_paint {

using overlay::dark_ink;
using zorl::gui::operator+;
using zorl::gui::operator-;
using zorl::gui::operator*;
using overlay::shadow_100;
using overlay::shadow_110;
using overlay::shadow_90;

// Turns a design point in mm into screen points, packed as the Vec2 the painter's shapes take.
Vec2 at(const View& view, geom::Pt p) {
  const ScreenPt s = view.s(p);
  return {s.x, s.y};
}

// The result is in screen points, so the margins that callers add with expanded look the same at
// every zoom.
gui::Rect screen_rect(const View& view, const geom::BBox& box) {
  const Rect r = view.rect(box);
  return {{r.min_x, r.min_y}, {r.max_x, r.max_y}};
}

// The unit vector across the line from a to b on screen; straight down for a point.
Vec2 across(Vec2 a, Vec2 b) {
  // Turns the line's direction by a quarter and divides by its length: from (0, 0) to (10, 0), d
  // is (10, 0) and the result (0, 1).
  const Vec2 d = b - a;
  const float len = gui::length(d);
  // Written as a negated test so that a NaN length also takes the fallback instead of reaching the
  // division.
  if (!(len > 0.0f)) return {0.0f, 1.0f};
  return {-d.y / len, d.x / len};
}

// `n` must be a unit vector, as across returns; `half` is the reach to each side, so 6 draws a
// tick 12 points long.
void tick(const gui::Painter& painter, Vec2 p, Vec2 n, float half, gui::Stroke stroke) {
  painter.add(gui::shape::Segment{p - n * half, p + n * half, stroke});
}

// Lays the text out without painting it, so that its size is known before a place is chosen for
// it.
std::shared_ptr<const gui::Galley> small(gui::Context& ctx, std::string_view text) {
  return gui::layout(ctx, text, gui::TextFormat{gui::FontId{11.0f, ""}});
}

// Lives only as long as the drag: once d.drag is reset or holds another kind, nothing is drawn.
// The wide dark segment goes first and shows as an edge on both sides of the thin one.
void direction_drag(const LayerFrame& f) {
  const Doc& d = f.app.front;
  const auto* line = d.drag ? d.drag->as<Drag::DirectionLine>() : nullptr;
  if (line == nullptr) return;
  const Vec2 a = at(f.view, line->start);
  const Vec2 b = at(f.view, line->end);
  f.painter.add(gui::shape::Segment{a, b, {3.5f, shadow_110}});
  f.painter.add(gui::shape::Segment{a, b, {1.6f, f.tokens.text}});
  gui::shape::Path diamond;
  diamond.points = {{b.x, b.y - 6}, {b.x + 6, b.y}, {b.x, b.y + 6}, {b.x - 6, b.y}};
  diamond.closed = true;
  diamond.fill = dark_ink;
  diamond.stroke = {1.5f, f.tokens.accent};
  f.painter.add(std::move(diamond));
  f.painter.add(gui::shape::Circle{a, 3.0f, f.tokens.text, {}});
  // The angle comes from the design points, not the screen ones; when direction_text returns
  // nothing the line stays without a label.
  if (const auto text = direction_text(line->start, line->end)) {
    widget_label(f.surface.context(), f.painter, b.x + 12, b.y + 10, *text, f.tokens);
  }
}

// Reads the stored pair and not the drag, which is why the line outlives the button. Another tool
// hides it here without clearing it.
void measure_line(const LayerFrame& f) {
  const App& app = f.app;
  if (app.tool != Tool::Measure || !app.front.measure) return;
  const auto [start, end] = *app.front.measure;
  const Vec2 a = at(f.view, start);
  const Vec2 b = at(f.view, end);
  const Vec2 n = across(a, b);
  tick(f.painter, a, n, 6.0f, {1.6f, f.tokens.accent});
  tick(f.painter, b, n, 6.0f, {1.6f, f.tokens.accent});
  // The shadow is solid under a dashed line, so the line still reads as one piece across the gaps
  // between dashes.
  f.painter.add(gui::shape::Segment{a, b, {3.0f, shadow_100}});
  f.painter.dashed({a, b}, {1.5f, f.tokens.accent}, 6.0f, 3.0f);
  widget_label(f.surface.context(), f.painter, b.x + 12, b.y + 10, measure_text(app.library.units, start, end),
               f.tokens);
}

// Rewritten every frame: emptied whenever its conditions fail, so the layout readout
// never reports gaps to an object the pointer has left.
void hover_gaps(const LayerFrame& f) {
  // The live pointer with Alt held comes first; the staged point is used only without it. Both are
  // in design coordinates by the time hit_test runs.
  App& app = f.app;
  const Doc& d = app.front;
  std::optional<geom::Pt> point;
  if (f.hover && f.input.alt()) {
    point = f.view.w(*f.hover);
  } else if (canvas_state(app).staged_hover) {
    point = canvas_state(app).staged_hover;
  }
  if (!point || app.tool != Tool::Select || d.selection.empty() || d.drag || !app.library.distances.value) {
    canvas_state(app).hover_gaps.clear();
    return;
  }
  // Dividing by the zoom keeps the pick reach constant on screen: at twice the zoom it covers half
  // the distance in the design.
  const auto hit = hit_test(app, d.design.objects, point->x, point->y, pick_points / f.view.zoom);
  canvas_state(app).hover_gaps = gaps_toward(d.design, d.selection, hit);
}

// Draws one line per entry of d.snaps, and only during a move. Lengths are worked out in mm and
// mapped to the screen at the end.
void snap_lines(const LayerFrame& f, const geom::BBox& selection) {
  const Doc& d = f.app.front;
  if (d.drag == std::nullopt || d.drag->as<Drag::Move>() == nullptr) return;
  const Color accent = f.tokens.accent;
  for (const auto& [vertical, snapped] : d.snaps) {
    const ops::arrange::Line& line = snapped.line;
    double from = 0.0;
    double until = 0.0;
    // Hoop lines span the whole hoop, which is centred on the origin: with a height of 200 a
    // vertical line runs from -100 to 100.
    const bool hoop = line.kind == ops::arrange::LineKind::HoopCentre || line.kind == ops::arrange::LineKind::HoopEdge;
    const bool target = line.kind == ops::arrange::LineKind::Object && !line.box.is_empty();
    if (hoop) {
      const double half = (vertical ? d.design.hoop.height : d.design.hoop.width) / 2.0;
      from = -half;
      until = half;
    } else {
      // Other lines reach over the selection and, if there is one, the object snapped to, plus 3
      // mm at each end. A selection from y 10 to 20 and a target from 40 to 50 give a vertical
      // line from 7 to 53.
      geom::BBox span = selection;
      if (target) span.merge(line.box);
      // With no extent there are no ends to draw between; only this line is dropped and the loop
      // goes on.
      if (span.is_empty()) continue;
      from = (vertical ? span.min.y : span.min.x) - 3.0;
      until = (vertical ? span.max.y : span.max.x) + 3.0;
    }
    // line.at is the x of a vertical line and the y of a horizontal one; from and until run along
    // the other axis.
    const geom::Pt a = vertical ? geom::Pt{line.at, from} : geom::Pt{from, line.at};
    const geom::Pt b = vertical ? geom::Pt{line.at, until} : geom::Pt{until, line.at};
    f.painter.add(gui::shape::Segment{at(f.view, a), at(f.view, b), {3.0f, shadow_90}});
    f.painter.add(gui::shape::Segment{at(f.view, a), at(f.view, b), {1.2f, accent}});
    if (target) {
      f.painter.rect_stroke(gui::expanded(screen_rect(f.view, line.box), 2.0f), gui::CornerRadii::same(2.0f),
                            {1.0f, accent}, gui::StrokeKind::Middle);
    }
  }
}

// Frames the whole unit the key object belongs to, and only while alignment is set to use the key
// object.
void key_object(const LayerFrame& f) {
  const App& app = f.app;
  const Doc& d = app.front;
  if (align_target(app) != ops::AlignTarget::Key || !d.key_object) return;
  std::vector<ObjectId> unit;
  for (const ObjectId id : d.design.unit_of(*d.key_object)) {
    // Ids the design cannot resolve are left out before the unit is measured.
    if (d.design.get(id) != nullptr) unit.push_back(id);
  }
  const geom::BBox box = ops::unit_bbox(d.design, unit);
  if (box.is_empty()) return;
  const gui::Rect r = gui::expanded(screen_rect(f.view, box), 6.0f);
  f.painter.rect_stroke(r, gui::CornerRadii::same(3.0f), {3.5f, shadow_90}, gui::StrokeKind::Middle);
  f.painter.rect_stroke(r, gui::CornerRadii::same(3.0f), {2.0f, f.tokens.accent}, gui::StrokeKind::Middle);
}

// Works in three passes: measure every label, place them all together, then paint. `shown`,
// `labels` and `boxes` share one index, so a gap must be added to both lists or to neither.
void gap_dimensions(const LayerFrame& f, const geom::BBox& selection) {
  const App& app = f.app;
  const Doc& d = app.front;
  const bool moving = d.drag && d.drag->as<Drag::Move>() != nullptr;
  // The hover gaps read here were refreshed earlier in the same frame, because paint_marks calls
  // hover_gaps first.
  const auto gaps = shown_gaps(d.gaps, d.gaps_until, f.input.time, moving, canvas_state(app).hover_gaps);
  if (gaps.empty()) return;
  gui::Context& ctx = f.surface.context();
  struct Shown {
    Vec2 from, until;
    Color colour;
    std::shared_ptr<const gui::Galley> text;
  };
  std::vector<Shown> shown;
  std::vector<marks::GapLabel> labels;
  for (const ops::arrange::Gap& g : gaps) {
    const Vec2 a = at(f.view, g.from);
    const Vec2 b = at(f.view, g.until);
    // A line under 2 points on screen is too short to draw; the negated test drops NaN lengths as
    // well.
    if (!(gui::length(b - a) >= 2.0f)) continue;
    // Equal spacing wins over the error colour: a gap of -1 that is marked equal still gets the
    // accent.
    const Color colour = g.equal ? f.tokens.accent : (g.size < 0.0 ? f.tokens.error : f.tokens.text);
    auto galley = small(ctx, gap_text(app.library.units, g));
    // Directions from 2 up are the up and down gaps. The galley's size has to be read here, before
    // the next statement moves the galley away.
    labels.push_back({a, b, g.direction >= 2, galley->size()});
    shown.push_back({a, b, colour, std::move(galley)});
  }
  std::vector<gui::Rect> reserved;
  if (!selection.is_empty()) reserved.push_back(marks::size_label_area(screen_rect(f.view, selection)));
  const std::vector<gui::Rect> boxes = marks::place_gap_labels(labels, reserved);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const Shown& s = shown[i];
    f.painter.add(gui::shape::Segment{s.from, s.until, {3.0f, shadow_90}});
    f.painter.add(gui::shape::Segment{s.from, s.until, {1.2f, s.colour}});
    const Vec2 n = across(s.from, s.until);
    tick(f.painter, s.from, n, 4.0f, {1.2f, s.colour});
    tick(f.painter, s.until, n, 4.0f, {1.2f, s.colour});
    // The text inset of 5 and 2 is half the 10 and 4 points of padding that place_gap_labels adds,
    // which centres the text in its box.
    f.painter.rect_filled(boxes[i], gui::CornerRadii::same(4.0f), faded(f.tokens.panel, 0.92));
    f.painter.text({boxes[i].min.x + 5, boxes[i].min.y + 2}, s.text, s.colour);
  }
}

}  // namespace marks_paint
}  // namespace

namespace marks {

// A fixed area of 90 by 22 points, whatever the label's real width: a selection ending at (200,
// 100) gives (114, 112) to (204, 134). It must follow the position that transform_frame gives the
// size label.
gui::Rect size_label_area(const gui::Rect& selection) {
  return {{selection.max.x - 86.0f, selection.max.y + 12.0f}, {selection.max.x + 4.0f, selection.max.y + 34.0f}};
}

// Greedy and order dependent: earlier labels keep their preferred place and later ones give way.
// One box is returned per label, in the same order, which gap_dimensions relies on when it indexes
// them.
std::vector<gui::Rect> place_gap_labels(std::span<const GapLabel> labels, std::span<const gui::Rect> reserved) {
  std::vector<gui::Rect> taken(reserved.begin(), reserved.end());
  taken.reserve(taken.size() + labels.size());
  std::vector<gui::Rect> out;
  out.reserve(labels.size());
  for (const GapLabel& l : labels) {
    const Vec2 size{l.text.x + 10.0f, l.text.y + 4.0f};
    const Vec2 mid{(l.from.x + l.until.x) / 2, (l.from.y + l.until.y) / 2};
    // For 30 by 12 text the box is 40 by 16. On a horizontal line centred at (50, 100) it starts
    // at (30, 80) and ends 4 points above the line; on a vertical line centred at (100, 50) it
    // starts at (106, 42).
    const Vec2 min = l.vertical ? Vec2{mid.x + 6.0f, mid.y - size.y / 2} : Vec2{mid.x - size.x / 2, mid.y - 4.0f - size.y};
    const gui::Rect chosen = place_label(gui::rect_from_size(min, size), taken);
    // Added to the taken boxes at once, so the next label also avoids this one.
    taken.push_back(chosen);
    out.push_back(chosen);
  }
  return out;
}

}  // namespace marks

// hover_gaps has to run before the early return, since it must also empty the list when the tool
// changes or the selection goes away. The first three calls check their own conditions; the rest
// share the test below.
void paint_marks(const LayerFrame& f) {
  marks_paint::direction_drag(f);
  marks_paint::measure_line(f);
  marks_paint::hover_gaps(f);
  const App& app = f.app;
  if (app.tool != Tool::Select || app.front.selection.empty() || app.front.sewout.held) return;
  const geom::BBox selection = selection_bbox(app);
  marks_paint::snap_lines(f, selection);
  marks_paint::key_object(f);
  marks_paint::gap_dimensions(f, selection);
}

}  // namespace tavelo::app::canvas
