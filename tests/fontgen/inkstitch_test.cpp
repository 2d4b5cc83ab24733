#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fontgen/fontgen.hpp"
#include "formats/svg/tree/xml.hpp"
#include "design/lettering.hpp"
#include "lettering/font.hpp"
#include "lettering/lettering.hpp"
#include "zorl/core/utf8.hpp"
#include "support/scratch.hpp"
#include "zorl/core/json.hpp"

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
namespace fontgen = tavelo::fontgen;
namespace lettering = tavelo::lettering;
namespace svg = tavelo::formats::svg;
using tavelo::geom::Pt;
using test_support::read_file;
using test_support::Scratch;
using test_support::write_file;

// A drawing in the form Ink/Stitch fonts take: 100 mm over a 1000-unit view box (0.1 mm
// per unit), the baseline at y = 800 and the caps line at y = 100 (70 mm apart).
std::string drawing(const std::string& layers, const std::string& guides =
                                                   R"~(<sodipodi:guide position="0,200" inkscape:label="baseline"/>
    <sodipodi:guide position="0,900" inkscape:label="caps"/>)~",
                    const std::string& prolog = "") {
  return R"~(<?xml version="1.0" encoding="UTF-8"?>
)~" + prolog + R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"
     xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"
     xmlns:inkstitch="http://inkstitch.org/namespace" width="100mm" height="100mm" viewBox="0 0 1000 1000">
  <sodipodi:namedview>
    )~" + guides + R"~(
  </sodipodi:namedview>
)~" + layers + "\n</svg>\n";
}

std::string layer(const std::string& label, const std::string& body, const std::string& extra = "") {
  return R"~(<g inkscape:groupmode="layer" inkscape:label=")~" + label + "\" " + extra + ">" + body + "</g>\n";
}

// Two vertical rails and three rungs across both.
const std::string satin_a =
    R"~(<path inkstitch:satin_column="True" inkstitch:zigzag_spacing_mm="0.5" inkstitch:pull_compensation_mm="0.2 0.4"
       inkstitch:contour_underlay="true" inkstitch:zigzag_underlay="TRUE" inkstitch:reverse_rails="first"
       d="M 100,800 L 100,100 M 160,800 L 160,100 M 90,200 L 170,200 M 90,450 L 170,450 M 90,700 L 170,700"/>)~";
const std::string stroke_path = R"~(<path style="fill:none;stroke:#000000;stroke-width:1" d="M 200,800 L 400,800"/>)~";
const std::string fill_path = R"~(<path style="fill:#000000" d="M 0,0 L 10,0 L 10,10 Z"/>)~";

void write_font(const fs::path& folder, const std::string& svg_text, const std::string& meta =
                                                                      R"~({"name": "Hand", "font_license": "OFL",
  "horiz_adv_x_space": 250, "min_scale": 0.5, "max_scale": 1.25, "other": [1, 2]})~",
                std::string_view drawing_name = "ltr.svg") {
  write_file(folder / "font.json", meta);
  write_file(folder / fs::path(std::u8string(reinterpret_cast<const char8_t*>(drawing_name.data()), drawing_name.size())),
             svg_text);
}

zorl::core::json::Value json_of(const fs::path& file) {
  auto value = zorl::core::json::parse(read_file(file));
  EXPECT_TRUE(value.has_value()) << file;
  return value ? *value : zorl::core::json::Value{};
}

lettering::VectorGlyph vector_of(const fs::path& file) {
  auto glyph = lettering::read_vector_glyph(read_file(file));
  EXPECT_TRUE(glyph.has_value()) << file;
  return glyph ? *glyph : lettering::VectorGlyph{};
}

