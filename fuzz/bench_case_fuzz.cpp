// Fuzz target of the benchmark's case files: a case that reads has a usable width and
// its own lists; a refusal is one sentence that says where the reader stopped.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.hpp"
#include "bench/bench.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto c = tavelo::bench::parse_case(text);
  if (!c) {
    const std::string& m = c.error().message;
    check(!m.empty() && m.find('\n') == std::string::npos);
    check(m.find(" at line ") != std::string::npos || m.starts_with("`width_mm`") || m.find("line ") != std::string::npos);
    return 0;
  }
  check(std::isfinite(c->width_mm) && c->width_mm > 0.0 && c->width_mm <= 10000.0);
  check(c->name.empty() && !c->reference_file);
  return 0;
}
