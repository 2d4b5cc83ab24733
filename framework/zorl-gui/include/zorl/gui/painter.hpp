// The painter of the layer: zorl-theme's Painter and every shape the screens draw, over
// the toolkit's draw list or over a recording that keeps the shapes as given (for
// tests). Colours are premultiplied here; they turn straight once, at the draw list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "zorl/gui/geometry.hpp"
#include "zorl/gui/style.hpp"
#include "zorl/gui/textures.hpp"
#include "zorl/theme/bevel.hpp"

namespace zorl::gui {

struct Galley;

// Where a rectangle's stroke lies: centred on the outline, inside it or outside it.
enum class StrokeKind : std::uint8_t { Middle, Inside, Outside };

namespace shape {
struct Segment {
  Vec2 a, b;
  Stroke stroke;
  friend bool operator==(const Segment&, const Segment&) = default;
};
// A polyline or polygon. A fill is drawn as a convex polygon.
struct Path {
  std::vector<Vec2> points;
  bool closed = false;
  Color fill;
  Stroke stroke;
  friend bool operator==(const Path&, const Path&) = default;
};
struct Rect {
  gui::Rect rect;
  CornerRadii radius;
  Color fill;
  Stroke stroke;
  StrokeKind stroke_kind = StrokeKind::Middle;
  friend bool operator==(const Rect&, const Rect&) = default;
};
// Dashes along a polyline; the pattern runs on across its vertices.
struct Dashed {
  std::vector<Vec2> points;
  Stroke stroke;
  float dash = 4;
  float gap = 4;
  float offset = 0;  // how far into the pattern the line starts
  friend bool operator==(const Dashed&, const Dashed&) = default;
};
// Round dots along a polyline, `spacing` apart from centre to centre, across vertices.
struct Dotted {
  std::vector<Vec2> points;
  float radius = 1;
  float spacing = 4;
  Color color;
  friend bool operator==(const Dotted&, const Dotted&) = default;
};
struct Circle {
  Vec2 centre;
  float radius = 0;
  Color fill;
  Stroke stroke;
  friend bool operator==(const Circle&, const Circle&) = default;
};
struct Ellipse {
  Vec2 centre;
  Vec2 radius;
  Color fill;
  Stroke stroke;
  friend bool operator==(const Ellipse&, const Ellipse&) = default;
};
// A quadratic (3 points) or cubic (4 points) Bezier curve.
struct Curve {
  std::vector<Vec2> points;
  bool closed = false;
  Color fill;
  Stroke stroke;
  friend bool operator==(const Curve&, const Curve&) = default;
};
// Laid-out text with its top-left corner at `pos`; glyphs take `color` unless the
// galley's own sections say otherwise.
struct Text {
  Vec2 pos;
  std::shared_ptr<const Galley> galley;
  Color color;
  friend bool operator==(const Text&, const Text&) = default;
};
struct Image {
  TextureHandle texture;
  gui::Rect rect;
  gui::Rect uv{{0, 0}, {1, 1}};
  Color tint = theme::white;
  friend bool operator==(const Image&, const Image&) = default;
};
struct Vertex {
  Vec2 pos;
  Vec2 uv;
  Color color;
  friend bool operator==(const Vertex&, const Vertex&) = default;
};
// Triangles of any size; the draw list takes them in batches it can index.
struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle
  TextureHandle texture;               // none: plain colour
  friend bool operator==(const Mesh&, const Mesh&) = default;
};
// Meshes built once and handed over by reference frame after frame: the draw list takes
// each batch as it is, so every batch stays below 65,536 vertices (a larger or broken one
// is split as a `Mesh` would be). A recording keeps the pointer, not a copy. The
// batches are drawn moved by `offset`, so a view that only pans hands over the same
// batches with another offset. Batches once handed over are never changed in place: a
// change goes to a copy.
struct SharedMeshes {
  std::shared_ptr<const std::vector<Mesh>> batches;
  Vec2 offset;
  friend bool operator==(const SharedMeshes&, const SharedMeshes&) = default;
};
// Straight pieces of line kept in a drawing's own units and drawn as quads across them,
// so that one set serves every view: `StrokeView` maps the units to the screen and gives
// the width the pieces take there. A piece's style says how wide it is as a share of
// that width (plus a fixed part, up to a cap) and how far it is moved up and to the left,
// in that width; it takes its `below` colour while the width is at most the set's
// `split` and its `above` colour beyond. A colour with no alpha, or a piece shorter than
// 0.01 point on screen, draws nothing.
struct StrokeStyle {
  float across = 1;   // share of the view's width
  float fixed = 0;    // points added to it
  float cap = 1e30f;  // points at most
  float shift = 0;    // up and left by this share of the view's width
  friend bool operator==(const StrokeStyle&, const StrokeStyle&) = default;
};
struct Stroke {
  Vec2 a, b;
  Color below, above;
  std::uint8_t style = 0;
  friend bool operator==(const Stroke&, const Stroke&) = default;
};
// A run of pieces with the bounds of their ends, so a view can leave out a run it misses;
// at most `max_stroke_run` pieces.
struct StrokeBatch {
  std::vector<Stroke> strokes;
  gui::Rect bounds{{1e30f, 1e30f}, {-1e30f, -1e30f}};
  void add(const Stroke& s);
  friend bool operator==(const StrokeBatch&, const StrokeBatch&) = default;
};
// A paired set holds its pieces two by two, and the second of each pair draws nothing
// at a width up to the split (a renderer may leave it out then).
struct StrokeSet {
  std::vector<StrokeStyle> styles;  // at most `max_stroke_styles`
  float split = 0;
  bool paired = false;
  std::vector<StrokeBatch> batches;
  friend bool operator==(const StrokeSet&, const StrokeSet&) = default;
};
inline constexpr std::size_t max_stroke_styles = 8;
inline constexpr std::size_t max_stroke_run = 16'384;
// Screen point = origin + scale * unit, each axis on its own (a negative scale flips it).
struct StrokeView {
  Vec2 scale{1, 1};
  Vec2 origin;
  float width = 1;
  friend bool operator==(const StrokeView&, const StrokeView&) = default;
};
// A stroke set handed over by reference frame after frame, as `SharedMeshes` are: a new
// view or an offset changes nothing in the set, so a renderer keeping it on the graphics
// card sends it once. Drawn moved by `offset` after the view.
struct SharedStrokes {
  std::shared_ptr<const StrokeSet> set;
  StrokeView view;
  Vec2 offset;
  friend bool operator==(const SharedStrokes&, const SharedStrokes&) = default;
};
// The quads a stroke set draws through its view and offset, in screen points: four
// vertices and two triangles a piece drawn, in the set's order, in batches below 65,536
// vertices; runs wholly outside `cull` (when given) are left out. What the draw list
// draws when no renderer takes the set, and what a renderer's own drawing matches.
std::vector<Mesh> stroke_meshes(const SharedStrokes& strokes, const gui::Rect* cull = nullptr);
// The width of one style's pieces at a view's width.
inline float stroke_width(const StrokeStyle& style, float width) {
  const float w = style.across * width + style.fixed;
  return w < style.cap ? w : style.cap;
}
// What the recording keeps where shapes drawn since a mark were reflected about x = axis
// (about y = axis when vertical).
struct Reflection {
  std::size_t from = 0;
  float axis = 0;
  bool vertical = false;
  friend bool operator==(const Reflection&, const Reflection&) = default;
};
// What the recording keeps where shapes drawn since a mark were turned about `pivot` by
// `degrees` (positive turns clockwise on screen, y growing down).
struct Rotation {
  std::size_t from = 0;
  Vec2 pivot;
  float degrees = 0;
  friend bool operator==(const Rotation&, const Rotation&) = default;
};
struct Noop {
  friend bool operator==(const Noop&, const Noop&) = default;
};
}  // namespace shape