TEST(InkstitchImport, ConvertsLayersIntoAFontTheLoaderReads) {
  Scratch scratch;
  const std::string layers =
      layer("GlyphLayer-A", satin_a + stroke_path + fill_path) +
      // The stroke set on the layer, hidden as Inkscape hides the layers not shown.
      layer("GlyphLayer-B", R"~(<path transform="scale(2)" d="M 50,400 L 100,400"/>)~",
            R"~(transform="translate(10,0)" style="display:none;stroke:#000000")~") +
      // A path that turns the layer's stroke off is not a running stitch.
      layer("GlyphLayer-G", R"~(<path style="stroke: none" d="M 50,400 L 100,400"/>)~", R"~(style="stroke:#000")~") +
      // The stroke from a style sheet's class.
      R"~(<style>.run { stroke: #202020 }</style>)~" +
      layer("GlyphLayer-H", R"~(<path class="run" d="M 200,800 L 300,800"/>)~") +
      layer("GlyphLayer-", stroke_path) + layer("GlyphLayer-CD", stroke_path) +
      layer("GlyphLayer-\uFFFD", stroke_path) + layer("GlyphLayer-f\u00e9.ss01", stroke_path) +
      layer("GlyphLayer- ", stroke_path) +
      R"~(<g inkscape:label="GlyphLayer-E">)~" + stroke_path + "</g>" +
      layer("GlyphLayer-F", R"~(<path inkstitch:satin_column="true" d="M 100,800 L 100,100"/>)~");
  write_font(scratch / "in", drawing(layers));
  write_file(scratch / "in" / "LICENSE", "  Hand Script font  \n\n\tCopyright the makers.\nThird line.\n");

  const auto imported = fontgen::import_inkstitch(scratch / "in", scratch / "out");
  ASSERT_TRUE(imported) << imported.error().message;
  EXPECT_EQ(imported->name, "Hand");
  EXPECT_EQ(imported->letters, 4u);   // A, B, H and the space
  EXPECT_EQ(imported->left_out, 2u);  // the fill-only path and the G; the one-rail satin is not counted
  // The ligature and the alternate; the prefix alone and the replacement character name
  // no letter at all.
  EXPECT_EQ(imported->layers_left_out, 2u);
  EXPECT_EQ(imported->cap_height_from, fontgen::CapHeightFrom::CapsGuide);
  EXPECT_DOUBLE_EQ(imported->cap_height_mm, 70.0);
  for (const char* stem : {"U+0041", "U+0042", "U+0048", "U+0020"}) {
    EXPECT_TRUE(fs::exists(scratch / "out" / (std::string(stem) + ".dst"))) << stem;
    EXPECT_TRUE(fs::exists(scratch / "out" / (std::string(stem) + ".json"))) << stem;
  }
  EXPECT_FALSE(fs::exists(scratch / "out" / "U+0046.json"));
  EXPECT_FALSE(fs::exists(scratch / "out" / "U+0047.json"));
  EXPECT_FALSE(fs::exists(scratch / "out" / "U+0045.json"));

  const auto a = vector_of(scratch / "out" / "U+0041.json");
  ASSERT_EQ(a.pieces.size(), 2u);
  const auto& satin = std::get<lettering::PieceShape::Satin>(a.pieces[0].shape.value);
  // The left rail is reversed; points are (x·s, (y − baseline)·s).
  EXPECT_EQ(satin.left.front(), (Pt{10, -70}));
  EXPECT_EQ(satin.left.back(), (Pt{10, 0}));
  EXPECT_EQ(satin.right.front(), (Pt{16, 0}));
  ASSERT_EQ(satin.rungs.size(), 3u);
  EXPECT_EQ(satin.rungs[1], (std::vector<Pt>{{9, -35}, {17, -35}}));
  const auto& satin_params = a.pieces[0].params;
  EXPECT_EQ(a.pieces[0].style, tavelo::design::params::Style::Satin);
  EXPECT_DOUBLE_EQ(satin_params.spacing, 0.5);
  EXPECT_DOUBLE_EQ(satin_params.pull_comp, 0.3);
  EXPECT_DOUBLE_EQ(satin_params.pull_pct, 0.0);
  ASSERT_EQ(satin_params.underlay.size(), 2u);
  EXPECT_EQ(satin_params.underlay[0],
            (tavelo::design::params::UnderlayLayer{tavelo::design::params::UnderlayKind::Edge, 0.4, 2.0, 0.0, 1.5}));
  EXPECT_EQ(satin_params.underlay[1],
            (tavelo::design::params::UnderlayLayer{tavelo::design::params::UnderlayKind::Zigzag, 0.5, 3.0, 0.0, 2.5}));
  const auto& run = std::get<lettering::PieceShape::Run>(a.pieces[1].shape.value);
  EXPECT_EQ(run.pts, (std::vector<Pt>{{20, 0}, {40, 0}}));
  EXPECT_EQ(a.pieces[1].params.repeats, 1);
  EXPECT_DOUBLE_EQ(a.pieces[1].params.stitch_len, 2.5);

  // The transforms of the path and its layer, innermost first.
  const auto b = vector_of(scratch / "out" / "U+0042.json");
  ASSERT_EQ(b.pieces.size(), 1u);
  EXPECT_EQ(std::get<lettering::PieceShape::Run>(b.pieces[0].shape.value).pts, (std::vector<Pt>{{11, 0}, {21, 0}}));

  const auto meta = json_of(scratch / "out" / "font.json");
  EXPECT_EQ(meta["name"], "Hand");
  EXPECT_DOUBLE_EQ(meta["cap_height_mm"].get<double>(), 70.0);
  EXPECT_DOUBLE_EQ(meta["letter_spacing_mm"].get<double>(), 7.0);
  EXPECT_DOUBLE_EQ(meta["space_mm"].get<double>(), 25.0);
  EXPECT_DOUBLE_EQ(meta["min_height_mm"].get<double>(), 35.0);
  EXPECT_DOUBLE_EQ(meta["max_height_mm"].get<double>(), 87.5);
  EXPECT_EQ(meta["generated_by"], "Tavelo import-inkstitch-font");
  // The space's run lies on the baseline (no entry), the B's too; the satin's pull
  // reaches just below it.
  EXPECT_FALSE(meta["baselines"].contains("U+0020")) << meta["baselines"].dump();
  EXPECT_FALSE(meta["baselines"].contains("U+0042")) << meta["baselines"].dump();
  EXPECT_EQ(meta["license"],
            "OFL. Hand Script font Copyright the makers. Hand-digitized for Ink/Stitch; letters stitched to DST by "
            "Tavelo. See LICENSE.");
  EXPECT_EQ(read_file(scratch / "out" / "LICENSE"), read_file(scratch / "in" / "LICENSE"));

  const auto font = lettering::StitchFont::load(scratch / "out");
  ASSERT_TRUE(font) << font.error().message;
  EXPECT_EQ(font->len(), 4u);
  EXPECT_TRUE(font->is_vector());
  EXPECT_FALSE(font->size_problem(70.0));
}

TEST(InkstitchImport, RepeatsRoundAndStayInRange) {
  struct Case {
    const char* repeats;
    int want;
  };
  const Case cases[] = {{"2.6", 3}, {"0", 1}, {"12", 9}, {"2 4", 3}, {"x", 1}};
  Scratch scratch;
  std::string layers;
  char letter = 'R';
  for (const Case& c : cases) {
    layers += layer(std::string("GlyphLayer-") + letter++,
                    R"~(<path style="stroke:#000" inkstitch:running_stitch_length_mm="3" inkstitch:repeats=")~" +
                        std::string(c.repeats) + R"~(" d="M 200,800 L 400,800"/>)~");
  }
  write_font(scratch / "in", drawing(layers), R"~(["not", "an", "object"])~");
  const auto imported = fontgen::import_inkstitch(scratch / "in", scratch / "out");
  ASSERT_TRUE(imported) << imported.error().message;
  EXPECT_EQ(imported->name, "Ink/Stitch font");
  letter = 'R';
  for (const Case& c : cases) {
    const auto glyph = vector_of(scratch / "out" / lettering::letter_file_name(static_cast<char32_t>(letter++), "json"));
    ASSERT_EQ(glyph.pieces.size(), 1u) << c.repeats;
    EXPECT_EQ(glyph.pieces[0].params.repeats, c.want) << c.repeats;
    EXPECT_DOUBLE_EQ(glyph.pieces[0].params.stitch_len, 3.0);
  }
  const auto meta = json_of(scratch / "out" / "font.json");
  EXPECT_TRUE(meta["space_mm"].is_null());
  EXPECT_TRUE(meta["min_height_mm"].is_null());
  EXPECT_TRUE(meta["max_height_mm"].is_null());
  // No LICENSE: the licence text starts with the words after the empty parts.
  EXPECT_EQ(meta["license"], " Hand-digitized for Ink/Stitch; letters stitched to DST by Tavelo. See LICENSE.");
  EXPECT_FALSE(fs::exists(scratch / "out" / "LICENSE"));
}

// A letter drawn on several layers is made once, from its last layer (whose files would
// replace those of the others), or from the one before when the last gives no stitches.
// The left-out paths of every glyph layer still count.
TEST(InkstitchImport, EachLetterOnceFromItsLastLayerThatSews) {
  const std::string later = R"~(<path style="stroke:#000" d="M 0,800 L 100,800"/>)~";
  const std::string no_stitches = R"~(<path style="stroke:#000" d="M 300,500 L 300,500"/>)~";
  std::string many;
  for (int i = 0; i < 334; ++i)
    many += layer("GlyphLayer-A", stroke_path) + layer("GlyphLayer-B", later + fill_path) + layer("GlyphLayer-C", later);
  struct Case {
    const char* what;
    std::string layers;
    std::size_t letters;
    std::size_t left_out;
    std::vector<Pt> a;  // the points of A's first piece
  };
  const Case cases[] = {
      {"the last layer", layer("GlyphLayer-A", stroke_path) + layer("GlyphLayer-A", later), 1, 0, {{0, 0}, {10, 0}}},
      {"the one before a last layer without stitches",
       layer("GlyphLayer-A", stroke_path + fill_path) + layer("GlyphLayer-A", no_stitches + fill_path), 1, 2,
       {{20, 0}, {40, 0}}},
      {"1002 layers of three letters", many, 3, 334, {{20, 0}, {40, 0}}},
  };
  for (const auto& c : cases) {
    Scratch scratch;
    write_font(scratch / "in", drawing(c.layers), "{}", "\u2192.svg");
    const auto imported = fontgen::import_inkstitch(scratch / "in", scratch / "out");
    ASSERT_TRUE(imported) << c.what << ": " << imported.error().message;
    EXPECT_EQ(imported->letters, c.letters) << c.what;
    EXPECT_EQ(imported->left_out, c.left_out) << c.what;
    const auto a = vector_of(scratch / "out" / "U+0041.json");
    EXPECT_EQ(std::get<lettering::PieceShape::Run>(a.pieces.at(0).shape.value).pts, c.a) << c.what;
    const auto font = lettering::StitchFont::load(scratch / "out");
    ASSERT_TRUE(font) << c.what << ": " << font.error().message;
    EXPECT_EQ(font->len(), c.letters) << c.what;
  }
}

TEST(InkstitchImport, PiecesWithoutStitchesAreDroppedAndALetterOfOnlySuchPiecesIsNone) {
  // Strokes that end where they start give a needle point each but no stitch.
  const std::string no_stitches =
      R"~(<path style="stroke:#000" d="M 300,500 L 300,500"/><path style="stroke:#000" d="M 310,500 L 310,500"/>)~";
  Scratch scratch;
  write_font(scratch / "in", drawing(layer("GlyphLayer-A", no_stitches + stroke_path) + layer("GlyphLayer-B", no_stitches)));
  const auto imported = fontgen::import_inkstitch(scratch / "in", scratch / "out");
  ASSERT_TRUE(imported) << imported.error().message;
  EXPECT_EQ(imported->letters, 1u);
  EXPECT_EQ(imported->left_out, 0u);
  EXPECT_EQ(imported->too_large, 0u);
  const auto a = vector_of(scratch / "out" / "U+0041.json");
  ASSERT_EQ(a.pieces.size(), 1u);
  EXPECT_EQ(std::get<lettering::PieceShape::Run>(a.pieces[0].shape.value).pts, (std::vector<Pt>{{20, 0}, {40, 0}}));
  EXPECT_FALSE(fs::exists(scratch / "out" / "U+0042.json"));
  EXPECT_FALSE(fs::exists(scratch / "out" / "U+0042.dst"));
  const auto font = lettering::StitchFont::load(scratch / "out");
  ASSERT_TRUE(font) << font.error().message;
  EXPECT_EQ(font->len(), 1u);
}

TEST(InkstitchImport, ALetterPastThePointCapIsLeftOutWhole) {
  // 0.1 mm per unit. Eleven strokes 7 m long, sewn nine times at 0.3 mm, hold about 2.3
  // million needle points together though each stays far below the cap of one object; a
  // text in this font would stop part way through the letter. A stroke 20 m long passes
  // the size no machine sews.
  std::string many = R"~(<path style="stroke:#000" inkstitch:repeats="9" inkstitch:running_stitch_length_mm="0.3"
      inkstitch:min_stitch_length_mm="0.1" d=")~";
  for (int i = 0; i < 11; ++i) many += "M " + std::to_string(10 * i) + ",800 L " + std::to_string(10 * i) + ",-69200 ";
  many += "\"/>";
  const std::string long_stroke = R"~(<path style="stroke:#000" d="M 0,800 L 200000,800"/>)~";
  Scratch scratch;
  write_font(scratch / "in", drawing(layer("GlyphLayer-A", stroke_path) + layer("GlyphLayer-B", stroke_path + many) +
                                     layer("GlyphLayer-C", long_stroke)));
  const auto imported = fontgen::import_inkstitch(scratch / "in", scratch / "out");
  ASSERT_TRUE(imported) << imported.error().message;
  EXPECT_EQ(imported->letters, 1u);
  EXPECT_EQ(imported->too_large, 2u);
  EXPECT_EQ(imported->left_out, 0u);
  for (const char* stem : {"U+0042", "U+0043"}) {
    EXPECT_FALSE(fs::exists(scratch / "out" / (std::string(stem) + ".json"))) << stem;
    EXPECT_FALSE(fs::exists(scratch / "out" / (std::string(stem) + ".dst"))) << stem;
  }
  EXPECT_TRUE(fs::exists(scratch / "out" / "U+0041.dst"));

  // Such letters alone make no font.
  Scratch alone;
  write_font(alone / "in", drawing(layer("GlyphLayer-B", many)));
  const auto refused = fontgen::import_inkstitch(alone / "in", alone / "out");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "no letters could be stitched from that font");
  EXPECT_FALSE(fs::exists(alone / "out" / "U+0042.dst"));
}

// The letter files go in place together at the end; one that cannot replace what is
// there stops the run as a failed write does, so no font.json names letters that are
// missing, and no temporary file stays behind.
TEST(InkstitchImport, ALetterFileThatCannotBePutInPlaceStopsTheRunBeforeFontJson) {
  Scratch scratch;
  write_font(scratch / "in", drawing(layer("GlyphLayer-A", stroke_path)));
  test_support::write_file(scratch / "out" / "U+0041.dst" / "inside", "a folder in the way");
  const auto imported = fontgen::import_inkstitch(scratch / "in", scratch / "out");
  ASSERT_FALSE(imported);
  EXPECT_TRUE(imported.error().message.starts_with("couldn't replace ")) << imported.error().message;
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(scratch / "out")) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"U+0041.dst"});
}

