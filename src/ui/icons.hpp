// The icons of stitch styles and underlay kinds, by name and painted: the style tiles,
// the object-kind icons of the panels and the underlay rows draw through these.
#pragma once

#include <string_view>

#include "design/params/params.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/painter.hpp"

namespace tavelo::ui::icons {

// "stitch_run" for Run … "style_applique" for Applique.
std::string_view style_icon(design::params::Style style);
// "underlay_center", "underlay_edge", "underlay_zigzag", "underlay_fill".
std::string_view underlay_icon(design::params::UnderlayKind kind);

// The painted icon of the style or underlay kind in the rectangle, in the tint.
void paint_style(zorl::gui::Context& ctx, zorl::gui::Painter& painter, const zorl::gui::Rect& rect,
                 design::params::Style style, zorl::theme::Color tint);
void paint_underlay(zorl::gui::Context& ctx, zorl::gui::Painter& painter, const zorl::gui::Rect& rect,
                    design::params::UnderlayKind kind, zorl::theme::Color tint);

}  // namespace tavelo::ui::icons
