#include "autodigitize/build/words_lettering.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "lettering/lettering.hpp"
#include "production/presets.hpp"

namespace tavelo::autodigitize {
namespace {

using geom::Pt;

// A box `w` wide and `h` high with its bottom-left corner at `at`, turned by `deg` about
// that corner; corners in the finder's order: top left, top right, bottom right, bottom left.
Rebuild box(std::string text, double w, double h, Pt at = {0, 0}, double deg = 0.0) {
  const double r = deg * std::numbers::pi / 180.0;
  const Pt along{std::cos(r), std::sin(r)};
  const Pt down{-std::sin(r), std::cos(r)};
  const Pt c3 = at;
  const Pt c2 = at + along * w;
  return Rebuild{std::move(text), {c3 - down * h, c2 - down * h, c2, c3}};
}

double laid_width(design::Lettering lettering) {
  lettering.rotation = 0.0;
  lettering::FontCache fonts;
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (const auto& g : fonts.layout_text(lettering)) {
    for (const auto& ring : g.outline) {
      for (const auto& p : ring) {
        lo = std::fmin(lo, p.x);
        hi = std::fmax(hi, p.x);
      }
    }
  }
  return hi - lo;
}

std::string saved_style_name(const design::params::Params& params) {
  for (const auto& s : production::builtin_styles()) {
    auto p = s.params;
    p.small_text = design::params::SmallText::Auto;
    if (p == params) return s.name;
  }
  return "";
}

TEST(WordsLettering, LowercaseIsTheUnicodePropertyOfAnyCharacter) {
  struct Case {
    const char* text;
    bool lower;
  };
  const std::vector<Case> cases{{"HALLO", false}, {"Hallo", true},       {"", false},
                                {"123 !", false},  {"\xC3\x89" "COLE", false},  // ÉCOLE
                                {"STRA\xC3\x9F" "E", true},                         // STRAßE
                                {"\xCE\xA3\xCE\xB1", true},                       // Σα
                                {"\xCE\xA3\xCE\xA3", false},                      // ΣΣ
                                {"\xE1\xB4\x80", true},                           // small capital A
                                {"\xFF\xFE", false}};                             // not UTF-8
  for (const auto& c : cases) EXPECT_EQ(has_lowercase(c.text), c.lower) << c.text;
}

TEST(WordsLettering, GapsCountCodePointsThatAreNotWhiteSpace) {
  struct Case {
    const char* text;
    std::size_t gaps;
  };
  const std::vector<Case> cases{
      {"", 1},          {"A", 1},   {"   ", 1}, {"AB", 1}, {"A B", 1}, {"ABC", 2},
      {"\xC3\x85\xC3\x84\xC3\x96", 2},                                 // ÅÄÖ: six bytes, three letters
      {"a\xC2\xA0" "b\xE3\x80\x80" "c", 2},                            // no-break space, ideographic space
      {"a\xE2\x80\xA8" "b\xE2\x81\x9F" "c\xC2\x85" "d", 3},            // line separator, U+205F, U+0085
      {"\t\n\v\f\r x", 1},
      {"a\xE2\x80\x8B" "b", 2},                                        // zero-width space is no white space
  };
  for (const auto& c : cases) EXPECT_EQ(letter_gaps(c.text), c.gaps) << c.text;
}

TEST(WordsLettering, HeightBaselineAndStyleFollowTheWordsLetters) {
  struct Case {
    const char* text;
    double box_h;
    double height;
    double above_bottom;
    const char* style;
  };
  const std::vector<Case> cases{
      {"Hallo", 10.0, 6.8, 0.4, "Small text"},
      {"HALLO", 10.0, 9.2, 0.4, "Lettering satin"},
      {"jam", 10.0, 6.8, 2.2, "Small text"},
      {"STRA\xC3\x9F" "E", 10.0, 6.8, 0.4, "Small text"},
      {"STRASSE", 10.0, 9.2, 0.4, "Lettering satin"},
      {"HI", 2.0, 2.0, 0.08, "Small text"},
      {"PAGE", 10.0, 9.2, 0.4, "Lettering satin"},  // upper-case letters are no descenders
      {"Hog", 12.0, 8.16, 2.64, "Lettering satin"},
  };
  for (const auto& c : cases) {
    auto design = design::Design::make_default();
    const auto before = design.objects.size();
    const auto obj = lettering_for(design, box(c.text, 40.0, c.box_h, {-20.0, 5.0}), ThreadIndex{2});
    EXPECT_EQ(design.objects.size(), before) << c.text;
    const auto* text = std::get_if<design::Text>(&obj.shape);
    ASSERT_NE(text, nullptr) << c.text;
    const auto& l = text->lettering();
    EXPECT_NEAR(l.height, c.height, 1e-9) << c.text;
    EXPECT_NEAR(l.origin.x, 0.0, 1e-9) << c.text;
    EXPECT_NEAR(l.origin.y, 5.0 - c.above_bottom, 1e-9) << c.text;
    EXPECT_TRUE(saved_style_name(obj.params).starts_with(c.style)) << c.text << ": " << saved_style_name(obj.params);
  }
}

TEST(WordsLettering, TheObjectIsAnEditableLetteringOfTheBuiltInFont) {
  auto design = design::Design::make_default();
  const auto next = design.next_id;
  const auto obj = lettering_for(design, box("Sale", 30.0, 10.0), ThreadIndex{3});
  EXPECT_EQ(obj.id, next);
  EXPECT_GT(design.next_id, next) << "the id is used up";
  EXPECT_TRUE(design.objects.empty() || design.get(obj.id) == nullptr);
  EXPECT_EQ(obj.name, "Lettering: Sale");
  EXPECT_EQ(obj.style, design::params::Style::SatinFill);
  EXPECT_EQ(obj.color, ThreadIndex{3});
  EXPECT_EQ(obj.params.small_text, design::params::SmallText::Auto);
  const auto& l = std::get<design::Text>(obj.shape).lettering();
  EXPECT_EQ(l.text, "Sale");
  EXPECT_EQ(l.line_spacing, 1.5);
  EXPECT_EQ(l.align, design::Align::Center);
  EXPECT_TRUE(std::holds_alternative<design::StraightBaseline>(l.baseline));
  EXPECT_TRUE(l.kerning);
  EXPECT_FALSE(l.font);
  EXPECT_TRUE(l.glyphs.empty());
  EXPECT_EQ(l.rotation, 0.0);
  // It lays out in the built-in font and fills the box's width.
  EXPECT_NEAR(laid_width(l), 30.0, 0.05);
}

TEST(WordsLettering, SpacingFillsTheBoxWithinItsClamp) {
  struct Case {
    const char* text;
    double w;
    double h;
  };
  for (const Case c : std::vector<Case>{{"Hallo", 40, 10}, {"Hallo", 25, 10}, {"WORD", 60, 20}}) {
    auto design = design::Design::make_default();
    const auto l = std::get<design::Text>(lettering_for(design, box(c.text, c.w, c.h), ThreadIndex{0}).shape).lettering();
    EXPECT_NEAR(laid_width(l), c.w, 0.05) << c.text << " in " << c.w;
  }
  // Far too wide a box: the spacing stops at twice the letter height, measured with the
  // unrounded height (1.84 mm for capitals in a 2 mm box, not the 2.0 mm laid out).
  auto design = design::Design::make_default();
  const auto wide = std::get<design::Text>(lettering_for(design, box("HI", 200.0, 2.0), ThreadIndex{0}).shape).lettering();
  EXPECT_NEAR(wide.letter_spacing, 3.68, 1e-12);
  const auto narrow = std::get<design::Text>(lettering_for(design, box("HIHIHI", 1.0, 2.0), ThreadIndex{0}).shape).lettering();
  EXPECT_NEAR(narrow.letter_spacing, -0.92, 1e-12);
  // No glyph points (white space only): the spacing stays at its start.
  const auto blank = std::get<design::Text>(lettering_for(design, box("   ", 20.0, 10.0), ThreadIndex{0}).shape).lettering();
  EXPECT_EQ(blank.letter_spacing, 0.6);
  EXPECT_NEAR(blank.height, 9.2, 1e-12) << "no lower-case letter";
}

TEST(WordsLettering, ATurnedBoxTurnsTheLetteringButNotItsMeasure) {
  auto design = design::Design::make_default();
  const auto flat = std::get<design::Text>(lettering_for(design, box("Hallo", 40, 10, {5, 5}), ThreadIndex{0}).shape).lettering();
  const auto turned = std::get<design::Text>(lettering_for(design, box("Hallo", 40, 10, {5, 5}, 10.0), ThreadIndex{0}).shape).lettering();
  EXPECT_NEAR(turned.rotation, 10.0, 1e-9);
  EXPECT_NEAR(turned.letter_spacing, flat.letter_spacing, 1e-6);
  EXPECT_NEAR(turned.height, flat.height, 1e-9);
  // The baseline centre: the bottom edge's midpoint moved 0.4 mm against the box's down.
  const double r = 10.0 * std::numbers::pi / 180.0;
  EXPECT_NEAR(turned.origin.x, 5 + 20 * std::cos(r) + 0.4 * std::sin(r), 1e-9);
  EXPECT_NEAR(turned.origin.y, 5 + 20 * std::sin(r) - 0.4 * std::cos(r), 1e-9);
  // A box collapsed to a line has no down direction: the origin stays on it.
  const auto line = std::get<design::Text>(lettering_for(design, box("Hi", 40, 0, {0, 0}), ThreadIndex{0}).shape).lettering();
  EXPECT_EQ(line.origin, (Pt{20, 0}));
  EXPECT_EQ(line.height, 2.0);
}

}  // namespace
}  // namespace tavelo::autodigitize
