#include "app/properties/cards.hpp"

namespace tavelo::app::properties {

bool multi_selection(Region&, App&) { return true; }

}  // namespace tavelo::app::properties
