/*
 * Turns a stitch-font folder into a `StitchFont` and answers questions about its sizes, kerning
 * and letter count. font.json is read first, because the letters look up their baseline and
 * advance in it by file stem. A directory entry named like a letter then becomes either outline
 * pieces or fixed stitches, shifted so that its left edge lies at x = 0. A file with another name
 * is passed over, but a letter file that can't be read or parsed fails the whole load.
 */
#include "lettering/font.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <system_error>

#include "formats/formats.hpp"
#include "lettering/glyph/glyph_form.hpp"
#include "zorl/core/json_form.hpp"
#include "zorl/core/text.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/product/files.hpp"

// This specialization must stand before the first use of `Form<FontMeta>`: C++ doesn't allow a
// template to be specialized after it was instantiated for the same type.
template <>
struct zorl::core::json::Form<tavelo::lettering::FontMeta> : Record<tavelo::lettering::FontMeta> {
  using M = tavelo::lettering::FontMeta;
  // Alphabetical: the order font.json is written in.
  static constexpr auto fields = std::tuple{
      field("advances", &M::advances).omit_empty(),
      field("baselines", &M::baselines).omit_empty(),
      field("cap_height_mm", &M::cap_height_mm),
      field("generated_by", &M::generated_by).omit_empty(),
      field("kerning", &M::kerning).omit_empty(),
      field("letter_spacing_mm", &M::letter_spacing_mm).optional(),
      field("license", &M::license).optional(),
      field("max_height_mm", &M::max_height_mm).optional(),
      field("min_height_mm", &M::min_height_mm).optional(),
      field("name", &M::name),
      field("space_mm", &M::space_mm).optional(),
  };
};

template <>
struct zorl::core::json::Form<tavelo::lettering::VectorGlyph> : Record<tavelo::lettering::VectorGlyph> {
  static constexpr auto fields = std::tuple{field("pieces", &tavelo::lettering::VectorGlyph::pieces)};
};

ZORL_JSON_DEFINE_ROOT(tavelo::lettering::FontMeta);
ZORL_JSON_DEFINE_ROOT(tavelo::lettering::VectorGlyph);

namespace tavelo::lettering {

namespace fs = std::filesystem;
namespace json = zorl::core::json;
using design::ManualCmd;
using design::ManualStitch;

Result<FontMeta> read_font_meta(std::string_view text) { return json::from_text<FontMeta>(text); }

Result<VectorGlyph> read_vector_glyph(std::string_view text) { return json::from_text<VectorGlyph>(text); }

std::string write_font_meta(const FontMeta& meta) { return json::to_text(meta, json::Layout::Pretty); }

std::string write_vector_glyph(const VectorGlyph& glyph) { return json::to_text(glyph, json::Layout::Compact); }

std::optional<std::string_view> name_extension(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return file_name.substr(dot + 1);
}

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}


}  // namespace

// Reads "U+0041.DST" as the character 0x41, stem "U+0041" and extension "dst". The stem keeps its
// spelling because font.json is searched by it: "U+41" and "U+0041" name the same letter but are
// different keys there.
std::optional<LetterName> parse_letter_name(std::string_view file_name) {
  const auto ext = name_extension(file_name);
  if (!ext) return std::nullopt;
  const std::string_view stem = file_name.substr(0, file_name.size() - ext->size() - 1);
  if (!zorl::core::utf8::valid(stem) || !stem.starts_with("U+")) return std::nullopt;
  std::string_view digits = stem.substr(2);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    const int d = hex_digit(c);
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint64_t>(d);
    // Checked at each digit, so `value` stays below 2^36 and can't wrap however long the name is;
    // leading zeros do no harm.
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  // Surrogates and values past 0x10FFFF are not characters.
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  LetterName out;
  out.ch = static_cast<char32_t>(value);
  out.stem = std::string(stem);
  out.ext = zorl::core::ascii_lower(*ext);
  if (out.ext == "json") {
    out.kind = LetterKind::Vector;
  } else if (formats::from_ext(out.ext)) {
    out.kind = LetterKind::Stitched;
  } else {
    return std::nullopt;
  }
  return out;
}

