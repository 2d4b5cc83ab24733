/*
 * Answers with empty text for any layers, none included, in either unit.
 */
#include "app/state/properties_underlay.hpp"

namespace tavelo::app {
namespace properties {

std::string underlay_summary(const std::vector<design::params::UnderlayLayer>&, bool) { return {}; }

}  // namespace properties
}  // namespace tavelo::app
