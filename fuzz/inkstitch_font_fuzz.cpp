// Fuzz target of the Ink/Stitch font import: the input is the letters drawing of a font
// folder with a fixed font.json. Whatever the import writes must load back as a stitch
// font; a crash, hang or sanitizer report is a finding.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fontgen/fontgen.hpp"
#include "lettering/font.hpp"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void put(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const std::filesystem::path& folder() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "inkstitch-font-fuzz-XXXXXX").string();
    check(::mkdtemp(pattern.data()) != nullptr);
    return std::filesystem::path(pattern);
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto in = folder() / "in";
  const auto out = folder() / "out";
  std::error_code ec;
  std::filesystem::remove_all(out, ec);
  std::filesystem::create_directories(in, ec);
  put(in / "font.json", R"({"name":"Fuzz","horiz_adv_x_space":300,"min_scale":0.5,"max_scale":2})");
  put(in / "ltr.svg", std::string_view(reinterpret_cast<const char*>(data), size));
  if (const auto imported = tavelo::fontgen::import_inkstitch(in, out)) {
    check(imported->letters > 0);
    const auto font = tavelo::lettering::StitchFont::load(out);
    check(font.has_value());
    check(font->len() > 0 && font->len() <= imported->letters);
  }
  return 0;
}
