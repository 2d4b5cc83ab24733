// The parameters of a new object fitted to the design's fabric preset and thread weight.
#pragma once

#include <cstdint>
#include <string_view>

#include "design/params/params.hpp"

namespace tavelo::production {

// A built-in fabric named exactly `fabric` sets the pull compensation and scales the
// spacing of satins and fills (held to 0.2 .. 2 mm); a satin always gets the spacing
// table scaled by the fabric's density, offset for thread finer or heavier than 40.
void fabric_defaults(design::params::Params& params, design::params::Style style, std::string_view fabric,
                     std::uint32_t thread_weight);

}  // namespace tavelo::production
