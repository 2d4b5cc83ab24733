#include "app/properties/cards.hpp"

namespace tavelo::app::properties {

void saved_styles_card(Region&, App&, ObjectId) {}

}  // namespace tavelo::app::properties
