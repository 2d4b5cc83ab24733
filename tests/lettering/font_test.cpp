/*
 * Checks the reading of a stitch font: letter file names, the font.json metadata, drawn letters in
 * JSON, and the loading of a whole folder. The loading tests write a font.json and some letters
 * into a scratch folder, call StitchFont::load, and inspect the stitched and vector maps it fills.
 * Stitched letters are real DST bytes made by the program's own writer in 0.1 mm units, while
 * loaded letters are in millimetres with y growing downwards and the baseline at 0. Error texts
 * and size notes are compared word for word in many places, so a change of wording shows up here.
 */
#include "lettering/font.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "formats/formats.hpp"
#include "support/scratch.hpp"

namespace {

using tavelo::design::ManualCmd;
using tavelo::lettering::GlyphPiece;
using tavelo::lettering::LetterKind;
using tavelo::lettering::PieceShape;
using tavelo::lettering::StitchFont;
using tavelo::pattern::Cmd;
using tavelo::pattern::Pattern;
using test_support::Scratch;
using test_support::write_file;
namespace lettering = tavelo::lettering;
namespace formats = tavelo::formats;

// A DST file of the stitches, in 0.1 mm units.
std::string dst_of(std::vector<tavelo::pattern::Stitch> stitches) {
  Pattern p;
  // The End record sits on the last stitch so that it adds no travel, or at the origin when there
  // are no stitches. The record is built before push_back runs, so back() still means the last
  // real stitch.
  stitches.push_back({stitches.empty() ? 0 : stitches.back().x, stitches.empty() ? 0 : stitches.back().y, Cmd::End});
  p.stitches = std::move(stitches);
  auto bytes = formats::write(formats::Format::Dst, p, "letter");
  EXPECT_TRUE(bytes.has_value());
  // The range constructor keeps zero bytes, which a C string would stop at.
  return std::string(bytes->begin(), bytes->end());
}

// Holds just the two required keys. It is the default for Folder, so tests that do not care about
// metadata get a 10 mm font.
const char* const minimal_meta = R"({"name":"Script","cap_height_mm":10})";

TEST(LetterNames, AcceptsAndSkips) {
  struct Case {
    const char* name;
    bool letter;
    char32_t ch;
    LetterKind kind;
  };
  // The prefix must be a capital "U+", while the hex digits and the extension may be in either
  // case. One further plus is accepted if digits follow. Surrogates such as D800 and values above
  // 10FFFF are refused, and 100000000 is one more than 32 bits can hold, so a wrapping parser
  // would read it as 0. A json extension means a drawn letter; dst, pes and svg count as stitched.
  const Case cases[] = {
      {"U+41.dst", true, U'A', LetterKind::Stitched},
      {"U+0041.DST", true, U'A', LetterKind::Stitched},
      {"U+0041.Json", true, U'A', LetterKind::Vector},
      {"U+00e9.dst", true, U'\u00e9', LetterKind::Stitched},
      {"U++1F600.pes", true, U'\U0001F600', LetterKind::Stitched},
      {"U+10FFFF.svg", true, U'\U0010FFFF', LetterKind::Stitched},
      {"u+0041.dst", false, 0, {}},
      {"U+.dst", false, 0, {}},
      {"U++.dst", false, 0, {}},
      {"U+D800.json", false, 0, {}},
      {"U+110000.json", false, 0, {}},
      {"U+100000000.json", false, 0, {}},
      {"U+0041", false, 0, {}},
      {"U+0041.txt", false, 0, {}},
      {"U+0041.", false, 0, {}},
      {"U+00G1.dst", false, 0, {}},
      {"U+ 41.dst", false, 0, {}},
      {".dst", false, 0, {}},
      {"A.dst", false, 0, {}},
      {"U+41\xff.dst", false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = lettering::parse_letter_name(c.name);
    ASSERT_EQ(got.has_value(), c.letter);
    // Refused names carry placeholder values for ch and kind, which must not be compared.
    if (!got) continue;
    EXPECT_EQ(got->ch, c.ch);
    EXPECT_EQ(got->kind, c.kind);
  }
  // The stem keeps the file's own spelling and loses just the extension; font.json uses such stems
  // as keys.
  EXPECT_EQ(lettering::parse_letter_name("U+0041.DST")->stem, "U+0041");
  // Written names are padded to four hex digits, so A is 0041, while longer code points such as
  // 1F600 keep their five.
  EXPECT_EQ(lettering::letter_file_name(U'A', "dst"), "U+0041.dst");
  EXPECT_EQ(lettering::letter_file_name(U'\U0001F600', "json"), "U+1F600.json");
}

TEST(FontMetaJson, MinimalIsComplete) {
  const auto meta = lettering::read_font_meta(R"({"name": "A", "cap_height_mm": 10})");
  ASSERT_TRUE(meta.has_value()) << meta.error().message;
  EXPECT_EQ(meta->name, "A");
  EXPECT_EQ(meta->cap_height_mm, 10.0);
  EXPECT_EQ(meta->letter_spacing_mm, 0.0);
  EXPECT_EQ(meta->license, "");
  // One check covers three optionals: it fails if one of them is set.
  EXPECT_FALSE(meta->space_mm || meta->min_height_mm || meta->max_height_mm);
  EXPECT_TRUE(meta->baselines.empty());
}

TEST(FontMetaJson, Strictness) {
  struct Case {
    const char* text;
    const char* names;  // a word the error must contain; nullptr when the text is accepted
  };
  // Null is accepted for space_mm and the two height limits, but not for letter_spacing_mm or
  // license, which may merely be left out. Repeated keys are refused both at the top level and
  // inside baselines, and the error names the key. Unknown keys pass, whatever their value type.
  // The last row lacks its closing brace.
  const Case cases[] = {
      {R"({"name":"A"})", "cap_height_mm"},
      {R"({"cap_height_mm":10})", "name"},
      {R"({"name":"A","cap_height_mm":10,"letter_spacing_mm":null})", "null"},
      {R"({"name":"A","cap_height_mm":10,"space_mm":null,"min_height_mm":null,"max_height_mm":null})", nullptr},
      {R"({"name":"A","cap_height_mm":10,"name":"B"})", "name"},
      {R"({"name":"A","cap_height_mm":10,"baselines":{"U+0067":1,"U+0067":2}})", "U+0067"},
      {R"({"name":"A","cap_height_mm":"10"})", "string"},
      {R"({"name":"A","cap_height_mm":10,"license":null})", "null"},
      {R"({"name":"A","cap_height_mm":10,"baselines":{"U+0067":"x"}})", "string"},
      {R"({"name":"A","cap_height_mm":10,"extra":[1,2]})", nullptr},
      {R"({"name":"A","cap_height_mm":10,"generated_by":"make-font"})", nullptr},
      {R"({"name":"A","cap_height_mm":10)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto meta = lettering::read_font_meta(c.text);
    if (c.names == nullptr) {
      // The streamed message is evaluated just when the check fails, which is the one time error()
      // may be asked for.
      EXPECT_TRUE(meta.has_value()) << meta.error().message;
    } else {
      ASSERT_FALSE(meta.has_value());
      EXPECT_NE(meta.error().message.find(c.names), std::string::npos) << meta.error().message;
    }
  }
}

TEST(FontMetaJson, WritesAlphabeticalAndReadsBack) {
  lettering::FontMeta meta;
  meta.name = "Script";
  meta.cap_height_mm = 10;
  meta.license = "OFL";
  meta.space_mm = 3.5;
  meta.baselines["U+0067"] = 2.5;
  const std::string text = lettering::write_font_meta(meta);
  // The whole text is pinned: keys in alphabetical order, two-space indent, whole numbers with
  // ".0" and no newline at the end. Unset space and height limits are written as null, while the
  // unset advances, kerning and generated_by are left out.
  EXPECT_EQ(text,
            "{\n  \"baselines\": {\n    \"U+0067\": 2.5\n  },\n  \"cap_height_mm\": 10.0,\n  \"letter_spacing_mm\": 0.0,\n"
            "  \"license\": \"OFL\",\n  \"max_height_mm\": null,\n  \"min_height_mm\": null,\n  \"name\": \"Script\",\n"
            "  \"space_mm\": 3.5\n}");
  EXPECT_EQ(lettering::read_font_meta(text).value(), meta);
}

TEST(VectorGlyphJson, Pieces) {
  // A list of two points, pasted wherever a rail, a rung, a ring or a run needs one.
  const std::string pt = R"([{"x":0,"y":0},{"x":1,"y":-1}])";
  struct Case {
    std::string shape;
    bool ok;
  };
  // A shape is an object with exactly one key, spelled with a capital. Both rails of a Satin are
  // required and its rungs are optional. Extra fields such as "colour" are ignored, but a repeated
  // field, a point without y or the bare string "Satin" fails.
  const Case cases[] = {
      {R"({"Satin":{"left":)" + pt + R"(,"right":)" + pt + "}}", true},
      {R"({"Satin":{"left":)" + pt + R"(,"right":)" + pt + R"(,"rungs":[)" + pt + "]}}", true},
      {R"({"Satin":{"left":)" + pt + "}}", false},
      {R"({"Satin":{"left":)" + pt + R"(,"right":)" + pt + R"(},"Run":{"pts":)" + pt + "}}", false},
      {R"({"satin":{"left":)" + pt + R"(,"right":)" + pt + "}}", false},
      {R"("Satin")", false},
      {R"({"Run":{"pts":)" + pt + R"(,"colour":"red"}})", true},
      {R"({"Run":{"pts":[{"x":0}]}})", false},
      {R"({"Fill":{"rings":[)" + pt + "]}}", true},
      {R"({"Fill":{"rings":[],"rings":[]}})", false},
  };
  for (const Case& c : cases) {
    // The style is "Satin" even for the Run and Fill rows, so an accepted row also shows that
    // reading does not tie the style to the shape.
    const std::string text = R"({"pieces":[{"shape":)" + c.shape + R"(,"style":"Satin","params":{}}]})";
    SCOPED_TRACE(text);
    const auto glyph = lettering::read_vector_glyph(text);
    EXPECT_EQ(glyph.has_value(), c.ok) << (glyph ? "" : glyph.error().message);
  }
  const auto satin = lettering::read_vector_glyph(
      R"({"pieces":[{"shape":{"Satin":{"left":[{"x":0,"y":0}],"right":[{"x":1,"y":0}]}},"style":"Satin","params":{}}]})");
  ASSERT_TRUE(satin.has_value());
  // Rungs left out of the JSON come back as an empty list.
  EXPECT_TRUE(std::get<PieceShape::Satin>(satin->pieces[0].shape.value).rungs.empty());
  // The params key is required, even if its object is empty; the next line shows that an unknown
  // style name is refused too.
  EXPECT_FALSE(lettering::read_vector_glyph(R"({"pieces":[{"shape":{"Run":{"pts":[]}},"style":"Run"}]})"));
  EXPECT_FALSE(lettering::read_vector_glyph(R"({"pieces":[{"shape":{"Run":{"pts":[]}},"style":"Sateen","params":{}}]})"));
}

// A folder made for each test, with a font.json and the letters it is given.
struct Folder {
  // The directory lives as long as the Folder, so a test that builds expected messages from its
  // path keeps the Folder in scope.
  Scratch scratch;
  explicit Folder(std::string_view meta = minimal_meta) { write_file(scratch / "font.json", meta); }
  void put(std::string_view name, std::string_view bytes) { write_file(scratch / name, bytes); }
  // Reads the folder as it is at the time of the call, so letters must be put in before it.
  tavelo::Result<StitchFont> load() const { return StitchFont::load(scratch.path()); }
};

// A drawn letter with one Run from (x0, -3) to (x1, 0), so its width is x1 - x0. std::to_string
// writes six decimals, which is valid JSON.
std::string run_letter(double x0, double x1) {
  return R"({"pieces":[{"shape":{"Run":{"pts":[{"x":)" + std::to_string(x0) + R"(,"y":-3},{"x":)" +
         std::to_string(x1) + R"(,"y":0}]}},"style":"Run","params":{}}]})";
}

TEST(StitchFontLoad, SmallFolderIsReadAndJudged) {
  Folder f(R"({"name":"Script","cap_height_mm":10,"letter_spacing_mm":0.4,"license":"free","space_mm":3,
              "baselines":{"U+0067":2.5,"U+67":9}})");
  // A: stitches from x 12.0 to 19.5 and y -3.0 to 7.0 mm.
  f.put("U+0041.dst", dst_of({{120, -30, Cmd::Stitch}, {195, 70, Cmd::Stitch}, {150, 0, Cmd::Stitch}}));
  f.put("U+0067.dst", dst_of({{0, 0, Cmd::Stitch}, {40, 50, Cmd::Stitch}}));
  f.put("notes.txt", "not a letter");
  f.put("U+0042.txt", "not a letter");
  auto font = f.load();
  ASSERT_TRUE(font.has_value()) << font.error().message;
  EXPECT_EQ(font->name, "Script");
  EXPECT_EQ(font->license, "free");
  EXPECT_EQ(font->space_mm, 3.0);
  EXPECT_EQ(font->letter_spacing_mm, 0.4);
  EXPECT_EQ(font->design_height, 10.0);
  // The text file with a letter's name and the notes are passed over without an error; just A and
  // g count.
  EXPECT_EQ(font->len(), 2u);
  EXPECT_FALSE(font->is_vector());

  const auto& a = font->stitched.at(U'A');
  // Without an advance of its own a letter advances by its width, here 19.5 - 12.0 = 7.5 mm.
  EXPECT_DOUBLE_EQ(a.advance, 7.5);
  // The bounds start far outside the letter on the wrong side, so the first stitch replaces them.
  double minx = 1e9, maxx = -1e9, miny = 1e9, maxy = -1e9;
  for (const auto& m : a.stitches) {
    minx = std::min(minx, m.p.x), maxx = std::max(maxx, m.p.x);
    miny = std::min(miny, m.p.y), maxy = std::max(maxy, m.p.y);
  }
  EXPECT_NEAR(minx, 0.0, 1e-9);
  EXPECT_NEAR(maxx, 7.5, 1e-9);
  EXPECT_NEAR(miny, -10.0, 1e-9);
  EXPECT_NEAR(maxy, 0.0, 1e-9);
  ASSERT_GE(a.stitches.size(), 2u);
  // A letter opens with a jump to its first point and a stitch at that same point, so the needle
  // travels there before it sews.
  EXPECT_EQ(a.stitches[0].cmd, ManualCmd::Jump);
  EXPECT_EQ(a.stitches[0].p, a.stitches[1].p);

  // The g hangs 2.5 mm below the baseline; the entry under "U+67" names no file.
  double g_low = -1e9;
  for (const auto& m : font->stitched.at(U'g').stitches) g_low = std::max(g_low, m.p.y);
  EXPECT_NEAR(g_low, 2.5, 1e-9);

  // Judged against 8.0–12.0 mm, with 0.05 mm of tolerance each side.
  EXPECT_FALSE(font->size_problem(7.96));
  EXPECT_FALSE(font->size_problem(12.05));
  // A size that is not a number brings no complaint.
  EXPECT_FALSE(font->size_problem(std::nan("")));
  EXPECT_EQ(font->size_problem(7.94).value_or(""),
            "Script was digitized for 8.0\u201312.0 mm capitals. Scaled down this far, its stitches crowd together "
            "and can bunch or break needles.");
  EXPECT_EQ(font->size_problem(12.06).value_or(""),
            "Script was digitized for 8.0\u201312.0 mm capitals. Scaled up this far, its stitches spread apart and "
            "the fabric shows through.");
  EXPECT_EQ(font->size_note(), "Fixed stitches digitized at 10.0 mm; they sew as digitized at 8.0\u201312.0 mm capitals.");
}

TEST(StitchFontLoad, BaselineMovesAStitchedLetterDown) {
  Folder f(R"({"name":"S","cap_height_mm":10,"baselines":{"U+0041":2.0}})");
  f.put("U+0041.dst", dst_of({{120, -30, Cmd::Stitch}, {195, 70, Cmd::Stitch}}));
  auto font = f.load();
  ASSERT_TRUE(font.has_value()) << font.error().message;
  double lo = 1e9, hi = -1e9;
  for (const auto& m : font->stitched.at(U'A').stitches) lo = std::min(lo, m.p.y), hi = std::max(hi, m.p.y);
  // The letter spans -3.0 to 7.0 mm in its file. Resting it on the baseline takes off 7.0 and the
  // entry adds 2.0, which gives -8.0 to 2.0.
  EXPECT_NEAR(lo, -8.0, 1e-9);
  EXPECT_NEAR(hi, 2.0, 1e-9);
}

TEST(StitchFontLoad, VectorLetterMovesToZeroAndRungsDoNotWiden) {
  Folder f;
  f.put("U+0041.json",
        R"({"pieces":[{"shape":{"Satin":{"left":[{"x":-1,"y":0},{"x":-1,"y":-10}],"right":[{"x":4,"y":0},{"x":4,"y":-10}],
            "rungs":[[{"x":-3,"y":-5},{"x":6,"y":-5}]]}},"style":"Satin","params":{}}],"note":"ignored"})");
  // This file names the same A as the drawing above. The font still counts one letter and is a
  // vector font, so the drawing is the one that is used.
  f.put("U+0041.dst", dst_of({{0, 0, Cmd::Stitch}, {10, 0, Cmd::Stitch}}));
  // A drawn letter without points is left out of the font, even when its character is the space.
  f.put("U+0020.json", R"({"pieces":[{"shape":{"Run":{"pts":[]}},"style":"Run","params":{}}]})");
  auto font = f.load();
  ASSERT_TRUE(font.has_value()) << font.error().message;
  EXPECT_EQ(font->len(), 1u);
  EXPECT_TRUE(font->is_vector());
  EXPECT_FALSE(font->vector.contains(U' '));
  const auto& a = font->vector.at(U'A');
  // The width is taken from the rails, 4 - (-1) = 5. Counting the rung, which runs from -3 to 6,
  // would have given 9.
  EXPECT_DOUBLE_EQ(a.advance, 5.0);
  const auto& satin = std::get<PieceShape::Satin>(a.pieces.at(0).shape.value);
  EXPECT_EQ(satin.left[0], (tavelo::geom::Pt{0, 0}));
  EXPECT_EQ(satin.left[1], (tavelo::geom::Pt{0, -10}));
  EXPECT_EQ(satin.right[0], (tavelo::geom::Pt{5, 0}));
  // The rung gets the same shift of +1 as the rails, so it still crosses them in the same place
  // although it reaches below x = 0.
  EXPECT_EQ(satin.rungs[0][0], (tavelo::geom::Pt{-2, -5}));
  EXPECT_EQ(satin.rungs[0][1], (tavelo::geom::Pt{7, -5}));
}

