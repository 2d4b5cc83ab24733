// The production library's machine families and needle plans: which needle sews each
// colour block and each pause of a planned stitch list on the machine in use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/ids.hpp"
#include "design/design.hpp"
#include "formats/formats.hpp"
#include "pattern/pattern.hpp"

namespace tavelo::production {

// One machine family of the machine dropdown; built in, never stored.
struct Machine {
  std::string label;
  std::uint32_t spm = 0;       // stitches per minute, for the sewing-time estimate
  std::uint8_t needles = 1;
  formats::Format format = formats::Format::Dst;

  friend bool operator==(const Machine&, const Machine&) = default;
};

// The six families in their fixed order; the first is the machine a new session uses.
std::vector<Machine> machines();

// One sewing step on one needle: a colour block, or a pause within one.
struct NeedleStop {
  std::optional<ThreadIndex> thread;  // none when the stitch list names no thread
  std::optional<std::string> note;    // the operator's instruction at a pause
  std::uint64_t stitches = 0;         // plain stitches sewn in this step
  std::uint8_t needle = 1;            // counted from 1

  friend bool operator==(const NeedleStop&, const NeedleStop&) = default;
};

// Needles that can be named: a loaded list longer than this gives its later entries no
// needle (a needle number is one byte and 0 means none).
inline constexpr std::size_t max_loaded = 255;

// The needle plan of a planned stitch list on a machine with `needles` needles (0 acts
// as 1), where `loaded[i]` is the thread code on needle i + 1 (empty: not known).
// Pinned threads keep their needle, threads whose code is loaded keep that needle, and
// the rest take needles in turn from 1 upwards, skipping those two kinds. Every entry
// has at least one stitch or a note. Never fails; reads only the design's threads.
std::vector<NeedleStop> needle_plan(const design::Design& design, const pattern::Pattern& pattern,
                                    std::uint8_t needles, std::span<const std::string> loaded);

// The needle of every colour block of the stitch list with its stops made colour
// changes, in block order, as the needle plan chooses it: what a DSB file selects at each
// change. Unlike the plan's entries, a block that sews nothing keeps its place.
std::vector<std::uint8_t> block_needles(const design::Design& design, const pattern::Pattern& pattern,
                                        std::uint8_t needles, std::span<const std::string> loaded);

}  // namespace tavelo::production
