// Brother PEC and PES: the PEC block (label, Brother chart colour table, compact stitch
// bytes and one-bit preview icons), the PEC file around it and the version-1 PES file
// that describes the stitch segments in front of it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "formats/codec/codec.hpp"

namespace tavelo::formats::pec {

// 48 x 38 pixels, 6 bytes per row, rows from the top; bit 0 of a byte is its leftmost pixel.
inline constexpr std::size_t icon_width = 48;
inline constexpr std::size_t icon_height = 38;
inline constexpr std::size_t icon_size = 228;
using Icon = std::array<std::uint8_t, icon_size>;

// The colour table holds one byte per colour and a count byte of colours minus one.
inline constexpr std::size_t max_colours = 256;

// A new icon with only the rounded frame set.
Icon blank_icon();

// The Brother chart position of each colour, in order: equal colours share one, other
// colours get distinct threads while the chart has unused ones.
std::vector<std::size_t> unique_palette(std::span<const pattern::Colour> colours);

// The stitch bytes of the block, ending in FF. Moves must lie within -2048..2047. A jump
// carries the trim flag only when the stitch list trims after the last stitch before it.
Bytes stitch_bytes(const Pattern& pattern);

// Fail only for a design the block cannot describe: more than 256 colour blocks, or
// stitch data beyond the 24-bit length field.
Result<Bytes> pec_block(const Pattern& pattern, std::string_view label);
Result<Bytes> write_pec_file(const Pattern& pattern, std::string_view label);
Result<Bytes> write_pes(const Pattern& pattern, std::string_view label);
// The same from an encoding fitted to pec_limit.
Result<Bytes> write_pec_file(const Encoding& encoding, std::string_view label);
Result<Bytes> write_pes(const Encoding& encoding, std::string_view label);

// The block at `offset`: "truncated PEC block" when its colour table lies outside the file.
Result<Pattern> read_pec_at(std::span<const std::uint8_t> bytes, std::uint64_t offset);
// "not a PEC file" without the "#PEC" magic.
Result<Pattern> read_pec_file(std::span<const std::uint8_t> bytes);
// "not a PES file" below 12 bytes or without the "#PES" magic.
Result<Pattern> read_pes(std::span<const std::uint8_t> bytes);
// The same three, with the colour changes counted.
Result<Decoded> decode_pec_at(std::span<const std::uint8_t> bytes, std::uint64_t offset);
Result<Decoded> decode_pec_file(std::span<const std::uint8_t> bytes);
Result<Decoded> decode_pes(std::span<const std::uint8_t> bytes);

}  // namespace tavelo::formats::pec
