// Fuzz target of the stitch-font readers: font.json, vector letter files, letter-file
// names, and a whole folder load with one letter of any kind. The first byte picks the
// reader. What reads must write and read back to the same record; a crash, hang or
// sanitizer report is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "lettering/font.hpp"
#include "scratch_fuzz.hpp"

namespace lettering = tavelo::lettering;

namespace {

using tavelo::fuzz::put;

const std::filesystem::path& folder() {
  static const std::filesystem::path dir = tavelo::fuzz::make_scratch_folder("stitch-font-fuzz");
  return dir;
}

const char* const letter_exts[] = {"json", "dst", "dsb", "exp", "pes", "pec", "jef", "svg"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (mode % 4) {
    case 0: {
      const auto meta = lettering::read_font_meta(text);
      if (meta) {
        const auto back = lettering::read_font_meta(lettering::write_font_meta(*meta));
        check(back.has_value() && *back == *meta);
      }
      break;
    }
    case 1: {
      const auto glyph = lettering::read_vector_glyph(text);
      if (glyph) {
        for (const auto& piece : glyph->pieces) {
          (void)piece.points();
          (void)piece.outline();
          (void)piece.map([](tavelo::geom::Pt p) { return tavelo::geom::Pt{p.x - 1, p.y}; });
        }
        const auto back = lettering::read_vector_glyph(lettering::write_vector_glyph(*glyph));
        check(back.has_value() && *back == *glyph);
      }
      break;
    }
    case 2: {
      if (const auto name = lettering::parse_letter_name(text)) {
        check(name->stem.starts_with("U+"));
        check(name->ch <= 0x10FFFF && (name->ch < 0xD800 || name->ch > 0xDFFF));
      }
      break;
    }
    default: {
      // A fixed font.json and one letter file of the kind the second byte names.
      const auto& dir = folder();
      std::error_code ec;
      for (const auto& e : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove(e.path(), ec);
      put(dir / "font.json", R"({"name":"Fuzz","cap_height_mm":10,"baselines":{"U+0041":1.5}})");
      const std::size_t kind = text.empty() ? 0 : static_cast<std::uint8_t>(text[0]) % std::size(letter_exts);
      put(dir / (std::string("U+0041.") + letter_exts[kind]), text.empty() ? text : text.substr(1));
      if (const auto font = lettering::StitchFont::load(dir)) {
        check(font->len() == 1);
        (void)font->size_problem(9.0);
        (void)font->size_note();
      }
      break;
    }
  }
  return 0;
}
