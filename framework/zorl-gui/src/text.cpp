#include "zorl/gui/text.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>

#include "toolkit.hpp"
#include "zorl/core/utf8.hpp"

namespace zorl::gui {

namespace {

// Both ends of a range are included. The table applies to a font that brings no ranges of its own;
// a character outside the baked ranges is drawn with the fallback glyph.
constexpr std::array<GlyphRange, 9> default_ranges{{
    {0x0020, 0x024f},  // Basic Latin to Latin Extended-B
    {0x0300, 0x036f},  // combining marks
    {0x0370, 0x03ff},  // Greek (µ, π, Ω)
    {0x2000, 0x206f},  // general punctuation (dashes, quotes, the ellipsis)
    {0x20a0, 0x20cf},  // currency
    {0x2190, 0x21ff},  // arrows
    {0x2212, 0x2212},  // the minus sign
    {0x2300, 0x23ff},  // technical (⌘, ⌥)
    {0xfffd, 0xfffd},  // the replacement character
}};

// Sizes are baked on a half-pixel grid, and no more of them per family than this, so a
// zoom gesture cannot fill the atlas.
constexpr std::size_t max_sizes_per_family = 48;

// Rounds to the nearest half pixel, at least 1: 13.3 doubles to 26.6, rounds to 27 and gives 13.5.
float quantised(float pixels) { return std::fmax(std::round(pixels * 2.0f) * 0.5f, 1.0f); }

}  // namespace

std::span<const GlyphRange> default_glyph_ranges() { return default_ranges; }

Fonts::Fonts() : impl_(std::make_unique<Impl>()) {}
Fonts::~Fonts() = default;

core::Status Fonts::add_font(FontData data) {
  if (data.key.empty()) return core::fail_with("a font needs a key");
  if (!data.bytes || data.bytes->size() < 12) return core::fail_with(fmt::format("the font \"{}\" has no data", data.key));
  // Copied first, because the next line moves data, and the key inside it, away.
  std::string key = data.key;
  impl_->files.insert_or_assign(std::move(key), std::move(data));
  impl_->dirty = true;
  return {};
}

// Refusing unknown keys here is what lets rebuild look files up with at() without throwing. On
// failure nothing has changed.
core::Status Fonts::set_family(std::string family, std::vector<std::string> keys) {
  if (keys.empty()) return core::fail_with(fmt::format("the font family \"{}\" lists no fonts", family));
  for (const std::string& k : keys) {
    if (!impl_->files.contains(k)) return core::fail_with(fmt::format("there is no font \"{}\" for the family \"{}\"", k, family));
  }
  impl_->families.insert_or_assign(std::move(family), std::move(keys));
  impl_->dirty = true;
  return {};
}

bool Fonts::has_family(std::string_view family) const { return impl_->families.contains(family); }

// Everything is checked before anything is stored, so a bad definition leaves the current fonts in
// place. The map's key overrides the one inside the data. Sizes already asked for are kept and
// baked again from the new files.
core::Status Fonts::set_definitions(FontDefinitions definitions) {
  for (auto& [key, data] : definitions.fonts) {
    if (key.empty()) return core::fail_with("a font needs a key");
    if (!data.bytes || data.bytes->size() < 12) return core::fail_with(fmt::format("the font \"{}\" has no data", key));
    data.key = key;
  }
  for (const auto& [family, keys] : definitions.families) {
    if (keys.empty()) return core::fail_with(fmt::format("the font family \"{}\" lists no fonts", family));
    for (const std::string& k : keys) {
      if (!definitions.fonts.contains(k)) {
        return core::fail_with(fmt::format("there is no font \"{}\" for the family \"{}\"", k, family));
      }
    }
  }
  impl_->files = std::move(definitions.fonts);
  impl_->families = std::move(definitions.families);
  impl_->dirty = true;
  return {};
}

FontDefinitions Fonts::definitions() const { return {impl_->files, impl_->families}; }

// Reports what the last rebuild made, not what has been asked for since. An unknown family gives
// the sizes of the one it falls back to.
std::vector<float> Fonts::baked_sizes(std::string_view family) const {
  std::vector<float> out;
  for (const auto& [key, font] : impl_->baked) {
    if (key.first == impl_->resolve(family)) out.push_back(key.second);
  }
  return out;
}

bool Fonts::needs_rebuild() const { return impl_->dirty; }

std::string Fonts::Impl::resolve(std::string_view family) const {
  if (families.contains(family)) return std::string(family);
  return "";
}

// Never bakes anything itself. With 12 and 16 baked, a request for 13.5 is listed for the next
// rebuild and answered with 12 for now. Once the family's list is full, a new size is no longer
// added and the nearest one remains the answer. The result has a null font if the atlas holds
// none.
detail::FoundFont Fonts::Impl::find(std::string_view family, float pixels) {
  const std::string name = resolve(family);
  const float want = quantised(pixels);
  auto& listed = sizes[name];
  if (!listed.contains(want) && listed.size() < max_sizes_per_family) {
    listed.insert(want);
    dirty = true;
  }
  detail::FoundFont best;
  for (const auto& [key, font] : baked) {
    if (key.first != name) continue;
    // The strict comparison lets the first of two equally near sizes win.
    if (best.font == nullptr || std::fabs(key.second - want) < std::fabs(best.pixels - want)) best = {font, key.second};
  }
  if (best.font == nullptr && atlas != nullptr && !atlas->Fonts.empty()) {
    best = {atlas->Fonts[0], atlas->Fonts[0]->FontSize};
  }
  return best;
}

// Returns true just when the atlas was really rebuilt. Clearing it destroys its ImFont objects, so
// a font pointer obtained from find earlier must not be used afterwards.
bool Fonts::Impl::rebuild() {
  if (!dirty || atlas == nullptr) return false;
  atlas->Clear();
  baked.clear();
  ranges.clear();
  // Before anything asked for a size, the toolkit still needs one face to start with.
  auto wanted = sizes;
  if (wanted.empty()) wanted[""].insert(13.0f);
  for (const auto& [family, pixel_sizes] : wanted) {
    const auto list = families.find(family);
    for (const float px : pixel_sizes) {
      ImFont* font = nullptr;
      if (list == families.end()) {
        // No fonts given for the proportional family: the toolkit's own face.
        ImFontConfig cfg;
        cfg.SizePixels = px;
        font = atlas->AddFontDefault(&cfg);
      } else {
        // The first key creates the font and later ones are merged into it, filling in characters
        // the earlier files lack. The order of keys in a family is thus its fallback order.
        bool merge = false;
        for (const std::string& key : list->second) {
          const FontData& data = files.at(key);
          // ImGui keeps a pointer to this list and reads it in Build, so it is stored in a member
          // rather than a local.
          std::vector<ImWchar>& r = ranges.emplace_back();
          for (const GlyphRange& g : data.ranges.empty() ? default_glyph_ranges() : std::span<const GlyphRange>(data.ranges)) {
            if (g.first > 0xffff) continue;  // the toolkit's characters are 16 bits wide
            r.push_back(static_cast<ImWchar>(g.first));
            // A range that crosses the 16-bit limit is cut there: 0xff00 to 0x1ffff becomes 0xff00
            // to 0xffff.
            r.push_back(static_cast<ImWchar>(std::min<char32_t>(g.last, 0xffff)));
          }
          // ImGui expects a zero at the end of the list.
          r.push_back(0);
          ImFontConfig cfg;
          // The bytes belong to the font data in files; otherwise the atlas would free them
          // itself.
          cfg.FontDataOwnedByAtlas = false;
          cfg.MergeMode = merge;
          cfg.PixelSnapH = false;
          // The toolkit's own cut mark would otherwise be U+0085 where a font has it.
          cfg.EllipsisChar = 0x2026;
          // The atlas only reads the bytes; its interface takes them as writable.
          void* bytes = const_cast<std::uint8_t*>(data.bytes->data());
          ImFont* added = atlas->AddFontFromMemoryTTF(bytes, static_cast<int>(data.bytes->size()), px, &cfg, r.data());
          if (!merge) font = added;
          merge = true;
        }
      }
      if (font != nullptr) baked[{family, px}] = font;
    }
  }
  atlas->Build();
  dirty = false;
  return true;
}

namespace {

// Rounds to a whole device pixel: at 1.5 pixels per point, 10.5 becomes 15.75, then 16, then about
// 10.67.
float snap(float x, float ppp) { return std::round(x * ppp) / ppp; }

// Converts baked glyph measures to points. Size 12.5 at 2 pixels per point uses a font baked at
// 25, so scale is 0.5 and an advance of 14 pixels counts as 7.
struct Builder {
  ImFont* font;
  float scale;
  float line_height;
  float ppp;
  float spacing;

