/*
 * Checks, measures, cuts, repairs and writes UTF-8 text. One strict decoder serves validation,
 * repair and stepping, so they agree on where an ill-formed sequence ends, and it uses at least
 * one byte, so loops built on it advance. Counting and cutting look at lead bytes alone and expect
 * well-formed text.
 */
#include "zorl/core/utf8.hpp"

#include <cstdint>

namespace zorl::core::utf8 {
namespace {

struct Step {
  char32_t scalar;  // U+FFFD when the sequence is ill-formed
  std::size_t length;  // bytes used: the whole sequence, or its longest valid prefix (at least 1)
  bool ok;
};

// Decodes one sequence with the ranges of the Unicode standard (table 3-7), so
// overlongs, surrogates and values past U+10FFFF are ill-formed.
Step decode(std::string_view s, std::size_t i) noexcept {
  // This reads without a bounds check, so the position must lie inside the text.
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t need = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t cp = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {0xFFFD, 1, false};
  }
  std::size_t k = 1;
  for (; k <= need; ++k) {
    if (i + k >= s.size()) return {0xFFFD, k, false};
    const auto b = static_cast<unsigned char>(s[i + k]);
    if (b < lo || b > hi) return {0xFFFD, k, false};
    // The narrowed range holds for the second byte alone. E0 80 fails because lo is A0, which
    // keeps overlongs out, while E0 A0 80 passes and gives U+0800.
    lo = 0x80;
    hi = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
  }
  return {cp, k, true};
}

}  // namespace

std::size_t sequence_length(std::string_view bytes, std::size_t pos) noexcept {
  const Step st = decode(bytes, pos);
  return st.ok ? st.length : 0;
}

bool valid(std::string_view bytes) noexcept {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const Step st = decode(bytes, i);
    if (!st.ok) return false;
    i += st.length;
  }
  return true;
}

std::size_t count(std::string_view text) noexcept {
  std::size_t n = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

std::string_view truncate(std::string_view text, std::size_t max_scalars) noexcept {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      // The cut falls on the lead byte of the first scalar past the limit, so no sequence is
      // split: "é✓" with a limit of 1 keeps the two bytes of "é".
      if (n == max_scalars) return text.substr(0, i);
      ++n;
    }
  }
  return text;
}

void append(std::string& out, char32_t c) {
  // Surrogates and values past the last code point have no UTF-8 form, so the replacement
  // character is written.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const Step st = decode(bytes, i);
    if (st.ok) {
      out.append(bytes.substr(i, st.length));
    } else {
      // One mark stands for the whole invalid prefix: E2 82 41 becomes U+FFFD and then A, because
      // decode reports a length of 2.
      append(out, 0xFFFD);
    }
    i += st.length;
  }
  return out;
}

char32_t next(std::string_view text, std::size_t& pos) noexcept {
  const Step st = decode(text, pos);
  pos += st.length;
  return st.scalar;
}

}  // namespace zorl::core::utf8
