/*
 * Draws two ruler bands inside a canvas rectangle, where the order of painting decides what covers
 * what. paint_rulers lays down the backgrounds, then the extent strips, the ticks with their
 * labels, the pointer's hairlines and last the corner with the unit's name. All of it goes through
 * a painter narrowed to the rectangle. rulers supplies the pointer, the theme and the area's
 * painter.
 */
#include "zorl/canvas_gui/rulers.hpp"

#include <cmath>
#include <string>

#include "zorl/gui/context.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/tokens.hpp"

namespace zorl::canvas_gui {

namespace {
namespace rulers_gui_detail {

canvas::Box box_of(const gui::Rect& r) {
  return {{static_cast<double>(r.min.x), static_cast<double>(r.min.y)},
          {static_cast<double>(r.max.x), static_cast<double>(r.max.y)}};
}

// Clamped before the cast, so a share below 0 or above 1 still gives a valid byte. For example,
// 255 at 0.55 is 140.25 and becomes 140.
std::uint8_t scaled(std::uint8_t v, double share) {
  const double s = std::round(static_cast<double>(v) * share);
  return static_cast<std::uint8_t>(s < 0 ? 0 : (s > 255 ? 255 : s));
}

}  // namespace rulers_gui_detail
}  // namespace

theme::Color faded(theme::Color c, double share) {
  using rulers_gui_detail::scaled;
  // Alpha shrinks with the colour channels, because premultiplied channels already contain it.
  return {scaled(c.r, share), scaled(c.g, share), scaled(c.b, share), scaled(c.a, share)};
}

void paint_rulers(gui::Context& ctx, const gui::Painter& outer, const canvas::Camera2d& camera, const gui::Rect& rect,
                  const RulerOptions& o, std::optional<gui::Vec2> hover, const theme::Tokens& t) {
  namespace cr = canvas::rulers;
  gui::Painter p = outer.narrowed(rect);
  // fmax also gives 1 when the thickness is NaN.
  const float g = std::fmax(o.thickness, 1.0f);
  const float x0 = rect.min.x, y0 = rect.min.y, x1 = rect.max.x, y1 = rect.max.y;
  const canvas::Box screen = rulers_gui_detail::box_of(rect);
  const float text_size = theme::measure::small_text_size(t);

  p.rect_filled({{x0, y0}, {x1, y0 + g}}, {}, t.panel_header);
  // Starts below the top band, so the two backgrounds do not overlap.
  p.rect_filled({{x0, y0 + g}, {x0 + g, y1}}, {}, t.panel_header);
  t.secondary_line(p, {x0, y0 + g}, {x1, y0 + g}, t.border);
  t.secondary_line(p, {x0 + g, y0 + g}, {x0 + g, y1}, t.border);

  if (o.extent) {
    const canvas::Box e = camera.rect_to_screen(screen, *o.extent);
    const theme::Color strip = faded(t.accent, 0.55);
    // The strip is cut to the part of the band past the corner. With x0 = 0, g = 18 and x1 = 800,
    // an extent from -50 to 100 paints 18 to 100; one wholly outside ends with left >= right and
    // paints nothing.
    const double left = std::fmax(e.min.x, static_cast<double>(x0 + g));
    const double right = std::fmin(e.max.x, static_cast<double>(x1));
    if (left < right) {
      p.rect_filled({{static_cast<float>(left), y0 + g - extent_depth}, {static_cast<float>(right), y0 + g}}, {}, strip);
    }
    const double top = std::fmax(e.min.y, static_cast<double>(y0 + g));
    const double bottom = std::fmin(e.max.y, static_cast<double>(y1));
    if (top < bottom) {
      p.rect_filled({{x0 + g - extent_depth, static_cast<float>(top)}, {x0 + g, static_cast<float>(bottom)}}, {}, strip);
    }
  }

  const theme::Color minor = o.tick_colour.value_or(t.control_border);
  const gui::TextFormat format{gui::FontId{text_size, ""}};
  for (const cr::Tick& tick : cr::ticks_counting(camera, screen, false, x0 + g, x1, o.origin, o.unit, o.reverse_x)) {
    const auto pos = static_cast<float>(tick.pos);
    const float length = tick.major ? major_tick : minor_tick;
    p.line_segment({pos, y0 + g - length}, {pos, y0 + g}, 1, tick.major ? t.text_dim : minor);
    if (!tick.major) continue;
    const auto galley = gui::layout(ctx, cr::RulerUnit::label(tick.value), format);
    // A label that would cross the right edge is left out whole; its tick is already drawn.
    if (pos + 3 + galley->size().x > x1) continue;
    p.text({pos + 3, y0 + 2}, galley, t.text_dim);
  }
  for (const cr::Tick& tick : cr::ticks_counting(camera, screen, true, y0 + g, y1, o.origin, o.unit, o.reverse_y)) {
    const auto pos = static_cast<float>(tick.pos);
    const float length = tick.major ? major_tick : minor_tick;
    p.line_segment({x0 + g - length, pos}, {x0 + g, pos}, 1, tick.major ? t.text_dim : minor);
    if (!tick.major) continue;
    const auto galley = gui::layout(ctx, cr::RulerUnit::label(tick.value), format);
    const float w = galley->size().x;
    if (pos + 2 + w > y1) continue;
    // Laid out level with its start at the bottom end, then stood up to read upwards.
    const gui::Vec2 start{x0 + 2, pos + 2 + w};
    // The mark confines the rotation to what is painted after it, here this one label.
    const gui::PaintMark mark = p.mark();
    p.text(start, galley, t.text_dim);
    p.rotate_since(mark, start, -90);
  }

  if (hover && hover->x >= x0 && hover->x <= x1 && hover->y >= y0 && hover->y <= y1) {
    p.line_segment({hover->x, y0}, {hover->x, y0 + g}, 1, t.text);
    p.line_segment({x0, hover->y}, {x0 + g, hover->y}, 1, t.text);
  }

  // Painted after the hairlines so that it hides the parts of them that fall in the corner.
  p.rect_filled({{x0, y0}, {x0 + g, y0 + g}}, {}, t.panel);
  const auto name = gui::layout(ctx, o.unit.name, format);
  const gui::Vec2 size = name->size();
  // Half of the spare room goes on each side; a name wider than the band gets a negative offset
  // and sticks out evenly.
  p.text({x0 + (g - size.x) * 0.5f, y0 + (g - size.y) * 0.5f}, name, t.text_dim);
}

void rulers(gui::Region& area, const canvas::Camera2d& camera, const gui::Rect& rect, const RulerOptions& options) {
  paint_rulers(area.ctx(), area.painter(), camera, rect, options, area.ctx().pointer_pos(), theme::Tokens::get());
}

}  // namespace zorl::canvas_gui
