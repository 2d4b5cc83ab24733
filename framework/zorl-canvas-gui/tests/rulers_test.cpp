/*
 * Paints rulers into a recording painter and checks the shapes that come out. `paint` runs one
 * frame and hands back a `Painted`, whose accessors each pick out one kind of shape and keep the
 * draw order, so a test can ask what came first or last. With `camera4` on the 400 by 300 canvas,
 * a world point (x, y) lands at (200 + 4x, 150 + 4y), which gives most of the expected
 * coordinates. Ticks, strips and hairlines are told apart by position or colour.
 */
#include "zorl/canvas_gui/rulers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/tokens.hpp"

namespace rulers_test {

namespace {

using zorl::canvas::Box;
using zorl::canvas::Camera2d;
namespace cg = zorl::canvas_gui;
namespace gui = zorl::gui;
namespace shape = gui::shape;
namespace theme = zorl::theme;
using gui::Vec2;

const gui::Rect canvas_rect{{0, 0}, {400, 300}};
const theme::Tokens tokens = theme::Tokens::dark();

struct Painted {
  std::vector<gui::ClippedShape> shapes;
  std::vector<shape::Segment> segments() const {
    std::vector<shape::Segment> out;
    for (const auto& s : shapes) {
      if (const auto* seg = std::get_if<shape::Segment>(&s.shape)) out.push_back(*seg);
    }
    return out;
  }
  std::vector<shape::Rect> rects() const {
    std::vector<shape::Rect> out;
    for (const auto& s : shapes) {
      if (const auto* r = std::get_if<shape::Rect>(&s.shape)) out.push_back(*r);
    }
    return out;
  }
  // Texts with the index they were drawn at.
  std::vector<std::pair<std::size_t, shape::Text>> texts() const {
    // The index counts every shape, not only texts, because a rotation names the shape it turns by
    // that number.
    std::vector<std::pair<std::size_t, shape::Text>> out;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      if (const auto* t = std::get_if<shape::Text>(&shapes[i].shape)) out.emplace_back(i, *t);
    }
    return out;
  }
  std::vector<shape::Rotation> rotations() const {
    std::vector<shape::Rotation> out;
    for (const auto& s : shapes) {
      if (const auto* r = std::get_if<shape::Rotation>(&s.shape)) out.push_back(*r);
    }
    return out;
  }
};

// A text without a galley reads as empty, so it fails a comparison instead of dereferencing null.
std::string text_of(const shape::Text& t) { return t.galley ? t.galley->text : std::string(); }

Painted paint(const Camera2d& camera, const cg::RulerOptions& options, std::optional<Vec2> hover = std::nullopt,
              const gui::Rect& rect = canvas_rect) {
  gui::FrameDriver d;
  Painted out;
  (void)d.frame([&](gui::Region& r) {
    // The painter lives only inside the callback, so its shapes are taken out before the callback
    // returns.
    gui::RecordingPainter rec;
    cg::paint_rulers(r.ctx(), rec, camera, rect, options, hover, tokens);
    out.shapes = rec.shapes();
  });
  return out;
}

// Zoom 4 about the world origin: the origin sits at the canvas centre (200, 150).
Camera2d camera4() { return Camera2d::make(4.0, {}, 0.3, 120.0); }

TEST(RulersPainter, DrawsBandsTicksLabelsAndTheCorner) {
  const Painted p = paint(camera4(), {});
  const auto rects = p.rects();
  ASSERT_GE(rects.size(), 3u);
  EXPECT_EQ(rects[0].rect, (gui::Rect{{0, 0}, {400, 18}}));
  EXPECT_EQ(rects[0].fill, tokens.panel_header);
  EXPECT_EQ(rects[1].rect, (gui::Rect{{0, 18}, {18, 300}}));
  // The top band starts at x = 0 and so runs under the corner, which has to be drawn later to
  // cover it.
  EXPECT_EQ(rects.back().rect, (gui::Rect{{0, 0}, {18, 18}}));
  EXPECT_EQ(rects.back().fill, tokens.panel);
  for (const auto& s : p.shapes) {
    if (std::holds_alternative<shape::Rotation>(s.shape)) continue;
    EXPECT_EQ(s.clip, canvas_rect);
  }

  // Top ticks: every 2 mm (8 points), labelled every 20 mm; the origin's tick is major.
  std::vector<shape::Segment> top;
  for (const auto& s : p.segments()) {
    // Only upright segments that end on the band's lower edge count; the left ruler's ticks lie
    // level and fail the equal x.
    if (s.b.y == 18 && s.a.x == s.b.x && s.a.y < 18) top.push_back(s);
  }
  ASSERT_FALSE(top.empty());
  const auto origin = std::find_if(top.begin(), top.end(), [](const shape::Segment& s) { return s.a.x == 200; });
  ASSERT_NE(origin, top.end());
  EXPECT_EQ(origin->a.y, 10);  // 8 long
  EXPECT_EQ(origin->stroke, (gui::Stroke{1, tokens.text_dim}));
  const auto minor = std::find_if(top.begin(), top.end(), [](const shape::Segment& s) { return s.a.x == 208; });
  ASSERT_NE(minor, top.end());
  EXPECT_EQ(minor->a.y, 14);  // 4 long
  EXPECT_EQ(minor->stroke.color, tokens.control_border);

  // Labels: the top ones level at (pos + 3, 2), the left ones stood up to read upwards.
  bool top_zero = false, left_twenty = false;
  const auto rotations = p.rotations();
  for (const auto& [index, t] : p.texts()) {
    if (text_of(t) == "0" && t.pos == Vec2{203, 2}) top_zero = true;
    // Left labels start 2 points from the left edge, which sets this one apart from the top "20"
    // at x = 283. A match also means the galley is set.
    if (text_of(t) == "20" && t.pos.x == 2) {
      // The tick for 20 mm lies 80 points below the origin's 150.
      const float w = t.galley->size().x;
      EXPECT_FLOAT_EQ(t.pos.y, 230 + 2 + w);
      ASSERT_LT(index + 1, p.shapes.size());
      // Turned by -90 about its own position, the text runs upwards from 232 + w to 232, just
      // below its tick at 230.
      EXPECT_EQ(std::get<shape::Rotation>(p.shapes[index + 1].shape), (shape::Rotation{index, t.pos, -90}));
      left_twenty = true;
    }
  }
  EXPECT_TRUE(top_zero);
  EXPECT_TRUE(left_twenty);
  EXPECT_FALSE(rotations.empty());
  // The unit's name sits in the corner, last.
  EXPECT_EQ(text_of(p.texts().back().second), "mm");
}

TEST(RulersPainter, DropsALabelPastTheEndButKeepsItsTick) {
  // A canvas whose right end falls 5 points after the 40 mm tick at x = 360.
  const gui::Rect rect{{0, 0}, {365, 300}};
  // The world origin kept at x = 200 with a pan: the rect's centre is 182.5.
  Camera2d c = camera4();
  // 182.5 + 17.5 = 200, so 40 mm still lands at 200 + 4 * 40 = 360. Its label would start at 363,
  // two points before the end.
  c.pan = {17.5, 0};
  const Painted p = paint(c, {}, std::nullopt, rect);
  bool tick = false, label = false, label20 = false;
  for (const auto& s : p.segments()) {
    if (s.a.x == 360 && s.b.y == 18) tick = true;
  }
  for (const auto& [i, t] : p.texts()) {
    if (text_of(t) == "40" && t.pos.y == 2) label = true;
    // The 20 mm label at x = 283 has room, so a painter that dropped all labels would not pass.
    if (text_of(t) == "20" && t.pos.y == 2) label20 = true;
  }
  EXPECT_TRUE(tick);
  EXPECT_FALSE(label);
  EXPECT_TRUE(label20);
}

TEST(RulersPainter, MarksTheExtentClippedToTheBands) {
  struct Case {
    std::string why;
    std::optional<Box> extent;
    std::vector<gui::Rect> strips;
  };
  const theme::Color strip = cg::faded(tokens.accent, 0.55);
  // Strips are 4 points thick along each band's inner edge, from 14 to 18. The first box spans x =
  // 200 - 40 to 200 + 40 and y = 150 - 20 to 150 + 20. The second maps to x = -200 to 40 and y =
  // -250 to 30, and both ranges are cut to start at 18, where the corner ends.
  const Case cases[] = {
      {"no selection, no strips", std::nullopt, {}},
      {"a box in view", Box{{-10, -5}, {10, 5}}, {gui::Rect{{160, 14}, {240, 18}}, gui::Rect{{14, 130}, {18, 170}}}},
      {"a box reaching under the corner is cut at the bands", Box{{-100, -100}, {-40, -30}},
       {gui::Rect{{18, 14}, {40, 18}}, gui::Rect{{14, 18}, {18, 30}}}},
      {"a box wholly outside the view", Box{{500, 500}, {600, 600}}, {}},
  };
  for (const Case& c : cases) {
    cg::RulerOptions o;
    o.extent = c.extent;
    std::vector<gui::Rect> got;
    for (const auto& r : paint(camera4(), o).rects()) {
      if (r.fill == strip) got.push_back(r.rect);
    }
    EXPECT_EQ(got, c.strips) << c.why;
  }
  // 55 % of each premultiplied channel, rounded.
  EXPECT_EQ(cg::faded({100, 51, 0, 255}, 0.55), (theme::Color{55, 28, 0, 140}));
}

TEST(RulersPainter, HairlinesFollowThePointerOnlyInside) {
  const auto hairlines = [](const Painted& p) {
    std::vector<shape::Segment> out;
    for (const auto& s : p.segments()) {
      // The default tick strokes use `text_dim` and `control_border`, so the full `text` colour
      // marks a hairline.
      if (s.stroke.color == tokens.text) out.push_back(s);
    }
    return out;
  };
  const auto inside = hairlines(paint(camera4(), {}, Vec2{250, 120}));
  ASSERT_EQ(inside.size(), 2u);
  EXPECT_EQ(inside[0], (shape::Segment{{250, 0}, {250, 18}, {1, tokens.text}}));
  EXPECT_EQ(inside[1], (shape::Segment{{0, 120}, {18, 120}, {1, tokens.text}}));
  EXPECT_EQ(hairlines(paint(camera4(), {}, Vec2{400, 300})).size(), 2u);  // edges count
  EXPECT_TRUE(hairlines(paint(camera4(), {}, Vec2{401, 120})).empty());
  EXPECT_TRUE(hairlines(paint(camera4(), {})).empty());
}

TEST(RulersPainter, TakesTheUnitTickColourAndThickness) {
  cg::RulerOptions o;
  o.unit = zorl::canvas::rulers::RulerUnit::inches();
  o.tick_colour = theme::Color{1, 2, 3, 255};
  o.thickness = 0.2f;  // counts as 1
  // At zoom 20 an eighth of an inch spans 0.125 * 25.4 * 20 = 63.5 points, enough for the 60 a
  // label needs, so the finest step is labelled.
  const Painted p = paint(Camera2d::make(20.0, {}, 0.3, 120.0), o);
  EXPECT_EQ(p.rects()[0].rect, (gui::Rect{{0, 0}, {400, 1}}));
  EXPECT_EQ(text_of(p.texts().back().second), "in");
  bool eighth = false;
  for (const auto& [i, t] : p.texts()) eighth = eighth || text_of(t) == "0.125";
  EXPECT_TRUE(eighth);
  cg::RulerOptions mm;
  mm.tick_colour = theme::Color{1, 2, 3, 255};
  bool tinted = false;
  for (const auto& s : paint(camera4(), mm).segments()) tinted = tinted || s.stroke.color == *mm.tick_colour;
  EXPECT_TRUE(tinted);
}

}  // namespace

}  // namespace rulers_test
