/*
 * Checks the progress bar, the chips, the colour swatches and announce by drawing them in headless
 * frames and reading back what was painted, published and put in the access tree. in_column runs
 * one frame with a column of fixed width, all_of picks out the shapes of one kind, and
 * small_text_width measures text to build the expected widths. Each test holds a TokensInForce for
 * as long as it draws, because the expected sizes and colours belong to those tokens. Where hover
 * or focus matters, a first frame supplies the rect and id and a second one is inspected.
 */
#include "zorl/theme/readability.hpp"
#include "zorl/ui/swatches.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/widgets.hpp"

namespace zorl::ui::swatches {
namespace swatches_test {
namespace {

using theme::Tokens;
namespace m = theme::measure;

using test_support::TokensInForce;
using test_support::all_of;
using test_support::published_rect;

// Strings of the painted text shapes, in the order all_of gives them, so comparing with a
// one-element vector also proves that no other text was painted.
std::vector<std::string> texts(const gui::FrameResult& f) {
  std::vector<std::string> out;
  for (const auto& t : all_of<gui::shape::Text>(f)) out.push_back(t.galley->text);
  return out;
}

// A region of the given width at the top left of the screen.
template <class F>
gui::FrameResult in_column(gui::FrameDriver& driver, float width, F&& draw) {
  return driver.frame([&](Region& root) {
    // Cleared before drawing, so a handle found after the call was published by this frame.
    registry::clear_handles();
    auto column = root.child_at({{0, 0}, {width, 400}}, gui::Layout::down());
    draw(*column);
  });
}

// Measured with the size from Tokens::get(), so call it while the test's TokensInForce is alive;
// otherwise the expected width could come from another theme's text size.
float small_text_width(gui::Context& ctx, std::string_view text) {
  gui::TextFormat format;
  format.font = gui::FontId{m::small_text_size(Tokens::get()), ""};
  return gui::layout(ctx, text, format)->size().x;
}

// ---- progress ----

TEST(Progress, FractionsPercentFillAndAnnouncement) {
  const Tokens t = Tokens::light();
  TokensInForce force(t);
  struct Case {
    float fraction;
    const char* shown;
    double percent;
    float filled;  // of the track's width; 0: no fill painted
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The fraction is held to 0..1 and NaN counts as 0. The percentage is floored but the fill is
  // not: 0.999 shows 99% and fills 0.999 of the track, so 100% appears only when the work is
  // complete.
  for (const Case& c :
       {Case{1.5f, "100%", 100, 1}, Case{-0.2f, "0%", 0, 0}, Case{nan, "0%", 0, 0}, Case{0.999f, "99%", 99, 0.999f},
        Case{0.42f, "42%", 42, 0.42f}, Case{0, "0%", 0, 0}, Case{1, "100%", 100, 1}}) {
    gui::FrameDriver driver;
    Response bar;
    const auto f = in_column(driver, 300, [&](Region& ui) { bar = progress(ui, c.fraction, "Cutting"); });
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(texts(f), std::vector<std::string>{c.shown});
    // The bar takes what the percentage and its gap leave of the row, 28 high.
    EXPECT_FLOAT_EQ(bar.rect.width(), 300 - small_text_width(driver.ctx(), c.shown) - m::space_6(t));
    EXPECT_FLOAT_EQ(bar.rect.height(), 28);
    EXPECT_EQ(published_rect("progress:Cutting"), bar.rect);
    std::optional<gui::shape::Rect> track, fill;
    // The two rectangles are told apart by fill colour alone, so a token change that made both
    // fills equal would break this search.
    for (const auto& r : all_of<gui::shape::Rect>(f)) {
      if (r.fill == t.control_fill) track = r;
      if (r.fill == t.form_primary_fill) fill = r;
    }
    ASSERT_TRUE(track);
    EXPECT_EQ(track->rect.width(), bar.rect.width());
    EXPECT_FLOAT_EQ(track->rect.height(), 6);
    EXPECT_FLOAT_EQ(gui::centre_of(track->rect).y, gui::centre_of(bar.rect).y);
    EXPECT_EQ(track->radius, gui::CornerRadii::same(3));
    EXPECT_EQ(track->stroke, (gui::Stroke{1, t.control_border}));
    EXPECT_EQ(track->stroke_kind, gui::StrokeKind::Inside);
    if (c.filled > 0) {
      ASSERT_TRUE(fill);
      EXPECT_NEAR(fill->rect.width(), c.filled * track->rect.width(), 1e-3);
      EXPECT_EQ(fill->rect.min, track->rect.min);
      EXPECT_EQ(fill->stroke.width, 0);
    } else {
      EXPECT_FALSE(fill);
    }
    const gui::AccessNode* node = driver.ctx().last_access_tree().find(bar.id);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role, gui::Role::ProgressIndicator);
    EXPECT_EQ(node->label, "Cutting");
    // The announced number is the floored percentage, so 0.999 gives 99, in step with the text on
    // screen.
    EXPECT_EQ(node->numeric_value, c.percent);
    EXPECT_EQ(node->description,
              "Cutting, " + std::string(c.shown).substr(0, std::string(c.shown).size() - 1) + " percent");
  }
}

TEST(Progress, NarrowOrUnmeasurableRowsKeepTheLeastBar) {
  TokensInForce force(Tokens::light());
  // All four widths come out at the 48-point minimum: even 60 leaves too little once "50%" and its
  // gap are taken off, and NaN must not reach the bar's rect.
  for (const float width : {20.0f, 0.0f, 60.0f, std::numeric_limits<float>::quiet_NaN()}) {
    gui::FrameDriver driver;
    Response bar;
    in_column(driver, width, [&](Region& ui) { bar = progress(ui, 0.5f, "Export"); });
    EXPECT_FLOAT_EQ(bar.rect.width(), 48) << width;
  }
}

TEST(Progress, TheRowTakesItsHeightInTheColumn) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  Response first, after;
  in_column(driver, 300, [&](Region& ui) {
    first = progress(ui, 0.5f, "One");
    after = ui.allocate({10, 10}, gui::Sense::hover());
  });
  EXPECT_GE(after.rect.min.y, first.rect.max.y);
}

// ---- chips ----

TEST(Chips, NeedleChipsAreMarginsIconGapAndNumber) {
  TokensInForce force(Tokens::light());
  for (const int needle : {0, 7, 12, 255}) {
    gui::FrameDriver driver;
    Response r;
    const auto f = in_column(driver, 300, [&](Region& ui) { r = needle_chip(ui, static_cast<std::uint8_t>(needle)); });
    const std::string digits = std::to_string(needle);
    SCOPED_TRACE(digits);
    // Left margin, icon, gap, digits, right margin: 25 points plus the measured number.
    EXPECT_FLOAT_EQ(r.rect.width(), 5 + 12 + 3 + small_text_width(driver.ctx(), digits) + 5);
    EXPECT_FLOAT_EQ(r.rect.height(), 18);
    const auto shown = all_of<gui::shape::Text>(f);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].galley->text, digits);
    // The number starts 3 points right of the 12-point icon, which sits 5 in.
    EXPECT_FLOAT_EQ(shown[0].pos.x, r.rect.min.x + 5 + 12 + 3);
    const gui::AccessNode* node = driver.ctx().last_access_tree().find(r.id);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role, gui::Role::Label);
    EXPECT_EQ(node->label, "Needle " + digits);
    EXPECT_EQ(node->description, "Needle " + digits);
  }
}

