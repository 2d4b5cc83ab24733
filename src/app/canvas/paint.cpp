/*
 * Draws the canvas's recurring marks and turns design geometry into lines the painter can stroke.
 * An object's nodes are flattened to polylines in millimetres, mapped through the view to screen
 * points, cut up by strokeable_runs and only then handed to the painter. Clicks of an unfinished
 * line take a shorter path: draft_nodes turns them into nodes and two_edges deals those same nodes
 * out to two rails. Within each drawing function later shapes cover earlier ones, so the order of
 * the painter calls is part of the look.
 */
#include "app/canvas/paint.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

#include "design/paths/node_path.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/tokens.hpp"

namespace tavelo::app::canvas {

namespace {
namespace paint_detail {

constexpr float outline_width = 1.2f;
constexpr float label_text_size = 11.0f;

// White or black at a share of opacity, premultiplied: every channel is the alpha.
constexpr Color white_at(std::uint8_t a) { return {a, a, a, a}; }
constexpr Color black_at(std::uint8_t a) { return {0, 0, 0, a}; }

// A NaN width already fails the first comparison; the isfinite test is there for an infinite one,
// which would pass it.
bool visible(gui::Stroke s) { return s.width > 0 && s.color.a > 0 && std::isfinite(s.width); }

Vec2 screen_point(const View& view, Pt p) {
  const ScreenPt s = view.s(p);
  return {s.x, s.y};
}

// `half` is the distance from the centre to a corner, so the diamond is twice that wide and high.
void diamond(const gui::Painter& painter, Vec2 c, float half, Color fill, gui::Stroke outline) {
  gui::shape::Path path;
  path.points = {{c.x, c.y - half}, {c.x + half, c.y}, {c.x, c.y + half}, {c.x - half, c.y}};
  path.closed = true;
  path.fill = fill;
  path.stroke = outline;
  painter.add(path);
}

// Rectangles that merely share an edge count as touching, because the comparisons include
// equality.
bool touches(const gui::Rect& a, const gui::Rect& b) {
  return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y;
}

// Blanks inside the text stay. The back is stripped first, so a text of blanks alone is already
// empty when the front is scanned and substr(0) returns an empty string.
std::string trimmed(std::string s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && blank(s.back())) s.pop_back();
  std::size_t start = 0;
  while (start < s.size() && blank(s[start])) ++start;
  return s.substr(start);
}

std::shared_ptr<const gui::Galley> small_text(gui::Context& ctx, std::string_view text) {
  return gui::layout(ctx, text, gui::TextFormat{gui::FontId{label_text_size, ""}});
}

// The outlines of an object as world polylines, flattened within `tol` millimetres.
std::vector<design::Polyline> outlines(const design::EmbObject& object, double tol) {
  std::vector<design::Polyline> out;
  // One branch per shape type. Only the last one ignores `tol`: those paths come from the object
  // as they are.
  std::visit(
      [&](const auto& s) {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, design::Path>) {
          out.emplace_back(design::paths::flatten_tol(s.nodes, s.closed, tol), s.closed);
        } else if constexpr (std::is_same_v<S, design::Area>) {
          out = display_paths(s.rings, tol);
        } else if constexpr (std::is_same_v<S, design::Column>) {
          std::vector<Pt> ring = design::paths::flatten_tol(s.left, false, tol);
          std::vector<Pt> right = design::paths::flatten_tol(s.right, false, tol);
          // The right rail is appended backwards so that the ring runs up one side and down the
          // other. In its own order the outline would cross itself between the rail ends.
          ring.insert(ring.end(), right.rbegin(), right.rend());
          out.emplace_back(std::move(ring), true);
        } else {
          out = object.paths();
        }
      },
      object.shape.as_variant());
  return out;
}

}  // namespace paint_detail
}  // namespace

