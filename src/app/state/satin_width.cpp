// The width of satin lines and the settings clipboard: nudging a width or one stop of its
// profile, removing a stop, columns turned into centre-line satins.
#include <fmt/format.h>

#include "app/state/app.hpp"
#include "ops/satin_convert.hpp"

namespace tavelo::app {

void App::convert_to_centre_line(std::vector<ObjectId> ids) {
  const auto converted = op("", [&](design::Design& d, const std::vector<ObjectId>&) {
    return ops::satin_ops::to_centre_line(d, ids);
  });
  if (!converted) return;
  toast(fmt::format("Converted {} satin column{} to a centre line{}", converted->count,
                    converted->count == 1 ? "" : "s",
                    converted->turns_lost ? "; rungs too slanted to keep were dropped" : ""));
}

void App::nudge_width(double) { toast_err("Changing a satin's width is not available yet"); }

void App::remove_picked_stop() { toast_err("Removing a width stop is not available yet"); }

void App::take_settings_from(ObjectId) { toast_err("Taking settings is not available yet"); }

}  // namespace tavelo::app
