// The stitch settings card's pure pieces: its one-line summary.
#pragma once

#include <string>

#include "app/state/properties.hpp"

namespace tavelo::app {
namespace properties {

// The settings card's summary for one style's settings.
std::string settings_summary(Style style, const Params& params, bool inches);

}  // namespace properties
}  // namespace tavelo::app
