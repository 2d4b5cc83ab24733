// The drawing tools' previews as painted: the rubber band to the pointer, the dashed
// closing edge of a fill and the close ring, the satin band's width and strength at two
// zooms, the two-edge pairs, the pulled handle, the snap markers, the Shape drag and the
// rubber band of a selection.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "app/canvas/canvas_support.hpp"
#include "app/canvas/layers.hpp"
#include "app/canvas/paint.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/canvas/creation_rules.hpp"
#include "app/state/canvas/canvas_input.hpp"
#include "zorl/theme/tokens.hpp"

namespace {

using namespace tavelo::app;
using canvas::ScreenPt;
using tavelo::geom::Pt;
namespace shape = zorl::gui::shape;
using Color = zorl::theme::Color;

class PreviewsRig : public canvas_test::CanvasFixture {
 public:
  PreviewsRig() { app.tool = Tool::Run; }

  // One frame of the previews with the pointer at `at` (none: off the canvas); answers
  // what it painted.
  std::vector<zorl::gui::ClippedShape> paint(std::optional<ScreenPt> at) {
    const std::size_t before = surface.recording.shapes().size();
    (void)driver.frame([&](zorl::gui::Region& r) {
      surface.ctx = &r.ctx();
      view = canvas::View::of(app.front.camera, surface.rect);
      canvas::CanvasInput in;
      in.hovered = at.has_value();
      in.pointer = at;
      const canvas::LayerFrame f{app, surface, surface.recording, view, tokens, in, at};
      canvas::paint_tool_previews(f);
    });
    const auto& all = surface.recording.shapes();
    return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
  }
  void draft(std::initializer_list<Pt> points) {
    for (const Pt p : points) app.push_draft(p.x, p.y, false, std::nullopt);
  }
  template <class S>
  static std::vector<S> of(const std::vector<zorl::gui::ClippedShape>& shapes) {
    std::vector<S> out;
    for (const auto& c : shapes)
      if (const auto* s = std::get_if<S>(&c.shape)) out.push_back(*s);
    return out;
  }
  // The band's coloured runs: paths wider than the white line on top.
  static std::vector<shape::Path> bands(const std::vector<zorl::gui::ClippedShape>& shapes) {
    std::vector<shape::Path> out;
    for (const auto& p : of<shape::Path>(shapes))
      if (p.stroke.width > 1.0f) out.push_back(p);
    return out;
  }
  static bool has_circle(const std::vector<zorl::gui::ClippedShape>& shapes, float radius) {
    for (const auto& c : of<shape::Circle>(shapes))
      if (c.radius == radius && c.stroke.width == 1.5f) return true;
    return false;
  }
  static bool near(zorl::gui::Vec2 a, ScreenPt b) { return std::hypot(a.x - b.x, a.y - b.y) < 0.01f; }
  static bool near(zorl::gui::Vec2 a, zorl::gui::Vec2 b) { return near(a, ScreenPt{b.x, b.y}); }
  Color thread() const {
    const auto rgb = app.front.design.thread(app.front.new_color).rgb;
    return {rgb.r, rgb.g, rgb.b, 255};
  }

