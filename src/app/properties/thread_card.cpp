#include "app/properties/cards.hpp"

namespace tavelo::app::properties {

void thread_card(Region&, App&) {}

}  // namespace tavelo::app::properties
