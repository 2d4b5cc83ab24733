// The icons Tavelo paints itself from segments, polylines, dashes, circles and rounded
// rectangles: one per stitch style, one per underlay kind, the width and direction tools
// and the application's mark. Each paints into a rectangle (screen points, y down) in a
// premultiplied tint, at any size, reads nothing but its arguments and keeps no state.
#pragma once

#include <array>

#include "zorl/gui/painter.hpp"

namespace tavelo::ui::kit::look {

using Color = zorl::theme::Color;

// Every channel of a premultiplied colour times f, plus 0.5, held to 0 … 255 and cut,
// in single precision: the faint parts of an icon.
Color scaled(Color tint, float f);
// The rectangle shrunk on all four sides by k times its width (the width for the top and
// bottom too, so an icon keeps its proportions in a wide slot).
zorl::gui::Rect inset(const zorl::gui::Rect& rect, float k);
// The rectangle scaled about its centre, each axis by its own half extent.
zorl::gui::Rect scaled_about_centre(const zorl::gui::Rect& rect, float s);

// The 24 points of the soft round shape the area icons are drawn in. Its radius comes
// from the width alone, so it stays round in a rectangle that is not square.
std::array<zorl::gui::Vec2, 24> blob(const zorl::gui::Rect& rect);
// A closed path through `blob(rect)`, 1.1 wide in tint × 0.75, for the caller to add.
zorl::gui::shape::Path outline(const zorl::gui::Rect& rect, Color tint);
// The half width at height y of the ellipse the area icons fill; 0 outside it and for a
// rectangle without height.
float chord(const zorl::gui::Rect& rect, float y);

// What the underlay icons draw their lines in: the inner rectangle (inset 0.16) and the
// stroke 1.3 wide in the tint.
struct UnderlayArea {
  zorl::gui::Rect inner;
  zorl::gui::Stroke stroke;
};
// Paints the faint blob every underlay icon stands on and answers its inner rectangle
// and stroke.
UnderlayArea underlay_area(zorl::gui::Painter& painter, const zorl::gui::Rect& rect, Color tint);

// ---- stitch styles ----
void stitch_run(zorl::gui::Painter& painter, const zorl::gui::Rect& rect, Color tint);
void style_bean(zorl::gui::Painter& painter, const zorl::gui::Rect& rect, Color tint);
void style_zigzag(zorl::gui::Painter& painter, const zorl::gui::Rect& rect, Color tint);
void stitch_satin(zorl::gui::Painter& painter, const zorl::gui::Rect& rect, Color tint);
void stitch_fill(zorl::gui::Painter& painter, const zorl::gui::Rect& rect, Color tint);
void style_satin_fill(zorl::gui::Painter& painter, const zorl::gui::Rect& rect, Color tint);
void style_contour(zorl::gui::Painter& painter, const zorl::gui::Rect& rect, Color tint);
void style_guided(zorl::gui::Painter& painter, const zorl::gui::Rect& rect, Color tint);
void style_motif(zorl::gui::Painter& painter, const zorl::gui::Rect& rect, Color tint);
void style_stipple(zorl::gui::Painter& painter, const zorl::gui::Rect& rect, Color tint);
void style_applique(zorl::gui::Painter& painter, const zorl::gui::Rect& rect, Color tint);

// ---- underlay kinds ----
void underlay_center(zorl::gui::Painter& painter, const zorl::gui::Rect& rect, Color tint);
void underlay_edge(zorl::gui::Painter& painter, const zorl::gui::Rect& rect, Color tint);
void underlay_zigzag(zorl::gui::Painter& painter, const zorl::gui::Rect& rect, Color tint);
void underlay_fill(zorl::gui::Painter& painter, const zorl::gui::Rect& rect, Color tint);

// ---- tools ----
void tool_width(zorl::gui::Painter& painter, const zorl::gui::Rect& rect, Color tint);
void tool_direction(zorl::gui::Painter& painter, const zorl::gui::Rect& rect, Color tint);

// The application's mark (the icon "tavelo"): two bracketed bars and a cross bar.
void mark(zorl::gui::Painter& painter, const zorl::gui::Rect& rect, Color tint);

}  // namespace tavelo::ui::kit::look
