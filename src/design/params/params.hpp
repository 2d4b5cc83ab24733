// Stitch parameters: the eleven stitch styles, the parameter record every object carries
// with its sub-records, style defaults and validation, and the sequence and sewing settings.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/ids.hpp"
#include "geom/geom.hpp"

namespace tavelo::design::params {

// Every record below compares with a member-wise `==`: doubles compare numerically
// (0.0 equals -0.0, a NaN equals nothing, so a record holding one is unequal to itself),
// lists element by element. Default member initialisers are the base values; the JSON
// forms in params_json.hpp start every read from them.

// ---- underlay ----

// The numeric value is the position; the JSON names are the enumerator names.
enum class UnderlayKind : std::uint8_t { Center, Edge, Zigzag, Fill };

// One pass sewn before the top stitching. No field has a default: a stored layer names all five.
struct UnderlayLayer {
  UnderlayKind kind = UnderlayKind::Center;
  double inset = 0.0;       // mm inside the shape's edge
  double spacing = 0.0;     // mm between zigzag points or fill rows
  double angle = 0.0;       // degrees, relative to the top stitching
  double stitch_len = 0.0;  // mm

  friend bool operator==(const UnderlayLayer&, const UnderlayLayer&) = default;
};

// ---- satin and fill shaping ----

// One point of a column's width profile; `at` is a fraction of the column's length.
struct WidthStop {
  double at = 0.0;
  double width = 0.0;  // mm

  friend bool operator==(const WidthStop&, const WidthStop&) = default;
};

// Row spacing spreading across a fill from the first rows to the last.
struct Gradient {
  double from = 0.0;  // mm
  double to = 0.0;    // mm

  friend bool operator==(const Gradient&, const Gradient&) = default;
};

// One row of the spacing-by-width table; stored as the two-number array [width, spacing].
struct SpacingRow {
  double width = 0.0;    // column width, mm
  double spacing = 0.0;  // mm

  friend bool operator==(const SpacingRow&, const SpacingRow&) = default;
};

// The spacing by column width a new table starts with: 0.30 mm up to 1 mm wide, 0.36 at
// 2, 0.42 at 4 and 0.50 at 7. Made in params.cpp, so that units holding parameters do
// not build the list again.
std::vector<SpacingRow> standard_spacing_table();

// Satin spacing that follows the column's width.
struct AutoSpacing {
  std::vector<SpacingRow> table = standard_spacing_table();
  double offset = 0.0;  // mm, added to every looked-up spacing

  // The spacing for a column `width` mm wide: a smooth step between the bracketing rows,
  // the end rows' spacing beyond them, plus the offset, never below 0.1 mm (NaN gives 0.1).
  double spacing_for(double width) const;

  friend bool operator==(const AutoSpacing&, const AutoSpacing&) = default;
};

// Shorter stitches where a run bends.
struct FollowCurves {
  double tolerance = 0.2;  // mm a stitch may stray from the line
  double shortest = 1.0;   // mm, no stitch shorter than this

  friend bool operator==(const FollowCurves&, const FollowCurves&) = default;
};

// How a satin turns a sharp corner. The stored name is "Miter" (offset links spell theirs "Mitre").
enum class Corner : std::uint8_t { Blunt, Miter };

enum class MotifKind : std::uint8_t { Wave, Zigzag, Diamond, Scallop };

// Whether lettering uses its small-lettering settings; Auto means under 6 mm high.
enum class SmallText : std::uint8_t { Off, Auto, On };

// ---- applique and merrow ----

// The tack-down stitch. The value order is the stored order, not the panel's (see tack_panel_order).
enum class Tack : std::uint8_t { Run, Zigzag, Double };

inline constexpr std::array<Tack, 3> tack_panel_order{Tack::Run, Tack::Double, Tack::Zigzag};

// The stages of an applique: placement line, stop, tack-down, stop to trim, cover satin.
struct Applique {
  bool precut = false;
  bool placement = true;
  Tack tack = Tack::Zigzag;
  double tack_inset = 0.6;    // mm
  double tack_width = 1.2;    // mm
  double cut_offset = 0.0;    // mm; the cut line is the outline grown by this (shrunk when negative)
  bool cover = true;
  double cover_width = 3.0;   // mm
  bool frame_out = false;
  double frame_out_mm = 60.0; // mm

  friend bool operator==(const Applique&, const Applique&) = default;
};

enum class MerrowLook : std::uint8_t { Rope, Wrap };

// A faux merrow border; while present it sews its own edge run and padding instead of the underlay.
struct Merrow {
  MerrowLook look = MerrowLook::Rope;
  double lean = 30.0;         // degrees each stitch leans forward
  std::uint8_t padding = 2;   // rounds of padding
  double overhang = 0.3;      // mm past the shape's edge