// All four channels take the same factor because the colour is premultiplied; scaling the alpha
// alone would change the hue's strength. White at 0.55 gives 140.25, so 140 in each channel. The
// clamp keeps a share above 1 or below 0 from wrapping round in the 8-bit cast.
Color faded(Color c, double share) {
  const auto scaled = [&](std::uint8_t v) {
    const double s = std::round(static_cast<double>(v) * share);
    return static_cast<std::uint8_t>(std::clamp(s, 0.0, 255.0));
  };
  return {scaled(c.r), scaled(c.g), scaled(c.b), scaled(c.a)};
}

void Field::fill(const gui::Painter& painter, Color colour) const {
  if (const auto* r = std::get_if<Rounded>(&shape)) {
    // A radius that is not finite becomes 0 before rounding, since clamp would let a NaN through.
    // The result is a whole number from 0 to 255, and stroke() works it out the same way so that
    // edge and fill meet.
    const float radius = std::clamp(std::round(std::isfinite(r->radius) ? r->radius : 0.0f), 0.0f, 255.0f);
    painter.rect_filled(r->rect, gui::CornerRadii::same(radius), colour);
    return;
  }
  const Oval& o = std::get<Oval>(shape);
  painter.add(gui::shape::Ellipse{o.centre, o.radii, colour, {}});
}

void Field::stroke(const gui::Painter& painter, gui::Stroke stroke) const {
  if (const auto* r = std::get_if<Rounded>(&shape)) {
    const float radius = std::clamp(std::round(std::isfinite(r->radius) ? r->radius : 0.0f), 0.0f, 255.0f);
    painter.rect_stroke(r->rect, gui::CornerRadii::same(radius), stroke, gui::StrokeKind::Middle);
    return;
  }
  const Oval& o = std::get<Oval>(shape);
  painter.add(gui::shape::Ellipse{o.centre, o.radii, {}, stroke});
}

// Tangent is a diamond and leaves early. The others share one square whose corner radius makes the
// difference: 2 for Corner, half the side for the rest, which turns it into a disc. At s = 7 the
// diamond reaches 4.34 from the centre, the disc's radius rounds to 4 and the dot of a Curve has
// radius 1.26. Smooth is the disc without an inner mark.
void paint_node(const gui::Painter& painter, float x, float y, float s, design::NodeKind kind, Color fill) {
  using design::NodeKind;
  const gui::Stroke outline{paint_detail::outline_width, outline_ink};
  if (kind == NodeKind::Tangent) {
    paint_detail::diamond(painter, {x, y}, 0.62f * s, fill, outline);
    return;
  }
  const gui::Rect square{{x - s / 2, y - s / 2}, {x + s / 2, y + s / 2}};
  const float radius = kind == NodeKind::Corner ? 2.0f : std::round(s / 2);
  painter.rect_filled(square, gui::CornerRadii::same(radius), fill);
  painter.rect_stroke(square, gui::CornerRadii::same(radius), outline, gui::StrokeKind::Middle);
  if (kind == NodeKind::Curve) painter.add(gui::shape::Circle{{x, y}, std::fmax(0.18f * s, 1.2f), outline_ink, {}});
  if (kind == NodeKind::Symmetric) painter.add(gui::shape::Segment{{x - 0.3f * s, y}, {x + 0.3f * s, y}, outline});
}

Vec2 handle_pos(const gui::Rect& rect, int hx, int hy) {
  const float w = rect.max.x - rect.min.x, h = rect.max.y - rect.min.y;
  // Maps -1, 0 and +1 to 0, one half and 1 of the side. With min.x = 100 and a width of 200, hx =
  // 0 gives 100 + 0.5 * 200 = 200.
  return {rect.min.x + static_cast<float>(hx + 1) / 2.0f * w, rect.min.y + static_cast<float>(hy + 1) / 2.0f * h};
}

