/*
 * Checks the miniature, the icon drawings and the aligned text of the theme picker by reading the
 * shapes they add, with no window involved. The sample and glyph tests paint straight into a
 * recording painter, pull out one kind of shape in painting order and compare geometry and colours
 * with worked numbers; the text test needs laid-out text, so it runs a frame driver. Painted
 * samples also publish their names to a registry shared by the whole process, so tests that read
 * those names clear it first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/text.hpp"
#include "zorl/ui/theme_picker.hpp"

namespace zorl::ui::theme_picker {
namespace {

using gui::RecordingPainter;

// Gives each colour role its own red value, so a shape painted with the wrong role fails the
// comparison: index 2 becomes 25 and index 9 becomes 95. The values stay distinct up to index 25,
// where 10 * i + 5 reaches 255.
SampleColours distinct_colours() {
  SampleColours c{};
  for (std::size_t i = 0; i < c.size(); ++i) c[i] = {static_cast<std::uint8_t>(10 * i + 5), 0, 0, 255};
  return c;
}

// Copies out the shapes of one type and keeps their painting order, which is what lets the tests
// address them by index. The clip rectangles are dropped.
template <class S>
std::vector<S> shapes_of(const RecordingPainter& p) {
  std::vector<S> out;
  for (const gui::ClippedShape& c : p.shapes()) {
    if (const S* s = std::get_if<S>(&c.shape)) out.push_back(*s);
  }
  return out;
}

// Reads whatever the registry holds now, including names from earlier painting, so call
// registry::clear_handles() before the painting under test.
std::vector<std::string> published_samples() {
  std::vector<std::string> out;
  registry::visit_rects([&](std::string_view name, const Rect&) {
    if (name.starts_with("theme_sample:")) out.emplace_back(name);
  });
  return out;
}

// The miniature's rectangles in painting order: background, title bar, three side-panel
// pieces, the corner patch (when rounded), the dialog, its two lines, button and label,
// and the outline. The marker dot is a circle, the canvas a mesh.
struct SampleCase {
  float w, h, radius;
  // Line thickness. The expected values fit 0.045 of the height with a floor of 1: 40 gives 1.8,
  // 67.4 gives 3.033, and 10 would give 0.45, so it becomes 1.
  float t;
  // Corner radius of a text line, half the thickness rounded: 1.8 gives 1 and 3.033 gives 2.
  float rl;
  float outer;       // background and outline corners
  float title_top;   // the title bar's top corners
  bool corner_patch;
};

TEST(ThemeSample, LineThicknessAndCornersFollowTheSizeAndRadius) {
  // The radius 7.6 is the telling one: the outer corners round it to 8 while the title bar's top
  // corners take 7, so the two expectations cannot be merged into one field.
  const SampleCase cases[] = {
      {64, 40, 3, 1.8f, 1, 3, 3, true},            // a slot's miniature
      {110, 67.4f, 7.6f, 3.033f, 2, 8, 7, true},   // a carousel card's
      {110, 67.4f, 0, 3.033f, 2, 0, 0, false},     // square
      {20, 10, 1, 1.0f, 1, 1, 1, false},           // thin: at least a point; no patch at 1
      {64, 40, 400, 1.8f, 1, 255, 255, true},      // limited to 255
  };
  for (const SampleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " r " << c.radius);
    registry::clear_handles();
    RecordingPainter p;
    const SampleColours colours = distinct_colours();
    paint_theme_sample(p, {{5, 7}, {5 + c.w, 7 + c.h}}, colours, c.radius);
    const auto rects = shapes_of<gui::shape::Rect>(p);
    // Fatal on purpose, because the checks below index into this list from both ends.
    ASSERT_EQ(rects.size(), c.corner_patch ? 13u : 12u);
    EXPECT_EQ(rects[0].radius, gui::CornerRadii::same(c.outer));
    EXPECT_EQ(rects[0].fill, colours[1]);
    EXPECT_EQ(rects[1].radius, (gui::CornerRadii{c.title_top, c.title_top, 0, 0}));
    EXPECT_EQ(rects[1].fill, colours[0]);
    EXPECT_NEAR(rects[1].rect.height(), 0.15f * c.h, 1e-3);
    // The side-panel text line: t high with the rounded half-thickness corners.
    EXPECT_NEAR(rects[2].rect.height(), c.t, 2e-3);
    EXPECT_EQ(rects[2].radius, gui::CornerRadii::same(c.rl));
    EXPECT_EQ(rects[2].fill, colours[9]);
    EXPECT_EQ(rects[3].fill, colours[10]);
    const auto dots = shapes_of<gui::shape::Circle>(p);
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_NEAR(dots[0].radius, 0.7f * c.t, 2e-3);
    EXPECT_EQ(dots[0].fill, colours[6]);
    const auto meshes = shapes_of<gui::shape::Mesh>(p);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0].vertices.front().color, colours[2]);
    EXPECT_EQ(meshes[0].vertices.back().color, colours[3]);
    const auto& outline = rects.back();
    // The outline is painted last, over everything else, so a fill here would hide the miniature.
    EXPECT_EQ(outline.fill, Color{});
    EXPECT_EQ(outline.stroke, (gui::Stroke{1, colours[11]}));
    EXPECT_EQ(outline.radius, gui::CornerRadii::same(c.outer));
    // Counted from the end because the optional corner patch comes earlier and shifts the front
    // indices: the dialog is rects[7] of 13 with the patch and rects[6] of 12 without it.
    const auto& dialog = rects[rects.size() - 6];
    EXPECT_EQ(dialog.fill, colours[4]);
    EXPECT_EQ(dialog.stroke, (gui::Stroke{1, colours[5]}));
    // The button's label: half the button wide, 0.8 t high, centred in it.
    const auto& button = rects[rects.size() - 3];
    const auto& label = rects[rects.size() - 2];
    EXPECT_EQ(label.fill, colours[7]);
    EXPECT_NEAR(label.rect.width(), button.rect.width() / 2, 1e-3);
    EXPECT_NEAR(label.rect.height(), 0.8f * c.t, 2e-3);
    EXPECT_NEAR(gui::centre_of(label.rect).x, gui::centre_of(button.rect).x, 1e-3);
    EXPECT_EQ(published_samples(), std::vector<std::string>{"theme_sample:5,7"});
  }
}

TEST(ThemeSample, EmptyOrNonFiniteRectanglesPaintAndPublishNothing) {
  // In order: no height, no width, right edge left of the left edge, infinite width, and a NaN
  // corner. The NaN needs its own care in the painting code, since a test such as width <= 0 is
  // false for it.
  const Rect bad[] = {{{0, 0}, {64, 0}}, {{0, 0}, {0, 40}}, {{10, 10}, {0, 40}}, {{0, 0}, {INFINITY, 40}},
                      {{NAN, 0}, {64, 40}}};
  for (const Rect& r : bad) {
    registry::clear_handles();
    RecordingPainter p;
    paint_theme_sample(p, r, distinct_colours(), 4);
    glyph(p, r, Glyph::Sun, theme::white);
    EXPECT_TRUE(p.shapes().empty());
    EXPECT_TRUE(published_samples().empty());
  }
}

// The name carries the top-left corner rounded to the nearest point: 10.4 and 20.6 become 10,21.
// Both samples are painted after a single clear, so the second must add its name beside the first.
TEST(ThemeSample, EachSamplePublishesItsOwnWholePointName) {
  registry::clear_handles();
  RecordingPainter p;
  paint_theme_sample(p, {{10.4f, 20.6f}, {74.4f, 60.6f}}, distinct_colours(), 3);
  paint_theme_sample(p, {{130.2f, 20.6f}, {240.2f, 88}}, distinct_colours(), 7.6f);
  EXPECT_EQ(published_samples(), (std::vector<std::string>{"theme_sample:10,21", "theme_sample:130,21"}));
}

std::vector<gui::shape::Path> paths_of(const RecordingPainter& p) { return shapes_of<gui::shape::Path>(p); }

TEST(ThemeGlyph, TheMoonsTwoArcsMeetWhereTheCrescentCloses) {
  RecordingPainter p;
  // A 24 by 24 rectangle makes one drawing unit equal one point, so the expected coordinates below
  // are in the drawing's own units.
  glyph(p, {{0, 0}, {24, 24}}, Glyph::Moon, theme::white);
  const auto paths = paths_of(p);
  ASSERT_EQ(paths.size(), 1u);
  const auto& pts = paths[0].points;
  // Two arcs of 33 points each, 32 segments apiece: indices 0 to 32 run from (20, 14) to (10, 4),
  // and 33 to 65 run back. The joint therefore appears twice, and the last point returns to the
  // first.
  ASSERT_EQ(pts.size(), 66u);
  auto near = [](gui::Vec2 a, gui::Vec2 b) { return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f; };
  EXPECT_TRUE(near(pts[0], {20, 14}));
  EXPECT_TRUE(near(pts[32], {10, 4}));
  EXPECT_TRUE(near(pts[33], {10, 4}));
  EXPECT_TRUE(near(pts[65], {20, 14}));
  EXPECT_FLOAT_EQ(paths[0].stroke.width, 2.0f);
  EXPECT_EQ(paths[0].fill, Color{});
}

TEST(ThemeGlyph, DrawingsScaleToTheShorterSideAndCentre) {
  struct Case {
    Glyph kind;
    std::size_t shapes;  // every shape the drawing adds
    float line_units;    // the width of its first stroked path, in units (0: none)
  };
  // Shapes of all kinds are counted, so the sun is one ring and eight rays. The last two rows cast
  // numbers that must draw nothing instead of falling into some other drawing.
  const Case cases[] = {
      {Glyph::Sun, 9, 2},       {Glyph::Moon, 1, 2},     {Glyph::Contrast, 3, 2}, {Glyph::Display, 3, 2},
      {Glyph::Carousel, 3, 0},  {Glyph::Grid, 4, 0},     {Glyph::Check, 1, 3.2f}, {Glyph::Import, 3, 2},
      {Glyph::Previous, 1, 2.4f}, {Glyph::Next, 1, 2.4f}, {Glyph::None, 0, 0},
      {static_cast<Glyph>(11), 0, 0}, {static_cast<Glyph>(200), 0, 0},
  };
  // Points per unit: the drawing is 24 units across and the rectangle's shorter side is 14 points,
  // so a 2-unit line comes out about 1.17 points wide.
  const float u = 14.0f / 24.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    RecordingPainter p;
    glyph(p, {{100, 50}, {128, 64}}, c.kind, theme::white);
    EXPECT_EQ(p.shapes().size(), c.shapes);
    const auto paths = paths_of(p);
    if (c.line_units > 0) {
      ASSERT_FALSE(paths.empty());
      EXPECT_NEAR(paths[0].stroke.width, c.line_units * u, 1e-4);
    }
  }
  // A 28 by 14 rectangle holds a 14-point drawing centred across.
  RecordingPainter p;
  glyph(p, {{100, 50}, {128, 64}}, Glyph::Sun, theme::white);
  const auto ring = shapes_of<gui::shape::Circle>(p);
  ASSERT_EQ(ring.size(), 1u);
  // The spare width is 28 - 14 = 14 points, half on each side, so the drawing starts at x = 107
  // and its centre is at 107 + 7 = 114. There is no spare height, so y is 50 + 7 = 57.
  EXPECT_NEAR(ring[0].centre.x, 114, 1e-4);
  EXPECT_NEAR(ring[0].centre.y, 57, 1e-4);
  EXPECT_NEAR(ring[0].radius, 4 * u, 1e-4);
  const auto rays = paths_of(p);
  ASSERT_EQ(rays.size(), 8u);
  EXPECT_NEAR(rays[0].points[0].x, 107 + 12 * u, 1e-4);
  EXPECT_NEAR(rays[0].points[0].y, 50 + 2 * u, 1e-4);
}

// All four channels are halved, alpha included, and odd values round down: 255 becomes 127. The
// sides are painted first, so the full-colour middle card lies on top of them.
TEST(ThemeGlyph, CarouselSidesAreHalfTheColour) {
  RecordingPainter p;
  glyph(p, {{0, 0}, {24, 24}}, Glyph::Carousel, {200, 100, 50, 255});
  const auto rects = shapes_of<gui::shape::Rect>(p);
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0].fill, (Color{100, 50, 25, 127}));
  EXPECT_EQ(rects[1].fill, (Color{100, 50, 25, 127}));
  EXPECT_EQ(rects[2].fill, (Color{200, 100, 50, 255}));
  EXPECT_EQ(rects[0].radius, gui::CornerRadii::same(1));
  EXPECT_EQ(rects[2].radius, gui::CornerRadii::same(2));
}

TEST(ThemeText, RightAlignedEndsAtTheEdgeAndLongTextLosesItsMiddle) {
  gui::FrameDriver driver;
  const gui::FontId font{12.5f, ""};
  std::vector<gui::shape::Text> texts;
  std::vector<gui::Rect> clips;
  const Rect box{{20, 20}, {120, 40}};
  const auto frame = driver.frame([&](gui::Region& root) {
    // The last argument selects the alignment: 2 ends the text at the box's right edge, while the
    // calls below pass 1.
    text_at(root, box, "Day", font, theme::white, 2);
    text_at(root, box, "Tavelo Chambray with a very long name indeed, ending here", font, theme::white, 1);
    text_at(root, {{20, 20}, {20, 40}}, "nothing", font, theme::white, 1);
  });
  // Walks the frame's shapes directly because the clip of each text is checked too, which
  // shapes_of would discard.
  for (const gui::ClippedShape& c : frame.shapes) {
    if (const auto* t = std::get_if<gui::shape::Text>(&c.shape)) {
      texts.push_back(*t);
      clips.push_back(c.clip);
    }
  }
  // Three calls but two texts: the box with no width must add none.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NEAR(texts[0].pos.x + texts[0].galley->size().x, 120, 0.5);
  EXPECT_EQ(clips[0], box);
  const std::string shown = texts[1].galley->text;
  EXPECT_NE(shown.find("\u2026"), std::string::npos);
  EXPECT_TRUE(shown.starts_with("Tav"));
  EXPECT_TRUE(shown.ends_with("ere"));
  // The box is 100 points wide; the extra half point allows for rounding in the text layout.
  EXPECT_LE(texts[1].galley->size().x, 100.5f);
}

}  // namespace
}  // namespace zorl::ui::theme_picker
