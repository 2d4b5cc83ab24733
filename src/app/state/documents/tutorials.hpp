// The tutorials and samples sheet's content: eight short tutorials, each a few numbered
// steps beside a sample design, the list of every sample, and what picking one does.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tavelo::app {

class App;
class Host;

namespace tutorials {

struct Tutorial {
  std::string_view title;
  std::string_view sample;  // the sample design opened beside it
  std::span<const std::string_view> steps;
};

// The eight tutorials in their fixed order. On this platform the primary modifier in a
// step reads Ctrl.
std::span<const Tutorial> table();
// The tutorial shown for a kept index: past the last, the last.
const Tutorial& shown(std::size_t index);
// The samples of "All samples", in their order.
std::span<const std::string_view> samples();

inline constexpr std::string_view sheet_title = "Tutorials and samples";
inline constexpr std::string_view all_samples = "All samples";
// A sample's display title.
std::string_view sample_title(std::string_view sample);
// "Open the sample: " and the sample's title.
std::string open_label(std::string_view sample);
// "1." for the step at index 0.
std::string step_number(std::size_t index);

// A sample picked: closes the sheet, builds the sample and opens it in a new tab with a
// toast, or says that it is missing and leaves the open designs alone.
void pick(App& app, Host& host, std::string_view sample);

}  // namespace tutorials
}  // namespace tavelo::app
