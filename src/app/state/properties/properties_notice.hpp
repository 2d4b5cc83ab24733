// The notice lines under a card's rows — a warning (it will sew badly) and an outcome
// (what a setting leads to) — as the panel draws them, and a label turned to follow
// other words in a sentence.
#pragma once

#include <string>
#include <string_view>

namespace tavelo::app {
namespace properties {

// The icon-font glyphs that start the two lines, and their text sizes in points.
inline constexpr std::string_view warn_glyph = "\uE4E0";
inline constexpr std::string_view outcome_glyph = "\uE2CE";
inline constexpr float warn_text_size = 12.5f;
inline constexpr float outcome_text_size = 11.0f;

// The text with its first character replaced by its full Unicode lower-case form (which
// may be longer: "İ" becomes "i" and a combining dot), the rest copied unchanged. Text
// that does not start with a valid UTF-8 character comes back as it is.
std::string lower_first(std::string_view text);

}  // namespace properties
}  // namespace tavelo::app
