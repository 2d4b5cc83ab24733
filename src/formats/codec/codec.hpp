// The machine-file codec: the pieces every format's encoder and decoder share (bytes,
// moves between needle points, fitting long moves to a record, the decoders'
// accumulator, the record limits, the header label, little-endian numbers). It sits
// below the formats; the format table and the one writer and reader sit above them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stitch/plan/pattern/pattern.hpp"

namespace tavelo::formats {

using stitch::plan::Cmd;
using stitch::plan::Pattern;
using Bytes = std::vector<std::uint8_t>;

// One move of the stitch list: position minus the previous one, the first from (0, 0).
struct Delta {
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  Cmd cmd = Cmd::Stitch;

  friend bool operator==(const Delta&, const Delta&) = default;
};

std::vector<Delta> deltas(std::span<const stitch::plan::Stitch> stitches);

// Calls `f(delta)` for every stitch in order, without building the list: the encoders'
// single pass. Positions far apart wrap in 32 bits instead of overflowing; the encoders
// only see moves that fit_moves has made small.
template <class F>
void each_delta(std::span<const stitch::plan::Stitch> stitches, F&& f) {
  std::uint32_t px = 0, py = 0;
  for (const auto& s : stitches) {
    const auto x = static_cast<std::uint32_t>(s.x), y = static_cast<std::uint32_t>(s.y);
    f(Delta{static_cast<std::int32_t>(x - px), static_cast<std::int32_t>(y - py), s.cmd});
    px = x;
    py = y;
  }
}

// The label as file headers carry it: printable ASCII (32..126) only, others dropped.
std::string filter_label(std::string_view label);

// The largest move on each axis that one record of each machine format carries. EXP and
// JEF stop at 127 because -128 is their escape byte 0x80.
inline constexpr std::int32_t dst_limit = 121;
inline constexpr std::int32_t dsb_limit = 255;
inline constexpr std::int32_t exp_limit = 127;
inline constexpr std::int32_t jef_limit = 127;
inline constexpr std::int32_t pec_limit = 2047;

// The same stitches with every move made fit `limit` on both axes: a longer Stitch or
// Jump becomes that many equal records of its own kind, and a Trim, Stop, ColorChange or
// End that moves (only a file reader makes those) is reached by Jumps first, so the
// command itself carries no move. Metas and pause notes follow their records. Returns
// none when the pattern already fits, so the common case copies nothing.
std::optional<Pattern> fit_moves(const Pattern& pattern, std::int32_t limit);

// A 64-bit sum brought back to 32 bits, saturating at the range's ends.
std::int32_t saturate32(std::int64_t v) noexcept;

// The decoders' accumulator: the running needle position and the pattern so far.
struct Reader {
  Pattern pattern;
  std::int32_t x = 0;
  std::int32_t y = 0;

  // Adds the move (saturating at the 32-bit range) and appends a record there.
  void push(std::int32_t dx, std::int32_t dy, Cmd cmd);
  // Appends an End at the running position unless the last record is one.
  Pattern finish() &&;
};

// ---- little-endian numbers and signed bytes ----

inline void put16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8 & 0xFF));
}
inline void put32(Bytes& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
// Overwrites two bytes at `at`, which must lie inside `out`.
inline void set16(Bytes& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<std::uint8_t>(v & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8 & 0xFF);
}
// Four bytes at `at`, which the caller has checked lie inside `b`.
inline std::uint32_t get_u32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}
inline std::int32_t get_i32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int32_t>(get_u32(b, at));
}

// A move as one signed byte (EXP and JEF records) and back.
inline std::uint8_t byte_of(std::int32_t v) { return static_cast<std::uint8_t>(static_cast<std::int8_t>(v)); }
inline std::int32_t signed_of(std::uint8_t b) { return static_cast<std::int8_t>(b); }

}  // namespace tavelo::formats