std::vector<design::Node> draft_nodes(std::span<const Pt> clicks, const std::vector<bool>& curve,
                                      std::span<const std::optional<Pt>> handles) {
  std::vector<design::Node> nodes;
  nodes.reserve(clicks.size());
  for (std::size_t i = 0; i < clicks.size(); ++i) {
    design::Node n = design::Node::corner(clicks[i]);
    if (i < curve.size() && curve[i]) n.kind = design::NodeKind::Curve;
    // Comes after the curve flag so that a dragged handle wins when a click has both. The handle
    // is an offset from the click, not a position, which is why negating it gives the mirror.
    if (i < handles.size() && handles[i]) {
      const Pt h = *handles[i];
      n.kind = design::NodeKind::Smooth;
      n.h_out = h;
      n.h_in = Pt{-h.x, -h.y};
    }
    nodes.push_back(n);
  }
  return nodes;
}

std::pair<std::vector<design::Node>, std::vector<design::Node>> two_edges(std::span<const Pt> clicks,
                                                                          const std::vector<bool>& curve,
                                                                          std::span<const std::optional<Pt>> handles) {
  std::pair<std::vector<design::Node>, std::vector<design::Node>> edges;
  const std::vector<design::Node> all = draft_nodes(clicks, curve, handles);
  // Clicks 0, 2, 4 go to the first edge and 1, 3, 5 to the second, so an odd number of clicks
  // leaves the first edge one node longer.
  for (std::size_t i = 0; i < all.size(); ++i) (i % 2 == 0 ? edges.first : edges.second).push_back(all[i]);
  return edges;
}

bool on_first(std::span<const Pt> points, double x, double y) {
  if (points.empty()) return false;
  // The tolerance only absorbs rounding. A pointer that is merely near does not count, so callers
  // need to pass a point already snapped to the first one.
  return std::hypot(points.front().x - x, points.front().y - y) <= 1e-9;
}

// A label 14 high moves in steps of 16, tried as 0, -16, +16, -32 and so on, up before down at
// each distance. The extra 2 points matter because touches() counts a shared edge: without them,
// the slot next to a label of equal height would be refused.
gui::Rect place_label(const gui::Rect& label, std::span<const gui::Rect> taken) {
  static constexpr std::array<int, 12> steps{0, -1, 1, -2, 2, -3, 3, -4, 4, -5, 5, -6};
  const float step = (label.max.y - label.min.y) + 2.0f;
  const auto moved = [&](int k) {
    const float dy = static_cast<float>(k) * step;
    return gui::Rect{{label.min.x, label.min.y + dy}, {label.max.x, label.max.y + dy}};
  };
  for (const int k : steps) {
    const gui::Rect candidate = moved(k);
    if (std::none_of(taken.begin(), taken.end(), [&](const gui::Rect& t) { return paint_detail::touches(candidate, t); })) {
      return candidate;
    }
  }
  // This last place is not checked against `taken`, so the label may still overlap there.
  return moved(12);
}

std::string thread_label(const design::Thread& thread) {
  if (thread.code.empty()) return thread.name;
  // Trimming removes the leading space left by an empty brand and the two trailing ones left by an
  // empty name.
  return paint_detail::trimmed(thread.brand + " " + thread.code + "  " + thread.name);
}

void widget_label(gui::Context& ctx, const gui::Painter& painter, float x, float y, std::string_view text,
                  const zorl::theme::Tokens& tokens) {
  const auto galley = paint_detail::small_text(ctx, text);
  const Vec2 size = galley->size();
  // The text is laid out first because the panel is sized from it: 5 points of margin at each
  // side, 2 above and below.
  painter.rect_filled({{x, y}, {x + size.x + 10, y + size.y + 4}}, gui::CornerRadii::same(4), faded(tokens.panel, 0.92));
  painter.text({x + 5, y + 2}, galley, tokens.text);
}

