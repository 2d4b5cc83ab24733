// The machine file formats: the closed set of file kinds and the one writer and the one
// reader every caller goes through, above the per-format encoders and decoders.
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
#include "formats/codec/codec.hpp"

namespace tavelo::formats {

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

// The bytes of a whole file. Stops become colour changes first, a colour table shorter
// than the colour blocks is completed with the default colours that reading gives
// unnamed blocks, and moves longer than the format can carry in one record are split.
// Fails only where the format cannot hold the design (a PES or PEC with more colour
// blocks than its table), never by writing a damaged file.
Result<Bytes> write(Format format, const Pattern& pattern, std::string_view label, const WriteOptions& options = {});

// ---- reading ----

struct ReadResult {
  Pattern pattern;
  std::size_t added = 0;  // colour entries made up for blocks the file did not name
};

// The caller says which format the bytes are; the content is never sniffed.
// `first_colour` shifts the generated colour names and fallback colours, so that
// several imported files keep counting up. A file of more than max_colour_changes
// colour changes is refused before its colours are made.
Result<ReadResult> read_from(Format format, std::span<const std::uint8_t> bytes, std::size_t first_colour);
Result<Pattern> read(Format format, std::span<const std::uint8_t> bytes);

// Fills `colours` up to one entry per colour block with "Color N" and the fallback
// palette; returns the number added.
std::size_t complete_colours(Pattern& pattern, std::size_t first_colour);

}  // namespace tavelo::formats
