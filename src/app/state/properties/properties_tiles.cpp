/*
 * Works out the sizes, colours and texts of the style tiles without drawing anything. strip_layout
 * fixes the tile size that tile_span then places tiles by, while tile_paint and strip_ink choose
 * Ink values that ink_key turns into theme keys.
 */
#include "app/state/properties/properties_tiles.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/state/properties/properties_object.hpp"

namespace tavelo::app {
namespace properties {

namespace {
namespace tiles_detail {

// Indexed by the value of Style, so the order must follow that enum; a missing last entry would
// read as empty text.
constexpr std::array<std::string_view, 11> descriptions{
    "A single line of stitches: outlines and fine detail.",
    "Each stitch sewn three times: a bold outline that stands up.",
    "An open zigzag along the line.",
    "Close stitches across a column: borders and lettering.",
    "Rows of running stitches with staggered breaks: the strong fill for large areas.",
    "Long, shiny stitches straight across the shape: small areas.",
    "Rows that follow the outline inward.",
    "Rows that bend along a guide curve you draw.",
    "Rows of a repeating pattern.",
    "A meandering line that never crosses itself.",
    "A fabric piece: placement line, tack-down and a cover satin.",
};

// In the order of Ink, which ink_key uses as an index without a range check: a new Ink needs its
// key here.
constexpr std::array<std::string_view, 9> keys{"field", "hover",  "nav_field", "panel",   "panel_header",
                                               "border", "accent", "text",      "form_dim"};

}  // namespace tiles_detail
}  // namespace

StripLayout strip_layout(float available, std::size_t count) {
  const float n = static_cast<float>(std::max<std::size_t>(count, 1));
  // A width that is not a number gives the smallest tiles rather than none.
  const float raw = (available - 4.0f) / n;
  const float tile = std::isnan(raw) ? 26.0f : std::clamp(raw, 26.0f, 34.0f);
  // The width can exceed what is available: 11 styles in 200 points give 17.8, held to 26, so 11 *
  // 26 + 4 = 290.
  return {tile, n * tile + 4.0f, 32.0f};
}

TileSpan tile_span(const StripLayout& strip, std::size_t i) {
  const float from = 2.0f + static_cast<float>(i) * strip.tile;
  return {from, from + strip.tile};
}

std::string_view ink_key(Ink ink) { return tiles_detail::keys[static_cast<std::size_t>(ink)]; }

Ink strip_ink(bool dark) { return dark ? Ink::Field : Ink::Hover; }

TilePaint tile_paint(bool current, bool hovered, bool focused, bool dark) {
  TilePaint out;
  // The current tile ignores hovering; a tile that is neither current nor hovered keeps no ground,
  // so the strip shows through.
  if (current) {
    out.ground = Ink::NavField;
    out.outline = !dark;
  } else if (hovered) {
    out.ground = dark ? Ink::Panel : Ink::PanelHeader;
  }
  out.focus_ring = focused;
  out.icon = current || hovered ? Ink::Text : Ink::FormDim;
  return out;
}

std::string_view style_description(Style style) {
  const auto i = static_cast<std::size_t>(style);
  return i < tiles_detail::descriptions.size() ? tiles_detail::descriptions[i] : std::string_view();
}

std::string tile_tooltip(Style style) {
  const std::string label(style_name(style));
  return label + "\n\n" + label + " " + std::string(style_description(style)) +
         "\nSwitching keeps the shape and regenerates the stitches.";
}

}  // namespace properties
}  // namespace tavelo::app
