// The Production tab's pure pieces: its three cards with their summaries, the machine
// families offered and the one marked, the export and check lines of the Output card,
// and the machine pick, which changes application state and never the design.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/properties/properties.hpp"
#include "design/design.hpp"
#include "diagnostics/diagnostics.hpp"
#include "formats/formats.hpp"
#include "production/production.hpp"

namespace tavelo::app {

class App;

namespace properties {

// The Output card's buttons.
inline constexpr std::string_view export_command = "file.export";
inline constexpr std::string_view worksheet_command = "file.print_worksheet";

// The tab's three cards in their order; the Job card's summary is the customer, or
// "Revision {}" while there is none.
std::vector<Card> production_cards(const design::Design& design, const production::Machine& machine);

// "{} (goes up on every save)".
std::string revision_text(std::uint32_t revision);

// The families by label and the first equal to the current machine in all four values.
struct MachineChoices {
  std::vector<production::Machine> machines;
  std::vector<std::string> labels;
  std::optional<std::size_t> marked;
};
MachineChoices machine_choices(const production::Machine& current);

// A family that differs from the current machine becomes it and sets the export format
// to its own; true when it did. Application state only: the document is not marked.
bool pick_machine(App& app, const production::Machine& family);

// Whether the "Threads on the needles…" button shows: two needles or more.
bool shows_needle_threads(const production::Machine& machine);

// "Export {}…" with the format's extension in upper case.
std::string export_label(formats::Format format);

// The Output card's check line: the errors alone are counted.
struct CheckLine {
  bool failing = false;  // a warning line, else an outcome line
  std::string text;
  friend bool operator==(const CheckLine&, const CheckLine&) = default;
};
CheckLine check_line(std::span<const diagnostics::Warning> warnings);

}  // namespace properties
}  // namespace tavelo::app
