// The painted icons on the recording painter: every shape of every icon against the table
// tests/ui/painted_icons.py works out from the formulas alone, and the edge cases where
// an icon leaves something out.
#include "ui/painters.hpp"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ui/look.hpp"

namespace tavelo::ui::kit::look {
namespace {

namespace gui = zorl::gui;
namespace shape = gui::shape;
using zorl::look::icons::PaintFn;

// An absolute bound. It applies to colour channels as well as to coordinates, so a channel that is
// off by one step fails.
constexpr float tolerance = 1e-4f;

// Gives null for a name that no painted icon has, which the caller asserts on. std::get throws if
// an entry held anything other than a painted icon.
PaintFn painter_named(std::string_view name) {
  for (const auto& e : painted_icons()) {
    if (e.id == name) return std::get<zorl::look::icons::Painted>(e.icon).paint;
  }
  return nullptr;
}

std::vector<gui::ClippedShape> paint(PaintFn fn, const gui::Rect& r, Color tint) {
  gui::RecordingPainter p;
  fn(p, r, tint);
  return p.shapes();
}

// ---- the table ----

struct Expected {
  std::string kind;
  // Flat, so one loop can compare any kind. A segment has nine numbers: two ends, the stroke width
  // and four channels.
  std::vector<float> numbers;  // as the table lists them after the kind, colours included
};
struct Case {
  std::string name;
  gui::Rect rect;
  Color tint;
  std::vector<Expected> shapes;
};

// Reads one record a line. A "case" line carries the name, the rectangle's two corners and the
// tint; the lines after it are that case's shapes, each a kind followed by numbers. Blank lines,
// "end" and anything ahead of the first case are skipped. If the file cannot be opened the result
// is empty, and the count check in the test then reports the path.
std::vector<Case> read_table() {
  std::ifstream in(TAVELO_PAINTED_ICONS);
  std::vector<Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "case") {
      Case c;
      // Read as int, because extracting into a std::uint8_t would take a single character instead
      // of a number.
      int r, g, b, a;
      words >> c.name >> c.rect.min.x >> c.rect.min.y >> c.rect.max.x >> c.rect.max.y >> r >> g >> b >> a;
      c.tint = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b),
                static_cast<std::uint8_t>(a)};
      cases.push_back(std::move(c));
    } else if (kind != "end" && !kind.empty() && !cases.empty()) {
      Expected e{kind, {}};
      // Stops at the end of the line or at the first word that is not a number. A list cut short
      // that way is caught later, when the counts are compared.
      for (double v; words >> v;) e.numbers.push_back(static_cast<float>(v));
      cases.back().shapes.push_back(std::move(e));
    }
  }
  return cases;
}

