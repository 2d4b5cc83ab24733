// The objects overlay: what the objects are doing and what can be grabbed, painted over
// the stitches in one fixed order of layers. It only reads the state.
#include "app/canvas/overlay.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/canvas/layers.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/canvas/overlay_rules.hpp"
#include "app/state/canvas/points_tool.hpp"
#include "app/state/canvas/glyph_boxes.hpp"
#include "app/state/documents/drawing.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "design/paths/node_path.hpp"
#include "ops/width_stops.hpp"
#include "ui/look.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/tokens.hpp"
#include "app/state/canvas/arrange.hpp"
#include "app/state/canvas/array_copies.hpp"
#include "app/state/canvas/canvas_rules.hpp"

namespace tavelo::app::canvas {

namespace {
namespace overlay_paint {

using namespace overlay;
using design::EmbObject;

// The icon font's glyphs, UTF-8.
constexpr std::string_view rotate_icon = "\xEE\x80\xB6";     // U+E036
constexpr std::string_view entry_icon = "\xEE\x89\x84";      // U+E244
constexpr std::string_view exit_icon = "\xEE\xA8\xB8";       // U+EA38
constexpr std::string_view not_sewn_icon = "\xEE\xAB\xA0";   // U+EAE0
constexpr std::string_view stop_icon = "\xEE\x95\xBE";       // U+E57E

Vec2 at(const View& view, geom::Pt p) {
  const ScreenPt s = view.s(p);
  return {s.x, s.y};
}

// The view as if the design were moved by `offset` mm: where an array copy sews.
View shifted(const View& view, geom::Pt offset) {
  // Moving the centre back by the offset moves the drawing forward: with an offset of (10, 0) the
  // centre goes from 0 to -10, and a point at x 0 lands where x 10 was.
  View v = view;
  v.centre.x -= offset.x;
  v.centre.y -= offset.y;
  return v;
}

// Mapping the box first lets callers widen it in screen points, independent of the zoom.
gui::Rect screen_rect(const View& view, const geom::BBox& box) {
  const Rect r = view.rect(box);
  return {{r.min_x, r.min_y}, {r.max_x, r.max_y}};
}

// Goes round from the top left. `close` repeats the first corner, for dashed lines that would
// otherwise lack the fourth side; a Path with its own closed flag takes the four corners alone.
std::vector<Vec2> corners(const gui::Rect& r, bool close) {
  std::vector<Vec2> out{{r.min.x, r.min.y}, {r.max.x, r.min.y}, {r.max.x, r.max.y}, {r.min.x, r.max.y}};
  if (close) out.push_back(out.front());
  return out;
}

// The shadow must go first, as the later segment covers its middle. Widths of 3.0 and 1.6 leave
// 0.7 points of shadow on each side.
void halo(const gui::Painter& painter, Vec2 a, Vec2 b, float under, Color shadow, float width, Color colour) {
  painter.add(gui::shape::Segment{a, b, {under, shadow}});
  painter.add(gui::shape::Segment{a, b, {width, colour}});
}

// Without a `ring` argument the disc has no outline.
void disc(const gui::Painter& painter, Vec2 c, float r, Color fill, gui::Stroke ring = {}) {
  painter.add(gui::shape::Circle{c, r, fill, ring});
}

void ring(const gui::Painter& painter, Vec2 c, float r, gui::Stroke stroke) {
  painter.add(gui::shape::Circle{c, r, {}, stroke});
}

// `half` runs from the centre to a corner, so the shape is twice that wide and high.
void diamond(const gui::Painter& painter, Vec2 c, float half, Color fill, gui::Stroke outline) {
  gui::shape::Path path;
  path.points = {{c.x, c.y - half}, {c.x + half, c.y}, {c.x, c.y + half}, {c.x - half, c.y}};
  path.closed = true;
  path.fill = fill;
  path.stroke = outline;
  painter.add(std::move(path));
}

std::shared_ptr<const gui::Galley> small(gui::Context& ctx, std::string_view text) {
  return gui::layout(ctx, text, gui::TextFormat{gui::FontId{11.0f, ""}});
}

// The text is laid out first because its size is needed to move the top left corner back by half
// of it.
void centred_text(gui::Context& ctx, const gui::Painter& painter, Vec2 c, std::string_view text, Color colour) {
  const auto galley = small(ctx, text);
  const Vec2 size = galley->size();
  painter.text({c.x - size.x / 2, c.y - size.y / 2}, galley, colour);
}

// A linear search through the selection, fine for single questions but costly if asked for every
// object of a large design.
bool selected(const Doc& d, ObjectId id) {
  return std::find(d.selection.begin(), d.selection.end(), id) != d.selection.end();
}

// Strokes each entry's object twice, a wide `under` and a narrow `over`. An entry is an object id
// with the offset in mm at which to draw it, so an array copy is the same object seen through a
// shifted view.
void stroke_entries(const gui::Painter& painter, const View& view, const Design& design,
                    std::span<const std::pair<ObjectId, geom::Pt>> entries, gui::Stroke under, gui::Stroke over) {
  // One pass over the design finds every entry's object: looking each up by id would
  // scan the design once per selected object.
  std::unordered_map<ObjectId, const EmbObject*> by_id;
  // The map pays off only for longer lists: up to 8 entries it stays empty and each id is looked
  // up directly, from 9 on it is filled. Its pointers refer into design.objects, which must not
  // change during the call.
  if (entries.size() > 8) {
    by_id.reserve(design.objects.size());
    for (const EmbObject& o : design.objects) by_id.try_emplace(o.id, &o);
  }
  for (const auto& [id, offset] : entries) {
    const EmbObject* o = nullptr;
    // An empty map doubles as the sign that direct lookup is in use.
    if (by_id.empty()) {
      o = design.get(id);
    } else if (const auto it = by_id.find(id); it != by_id.end()) {
      o = it->second;
    }
    // Ids with no object behind them are passed over, so a list that names one does no harm to the
    // others.
    if (o == nullptr) continue;
    const View v = offset == geom::Pt{} ? view : shifted(view, offset);
    // The outline is flattened and mapped once for both strokes: with thousands of objects
    // selected that is most of the frame.
    std::vector<std::vector<Vec2>> runs;
    for (const auto& [line, closed] : display_paths(*o, v.zoom_f32)) {
      std::vector<Vec2> screen;
      screen.reserve(line.size() + 1);
      for (const geom::Pt p : line) screen.push_back(at(v, p));
      // The painter draws an open line, so a closed outline needs its first point again at the
      // end.
      if (closed && !line.empty()) screen.push_back(screen.front());
      // One outline can give several runs, or none, so they are collected for both strokes.
      for (auto& run : strokeable_runs(screen)) runs.push_back(std::move(run));
    }
    // All shadows of the object go down before any of its light lines, so that no shadow covers a
    // neighbouring run. The first loop copies the runs because the second still needs them; the
    // second may move them.
    for (const auto& run : runs) painter.line(run, under);
    for (auto& run : runs) painter.line(std::move(run), over);
  }
}

// ---- 1 to 4: outlines, hover, selection, skipped copies ----

void outlines(const LayerFrame& f) {
  // Hidden objects and those with a role get no outline.
  if (!f.app.show_outlines) return;
  for (const EmbObject& o : f.app.front.design.objects) {
    if (o.visible && !o.role) stroke_object(f.painter, f.view, o, {1.0f, overlay::outline_ink});
  }
}

// The object under the canvas pointer comes before the one hovered in the list. A selected object
// is left to the selection strokes, and during a drag there is no hover at all.
void hover(const LayerFrame& f) {
  const Doc& d = f.app.front;
  const std::optional<ObjectId> id = canvas_state(f.app).hover_object ? canvas_state(f.app).hover_object : canvas_state(f.app).list_hover;
  if (!id || selected(d, *id) || d.drag) return;
  // The highlight covers the whole unit of the hovered object, and with_copies adds the places
  // where arrays repeat it.
  const std::vector<ObjectId> unit = d.design.unit_of(*id);
  const auto entries = with_copies(d.design.arrays, unit);
  stroke_entries(f.painter, f.view, d.design, entries, {3.5f, shadow_90}, {2.0f, f.tokens.accent});
}

// Drawn after the hover strokes, so where the two overlap the selection stays on top.
void selection(const LayerFrame& f) {
  const Doc& d = f.app.front;
  const auto entries = with_copies(d.design.arrays, d.selection);
  stroke_entries(f.painter, f.view, d.design, entries, {2.5f, shadow_110}, {1.0f, white});
}

// Considers only arrays with at least one selected member. Each skipped copy appears as a dashed
// box where it would have been, and the picked copy gets a solid frame.
void skipped_copies(const LayerFrame& f) {
  const Doc& d = f.app.front;
  for (const design::ArrayRec& array : d.design.arrays) {
    if (std::none_of(array.members.begin(), array.members.end(), [&](ObjectId id) { return selected(d, id); })) continue;
    const geom::BBox frame = array_frame(d.design, array);
    if (frame.is_empty()) continue;
    // Moves a copy of the array's frame by the offset of the given copy; `frame` itself stays put
    // for the next call.
    const auto moved = [&](std::size_t copy) {
      const geom::Pt off = copy_offset(array, copy);
      geom::BBox b = frame;
      b.min += off;
      b.max += off;
      return screen_rect(f.view, b);
    };
    for (const std::uint64_t copy : array.skipped) {
      f.painter.dashed(corners(moved(static_cast<std::size_t>(copy)), true), {1.0f, f.tokens.text_dim}, 4.0f, 4.0f);
    }
    // The picked copy is stored with its array's id, which must match because several arrays can
    // pass through this loop. Copy 0 gets no frame.
    if (d.picked_copy && d.picked_copy->first == array.id && d.picked_copy->second != 0) {
      f.painter.rect_stroke(gui::expanded(moved(d.picked_copy->second), 3.0f), gui::CornerRadii::same(3.0f),
                            {2.0f, f.tokens.accent}, gui::StrokeKind::Middle);
    }
  }
}

// ---- 5: the one selected object's entry, exit and guide ----

void single_marks(const LayerFrame& f) {
  // Entry and exit are shown for exactly one selected object; with two or more, nothing here is
  // drawn.
  const Doc& d = f.app.front;
  if (d.selection.size() != 1) return;
  const auto position = d.design.index_of(d.selection.front());
  if (!position) return;
  const EmbObject& o = d.design.objects[*position];
  // These ends are the ones found in the stitch plan. The lookup goes by the object's position in
  // design.objects, not by its id, and there is nothing to find until the plan has stitches.
  if (!d.plan.stitches.empty()) {
    if (const auto ends = entry_and_exit(d.plan, *position)) {
      // Plan stitches are kept in the pattern's own units, so they are converted to mm before the
      // view maps them.
      const auto point = [&](std::size_t i) {
        const pattern::Stitch& s = d.plan.stitches[i];
        return at(f.view, {pattern::to_mm(s.x), pattern::to_mm(s.y)});
      };
      disc(f.painter, point(ends->first), 4.5f, entry_green, {1.2f, white});
      const Vec2 e = point(ends->second);
      const gui::Rect square{{e.x - 4, e.y - 4}, {e.x + 4, e.y + 4}};
      f.painter.rect_filled(square, gui::CornerRadii::same(1.0f), exit_red);
      f.painter.rect_stroke(square, gui::CornerRadii::same(1.0f), {1.2f, white}, gui::StrokeKind::Middle);
    }
  }
  gui::Context& ctx = f.surface.context();
  // Entry and exit points set on the object itself are drawn apart from the plan, so they show
  // even while the plan is empty.
  if (o.seq.entry) {
    const Vec2 p = at(f.view, *o.seq.entry);
    marker(ctx, f.painter, p.x, p.y, entry_icon, f.tokens.on_accent, f.tokens.accent);
  }
  if (o.seq.exit) {
    const Vec2 p = at(f.view, *o.seq.exit);
    marker(ctx, f.painter, p.x, p.y, exit_icon, f.tokens.on_accent, f.tokens.accent);
  }
  // A guide can be present while another style is in use; it is drawn only for the guided one.
  if (o.style == design::params::Style::Guided && o.guide && !o.guide->empty()) {
    std::vector<Vec2> line;
    for (const geom::Pt p : design::paths::flatten(*o.guide, false)) line.push_back(at(f.view, p));
    // Reading the last point of an empty line would be undefined, hence the check.
    if (line.empty()) return;
    // Copied before the line is moved into the painter, because the end dot is drawn after it.
    const Vec2 last = line.back();
    f.painter.dashed(std::move(line), {1.6f, f.tokens.accent}, 6.0f, 4.0f);
    disc(f.painter, last, 3.5f, f.tokens.accent);
  }
}

// ---- 6: stitch-angle marks ----

void angle_marks(const LayerFrame& f) {
  // The Angle tool shows these marks even with the setting off.
  const App& app = f.app;
  if (!app.show_stitch_angles && app.tool != Tool::Angle) return;
  const Design& design = app.front.design;
  const Color accent = f.tokens.accent;
  for (const ObjectId id : app.front.selection) {
    const EmbObject* o = design.get(id);
    if (o == nullptr) continue;
    // A column shows its own geometry: the line between the first nodes of its two sides, each
    // rung, and the line between the last nodes. The two end lines are thicker than the rungs.
    if (const auto* column = std::get_if<design::Column>(&o->shape)) {
      // Both sides need a node before front and back may be read; a column with an empty side
      // still shows its rungs.
      if (!column->left.empty() && !column->right.empty()) {
        halo(f.painter, at(f.view, column->left.front().p), at(f.view, column->right.front().p), 3.0f, shadow_100, 1.6f,
             accent);
      }
      for (const design::Rung& r : column->rungs) {
        halo(f.painter, at(f.view, r.first), at(f.view, r.second), 3.0f, shadow_100, 1.0f, accent);
      }
      if (!column->left.empty() && !column->right.empty()) {
        halo(f.painter, at(f.view, column->left.back().p), at(f.view, column->right.back().p), 3.0f, shadow_100, 1.6f,
             accent);
      }
    } else if (!o->params.angle_lines.empty()) {
      // Angle lines stored on the object replace the single direction line of the next branch.
      for (const auto& line : o->params.angle_lines) {
        halo(f.painter, at(f.view, line[0]), at(f.view, line[1]), 3.0f, shadow_100, 1.6f, accent);
      }
    } else if (app.show_stitch_angles && shows_direction_line(*o)) {
      // Reached only with the setting on: the Angle tool alone does not bring up this line.
      if (const auto line = fill_direction_line(*o)) {
        halo(f.painter, at(f.view, line->first), at(f.view, line->second), 3.0f, shadow_100, 1.6f, accent);
      }
    }
  }
}

// ---- 8: the Select tool's transform frame ----

void transform_frame(const LayerFrame& f) {
  // Draws from the back to the front: shadow, dashed frame, rotate knob, handles and size label. A
  // selection without extent has no frame.
  const App& app = f.app;
  const geom::BBox box = selection_bbox(app);
  if (box.is_empty()) return;
  const gui::Rect r = gui::expanded(screen_rect(f.view, box), 4.0f);
  gui::shape::Path frame;
  frame.points = corners(r, false);
  frame.closed = true;
  frame.stroke = {3.0f, shadow_90};
  // Passed by copy, solid and closed; the white dashes then go over it, using the outline with its
  // first corner repeated.
  f.painter.add(frame);
  f.painter.dashed(corners(r, true), {1.2f, white}, 5.0f, 4.0f);
  // A selected array keeps the plain frame, without knob, handles or size label.
  if (selection_is_array(app)) return;
  gui::Context& ctx = f.surface.context();
  const Vec2 top{(r.min.x + r.max.x) / 2, r.min.y};
  // The knob sits 26 points above the middle of the top edge, and its disc of radius 8 leaves 18
  // points of the stem visible.
  const Vec2 knob{top.x, top.y - 26};
  f.painter.add(gui::shape::Segment{top, knob, {1.0f, white}});
  disc(f.painter, knob, 8.0f, white, {1.0f, dark_ink});
  centred_text(ctx, f.painter, knob, rotate_icon, dark_ink);
  for (int hy = -1; hy <= 1; ++hy) {
    for (int hx = -1; hx <= 1; ++hx) {
      // The nine combinations of -1, 0 and 1 less the centre give the eight handles.
      if (hx == 0 && hy == 0) continue;
      const Vec2 p = handle_pos(r, hx, hy);
      const gui::Rect square{{p.x - 4, p.y - 4}, {p.x + 4, p.y + 4}};
      f.painter.rect_filled(square, gui::CornerRadii::same(2.0f), white);
      f.painter.rect_stroke(square, gui::CornerRadii::same(2.0f), {1.0f, dark_ink}, gui::StrokeKind::Middle);
    }
  }
  // While the sewout is held the size label is left out, but the frame and its handles stay.
  if (app.front.sewout.held) return;
  const std::string label = size_label(app.library.units, box.width(), box.height());
  // The width is measured first so that the label can be set against the right edge: with that
  // edge at 300 and text 60 wide it starts at 230. size_label_area in the marks keeps this spot
  // free, so the two must change together.
  const float w = small(ctx, label)->size().x;
  widget_label(ctx, f.painter, r.max.x - w - 10, r.max.y + 10, label, f.tokens);
}

// ---- 9: the Points tool ----

// The lettering's letters and baseline handles, from the glyph boxes of this frame.
std::vector<LetterBox> letter_boxes(const App& app) {
  // Each box carries the glyph's own index along, which paint_letter_boxes compares with the
  // hovered letter.
  std::vector<LetterBox> out;
  out.reserve(glyph_boxes(app).size());
  for (const GlyphBox& g : glyph_boxes(app)) out.push_back({g.bbox, g.index});
  return out;
}
// The baseline runs between the first line's first and last letters' baseline points.
std::optional<BaselineMarks> baseline_marks(const App& app) {
  const auto handles = baseline_handles(app);
  if (!handles) return std::nullopt;
  const GlyphBox* first = nullptr;
  const GlyphBox* last = nullptr;
  for (const GlyphBox& g : glyph_boxes(app)) {
    if (g.line != 0) continue;
    if (first == nullptr) first = &g;
    last = &g;
  }
  if (first == nullptr) return std::nullopt;
  return BaselineMarks{handles->tilt, handles->curve, first->baseline, last->baseline};
}

// Works on the first selected object only. Lettering gets its letter boxes, manual stitches get
// nothing here, and other shapes get the numbered layers below, later ones covering earlier ones.
void points_marks(const LayerFrame& f) {
  const App& app = f.app;
  const Doc& d = app.front;
  const Color accent = f.tokens.accent;
  const EmbObject* o = d.selection.empty() ? nullptr : d.design.get(d.selection.front());
  if (o != nullptr && std::holds_alternative<design::Text>(o->shape)) {
    const std::vector<LetterBox> boxes = letter_boxes(app);
    paint_letter_boxes(f.painter, f.view, boxes, canvas_state(app).hover_letter, accent);
  } else if (o != nullptr && !std::holds_alternative<design::Stitches>(o->shape)) {
    // 1. The node list a bend started from, as a ghost of where the curve was.
    if (const auto* bend = d.drag ? d.drag->as<Drag::Bend>() : nullptr; bend && bend->id == o->id) {
      std::vector<Vec2> line;
      for (const geom::Pt p : design::paths::flatten(bend->kept, bend->closed)) line.push_back(at(f.view, p));
      // The dashed line is open, so a closed curve needs its first point again to show its last
      // segment.
      if (bend->closed && !line.empty()) line.push_back(line.front());
      f.painter.dashed(std::move(line), {1.0f, ghost_white}, 4.0f, 3.0f);
    }
    // 2. The picked curve segment.
    const std::vector<design::NodeListView> lists = o->edit_lists();
    // picked_segment holds the list and the segment within it. Both are checked against the
    // object's present lists, so a pick that no longer fits draws nothing.
    if (d.picked_segment && d.picked_segment->first < lists.size()) {
      const design::NodeListView& list = lists[d.picked_segment->first];
      const std::size_t n = list.nodes.size();
      // A closed list has as many segments as nodes, an open one has one fewer: 4 nodes give 4 or
      // 3. Zero nodes are handled apart because n is unsigned and n - 1 would wrap to a huge
      // count.
      const std::size_t segments = list.closed ? n : (n == 0 ? 0 : n - 1);
      if (d.picked_segment->second < segments) {
        const design::paths::Cubic c = design::paths::segment(list.nodes, d.picked_segment->second, list.closed);
        std::vector<Vec2> curve;
        curve.reserve(33);
        // 32 equal steps need 33 points, with both ends of the curve included; 32.0 keeps the
        // division from being done in integers.
        for (int i = 0; i <= 32; ++i) curve.push_back(at(f.view, design::paths::bezier_point(c, i / 32.0)));
        f.painter.line(curve, {4.0f, shadow_90});
        f.painter.line(std::move(curve), {2.0f, accent});
      }
    }
    // 3. A column's rungs.
    if (const auto* column = std::get_if<design::Column>(&o->shape)) {
      for (std::size_t i = 0; i < column->rungs.size(); ++i) {
        // An empty picked_rung equals no index, so no rung is then highlighted.
        const bool picked = d.picked_rung == i;
        const Color c = picked ? accent : rung_grey;
        const Vec2 a = at(f.view, column->rungs[i].first);
        const Vec2 b = at(f.view, column->rungs[i].second);
        f.painter.add(gui::shape::Segment{a, b, {picked ? 2.0f : 1.2f, c}});
        disc(f.painter, a, picked ? 3.5f : 2.5f, c);
        disc(f.painter, b, picked ? 3.5f : 2.5f, c);
      }
    }
    // 4. The nodes: smaller on dense content, the picked ones larger in the accent.
    const std::vector<design::Node> nodes = o->edit_nodes();
    const float base = node_marker_size(nodes.size(), f.view.zoom);
    const std::vector<std::size_t> picked = picked_points(app);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const Vec2 p = at(f.view, nodes[i].p);
      // The binary search needs picked_points to return its indices in ascending order, counted
      // the same way as edit_nodes lists the nodes.
      const bool is_picked = std::binary_search(picked.begin(), picked.end(), i);
      paint_node(f.painter, p.x, p.y, is_picked ? base + 3 : base, node_marker_look(nodes[i]),
                 is_picked ? accent : white);
    }
    // 5. The handles the point editor can grab.
    for (const HandleAt& h : shown_handles(d.primary_point, *o)) {
      // A handle is joined to its node by index, so one whose node is not in the list is passed
      // over.
      if (h.node >= nodes.size()) continue;
      // The primary point's own handles are larger and stronger; the others are faded so that it
      // is clear which node is being edited.
      const bool own = d.primary_point == h.node;
      const Vec2 from = at(f.view, nodes[h.node].p);
      const Vec2 end = at(f.view, h.at);
      f.painter.add(gui::shape::Segment{from, end, {1.0f, faded(accent, own ? 0.8 : 0.44)}});
      disc(f.painter, end, own ? 4.0f : 3.2f, dark_ink, {1.5f, faded(accent, own ? 1.0 : 0.55)});
    }
    // 6. Where a dragged node will land.
    if (const auto* drag = d.drag ? d.drag->as<Drag::Point>() : nullptr; drag && f.hover) {
      const geom::Pt p = f.view.w(*f.hover);
      const auto [snapped, hit] = snap_to(app, p.x, p.y, f.view.zoom_f32, std::pair{drag->id, drag->index}, false);
      // The ring appears only when something was hit; a node dropped without a snap gets no mark.
      if (hit) ring(f.painter, at(f.view, snapped), 8.0f, {1.5f, accent});
    }
  }
  // Outside the branches above and painted last, so the baseline handles lie over the letter
  // boxes.
  if (const auto marks = baseline_marks(app)) paint_baseline_marks(f.painter, f.view, *marks, accent);
}

// ---- 10: the Stitches tool ----

void stitches_marks(const LayerFrame& f) {
  // Shows the stitches of the first selected object: connecting lines first, then a marker on each
  // stitch.
  const Doc& d = f.app.front;
  if (d.selection.empty()) return;
  const EmbObject* o = d.design.get(d.selection.front());
  if (o == nullptr) return;
  const std::vector<design::ManualStitch> points = shown_stitches(*o);
  std::vector<Vec2> screen;
  screen.reserve(points.size());
  for (const design::ManualStitch& s : points) screen.push_back(at(f.view, s.p));
  // Writing the test as i + 1 < size keeps an empty list from wrapping the unsigned size.
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    // A line takes its look from the stitch it leads to. Stitch, Jump, Stitch gives a dashed line
    // and then a solid one; a line leading to a trim or a stop is not drawn.
    const design::ManualCmd next = points[i + 1].cmd;
    if (next == design::ManualCmd::Jump) {
      f.painter.dashed({screen[i], screen[i + 1]}, {1.0f, jump_magenta}, 4.0f, 3.0f);
    } else if (next == design::ManualCmd::Stitch) {
      f.painter.add(gui::shape::Segment{screen[i], screen[i + 1], {1.0f, ghost_white}});
    }
  }
  const float size = stitch_marker_size(points.size(), f.view.zoom);
  gui::Context& ctx = f.surface.context();
  // Taken from a fixed look and not from the current theme, to go with the equally fixed slate
  // behind an unpicked trim.
  const Color light_ink = ui::kit::look::classic()[0].text;
  // Sorted in a copy: the binary search below needs order, and the document's own list stays as it
  // is.
  std::vector<std::size_t> picked = d.picked_stitches;
  std::sort(picked.begin(), picked.end());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const bool is_picked = std::binary_search(picked.begin(), picked.end(), i);
    const Vec2 p = screen[i];
    switch (points[i].cmd) {
      case design::ManualCmd::Jump:
        // The ring lies just outside the marker size: a size of 6 gives a radius of 4.
        ring(f.painter, p, size / 2 + 1, {1.5f, is_picked ? f.tokens.accent : jump_magenta});
        break;
      case design::ManualCmd::Trim:
        if (is_picked) {
          marker(ctx, f.painter, p.x, p.y, not_sewn_icon, f.tokens.text, f.tokens.selected_bg);
        } else {
          marker(ctx, f.painter, p.x, p.y, not_sewn_icon, light_ink, trim_slate);
        }
        break;
      case design::ManualCmd::Stop:
        marker(ctx, f.painter, p.x, p.y, stop_icon, f.tokens.on_accent, f.tokens.accent);
        break;
      case design::ManualCmd::Stitch:
        paint_node(f.painter, p.x, p.y, is_picked ? size + 3 : size, design::NodeKind::Smooth,
                   is_picked ? f.tokens.accent : white);
        break;
    }
  }
}

