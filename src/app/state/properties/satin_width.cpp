// The width of satin lines and the settings clipboard: nudging a width or one stop of its
// profile, removing a stop, columns turned into centre-line satins, and stitch settings
// copied, pasted and taken from a clicked object.
#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>

#include "app/state/core/app.hpp"
#include "app/state/properties/geometry_model.hpp"
#include "app/state/properties/selection_edits.hpp"
#include "ops/copy_settings.hpp"
#include "ops/satin_convert.hpp"
#include "ops/width_stops.hpp"
#include "production/units.hpp"
#include "zorl/core/text.hpp"

namespace tavelo::app {

namespace {

std::string settings_style_word(design::params::Style style) {
  return zorl::core::ascii_lower(design::style_label(style));
}

// What the first selected object reads as after a nudge: the picked stop of its stored
// profile when there is one at that index, else its plain width.
std::optional<double> nudged_width_shown(const Doc& doc, std::optional<std::size_t> picked) {
  if (doc.selection.empty()) return std::nullopt;
  const design::EmbObject* first = doc.design.get(doc.selection.front());
  if (first == nullptr) return std::nullopt;
  const auto& stops = first->params.width_stops;
  if (picked && *picked < stops.size()) return stops[*picked].width;
  return first->params.width;
}

}  // namespace

std::optional<ops::satin_ops::Settings>& copied_settings(App& app) {
  return app.slots.get<std::optional<ops::satin_ops::Settings>>();
}
const std::optional<ops::satin_ops::Settings>& copied_settings(const App& app) {
  return app.slots.get<std::optional<ops::satin_ops::Settings>>();
}

void nudge_width(App& app, double delta) {
  // A stop stays picked after the Width tool is left; only the tool itself edits one stop.
  std::optional<std::size_t> picked;
  if (app.tool == Tool::Width && app.front.picked_stop) picked = *app.front.picked_stop;
  const auto changed = app.op("", [&](design::Design& d, const std::vector<ObjectId>& selection) {
    return ops::satin_ops::nudge_width(d, selection, picked.has_value(), picked.value_or(0), delta);
  });
  if (!changed) return;
  if (const std::optional<double> w = nudged_width_shown(app.front, picked))
    app.toast(fmt::format("Width {}", production::fmt(app.library.units, *w)));
}

void remove_picked_stop(App& app) {
  Doc& d = app.front;
  design::EmbObject* object = d.selection.size() == 1 ? d.design.get(d.selection.front()) : nullptr;
  if (object != nullptr && d.picked_stop && ops::satin_ops::is_centre_line_satin(*object)) {
    std::vector<design::params::WidthStop> stops = ops::satin_ops::stops_of(*object);
    if (stops.size() > 2 && *d.picked_stop < stops.size()) {
      stops.erase(stops.begin() + static_cast<std::ptrdiff_t>(*d.picked_stop));
      ops::satin_ops::set_stops(*object, std::move(stops));
      app.mark_changed();
      d.picked_stop.reset();
      return;
    }
  }
  app.toast_err("A width profile keeps two stops at least");
}

void convert_to_centre_line(App& app, std::vector<ObjectId> ids) {
  // Asked of the design as it stands: the conversion itself replaces the rungs it reads.
  const bool loses_turns = ops::satin_ops::centre_line_loses_turns(app.front.design, ids);
  const auto converted = app.op(
      "", [&](design::Design& d, const std::vector<ObjectId>&) { return ops::satin_ops::to_centre_line(d, ids); });
  if (!converted) return;
  const std::size_t n = converted->count;
  const char* s = n == 1 ? "" : "s";
  app.toast(loses_turns ? fmt::format("Converted {} satin{} to a centre line. The stitches now run square to it: Undo "
                                  "keeps the turns",
                                  n, s)
                    : fmt::format("Converted {} satin{} to a centre line with a width profile", n, s));
}

// ---- the settings clipboard ----

void copy_settings(App& app) {
  if (app.front.selection.empty()) return;
  const design::EmbObject* object = app.front.design.get(app.front.selection.front());
  if (object == nullptr) return;
  copied_settings(app) = ops::satin_ops::Settings::of(*object);
  app.copied_params = object->params;
  const std::string chord = geometry::chord_text(app, "edit.paste_settings");
  app.toast(fmt::format("Copied the {} settings: Paste settings{} gives them to the selection",
                    settings_style_word(object->style), chord.empty() ? std::string() : fmt::format(" ({})", chord)));
}

void paste_settings(App& app) {
  if (!copied_settings(app)) return;
  ops::satin_ops::Settings settings = *copied_settings(app);
  // The clipboard's params are the ones a paste gives, also when set on their own.
  if (app.copied_params) settings.params = *app.copied_params;
  const auto pasted = app.op("", [&](design::Design& d, const std::vector<ObjectId>& selection) {
    return ops::satin_ops::paste_settings(d, selection, settings);
  });
  if (!pasted) return;
  const std::string style = settings_style_word(settings.style);
  const std::size_t kept = pasted->found - pasted->pasted;
  app.toast(fmt::format("{} settings given to {}{}", style, pasted->pasted,
                    kept > 0 ? fmt::format("; {} can't be sewn as {} and kept theirs", kept, style) : std::string()));
}

}  // namespace tavelo::app
