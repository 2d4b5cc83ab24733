#include "lettering/lettering.hpp"

#include <utility>

#include "lettering/discovery.hpp"
#include "lettering/layout.hpp"
#include "lettering/outline.hpp"
#include "zorl/product/files.hpp"

extern "C" {
extern const unsigned char tavelo_builtin_font_begin[];
extern const unsigned char tavelo_builtin_font_end[];
}

namespace tavelo::lettering {

namespace fs = std::filesystem;

std::span<const std::uint8_t> builtin_font() {
  return {tavelo_builtin_font_begin, static_cast<std::size_t>(tavelo_builtin_font_end - tavelo_builtin_font_begin)};
}

FontCache::FontCache() : FontCache([] { return bundled_fonts(); }) {}

FontCache::FontCache(ShippedFonts shipped)
    : FontCache(std::move(shipped), [] { return system_fonts(); }) {}

FontCache::FontCache(ShippedFonts shipped, InstalledFonts installed)
    : shipped_(std::move(shipped)), installed_(std::move(installed)) {}

std::optional<std::span<const std::uint8_t>> FontCache::bytes(std::optional<std::string_view> name) {
  const std::string_view key = name.value_or(builtin_font_name);
  if (key == builtin_font_name) return builtin_font();
  auto it = font_bytes_.find(key);
  if (it == font_bytes_.end()) {
    std::optional<std::vector<std::uint8_t>> stored;
    // A path from a design file is outside input: only a regular file within the
    // limit is read, so a pipe, a device or a huge file cannot stall or exhaust memory.
    const auto read = [&stored](const fs::path& path) {
      auto text = zorl::product::read_whole_file(path, max_font_file_bytes);
      if (text) stored.emplace(text->begin(), text->end());
      return text.has_value();
    };
    if (!read(fs::path(key))) {
      // A design made on another computer names the font where it lay there: the same
      // file among this computer's installed fonts is the same font.
      // Its last component, whichever system's separators the stored path uses.
      const std::size_t cut = key.find_last_of("/\\");
      const fs::path last(cut == std::string_view::npos ? key : key.substr(cut + 1));
      if (!last.empty() && installed_) {
        if (!installed_list_) installed_list_ = installed_();
        for (const fs::path& file : *installed_list_) {
          if (file.filename() == last && read(file)) break;
        }
      }
    }
    it = font_bytes_.emplace(std::string(key), std::move(stored)).first;
  }
  if (!it->second) return std::nullopt;
  return std::span<const std::uint8_t>(*it->second);
}

const StitchFont* FontCache::stitch_font(std::string_view name) {
  auto it = stitch_font_table_.find(name);
  if (it == stitch_font_table_.end()) {
    std::optional<StitchFont> stored;
    const fs::path path(name);
    if (auto font = StitchFont::load(path)) {
      stored = std::move(*font);
    } else {
      // A design made on another computer finds the shipped folder of the same name.
      fs::path last = path.filename();
      if (last.empty()) last = path.parent_path().filename();
      if (!last.empty() && shipped_) {
        for (const fs::path& folder : shipped_()) {
          if (folder.filename() != last) continue;
          if (auto shipped = StitchFont::load(folder)) stored = std::move(*shipped);
          break;
        }
      }
    }
    it = stitch_font_table_.emplace(std::string(name), std::move(stored)).first;
  }
  return it->second ? &*it->second : nullptr;
}

std::vector<Glyph> FontCache::layout_text(const design::Lettering& lettering) {
  std::vector<Placed> placed;
  if (lettering.font && lettering.font->starts_with(design::stitched_prefix)) {
    // A missing stitch font gives no letters: another font's letters would sew as
    // something the person did not choose.
    const StitchFont* font = stitch_font(std::string_view(*lettering.font).substr(design::stitched_prefix.size()));
    if (font == nullptr) return {};
    placed = place_stitched(*font, lettering);
  } else {
    auto font = lettering.font ? bytes(*lettering.font) : bytes();
    if (!font) font = bytes();
    auto outline = place_outline(*font, lettering);
    if (!outline) return {};
    placed = std::move(*outline);
  }
  return finish(placed, lettering);
}

}  // namespace tavelo::lettering
