/*
 * Paints a miniature window from twelve colours, small icons and single-line labels. The miniature
 * places its parts as fractions of the given rectangle, the icons are drawn on a 24-unit grid
 * fitted into theirs, and the labels are shortened to the width they get. The two shape painters
 * share one test for drawable rectangles and the same arc code. Later shapes cover earlier ones,
 * so the order of the painter calls matters.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "zorl/gui/context.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/text.hpp"
#include "zorl/ui/theme_picker.hpp"

namespace zorl::ui::theme_picker {

namespace {
namespace sample_detail {

bool finite_rect(const Rect& r) {
  return std::isfinite(r.min.x) && std::isfinite(r.min.y) && std::isfinite(r.max.x) && std::isfinite(r.max.y);
}

// The finite test is needed besides the size test: a rectangle reaching to infinity has a width
// above zero, yet would send infinite coordinates to the painter.
bool paintable(const Rect& r) { return finite_rect(r) && r.width() > 0 && r.height() > 0; }

// The four numbers are distances from `o`, not fractions; callers multiply by the width or height
// first.
void bar(const gui::Painter& p, Vec2 o, float x0, float y0, float x1, float y1, Color c, float radius) {
  p.rect_filled({{o.x + x0, o.y + y0}, {o.x + x1, o.y + y1}}, gui::CornerRadii::same(radius), c);
}

// Alpha is halved along with the colour channels, so their proportions stay the same apart from
// rounding. Integer division rounds down: 255 becomes 127.
Color halved(Color c) {
  return {static_cast<std::uint8_t>(c.r / 2), static_cast<std::uint8_t>(c.g / 2), static_cast<std::uint8_t>(c.b / 2),
          static_cast<std::uint8_t>(c.a / 2)};
}

// Points on a circle, y growing downwards, in equal steps from `from` to `to`.
void arc(std::vector<Vec2>& out, Vec2 centre, float radius, double from, double to, int points) {
  // Both ends are included, hence the division by points - 1; `points` must be at least 2. Points
  // are appended, so arcs can be chained, and a `to` below `from` walks the circle the other way.
  for (int i = 0; i < points; ++i) {
    const double a = from + (to - from) * static_cast<double>(i) / static_cast<double>(points - 1);
    out.push_back({centre.x + radius * static_cast<float>(std::cos(a)), centre.y + radius * static_cast<float>(std::sin(a))});
  }
}

}  // namespace sample_detail
}  // namespace

void paint_theme_sample(const gui::Painter& painter, const Rect& rect, const SampleColours& colours, float radius) {
  using namespace sample_detail;
  if (!paintable(rect)) return;
  const Vec2 o = rect.min;
  const float w = rect.width();
  const float h = rect.height();
  // Bar thickness follows the height but stays at 1 or more: a height of 100 gives 4.5 and a bar
  // radius of 2, a height of 10 gives 1 instead of 0.45.
  const float t = std::max(0.045f * h, 1.0f);
  const float rl = std::round(t / 2.0f);
  // NaN is replaced before the clamp to 0..255. The base and the outline use the rounded radius,
  // the top strip the floored one: 6.6 gives 7 and 6.
  const float r = std::min(std::max(std::isnan(radius) ? 0.0f : radius, 0.0f), 255.0f);
  const float r_whole = std::round(r);
  const float r_top = std::floor(r);

  painter.rect_filled(rect, gui::CornerRadii::same(r_whole), colours[1]);
  painter.rect_filled({o, {o.x + w, o.y + 0.15f * h}}, {r_top, r_top, 0, 0}, colours[0]);
  bar(painter, o, 0.10f * w, 0.27f * h, 0.28f * w, 0.27f * h + t, colours[9], rl);
  bar(painter, o, 0.03f * w, 0.375f * h, 0.29f * w, 0.505f * h, colours[10], 2);
  painter.add(gui::shape::Circle{{o.x + 0.065f * w, o.y + 0.44f * h}, 0.7f * t, colours[6], {}});
  bar(painter, o, 0.10f * w, 0.43f * h, 0.24f * w, 0.43f * h + t, colours[8], rl);
  bar(painter, o, 0.10f * w, 0.59f * h, 0.30f * w, 0.59f * h + t, colours[9], rl);

  // The canvas: a vertical gradient as two triangles.
  const Rect canvas{{o.x + 0.32f * w, o.y + 0.15f * h}, rect.max};
  gui::shape::Mesh mesh;
  // Vertices run clockwise from the top left. The upper pair has one colour and the lower pair
  // another, and blending between them makes the gradient; the indices split the area along the
  // diagonal from vertex 0 to vertex 2.
  mesh.vertices = {{canvas.min, {}, colours[2]},
                   {{canvas.max.x, canvas.min.y}, {}, colours[2]},
                   {canvas.max, {}, colours[3]},
                   {{canvas.min.x, canvas.max.y}, {}, colours[3]}};
  mesh.indices = {0, 1, 2, 0, 2, 3};
  painter.add(std::move(mesh));
  if (r > 1) painter.rect_filled({{rect.max.x - r, rect.max.y - r}, rect.max}, {}, colours[3]);

  const Rect dialog{{o.x + 0.42f * w, o.y + 0.30f * h}, {o.x + 0.90f * w, o.y + 0.84f * h}};
  painter.add(gui::shape::Rect{dialog, gui::CornerRadii::same(2), colours[4], {1.0f, colours[5]}, gui::StrokeKind::Middle});
  bar(painter, o, 0.47f * w, 0.39f * h, 0.73f * w, 0.39f * h + 1.2f * t, colours[8], rl);
  bar(painter, o, 0.47f * w, 0.52f * h, 0.81f * w, 0.52f * h + t, colours[9], rl);
  const Rect button{{o.x + 0.64f * w, o.y + 0.64f * h}, {o.x + 0.85f * w, o.y + 0.76f * h}};
  painter.rect_filled(button, gui::CornerRadii::same(2), colours[6]);
  // The button's label is a bar half as wide as the button, measured out from its centre so that
  // it stays centred at any size.
  const Vec2 bc = gui::centre_of(button);
  const float lw = button.width() / 2.0f;
  const float lh = 0.8f * t;
  painter.rect_filled({{bc.x - lw / 2.0f, bc.y - lh / 2.0f}, {bc.x + lw / 2.0f, bc.y + lh / 2.0f}},
                      gui::CornerRadii::same(rl), colours[7]);
  // Drawn after the fills, which would otherwise cover the inner half of the border.
  painter.rect_stroke(rect, gui::CornerRadii::same(r_whole), {1.0f, colours[11]}, gui::StrokeKind::Middle);

  // The name holds the top left corner rounded to whole numbers, so samples whose corners round
  // alike share a name.
  registry::publish_rect(fmt::format("theme_sample:{:.0f},{:.0f}", o.x, o.y), rect);
}

void glyph(const gui::Painter& painter, const Rect& rect, Glyph kind, Color colour) {
  using namespace sample_detail;
  if (!paintable(rect)) return;
  // The shorter side sets the scale and the grid is centred along the longer one: a 48 by 24
  // rectangle gives u = 1 and a grid starting 12 in from the left.
  const float u = std::min(rect.width(), rect.height()) / 24.0f;
  const Vec2 c = gui::centre_of(rect);
  const Vec2 o{c.x - 12.0f * u, c.y - 12.0f * u};
  auto at = [&](float x, float y) { return Vec2{o.x + x * u, o.y + y * u}; };
  const gui::Stroke line{2.0f * u, colour};
  auto seg = [&](float x0, float y0, float x1, float y1, gui::Stroke s) { painter.line({at(x0, y0), at(x1, y1)}, s); };
  auto poly = [&](std::initializer_list<Vec2> pts, gui::Stroke s) {
    std::vector<Vec2> v;
    for (const Vec2 q : pts) v.push_back(at(q.x, q.y));
    painter.line(std::move(v), s);
  };
  // The radius is rounded after scaling: at u = 1, 1.2 becomes 1 and 1.5 becomes 2.
  auto box = [&](float x0, float y0, float x1, float y1, float radius_units, Color fill) {
    painter.rect_filled({at(x0, y0), at(x1, y1)}, gui::CornerRadii::same(std::round(radius_units * u)), fill);
  };
  switch (kind) {
    case Glyph::Sun:
      painter.circle_stroke(at(12, 12), 4.0f * u, line);
      seg(12, 2, 12, 5, line);
      seg(12, 19, 12, 22, line);
      seg(2, 12, 5, 12, line);
      seg(19, 12, 22, 12, line);
      seg(5, 5, 7, 7, line);
      seg(17, 17, 19, 19, line);
      seg(19, 5, 17, 7, line);
      seg(7, 17, 5, 19, line);
      break;
    case Glyph::Moon: {
      std::vector<Vec2> pts;
      pts.reserve(66);
      // The outer arc goes from (20, 14) by the bottom and left to (10, 4), and the inner one
      // returns from there to (20, 14). Centres, radii and angles are matched to make these ends
      // meet, so changing one alone opens the outline.
      arc(pts, at(12.354249f, 11.645751f), 8.0f * u, 0.29870325, 4.4136858, 33);
      arc(pts, at(15, 9), 7.0710678f * u, -3.0 * std::numbers::pi / 4.0, -7.0 * std::numbers::pi / 4.0, 33);
      painter.add(gui::shape::Path{std::move(pts), false, {}, line});
      break;
    }
    case Glyph::Contrast: {
      painter.circle_stroke(at(12, 12), 9.0f * u, line);
      seg(12, 3, 12, 21, line);
      std::vector<Vec2> pts;
      pts.reserve(33);
      // Runs from the top through the right side to the bottom, so the filled half is the right
      // one.
      arc(pts, at(12, 12), 9.0f * u, -std::numbers::pi / 2.0, std::numbers::pi / 2.0, 33);
      painter.add(gui::shape::Path{std::move(pts), true, colour, {}});
      break;
    }
    case Glyph::Display:
      painter.rect_stroke({at(3, 4), at(21, 16)}, gui::CornerRadii::same(std::round(2.0f * u)), line,
                          gui::StrokeKind::Middle);
      seg(8, 20, 16, 20, line);
      seg(12, 16, 12, 20, line);
      break;
    case Glyph::Carousel:
      box(2, 6, 7, 18, 1.2f, halved(colour));
      box(17, 6, 22, 18, 1.2f, halved(colour));
      box(9, 4, 15, 20, 1.5f, colour);
      break;
    case Glyph::Grid:
      box(3, 3, 11, 11, 1.5f, colour);
      box(3, 13, 11, 21, 1.5f, colour);
      box(13, 3, 21, 11, 1.5f, colour);
      box(13, 13, 21, 21, 1.5f, colour);
      break;
    case Glyph::Check: poly({{5, 12}, {10, 17}, {19, 7}}, {3.2f * u, colour}); break;
    case Glyph::Import:
      seg(12, 4, 12, 15, line);
      poly({{7, 10}, {12, 15}, {17, 10}}, line);
      seg(5, 20, 19, 20, line);
      break;
    case Glyph::Previous: poly({{15, 5}, {8, 12}, {15, 19}}, {2.4f * u, colour}); break;
    case Glyph::Next: poly({{9, 5}, {16, 12}, {9, 19}}, {2.4f * u, colour}); break;
    case Glyph::None:
    default: break;
  }
}

void text_at(Region& area, const Rect& rect, std::string_view text, const gui::FontId& font, Color colour,
             std::uint8_t align) {
  // The negated comparisons also turn away NaN sizes, which a test for <= 0 would let through.
  if (!(rect.width() > 0) || !(rect.height() > 0)) return;
  const std::string shown = text::ellipsize_middle(area, text, font, rect.width());
  const gui::Painter clipped = area.painter().narrowed(rect);
  const float cy = (rect.min.y + rect.max.y) * 0.5f;
  // 2 puts the end of the text at the right edge; other values centre it. Both are centred
  // vertically.
  if (align == 2) {
    text::paint_anchored(area.ctx(), clipped, {rect.max.x, cy}, {text::Align::End, text::Align::Centre}, shown, font,
                         colour);
  } else {
    text::paint_anchored(area.ctx(), clipped, gui::centre_of(rect), {text::Align::Centre, text::Align::Centre}, shown,
                         font, colour);
  }
}

}  // namespace zorl::ui::theme_picker
