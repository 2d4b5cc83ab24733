/*
 * Runs whole canvas frames against a fixture with a fake surface and checks what each frame does
 * to the application's state, to the surface and to the painted shapes. A test sets the tool,
 * focus, navigation or a pending request, calls frame() one or more times, and reads the results
 * back. Much of the behaviour spans frames: the canvas's id, its last frame size, a fit request
 * and a pan's drag are left in the state by one frame and used by the next, so the number and
 * order of frame() calls matter. The fake canvas has the widget id 77 and starts out as 800 × 600
 * points.
 */
#include "app/canvas/frame.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/state/canvas/canvas_state.hpp"
#include "app/state/shapes/shape_edits.hpp"
#include "app/state/documents/session_steps.hpp"
#include "canvas_support.hpp"
#include "design/design.hpp"
#include "ui/look.hpp"

namespace canvas_test {
namespace {

using tavelo::design::Node;
using tavelo::design::Path;
using tavelo::design::params::Style;

TEST(CanvasFrame, RunsTheTwentyPhasesInOrder) {
  CanvasFixture f;
  const std::vector<std::string_view> log = f.frame();
  ASSERT_EQ(log.size(), 20u);
  // The log is compared with the table in the code, so the count above and the fixed positions
  // below are needed to notice a phase being moved or removed in both at once.
  EXPECT_EQ(log, std::vector<std::string_view>(std::begin(canvas::phase_names), std::end(canvas::phase_names)));
  EXPECT_EQ(log.front(), "keys");
  EXPECT_EQ(log[8], "navigate");
  EXPECT_EQ(log[12], "hoop");
  EXPECT_EQ(log[14], "stitches");
}

// Whether the canvas has the keyboard is judged by the id an earlier frame stored. On the first
// frame the id is still unknown, so nothing is dropped even though the focus is already 77; by the
// end of the frame the id is stored for the next one.
TEST(CanvasFrame, DropsEnterAndSpaceOnlyWhileTheCanvasHasTheKeyboard) {
  struct Case {
    const char* name;
    bool canvas_known;            // an earlier frame placed the canvas
    std::optional<WidgetId> focus;
    int drops;
  };
  const Case cases[] = {
      {"first frame", false, 77, 0},
      {"canvas focused", true, 77, 1},
      {"a field focused", true, 5, 0},
      {"nothing focused", true, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    CanvasFixture f;
    // Stands in for an earlier frame, so that the single frame below already knows its own id.
    if (c.canvas_known) canvas_state(f.app).canvas_id = 77;
    f.surface.focus = c.focus;
    f.frame();
    EXPECT_EQ(f.surface.drops, c.drops) << c.name;
    EXPECT_EQ(canvas_state(f.app).canvas_id, WidgetId{77}) << c.name;
  }
}

TEST(CanvasFrame, FocusRequestWaitsForOtherWidgetsAndOnlyServesPoints) {
  struct Case {
    const char* name;
    Tool tool;
    std::optional<WidgetId> focus;
    bool takes;          // the canvas took the keyboard
    bool still_pending;  // the request waits for the next frame
  };
  // Under Points a request waits while another widget has the keyboard and is used up once nothing
  // has it, or once the canvas has it already. Under another tool it is discarded at once, so it
  // cannot pull the keyboard away later when the tool changes.
  const Case cases[] = {
      {"points, nothing focused", Tool::Points, std::nullopt, true, false},
      {"points, a field focused", Tool::Points, 5, false, true},
      {"select, a field focused", Tool::Select, 5, false, false},
      {"select, nothing focused", Tool::Select, std::nullopt, false, false},
      {"points, canvas focused", Tool::Points, 77, false, false},
  };
  for (const Case& c : cases) {
    CanvasFixture f;
    f.app.tool = c.tool;
    canvas_state(f.app).focus_canvas = true;
    f.surface.focus = c.focus;
    f.frame();
    EXPECT_EQ(!f.surface.focus_taken.empty(), c.takes) << c.name;
    EXPECT_EQ(canvas_state(f.app).focus_canvas, c.still_pending) << c.name;
  }
  // Without a request nothing moves the keyboard, whatever the tool.
  CanvasFixture f;
  f.app.tool = Tool::Points;
  f.frame();
  EXPECT_TRUE(f.surface.focus_taken.empty());
}

TEST(CanvasFrame, KeepsTheArrowsOnlyWhileFocused) {
  CanvasFixture f;
  f.frame();
  EXPECT_TRUE(f.surface.locked.empty());
  f.surface.focus = 77;
  f.frame();
  // One entry after two frames: the lock is asked for again in each focused frame, and the
  // unfocused first frame asked for none.
  EXPECT_EQ(f.surface.locked, std::vector<WidgetId>{77});
}

TEST(CanvasFrame, DescribesItselfWithTheSelectedPointUnderPoints) {
  CanvasFixture f;
  const auto id = f.app.front.design.add(
      Path{{Node::corner({0, 0}), Node{{5, 0}, tavelo::design::NodeKind::Smooth, std::nullopt, std::nullopt}, Node::corner({10, 0})}, false}, Style::Run,
      tavelo::ThreadIndex{0});
  f.app.front.selection = {id};
  // The index counts from 0 and the spoken text from 1, hence "Point 2 of 3".
  f.app.front.primary_point = 1;
  struct Case {
    Tool tool;
    std::optional<std::string> value;
  };
  const Case cases[] = {{Tool::Points, "Point 2 of 3, smooth, automatic"}, {Tool::Select, std::nullopt}};
  for (const Case& c : cases) {
    f.app.tool = c.tool;
    // The fake surface collects descriptions across frames, so the list is emptied to see this
    // frame's alone.
    f.surface.described.clear();
    f.frame();
    ASSERT_EQ(f.surface.described.size(), 1u);
    EXPECT_EQ(f.surface.described[0].name, "Design canvas");
    EXPECT_EQ(f.surface.described[0].id, WidgetId{77});
    EXPECT_EQ(f.surface.described[0].value, c.value);
  }
  // A point index past the object's points describes nothing rather than reading past it.
  f.app.tool = Tool::Points;
  f.app.front.primary_point = 9;
  EXPECT_EQ(stop_description(f.app), std::nullopt);
}

// What decides is the size of the whole content area, not the canvas rect. If the content keeps
// its size while the canvas narrows, a panel took the room and the pan makes up for the shift. If
// the content changes too, the design moves along with the canvas centre.
TEST(CanvasFrame, SidePanelKeepsTheDesignInPlaceButAResizeDoesNot) {
  struct Case {
    const char* name;
    canvas::ScreenPt content_after;
    bool stays;
  };
  const Case cases[] = {
      {"a side panel opens", {1000.0f, 700.0f}, true},
      {"the window grows", {1200.0f, 700.0f}, false},
  };
  for (const Case& c : cases) {
    CanvasFixture f;
    // Stores the content size and canvas rect that the second frame compares with; without it
    // there would be nothing to hold the design in place against.
    f.frame();
    const canvas::ScreenPt before = f.on_screen(12.0, -7.0);
    f.surface.rect = {260.0f, 0.0f, 800.0f, 600.0f};  // the canvas narrowed from the left
    f.surface.content = c.content_after;
    f.frame();
    const canvas::ScreenPt after = f.on_screen(12.0, -7.0);
    if (c.stays) {
      EXPECT_FLOAT_EQ(after.x, before.x) << c.name;
      EXPECT_FLOAT_EQ(after.y, before.y) << c.name;
    } else {
      // The centre goes from 400 to (260 + 800) / 2 = 530.
      EXPECT_FLOAT_EQ(after.x - before.x, 130.0f) << c.name;  // the rect centre moved, the pan did not
    }
    EXPECT_EQ(f.app.canvas_rect, f.surface.rect) << c.name;
    ASSERT_TRUE(canvas_state(f.app).canvas_frame) << c.name;
    EXPECT_EQ(canvas_state(f.app).canvas_frame->width, c.content_after.x) << c.name;
  }
}

TEST(CanvasFrame, FitOnOpenFramesTheHoopAndAnyDesignBeyondIt) {
  // The default hoop is 130 × 180 mm; the canvas 800 × 600.
  struct Case {
    const char* name;
    std::vector<tavelo::design::Shape> shapes;
    // The box stays centred on the hoop: a path reaching x = 150 widens it to 2 × 150 = 300 mm,
    // not to the span from the hoop's left edge to 150.
    double box_w, box_h;  // the box expected framed
  };
  const Case cases[] = {
      {"empty design", {}, 130.0, 180.0},
      {"half a millimetre wide", {Path{{Node::corner({3, -40}), Node::corner({3.5, 40})}, false}}, 130.0, 180.0},
      {"beyond the hoop", {Path{{Node::corner({-20, 0}), Node::corner({150, 10})}, false}}, 300.0, 180.0},
  };
  for (const Case& c : cases) {
    CanvasFixture f;
    f.app.front.design.hoop.width = 130.0;
    f.app.front.design.hoop.height = 180.0;
    for (const auto& s : c.shapes) f.app.front.design.add(s, Style::Run, tavelo::ThreadIndex{0});
    f.app.front.fit_view = true;
    f.frame();
    // The tighter direction wins. The bare hoop gives min(672 / 130, 480 / 180) = 2.67, limited by
    // height; the 300 mm box gives 672 / 300 = 2.24, limited by width.
    const double zoom = std::fmin(0.84 * 800.0 / c.box_w, 0.8 * 600.0 / c.box_h);
    EXPECT_NEAR(f.app.front.camera.zoom, zoom, 1e-9) << c.name;
    // Centred on the hoop centre, then 8 points lower.
    const canvas::ScreenPt centre = f.on_screen(0.0, 0.0);
    EXPECT_FLOAT_EQ(centre.x, 400.0f) << c.name;
    EXPECT_FLOAT_EQ(centre.y, 308.0f) << c.name;
    // The flag is used up by one frame, so the view is not fitted again over the user's own
    // zooming.
    EXPECT_FALSE(f.app.front.fit_view) << c.name;
  }
}

// Unlike the fit on open, a request centres its box exactly, without the 8 points downward.
TEST(CanvasFrame, FitRequestsHoldTheLeastSizeAndTheZoomLimit) {
  struct Case {
    const char* name;
    double side;  // mm, a square about (10, 10)
    double zoom;
  };
  // The box may fill 0.92 × 800 and 0.9 × 600 points: 540 points for the height.
  const Case cases[] = {
      {"20 mm", 20.0, 540.0 / 20.0},
      {"under 4 mm counts as 4 mm, and 135 is held to 120", 1.0, 120.0},
      {"8 mm", 8.0, 540.0 / 8.0},
  };
  for (const Case& c : cases) {
    CanvasFixture f;
    canvas_state(f.app).fit_request = CanvasState::FitRequest{{10 - c.side / 2, 10 - c.side / 2}, {10 + c.side / 2, 10 + c.side / 2}, 0};
    f.frame();
    EXPECT_NEAR(f.app.front.camera.zoom, c.zoom, 1e-9) << c.name;
    const canvas::ScreenPt centre = f.on_screen(10.0, 10.0);
    EXPECT_NEAR(centre.x, 400.0f, 1e-3) << c.name;
    EXPECT_NEAR(centre.y, 300.0f, 1e-3) << c.name;
    EXPECT_FALSE(canvas_state(f.app).fit_request) << c.name;
  }
}

TEST(CanvasFrame, FitRequestCountsItsFrames) {
  struct Case {
    std::uint8_t frames_left;
    int applied;
  };
  // A count of 0 still fits once, the same as 1; from there the number is the frames in which the
  // fit is applied.
  const Case cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}};
  for (const Case& c : cases) {
    CanvasFixture f;
    canvas_state(f.app).fit_request = CanvasState::FitRequest{{0, 0}, {20, 20}, c.frames_left};
    int applied = 0;
    for (int i = 0; i < 5; ++i) {
      // Reset before each frame so that a fit shows as a change: the 20 mm box always asks for 27.
      // Five frames leave room to see the request stop after three.
      f.app.front.camera.zoom = 1.0;
      f.frame();
      if (f.app.front.camera.zoom != 1.0) ++applied;
    }
    EXPECT_EQ(applied, c.applied) << int(c.frames_left);
  }
  // An empty box changes nothing but still counts down.
  CanvasFixture f;
  // The minimum x lies right of the maximum, which is what makes the box empty. The zoom keeps the
  // fixture's 4.
  canvas_state(f.app).fit_request = CanvasState::FitRequest{{5, 0}, {-5, 0}, 2};
  f.frame();
  EXPECT_EQ(f.app.front.camera.zoom, 4.0);
  ASSERT_TRUE(canvas_state(f.app).fit_request);
  EXPECT_EQ(canvas_state(f.app).fit_request->frames_left, 1);
  f.frame();
  EXPECT_FALSE(canvas_state(f.app).fit_request);
}

TEST(CanvasFrame, FitRequestFramesBelowTheArraySheetWhenThereIsRoom) {
  struct Case {
    const char* name;
    float sheet_bottom;
    float centre_y;  // where the box's centre lands
  };
  // The free area starts 12 points under the sheet and is used from a height of 120 points. A
  // sheet ending at 468 leaves 480 to 600, exactly enough; one ending at 470 leaves 118, so the
  // box is centred in the whole canvas instead, behind the sheet.
  const Case cases[] = {
      {"room below", 200.0f, (212.0f + 600.0f) / 2},
      {"exactly 120 points", 468.0f, (480.0f + 600.0f) / 2},
      {"too little room", 470.0f, 300.0f},
  };
  for (const Case& c : cases) {
    CanvasFixture f;
    f.app.sheet = SheetKind::Array;
    // The rect is stored with the kind of sheet it belongs to, and both have to name the Array
    // sheet for this case.
    f.app.dialog_rect = {static_cast<std::uint8_t>(SheetKind::Array), Rect{100, 40, 700, c.sheet_bottom}};
    canvas_state(f.app).fit_request = CanvasState::FitRequest{{0, 0}, {20, 20}, 0};
    f.frame();
    EXPECT_NEAR(f.on_screen(10.0, 10.0).y, c.centre_y, 1e-3) << c.name;
  }
}

// A pan occupies the same slot as the tools' drags, and a filled slot is what keeps autosave from
// taking an undo snapshot. The pending change therefore has to survive the pan and be committed
// once, right after it.
TEST(CanvasFrame, PanPutsItsDragInAnEmptySlotAndHoldsTheUndoStep) {
  CanvasFixture f;
  f.app.front.design.add(Path{{Node::corner({0, 0}), Node::corner({10, 0})}, false}, Style::Run,
                         tavelo::ThreadIndex{0});
  // Marks a change as waiting for its undo step; without it autosave would have nothing to commit
  // and the depth could not grow.
  f.app.front.history.changed = true;
  const std::size_t depth = f.app.front.history.undo_depth();

  f.surface.nav.panning = true;
  f.frame();
  ASSERT_TRUE(f.app.front.drag);
  EXPECT_TRUE(std::holds_alternative<Drag::Pan>(f.app.front.drag->what));
  autosave(f.app, f.host);
  EXPECT_EQ(f.app.front.history.undo_depth(), depth) << "no snapshot while the pan runs";

  f.surface.nav.panning = false;
  // This frame sees the pan has ended and empties the slot, so it has to run before the autosave
  // below.
  f.frame();
  EXPECT_FALSE(f.app.front.drag);
  autosave(f.app, f.host);
  EXPECT_EQ(f.app.front.history.undo_depth(), depth + 1) << "the first frame after the pan commits";

  // A tool's drag in the slot is neither replaced by a pan nor cleared when it ends (under
  // the Pan tool, so no other tool ends the band for want of a button).
  f.app.tool = Tool::Pan;
  f.app.front.drag = Drag{Drag::Marquee{}};
  f.surface.nav.panning = true;
  f.frame();
  EXPECT_TRUE(std::holds_alternative<Drag::Marquee>(f.app.front.drag->what));
  f.surface.nav.panning = false;
  f.frame();
  // The end of a pan may clear just a Pan drag. Clearing whatever is in the slot would cut off the
  // marquee here.
  ASSERT_TRUE(f.app.front.drag);
  EXPECT_TRUE(std::holds_alternative<Drag::Marquee>(f.app.front.drag->what));
}

TEST(CanvasFrame, AsksNavigationToPanWithThePrimaryButtonOnlyUnderPan) {
  for (const Tool tool : {Tool::Pan, Tool::Select, Tool::Points}) {
    CanvasFixture f;
    f.app.tool = tool;
    // An uneven pattern, so that flags swapped or lost on the way into the canvas state would show
    // in the comparison below.
    f.surface.nav = {true, false, true};
    f.frame();
    ASSERT_EQ(f.surface.nav_requests.size(), 1u);
    EXPECT_EQ(f.surface.nav_requests[0].primary_pans, tool == Tool::Pan);
    EXPECT_TRUE(f.surface.nav_requests[0].secondary_pans);
    EXPECT_EQ(canvas_state(f.app).nav_flags, (CanvasState::NavFlags{true, false, true}));
  }
}

// What the frame paints, by kind of shape and colour.
std::size_t segments_coloured(const std::vector<zorl::gui::ClippedShape>& shapes, zorl::theme::Color c) {
  std::size_t n = 0;
  for (const auto& s : shapes) {
    if (const auto* seg = std::get_if<zorl::gui::shape::Segment>(&s.shape); seg && seg->stroke.color == c) ++n;
  }
  return n;
}

TEST(CanvasFrame, SnapGridFollowsTheToolThePickAndTheSnapSwitch) {
  constexpr zorl::theme::Color snap_ink{2, 3, 4, 14};
  struct Case {
    const char* name;
    Tool tool;
    bool snap;
    bool picking;
    bool shown;
  };
  // The grid needs snapping on and either a tool that places points or a pick in progress: Select
  // shows none by itself but does while an entry point is being picked.
  const Case cases[] = {
      {"run", Tool::Run, true, false, true},     {"points", Tool::Points, true, false, true},
      {"fill", Tool::Fill, true, false, true},   {"select", Tool::Select, true, false, false},
      {"measure", Tool::Measure, true, false, false},
      {"select picking an entry point", Tool::Select, true, true, true},
      {"run, snapping off", Tool::Run, false, false, false},
  };
  for (const Case& c : cases) {
    CanvasFixture f;
    f.app.tool = c.tool;
    f.app.snap = c.snap;
    if (c.picking) f.app.front.point_pick = std::pair{tavelo::ObjectId{1}, false};
    f.frame();  // the camera's own 4 points a millimetre: a 5 mm snap grid under the 10 mm one
    EXPECT_EQ(segments_coloured(f.painted(), snap_ink) > 0, c.shown) << c.name;
    // Every shape stays within the canvas rect.
    for (const auto& s : f.painted()) {
      EXPECT_GE(s.clip.min.x, 0.0f) << c.name;
      EXPECT_LE(s.clip.max.y, 600.0f) << c.name;
    }
  }
}

TEST(CanvasFrame, PaintsTheTensionBlockInTheDarkThemesAccentAndTheArtwork) {
  CanvasFixture f;
  // The tension block belongs to the wooden ring, so the wood has to be shown for it to appear.
  f.app.hide_hoop_wood = false;
  tavelo::design::Backdrop b;
  b.width_mm = 40;
  b.opacity = 0.5f;
  f.app.front.design.backdrop = b;
  f.app.front.artwork_texture = TextureId{42};
  // 4 × 2 pixels with 4 bytes each make the 32 bytes. The 2 to 1 aspect turns the 40 mm width into
  // a height of 20 mm, or 80 points.
  f.app.front.artwork = tavelo::image::RgbaImage{4, 2, std::vector<std::uint8_t>(32, 255)};
  f.frame();
  // The accent is taken from the first classic theme, whatever theme the frame is painted in.
  const zorl::theme::Color accent = tavelo::ui::kit::look::classic()[0].accent;
  bool block = false;
  std::vector<zorl::gui::shape::Image> images;
  for (const auto& s : f.painted()) {
    if (const auto* r = std::get_if<zorl::gui::shape::Rect>(&s.shape); r && r->fill == accent) block = true;
    if (const auto* i = std::get_if<zorl::gui::shape::Image>(&s.shape)) images.push_back(*i);
  }
  EXPECT_TRUE(block);
  // Exactly one picture also rules out the artwork being painted a second time by another phase.
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].texture.native, 42u);
  EXPECT_EQ(images[0].tint, (zorl::theme::Color{127, 127, 127, 127}));
  // 40 × 20 mm at 4 points a millimetre about the hoop centre.
  EXPECT_FLOAT_EQ(images[0].rect.width(), 160.0f);
  EXPECT_FLOAT_EQ(images[0].rect.height(), 80.0f);

  // A hidden backdrop, or a design without one, draws no picture.
  CanvasFixture hidden;
  // The texture and the pixels are set as before, so visibility is the one thing that can keep the
  // picture away.
  b.visible = false;
  hidden.app.front.design.backdrop = b;
  hidden.app.front.artwork_texture = TextureId{42};
  hidden.app.front.artwork = tavelo::image::RgbaImage{4, 2, std::vector<std::uint8_t>(32, 255)};
  hidden.frame();
  for (const auto& s : hidden.painted()) EXPECT_FALSE(std::holds_alternative<zorl::gui::shape::Image>(s.shape));
}

}  // namespace
}  // namespace canvas_test
