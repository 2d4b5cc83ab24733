#include "app/state/documents/first_case.hpp"

#include <algorithm>
#include <cstdint>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/utf8.h>
#include <unicode/utypes.h>

namespace tavelo::app {

std::string first_cased(std::string_view text, LetterCase to) {
  if (text.empty()) return {};
  // Only the first character is decoded, and UTF-8 takes at most four bytes for it.
  const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), 4));
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::int32_t end = 0;
  UChar32 c = 0;
  U8_NEXT(bytes, end, length, c);
  if (c < 0) return std::string(text);
  std::string out;
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode status = U_ZERO_ERROR;
  // The root locale: a label cases the same everywhere (no Turkish or Lithuanian rules).
  const icu::StringPiece first(text.data(), end);
  if (to == LetterCase::Upper) {
    icu::CaseMap::utf8ToUpper("", 0, first, sink, nullptr, status);
  } else {
    icu::CaseMap::utf8ToLower("", 0, first, sink, nullptr, status);
  }
  if (U_FAILURE(status)) return std::string(text);
  out.append(text.substr(static_cast<std::size_t>(end)));
  return out;
}

}  // namespace tavelo::app
