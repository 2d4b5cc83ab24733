#include "../src/unicode.hpp"

#include <gtest/gtest.h>

namespace {

namespace unicode = zorl::commands::unicode;

TEST(Unicode, LowerIsTheFullMappingInTheRootLocale) {
  struct Case {
    std::string_view text, lower;
  };
  const Case cases[] = {
      {"Open Design", "open design"},
      {"STRA\u00DFE", "stra\u00DFe"},                       // ß is already small: no folding to "ss"
      {"\u0130stanbul", "i\u0307stanbul"},                    // one capital, two small characters
      {"I", "i"},                                            // no Turkish dotless i
      {"\u039F\u0394\u039F\u03A3 \u03A3A", "\u03BF\u03B4\u03BF\u03C2 \u03C3a"},  // final sigma only at a word's end
      {"\u00C9COLE \u2160", "\u00E9cole \u2170"},            // É, Roman numeral one
      {"A\xFF" "B", "a\xFF" "b"},                            // an ill-formed byte stays
  };
  for (const Case& c : cases) EXPECT_EQ(unicode::lower(c.text), c.lower) << c.text;
}

TEST(Unicode, PropertiesTrimAndCount) {
  for (char32_t c : {U'a', U'Z', U'7', U'\u00E9', U'\u0663', U'\u2160', U'\u00BD', U'\u4E2D'}) {
    EXPECT_TRUE(unicode::is_alphanumeric(c)) << static_cast<unsigned>(c);
  }
  for (char32_t c : {U'.', U'-', U' ', U'\u2026', U'\u00A0', U'_', char32_t{0xDCFF}}) {
    EXPECT_FALSE(unicode::is_alphanumeric(c)) << static_cast<unsigned>(c);
  }
  for (char32_t c : {U' ', U'\t', U'\n', U'\u00A0', U'\u2028', U'\u3000', U'\u0085'}) {
    EXPECT_TRUE(unicode::is_white_space(c)) << static_cast<unsigned>(c);
  }
  EXPECT_FALSE(unicode::is_white_space(U'\u200B'));  // zero width space is not white space

  EXPECT_EQ(unicode::trim("\u3000 a b\t\u00A0"), "a b");
  EXPECT_EQ(unicode::trim(" \xFF "), "\xFF");
  EXPECT_EQ(unicode::trim(" \t "), "");
  EXPECT_EQ(unicode::count("\u00E9\xFF\xF0\x9F\x98\x80" "a"), 4u);
  // Ill-formed bytes are characters of their own that only equal the same byte.
  EXPECT_EQ(unicode::chars("\xFF\xFE"), (std::vector<char32_t>{0xDCFF, 0xDCFE}));
  EXPECT_EQ(unicode::chars("abcdef", 3), (std::vector<char32_t>{U'a', U'b', U'c'}));
  EXPECT_EQ(unicode::quotable("a\xFF"), "a\xEF\xBF\xBD");
}

}  // namespace