TEST(InkstitchImport, RefusalsSayWhy) {
  struct Case {
    const char* what;
    std::string meta;
    std::string svg;  // empty: no drawing
    std::string want;
  };
  const std::string letters = layer("GlyphLayer-A", stroke_path);
  const auto guides = [](const char* baseline, const char* caps) {
    return std::string(R"~(<sodipodi:guide position=")~") + baseline + R"~(" inkscape:label="baseline"/>)~" +
           R"~(<sodipodi:guide position=")~" + caps + R"~(" inkscape:label="caps"/>)~";
  };
  const Case cases[] = {
      {"not json", "{name:", drawing(letters), "font.json: "},
      {"no drawing", "{}", "", "no ltr.svg (or \u2192.svg) in the folder"},
      {"not xml", "{}", "<svg><g></svg>", "ltr.svg: "},
      {"doctype", "{}", drawing(letters, guides("0,200", "0,900"), "<!DOCTYPE svg [<!ENTITY a \"aaaa\">]>\n"), "ltr.svg: "},
      {"no caps", "{}", drawing(letters, R"~(<sodipodi:guide position="0,200" inkscape:label="baseline"/>)~"),
       "the font has no caps guide"},
      {"caps 0.5 mm up", "{}", drawing(letters, guides("0,200", "0,205")), "the font has no caps guide"},
      {"caps below", "{}", drawing(letters, guides("0,200", "0,100")), "the font has no caps guide"},
      {"nothing stitches", "{}", drawing(layer("GlyphLayer-A", fill_path)),
       "no letters could be stitched from that font"},
  };
  for (const Case& c : cases) {
    Scratch scratch;
    write_file(scratch / "in" / "font.json", c.meta);
    if (!c.svg.empty()) write_file(scratch / "in" / "ltr.svg", c.svg);
    const auto imported = fontgen::import_inkstitch(scratch / "in", scratch / "out");
    ASSERT_FALSE(imported) << c.what;
    const std::string& message = imported.error().message;
    if (c.want.ends_with(": ")) {
      const std::string prefix = c.want == "font.json: " ? c.want : (scratch / "in" / "ltr.svg").string() + ": ";
      EXPECT_TRUE(message.starts_with(prefix) && message.size() > prefix.size()) << c.what << ": " << message;
    } else {
      EXPECT_EQ(message, c.want) << c.what;
    }
    EXPECT_FALSE(fs::exists(scratch / "out" / "font.json")) << c.what;
  }
  Scratch scratch;
  const auto missing = fontgen::import_inkstitch(scratch / "nowhere", scratch / "out");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().message.starts_with("font.json: ")) << missing.error().message;
}

