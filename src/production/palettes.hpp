// Thread palettes: one brand's threads with the code printed on the spool, a name and a
// colour. The built-in ones (the Richword range and the Brother and Janome machine
// charts) are rebuilt on every call; the person's own palettes and corrections of the
// built-in ones are stored in the library file in the JSON forms declared below.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "base/rgb.hpp"
#include "design/design.hpp"
#include "formats/charts.hpp"
#include "zorl/core/json.hpp"

namespace tavelo::production {

struct PaletteThread {
  std::string code;  // as printed: leading zeros belong to it
  std::string name;
  Rgb rgb{};
  std::string series;  // the brand's colour series; may be empty
  std::string note;    // a remark on the entry; may be empty

  friend bool operator==(const PaletteThread&, const PaletteThread&) = default;
};

struct Palette {
  std::string name;  // palettes are told apart by it
  std::string brand;
  std::vector<PaletteThread> threads;  // in chart order
  std::string notes;
  // Threads before this position are never a colour match. A machine chart's first
  // row names a block without any colour, so its palette starts matching at row 1 and
  // black finds the chart's real Black. Not stored: only the built-in charts set it.
  std::size_t first_match = 0;

  // The design thread for one of this palette's entries: its name, code and colour,
  // the palette's brand, no fixed needle.
  design::Thread thread(const PaletteThread& entry) const;

  // The entry nearest to `rgb` by CIEDE2000 (the colour matched first); the earliest of
  // equally near entries wins. None when the palette has no thread to match.
  const PaletteThread* nearest(Rgb rgb) const;

  friend bool operator==(const Palette&, const Palette&) = default;
};

// The person's correction of one thread of a built-in palette, keyed by (palette, code).
struct PaletteFix {
  std::string palette;
  std::string code;
  std::string name;
  Rgb rgb{};

  friend bool operator==(const PaletteFix&, const PaletteFix&) = default;
};

inline constexpr std::string_view chart_notes = "Machine palette used by the file format.";

// A palette of one machine chart, every row in order; row 0 is kept but never matched.
Palette chart(std::string name, std::string brand, std::span<const formats::charts::ChartThread> rows);

// The Richword range, read from the document built into the program.
Palette richword();

// Richword, "Brother (PES/PEC chart)", "Janome (JEF chart)", in that order.
std::vector<Palette> builtin_palettes();

// The built-in Richword document as the program carries it.
std::string_view richword_document();

// The Richword palette from a document of that form; fails on a document that does not
// have it (a missing key, a colour channel out of 0..255).
Result<Palette> read_richword(std::string_view text);

// Gives every design thread without a code (empty once white space is trimmed) the name,
// code and colour of the palette's nearest thread and the palette's brand. Needles,
// order and every other thread stay; a palette without threads changes nothing.
void match_threads(design::Design& design, const Palette& palette);

}  // namespace tavelo::production

ZORL_JSON_DECLARE_ROOT(tavelo::production::PaletteThread);
ZORL_JSON_DECLARE_ROOT(tavelo::production::Palette);
ZORL_JSON_DECLARE_ROOT(tavelo::production::PaletteFix);
ZORL_JSON_DECLARE_ROOT(std::vector<tavelo::production::Palette>);
ZORL_JSON_DECLARE_ROOT(std::vector<tavelo::production::PaletteFix>);
