/*
 * Checks text layout against real font files. The fixture owns one frame driver, fills its fonts
 * and runs a warm-up frame; its helper then lays out a string in a frame of its own and hands the
 * galley back. A size not yet baked is only asked for in one frame and baked before the next, so
 * the order and number of frames matter.
 */
#include "zorl/gui/text.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "font_files.hpp"
#include "zorl/gui/frame_driver.hpp"

namespace zorl::gui {
namespace {

using testing::font_bytes;

class Text : public ::testing::Test {
 protected:
  // A font goes in before the family that names it, as a family with an unknown font is refused.
  // "bold-capitals" offers only A to Z of the bold file, so "mixed" takes its other characters
  // from "light".
  void SetUp() override {
    Fonts& f = driver.ctx().fonts();
    ASSERT_TRUE(f.add_font({"light", font_bytes("Ubuntu-L.ttf"), {}}));
    ASSERT_TRUE(f.add_font({"bold-capitals", font_bytes("Ubuntu-B.ttf"), {{U'A', U'Z'}}}));
    ASSERT_TRUE(f.set_family("", {"light"}));
    ASSERT_TRUE(f.set_family("mixed", {"bold-capitals", "light"}));
    ASSERT_TRUE(f.add_font({"bold", font_bytes("Ubuntu-B.ttf"), {}}));
    ASSERT_TRUE(f.set_family("bold", {"bold"}));
    // Bake the sizes the tests use, then lay out in later frames.
    frame([&](Region&) {
      for (const char* family : {"", "mixed", "bold"}) layout(driver.ctx(), "x", {{16, family}});
    });
  }

  template <class F>
  void frame(F f) {
    driver.frame([&](Region& root) { f(root); });
  }

  // Each call is one whole frame, so it also bakes what the call before it asked for.
  std::shared_ptr<const Galley> lay(std::string_view text, TextFormat format) {
    std::shared_ptr<const Galley> g;
    frame([&](Region&) { g = layout(driver.ctx(), text, format); });
    return g;
  }

