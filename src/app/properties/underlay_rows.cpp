#include "app/properties/cards.hpp"

namespace tavelo::app::properties {

bool underlay_rows(Region&, std::vector<design::params::UnderlayLayer>&, bool, bool) { return false; }
bool applique_rows(Region&, design::params::Applique&, bool) { return false; }

}  // namespace tavelo::app::properties
