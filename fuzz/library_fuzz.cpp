// Fuzz target of the library file: whatever reads must write a text that reads back to
// the same library and writes the same text again, and every refusal has a message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.hpp"
#include "production/library.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto lib = tavelo::production::library_from_text(text);
  if (!lib) {
    check(!lib.error().message.empty());
    return 0;
  }
  check(!lib->read_only);
  auto written = tavelo::production::library_to_text(*lib);
  check(written.has_value());
  auto back = tavelo::production::library_from_text(*written);
  check(back.has_value());
  auto again = tavelo::production::library_to_text(*back);
  check(again.has_value() && *again == *written);
  // Queries over whatever was read never fail.
  (void)back->preferred_chart();
  back->fix_palette(back->palette_fixes);
  check(back->palette_fixes.size() <= lib->palette_fixes.size());
  for (const auto& a : {back->xy_reference}) {
    const auto [x, y] = a.fractions();
    check(x >= 0 && x <= 1 && y >= 0 && y <= 1 && !a.name().empty());
  }
  return 0;
}
