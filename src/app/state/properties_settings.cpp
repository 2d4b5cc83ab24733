#include "app/state/properties_settings.hpp"

namespace tavelo::app {
namespace properties {

std::string settings_summary(Style, const Params&, bool) { return {}; }

}  // namespace properties
}  // namespace tavelo::app
