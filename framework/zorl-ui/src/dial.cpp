/*
 * Draws a round angle control and lets the pointer or the arrow keys change the caller's angle in
 * degrees. A pointer position becomes an angle through `pointed_angle`, an arrow press adds or
 * takes a step, and both results pass through `wrap` before they are stored. The input is handled
 * first in the frame, so the accessible text, the needle and the returned response already show
 * the new value. Nothing is kept between frames here: the value belongs to the caller, focus to
 * the context.
 */
#include "zorl/ui/dial.hpp"

#include <cmath>
#include <optional>
#include <variant>

#include <fmt/format.h>

#include "zorl/gui/context.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/text.hpp"
#include "zorl/ui/ui_text.hpp"
#include "zorl/ui/widgets.hpp"

namespace zorl::ui::dial {

using gui::Vec2;
using theme::Tokens;
namespace m = theme::measure;

namespace {
namespace dial_detail {

constexpr double degrees_per_radian = 57.29577951308232;
constexpr double radians_per_degree = 0.017453292519943295;
constexpr double dead_zone = 2;
constexpr float tip_half = 3.8f;

bool arrow_press(const gui::InputEvent& e, gui::Key key) {
  const auto* k = std::get_if<gui::event::Key>(&e);
  return k != nullptr && k->pressed && k->key == key;
}

}  // namespace dial_detail
}  // namespace

// Brings an angle into the range above −180 up to and including 180, so each direction has one
// value: 270 gives −90, and both −180 and 540 give 180. `fmod` keeps the sign of its input, hence
// a correction on either side.
double wrap(double degrees) {
  const double r = std::fmod(degrees, 360.0);
  if (r <= -180.0) return r + 360.0;
  if (r > 180.0) return r - 360.0;
  return r;
}

std::optional<double> pointed_angle(double dx, double dy, bool shift) {
  // Close to the centre a tiny movement would swing the angle wildly, so the dead zone gives none.
  // The negated test also turns away a distance that is not a number.
  if (!(std::hypot(dx, dy) > dial_detail::dead_zone)) return std::nullopt;
  const double theta = std::atan2(dy, dx) * dial_detail::degrees_per_radian;
  // With shift, 52° gives 3.47 steps, rounded to 3, so 45°; without it the angle goes to the
  // nearest whole degree.
  return shift ? std::round(theta / 15.0) * 15.0 : std::round(theta);
}

// Rounds to tenths and drops the decimal when it is zero: 12.34 reads "12.3°" and 45.02 reads
// "45°".
std::string value_text(double degrees) {
  double v = std::round(degrees * 10.0) / 10.0;
  if (v == 0) v = 0;  // no "-0°" for a small negative angle
  if (v == std::trunc(v)) return fmt::format("{:.0f}\u00b0", v);
  return fmt::format("{:.1f}\u00b0", v);
}

Response dial(Region& ui, double& value, float size, std::string_view label, bool mixed) {
  namespace d = dial_detail;
  using gui::operator+;
  using gui::operator-;
  using gui::operator*;
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  Response r = ui.allocate({size, size}, gui::Sense::click_and_drag());
  const Vec2 c = gui::centre_of(r.rect);
  const gui::Rect square{{c.x - size * 0.5f, c.y - size * 0.5f}, {c.x + size * 0.5f, c.y + size * 0.5f}};

  if (r.clicked || r.drag_started) ctx.request_focus(r.id);
  const bool shift = ctx.modifiers().shift;
  bool wrote = false;

  // Only a pointer interaction has a point: a click from Space or Enter has none.
  const bool by_pointer = r.drag_started || r.dragged || (r.clicked && ctx.primary_released() && r.contains_pointer);
  if (by_pointer) {
    if (const auto p = ctx.pointer_pos()) {
      if (const auto theta = pointed_angle(static_cast<double>(p->x - c.x), static_cast<double>(p->y - c.y), shift)) {
        // Compared once wrapped: a press at −180 onto 180 is no change.
        const double next = wrap(*theta);
        // A mixed dial shows no single value, so a press writes even when the angle equals the
        // stored one. The negated test also counts a stored value that is not a number as changed.
        if (mixed || !(std::fabs(next - value) <= 1e-9)) {
          value = next;
          wrote = true;
        }
      }
    }
  }

  const bool focused = r.enabled && ctx.has_focus(r.id);
  if (focused) {
    ctx.set_focus_lock_filter(r.id, {false, true, true, false});
    const double step = shift ? 15.0 : 1.0;
    const auto up = ctx.take([](const gui::InputEvent& e) {
      return d::arrow_press(e, gui::Key::Right) || d::arrow_press(e, gui::Key::Up);
    });
    const auto down = ctx.take([](const gui::InputEvent& e) {
      return d::arrow_press(e, gui::Key::Left) || d::arrow_press(e, gui::Key::Down);
    });
    // Both directions are taken before either is used. If both arrive in one frame the increase
    // wins, and several presses taken together make one step.
    if (!up.empty() || !down.empty()) {
      // Wrapping lets the keys go round without an end: 180 plus 1 is 181, stored as −179.
      const double next = wrap(!up.empty() ? value + step : value - step);
      if (next != value) {
        value = next;
        wrote = true;
      }
    }
  }
  if (wrote) {
    r.mark_changed();
    // `r` is a local copy, so the changed mark is handed back to the context as well as returned.
    ctx.update_response(r);
  }

  widgets::name_with_text(ui, r, gui::Role::Slider, label,
                          mixed ? std::string(ui_text::tr_by_id("ui.mixed")) : value_text(value));
  if (gui::AccessNode* node = ctx.access_node(r.id)) {
    node->numeric_value = value;
    node->disabled = !ui.enabled();
  }

  gui::Painter& painter = ui.painter();
  // Everything painted is measured from this radius: at size 40 the needle reaches 17 from the
  // centre, the rim lies at 19 and the focus ring at 21.
  const float radius = size * 0.5f - 3.0f;
  painter.add(gui::shape::Circle{c, radius + 2.0f, t.control_fill, {}});
  const gui::Stroke rim = t.borders.control ? gui::Stroke{t.borders.control->width, t.borders.control->color}
                                            : gui::Stroke{1.0f, t.control_border};
  painter.circle_stroke(c, radius + 2.0f, rim);
  if (mixed) {
    text::paint_anchored(ctx, painter, c, {text::Align::Centre, text::Align::Centre}, "\u2013",
                         gui::FontId{m::control_text_size(t), ""}, t.form_dim);
  } else {
    const double a = value * d::radians_per_degree;
    const Vec2 dir{radius * static_cast<float>(std::cos(a)), radius * static_cast<float>(std::sin(a))};
    // The needle turned by a quarter, same length. The two faint lines sit 0.42 of it to either
    // side and reach 0.55 of it each way, so their ends are about 0.69 of the radius from the
    // centre, inside the rim.
    const Vec2 across{dir.y, -dir.x};
    for (const float side : {0.42f, -0.42f}) {
      const Vec2 mid = c + across * side;
      painter.add(gui::shape::Segment{mid - dir * 0.55f, mid + dir * 0.55f, {1.0f, t.form_dim}});
    }
    painter.add(gui::shape::Segment{c - dir, c + dir, {1.6f, t.form_ink}});
    const Vec2 tip = c + dir;
    gui::shape::Path diamond;
    diamond.points = {{tip.x, tip.y - d::tip_half}, {tip.x + d::tip_half, tip.y}, {tip.x, tip.y + d::tip_half},
                      {tip.x - d::tip_half, tip.y}};
    diamond.closed = true;
    diamond.fill = r.dragged ? t.form_primary : t.form_ink;
    if (t.control_fill.a != 0) diamond.stroke = {1.0f, t.control_fill};
    painter.add(diamond);
  }
  if (focused) painter.circle_stroke(c, radius + 4.0f, {2.0f, t.form_primary});

  const std::string name = "dial:" + std::string(label);
  registry::publish_handle(name, c);
  registry::publish_rect(name, square);
  // The layer's grab cursor; the window host shows it as the pointing hand, since GLFW
  // 3.3 has no grab shape.
  if (r.hovered) ctx.set_cursor(gui::CursorIcon::Grab);
  return r;
}

}  // namespace zorl::ui::dial
