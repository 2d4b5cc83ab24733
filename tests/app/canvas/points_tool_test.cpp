// The Points tool's hooks in the canvas frame: the letter boxes made in the glyph phase
// of every frame, and the tool's cursor handed to the surface.
#include <gtest/gtest.h>

#include <vector>

#include "app/canvas/layers.hpp"
#include "app/state/canvas/points_tool.hpp"
#include "app/state/canvas/glyph_boxes.hpp"
#include "app/state/canvas/canvas_input.hpp"
#include "canvas_support.hpp"
#include "design/design.hpp"
#include "zorl/theme/tokens.hpp"

namespace canvas_test {
namespace {

using tavelo::design::Node;
using tavelo::design::params::Style;

// The text "AB" has two letters, so a frame with the Points tool and that selection must leave two
// boxes. Switching to Select must empty the list on the next frame, so boxes made for Points do
// not outlive the tool.
TEST(PointsHooks, TheGlyphPhaseMakesTheBoxesEveryFrameAndOnlyForPoints) {
  CanvasFixture f;
  const tavelo::ObjectId id =
      f.add(tavelo::design::Text{tavelo::design::Lettering::make("AB", {0, 0}, 10.0)}, Style::SatinFill);
  f.app.front.selection = {id};
  f.app.tool = Tool::Points;
  f.frame();
  EXPECT_EQ(glyph_boxes(f.app).size(), 2u);
  // Read after the first frame, which may have to lay the letters out; only a rise after this
  // point counts as a repeated layout.
  const std::size_t layouts = glyph_cache(f.app).layouts();
  f.frame();
  EXPECT_EQ(glyph_cache(f.app).layouts(), layouts) << "an unchanged frame lays nothing out";
  f.app.tool = Tool::Select;
  f.frame();
  EXPECT_TRUE(glyph_boxes(f.app).empty());
}

TEST(PointsHooks, TheToolsCursorGoesToTheSurface) {
  CanvasFixture f;
  f.app.tool = Tool::Points;
  const tavelo::ObjectId id = f.add(tavelo::design::Path{{Node::corner({0, 0}), Node::corner({10, 0})}, false}, Style::Run);
  f.app.front.selection = {id};
  const canvas::View view = canvas::View::of(f.app.front.camera, f.surface.rect);
  const zorl::theme::Tokens tokens = zorl::theme::Tokens::get();
  struct Case {
    tavelo::geom::Pt at;
    std::vector<canvas::Cursor> cursors;
  };
  // Positions are in design units on a line from (0, 0) to (10, 0): on its end node, 0.1 beside
  // its middle, and 30 away from it, where no cursor may be set.
  const Case cases[] = {{{0, 0}, {canvas::Cursor::PointingHand}}, {{5, 0.1}, {canvas::Cursor::Grab}}, {{5, 30}, {}}};
  for (const Case& c : cases) {
    f.surface.cursors.clear();
    canvas::CanvasInput in;
    in.hovered = true;
    in.pointer = view.s(c.at);
    const canvas::LayerFrame frame{f.app, f.surface, f.surface.recording, view, tokens, in, in.pointer};
    // The reach is six screen units turned into design units, so it covers the same distance on
    // screen at any zoom: at zoom 2 it is 3.
    canvas::points_input(frame, 6.0 / view.zoom);
    EXPECT_EQ(f.surface.cursors, c.cursors);
  }
}

}  // namespace
}  // namespace canvas_test
