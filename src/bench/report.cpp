// The benchmark's Markdown report: the general table, then the patch table, one line per
// row in run order. The cells are written exactly as they are: case names stay plain.
#include <optional>
#include <string>

#include <fmt/format.h>

#include "bench/bench.hpp"
#include "formats/decimal.hpp"

namespace tavelo::bench {

namespace {

// Stands for a value that was not measured, and also separates the lowest and highest trims in
// spread().
constexpr std::string_view dash = "\u2013";

using formats::decimal::fixed;

// An empty value becomes a dash and not 0, so the reader can tell a measure that did not apply
// from one that came out as zero.
std::string number(const std::optional<double>& v, int decimals) {
  return v ? fixed(*v, decimals) : std::string(dash);
}

std::string count(const std::optional<std::uint64_t>& v) { return v ? fmt::format("{}", *v) : std::string(dash); }

// The caller chooses the word for a failure: general_line() passes a loud NO for a run that was
// not deterministic, patch_line() a quiet no where the answer is no fault in itself.
std::string verdict(const std::optional<bool>& v, std::string_view no) {
  if (!v) return std::string(dash);
  return std::string(*v ? "yes" : no);
}

std::string spread(const std::optional<RepeatRuns>& runs) {
  // Both lists are tested, because front() and back() on an empty one are undefined.
  if (!runs || runs->travel_showing_mm.empty() || runs->trims.empty()) return std::string(dash);
  const auto& t = runs->travel_showing_mm;
  // Reads the lowest, middle and highest values by position, so both lists must already be sorted
  // upwards. Travel of 1, 2 and 5 with trims of 3, 3 and 4 prints as 1.0 / 2.0 / 5.0, then 3 to 4
  // joined by the dash.
  return fmt::format("{} / {} / {}, {}{}{}", fixed(t.front(), 1), fixed(t[t.size() / 2], 1), fixed(t.back(), 1),
                     runs->trims.front(), dash, runs->trims.back());
}

// The cells must keep the number and order of the header in report(). The arguments are matched by
// position, so a new column has to be added to the header, its alignment row, the format and the
// arguments together.
std::string general_line(const std::string& name, const Row& row) {
  const Metrics& m = row.metrics;
  return fmt::format(
      "| {} | {} | {} / {} | {} / {} | {} | {} / {} | {} | {} / {} | {} / {} ({}) | {} | {} | {} | {} | {} / {} | {} | "
      "{} | {} | {} | {} |\n",
      name, row.pipeline, number(m.fidelity_mean, 3), number(m.fidelity_worst, 3), number(m.tip_error_mean_mm, 2),
      number(m.tip_error_worst_mm, 2), m.nodes, number(m.delta_e_mean, 1), number(m.delta_e_worst, 1),
      number(m.delta_e_vs_art, 1), number(m.fabric_showing_pct, 2), number(m.fabric_showing_seams_pct, 2),
      number(m.satin_angle_median_deg, 1), number(m.satin_angle_p90_deg, 1), m.satin_angle_count, m.satin_too_wide,
      m.dense_cells, m.stitches, m.trims, fixed(m.travel_mm, 0), fixed(m.travel_showing_mm, 1), m.colour_changes,
      verdict(m.deterministic, "NO"), number(m.time_s, 2), number(m.cancel_s, 3), spread(m.repeat_runs));
}

// Follows the second header in report() in the same way. Values that need a design or a truth
// arrive empty and print as dashes, while plain counts are printed as they are.
std::string patch_line(const std::string& name, const Row& row) {
  const PatchMetrics& p = row.metrics.patch;
  return fmt::format("| {} | {} | {} | {} | {} | {} | {} / {} | {} / {} | {} | {} | {} / {} | {} | {} | {} \u00d7 {} |\n",
                     name, row.pipeline, verdict(p.is_patch, "no"), count(p.body_holes), verdict(p.border_last, "no"),
                     verdict(p.placement_first, "no"), p.blocks, count(p.threads), p.crowding_0_3, p.crowding_0_5,
                     count(p.fan), number(p.swing_deg, 0), p.over_limits, p.under_limits, p.landings,
                     fixed(p.needle_up_mm, 0), fixed(p.size_w_mm, 1), fixed(p.size_h_mm, 1));
}

}  // namespace

// Without results both headers are still written, each over an empty table.
std::string report(std::span<const CaseResult> results) {
  std::string out =
      "| Case | Pipeline | Fidelity (mean / worst) | Tips mm (mean / worst) | Nodes | \u0394E00 (mean / worst) | "
      "\u0394E00 vs art | Fabric showing % (all / seams) | Satin angle \u00b0 (median / p90, n) | Satin too wide | "
      "Dense cells | Stitches | Trims | Travel mm (all / showing) | Colour changes | Deterministic | Time s | Cancel s | "
      "Over 20 runs: travel showing (min / median / max), trims |\n"
      "|---|---|---|---|---:|---|---:|---|---|---:|---:|---:|---:|---:|---:|---|---:|---:|---|\n";
  for (const CaseResult& c : results)
    for (const Row& row : c.rows) out += general_line(c.name, row);
  // The blank line in front ends the first table; without it Markdown could take the heading for
  // another row.
  out += fmt::format("\n### Patches, stitch limits and satin (0.6.0, `{}`)\n\n", design_note_path);
  out +=
      "| Case | Pipeline | Patch | Body holes | Border last | Placement, stop, tack-down first | Blocks / threads | "
      "Crowding 0.3 / 0.5 mm | Fan | Swing \u00b0 | Over / under limits | Landings | Needle-up mm | Size mm |\n"
      "|---|---|---|---:|---|---|---|---|---:|---:|---|---:|---:|---|\n";
  // A second pass over the same results, since the rows of one Markdown table must stand together.
  for (const CaseResult& c : results)
    for (const Row& row : c.rows) out += patch_line(c.name, row);
  return out;
}

}  // namespace tavelo::bench
