/*
 * Turns a stitch style or underlay kind into an icon name by using the enumerator's value as an
 * index into a fixed table, then paints the icon by passing that name to `kit::look::paint_own`.
 * The names have to match the ids of the painted icons letter for letter, because that search
 * draws nothing for a name it does not find.
 */
#include "ui/icons.hpp"

#include <array>

#include "ui/look.hpp"

namespace tavelo::ui::icons {

namespace {

// By the style's position in its enumeration.
constexpr std::array<std::string_view, 11> style_icons{
    "stitch_run",       "style_bean",    "style_zigzag", "stitch_satin", "stitch_fill",    "style_satin_fill",
    "style_contour",    "style_guided",  "style_motif",  "style_stipple", "style_applique",
};
constexpr std::array<std::string_view, 4> underlay_icons{"underlay_center", "underlay_edge", "underlay_zigzag",
                                                         "underlay_fill"};

}  // namespace

std::string_view style_icon(design::params::Style style) {
  const auto i = static_cast<std::size_t>(style);
  // A value past the table, 11 or more here, gives an empty name, which matches no painted icon,
  // so `paint_style` then draws nothing.
  return i < style_icons.size() ? style_icons[i] : std::string_view();
}

std::string_view underlay_icon(design::params::UnderlayKind kind) {
  const auto i = static_cast<std::size_t>(kind);
  return i < underlay_icons.size() ? underlay_icons[i] : std::string_view();
}

void paint_style(zorl::gui::Context& ctx, zorl::gui::Painter& painter, const zorl::gui::Rect& rect,
                 design::params::Style style, zorl::theme::Color tint) {
  kit::look::paint_own(ctx, painter, rect, style_icon(style), tint);
}

void paint_underlay(zorl::gui::Context& ctx, zorl::gui::Painter& painter, const zorl::gui::Rect& rect,
                    design::params::UnderlayKind kind, zorl::theme::Color tint) {
  kit::look::paint_own(ctx, painter, rect, underlay_icon(kind), tint);
}

}  // namespace tavelo::ui::icons