// A letter with its own advance keeps where it stood beside its origin (x = 0 of its
// file) as its bearing; kerning keys name two stems, and keys that do not are ignored.
TEST(StitchFontLoad, OwnAdvancesKeepTheOriginAndKerningPairsTheirLetters) {
  // Two kerning keys are valid. "U+0042 U+41" counts because stems are read as code points, so the
  // short spelling still means A. A single stem, plain letters, three stems or a doubled space
  // make a key that is ignored. The advance for U+0043 has no letter file to belong to.
  Folder f(R"({"name":"S","cap_height_mm":10,"advances":{"U+0041":7,"U+0042":-1,"U+0043":3.5},
              "kerning":{"U+0041 U+0042":-1.5,"U+0042 U+41":0.5,"U+0041":3,"A B":2,"U+0041 U+0042 U+0043":4,
                         "U+0041  U+0042":5}})");
  f.put("U+0041.json",
        R"({"pieces":[{"shape":{"Run":{"pts":[{"x":-2,"y":0},{"x":4,"y":-10}]}},"style":"Run","params":{}}]})");
  // B: stitches from x 1.2 to 3.0 mm; a negative advance counts as 0.
  f.put("U+0042.dst", dst_of({{12, 0, Cmd::Stitch}, {30, -100, Cmd::Stitch}}));
  // D has the same stitches as B but no entry under advances, which sets the two behaviours side
  // by side.
  f.put("U+0044.dst", dst_of({{12, 0, Cmd::Stitch}, {30, -100, Cmd::Stitch}}));
  auto font = f.load();
  ASSERT_TRUE(font.has_value()) << font.error().message;
  const auto& a = font->vector.at(U'A');
  // The drawing spans -2 to 4, so its measured width stays 6 while the font's own advance of 7 is
  // kept beside it. The points move to start at 0, and the shift is remembered as the bearing of
  // -2.
  EXPECT_DOUBLE_EQ(a.advance, 6.0);
  EXPECT_EQ(a.own_advance, 7.0);
  EXPECT_DOUBLE_EQ(a.bearing, -2.0);
  EXPECT_EQ(std::get<PieceShape::Run>(a.pieces.at(0).shape.value).pts.front(), (tavelo::geom::Pt{0, 0}));
  const auto& b = font->stitched.at(U'B');
  EXPECT_EQ(b.own_advance, 0.0);
  // B starts 1.2 mm right of its origin, and that gap survives as the bearing.
  EXPECT_NEAR(b.bearing, 1.2, 1e-9);
  const auto& d = font->stitched.at(U'D');
  EXPECT_FALSE(d.own_advance);
  // Without an own advance the distance from the origin is dropped, so D has bearing 0 although
  // its file also starts at 1.2 mm.
  EXPECT_DOUBLE_EQ(d.bearing, 0.0);
  EXPECT_DOUBLE_EQ(font->kern(U'A', U'B'), -1.5);
  // Pairs are ordered: A before B and B before A have separate values. A pair without an entry
  // gives 0.
  EXPECT_DOUBLE_EQ(font->kern(U'B', U'A'), 0.5);
  EXPECT_DOUBLE_EQ(font->kern(U'A', U'A'), 0.0);
  EXPECT_EQ(font->kerning.size(), 2u);

  // Written back, the two maps keep their place in the alphabetical order.
  lettering::FontMeta meta;
  meta.name = "S";
  meta.cap_height_mm = 10;
  meta.advances = {{"U+0041", 7}};
  meta.kerning = {{"U+0041 U+0042", -1.5}};
  meta.generated_by = "test";
  const std::string text = lettering::write_font_meta(meta);
  // Comparing the positions of the keys checks their order without pinning the whole text; the
  // round trip below checks the values.
  EXPECT_LT(text.find("\"advances\""), text.find("\"cap_height_mm\""));
  EXPECT_LT(text.find("\"generated_by\""), text.find("\"kerning\"")) << text;
  EXPECT_LT(text.find("\"kerning\""), text.find("\"letter_spacing_mm\""));
  auto back = lettering::read_font_meta(text);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, meta);
}