// The recorded shape in the table's order of numbers.
Expected listed(const gui::Shape& s) {
  std::vector<float> n;
  const auto color = [&](Color c) { n.insert(n.end(), {float(c.r), float(c.g), float(c.b), float(c.a)}); };
  const auto points = [&](const std::vector<gui::Vec2>& pts) {
    // The count goes ahead of the coordinates. A closed triangle gives 17 numbers: the flag, four
    // fill channels, the width, four stroke channels, the count 3 and six coordinates.
    n.push_back(static_cast<float>(pts.size()));
    for (const gui::Vec2& p : pts) n.insert(n.end(), {p.x, p.y});
  };
  if (const auto* seg = std::get_if<shape::Segment>(&s)) {
    n = {seg->a.x, seg->a.y, seg->b.x, seg->b.y, seg->stroke.width};
    color(seg->stroke.color);
    return {"seg", n};
  }
  if (const auto* path = std::get_if<shape::Path>(&s)) {
    n = {path->closed ? 1.0f : 0.0f};
    color(path->fill);
    n.push_back(path->stroke.width);
    color(path->stroke.color);
    points(path->points);
    return {"path", n};
  }
  if (const auto* dash = std::get_if<shape::Dashed>(&s)) {
    // Every dashed line of the icons starts with a dash at its first point.
    EXPECT_EQ(dash->offset, 0.0f);
    n = {dash->dash, dash->gap, dash->stroke.width};
    color(dash->stroke.color);
    points(dash->points);
    return {"dash", n};
  }
  if (const auto* circle = std::get_if<shape::Circle>(&s)) {
    // The table has no stroke for circles, so a circle with one has to be caught here.
    EXPECT_EQ(circle->stroke, gui::Stroke{});
    n = {circle->centre.x, circle->centre.y, circle->radius};
    color(circle->fill);
    return {"circle", n};
  }
  if (const auto* rect = std::get_if<shape::Rect>(&s)) {
    // The stroke's placement is not among the listed numbers either, and is checked on the side.
    EXPECT_EQ(rect->stroke_kind, gui::StrokeKind::Middle);
    const gui::CornerRadii& r = rect->radius;
    // The list has room for one radius, so nw can stand for the rectangle only if its four corners
    // agree.
    EXPECT_TRUE(r.nw == r.ne && r.ne == r.sw && r.sw == r.se);
    n = {rect->rect.min.x, rect->rect.min.y, rect->rect.max.x, rect->rect.max.y, r.nw};
    color(rect->fill);
    n.push_back(rect->stroke.width);
    color(rect->stroke.color);
    return {"rect", n};
  }
  // A kind of shape not handled above gets a name of its own, so it fails the comparison of kinds
  // instead of being passed over.
  return {"other", {}};
}

TEST(PaintedIcons, EveryShapeAsTheFormulasGiveIt) {
  const std::vector<Case> cases = read_table();
  // Four cases for each icon, so 18 painted icons need 72. An empty or shortened table stops here
  // and cannot pass by having nothing to compare.
  ASSERT_EQ(cases.size(), painted_icons().size() * 4) << "read " << TAVELO_PAINTED_ICONS;
  std::map<std::string, int> per_icon;
  for (const Case& c : cases) {
    const PaintFn fn = painter_named(c.name);
    ASSERT_NE(fn, nullptr) << c.name;
    ++per_icon[c.name];
    const auto shapes = paint(fn, c.rect, c.tint);
    const std::string where = c.name + " in " + std::to_string(c.rect.width()) + " x " + std::to_string(c.rect.height());
    // Asserted, like the kind and the number count below, because the loops index both sides with
    // one counter.
    ASSERT_EQ(shapes.size(), c.shapes.size()) << where;
    std::size_t points = 0;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      const Expected got = listed(shapes[i].shape);
      const Expected& want = c.shapes[i];
      ASSERT_EQ(got.kind, want.kind) << where << ", shape " << i;
      ASSERT_EQ(got.numbers.size(), want.numbers.size()) << where << ", shape " << i;
      for (std::size_t k = 0; k < got.numbers.size(); ++k) {
        EXPECT_NEAR(got.numbers[k], want.numbers[k], tolerance) << where << ", shape " << i << ", number " << k;
      }
      if (const auto* path = std::get_if<shape::Path>(&shapes[i].shape)) points = std::max(points, path->points.size());
    }
    // The painters stay small: no list handed over holds more than 61 points.
    EXPECT_LE(points, 61u) << where;
  }
  // Names without a painter were stopped above, so as many distinct names as icons means that each
  // icon has at least one case.
  EXPECT_EQ(per_icon.size(), painted_icons().size());
}

// ---- what the table does not show at a glance ----

TEST(PaintedIcons, TransparentTintShowsNothing) {
  for (const auto& e : painted_icons()) {
    // A small square, a 48-point square off the origin and a rectangle twice as wide as high, to
    // reach branches that depend on size or proportion.
    for (const gui::Rect r : {gui::Rect{{0, 0}, {16, 16}}, gui::Rect{{3, 5}, {51, 53}}, gui::Rect{{0, 0}, {100, 50}}}) {
      const auto shapes = paint(std::get<zorl::look::icons::Painted>(e.icon).paint, r, Color{});
      // The painter still hands over its shapes under a clear tint; they are invisible because
      // their colours are zero, not because they are left out.
      EXPECT_FALSE(shapes.empty()) << e.id;
      for (const auto& s : shapes) {
        std::visit(
            [&](const auto& v) {
              // Shape types differ in their members, so each check is compiled only for a type
              // that has the member. The stroke's colour alone is compared; its width may be
              // anything.
              if constexpr (requires { v.stroke; }) {
                EXPECT_EQ(v.stroke.color, Color{}) << e.id;
              }
              if constexpr (requires { v.fill; }) {
                EXPECT_EQ(v.fill, Color{}) << e.id;
              }
            },
            s.shape);
      }
    }
  }
}

