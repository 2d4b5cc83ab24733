/*
 * Computes the figures of a stitch plan, words them for display, ranks the warnings and carries
 * out the page's two buttons. `ensure_density` has to run before `plan_figures` if the densest
 * spot is wanted, because the figures read the document's map but never build it. `figure_rows`
 * then turns the numbers into text. Warnings are referred to by their position in `doc.warnings`,
 * and `severity_order` returns such positions, so a row's place on the sorted page must be mapped
 * back through it before it goes into `ChecksAsks`.
 */
#include "app/state/panels/checks_model.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "app/state/core/app.hpp"
#include "app/state/core/format_thousands.hpp"
#include "app/state/panels/timeline_model.hpp"
#include "stitch/plan/plan.hpp"
#include "diagnostics/diagnostics.hpp"

namespace tavelo::app {

namespace {
namespace checks_detail {

// Bounds are in tenths of a millimetre: -250 to 250 gives 50.0. Both are widened before the
// subtraction, since the difference of two 32-bit values can overflow, and inverted bounds give 0
// instead of a negative side.
double side_mm(std::int32_t min, std::int32_t max) {
  return std::fmax(0.0, (static_cast<double>(max) - static_cast<double>(min)) / 10.0);
}

}  // namespace checks_detail
}  // namespace

double densest(const stitch::plan::DensityMap& map) {
  double most = 0.0;
  for (std::uint32_t row = 0; row < map.rows; ++row) {
    for (std::uint32_t col = 0; col < map.cols; ++col) {
      // Cells are stored row by row: with 10 columns, row 2, column 3 is cell 23. The check below
      // also covers a count list shorter than rows times columns.
      const std::size_t k = static_cast<std::size_t>(row) * map.cols + col;
      if (k >= map.counts.size() || map.counts[k] == 0) continue;
      most = std::fmax(most, map.density(col, row));
    }
  }
  return most;
}

PlanFigures plan_figures(const pattern::Pattern& plan, const design::Hoop& hoop, geom::Pt centre,
                         const stitch::plan::DensityMap* density) {
  const stitch::plan::Stats stats = stitch::plan::stats(plan);
  PlanFigures f;
  f.stitches = stats.stitches;
  f.colour_blocks = plan.colours.size();
  f.stops = stats.stops;
  f.trims = stats.trims;
  // Jumps are counted from the plan itself, while the distance travelled comes from the
  // statistics.
  f.jumps = plan.count(pattern::Cmd::Jump);
  f.travel_mm = stats.jump_mm;
  const pattern::Bounds box = plan.bounds();
  f.width_mm = checks_detail::side_mm(box.min_x, box.max_x);
  f.height_mm = checks_detail::side_mm(box.min_y, box.max_y);
  if (density != nullptr) f.densest = densest(*density);
  f.hoop = diagnostics::hoop_fit(plan, hoop, centre);
  return f;
}

PlanFigures plan_figures(const Doc& doc) {
  const geom::BBox box = doc.design.bbox();
  // A plan without objects behind it (nothing to centre on) is judged where it lies.
  const geom::Pt centre = box.is_empty() ? geom::Pt{0.0, 0.0} : box.center();
  return plan_figures(doc.plan, doc.design.hoop, centre, doc.density ? &*doc.density : nullptr);
}

namespace {

// The word beside the hoop's name: a design that would fit once centred is partly outside
// as it lies, as the hoop check says.
std::string_view hoop_word(diagnostics::HoopFit fit) {
  // `TooBig` leaves the switch and shares the last return, so a value outside the enum also reads
  // "too small".
  switch (fit) {
    case diagnostics::HoopFit::Inside: return "fits";
    case diagnostics::HoopFit::OffCentre: return "outside";
    case diagnostics::HoopFit::TooBig: break;
  }
  return "too small";
}

}  // namespace

std::array<FigureRow, 8> figure_rows(const PlanFigures& f, std::string_view hoop_name, production::Units units) {
  // Lengths go through this one helper and so follow the display units; the density below stays
  // per mm² in any units, 9.46 showing as 9.5.
  const auto length = [&](double mm) { return production::fmt(units, mm); };
  return {{
      {"Stitches", format_thousands(f.stitches)},
      {"Colour blocks", format_thousands(f.colour_blocks)},
      {"Stops", format_thousands(f.stops)},
      {"Trims", format_thousands(f.trims)},
      {"Jumps", fmt::format("{} ({} travelled)", format_thousands(f.jumps), length(f.travel_mm))},
      {"Size", fmt::format("{} \u00d7 {}", length(f.width_mm), length(f.height_mm))},
      {"Hoop", fmt::format("{} ({})", hoop_name, hoop_word(f.hoop))},
      {"Densest spot", fmt::format("{:.1f} holes per mm\u00b2 (limit {})", f.densest, density_limit)},
  }};
}

// Sorts positions and leaves the warnings where they are. Severities Info, Error, Warn, Error give
// 1, 3, 2, 0; the stable sort keeps 1 before 3.
std::vector<std::size_t> severity_order(std::span<const diagnostics::Warning> warnings) {
  std::vector<std::size_t> order(warnings.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return warnings[a].severity > warnings[b].severity; });
  return order;
}

