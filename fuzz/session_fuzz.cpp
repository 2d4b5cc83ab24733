// Fuzz target of the session file reader: whatever is on disk either reads as a session
// or is refused whole, and a session that reads writes text that reads back to the same
// list and front, byte for byte the same text again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/state/core/session.hpp"
#include "check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavelo::app::tabs;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto session = parse_session(text);
  if (!session) return 0;
  // Read from JSON strings, every path is UTF-8 and so can be written.
  const auto written = session_text(*session);
  check(written.has_value());
  const auto back = parse_session(*written);
  check(back.has_value() && *back == *session);
  check(session_text(*back) == written);
  return 0;
}
