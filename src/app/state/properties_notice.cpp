#include "app/state/properties_notice.hpp"

#include <algorithm>
#include <cstdint>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/utf8.h>
#include <unicode/utypes.h>

namespace tavelo::app {
namespace properties {

std::string lower_first(std::string_view text) {
  if (text.empty()) return {};
  // Only the first character is decoded: a few bytes are enough whatever the length.
  const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), 8));
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::int32_t end = 0;
  UChar32 c = 0;
  U8_NEXT(bytes, end, length, c);
  if (c < 0) return std::string(text);
  std::string out;
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode status = U_ZERO_ERROR;
  // The root locale: a label lowers the same everywhere (no Turkish or Lithuanian rules).
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), end), sink, nullptr, status);
  if (U_FAILURE(status)) return std::string(text);
  out.append(text.substr(static_cast<std::size_t>(end)));
  return out;
}

}  // namespace properties
}  // namespace tavelo::app
