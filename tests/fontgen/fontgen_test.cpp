#include "fontgen/fontgen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "design/lettering.hpp"
#include "lettering/font.hpp"
#include "lettering/lettering.hpp"
#include "support/scratch.hpp"
#include "zorl/core/json.hpp"

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
namespace fontgen = tavelo::fontgen;
namespace lettering = tavelo::lettering;
using test_support::read_file;
using test_support::Scratch;
using test_support::write_file;

// The built-in outline font as a file on disk, the way a person hands one over.
fs::path sans_file(const Scratch& scratch) {
  const auto bytes = lettering::builtin_font();
  const fs::path path = scratch / "Sans.ttf";
  write_file(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  return path;
}

fontgen::StitchFontRequest request_for(const fs::path& font, std::string letters, double height = 10.0) {
  return {font.string(), std::move(letters), "Sans", "Free to use.", height};
}

zorl::core::json::Value font_json(const fs::path& folder) {
  auto value = zorl::core::json::parse(read_file(folder / "font.json"));
  EXPECT_TRUE(value.has_value());
  return value ? *value : zorl::core::json::Value{};
}

// Twice the area over the perimeter of a letter as make-font lays it out: the stroke
// width that decides the font's height range.
double stroke_width(const fs::path& font, const char* ch, double height) {
  lettering::FontCache cache;
  auto l = tavelo::design::Lettering::make(ch, {0, 0}, height);
  l.font = font.string();
  l.kerning = false;
  const auto glyphs = cache.layout_text(l);
  EXPECT_EQ(glyphs.size(), 1u) << ch;
  if (glyphs.empty()) return 0;
  double perimeter = 0;
  for (const auto& ring : glyphs[0].outline)
    for (std::size_t i = 0; i < ring.size(); ++i)
      perimeter += tavelo::geom::Pt::dist(ring[i], ring[(i + 1) % ring.size()]);
  double area = 0;  // the shoelace sum: outer rings and holes wind opposite ways
  for (const auto& ring : glyphs[0].outline)
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const auto a = ring[i], b = ring[(i + 1) % ring.size()];
      area += a.x * b.y - b.x * a.y;
    }
  return 2 * std::abs(area / 2) / perimeter;
}

TEST(MakeStitchFont, WritesBothLetterKindsAndLaysOutThroughTheLoader) {
  Scratch scratch;
  const fs::path out = scratch / "made" / "Sans";
  const auto made = fontgen::make_stitch_font(request_for(sans_file(scratch), "A B\tg\n'"), out);
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_EQ(*made, 4u);
  for (const char* stem : {"U+0041", "U+0042", "U+0067", "U+0027"}) {
    EXPECT_TRUE(fs::exists(out / (std::string(stem) + ".json"))) << stem;
    EXPECT_TRUE(fs::exists(out / (std::string(stem) + ".dst"))) << stem;
  }
  EXPECT_FALSE(fs::exists(out / "U+0020.json"));

  const auto font = lettering::StitchFont::load(out);
  ASSERT_TRUE(font) << font.error().message;
  EXPECT_EQ(font->name, "Sans");
  EXPECT_EQ(font->len(), 4u);
  EXPECT_TRUE(font->is_vector());
  EXPECT_FALSE(font->size_problem(10.0)) << *font->size_problem(10.0);
  EXPECT_TRUE(font->size_problem(0.5));

  lettering::FontCache cache;
  tavelo::design::Lettering text = tavelo::design::Lettering::make("AB g", {0, 0}, 10.0);
  text.font = std::string(tavelo::design::stitched_prefix) + out.string();
  const auto glyphs = cache.layout_text(text);
  ASSERT_EQ(glyphs.size(), 3u);
  for (const auto& glyph : glyphs) {
    ASSERT_TRUE(glyph.pieces.has_value());
    ASSERT_EQ(glyph.pieces->size(), 1u);
    EXPECT_EQ(glyph.pieces->front().style, tavelo::design::params::Style::SatinFill);
  }
  EXPECT_LT(glyphs[0].at.x, glyphs[1].at.x);
  EXPECT_LT(glyphs[1].at.x, glyphs[2].at.x);
}

