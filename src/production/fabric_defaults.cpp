#include "production/fabric_defaults.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "production/presets.hpp"

namespace tavelo::production {

using design::params::AutoSpacing;
using design::params::Style;

void fabric_defaults(design::params::Params& params, Style style, std::string_view fabric,
                     std::uint32_t thread_weight) {
  const auto fabrics = builtin_fabrics();
  const auto found = std::find_if(fabrics.begin(), fabrics.end(), [&](const FabricPreset& f) { return f.name == fabric; });
  std::optional<FabricPreset> preset;
  if (found != fabrics.end()) preset = *found;
  if (preset) {
    params.pull_comp = preset->pull_comp;
    if (style == Style::Satin || style == Style::Tatami || style == Style::SatinFill) {
      // Narrower than the presets' own 0.15 .. 20: a new object starts within sewable density.
      params.spacing = std::fmin(std::fmax(params.spacing * preset->density, 0.2), 2.0);
    }
  }
  if (style != Style::Satin) return;
  const double f = preset ? preset->density : 1.0;
  AutoSpacing table;
  table.table = {{1.0, 0.3 * f}, {2.0, 0.36 * f}, {4.0, 0.42 * f}, {7.0, 0.5 * f}};
  // Heavier thread (a lower weight number) covers more, so it wants a little more room.
  if (thread_weight == 0 || thread_weight == 40) {
    table.offset = 0.0;
  } else if (thread_weight < 40) {
    table.offset = 0.02;
  } else {
    table.offset = -0.03;
  }
  params.auto_spacing = table;
}

}  // namespace tavelo::production