// An H 70 mm tall (0.1 mm per unit) standing on y = 800, two strokes and a bar.
const std::string h_layer =
    layer("GlyphLayer-H", R"~(<path style="stroke:#000" d="M 100,800 L 100,100 M 300,800 L 300,100 M 100,450 L 300,450"/>)~");

// The lowest point of a vector letter file, mm below the baseline.
double foot_of(const fs::path& file) {
  double foot = -1e9;
  for (const auto& piece : vector_of(file).pieces)
    for (const Pt& p : piece.points()) foot = std::max(foot, p.y);
  return foot;
}

// Ink/Stitch reads a missing baseline guide as the foot of the page and needs no caps
// guide; a caps guide off the capitals as drawn by more than a tenth gives way to them.
TEST(InkstitchImport, MissingOrStrayGuidesGiveWayToThePageAndTheCapitals) {
  const auto guides = [](const char* baseline, const char* caps) {
    std::string out;
    if (baseline) out += std::string(R"~(<sodipodi:guide position=")~") + baseline + R"~(" inkscape:label="baseline"/>)~";
    if (caps) out += std::string(R"~(<sodipodi:guide position=")~") + caps + R"~(" inkscape:label="caps"/>)~";
    return out;
  };
  const double px = 25.4 / 96;
  struct Case {
    const char* what;
    std::string svg;
    double cap_height;
    fontgen::CapHeightFrom from;
    double h_foot;  // mm below the baseline
  };
  using enum fontgen::CapHeightFrom;
  // Without a view box the page's foot is its height in pixels.
  std::string no_box = drawing(h_layer);
  const std::string root_size = R"~(width="100mm" height="100mm" viewBox="0 0 1000 1000")~";
  no_box.replace(no_box.find(root_size), root_size.size(), R"~(width="1000" height="1000")~");
  const Case cases[] = {
      {"guide and capitals agree", drawing(h_layer), 70, CapsGuide, 0},
      {"guide 4 % low", drawing(h_layer, guides("0,200", "0,870")), 67, CapsGuide, 0},
      {"guide 11 % low", drawing(h_layer, guides("0,200", "0,820")), 70, Capitals, 0},
      {"guide 3.3 times the capitals", drawing(h_layer, guides("0,200", "0,2510")), 70, Capitals, 0},
      {"no caps guide", drawing(h_layer, guides("0,200", nullptr)), 70, Capitals, 0},
      {"caps guide below the baseline", drawing(h_layer, guides("0,200", "0,100")), 70, Capitals, 0},
      // The page's foot lies at y = 1000, 20 mm below the H.
      {"no baseline guide", drawing(h_layer, guides(nullptr, "0,900")), 70, Capitals, -20},
      {"a baseline guide without a comma", drawing(h_layer, guides("200", "0,900")), 70, Capitals, -20},
      {"a baseline guide in another namespace",
       drawing(h_layer, R"~(<guide position="0,200" label="baseline"/>)~" + guides(nullptr, "0,900")), 70, Capitals, -20},
      {"no view box", no_box, std::round(700 * px * 100) / 100, CapsGuide, 0},
  };
  for (const Case& c : cases) {
    Scratch scratch;
    write_font(scratch / "in", c.svg);
    const auto imported = fontgen::import_inkstitch(scratch / "in", scratch / "out");
    ASSERT_TRUE(imported) << c.what << ": " << imported.error().message;
    EXPECT_EQ(imported->cap_height_from, c.from) << c.what;
    EXPECT_NEAR(imported->cap_height_mm, c.cap_height, 1e-9) << c.what;
    const auto meta = json_of(scratch / "out" / "font.json");
    EXPECT_NEAR(meta["cap_height_mm"].get<double>(), c.cap_height, 1e-9) << c.what;
    // The letter gap and the size range follow the cap height chosen.
    EXPECT_NEAR(meta["letter_spacing_mm"].get<double>(), std::round(c.cap_height * 10) / 100, 1e-9) << c.what;
    EXPECT_NEAR(meta["max_height_mm"].get<double>(), std::round(12.5 * c.cap_height) / 10, 1e-9) << c.what;
    EXPECT_NEAR(foot_of(scratch / "out" / "U+0048.json"), c.h_foot, 1e-3) << c.what;
  }
}

TEST(InkstitchImport, OwnAdvancesAndKerningPairsBecomeTheFonts) {
  // A from x 20 to 40 mm, B and C beside it; 0.1 mm per unit.
  const std::string letters = layer("GlyphLayer-A", stroke_path) + layer("GlyphLayer-B", stroke_path) +
                              layer("GlyphLayer-C", stroke_path) + h_layer;
  struct Case {
    const char* what;
    std::string meta;
    std::string svg_font;  // inside the drawing's defs
    std::map<std::string, double> advances;
    std::map<std::string, double> kerning;
  };
  const Case cases[] = {
      {"font.json's tables",
       R"~({"horiz_adv_x": {"A": 300, "B": "wide", "H": -5, "AB": 7}, "horiz_adv_x_default": 200,
           "kerning_pairs": {"A B": 50, "B A": -20, "A Q": 7, "AB A": 9, "A  B": 3, "H A": 0, "C A": "x"}})~",
       // The drawing's own SVG font stands back when font.json has the tables.
       R"~(<font horiz-adv-x="999"><glyph unicode="A" horiz-adv-x="999"/><hkern u1="A" u2="C" k="9"/></font>)~",
       {{"U+0041", 30}, {"U+0042", 20}, {"U+0043", 20}, {"U+0048", 20}},
       {{"U+0041 U+0042", -5}, {"U+0042 U+0041", 2}}},
      {"the drawing's SVG font", "{}",
       R"~(<font horiz-adv-x="150"><glyph unicode="A" glyph-name="aa" horiz-adv-x="250"/>
           <glyph unicode="B" glyph-name="bee"/><glyph unicode="fi" glyph-name="f_i" horiz-adv-x="90"/>
           <hkern u1="A" g2="bee" k="40"/><hkern g1="bee, aa" u2="U+0041" k="-10"/><hkern u1="," u2="A" k="5"/>
           <hkern u1="A,C" u2="H" k="x"/><hkern g1="nobody" u2="A" k="3"/></font>)~",
       {{"U+0041", 25}, {"U+0042", 15}, {"U+0043", 15}, {"U+0048", 15}},
       {{"U+0041 U+0042", -4}, {"U+0042 U+0041", 1}, {"U+0041 U+0041", 1}}},
      // Without any advance the letters keep their width and the font's gap.
      {"neither", "{}", "", {}, {}},
  };
  for (const Case& c : cases) {
    Scratch scratch;
    write_font(scratch / "in", drawing("<defs>" + c.svg_font + "</defs>" + letters), c.meta);
    const auto imported = fontgen::import_inkstitch(scratch / "in", scratch / "out");
    ASSERT_TRUE(imported) << c.what << ": " << imported.error().message;
    const auto meta = json_of(scratch / "out" / "font.json");
    std::map<std::string, double> advances, kerning;
    if (meta.contains("advances"))
      for (const auto& [k, v] : meta["advances"].items()) advances[k] = v.get<double>();
    if (meta.contains("kerning"))
      for (const auto& [k, v] : meta["kerning"].items()) kerning[k] = v.get<double>();
    EXPECT_EQ(advances, c.advances) << c.what;
    EXPECT_EQ(kerning, c.kerning) << c.what;
  }

  // The font lays "AB" out as its own program does: B's origin 30 mm after A's, kerned
  // 5 mm closer; the letters stand where they were drawn beside their origins.
  Scratch scratch;
  write_font(scratch / "in", drawing(letters), cases[0].meta);
  ASSERT_TRUE(fontgen::import_inkstitch(scratch / "in", scratch / "out"));
  lettering::FontCache fonts([] { return std::vector<fs::path>{}; });
  auto l = tavelo::design::Lettering::make("AB", {0, 0}, 70);
  l.font = std::string(tavelo::design::stitched_prefix) + (scratch / "out").string();
  l.letter_spacing = 0;
  const auto glyphs = fonts.layout_text(l);
  ASSERT_EQ(glyphs.size(), 2u);
  const auto left = [](const lettering::Glyph& g) {
    double lo = 1e9;
    for (const auto& piece : *g.pieces)
      for (const Pt& p : piece.points()) lo = std::min(lo, p.x);
    return lo;
  };
  EXPECT_NEAR(left(glyphs[0]), 20, 1e-6);
  EXPECT_NEAR(left(glyphs[1]), 30 - 5 + 20, 1e-6);
}