// ---- 11: the Width tool ----

void width_marks(const LayerFrame& f) {
  // selection.front() is read only after width_target has agreed; then the object must also be a
  // path, or nothing is drawn.
  const App& app = f.app;
  if (!width_target(app)) return;
  const EmbObject* o = app.front.design.get(app.front.selection.front());
  const auto* path = o == nullptr ? nullptr : std::get_if<design::Path>(&o->shape);
  if (path == nullptr) return;
  const Color accent = f.tokens.accent;
  std::vector<Vec2> line;
  for (const geom::Pt p : design::paths::flatten(path->nodes, path->closed)) line.push_back(at(f.view, p));
  if (path->closed && !line.empty()) line.push_back(line.front());
  // The centre line goes down first, so the stops and their knobs lie over it.
  f.painter.line(std::move(line), {1.0f, faded(accent, 0.6)});
  // The knobs need a light fill in both themes' terms, so the dark theme takes the text colour and
  // the light one the control fill.
  const Color knob = zorl::theme::is_dark() ? f.tokens.text : f.tokens.control_fill;
  const auto stops = ops::satin_ops::stops_of(*o);
  for (std::size_t i = 0; i < stops.size(); ++i) {
    const auto handle = ops::satin_ops::stop_at(*o, stops[i]);
    // A stop without a handle is passed over but still counts in i, so the comparison with
    // picked_stop stays right for those after it.
    if (!handle) continue;
    const bool picked = app.front.picked_stop == i;
    const Vec2 one = at(f.view, handle->one);
    const Vec2 two = at(f.view, handle->two);
    // The bar joins the two edge knobs and is drawn before them, so its ends disappear under the
    // discs.
    f.painter.add(gui::shape::Segment{one, two, picked ? gui::Stroke{2.0f, accent} : gui::Stroke{1.2f, faded(accent, 0.7)}});
    disc(f.painter, one, 4.5f, knob, {1.2f, accent});
    disc(f.painter, two, 4.5f, knob, {1.2f, accent});
    diamond(f.painter, at(f.view, handle->centre), 3.5f, accent, {});
    // A picked stop gets an extra ring round each knob, besides the thicker bar.
    if (picked) {
      ring(f.painter, one, 7.5f, {1.5f, accent});
      ring(f.painter, two, 7.5f, {1.5f, accent});
    }
  }
}

}  // namespace overlay_paint
}  // namespace

