// SipHash-1-3: a keyed 64-bit hash whose value is fixed by its definition, unlike
// std::hash, so that equal inputs give equal keys in every build.
#pragma once

#include <cstdint>
#include <string_view>

namespace tavelo::ops {

std::uint64_t siphash13(std::string_view bytes, std::uint64_t k0 = 0, std::uint64_t k1 = 0);

}  // namespace tavelo::ops
