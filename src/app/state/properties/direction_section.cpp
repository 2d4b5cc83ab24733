/*
 * Gathers the direction tool's section from the selection's targets: the first target gives the
 * angle, the others are only compared with it, and the two text functions word the result.
 */
#include "app/state/properties/direction_section.hpp"

#include <cmath>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/documents/edit_ops.hpp"

namespace tavelo::app {

DirectionSection direction_section(const App& app) {
  DirectionSection out;
  out.targets = direction_targets(app);
  const design::EmbObject* first = out.targets.empty() ? nullptr : app.front.design.get(out.targets.front());
  // A first target the design cannot find counts as none: the hint is set and the list emptied, so
  // no angle is shown.
  if (first == nullptr) {
    out.hint = app.front.selection.empty() ? direction_hint_empty : direction_hint_none;
    out.targets.clear();
    return out;
  }
  out.angle = first->params.angle;
  for (const ObjectId id : out.targets) {
    const design::EmbObject* o = app.front.design.get(id);
    if (o != nullptr && std::fabs(o->params.angle - out.angle) > direction_mixed_beyond) out.mixed = true;
  }
  return out;
}

std::string direction_value_text(double angle, bool mixed) {
  if (mixed) return "Mixed";
  return fmt::format("{}\u00b0", angle);
}

std::string direction_count_text(std::size_t targets) {
  return fmt::format("{} object{} with a direction", targets, targets == 1 ? "" : "s");
}

}  // namespace tavelo::app
