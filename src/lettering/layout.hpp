// The text layout's shared parts: the letter placed on its line before it is finished
// into design coordinates, the line model both font branches run in (pen, lines,
// alignment, letter gaps, the letters' kerns), the stitch-font branch and the finish.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "design/lettering.hpp"
#include "design/paths/node_path.hpp"
#include "design/records.hpp"
#include "geom/geom.hpp"
#include "lettering/font.hpp"
#include "lettering/glyph/glyph.hpp"

namespace tavelo::lettering {

// One letter on its line, in its letter frame: millimetres from the middle of its
// advance on the baseline, X right, Y down. At most one of `stitches`, `pieces` and
// `nodes` is present.
struct Placed {
  geom::Rings outline;
  std::optional<std::vector<design::ManualStitch>> stitches;
  std::optional<std::vector<GlyphPiece>> pieces;
  std::optional<std::vector<std::vector<design::paths::Node>>> nodes;
  std::uint64_t index = 0;  // the character's position in the text, newlines counted
  double x = 0;             // the anchor along the line, alignment included
  double y = 0;             // the line's offset
  char32_t ch = 0;

  friend bool operator==(const Placed&, const Placed&) = default;
};

// The characters of a text with their indices, every Unicode scalar counted (newlines
// too). Text that is not UTF-8 is decoded leniently, one U+FFFD per bad sequence.
std::vector<std::pair<std::uint64_t, char32_t>> text_chars(std::string_view text);

// The pen and the lines of one layout. A branch calls `kern` before each character
// (other than a newline), then `place` or `skip`; `newline` at each U+000A; `done` at
// the end.
class LineModel {
 public:
  // `gap` is the branch's letter gap G, added after every placed letter.
  LineModel(const design::Lettering& lettering, double gap);

  // Adds the kern of the character's adjustment, if any, to the pen.
  void kern(std::uint64_t index);
  // Ends the line and starts the next one L lower.
  void newline();
  // Places a letter of advance `advance` at the pen (its `x` and `y` are set here) and
  // moves the pen by the gap and the advance.
  void place(Placed letter, double advance) { place(std::move(letter), advance, gap_); }
  // The same with a gap of the letter's own (a letter whose advance already spaces it).
  void place(Placed letter, double advance, double gap);
  // Moves the pen without placing anything or adding a gap.
  void skip(double distance) { pen_ += distance; }
  double pen() const { return pen_; }
  // Ends the last line and hands over every letter in text order.
  std::vector<Placed> done();

 private:
  void end_line();

  const design::Lettering& lettering_;
  double gap_;
  double trailing_gap_;  // the gap after the line's last letter, no part of its width
  double advance_;       // L, the distance between lines
  double pen_ = 0;
  double offset_ = 0;
  std::vector<Placed> line_;
  std::vector<Placed> finished_;
};

// The stitch-font branch: vector letters before stitched ones, scaled to the lettering's
// height; a character the font lacks advances the pen (a space by the font's word space).
// A letter with its own advance stands beside its origin and moves the pen by that
// advance and the lettering's spacing alone; the font's kerning joins neighbouring letters
// when the lettering's kerning is on.
std::vector<Placed> place_stitched(const StitchFont& font, const design::Lettering& lettering);

// Finishes placed letters into design millimetres: each letter's adjustment, the
// baseline (straight or arc), the text's rotation and origin.
std::vector<Glyph> finish(std::span<const Placed> placed, const design::Lettering& lettering);

}  // namespace tavelo::lettering