using Shape = std::variant<shape::Noop, shape::Segment, shape::Path, shape::Rect, shape::Dashed, shape::Dotted,
                           shape::Circle, shape::Ellipse, shape::Curve, shape::Text, shape::Image, shape::Mesh,
                           shape::Reflection, shape::Rotation, shape::SharedMeshes, shape::SharedStrokes>;

// A renderer that keeps the batches of `SharedMeshes` on the graphics card from frame to
// frame and draws them there moved by their offset, so the same batches cost no copy
// and no upload. The host sets one on the context; without one the vertices go into the
// draw list. Untextured batches only.
class MeshBackend {
 public:
  virtual ~MeshBackend() = default;
  // Draws `meshes` within `clip` (device pixels from the top left) while the frame's
  // draw data is rendered.
  virtual void draw(const shape::SharedMeshes& meshes, const gui::Rect& clip) = 0;
  // The same for a stroke set, drawn through its view.
  virtual void draw(const shape::SharedStrokes& strokes, const gui::Rect& clip) = 0;
};

// For a host that keeps its picture between frames: the shared meshes or strokes that a
// command of the draw data, with this callback and its data, hands to the mesh backend;
// null for any other command.
const std::variant<shape::SharedMeshes, shape::SharedStrokes>* backend_draw_of(const void* callback, const void* data);

