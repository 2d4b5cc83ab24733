// The Checks page's pure pieces: the figures of the front document's stitch plan and the
// lines they make, the warnings most severe first with the look of each severity, and
// the steps behind the page's "Show" and "Fix" buttons.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/records.hpp"
#include "diagnostics/diagnostics.hpp"
#include "geom/geom.hpp"
#include "pattern/pattern.hpp"
#include "production/units.hpp"
#include "stitch/plan/survey/survey.hpp"

namespace tavelo::app {

class App;
struct Doc;

// The densest spot's limit the page names, in needle holes per mm².
inline constexpr int density_limit = 11;
// The cell side of the density map the page builds, mm.
inline constexpr double density_cell = 2.0;

struct PlanFigures {
  std::uint64_t stitches = 0;
  std::uint64_t colour_blocks = 0;
  std::uint64_t stops = 0;
  std::uint64_t trims = 0;
  std::uint64_t jumps = 0;
  double travel_mm = 0.0;  // the jumps' straight lengths, the first from the hoop centre
  double width_mm = 0.0;   // of the box round the stitches and jumps
  double height_mm = 0.0;
  double densest = 0.0;    // needle holes per mm² in the densest cell of the map
  // How the stitches lie in the hoop, by the measure the hoop check takes.
  diagnostics::HoopFit hoop = diagnostics::HoopFit::Inside;
  friend bool operator==(const PlanFigures&, const PlanFigures&) = default;
};

// The largest count per mm² among the map's cells that hold any stitch; 0 when none does.
double densest(const stitch::plan::DensityMap& map);

// The plan's figures. The hoop is judged as the hoop check judges it
// (`diagnostics::hoop_fit`, the design's centre `centre` in mm, a round hoop as an
// ellipse), so the figure and the check never disagree. Without a map the densest spot
// is 0.
PlanFigures plan_figures(const pattern::Pattern& plan, const design::Hoop& hoop, geom::Pt centre,
                         const stitch::plan::DensityMap* density);
// The same for the front document, its density map as it is now.
PlanFigures plan_figures(const Doc& doc);

// One line of the figures grid.
struct FigureRow {
  std::string_view caption;
  std::string value;
  friend bool operator==(const FigureRow&, const FigureRow&) = default;
};
// "Stitches", "Colour blocks", "Stops", "Trims", "Jumps", "Size", "Hoop" and "Densest
// spot", lengths in the display units.
std::array<FigureRow, 8> figure_rows(const PlanFigures& figures, std::string_view hoop_name, production::Units units);

// Positions in the list, most severe first; equal severities keep the list's order.
std::vector<std::size_t> severity_order(std::span<const diagnostics::Warning> warnings);
// Nothing above a note: the ready line shows.
bool ready_to_sew(std::span<const diagnostics::Warning> warnings);

// How a severity shows: the icon's name in the icon set and the theme key of its colour.
struct SeverityLook {
  std::string_view icon;
  std::string_view colour;
  friend bool operator==(const SeverityLook&, const SeverityLook&) = default;
};
SeverityLook severity_look(diagnostics::Severity severity);

// A warning has a place to show when it names an object or a point.
bool can_show(const diagnostics::Warning& warning);

inline constexpr std::string_view ready_text = "Ready to sew: no problems found.";
// The buttons' words; each follows its icon and two blanks.
inline constexpr std::string_view density_button = "Show density map";  // icon "thermometer"
inline constexpr std::string_view worksheet_button = "Worksheet\u2026";   // icon "printer"
inline constexpr std::string_view fix_button = "Fix";                     // icon "magic_wand"
inline constexpr std::string_view show_button = "Show";
inline constexpr std::string_view worksheet_command = "file.print_worksheet";
// Showing a point zooms in to at least this many screen points per mm.
inline constexpr double show_zoom = 8.0;

// Builds the front document's density map when it has none; the re-plan drops it.
void ensure_density(Doc& doc);

// Selects the warning's object alone, when it names one; centres the canvas on its
// point, when it names one, zoomed in to at least `show_zoom` within the camera's limits.
void show_warning(Doc& doc, const diagnostics::Warning& warning);

// What the page's buttons asked for this frame: positions in the document's warning
// list, the later click winning.
struct ChecksAsks {
  std::optional<std::size_t> show;
  std::optional<std::size_t> fix;
};
// Shows, then fixes: the fix goes into the design, the document is marked edited and
// "Fixed" is said; the next re-plan checks the design again.
void apply_checks(App& app, const ChecksAsks& asks);

}  // namespace tavelo::app