TEST(StitchFontLoad, VectorSizeRules) {
  struct Case {
    const char* meta;
    double height;
    const char* problem;  // nullptr: fine
    const char* note;
  };
  // This note is expected when no minimum height is set, even if there is a maximum.
  const char* const free_note = "Stitched afresh at the size you set, with the digitizer's settings.";
  // Without limits a drawn font takes any height, here 0.01 and 1000 mm. A limit has the same 0.05
  // mm tolerance as for stitched fonts: 30.05 passes against 30 and 30.06 does not. In the
  // complaint a missing minimum reads as 0.0, while a missing maximum changes the wording to "or
  // taller".
  const Case cases[] = {
      {R"({"name":"V","cap_height_mm":10})", 1000.0, nullptr, free_note},
      {R"({"name":"V","cap_height_mm":10})", 0.01, nullptr, free_note},
      {R"({"name":"V","cap_height_mm":10,"max_height_mm":30})", 30.05, nullptr, free_note},
      {R"({"name":"V","cap_height_mm":10,"max_height_mm":30})", 30.06,
       "V was digitized for 0.0\u201330.0 mm capitals. Larger, its satin columns get wide enough to snag.", free_note},
      {R"({"name":"V","cap_height_mm":10,"min_height_mm":5})", 4.9,
       "V was digitized for 5.0 mm or taller capitals. Smaller, its satin columns get too narrow to sew cleanly.",
       "Digitized for 5.0 mm or taller capitals, and stitched afresh at the size you set."},
      {R"({"name":"V","cap_height_mm":10,"min_height_mm":5,"max_height_mm":20})", 20.0, nullptr,
       "Digitized for 5.0\u201320.0 mm capitals, and stitched afresh at the size you set."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meta);
    Folder f(c.meta);
    f.put("U+0049.json", run_letter(0, 1));
    auto font = f.load();
    ASSERT_TRUE(font.has_value()) << font.error().message;
    // Both sides turn "no problem" into the same word, so a missing complaint compares equal to a
    // null expectation.
    EXPECT_EQ(font->size_problem(c.height).value_or("fine"), c.problem ? c.problem : "fine") << c.height;
    EXPECT_EQ(font->size_note(), c.note);
  }
}