// A shape with the clip rect it was drawn under.
struct ClippedShape {
  Shape shape;
  gui::Rect clip;
  friend bool operator==(const ClippedShape&, const ClippedShape&) = default;
};

// A place kept in the drawing order for a shape given later (a background sized by
// its contents).
struct ShapeSlot {
  std::size_t index = 0;
};
// A point in the drawing to reflect back to.
struct PaintMark {
  std::size_t shapes = 0;
  std::size_t vertices = 0;
};

// What the shapes go to: the toolkit's draw list or a recording.
class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void add(const Shape& shape, const gui::Rect& clip) = 0;
  virtual ShapeSlot reserve(const gui::Rect& clip) = 0;
  virtual void fill(ShapeSlot slot, const Shape& shape) = 0;
  virtual PaintMark mark() = 0;
  // Mirrors what was drawn since the mark about the line x = axis (left to right), or
  // about y = axis (upside down) when `vertical`.
  virtual void reflect_since(const PaintMark& mark, float axis, bool vertical) = 0;
  // Turns what was drawn since the mark about `pivot` by `degrees`, clockwise on screen
  // for a positive angle (-90 makes text read from bottom to top).
  virtual void rotate_since(const PaintMark& mark, Vec2 pivot, float degrees) = 0;
};

// A painter draws through a canvas within a clip rect; narrower painters share the canvas.
class Painter : public theme::Painter {
 public:
  Painter(Canvas& canvas, const gui::Rect& clip) : canvas_(&canvas), clip_(clip) {}

  const gui::Rect& clip_rect() const { return clip_; }
  // The same canvas, clipped to the intersection with `rect`.
  Painter narrowed(const gui::Rect& rect) const { return Painter(*canvas_, intersect(clip_, rect)); }
  Canvas& canvas() const { return *canvas_; }

  void add(Shape shape) const { canvas_->add(shape, clip_); }

  // zorl-theme's painter.
  void line_segment(Vec2 a, Vec2 b, float width, Color color) override;
  void circle_filled(Vec2 centre, float radius, Color color) override;

  void line(std::vector<Vec2> points, Stroke stroke) const;
  void rect_filled(const gui::Rect& rect, const CornerRadii& radius, Color fill) const;
  void rect_stroke(const gui::Rect& rect, const CornerRadii& radius, Stroke stroke, StrokeKind kind) const;
  void circle_stroke(Vec2 centre, float radius, Stroke stroke) const;
  void dashed(std::vector<Vec2> points, Stroke stroke, float dash, float gap, float offset = 0) const;
  void dotted(std::vector<Vec2> points, float radius, float spacing, Color color) const;
  void text(Vec2 pos, std::shared_ptr<const Galley> galley, Color color) const;
  void image(TextureHandle texture, const gui::Rect& rect, const gui::Rect& uv, Color tint) const;