TEST(Chips, TextChipFrameAndAnEmptyChip) {
  const Tokens t = Tokens::light();
  TokensInForce force(t);
  gui::FrameDriver driver;
  Response empty, text;
  const auto f = in_column(driver, 300, [&](Region& ui) {
    empty = chip(ui, "");
    text = chip(ui, "Satin");
  });
  // An empty label leaves just the two 5-point margins, yet the chip keeps its full height of 18
  // and its frame.
  EXPECT_FLOAT_EQ(empty.rect.width(), 10);
  EXPECT_FLOAT_EQ(empty.rect.height(), 18);
  EXPECT_FLOAT_EQ(text.rect.width(), 10 + small_text_width(driver.ctx(), "Satin"));
  EXPECT_EQ(texts(f), std::vector<std::string>{"Satin"});
  const auto frames = all_of<gui::shape::Rect>(f);
  ASSERT_EQ(frames.size(), 2u);
  for (const auto& r : frames) {
    EXPECT_EQ(r.radius, gui::CornerRadii::same(5));
    EXPECT_EQ(r.fill, t.dialog_footer);
    EXPECT_EQ(r.stroke, (gui::Stroke{1, t.dialog_rule}));
    EXPECT_EQ(r.stroke_kind, gui::StrokeKind::Inside);
  }
  EXPECT_EQ(frames[0].rect, empty.rect);
  const gui::AccessNode* node = driver.ctx().last_access_tree().find(text.id);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->role, gui::Role::Label);
  EXPECT_EQ(node->label, "Satin");
}