TEST(StitchFontLoad, DesignHeightHasAFloor) {
  Folder f(R"({"name":"Tiny","cap_height_mm":0.2})");
  f.put("U+0041.dst", dst_of({{0, 0, Cmd::Stitch}, {3, 0, Cmd::Stitch}}));
  auto font = f.load();
  ASSERT_TRUE(font.has_value()) << font.error().message;
  // A cap height of 0.2 mm is raised to 0.5. The range follows the raised value: 0.5 times 0.8 and
  // 1.2 gives 0.4 to 0.6.
  EXPECT_EQ(font->design_height, 0.5);
  EXPECT_EQ(font->size_note(), "Fixed stitches digitized at 0.5 mm; they sew as digitized at 0.4\u20130.6 mm capitals.");
}

TEST(StitchFontLoad, Failures) {
  const std::string letters = "no letter files (named like U+0041.dst or U+0041.json) in ";
  {
    Scratch missing;
    // The metadata is read first, so a folder that does not exist is reported as a font.json
    // failure.
    const auto font = StitchFont::load(missing / "absent");
    ASSERT_FALSE(font.has_value());
    EXPECT_TRUE(font.error().message.starts_with("font.json: ")) << font.error().message;
  }
  {
    Folder f;
    // The stitches are fine but the name is not a letter name, so the folder counts as having no
    // letters.
    f.put("A.dst", dst_of({{0, 0, Cmd::Stitch}, {3, 0, Cmd::Stitch}}));
    f.put("U+0041.txt", "x");
    const auto font = f.load();
    ASSERT_FALSE(font.has_value());
    EXPECT_EQ(font.error().message, letters + f.scratch.path().string());
  }
  {
    // Jumps and trims only: the letter has no point and is passed over.
    Folder f;
    f.put("U+0041.dst", dst_of({{0, 0, Cmd::Jump}, {30, 0, Cmd::Jump}, {30, 0, Cmd::Trim}}));
    const auto font = f.load();
    ASSERT_FALSE(font.has_value());
    EXPECT_EQ(font.error().message, letters + f.scratch.path().string());
  }
  {
    Folder f;
    f.put("U+0041.json", run_letter(0, 1));
    // One broken letter fails the whole font, even with a good one beside it, and the message
    // starts with the path of the broken file.
    f.put("U+0042.json", R"({"pieces":[)");
    const auto font = f.load();
    ASSERT_FALSE(font.has_value());
    EXPECT_TRUE(font.error().message.starts_with((f.scratch / "U+0042.json").string() + ": ")) << font.error().message;
  }
  {
    Folder f(R"({"name":"A","cap_height_mm":10,"cap_height_mm":11})");
    f.put("U+0041.json", run_letter(0, 1));
    const auto font = f.load();
    ASSERT_FALSE(font.has_value());
    EXPECT_TRUE(font.error().message.starts_with("font.json: ")) << font.error().message;
    EXPECT_NE(font.error().message.find("cap_height_mm"), std::string::npos) << font.error().message;
  }
  // Either drawing name is enough to recognise the folder. The message then replaces the complaint
  // about the missing cap_height_mm.
  for (const char* drawing : {"ltr.svg", "\u2192.svg"}) {
    // An Ink/Stitch font's own font.json lacks the stitch font's fields; its drawing of the
    // letters beside it says what the folder is and what reads it.
    Folder f(R"({"name":"Chopin","default_glyph":"","kerning":{}})");
    f.put(drawing, "<svg/>");
    const auto font = f.load();
    ASSERT_FALSE(font.has_value());
    EXPECT_EQ(font.error().message, "it is an Ink/Stitch font, which `tavelo import-inkstitch-font` turns into one")
        << drawing;
  }
  {
    // The machine reader's own words, without a path.
    Folder f;
    f.put("U+0041.json", run_letter(0, 1));
    f.put("U+0042.svg", "<svg/>");
    const auto font = f.load();
    ASSERT_FALSE(font.has_value());
    // Reading no bytes at all gives the same message as the empty drawing, so the test can take
    // the reader's wording from here and need not spell it out.
    const auto direct = formats::read(formats::Format::Svg, {});
    EXPECT_EQ(font.error().message, direct.error().message);
  }
  {
    // A folder with a letter's name is read as a letter and fails.
    Folder f;
    f.put("U+0041.json", run_letter(0, 1));
    std::filesystem::create_directory(f.scratch / "U+0042.dst");
    EXPECT_FALSE(f.load().has_value());
  }
}

