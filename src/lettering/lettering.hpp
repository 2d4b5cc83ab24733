// The text layout that stitch generation asks for the letters of a text object, and
// the font cache it runs on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/lettering.hpp"
#include "lettering/font.hpp"
#include "lettering/glyph/glyph.hpp"

namespace tavelo::lettering {

// The name the built-in outline font answers to.
inline constexpr std::string_view builtin_font_name = "Built-in Sans";
// The built-in outline font's TrueType bytes, part of the program.
std::span<const std::uint8_t> builtin_font();

// The fonts a window or a command-line run has loaded. Each font file is read and each
// stitch-font folder loaded at most once, failures included: a font that appears on
// disk later is seen only by a new cache. Layout takes the cache exclusively; a worker
// thread needs a cache of its own.
class FontCache {
 public:
  // Lists the shipped stitch-font folders, asked when a stitch font does not load from
  // its own path.
  using ShippedFonts = std::function<std::vector<std::filesystem::path>()>;

  // Lists the outline font files installed on this computer, asked once when an outline
  // font is not at its own path.
  using InstalledFonts = std::function<std::vector<std::filesystem::path>()>;

  // The shipped folders are those beside the running executable, the installed fonts
  // those of the system's font folders.
  FontCache();
  explicit FontCache(ShippedFonts shipped);
  FontCache(ShippedFonts shipped, InstalledFonts installed);

  // The bytes of an outline font: the built-in font for no name or "Built-in Sans",
  // otherwise the whole regular file at the path the name gives (within the size
  // limit of font files), or else the first installed font file of the same file name
  // (a design made on another computer, where the font lay elsewhere). Nothing when
  // neither can be read. Views stay valid for the cache's lifetime.
  std::optional<std::span<const std::uint8_t>> bytes(std::optional<std::string_view> name = std::nullopt);
  // The stitch font loaded from the folder `name`, or else from the shipped folder
  // whose last path component equals that of `name`; nothing when neither loads. The
  // font stays valid for the cache's lifetime.
  const StitchFont* stitch_font(std::string_view name);

  // The letters of the lettering in text order, in design millimetres; characters
  // that make no letter have no entry. Never fails: a font that cannot be used gives
  // fewer or no letters.
  std::vector<Glyph> layout_text(const design::Lettering& lettering);

  const std::map<std::string, std::optional<std::vector<std::uint8_t>>, std::less<>>& font_bytes() const {
    return font_bytes_;
  }
  const std::map<std::string, std::optional<StitchFont>, std::less<>>& stitch_font_table() const {
    return stitch_font_table_;
  }

 private:
  ShippedFonts shipped_;
  InstalledFonts installed_;
  std::optional<std::vector<std::filesystem::path>> installed_list_;  // asked on first need
  // Node-based maps: what a lookup hands out is never moved by a later one.
  std::map<std::string, std::optional<std::vector<std::uint8_t>>, std::less<>> font_bytes_;
  std::map<std::string, std::optional<StitchFont>, std::less<>> stitch_font_table_;
};

}  // namespace tavelo::lettering