std::string letter_file_name(char32_t ch, std::string_view ext) {
  char digits[16];
  // At most eight hex digits fit in 32 bits, so the text needs 12 bytes with its terminator.
  // Shorter values are padded to four digits: "U+0041.", but "U+1F600.".
  std::snprintf(digits, sizeof digits, "U+%04X.", static_cast<unsigned>(ch));
  return digits + std::string(ext);
}

std::string letter_stem(char32_t ch) {
  std::string name = letter_file_name(ch, "x");
  // Drops the dot and the "x" again: "U+0041.x" becomes "U+0041".
  name.resize(name.size() - 2);
  return name;
}

namespace {

Result<std::string> read_file(const fs::path& path) {
  auto text = zorl::product::read_whole_file(path, max_font_file_bytes);
  if (!text) return fail_with(text.error().error.message);
  return std::move(*text);
}

// The sewn points of a machine stitch list as hand-placed stitches, in millimetres:
// every run begins with a jump to its first stitch, trims and stops keep their place,
// and a colour block with no stitch gives nothing, not even its trims and stops.
std::vector<ManualStitch> letter_stitches(const pattern::Pattern& pattern) {
  std::vector<ManualStitch> out;
  std::vector<ManualStitch> block;
  bool sews = false;
  bool new_run = true;
  // Trims and stops wait in `block` until the colour block ends, since only then is it known
  // whether anything in it was sewn.
  const auto close_block = [&] {
    if (sews) out.insert(out.end(), block.begin(), block.end());
    block.clear();
    sews = false;
  };
  for (const pattern::Stitch& s : pattern.stitches) {
    // Pattern coordinates are tenths of a millimetre: 125 becomes 12.5.
    const Pt p{s.x / 10.0, s.y / 10.0};
    bool end = false;
    switch (s.cmd) {
      case pattern::Cmd::Stitch:
        // The jump lands on the stitch's own point, and the file's jump positions are dropped. A
        // jump to 30, a jump to 50, then stitches at 50 and 60 give a jump to 5.0 and stitches at
        // 5.0 and 6.0.
        if (new_run) block.push_back({p, ManualCmd::Jump});
        block.push_back({p, ManualCmd::Stitch});
        new_run = false;
        sews = true;
        break;
      case pattern::Cmd::Jump: new_run = true; break;
      case pattern::Cmd::Trim:
        block.push_back({p, ManualCmd::Trim});
        new_run = true;
        break;
      case pattern::Cmd::Stop:
        block.push_back({p, ManualCmd::Stop});
        new_run = true;
        break;
      case pattern::Cmd::ColorChange:
        close_block();
        new_run = true;
        break;
      // Any other command ends the letter; what follows it in the list is ignored.
      default: end = true; break;
    }
    if (end) break;
  }
  // The last block has no colour change after it to close it.
  close_block();
  return out;
}

// The letter's own advance from font.json; none when it gives none or one that is not a
// length.
std::optional<double> own_advance(const FontMeta& meta, const std::string& stem) {
  const auto it = meta.advances.find(stem);
  if (it == meta.advances.end() || !std::isfinite(it->second)) return std::nullopt;
  // A negative advance counts as 0, so a letter can't move the next one backwards by its advance.
  return std::fmax(it->second, 0.0);
}

// The two letters of a kerning key: two letter-file stems joined by one space.
std::optional<std::pair<char32_t, char32_t>> kerning_pair(std::string_view key) {
  const std::size_t space = key.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  // The extension is added only so that `parse_letter_name` accepts a bare stem. "U+0041 U+0056"
  // gives A and V; a second space fails, as it is no hex digit.
  const auto left = parse_letter_name(std::string(key.substr(0, space)) + ".json");
  const auto right = parse_letter_name(std::string(key.substr(space + 1)) + ".json");
  if (!left || !right) return std::nullopt;
  return std::pair{left->ch, right->ch};
}

std::string one_decimal(double v) {
  char out[64];
  std::snprintf(out, sizeof out, "%.1f", v);
  return out;
}

std::string range_text(double low, double high) {
  // With no upper limit, "%.1f" would print "inf", so the text becomes "8.0 mm or taller" instead.
  if (std::isinf(high)) return one_decimal(low) + " mm or taller";
  return one_decimal(low) + "\u2013" + one_decimal(high) + " mm";
}

}  // namespace