// Each channel, alpha included, is multiplied by the factor, rounded with halves going up and held
// within 0 to 255. For 0.75, 200 becomes 150 and 255 becomes 191.
TEST(PaintedIcons, TintTimesFactorRoundsOnPremultipliedChannels) {
  struct Row {
    Color tint;
    float f;
    Color want;
  };
  for (const Row& r : std::vector<Row>{
           {{200, 120, 40, 255}, 0.75f, {150, 90, 30, 191}},   // 191.25 → 191
           {{101, 59, 10, 128}, 0.45f, {45, 27, 5, 58}},       // 45.45, 26.55, 4.5 (+0.5 → 5), 57.6
           {{255, 255, 255, 255}, 0.22f, {56, 56, 56, 56}},   // 56.1
           {{3, 1, 0, 255}, 0.5f, {2, 1, 0, 128}},             // 1.5 and 0.5 go up
           {{200, 200, 200, 200}, 2.0f, {255, 255, 255, 255}},  // held at 255
           {{200, 10, 0, 255}, -1.0f, {0, 0, 0, 0}},            // held at 0
       }) {
    EXPECT_EQ(scaled(r.tint, r.f), r.want) << r.f;
  }
}

TEST(PaintedIcons, WideRectangleKeepsRoundBlobsAndWidthInsets) {
  const gui::Rect wide{{5, 5}, {105, 55}};
  // The fraction is taken of the width for the vertical sides too: 0.16 of 100 is 16, which leaves
  // 68 by 18 of the 100 by 50 rectangle.
  const gui::Rect inner = inset(wide, 0.16f);  // 16 points from every side
  EXPECT_EQ(inner, (gui::Rect{{21, 21}, {89, 39}}));
  const auto shapes = paint(style_contour, wide, Color{255, 255, 255, 255});
  ASSERT_EQ(shapes.size(), 3u);
  const auto& largest = std::get<shape::Path>(shapes[0].shape).points;
  float lowest = 0;
  for (const gui::Vec2& p : largest) {
    // Distance from the rectangle's centre (55, 30). The outer radius 34 is half the inner width
    // of 68, and the blob's edge stays between 25.84 and 34 whatever the height.
    const float r = std::hypot(p.x - 55.0f, p.y - 30.0f);
    EXPECT_GE(r, 0.76f * 34.0f - tolerance);
    EXPECT_LE(r, 34.0f + tolerance);
    lowest = std::max(lowest, p.y);
  }
  // y grows downwards. The blob reaches at least 55.84, while the rectangle ends at 55.
  EXPECT_GT(lowest, wide.max.y);  // it overflows the rectangle downwards
}

TEST(PaintedIcons, GuidedInAFlatRectangleDrawsOnlyItsOutline) {
  // Inset by a width's 0.16 on top and bottom, a 50 by 16 rectangle has no inner height.
  const auto shapes = paint(style_guided, {{0, 0}, {50, 16}}, Color{255, 255, 255, 255});
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(std::get<shape::Path>(shapes[0].shape), outline(inset({{0, 0}, {50, 16}}, 0.16f), {255, 255, 255, 255}));
  // The inset is 8 points, which leaves a box 34 wide and 0 high. A chord through it has no
  // length, so the lines inside the outline drop out; the 48-point square below keeps its four.
  EXPECT_EQ(chord({{0, 8}, {34, 8}}, 8.0f), 0.0f);
  EXPECT_EQ(paint(style_guided, {{0, 0}, {48, 48}}, Color{255, 255, 255, 255}).size(), 5u);
}