  canvas::View view;
  const zorl::theme::Tokens tokens = zorl::theme::Tokens::get();
};
class Previews : public ::testing::Test, public PreviewsRig {};

TEST_F(Previews, ARunOfTwoPointsReachesItsFirstPointWithoutClosing) {
  draft({{0, 0}, {10, 0}});
  const auto shapes = paint(on_screen(0.3, 0.2));  // snaps onto the first point
  // Back along the first edge: the band is cut where it turns back on itself.
  const auto band = bands(shapes);
  ASSERT_FALSE(band.empty());
  EXPECT_TRUE(near(band.front().points.front(), on_screen(0, 0)));
  EXPECT_TRUE(near(band.back().points.back(), on_screen(0, 0)));
  EXPECT_FALSE(has_circle(shapes, 10.0f));  // no close ring: that needs three points
  EXPECT_TRUE(has_circle(shapes, 7.0f));    // the snap ring
  EXPECT_EQ(of<shape::Text>(shapes).size(), 1u);  // the segment's length, not "Click to close the shape"
  EXPECT_TRUE(of<shape::Dashed>(shapes).empty());
}

TEST_F(Previews, AFillShowsItsClosingEdgeUntilThePointerIsOnTheFirstPoint) {
  app.tool = Tool::Fill;
  draft({{0, 0}, {10, 0}, {10, 10}});
  auto shapes = paint(on_screen(-5, 10));  // on the 5 mm grid of this zoom
  auto dashes = of<shape::Dashed>(shapes);
  ASSERT_EQ(dashes.size(), 1u);
  EXPECT_EQ(dashes[0].stroke, (zorl::gui::Stroke{1.5f, thread()}));
  EXPECT_EQ(dashes[0].dash, 6.0f);
  EXPECT_EQ(dashes[0].gap, 4.0f);
  EXPECT_TRUE(near(dashes[0].points.front(), dashes[0].points.back()));
  // The open band runs on to the cursor point.
  auto band = bands(shapes);
  ASSERT_EQ(band.size(), 1u);
  EXPECT_TRUE(near(band[0].points.back(), on_screen(-5, 10)));

  shapes = paint(on_screen(0.2, -0.2));  // on the first point: closing
  EXPECT_TRUE(of<shape::Dashed>(shapes).empty());
  band = bands(shapes);
  ASSERT_EQ(band.size(), 1u);
  EXPECT_TRUE(near(band[0].points.back(), on_screen(0, 0)));
  EXPECT_TRUE(has_circle(shapes, 10.0f));
  EXPECT_EQ(of<shape::Text>(shapes).size(), 1u);  // the close label; no length for a closing click
}

TEST_F(Previews, ASatinBandIsItsWidthWideAndFadedByItsWidth) {
  app.tool = Tool::Satin;
  app.snap = false;
  app.sync_new_params();
  app.new_params.width = 3.0;
  draft({{0, 0}, {20, 0}});
  struct Case {
    double zoom;
    float width;
    double share;
  } cases[] = {{1.0, 3.0f, 0.45}, {0.5, 2.0f, 0.9}};
  for (const Case& c : cases) {
    app.front.camera.zoom = c.zoom;
    const auto band = bands(paint(std::nullopt));
    ASSERT_EQ(band.size(), 1u) << c.zoom;
    EXPECT_FLOAT_EQ(band[0].stroke.width, c.width);
    EXPECT_EQ(band[0].stroke.color, canvas::faded(thread(), c.share)) << c.zoom;
  }
}

TEST_F(Previews, TheCrossShowsOnlyWhereTheGridWouldPlaceACorner) {
  const auto crosses = [&](const std::vector<zorl::gui::ClippedShape>& shapes) {
    int n = 0;
    for (const auto& s : of<shape::Segment>(shapes))
      if (s.stroke.width == 1.5f && std::hypot(s.b.x - s.a.x, s.b.y - s.a.y) == 10.0f) ++n;
    return n;
  };
  const ScreenPt empty_place = on_screen(33.33, 27.77);
  EXPECT_EQ(crosses(paint(empty_place)), 2);
  app.snap = false;
  EXPECT_EQ(crosses(paint(empty_place)), 0);
  app.snap = true;
  app.modifiers.command = true;
  canvas_state(app).free_move = true;
  EXPECT_EQ(crosses(paint(empty_place)), 0);
  app.modifiers.command = false;
  canvas_state(app).free_move = false;
  canvas_state(app).new_point_kind = 1;  // the next point would be a curve point
  EXPECT_EQ(crosses(paint(empty_place)), 0);
  // The Select tool shows no marker at all.
  canvas_state(app).new_point_kind = 0;
  app.tool = Tool::Select;
  EXPECT_EQ(crosses(paint(empty_place)), 0);
}

TEST_F(Previews, TwoEdgesArePairedByLightDashes) {
  app.tool = Tool::Satin;
  app.satin_two_edges = true;
  draft({{0, 0}, {0, 5}, {10, 0}, {10, 5}});
  const auto shapes = paint(std::nullopt);
  EXPECT_EQ(bands(shapes).size(), 2u);
  const auto dashes = of<shape::Dashed>(shapes);
  ASSERT_EQ(dashes.size(), 2u);
  EXPECT_EQ(dashes[0].stroke, (zorl::gui::Stroke{1.0f, Color{204, 204, 204, 204}}));
  EXPECT_EQ(dashes[0].dash, 3.0f);
  EXPECT_TRUE(near(dashes[1].points[0], on_screen(10, 0)));
  EXPECT_TRUE(near(dashes[1].points[1], on_screen(10, 5)));
}

TEST_F(Previews, APulledHandleShowsThePointAsIfReleasedNow) {
  draft({{0, 0}});
  app.front.drag = Drag{Drag::DraftHandle{{10, 0}, {10, 0}, {12, 1}}};
  const auto shapes = paint(on_screen(12, 1));
  int knobs = 0;
  for (const auto& c : of<shape::Circle>(shapes))
    if (c.radius == 4.0f && c.fill == Color{21, 26, 36, 255} && c.stroke == zorl::gui::Stroke{1.5f, tokens.accent}) ++knobs;
  EXPECT_EQ(knobs, 2);
  bool handle_line = false;
  for (const auto& s : of<shape::Segment>(shapes))
    handle_line |= near(s.a, on_screen(8, -1)) && near(s.b, on_screen(12, 1)) && s.stroke.width == 1.0f;
  EXPECT_TRUE(handle_line);
}

TEST_F(Previews, AShapeDragShowsItsBoxOutlineAndSize) {
  app.tool = Tool::Shape;
  app.front.drag = Drag{Drag::Shape{{0, 0}, {20, 10}}};
  const auto shapes = paint(on_screen(20, 10));
  const auto dashes = of<shape::Dashed>(shapes);
  ASSERT_EQ(dashes.size(), 1u);
  EXPECT_EQ(dashes[0].stroke, (zorl::gui::Stroke{1.0f, canvas::faded(tokens.accent, 0.7)}));
  EXPECT_EQ(dashes[0].points.size(), 5u);
  const auto outline = bands(shapes);
  ASSERT_FALSE(outline.empty());
  EXPECT_EQ(outline[0].stroke, (zorl::gui::Stroke{2.5f, Color{static_cast<std::uint8_t>(std::lround(thread().r * 0.9)),
                                                                   static_cast<std::uint8_t>(std::lround(thread().g * 0.9)),
                                                                   static_cast<std::uint8_t>(std::lround(thread().b * 0.9)), 230}}));
  EXPECT_EQ(of<shape::Text>(shapes).size(), 1u);
  // No hover marker while the drag runs.
  EXPECT_FALSE(has_circle(shapes, 7.0f));
}

TEST_F(Previews, ASelectionDragShowsItsRubberBand) {
  app.tool = Tool::Select;
  app.front.drag = Drag{Drag::Marquee{{0, 0}, {10, 5}}};
  const auto rects = of<shape::Rect>(paint(std::nullopt));
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].fill, canvas::faded(tokens.accent, 0.08));
  EXPECT_EQ(rects[1].stroke, (zorl::gui::Stroke{1.0f, tokens.accent}));
  EXPECT_NEAR(rects[1].rect.max.x - rects[1].rect.min.x, 10.0 * app.front.camera.zoom, 1e-3);
}

}  // namespace
