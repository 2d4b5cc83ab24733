/*
 * Turns the font files linked into the program into the toolkit's font definitions and installs
 * them in a context. A definitions record passes through a chain: toolkit_defaults supplies the
 * starting point, definitions_over puts the text fonts at the head of their families,
 * with_icon_font inserts the icon font second, and with_symbol_fallback moves the symbol font to
 * the end. The toolkit looks a character up in that family order, so list positions matter as much
 * as the fonts themselves. apply hands the finished record to the context, and has to be followed
 * by nothing else, since it also invalidates the measurements taken with the old fonts.
 */
#include "zorl/look/fonts.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "zorl/look/icons/base.hpp"
#include "zorl/look/text.hpp"
#include "zorl/product/crash.hpp"

extern "C" {
// The names must match the labels that the assembler block in font_data.cpp defines, hence the C
// linkage. They are declared as arrays so that the bare name is the address of the label; a
// pointer declaration would read font bytes as an address.
#define ZORL_LOOK_FONT_SYMBOLS(name) \
  extern const unsigned char zorl_look_##name##_begin[]; \
  extern const unsigned char zorl_look_##name##_end[];
ZORL_LOOK_FONT_SYMBOLS(sans_400)
ZORL_LOOK_FONT_SYMBOLS(sans_500)
ZORL_LOOK_FONT_SYMBOLS(sans_600)
ZORL_LOOK_FONT_SYMBOLS(sans_700)
ZORL_LOOK_FONT_SYMBOLS(mono_400)
ZORL_LOOK_FONT_SYMBOLS(symbols)
ZORL_LOOK_FONT_SYMBOLS(icons)
#undef ZORL_LOOK_FONT_SYMBOLS
}

namespace zorl::look::fonts {

namespace {

using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

struct Embedded {
  // The range is half-open: `end` is the label just after the last byte of the file, before the
  // zero byte that the assembler adds, so `end - begin` is the exact file length.
  std::string_view key;
  const unsigned char* begin;
  const unsigned char* end;
};

const std::array<Embedded, 7> embedded_fonts{{
    {sans_key, zorl_look_sans_400_begin, zorl_look_sans_400_end},
    {medium_key, zorl_look_sans_500_begin, zorl_look_sans_500_end},
    {semibold_key, zorl_look_sans_600_begin, zorl_look_sans_600_end},
    {bold_key, zorl_look_sans_700_begin, zorl_look_sans_700_end},
    {mono_key, zorl_look_mono_400_begin, zorl_look_mono_400_end},
    {symbol_key, zorl_look_symbols_begin, zorl_look_symbols_end},
    {icon_key, zorl_look_icons_begin, zorl_look_icons_end},
}};

// Both ends of a range are included, so a single character is written with the same value twice.
constexpr std::array<gui::GlyphRange, 11> text_range_table{{
    {0x0020, 0x007e},  // Latin-1 without its control characters
    {0x00a0, 0x00ff},
    {0x0394, 0x0394},  // Δ
    {0x2000, 0x206f},  // general punctuation
    {0x2190, 0x2193},  // ← ↑ → ↓
    {0x21e7, 0x21e7},  // ⇧
    {0x2212, 0x2212},  // −
    {0x2303, 0x2303},  // ⌃
    {0x2318, 0x2318},  // ⌘
    {0x2325, 0x2325},  // ⌥
    {0x25b8, 0x25b8},  // ▸
}};

// The toolkit keeps a font's bytes by shared pointer; one copy per file for the whole
// process, shared by every definitions record and context.
Bytes bytes_of(std::string_view key) {
  static std::once_flag once;
  static std::map<std::string_view, Bytes> copies;
  // The map is filled once and not changed afterwards, so the lookup below needs no lock even when
  // contexts are set up on several threads.
  std::call_once(once, [] {
    for (const Embedded& e : embedded_fonts) {
      copies.emplace(e.key, std::make_shared<const std::vector<std::uint8_t>>(e.begin, e.end));
    }
  });
  // A key that is missing from embedded_fonts throws std::out_of_range here, whereas embedded()
  // answers the same key with an empty span.
  return copies.at(key);
}

gui::FontData font(std::string_view key, std::vector<gui::GlyphRange> ranges) {
  return {std::string(key), bytes_of(key), std::move(ranges)};
}

std::vector<gui::GlyphRange> text_range_list() { return {text_range_table.begin(), text_range_table.end()}; }

void erase_all(std::vector<std::string>& list, std::string_view key) { std::erase(list, std::string(key)); }

}  // namespace

std::span<const std::uint8_t> embedded(std::string_view key) {
  for (const Embedded& e : embedded_fonts) {
    if (e.key == key) return {e.begin, static_cast<std::size_t>(e.end - e.begin)};
  }
  return {};
}

std::span<const gui::GlyphRange> text_ranges() { return text_range_table; }

std::vector<gui::GlyphRange> icon_ranges() {
  // The ordered set removes code points shared by several entries and yields the rest ascending,
  // which the merging below relies on: a point can only extend the last range. For example E136
  // and E138 stay two ranges, because E137 is not in the set. Painted entries have no code point
  // and add nothing.
  std::set<char32_t> points;
  for (const icons::Entry& e : icons::base::entries()) {
    if (const auto* g = std::get_if<icons::Glyph>(&e.icon)) points.insert(g->ch);
  }
  for (const auto& k : icons::base::key_symbols()) points.insert(k.glyph);
  std::vector<gui::GlyphRange> out;
  for (char32_t c : points) {
    if (!out.empty() && out.back().last + 1 == c) {
      out.back().last = c;
    } else {
      out.push_back({c, c});
    }
  }
  return out;
}

gui::FontDefinitions toolkit_defaults() {
  gui::FontDefinitions d;
  d.fonts.emplace(symbol_key, font(symbol_key, text_range_list()));
  d.families.emplace(monospace_family, std::vector<std::string>{std::string(symbol_key)});
  return d;
}

std::array<std::string, 4> sans_families() {
  return {std::string(proportional_family), std::string(medium_key), std::string(semibold_key), std::string(bold_key)};
}

gui::FontDefinitions definitions() { return definitions_over(toolkit_defaults()); }

gui::FontDefinitions definitions_over(gui::FontDefinitions d) {
  const auto proportional = d.families.find(proportional_family);
  // This has to be a copy: the first round of the loop replaces the proportional family, and all
  // four families still need its former list. Starting from toolkit_defaults there is no such
  // family, so the list is empty.
  const std::vector<std::string> defaults = proportional != d.families.end() ? proportional->second : std::vector<std::string>{};
  const std::array<std::string_view, 4> keys{sans_key, medium_key, semibold_key, bold_key};
  const auto families = sans_families();
  // `keys` and `families` run in parallel: index 0 puts the regular face in the proportional
  // family, and the other three faces get a family named after their own key.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    d.fonts.insert_or_assign(std::string(keys[i]), font(keys[i], text_range_list()));
    std::vector<std::string> list{std::string(keys[i])};
    list.insert(list.end(), defaults.begin(), defaults.end());
    d.families.insert_or_assign(families[i], std::move(list));
  }
  d.fonts.insert_or_assign(std::string(mono_key), font(mono_key, text_range_list()));
  // Creates the family if it is missing. From toolkit_defaults the list grows from symbol to mono,
  // symbol, and with_icon_font then makes it mono, icon, symbol.
  auto& mono = d.families[std::string(monospace_family)];
  mono.insert(mono.begin(), std::string(mono_key));
  return with_symbol_fallback(with_icon_font(std::move(d)));
}

