// Fuzz target of the window memory file's reader: any text either reads (damaged
// entries skipped) or gives one sentence; what it reads writes back into a text that
// reads the same, with nothing skipped. A crash, hang, sanitizer report or a broken
// round trip is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.hpp"
#include "zorl/gui/memory.hpp"

using zorl::gui::Memory;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto loaded = Memory::from_text(text);
  if (!loaded) {
    check(!loaded.error().message.empty());
    return 0;
  }
  const std::string written = loaded->memory.to_text();
  auto again = Memory::from_text(written);
  check(again.has_value());
  check(again->skipped == 0);
  check(again->memory.window == loaded->memory.window);
  check(again->memory.persisted_count() == loaded->memory.persisted_count());
  check(again->memory.to_text() == written);
  return 0;
}
