/*
 * Checks how captions are shortened, snapped to device pixels, anchored and painted. The
 * shortening and snapping tests call the functions directly, with a made-up width of 7 points per
 * character, so the expected strings can be worked out by hand. The painting tests draw through a
 * frame driver, mostly read the text shapes of the second frame, and compare positions with the
 * same cap-ink rise that the look's text code reports. That rise is kept in the context's memory
 * between frames, and one test changes it there.
 */
#include "zorl/ui/text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "zorl/core/utf8.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/look/text.hpp"
#include "zorl/theme/tokens.hpp"

namespace zorl::ui::text {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Every character, the ellipsis too, is 7 points wide.
float seven_each(std::string_view t) { return 7.0f * static_cast<float>(core::utf8::count(t)); }

TEST(EllipsizeMiddle, KeepsAsManyCharactersAtBothEndsAsFit) {
  struct Case {
    const char* name;
    std::string text;
    float max;
    std::string want;
  };
  // With k characters kept at each end the result is (2k + 1) × 7 points wide: 36 holds k = 2
  // (35), 63.5 holds k = 4 (63), and 20 does not hold k = 1 (21). An uncut text may be up to half
  // a point too wide, so 35 passes at 34.6 but not at 34.4. A lone ellipsis comes back even where
  // its own 7 points do not fit, as for "W" in 5.
  const Case cases[] = {
      {"no width", "Hello", 0, ""},
      {"negative", "Hello", -3, ""},
      {"infinite", "Hello", inf, ""},
      {"not a number", "Hello", nan, ""},
      {"fits exactly", "Hello", 35, "Hello"},
      {"over by less than half a point", "Hello", 34.6f, "Hello"},
      {"over by more", "Hello", 34.4f, "H\u2026o"},
      {"one character", "W", 5, "\u2026"},
      {"three characters", "abc", 20, "\u2026"},
      {"ten characters, two each side", "abcdefghij", 36, "ab\u2026ij"},
      {"ten characters, four each side", "abcdefghij", 63.5f, "abcd\u2026ghij"},
      {"not even one each side", "abcdefghij", 20, "\u2026"},
      {"whole scalar values", "\u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00df\u00e9\u00e8\u00ea", 36,
       "\u00c4\u00d6\u2026\u00e8\u00ea"},
      {"a combining mark may be cut from its letter", "e\u0301e\u0301e\u0301e\u0301e\u0301", 36, "e\u0301\u2026e\u0301"},
  };
  for (const Case& c : cases) {
    const std::string got = ellipsize_middle(c.text, c.max, seven_each);
    EXPECT_EQ(got, c.want) << c.name;
    // A cut inside a multi-byte character would leave broken UTF-8. A cut between a letter and its
    // combining mark is still valid.
    EXPECT_TRUE(core::utf8::valid(got)) << c.name;
  }
}

TEST(EllipsizeMiddle, ProbesLogarithmicallyOften) {
  int probes = 0;
  // Up to 500 characters could stay at each end, but only 6 fit, since 13 × 7 = 91. Dropping one
  // pair at a time from the full text would take hundreds of probes.
  const std::string long_text(1000, 'x');
  (void)ellipsize_middle(long_text, 100, [&](std::string_view t) {
    ++probes;
    return seven_each(t);
  });
  EXPECT_LE(probes, 11);  // the whole text, then at most log2(500) + 1 cuts
}

TEST(SnapToPixels, NearestDevicePixelHalvesAwayFromZero) {
  struct Case {
    float value, ppp, want;
  };
  // A scale of 0.3 and one that is not a number both count as 0.5: 11 × 0.5 = 5.5 rounds to 6, and
  // 6 / 0.5 = 12.
  const Case cases[] = {
      {10.2f, 1.5f, 10.0f},                           // round(15.3) / 1.5
      {10.25f, 2.0f, 10.5f},                          // round(20.5) = 21
      {-10.25f, 2.0f, -10.5f}, {11.0f, 0.3f, 12.0f},  // taken as 0.5: round(5.5) / 0.5
      {11.0f, nan, 12.0f},     {3.4f, 1.0f, 3.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(snap_to_pixels(c.value, c.ppp), c.want) << c.value << " at " << c.ppp;
}

// Returns a pointer into `f`, so the frame result must outlive it. Null means no text was painted;
// a second text records a failure, and the last one is returned.
const gui::shape::Text* only_text(const gui::FrameResult& f, gui::Rect* clip = nullptr) {
  const gui::shape::Text* found = nullptr;
  for (const gui::ClippedShape& s : f.shapes) {
    if (const auto* t = std::get_if<gui::shape::Text>(&s.shape)) {
      EXPECT_EQ(found, nullptr) << "more than one text painted";
      found = t;
      if (clip != nullptr) *clip = s.clip;
    }
  }
  return found;
}

// Reads the glyphs as laid out, so an added ellipsis shows up. Rows are joined with nothing
// between them.
std::string shown(const gui::Galley& g) {
  std::string out;
  for (const auto& row : g.rows) {
    for (const auto& glyph : row.glyphs) core::utf8::append(out, glyph.ch);
  }
  return out;
}

TEST(PaintText, SnapsClipsAndCutsIntoTheRectangle) {
  // At 1.5 pixels per point the left edge 10.2 falls on pixel 15.3, which rounds to 15 and gives x
  // = 10.
  gui::FrameDriver driver(gui::HeadlessOptions{{800, 600}, 1.5f});
  const FontId font{12.5f, ""};
  const gui::Rect rect{{10.2f, 20}, {60.2f, 44}};
  float rise = 0;
  float wide = 0;
  // Measured inside the frame because both calls need its context. The values outlive the frame
  // for the checks below.
  const auto ui = [&](Region& root) {
    rise = zorl::look::text::cap_ink_rise(root.ctx(), font);
    wide = gui::layout(root.ctx(), "A long caption that will not fit", {font})->size().x;
    paint_text(root, rect, "A long caption that will not fit", font, theme::white, false);
  };
  driver.frame(ui);  // the size is baked for the next frame
  const gui::FrameResult f = driver.frame(ui);
  gui::Rect clip;
  const gui::shape::Text* t = only_text(f, &clip);
  ASSERT_NE(t, nullptr);
  // The caption has to be wider than the 50 points of the rectangle, or there would be no cut to
  // check.
  ASSERT_GT(wide, rect.width());
  EXPECT_EQ(t->pos.x, 10.0f);
  const float h = t->galley->size().y;
  // 32 is the rectangle's mid-height, (20 + 44) / 2. The text is centred there, raised by the cap
  // ink and rounded to a device pixel.
  EXPECT_FLOAT_EQ(t->pos.y, std::round((32 - h * 0.5f - rise) * 1.5f) / 1.5f);
  // The clip reaches a point beyond the snapped text area on both sides: 10 - 1 = 9 and 10 + 50 +
  // 1 = 61. Its top and bottom are those of the rectangle.
  EXPECT_EQ(clip, (gui::Rect{{9.0f, 20}, {61.0f, 44}}));
  EXPECT_EQ(t->galley->rows.size(), 1u);
  const std::string s = shown(*t->galley);
  EXPECT_TRUE(s.starts_with("A long")) << s;
  EXPECT_TRUE(s.ends_with("\u2026")) << s;
  EXPECT_LE(t->galley->size().x, rect.width() + 0.01f);
}

// The painting takes its offset from the look's cache: a rise stored there (as after a
// font change measured it) moves the text, where a measure of its own would not.
TEST(PaintText, TakesTheRiseFromTheLooksCache) {
  gui::FrameDriver driver;
  const FontId font{12.5f, ""};
  const gui::Rect rect{{0, 0}, {200, 40}};
  const auto ui = [&](Region& root) { paint_text(root, rect, "H", font, theme::white, false); };
  driver.frame(ui);
  const gui::FrameResult before = driver.frame(ui);
  const auto* cache = driver.ctx().memory().find_temp<zorl::look::text::Cache>(zorl::look::text::cache_id());
  ASSERT_NE(cache, nullptr);
  // One entry means that `stored[0]` can only be the rise of the font painted here.
  ASSERT_EQ(cache->stored.size(), 1u);
  // Copied out before the next line writes to the same slot.
  const float measured = *driver.ctx().memory().find_temp<float>(cache->stored[0]);
  driver.ctx().memory().temp<float>(cache->stored[0]) = measured + 6;
  const gui::FrameResult after = driver.frame(ui);
  const gui::shape::Text* a = only_text(before, nullptr);
  const gui::shape::Text* b = only_text(after, nullptr);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // The rise is subtracted from y, so 6 more moves the text up by 6 and the earlier frame has the
  // larger y.
  EXPECT_FLOAT_EQ(a->pos.y - b->pos.y, 6.0f);
}

TEST(PaintText, HeadingSpacingAndMiddleElision) {
  gui::FrameDriver driver;
  const FontId font{12.5f, ""};
  const gui::Rect rect{{0, 0}, {400, 20}};
  std::vector<float> widths;
  std::vector<std::string> texts;
  const auto ui = [&](Region& root) {
    widths.clear();
    texts.clear();
    // The same caption is painted plain and then as a heading, which makes `widths[0]` and
    // `widths[1]` differ by the tracking alone.
    for (const bool heading : {false, true}) {
      paint_text(root, rect, "SECTION", font, theme::white, heading);
    }
    // A rectangle of no width still paints a text shape, an empty one. The count of four and the
    // indexes below rely on that.
    paint_text_aligned_elided(root, {{0, 40}, {0, 60}}, "Nothing fits", font, theme::white, false, true);
    paint_text_aligned_elided(root, {{0, 80}, {60, 100}}, "middle_of_a_long_name", font, theme::white, false, true);
  };
  driver.frame(ui);
  const gui::FrameResult f = driver.frame(ui);
  for (const gui::ClippedShape& s : f.shapes) {
    if (const auto* t = std::get_if<gui::shape::Text>(&s.shape)) {
      widths.push_back(t->galley->size().x);
      texts.push_back(shown(*t->galley));
    }
  }
  ASSERT_EQ(widths.size(), 4u);
  // Seven letters, each followed by 12.5 × 0.04 of tracking but the last.
  EXPECT_NEAR(widths[1] - widths[0], 6 * 12.5f * theme::measure::tracking(theme::Tokens::get()), 0.75f);
  EXPECT_EQ(texts[2], "");
  // Cut in the middle, the same number of characters kept at each end.
  const std::string source = "middle_of_a_long_name";
  // A byte position. The part after the ellipsis starts past its whole UTF-8 length, not one byte
  // later.
  const std::size_t cut = texts[3].find("\u2026");
  ASSERT_NE(cut, std::string::npos) << texts[3];
  const std::string before = texts[3].substr(0, cut);
  const std::string after = texts[3].substr(cut + std::string_view("\u2026").size());
  EXPECT_GT(before.size(), 1u);
  // The name is plain ASCII, so equal byte counts mean equal character counts.
  EXPECT_EQ(before.size(), after.size());
  EXPECT_TRUE(source.starts_with(before) && source.ends_with(after)) << texts[3];
}

TEST(PaintAnchored, OnlyVerticalCentringRaisesByTheCapitalInk) {
  gui::FrameDriver driver;
  const FontId font{20, ""};
  struct Case {
    Anchor anchor;
    bool raised;
  };
  // Only the vertical alignment decides `raised`: the last case is right-aligned but centred in
  // height, and is raised.
  const Case cases[] = {{{Align::Start, Align::Start}, false},
                        {{Align::Centre, Align::Centre}, true},
                        {{Align::End, Align::End}, false},
                        {{Align::End, Align::Centre}, true}};
  const auto ui = [&](Region& root) {
    gui::Context& ctx = root.ctx();
    const float rise = zorl::look::text::cap_ink_rise(ctx, font);
    EXPECT_TRUE(std::isfinite(rise));
    const auto g = gui::layout(ctx, "Hx", {font});
    const float w = g->size().x;
    const float h = g->size().y;
    for (const Case& c : cases) {
      const gui::Rect got = paint_anchored(ctx, root.painter(), {100, 100}, c.anchor, "Hx", font, theme::white);
      // The box starts at, straddles or ends at x = 100. With w = 20 that gives 100, 90 or 80.
      const float x = c.anchor.x == Align::Start ? 100 : c.anchor.x == Align::Centre ? 100 - w / 2 : 100 - w;
      const float y = (c.anchor.y == Align::Start    ? 100
                       : c.anchor.y == Align::Centre ? 100 - h / 2
                                                     : 100 - h) -
                      (c.raised ? rise : 0);
      EXPECT_EQ(got, (gui::Rect{{x, y}, {x + w, y + h}}));
    }
    // The owned-string and any-text variants must return the same rectangle for the same
    // arguments.
    const gui::Rect owned = paint_anchored_owned(ctx, root.painter(), {0, 0}, {}, std::string("Hx"), font, theme::white);
    EXPECT_EQ(paint_anchored_any(ctx, root.painter(), {0, 0}, {}, AnyText(std::string("Hx")), font, theme::white),
              owned);
    // A text of two rows is centred on its box, with no capital offset.
    const auto two = gui::layout(ctx, "H\nH", {font});
    EXPECT_EQ(zorl::look::text::galley_cap_ink_rise(ctx, *two), 0.0f);
    EXPECT_EQ(centred_in(ctx, *two, 50, 50), (gui::Vec2{50 - two->size().x / 2, 50 - two->size().y / 2}));
    const auto one = gui::layout(ctx, "H", {font});
    EXPECT_EQ(centred_in(ctx, *one, 50, 50).y, 50 - one->size().y / 2 - rise);
  };
  driver.frame(ui);
  driver.frame(ui);
}

}  // namespace
}  // namespace zorl::ui::text