TEST(Chips, AContainerBorderOutlinesChipsAndTracks) {
  Tokens t = Tokens::dark();
  // Set before the tokens are put in force. It replaces the 1-point rule or control border that
  // the tests above expect.
  t.borders.container = theme::BorderLine{2.5f, theme::from_rgb(0x123456)};
  TokensInForce force(t);
  gui::FrameDriver driver;
  const auto f = in_column(driver, 300, [&](Region& ui) {
    chip(ui, "Fill");
    needle_chip(ui, 3);
    progress(ui, 0.3f, "Sending");
  });
  std::size_t outlined = 0;
  for (const auto& r : all_of<gui::shape::Rect>(f)) {
    if (r.fill == t.form_primary_fill) continue;  // the progress fill has no outline
    EXPECT_EQ(r.stroke, (gui::Stroke{2.5f, theme::from_rgb(0x123456)}));
    ++outlined;
  }
  // The chip, the needle chip and the progress track; the count guards against the loop passing
  // because it met no rectangles.
  EXPECT_EQ(outlined, 3u);
}

// ---- swatches ----

std::vector<gui::shape::Circle> circles(const gui::FrameResult& f) { return all_of<gui::shape::Circle>(f); }

TEST(Swatches, CellDotRingsAndPublication) {
  const Tokens t = Tokens::light();
  TokensInForce force(t);
  const Rgb red{200, 30, 40};
  struct Case {
    const char* what;
    bool selected;
    bool hover;
    bool focus;
  };
  // One state at a time, so each ring can be tied to its cause: the plain case paints one circle,
  // the other three paint two.
  for (const Case& c : {Case{"plain", false, false, false}, Case{"selected", true, false, false},
                        Case{"hovered", false, true, false}, Case{"focused", false, false, true}}) {
    SCOPED_TRACE(c.what);
    gui::FrameDriver driver;
    Response r;
    // A 26-point cell as the widget kit asks for it: a dot of size 20.
    const auto draw = [&](Region& ui) { r = widgets::swatch(ui, red, 26, c.selected, "Red"); };
    // Supplies the rect to point at and the id to focus; the pointer and the focus request act on
    // the next frame.
    in_column(driver, 300, draw);
    if (c.hover) driver.move_to(gui::centre_of(r.rect));
    if (c.focus) driver.ctx().request_focus(r.id);
    const auto f = in_column(driver, 300, draw);
    EXPECT_FLOAT_EQ(r.rect.width(), 26);
    EXPECT_FLOAT_EQ(r.rect.height(), 26);
    const gui::Vec2 centre = gui::centre_of(r.rect);
    const auto shown = circles(f);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].centre, centre);
    // Half of the dot size less 1: 20 / 2 - 1 = 9.
    EXPECT_FLOAT_EQ(shown[0].radius, 9);
    EXPECT_EQ(shown[0].fill, opaque(red));
    EXPECT_EQ(shown[0].stroke, (gui::Stroke{1, t.control_border}));
    const bool ringed = c.selected || c.hover;
    // Selection and hover share one ring, so the two together would still count as a single extra
    // circle; focus adds its own.
    ASSERT_EQ(shown.size(), 1u + (ringed ? 1u : 0u) + (c.focus ? 1u : 0u));
    if (ringed) {
      // The ring lies 2.5 points outside the dot, 9 + 2.5 = 11.5, and with half its 1.5 stroke it
      // reaches 12.25, inside the cell's half width of 13.
      EXPECT_FLOAT_EQ(shown[1].radius, 11.5f);
      EXPECT_EQ(shown[1].stroke, (gui::Stroke{1.5f, t.form_ink}));
      // No fill: painted after the dot, a filled ring would cover it.
      EXPECT_EQ(shown[1].fill.a, 0);
    }
    if (c.focus) {
      // The focus ring is painted last, so back() finds it with or without the other ring.
      const auto& ring = shown.back();
      EXPECT_FLOAT_EQ(ring.radius, 12);
      EXPECT_EQ(ring.stroke, (gui::Stroke{2, t.form_primary}));
      // The stroke is centred on the ring: its outer edge is the cell's edge.
      EXPECT_FLOAT_EQ(ring.centre.x + ring.radius + ring.stroke.width / 2, r.rect.max.x);
      EXPECT_FLOAT_EQ(ring.centre.y - ring.radius - ring.stroke.width / 2, r.rect.min.y);
    }
    EXPECT_EQ(registry::handle_at("swatch:Red"), centre);
    EXPECT_EQ(published_rect("swatch:Red"), r.rect);
    const gui::AccessNode* node = driver.ctx().last_access_tree().find(r.id);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role, gui::Role::Button);
    EXPECT_EQ(node->label, "Red");
    EXPECT_EQ(node->selected, c.selected);
    EXPECT_TRUE(node->focusable);
    EXPECT_EQ(f.output.cursor, c.hover ? gui::CursorIcon::PointingHand : gui::CursorIcon::Default);
  }
}

