/*
 * Turns the design's production info, the current machine and the diagnostics into the text and
 * choices shown for a job. All functions but pick_machine only read their arguments and return new
 * values; pick_machine writes the machine and the export format held by the App.
 */
#include "app/state/properties/properties_production.hpp"

#include <fmt/format.h>

#include "app/state/documents/export.hpp"
#include "app/state/core/app.hpp"
#include "diagnostics/diagnostics.hpp"
#include "production/production.hpp"

namespace tavelo::app {
namespace properties {

std::vector<Card> production_cards(const design::Design& design, const production::Machine& machine) {
  const design::Production& info = design.info;
  return {
      {"card_production", "Job", true,
       info.customer.empty() ? fmt::format("Revision {}", info.revision) : info.customer},
      {"card_machine", "Machine", true, machine.label},
      {"card_output", "Output", true, {}},
  };
}

std::string revision_text(std::uint32_t revision) { return fmt::format("{} (goes up on every save)", revision); }

MachineChoices machine_choices(const production::Machine& current) {
  MachineChoices out;
  out.machines = production::machines();
  for (std::size_t i = 0; i < out.machines.size(); ++i) {
    // Labels and machines grow in step, so one index, marked included, means the same family in
    // both.
    out.labels.push_back(out.machines[i].label);
    if (!out.marked && out.machines[i] == current) out.marked = i;
  }
  return out;
}

bool pick_machine(App& app, const production::Machine& family) {
  // Picking the machine already in use leaves the export format alone, even if it differs from the
  // family's own.
  if (family == app.machine()) return false;
  app.machine() = family;
  app.export_format() = family.format;
  return true;
}

bool shows_needle_threads(const production::Machine& machine) { return machine.needles >= 2; }

std::string export_label(formats::Format format) { return fmt::format("Export {}\u2026", upper_ext(format)); }

CheckLine check_line(std::span<const diagnostics::Warning> warnings) {
  std::size_t n = 0;
  for (const diagnostics::Warning& w : warnings) {
    if (w.severity == diagnostics::Severity::Error) ++n;
  }
  if (n == 0) return {false, "No failing checks."};
  // One error reads "1 check failing", two read "2 checks failing".
  return {true, fmt::format("{} check{} failing. See the Checks tab before exporting.", n, n == 1 ? "" : "s")};
}

}  // namespace properties
}  // namespace tavelo::app
