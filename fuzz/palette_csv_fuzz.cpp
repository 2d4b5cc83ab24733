// Fuzz target of the palette CSV reader: a palette that reads writes CSV that reads back
// to the same codes, names and colours; corrections against every built-in chart either
// fail with a message or name only the chart's own codes.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavelo::production;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto p = palette_from_csv("N", "B", text);
  if (!p) {
    check(!p.error().message.empty());
  } else {
    check(!p->threads.empty());
    auto back = palette_from_csv("N", "B", palette_to_csv(*p));
    check(back.has_value() && back->threads.size() == p->threads.size());
    for (std::size_t i = 0; i < p->threads.size(); ++i) {
      const auto& a = p->threads[i];
      const auto& b = back->threads[i];
      check(a.code == b.code && a.rgb == b.rgb && b.note == "user supplied");
      check(b.name.find(',') == std::string::npos);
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
