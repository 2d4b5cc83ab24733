/*
 * Checks the embedded fonts and how they are put together into families. The data tests read the
 * font files with FreeType and compare their coverage with the ranges and icon tables. The
 * definition tests compare family lists, where order is the fallback order, and feed broken
 * definitions to a context. The last test lays out text in a headless host and tells the faces
 * apart by their widths.
 */
#include "zorl/look/fonts.hpp"

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include "look_frames.hpp"
#include "zorl/gui/headless.hpp"
#include "zorl/look/icons/base.hpp"

namespace zorl::look::fonts {
namespace {

using Families = std::map<std::string, std::vector<std::string>, std::less<>>;

// The code points each embedded font maps, read with FreeType rather than the toolkit.
class Faces {
 public:
  Faces() { EXPECT_EQ(FT_Init_FreeType(&lib_), 0); }
  ~Faces() {
    // Faces belong to the library, so they are released before it; the other order would leave the
    // map with dangling faces.
    for (auto& [key, face] : faces_) FT_Done_Face(face);
    FT_Done_FreeType(lib_);
  }
  // Opens a face on first use and keeps it for later questions. A font that fails to open is
  // stored as null: the failure is reported once, and after that the font simply has no
  // characters.
  bool has(std::string_view key, char32_t c) {
    auto it = faces_.find(std::string(key));
    if (it == faces_.end()) {
      const auto bytes = embedded(key);
      // FreeType does not copy a memory face's bytes, so the embedded data has to stay in place
      // until the face is released.
      FT_Face face = nullptr;
      EXPECT_EQ(FT_New_Memory_Face(lib_, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face), 0) << key;
      it = faces_.emplace(std::string(key), face).first;
    }
    // Index 0 is FreeType's answer for a character the font does not map.
    return it->second != nullptr && FT_Get_Char_Index(it->second, c) != 0;
  }