// ---- the published fonts beside the repository ----

// The Ink/Stitch font folders shared beside the repository (../shared, or the folder
// TAVELO_SHARED_DIR names); none on a machine without them.
std::optional<fs::path> shared_fonts() {
  const char* env = std::getenv("TAVELO_SHARED_DIR");
  const fs::path folder = fs::path(env != nullptr ? env : TAVELO_SOURCE_DIR "/../shared") / "inkstitch-fonts";
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return std::nullopt;
  return folder;
}

// The median height of the flat capitals the font has, laid out at `height`.
std::optional<double> laid_out_capitals(const fs::path& font, double height) {
  lettering::FontCache fonts([] { return std::vector<fs::path>{}; });
  std::vector<double> heights;
  for (const char32_t c : std::u32string_view(U"HEITFL\u041D\u0415\u0406\u0422\u041F\u0428")) {
    std::string text;
    zorl::core::utf8::append(text, c);
    auto l = tavelo::design::Lettering::make(text, {0, 0}, height);
    l.font = std::string(tavelo::design::stitched_prefix) + font.string();
    const auto glyphs = fonts.layout_text(l);
    if (glyphs.empty() || !glyphs[0].pieces) continue;
    double top = 1e9, foot = -1e9;
    for (const auto& piece : *glyphs[0].pieces)
      for (const Pt& p : piece.points()) top = std::min(top, p.y), foot = std::max(foot, p.y);
    heights.push_back(foot - top);
  }
  if (heights.empty()) return std::nullopt;
  std::ranges::sort(heights);
  const std::size_t n = heights.size();
  return n % 2 == 1 ? heights[n / 2] : (heights[n / 2 - 1] + heights[n / 2]) / 2;
}

