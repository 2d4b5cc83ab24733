// Fuzz target of what a control connection reads: its bytes, cut into reads of changing
// sizes, taken apart into lines under a small limit, each line repaired, searched for the
// token and read as a request. A crash, hang or sanitizer report is a finding, and so is a
// line past the limit, a repaired line that is not UTF-8 or has white space at an end, or
// a request whose members do not write back as JSON.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "check.hpp"
#include "zorl/control/lines.hpp"
#include "zorl/control/protocol.hpp"
#include "zorl/core/utf8.hpp"

namespace protocol = zorl::control::protocol;
namespace server = zorl::control::server;

namespace {

// The input after its first byte, handed out in reads of 1 to 16 bytes as the first byte
// says, and in errors now and then (EINTR is retried, anything else ends the connection).
struct Bytes : server::Source {
  std::string_view rest;
  std::uint8_t pattern = 0;
  std::size_t calls = 0;
  ssize_t read_some(char* buf, std::size_t size) override {
    ++calls;
    if (pattern & 0x80 && calls % 7 == 0) {
      errno = EINTR;
      return -1;
    }
    const std::size_t step = 1 + ((pattern + calls) & 15);
    const std::size_t n = std::min({size, step, rest.size()});
    std::copy_n(rest.data(), n, buf);
    rest.remove_prefix(n);
    return static_cast<ssize_t>(n);
  }
};

bool ends_clean(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  return s.empty() || (!space(s.front()) && !space(s.back()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Bytes source;
  source.pattern = data[0];
  source.rest = std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t limit = 64 + (data[0] & 0x3f) * 32;
  server::LineReader reader(source);
  for (std::size_t lines = 0; lines < size + 2; ++lines) {
    auto got = server::read_line(reader, limit);
    if (!got) {
      check(got.error().message == "request too large");
      continue;  // the server ends here; reading on checks the reader stays sound
    }
    if (!*got) break;
    check((*got)->size() <= limit);
    const std::string line = protocol::repair_line(**got);
    check(zorl::core::utf8::valid(line));
    check(ends_clean(line));
    if (auto token = server::token_of(line)) check(zorl::core::utf8::valid(*token));
    auto request = protocol::parse_request(line);
    if (auto* r = std::get_if<protocol::RequestLine>(&request)) {
      (void)protocol::write(r->id.get());
      protocol::Value reply = protocol::ok(r->params.get());
      protocol::set_id(reply, r->id.get());
      check(!protocol::write(reply).empty());
      (void)protocol::short_name(r->method);
    } else {
      check(!std::get<protocol::Unreadable>(request).message.empty());
    }
  }
  return 0;
}
