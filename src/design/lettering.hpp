// The content of a text object: the words, where and how large they stand, font,
// alignment, baseline and spacing, and the person's adjustments to single letters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "geom/geom.hpp"
#include "base/result.hpp"

namespace tavelo::design {

enum class Align : std::uint8_t { Left, Center, Right };

struct StraightBaseline {
  friend bool operator==(const StraightBaseline&, const StraightBaseline&) = default;
};

// The letters follow a circle: `inside` along the bottom with the letters inside it,
// otherwise over the top.
struct ArcBaseline {
  double radius = 0.0;  // mm; below 1 counts as 1 when laid out
  bool inside = false;

  friend bool operator==(const ArcBaseline&, const ArcBaseline&) = default;
};

using Baseline = std::variant<StraightBaseline, ArcBaseline>;

// An adjustment of one letter. The transform of a letter point is given by `apply`.
struct GlyphAdjust {
  std::uint64_t index = 0;  // the letter, counted in characters of the text, line breaks included
  double dx = 0.0;          // mm along the baseline
  double dy = 0.0;          // mm across it; positive moves the letter down
  double scale = 1.0;
  double rotate = 0.0;      // degrees, about the letter's own origin
  double width = 1.0;       // horizontal factor on top of `scale`
  double kern = 0.0;        // mm of extra space before this letter; the letters after it move too
  std::optional<double> pull;  // the letter's own pull compensation, mm

  // A point of the letter's outline, relative to the letter's own origin, in the
  // letter's adjusted frame (before it is placed on the baseline).
  geom::Pt apply(geom::Pt p) const;

  friend bool operator==(const GlyphAdjust&, const GlyphAdjust&) = default;
};

struct Lettering {
  // A new lettering: the text at `origin`, `height` mm high, letter spacing 0.6, line
  // spacing 1.5, no rotation, the built-in font, left aligned on a straight baseline,
  // kerning on, no adjustments.
  static Lettering make(std::string text, geom::Pt origin, double height);

  // Made once, in lettering.cpp: the record holds strings, a variant and a list, and
  // every unit that holds a design would otherwise make their copies again.
  Lettering();
  Lettering(const Lettering&);
  Lettering(Lettering&&) noexcept;
  Lettering& operator=(const Lettering&);
  Lettering& operator=(Lettering&&) noexcept;
  ~Lettering();

  std::string text;  // may hold several lines
  geom::Pt origin;
  double height = 0.0;          // cap height, mm
  double letter_spacing = 0.0;  // mm added to every advance
  double line_spacing = 1.5;    // a multiple of the height; below 0.5 counts as 0.5
  double rotation = 0.0;        // degrees about the origin
  // A font name or file path; absent means the built-in font. See `font_reference`.
  std::optional<std::string> font;
  Align align = Align::Left;
  Baseline baseline;
  bool kerning = true;
  std::vector<GlyphAdjust> glyphs;

  friend bool operator==(const Lettering&, const Lettering&) = default;
};

// The adjustment that applies to a letter: the first in the list with its index.
const GlyphAdjust* adjust_for(const std::vector<GlyphAdjust>& glyphs, std::uint64_t index);

// The adjustments carried over when the text changes from `old_text` to `new_text`
// (counted in characters): those before the common start are kept, those in the
// changed middle are dropped, those in the common end move by the change in length.
std::vector<GlyphAdjust> remap_glyphs(const std::vector<GlyphAdjust>& adjustments, std::string_view old_text,
                                      std::string_view new_text);

// ---- font references ----

// What a lettering's "font" names. Designs come from outside, so the text is only
// ever a name or a path: the reader refuses anything else (see `check_font_name`),
// and a path is opened only through `check_font_file`.
struct FontRef {
  enum class Kind : std::uint8_t { BuiltIn, Stitched, File };
  Kind kind = Kind::BuiltIn;
  std::string name;  // the stitch font's name, or the font file's path
};

inline constexpr std::string_view builtin_font = "Built-in Sans";
inline constexpr std::string_view stitched_prefix = "stitched:";
// A longer font text is refused when read: no name or path needs more.
inline constexpr std::size_t max_font_name_bytes = 4096;
// A font file larger than this is not read.
inline constexpr std::uintmax_t max_font_file_bytes = 64u << 20;

FontRef font_reference(const std::optional<std::string>& font);

// Fails when a font text could not be a name or a path: longer than
// `max_font_name_bytes`, or holding a control character (a NUL among them).
Status check_font_name(std::string_view font);

// Fails unless `path` is a regular file (not a folder, device or pipe, which could
// block a reader) of at most `max_font_file_bytes`.
Status check_font_file(const std::string& path);

}  // namespace tavelo::design
