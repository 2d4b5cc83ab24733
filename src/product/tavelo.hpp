// Tavelo's own product record: the one constant every part of the program passes where
// a `Product` is wanted. The engine never reads it; the entry hands its values down.
#pragma once

#include "zorl/product/product.hpp"

namespace tavelo {

const zorl::product::Product& product() noexcept;

}  // namespace tavelo
