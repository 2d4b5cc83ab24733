// UTF-8 checks and cuts by Unicode scalar value, for text that comes from outside.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zorl::core::utf8 {

// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool valid(std::string_view bytes) noexcept;

// The length of the well-formed sequence that starts at byte `pos` (1 for ASCII), or 0
// when the bytes there are ill-formed; for checking text while it is scanned.
std::size_t sequence_length(std::string_view bytes, std::size_t pos) noexcept;

// Number of scalar values in valid UTF-8 text.
std::size_t count(std::string_view text) noexcept;

// The first `max_scalars` scalar values of valid UTF-8 text.
std::string_view truncate(std::string_view text, std::size_t max_scalars) noexcept;

// Decodes bytes, replacing every ill-formed sequence by U+FFFD as WHATWG and most
// libraries do (the maximal subpart of a bad sequence becomes one replacement).
std::string lossy(std::string_view bytes);

// Appends the UTF-8 encoding of a scalar value (invalid values become U+FFFD).
void append(std::string& out, char32_t scalar);

// Decodes one scalar value at `pos` in valid UTF-8 text and advances `pos`.
char32_t next(std::string_view text, std::size_t& pos) noexcept;

}  // namespace zorl::core::utf8
