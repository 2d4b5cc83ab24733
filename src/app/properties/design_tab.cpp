#include "app/properties/cards.hpp"

namespace tavelo::app::properties {

void design_tab_ui(Region&, App&) {}

}  // namespace tavelo::app::properties
