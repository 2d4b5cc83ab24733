#include "app/properties/cards.hpp"

namespace tavelo::app::properties {

void sequence_card(Region&, App&, std::size_t) {}

}  // namespace tavelo::app::properties
