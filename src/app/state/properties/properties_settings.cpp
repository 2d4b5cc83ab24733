/*
 * Holds the tables that describe each stitch style's settings rows, and the rules that switch
 * gradients, thread blends, curve following and density in a Params. Rows name their value through
 * pointers to members, so one table serves any Params and holds no values of its own. style_rows
 * picks the table for a style. The density functions work as a pair: apply_density writes a step
 * and chosen_density works out from the spacing which step is in force. settings_summary condenses
 * the same settings into one line.
 */
#include "app/state/properties/properties_settings.hpp"

#include <cmath>

#include <fmt/format.h>

namespace tavelo::app {
namespace properties {

namespace {

using design::params::MerrowLook;

// Worded for spacings, where a smaller number means more stitches, so the dense end is named
// first.
constexpr Ends denser{"Denser", "Lighter"};

// A row that draws more than a number; only its kind, label and flag count.
constexpr RowSpec special(RowKind kind, std::string_view label, bool Mixed::* flag = nullptr) {
  // The member pointer is null and the step 0, so a reader of the table must go by the kind before
  // it uses either.
  return RowSpec{kind, label, nullptr, {}, {}, {}, 0.0, std::nullopt, flag};
}

// The rows several styles share, each exactly as every style shows it.
constexpr RowSpec pull_comp_row{RowKind::Number,
                                "Pull compensation",
                                &Params::pull_comp,
                                "Added to each side of the stitches, to make up for the thread pulling the fabric in.",
                                {0.0, 0.6},
                                {0.0, 2.0},
                                0.01,
                                std::nullopt,
                                &Mixed::pull_comp};
// The label and the member differ in name: this row edits Params::overlap, and its flag is the
// overlap one too.
constexpr RowSpec grow_edges_row{RowKind::Number,
                                 "Grow edges",
                                 &Params::overlap,
                                 "Grows the outline on every side, so the fill tucks under the shapes next to it and "
                                 "no fabric shows between them.",
                                 {0.0, 1.5},
                                 {0.0, 3.0},
                                 0.05,
                                 std::nullopt,
                                 &Mixed::overlap};
// Shared by zigzag, run and bean and also handed out through skip_spec, so a change here reaches
// all of them.
constexpr RowSpec skip_row{RowKind::Number,
                           "Skip stitches under",
                           &Params::min_len,
                           "Tiny stitches wear the thread; they're merged.",
                           {0.0, 1.0},
                           {0.0, 2.0},
                           0.05,
                           std::nullopt,
                           &Mixed::min_len};

// Uses the flag of the spacing row because the density steps write that same value; spacings that
// differ in a selection make both rows mixed.
constexpr RowSpec density_row = special(RowKind::Density, "Density", &Mixed::spacing);
constexpr RowSpec direction_row = special(RowKind::Direction, "Stitch direction", &Mixed::angle);

// Used by both the tatami and the guided tables. In this row, as in the other number rows, the
// first range lies within the second: 0.25 to 1.2 inside 0.15 to 5.0.
constexpr RowSpec tatami_spacing{RowKind::Number,
                                 "Row spacing",
                                 &Params::spacing,
                                 "Distance between rows of stitches. Smaller spacing adds stitches.",
                                 {0.25, 1.2},
                                 {0.15, 5.0},
                                 0.01,
                                 denser,
                                 &Mixed::spacing};
constexpr RowSpec tatami_length{RowKind::Number,
                                "Stitch length",
                                &Params::stitch_len,
                                "Length of each stitch along a row.",
                                {2.0, 7.0},
                                {1.0, 12.0},
                                0.05,
                                std::nullopt,
                                &Mixed::stitch_len};

constexpr std::array tatami{
    tatami_spacing, density_row, direction_row, tatami_length, pull_comp_row, grow_edges_row,
    special(RowKind::Gradient, "Spacing gradient"),
};

// Has its own spacing row instead of tatami_spacing because the wording differs and the first
// range ends at 0.8, not 1.2. The splitting row takes the place of a stitch length.
constexpr std::array satin_fill{
    RowSpec{RowKind::Number, "Spacing", &Params::spacing,
            "Distance between the satin stitches. Smaller spacing adds stitches.", {0.25, 0.8}, {0.15, 5.0}, 0.01,
            denser, &Mixed::spacing},
    density_row,
    direction_row,
    RowSpec{RowKind::Number, "Split stitches over", &Params::max_len, "Longer stitches are split so they don't snag.",
            {4.0, 12.1}, {2.0, 12.1}, 0.1, std::nullopt, &Mixed::max_len},
    pull_comp_row,
    grow_edges_row,
    special(RowKind::Gradient, "Spacing gradient"),
};

// Differs from tatami in having the guide buttons and neither density steps nor a gradient.
constexpr std::array guided{
    tatami_spacing, direction_row, special(RowKind::GuideButtons, "Guide"),
    tatami_length,  pull_comp_row, grow_edges_row,
};

constexpr std::array contour{
    RowSpec{RowKind::Number, "Ring spacing", &Params::spacing,
            "Distance between the rings that follow the outline. Smaller spacing adds stitches.", {0.3, 2.0},
            {0.2, 5.0}, 0.02, denser, &Mixed::spacing},
    direction_row,
    RowSpec{RowKind::Number, "Stitch length", &Params::stitch_len, "", {1.5, 5.0}, {1.0, 8.0}, 0.05, std::nullopt,
            &Mixed::stitch_len},
    grow_edges_row,
};

// The short stitch length row of the motif and stipple fills.
constexpr RowSpec pattern_length{RowKind::Number, "Stitch length", &Params::stitch_len, "", {1.0, 5.0}, {0.5, 8.0},
                                 0.05, std::nullopt, &Mixed::stitch_len};

constexpr std::array motif{
    special(RowKind::Motif, "Motif", &Mixed::motif),
    RowSpec{RowKind::Number, "Motif size", &Params::motif_scale, "Length of one repeat.", {2.0, 20.0}, {1.0, 40.0},
            0.1, std::nullopt, &Mixed::motif_scale},
    RowSpec{RowKind::Number, "Row spacing", &Params::spacing, "Distance between rows of the motif.", {1.0, 10.0},
            {0.5, 20.0}, 0.05, denser, &Mixed::spacing},
    direction_row,
    pattern_length,
    grow_edges_row,
};

// The loop size is stored in Params::spacing, like a row spacing, but needs other words at its
// ends. settings_summary likewise calls it loops.
constexpr std::array stipple{
    RowSpec{RowKind::Number, "Loop size", &Params::spacing, "Distance between neighbouring passes of the meander.",
            {1.0, 8.0}, {0.8, 20.0}, 0.05, Ends{"Tighter", "Looser"}, &Mixed::spacing},
    pattern_length,
    special(RowKind::Pattern, "Pattern"),
    grow_edges_row,
};

constexpr std::array zigzag{
    RowSpec{RowKind::Number, "Width", &Params::width, "", {0.5, 6.0}, {0.3, 10.0}, 0.05, std::nullopt, &Mixed::width},
    RowSpec{RowKind::Number, "Spacing", &Params::spacing, "Distance between zigs. Smaller spacing adds stitches.",
            {0.3, 3.0}, {0.3, 5.0}, 0.02, denser, &Mixed::spacing},
    skip_row,
};

// Run and bean share this row; their tables differ only in the row for passes or strands.
constexpr RowSpec line_length{RowKind::Number,
                              "Stitch length",
                              &Params::stitch_len,
                              "Shorter stitches follow curves more closely.",
                              {1.0, 5.0},
                              {0.3, 12.0},
                              0.05,
                              std::nullopt,
                              &Mixed::stitch_len};
constexpr RowSpec follow_row = special(RowKind::Follow, "Follow curves");

constexpr std::array run{line_length, special(RowKind::Passes, "Passes"), follow_row, skip_row};
constexpr std::array bean{line_length, special(RowKind::Strands, "Strands"), follow_row, skip_row};

// Only a note, so this style has no value to edit through style_rows.
constexpr std::array applique{
    special(RowKind::Note, "Sewn in stages for a fabric piece; see Applique stages."),
};

// A plain number row for the angle, separate from direction_row, which carries only a kind, a
// label and a flag. It is reached through angle_row and appears in none of the style tables.
constexpr RowSpec angle{RowKind::Number,
                        "Stitch direction",
                        &Params::angle,
                        "Which way the rows run. Drag the diamond handle on the canvas, or press [ and ] (with Shift "
                        "for 15\u00b0 steps).",
                        {-180.0, 180.0},
                        {-180.0, 180.0},
                        1.0,
                        std::nullopt,
                        &Mixed::angle};

constexpr std::array<NestedRow<FollowCurves>, 2> follow{{
    {"Curve tolerance", &FollowCurves::tolerance, "How far a stitch may stray from the line where it curves.",
     {0.05, 0.5}, {0.05, 1.0}, 0.01},
    {"Shortest stitch", &FollowCurves::shortest, "No stitch shorter than this, however tight the curve.", {0.5, 2.0},
     {0.3, 5.0}, 0.05},
}};

// Likewise usable only while params.gradient holds a value. Both rows have the same ranges, and
// nothing in them requires the first spacing to be the smaller one.
constexpr std::array<NestedRow<Gradient>, 2> gradient{{
    {"Rows from", &Gradient::from, "Spacing of the first rows.", {0.25, 4.0}, {0.15, 20.0}, 0.01},
    {"Rows to", &Gradient::to, "Spacing of the last rows.", {0.25, 4.0}, {0.15, 20.0}, 0.01},
}};

constexpr std::array<DensityStep, 3> satin_steps{{
    {"Open", "More open: fewer stitches, softer", 0.50},
    {"Standard", "The usual density for 40 wt thread", 0.40},
    {"Dense", "Closer: more coverage, more stitches", 0.33},
}};
constexpr std::array<DensityStep, 3> fill_steps{{
    {"Open", "More open: fewer stitches, softer", 0.55},
    {"Standard", "The usual density for 40 wt thread", 0.40},
    {"Dense", "Closer: more coverage, more stitches", 0.35},
}};

// How close the current spacing must be to a step for the step to show as chosen.
constexpr double step_match = 0.005;

// The table's spacing at the reference width, its offset left out: the offset is the
// person's own shift and never takes part in the steps.
double table_spacing(const design::params::AutoSpacing& spacing) {
  // Works on a copy, so clearing the offset doesn't touch the caller's settings.
  design::params::AutoSpacing bare = spacing;
  bare.offset = 0.0;
  return bare.spacing_for(density_reference_width);
}

}  // namespace

// The spans look into constant tables that last as long as the program, so callers may keep them.
std::span<const RowSpec> style_rows(Style style) {
  switch (style) {
    case Style::Run: return run;
    case Style::Bean: return bean;
    case Style::Zigzag: return zigzag;
    // Empty because satin rows don't come from a table; satin_sections decides them.
    case Style::Satin: return {};
    case Style::Tatami: return tatami;
    case Style::SatinFill: return satin_fill;
    case Style::Contour: return contour;
    case Style::Guided: return guided;
    case Style::Motif: return motif;
    case Style::Stipple: return stipple;
    case Style::Applique: return applique;
  }
  return {};
}

const RowSpec& angle_row() { return angle; }
const RowSpec& pull_comp_spec() { return pull_comp_row; }
const RowSpec& skip_spec() { return skip_row; }
std::span<const NestedRow<FollowCurves>> follow_rows() { return follow; }
std::span<const NestedRow<Gradient>> gradient_rows() { return gradient; }

std::string_view direction_note(DirectionMode mode) {
  switch (mode) {
    case DirectionMode::Guide: return "The rows follow the guide curve. Redraw or remove it to change them.";
    case DirectionMode::Column: return "Satin stitches run across the column. Reshape its edges to turn them.";
    case DirectionMode::Outline: return "The stitches follow the outline, so there's no direction to set.";
    case DirectionMode::HandEdited: return "Hand-edited stitches are sewn as they are.";
    // Both modes get an empty note. They are listed by name so that each mode is seen to be
    // handled.
    case DirectionMode::Angle:
    case DirectionMode::Path: break;
  }
  return {};
}

GuideRow guide_row(std::optional<bool> guides, DirectionMode mode) {
  // A value in guides settles the row without looking at the mode: true offers removal, false
  // gives the note. Only an unset one goes on to the mode.
  if (guides) return *guides ? GuideRow::RemoveTheirs : GuideRow::Note;
  return mode == DirectionMode::Guide ? GuideRow::RedrawOrRemove : GuideRow::Draw;
}

void set_gradient(Params& params, bool on) {
  if (!on) {
    params.gradient.reset();
    // Switching the gradient off takes the thread blend with it; switching it on leaves any blend
    // alone.
    params.blend.reset();
    return;
  }
  // Starts at the current spacing and opens to five times that, capped at 4.0: a spacing of 0.4
  // gives 0.4 to 2.0, and 1.0 gives 1.0 to 4.0.
  params.gradient = Gradient{params.spacing, std::fmin(5.0 * params.spacing, 4.0)};
}

void set_blend(Params& params, bool on, std::size_t thread_count) {
  if (on) {
    // Picks the second thread when there is one. With a single thread, or none, the index falls
    // back to 0.
    params.blend = ThreadIndex{thread_count >= 2 ? std::size_t{1} : std::size_t{0}};
  } else {
    params.blend.reset();
  }
}

void set_follow(Params& params, bool on) {
  if (on) {
    // Ticking again starts over from these values, even if others were set, unlike set_by_width,
    // which keeps an existing table.
    params.follow = FollowCurves{0.2, 1.0};
  } else {
    params.follow.reset();
  }
}

// The result always lies between 1 and 99999: 0 gives 1, 7 gives 8 and 99999 gives 1 again.
// Repeated calls pass through every value in that range before one returns, and the same seed
// always gives the same successor.
std::uint64_t shuffled(std::uint64_t seed) { return seed % 99999 + 1; }

// Every style but Satin gets the fill steps, SatinFill included.
std::array<DensityStep, 3> density_steps(Style style) { return style == Style::Satin ? satin_steps : fill_steps; }

double density_value(const Params& params) {
  if (!params.auto_spacing) return params.spacing;
  // Takes off the allowance that apply_density adds, so both sides speak of the same step values.
  // Without it, a table just set to a step wouldn't be recognised as that step.
  return table_spacing(*params.auto_spacing) - density_table_allowance;
}

std::optional<std::size_t> chosen_density(Style style, const Params& params) {
  const double value = density_value(params);
  const std::array<DensityStep, 3> steps = density_steps(style);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // The steps in either set lie at least 0.05 apart, so no more than one can match. A value of
    // 0.404 still counts as 0.40, while 0.41 matches none and leaves the choice empty.
    if (std::abs(steps[i].spacing - value) <= step_match) return i;
  }
  return std::nullopt;
}

void apply_density(Style style, Params& params, std::size_t step) {
  const std::array<DensityStep, 3> steps = density_steps(style);
  // An unknown step changes nothing.
  if (step >= steps.size()) return;
  const double v = steps[step].spacing;
  // Without a table the step is the spacing itself. With one, params.spacing is left alone and the
  // table is scaled instead.
  if (!params.auto_spacing) {
    params.spacing = v;
    return;
  }
  auto& table = params.auto_spacing->table;
  // The floor keeps a degenerate table from blowing the factor up.
  const double factor = (v + density_table_allowance) / std::fmax(table_spacing(*params.auto_spacing), 0.05);
  // One factor for all rows keeps the proportions between widths: at 1.25, rows of 0.40 and 0.60
  // become 0.50 and 0.75. Each row is then held to 0.1 to 3.0, so at 0.8 a row of 0.11 stops at
  // 0.1 instead of 0.088, and going back to the former step won't restore it exactly. The offset
  // isn't scaled.
  for (auto& row : table) row.spacing = std::fmin(std::fmax(row.spacing * factor, 0.1), 3.0);
}

std::string settings_summary(Style style, const Params& params, bool inches) {
  // Sends each length through length_text with the same unit, so a summary never mixes millimetres
  // and inches.
  const auto len = [&](double mm) { return length_text(mm, inches); };
  switch (style) {
    case Style::Run:
    case Style::Bean: return fmt::format("{} stitches", len(params.stitch_len));
    case Style::Zigzag: return fmt::format("{} wide", len(params.width));
    case Style::Satin:
      // A faux merrow border replaces the usual satin line, naming its look and width but not its
      // spacing.
      if (params.merrow) {
        return fmt::format("Faux merrow, {}, {} wide", params.merrow->look == MerrowLook::Wrap ? "wrap" : "rope",
                           len(params.width));
      }
      return fmt::format("{} wide, {} spacing", len(params.width), len(params.spacing));
    case Style::Contour: return fmt::format("{} spacing", len(params.spacing));
    case Style::Stipple: return fmt::format("{} loops", len(params.spacing));
    case Style::Applique: return "Fabric piece";
    // These four styles share one form because each is told by its row spacing and its angle.
    case Style::Tatami:
    case Style::SatinFill:
    case Style::Guided:
    case Style::Motif:
      // "{}" writes the shortest decimal that reads back as the same angle.
      return fmt::format("{} spacing at {}\u00b0", len(params.spacing), params.angle);
  }
  return {};
}

}  // namespace properties
}  // namespace tavelo::app