Result<StitchFont> StitchFont::load(const fs::path& folder) {
  auto meta_text = read_file(folder / "font.json");
  if (!meta_text) return fail_with("font.json: " + meta_text.error().message);
  auto meta = read_font_meta(*meta_text);
  if (!meta) {
    // An Ink/Stitch font has a font.json of its own beside its drawing of the letters: its
    // fields' names would only puzzle the person, who needs the import instead.
    std::error_code ec;
    if (fs::exists(folder / "ltr.svg", ec) || fs::exists(folder / fs::path(u8"\u2192.svg"), ec))
      return fail_with("it is an Ink/Stitch font, which `tavelo import-inkstitch-font` turns into one");
    return fail_with("font.json: " + meta.error().message);
  }

  StitchFont font;
  font.name = std::move(meta->name);
  font.license = std::move(meta->license);
  font.space_mm = meta->space_mm;
  font.min_height_mm = meta->min_height_mm;
  font.max_height_mm = meta->max_height_mm;
  font.letter_spacing_mm = meta->letter_spacing_mm;
  // `fmax` also replaces a NaN height by 0.5, so the range derived from it in `safe_range` is
  // never empty or negative.
  font.design_height = std::fmax(meta->cap_height_mm, 0.5);

  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return fail_with(ec.message());
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path path = it->path();
    const auto letter = parse_letter_name(path.filename().native());
    // font.json itself is skipped here too, as its name doesn't start with "U+".
    if (!letter) continue;
    auto data = read_file(path);
    if (!data) return std::unexpected(data.error());
    if (letter->kind == LetterKind::Vector) {
      auto glyph = read_vector_glyph(*data);
      if (!glyph) return fail_with(path.string() + ": " + glyph.error().message);
      double lo = std::numeric_limits<double>::infinity();
      double hi = -std::numeric_limits<double>::infinity();
      for (const GlyphPiece& piece : glyph->pieces) {
        for (const Pt& p : piece.points()) {
          if (std::isnan(p.x)) continue;
          lo = std::min(lo, p.x);
          hi = std::max(hi, p.x);
        }
      }
      // Without a measurable point `lo` is still +infinity and `hi` -infinity, so the letter is
      // left out rather than stored with an infinite width.
      if (!(lo <= hi)) continue;
      VectorLetter out;
      out.advance = hi - lo;
      // The shift by `lo` below removes the gap on the letter's left, so `bearing` keeps it for
      // use with the font's own advance. Points from 0.5 to 6.5 move to 0 to 6 with `advance` 6; a
      // font.json advance of 7.2 is stored beside a bearing of 0.5.
      if (const auto own = own_advance(*meta, letter->stem)) {
        out.own_advance = own;
        out.bearing = lo;
      }
      out.pieces.reserve(glyph->pieces.size());
      for (const GlyphPiece& piece : glyph->pieces) {
        out.pieces.push_back(piece.map([lo](Pt p) { return Pt{p.x - lo, p.y}; }));
      }
      // Two spellings of one character, such as U+41.json and U+0041.json, share this entry, and
      // the one the directory lists later stays. The same character may also have an entry in
      // `stitched`.
      font.vector[letter->ch] = std::move(out);
    } else {
      const auto format = formats::from_ext(letter->ext);
      const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(data->data()), data->size());
      // `format` always holds a value here, because `parse_letter_name` returns the stitched kind
      // only for an extension `from_ext` knows.
      auto pattern = formats::read(*format, bytes);
      if (!pattern) return std::unexpected(pattern.error());
      std::vector<ManualStitch> stitches = letter_stitches(*pattern);
      if (stitches.empty()) continue;
      double lo = stitches.front().p.x;
      double hi = lo;
      double bottom = stitches.front().p.y;
      // Jumps, trims and stops count towards the extent as well as stitches.
      for (const ManualStitch& m : stitches) {
        lo = std::min(lo, m.p.x);
        hi = std::max(hi, m.p.x);
        bottom = std::max(bottom, m.p.y);
      }
      const auto base = meta->baselines.find(letter->stem);
      const double b = base == meta->baselines.end() ? 0.0 : base->second;
      // y grows downwards, so the largest y is the bottom, and it is moved to `b`. Stitches from y
      // = -2 to 8 end up at -10 to 0, or at -7 to 3 with a baseline entry of 3, which lets a
      // descender hang below the line. Outline letters keep their y unchanged.
      for (ManualStitch& m : stitches) m.p = Pt{m.p.x - lo, m.p.y - bottom + b};
      StitchedLetter out{std::move(stitches), hi - lo};
      if (const auto own = own_advance(*meta, letter->stem)) {
        out.own_advance = own;
        out.bearing = lo;
      }
      font.stitched[letter->ch] = std::move(out);
    }
  }
  if (font.stitched.empty() && font.vector.empty()) {
    return fail_with("no letter files (named like U+0041.dst or U+0041.json) in " + folder.string());
  }
  for (const auto& [key, mm] : meta->kerning) {
    const auto pair = kerning_pair(key);
    // A key that isn't two letters, or a distance that isn't finite, is dropped without failing
    // the load.
    if (pair && std::isfinite(mm)) font.kerning[*pair] = mm;
  }
  return font;
}