  friend bool operator==(const Merrow&, const Merrow&) = default;
};

// ---- styles and the parameter record ----

// The ordinal is the position and is stored nowhere; the JSON form is the name.
enum class Style : std::uint8_t {
  Run,
  Bean,
  Zigzag,
  Satin,
  Tatami,
  SatinFill,
  Contour,
  Guided,
  Motif,
  Stipple,
  Applique,
};

inline constexpr std::array<Style, 11> all_styles{
    Style::Run,   Style::Bean,    Style::Zigzag, Style::Satin,   Style::Tatami,  Style::SatinFill,
    Style::Contour, Style::Guided, Style::Motif, Style::Stipple, Style::Applique,
};

// True for the area fills and the applique (every style from Tatami on).
constexpr bool is_area(Style style) { return static_cast<std::uint8_t>(style) >= static_cast<std::uint8_t>(Style::Tatami); }

// A turn line of a satin: drawn across the column where its stitches should turn.
using AngleLine = std::array<geom::Pt, 2>;

// Every setting stitch generation reads for one object. Declared order is the stored key
// order; the initialisers are the base values, which a missing stored key takes.
struct Params {
  double stitch_len = 2.5;             // mm
  std::uint8_t repeats = 1;            // passes of a running line
  std::uint8_t bean = 3;               // strands of a bean stitch, kept odd
  double width = 3.5;                  // mm, column and merrow width
  std::optional<double> width_end;     // mm; present: the column tapers evenly to it
  double spacing = 0.4;                // mm, density
  double pull_comp = 0.2;              // mm each side
  double pull_pct = 0.0;               // percent of the column width
  double max_len = 6.5;                // mm, longer stitches are split
  double min_len = 0.3;                // mm, shorter stitches are merged away
  bool short_stitch = true;
  Corner corner = Corner::Blunt;
  double angle = 45.0;                 // degrees, fill row direction
  double row_shift = 0.0;              // mm
  double overlap = 0.0;                // mm an area grows before filling
  std::optional<Gradient> gradient;
  std::optional<ThreadIndex> blend;    // a second thread of the design's list
  MotifKind motif = MotifKind::Wave;
  double motif_scale = 4.0;            // mm per repeat
  std::uint64_t seed = 1;              // stipple meander
  bool foam = false;
  Applique applique;
  std::vector<UnderlayLayer> underlay; // sewing order
  std::optional<FollowCurves> follow;
  std::optional<Merrow> merrow;
  std::uint8_t rev = 0;                // rules revision; only reading a stored record sets it
  std::vector<WidthStop> width_stops;
  bool width_straight = false;
  std::optional<AutoSpacing> auto_spacing;
  std::vector<AngleLine> angle_lines;
  bool omit_last = false;
  SmallText small_text = SmallText::Off;
  double push_start = 0.0;             // mm the column is shortened at its start
  double push_end = 0.0;               // mm the column is shortened at its end

  // The base record: every field at its base value. Not the default of any one style.
  static Params defaults();

  // The base record with the style's typical settings laid over it.
  static Params for_style(Style style);

  // Sets the style's spacing, stitch length, zigzag width and underlay; nothing else changes.
  void apply_style_defaults(Style style);

  // Brings every setting into its legal range in place: a non-finite value takes a fixed
  // fallback, any other is clamped. Never fails; a second call changes nothing.
  void validate();

  friend bool operator==(const Params&, const Params&) = default;
};

// ---- sequence and sewing settings ----

enum class Tie : std::uint8_t { Off, Small, Lock };

// Whether the thread is cut after an object; Auto trims when the next move exceeds `trim_len`.
enum class Trim : std::uint8_t { Auto, Always, Never };

// How the thread comes in: Auto runs under the object's stitching when that hides it, else jumps.
enum class Travel : std::uint8_t { Auto, Jump };

// One object's sequence settings.
struct Seq {
  Tie tie_in = Tie::Small;
  Tie tie_off = Tie::Small;
  Trim trim = Trim::Auto;
  Travel travel = Travel::Auto;
  bool stop_after = false;
  std::optional<geom::Pt> entry;  // preferred start; absent lets the plan choose
  std::optional<geom::Pt> exit;   // preferred end; honoured when the object sews as one piece
  bool locked = false;            // optimisation keeps it in place
  bool branch = false;            // no trim to the next object of the same thread

  friend bool operator==(const Seq&, const Seq&) = default;
};

// A design's sewing settings: how the stitch plan moves between objects.
struct Sewing {
  double trim_len = 3.0;   // mm; longer moves tie off, trim and tie in
  double max_move = 12.0;  // mm; longer moves are split (DST holds at most 12.1 mm)
  bool ties = true;
  bool hidden_travel = true;
  double sew_gap = 2.0;    // mm; shorter gaps are sewn over instead of jumped
  bool return_to_start = true;

  friend bool operator==(const Sewing&, const Sewing&) = default;
};

// ---- labels shown to the person ----

std::string_view label(UnderlayKind kind);  // "Centre run", "Edge run", "Zigzag", "Fill"
std::string_view label(Corner corner);      // "Rounded", "Mitred"
std::string_view label(MotifKind motif);    // the names themselves
std::string_view label(SmallText mode);     // "Off", "Under 6 mm", "On"
std::string_view label(Tack tack);          // "Run", "Zigzag", "Double run"
std::string_view label(Tie tie);            // "Off", "Small", "Lock"
std::string_view label(Trim trim);          // "Auto", "Always", "Never"
std::string_view label(Travel travel);      // "Under stitching", "Jump"

}  // namespace tavelo::design::params