void marker(gui::Context& ctx, const gui::Painter& painter, float x, float y, std::string_view text, Color text_colour,
            Color colour) {
  painter.add(gui::shape::Segment{{x, y}, {x, y - 7}, {1.2f, colour}});
  // The head's lower edge lies at y - 5.5 and the stem ends at y - 7, so they overlap by 1.5
  // points. Painting the head second hides the stem's end.
  const Vec2 head{x, y - 14};
  painter.add(gui::shape::Circle{head, 8.5f, colour, {1.0f, paint_detail::black_at(90)}});
  const auto galley = paint_detail::small_text(ctx, text);
  const Vec2 size = galley->size();
  painter.text({head.x - size.x / 2, head.y - size.y / 2}, galley, text_colour);
}

// Each point is compared with the last one kept, not the last one seen, so a slow series of tiny
// steps still yields a point once it has moved 0.2 away. For (0,0), (10,0), (4,0) the directions
// are opposite and the result is two runs, (0,0)-(10,0) and (10,0)-(4,0).
std::vector<std::vector<Vec2>> strokeable_runs(std::span<const Vec2> points) {
  std::vector<std::vector<Vec2>> runs;
  std::vector<Vec2> run;
  const auto unit = [](Vec2 from, Vec2 to) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float len = std::hypot(dx, dy);
    return len > 0 ? Vec2{dx / len, dy / len} : Vec2{};
  };
  for (const Vec2 p : points) {
    if (!run.empty() && std::hypot(p.x - run.back().x, p.y - run.back().y) < 0.2f) continue;
    if (run.size() >= 2) {
      const Vec2 before = unit(run[run.size() - 2], run.back());
      const Vec2 now = unit(run.back(), p);
      // The dot product of the two unit directions is -1 at an exact reversal; this limit also
      // catches turns within about 0.8 degrees of one. Sharper limits would miss reversals blurred
      // by float rounding.
      if (before.x * now.x + before.y * now.y < -0.9999f) {
        // The turning point is copied before the run is moved away, then starts the next run, so
        // the line shows no gap there.
        const Vec2 turn = run.back();
        runs.push_back(std::move(run));
        run = {turn};
      }
    }
    run.push_back(p);
  }
  runs.push_back(std::move(run));
  // Drops runs of a single point, and the empty run that an empty input leaves behind.
  std::erase_if(runs, [](const std::vector<Vec2>& r) { return r.size() < 2; });
  return runs;
}

void stroke_object(const gui::Painter& painter, const View& view, const design::EmbObject& object, gui::Stroke stroke) {
  if (!paint_detail::visible(stroke)) return;
  // A quarter of a screen point in millimetres: at a zoom of 5 that is 0.05 mm. The floor on the
  // zoom prevents a division by zero and caps the tolerance at 25 mm.
  const double tol = 0.25 / std::max(view.zoom, 0.01);
  std::vector<Vec2> screen;
  for (const auto& [line, closed] : paint_detail::outlines(object, tol)) {
    screen.clear();
    screen.reserve(line.size() + 1);
    for (const Pt p : line) screen.push_back(paint_detail::screen_point(view, p));
    // The painter gets open point lists, so a closed outline needs its first point again at the
    // end to draw the last side.
    if (closed && !line.empty()) screen.push_back(screen.front());
    for (auto& run : strokeable_runs(screen)) painter.line(std::move(run), stroke);
  }
}

std::vector<design::Polyline> display_paths(const design::EmbObject& object, float zoom) {
  return paint_detail::outlines(object, 0.25 / std::max(static_cast<double>(zoom), 0.01));
}

std::vector<design::Polyline> display_paths(std::span<const std::vector<design::Node>> lists, double tolerance) {
  std::vector<design::Polyline> out;
  out.reserve(lists.size());
  for (const auto& nodes : lists) out.emplace_back(design::paths::flatten_tol(nodes, true, tolerance), true);
  return out;
}