// Every shared font imports, its capitals come out at the height asked, and the two that
// were refused (no baseline guide, no caps guide) now read.
TEST(InkstitchSharedFonts, CapitalsComeOutAtTheHeightAsked) {
  const auto shared = shared_fonts();
  if (!shared) GTEST_SKIP() << "no shared Ink/Stitch fonts beside the repository";
  using enum fontgen::CapHeightFrom;
  struct Case {
    const char* folder;
    fontgen::CapHeightFrom from;
  };
  const Case cases[] = {
      {"barstitch_regular", CapsGuide},  // no baseline guide
      {"cats", Capitals},                // the caps guide at 5 times the capitals
      {"chopin", Capitals},              // 12 % over the script's capitals
      {"colorful", Capitals},            // its caps guide lies below the baseline
      {"cyrillic", CapsGuide},
      {"emilio_20_tartan", Capitals},
      {"magnolia_bicolor", Capitals},
      {"shojumaru", Capitals},
  };
  for (const Case& c : cases) {
    Scratch scratch;
    const auto imported = fontgen::import_inkstitch(*shared / c.folder, scratch / "out");
    ASSERT_TRUE(imported) << c.folder << ": " << imported.error().message;
    EXPECT_EQ(imported->cap_height_from, c.from) << c.folder;
    const auto at_20 = laid_out_capitals(scratch / "out", 20.0);
    ASSERT_TRUE(at_20) << c.folder;
    EXPECT_NEAR(*at_20, 20.0, 0.4) << c.folder;
  }
}

