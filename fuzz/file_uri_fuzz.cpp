// Fuzz target of the URIs a desktop portal answers a file panel with. A crash, hang or
// sanitizer report is a finding, and so are a path that is not absolute or holds a NUL,
// a path longer than its URI, a path taken from a URI that is not a local file's, and a
// path that does not come back unchanged from its own URI.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.hpp"
#include "zorl/gui/file_panel.hpp"

namespace file_panel = zorl::gui::file_panel;

namespace {

bool starts_with_folded(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i];
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != prefix[i]) return false;
  }
  return true;
}

// Every byte but the unreserved ones and '/' escaped, as a careful portal would write it.
std::string uri_of(std::string_view path) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (const char c : path) {
    const auto b = static_cast<unsigned char>(c);
    const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' ||
                       b == '.' || b == '_' || b == '~' || b == '/';
    if (plain) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(hex[b >> 4]);
      out.push_back(hex[b & 15]);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view uri(reinterpret_cast<const char*>(data), size);
  const auto path = file_panel::path_of_uri(uri);
  if (!path) return 0;
  const std::string& p = path->native();
  check(!p.empty() && p.front() == '/');
  check(p.find('\0') == std::string::npos);
  check(p.size() + 7 <= uri.size());
  check(starts_with_folded(uri, "file://"));
  const auto again = file_panel::path_of_uri(uri_of(p));
  check(again.has_value() && again->native() == p);
  // The portal's answer keeps what the URI named, and never more than one for one file.
  const file_panel::Answer a = file_panel::portal_answer(0, {std::string(uri), std::string(uri)}, file_panel::Kind::OpenOne);
  check(a.status == file_panel::Status::Chosen && a.paths.size() == 1 && a.paths.front() == *path);
  return 0;
}
