// Tajima DST and Barudan DSB: the 512-byte text header both share and their 3-byte
// stitch records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/result.hpp"
#include "formats/codec/codec.hpp"

namespace tavelo::formats::dst {

// Appends the 512-byte header: label, record count, colour changes, extents and end
// position, optionally one thread-colour line per colour block.
void header(Bytes& out, const Pattern& pattern, std::string_view label, bool tc, std::size_t records);

// One stitch or jump record; dx, dy in stitch-list axes (y downwards), each within
// -121..121.
std::array<std::uint8_t, 3> record(std::int32_t dx, std::int32_t dy, bool jump);

// The whole file; moves beyond 121 units are split first. A trim is three jumps that
// cancel, or none where the jumps around it already make the third jump in a row that
// cuts, so that what the reader gives writes the same records again. The end record is
// followed by one 0x1A byte.
Bytes write(const Pattern& pattern, std::string_view label, bool tc);
Bytes write(const Encoding& encoding, std::string_view label, bool tc);  // fitted to dst_limit

// "file too short for a DST header" below 512 bytes; damaged records end the pattern.
// The third jump record of every run gets a Trim in front of it.
Result<Pattern> read(std::span<const std::uint8_t> bytes);
Result<Decoded> decode(std::span<const std::uint8_t> bytes);  // the same, with the colour changes counted

}  // namespace tavelo::formats::dst

namespace tavelo::formats::dsb {

// 0xE8 + n for needles 1..15, 0xE9 for 0 and 0xF7 above 15.
std::uint8_t needle_code(unsigned needle);

// The whole file; `needles` names the machine needle of each colour block.
Bytes write(const Pattern& pattern, std::string_view label, std::span<const std::uint8_t> needles);
Bytes write(const Encoding& encoding, std::string_view label,
            std::span<const std::uint8_t> needles);  // fitted to dsb_limit

// "file too short for a DSB header" below 512 bytes. Only a needle code before any
// stitch or jump is the starting needle; every other one reads as a colour change. A
// record of a kind the format's table does not name refuses the file with a sentence
// naming it, rather than keeping the part before it.
Result<Pattern> read(std::span<const std::uint8_t> bytes);
Result<Decoded> decode(std::span<const std::uint8_t> bytes);

}  // namespace tavelo::formats::dsb