namespace overlay {

void paint_letter_boxes(const gui::Painter& painter, const View& view, std::span<const LetterBox> boxes,
                        std::optional<std::size_t> hovered, Color accent) {
  for (const LetterBox& b : boxes) {
    // A letter with an empty box gets no frame.
    if (b.box.is_empty()) continue;
    const gui::Rect r = gui::expanded(overlay_paint::screen_rect(view, b.box), 2.0f);
    // `hovered` is compared with the letter's index, not its position in `boxes`; with nothing
    // hovered no box matches.
    const bool hot = hovered == b.index;
    painter.dashed(overlay_paint::corners(r, true), hot ? gui::Stroke{1.6f, accent} : gui::Stroke{1.0f, letter_grey},
                   4.0f, 3.0f);
  }
}

void paint_baseline_marks(const gui::Painter& painter, const View& view, const BaselineMarks& marks, Color accent) {
  // The baseline goes first so that the tilt diamond and the curve disc, which can lie on it,
  // cover it.
  painter.dashed({overlay_paint::at(view, marks.start), overlay_paint::at(view, marks.end)}, {1.0f, faded(accent, 0.7)},
                 3.0f, 3.0f);
  overlay_paint::diamond(painter, overlay_paint::at(view, marks.tilt), 6.0f, accent, {1.5f, dark_ink});
  overlay_paint::disc(painter, overlay_paint::at(view, marks.curve), 5.0f, accent, {1.5f, dark_ink});
}

}  // namespace overlay

// The order of calls is the stacking order: what is painted later lies on top. The first six
// layers run for every tool and check their own conditions; the tool's own marks come last, over
// all of them. A tool without a case gets just the shared layers.
void paint_objects_overlay(const LayerFrame& f) {
  overlay_paint::outlines(f);
  overlay_paint::hover(f);
  overlay_paint::selection(f);
  overlay_paint::skipped_copies(f);
  overlay_paint::single_marks(f);
  overlay_paint::angle_marks(f);
  switch (f.app.tool) {
    case Tool::Select: overlay_paint::transform_frame(f); break;
    case Tool::Points: overlay_paint::points_marks(f); break;
    case Tool::Stitches: overlay_paint::stitches_marks(f); break;
    case Tool::Width: overlay_paint::width_marks(f); break;
    default: break;
  }
}

}  // namespace tavelo::app::canvas
