// Fuzz target of the Ink/Stitch font import: the input is the letters drawing of a font
// folder with a fixed font.json, or, when it holds a NUL byte, the font.json before it
// (advances and kerning pairs too) and the drawing after it. Whatever the import writes
// must load back as a stitch font; a crash, hang or sanitizer report is a finding.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "fontgen/fontgen.hpp"
#include "lettering/font.hpp"
#include "scratch_fuzz.hpp"

namespace {

using tavelo::fuzz::put;

const std::filesystem::path& folder() {
  static const std::filesystem::path dir = tavelo::fuzz::make_scratch_folder("inkstitch-font-fuzz");
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto in = folder() / "in";
  const auto out = folder() / "out";
  std::error_code ec;
  std::filesystem::remove_all(out, ec);
  std::filesystem::create_directories(in, ec);
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto nul = input.find('\0');
  if (nul == std::string_view::npos) {
    put(in / "font.json", R"({"name":"Fuzz","horiz_adv_x_space":300,"min_scale":0.5,"max_scale":2})");
    put(in / "ltr.svg", input);
  } else {
    put(in / "font.json", input.substr(0, nul));
    put(in / "ltr.svg", input.substr(nul + 1));
  }
  if (const auto imported = tavelo::fontgen::import_inkstitch(in, out)) {
    check(imported->letters > 0);
    const auto font = tavelo::lettering::StitchFont::load(out);
    check(font.has_value());
    check(font->len() > 0 && font->len() <= imported->letters);
  }
  return 0;
}