TEST(StitchFontLoad, OneStitchedLetterPerCharacter) {
  Folder f;
  f.put("U+0041.dst", dst_of({{0, 0, Cmd::Stitch}, {30, 0, Cmd::Stitch}}));
  // "U+41" and "U+0041" are the same character, so the two files compete for one place. The test
  // does not say which of them is kept, just that one is.
  f.put("U+41.exp", dst_of({{0, 0, Cmd::Stitch}, {30, 0, Cmd::Stitch}}));
  auto font = f.load();
  ASSERT_TRUE(font.has_value()) << font.error().message;
  EXPECT_EQ(font->len(), 1u);
  EXPECT_EQ(font->stitched.size(), 1u);
}

TEST(StitchFontLoad, ColourBlocksJoinAndEmptyBlocksVanish) {
  Folder f;
  // Block 1 sews, block 2 only trims (dropped with its trim), block 3 sews.
  f.put("U+0041.dst", dst_of({{0, 0, Cmd::Stitch}, {10, 0, Cmd::Stitch}, {10, 0, Cmd::ColorChange},
                              {50, 0, Cmd::Trim}, {50, 0, Cmd::ColorChange}, {20, 0, Cmd::Stitch}}));
  auto font = f.load();
  ASSERT_TRUE(font.has_value()) << font.error().message;
  const auto& st = font->stitched.at(U'A').stitches;
  EXPECT_TRUE(std::ranges::none_of(st, [](const auto& m) { return m.cmd == ManualCmd::Trim; }));
  // One jump leads into each of the two sewing blocks.
  EXPECT_EQ(std::ranges::count(st, ManualCmd::Jump, &tavelo::design::ManualStitch::cmd), 2);
  // The width ends at the last sewn point, 2.0 mm; counting the trim would have made it 5.0.
  EXPECT_DOUBLE_EQ(font->stitched.at(U'A').advance, 2.0);
}

}  // namespace
