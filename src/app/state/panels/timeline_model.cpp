/*
 * Turns a stitch plan into the texts of the timeline's chips and decides which of them stay
 * visible. The plan's counts become Figures, stats writes those as chips, and shown drops chips by
 * fold number until the measured widths fit the room chip_room leaves. A click goes through run,
 * which issues a command by id or flips show_commands. front_figures keeps its result in a slot of
 * the App, so a frame in which nothing relevant changed costs only a comparison.
 */
#include "app/state/panels/timeline_model.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/core/format_thousands.hpp"
#include "app/state/documents/background.hpp"
#include "app/state/canvas/glyph_boxes.hpp"
#include "diagnostics/diagnostics.hpp"
#include "pattern/pattern.hpp"
#include "production/production.hpp"

namespace tavelo::app {
namespace timeline {

// For example 6000 stitches, 10 trims and 4 colours at 600 a minute give 10 + 0.67 + 0.9, about
// 11.6 minutes, which sew_time_text shows as "~12 min".
double sew_minutes(std::size_t stitches, std::size_t trims, std::size_t colours, std::uint32_t speed) {
  const double per_minute = static_cast<double>(std::max<std::uint32_t>(speed, 1));
  // Changes fall between colours, so n colours cost n - 1 of them; the test for 0 keeps the
  // unsigned subtraction from wrapping.
  const double changes = colours > 0 ? static_cast<double>(colours - 1) : 0.0;
  return static_cast<double>(stitches) / per_minute + static_cast<double>(trims) * 4.0 / 60.0 + changes * 0.3;
}

std::string sew_time_text(std::size_t stitches, double minutes) {
  if (stitches == 0) return "\u2013";
  // Without this branch 0.4 minutes would read "~0 min".
  if (minutes < 1.0) return "under 1 min";
  // fmt rounds an exact half to the even neighbour: 2.5 minutes read "~2 min".
  return fmt::format("~{:.0f} min", minutes);
}

bool sewn_in_hoop(const pattern::Pattern& plan, const design::Hoop& hoop, geom::Pt centre) {
  return diagnostics::hoop_fit(plan, hoop, centre) != diagnostics::HoopFit::TooBig;
}

Figures figures(const PlanTally& t, std::uint32_t speed) {
  Figures f;
  f.stitches = t.stitches;
  f.trims = t.trims;
  f.stops = t.pauses.size();
  f.colours = t.colours;
  f.width = t.width;
  f.height = t.height;
  f.larger_than_hoop = t.larger_than_hoop;
  f.sew_minutes = sew_minutes(f.stitches, f.trims, f.colours, speed);
  return f;
}

Figures figures(const pattern::Pattern& plan, const design::Hoop& hoop, geom::Pt centre, std::uint32_t speed) {
  return figures(tally(plan, hoop, centre), speed);
}

namespace {

std::string_view plural(std::size_t n, std::string_view one, std::string_view many) { return n == 1 ? one : many; }

std::string by(production::Units units, double width, double height) {
  return fmt::format("{} \u00d7 {}", production::fmt(units, width), production::fmt(units, height));
}

}  // namespace

// The fold numbers set what goes first when room is short: sew time (0), size (1), stops (2),
// trims (3), colours (4); the stitch count has none and stays.
std::vector<Stat> stats(const Figures& f, const design::Hoop& hoop, production::Units units, std::uint32_t speed,
                        bool show_marks) {
  std::vector<Stat> out;
  out.reserve(6);
  out.push_back({format_thousands(f.stitches), "Click for the design's checks and counts",
                 plural(f.stitches, "stitch", "stitches"), StatAction::Checks, std::nullopt});
  out.push_back({fmt::format("{}", f.colours), "Click to see the threads and their needles",
                 plural(f.colours, "colour", "colours"), StatAction::Threads, 4});
  out.push_back({fmt::format("{}", f.trims),
                 show_marks ? "Shown on the canvas (scissors). Click to hide them."
                            : "Click to show where the thread is trimmed (scissors on the canvas)",
                 plural(f.trims, "trim", "trims"), StatAction::ToggleMarks, 3});
  // Leaving this chip out moves size and sew time from places 4 and 5 to 3 and 4, so widths must
  // be measured from this same vector, not kept by fixed position.
  if (f.stops > 0) {
    out.push_back({fmt::format("{}", f.stops), "Click to show stops, trims and colour changes on the canvas",
                   plural(f.stops, "stop", "stops"), StatAction::ToggleMarks, 2});
  }
  // A design too large for the hoop changes the label and also loses its fold number, so a narrow
  // bar can't hide the warning.
  out.push_back({by(units, f.width, f.height),
                 fmt::format("The design's size. The {} sews {}. Click to fit the design in view.", hoop.name,
                             by(units, hoop.width, hoop.height)),
                 f.larger_than_hoop ? larger_label : std::string_view("size"), StatAction::FitDesign,
                 f.larger_than_hoop ? std::nullopt : std::optional<std::uint8_t>(1)});
  out.push_back({sew_time_text(f.stitches, f.sew_minutes),
                 fmt::format("At {} stitches a minute, plus about 4 s per trim and 18 s per colour change. Set the "
                             "machine speed in Production; playback speed doesn't change it.",
                             speed),
                 "sew time", std::nullopt, 0});
  return out;
}

float chip_room(float available, bool simulating) {
  return available - (simulating ? player_room_simulating : player_room) - player_gap;
}

// Six chips 60 wide count 64 each with the gap, 384 in all; a room of 330 hides sew time alone, as
// the remaining 320 fits. A negative room hides every foldable chip.
std::vector<bool> shown(std::span<const Stat> stats, std::span<const float> widths, float room) {
  std::vector<bool> on(stats.size(), true);
  std::vector<std::size_t> foldable;
  for (std::size_t i = 0; i < stats.size(); ++i) {
    if (stats[i].fold) foldable.push_back(i);
  }
  // Sorts positions, not chips, so the result still lines up with stats; equal fold numbers keep
  // their left-to-right order.
  std::ranges::stable_sort(foldable, {}, [&](std::size_t i) { return *stats[i].fold; });
  const auto used = [&] {
    float sum = 0.0f;
    for (std::size_t i = 0; i < stats.size(); ++i) {
      // A chip without a measured width counts as its gap alone, which avoids reading past the end
      // of widths.
      if (on[i]) sum += (i < widths.size() ? widths[i] : 0.0f) + item_gap;
    }
    return sum;
  };
  for (const std::size_t i : foldable) {
    if (used() <= room) break;
    on[i] = false;
  }
  return on;
}

std::optional<std::string_view> command_of(StatAction action) {
  switch (action) {
    case StatAction::FitDesign: return "view.fit_design";
    case StatAction::Threads: return "design.threads";
    case StatAction::Checks: return "design.check";
    case StatAction::ToggleMarks: return std::nullopt;
  }
  return std::nullopt;
}

void run(App& app, StatAction action) {
  if (const auto id = command_of(action)) {
    app.command(*id);
    return;
  }
  // The canvas marks trims, stops and colour changes from the same switch as the View menu.
  app.show_commands = !app.show_commands;
  if (app.show_commands) app.toast("Trims, stops and colour changes are marked on the canvas");
}

const Figures& front_figures(App& app) {
  const Doc& d = app.front;
  auto& cache = app.timeline_cache();
  // The empty cache is tested first because the other tests read through it. The generation stands
  // for the plan's content: a plan altered under the same number would keep the old figures.
  if (!cache || cache->doc != d.id || cache->generation != d.plan_generation || cache->hoop != d.design.hoop ||
      cache->speed != app.machine().spm) {
    // A plan made on a worker brought its tally along; one made here is walked now.
    const PlanTally* landed = landed_tally(d);
    cache = Cache{d.id, d.plan_generation, d.design.hoop, app.machine().spm,
                  landed ? figures(*landed, app.machine().spm)
                         : figures(d.plan, d.design.hoop, d.design.bbox().center(), app.machine().spm)};
  }
  // The reference points into the slot, so a later call that refills the cache changes what it
  // reads.
  return cache->figures;
}

}  // namespace timeline
}  // namespace tavelo::app

namespace tavelo::app {

// The timeline's figures, kept in the window's slots.
std::optional<timeline::Cache>& App::timeline_cache() { return slots.get<std::optional<timeline::Cache>>(); }
const std::optional<timeline::Cache>& App::timeline_cache() const { return slots.get<std::optional<timeline::Cache>>(); }

}  // namespace tavelo::app
