/*
 * Checks colour reading at three levels: bare hex text, theme-file colour text, and JSON values
 * holding one colour or a list of fixed length. The hex level is strict and keeps channels as
 * written, with alpha left unset for six digits. The file level trims spaces and yields a Color
 * whose channels are already multiplied by alpha. The JSON level builds on such text and adds the
 * error messages, which the tests compare word for word. The tests are tables of inputs and share
 * no state.
 */
#include "zorl/theme/hex.hpp"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "references.hpp"
#include "zorl/core/json.hpp"
#include "zorl/theme/files.hpp"

namespace zorl::theme {
namespace {

using core::json::Value;

// The parse result is unwrapped unchecked, so fixtures must be valid JSON. A repeated key keeps
// its last value.
Value json(const std::string& text) { return core::json::parse(text, core::json::Duplicates::KeepLast).value(); }

TEST(Hex, ParseReadsDigitsWithoutTrimmingOrPremultiplying) {
  struct Case {
    const char* text;
    std::optional<hex::HexColor> color;
  };
  const Case cases[] = {
      {"#ffffff", hex::HexColor{255, 255, 255, std::nullopt}},
      {"#FfFfFf", hex::HexColor{255, 255, 255, std::nullopt}},
      {"#12345678", hex::HexColor{0x12, 0x34, 0x56, 0x78}},
      {"#ff000080", hex::HexColor{255, 0, 0, 0x80}},  // unmultiplied
      {"#00000000", hex::HexColor{0, 0, 0, 0}},
      {" #ffffff", std::nullopt},
      {"#ffffff ", std::nullopt},
      {"ffffff", std::nullopt},
      {"#fff", std::nullopt},
      {"#fffffff", std::nullopt},
      {"#ffffffff00", std::nullopt},
      {"#gggggg", std::nullopt},
      {"", std::nullopt},
      {"#", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(hex::parse(c.text), c.color) << c.text;
  EXPECT_EQ(hex::parse_digits("a1B2c3"), (hex::HexColor{0xa1, 0xb2, 0xc3, std::nullopt}));
  EXPECT_EQ(hex::parse_digits("#a1b2c3"), std::nullopt);
  // The explicit length of 6 keeps the NUL inside the string. The length is therefore right, and
  // the digit check has to refuse it.
  EXPECT_EQ(hex::parse_digits(std::string("a1b2c\0", 6)), std::nullopt);
}

TEST(ParseColor, MatchesTheReferenceTable) {
  for (const auto& c : references::color_text_cases) {
    const auto got = files::parse_color(c.text);
    if (!c.color) {
      EXPECT_EQ(got, std::nullopt) << c.text;
    } else {
      const auto& e = *c.color;
      EXPECT_EQ(got, (Color{e[0], e[1], e[2], e[3]})) << c.text;
    }
  }
}

TEST(ColorsOf, OneColour) {
  struct Case {
    const char* json;
    std::optional<Color> color;
    const char* message;
  };
  // A bare string and a list of one are equivalent. A wrong container or count gets the general
  // message, while a single bad element is quoted back as compact JSON. In the accepted
  // `#80808080` row alpha is 128, so each channel becomes 128 * 128 / 255, about 64.
  const Case cases[] = {
      {R"("#007aff")", from_rgb(0x007aff), ""},
      {R"(["#007aff"])", from_rgb(0x007aff), ""},
      {R"(" #80808080 ")", Color{64, 64, 64, 128}, ""},
      {R"(["#007aff", "#007aff"])", std::nullopt, R"(must be a colour such as "#282828")"},
      {R"([])", std::nullopt, R"(must be a colour such as "#282828")"},
      {R"(3)", std::nullopt, R"(must be a colour such as "#282828")"},
      {R"(null)", std::nullopt, R"(must be a colour such as "#282828")"},
      {R"({"a": "#007aff"})", std::nullopt, R"(must be a colour such as "#282828")"},
      {R"([3])", std::nullopt, R"(`3` is not a colour such as "#282828")"},
      {R"(["#12"])", std::nullopt, R"(`"#12"` is not a colour such as "#282828")"},
      {R"("#12")", std::nullopt, R"(`"#12"` is not a colour such as "#282828")"},
      {R"([2.5])", std::nullopt, R"(`2.5` is not a colour such as "#282828")"},
      {R"([[1, "x"]])", std::nullopt, R"(`[1,"x"]` is not a colour such as "#282828")"},
      {R"([true])", std::nullopt, R"(`true` is not a colour such as "#282828")"},
  };
  for (const auto& c : cases) {
    const auto got = files::color_for_key(json(c.json));
    if (c.color) {
      ASSERT_TRUE(got) << c.json << ": " << got.error().message;
      EXPECT_EQ(*got, *c.color);
    } else {
      ASSERT_FALSE(got) << c.json;
      EXPECT_EQ(got.error().message, c.message);
    }
    // A list read with a count of 1 must accept exactly what the single-colour reader accepts.
    // Messages are not compared here.
    const auto list = files::colors_of(json(c.json), 1);
    EXPECT_EQ(bool(list), bool(got));
  }
}

TEST(ColorsOf, ThreeColours) {
  struct Case {
    const char* json;
    const char* message;  // empty: accepted
  };
  const Case cases[] = {
      {R"(["#010203", "#040506", "#07080900"])", ""},
      {R"(["#010203", "#040506"])", "must be a list of 3 colours"},
      {R"("#010203")", "must be a list of 3 colours"},
      {R"(["#010203", "#040506", "#070809", "#0a0b0c"])", "must be a list of 3 colours"},
      // The first bad element decides.
      {R"(["#010203", "red", 7])", R"(`"red"` is not a colour such as "#282828")"},
      {R"([1, "red", 7])", R"(`1` is not a colour such as "#282828")"},
  };
  for (const auto& c : cases) {
    const auto got = files::colors_of(json(c.json), 3);
    if (*c.message == 0) {
      ASSERT_TRUE(got) << c.json;
      // The third colour, `#07080900`, has alpha 0, so multiplying by alpha clears its channels
      // too.
      EXPECT_EQ(*got, (std::vector<Color>{from_rgb(0x010203), from_rgb(0x040506), Color{0, 0, 0, 0}}));
    } else {
      ASSERT_FALSE(got) << c.json;
      EXPECT_EQ(got.error().message, c.message);
    }
  }
}

}  // namespace
}  // namespace zorl::theme