  ShapeSlot reserve() const { return canvas_->reserve(clip_); }
  void fill(ShapeSlot slot, Shape shape) const { canvas_->fill(slot, shape); }
  PaintMark mark() const { return canvas_->mark(); }
  void reflect_since(const PaintMark& mark, float axis, bool vertical = false) const {
    canvas_->reflect_since(mark, axis, vertical);
  }
  void rotate_since(const PaintMark& mark, Vec2 pivot, float degrees) const {
    canvas_->rotate_since(mark, pivot, degrees);
  }

 private:
  Canvas* canvas_;
  gui::Rect clip_;
};

// A canvas that keeps every shape as given, for tests and for the frame driver.
// Its members that make, copy or drop shapes are compiled once, in painter.cpp: those of
// a variant of this many kinds are costly to compile, and every unit that paints would
// make them again.
class RecordingCanvas final : public Canvas {
 public:
  RecordingCanvas();
  ~RecordingCanvas() override;
  RecordingCanvas(const RecordingCanvas&) = delete;
  RecordingCanvas& operator=(const RecordingCanvas&) = delete;
  void add(const Shape& shape, const gui::Rect& clip) override;
  ShapeSlot reserve(const gui::Rect& clip) override;
  void fill(ShapeSlot slot, const Shape& shape) override;
  PaintMark mark() override { return {shapes_.size(), 0}; }
  void reflect_since(const PaintMark& mark, float axis, bool vertical) override;
  void rotate_since(const PaintMark& mark, Vec2 pivot, float degrees) override;

  const std::vector<ClippedShape>& shapes() const { return shapes_; }
  std::vector<ClippedShape> take();

 private:
  std::vector<ClippedShape> shapes_;
};

// A painter with its own recording: RecordingPainter p; draw; p.shapes().
class RecordingPainter final : public Painter {
 public:
  explicit RecordingPainter(const gui::Rect& clip = {{-1e9f, -1e9f}, {1e9f, 1e9f}})
      : Painter(recording_, clip) {}
  RecordingPainter(const RecordingPainter&) = delete;
  RecordingPainter& operator=(const RecordingPainter&) = delete;
  const std::vector<ClippedShape>& shapes() const { return recording_.shapes(); }

 private:
  RecordingCanvas recording_;
};

// ---- what the draw list is given (shared by the canvas and its tests) ----

// The outline a rectangle's stroke follows for its kind: the rect itself for a centred
// stroke, half the width in or out (radii moved with it, never below 0) otherwise.
shape::Rect stroke_outline(const shape::Rect& r);

// The pieces a dash pattern cuts from a polyline, each a polyline of its own; the pattern
// runs on across vertices. Degenerate patterns (dash or gap not positive) give the line
// whole; at most 100,000 pieces (and dots below) come from one line.
std::vector<std::vector<Vec2>> dash_pieces(const std::vector<Vec2>& points, float dash, float gap, float offset);

// The dot centres along a polyline, `spacing` apart along the line, starting at its first point.
std::vector<Vec2> dot_centres(const std::vector<Vec2>& points, float spacing);

// Splits a mesh into pieces of fewer than `max_vertices` vertices each (triangles kept
// whole, shared vertices copied into each piece that uses them).
std::vector<shape::Mesh> mesh_batches(const shape::Mesh& mesh, std::size_t max_vertices = 65535);

// `p` turned about `pivot` by `degrees`, clockwise on screen for a positive angle.
Vec2 rotated(Vec2 p, Vec2 pivot, float degrees);

// The straight-alpha 32-bit colour of the draw list (red in the low byte).
std::uint32_t straight_color(Color premultiplied);

}  // namespace zorl::gui
