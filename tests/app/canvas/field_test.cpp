/*
 * Paints the hoop canvas's grid, backdrop and hoop layers into recording painters and checks the
 * shapes that come out, with no window. Most tests build a view from a zoom alone, derive the
 * hoop's rect and field from it, paint, and then pick the recorded shapes apart by type and exact
 * colour. The geometry below the painting (line steps, cuts through a field, corner radii, the
 * backdrop's tint) is also tested directly through tables of cases. Hoop layers go through a
 * headless frame, because the hoop's name needs a context with fonts. Expected positions are in
 * points and rest on the 800 × 600 canvas.
 */
#include "app/canvas/field.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ui/look.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/gui/text.hpp"

namespace tavelo::app::canvas {
namespace field_test {
namespace {

namespace shape = gui::shape;
using zorl::theme::Tokens;

// An 800 × 600 canvas at `zoom` points per mm with the hoop centre in its middle.
View view_at(double zoom) {
  // With no pan the hoop centre lands at (400, 300), the origin of the expected coordinates in the
  // tests below.
  zorl::canvas::Camera2d cam = zorl::canvas::Camera2d::make(zoom, {}, 0.01, 1000);
  return View::of(cam, Rect{0, 0, 800, 600});
}
// Must stay equal to the rect in view_at, or the hoop would no longer sit in the middle of what is
// clipped and checked.
const gui::Rect canvas_rect{{0, 0}, {800, 600}};

// Recorded shapes carry no layer name, so the exact stroke colour is what tells one set of lines
// from another. The segments keep their paint order.
std::vector<shape::Segment> segments_in(const std::vector<gui::ClippedShape>& shapes, Color colour) {
  std::vector<shape::Segment> out;
  for (const auto& s : shapes) {
    if (const auto* seg = std::get_if<shape::Segment>(&s.shape); seg && seg->stroke.color == colour) out.push_back(*seg);
  }
  return out;
}

// These have to match the painter's inks to the last channel. If an ink changes there, segments_in
// finds nothing, so a check for an empty list proves something just where another test expects
// lines of the same colour.
constexpr Color hoop_grid{4, 5, 7, 26};
constexpr Color snap_grid{2, 3, 4, 14};
constexpr Color weave{0, 0, 0, 9};

// The hoop step is 10 mm up to and including 9 points a millimetre and 5 mm above it. The snap
// step is the finest one that leaves enough room: at zoom 100 a 0.1 mm step is 10 points and is
// taken, at zoom 4 a 2 mm step is 8 points and is refused. At zoom 0.3 even 10 mm is just 3
// points, yet it stays as the coarsest step.
TEST(HoopGrid, StepsCompareTheZoomInSinglePrecision) {
  struct Case {
    double zoom;
    double hoop_step;
    double snap_step;
  };
  const Case cases[] = {
      {9.0, 10.0, 2.0},
      {9.0000001, 10.0, 2.0},  // 9.0 once in 32 bits
      {9.0001, 5.0, 2.0},
      {4.0, 10.0, 5.0},  // 2 mm would be 8 points
      {1.0, 10.0, 10.0},
      {100.0, 5.0, 0.1},
      {0.3, 10.0, 10.0},
  };
  for (const Case& c : cases) {
    // Near 9 neighbouring floats lie about 0.00000095 apart, so 9.0000001 becomes exactly 9 here
    // and stays on the 10 mm side, while 9.0001 remains above it.
    const float z = static_cast<float>(c.zoom);
    EXPECT_EQ(hoop_grid_step(z), c.hoop_step) << c.zoom;
    EXPECT_EQ(snap_grid_step(z), c.snap_step) << c.zoom;
  }
}

TEST(HoopGrid, DrawsLinesAtTheStepWithHeavierCentreLines) {
  // A 100 × 60 mm plain hoop at 4 points a millimetre: x at -50 .. 50 every 10 mm.
  const View view = view_at(4.0);
  // 100 × 60 mm at 4 points a millimetre is a rect of 400 × 240 points, from (200, 180) to (600,
  // 420).
  const gui::Rect hoop = hoop_rect(view, 100, 60);
  const Field field = hoop_field(design::HoopShape::Rect, hoop);
  gui::RecordingPainter p;
  // The last argument holds two switches, the grid as a whole and then the snap grid. The 0 before
  // the hoop's size is the ring width, so no inset applies.
  paint_grid(p, view, canvas_rect, field, hoop, 0.0f, 100, 60, {true, false});
  const auto lines = segments_in(p.shapes(), hoop_grid);
  int vertical = 0, centre = 0;
  for (const auto& s : lines) {
    if (s.a.x == s.b.x) ++vertical;
    // The two lines through the hoop centre, one each way, differ from the others by width alone;
    // they share the colour and so count in the totals too.
    if (s.stroke.width == 1.4f) ++centre;
  }
  EXPECT_EQ(vertical, 11);
  // 11 lines at x = -50 to 50 mm and 7 at y = -30 to 30 mm. Lines on the hoop's own edges are
  // included when there is no ring.
  EXPECT_EQ(lines.size(), 11u + 7u);
  EXPECT_EQ(centre, 2);
  EXPECT_TRUE(segments_in(p.shapes(), weave).empty()) << "no weave below 7 points a millimetre";

  gui::RecordingPainter off;
  // The first switch overrules the second: with the grid off, a snap grid that is on paints
  // nothing either.
  paint_grid(off, view, canvas_rect, field, hoop, 0.0f, 100, 60, {false, true});
  EXPECT_TRUE(off.shapes().empty());
}

TEST(HoopGrid, SnapGridShowsOnlyWhenFinerThanTheHoopGrid) {
  struct Case {
    double zoom;
    bool snap_on;
    bool shown;
  };
  // At zoom 4 the snap step is 5 mm under a 10 mm hoop grid, so it adds lines. At zoom 1 both
  // steps are 10 mm and the snap lines would fall on the hoop grid's.
  const Case cases[] = {{4.0, true, true}, {4.0, false, false}, {1.0, true, false}};
  for (const Case& c : cases) {
    const View view = view_at(c.zoom);
    const gui::Rect hoop = hoop_rect(view, 100, 60);
    gui::RecordingPainter p;
    paint_grid(p, view, canvas_rect, hoop_field(design::HoopShape::Rect, hoop), hoop, 0.0f, 100, 60,
               {true, c.snap_on});
    EXPECT_EQ(!segments_in(p.shapes(), snap_grid).empty(), c.shown) << c.zoom;
  }
}

TEST(HoopGrid, DrawsOnlyOverTheVisiblePartOfTheHoop) {
  // At 40 points a millimetre only 20 × 15 mm of a 200 mm hoop shows.
  const View view = view_at(40.0);
  // The hoop is 8000 points wide here, ten times the canvas, so lines have to be limited to the
  // visible part before they are recorded. The clip rect alone would hide the excess but still
  // leave it in the list.
  const gui::Rect hoop = hoop_rect(view, 200, 200);
  gui::RecordingPainter p;
  paint_grid(p, view, canvas_rect, hoop_field(design::HoopShape::Rect, hoop), hoop, 0.0f, 200, 200, {true, true});
  ASSERT_FALSE(p.shapes().empty());
  for (const auto& s : p.shapes()) {
    EXPECT_EQ(s.clip, canvas_rect);
    // std::get throws for another kind of shape, so this also checks that the grid consists of
    // line segments.
    const auto& seg = std::get<shape::Segment>(s.shape);
    for (const gui::Vec2 v : {seg.a, seg.b}) {
      EXPECT_GE(v.x, -1e-3f);
      EXPECT_LE(v.x, 800.001f);
    }
  }
  // The weave (0.5 mm) over 20 mm, the 5 mm grid and the 0.5 mm snap grid: a bounded count.
  EXPECT_LT(p.shapes().size(), 400u);
  EXPECT_FALSE(segments_in(p.shapes(), weave).empty());
}

// A cut takes a fixed x (vertical) or a fixed y and gives the run of the other coordinate inside
// the field, or nothing. The two shapes differ at their limits: a line touching the oval's edge
// has no run, while one along the rounded rect's side keeps the straight part between the corners,
// 10 to 50.
TEST(FieldCut, LinesEndOnTheEllipseAndShortenInRoundedCorners) {
  const Field oval{Field::Oval{{100, 100}, {50, 25}}};
  const Field rounded{Field::Rounded{{{0, 0}, {100, 60}}, 10}};
  struct Case {
    const char* name;
    const Field* field;
    float at;
    bool vertical;
    std::optional<Span> run;
  };
  // At x = 130 the line is 30 of 50 points off centre, so t = 0.6 and the half length is 25 × 0.8
  // = 20, a run from 80 to 120. In the rect, x = 4 lies 6 points from the corner's centre, and
  // sqrt(100 - 36) = 8 leaves a run from 2 to 58.
  const float half = 25.0f * std::sqrt(1.0f - 0.36f);  // t = 0.6
  const Case cases[] = {
      {"oval through the centre", &oval, 100, true, Span{75, 125}},
      {"oval off centre", &oval, 130, true, Span{100 - half, 100 + half}},
      {"oval at its edge", &oval, 150, true, std::nullopt},
      {"oval beyond", &oval, 160, true, std::nullopt},
      {"oval across", &oval, 100, false, Span{50, 150}},
      {"rect in its straight part", &rounded, 50, true, Span{0, 60}},
      {"rect in a corner", &rounded, 4, true, Span{10 - std::sqrt(100.0f - 36.0f), 60 - (10 - std::sqrt(100.0f - 36.0f))}},
      {"rect at its side", &rounded, 0, true, Span{10, 50}},
      {"rect outside", &rounded, -1, true, std::nullopt},
      {"rect across, in a corner", &rounded, 58, false, Span{10 - std::sqrt(100.0f - 64.0f), 100 - (10 - std::sqrt(100.0f - 64.0f))}},
  };
  for (const Case& c : cases) {
    const auto run = cut(*c.field, c.at, c.vertical);
    // Presence is compared first, since the lines after it read both runs.
    ASSERT_EQ(run.has_value(), c.run.has_value()) << c.name;
    if (!run) continue;
    EXPECT_NEAR(run->from, c.run->from, 1e-4) << c.name;
    EXPECT_NEAR(run->to, c.run->to, 1e-4) << c.name;
  }
}

TEST(FieldCut, WoodenInsetKeepsGridLinesAwayFromTheEdge) {
  // Ring width 12..30: at 4 points a mm it is 28, so the lines keep min(0.15 × 28, 6) = 4.2.
  for (const auto shape : {design::HoopShape::Rect, design::HoopShape::Round}) {
    const View view = view_at(4.0);
    const gui::Rect hoop = hoop_rect(view, 100, 120);
    const Field field = hoop_field(shape, hoop);
    const float w = ring_width(view.zoom_f32);
    ASSERT_EQ(w, 28.0f);
    gui::RecordingPainter p;
    paint_grid(p, view, canvas_rect, field, hoop, w, 100, 120, {true, false});
    const auto lines = segments_in(p.shapes(), hoop_grid);
    ASSERT_FALSE(lines.empty());
    // The expected ends come from cutting the shrunken field, the same 4.2 points inside along
    // straight sides and curves.
    const Field inner = grown(field, -4.2f);
    for (const auto& s : lines) {
      const bool vertical = s.a.x == s.b.x;
      const auto run = cut(inner, vertical ? s.a.x : s.a.y, vertical);
      // Also proves that lines outside the inset are dropped: those at x = ±50 mm lie on the
      // hoop's edge, 4.2 points beyond the inner field, and would have no run here.
      ASSERT_TRUE(run);
      // The order of the ends is fixed as well: a is the low end of the run and b the high one.
      EXPECT_NEAR(vertical ? s.a.y : s.a.x, run->from, 1e-3);
      EXPECT_NEAR(vertical ? s.b.y : s.b.x, run->to, 1e-3);
      if (vertical) {
        EXPECT_GE(s.a.y, hoop.min.y + 4.19f);
      }
    }
    // Without the ring the lines reach the field's edge.
    gui::RecordingPainter plain;
    paint_grid(plain, view, canvas_rect, field, hoop, 0.0f, 100, 120, {true, false});
    const auto centre_line = segments_in(plain.shapes(), hoop_grid);
    bool reaches = false;
    // One line is enough, because in the round hoop just the vertical through the centre touches
    // the top of the field.
    for (const auto& s : centre_line) reaches = reaches || (s.a.x == s.b.x && std::fabs(s.a.y - hoop.min.y) < 1e-3f);
    EXPECT_TRUE(reaches);
  }
}

TEST(HoopField, ShapeAndCornerRadiusFollowTheHoop) {
  struct Case {
    design::HoopShape shape;
    gui::Rect rect;
    float radius;  // negative: an ellipse
  };
  // The Rect rows fit 0.16 of the shorter side with a ceiling of 90: 0.16 × 100 = 16, but 0.16 ×
  // 800 = 128 is held to 90. The Cap rows fit 0.08 with a ceiling of 12: 8 for 100, and 16 held to
  // 12 for 200.
  const Case cases[] = {
      {design::HoopShape::Rect, {{0, 0}, {200, 100}}, 16.0f},
      {design::HoopShape::Rect, {{0, 0}, {1000, 800}}, 90.0f},
      {design::HoopShape::Cap, {{0, 0}, {300, 100}}, 8.0f},
      {design::HoopShape::Cap, {{0, 0}, {300, 200}}, 12.0f},
      {design::HoopShape::Round, {{0, 0}, {300, 200}}, -1.0f},
  };
  for (const Case& c : cases) {
    const Field f = hoop_field(c.shape, c.rect);
    if (c.radius < 0) {
      const auto& o = std::get<Field::Oval>(f.shape);
      EXPECT_EQ(o.centre.x, 150.0f);
      EXPECT_EQ(o.radii.y, 100.0f);
    } else {
      EXPECT_FLOAT_EQ(std::get<Field::Rounded>(f.shape).radius, c.radius);
    }
  }
  // Shrinking never turns a size or radius negative.
  const Field tiny = grown(Field{Field::Rounded{{{0, 0}, {4, 4}}, 1}}, -10);
  const auto& r = std::get<Field::Rounded>(tiny.shape);
  EXPECT_EQ(r.radius, 0.0f);
  EXPECT_GE(r.rect.width(), 0.0f);
  const Field oval = grown(Field{Field::Oval{{0, 0}, {3, 3}}}, -10);
  EXPECT_EQ(std::get<Field::Oval>(oval.shape).radii.x, 0.0f);
}

TEST(Backdrop, TintIsTheOpacityInEveryChannel) {
  struct Case {
    double opacity;
    std::optional<Color> tint;
  };
  // The product is cut off, not rounded: 0.5 × 255 = 127.5 gives 127 and 0.0101 × 255 = 2.58 gives
  // 2. An opacity of 0.01 or less, or one that is not a number, yields no tint, and anything above
  // 1 counts as 1.
  const Case cases[] = {
      {0.5, Color{127, 127, 127, 127}}, {0.01, std::nullopt},       {0.0, std::nullopt},
      {1.0, Color{255, 255, 255, 255}}, {2.0, Color{255, 255, 255, 255}}, {std::nan(""), std::nullopt},
      {0.0101, Color{2, 2, 2, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(backdrop_tint(c.opacity), c.tint) << c.opacity;
}

TEST(Backdrop, DrawsTheWholeTextureOverItsBox) {
  const View view = view_at(2.0);
  design::Backdrop b;
  b.center = {10, 0};
  b.width_mm = 100;
  b.opacity = 0.5f;
  gui::RecordingPainter p;
  // The 200 × 100 pixels supply just the aspect: 100 mm wide makes 50 mm high. The centre, 10 mm
  // right of the hoop's, lands at x = 420, so the box runs from 320 to 520.
  paint_backdrop(p, view, b, {gui::TextureHandle{9}, 200, 100});
  ASSERT_EQ(p.shapes().size(), 1u);
  const auto& img = std::get<shape::Image>(p.shapes()[0].shape);
  EXPECT_EQ(img.rect, (gui::Rect{{320, 250}, {520, 350}}));  // 100 × 50 mm at 2 points a mm
  EXPECT_EQ(img.uv, (gui::Rect{{0, 0}, {1, 1}}));
  EXPECT_EQ(img.tint, (Color{127, 127, 127, 127}));
  // Hidden, too faint or without a picture: nothing.
  for (const auto& [opacity, visible, texture] :
       {std::tuple{0.01f, true, 9ull}, std::tuple{0.5f, false, 9ull}, std::tuple{0.5f, true, 0ull}}) {
    b.opacity = opacity;
    b.visible = visible;
    gui::RecordingPainter none;
    paint_backdrop(none, view, b, {gui::TextureHandle{texture}, 200, 100});
    EXPECT_TRUE(none.shapes().empty());
  }
}

// The hoop layers painted in a headless frame (the name needs fonts).
std::vector<gui::ClippedShape> hoop_painted(const HoopScene& scene, double zoom) {
  gui::FrameDriver d;
  std::vector<gui::ClippedShape> out;
  (void)d.frame([&](gui::Region& r) {
    gui::RecordingPainter rec;
    paint_hoop(r.ctx(), rec, view_at(zoom), scene, Tokens::dark());
    // Assigned rather than appended, so the result is one set of shapes even if the frame runs its
    // callback again. The recorder itself lives no longer than the callback.
    out = rec.shapes();
  });
  return out;
}

template <class S>
std::vector<S> all_of(const std::vector<gui::ClippedShape>& shapes) {
  std::vector<S> out;
  for (const auto& s : shapes) {
    if (const auto* x = std::get_if<S>(&s.shape)) out.push_back(*x);
  }
  return out;
}

// Looks at rects and ellipses alone; a colour used in a segment, curve or text is not found.
bool has_fill(const std::vector<gui::ClippedShape>& shapes, Color c) {
  for (const auto& s : shapes) {
    if (const auto* r = std::get_if<shape::Rect>(&s.shape); r && r->fill == c) return true;
    if (const auto* e = std::get_if<shape::Ellipse>(&s.shape); e && e->fill == c) return true;
  }
  return false;
}

// A fill or a stroke of that colour.
bool has_paint(const std::vector<gui::ClippedShape>& shapes, Color c) {
  if (has_fill(shapes, c)) return true;
  for (const auto& s : shapes) {
    if (const auto* r = std::get_if<shape::Rect>(&s.shape); r && r->stroke.color == c) return true;
    if (const auto* e = std::get_if<shape::Ellipse>(&s.shape); e && e->stroke.color == c) return true;
  }
  return false;
}

// The fills of at least `area` square points.
std::size_t large_fills(const std::vector<gui::ClippedShape>& shapes, float area) {
  std::size_t n = 0;
  for (const auto& s : shapes) {
    // A transparent fill is skipped, so an outline drawn as a stroke does not count however large
    // it is.
    if (const auto* r = std::get_if<shape::Rect>(&s.shape); r && r->fill.a > 0 && r->rect.width() * r->rect.height() >= area) ++n;
    if (const auto* e = std::get_if<shape::Ellipse>(&s.shape); e && e->fill.a > 0 && 3.14159f * e->radius.x * e->radius.y >= area) ++n;
  }
  return n;
}

// Each layer of a wooden hoop is drawn as the band of it that shows: only the background
// and the fabric fill the whole field, so a software renderer draws the hoop about once.
TEST(HoopLayers, OnlyTheBackgroundAndTheFabricFillTheField) {
  for (const auto shape : {design::HoopShape::Rect, design::HoopShape::Round, design::HoopShape::Cap}) {
    HoopScene scene;
    scene.hoop = {"Hoop", 100, 60, shape};
    // The limit is half of the field's 96000 square points, so that the round hoop's oval, about
    // 75400, still counts. The two expected are the 800 × 600 background and the fabric; a ring
    // painted as a full shape under the fabric would make a third.
    const auto shapes = hoop_painted(scene, 4.0);
    // The field is 400 x 240 points at 4 points a millimetre.
    EXPECT_EQ(large_fills(shapes, 0.5f * 400 * 240), 2u) << static_cast<int>(shape);
  }
}

TEST(HoopLayers, PlainFieldIsFabricWithTheNameBelow) {
  HoopScene scene;
  scene.hoop = {"Test 100", 100, 60, design::HoopShape::Rect};
  scene.fabric = {10, 20, 30, 255};
  scene.wooden = false;
  const auto shapes = hoop_painted(scene, 4.0);
  ASSERT_FALSE(shapes.empty());
  // The background has to be the first shape, as anything painted before it would be covered.
  const auto& bg = std::get<shape::Rect>(shapes[0].shape);
  EXPECT_EQ(bg.rect, canvas_rect);
  EXPECT_EQ(bg.fill, Tokens::dark().viewport_top);
  EXPECT_TRUE(has_fill(shapes, Color{10, 20, 30, 255}));
  const auto texts = all_of<shape::Text>(shapes);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].galley->text, "Test 100");
  // Hoop centre, plus half the hoop's 240 points, plus a gap of 8. There is no ring to clear here.
  EXPECT_FLOAT_EQ(texts[0].pos.y, 300.0f + 120.0f + 8.0f);
  EXPECT_NEAR(texts[0].pos.x + texts[0].galley->size().x / 2, 400.0f, 0.01);
  EXPECT_EQ(texts[0].color, Tokens::dark().text_dim);
}

TEST(HoopLayers, WoodenRingsTakeTheirShapesColours) {
  struct Case {
    design::HoopShape shape;
    Color body;
    float name_top;  // at 4 points a mm: ring 28, hoop bottom at 420
  };
  const Case cases[] = {
      {design::HoopShape::Rect, {140, 99, 56, 255}, 420 + 28 + 10},
      {design::HoopShape::Round, {140, 99, 56, 255}, 420 + 28 + 10},
      {design::HoopShape::Cap, {94, 104, 120, 255}, 420 + 28 + 2.4f * 28 + 8},
  };
  const Color denim_accent = ui::kit::look::classic()[0].accent;
  for (const Case& c : cases) {
    HoopScene scene;
    scene.hoop = {"Hoop", 100, 60, c.shape};
    scene.tension_block = denim_accent;
    const auto shapes = hoop_painted(scene, 4.0);
    // A fill or a stroke will do, since a ring can be painted as a wide stroke along its band.
    EXPECT_TRUE(has_paint(shapes, c.body));
    const auto texts = all_of<shape::Text>(shapes);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NEAR(texts[0].pos.y, c.name_top, 1e-3);
    const bool cap = c.shape == design::HoopShape::Cap;
    // The Rect and Round hoops show the tension block in the colour the scene passes in; the Cap
    // hoop has no such fill and draws a single curve instead.
    EXPECT_EQ(has_fill(shapes, denim_accent), !cap);
    EXPECT_EQ(all_of<shape::Curve>(shapes).size(), cap ? 1u : 0u);
    // The second grain line: the body colour times 0.6 at 153.
    bool grain = false;
    // The colour channels are scaled along with the alpha, 153 being 0.6 × 255. The body (140, 99,
    // 56) gives (84, 59, 34).
    const auto six = [](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(v * 0.6)); };
    for (const auto& s : shapes) {
      const gui::Stroke* st = nullptr;
      if (const auto* r = std::get_if<shape::Rect>(&s.shape)) st = &r->stroke;
      if (const auto* e = std::get_if<shape::Ellipse>(&s.shape)) st = &e->stroke;
      if (st && st->color == Color{six(c.body.r), six(c.body.g), six(c.body.b), 153}) grain = true;
    }
    EXPECT_TRUE(grain);
  }
}

}  // namespace
}  // namespace field_test
}  // namespace tavelo::app::canvas