// to_chars adds no trailing zeros and ignores the locale, so 45.0 reads "45" and 22.5 reads "22.5"
// everywhere.
std::string angle_text(double degrees) {
  std::array<char, 32> buf{};
  const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), degrees);
  if (ec != std::errc{}) return "0";
  return std::string(buf.data(), end);
}

void paint_direction_handle(gui::Context& ctx, const gui::Painter& painter, const DirectionHandle& h, bool active,
                            bool ring, bool ticks, const zorl::theme::Tokens& tokens) {
  using paint_detail::black_at;
  using paint_detail::white_at;
  constexpr float radius = 46;
  const Vec2 p = h.pivot;
  const float dx = h.tip.x - p.x, dy = h.tip.y - p.y;
  const float len = std::hypot(dx, dy);
  // `d` points from the pivot to the tip and `n` is square to it. When the two coincide both are
  // zero, so the side bars shrink onto the pivot instead of dividing by zero.
  const Vec2 d = len > 0 ? Vec2{dx / len, dy / len} : Vec2{};
  const Vec2 n{-d.y, d.x};

  if (ring) {
    painter.circle_stroke(p, radius, {1, white_at(70)});
    if (ticks) {
      // Ticks every 15 degrees, from 4 points inside the ring of radius 46 to 4 points outside it.
      for (int i = 0; i < 24; ++i) {
        const double a = static_cast<double>(i) * 15.0 * std::numbers::pi / 180.0;
        const auto c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
        painter.add(gui::shape::Segment{{p.x + 42 * c, p.y + 42 * s}, {p.x + 50 * c, p.y + 50 * s}, {1, white_at(110)}});
      }
    }
  }
  const float reach = 0.55f * radius;
  const Color bar = active ? faded(zorl::theme::white, 0.78) : faded(zorl::theme::white, 0.55);
  // Two bars parallel to the handle, 9 points to either side and 25.3 points each way from the
  // pivot's level. Each light line goes over a wider dark one, which keeps it readable on pale and
  // dark grounds; swapping the two calls would bury it.
  for (const float side : {9.0f, -9.0f}) {
    const Vec2 c{p.x + side * n.x, p.y + side * n.y};
    const Vec2 a{c.x - reach * d.x, c.y - reach * d.y}, b{c.x + reach * d.x, c.y + reach * d.y};
    painter.add(gui::shape::Segment{a, b, {3.5f, black_at(120)}});
    painter.add(gui::shape::Segment{a, b, {1.0f, bar}});
  }
  painter.add(gui::shape::Segment{h.tail, h.tip, {3.5f, black_at(120)}});
  painter.add(gui::shape::Segment{h.tail, h.tip, {1.6f, active ? zorl::theme::white : faded(zorl::theme::white, 0.86)}});
  painter.add(gui::shape::Circle{p, 2.5f, zorl::theme::white, {}});
  if (active) {
    paint_detail::diamond(painter, h.tip, 8, outline_ink, {1.5f, tokens.accent});
  } else {
    paint_detail::diamond(painter, h.tip, 7, outline_ink, {1.5f, zorl::theme::white});
  }
  paint_detail::diamond(painter, h.tail, 5.5f, zorl::theme::white, {1.5f, outline_ink});

  std::string label;
  // Mixed is tested first because a single angle would be wrong for objects that disagree. It
  // shows even when the handle is idle, while the angle appears only when active.
  if (h.mixed) {
    label = "Mixed";
  } else if (active) {
    label = angle_text(h.angle) + "\u00b0";
  }
  if (!label.empty()) widget_label(ctx, painter, h.tip.x + 12 * d.x + 4, h.tip.y + 12 * d.y - 8, label, tokens);
}

gui::WidgetId direction_knob_id(float side) {
  // Only the sign counts, so any positive side yields the same identity; 0 falls to the tail.
  return gui::WidgetId::named("stitch-direction").with(static_cast<int>(side > 0));
}

}  // namespace tavelo::app::canvas