// Chopin's letters join: each one reaches the next, as in the font's own preview, instead
// of standing a letter gap apart.
TEST(InkstitchImport, AScriptsLettersJoin) {
  Scratch scratch;
  const auto imported = fontgen::import_inkstitch(fs::path(TAVELO_TEST_DATA_DIR) / "fontgen" / "chopin", scratch / "out");
  ASSERT_TRUE(imported) << imported.error().message;
  EXPECT_EQ(imported->name, "Chopin Script");
  lettering::FontCache fonts([] { return std::vector<fs::path>{}; });
  auto l = tavelo::design::Lettering::make("minimum chop", {0, 0}, 20);
  l.font = std::string(tavelo::design::stitched_prefix) + (scratch / "out").string();
  const auto glyphs = fonts.layout_text(l);
  ASSERT_EQ(glyphs.size(), 11u);
  const auto points = [](const lettering::Glyph& g) {
    std::vector<Pt> out;
    for (const auto& piece : *g.pieces)
      for (const Pt& p : piece.points()) out.push_back(p);
    return out;
  };
  for (std::size_t i = 0; i + 1 < glyphs.size(); ++i) {
    if (glyphs[i + 1].index != glyphs[i].index + 1) continue;  // the word space
    double nearest = 1e9;
    const auto next = points(glyphs[i + 1]);
    for (const Pt& p : points(glyphs[i]))
      for (const Pt& q : next) nearest = std::min(nearest, Pt::dist(p, q));
    EXPECT_LT(nearest, 0.3) << "letters " << i << " and " << i + 1;
  }
}

svg::XmlElement element(std::vector<svg::XmlAttribute> attributes) {
  svg::XmlElement e;
  e.ns = std::string(svg::svg_ns);
  e.name = "path";
  e.attributes = std::move(attributes);
  return e;
}

