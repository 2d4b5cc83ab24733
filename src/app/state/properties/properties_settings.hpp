// The stitch settings card's pure pieces: each style's rows as one constant table of
// row specs (the drawing takes the defaults from the style's own record at run time),
// the toggles of the rows that switch a sub-record on and off, the density steps with
// their arithmetic, and the card's one-line summary.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/state/properties/properties.hpp"

namespace tavelo::app {
namespace properties {

using design::params::FollowCurves;
using design::params::Gradient;

// ---- the rows of each style ----

// An inclusive range of a row, in millimetres for lengths.
struct Span {
  double low = 0.0;
  double high = 0.0;
  friend bool operator==(const Span&, const Span&) = default;
};

// The two words of a slider's low and high ends.
struct Ends {
  std::string_view low;
  std::string_view high;
  friend bool operator==(const Ends&, const Ends&) = default;
};

// What a row of the table draws: a parameter row on its field, or one of the rows that
// need more than a number.
enum class RowKind : std::uint8_t {
  Number = 0,    // a length row on `field`
  Density,       // the density steps, with the style
  Direction,     // "Stitch direction", by the direction mode
  GuideButtons,  // the guide buttons of a curved fill
  Motif,         // the motif choice
  Passes,        // `repeats`, 1 to 9
  Strands,       // `bean`, 3 to 9
  Follow,        // "Follow curves" and its two rows
  Gradient,      // "Spacing gradient", its two rows and the blend
  Pattern,       // the stipple's seed and "Shuffle"
  Note,          // the applique's note, `label` holding its text
};

// One row of a style's table. `field` and the range, step and ends are used by Number
// rows; `flag` names the touched and mixed flag of the row's field, null for rows that
// have none.
struct RowSpec {
  RowKind kind = RowKind::Number;
  std::string_view label;
  double Params::* field = nullptr;
  std::string_view tooltip;
  Span slider;
  Span allowed;
  double step = 0.0;
  std::optional<Ends> ends;
  bool Mixed::* flag = nullptr;
};

// A length row on a field of a sub-record that exists only while switched on (the
// follow-curves tolerances, the gradient's ends); it has no flag and no mixed display.
template <class Record>
struct NestedRow {
  std::string_view label;
  double Record::* field = nullptr;
  std::string_view tooltip;
  Span slider;
  Span allowed;
  double step = 0.0;
};

// The rows of a style, in drawing order; empty for `Satin`, whose rows are drawn apart.
std::span<const RowSpec> style_rows(Style style);
// The angle row of the direction row when an angle applies (unit degrees).
const RowSpec& angle_row();
// "Pull compensation" and "Skip stitches under", which the satin rows show too.
const RowSpec& pull_comp_spec();
const RowSpec& skip_spec();
// "Curve tolerance" and "Shortest stitch"; their defaults are those of `FollowCurves{}`.
std::span<const NestedRow<FollowCurves>> follow_rows();
// "Rows from" and "Rows to"; no default.
std::span<const NestedRow<Gradient>> gradient_rows();

// The note under "Stitch direction" when no angle applies; empty for `Angle` and `Path`.
std::string_view direction_note(DirectionMode mode);

// What the guide buttons of a curved fill show.
enum class GuideRow : std::uint8_t {
  Note = 0,        // a selection without a guide: only the note
  RemoveTheirs,    // a selection with guides: "Remove their guides", then the note
  RedrawOrRemove,  // one object with a guide: "Redraw the guide" and "Remove it"
  Draw,            // one object without a guide: "Draw a guide curve"
};
GuideRow guide_row(std::optional<bool> guides, DirectionMode mode);

// ---- the toggles ----

// "Spacing gradient": on, rows from the spacing to the smaller of five times it and 4.0;
// off, the gradient and its blend colour go.
void set_gradient(Params& params, bool on);
// "Blend into a second colour": on, thread 1 when the design has two threads or more,
// else thread 0; off, no blend.
void set_blend(Params& params, bool on, std::size_t thread_count);
// "Follow curves": on or off, the tolerances start afresh (0.2 and 1.0).
void set_follow(Params& params, bool on);
// The seed "Shuffle" gives: the next one of 1 to 99999, wrapping after the last.
std::uint64_t shuffled(std::uint64_t seed);

// ---- density steps ----

struct DensityStep {
  std::string_view label;
  std::string_view hint;
  double spacing = 0.0;  // mm
};

// The column width a spacing table is read at, and what its spacing there sits above
// the step it matches.
inline constexpr double density_reference_width = 4.0;
inline constexpr double density_table_allowance = 0.02;

// "Open", "Standard" and "Dense" with the style's spacings (a satin's own, or the fills').
std::array<DensityStep, 3> density_steps(Style style);
// The spacing the steps are matched against: `spacing`, or for a spacing-by-width table
// its spacing at 4.0 mm without the offset, less the allowance.
double density_value(const Params& params);
// The first step within 0.005 mm of that value, if any.
std::optional<std::size_t> chosen_density(Style style, const Params& params);
// Sets the step: the spacing, or every table row's spacing scaled so the table reads the
// step at 4.0 mm (each held to 0.1..3.0; widths and offset stay).
void apply_density(Style style, Params& params, std::size_t step);

// ---- the summary ----

// The settings card's summary for one style's settings.
std::string settings_summary(Style style, const Params& params, bool inches);

}  // namespace properties
}  // namespace tavelo::app
