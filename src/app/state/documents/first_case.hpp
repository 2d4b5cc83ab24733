// The first character of a label turned to upper or lower case, so a label can start a
// sentence or follow other words in one.
#pragma once

#include <string>
#include <string_view>

namespace tavelo::app {

enum class LetterCase { Upper, Lower };

// The text with its first character replaced by its full Unicode case form in the root
// locale (which may be longer: "İ" lowers to "i" and a combining dot), the rest copied
// unchanged. Text that does not start with a valid UTF-8 character comes back as it is.
std::string first_cased(std::string_view text, LetterCase to);

}  // namespace tavelo::app
