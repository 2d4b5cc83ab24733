// Pair kerning read straight from an OpenType font's "GPOS" and "kern" tables. Only the
// horizontal advance adjustment of pairs is used, whatever the features, scripts and
// lookup flags say, so a shaping engine (which honours them) does not fit. The tables
// come from font files, which are outside input: every offset and count is checked
// against the table's size, and the work of one layout is capped.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>

namespace tavelo::lettering {

// The work a table reader may still do: one unit per subtable visited. A font whose
// lookups reach the cap kerns its remaining pairs by 0.
struct KernBudget {
  std::uint64_t left = std::uint64_t{1} << 22;
};

// The horizontal advance adjustment of the first glyph of the pair (left, right), in font
// units, from the first pair-adjustment subtable (pair sets or class pairs, also inside
// Extension lookups) in lookup and subtable order whose value for the pair is not 0.
// Nothing when no subtable gives a value other than 0.
std::optional<std::int32_t> gpos_pair_kerning(std::span<const std::uint8_t> gpos, std::uint32_t left,
                                              std::uint32_t right, KernBudget& budget);

// The kerning of the pair from the first horizontal, non-variable subtable of a "kern"
// table (Microsoft or Apple form) with an entry for it, even an entry of 0: pair lists,
// class tables and index tables are asked; state tables are skipped. Nothing when no
// subtable has an entry.
std::optional<std::int32_t> kern_pair_kerning(std::span<const std::uint8_t> kern, std::uint32_t left,
                                              std::uint32_t right, KernBudget& budget);

// The kerning of one font for one layout: "GPOS" first, then "kern", else 0; each pair is
// worked out once.
class PairKerning {
 public:
  PairKerning(std::span<const std::uint8_t> gpos, std::span<const std::uint8_t> kern) : gpos_(gpos), kern_(kern) {}

  std::int32_t pair(std::uint32_t left, std::uint32_t right);

 private:
  std::span<const std::uint8_t> gpos_;
  std::span<const std::uint8_t> kern_;
  KernBudget budget_;
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::int32_t> known_;
};

}  // namespace tavelo::lettering
