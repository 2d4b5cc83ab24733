// The few Unicode services the command library needs (character properties, the full
// lowercase mapping), over text that may not be well-formed UTF-8: commands are named
// and searched by agents as well as by people.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zorl::commands::unicode {

// One character of text: its scalar value and its length in bytes. An ill-formed byte is
// one character of its own, U+DC00 plus the byte: a lone surrogate, which no well-formed
// text holds and which has no property, so it only ever equals the same byte.
struct Char {
  char32_t value;
  std::size_t size;
};

Char next(std::string_view text, std::size_t pos) noexcept;

// The characters of a text, at most `limit` of them.
std::vector<char32_t> chars(std::string_view text, std::size_t limit = static_cast<std::size_t>(-1));

// The number of characters.
std::size_t count(std::string_view text) noexcept;

// White_Space.
bool is_white_space(char32_t c) noexcept;
// Alphabetic, or a number (general category Nd, Nl or No).
bool is_alphanumeric(char32_t c) noexcept;

// The text without white space at either end.
std::string_view trim(std::string_view text) noexcept;

// The full lowercase mapping of the whole text in the root locale (so a character may
// become several, and a final capital sigma becomes a final small sigma). This is not
// case folding: "ß" stays "ß". Ill-formed bytes are kept as they are.
std::string lower(std::string_view text);

// The text with every ill-formed sequence replaced by U+FFFD, for quoting it in a
// message; the text itself when it is well-formed.
std::string quotable(std::string_view text);

}  // namespace zorl::commands::unicode
