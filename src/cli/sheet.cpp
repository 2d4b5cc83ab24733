#include "cli/sheet.hpp"

#include <optional>
#include <span>
#include <utility>

#include "design/design.hpp"
#include "worksheet/worksheet.hpp"
#include "production/production.hpp"

namespace tavelo {

Result<Sheet> make_sheet(const design::Design& design, const pattern::Pattern& pattern,
                         std::string_view machine_file,
                         const std::function<std::chrono::system_clock::time_point()>& clock) {
  const std::vector<production::Machine> families = production::machines();
  if (families.empty()) return fail_with("no machine family is known for the worksheet");
  const production::Machine& machine = families.front();
  const std::vector<production::NeedleStop> stops =
      production::needle_plan(design, pattern, machine.needles, std::span<const std::string>{});
  Sheet sheet;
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