 private:
  FT_Library lib_ = nullptr;
  std::map<std::string, FT_Face> faces_;
};

TEST(FontsData, EmbeddedFontsCoverTheirRanges) {
  Faces faces;
  for (const auto key : {sans_key, medium_key, semibold_key, bold_key, mono_key, icon_key, symbol_key}) {
    EXPECT_GT(embedded(key).size(), 1000u) << key;
  }
  // A key that is not embedded gives empty data instead of an error.
  EXPECT_TRUE(embedded("Ubuntu").empty());

  // Every glyph of the base set and every key replacement is in Phosphor itself.
  for (const auto& e : icons::base::entries()) {
    if (const auto* g = std::get_if<icons::Glyph>(&e.icon)) {
      EXPECT_TRUE(faces.has(icon_key, g->ch)) << e.id;
    }
  }
  for (const auto& k : icons::base::key_symbols()) EXPECT_TRUE(faces.has(icon_key, k.glyph));

  // Each text family draws every code point of the ranges from one of its fonts; only
  // U+2065 (unassigned) and the bidirectional isolates U+2066 to U+2069 have no glyph anywhere.
  const auto defs = definitions();
  const auto sans = sans_families();
  std::vector<std::string> text_families(sans.begin(), sans.end());
  text_families.emplace_back(monospace_family);
  for (const std::string& family : text_families) {
    // `at` throws for a family that the definitions lack, which fails the test as well.
    const auto& list = defs.families.at(family);
    for (const gui::GlyphRange& r : text_ranges()) {
      for (char32_t c = r.first; c <= r.last; ++c) {
        if (c >= 0x2065 && c <= 0x2069) continue;
        bool found = false;
        // One font of the fallback list is enough, so a character missing from the text face may
        // come from the icon or the symbol font.
        for (const std::string& key : list) found = found || faces.has(key, c);
        EXPECT_TRUE(found) << "family \"" << family << "\" lacks U+" << std::hex << static_cast<unsigned>(c);
      }
    }
  }
  // The symbol font carries only what Plex lacks: ⌘ but not the letter A.
  EXPECT_TRUE(faces.has(symbol_key, U'\u2318'));
  EXPECT_FALSE(faces.has(symbol_key, U'A'));
  EXPECT_FALSE(faces.has(sans_key, U'\u2318'));

  for (const auto* name : {"IBM-Plex-Sans.txt", "IBM-Plex-Mono.txt", "Phosphor.txt", "DejaVu.txt"}) {
    // `file_size` throws for a missing file, so an absent licence text fails here just like a
    // nearly empty one.
    EXPECT_GT(std::filesystem::file_size(std::filesystem::path(ZORL_LOOK_LICENSE_DIR) / name), 500u) << name;
  }
}

// Collected in a set, so overlapping ranges would not count twice: 139 glyphs of the base set plus
// the 4 key replacements make 143. U+E256 stands for the first group and U+E1C4 for the second,
// while U+E000 shows that the private use area is not taken in whole.
TEST(FontsData, IconRangesAreTheBaseSetsCodePoints) {
  std::set<char32_t> listed;
  for (const auto& r : icon_ranges()) {
    for (char32_t c = r.first; c <= r.last; ++c) listed.insert(c);
  }
  EXPECT_EQ(listed.size(), 139u + 4u);
  EXPECT_TRUE(listed.contains(U'\uE256'));
  EXPECT_TRUE(listed.contains(U'\uE1C4'));
  EXPECT_FALSE(listed.contains(U'\uE000'));
}

TEST(FontDefinitions, TheInterfaceFamilies) {
  const auto d = definitions();
  // In byte order, capitals first, because `got` follows the iteration order of the font map.
  const std::vector<std::string> keys{"Hack", "phosphor", "plex-mono", "plex-sans", "ui-bold", "ui-medium", "ui-semibold"};
  std::vector<std::string> got;
  for (const auto& [key, data] : d.fonts) got.push_back(key);
  EXPECT_EQ(got, keys);
  // The list order matters: the text face comes first, the icon font second and the symbol font
  // last, so a fallback is asked only for what the text face lacks. The family with the empty name
  // is the default one, and the icon family has no fallback at all.
  const Families want{{"", {"plex-sans", "phosphor", "Hack"}},
                      {"monospace", {"plex-mono", "phosphor", "Hack"}},
                      {"ui-bold", {"ui-bold", "phosphor", "Hack"}},
                      {"ui-medium", {"ui-medium", "phosphor", "Hack"}},
                      {"ui-semibold", {"ui-semibold", "phosphor", "Hack"}},
                      {"zorl-icons", {"phosphor"}}};
  EXPECT_EQ(d.families, want);
  // One copy of each file, shared by every definitions record.
  EXPECT_EQ(d.fonts.at("plex-sans").bytes, definitions().fonts.at("plex-sans").bytes);
}

// The changes are idempotent, and the symbol font joins only where it is registered.
TEST(FontDefinitions, ChangesAreIdempotent) {
  struct Case {
    const char* name;
    Families before;
    bool with_hack;
    Families after;
  };
  // The first case shows the icon font going into second place in each existing family, with the
  // icon family as the only new one. The third shows repeats collapsing: phosphor, a, phosphor, b
  // becomes a, phosphor, b. In the last, the symbol font moves to the end of the default family,
  // the three missing `ui-` families are created with it alone, and `monospace` does not get it.
  const std::vector<Case> cases{
      {"icon font twice", {{"", {"a", "b"}}, {"monospace", {"m"}}}, false,
       {{"", {"a", "phosphor", "b"}}, {"monospace", {"m", "phosphor"}}, {"zorl-icons", {"phosphor"}}}},
      {"only phosphor stays so", {{"ui-bold", {"phosphor"}}}, false,
       {{"ui-bold", {"phosphor"}}, {"zorl-icons", {"phosphor"}}}},
      {"phosphor moved to second", {{"", {"phosphor", "a", "phosphor", "b"}}}, false,
       {{"", {"a", "phosphor", "b"}}, {"zorl-icons", {"phosphor"}}}},
      {"Hack last, once", {{"", {"a", "Hack"}}, {"monospace", {"m"}}}, true,
       {{"", {"a", "phosphor", "Hack"}},
        {"monospace", {"m", "phosphor"}},
        {"ui-bold", {"Hack"}},
        {"ui-medium", {"Hack"}},
        {"ui-semibold", {"Hack"}},
        {"zorl-icons", {"phosphor"}}}},
  };
  for (const auto& c : cases) {
    gui::FontDefinitions d;
    // Null data will do, since these changes work on the family lists and nothing is loaded.
    for (const auto* key : {"a", "b", "m", "phosphor"}) d.fonts[key] = {key, nullptr, {}};
    if (c.with_hack) d.fonts["Hack"] = {"Hack", nullptr, {}};
    d.families = c.before;
    // Same order as the expected lists need: the icon font first, then the symbol font behind it.
    // Each change is then applied again to its own result, which must come back equal as a whole
    // and not just in its families.
    const auto icons = with_icon_font(d);
    const auto once = with_symbol_fallback(icons);
    EXPECT_EQ(once.families, c.after) << c.name;
    EXPECT_EQ(with_icon_font(icons), icons) << c.name;
    EXPECT_EQ(with_symbol_fallback(once), once) << c.name;
  }
  // Defaults without "Hack": no sans family lists it.
  const auto without = definitions_over({});
  for (const auto& family : sans_families()) {
    // The default family has no name to use as a font key, so its face is `plex-sans`; the others
    // name their face themselves.
    EXPECT_EQ(without.families.at(family), (std::vector<std::string>{family.empty() ? "plex-sans" : family, "phosphor"}));
  }
  EXPECT_EQ(without.families.at("monospace"), (std::vector<std::string>{"plex-mono", "phosphor"}));
}

// The context takes definitions whole or not at all.
TEST(FontDefinitions, TheContextRefusesBrokenOnes) {
  gui::HeadlessHost host;
  gui::Fonts& fonts = host.ctx().fonts();
  // Working definitions go in first, so that each refusal below can be shown to leave them in
  // force.
  ASSERT_TRUE(fonts.set_definitions(definitions()));
  const auto good = fonts.definitions();
  EXPECT_EQ(good, definitions());
  struct Case {
    const char* name;
    std::function<void(gui::FontDefinitions&)> spoil;
    std::string message;
  };
  // Each case spoils a fresh copy in one way, so the message can only come from that change.
  const std::vector<Case> cases{
      {"unknown key", [](auto& d) { d.families["ui-bold"].push_back("Inter"); },
       "there is no font \"Inter\" for the family \"ui-bold\""},
      {"empty family", [](auto& d) { d.families["keys"] = {}; }, "the font family \"keys\" lists no fonts"},
      {"no bytes", [](auto& d) { d.fonts["plex-mono"].bytes = nullptr; }, "the font \"plex-mono\" has no data"},
  };
  for (const auto& c : cases) {
    gui::FontDefinitions d = definitions();
    c.spoil(d);
    const auto done = fonts.set_definitions(d);
    ASSERT_FALSE(done) << c.name;
    EXPECT_EQ(done.error().message, c.message);
    EXPECT_EQ(fonts.definitions(), good) << c.name;
  }
}

TEST(FontIds, FacesBySize) {
  EXPECT_EQ(bold(14), (gui::FontId{14, "ui-bold"}));
  EXPECT_EQ(medium(9), (gui::FontId{9, "ui-medium"}));
  EXPECT_EQ(semibold(15), (gui::FontId{15, "ui-semibold"}));
  EXPECT_EQ(icon_family(), "zorl-icons");
  gui::RichText t;
  t.text = "Save";
  t.style = gui::TextStyle::Small;
  t.size = 11.0f;
  t.family = "monospace";
  t.color = theme::white;
  t.letter_spacing = 0.5f;
  // Changes the family alone, replacing even one that was set: `monospace` becomes `ui-medium`,
  // and size, style, colour and letter spacing stay.
  const auto m = medium(t);
  EXPECT_EQ(m.family, "ui-medium");
  EXPECT_EQ(m.size, 11.0f);
  EXPECT_EQ(m.style, gui::TextStyle::Small);
  EXPECT_EQ(m.color, theme::white);
  EXPECT_EQ(bold_face(m).family, "ui-bold");
  EXPECT_EQ(bold_face(m).letter_spacing, 0.5f);
}

// The width serves as a fingerprint of the face, because the same word at the same size differs in
// width between the weights.
float width_of(gui::Context& ctx, std::string_view text, const gui::FontId& font) {
  gui::TextFormat f;
  f.font = font;
  return gui::layout(ctx, text, f)->size().x;
}

// After `install`, headings are set in the 600 face, body text in the 400 face and
// `bold` in the 700 face; an icon character inside a label comes from Phosphor.
TEST(FontsInstall, FacesInTheFrame) {
  gui::HeadlessHost host;
  gui::Context& ctx = host.ctx();
  testing::frame(host, 1, [&](gui::Region&) { install(ctx); });
  // Read after the installation, which also sets the heading style's font.
  const gui::FontId heading = ctx.style().font(gui::TextStyle::Heading);
  EXPECT_EQ(heading.family, "ui-semibold");
  const float size = heading.size;
  float as_heading = 0, as_600 = 0, as_400 = 0, as_700 = 0, bold14 = 0, icon_alone = 0;
  std::shared_ptr<const gui::Galley> label, cut;
  testing::settled(host, 1, [&](gui::Region& r) {
    const std::string word = "Embroidery Hoop";
    // The text names only its style and no family or size, so the face has to come from the style.
    // The infinite width rules out wrapping.
    as_heading = gui::layout(ctx, gui::RichText{word, gui::TextStyle::Heading, {}, {}, {}, 0}, r.style(), INFINITY)->size().x;
    as_600 = width_of(ctx, word, {size, "ui-semibold"});
    as_400 = width_of(ctx, word, {size, ""});
    as_700 = width_of(ctx, word, {size, "ui-bold"});
    bold14 = width_of(ctx, word, bold(14));
    icon_alone = width_of(ctx, "\uE256", {14, "zorl-icons"});
    label = gui::layout(ctx, "\uE256  Open", gui::TextFormat{{14, ""}});
    // The text has two lines and only one row is allowed, which forces the cut.
    gui::TextFormat one_row{{14, ""}};
    one_row.max_rows = 1;
    cut = gui::layout(ctx, "Open the design\nand more", one_row);
  });
  EXPECT_EQ(as_heading, as_600);
  // Strict comparisons: if a face were missing and another stood in for it, two of the widths
  // would be equal.
  EXPECT_LT(as_400, as_600);
  EXPECT_LT(as_600, as_700);
  EXPECT_EQ(bold14, width_of(ctx, "Embroidery Hoop", {14, "ui-bold"}));
  EXPECT_NE(bold14, width_of(ctx, "Embroidery Hoop", {14, ""}));
  ASSERT_EQ(label->rows.size(), 1u);
  const auto& g = label->rows[0].glyphs;
  ASSERT_GE(g.size(), 3u);
  // The advance inside the label equals that of the character laid out in the icon family alone,
  // so the default family found it in the same font.
  EXPECT_EQ(g[0].advance, icon_alone);
  EXPECT_TRUE(gui::is_positive(g[0].ink));
  // A cut text ends in the ellipsis, which the text fonts draw.
  ASSERT_EQ(cut->rows.size(), 1u);
  EXPECT_EQ(cut->rows[0].glyphs.back().ch, U'\u2026');
  EXPECT_TRUE(gui::is_positive(cut->rows[0].glyphs.back().ink));
}

}  // namespace
}  // namespace zorl::look::fonts
