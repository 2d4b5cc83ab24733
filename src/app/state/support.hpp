// The support archive a person sends with a problem report, and the application's side
// of the updater: putting a downloaded update in place and checking on request.
#pragma once

#include <string>

#include "zorl/update/update.hpp"

namespace tavelo::app {
namespace support {

// The product's web host: what follows the "@" of its support address.
std::string web_site(const zorl::product::Product& product);

// Tavelo's update configuration, for `zorl::update::install` (installing this same record
// again does nothing). This build has no update helper, so no release replaces the
// running copy by itself.
const zorl::update::Config& update_config();

}  // namespace support
}  // namespace tavelo::app
