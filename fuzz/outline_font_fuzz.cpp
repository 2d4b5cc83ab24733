// Fuzz target of outline-font reading: the bytes as a whole font file laid out with
// kerning (FreeType's parse, the glyph outlines, the own GPOS and kern table reader),
// and the same bytes handed straight to the table reader as a GPOS and as a kern table.
// Every point placed must be a number; a crash, hang or sanitizer report is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "check.hpp"
#include "design/lettering.hpp"
#include "lettering/kerning.hpp"
#include "lettering/outline.hpp"

namespace lettering = tavelo::lettering;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);

  auto l = tavelo::design::Lettering::make("AVo, Wa\nT.\u00e9\U0001F600", {0, 0}, 10.0);
  l.kerning = true;
  if (const auto placed = lettering::place_outline(bytes, l)) {
    for (const auto& p : *placed) {
      check(p.nodes.has_value() && p.nodes->size() == p.outline.size());
      for (const auto& ring : p.outline) {
        for (const auto& q : ring) check(!std::isnan(q.x) && !std::isnan(q.y));
      }
    }
  }

  // Glyph pairs from the first bytes, so that the fuzzer can aim at covered glyphs.
  const auto glyph = [&](std::size_t at) -> std::uint32_t {
    return size > at + 1 ? static_cast<std::uint32_t>(data[at] << 8 | data[at + 1]) : 1u;
  };
  lettering::KernBudget budget;
  (void)lettering::gpos_pair_kerning(bytes, glyph(0), glyph(2), budget);
  (void)lettering::kern_pair_kerning(bytes, glyph(0), glyph(2), budget);
  // Pairs the built-in font kerns (A V, T o, P comma), for seeds cut from its tables.
  for (const auto& [l, r] : {std::pair{36u, 57u}, std::pair{55u, 82u}, std::pair{51u, 15u}}) {
    (void)lettering::gpos_pair_kerning(bytes, l, r, budget);
    (void)lettering::kern_pair_kerning(bytes, l, r, budget);
  }
  lettering::PairKerning both(bytes, bytes);
  (void)both.pair(glyph(4), glyph(6));
  return 0;
}
