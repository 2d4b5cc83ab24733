#include "design/lettering.hpp"

#include <cmath>
#include <filesystem>
#include <numbers>
#include <system_error>

#include "zorl/core/utf8.hpp"

namespace tavelo::design {

namespace utf8 = zorl::core::utf8;

geom::Pt GlyphAdjust::apply(geom::Pt p) const {
  const double r = rotate * std::numbers::pi / 180.0;
  const double c = std::cos(r);
  const double s = std::sin(r);
  const double sx = scale * width;
  return {p.x * sx * c - p.y * scale * s + dx, p.x * sx * s + p.y * scale * c + dy};
}

Lettering::Lettering() = default;
Lettering::Lettering(const Lettering&) = default;
Lettering::Lettering(Lettering&&) noexcept = default;
Lettering& Lettering::operator=(const Lettering&) = default;
Lettering& Lettering::operator=(Lettering&&) noexcept = default;
Lettering::~Lettering() = default;

Lettering Lettering::make(std::string text, geom::Pt origin, double height) {
  Lettering l;
  l.text = std::move(text);
  l.origin = origin;
  l.height = height;
  l.letter_spacing = 0.6;
  l.line_spacing = 1.5;
  l.rotation = 0.0;
  l.font.reset();
  l.align = Align::Left;
  l.baseline = StraightBaseline{};
  l.kerning = true;
  l.glyphs.clear();
  return l;
}

const GlyphAdjust* adjust_for(const std::vector<GlyphAdjust>& glyphs, std::uint64_t index) {
  for (const auto& g : glyphs) {
    if (g.index == index) return &g;
  }
  return nullptr;
}

namespace {

// The text as scalar values. Text that is not UTF-8 (possible only in memory: the
// reader refuses it) is decoded leniently, one replacement per bad sequence.
std::u32string scalars(std::string_view text) {
  std::string repaired;
  if (!utf8::valid(text)) {
    repaired = utf8::lossy(text);
    text = repaired;
  }
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) out.push_back(utf8::next(text, pos));
  return out;
}

}  // namespace

std::vector<GlyphAdjust> remap_glyphs(const std::vector<GlyphAdjust>& adjustments, std::string_view old_text,
                                      std::string_view new_text) {
  const auto o = scalars(old_text);
  const auto n = scalars(new_text);
  const std::size_t shorter = std::min(o.size(), n.size());
  std::size_t p = 0;
  while (p < shorter && o[p] == n[p]) ++p;
  // The common end may not reach into the common start.
  std::size_t s = 0;
  while (p + s < shorter && o[o.size() - 1 - s] == n[n.size() - 1 - s]) ++s;
  const std::uint64_t tail = o.size() - s;  // first old index of the common end
  std::vector<GlyphAdjust> out;
  out.reserve(adjustments.size());
  for (const auto& g : adjustments) {
    if (g.index < p) {
      out.push_back(g);
    } else if (g.index >= tail) {
      // An index so large that the shift would wrap points at no letter: dropped.
      if (n.size() > o.size() && g.index > UINT64_MAX - (n.size() - o.size())) continue;
      GlyphAdjust moved = g;
      // index + new length - old length, in an order that never goes below zero:
      // index >= tail, and s <= the new length.
      moved.index = g.index - tail + (n.size() - s);
      out.push_back(moved);
    }
  }
  return out;
}

FontRef font_reference(const std::optional<std::string>& font) {
  if (!font || *font == builtin_font) return {FontRef::Kind::BuiltIn, std::string(builtin_font)};
  if (font->starts_with(stitched_prefix)) {
    return {FontRef::Kind::Stitched, font->substr(stitched_prefix.size())};
  }
  return {FontRef::Kind::File, *font};
}

Status check_font_name(std::string_view font) {
  if (font.size() > max_font_name_bytes) {
    return fail_with("the lettering's `font` is longer than any font name or path");
  }
  for (const char ch : font) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) return fail_with("the lettering's `font` holds a control character");
  }
  return {};
}

Status check_font_file(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) return fail_with("the font file " + path + " was not found");
  if (!std::filesystem::is_regular_file(status)) return fail_with("the font " + path + " is not a regular file");
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return fail_with("the size of the font file " + path + " could not be read");
  if (size > max_font_file_bytes) return fail_with("the font file " + path + " is too large to be a font");
  return {};
}

}  // namespace tavelo::design
