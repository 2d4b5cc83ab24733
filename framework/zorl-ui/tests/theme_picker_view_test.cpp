/*
 * Checks the theme picker from its arithmetic up to the whole control. The first tests call the
 * filter, size and scroll functions with numbers; the next draw segments and cards in a frame
 * driver and compare the painted shapes with the tokens. The last ones drive the complete picker
 * through the `Picker` fixture, which keeps preferences and picker state across frames. They find
 * controls by the names published in the registry, so a frame must be drawn before a control can
 * be clicked or measured.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/scroll.hpp"
#include "zorl/product/prefs.hpp"
#include "zorl/product/prefs_pages.hpp"
#include "zorl/theme/readability.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/prefs.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/theme_picker.hpp"

namespace zorl::ui::prefs_pages {
namespace theme_picker_view_test {
namespace {

namespace tp = theme_picker;
using gui::Color;
using gui::Rect;
using gui::Vec2;
using product::prefs::Value;
using product::prefs::Values;
using test_support::all_of;
using test_support::published_rect;

tp::ThemeChoice choice(std::string id, bool dark, bool high_contrast, bool imported = false) {
  tp::ThemeChoice c;
  // The name is made first because the next line moves from `id`.
  c.name = "Theme " + id;
  c.id = std::move(id);
  for (std::size_t i = 0; i < c.colours.size(); ++i) {
    // The red channel differs from one colour of a theme to the next, and light and dark themes
    // start from different ends.
    c.colours[i] = {static_cast<std::uint8_t>(dark ? 30 + i : 220 - i), 90, 140, 255};
  }
  c.dark = dark;
  c.high_contrast = high_contrast;
  c.imported = imported;
  return c;
}

// Seven themes: four light (one of high contrast, one imported), three dark (one of high contrast).
std::vector<tp::ThemeChoice> catalogue() {
  // The index lists in the filter test refer to this order: linen is 0, chalk 1, sand 2, mine 3,
  // denim 4, ink 5 and slate 6.
  return {choice("linen", false, false),  choice("chalk", false, true),  choice("sand", false, false),
          choice("mine", false, false, true), choice("denim", true, false), choice("ink", true, true),
          choice("slate", true, false)};
}

// ---- the arithmetic ----

TEST(ThemePickerMaths, FiltersToggleAndCountOverTheWholeCatalogue) {
  struct Toggle {
    std::uint8_t filter;
    std::size_t index;
    std::uint8_t after;
  };
  // A filter of 2 means any. Clicking the segment that is already chosen returns to 2; clicking
  // the other one switches straight to it.
  for (const Toggle& c : {Toggle{2, 0, 0}, Toggle{2, 1, 1}, Toggle{0, 0, 2}, Toggle{1, 1, 2}, Toggle{0, 1, 1},
                          Toggle{1, 0, 0}}) {
    EXPECT_EQ(toggle_filter(c.filter, c.index), c.after) << int(c.filter) << " " << c.index;
  }
  // Light twice is any again; Light then Dark is dark.
  EXPECT_EQ(toggle_filter(toggle_filter(2, 0), 0), 2);
  EXPECT_EQ(toggle_filter(toggle_filter(2, 0), 1), 1);

  const auto themes = catalogue();
  // In order: light, dark, standard contrast, high contrast. Each pair adds up to the seven
  // themes.
  EXPECT_EQ(catalogue_counts(themes), (CatalogueCounts{4, 3, 5, 2}));
  EXPECT_EQ(catalogue_counts({}), CatalogueCounts{});
  struct Filter {
    std::uint8_t tone, contrast;
    std::vector<std::size_t> shown;
  };
  // Tone 0 is light and 1 is dark, contrast 0 is standard and 1 is high, and 2 leaves that side
  // open. The results are indexes into the full catalogue, not positions in the shortened list.
  const Filter filters[] = {{2, 2, {0, 1, 2, 3, 4, 5, 6}}, {0, 2, {0, 1, 2, 3}}, {1, 2, {4, 5, 6}},
                            {2, 1, {1, 5}},                {1, 0, {4, 6}},        {0, 1, {1}}};
  for (const Filter& f : filters) {
    EXPECT_EQ(filtered(themes, f.tone, f.contrast), f.shown) << int(f.tone) << " " << int(f.contrast);
  }
}

TEST(ThemePickerMaths, ThePickWritesTheKeyTheCurrentIdIsReadFrom) {
  // Without following the system the slot has no influence; with it, slot 0 is day and slot 1 is
  // night.
  EXPECT_EQ(target_key(false, 0), "appearance.theme");
  EXPECT_EQ(target_key(false, 1), "appearance.theme");
  EXPECT_EQ(target_key(true, 0), "appearance.theme_day");
  EXPECT_EQ(target_key(true, 1), "appearance.theme_night");
}

TEST(ThemePickerMaths, CardAndGridSizes) {
  // The preview is the card less 4 points on each side, 110 wide, and keeps a 124 to 76 shape:
  // 67.42 high. The remaining 44 belong to the rest of the card.
  EXPECT_NEAR(tp::card_height(118), 110.0f * 76.0f / 124.0f + 44.0f, 1e-4);
  EXPECT_NEAR(tp::card_height(118), 111.42f, 0.01f);
  const tp::GridSizes g = tp::grid_sizes(700, 8, 10);
  // Five cards share what is left of 700 after four gaps of 8 and a padding of 10 on both sides:
  // 648 / 5 = 129.6.
  EXPECT_FLOAT_EQ(g.card_width, (700.0f - 32 - 20) / 5);
  EXPECT_FLOAT_EQ(g.card_height, tp::card_height(g.card_width));
  // Two and a half rows show, so the cut third row tells that there is more below.
  EXPECT_FLOAT_EQ(g.max_height, (g.card_height + 8) * 2.5f + 10);
  EXPECT_FLOAT_EQ(tp::grid_sizes(0, 8, 10).card_width, 1.0f);  // never below a point
}

TEST(ThemePickerMaths, CarouselOffsetKeepsTheCurrentCardInView) {
  // The arguments are the view's width, the number of cards, the card width, the gap and the
  // padding. Seven cards make 894 points of content, so the offset can reach 394.
  const tp::CarouselSizes s = tp::carousel_sizes(500, 7, 118, 8, 10);
  EXPECT_FLOAT_EQ(s.stride, 126);
  EXPECT_FLOAT_EQ(s.content_width, 126 * 7 - 8 + 20);
  EXPECT_FLOAT_EQ(s.max_offset, s.content_width - 500);
  EXPECT_FLOAT_EQ(tp::carousel_sizes(900, 3, 118, 8, 10).max_offset, 0);  // fewer cards than fit
  struct Case {
    float offset;
    std::optional<std::size_t> current;
    float after;
  };
  // Card i covers 10 + 126i to 128 + 126i in the content, and 10 points of padding should show
  // beside it. For the last card that gives 894 - 500 = 394, the largest offset.
  const Case cases[] = {
      {200, std::nullopt, 200},  // no current card: the offset stays
      {0, 0, 0},                 // the first card shows
      {0, 3, 0},                 // 3·126 + 10 + 118 + 10 = 516 > 500: moved by 16
      {300, 0, 0},               // scrolled past the first card: back to it
      {0, 6, 6 * 126 + 10 + 118 + 10 - 500.0f},
      {260, 3, 260},             // in view already
  };
  const float moved_by_16 = 3 * 126 + 10 + 118 + 10 - 500.0f;
  for (const Case& c : cases) {
    // The expected value for card 3 at offset 0 comes from `moved_by_16`, not from the table.
    const float expect = c.current == std::optional<std::size_t>(3) && c.offset == 0 ? moved_by_16 : c.after;
    EXPECT_FLOAT_EQ(tp::keep_in_view(c.offset, s, 500, 10, c.current), expect) << c.offset;
  }
}

TEST(ThemePickerMaths, PagingMovesByWholeCardsAndStopsAtBothEnds) {
  const tp::CarouselSizes s = tp::carousel_sizes(500, 12, 118, 8, 10);
  // 500 / 126 holds three whole cards: a page is 378 points.
  EXPECT_FLOAT_EQ(tp::page_offset(0, 500, s, true), 378);
  // Paging back undoes the page above, and from 100 it stops at 0 instead of going to -278.
  EXPECT_FLOAT_EQ(tp::page_offset(378, 500, s, false), 0);
  EXPECT_FLOAT_EQ(tp::page_offset(100, 500, s, false), 0);
  EXPECT_FLOAT_EQ(tp::page_offset(s.max_offset - 10, 500, s, true), s.max_offset);
  EXPECT_FLOAT_EQ(tp::page_offset(0, 60, s, true), 126);  // a narrow view still moves a card
  // Without a current card, paging walks from one end to the other.
  float d = 0;
  int pages = 0;
  // The limit of 100 ends the loop if paging stops making progress.
  while (tp::shows_next(d, s.max_offset) && pages < 100) {
    d = tp::page_offset(d, 500, s, true);
    ++pages;
  }
  // Twelve cards give a largest offset of 1024, so the pages end at 378, 756 and 1024, the last
  // one cut short from 1134.
  EXPECT_EQ(pages, 3);
  EXPECT_FLOAT_EQ(d, s.max_offset);
  EXPECT_TRUE(tp::shows_previous(d));
  // With a current card, every next page is pulled back so that card stays in view.
  d = 0;
  for (int i = 0; i < 10; ++i) {
    // Card 1 starts at 136, and with its padding the view may begin no later than 126. The page to
    // 378 is therefore pulled back to 126 each time.
    d = std::clamp(tp::keep_in_view(tp::page_offset(d, 500, s, true), s, 500, 10, 1), 0.0f, s.max_offset);
    EXPECT_LE(d, 1 * 126.0f) << i;
  }
  struct Edge {
    float offset, max;
    bool previous, next;
  };
  // Half a point counts as being at the end: at 0.5 there is no way back yet, and at 99.5 of 100
  // there is no way on.
  for (const Edge& e : {Edge{0, 0, false, false}, Edge{0.5f, 100, false, true}, Edge{0.51f, 100, true, true},
                        Edge{99.5f, 100, true, false}, Edge{99.4f, 100, true, true}}) {
    EXPECT_EQ(tp::shows_previous(e.offset), e.previous) << e.offset;
    EXPECT_EQ(tp::shows_next(e.offset, e.max), e.next) << e.offset;
  }
}

TEST(ThemePickerMaths, TheWheelMovesAgainstItsDeltaAndTheGridScrollsTheLeast) {
  // The offset falls as the delta rises, and the result is held between 0 and the maximum: 290 +
  // 40 stops at 300.
  EXPECT_FLOAT_EQ(tp::wheel_offset(100, 40, 300), 60);
  EXPECT_FLOAT_EQ(tp::wheel_offset(100, -40, 300), 140);
  EXPECT_FLOAT_EQ(tp::wheel_offset(10, 40, 300), 0);
  EXPECT_FLOAT_EQ(tp::wheel_offset(290, -40, 300), 300);
  struct Case {
    float offset, view, min, max, after;
  };
  // A range already in view leaves the offset alone. One above the view scrolls to its start, 20;
  // one below scrolls until its end shows, 180 - 100 = 80.
  for (const Case& c : {Case{0, 100, 20, 60, 0}, Case{50, 100, 20, 60, 20}, Case{0, 100, 120, 180, 80},
                        Case{0, 100, 120, 300, 120}}) {  // taller than the view: its start shows
    EXPECT_FLOAT_EQ(tp::least_scroll(c.offset, c.view, c.min, c.max), c.after) << c.min;
  }
}

// ---- the controls ----

template <class F>
gui::FrameResult frame_in(gui::FrameDriver& driver, F&& f, float width = 760, float height = 900) {
  return driver.frame([&](gui::Region& root) {
    // Drops the names of the frame before, so the rectangles read after a frame are the ones that
    // this frame published.
    registry::clear_handles();
    auto column = root.child_at({{0, 0}, {width, height}}, gui::Layout::down());
    f(*column);
  });
}

// The rectangles must be exactly equal, and the first match in the list wins. Callers pass a
// rectangle published or computed for the same frame.
std::optional<gui::shape::Rect> rect_at(const gui::FrameResult& f, const Rect& r) {
  for (const auto& s : all_of<gui::shape::Rect>(f)) {
    if (s.rect == r) return s;
  }
  return std::nullopt;
}

std::vector<std::string> texts_of(const gui::FrameResult& f) {
  std::vector<std::string> out;
  for (const auto& t : all_of<gui::shape::Text>(f)) out.push_back(t.galley->text);
  return out;
}

bool shows_text(const gui::FrameResult& f, std::string_view text) {
  const auto all = texts_of(f);
  // Compares whole texts, so "Light" is not found in "Light 4".
  return std::ranges::find(all, text) != all.end();
}

TEST(ThemeSegments, WidthsCornersCountsAndLabels) {
  gui::FrameDriver driver;
  // A segment with a count shows it after the label, here "Dark 7". Without one the label stands
  // alone.
  const std::vector<tp::ThemeSegment> two{{7, "Dark", tp::Glyph::Moon}, {std::nullopt, "Light", tp::Glyph::None}};
  const std::vector<tp::ThemeSegment> one{{std::nullopt, "Grid", tp::Glyph::Grid}};
  const theme::Tokens t = theme::Tokens::get();
  const float md = t.radius_md;
  // The last argument set to true leaves the words out, which is why those segments are 34 wide
  // and "Grid" is not painted.
  const auto f = frame_in(driver, [&](Region& ui) {
    tp::theme_segments(ui, "tone", two, true, 0, false);
    tp::theme_segments(ui, "view", one, false, 0, true);
    tp::theme_segments(ui, "icons", two, false, 0, true);
  });
  const auto dark = published_rect("prefs:theme_tone:0");
  const auto light = published_rect("prefs:theme_tone:1");
  const auto grid = published_rect("prefs:theme_view:0");
  // Guards the optionals that are dereferenced from here on.
  ASSERT_TRUE(dark && light && grid);
  EXPECT_FLOAT_EQ(grid->width(), 34);
  EXPECT_FLOAT_EQ(published_rect("prefs:theme_icons:0")->width(), 34);
  EXPECT_FLOAT_EQ(dark->height(), 28);
  EXPECT_FLOAT_EQ(dark->max.x, light->min.x);  // no gap
  // The first segment is round on its left, the last on its right, so the pair reads as one
  // control. A single segment is round at all four corners.
  EXPECT_EQ(rect_at(f, *dark)->radius, (gui::CornerRadii{md, 0, md, 0}));
  EXPECT_EQ(rect_at(f, *light)->radius, (gui::CornerRadii{0, md, 0, md}));
  EXPECT_EQ(rect_at(f, *grid)->radius, gui::CornerRadii::same(md));
  // Selected: the accent outline and the selected ground; the others plain.
  EXPECT_EQ(rect_at(f, *dark)->fill, t.selected_bg);
  EXPECT_EQ(rect_at(f, *dark)->stroke.color, t.form_primary);
  EXPECT_EQ(rect_at(f, *light)->stroke.color, t.control_border);
  EXPECT_TRUE(shows_text(f, "Dark 7"));
  EXPECT_TRUE(shows_text(f, "Light"));
  EXPECT_FALSE(shows_text(f, "Grid"));
  const auto& tree = driver.ctx().last_access_tree();
  std::vector<std::string> labels;
  for (const auto& n : tree.nodes) {
    if (n.role == gui::Role::RadioButton) labels.push_back(n.label);
  }
  // Segments painted as icons alone still carry their label for assistive programs, and the count
  // is not part of it.
  EXPECT_EQ(labels, (std::vector<std::string>{"Dark", "Light", "Grid", "Dark", "Light"}));
}

TEST(ThemeSegments, AClickAnswersTheSegmentAndTheKeyboardActivates) {
  gui::FrameDriver driver;
  const std::vector<tp::ThemeSegment> two{{std::nullopt, "One theme", tp::Glyph::Display},
                                          {std::nullopt, "Follow system", tp::Glyph::Contrast}};
  tp::SegmentClick got;
  const auto ui = [&](Region& area) {
    const tp::SegmentClick c = tp::theme_segments(area, "mode", two, true, 0, false);
    // Later frames answer without a click and would overwrite the result, so only a clicked answer
    // is kept.
    if (c.clicked) got = c;
  };
  // A first frame publishes the rectangles that the next line looks up. Move, press and release
  // then get a frame each.
  frame_in(driver, ui);
  const Vec2 at = gui::centre_of(*published_rect("prefs:theme_mode:1"));
  driver.move_to(at);
  frame_in(driver, ui);
  driver.press();
  frame_in(driver, ui);
  driver.release();
  frame_in(driver, ui);
  EXPECT_EQ(got, (tp::SegmentClick{true, 1}));
}

TEST(ThemeSegments, ASelectedSegmentTooCloseToTheAccentUsesTheSelectedInk) {
  theme::Tokens t = theme::Tokens::get();
  t.selected_bg = {40, 90, 200, 255};
  t.form_primary = {45, 95, 205, 255};
  t.selected_ink = {255, 255, 255, 255};
  // Confirms the setup: the two blues must be under 1.5 to 1, or the test would not reach the
  // fallback to the selected ink.
  ASSERT_LT(theme::contrast_ratio(t.form_primary, t.selected_bg), 1.5);
  // The changed tokens apply while this object lives, so it has to be made before the frame is
  // drawn.
  test_support::TokensInForce in_force(t);
  gui::FrameDriver driver;
  const std::vector<tp::ThemeSegment> one{{std::nullopt, "Dark", tp::Glyph::None}};
  const auto f = frame_in(driver, [&](Region& ui) { tp::theme_segments(ui, "tone", one, true, 0, false); });
  const auto texts = all_of<gui::shape::Text>(f);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].color, t.selected_ink);
}

struct CardCase {
  const char* what;
  bool current, dark, high_contrast, is_day, is_night;
  std::vector<tp::Glyph> marks;  // right to left
  float badge_width;
};

// The glyph drawn in a square centred at a point: its paths' and circles' bounds.
std::vector<Vec2> mark_centres(const gui::FrameResult& f, Color fill, float radius) {
  std::vector<Vec2> out;
  for (const auto& c : all_of<gui::shape::Circle>(f)) {
    // Marks are told apart from other circles by the accent fill and the radius of 9. They come
    // back in the order in which they were painted.
    if (c.fill == fill && std::fabs(c.radius - radius) < 1e-3f) out.push_back(c.centre);
  }
  return out;
}

TEST(ThemeCard, BadgeAndSlotMarks) {
  const theme::Tokens t = theme::Tokens::get();
  // The badge widens from 18 to 30 for a high-contrast theme. The check stands for the current
  // theme in single-theme mode, while day and night slots have marks of their own.
  const CardCase cases[] = {
      {"a day theme in follow mode", true, false, false, true, false, {tp::Glyph::Sun}, 18},
      {"single-theme current", true, true, false, false, false, {tp::Glyph::Check}, 18},
      {"both slots", true, true, false, true, true, {tp::Glyph::Moon, tp::Glyph::Sun}, 18},
      {"not current", false, false, true, false, false, {}, 30},
  };
  for (const CardCase& c : cases) {
    SCOPED_TRACE(c.what);
    gui::FrameDriver driver;
    tp::ThemeCardView view;
    view.name = "Chambray";
    view.caption = "Built in";
    view.current = c.current;
    view.dark = c.dark;
    view.high_contrast = c.high_contrast;
    view.is_day = c.is_day;
    view.is_night = c.is_night;
    Response r;
    const auto f = frame_in(driver, [&](Region& ui) { r = tp::theme_card(ui, view, 118); });
    EXPECT_NEAR(r.rect.height(), 111.42f, 0.01f);
    // The preview's rectangle is rebuilt from the card's, inset by 4 on the left, right and top.
    // The badge and the marks are placed relative to it.
    const Rect mini{{r.rect.min.x + 4, r.rect.min.y + 4}, {r.rect.max.x - 4, r.rect.min.y + 4 + 110.0f * 76 / 124}};
    // The badge: 18 high, a pill, app_bar at 85 %.
    std::optional<gui::shape::Rect> badge;
    for (const auto& s : all_of<gui::shape::Rect>(f)) {
      // Found by place and height alone, so that the width can be checked separately.
      if (s.rect.min.x == mini.min.x + 4 && s.rect.min.y == mini.min.y + 4 && s.rect.height() == 18) badge = s;
    }
    ASSERT_TRUE(badge.has_value());
    EXPECT_FLOAT_EQ(badge->rect.width(), c.badge_width);
    EXPECT_EQ(badge->radius, gui::CornerRadii::same(9));
    // All four channels are scaled, alpha included, so the colour is premultiplied. An opaque
    // alpha of 255 becomes 217.
    const auto scale = [](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(v * 0.85)); };
    EXPECT_EQ(badge->fill, (Color{scale(t.app_bar.r), scale(t.app_bar.g), scale(t.app_bar.b), scale(t.app_bar.a)}));
    const auto centres = mark_centres(f, t.form_primary, 9);
    ASSERT_EQ(centres.size(), c.marks.size());
    for (std::size_t i = 0; i < centres.size(); ++i) {
      // A margin of 4 and the radius of 9 place the first mark. Each further one sits 20 to the
      // left, which is its 18 points and a gap of 2. In a card starting at x = 0 the centres are
      // 101 and 81.
      EXPECT_FLOAT_EQ(centres[i].x, mini.max.x - 4 - 9 - 20.0f * static_cast<float>(i));
      EXPECT_FLOAT_EQ(centres[i].y, badge->rect.min.y + 9);
    }
    // The outline: 2 points of accent when current, a point of dialog_border otherwise.
    const auto outline = rect_at(f, r.rect);
    ASSERT_TRUE(outline.has_value());
    const gui::Stroke expected = c.current ? gui::Stroke{2, t.form_primary} : gui::Stroke{1, t.dialog_border};
    EXPECT_EQ(outline->stroke, expected);
  }
}

TEST(ThemeCard, MarkInkFallsBackToTheBestReaderOnTheAccent) {
  struct Case {
    Color on_accent, form_ink, dark_ink, expect;
  };
  // On this grey, black reaches a contrast of about 4.8, white about 4.4 and the lighter grey
  // about 1.3. Black alone passes 4.5, which is what the cases turn on.
  const Color primary{120, 120, 120, 255};
  const Color white{255, 255, 255, 255};
  const Color black{0, 0, 0, 255};
  const Color grey{140, 140, 140, 255};
  for (const Case& c : {Case{black, white, grey, black},     // reads at 4.5 or more: kept
                        Case{grey, white, black, black},     // neither reads: the best one
                        Case{grey, grey, grey, grey}}) {     // a tie: the earlier
    theme::Tokens t = theme::Tokens::get();
    t.form_primary = primary;
    t.on_accent = c.on_accent;
    t.form_ink = c.form_ink;
    t.tab_on_fill_dark = c.dark_ink;
    test_support::TokensInForce in_force(t);
    gui::FrameDriver driver;
    tp::ThemeCardView view;
    // Current and in no slot, so the card draws the check whose colour is looked at.
    view.current = true;
    const auto f = frame_in(driver, [&](Region& ui) { tp::theme_card(ui, view, 118); });
    // The check mark is the only 3.2-unit polyline.
    bool found = false;
    for (const auto& p : all_of<gui::shape::Path>(f)) {
      // The glyph is drawn in 24 units scaled to 11 points, so a 3.2-unit line is about 1.47
      // points wide.
      if (std::fabs(p.stroke.width - 3.2f * 11.0f / 24.0f) < 1e-3f) {
        EXPECT_EQ(p.stroke.color, c.expect);
        found = true;
      }
    }
    // Without this, a frame with no check mark would pass, since the loop would compare nothing.
    EXPECT_TRUE(found);
  }
}

// ---- the picker ----

struct Picker {
  gui::FrameDriver driver;
  // State and values live as long as the fixture, so filters, scrolling and picks carry over from
  // one frame to the next.
  prefs::PrefsState state;
  Values values;
  prefs::PrefsEnv env;
  std::vector<std::string> changed;
  std::optional<prefs::PageAction> action;
  float width = 760;
  // Replaceable, so that a test can put the picker inside a page of its own.
  std::function<void(Region&, prefs::Cx&)> draw = [](Region& ui, prefs::Cx& cx) { theme_picker(ui, cx); };

  Picker() {
    env.schema = product::prefs::shared({"linen", "linen", "denim"});
    env.themes = catalogue();
  }
  gui::FrameResult frame() {
    return frame_in(
        driver,
        [&](Region& ui) {
          // A new context for each frame over the same state and values. `changed` and `action`
          // are copied out before it goes, and so describe the latest frame alone.
          prefs::Cx cx(state, values, env, 0);
          draw(ui, cx);
          changed = cx.changed;
          action = cx.action;
        },
        width);
  }
  // Draws three frames and returns the last, which gives changes that show up a frame later time
  // to come to rest.
  gui::FrameResult settle() {
    frame();
    frame();
    return frame();
  }
  // Settles first so that the name is published where the control finally stands. The result is
  // the frame of the release, the one that acts on the click. A name that was not published
  // records a failure and nothing is clicked.
  gui::FrameResult click(std::string_view name) {
    settle();
    const auto rect = published_rect(name);
    EXPECT_TRUE(rect.has_value()) << name;
    if (!rect) return frame();
    // The published handle point is preferred, with the rectangle's centre as the fallback.
    const auto point = registry::handle_at(name).value_or(gui::centre_of(*rect));
    driver.move_to(point);
    frame();
    driver.press();
    frame();
    driver.release();
    return frame();
  }
  std::vector<std::string> cards() const {
    std::vector<std::string> out;
    registry::visit_rects([&](std::string_view n, const Rect&) {
      // The prefix is 12 characters long. Names such as "prefs:theme_tone:0" do not match it
      // because of the underscore, so the list holds card ids alone.
      if (n.starts_with("prefs:theme:")) out.emplace_back(n.substr(12));
    });
    return out;
  }
  void set(std::string_view key, Value v) { values.values[std::string(key)] = std::move(v); }
};

TEST(ThemePicker, TheDefaultIsACarouselWithNoFilterSelected) {
  Picker p;
  const auto f = p.settle();
  EXPECT_TRUE(published_rect("prefs:theme_viewport").has_value());
  EXPECT_FALSE(published_rect("prefs:theme_slot:day").has_value());  // one theme: no slots
  const theme::Tokens t = theme::Tokens::get();
  for (const char* name : {"prefs:theme_tone:0", "prefs:theme_tone:1", "prefs:theme_contrast:0",
                           "prefs:theme_contrast:1"}) {
    // With both filters on any, none of the four segments may carry the accent outline.
    EXPECT_EQ(rect_at(f, *published_rect(name))->stroke.color, t.control_border) << name;
  }
  // Mode and view do start with a choice: one theme, shown as a carousel.
  EXPECT_EQ(rect_at(f, *published_rect("prefs:theme_mode:0"))->stroke.color, t.form_primary);
  EXPECT_EQ(rect_at(f, *published_rect("prefs:theme_view:0"))->stroke.color, t.form_primary);
  EXPECT_TRUE(shows_text(f, "Light 4"));
  EXPECT_TRUE(shows_text(f, "Dark 3"));
  EXPECT_TRUE(shows_text(f, "Standard 5"));
  EXPECT_TRUE(shows_text(f, "High contrast 2"));
  // Importing is not offered until `can_import` is set, as the last test does.
  EXPECT_FALSE(published_rect("prefs:theme_import").has_value());
}

TEST(ThemePicker, FiltersNarrowTheCardsAndAnEmptyListOffersThemAllAgain) {
  Picker p;
  // Seven cards need 7 × 126 - 8 + 20 = 894 points. In a narrower picker, `cards()` would leave
  // out the ones out of view.
  p.width = 1000;  // the whole catalogue shows in the carousel
  p.click("prefs:theme_tone:1");
  p.settle();
  EXPECT_EQ(p.cards(), (std::vector<std::string>{"denim", "ink", "slate"}));
  p.click("prefs:theme_tone:1");  // a second click clears the filter
  p.settle();
  EXPECT_EQ(p.cards().size(), 7u);
  // Counts stay those of the whole catalogue.
  p.click("prefs:theme_contrast:1");
  const auto narrowed = p.settle();
  EXPECT_EQ(p.cards(), (std::vector<std::string>{"chalk", "ink"}));
  EXPECT_TRUE(shows_text(narrowed, "Light 4"));
  // Only ink is dark and of high contrast; leave dark standard-contrast themes out.
  p.env.themes = {choice("linen", false, false), choice("denim", true, false)};
  // The high-contrast filter is still on, and both of the new themes are of standard contrast, so
  // the list comes out empty.
  const auto empty = p.settle();
  EXPECT_TRUE(p.cards().empty());
  EXPECT_TRUE(shows_text(empty, "No theme matches these filters."));
  // The button is published under its label. It clears the filters, after which both themes show.
  p.click("dialog:action:Show every theme");
  p.settle();
  EXPECT_EQ(p.cards(), (std::vector<std::string>{"linen", "denim"}));
}

TEST(ThemePicker, APickWritesTheKeyOfTheModeAndSlot) {
  {
    Picker p;
    p.click("prefs:theme:chalk");
    EXPECT_EQ(p.values.get("appearance.theme"), Value(std::string("chalk")));
    // A pick in single-theme mode must not touch a slot's key.
    EXPECT_FALSE(p.values.get("appearance.theme_night").has_value());
  }
  {
    Picker p;
    p.click("prefs:theme_mode:1");
    EXPECT_EQ(p.values.get("appearance.follow_system"), Value(true));
    p.settle();
    EXPECT_TRUE(published_rect("prefs:theme_slot:day").has_value());  // shown in the same frame
    // Selects the slot that the next pick is written to. Chalk is a light theme, so a slot accepts
    // a theme of either tone.
    p.click("prefs:theme_slot:night");
    p.click("prefs:theme:chalk");
    EXPECT_EQ(p.values.get("appearance.theme_night"), Value(std::string("chalk")));
    // The slot's key alone is written; the single-theme and day keys stay unset.
    EXPECT_FALSE(p.values.get("appearance.theme").has_value());
    EXPECT_FALSE(p.values.get("appearance.theme_day").has_value());
  }
}

TEST(ThemePicker, AStoredIdMissingFromTheCatalogueShowsAsItIsInTheTokensColours) {
  Picker p;
  p.set("appearance.follow_system", true);
  // No theme in the catalogue has this id, so there is neither a name nor a set of colours to take
  // from it.
  p.set("appearance.theme_day", std::string("gone-theme"));
  const auto f = p.settle();
  EXPECT_TRUE(shows_text(f, "gone-theme"));
  EXPECT_TRUE(shows_text(f, "Pick"));
  EXPECT_TRUE(shows_text(f, "Change"));
  const Rect day = *published_rect("prefs:theme_slot:day");
  // The slot's small preview: 64 by 40 points, 10 in from its top left corner.
  const Rect mini{{day.min.x + 10, day.min.y + 10}, {day.min.x + 74, day.min.y + 50}};
  const auto background = rect_at(f, mini);
  ASSERT_TRUE(background.has_value());
  EXPECT_EQ(background->fill, theme::Tokens::get().panel);
  // No card is current: no card carries a mark.
  EXPECT_TRUE(mark_centres(f, theme::Tokens::get().form_primary, 9).empty());
}

TEST(ThemePicker, CarouselCardsPublishOnlyWhatTheViewShows) {
  Picker p;
  // Seven cards do not fit here, so some are out of view and one is cut by the edge.
  p.width = 400;
  p.settle();
  const Rect view = *published_rect("prefs:theme_viewport");
  std::size_t inside = 0;
  std::size_t cut = 0;
  registry::visit_rects([&](std::string_view n, const Rect& r) {
    if (!n.starts_with("prefs:theme:")) return;
    EXPECT_GE(r.min.x, view.min.x - 1e-3f) << n;
    EXPECT_LE(r.max.x, view.max.x + 1e-3f) << n;
    // A card is 118 wide; 117.9 leaves room for rounding. Anything narrower was cut by the view.
    if (r.width() < 117.9f) ++cut; else ++inside;
  });
  EXPECT_EQ(inside, 3u);  // 398 points inside the frame hold three whole cards and part of a fourth
  // The fourth card starts at 388 in a view of 398, so a strip of 10 points is published.
  EXPECT_EQ(cut, 1u);
  EXPECT_TRUE(published_rect("prefs:theme_next").has_value());
  EXPECT_FALSE(published_rect("prefs:theme_previous").has_value());  // at offset 0
  p.click("prefs:theme_next");
  p.settle();
  EXPECT_TRUE(published_rect("prefs:theme_previous").has_value());
  // Moved by the three whole cards that fit: the fourth is the first whole one now.
  std::vector<std::string> whole;
  registry::visit_rects([&](std::string_view n, const Rect& r) {
    if (n.starts_with("prefs:theme:") && r.width() > 117.9f) whole.emplace_back(n.substr(12));
  });
  // Asserted before `front()`, which must not be called on an empty vector.
  ASSERT_FALSE(whole.empty());
  EXPECT_EQ(whole.front(), "mine");
}

TEST(ThemePicker, TheCarouselKeepsTheCurrentCardInViewAndTakesTheWheel) {
  Picker p;
  p.width = 400;
  p.set("appearance.theme", std::string("slate"));  // the last card
  p.settle();
  auto shows = [&](std::string_view id) {
    const auto r = published_rect(fmt::format("prefs:theme:{}", id));
    // Whole, not merely published: a cut card has a smaller width.
    return r && r->width() > 117.9f;
  };
  EXPECT_TRUE(shows("slate"));
  // The last card needs the largest offset, 894 - 398 = 496, and there is nothing further to page
  // to.
  EXPECT_FALSE(published_rect("prefs:theme_next").has_value());
  // Paging back is pulled to the current card again.
  p.click("prefs:theme_previous");
  p.settle();
  EXPECT_TRUE(shows("slate"));
  // The vertical wheel over the cards is the carousel's: without a current card it scrolls.
  p.values.values.erase("appearance.theme");
  // With the stored theme gone no card is current, so nothing pulls the offset back while the
  // wheel is tested.
  p.settle();
  const Rect view = *published_rect("prefs:theme_viewport");
  p.driver.move_to(gui::centre_of(view));
  p.settle();
  const auto before = p.cards();
  // 1000 is more than the whole scroll range, so the offset stops at 0 wherever it was.
  p.driver.scroll({0, 1000});  // content down: back to the start
  p.settle();
  EXPECT_NE(p.cards(), before);
  EXPECT_TRUE(shows("linen"));
}

TEST(ThemePicker, TabThroughTheCarouselBringsEachFocusedCardIntoView) {
  Picker p;
  p.width = 400;  // three whole cards of seven show
  // The driver's window is given the focus before the Tab keys are sent.
  p.driver.window_focus(true);
  // The current card would otherwise hold the view at the start, so this also checks that the
  // focused card takes precedence over it.
  p.set("appearance.theme", std::string("linen"));  // the first card is the current one
  p.settle();
  // Walk with Tab until the last card holds the focus; every focused card is whole in view.
  const Rect view = *published_rect("prefs:theme_viewport");
  bool reached_last = false;
  // The limit of 40 ends the walk if the last card is not reached, and the check after the loop
  // then fails.
  for (int i = 0; i < 40 && !reached_last; ++i) {
    // Pressed and released in separate frames, so each round is one new key press.
    p.driver.key(gui::Key::Tab, true);
    p.frame();
    p.driver.key(gui::Key::Tab, false);
    p.settle();
    const std::optional<WidgetId> focused = p.driver.ctx().focused_id();
    ASSERT_TRUE(focused.has_value());
    const Response* r = p.driver.ctx().last_response(*focused);
    ASSERT_NE(r, nullptr);
    // The focus also passes through segments and buttons. A card is recognised by lying within the
    // viewport's height and being wider than 100 points; other stops are skipped.
    const bool a_card = r->rect.min.y >= view.min.y && r->rect.max.y <= view.max.y && r->rect.width() > 100;
    if (!a_card) continue;
    EXPECT_GE(r->rect.min.x, view.min.x - 1e-3f) << i;
    EXPECT_LE(r->rect.max.x, view.max.x + 1e-3f) << i;
    // Published card rectangles are cut to the view, so equality with the response's rectangle
    // means that the focus is on slate and that it shows whole.
    reached_last = published_rect("prefs:theme:slate").has_value() && *published_rect("prefs:theme:slate") == r->rect;
  }
  EXPECT_TRUE(reached_last);
}

TEST(ThemePicker, TheWheelOverTheCarouselLeavesThePageWhereItIs) {
  Picker p;
  p.width = 400;
  // Starts at -1, a value the page does not report at rest, so the later comparison with 0 needs a
  // drawn frame.
  float page_offset = -1;
  p.draw = [&](Region& ui, prefs::Cx& cx) {
    gui::ScrollArea page;
    page.id_salt = "page";
    page.max_height = 500;
    page_offset = gui::scroll_area(ui, page, [&](Region& inside) {
                    theme_picker(inside, cx);
                    // Makes the page much taller than its 500 points. Without it the page could
                    // not scroll and an offset of 0 would prove nothing.
                    inside.allocate({10, 2000}, gui::Sense::hover());
                  }).offset.y;
  };
  p.settle();
  const Rect view = *published_rect("prefs:theme_viewport");
  p.driver.move_to(gui::centre_of(view));
  p.settle();
  const auto before = p.cards();
  p.driver.scroll({0, -300});
  p.settle();
  // The wheel must have reached the carousel; otherwise an unmoved page could also mean that the
  // event was lost.
  EXPECT_NE(p.cards(), before);  // the carousel moved on
  EXPECT_EQ(page_offset, 0.0f);  // the page did not
  // Elsewhere the wheel is the page's.
  p.driver.move_to({200, 480});
  // The pointer now rests near the bottom of the 500-point page, away from the carousel, so the
  // same wheel direction moves the page.
  p.driver.scroll({0, -100});
  p.settle();
  EXPECT_GT(page_offset, 0.0f);
}

TEST(ThemePicker, TheGridShowsTwoAndAHalfRowsAndBringsTheCurrentCardBack) {
  Picker p;
  // Adds 13 to the 7 of the catalogue: twenty cards in four rows of five, with extra12 at the very
  // end.
  for (int i = 0; i < 13; ++i) p.env.themes.push_back(choice(fmt::format("extra{}", i), i % 2 == 0, false));
  p.set("appearance.theme", std::string("extra12"));  // the last, in the fourth row
  p.click("prefs:theme_view:1");
  // The grid follows the current card across frames, so a few more rounds let the offset come to
  // rest.
  for (int i = 0; i < 4; ++i) p.settle();
  // 2 points of the picker's 760 go to the frame around the cards.
  const tp::GridSizes g = tp::grid_sizes(760 - 2, 8, 10);
  const auto card = published_rect("prefs:theme:extra12");
  ASSERT_TRUE(card.has_value());
  // Whole: as high as its width makes it (the cards share the width inside the scroll bar).
  EXPECT_LE(card->width(), g.card_width);
  // A card cut at the top or bottom would be lower than its width calls for, so matching heights
  // show that it is whole.
  EXPECT_NEAR(card->height(), tp::card_height(card->width()), 0.05f);
  std::size_t rows_seen = 0;
  std::vector<float> tops;
  registry::visit_rects([&](std::string_view n, const Rect& r) {
    // Cards of one row share their top edge, so the distinct tops count the rows in view. A cut
    // row counts through its clipped rectangle.
    if (n.starts_with("prefs:theme:") && std::ranges::find(tops, r.min.y) == tops.end()) tops.push_back(r.min.y);
  });
  rows_seen = tops.size();
  EXPECT_EQ(rows_seen, 3u);  // two whole rows and part of a third
  // The person scrolls to the top; the next frames bring the current card back.
  p.driver.move_to(gui::centre_of(*card));
  // More than the whole content, so the grid goes to the top and the last row leaves the view.
  p.driver.scroll({0, 2000});
  p.frame();
  for (int i = 0; i < 3; ++i) p.settle();
  const auto again = published_rect("prefs:theme:extra12");
  ASSERT_TRUE(again.has_value());
  EXPECT_NEAR(again->height(), tp::card_height(again->width()), 0.05f);
}

TEST(ThemePicker, ImportButtonAsksForTheImport) {
  Picker p;
  p.env.can_import = true;
  p.click("prefs:theme_import");
  // `click` ends with the frame of the release, so `action` still holds what that frame asked for.
  EXPECT_EQ(p.action, prefs::PageAction::ImportTheme);
}

}  // namespace
}  // namespace theme_picker_view_test
}  // namespace zorl::ui::prefs_pages
