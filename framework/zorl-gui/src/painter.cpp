/*
 * Turns drawing calls into shape records and breaks complex shapes into simpler geometry. The
 * drawing calls build one shape apiece and hand it to add, while the recording canvas keeps shapes
 * in paint order in a single list, each with its clip. Slots and marks are positions in that list,
 * so they lose their meaning once take has emptied it. The free functions further down keep no
 * state: they compute turned points, centred outlines, dashes, dots and triangle batches from
 * their arguments alone.
 */
#include "zorl/gui/painter.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "zorl/theme/color.hpp"

namespace zorl::gui {

namespace {
// A pattern finer than the line is long stops here rather than filling memory.
constexpr std::size_t max_pattern_pieces = 100'000;
}  // namespace

void Painter::line_segment(Vec2 a, Vec2 b, float width, Color color) { add(shape::Segment{a, b, {width, color}}); }

void Painter::circle_filled(Vec2 centre, float radius, Color color) { add(shape::Circle{centre, radius, color, {}}); }

void Painter::line(std::vector<Vec2> points, Stroke stroke) const {
  add(shape::Path{std::move(points), false, {}, stroke});
}

// The kind is Middle so that stroke_outline hands a filled rect back with its edges unmoved.
void Painter::rect_filled(const gui::Rect& rect, const CornerRadii& radius, Color fill) const {
  add(shape::Rect{rect, radius, fill, {}, StrokeKind::Middle});
}

void Painter::rect_stroke(const gui::Rect& rect, const CornerRadii& radius, Stroke stroke, StrokeKind kind) const {
  add(shape::Rect{rect, radius, {}, stroke, kind});
}

void Painter::circle_stroke(Vec2 centre, float radius, Stroke stroke) const {
  add(shape::Circle{centre, radius, {}, stroke});
}

void Painter::dashed(std::vector<Vec2> points, Stroke stroke, float dash, float gap, float offset) const {
  add(shape::Dashed{std::move(points), stroke, dash, gap, offset});
}

void Painter::dotted(std::vector<Vec2> points, float radius, float spacing, Color color) const {
  add(shape::Dotted{std::move(points), radius, spacing, color});
}

void Painter::text(Vec2 pos, std::shared_ptr<const Galley> galley, Color color) const {
  add(shape::Text{pos, std::move(galley), color});
}

void Painter::image(TextureHandle texture, const gui::Rect& rect, const gui::Rect& uv, Color tint) const {
  add(shape::Image{texture, rect, uv, tint});
}

RecordingCanvas::RecordingCanvas() = default;
RecordingCanvas::~RecordingCanvas() = default;

void RecordingCanvas::add(const Shape& shape, const gui::Rect& clip) { shapes_.push_back({shape, clip}); }

// Leaves an empty list behind, so recording can go on at once with indices starting from 0 again.
// Fill reserved slots before this call.
std::vector<ClippedShape> RecordingCanvas::take() { return std::exchange(shapes_, {}); }

// Holds a place in the paint order with a shape that draws nothing. If two shapes are already
// recorded, the slot gets index 2. The clip is settled here, since fill replaces just the shape.
ShapeSlot RecordingCanvas::reserve(const gui::Rect& clip) {
  shapes_.push_back({shape::Noop{}, clip});
  return {shapes_.size() - 1};
}

void RecordingCanvas::fill(ShapeSlot slot, const Shape& shape) {
  if (slot.index < shapes_.size()) shapes_[slot.index].shape = shape;
}

// Changes none of the recorded shapes: it appends an entry that carries mark.shapes, the axis and
// the direction, for whoever replays the list to apply. Because it is appended, slots handed out
// earlier keep their indices.
void RecordingCanvas::reflect_since(const PaintMark& mark, float axis, bool vertical) {
  shapes_.push_back({shape::Reflection{mark.shapes, axis, vertical}, {}});
}

void RecordingCanvas::rotate_since(const PaintMark& mark, Vec2 pivot, float degrees) {
  shapes_.push_back({shape::Rotation{mark.shapes, pivot, degrees}, {}});
}

// Turns p about the pivot. With (3, 1), pivot (1, 1) and 90 degrees, dx is 2 and dy is 0, which
// gives (1, 3): clockwise where y grows downward.
Vec2 rotated(Vec2 p, Vec2 pivot, float degrees) {
  // Quarter turns exactly, so turned text keeps its pixel grid.
  const double r = static_cast<double>(degrees) * std::numbers::pi / 180.0;
  double c = std::cos(r), s = std::sin(r);
  if (std::fmod(static_cast<double>(degrees), 90.0) == 0.0) {
    // The cosine of a quarter turn comes out as a tiny non-zero number because pi is inexact;
    // rounding makes both factors exactly 0, 1 or -1.
    c = std::round(c);
    s = std::round(s);
  }
  const double dx = static_cast<double>(p.x - pivot.x), dy = static_cast<double>(p.y - pivot.y);
  return {pivot.x + static_cast<float>(dx * c - dy * s), pivot.y + static_cast<float>(dx * s + dy * c)};
}

// Finds the rect on which a centred stroke covers the same band as an inside or outside one. A
// stroke 4 wide inside 0..100 gives by = 2 and a rect of 2..98, so the line covers 0..4 at the
// left edge. The result keeps its stroke_kind, so passing it through again would move the edge
// again.
shape::Rect stroke_outline(const shape::Rect& r) {
  if (r.stroke_kind == StrokeKind::Middle) return r;
  const float half = r.stroke.width * 0.5f;
  const float by = r.stroke_kind == StrokeKind::Inside ? half : -half;
  shape::Rect out = r;
  out.rect = r.rect.shrunk(by);
  // Corners stay concentric with the moved edge: with by = 2 a radius of 8 becomes 6, with by = -2
  // it becomes 10. A square corner stays square even when the edge moves outward.
  const auto moved = [&](float radius) { return radius > 0 ? std::fmax(radius - by, 0.0f) : 0.0f; };
  out.radius = {moved(r.radius.nw), moved(r.radius.ne), moved(r.radius.sw), moved(r.radius.se)};
  return out;
}

// Walks the line once, switching between dash and gap whenever `left` runs out. From 0 to 10 with
// dash 3, gap 2 and offset 0 it yields 0..3 and 5..8; with offset 4 the walk starts inside a gap
// and yields 1..4 and 6..9.
std::vector<std::vector<Vec2>> dash_pieces(const std::vector<Vec2>& points, float dash, float gap, float offset) {
  std::vector<std::vector<Vec2>> out;
  if (points.size() < 2) return out;
  // Written as negated comparisons so that NaN is caught too. Such a pattern gives the whole line
  // as one solid piece.
  if (!(dash > 0) || !(gap > 0) || !std::isfinite(dash) || !std::isfinite(gap)) {
    out.push_back(points);
    return out;
  }
  const float period = dash + gap;
  float phase = std::isfinite(offset) ? std::fmod(offset, period) : 0.0f;
  // fmod keeps the sign of the offset: -1 with a period of 5 gives -1, which becomes 4 here.
  if (phase < 0) phase += period;
  // `phase` is how far into the current period the walk stands; below `dash` it draws.
  bool drawing = phase < dash;
  float left = drawing ? dash - phase : period - phase;
  // Collects the dash being drawn, corner points included, so a dash that bends round a corner
  // stays one piece.
  std::vector<Vec2> piece;
  if (drawing) piece.push_back(points[0]);
  for (std::size_t i = 1; i < points.size(); ++i) {
    Vec2 from = points[i - 1];
    const Vec2 to = points[i];
    float seg = length(to - from);
    while (seg > left && out.size() < max_pattern_pieces) {
      // `from` and `seg` shrink together, so left / seg is a fraction of what remains of the
      // segment. The loop condition keeps the divisor above zero, and a segment of no length is
      // skipped.
      const Vec2 cut = from + (to - from) * (left / seg);
      if (drawing) {
        piece.push_back(cut);
        out.push_back(std::move(piece));
        piece.clear();
      } else {
        // The gap ends at this cut, which becomes the first point of the next dash.
        piece.push_back(cut);
      }
      seg -= left;
      from = cut;
      drawing = !drawing;
      left = drawing ? dash : gap;
    }
    left -= seg;
    if (drawing) piece.push_back(to);
  }
  if (drawing && piece.size() >= 2) out.push_back(std::move(piece));
  return out;
}

// The first point gets a dot whatever the spacing, and the distance left over at a corner carries
// into the next segment. With spacing 4 on a segment 10 long, dots fall at 0, 4 and 8, and the
// next one lies 2 into the following segment.
std::vector<Vec2> dot_centres(const std::vector<Vec2>& points, float spacing) {
  std::vector<Vec2> out;
  if (points.empty()) return out;
  out.push_back(points[0]);
  if (!(spacing > 0) || !std::isfinite(spacing)) return out;
  float next = spacing;  // distance still to walk to the next dot
  for (std::size_t i = 1; i < points.size(); ++i) {
    Vec2 from = points[i - 1];
    const Vec2 to = points[i];
    float seg = length(to - from);
    while (seg >= next && out.size() < max_pattern_pieces) {
      from = from + (to - from) * (next / seg);
      out.push_back(from);
      seg -= next;
      next = spacing;
    }
    next -= seg;
  }
  return out;
}

// Splits a triangle list into meshes that stay below max_vertices, which has to be above 3 for
// that to hold. A well-formed mesh that already fits is copied whole; otherwise triangles are
// dealt out in order and the bad ones dropped.
std::vector<shape::Mesh> mesh_batches(const shape::Mesh& mesh, std::size_t max_vertices) {
  std::vector<shape::Mesh> out;
  const bool well_formed = mesh.indices.size() % 3 == 0 &&
                           std::all_of(mesh.indices.begin(), mesh.indices.end(),
                                       [&](std::uint32_t i) { return i < mesh.vertices.size(); });
  if (well_formed && mesh.vertices.size() < max_vertices) {
    out.push_back(mesh);
    return out;
  }
  shape::Mesh batch;
  batch.texture = mesh.texture;
  // Maps an index of the source mesh to its place in the current batch. It is cleared with the
  // batch, so a vertex used on both sides of a split is copied into both.
  std::unordered_map<std::uint32_t, std::uint32_t> local;
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    std::size_t fresh = 0;
    bool valid = true;
    for (std::size_t k = 0; k < 3; ++k) {
      const std::uint32_t i = mesh.indices[t + k];
      if (i >= mesh.vertices.size()) valid = false;
      if (!local.contains(i)) ++fresh;
    }
    if (!valid) continue;  // an index past the vertices draws nothing
    // Checked before any corner is added, so a triangle is not torn across two batches. A corner
    // repeated within the triangle may be counted twice, which at worst splits early.
    if (batch.vertices.size() + fresh >= max_vertices) {
      out.push_back(std::move(batch));
      batch = {};
      batch.texture = mesh.texture;
      local.clear();
    }
    for (std::size_t k = 0; k < 3; ++k) {
      const std::uint32_t i = mesh.indices[t + k];
      auto [it, added] = local.try_emplace(i, static_cast<std::uint32_t>(batch.vertices.size()));
      if (added) batch.vertices.push_back(mesh.vertices[i]);
      batch.indices.push_back(it->second);
    }
  }
  if (!batch.indices.empty()) out.push_back(std::move(batch));
  return out;
}