gui::FontDefinitions with_icon_font(gui::FontDefinitions d) {
  d.fonts.insert_or_assign(std::string(icon_key), font(icon_key, icon_ranges()));
  d.families.insert_or_assign(std::string(icon_family_name), std::vector<std::string>{std::string(icon_key)});
  const auto sans = sans_families();
  std::vector<std::string> text_families(sans.begin(), sans.end());
  text_families.emplace_back(monospace_family);
  for (const std::string& family : text_families) {
    const auto it = d.families.find(family);
    // A family that the record lacks is left out rather than created with the icon font as its
    // main face.
    if (it == d.families.end()) continue;
    auto& list = it->second;
    // Removing the key first keeps a second call from listing the font twice. The icon font then
    // goes right behind the main face, or to the front of an empty list.
    erase_all(list, icon_key);
    list.insert(list.begin() + (list.empty() ? 0 : 1), std::string(icon_key));
  }
  return d;
}

gui::FontDefinitions with_symbol_fallback(gui::FontDefinitions d) {
  // Without the font's data, the families would name a font that the record does not define.
  if (!d.fonts.contains(symbol_key)) return d;
  for (const std::string& family : sans_families()) {
    // Unlike with_icon_font, this creates a missing family. The monospace family is not touched
    // here.
    auto& list = d.families[family];
    erase_all(list, symbol_key);
    list.emplace_back(symbol_key);
  }
  return d;
}

void apply(gui::Context& ctx, gui::FontDefinitions definitions) {
  if (auto done = ctx.fonts().set_definitions(std::move(definitions)); !done) {
    product::fail("the interface fonts do not fit together: " + done.error().message);
  }
  const gui::Theme theme = ctx.theme();
  // A copy is edited and stored back, for the theme in force at the time of the call; a style
  // without a heading entry is left as it is.
  gui::Style style = *ctx.style_of(theme);
  if (const auto heading = style.text_styles.find(gui::TextStyle::Heading); heading != style.text_styles.end()) {
    heading->second.family = semibold_key;
    ctx.set_style_of(theme, std::move(style));
  }
  // Must come after the new definitions are set: it starts a new generation of cap-height
  // measurements, so that rises measured on the old fonts are no longer used.
  text::fonts_changed(ctx, ctx.pass());
}

void install(gui::Context& ctx) { apply(ctx, definitions()); }

gui::FontId bold(float size) { return {size, std::string(bold_key)}; }
gui::FontId medium(float size) { return {size, std::string(medium_key)}; }
gui::FontId semibold(float size) { return {size, std::string(semibold_key)}; }
std::string bold_family() { return std::string(bold_key); }
std::string medium_family() { return std::string(medium_key); }
std::string icon_family() { return std::string(icon_family_name); }

gui::RichText medium(gui::RichText text) {
  text.family = medium_family();
  return text;
}

gui::RichText bold_face(gui::RichText text) {
  text.family = bold_family();
  return text;
}

}  // namespace zorl::look::fonts
