// Plain-words advice on a satin's shape and the swatches of how its stitches will look, for
// the "How it sews" card. Both are pure: the card draws what these give it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/state/properties/properties_object.hpp"
#include "base/rgb.hpp"
#include "design/object.hpp"
#include "geom/geom.hpp"

namespace tavelo::app {
namespace width {

// The notes on one satin, in the order the card shows them: too narrow for its spacing, too
// wide, a curve too tight for its width, stitches piling into one hole. Lengths in inches
// when `inches`. Shapes other than a line or a two-edged column get none.
std::vector<std::string> satin_notes(const design::EmbObject& object, bool inches);

// The notes of the last satin asked about, kept while it stays the same (every stored field
// equal and the same stitch cache), so a card over an unchanged satin reads it only once:
// on a long satin the one-hole count alone takes milliseconds.
class NotesMemo {
 public:
  const std::vector<std::string>& notes(const design::EmbObject& object, bool inches);
  std::size_t computed() const { return computed_; }

 private:
  // A copy holds the stitch cache, so a cache compared by identity is never a new one at
  // the address of a freed one.
  std::optional<design::EmbObject> kept_;
  bool inches_ = false;
  std::vector<std::string> notes_;
  std::size_t computed_ = 0;
};

// ---- the swatch strip ----

inline constexpr float swatch_strip_width = 260.0f;  // at most
inline constexpr float swatch_strip_height = 56.0f;
inline constexpr float swatch_strip_radius = 6.0f;
inline constexpr float swatch_label_size = 11.0f;
// A satin drawn on its own is shown no wider than this, so a wide one still fits the strip.
inline constexpr double swatch_capped_width = 8.0;
// Stops closer than this in width look the same: one swatch shows them.
inline constexpr double swatch_two_widths_apart = 0.05;

struct SwatchColour {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;
  friend bool operator==(const SwatchColour&, const SwatchColour&) = default;
};

// One stitch block drawn as a polyline, in points from the strip's top-left corner.
struct SwatchLine {
  std::vector<geom::Pt> points;
  float stroke = 1.0f;
  SwatchColour colour;
  bool top = false;  // top stitching, not underlay
};

// A label standing centred on `centre_x` with its foot at `foot_y` (strip coordinates).
struct SwatchLabel {
  std::string text;
  float centre_x = 0.0f;
  float foot_y = 0.0f;
  friend bool operator==(const SwatchLabel&, const SwatchLabel&) = default;
};

struct Swatch {
  double width = 0.0;   // mm the satin is sewn at
  float slot_x = 0.0f;  // the slot's left edge
  float slot_width = 0.0f;
  float scale = 0.0f;  // points per millimetre
  std::vector<SwatchLine> lines;
};

struct SwatchStrip {
  float width = 0.0f;
  float height = swatch_strip_height;
  std::vector<Swatch> swatches;
  std::vector<SwatchLabel> labels;  // "narrowest" and "widest" under two swatches, else none
};

// The widths to show: a line with a stored profile at its narrowest and widest (one swatch
// at the widest when they are under 0.05 mm apart), anything else at its width capped at 8 mm.
std::vector<double> swatch_widths(const design::EmbObject& object);
// The strip in `available` points of width: each swatch's stitches of a straight 12 mm
// satin at its width, top stitching 1 point in the thread colour, other blocks 0.6 point in
// the colour darkened to 40 % at alpha 0x66.
SwatchStrip satin_swatch(const design::EmbObject& object, Rgb thread, float available);

// ---- the change line ----

// How long the line on the last change of the stitch count stays, in seconds.
inline constexpr double change_shown_for = 4.0;
// "{sign}{d} stitches with that change" (d = count − before) while the change is under 4 s
// old at `now` and not zero.
std::optional<std::string> change_line(const std::optional<properties::SatinDelta>& change, double now);

}  // namespace width
}  // namespace tavelo::app
