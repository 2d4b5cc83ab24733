/*
 * Ties needle planning and worksheet making to one machine, the front entry of
 * production::machines(). Both public functions look it up again through the same helper and pass
 * its failure on as their own error.
 */
#include "cli/sheet.hpp"

#include <span>
#include <string>
#include <utility>

#include "design/design.hpp"
#include "production/production.hpp"

namespace tavelo {

namespace {

// The first machine family, which the command line plans for.
Result<production::Machine> sheet_machine() {
  // The emptiness test has to come before front(), which is undefined on an empty vector. The
  // vector is local, so its first entry can be moved out.
  std::vector<production::Machine> families = production::machines();
  if (families.empty()) return fail_with("no machine family is known for the worksheet");
  return std::move(families.front());
}

}  // namespace

Result<std::vector<std::uint8_t>> dsb_needles(const design::Design& design, const pattern::Pattern& pattern) {
  const auto machine = sheet_machine();
  if (!machine) return std::unexpected(machine.error());
  // The empty span matches the empty `.loaded` in make_sheet: keep the two alike so that both plan
  // from the same inputs.
  return production::block_needles(design, pattern, machine->needles, std::span<const std::string>{});
}

Result<Sheet> make_sheet(const design::Design& design, const pattern::Pattern& pattern, std::string_view machine_file,
                         const std::function<std::chrono::system_clock::time_point()>& clock) {
  const auto machine = sheet_machine();
  if (!machine) return std::unexpected(machine.error());
  return worksheet::make_sheet(design, pattern,
                               {.machine = *machine,
                                .loaded = {},
                                .units = worksheet::Units::Millimetres,
                                .machine_file = machine_file,
                                .note = std::nullopt,
                                .clock = clock});
}

}  // namespace tavelo