TEST(MakeStitchFont, FontJsonKeysValuesAndBaselines) {
  Scratch scratch;
  const fs::path font = sans_file(scratch);
  const fs::path out = scratch / "out";
  ASSERT_TRUE(fontgen::make_stitch_font(request_for(font, "Ag'", 12.5), out));
  const std::string text = read_file(out / "font.json");
  // Alphabetical, pretty-printed with two spaces.
  std::size_t last = 0;
  for (const char* key : {"baselines", "cap_height_mm", "generated_by", "letter_spacing_mm", "license",
                          "max_height_mm", "min_height_mm", "name", "space_mm"}) {
    const std::size_t at = text.find("\"" + std::string(key) + "\":");
    ASSERT_NE(at, std::string::npos) << key;
    EXPECT_GT(at, last) << key;
    last = at;
  }
  EXPECT_NE(text.find("\n  \"cap_height_mm\": 12.5"), std::string::npos);

  const auto json = font_json(out);
  EXPECT_EQ(json["generated_by"], "Tavelo make-font from Sans.ttf");
  EXPECT_EQ(json["license"], "Free to use.");
  EXPECT_DOUBLE_EQ(json["letter_spacing_mm"].get<double>(), 1.5);
  ASSERT_TRUE(json["space_mm"].is_number());
  EXPECT_GT(json["space_mm"].get<double>(), 1.0);
  EXPECT_LT(json["space_mm"].get<double>(), 6.0);
  // The descender hangs below the baseline, the apostrophe stands wholly above it; the
  // capital rests on it, give or take the satin's pull compensation.
  const auto& baselines = json["baselines"];
  ASSERT_TRUE(baselines.contains("U+0067"));
  EXPECT_GT(baselines["U+0067"].get<double>(), 1.0);
  ASSERT_TRUE(baselines.contains("U+0027"));
  EXPECT_LT(baselines["U+0027"].get<double>(), -5.0);
  EXPECT_LT(baselines.value("U+0041", 0.0), 0.3) << baselines.dump();
  for (const auto& [stem, b] : baselines.items()) {
    const double v = b.get<double>();
    EXPECT_DOUBLE_EQ(v, std::round(v * 100) / 100) << stem;
  }
}

TEST(MakeStitchFont, HeightRangeComesFromTheStrokeWidthQuartiles) {
  Scratch scratch;
  const fs::path font = sans_file(scratch);
  // Punctuation gives no width sample.
  ASSERT_TRUE(fontgen::make_stitch_font(request_for(font, ".,!"), scratch / "punct"));
  const auto punct = font_json(scratch / "punct");
  EXPECT_TRUE(punct["min_height_mm"].is_null());
  EXPECT_TRUE(punct["max_height_mm"].is_null());

  // Four samples: the minimum from the second thinnest, the maximum from the thickest.
  ASSERT_TRUE(fontgen::make_stitch_font(request_for(font, "IlMW"), scratch / "four"));
  std::vector<double> widths;
  for (const char* ch : {"I", "l", "M", "W"}) widths.push_back(stroke_width(font, ch, 10.0));
  std::ranges::sort(widths);
  const auto four = font_json(scratch / "four");
  EXPECT_NEAR(four["min_height_mm"].get<double>(), std::round(0.8 * 10 / widths[1] * 10) / 10, 0.1001);
  EXPECT_NEAR(four["max_height_mm"].get<double>(), std::round(8 * 10 / widths[3] * 10) / 10, 0.1001);
  EXPECT_LT(four["min_height_mm"].get<double>(), 10.0);
  EXPECT_GT(four["max_height_mm"].get<double>(), 10.0);
}

