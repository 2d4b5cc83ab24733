// The style tiles' pure pieces: the strip's sizes, where each tile lies, the colours of
// the strip and of a tile in each of its states, and the texts a tile explains its style
// with. The drawing maps the colour keys to the theme in force.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/state/properties/properties.hpp"

namespace tavelo::app {
namespace properties {

// The strip and its tiles, in points.
struct StripLayout {
  float tile = 0.0f;    // a tile's side: (available − 4) / n, held to 26 … 34
  float width = 0.0f;   // n tiles and 2 points at either end
  float height = 32.0f;
  friend bool operator==(const StripLayout&, const StripLayout&) = default;
};
// For `count` styles in `available` points of width; an empty list sizes as one tile.
StripLayout strip_layout(float available, std::size_t count);
// Tile i's left and right edges from the strip's left edge; its top and bottom are 2
// points inside the strip's.
struct TileSpan {
  float from = 0.0f;
  float to = 0.0f;
  friend bool operator==(const TileSpan&, const TileSpan&) = default;
};
TileSpan tile_span(const StripLayout& strip, std::size_t i);

// Theme colours by their keys.
enum class Ink : std::uint8_t { Field, Hover, NavField, Panel, PanelHeader, Border, Accent, Text, FormDim };
std::string_view ink_key(Ink ink);

// The strip's ground: "field" in a dark theme, "hover" in a light one.
Ink strip_ink(bool dark);
// How one tile is painted, in this order: its ground, its outline, the focus ring, the icon.
struct TilePaint {
  std::optional<Ink> ground;     // radius 6 over the tile
  bool outline = false;          // 1 point of "border", radius 6 (the current tile, light theme)
  bool focus_ring = false;       // 2 points of "accent", radius 8, 2 points wider than the tile
  Ink icon = Ink::FormDim;       // the 24-point icon's colour
  friend bool operator==(const TilePaint&, const TilePaint&) = default;
};
TilePaint tile_paint(bool current, bool hovered, bool focused, bool dark);

// "A single line of stitches: outlines and fine detail." … by style.
std::string_view style_description(Style style);
// The tile's tooltip: the label, an empty line, the label with the description, then
// what switching does.
std::string tile_tooltip(Style style);

}  // namespace properties
}  // namespace tavelo::app
