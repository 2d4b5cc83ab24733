#include "app/properties/cards.hpp"

namespace tavelo::app::properties {

void object_properties(Region&, App&) {}

}  // namespace tavelo::app::properties
