// Guides on the canvas by their rules: knob and line places with and without rulers,
// the hints, the arrow nudge (Shift+Right 10.0 -> 11.0), snapping along the axis (never
// to another guide), and whole drags: pulled out and dropped back, a vertical guide
// released over the top ruler, an unchanged place, a drag whose guide went away.
#include "app/state/canvas/guide_rules.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/state/canvas/canvas_state.hpp"
#include "app/state/core/app.hpp"
#include "app/state/canvas_input_support.hpp"
#include "app/state/state_support.hpp"

namespace tavelo::app {
namespace canvas {
namespace {

constexpr Rect canvas_rect{0, 0, 800, 600};

TEST(GuideRules, Places) {
  const View view = canvas_test::view_at(4.0);  // the hoop centre at (400, 300)
  const GuidePlace down = guide_place({true, 10.0}, view, canvas_rect, true);
  EXPECT_EQ(down.knob, (Rect{433, 0, 447, 18}));
  EXPECT_EQ(down.band, (Rect{437, 18, 443, 600}));
  EXPECT_EQ(down.from, (ScreenPt{440, 18}));
  EXPECT_EQ(down.to, (ScreenPt{440, 600}));
  const GuidePlace across = guide_place({false, -5.0}, view, canvas_rect, false);
  EXPECT_EQ(across.knob, (Rect{0, 273, 18, 287}));
  EXPECT_EQ(across.band, (Rect{0, 277, 800, 283}));
  EXPECT_EQ(across.from, (ScreenPt{0, 280}));  // no rulers: from the canvas edge
  EXPECT_FALSE(off_canvas(across, canvas_rect));
  EXPECT_TRUE(off_canvas(guide_place({true, 200.0}, view, canvas_rect, true), canvas_rect));
  EXPECT_TRUE(off_canvas(guide_place({false, -80.0}, view, canvas_rect, true), canvas_rect));
}

TEST(GuideRules, Hints) {
  EXPECT_EQ(ruler_hint(true), "Drag a guide out of the ruler (a line across the hoop). Drag it back to remove it.");
  EXPECT_EQ(ruler_hint(false), "Drag a guide out of the ruler (a line down the hoop). Drag it back to remove it.");
  EXPECT_EQ(guide_hint("Guide, on the centre line", true), "Guide, on the centre line. Guides are locked (View ▸ Guides).");
  EXPECT_EQ(guide_hint("Guide, 3.0 mm below centre", false),
            "Guide, 3.0 mm below centre. Drag to move it, back onto its ruler to remove it; double-click to type its "
            "place.");
  EXPECT_EQ(place_text(production::Units::Millimetres, -12.25), "-12.2 mm");
  EXPECT_EQ(place_text(production::Units::Inches, 25.4), "1.00 in");
}

TEST(GuideRules, Nudges) {
  struct Case {
    std::string what;
    design::Guide guide;
    ArrowKeys keys;
    std::optional<double> to;
  };
  const Case cases[] = {
      {"right", {true, 10.0}, {.right = true}, 10.1},
      {"shift right", {true, 10.0}, {.right = true, .shift = true}, 11.0},
      {"left", {true, 10.0}, {.left = true}, 9.9},
      {"down moves a line across down", {false, 10.0}, {.down = true}, 10.1},
      {"shift up", {false, 0.05}, {.up = true, .shift = true}, -1.0},
      {"up does nothing to a line down", {true, 10.0}, {.up = true}, std::nullopt},
      {"left does nothing to a line across", {false, 10.0}, {.left = true}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = nudged(c.guide, c.keys);
    ASSERT_EQ(got.has_value(), c.to.has_value());
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.to);
    }
  }
}

class GuideDrag : public ::testing::Test {
 protected:
  GuideDrag() {
    app.front.design.objects.clear();
    app.front.design.guides.clear();
    app.library.snap_grid.value = false;
    app.library.snap_objects.value = false;
    app.library.snap_hoop.value = false;
  }
  // One frame of the drag: the widget reports a drag at `at`, or its end.
  void drag_to(ScreenPt at) {
    GuidePointer p;
    p.dragged = true;
    p.pointer = at;
    p.button_down = true;
    guide_drag(app, p, view, top_band(canvas_rect), left_band(canvas_rect), at);
  }
  void release(std::optional<ScreenPt> at, std::optional<ScreenPt> latest = {}) {
    GuidePointer p;
    p.drag_stopped = true;
    p.pointer = at;
    guide_drag(app, p, view, top_band(canvas_rect), left_band(canvas_rect), latest);
  }
  state_test::StateTest t;
  App& app = t.app;
  View view = canvas_test::view_at(4.0);
};

TEST_F(GuideDrag, PulledOutAndDroppedBackOntoItsRuler) {
  ASSERT_TRUE(pull_guide(app, true, {420, 10}, view));
  ASSERT_EQ(app.front.design.guides.size(), 1u);
  EXPECT_EQ(app.front.design.guides[0], (design::Guide{false, -72.5}));
  drag_to({420, 340});
  EXPECT_DOUBLE_EQ(app.front.design.guides[0].at, 10.0);
  drag_to({420, 9});
  release(ScreenPt{420, 9});
  EXPECT_TRUE(app.front.design.guides.empty());
  EXPECT_FALSE(app.front.drag);
  ASSERT_TRUE(canvas_state(app).flash_note);
  EXPECT_EQ(canvas_state(app).flash_note->first, "Guide, 72.8 mm above centre removed");
}

TEST_F(GuideDrag, ALineDownReleasedOverTheTopRulerStays) {
  ASSERT_TRUE(pull_guide(app, false, {10, 300}, view));
  EXPECT_TRUE(app.front.design.guides[0].down);
  drag_to({440, 9});
  release(std::nullopt, ScreenPt{440, 9});  // no pointer of its own: the frame's last
  ASSERT_EQ(app.front.design.guides.size(), 1u);
  EXPECT_DOUBLE_EQ(app.front.design.guides[0].at, 10.0);
  EXPECT_FALSE(app.front.drag);
  EXPECT_EQ(canvas_state(app).flash_note, (std::pair{std::string("Guide, 10.0 mm right of centre"), std::optional<double>{}}));
  // Dropped on the left ruler, its own, it goes.
  app.front.drag = Drag{Drag::MoveGuide{0, app.front.design.guides[0]}};
  drag_to({9, 300});
  release(ScreenPt{9, 300});
  EXPECT_TRUE(app.front.design.guides.empty());
}

TEST_F(GuideDrag, TheSamePlaceLeavesTheDocumentUnchanged) {
  app.front.design.guides = {{true, 10.0}};
  t.clear_marks();
  app.front.drag = Drag{Drag::MoveGuide{0, app.front.design.guides[0]}};
  drag_to({440.1f, 300});
  EXPECT_FALSE(app.front.edited);
  drag_to({460, 300});
  EXPECT_DOUBLE_EQ(app.front.design.guides[0].at, 15.0);
  EXPECT_TRUE(app.front.edited);
  // The button still down without a report of its own: the drag goes on.
  GuidePointer held;
  held.button_down = true;
  guide_drag(app, held, view, top_band(canvas_rect), left_band(canvas_rect), std::nullopt);
  EXPECT_TRUE(app.front.drag);
}

TEST_F(GuideDrag, SnapsToTheGridAndObjectsButNeverToGuides) {
  app.front.design.guides = {{true, 10.0}, {true, 20.3}};
  app.front.drag = Drag{Drag::MoveGuide{0, app.front.design.guides[0]}};
  // With every target off the place is the pointer's to 0.1 mm; at 4 points a mm the
  // grid step is 5 mm (2 mm is only 8 points wide).
  drag_to({400 + 20.2f * 4, 300});
  EXPECT_DOUBLE_EQ(app.front.design.guides[0].at, 20.2);  // beside the other guide, not on it
  app.library.snap_grid.value = true;
  drag_to({400 + 19.0f * 4, 300});
  EXPECT_DOUBLE_EQ(app.front.design.guides[0].at, 20.0);
  // Ctrl suspends snapping.
  GuidePointer p;
  p.dragged = true;
  p.pointer = ScreenPt{400 + 19.0f * 4, 300};
  p.button_down = true;
  p.command = true;
  guide_drag(app, p, view, top_band(canvas_rect), left_band(canvas_rect), p.pointer);
  EXPECT_DOUBLE_EQ(app.front.design.guides[0].at, 19.0);
  // An object's edge within 7 points wins.
  app.library.snap_grid.value = false;
  app.library.snap_objects.value = true;
  t.add(state_test::square(31.0, -5.0, 4.0));
  drag_to({400 + 30.0f * 4, 300});
  EXPECT_DOUBLE_EQ(app.front.design.guides[0].at, 31.0);
}

TEST_F(GuideDrag, AGuideThatWentAwayIsIgnored) {
  app.front.drag = Drag{Drag::MoveGuide{3, std::nullopt}};
  drag_to({100, 100});
  release(ScreenPt{9, 9});
  EXPECT_TRUE(app.front.drag);  // nothing to do: the slot is left to its owner
  EXPECT_TRUE(app.front.design.guides.empty());
}

}  // namespace
}  // namespace canvas
}  // namespace tavelo::app
