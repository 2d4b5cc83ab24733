/*
 * Paints the hoop with its fabric and grids, and the artwork backdrop, in screen coordinates.
 * paint_hoop turns the hoop's size in mm into a screen rectangle, makes a Field (rounded rectangle
 * or oval) of it, and gets the ring, shadow and inner shading from grown or shrunk copies of that
 * one shape. paint_grid cuts its lines to the same Field, so they follow the outline that was
 * filled. Later calls paint over earlier ones, so the order of drawing matters throughout. Nothing
 * is kept between calls; the results depend on the arguments alone.
 */
#include "app/canvas/field.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "zorl/gui/geometry.hpp"
#include "zorl/gui/text.hpp"

namespace tavelo::app::canvas {

namespace {
namespace field_detail {

constexpr Color shadow_ink{0, 0, 0, 14};
constexpr Color weave_ink{0, 0, 0, 9};
constexpr Color hoop_grid_ink{4, 5, 7, 26};
constexpr Color snap_grid_ink{2, 3, 4, 14};
constexpr Color block_outline{156, 114, 37, 255};
constexpr Color screw_fill{196, 144, 52, 255};
constexpr Color screw_ink{142, 102, 31, 255};
constexpr Color cap_curve_ink{108, 115, 125, 179};
constexpr Color clip_outline{126, 130, 134, 153};
constexpr float name_size = 11.0f;

// `body` is the ring's outer rim and also fills the clips of a cap hoop, `light` covers most of
// the ring's width, and `grain` is a thin line drawn over that.
struct Ring {
  Color body;
  Color light;
  Color grain;
};

Ring ring_colours(design::HoopShape shape) {
  if (shape == design::HoopShape::Cap) return {{94, 104, 120, 255}, {154, 164, 178, 255}, {168, 173, 179, 204}};
  return {{140, 99, 56, 255}, {185, 138, 85, 255}, {170, 135, 91, 204}};
}

// Scales a colour channel to go with an alpha of 153, which is 255 × 0.6: the channels are
// multiplied by the opacity beforehand, so 140 becomes 84.
std::uint8_t times_06(std::uint8_t c) { return static_cast<std::uint8_t>(std::lround(c * 0.6)); }

// Works on its own copy, so the caller's field stays where it is. A shape that isn't Rounded is
// taken to be an Oval; std::get would throw for a third kind.
Field moved_down(Field f, float dy) {
  if (auto* r = std::get_if<Field::Rounded>(&f.shape)) {
    r->rect.min.y += dy;
    r->rect.max.y += dy;
  } else {
    std::get<Field::Oval>(f.shape).centre.y += dy;
  }
  return f;
}

// The radius a rounded field is drawn with (whole points, 0..255, at most half a side).
float drawn_radius(const Field::Rounded& r) {
  // `cut` uses this radius too, so grid lines end on the outline as painted. A radius of 12.6
  // becomes 13, and a non-finite one 0; in a box 20 points high the 13 is then held to 10.
  const float rounded = std::clamp(std::round(std::isfinite(r.radius) ? r.radius : 0.0f), 0.0f, 255.0f);
  return std::fmin(rounded, 0.5f * std::fmin(r.rect.width(), r.rect.height()));
}

void name_below(gui::Context& ctx, const gui::Painter& painter, const std::string& name, float centre_x, float top,
                Color colour) {
  if (name.empty()) return;
  const auto galley = gui::layout(ctx, name, gui::TextFormat{gui::FontId{name_size, ""}});
  painter.text({centre_x - galley->size().x * 0.5f, top}, galley, colour);
}

// How far a band reaches under the layer drawn over its inner edge, so that edge's
// smoothing never shows what lies below.
constexpr float band_overlap = 1.0f;

// The part of `field` grown by `to` that lies outside it grown by `from`, as a stroke.
void band(const gui::Painter& painter, const Field& field, float from, float to, Color colour) {
  // Written as a negated comparison so that NaN is turned away along with empty and reversed
  // bands.
  if (!(to > from)) return;
  // A stroke lies half on either side of its path, so the path runs midway: a band from 10 to 14
  // is the field grown by 12, stroked 4 wide.
  grown(field, 0.5f * (from + to)).stroke(painter, {to - from, colour});
}

// Design coordinates (mm) of the visible part's edges along one axis, low first.
std::pair<double, double> design_span(const View& view, const gui::Rect& part, bool vertical) {
  // Two opposite corners are enough, and sorting their coordinates gives low before high whichever
  // way the view's axes run.
  const geom::Pt a = view.w({part.min.x, part.min.y});
  const geom::Pt b = view.w({part.max.x, part.max.y});
  if (vertical) return {std::fmin(a.x, b.x), std::fmax(a.x, b.x)};
  return {std::fmin(a.y, b.y), std::fmax(a.y, b.y)};
}

// A grid line at design coordinate `at` (x for a vertical line), cut to the field and
// kept within the visible part.
void grid_line(const gui::Painter& painter, const View& view, const Field& field, const gui::Rect& part, double at,
               bool vertical, gui::Stroke stroke) {
  const ScreenPt p = vertical ? view.s({at, 0.0}) : view.s({0.0, at});
  const float s = vertical ? p.x : p.y;
  if (vertical ? (s < part.min.x || s > part.max.x) : (s < part.min.y || s > part.max.y)) return;
  const auto run = cut(field, s, vertical);
  if (!run) return;
  // Held to the visible part too: the clip hides the rest, and huge zooms keep small numbers.
  const float from = std::fmax(run->from, vertical ? part.min.y : part.min.x);
  const float to = std::fmin(run->to, vertical ? part.max.y : part.max.x);
  // After clamping, a line whose run lies wholly beyond the visible part has its ends reversed and
  // is dropped here.
  if (!(from <= to)) return;
  if (vertical) {
    painter.add(gui::shape::Segment{{s, from}, {s, to}, stroke});
  } else {
    painter.add(gui::shape::Segment{{from, s}, {to, s}, stroke});
  }
}

}  // namespace field_detail
}  // namespace

// The hoop is centred on the design's origin, so a width of 100 mm spans -50 to 50. The corners
// are sorted per axis to give a proper rectangle even if the view flips one.
gui::Rect hoop_rect(const View& view, double width_mm, double height_mm) {
  const ScreenPt a = view.s({-width_mm / 2.0, -height_mm / 2.0});
  const ScreenPt b = view.s({width_mm / 2.0, height_mm / 2.0});
  return {{std::fmin(a.x, b.x), std::fmin(a.y, b.y)}, {std::fmax(a.x, b.x), std::fmax(a.y, b.y)}};
}

Field hoop_field(design::HoopShape shape, const gui::Rect& rect) {
  switch (shape) {
    case design::HoopShape::Round:
      return Field{Field::Oval{gui::centre_of(rect), {rect.width() * 0.5f, rect.height() * 0.5f}}};
    case design::HoopShape::Cap:
      return Field{Field::Rounded{rect, std::fmin(0.08f * rect.height(), 12.0f)}};
    case design::HoopShape::Rect:
    default:
      // Corners take 16 % of the shorter side, up to 90 points: a 200 by 400 rectangle gets 32.
      // Shapes without a case of their own land here as well.
      return Field{Field::Rounded{rect, std::fmin(0.16f * std::fmin(rect.width(), rect.height()), 90.0f)}};
  }
}

// A negative `d` shrinks the field. Adding `d` to a corner radius too keeps the outline parallel
// to the old one; for an oval with unequal radii the result is only nearly parallel.
Field grown(const Field& field, float d) {
  if (const auto* r = std::get_if<Field::Rounded>(&field.shape)) {
    gui::Rect g = gui::expanded(r->rect, d);
    // Shrinking past nothing would swap the edges, so both move to the middle: 10 wide shrunk by 6
    // on either side ends as zero width at the old centre.
    if (g.max.x < g.min.x) g.min.x = g.max.x = 0.5f * (r->rect.min.x + r->rect.max.x);
    if (g.max.y < g.min.y) g.min.y = g.max.y = 0.5f * (r->rect.min.y + r->rect.max.y);
    return Field{Field::Rounded{g, std::fmax(r->radius + d, 0.0f)}};
  }
  const auto& o = std::get<Field::Oval>(field.shape);
  return Field{Field::Oval{o.centre, {std::fmax(o.radii.x + d, 0.0f), std::fmax(o.radii.y + d, 0.0f)}}};
}

// Follows the zoom between two limits: a zoom of 1 gives 12 points, 3 gives 21 and 5 gives 30.
float ring_width(float zoom) { return std::clamp(zoom * 7.0f, 12.0f, 30.0f); }

// Finds where a straight line crosses the field. `at` is an x for a vertical line and a y for a
// horizontal one, and the span returned lies on the other axis; nullopt means no crossing.
std::optional<Span> cut(const Field& field, float at, bool vertical) {
  if (const auto* o = std::get_if<Field::Oval>(&field.shape)) {
    const float c_along = vertical ? o->centre.x : o->centre.y;
    const float c_across = vertical ? o->centre.y : o->centre.x;
    const float r_along = vertical ? o->radii.x : o->radii.y;
    const float r_across = vertical ? o->radii.y : o->radii.x;
    const float t = (at - c_along) / std::fmax(r_along, 0.001f);
    if (!(std::fabs(t) < 1.0f)) return std::nullopt;
    const float half = r_across * std::sqrt(1.0f - t * t);
    return Span{c_across - half, c_across + half};
  }
  const auto& r = std::get<Field::Rounded>(field.shape);
  const float lo = vertical ? r.rect.min.x : r.rect.min.y;
  const float hi = vertical ? r.rect.max.x : r.rect.max.y;
  if (!(at >= lo && at <= hi)) return std::nullopt;
  const float rho = field_detail::drawn_radius(r);
  const float d = std::fmax(std::fmax(lo + rho - at, at - (hi - rho)), 0.0f);
  const float k = rho - std::sqrt(std::fmax(rho * rho - d * d, 0.0f));
  const float from = (vertical ? r.rect.min.y : r.rect.min.x) + k;
  const float to = (vertical ? r.rect.max.y : r.rect.max.x) - k;
  return Span{from, to};
}

double hoop_grid_step(float zoom) { return zoom > 9.0f ? 5.0 : 10.0; }

// Picks the finest step whose lines stay at least 10 points apart: at a zoom of 6, 1 mm gives 6
// points and 2 mm gives 12, so 2 is returned. Below a zoom of 2 none qualifies and 10 is used.
double snap_grid_step(float zoom) {
  for (const double u : {0.1, 0.2, 0.5, 1.0, 2.0, 5.0}) {
    if (u * static_cast<double>(zoom) >= 10.0) return u;
  }
  return 10.0;
}

void paint_grid(const gui::Painter& painter, const View& view, const gui::Rect& canvas, const Field& field,
                const gui::Rect& hoop, float inset, double hoop_width, double hoop_height, GridSwitches switches) {
  using field_detail::design_span;
  using field_detail::grid_line;
  if (!switches.grid) return;
  const gui::Rect part = gui::intersect(hoop, canvas);
  // The loops below get their bounds from the view, so an empty part or a zoom that isn't finite
  // and positive has to stop here.
  if (!gui::is_positive(part) || !std::isfinite(view.zoom) || view.zoom <= 0.0) return;
  const gui::Painter clipped = painter.narrowed(part);
  // Lines end a little short of the edge, in proportion to the ring: a ring of 30 points gives
  // 4.5. An inset of 0 leaves the field as it is.
  const Field inner = grown(field, -std::fmin(0.15f * inset, 6.0f));

  if (view.zoom_f32 >= 7.0f) {
    const gui::Stroke weave{1.0f, field_detail::weave_ink};
    for (const bool vertical : {true, false}) {
      const auto [lo, hi] = design_span(view, part, vertical);
      // Starting at a whole millimetre ties the weave to the design, so it moves with the view
      // when panned. A step of 0.5 is exact in binary and adds up without drift.
      for (double at = std::floor(lo); at < hi; at += 0.5) grid_line(clipped, view, inner, part, at, vertical, weave);
    }
  }

  const double step = hoop_grid_step(view.zoom_f32);
  for (const bool vertical : {true, false}) {
    const double half = (vertical ? hoop_width : hoop_height) / 2.0;
    if (!std::isfinite(half) || half < 0.0) continue;
    const auto [lo, hi] = design_span(view, part, vertical);
    // Only the lines that can show: the hoop's multiples that also lie in the visible part.
    const double first = std::ceil(std::fmax(-half, lo) / step);
    const double last = std::floor(std::fmin(half, hi) / step);
    for (double k = first; k <= last; k += 1.0) {
      const double at = k * step;
      grid_line(clipped, view, inner, part, at, vertical,
                {at == 0.0 ? 1.4f : 1.0f, field_detail::hoop_grid_ink});
    }
  }

  const double u = snap_grid_step(view.zoom_f32);
  // Skipped when it would merely repeat the hoop grid: below a zoom of 2 both steps are 10 mm.
  if (switches.snap_grid && u < step) {
    const gui::Stroke snap{1.0f, field_detail::snap_grid_ink};
    for (const bool vertical : {true, false}) {
      const auto [lo, hi] = design_span(view, part, vertical);
      const double last = std::floor(hi / u);
      // Multiplies an index instead of adding up `u`, because steps such as 0.1 aren't exact in
      // binary and their error would grow along the row.
      for (double i = std::ceil(lo / u); i <= last; i += 1.0) grid_line(clipped, view, inner, part, i * u, vertical, snap);
    }
  }
}

std::optional<Color> backdrop_tint(double opacity) {
  // NaN fails this comparison as well and gives no tint.
  if (!(opacity > 0.01)) return std::nullopt;
  const auto v = static_cast<std::uint8_t>(std::floor(std::clamp(opacity * 255.0, 0.0, 255.0)));
  // The same value goes into colour and alpha, which fades the image without changing its hue: an
  // opacity of 0.5 gives 127 in all four channels.
  return Color{v, v, v, v};
}

void paint_hoop(gui::Context& ctx, const gui::Painter& painter, const View& view, const HoopScene& scene,
                const zorl::theme::Tokens& tokens) {
  using namespace field_detail;
  const gui::Rect canvas{{static_cast<float>(view.screen.min.x), static_cast<float>(view.screen.min.y)},
                         {static_cast<float>(view.screen.max.x), static_cast<float>(view.screen.max.y)}};
  painter.rect_filled(canvas, {}, tokens.viewport_top);

  const gui::Rect rect = hoop_rect(view, scene.hoop.width, scene.hoop.height);
  const Field field = hoop_field(scene.hoop.shape, rect);
  const Color fabric{scene.fabric.r, scene.fabric.g, scene.fabric.b, 255};
  const float centre_x = gui::centre_of(rect).x;

  if (!scene.wooden) {
    field.fill(painter, fabric);
    field.stroke(painter, {1.5f, tokens.control_border});
    name_below(ctx, painter, scene.hoop.name, centre_x, rect.max.y + 8.0f, tokens.text_dim);
    paint_grid(painter, view, canvas, field, rect, 0.0f, scene.hoop.width, scene.hoop.height, scene.grid);
    return;
  }

  const float w = ring_width(view.zoom_f32);
  const bool cap = scene.hoop.shape == design::HoopShape::Cap;
  const Ring ring = ring_colours(scene.hoop.shape);
  // The shadow's six steps and the ring's two woods would each fill the whole hoop, which
  // a software renderer pays for pixel by pixel: each is drawn as the band of it that
  // shows (a point past the padding outside the next layer up), which looks the same.
  for (int i = 0; i < 6; ++i) {
    // Steps sink and widen together. For a ring of 20 the first band covers 15 to 20 around a
    // field moved down by 4, the last 10 to 27.5 around one moved by 9. At the top the last
    // reaches just 18.5, so the shadow shows at the sides and below.
    const float down = 4.0f + static_cast<float>(i);
    // The body covers all of this step that lies within w of the field, so within
    // w - down of the moved field.
    band(painter, moved_down(field, down), w - down - band_overlap, w + 1.5f * static_cast<float>(i), shadow_ink);
  }
  // The rim is painted before the lighter wood, which covers its inner point of overlap and leaves
  // 1.5 points showing. The light band in turn reaches 1 point into the field, where the fabric
  // fill covers it.
  band(painter, field, w - 1.5f - band_overlap, w, ring.body);
  band(painter, field, -band_overlap, w - 1.5f, ring.light);
  grown(field, 0.58f * w).stroke(painter, {1.2f, ring.grain});
  grown(field, 0.42f * w)
      .stroke(painter, {1.0f, Color{times_06(ring.body.r), times_06(ring.body.g), times_06(ring.body.b), 153}});
  field.fill(painter, fabric);
  constexpr std::uint8_t inner_alpha[] = {26, 21, 16, 11, 6};
  for (int i = 0; i < 5; ++i) {
    // Five strokes lie side by side, from 0 to 1.5 points inside the edge up to 6 to 7.5, each
    // fainter than the one before. They come after the fabric fill, which would hide them.
    grown(field, -(0.75f + 1.5f * static_cast<float>(i))).stroke(painter, {1.5f, Color{0, 0, 0, inner_alpha[i]}});
  }
  paint_grid(painter, view, canvas, field, rect, w, scene.hoop.width, scene.hoop.height, scene.grid);

  const gui::Rect outer = gui::expanded(rect, w);
  if (!cap) {
    const float bw = std::fmax(2.6f * w, 30.0f);
    const float bh = 1.25f * w;
    // The block straddles the ring's top edge. For a ring of 20 it is 25 high and centred 4 points
    // below that edge, so it sticks out 8.5 above it.
    const float cy = outer.min.y + 0.2f * w;
    const gui::Rect block{{centre_x - bw / 2, cy - bh / 2}, {centre_x + bw / 2, cy + bh / 2}};
    const gui::Rect shadow{{block.min.x, block.min.y + 2.0f}, {block.max.x, block.max.y + 2.0f}};
    painter.rect_filled(shadow, gui::CornerRadii::same(5.0f), Color{0, 0, 0, 60});
    painter.rect_filled(block, gui::CornerRadii::same(5.0f), scene.tension_block);
    painter.rect_stroke(block, gui::CornerRadii::same(5.0f), {1.0f, block_outline}, gui::StrokeKind::Middle);
    const gui::Vec2 screw{centre_x, cy - 0.35f * w};
    painter.add(gui::shape::Circle{screw, 0.42f * w, screw_fill, {1.0f, screw_ink}});
    painter.add(gui::shape::Segment{{screw.x - 0.22f * w, screw.y}, {screw.x + 0.22f * w, screw.y}, {1.5f, screw_ink}});
    name_below(ctx, painter, scene.hoop.name, centre_x, outer.max.y + 10.0f, tokens.text_dim);
    return;
  }
  // The middle point of the curve under a cap hoop; the name is placed from it too, so moving it
  // shifts both.
  const gui::Vec2 control{centre_x, outer.max.y + 2.4f * w};
  painter.add(gui::shape::Curve{{{outer.min.x - 0.4f * w, outer.max.y + 0.3f * w},
                                 control,
                                 {outer.max.x + 0.4f * w, outer.max.y + 0.3f * w}},
                                false,
                                {},
                                {2.0f, cap_curve_ink}});
  const float clip_h = std::fmax(rect.height() * 0.5f, 14.0f);
  const float mid_y = gui::centre_of(rect).y;
  // The two clips sit against the outside of the ring, 8 points wide, centred on the hoop's
  // height.
  for (const gui::Rect clip : {gui::Rect{{outer.min.x - 8.0f, mid_y - clip_h / 2}, {outer.min.x, mid_y + clip_h / 2}},
                               gui::Rect{{outer.max.x, mid_y - clip_h / 2}, {outer.max.x + 8.0f, mid_y + clip_h / 2}}}) {
    painter.rect_filled(clip, gui::CornerRadii::same(3.0f), ring.body);
    painter.rect_stroke(clip, gui::CornerRadii::same(3.0f), {1.0f, clip_outline}, gui::StrokeKind::Middle);
  }
  name_below(ctx, painter, scene.hoop.name, centre_x, control.y + 8.0f, tokens.text_dim);
}

void paint_backdrop(const gui::Painter& painter, const View& view, const design::Backdrop& backdrop,
                    const Artwork& art) {
  const auto tint = backdrop_tint(backdrop.opacity);
  // The pixel sizes have to be positive because the width is a divisor below; the negated tests
  // turn NaN away too.
  if (!backdrop.visible || !tint || !art.texture || !(art.width_px > 0.0f) || !(art.height_px > 0.0f)) return;
  const double w = backdrop.width_mm;
  // The stored width sets the scale and the height follows from the pixels: 100 mm wide with 800
  // by 400 pixels gives 50 mm.
  const double h = w * static_cast<double>(art.height_px) / static_cast<double>(art.width_px);
  if (!std::isfinite(w) || !std::isfinite(h) || w <= 0.0) return;
  geom::BBox box;
  box.include({backdrop.center.x - w / 2.0, backdrop.center.y - h / 2.0});
  box.include({backdrop.center.x + w / 2.0, backdrop.center.y + h / 2.0});
  const Rect r = view.rect(box);
  painter.image(art.texture, {{r.min_x, r.min_y}, {r.max_x, r.max_y}}, {{0, 0}, {1, 1}}, *tint);
}

}  // namespace tavelo::app::canvas
