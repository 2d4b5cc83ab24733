#include "unicode.hpp"

#include <cstdint>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/utypes.h>

#include "zorl/core/text.hpp"
#include "zorl/core/utf8.hpp"

namespace zorl::commands::unicode {

namespace utf8 = zorl::core::utf8;

Char next(std::string_view text, std::size_t pos) noexcept {
  const std::size_t n = utf8::sequence_length(text, pos);
  if (n == 0) return {static_cast<char32_t>(0xDC00 + static_cast<unsigned char>(text[pos])), 1};
  std::size_t p = pos;
  return {utf8::next(text, p), n};
}

std::vector<char32_t> chars(std::string_view text, std::size_t limit) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size() && out.size() < limit;) {
    const Char c = next(text, i);
    out.push_back(c.value);
    i += c.size;
  }
  return out;
}

std::size_t count(std::string_view text) noexcept {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++n) i += next(text, i).size;
  return n;
}

bool is_white_space(char32_t c) noexcept { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; }

bool is_alphanumeric(char32_t c) noexcept {
  const auto u = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(u, UCHAR_ALPHABETIC)) return true;
  switch (u_charType(u)) {
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER: return true;
    default: return false;
  }
}

std::string_view trim(std::string_view text) noexcept {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const Char c = next(text, begin);
    if (!is_white_space(c.value)) break;
    begin += c.size;
  }
  // From the front again to find the last character that is not white space: UTF-8
  // can be read backwards, but not ill-formed bytes.
  std::size_t end = begin;
  for (std::size_t i = begin; i < text.size();) {
    const Char c = next(text, i);
    i += c.size;
    if (!is_white_space(c.value)) end = i;
  }
  return text.substr(begin, end - begin);
}

std::string lower(std::string_view text) {
  bool ascii = true;
  for (char ch : text) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
  // Beyond what the case mapper takes in one call, only ASCII letters are lowered.
  if (ascii || text.size() > static_cast<std::size_t>(INT32_MAX) / 4) return core::ascii_lower(text);
  std::string out;
  out.reserve(text.size());
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode error = U_ZERO_ERROR;
  // "" is the root locale: no language's special rules (Turkish dotless i and the like).
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink, nullptr,
                            error);
  if (U_FAILURE(error)) return core::ascii_lower(text);
  return out;
}

std::string quotable(std::string_view text) {
  return utf8::valid(text) ? std::string(text) : utf8::lossy(text);
}

}  // namespace zorl::commands::unicode