TEST(Swatches, ClickIsReported) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  Response r;
  bool clicked = false;
  const auto draw = [&](Region& root) {
    // driver.click takes the draw callback itself, so this test bypasses in_column and clears the
    // handles here.
    registry::clear_handles();
    r = swatch(root, {1, 2, 3}, 20, false, "Blue");
    // Kept with |= so a frame drawn after the click cannot wipe out the report.
    clicked |= r.clicked;
  };
  driver.frame(draw);
  driver.click(gui::centre_of(r.rect), draw);
  EXPECT_TRUE(clicked);
}

TEST(Swatches, MarkAndPaintedSwatch) {
  const Tokens t = Tokens::light();
  TokensInForce force(t);
  gui::FrameDriver driver;
  Response mark;
  const auto f = in_column(driver, 300, [&](Region& ui) { mark = swatch_mark(ui, {9, 8, 7}, 16); });
  EXPECT_FLOAT_EQ(mark.rect.width(), 16);
  EXPECT_FALSE(mark.sense.interactive());
  EXPECT_FALSE(mark.sense.focusable);
  const auto dot = circles(f);
  ASSERT_EQ(dot.size(), 1u);
  EXPECT_FLOAT_EQ(dot[0].radius, 7);
  EXPECT_EQ(dot[0].fill, (gui::Color{9, 8, 7, 255}));

  gui::RecordingPainter painter;
  paint_swatch(painter, {10, 10}, 6, {1, 1, 1}, true);
  paint_swatch(painter, {40, 10}, 6, {1, 1, 1}, false);
  // Dot and ring for the selected swatch, then one dot for the other, so the ring is at index 1.
  ASSERT_EQ(painter.shapes().size(), 3u);
  const auto& ring = std::get<gui::shape::Circle>(painter.shapes()[1].shape);
  EXPECT_FLOAT_EQ(ring.radius, 8.5f);
  EXPECT_EQ(ring.stroke, (gui::Stroke{1.5f, t.form_ink}));
}

// A dot whose colour sinks into the panel takes an edge that reads on it, in either
// theme: navy and black on the dark panel, white and cream on the light one. Colours that
// stand apart keep the control border.
TEST(Swatches, ADotTooCloseToThePanelGetsAReadableEdge) {
  struct Case {
    const char* what;
    bool dark;
    Rgb colour;
    bool edged;
  };
  // Navy appears under both themes with opposite results, since what counts is the distance from
  // the panel and not the colour itself.
  const Case cases[] = {
      {"navy on dark", true, {31, 42, 68}, true},   {"black on dark", true, {0, 0, 0}, true},
      {"gold on dark", true, {240, 192, 32}, false}, {"white on light", false, {255, 255, 255}, true},
      {"cream on light", false, {250, 246, 235}, true}, {"navy on light", false, {31, 42, 68}, false},
  };
  for (const Case& c : cases) {
    const Tokens t = c.dark ? Tokens::dark() : Tokens::light();
    TokensInForce force(t);
    gui::RecordingPainter painter;
    paint_swatch(painter, {10, 10}, 6, c.colour, false);
    ASSERT_EQ(painter.shapes().size(), 1u) << c.what;
    const gui::Color edge = std::get<gui::shape::Circle>(painter.shapes()[0].shape).stroke.color;
    // readable_edge gives a colour only when the dot needs one; nullopt leaves the control border
    // in place.
    EXPECT_EQ(readable_edge(opaque(c.colour), t.panel).has_value(), c.edged) << c.what;
    if (c.edged) {
      EXPECT_GE(theme::contrast_ratio(edge, t.panel), 4.5) << c.what;
    } else {
      EXPECT_EQ(edge, t.control_border) << c.what;
    }
    // The same colour drawn as a widget must get the edge that paint_swatch chose, so the two
    // paths cannot drift apart.
    gui::FrameDriver driver;
    const auto f = in_column(driver, 300, [&](Region& ui) { (void)swatch_mark(ui, c.colour, 16); });
    const auto dot = circles(f);
    ASSERT_EQ(dot.size(), 1u) << c.what;
    EXPECT_EQ(dot[0].stroke.color, edge) << c.what;
  }
}

TEST(Announce, MakesTheNodeAnAssertiveLiveRegion) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  Response r;
  in_column(driver, 300, [&](Region& ui) {
    r = chip(ui, "Saving");
    // Called after chip because it needs the Response: the message goes into the node's value and
    // the label stays "Saving".
    announce(ui, r, "Saved 3 files");
  });
  const gui::AccessNode* node = driver.ctx().last_access_tree().find(r.id);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->live, gui::Live::Assertive);
  EXPECT_EQ(node->value, "Saved 3 files");
  EXPECT_EQ(node->label, "Saving");
}

}  // namespace
}  // namespace swatches_test
}  // namespace zorl::ui::swatches
