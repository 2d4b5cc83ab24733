/*
 * Places and shortens single pieces of text for the controls that paint them. Text is laid out
 * into a galley, the galley's size and its cap ink rise give the top-left corner, and the painter
 * receives that corner together with the galley. The overloads for other string types and for a
 * real font all end in one shared implementation. Shortening in the middle takes the measuring
 * function as a parameter, so it can work without a region.
 */
#include "zorl/ui/text.hpp"

#include <cmath>
#include <vector>

#include "zorl/core/utf8.hpp"
#include "zorl/look/text.hpp"
#include "zorl/theme/tokens.hpp"

namespace zorl::ui::text {

namespace {

// Gives the low edge of a span anchored at `at`: for at = 100 and extent = 40 it is 100, 80 or 60
// for Start, Centre and End.
float position(Align a, float at, float extent) {
  switch (a) {
    case Align::Start: return at;
    case Align::Centre: return at - extent * 0.5f;
    case Align::End: return at - extent;
  }
  // Reached only by a value outside the enumerators, which is treated as Start.
  return at;
}

// This and height_of turn non-finite or negative sizes into 0, so a bad layout cannot spoil the
// positions worked out from them.
float width_of(const gui::Galley& g) {
  const float w = g.size().x;
  return std::isfinite(w) ? std::fmax(w, 0.0f) : 0.0f;
}
float height_of(const gui::Galley& g) {
  const float h = g.size().y;
  return std::isfinite(h) ? std::fmax(h, 0.0f) : 0.0f;
}

}  // namespace

// Returns the rect the text was painted in, with the upward shift included, so a caller can place
// other things against it.
Rect paint_anchored(gui::Context& ctx, const gui::Painter& painter, Vec2 point, Anchor anchor, std::string_view text,
                    const FontId& font, Color colour) {
  const auto galley = gui::layout(ctx, text, gui::TextFormat{font});
  const float w = width_of(*galley);
  const float h = height_of(*galley);
  const float x = position(anchor.x, point.x, w);
  const float y = position(anchor.y, point.y, h);
  // The box is centred by its height, but capitals do not sit in the middle of it, so centred text
  // is raised by this amount. Start and End align the box edges and need no correction.
  const float rise = anchor.y == Align::Centre ? zorl::look::text::galley_cap_ink_rise(ctx, *galley) : 0.0f;
  const Rect rect{{x, y - rise}, {x + w, y - rise + h}};
  painter.text(rect.min, galley, colour);
  return rect;
}

Rect paint_anchored_owned(gui::Context& ctx, const gui::Painter& painter, Vec2 point, Anchor anchor, std::string text,
                          const FontId& font, Color colour) {
  return paint_anchored(ctx, painter, point, anchor, std::string_view(text), font, colour);
}

Rect paint_anchored_any(gui::Context& ctx, const gui::Painter& painter, Vec2 point, Anchor anchor, const AnyText& text,
                        const FontId& font, Color colour) {
  const std::string_view t = std::visit([](const auto& s) { return std::string_view(s); }, text);
  return paint_anchored(ctx, painter, point, anchor, t, font, colour);
}

// Returns the top-left corner at which to paint the galley, not the centre.
Vec2 centred_in(gui::Context& ctx, const gui::Galley& galley, float cx, float cy) {
  return {cx - width_of(galley) * 0.5f, cy - height_of(galley) * 0.5f - zorl::look::text::galley_cap_ink_rise(ctx, galley)};
}

// Rounds to whole physical pixels: 10.3 at 2 pixels per point becomes 21 / 2 = 10.5. The floor of
// 0.5 prevents a division by zero, and fmax also replaces a NaN scale.
float snap_to_pixels(float value, float pixels_per_point) {
  const float p = std::fmax(pixels_per_point, 0.5f);
  return std::round(value * p) / p;
}

void paint_text(Region& region, const Rect& rect, std::string_view text, const FontId& font, Color colour,
                bool heading_spacing) {
  paint_text_aligned_elided(region, rect, text, font, colour, heading_spacing, false);
}

void paint_text_aligned_elided(Region& region, const Rect& rect, std::string_view text, const FontId& font,
                               Color colour, bool heading_spacing, bool elide_middle) {
  gui::Context& ctx = region.ctx();
  gui::TextFormat format{font};
  // Spacing is proportional to the font size, so headings of different sizes look equally spaced.
  if (heading_spacing) format.letter_spacing = font.size * theme::measure::tracking(theme::Tokens::get());
  const float rise = zorl::look::text::cap_ink_rise(ctx, font);
  const float width = std::fmax(rect.width(), 0.0f);
  // Shortening in the middle happens before layout. The settings below still apply, so a line that
  // remains too wide is cut at its end.
  const std::string shown = elide_middle ? ellipsize_middle(region, text, font, width) : std::string(text);
  format.wrap_width = width;
  format.max_rows = 1;
  // With a single row, this lets the cut fall between any two characters instead of dropping a
  // whole last word.
  format.break_anywhere = true;
  format.overflow_character = U'\u2026';
  const auto galley = gui::layout(ctx, shown, format);
  const float p = ctx.pixels_per_point();
  const float x = snap_to_pixels(rect.min.x, p);
  const float y = snap_to_pixels((rect.min.y + rect.max.y) * 0.5f - height_of(*galley) * 0.5f - rise, p);
  // The clip is a point wider on each side, which leaves room for the snapped x and for glyph
  // edges that overhang slightly.
  const gui::Painter clipped = region.painter().narrowed({{x - 1, rect.min.y}, {x + rect.width() + 1, rect.max.y}});
  clipped.text({x, y}, galley, colour);
}

std::string ellipsize_middle(Region& region, std::string_view text, const FontId& font, float max_width) {
  gui::Context& ctx = region.ctx();
  return ellipsize_middle(text, max_width,
                          [&](std::string_view t) { return width_of(*gui::layout(ctx, t, gui::TextFormat{font})); });
}

// Keeps the same number of characters at both ends and searches for the largest that fits. With
// "abcdefghij" it tries 3 first, "abc…hij", and if that fits, 4. The half point of tolerance keeps
// rounding in the measurement from shortening text that fits.
std::string ellipsize_middle(std::string_view text, float max_width, const Measure& measure) {
  // Zero, negative, NaN and infinite widths all give an empty string, without even an ellipsis.
  if (!(max_width > 0) || !std::isfinite(max_width)) return {};
  const float limit = max_width + 0.5f;
  if (measure(text) <= limit) return std::string(text);
  // Malformed UTF-8 is repaired before it is cut, so that the offsets below fall on whole
  // characters. Text that fits has already been returned untouched.
  const std::string checked = core::utf8::valid(text) ? std::string(text) : core::utf8::lossy(text);
  // Byte offsets of every character's start, and the end.
  std::vector<std::size_t> starts;
  for (std::size_t pos = 0; pos < checked.size();) {
    starts.push_back(pos);
    (void)core::utf8::next(checked, pos);
  }
  const std::size_t n = starts.size();
  // The end offset makes starts[n - k] valid for every k from 0 to n.
  starts.push_back(checked.size());
  std::string best(ellipsis);
  // With three characters or fewer, the ellipsis alone is returned.
  if (n <= 3) return best;
  std::size_t low = 1;
  std::size_t high = n / 2;
  std::string candidate;
  while (low <= high) {
    const std::size_t k = (low + high) / 2;
    candidate.assign(checked, 0, starts[k]);
    candidate += ellipsis;
    candidate.append(checked, starts[n - k], std::string::npos);
    if (measure(candidate) <= limit) {
      best = candidate;
      low = k + 1;
    } else {
      // `k` is at least 1 here, so this may reach 0 but cannot wrap around; the loop then ends
      // with `best` holding the last candidate that fitted.
      high = k - 1;
    }
  }
  return best;
}

}  // namespace zorl::ui::text
