// The canvas readouts' words and timing: the gaps line (first gap a side, sides in order,
// the hoop edge, inches), which gap list wins, the flash note's 4 s from its first
// showing, the sew-out readout's parts and the pills' geometry.
#include "app/state/canvas/readout_rules.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/state/canvas/canvas_state.hpp"
#include "app/state/core/app.hpp"
#include "design/design.hpp"
#include "pattern/pattern.hpp"
#include "app/state/state_support.hpp"
#include "ops/snapping.hpp"

namespace tavelo::app {
namespace canvas {
namespace {

using ops::arrange::Gap;
using production::Units;

Gap gap(std::uint8_t side, double size, bool to_object) {
  Gap g;
  g.direction = side;
  g.size = size;
  if (to_object) g.to = ObjectId{3};
  return g;
}

TEST(Readouts, GapsText) {
  struct Case {
    std::string what;
    std::vector<Gap> gaps;
    Units units;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"none", {}, Units::Millimetres, std::nullopt},
      // Two on the left (the first counts), none up: up is left out.
      {"left twice, none up",
       {gap(1, 5.0, false), gap(0, 2.0, true), gap(0, 9.0, true), gap(3, 1.25, true)},
       Units::Millimetres,
       "Gaps: 2.0 mm left, 5.0 mm right to the edge, 1.2 mm down"},
      {"the shape of the text", {gap(0, 2.0, true), gap(1, 5.0, false)}, Units::Millimetres,
       "Gaps: 2.0 mm left, 5.0 mm right to the edge"},
      {"inches", {gap(2, 25.4, true)}, Units::Inches, "Gaps: 1.00 in up"},
      {"overlapping", {gap(0, -1.5, true)}, Units::Millimetres, "Gaps: -1.5 mm left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(gaps_text(c.gaps, c.units), c.text);
  }
}

TEST(Readouts, MoveGapsThenHoverGapsThenTheFlashNote) {
  state_test::StateTest t;
  App& app = t.app;
  Doc& d = app.front;
  const std::vector<Gap> hover{gap(1, 3.0, true)};
  d.gaps = {gap(0, 2.0, true)};
  d.gaps_until = 10.0;
  EXPECT_EQ(layout_readout(app, hover, 9.9), "Gaps: 2.0 mm left");
  EXPECT_EQ(layout_readout(app, hover, 10.0), "Gaps: 3.0 mm right");  // out of time
  d.drag = Drag{Drag::Move{}};
  EXPECT_EQ(layout_readout(app, hover, 50.0), "Gaps: 2.0 mm left");  // a move drag keeps them
  d.drag.reset();
  d.gaps.clear();
  EXPECT_EQ(layout_readout(app, hover, 5.0), "Gaps: 3.0 mm right");

  // The note shows for 4 s from the first frame that shows it, and only without gaps.
  canvas_state(app).flash_note = std::pair{std::string("Guide, 10.0 mm right of centre"), std::optional<double>{}};
  EXPECT_EQ(layout_readout(app, hover, 100.0), "Gaps: 3.0 mm right");
  EXPECT_FALSE(canvas_state(app).flash_note->second.has_value());  // gaps shown: the note was not
  EXPECT_EQ(layout_readout(app, {}, 200.0), "Guide, 10.0 mm right of centre");
  EXPECT_EQ(canvas_state(app).flash_note->second, 200.0);
  EXPECT_EQ(layout_readout(app, {}, 203.99), "Guide, 10.0 mm right of centre");
  EXPECT_EQ(layout_readout(app, {}, 204.0), std::nullopt);
  canvas_state(app).flash_note.reset();
  EXPECT_EQ(layout_readout(app, {}, 204.0), std::nullopt);
}

TEST(Readouts, SewoutReadout) {
  design::Design design = design::Design::make_default();
  design.objects.clear();
  const ObjectId id = design.add(state_test::square(0, 0, 10), design::params::Style::Tatami, ThreadIndex{0});
  design.get(id)->name = "Fill 1";
  pattern::Pattern plan;
  using pattern::Cmd;
  plan.stitches = {{0, 0, Cmd::Stitch},  {10, -10, Cmd::Stitch}, {10, -10, Cmd::Trim}, {50, 0, Cmd::Jump},
                   {50, 0, Cmd::Stop},   {60, 0, Cmd::Stitch},   {60, 0, Cmd::ColorChange}, {60, 0, Cmd::End}};
  plan.metas = {{0, StitchKind::Top}, {0, StitchKind::Top}, {0, StitchKind::Tie},
                {pattern::no_object, StitchKind::Travel}};
  plan.colours.resize(2);
  plan.pause_notes = {{6, "Put the foam on"}};
  struct Case {
    std::size_t position;
    std::string text;
  };
  const Case cases[] = {
      {0, "Block 1 of 3 · Fill 1 · Top stitching · first stitch"},
      {1, "Block 1 of 3 · Fill 1 · Top stitching · first stitch"},
      // dx 1 mm, dy -1 mm on screen is up and right: 45°.
      {2, "Block 1 of 3 · Fill 1 · Top stitching · 1.4 mm at 45°"},
      {3, "Block 1 of 3 · Fill 1 · Tie · trim"},
      {4, "Block 1 of 3 ·  · Travel · jump"},
      {5, "Block 2 of 3 ·  ·  · stop"},
      {6, "Block 2 of 3 ·  ·  · 1.0 mm at 0°"},
      {7, "Block 3 of 3 ·  ·  · colour change and pause: Put the foam on"},
      {8, "Block 3 of 3 ·  ·  · end"},
      {9, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(sewout_readout(plan, design, c.position), c.text);
  }
}

TEST(Readouts, PillGeometry) {
  EXPECT_EQ(pill_rect(400.0f, 32.0f, 100.0f, 16.0f), (Rect{336.0f, 32.0f, 464.0f, 62.0f}));
  EXPECT_FLOAT_EQ(pill_wrap(800.0f), 720.0f);
  EXPECT_FLOAT_EQ(pill_wrap(150.0f), 200.0f);  // a narrow canvas still wraps at 200
  EXPECT_FLOAT_EQ(pill_top({0, 50, 800, 600}, true), 82.0f);
  EXPECT_FLOAT_EQ(pill_top({0, 50, 800, 600}, false), 64.0f);
}

}  // namespace
}  // namespace canvas
}  // namespace tavelo::app