TEST(PaintedIcons, FillRowsTooShortForADash) {
  // Rows 0, 2 and 4 need a span over 2.5 points, rows 1 and 3 (set in by 2) over 4.5.
  struct Row {
    float side;
    std::array<int, 5> dashes;
  };
  for (const Row& r : std::vector<Row>{{6.0f, {0, 0, 1, 0, 0}},
                                       {6.2f, {1, 0, 1, 0, 1}},
                                       {8.6f, {1, 0, 1, 0, 1}},
                                       {8.8f, {1, 1, 1, 1, 1}},
                                       {48.0f, {4, 5, 6, 5, 4}}}) {
    const gui::Rect rect{{0, 0}, {r.side, r.side}};
    const auto shapes = paint(stitch_fill, rect, Color{255, 255, 255, 255});
    const gui::Rect in = inset(rect, 0.18f);
    std::array<int, 5> seen{};
    // Starts at 1 because the first shape is not a dash. The others have to be segments, as
    // std::get throws on any other kind.
    for (std::size_t i = 1; i < shapes.size(); ++i) {
      const auto& s = std::get<shape::Segment>(shapes[i].shape);
      // Recovers the row from the height of the dash by undoing y = top + (row + 0.75) * height /
      // 5.5. For side 48 the inner box starts at 8.64 and is 30.72 high, so row 2 lies at 24, the
      // middle. Rounding then absorbs the float error.
      const float row = (s.a.y - in.min.y) / (in.height() / 5.5f) - 0.75f;
      ++seen[static_cast<std::size_t>(std::lround(row))];
    }
    EXPECT_EQ(seen, r.dashes) << r.side;
  }
}

TEST(PaintedIcons, MarkCornerRadiusFromTheShorterSide) {
  struct Row {
    gui::Rect rect;
    float radius;
  };
  // The radius is 3 % of the shorter side, rounded to a whole number and held at 255: 50 gives 1.5
  // and so 2, while 10000 gives 300 and so 255.
  for (const Row& r : std::vector<Row>{{{{0, 0}, {16, 16}}, 0.0f},      // 0.48
                                       {{{0, 0}, {100, 100}}, 3.0f},    // 3
                                       {{{0, 0}, {200, 50}}, 2.0f},     // 1.5, half away from zero
                                       {{{0, 0}, {10000, 10000}}, 255.0f}}) {
    const auto shapes = paint(mark, r.rect, Color{255, 255, 255, 255});
    ASSERT_EQ(shapes.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
      // The first six rectangles share the rounded radius; the seventh has square corners.
      EXPECT_EQ(std::get<shape::Rect>(shapes[i].shape).radius.nw, i < 6 ? r.radius : 0.0f) << r.rect.width();
    }
  }
}

TEST(PaintedIcons, DegenerateRectanglesEndWithoutUnboundedWork) {
  for (const auto& e : painted_icons()) {
    const PaintFn fn = std::get<zorl::look::icons::Painted>(e.icon).paint;
    // Each rectangle strains the arithmetic differently. Near 1e30 adding a few points leaves a
    // float unchanged, so a loop walking by a fixed step would never end; comparisons with NaN are
    // false; the fourth has its corners swapped; dividing by a side of 1e-44 can overflow.
    for (const gui::Rect r : {gui::Rect{{0, 0}, {1e30f, 1e30f}}, gui::Rect{{0, 0}, {NAN, NAN}},
                              gui::Rect{{0, 0}, {0, 0}}, gui::Rect{{10, 10}, {0, 0}}, gui::Rect{{0, 0}, {1e-44f, 1e-44f}}}) {
      const auto shapes = paint(fn, r, Color{255, 255, 255, 255});
      // The limit is 5,004 shapes. What is drawn for such rectangles is left open; the test asks
      // only that painting ends and stays bounded.
      EXPECT_LE(shapes.size(), 5u * 1000u + 4u) << e.id;
    }
  }
}

}  // namespace
}  // namespace tavelo::ui::kit::look
