// Fuzz target of the version-1 path of the design-file loader: the reading of the old
// records and their migration. The envelope target rarely gets past the version-1
// reader, so here inputs with a "format" word (envelopes) are skipped, keeping the
// fuzzer's time on the old layout.
#include <nlohmann/json.hpp>

#include "design_fuzz.hpp"
#include "zorl/core/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  namespace json = zorl::core::json;
  if (const auto v = json::parse(text, json::Duplicates::KeepLast); v && v->is_object()) {
    if (const auto it = v->find("format"); it != v->end() && it->is_string()) return 0;
  }
  return tavelo::fuzz::load_and_resave(text);
}
