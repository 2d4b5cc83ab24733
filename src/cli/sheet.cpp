#include "cli/sheet.hpp"

#include <optional>
#include <span>
#include <utility>

#include "design/design.hpp"
#include "worksheet/worksheet.hpp"
#include "production/production.hpp"

namespace tavelo {

namespace {

// The first machine family, which the command line plans for.
Result<production::Machine> sheet_machine() {
  std::vector<production::Machine> families = production::machines();
  if (families.empty()) return fail_with("no machine family is known for the worksheet");
  return std::move(families.front());
}

}  // namespace

Result<std::vector<std::uint8_t>> dsb_needles(const design::Design& design, const pattern::Pattern& pattern) {
  const auto machine = sheet_machine();
  if (!machine) return std::unexpected(machine.error());
  return production::block_needles(design, pattern, machine->needles, std::span<const std::string>{});
}

Result<Sheet> make_sheet(const design::Design& design, const pattern::Pattern& pattern,
                         std::string_view machine_file,
                         const std::function<std::chrono::system_clock::time_point()>& clock) {
  const auto found = sheet_machine();
  if (!found) return std::unexpected(found.error());
  const production::Machine& machine = *found;
  const std::vector<production::NeedleStop> stops =
      production::needle_plan(design, pattern, machine.needles, std::span<const std::string>{});
  Sheet sheet;
  sheet.block_needles = production::block_needles(design, pattern, machine.needles, std::span<const std::string>{});
  sheet.png = worksheet::preview_png(pattern, design.fabric);
  sheet.needles.reserve(stops.size());
  for (const production::NeedleStop& stop : stops) sheet.needles.push_back(stop.needle);
  sheet.html = worksheet::html({
      .design = design,
      .pattern = pattern,
      .plan = stops,
      .machine = machine.label,
      .machine_file = machine_file,
      .png = sheet.png,
      .loaded = {},
      .spm = machine.spm,
      .needles = machine.needles,
      .units = worksheet::Units::Millimetres,
      .files = std::nullopt,
      .clock = clock,
  });
  return sheet;
}

}  // namespace tavelo
