// Fuzz target of the production records the library file carries (palettes and their
// corrections, saved styles, fabrics, patch templates) and of the Richword document form:
// what reads must write and read back to the same records, and matching against a
// palette read this way must hold for any colour.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.hpp"
#include "production/palettes.hpp"
#include "production/patches.hpp"
#include "production/presets.hpp"
#include "zorl/core/json.hpp"

namespace json = zorl::core::json;
using tavelo::production::Palette;
using tavelo::production::PaletteFix;

namespace {

template <class T>
void round_trip(const T& v) {
  const auto back = json::from_text<T>(json::to_text(v));
  check(back.has_value());
  check(*back == v);
}

void exercise(const Palette& p, const std::uint8_t* data, std::size_t size) {
  const tavelo::Rgb rgb{size > 0 ? data[0] : std::uint8_t{0}, size > 1 ? data[1] : std::uint8_t{0},
                        size > 2 ? data[2] : std::uint8_t{0}};
  const auto* best = p.nearest(rgb);
  check((best == nullptr) == p.threads.empty());
  tavelo::design::Design d;
  d.threads = {tavelo::design::Thread::make("a", rgb), tavelo::design::Thread::make("b", {0, 0, 0})};
  match_threads(d, p);
  check(d.threads.size() == 2);
  if (best != nullptr) check(d.threads[0].code == best->code);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto p = json::from_text<Palette>(text)) {
    round_trip(*p);
    exercise(*p, data, size);
  } else {
    check(!p.error().message.empty());
  }
  if (auto ps = json::from_text<std::vector<Palette>>(text)) round_trip(*ps);
  if (auto fixes = json::from_text<std::vector<PaletteFix>>(text)) round_trip(*fixes);
  if (auto s = json::from_text<tavelo::production::SavedStyle>(text)) round_trip(*s);
  if (auto f = json::from_text<tavelo::production::FabricPreset>(text)) round_trip(*f);
  if (auto t = json::from_text<tavelo::production::PatchTemplate>(text)) round_trip(*t);
  if (auto r = tavelo::production::read_richword(text)) {
    for (const auto& t : r->threads) check(t.note.starts_with("Madeira "));
    exercise(*r, data, size);
  }
  return 0;
}
