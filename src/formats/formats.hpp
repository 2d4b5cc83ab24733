// The machine file formats: the closed set of file kinds, the one writer and the one
// reader every caller goes through, and the pieces the per-format encoders share.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "stitch/plan/pattern/pattern.hpp"

namespace tavelo::formats {

using stitch::plan::Cmd;
using stitch::plan::Pattern;
using Bytes = std::vector<std::uint8_t>;

// The order is the order in which the export lists the formats.
enum class Format : std::uint8_t { Dst = 0, Dsb = 1, Pes = 2, Pec = 3, Exp = 4, Jef = 5, Svg = 6 };

inline constexpr Format all_formats[] = {Format::Dst, Format::Dsb, Format::Pes, Format::Pec,
                                         Format::Exp, Format::Jef, Format::Svg};

// Exactly three bytes, without the dot; only A-Z are folded to lower case.
std::optional<Format> from_ext(std::string_view ext);
std::string_view ext(Format format);
std::string_view label(Format format);

// The time written into file headers (JEF); tests inject a fixed one.
using Clock = std::function<std::chrono::system_clock::time_point()>;

struct WriteOptions {
  std::vector<std::uint8_t> needles;  // machine needle per colour block, DSB only
  bool tc = false;                    // thread-colour lines in the DST header
  Clock clock;                        // empty: the system clock, read once
};

// The bytes of a whole file. Stops become colour changes first, and moves longer than
// the format can carry in one record are split. Fails only where the format cannot hold
// the design (a PES or PEC with more colour blocks than its table), never by writing a
// damaged file.
Result<Bytes> write(Format format, const Pattern& pattern, std::string_view label, const WriteOptions& options = {});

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

// ---- reading ----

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

struct ReadResult {
  Pattern pattern;
  std::size_t added = 0;  // colour entries made up for blocks the file did not name
};

// The caller says which format the bytes are; the content is never sniffed.
// `first_colour` shifts the generated colour names and fallback colours, so that
// several imported files keep counting up.
Result<ReadResult> read_from(Format format, std::span<const std::uint8_t> bytes, std::size_t first_colour);
Result<Pattern> read(Format format, std::span<const std::uint8_t> bytes);

// Fills `colours` up to one entry per colour block with "Color N" and the fallback
// palette; returns the number added.
std::size_t complete_colours(Pattern& pattern, std::size_t first_colour);

}  // namespace tavelo::formats
