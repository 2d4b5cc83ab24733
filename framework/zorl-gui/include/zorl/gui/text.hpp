// Fonts and text layout. A font family is an ordered fallback list of font files that
// the toolkit bakes as one merged font per pixel size; a size not baked yet draws from
// the nearest baked one this frame and is baked before the next. `layout` turns a text
// into a `Galley`: rows with their rects and ink bounds, wrapped at a width, cut with an
// overflow character, with extra letter spacing, positions snapped to physical pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zorl/core/error.hpp"
#include "zorl/gui/geometry.hpp"
#include "zorl/gui/style.hpp"

namespace zorl::gui {

class Context;

struct GlyphRange {
  char32_t first = 0x20;
  char32_t last = 0x7e;
  friend bool operator==(const GlyphRange&, const GlyphRange&) = default;
};

// The code points baked from a font file unless it says otherwise: Latin with its
// supplements and extensions, general punctuation, currency signs, arrows and a few
// marks.
std::span<const GlyphRange> default_glyph_ranges();

struct FontData {
  std::string key;                   // "plex-sans"
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;  // a TrueType or OpenType file
  std::vector<GlyphRange> ranges;    // empty: the default ranges
  friend bool operator==(const FontData&, const FontData&) = default;
};

// Every font file of a context by key and every family's fallback list, first choice
// first. The family "" is the proportional one, "monospace" the one code is set in. A
// context starts with none: the proportional family is then the toolkit's own face.
struct FontDefinitions {
  std::map<std::string, FontData, std::less<>> fonts;  // a font's `key` is its key here
  std::map<std::string, std::vector<std::string>, std::less<>> families;
  friend bool operator==(const FontDefinitions&, const FontDefinitions&) = default;
};

// One glyph of a galley, placed relative to the galley's top-left corner.
struct PlacedGlyph {
  char32_t ch = 0;
  Vec2 pos;             // left end of the glyph's advance on the row's top line
  float advance = 0;
  Rect ink;             // the drawn pixels' bounds (empty for blanks)
  std::size_t byte = 0; // where the character starts in the text
  friend bool operator==(const PlacedGlyph&, const PlacedGlyph&) = default;
};

struct GalleyRow {
  Rect rect;  // from the row's left end to its last advance, one line high
  Rect ink;   // the union of the glyphs' ink (nothing_rect() for a row of blanks)
  std::vector<PlacedGlyph> glyphs;
  bool ends_with_newline = false;
  friend bool operator==(const GalleyRow&, const GalleyRow&) = default;
};

struct Galley {
  std::string text;
  FontId font;
  std::vector<GalleyRow> rows;
  Rect rect;            // the union of the rows' rects
  Rect ink;             // the union of the rows' ink
  bool elided = false;  // the text was cut and the overflow character put in
  float pixels_per_point = 1;
  Vec2 size() const { return size_of(rect); }
  friend bool operator==(const Galley&, const Galley&) = default;
};

struct TextFormat {
  FontId font;
  float wrap_width = std::numeric_limits<float>::infinity();
  std::size_t max_rows = std::numeric_limits<std::size_t>::max();
  // Put in where the text is cut by `max_rows`; none cuts without a mark.
  std::optional<char32_t> overflow_character = U'\u2026';
  float letter_spacing = 0;  // points added after every glyph
  bool break_anywhere = false;  // wrap inside words, not only at blanks
};

// A text with the style it asks for; unset members come from the style of the region.
struct RichText {
  std::string text;
  std::optional<TextStyle> style;
  std::optional<float> size;
  std::optional<std::string> family;
  std::optional<Color> color;
  float letter_spacing = 0;
};

class Fonts {
 public:
  Fonts();
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  // Registers a font file under its key; a key given again replaces the file.
  core::Status add_font(FontData data);
  // The fallback list of a family, first choice first. Unknown keys are refused with a sentence.
  core::Status set_family(std::string family, std::vector<std::string> keys);
  bool has_family(std::string_view family) const;
  // Every file and family at once, in place of the ones before; a family that names an
  // unknown key or no key is refused with a sentence, and then nothing changes. The
  // fonts are baked anew before the next frame.
  core::Status set_definitions(FontDefinitions definitions);
  FontDefinitions definitions() const;

  // The pixel sizes a family is baked at (tests and hosts).
  std::vector<float> baked_sizes(std::string_view family) const;
  // Whether sizes wait to be baked before the next frame.
  bool needs_rebuild() const;

  struct Impl;
  Impl& impl() { return *impl_; }
  const Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// Lays a text out in the context's fonts at its current pixels per point. A family
// without fonts lays out in the proportional family.
std::shared_ptr<const Galley> layout(Context& ctx, std::string_view text, const TextFormat& format);
std::shared_ptr<const Galley> layout(Context& ctx, const RichText& text, const Style& style, float wrap_width);

}  // namespace zorl::gui
