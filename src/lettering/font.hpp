// Stitch fonts: folders of pre-digitized letters (a font.json and one letter file per
// character, such as "U+0041.dst" or "U+0041.json"), read whole into memory, with the
// range of letter heights each font sews well at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "design/records.hpp"
#include "lettering/glyph/glyph.hpp"

namespace tavelo::lettering {

// The font.json of a stitch-font folder; lengths in millimetres at the digitized size.
struct FontMeta {
  // By letter-file stem as written: the pen's advance from the letter's origin (x = 0 of
  // its file) to the next letter's origin. A letter with one keeps its place beside its
  // origin, so a script's strokes can reach over into the letters around it.
  std::map<std::string, double> advances;
  std::map<std::string, double> baselines;  // by letter-file stem as written: depth below the baseline
  double cap_height_mm = 0;
  std::string generated_by;  // written by the font tools; not used when reading
  // By the two letters' stems joined by one space ("U+0041 U+0056"): added to the pen
  // between that pair, negative to draw them together.
  std::map<std::string, double> kerning;
  double letter_spacing_mm = 0;
  std::string license;
  std::optional<double> max_height_mm;
  std::optional<double> min_height_mm;
  std::string name;
  std::optional<double> space_mm;

  friend bool operator==(const FontMeta&, const FontMeta&) = default;
};

// A vector letter file: the pieces in sewing order.
struct VectorGlyph {
  std::vector<GlyphPiece> pieces;

  friend bool operator==(const VectorGlyph&, const VectorGlyph&) = default;
};

// Strict reading: a key given twice is an error naming it; null only where the record
// holds an optional; "name" and "cap_height_mm" are required.
Result<FontMeta> read_font_meta(std::string_view text);
Result<VectorGlyph> read_vector_glyph(std::string_view text);
// font.json pretty-printed, keys in alphabetical order; a vector letter compact.
std::string write_font_meta(const FontMeta& meta);
std::string write_vector_glyph(const VectorGlyph& glyph);

// What a file name says as a letter file.
enum class LetterKind : std::uint8_t { Vector, Stitched };
struct LetterName {
  char32_t ch = 0;
  LetterKind kind = LetterKind::Vector;
  std::string stem;           // as written: the key of "baselines"
  std::string ext;            // lower-cased, without the dot
};
// A name like "U+0041.dst" or "U+e9.Json"; nothing for every other name.
std::optional<LetterName> parse_letter_name(std::string_view file_name);
// "U+0041.dst": upper-case hexadecimal, at least four digits.
std::string letter_file_name(char32_t ch, std::string_view ext);
// "U+0041": the stem of a letter's files, as the font tools write it.
std::string letter_stem(char32_t ch);

// A name's extension: the part after its last dot, none when there is no dot or the
// only dot is the first character.
std::optional<std::string_view> name_extension(std::string_view file_name);

// `advance` is the letter's width. A letter whose font gives it its own advance has
// `own_advance` (from its origin to the next letter's) and `bearing`, how far right of
// its origin its leftmost point lies (negative when it reaches back).
struct StitchedLetter {
  std::vector<design::ManualStitch> stitches;
  double advance = 0;
  std::optional<double> own_advance = std::nullopt;
  double bearing = 0;

  friend bool operator==(const StitchedLetter&, const StitchedLetter&) = default;
};

struct VectorLetter {
  std::vector<GlyphPiece> pieces;
  double advance = 0;
  std::optional<double> own_advance = std::nullopt;
  double bearing = 0;

  friend bool operator==(const VectorLetter&, const VectorLetter&) = default;
};

// Letters sit on the baseline y = 0, Y downwards, the leftmost point at x = 0.
struct StitchFont {
  std::string name;
  std::string license;
  std::optional<double> space_mm;
  std::optional<double> min_height_mm;
  std::optional<double> max_height_mm;
  double letter_spacing_mm = 0;
  double design_height = 0.5;
  std::map<char32_t, StitchedLetter> stitched;
  std::map<char32_t, VectorLetter> vector;
  std::map<std::pair<char32_t, char32_t>, double> kerning;  // mm between the pair, at the design height

  // All or nothing: the first letter that cannot be read ends the load with its cause.
  static Result<StitchFont> load(const std::filesystem::path& folder);

  // A font with any vector letter is stitched afresh at every size.
  bool is_vector() const { return !vector.empty(); }
  // Why lettering of this capital height sews badly, or nothing when it sews well.
  std::optional<std::string> size_problem(double height) const;
  // One sentence on the sizes the font sews well at.
  std::string size_note() const;
  // Characters in either map, each counted once.
  std::size_t len() const;
  // The kerning between `left` and `right` at the design height; 0 for a pair without.
  double kern(char32_t left, char32_t right) const;
  // The safe capital heights; high is infinite when unbounded.
  std::pair<double, double> safe_range() const;
};

// The largest font file, font.json or letter file read into memory.
inline constexpr std::uintmax_t max_font_file_bytes = std::uintmax_t{64} << 20;

}  // namespace tavelo::lettering
