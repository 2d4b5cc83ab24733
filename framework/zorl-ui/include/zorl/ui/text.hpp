// Painting single-line texts: at an anchor point, centred on a point, and into a
// rectangle with the capitals optically centred, snapped to device pixels, clipped and
// cut with "…" when the text does not fit. Vertical centring corrects by the look's
// cached capital-ink offset (zorl/look/text.hpp), so the capitals sit on the centre line.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "zorl/gui/context.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::text {

using gui::Color;
using gui::FontId;
using gui::Rect;
using gui::Vec2;

inline constexpr std::string_view ellipsis = "\u2026";

enum class Align : std::uint8_t { Start, Centre, End };

// Which point of the text sits at the anchor point.
struct Anchor {
  Align x = Align::Start;
  Align y = Align::Start;
};

// A text that is borrowed or owned.
using AnyText = std::variant<std::string_view, std::string>;

// Lays the text out without wrapping and paints it with that point of it at `point`;
// a vertically centred text is raised by its capital-ink offset. Answers the rectangle
// the text occupies. No pixel snapping.
Rect paint_anchored(gui::Context& ctx, const gui::Painter& painter, Vec2 point, Anchor anchor, std::string_view text,
                    const FontId& font, Color colour);
Rect paint_anchored_owned(gui::Context& ctx, const gui::Painter& painter, Vec2 point, Anchor anchor, std::string text,
                          const FontId& font, Color colour);
Rect paint_anchored_any(gui::Context& ctx, const gui::Painter& painter, Vec2 point, Anchor anchor, const AnyText& text,
                        const FontId& font, Color colour);

// The top-left point at which the laid-out text is centred on (cx, cy), capitals centred.
Vec2 centred_in(gui::Context& ctx, const gui::Galley& galley, float cx, float cy);

// Paints the text left-aligned in the rectangle on one row, its capitals centred on the
// rectangle's middle, cut with "…" at the end when it does not fit. Heading spacing adds
// the tokens' tracking (font size × factor) between letters.
void paint_text(Region& region, const Rect& rect, std::string_view text, const FontId& font, Color colour,
                bool heading_spacing);
// The same, shortened in the middle first when `elide_middle` is set.
void paint_text_aligned_elided(Region& region, const Rect& rect, std::string_view text, const FontId& font,
                               Color colour, bool heading_spacing, bool elide_middle);

// The text when it fits `max_width` (with half a point to spare), else its first and last
// k characters around "…", k as large as fits; "…" alone when even one each side does
// not; the empty text for a width that is not a positive finite number.
std::string ellipsize_middle(Region& region, std::string_view text, const FontId& font, float max_width);

// ---- the pieces, over plain inputs ----

using Measure = std::function<float(std::string_view)>;
std::string ellipsize_middle(std::string_view text, float max_width, const Measure& measure);

// `value` on the nearest device pixel (halves away from zero); fewer than 0.5 pixels per
// point count as 0.5.
float snap_to_pixels(float value, float pixels_per_point);

}  // namespace zorl::ui::text
