// Melco EXP: headerless 2-byte stitch records with 0x80 escapes for jumps, trims and
// colour changes.
#pragma once

#include <cstdint>
#include <span>

#include "base/result.hpp"
#include "formats/codec/codec.hpp"

namespace tavelo::formats::exp {

// The whole file; moves beyond 127 units are split first, so -128 (0x80) never
// appears as a move.
Bytes write(const Pattern& pattern);
Bytes write(const Encoding& encoding);  // fitted to exp_limit

// Decoding stops at the first record it cannot understand; it fails only for a file of
// more colour changes than max_colour_changes. Both jump escapes, 80 02 and 80 04, read
// as jumps.
Result<Pattern> read(std::span<const std::uint8_t> bytes);
Result<Decoded> decode(std::span<const std::uint8_t> bytes);  // the same, with the colour changes counted

}  // namespace tavelo::formats::exp