// The bounds cover the end points but not the stroke's width; stroke_meshes adds that as its
// reach. Strokes put into the list without this call would be missing from the bounds and could be
// culled while visible.
void shape::StrokeBatch::add(const Stroke& s) {
  strokes.push_back(s);
  bounds.min.x = std::min({bounds.min.x, s.a.x, s.b.x});
  bounds.min.y = std::min({bounds.min.y, s.a.y, s.b.y});
  bounds.max.x = std::max({bounds.max.x, s.a.x, s.b.x});
  bounds.max.y = std::max({bounds.max.y, s.a.y, s.b.y});
}

// Builds a quad of four vertices for each stroke that has a visible colour, a width and a length.
// A null set gives no meshes, and a null cull rect keeps all runs.
std::vector<shape::Mesh> shape::stroke_meshes(const SharedStrokes& strokes, const gui::Rect* cull) {
  std::vector<Mesh> out;
  if (!strokes.set) return out;
  const StrokeSet& set = *strokes.set;
  const StrokeView& v = strokes.view;
  const Vec2 origin{v.origin.x + strokes.offset.x, v.origin.y + strokes.offset.y};
  const auto on_screen = [&](Vec2 p) { return Vec2{origin.x + v.scale.x * p.x, origin.y + v.scale.y * p.y}; };
  const bool above = v.width > set.split;
  const StrokeStyle none{0, 0, 0, 0};
  // How far a quad reaches beyond its ends at most, for leaving out whole runs.
  float reach = 0;
  // A stroke is shifted by shift * width along both axes, about 1.41 times that on the diagonal,
  // so for a positive shift the factor 2 covers it.
  for (const StrokeStyle& st : set.styles) reach = std::max(reach, stroke_width(st, v.width) / 2 + 2 * st.shift * v.width);
  Mesh* batch = nullptr;
  for (const StrokeBatch& run : set.batches) {
    if (cull != nullptr && !run.strokes.empty()) {
      const Vec2 p = on_screen(run.bounds.min), q = on_screen(run.bounds.max);
      // A negative scale swaps the mapped corners, hence the min and max on each axis.
      if (std::max(p.x, q.x) + reach < cull->min.x || std::min(p.x, q.x) - reach > cull->max.x ||
          std::max(p.y, q.y) + reach < cull->min.y || std::min(p.y, q.y) - reach > cull->max.y) {
        continue;
      }
    }
    for (const Stroke& s : run.strokes) {
      const Color colour = above ? s.above : s.below;
      if (colour.a == 0) continue;
      const StrokeStyle& st = s.style < set.styles.size() ? set.styles[s.style] : none;
      const float w = stroke_width(st, v.width);
      const float m = -st.shift * v.width;
      Vec2 a = on_screen(s.a), b = on_screen(s.b);
      a = {a.x + m, a.y + m};
      b = {b.x + m, b.y + m};
      const float dx = b.x - a.x, dy = b.y - a.y;
      const float len = std::sqrt(dx * dx + dy * dy);
      // Comes before the division by len, and the negated tests also drop strokes whose length or
      // width is NaN.
      if (!(len >= 0.01f) || !(w > 0)) continue;
      // The stroke's normal, scaled to half its width. From (0, 0) to (10, 0) with width 2 it is
      // (0, 1), so the quad spans y from -1 to 1.
      const Vec2 o{-dy / len * w / 2, dx / len * w / 2};
      // Keeps a mesh to at most 65,532 vertices, so its indices fit in 16 bits. Growing `out` may
      // move its meshes, but `batch` is pointed at the new one in the same step.
      if (batch == nullptr || batch->vertices.size() + 4 >= 65'536) {
        batch = &out.emplace_back();
      }
      const auto base = static_cast<std::uint32_t>(batch->vertices.size());
      batch->vertices.push_back({{a.x + o.x, a.y + o.y}, {}, colour});
      batch->vertices.push_back({{b.x + o.x, b.y + o.y}, {}, colour});
      batch->vertices.push_back({{b.x - o.x, b.y - o.y}, {}, colour});
      batch->vertices.push_back({{a.x - o.x, a.y - o.y}, {}, colour});
      for (const std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) batch->indices.push_back(base + i);
    }
  }
  return out;
}

// Packs the colour with red in the lowest byte and alpha in the highest: opaque red gives
// 0xFF0000FF. Opaque colours are the same with and without premultiplied alpha, so they skip the
// conversion.
std::uint32_t straight_color(Color c) {
  const Color s = c.a == 255 ? c : theme::unmultiplied(c);
  return std::uint32_t{s.r} | (std::uint32_t{s.g} << 8) | (std::uint32_t{s.b} << 16) | (std::uint32_t{s.a} << 24);
}

}  // namespace zorl::gui
