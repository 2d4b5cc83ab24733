/*
 * Checks the UTF-8 helpers against literal byte strings: validation, counting and truncating by
 * scalar value, lossy repair, and encoding followed by decoding. Each test builds its own inputs,
 * so they share no state.
 */
#include <gtest/gtest.h>

#include "zorl/core/utf8.hpp"

namespace utf8 = zorl::core::utf8;

namespace {

TEST(Utf8, ValidRejectsEveryKindOfIllFormedSequence) {
  struct Case {
    std::string bytes;
    bool ok;
  };
  const Case cases[] = {
      {"", true},
      {"plain", true},
      {"\xC3\xA9", true},                  // é
      {"\xF0\x9D\x84\x9E", true},          // U+1D11E
      {"\xC0\xAF", false},                 // overlong
      {"\xE0\x80\xAF", false},             // overlong
      {"\xED\xA0\x80", false},             // surrogate
      {"\xF4\x90\x80\x80", false},         // past U+10FFFF
      {"\xC3", false},                     // cut short
      {"\x80", false},                     // lone continuation
      {"\xFF", false},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8::valid(c.bytes), c.ok) << testing::PrintToString(c.bytes);
}

TEST(Utf8, CountAndTruncateWorkByScalarValue) {
  // The literal is split before b because a hex escape would take that b as another digit. The
  // text is 8 bytes (1 + 2 + 4 + 1) but 4 scalar values.
  const std::string text = "a\xC3\xA9\xF0\x9D\x84\x9E" "b";  // a é 𝄞 b
  EXPECT_EQ(utf8::count(text), 4u);
  EXPECT_EQ(utf8::truncate(text, 2), "a\xC3\xA9");
  EXPECT_EQ(utf8::truncate(text, 3), "a\xC3\xA9\xF0\x9D\x84\x9E");
  EXPECT_EQ(utf8::truncate(text, 10), text);
  EXPECT_EQ(utf8::truncate(text, 0), "");
}

TEST(Utf8, LossyReplacesMaximalSubpartsOnce) {
  EXPECT_EQ(utf8::lossy("ok"), "ok");
  EXPECT_EQ(utf8::lossy("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  // A truncated three-byte sequence is one replacement, not two.
  EXPECT_EQ(utf8::lossy("\xE2\x82" "x"), "\xEF\xBF\xBD" "x");
  // C0 can start no valid sequence, so AF does not continue it and each byte gets its own
  // replacement.
  EXPECT_EQ(utf8::lossy("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf8, AppendEncodesAndRepairs) {
  std::string out;
  utf8::append(out, U'é');
  utf8::append(out, 0x1D11E);
  utf8::append(out, 0xD800);
  EXPECT_EQ(out, "\xC3\xA9\xF0\x9D\x84\x9E\xEF\xBF\xBD");
  // next advances pos past what it decoded, from 0 to 2 after the two-byte é, so the second call
  // starts on the four-byte sequence.
  std::size_t pos = 0;
  EXPECT_EQ(utf8::next(out, pos), U'é');
  EXPECT_EQ(utf8::next(out, pos), char32_t{0x1D11E});
}

}  // namespace