  float advance(char32_t c) const {
    // A character beyond 16 bits gets the fallback glyph, since a plain cast would pick an
    // unrelated character.
    const ImFontGlyph* g = c <= 0xffff ? font->FindGlyph(static_cast<ImWchar>(c)) : font->FallbackGlyph;
    return g == nullptr ? 0.0f : g->AdvanceX * scale;
  }

  PlacedGlyph place(char32_t c, std::size_t byte, float x, float y) const {
    PlacedGlyph out;
    out.ch = c;
    out.byte = byte;
    out.pos = {snap(x, ppp), y};
    const ImFontGlyph* g = c <= 0xffff ? font->FindGlyph(static_cast<ImWchar>(c)) : font->FallbackGlyph;
    out.advance = g == nullptr ? 0.0f : g->AdvanceX * scale;
    out.ink = nothing_rect();
    if (g != nullptr && g->Visible) {
      out.ink = {{out.pos.x + g->X0 * scale, y + g->Y0 * scale}, {out.pos.x + g->X1 * scale, y + g->Y1 * scale}};
    }
    return out;
  }
};

// A no-break space is not counted, so a row does not break at it.
bool blank(char32_t c) { return c == U' ' || c == U'\t'; }

// Positions a row's glyphs from x = 0 on; returns the row's width up to its last
// non-blank advance (trailing blanks take no room).
float lay_row(const Builder& b, GalleyRow& row, float y) {
  float x = 0;
  float width = 0;
  for (PlacedGlyph& g : row.glyphs) {
    g = b.place(g.ch, g.byte, x, y);
    // x adds up unsnapped advances; adding snapped positions would let rounding errors grow along
    // the row.
    x += g.advance;
    if (!blank(g.ch)) width = g.pos.x + g.advance;
    x += b.spacing;
  }
  row.rect = {{0, y}, {width, y + b.line_height}};
  row.ink = nothing_rect();
  for (const PlacedGlyph& g : row.glyphs) {
    if (is_positive(g.ink)) row.ink = union_of(row.ink, g.ink);
  }
  return width;
}

}  // namespace

// Never returns null: with an unusable size or no font, the galley has its text but no rows. Byte
// positions refer to the galley's own text, which differs from the argument when invalid UTF-8 was
// replaced.
std::shared_ptr<const Galley> layout(Context& ctx, std::string_view text, const TextFormat& format) {
  auto galley = std::make_shared<Galley>();
  galley->text = core::utf8::valid(text) ? std::string(text) : core::utf8::lossy(text);
  galley->font = format.font;
  const float ppp = ctx.pixels_per_point();
  galley->pixels_per_point = ppp;
  galley->rect = galley->ink = nothing_rect();
  // Written as a negation so that NaN is caught too.
  if (!(format.font.size > 0) || !std::isfinite(format.font.size)) return galley;  // nothing to draw at no size
  const detail::FoundFont f = ctx.fonts().impl().find(format.font.family, format.font.size * ppp);
  if (f.font == nullptr) return galley;
  const Builder b{f.font, format.font.size / f.font->FontSize, format.font.size, ppp, format.letter_spacing};
  const float limit = std::isfinite(format.wrap_width) ? std::fmax(format.wrap_width, 0.0f) : INFINITY;

  // Break into rows by code point: newlines end a row, and a row that would pass the
  // width breaks after its last blank (or before the character when there is none).
  std::vector<GalleyRow> rows(1);
  float x = 0;
  const std::string_view t = galley->text;
  for (std::size_t pos = 0; pos < t.size();) {
    const std::size_t at = pos;
    const char32_t c = core::utf8::next(t, pos);
    if (c == U'\n') {
      rows.back().ends_with_newline = true;
      rows.emplace_back();
      x = 0;
      continue;
    }
    const float adv = b.advance(c);
    GalleyRow& row = rows.back();
    // Blanks may hang past the limit, and an empty row takes its character however wide, so even a
    // limit of 0 makes progress. With advances of 10 and a limit of 40, "ab cd" overflows at d:
    // the cut falls after the blank, c moves down, and d joins it.
    if (x + adv > limit && !row.glyphs.empty() && !blank(c)) {
      std::size_t cut = row.glyphs.size();
      if (!format.break_anywhere) {
        for (std::size_t k = row.glyphs.size(); k-- > 0;) {
          if (blank(row.glyphs[k].ch)) {
            cut = k + 1;
            break;
          }
        }
      }
      GalleyRow next;
      next.glyphs.assign(row.glyphs.begin() + static_cast<std::ptrdiff_t>(cut), row.glyphs.end());
      row.glyphs.resize(cut);
      rows.push_back(std::move(next));
      x = 0;
      for (const PlacedGlyph& g : rows.back().glyphs) x += b.advance(g.ch) + b.spacing;
    }
    PlacedGlyph g;
    g.ch = c;
    g.byte = at;
    rows.back().glyphs.push_back(g);
    x += adv + b.spacing;
  }

  if (rows.size() > format.max_rows) {
    const std::size_t kept = std::max<std::size_t>(format.max_rows, 1);
    std::size_t cut_byte = t.size();
    if (kept < rows.size() && !rows[kept].glyphs.empty()) cut_byte = rows[kept].glyphs.front().byte;
    rows.resize(kept);
    rows.back().ends_with_newline = false;
    galley->elided = true;
    if (format.overflow_character) {
      GalleyRow& last = rows.back();
      const float mark = b.advance(*format.overflow_character);
      const auto width = [&] {
        float w = 0;
        for (const PlacedGlyph& g : last.glyphs) w += b.advance(g.ch) + b.spacing;
        return w;
      };
      // Drops characters until the mark fits, and blanks before it as well. With advances of 10
      // and a limit of 50, a cut row "abcde" becomes "abcd" plus the mark. If the mark alone is
      // too wide, it is still added.
      while (!last.glyphs.empty() && (width() + mark > limit || blank(last.glyphs.back().ch))) {
        cut_byte = last.glyphs.back().byte;
        last.glyphs.pop_back();
      }
      PlacedGlyph g;
      g.ch = *format.overflow_character;
      // The mark carries the position of the text it hides.
      g.byte = cut_byte;
      last.glyphs.push_back(g);
    }
  }

  galley->rect = nothing_rect();
  galley->ink = nothing_rect();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Computed from the row's index, so rounding does not add up: a line height of 12.5 at 1 pixel
    // per point gives 0, 13, 25.
    const float y = snap(static_cast<float>(i) * b.line_height, ppp);
    lay_row(b, rows[i], y);
    galley->rect = union_of(galley->rect, rows[i].rect);
    if (is_positive(rows[i].ink)) galley->ink = union_of(galley->ink, rows[i].ink);
  }
  galley->rows = std::move(rows);
  return galley;
}

// The named text style gives the base font, and an explicit size or family on the text then
// overrides just that part. Row limits and the overflow mark stay at the format's defaults.
std::shared_ptr<const Galley> layout(Context& ctx, const RichText& text, const Style& style, float wrap_width) {
  TextFormat format;
  format.font = style.font(text.style.value_or(TextStyle::Body));
  if (text.size) format.font.size = *text.size;
  if (text.family) format.font.family = *text.family;
  format.letter_spacing = text.letter_spacing;
  format.wrap_width = wrap_width;
  return layout(ctx, text.text, format);
}

}  // namespace zorl::gui
