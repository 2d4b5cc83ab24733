/*
 * Carries parameters, sequencing and style from one object to others, testing each target's
 * allowed styles before it is touched.
 */
#include "ops/copy_settings.hpp"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "zorl/core/text.hpp"

namespace tavelo::ops::satin_ops {

using design::EmbObject;

Settings Settings::of(const EmbObject& object) { return {object.params, object.seq, object.style}; }

Result<Pasted> paste_settings(design::Design& design, std::span<const ObjectId> ids, const Settings& settings) {
  Pasted out;
  for (const ObjectId id : ids) {
    EmbObject* object = design.get(id);
    if (object == nullptr) continue;
    ++out.found;
    const auto allowed = object->allowed_styles();
    if (std::find(allowed.begin(), allowed.end(), settings.style) == allowed.end()) continue;
    object->params = settings.params;
    // A width profile belongs to a path, so other shapes take the parameters without its stops.
    if (!std::holds_alternative<design::Path>(object->shape)) object->params.width_stops.clear();
    // Entry and exit are points of this object's own shape; they are saved here because the
    // assignment of seq overwrites them.
    const auto entry = object->seq.entry;
    const auto exit = object->seq.exit;
    object->seq = settings.seq;
    object->seq.entry = entry;
    object->seq.exit = exit;
    object->style = settings.style;
    object->invalidate();
    ++out.pasted;
  }
  // One successful paste is enough; skipped objects show only as found being larger than pasted.
  if (out.pasted > 0) return out;
  const std::string label = zorl::core::ascii_lower(design::style_label(settings.style));
  return fail_with(fmt::format("None of the selection can be sewn as {}.", label));
}

}  // namespace tavelo::ops::satin_ops
