/*
 * Pins down the JSON form of letterings and glyph adjustments, how font references and font files
 * are judged, and what becomes of per-letter adjustments when the text changes. The reading tests
 * start from one minimal record, alter a key in its parsed form, write it back to text and compare
 * the value read or the exact error message. The remapping tests list old and new glyph indexes by
 * hand, then check bounds over pseudo-random texts from a fixed seed.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design/lettering.hpp"
#include "design/records_json.hpp"
#include "zorl/core/utf8.hpp"
#include "design/json_support.hpp"

#include <unistd.h>

namespace lettering_test {

namespace json = zorl::core::json;
using namespace tavelo::design;
using tavelo::geom::Pt;

using namespace tavelo::design::testing;

namespace {

// An adjustment that only moves a letter: after dx and dy come scale 1, rotate 0, width 1, kern 0
// and no pull, in the order the aggregate declares them.
GlyphAdjust adj(std::uint64_t index, double dx, double dy) { return {index, dx, dy, 1.0, 0.0, 1.0, 0.0, std::nullopt}; }

const std::string minimal = R"({"text":"Hi","origin":{"x":1,"y":2},"height":10,"letter_spacing":0.6,"rotation":0})";

TEST(Lettering, MinimalRecordTakesTheDefaultsAndWritesEveryKeyButGlyphs) {
  auto l = read<Lettering>(minimal);
  ASSERT_TRUE(l) << l.error().message;
  EXPECT_EQ(l->line_spacing, 1.5);
  EXPECT_FALSE(l->font);
  EXPECT_EQ(l->align, Align::Left);
  EXPECT_EQ(l->baseline, Baseline{StraightBaseline{}});
  EXPECT_TRUE(l->kerning);
  EXPECT_TRUE(l->glyphs.empty());
  // Whole numbers in the input come back with a decimal point, a missing font is written as null,
  // and an empty glyph list drops its key. Comparing the whole text also fixes the key order.
  const std::string written = compact(*l);
  EXPECT_EQ(written,
            R"({"text":"Hi","origin":{"x":1.0,"y":2.0},"height":10.0,"letter_spacing":0.6,"line_spacing":1.5,)"
            R"("rotation":0.0,"font":null,"align":"Left","baseline":"Straight","kerning":true})");
  EXPECT_EQ(read<Lettering>(written).value(), *l);
}

TEST(Lettering, RequiredKeysInDeclaredOrder) {
  for (const char* key : {"text", "origin", "height", "letter_spacing", "rotation"}) {
    auto v = json::parse(minimal).value();
    v.erase(key);
    EXPECT_EQ(error_of<Lettering>(json::write(v)), std::string("missing field `") + key + "`");
  }
  // Several missing: the first in declared order is reported.
  EXPECT_EQ(error_of<Lettering>(R"({"origin":{"x":0,"y":0},"letter_spacing":0,"rotation":0})"), "missing field `text`");
}

TEST(Lettering, EveryFieldRoundTrips) {
  Lettering l;
  l.text = "Ünï\ncode";
  l.origin = {-3.25, 4};
  l.height = 12;
  l.letter_spacing = -0.5;
  l.line_spacing = 2;
  l.rotation = 15;
  l.font = "stitched:Script";
  l.align = Align::Right;
  l.baseline = ArcBaseline{40, true};
  l.kerning = false;
  // The first adjustment sets all eight fields away from their defaults and the second is neutral.
  // Index 2 stands before 0, so the round trip also shows that list order survives.
  l.glyphs = {{2, 0.5, -1, 1.2, 10, 0.8, 0.3, 0.1}, adj(0, 0, 0)};
  const auto text = compact(l);
  EXPECT_NE(text.find(R"("font":"stitched:Script","align":"Right","baseline":{"Arc":{"radius":40.0,"inside":true}},)"
                      R"("kerning":false,"glyphs":[)"),
            std::string::npos)
      << text;
  EXPECT_EQ(read<Lettering>(text).value(), l);
  EXPECT_EQ(read<Lettering>(json::to_text(l)).value(), l);
}

TEST(Lettering, AlignAndBaselineReading) {
  auto with = [](const std::string& key, const std::string& value) {
    auto v = json::parse(minimal).value();
    v[key] = json::parse(value).value();
    return json::write(v);
  };
  // A variant without content may be spelled as an object holding null, and the two fields of an
  // arc may come as an array in declared order: [25,false] is radius 25, inside false.
  EXPECT_EQ(read<Lettering>(with("baseline", R"({"Straight":null})")).value().baseline, Baseline{StraightBaseline{}});
  EXPECT_EQ(read<Lettering>(with("baseline", R"({"Arc":[25,false]})")).value().baseline,
            Baseline{(ArcBaseline{25, false})});
  EXPECT_EQ(read<Lettering>(with("align", R"({"Center":null})")).value().align, Align::Center);
  struct Case {
    const char* key;
    const char* value;
    const char* message;
  };
  // A bare "Arc" fails because that variant needs its fields. Null is refused for kerning and
  // line_spacing even though leaving those keys out gives their defaults.
  const Case cases[] = {
      {"baseline", R"("Arc")", R"(invalid type: string "Arc", expected an object with one key)"},
      {"baseline", R"({"Arc":{"radius":40}})", "missing field `inside`"},
      {"baseline", R"({"Arc":{"inside":true}})", "missing field `radius`"},
      {"baseline", R"("Curve")", "unknown variant `Curve`, expected one of `Straight`, `Arc`"},
      {"baseline", R"({"Straight":1})", "invalid type: number 1, expected null"},
      {"align", R"("Centre")", "unknown variant `Centre`, expected one of `Left`, `Center`, `Right`"},
      {"kerning", "null", "invalid type: null, expected a boolean"},
      {"line_spacing", "null", "invalid type: null, expected a number"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of<Lettering>(with(c.key, c.value)), c.message) << c.key << c.value;
}

TEST(Lettering, FontIsANameOrAPathAndNothingElse) {
  // Assigning through the parsed value lets the writer escape the text, so a zero byte reaches the
  // reader as valid JSON and is refused for its content, not for its syntax.
  auto with_font = [](const std::string& font) {
    auto v = json::parse(minimal).value();
    v["font"] = font;
    return json::write(v);
  };
  EXPECT_EQ(read<Lettering>(with_font("/usr/share/fonts/x.ttf")).value().font, "/usr/share/fonts/x.ttf");
  EXPECT_EQ(error_of<Lettering>(with_font(std::string("a\0b", 3))), "the lettering's `font` holds a control character");
  // The limit counts bytes and is inclusive: one byte over fails, exactly the maximum reads.
  EXPECT_EQ(error_of<Lettering>(with_font(std::string(max_font_name_bytes + 1, 'a'))),
            "the lettering's `font` is longer than any font name or path");
  EXPECT_TRUE(read<Lettering>(with_font(std::string(max_font_name_bytes, 'a'))));

  struct Case {
    std::optional<std::string> font;
    FontRef::Kind kind;
    const char* name;
  };
  // No font and the built-in name mean the same thing. The "stitched:" prefix selects a stitched
  // font and is cut from the name; the plain path is kept whole.
  const Case cases[] = {
      {std::nullopt, FontRef::Kind::BuiltIn, "Built-in Sans"},
      {"Built-in Sans", FontRef::Kind::BuiltIn, "Built-in Sans"},
      {"stitched:Block", FontRef::Kind::Stitched, "Block"},
      {"C:/Fonts/a.otf", FontRef::Kind::File, "C:/Fonts/a.otf"},
  };
  for (const auto& c : cases) {
    const auto ref = font_reference(c.font);
    EXPECT_EQ(ref.kind, c.kind);
    EXPECT_EQ(ref.name, c.name);
  }
}

TEST(Lettering, FontFileMustBeARegularFileOfBoundedSize) {
  const auto dir = std::filesystem::temp_directory_path() / ("tavelo-font-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "f.ttf";
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // it is checked.
  std::ofstream(file) << "font";
  EXPECT_TRUE(check_font_file(file.string()));
  EXPECT_FALSE(check_font_file(dir.string()));
  EXPECT_FALSE(check_font_file((dir / "missing.ttf").string()));
  std::filesystem::resize_file(file, max_font_file_bytes + 1);
  EXPECT_FALSE(check_font_file(file.string()));
#ifdef __linux__
  // A device exists and can be opened, but it is no regular file and would yield bytes without
  // end.
  EXPECT_FALSE(check_font_file("/dev/zero"));
#endif
  std::filesystem::remove_all(dir);
}

TEST(GlyphAdjust, WrittenKeysFollowTheExactValues) {
  auto g = read<GlyphAdjust>(R"({"index":2,"dx":0,"dy":0})");
  ASSERT_TRUE(g) << g.error().message;
  EXPECT_EQ(*g, (GlyphAdjust{2, 0, 0, 1.0, 0.0, 1.0, 0.0, std::nullopt}));
  EXPECT_EQ(compact(*g), R"({"index":2,"dx":0.0,"dy":0.0,"scale":1.0,"rotate":0.0})");
  struct Case {
    GlyphAdjust g;
    const char* text;
  };
  // The comparison with the default has no tolerance: 1.0000001 is enough to write width. For
  // pull, presence counts and not size, so a set 0.0 is written.
  const Case cases[] = {
      {{1, 0, 0, 1, 0, 1.0000001, 0, std::nullopt}, R"({"index":1,"dx":0.0,"dy":0.0,"scale":1.0,"rotate":0.0,"width":1.0000001})"},
      {{1, 0, 0, 1, 0, 1, -0.5, std::nullopt}, R"({"index":1,"dx":0.0,"dy":0.0,"scale":1.0,"rotate":0.0,"kern":-0.5})"},
      {{1, 0, 0, 1, 0, 1, 0, 0.0}, R"({"index":1,"dx":0.0,"dy":0.0,"scale":1.0,"rotate":0.0,"pull":0.0})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compact(c.g), c.text);
    EXPECT_EQ(read<GlyphAdjust>(c.text).value(), c.g);
  }
  EXPECT_FALSE(read<GlyphAdjust>(R"({"index":2,"dx":0,"dy":0,"pull":null})").value().pull);
  EXPECT_EQ(error_of<GlyphAdjust>(R"({"index":2,"dx":0})"), "missing field `dy`");
  EXPECT_EQ(error_of<GlyphAdjust>(R"({"index":-2,"dx":0,"dy":0})"),
            "invalid value: number -2, expected a whole number from 0 to 18446744073709551615");
  // An array fills the fields in declared order and may stop after the three required ones. With
  // two elements dy is missing, and the length is reported.
  EXPECT_EQ(read<GlyphAdjust>("[3, 1, 2]").value(), adj(3, 1, 2));
  EXPECT_EQ(error_of<GlyphAdjust>("[3, 1]"), "invalid length 2, expected struct GlyphAdjust with 8 elements");
}

TEST(GlyphAdjust, LetterTransform) {
  // By hand, x is 0 - 2 + 3 = 1 and y is 3 + 0 - 2 = 1. The cosine of 90 degrees comes out as a
  // tiny non-zero number, hence the tolerance below.
  const GlyphAdjust g{0, 3, -2, 2, 90, 1.5, 0, std::nullopt};
  const Pt p = g.apply({1, 1});
  // x' = x*s*w*cos r - y*s*sin r + dx, y' = x*s*w*sin r + y*s*cos r + dy with r = 90 degrees.
  EXPECT_NEAR(p.x, 0.0 - 2 + 3, 1e-12);
  EXPECT_NEAR(p.y, 3 + 0.0 - 2, 1e-12);
  const Pt q = GlyphAdjust{0, 0, 0, 2, 0, 1.5, 0, std::nullopt}.apply({1, 1});
  EXPECT_EQ(q, (Pt{3, 2}));  // width stretches x only, on top of scale
  EXPECT_EQ(GlyphAdjust{}.apply({1.25, -3}), (Pt{1.25, -3}));
  // Index 1 appears twice; the lookup returns the first match in list order, so dx is 5 and not 9.
  // An index without an entry gives null.
  const std::vector<GlyphAdjust> list{adj(1, 5, 0), adj(0, 1, 0), adj(1, 9, 0)};
  ASSERT_NE(adjust_for(list, 1), nullptr);
  EXPECT_EQ(adjust_for(list, 1)->dx, 5);
  EXPECT_EQ(adjust_for(list, 2), nullptr);
}

std::vector<std::uint64_t> indexes(const std::vector<GlyphAdjust>& g) {
  std::vector<std::uint64_t> out;
  for (const auto& a : g) out.push_back(a.index);
  return out;
}

TEST(Lettering, MakeGivesTheNewLetteringDefaults) {
  const Lettering l = Lettering::make("Hi\nthere", {3, -4}, 12.5);
  Lettering want;
  want.text = "Hi\nthere";
  want.origin = {3, -4};
  want.height = 12.5;
  want.letter_spacing = 0.6;
  want.line_spacing = 1.5;
  want.rotation = 0;
  want.font = std::nullopt;
  want.align = Align::Left;
  want.baseline = StraightBaseline{};
  want.kerning = true;
  EXPECT_EQ(l, want);
  EXPECT_TRUE(l.glyphs.empty());
}

// Indexes in the common beginning stay, those in the common end shift by the change in length, and
// those between are dropped. From "abcd" to "acd" the beginning is "a" and the end "cd": 0 stays,
// 1 is dropped, 2 and 3 become 1 and 2.
TEST(RemapGlyphs, CarriesAdjustmentsAcrossTextEdits) {
  struct Case {
    const char* old_text;
    const char* new_text;
    std::vector<std::uint64_t> before;
    std::vector<std::uint64_t> after;
  };
  const Case cases[] = {
      {"abcd", "aXcd", {0, 1, 2, 3}, {0, 2, 3}},        // second letter replaced
      {"abcd", "abXcd", {0, 1, 2, 3}, {0, 1, 3, 4}},    // one inserted after the second
      {"abcd", "abcdef", {0, 1, 2, 3}, {0, 1, 2, 3}},   // two appended
      {"abcd", "acd", {0, 1, 2, 3}, {0, 1, 2}},         // second deleted
      {"Hello", "Help", {0, 1, 2, 3, 4}, {0, 1, 2}},
      {"abc", "abXc", {2}, {3}},
      {"ab", "xab", {0, 1}, {1, 2}},
      {"aaa", "aa", {0, 1, 2}, {0, 1}},                 // the suffix may not reach into the prefix
      {"é1", "é2", {0, 1}, {0}},                        // characters, not bytes
      {"aéb", "aéXb", {0, 1, 2}, {0, 1, 3}},
      {"abc", "abc", {2, 0, 2}, {2, 0, 2}},             // order and repeats kept
      {"", "ab", {0}, {2}},
      {"ab", "", {0, 1}, {}},
      {"ab", "ab", {9}, {9}},                           // past the end: in the common end, shifted by 0
  };
  for (const auto& c : cases) {
    std::vector<GlyphAdjust> before;
    // dx carries the old index as a mark, so a remapped adjustment can be matched to one it came
    // from.
    for (auto i : c.before) before.push_back(adj(i, static_cast<double>(i), 0));
    const auto after = remap_glyphs(before, c.old_text, c.new_text);
    EXPECT_EQ(indexes(after), c.after) << c.old_text << " -> " << c.new_text;
    // Everything but the index is carried unchanged.
    for (const auto& a : after) {
      EXPECT_TRUE(std::any_of(before.begin(), before.end(), [&](const GlyphAdjust& b) { return b.dx == a.dx; }));
    }
  }
}

TEST(RemapGlyphs, IndexesStayInsideTheNewTextOverRandomEdits) {
  std::srand(7);
  const std::string alphabet = "abé\n";
  auto random_text = [&] {
    std::string s;
    const int n = std::rand() % 6;
    for (int i = 0; i < n; ++i) {
      // The accented letter is appended as a whole string because it takes two bytes in UTF-8, and
      // picking it by byte index would split it.
      const int k = std::rand() % 3;
      s += k == 2 ? std::string("é") : std::string(1, alphabet[static_cast<std::size_t>(k)]);
    }
    return s;
  };
  for (int round = 0; round < 500; ++round) {
    const auto o = random_text();
    const auto n = random_text();
    const auto on = zorl::core::utf8::count(o);
    const auto nn = zorl::core::utf8::count(n);
    std::vector<GlyphAdjust> before;
    for (std::uint64_t i = 0; i < on; ++i) before.push_back(adj(i, 0, 0));
    const auto after = remap_glyphs(before, o, n);
    // With one adjustment per old letter, the survivors sit in the shared ends, which together
    // cannot be longer than the shorter text.
    EXPECT_LE(after.size(), std::min(on, nn));
    for (const auto& a : after) EXPECT_LT(a.index, nn) << o << " -> " << n;
  }
}

}  // namespace

}  // namespace lettering_test
