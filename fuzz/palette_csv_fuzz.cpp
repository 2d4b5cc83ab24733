// Fuzz target of the palette CSV reader: a palette that reads writes CSV that reads back
// to the same codes, names and colours (a carriage return inside one written as a space),
// with no carriage return and no field opening with a quote that other CSV readers would
// take for quoting; corrections against every built-in chart either fail with a message
// or name only the chart's own codes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.hpp"
#include "production/palette_csv.hpp"

namespace {

const std::vector<tavelo::production::Palette>& charts() {
  static const auto all = tavelo::production::builtin_palettes();
  return all;
}

// What the writer makes of a field read here: other readers end a line at a carriage return.
std::string crs_as_spaces(std::string s) {
  std::ranges::replace(s, '\r', ' ');
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavelo::production;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto p = palette_from_csv("N", "B", text);
  if (!p) {
    check(!p.error().message.empty());
  } else {
    check(!p->threads.empty());
    const std::string written = palette_to_csv(*p);
    check(written.find('\r') == std::string::npos && !written.starts_with('"') &&
          written.find(",\"") == std::string::npos && written.find("\n\"") == std::string::npos);
    auto back = palette_from_csv("N", "B", written);
    check(back.has_value() && back->threads.size() == p->threads.size());
    for (std::size_t i = 0; i < p->threads.size(); ++i) {
      const auto& a = p->threads[i];
      const auto& b = back->threads[i];
      check(crs_as_spaces(a.code) == b.code && a.rgb == b.rgb && b.note == "user supplied");
      check(crs_as_spaces(a.name) == b.name && b.name.find(',') == std::string::npos);
    }
    check(palette_to_csv(*back) == palette_to_csv(*p));
  }
  for (const Palette& chart : charts()) {
    auto fixes = palette_fixes_from_csv(chart, text);
    if (!fixes) {
      check(!fixes.error().message.empty());
      continue;
    }
    check(p.has_value() && fixes->fixes.size() + fixes->matching == p->threads.size());
    for (const PaletteFix& f : fixes->fixes) {
      check(f.palette == chart.name);
      check(std::ranges::any_of(chart.threads, [&](const PaletteThread& t) { return t.code == f.code; }));
    }
  }
  return 0;
}