// Fixed stitches allow 20% either way: a design height of 10 mm gives 8 to 12 mm. Outlines start
// unlimited. Each limit given in font.json replaces its own end only.
std::pair<double, double> StitchFont::safe_range() const {
  double low = 0;
  double high = std::numeric_limits<double>::infinity();
  if (!is_vector()) {
    low = 0.8 * design_height;
    high = 1.2 * design_height;
  }
  if (min_height_mm) low = *min_height_mm;
  if (max_height_mm) high = *max_height_mm;
  return {low, high};
}

std::optional<std::string> StitchFont::size_problem(double height) const {
  const auto [low, high] = safe_range();
  const char* reason = nullptr;
  // The slack of 0.05 mm is half the last digit shown: with a lower limit of 8.0, a height of 7.96
  // passes and 7.9 is reported.
  if (height < low - 0.05) {
    reason = is_vector() ? "Smaller, its satin columns get too narrow to sew cleanly."
                         : "Scaled down this far, its stitches crowd together and can bunch or break needles.";
  } else if (height > high + 0.05) {
    reason = is_vector() ? "Larger, its satin columns get wide enough to snag."
                         : "Scaled up this far, its stitches spread apart and the fabric shows through.";
  } else {
    return std::nullopt;
  }
  return name + " was digitized for " + range_text(low, high) + " capitals. " + reason;
}

std::string StitchFont::size_note() const {
  const auto [low, high] = safe_range();
  if (is_vector()) {
    // The negated test catches a missing, zero, negative or NaN minimum alike; a maximum given
    // without a minimum isn't mentioned.
    if (!(min_height_mm && *min_height_mm > 0)) return "Stitched afresh at the size you set, with the digitizer's settings.";
    return "Digitized for " + range_text(low, high) + " capitals, and stitched afresh at the size you set.";
  }
  return "Fixed stitches digitized at " + one_decimal(design_height) + " mm; they sew as digitized at " +
         range_text(low, high) + " capitals.";
}

// The order of the pair matters: a distance for A then V says nothing of V then A.
double StitchFont::kern(char32_t left, char32_t right) const {
  const auto it = kerning.find({left, right});
  return it == kerning.end() ? 0.0 : it->second;
}

// Counts a character held in both maps once: outlines for A and B with stitches for B and C make
// 3.
std::size_t StitchFont::len() const {
  std::size_t n = vector.size();
  for (const auto& [ch, letter] : stitched) {
    if (!vector.contains(ch)) ++n;
  }
  return n;
}

}  // namespace tavelo::lettering
