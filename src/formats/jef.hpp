// Janome JEF: a 116-byte header with the design's extents and hoop fit, the Janome
// thread-code table and 2-byte stitch records with 0x80 escapes.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "formats/codec/codec.hpp"

namespace tavelo::formats::jef {

// The machine's hoop code for a design of `width` x `height` units.
std::uint32_t hoop_code(std::int64_t width, std::int64_t height);

// One Janome chart position per colour: the nearest thread, except that two
// neighbouring blocks of different colours never share one (the later takes the
// nearest other thread), so the machine shows every change of colour. Neighbours of
// the same colour keep the same code.
std::vector<std::uint32_t> thread_codes(std::span<const pattern::Colour> colours);

// The whole file, stamped with `now` in UTC; moves beyond 127 units are split first.
Bytes write(const Pattern& pattern, std::chrono::system_clock::time_point now);
Bytes write(const Encoding& encoding, std::chrono::system_clock::time_point now);  // fitted to jef_limit
Bytes write(const Pattern& pattern);  // reads the system clock once

// "truncated JEF header" when the header or its code table is cut short, "not a JEF
// file" when the stitch offset points outside the file.
Result<Pattern> read(std::span<const std::uint8_t> bytes);
Result<Decoded> decode(std::span<const std::uint8_t> bytes);  // the same, with the colour changes counted

}  // namespace tavelo::formats::jef
