#include "app/properties/cards.hpp"

namespace tavelo::app::properties {

void lettering_card(Region&, App&, ObjectId) {}

}  // namespace tavelo::app::properties
