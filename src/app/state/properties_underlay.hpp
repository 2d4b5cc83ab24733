// The underlay card's pure pieces: its one-line summary.
#pragma once

#include <string>
#include <vector>

#include "app/state/properties.hpp"

namespace tavelo::app {
namespace properties {

// The underlay card's summary of the layers.
std::string underlay_summary(const std::vector<design::params::UnderlayLayer>& layers, bool inches);

}  // namespace properties
}  // namespace tavelo::app