TEST(InkstitchParam, IsTheMeanOfTheNumbersInTheInkstitchNamespace) {
  const std::string ns(fontgen::inkstitch_ns);
  struct Case {
    std::vector<svg::XmlAttribute> attributes;
    std::optional<double> want;
  };
  const Case cases[] = {
      {{{ns, "v", "2.6"}}, 2.6},
      {{{ns, "v", "0.2 0.4"}}, 0.3},
      {{{ns, "v", " 1\tx  3 "}}, 2.0},
      {{{ns, "v", "1,3"}}, std::nullopt},
      {{{ns, "v", "abc"}}, std::nullopt},
      {{{ns, "v", ""}}, std::nullopt},
      {{{"", "v", "2"}}, std::nullopt},
      {{{ns, "w", "2"}}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = fontgen::param(element(c.attributes), "v");
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.attributes[0].value;
    if (c.want) {
      EXPECT_NEAR(*got, *c.want, 1e-12) << c.attributes[0].value;
    }
  }
}

TEST(InkstitchScale, FromWidthUnitsAndViewBox) {
  struct Case {
    const char* width;
    const char* view_box;
    double want;
  };
  const double px = 25.4 / 96;
  const Case cases[] = {
      {"210mm", "0 0 793.7 1122.5", 210 / 793.7},
      {"100%", "0 0 793.7 1122.5", px},
      {" 21 cm ", "0,0,210,297", 1.0},
      {"8.5in", "0 0 816 1056", 8.5 * 25.4 / 816},
      {"72pt", "0 0 10 10", 2.54},
      {"6pc", "0 0 10 10", 2.54},
      {"96px", "0 0 96 96", px},
      {"96", "0 0 48 48", 2 * px},
      {"10em", "0 0 10 10", px},
      {"210mm", "0 0 x 793.7 1122.5", 210 / 793.7},
      {"210mm", "0 0 793.7", px},
      {"210mm", "0 0 0 100", px},
      {"mm", "0 0 10 10", px},
      {nullptr, "0 0 10 10", px},
  };
  for (const Case& c : cases) {
    std::vector<svg::XmlAttribute> attributes{{"", "viewBox", c.view_box}};
    if (c.width != nullptr) attributes.push_back({"", "width", c.width});
    EXPECT_NEAR(fontgen::drawing_scale(element(attributes)), c.want, 1e-12) << (c.width ? c.width : "none");
  }
}

TEST(InkstitchRails, CrossingsDecideTheRails) {
  using Line = std::vector<Pt>;
  struct Case {
    const char* what;
    std::vector<Line> subpaths;
    std::pair<std::size_t, std::size_t> want;
  };
  const Line left{{0, 0}, {0, 10}}, right{{3, 0}, {3, 10}};
  const Line rung1{{-1, 2}, {4, 2}}, rung2{{-1, 5}, {4, 5}}, rung3{{-1, 8}, {4, 8}};
  const Case cases[] = {
      {"two rails", {left, right}, {0, 1}},
      {"three rungs between", {rung1, left, rung2, right, rung3}, {1, 3}},
      // Every subpath crosses two others: the longest two become the rails, here the long rungs.
      {"two rungs", {left, right, {{-5, 2}, {8, 2}}, {{-5, 5}, {8, 5}}}, {2, 3}},
      {"a rung touching a rail end", {left, right, {{0, 10}, {3, 10}}}, {0, 1}},
      {"equal lengths keep the earlier", {{{0, 0}, {1, 0}}, {{0, 5}, {1, 5}}, {{0, 9}, {1, 9}}}, {0, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(fontgen::rails_and_rungs(c.subpaths), c.want) << c.what;
}

TEST(InkstitchFlatten, CurvesSplitByTheirControlPolygon) {
  // A cubic with a control polygon of length 3 takes 12 steps; a short one at least 2; a
  // long one at most 64.
  struct Case {
    const char* d;
    std::vector<std::size_t> sizes;
  };
  const Case cases[] = {
      {"M 0,0 C 1,0 2,0 3,0", {13}},
      {"M 0,0 C 0.01,0 0.02,0 0.03,0", {3}},
      {"M 0,0 C 100,0 200,0 300,0", {65}},
      {"M 0,0 Q 1,0 2,0", {9}},
      {"M 0,0 L 1,0 L 1,1 Z M 5,5 L 6,5", {4, 2}},
      {"M 0,0 L 1,0 L 0,0 Z", {3}},
      {"M 0,0 M 1,1 L 2,2", {2}},
      {"M 0,0 L 1,1 ** L 2,2", {2}},
      {"", {}},
  };
  for (const Case& c : cases) {
    const auto lines = fontgen::flatten_path(c.d);
    std::vector<std::size_t> sizes;
    for (const auto& line : lines) sizes.push_back(line.size());
    EXPECT_EQ(sizes, c.sizes) << c.d;
  }
  const auto closed = fontgen::flatten_path("M 0,0 L 4,0 L 4,3 Z");
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].back(), (Pt{0, 0}));
  const auto curve = fontgen::flatten_path("M 0,0 C 0,1 1,1 1,0");
  ASSERT_EQ(curve.size(), 1u);
  EXPECT_EQ(curve[0].back(), (Pt{1, 0}));
  EXPECT_NEAR(curve[0][curve[0].size() / 2].y, 0.75, 1e-9);
}

}  // namespace
