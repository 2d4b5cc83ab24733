// The body every reader's fuzz target shares: read the bytes as one format, then write
// what was read in the machine formats asked for (every one, unless told), read that
// back, and write and read it once more, which must change nothing. Any crash, hang,
// sanitizer report or broken round trip is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <span>

#include "check.hpp"
#include "formats/formats.hpp"

namespace tavelo::fuzz {

inline constexpr formats::Format machine_formats[] = {formats::Format::Dst, formats::Format::Dsb,
                                                      formats::Format::Exp, formats::Format::Pec,
                                                      formats::Format::Pes, formats::Format::Jef};

inline int read_and_rewrite(formats::Format format, const std::uint8_t* data, std::size_t size,
                            std::span<const formats::Format> outputs = machine_formats) {
  using formats::Format;
  using pattern::Cmd;
  const auto read = formats::read_from(format, std::span(data, size), 3);
  if (!read) {
    check(!read.error().message.empty());
    return 0;
  }
  const auto& p = read->pattern;
  check(!p.stitches.empty() && p.stitches.back().cmd == Cmd::End && p.count(Cmd::End) == 1);
  check(p.count(Cmd::Stop) == 0);
  check(p.colours.size() >= p.count(Cmd::ColorChange) + 1);
  // A reader that names each block's thread names every block's, and blocks of one
  // thread share its colour.
  check(p.threads.empty() || p.threads.size() == p.count(Cmd::ColorChange) + 1);
  std::map<std::size_t, std::size_t> first_block;
  for (std::size_t b = 0; b < p.threads.size(); ++b)
    check(p.colours[first_block.try_emplace(p.threads[b], b).first->second] == p.colours[b]);
  const auto end = p.stitches.back();
  formats::WriteOptions options;
  options.clock = [] { return std::chrono::system_clock::time_point{}; };
  for (const Format out : outputs) {
    const auto bytes = formats::write(out, p, "fuzz", options);
    if (!bytes) continue;  // a design the format cannot hold, refused with a sentence
    const auto back = formats::read(out, *bytes);
    check(back.has_value());
    // A DSB written again selects the needles it was read with.
    if (out == Format::Dsb && format == Format::Dsb) check(back->threads == p.threads);
    // Every writer moves the needle to the same end point.
    check(back->stitches.back().x == end.x && back->stitches.back().y == end.y);
    check(back->count(Cmd::Stitch) >= p.count(Cmd::Stitch));
    // What was read back writes and reads the same again: a file converted twice does
    // not grow or change.
    const auto again = formats::write(out, *back, "fuzz", options);
    if (!again) continue;
    const auto twice = formats::read(out, *again);
    check(twice.has_value() && twice->stitches == back->stitches && twice->colours == back->colours);
  }
  return 0;
}

}  // namespace tavelo::fuzz

#define TAVELO_READER_FUZZ(FORMAT)                                               \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
    return tavelo::fuzz::read_and_rewrite(tavelo::formats::Format::FORMAT, data, size); \
  }
