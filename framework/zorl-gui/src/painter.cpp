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

ShapeSlot RecordingCanvas::reserve(const gui::Rect& clip) {
  shapes_.push_back({shape::Noop{}, clip});
  return {shapes_.size() - 1};
}

void RecordingCanvas::fill(ShapeSlot slot, const Shape& shape) {
  if (slot.index < shapes_.size()) shapes_[slot.index].shape = shape;
}

void RecordingCanvas::reflect_since(const PaintMark& mark, float axis, bool vertical) {
  shapes_.push_back({shape::Reflection{mark.shapes, axis, vertical}, {}});
}

void RecordingCanvas::rotate_since(const PaintMark& mark, Vec2 pivot, float degrees) {
  shapes_.push_back({shape::Rotation{mark.shapes, pivot, degrees}, {}});
}

Vec2 rotated(Vec2 p, Vec2 pivot, float degrees) {
  // Quarter turns exactly, so turned text keeps its pixel grid.
  const double r = static_cast<double>(degrees) * std::numbers::pi / 180.0;
  double c = std::cos(r), s = std::sin(r);
  if (std::fmod(static_cast<double>(degrees), 90.0) == 0.0) {
    c = std::round(c);
    s = std::round(s);
  }
  const double dx = static_cast<double>(p.x - pivot.x), dy = static_cast<double>(p.y - pivot.y);
  return {pivot.x + static_cast<float>(dx * c - dy * s), pivot.y + static_cast<float>(dx * s + dy * c)};
}

shape::Rect stroke_outline(const shape::Rect& r) {
  if (r.stroke_kind == StrokeKind::Middle) return r;
  const float half = r.stroke.width * 0.5f;
  const float by = r.stroke_kind == StrokeKind::Inside ? half : -half;
  shape::Rect out = r;
  out.rect = r.rect.shrunk(by);
  const auto moved = [&](float radius) { return radius > 0 ? std::fmax(radius - by, 0.0f) : 0.0f; };
  out.radius = {moved(r.radius.nw), moved(r.radius.ne), moved(r.radius.sw), moved(r.radius.se)};
  return out;
}

std::vector<std::vector<Vec2>> dash_pieces(const std::vector<Vec2>& points, float dash, float gap, float offset) {
  std::vector<std::vector<Vec2>> out;
  if (points.size() < 2) return out;
  if (!(dash > 0) || !(gap > 0) || !std::isfinite(dash) || !std::isfinite(gap)) {
    out.push_back(points);
    return out;
  }
  const float period = dash + gap;
  float phase = std::isfinite(offset) ? std::fmod(offset, period) : 0.0f;
  if (phase < 0) phase += period;
  // `phase` is how far into the current period the walk stands; below `dash` it draws.
  bool drawing = phase < dash;
  float left = drawing ? dash - phase : period - phase;
  std::vector<Vec2> piece;
  if (drawing) piece.push_back(points[0]);
  for (std::size_t i = 1; i < points.size(); ++i) {
    Vec2 from = points[i - 1];
    const Vec2 to = points[i];
    float seg = length(to - from);
    while (seg > left && out.size() < max_pattern_pieces) {
      const Vec2 cut = from + (to - from) * (left / seg);
      if (drawing) {
        piece.push_back(cut);
        out.push_back(std::move(piece));
        piece.clear();
      } else {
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

std::uint32_t straight_color(Color c) {
  const Color s = c.a == 255 ? c : theme::unmultiplied(c);
  return std::uint32_t{s.r} | (std::uint32_t{s.g} << 8) | (std::uint32_t{s.b} << 16) | (std::uint32_t{s.a} << 24);
}

}  // namespace zorl::gui
