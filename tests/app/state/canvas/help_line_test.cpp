// The tool help line as one table of states and the texts they give: the first rule that
// applies wins (hint, entry/exit pick, guide curve, then the tool's rows), the Satin rows
// in their order, the corner phrase with curve points on and off, and the Select tool's
// silence.
#include "app/state/canvas/help_line.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/state/core/app.hpp"
#include "app/state/state_support.hpp"

namespace tavelo::app {
namespace canvas {
namespace {

// Sets just the tool and the number of placed points and leaves every other fact at its default,
// so a table row differs from the plain tool only by the wrappers around this call.
HelpFacts with(Tool tool, std::size_t points = 0) {
  HelpFacts f;
  f.tool = tool;
  f.points = points;
  return f;
}

TEST(HelpLine, TextsByState) {
  // The corner phrase while curve_points is off. Rows wrapped in curve() spell out "Alt-click for
  // a corner" instead, so a text that ignored the switch fails one set of rows or the other.
  const std::string corner = "right-click for a curve point, drag to pull out handles";
  struct Case {
    std::string what;
    HelpFacts facts;
    // No value means that the line is silent, which is a different answer from an empty text.
    std::optional<std::string> text;
  };
  // This and the wrappers below take the facts by value and return the changed copy, so they nest
  // freely, as in hint(sel(with(Tool::Select)), "Drag a guide"), and no row can disturb another.
  auto curve = [](HelpFacts f) {
    f.curve_points = true;
    return f;
  };
  auto sel = [](HelpFacts f) {
    f.selected = true;
    return f;
  };
  auto hint = [](HelpFacts f, std::string h) {
    f.hint = std::move(h);
    return f;
  };
  // The fact has three states: unset is no pick at all, false is a pick of the start and true a
  // pick of the end. An unset value must therefore never be read as false, or every plain row
  // would ask for a start point.
  auto pick = [](HelpFacts f, bool exit) {
    f.picking = exit;
    return f;
  };
  auto guide = [](HelpFacts f) {
    f.drawing_guide = true;
    return f;
  };
  auto two = [](HelpFacts f) {
    f.two_edges = true;
    return f;
  };
  auto outline = [](HelpFacts f) {
    f.outline = true;
    return f;
  };
  // Sets the number of lines drawn across the outline, which the text repeats ("3 so far"). The
  // outline flag is a separate fact: with that flag alone the text still asks for the outline to
  // be drawn.
  auto stage = [](HelpFacts f, std::size_t lines) {
    f.outline_lines = lines;
    return f;
  };
  auto letters = [](HelpFacts f) {
    f.letter_boxes = true;
    return f;
  };
  auto width = [](HelpFacts f) {
    f.width_target = true;
    return f;
  };
  auto angle = [](HelpFacts f) {
    f.direction_targets = true;
    return f;
  };
  // The kind is a plain number that picks the name at the head of the text: 0 reads "Rectangle"
  // and 3 reads "Star", while the rest of the sentence is the same for both.
  auto shape = [](std::uint8_t kind) {
    HelpFacts f = with(Tool::Shape);
    f.shape_kind = kind;
    return f;
  };
  // Many rows set two facts that compete, and the text shows which rule is asked first. Two points
  // with the Fill tool normally ask for more, since a fill closes from three, but with
  // drawing_guide set the same two points can already be finished. A run closes from two. Select
  // with a selection is silent even under a hint, while an exit pick with Select and nothing
  // selected still speaks.
  const Case cases[] = {
      {"select, nothing", with(Tool::Select), std::nullopt},
      {"select with a selection hides even a hint", hint(sel(with(Tool::Select)), "Drag a guide"), std::nullopt},
      {"select hovering a guide", hint(with(Tool::Select), "Guide, on the centre line. x"), "Guide, on the centre line. x"},
      {"a hint wins over the tool", hint(with(Tool::Measure), "ruler"), "ruler"},
      {"entry pick", pick(with(Tool::Run, 2), false), "Click where this object should start. Esc cancels."},
      {"exit pick", pick(with(Tool::Select), true), "Click where this object should end. Esc cancels."},
      {"guide curve, one point", guide(with(Tool::Fill, 1)),
       "Draw the curve the fill rows should follow: click points, " + corner + "."},
      {"guide curve, two points", guide(with(Tool::Fill, 2)),
       "Guide curve: double-click or Enter to finish it. Esc cancels."},
      {"points, nothing selected", with(Tool::Points), "Click a shape to edit its points."},
      {"points on lettering", letters(sel(with(Tool::Points))),
       "Click a letter to adjust it, or drag it into place. Esc returns to Select."},
      {"points", sel(with(Tool::Points)),
       "Drag points, handles, or the curve itself to bend it. Double-click a point to switch corner and curve, or "
       "the curve to add one. Alt-drag a handle for a sharp corner."},
      {"stitches, nothing", with(Tool::Stitches), "Click an object to edit its stitches one by one."},
      {"stitches", sel(with(Tool::Stitches)),
       "Click or drag across stitches to select them. Drag to move, double-click a line to add a stitch, Backspace "
       "deletes."},
      {"run, one point", with(Tool::Run, 1), "Run stitch: 1 point. Keep clicking, " + corner + "."},
      {"run, two points", with(Tool::Run, 2),
       "Run stitch: 2 points. Click the first point to close it, or double-click to finish."},
      {"fill, two points asks for more", with(Tool::Fill, 2), "Fill area: 2 points. Keep clicking, " + corner + "."},
      {"fill, three", with(Tool::Fill, 3), "Fill area: 3 points. Click the first point to close it, or double-click to finish."},
      {"run, none", with(Tool::Run), "Run stitch: click to place points, " + corner + ". Shift locks angles."},
      {"curve points change the corner phrase", curve(with(Tool::Run)),
       "Run stitch: click to place points, Alt-click for a corner. Shift locks angles."},
      {"fill, none, curves", curve(with(Tool::Fill)),
       "Fill area: click to place points, Alt-click for a corner. Shift locks angles."},
      // The Satin rows in order: the outline stage, two edges with points, the counts.
      {"satin outline stage first", stage(two(with(Tool::Satin, 4)), 3),
       "Outline satin: drag lines across the outline where the stitches run (3 so far; the first and last are its "
       "ends). Return makes the satin, Backspace removes the last line, Esc starts again."},
      {"satin two edges with a point", two(with(Tool::Satin, 1)),
       "Satin column: 1 points, one edge then the other. Double-click or Enter to finish."},
      {"satin, one point", with(Tool::Satin, 1), "Satin column: 1 point. Keep clicking, " + corner + "."},
      {"satin, two points", with(Tool::Satin, 2),
       "Satin column: 2 points. Double-click or Enter to finish, Backspace removes the last point."},
      {"satin outline, none", outline(with(Tool::Satin)),
       "Outline satin: draw the column's outline, " + corner + ", and click the first point to close it."},
      {"satin two edges, none", two(with(Tool::Satin)),
       "Satin column: click one edge then the other, across the column, " + corner + "."},
      {"satin, none", curve(with(Tool::Satin)),
       "Satin column: click along the middle of the column, Alt-click for a corner. For a filled shape use Fill or "
       "Shapes."},
      {"width with a target", width(with(Tool::Width)),
       "Drag a stop's edge to set its width, its middle to move it. Click the satin to add a stop, Alt-click one to "
       "remove it. - and = change the width."},
      {"width", with(Tool::Width), "Width: click a satin to shape its width along it."},
      {"shape rectangle", shape(0),
       "Rectangle: drag out its size. Shift keeps it even, Alt draws from the centre, a click makes a 10 mm one."},
      {"shape star", shape(3),
       "Star: drag out its size. Shift keeps it even, Alt draws from the centre, a click makes a 10 mm one."},
      {"text", with(Tool::Text), "Click the fabric where the text should start."},
      {"angle with targets", angle(with(Tool::Angle)),
       "Stitch direction: drag a line the way the stitches should run, or turn the diamond handle. Shift snaps to "
       "15°, [ and ] turn it 1°."},
      {"angle", with(Tool::Angle),
       "Stitch direction: drag a line across a fill, the way its stitches should run. Shift snaps to 15°."},
      {"measure", with(Tool::Measure),
       "Measure: drag between two points. They snap to the grid and to shape points; Shift locks the angle."},
      {"pan", with(Tool::Pan), "Drag to move around the hoop."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Compares the optionals whole, so a silent row fails if any text appears. A mismatch doesn't
    // stop the loop, and the trace names the row it came from.
    EXPECT_EQ(help_text(c.facts), c.text);
  }
}

// The state is built up step by step and the test does not take the earlier facts back, so each
// expectation checks both that help_facts reads the new fact and that it outranks those already
// there.
TEST(HelpLine, FactsFromTheState) {
  state_test::StateTest t;
  App& app = t.app;
  app.tool = Tool::Fill;
  // Two points are one short of a closable fill, so the text counts them and asks for more.
  app.front.draft.points = {{0, 0}, {1, 1}};
  EXPECT_EQ(help_text(help_facts(app)), "Fill area: 2 points. Keep clicking, right-click for a curve point, drag to "
                                        "pull out handles.");
  // The second value is the exit flag: true asks for the end. The Fill tool and its two draft
  // points are still set, so the pick has to win over the tool's own row.
  app.front.point_pick = std::pair{ObjectId{1}, true};
  EXPECT_EQ(help_text(help_facts(app)), "Click where this object should end. Esc cancels.");
  // The pick is still pending here, and the hint goes before it.
  app.canvas_hint = "from the ruler";
  EXPECT_EQ(help_text(help_facts(app)), "from the ruler");
  app.tool = Tool::Select;
  // The test clears neither the hint nor the pick. With an object selected under the Select tool
  // the answer is still no text.
  t.select_new(state_test::square(0, 0, 10));
  EXPECT_EQ(help_text(help_facts(app)), std::nullopt);
}

}  // namespace
}  // namespace canvas
}  // namespace tavelo::app
