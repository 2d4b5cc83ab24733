// Fuzz target of the screen-staging variables: the number, zoom, tab-list and sheet
// readers, the menu steps and the version step. What each promises is checked on every
// input; a crash or a sanitizer report is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "app/state/agents/staging.hpp"
#include "check.hpp"

namespace staging = tavelo::app::staging;

namespace {
bool digits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  if (const auto n = staging::parse_number(text)) {
    // Only digits after at most one "+", and the value reads back.
    const std::string_view rest = text.starts_with('+') ? std::string_view(text).substr(1) : std::string_view(text);
    check(digits(rest));
    check(staging::parse_number(std::to_string(*n)) == n);
  }
  if (const auto zoom = staging::parse_zoom(text)) check(std::isfinite(*zoom) && *zoom > 0.0f);

  const auto pieces = staging::parse_tabs(text);
  std::size_t commas = 0;
  for (const char c : text) commas += c == ',' ? 1 : 0;
  check(pieces.size() == commas + 1);
  for (const auto& piece : pieces) {
    check(piece.sample.find(',') == std::string::npos);
    check(piece.sample.empty() || (piece.sample.back() != '*' && piece.sample.back() != '!'));
  }

  const staging::DialogValue dialog = staging::split_dialog(text);
  check(dialog.name.find(':') == std::string::npos);
  check(text.find(':') == std::string::npos ? dialog.name == text && dialog.argument.empty()
                                             : dialog.name + ":" + dialog.argument == text);

  // The first eight bytes, when there are that many, are the version step.
  std::int64_t step = 0;
  if (size >= 8) std::memcpy(&step, data, 8);
  const std::string version = staging::snapshot_version(text, step);
  const std::size_t first = version.find('.');
  const std::size_t second = version.find('.', first + 1);
  check(first != std::string::npos && second != std::string::npos);
  check(digits(version.substr(0, first)) && digits(version.substr(first + 1, second - first - 1)));
  check(version.substr(second) == ".0");

  for (std::uint64_t frame = 0; frame < 16; ++frame) {
    if (const auto menu = staging::menu_step(frame, text)) check(menu->right >= 0.0f && menu->right <= 3.0f);
  }
  return 0;
}
