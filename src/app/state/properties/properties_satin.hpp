// The satin rows' pure pieces: which sections a satin shows, what switching its faux
// merrow border, taper and spacing by width does to the working copy, the warning of a
// border wider than its bends, and the width-to-spacing chart's mapping and drag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/state/properties/properties.hpp"
#include "geom/geom.hpp"

namespace tavelo::app {
namespace properties {

using design::params::AutoSpacing;

// The sections of the satin rows, in the order they are drawn.
enum class SatinSection : std::uint8_t {
  Width,          // "Width" of the column; only while it has no width stops
  BorderWidth,    // "Width" of a faux merrow border
  MerrowToggle,   // the "Faux merrow border" checkbox
  BorderRows,     // look, lean, padding, overhang, the bend warning and the outcome line
  BorderSpacing,  // the one spacing row of a border
  Taper,          // taper, "Shape the width…" (one object) and Corners
  Stops,          // the width stops' summary, "Between stops" and the Width tool button
  Spacing,        // fixed or by width, then the density steps
  Direction,      // the stitch direction and, for one object, the conversion button
  Pull,           // pull compensation, extra pull and split stitches
  Ends,           // pushes at the column's ends (one object)
  Finishing,      // short stitches, foam and skipped stitches
};

// What decides the satin's sections.
struct SatinRoute {
  bool border = false;       // a closed centre line that can carry a faux merrow border
  bool centre_line = false;  // a centre line with a width, not a column between two edges
  bool merrow = false;       // the border is switched on
  bool stops = false;        // the working copy has width stops
  bool one = true;           // one object, not a selection
  friend bool operator==(const SatinRoute&, const SatinRoute&) = default;
};

// The sections in drawing order. A border that is switched on ends at the pull rows.
std::vector<SatinSection> satin_sections(const SatinRoute& route);

// Ticking "Faux merrow border": a width outside 3 to 6 mm becomes 4 mm, the taper and
// foam go, the spacing becomes 0.35 and the border starts as a rope leaning 30° with two
// paddings, overhanging 0.3 mm only when nothing is cut after it.
void tick_merrow(Params& params, bool alone);
// Unticking it: no border, and the satin's own default spacing again.
void untick_merrow(Params& params);

// Ticking or unticking "Taper to a different width": the end width starts at half the width.
void set_taper(Params& params, bool on);
// "By width" keeps a table already there or installs the default one; "Fixed" drops it.
void set_by_width(Params& params, bool by_width);

// The bend warning of a border and its button.
struct BendWarning {
  std::string text;    // "{}: a {} faux merrow bunches on bends tighter than it's wide."
  std::string button;  // "Round corners to {}"
  friend bool operator==(const BendWarning&, const BendWarning&) = default;
};
// Present only when the tightest bend is known and 0.95 of the width is strictly more
// than it; a bend under 0.05 mm is a sharp corner.
std::optional<BendWarning> bend_warning(const BorderBend& border, double width);

// "{} stops, {} to {}": how many width stops and their narrowest and widest width.
std::string stops_text(std::span<const design::params::WidthStop> stops, bool inches);
// "At {} wide": the label of one row of the spacing table.
std::string spacing_row_label(double width, bool inches);

// ---- the width-to-spacing chart ----

// The chart's place on the screen, in points (y grows downwards).
struct ChartArea {
  double left = 0.0;
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;
  double width() const { return right - left; }
  double height() const { return bottom - top; }
  friend bool operator==(const ChartArea&, const ChartArea&) = default;
};

inline constexpr double chart_max_width = 260.0;
inline constexpr double chart_height = 70.0;
inline constexpr double chart_inset = 8.0;
inline constexpr double chart_max_column = 8.0;  // mm at the right of the plot
inline constexpr double chart_low = 0.2;         // mm at the bottom of the plot
inline constexpr double chart_high = 0.7;        // mm at the top of the plot
inline constexpr double chart_grab = 8.0;        // points from a point's centre that grab it

// The chart's width in a column `available` points wide: at most 260.
double chart_width(double available);
// The plot position of a column width (not clamped) and of a spacing (held to the plot).
double chart_x(const ChartArea& area, double width);
double chart_y(const ChartArea& area, double spacing);
// The spacing a pointer height stands for, the offset taken off, to the nearest 0.01
// with halves away from zero; not clamped.
double chart_spacing(const ChartArea& area, double y, double offset);

// The pointer as the chart reads it in one frame.
struct ChartPointer {
  std::optional<geom::Pt> at;  // unknown while the pointer is outside the window
  bool pressed = false;        // the primary button went down this frame
  bool down = false;           // the primary button is held
};

struct ChartDrag {
  std::optional<std::size_t> dragged;  // the drag state to keep for the next frame
  bool changed = false;                // a row's spacing changed this frame
};

// One frame of the chart's drag over the table, edited in place. A row index the table
// no longer holds is forgotten: another satin can come under the same id while the
// button is held.
ChartDrag chart_drag(const ChartPointer& pointer, std::optional<std::size_t> dragged, const ChartArea& area,
                     AutoSpacing& spacing);

}  // namespace properties
}  // namespace tavelo::app
