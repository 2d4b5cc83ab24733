/*
 * Draws a strip of icon tiles, one per stitch style, and reports the one clicked. The layout,
 * spans and paint choices come from helper functions that return plain values and Ink names;
 * colour turns those names into theme colours. The caller owns the current style and has to act on
 * the returned pick.
 */
#include <optional>
#include <string>
#include <variant>

#include "app/properties/cards.hpp"
#include "app/state/properties/properties_object.hpp"
#include "app/state/properties/properties_tiles.hpp"
#include "ui/icons.hpp"
#include "ui/look.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::properties {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

namespace {
namespace tiles_detail {

gui::Color colour(const zorl::theme::Tokens& t, Ink ink) {
  switch (ink) {
    case Ink::Field: return t.field;
    case Ink::Hover: return t.hover;
    case Ink::NavField: return t.nav_field;
    case Ink::Panel: return t.panel;
    case Ink::PanelHeader: return t.panel_header;
    case Ink::Border: return t.border;
    case Ink::Accent: return t.accent;
    case Ink::Text: return t.text;
    case Ink::FormDim: return t.form_dim;
  }
  // Reached only by a value outside the named inks; it gives the function a result in that case
  // too.
  return t.text;
}

}  // namespace tiles_detail
}  // namespace

// Returns nothing when no tile was clicked. An empty current matches no style, so no tile is then
// drawn as chosen.
std::optional<Style> style_tiles(Region& ui, std::span<const Style> styles, std::optional<Style> current) {
  using tiles_detail::colour;
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  const bool dark = zorl::theme::is_dark();
  const StripLayout strip = strip_layout(ui.available().width(), styles.size());
  const gui::Rect area = ui.place({strip.width, strip.height});
  gui::Painter& painter = ui.painter();
  painter.rect_filled(area, gui::CornerRadii::same(7.0f), colour(t, strip_ink(dark)));
  std::optional<Style> picked;
  for (std::size_t i = 0; i < styles.size(); ++i) {
    const Style style = styles[i];
    const std::string_view label = style_name(style);
    const TileSpan span = tile_span(strip, i);
    const gui::Rect tile{{area.min.x + span.from, area.min.y + 2.0f}, {area.min.x + span.to, area.max.y - 2.0f}};
    // The id is built from the style's name, so two tiles with one name would share their
    // interaction state. This has to come before tile_paint, which needs the hover and focus found
    // here.
    const gui::Response r = ui.interact(ui.id().with_all("style", label), tile, gui::Sense::clicks());
    const bool is_current = current == style;
    const TilePaint paint = tile_paint(is_current, r.hovered, r.has_focus, dark);
    const auto six = gui::CornerRadii::same(6.0f);
    if (paint.ground) painter.rect_filled(tile, six, colour(t, *paint.ground));
    if (paint.outline) painter.rect_stroke(tile, six, {1.0f, colour(t, Ink::Border)}, gui::StrokeKind::Middle);
    if (paint.focus_ring) {
      // Grows the tile by the 2 points it was inset, so the ring spans the full height of the
      // strip.
      const gui::Rect ring{{tile.min.x - 2.0f, area.min.y}, {tile.max.x + 2.0f, area.max.y}};
      painter.rect_stroke(ring, gui::CornerRadii::same(8.0f), {2.0f, colour(t, Ink::Accent)}, gui::StrokeKind::Middle);
    }
    const gui::Vec2 c = gui::centre_of(tile);
    // A square of 24 points around the tile's centre, whatever the tile's width.
    const gui::Rect icon{{c.x - 12.0f, c.y - 12.0f}, {c.x + 12.0f, c.y + 12.0f}};
    ui::icons::paint_style(ui.ctx(), painter, icon, style, colour(t, paint.icon));
    zui::widgets::name(ui, r, gui::Role::Button, is_current, label);
    (void)zui::container::backing_on_hover_text(ui, r, tile_tooltip(style));
    if (r.clicked) picked = style;
  }
  return picked;
}

}  // namespace tavelo::app::properties
