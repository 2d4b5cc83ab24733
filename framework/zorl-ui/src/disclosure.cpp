/*
 * Draws the small arrow that tells an open section from a closed one, bare or as a button with
 * hover, focus, tooltip and accessibility. The bare arrow goes through `chevron_points` and
 * `paint_chevron`, and the button uses the same painting, so the two look alike. The open state is
 * passed in and never changed here: a caller flips its own flag when the returned response says it
 * was clicked.
 */
#include "zorl/ui/disclosure.hpp"

#include <cmath>
#include <string>

#include "zorl/gui/bevels.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/row_controls.hpp"

namespace zorl::ui::disclosure {

namespace {
namespace disclosure_detail {

constexpr float chevron_stroke = 1.5f;

// A disabled button is faded as the framework's buttons fade.
Color faded_unless(bool enabled, Color c) { return enabled ? c : theme::scale_channels(c, 0.6); }

}  // namespace disclosure_detail
}  // namespace

// The three points in drawing order, pointing down when open and right when closed. With size 10
// about (0, 0), a is 3 and b is 1.5: open gives (−3, −1.5), (0, 1.5), (3, −1.5), as y grows
// downwards.
ChevronPoints chevron_points(Vec2 centre, float size, bool open) {
  const float a = 0.3f * size;
  const float b = 0.15f * size;
  const float x = centre.x;
  const float y = centre.y;
  if (open) return {{x - a, y - b}, {x, y + b}, {x + a, y - b}};
  return {{x - b, y - a}, {x + b, y}, {x - b, y + a}};
}

void paint_chevron(const gui::Painter& painter, Vec2 centre, float size, bool open, Color colour) {
  // A size of 0, below it or not a number would draw a dot or a chevron turned the wrong way.
  if (colour.a == 0 || !(size > 0) || !std::isfinite(size)) return;
  const ChevronPoints p = chevron_points(centre, size, open);
  painter.line({p.a, p.b, p.c}, {disclosure_detail::chevron_stroke, colour});
}

void disclosure(const gui::Painter& painter, Vec2 centre, bool open, Color colour) {
  paint_chevron(painter, centre, theme::measure::chevron_size(theme::Tokens::get()), open, colour);
}

// Unlike the chevrons above, this one comes from the icon set in use, looked up on each call, and
// fills the given rect.
void dropdown_indicator(gui::Context& ctx, gui::Painter& painter, const Rect& rect, Color colour) {
  const ::zorl::look::icons::Resolved icon = ::zorl::look::icons::in_use(ctx).resolve("chevron");
  ::zorl::look::icons::draw(ctx, painter, rect, icon.icon, colour);
}

// The id comes from the region and the label, so it can be worked out before the button is drawn.
// Two buttons with one label in the same region would share it, and a label that changes with the
// state would change it.
WidgetId button_id(const Region& ui, std::string_view label) {
  return ui.id().with_all(std::string_view("zorl_disclosure_button"), label);
}

Response disclosure_button_with_hover(Region& ui, const Rect& rect, bool open, std::string_view label,
                                      bool accent_hover) {
  namespace m = theme::measure;
  using disclosure_detail::faded_unless;
  gui::Context& ctx = ui.ctx();
  const theme::Tokens t = theme::Tokens::get();
  const WidgetId id = button_id(ui, label);
  // The region clips the pointer to its visible part; the whole rect is still drawn.
  const Response r = ui.interact(id, rect, gui::Sense::clicks());
  if (r.clicked) ctx.request_focus(id);
  // Gated on enabled, so a disabled button gets no hover fill, no brighter ink from the pointer
  // and no hand cursor.
  const bool hovered = r.enabled && r.hovered;
  const bool focused = ctx.has_focus(id);
  if (hovered) {
    if (accent_hover) {
      // The fill's corner is the large radius less a space, cut to a whole number and never below
      // 0: 10 less 4 gives 6, while 3 less 4 gives 0.
      const float radius = std::fmax(std::trunc(static_cast<float>(t.radius_lg) - m::space_4(t)), 0.0f);
      ui.painter().rect_filled(rect, gui::CornerRadii::same(radius), gui::tab_accent_current(ctx).soft);
    } else {
      ui.painter().rect_filled(rect, gui::CornerRadii::same(static_cast<float>(t.control_radius)), t.hover);
    }
  }
  const Color ink = faded_unless(r.enabled, hovered || focused ? t.form_ink : t.form_dim);
  paint_chevron(ui.painter(), gui::centre_of(rect), m::chevron_size(t), open, ink);
  // The node is built just when accessibility is on. The open state goes out both as selected and
  // as expanded.
  if (ctx.accessibility()) {
    gui::AccessNode& node = ctx.publish_node(id, gui::Role::DisclosureTriangle);
    node.role = gui::Role::DisclosureTriangle;
    node.label = std::string(label);
    node.disabled = !r.enabled;
    node.selected = open;
    node.expanded = open;
    node.bounds = rect;
  }
  std::string name("disclosure:");
  name += label;
  registry::publish_target(name, rect);
  if (hovered) ctx.set_cursor(gui::CursorIcon::PointingHand);
  return container::backing_on_hover_text(ui, r, label);
}

Response disclosure_button_at(Region& ui, const Rect& rect, bool open, std::string_view label) {
  return disclosure_button_with_hover(ui, rect, open, label, false);
}

}  // namespace zorl::ui::disclosure
