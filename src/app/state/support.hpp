// The support archive a person sends with a problem report, and the application's side
// of the updater: putting a downloaded update in place and checking on request.
#pragma once

#include <string>

namespace zorl::product {
struct Product;
}

namespace tavelo::app {
namespace support {

// The product's web host: what follows the "@" of its support address.
std::string web_site(const zorl::product::Product& product);

}  // namespace support
}  // namespace tavelo::app