TEST(MakeStitchFont, ALetterDroppedForNoStitchesStillShapesTheHeightRange) {
  // At 0.2 mm the built-in A still sews but the round O gives the satin fill nothing.
  Scratch scratch;
  const fs::path font = sans_file(scratch);
  const double h = 0.2;
  const auto made = fontgen::make_stitch_font(request_for(font, "AO", h), scratch / "out");
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_EQ(*made, 1u);
  EXPECT_TRUE(fs::exists(scratch / "out" / "U+0041.dst"));
  EXPECT_FALSE(fs::exists(scratch / "out" / "U+004F.json"));
  EXPECT_FALSE(fs::exists(scratch / "out" / "U+004F.dst"));
  // Two samples: the thinner gives the minimum, the thicker the maximum.
  const double a = stroke_width(font, "A", h), o = stroke_width(font, "O", h);
  const auto json = font_json(scratch / "out");
  const double thin = std::min(a, o), thick = std::max(a, o);
  EXPECT_NEAR(json["min_height_mm"].get<double>(), std::round(0.8 * h / thin * 10) / 10, 0.1001);
  EXPECT_NEAR(json["max_height_mm"].get<double>(), std::round(8 * h / thick * 10) / 10, 0.1001);
  // With the A's sample alone both come from it.
  ASSERT_TRUE(fontgen::make_stitch_font(request_for(font, "A", h), scratch / "alone"));
  const auto alone = font_json(scratch / "alone");
  EXPECT_GT(std::abs(alone["min_height_mm"].get<double>() - json["min_height_mm"].get<double>()) +
                std::abs(alone["max_height_mm"].get<double>() - json["max_height_mm"].get<double>()),
            0.5);
}

TEST(MakeStitchFont, ALetterCutShortAtThePointCapIsDropped) {
  // At 5 m the satin fill of an I needs more needle points than one object keeps; the
  // dash beside it stays well below.
  Scratch scratch;
  const fs::path font = sans_file(scratch);
  const auto made = fontgen::make_stitch_font(request_for(font, "-I", 5000.0), scratch / "out");
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_EQ(*made, 1u);
  EXPECT_TRUE(fs::exists(scratch / "out" / "U+002D.dst"));
  EXPECT_FALSE(fs::exists(scratch / "out" / "U+0049.json"));
  EXPECT_FALSE(fs::exists(scratch / "out" / "U+0049.dst"));
  // Like a letter without stitches, its width sample, the only one, still counts.
  const auto json = font_json(scratch / "out");
  EXPECT_TRUE(json["min_height_mm"].is_number()) << json.dump();
  EXPECT_TRUE(json["max_height_mm"].is_number()) << json.dump();

  const auto alone = fontgen::make_stitch_font(request_for(font, "I", 5000.0), scratch / "alone");
  ASSERT_FALSE(alone);
  EXPECT_EQ(alone.error().message, "\"" + font.string() + "\" has none of the requested letters");
}

TEST(MakeStitchFont, LettersTheFontLacksAndRepeatsAndUnreadableFonts) {
  Scratch scratch;
  const fs::path font = sans_file(scratch);
  // A repeated letter is made twice; a character without a glyph leaves no file.
  const auto twice = fontgen::make_stitch_font(request_for(font, "AA\u4e00"), scratch / "twice");
  ASSERT_TRUE(twice);
  EXPECT_EQ(*twice, 2u);
  EXPECT_FALSE(fs::exists(scratch / "twice" / "U+4E00.json"));
  EXPECT_FALSE(fs::exists(scratch / "twice" / "U+4E00.dst"));

  // A font that does not read is refused before the folder is made: the built-in
  // letters would pass for the font asked for. A family name is no file either.
  const std::string missing = (scratch / "missing" / "Serif.otf").string();
  const struct {
    std::string font;
    std::string message;
  } unreadable[] = {
      {missing, "could not open " + missing + ": No such file or directory"},
      {"Serif", "could not open Serif: No such file or directory"},
      {scratch.path().string(), "could not open " + scratch.path().string() + ": Is a directory"},
  };
  for (const auto& u : unreadable) {
    const auto refused = fontgen::make_stitch_font({u.font, "Hi", "Serif", "", 10.0}, scratch / "fallback" / "out");
    ASSERT_FALSE(refused) << u.font;
    EXPECT_EQ(refused.error().message, u.message);
    EXPECT_FALSE(fs::exists(scratch / "fallback")) << u.font;
  }
  // The built-in font by its own name is a font.
  ASSERT_TRUE(fontgen::make_stitch_font({"Built-in Sans", "Hi", "Sans", "", 10.0}, scratch / "builtin"));

  // A file that is no font gives no letters at all, and leaves no folder.
  write_file(scratch / "junk.ttf", "not a font");
  const auto junk = fontgen::make_stitch_font(request_for(scratch / "junk.ttf", "AB"), scratch / "junk");
  ASSERT_FALSE(junk);
  EXPECT_EQ(junk.error().message, "\"" + (scratch / "junk.ttf").string() + "\" has none of the requested letters");
  EXPECT_FALSE(fs::exists(scratch / "junk"));

  // White space alone asks for nothing; the folder made for it is gone again, the
  // folder it was to be made in stays.
  fs::create_directories(scratch / "kept");
  EXPECT_FALSE(fontgen::make_stitch_font(request_for(font, " \n\t\u3000"), scratch / "kept" / "a" / "blank"));
  EXPECT_FALSE(fs::exists(scratch / "kept" / "a"));
  EXPECT_TRUE(fs::is_directory(scratch / "kept"));
}