// An empty list counts as ready.
bool ready_to_sew(std::span<const diagnostics::Warning> warnings) {
  return std::none_of(warnings.begin(), warnings.end(),
                      [](const diagnostics::Warning& w) { return w.severity > diagnostics::Severity::Info; });
}

SeverityLook severity_look(diagnostics::Severity severity) {
  switch (severity) {
    case diagnostics::Severity::Info: return {"info", "text_dim"};
    case diagnostics::Severity::Warn: return {"warning", "warning"};
    case diagnostics::Severity::Error: return {"error", "error"};
  }
  // A value outside the enum is shown as an error, not passed over.
  return {"error", "error"};
}

bool can_show(const diagnostics::Warning& warning) { return warning.object.has_value() || warning.at.has_value(); }

void ensure_density(Doc& doc) {
  // An existing map is kept without comparing it to the plan, so code that replaces the plan must
  // drop the map.
  if (!doc.density) doc.density = stitch::plan::DensityMap::make(doc.plan, density_cell);
}

void show_warning(Doc& doc, const diagnostics::Warning& warning) {
  // Replaces the whole selection; a warning with only a point leaves it as it was.
  if (warning.object) doc.selection = {*warning.object};
  if (warning.at) {
    zorl::canvas::Camera2d& camera = doc.camera;
    // Only ever zooms in: a zoom of 3 is raised to 8, one of 20 stays. It must be set before the
    // pan, which is scaled by it.
    camera.zoom = camera.clamped(std::fmax(camera.zoom, show_zoom));
    // The point lands on the view's centre: the pan undoes its offset from the camera's
    // centre, which on a flipped axis runs the other way on screen.
    const double flip = camera.flip_y ? -1.0 : 1.0;
    // At zoom 8 with the camera's centre at 0, 0, the point 10, 5 gives a pan of -80, -40, or -80,
    // 40 on a flipped axis.
    camera.pan = {-camera.zoom * (warning.at->x - camera.centre.x),
                  -flip * camera.zoom * (warning.at->y - camera.centre.y)};
  }
}

void apply_checks(App& app, const ChecksAsks& asks) {
  Doc& doc = app.front;
  // A position past the end of the list is ignored, here and for the fix.
  if (asks.show && *asks.show < doc.warnings.size()) {
    const diagnostics::Warning shown = doc.warnings[*asks.show];
    show_warning(doc, shown);
  }
  if (asks.fix && *asks.fix < doc.warnings.size()) {
    // Taken by value, so it does not point into the warning list while the design changes. A
    // warning without a fix changes nothing and shows no message.
    if (const std::optional<diagnostics::Fix> fix = doc.warnings[*asks.fix].fix) {
      diagnostics::apply(doc.design, *fix);
      app.mark_changed();
      app.toast("Fixed");
    }
  }
}

}  // namespace tavelo::app
