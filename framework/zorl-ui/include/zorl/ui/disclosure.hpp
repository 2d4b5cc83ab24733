// Chevrons that show whether something can be opened or is open, the dropdown
// indicator, and a small chevron button that folds and unfolds what it stands for.
// Sections, cards and tree rows paint their chevrons with `paint_chevron`.
#pragma once

#include <string_view>

#include "zorl/gui/context.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::disclosure {

using gui::Color;
using gui::Rect;
using gui::Vec2;

// The three points of a chevron centred on `centre` of size `size`: pointing right when
// closed, down when open; 0.6 × size across its open side and 0.3 × size deep.
struct ChevronPoints {
  Vec2 a, b, c;
  friend bool operator==(const ChevronPoints&, const ChevronPoints&) = default;
};
ChevronPoints chevron_points(Vec2 centre, float size, bool open);

// The chevron as an open line 1.5 points wide. Nothing for a fully transparent colour
// or a size that is not a positive finite number.
void paint_chevron(const gui::Painter& painter, Vec2 centre, float size, bool open, Color colour);
// `paint_chevron` at the theme's chevron size.
void disclosure(const gui::Painter& painter, Vec2 centre, bool open, Color colour);
// The "chevron" icon of the installed icon set (the built-in one when none is) in `rect`.
void dropdown_indicator(gui::Context& ctx, gui::Painter& painter, const Rect& rect, Color colour);

// The identity of the button labelled `label` in the region: a new label is a new button.
WidgetId button_id(const Region& ui, std::string_view label);

// A chevron button over `rect`, which is not allocated in the region's layout. It takes
// the focus when clicked, shows a hover background (the current tab's soft accent with
// `accent_hover`), announces itself as a disclosure triangle expanded when `open`,
// publishes "disclosure:" + label and shows the label as its tip. The caller flips its
// open state on a click.
Response disclosure_button_with_hover(Region& ui, const Rect& rect, bool open, std::string_view label,
                                      bool accent_hover);
Response disclosure_button_at(Region& ui, const Rect& rect, bool open, std::string_view label);

}  // namespace zorl::ui::disclosure