TEST(MakeStitchFont, AnOutputFolderThatCannotBeMadeIsNamed) {
  Scratch scratch;
  write_file(scratch / "file", "x");
  const fs::path out = scratch / "file" / "font";
  const auto made = fontgen::make_stitch_font(request_for(sans_file(scratch), "A"), out);
  ASSERT_FALSE(made);
  EXPECT_TRUE(made.error().message.starts_with(out.string() + ": ")) << made.error().message;
}

TEST(WriteVector, RoundsToThreeDecimalsAndKeepsTheKeyOrder) {
  Scratch scratch;
  using tavelo::geom::Pt;
  const std::vector<lettering::GlyphPiece> pieces{
      {lettering::PieceShape{lettering::PieceShape::Satin{{{0.12345, 1.0625}, {2.0, 3.0}},
                                                          {{0.5, -1.0625}, {2.5, 3.33333}},
                                                          {{{0.1, 0.1}, {0.6, 0.2}}}}},
       tavelo::design::params::Style::Satin, tavelo::design::params::Params::for_style(tavelo::design::params::Style::Satin)},
      {lettering::PieceShape{lettering::PieceShape::Run{{{1.23456789, -7.0004}, {2, 2}}}},
       tavelo::design::params::Style::Run, tavelo::design::params::Params::for_style(tavelo::design::params::Style::Run)},
  };
  ASSERT_TRUE(fontgen::write_vector(scratch.path(), "U+0041", pieces));
  const std::string text = read_file(scratch / "U+0041.json");
  EXPECT_EQ(text.find_first_of(" \n"), std::string::npos);
  EXPECT_TRUE(text.starts_with("{\"pieces\":[{\"shape\":{\"Satin\":{\"left\":")) << text.substr(0, 60);
  EXPECT_LT(text.find("\"style\""), text.find("\"params\""));
  EXPECT_LT(text.find("\"left\""), text.find("\"right\""));
  EXPECT_LT(text.find("\"right\""), text.find("\"rungs\""));
  EXPECT_FALSE(std::regex_search(text, std::regex(R"([0-9]\.[0-9]{4})"))) << text;

  const auto read = lettering::read_vector_glyph(text);
  ASSERT_TRUE(read) << read.error().message;
  const auto& satin = std::get<lettering::PieceShape::Satin>(read->pieces[0].shape.value);
  EXPECT_EQ(satin.left[0], (Pt{0.123, 1.063}));  // halves away from zero
  EXPECT_EQ(satin.right[0], (Pt{0.5, -1.063}));
  const auto& run = std::get<lettering::PieceShape::Run>(read->pieces[1].shape.value);
  EXPECT_EQ(run.pts[0], (Pt{1.235, -7.0}));
  EXPECT_EQ(read->pieces[0].params, pieces[0].params);

  // A folder that is a file cannot take the letter.
  write_file(scratch / "flat", "x");
  EXPECT_FALSE(fontgen::write_vector(scratch / "flat", "U+0041", pieces));
}

}  // namespace