  FrameDriver driver;
};

float width(const Galley& g) { return g.rect.width(); }

TEST_F(Text, RowsWrapAtBlanksAndNewlines) {
  const TextFormat one_line{{16, ""}};
  const auto whole = lay("stitch the hoop", one_line);
  ASSERT_EQ(whole->rows.size(), 1u);
  EXPECT_EQ(whole->rows[0].glyphs.size(), 15u);
  EXPECT_GT(whole->ink.width(), 0.0f);
  EXPECT_LE(whole->ink.min.y, whole->rows[0].rect.max.y);

  const float stitch = width(*lay("stitch", one_line));
  TextFormat wrapped = one_line;
  wrapped.wrap_width = stitch + 2;
  const auto rows = lay("stitch the", wrapped);
  ASSERT_EQ(rows->rows.size(), 2u);
  EXPECT_EQ(rows->rows[0].glyphs.size(), 7u);  // "stitch " keeps its blank, which takes no room
  EXPECT_NEAR(rows->rows[0].rect.width(), stitch, 0.51f);
  EXPECT_EQ(rows->rows[1].rect.min.y, 16.0f);
  // Bytes count from the start of the whole text, not of the row: "stitch " takes 0 to 6, so "the"
  // starts at 7.
  EXPECT_EQ(rows->rows[1].glyphs.front().byte, 7u);

  const auto lines = lay("a\n\nb", one_line);
  ASSERT_EQ(lines->rows.size(), 3u);
  EXPECT_TRUE(lines->rows[0].ends_with_newline);
  EXPECT_TRUE(lines->rows[1].glyphs.empty());
  EXPECT_GT(lines->rows[1].ink.min.x, lines->rows[1].ink.max.x);  // a blank row has no ink

  TextFormat anywhere = wrapped;
  // Half the word's width and no blank to break at, so a row can end only inside the word.
  anywhere.wrap_width = stitch * 0.5f;
  anywhere.break_anywhere = true;
  const auto broken = lay("stitch", anywhere);
  EXPECT_GE(broken->rows.size(), 2u);
  for (const GalleyRow& r : broken->rows) EXPECT_LE(r.rect.width(), anywhere.wrap_width + 0.51f);
}

TEST_F(Text, OverflowCutsTheLastRowAndPutsTheMarkIn) {
  const float stitch = width(*lay("stitch", {{16, ""}}));
  TextFormat f{{16, ""}};
  f.wrap_width = stitch + 2;
  f.max_rows = 1;
  const auto g = lay("stitch the hoop", f);
  ASSERT_EQ(g->rows.size(), 1u);
  EXPECT_TRUE(g->elided);
  EXPECT_EQ(g->rows[0].glyphs.back().ch, U'\u2026');
  EXPECT_LE(g->rows[0].rect.width(), f.wrap_width + 0.51f);
  EXPECT_EQ(g->rows[0].glyphs.back().byte, 4u);  // "stit…": cut where "c" stood

  f.overflow_character.reset();
  const auto plain = lay("stitch the hoop", f);
  EXPECT_TRUE(plain->elided);
  // With no mark to make room for, the row stays as the wrapping left it, trailing blank included,
  // and the flag alone tells that text was dropped.
  EXPECT_EQ(plain->rows[0].glyphs.back().ch, U' ');

  TextFormat fits{{16, ""}};
  fits.max_rows = 1;
  EXPECT_FALSE(lay("hoop", fits)->elided);
}

TEST_F(Text, LetterSpacingWidensEveryGap) {
  TextFormat plain{{16, ""}};
  TextFormat spaced = plain;
  spaced.letter_spacing = 2;
  const float a = width(*lay("hoop", plain));
  const float b = width(*lay("hoop", spaced));
  // "hoop" has four letters and no space is added after the last, so the text grows by 6 points
  // rather than 8.
  EXPECT_NEAR(b - a, 3 * 2.0f, 1.01f);  // three gaps; positions snap to whole pixels
}

TEST_F(Text, AFamilyIsOneMergedFallbackList) {
  const TextFormat mixed{{16, "mixed"}};
  const TextFormat bold{{16, "bold"}};
  const TextFormat light{{16, ""}};
  // Capitals come from the first file of the list, the rest from the next.
  EXPECT_EQ(lay("HOOP", mixed)->rows[0].glyphs[1].advance, lay("HOOP", bold)->rows[0].glyphs[1].advance);
  EXPECT_EQ(lay("hoop", mixed)->rows[0].glyphs[1].advance, lay("hoop", light)->rows[0].glyphs[1].advance);
  // The two files must differ in this advance, or the equalities above would hold whichever file
  // was used.
  EXPECT_NE(lay("O", bold)->rows[0].glyphs[0].advance, lay("O", light)->rows[0].glyphs[0].advance);
  // A family with no fonts lays out in the proportional one.
  EXPECT_EQ(*lay("hoop", {{16, "nothing"}}), [&] {
    // The galley keeps the family name that was asked for, so the name is put in by hand before
    // the two are compared whole.
    Galley g = *lay("hoop", light);
    g.font.family = "nothing";
    return g;
  }());

  Fonts& f = driver.ctx().fonts();
  EXPECT_FALSE(f.set_family("broken", {"light", "missing"}));
  EXPECT_FALSE(f.add_font({"empty", std::make_shared<const std::vector<std::uint8_t>>(), {}}));
}

TEST_F(Text, AnUnbakedSizeDrawsFromTheNearestAndIsBakedBeforeTheNextFrame) {
  Fonts& f = driver.ctx().fonts();
  lay("hoop", {{16, ""}});
  EXPECT_EQ(f.baked_sizes(""), (std::vector<float>{16}));
  // Only 16 is baked, so this frame makes do with it and leaves a request behind; the row still
  // has the height of the size asked for.
  const auto big = lay("hoop", {{32, ""}});
  EXPECT_TRUE(f.needs_rebuild());
  EXPECT_NEAR(big->rect.height(), 32, 0.01);
  const auto baked = lay("hoop", {{32, ""}});
  EXPECT_FALSE(f.needs_rebuild());
  EXPECT_EQ(f.baked_sizes(""), (std::vector<float>{16, 32}));
  // Drawn from the 16-pixel face scaled up, the advances were close to the real ones.
  EXPECT_NEAR(big->rect.width(), baked->rect.width(), 2.0f);
}

TEST_F(Text, PositionsSnapToPhysicalPixels) {
  FrameDriver hi_dpi(HeadlessOptions{{800, 600}, 1.5f});
  ASSERT_TRUE(hi_dpi.ctx().fonts().add_font({"light", font_bytes("Ubuntu-L.ttf"), {}}));
  ASSERT_TRUE(hi_dpi.ctx().fonts().set_family("", {"light"}));
  std::shared_ptr<const Galley> g;
  // The first frame only asks for the size; the second lays out with its baked face, and that
  // galley is the one checked.
  for (int i = 0; i < 2; ++i) hi_dpi.frame([&](Region&) { g = layout(hi_dpi.ctx(), "stitch the hoop", {{13, ""}}); });
  // Sizes are baked in device pixels: 13 points at 1.5 pixels each make 19.5.
  EXPECT_EQ(hi_dpi.ctx().fonts().baked_sizes(""), (std::vector<float>{19.5f}));
  for (const PlacedGlyph& glyph : g->rows[0].glyphs) {
    // A position may be a fraction in points: 2/3 of a point is exactly 1 pixel here.
    const float px = glyph.pos.x * 1.5f;
    EXPECT_NEAR(px, std::round(px), 1e-3) << glyph.pos.x;
  }
}

TEST_F(Text, RichTextTakesItsStyleFromTheRegion) {
  std::shared_ptr<const Galley> g;
  frame([&](Region& root) {
    Style& s = root.style_mut();
    s.text_styles[TextStyle::Heading] = {16, "bold"};
    g = layout(driver.ctx(), RichText{"HOOP", TextStyle::Heading, {}, {}, {}, 0}, root.style(), INFINITY);
  });
  EXPECT_EQ(g->font, (FontId{16, "bold"}));
  EXPECT_EQ(g->rows[0].glyphs[1].advance, lay("HOOP", {{16, "bold"}})->rows[0].glyphs[1].advance);
}

}  // namespace
}  // namespace zorl::gui
