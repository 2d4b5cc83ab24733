/*
 * Checks a 2D camera that maps world points to the screen, zooms about a pointer, frames boxes and
 * walks back through recorded views. The expected numbers rest on screen = screen centre + pan +
 * zoom x (world - world centre), with the y term negated when flip_y is set. Unusable points,
 * boxes and factors are refused without a change, while contradicting zoom limits end the process.
 * The history links the operations: push_view and fit add to it, previous_view takes from it, and
 * zooming leaves it alone.
 */
#include "zorl/canvas/camera.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using zorl::canvas::Box;
using zorl::canvas::Camera2d;
using zorl::canvas::Fit;
using zorl::canvas::Point;
using zorl::canvas::View;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

const Box screen_800x600{{0, 0}, {800, 600}};

// The pan is assigned afterwards because make takes none. make clamps the zoom, so a case that
// needs its exact zoom has to stay within 0.3 to 120.
Camera2d camera_at(double zoom, Point pan, Point centre = {}, bool flip_y = false) {
  Camera2d c = Camera2d::make(zoom, centre, Camera2d::default_min_zoom, Camera2d::default_max_zoom, flip_y);
  c.pan = pan;
  return c;
}

// Everything a refused operation must leave as it was.
void expect_same(const Camera2d& a, const Camera2d& b, const std::string& why) {
  // The comparison is exact, so a drift in the last bit fails, and so does a NaN zoom, which
  // equals nothing, itself included. The limits and flip_y are not compared.
  EXPECT_EQ(a.zoom, b.zoom) << why;
  EXPECT_EQ(a.pan, b.pan) << why;
  EXPECT_EQ(a.centre, b.centre) << why;
  EXPECT_EQ(a.history, b.history) << why;
}

void expect_near(Point got, Point want, double tol, const std::string& why) {
  EXPECT_NEAR(got.x, want.x, tol) << why;
  EXPECT_NEAR(got.y, want.y, tol) << why;
}

TEST(Camera, MakeClampsTheZoomIntoTheLimits) {
  const Camera2d standard = Camera2d::standard();
  EXPECT_EQ(standard.zoom, 1.0);
  EXPECT_EQ(standard.min_zoom, 0.3);
  EXPECT_EQ(standard.max_zoom, 120.0);
  EXPECT_FALSE(standard.flip_y);
  EXPECT_TRUE(standard.history.empty());

  // A zoom outside the limits moves to the nearer one and is not refused. A NaN zoom ends the
  // process instead, as the death test shows.
  EXPECT_EQ(Camera2d::make(500, {}, 0.3, 120).zoom, 120.0);
  EXPECT_EQ(Camera2d::make(0.01, {}, 0.3, 120).zoom, 0.3);
  const Camera2d c = Camera2d::make(4, {1, 2}, 0.3, 120, true);
  EXPECT_EQ(c.zoom, 4.0);
  EXPECT_EQ(c.centre, (Point{1, 2}));
  EXPECT_TRUE(c.flip_y);
}

TEST(Camera, MapsWorldToScreenAndBack) {
  // Screen centre (50, 40), pan (3, 4), zoom 2, world centre (1, 1).
  const Box screen{{0, 0}, {100, 80}};
  struct Case {
    bool flip;
    Point world;
    Point screen;
  };
  // First row: x = 50 + 3 + 2 x (6 - 1) = 63 and y = 40 + 4 + 2 x (11 - 1) = 64. Flipped, only the
  // zoomed part of y changes sign, giving 44 - 20 = 24; the pan keeps its sign.
  const std::vector<Case> cases = {
      {false, {6, 11}, {63, 64}},
      {true, {6, 11}, {63, 24}},
      {false, {1, 1}, {53, 44}},
      {true, {-4, -9}, {43, 64}},
  };
  for (const Case& k : cases) {
    const Camera2d c = camera_at(2, {3, 4}, {1, 1}, k.flip);
    const std::string why = "flip " + std::to_string(k.flip) + " world " + std::to_string(k.world.x);
    expect_near(c.world_to_screen(screen, k.world.x, k.world.y), k.screen, 1e-12, why);
    expect_near(c.screen_to_world(screen, k.screen.x, k.screen.y), k.world, 1e-12, why);
  }
}

TEST(Camera, VisibleAndRectToScreenGiveProperBoxesWithAFlippedAxis) {
  struct Case {
    bool flip;
    Box visible;
  };
  // Zoom 2, pan (40, 30), centre (10, 20) on 800 x 600: x from 10 + (0 - 400 - 40) / 2.
  const std::vector<Case> cases = {
      {false, {{-210, -145}, {190, 155}}},
      {true, {{-210, -115}, {190, 185}}},
  };
  for (const Case& k : cases) {
    const Camera2d c = camera_at(2, {40, 30}, {10, 20}, k.flip);
    const std::string why = k.flip ? "flipped" : "not flipped";
    // Unflipped, y runs from 20 + (0 - 330) / 2 = -145 to 20 + (600 - 330) / 2 = 155. Flipped, the
    // top of the screen maps to 20 + 165 = 185 and the bottom to 20 - 135 = -115, so the corners
    // must be reordered to keep min below max.
    const Box seen = c.visible(screen_800x600);
    expect_near(seen.min, k.visible.min, 1e-12, why);
    expect_near(seen.max, k.visible.max, 1e-12, why);

    const Box back = c.rect_to_screen(screen_800x600, seen);
    expect_near(back.min, screen_800x600.min, 1e-9, why);
    expect_near(back.max, screen_800x600.max, 1e-9, why);

    const Box small = c.rect_to_screen(screen_800x600, {{0, 0}, {10, 5}});
    EXPECT_LT(small.min.x, small.max.x) << why;
    EXPECT_LT(small.min.y, small.max.y) << why;
    EXPECT_DOUBLE_EQ(small.width(), 20) << why;
    EXPECT_DOUBLE_EQ(small.height(), 10) << why;
  }
}

TEST(CameraZoom, RefusedZoomsChangeNothing) {
  struct Case {
    const char* name;
    double zoom;
    double factor;
    Point point = {300, 200};
    Box screen = screen_800x600;
  };
  // At a limit the clamped result equals the current zoom: 120 x 1.5 = 180 is held at 120, and 0.3
  // x 0.5 = 0.15 at 0.3. Nothing would change, so the zoom is refused, just as for a factor of 1.
  const std::vector<Case> cases = {
      {"in at the upper limit", 120, 1.5},
      {"factor 1 at the upper limit", 120, 1},
      {"factor 1", 4, 1},
      {"out at the lower limit", 0.3, 0.5},
      {"zero", 4, 0},
      {"negative", 4, -2},
      {"NaN", 4, nan},
      {"infinite", 4, inf},
      {"negative infinite", 4, -inf},
      {"a NaN point", 4, 2, {nan, 200}},
      {"an infinite point", 4, 2, {300, inf}},
      {"a screen with NaN", 4, 2, {300, 200}, {{0, 0}, {nan, 600}}},
  };
  for (const Case& k : cases) {
    Camera2d c = camera_at(k.zoom, {12, -7});
    c.push_view();
    const Camera2d before = c;
    EXPECT_FALSE(c.zoom_at(k.screen, k.point, k.factor)) << k.name;
    expect_same(c, before, k.name);
    // zoom_by takes neither a point nor a screen, so the cases refused only for those would
    // succeed here: 4 x 2 = 8 is a valid zoom.
    if (is_finite(k.point) && is_finite(k.screen)) {
      EXPECT_FALSE(c.zoom_by(k.factor)) << k.name;
      expect_same(c, before, std::string(k.name) + " (zoom_by)");
    }
  }
}

TEST(CameraZoom, KeepsTheWorldPointUnderThePointer) {
  struct Case {
    const char* name;
    double zoom;
    double factor;
    double expected_zoom;
    Point pan;
    Point centre;
    Box screen;
    Point point;
  };
  // To hold the point still, the pan must follow the ratio really reached, not the factor asked
  // for. In the upper limit case that ratio is 120 / 100 = 1.2. The pointer is 799 - 400 = 399
  // right of the screen centre, so pan x goes from 40 to 399 - (399 - 40) x 1.2 = -31.8.
  const std::vector<Case> cases = {
      {"wheel in", 4, 1.094, 4 * 1.094, {0, 0}, {0, 0}, screen_800x600, {612.5, 97.25}},
      {"out, panned and off centre", 7.5, 0.8, 6, {-33.3, 18.1}, {150, -80}, screen_800x600, {12, 590}},
      {"a screen not at the origin", 2, 3, 6, {5, 5}, {-1e3, 2e3}, {{220, 35}, {1460, 910}}, {1000.75, 36.5}},
      {"stops at the upper limit", 100, 2, 120, {40, -40}, {3, 3}, screen_800x600, {799, 1}},
      {"stops at the lower limit", 0.5, 0.1, 0.3, {-200, 150}, {25, 25}, screen_800x600, {400, 300}},
      {"a pointer outside the screen", 10, 1.5, 15, {0, 0}, {0, 0}, screen_800x600, {-50, 900}},
  };
  for (const Case& k : cases) {
    for (const bool flip : {false, true}) {
      const std::string why = std::string(k.name) + (flip ? ", flipped" : "");
      Camera2d c = camera_at(k.zoom, k.pan, k.centre, flip);
      const Point under = c.screen_to_world(k.screen, k.point.x, k.point.y);
      ASSERT_TRUE(c.zoom_at(k.screen, k.point, k.factor)) << why;
      EXPECT_NEAR(c.zoom, k.expected_zoom, 1e-12) << why;
      expect_near(c.world_to_screen(k.screen, under.x, under.y), k.point, 1e-9, why);
      expect_near(c.screen_to_world(k.screen, k.point.x, k.point.y), under, 1e-9, why);
      EXPECT_TRUE(c.history.empty()) << why;
    }
  }
}

TEST(CameraZoom, ZoomByScalesThePanAboutTheViewCentre) {
  Camera2d c = camera_at(4, {10, -6}, {2, 3});
  // The world point in the middle is (2 - 10 / 4, 3 + 6 / 4) = (-0.5, 4.5). It stays there while
  // pan / zoom is unchanged, 10 / 4 = 12.5 / 5, which is why zoom_by can scale the pan and needs
  // no screen.
  const Point middle = c.screen_to_world(screen_800x600, 400, 300);
  ASSERT_TRUE(c.zoom_by(1.25));
  EXPECT_DOUBLE_EQ(c.zoom, 5);
  expect_near(c.pan, {12.5, -7.5}, 1e-12, "in by 1.25");
  expect_near(c.screen_to_world(screen_800x600, 400, 300), middle, 1e-12, "in by 1.25");
  ASSERT_TRUE(c.zoom_by(0.8));
  EXPECT_DOUBLE_EQ(c.zoom, 4);
  expect_near(c.pan, {10, -6}, 1e-12, "out by 0.8");
  EXPECT_TRUE(c.history.empty());
}

TEST(CameraHistory, RecordsDistinctViewsAndKeepsTheNewestThirty) {
  Camera2d c = camera_at(4, {0, 0});
  c.push_view();
  c.push_view();
  ASSERT_EQ(c.history.size(), 1u);
  c.pan.x = 1;
  c.push_view();
  EXPECT_EQ(c.history.size(), 2u) << "a changed pan is a new view";

  Camera2d d = camera_at(1, {0, 0});
  // Zooms 1 to 31 are pushed, one more than the history holds, so the entry with zoom 1 drops off
  // the front and 2 becomes the oldest.
  for (int i = 0; i < 31; ++i) {
    d.zoom = 1 + i;
    d.push_view();
  }
  ASSERT_EQ(d.history.size(), 30u);
  EXPECT_EQ(d.history.front().zoom, 2) << "the first view is gone";
  EXPECT_EQ(d.history.back().zoom, 31);

  // Only recording and fits add entries.
  const std::size_t held = d.history.size();
  d.zoom = 4;
  EXPECT_TRUE(d.zoom_at(screen_800x600, {10, 10}, 2));
  EXPECT_TRUE(d.zoom_by(0.5));
  d.set_view({{5, 5}, 9});
  EXPECT_TRUE(d.fit_in(screen_800x600, screen_800x600, {{0, 0}, {10, 10}}, Fit::design()));
  EXPECT_EQ(d.history.size(), held);
}

TEST(CameraHistory, PreviousViewWalksBackAndClampsOnRestore) {
  Camera2d c = camera_at(4, {1, 2});
  const Camera2d fresh = c;
  EXPECT_FALSE(c.previous_view());
  expect_same(c, fresh, "an empty history");

  const View a{{1, 2}, 4};
  c.push_view();
  // set_view replaces the view without recording it, so going back depends on the push_view before
  // it. The later view at zoom 50 is not pushed and is lost on the first step back.
  c.set_view({{-8, 9}, 16});
  const View b = c.view();
  c.push_view();
  c.set_view({{100, 100}, 50});

  ASSERT_TRUE(c.previous_view());
  EXPECT_EQ(c.view(), b);
  EXPECT_EQ(c.history, std::vector<View>{a});
  ASSERT_TRUE(c.previous_view());
  EXPECT_EQ(c.view(), a);
  EXPECT_TRUE(c.history.empty());
  EXPECT_FALSE(c.previous_view());
  EXPECT_EQ(c.view(), a);

  // A view recorded under wider limits comes back within the current ones.
  Camera2d wide = Camera2d::make(500, {}, 0.3, 1000);
  wide.pan = {7, -7};
  wide.push_view();
  // The limit is lowered after a zoom of 500 was recorded, so that entry now lies outside it.
  // Restoring clamps the zoom to 120 and keeps the recorded pan.
  wide.max_zoom = 120;
  wide.set_view({{0, 0}, 2});
  ASSERT_TRUE(wide.previous_view());
  EXPECT_EQ(wide.zoom, 120);
  EXPECT_EQ(wide.pan, (Point{7, -7}));
}

TEST(CameraHistory, SetViewClampsAndIgnoresViewsThatAreNotNumbers) {
  Camera2d c = camera_at(4, {1, 2});
  c.set_view({{3, 4}, 500});
  EXPECT_EQ(c.view(), (View{{3, 4}, 120}));
  c.set_view({{3, 4}, 0.001});
  EXPECT_EQ(c.view(), (View{{3, 4}, 0.3}));

  const Camera2d before = c;
  // Zooms of 0 and -2 are ignored, not raised to 0.3: only positive finite zooms are clamped. One
  // bad pan coordinate refuses the whole view, so its good zoom is not applied either.
  for (const View& bad : {View{{0, 0}, nan}, View{{0, 0}, 0}, View{{0, 0}, -2}, View{{0, 0}, inf},
                          View{{nan, 0}, 2}, View{{0, -inf}, 2}}) {
    c.set_view(bad);
    expect_same(c, before, "zoom " + std::to_string(bad.zoom) + " pan " + std::to_string(bad.pan.x));
  }
  EXPECT_TRUE(c.history.empty());
}

TEST(CameraFit, FramesTheBoxOnTheScreenCentre) {
  // The zoom is the smaller of the two axis ratios, (fraction x screen size - 2 x margin) / box
  // size. The margin case gives min((800 - 20) / 100, (600 - 20) / 50) = 7.8. A side below the
  // least extent counts as that extent, so the line gives min(560 / 100, 420 / 4) = 5.6.
  struct Case {
    const char* name;
    Box screen;
    Box world;
    // Written out, a Fit holds the screen fractions, the margin, the least extent and whether the
    // camera's limits apply. Without them the zoom still stops at 0.01: 600 / 1e6 = 0.0006 is
    // raised to it.
    Fit how;
    double zoom;
  };
  const std::vector<Case> cases = {
      // min(0.7 x 800, 0.7 x 600) / 4
      {"a point at the least extent", screen_800x600, {{5, 7}, {5, 7}}, Fit::design(), 105},
      {"a point clamped to the upper limit", {{0, 0}, {2000, 1000}}, {{5, 7}, {5, 7}}, Fit::design(), 120},
      {"a large box clamped to the lower limit", screen_800x600, {{0, 0}, {1e4, 1e4}}, Fit::design(), 0.3},
      {"a line keeps its length", screen_800x600, {{0, 0}, {100, 0}}, Fit::design(), 5.6},
      {"the home view of a hoop", {{0, 0}, {1000, 500}}, {{-50, -50}, {50, 50}}, Fit::home(), 4},
      {"a region", {{100, 50}, {500, 450}}, {{0, 0}, {10, 20}}, Fit::region(), 18},
      {"a margin each side", screen_800x600, {{0, 0}, {100, 50}}, Fit{{1, 1}, 10, 0, true}, 7.8},
      {"unclamped beyond the upper limit", screen_800x600, {{0, 0}, {1, 1}}, Fit{{1, 1}, 0, 0, false}, 600},
      {"unclamped held at 0.01", screen_800x600, {{0, 0}, {1e6, 1e6}}, Fit{{1, 1}, 0, 0, false}, 0.01},
  };
  for (const Case& k : cases) {
    for (const bool flip : {false, true}) {
      const std::string why = std::string(k.name) + (flip ? ", flipped" : "");
      Camera2d c = camera_at(4, {13, -21}, {2, -3}, flip);
      const View before = c.view();
      ASSERT_TRUE(c.fit(k.screen, k.world, k.how)) << why;
      EXPECT_NEAR(c.zoom, k.zoom, 1e-12) << why;
      const Point mid = k.world.centre();
      expect_near(c.world_to_screen(k.screen, mid.x, mid.y), k.screen.centre(), 1e-9, why);
      // fit records the view it leaves, not the one it arrives at, so previous_view undoes it.
      EXPECT_EQ(c.history, std::vector<View>{before}) << why;
    }
  }
}

TEST(CameraFit, RefusedFitsChangeNothingAndRecordNothing) {
  struct Case {
    const char* name;
    Box screen;
    Box world;
    Fit how = Fit::design();
  };
  const Box box{{0, 0}, {10, 10}};
  // The last case has finite input but an infinite result, as 600 / 1e-320 exceeds the largest
  // double and no clamping brings it back. A single point is refused only when the fit has no
  // least extent, since its ratio would divide by zero.
  const std::vector<Case> cases = {
      {"a screen of zero width", {{100, 0}, {100, 600}}, box},
      {"a screen of zero height", {{0, 300}, {800, 300}}, box},
      {"an inverted screen", {{800, 600}, {0, 0}}, box},
      {"a screen with NaN", {{0, 0}, {800, nan}}, box},
      {"an infinite screen", {{0, 0}, {inf, 600}}, box},
      {"an empty box", screen_800x600, {{1, 1}, {0, 0}}},
      {"the box of nothing", screen_800x600, {{inf, inf}, {-inf, -inf}}},
      {"a box with NaN", screen_800x600, {{0, nan}, {10, 10}}},
      {"a point without a least extent", screen_800x600, {{5, 5}, {5, 5}}, Fit::home()},
      {"a fraction that is NaN", screen_800x600, box, Fit{{nan, 0.7}, 0, 4, true}},
      {"an unclamped fit that overflows", screen_800x600, {{0, 0}, {1e-320, 1e-320}}, Fit{{1, 1}, 0, 0, false}},
  };
  for (const Case& k : cases) {
    Camera2d c = camera_at(4, {13, -21});
    const Camera2d before = c;
    EXPECT_FALSE(c.fit(k.screen, k.world, k.how)) << k.name;
    expect_same(c, before, k.name);
    // The case's screen is passed as the target here, so a bad target is refused like a bad
    // screen.
    EXPECT_FALSE(c.fit_in(screen_800x600, k.screen, k.world, k.how)) << k.name << " (fit_in)";
    expect_same(c, before, std::string(k.name) + " (fit_in)");
  }
}

TEST(CameraFit, RepeatedFitsRecordEachViewOnceAndWalkBack) {
  Camera2d c = camera_at(4, {3, 3});
  const View start = c.view();
  const Box design{{-20, -10}, {20, 10}};
  ASSERT_TRUE(c.fit(screen_800x600, design, Fit::design()));
  const View fitted = c.view();
  ASSERT_TRUE(c.fit(screen_800x600, design, Fit::design()));
  ASSERT_TRUE(c.fit(screen_800x600, design, Fit::design()));
  // The first fit records start, and the second records fitted although nothing moves. The third
  // finds fitted already newest and adds nothing, so the first step back leaves the picture
  // unchanged.
  EXPECT_EQ(c.history, (std::vector<View>{start, fitted}));

  ASSERT_TRUE(c.previous_view());
  EXPECT_EQ(c.view(), fitted);
  ASSERT_TRUE(c.previous_view());
  EXPECT_EQ(c.view(), start);
  EXPECT_FALSE(c.previous_view());
}

TEST(CameraFit, FitInCentresOnTheTargetWithoutHistory) {
  const Box screen{{0, 0}, {1000, 800}};
  const Box target{{600, 100}, {1000, 500}};
  for (const bool flip : {false, true}) {
    Camera2d c = camera_at(4, {0, 0}, {7, 7}, flip);
    // The zoom comes from the target's 400 x 400 size, not the screen's 1000 x 800. The box's
    // middle must land on the target's centre, ((600 + 1000) / 2, (100 + 500) / 2) = (800, 300).
    ASSERT_TRUE(c.fit_in(screen, target, {{0, 0}, {10, 20}}, Fit::region()));
    EXPECT_DOUBLE_EQ(c.zoom, 18);  // min(0.92 x 400 / 10, 0.90 x 400 / 20)
    expect_near(c.world_to_screen(screen, 5, 10), {800, 300}, 1e-9, flip ? "flipped" : "not flipped");
    EXPECT_TRUE(c.history.empty());
  }
}

TEST(CameraDeathTest, ContradictingLimitsStopTheProgram) {
  struct Case {
    const char* name;
    double min_zoom;
    double max_zoom;
    std::function<void(Camera2d&)> run;
  };
  const std::vector<Case> cases = {
      {"zoom_by", 10, 1, [](Camera2d& c) { c.zoom_by(2); }},
      {"zoom_at", 10, 1, [](Camera2d& c) { c.zoom_at(screen_800x600, {1, 1}, 0.5); }},
      {"set_view", 10, 1, [](Camera2d& c) { c.set_view({{0, 0}, 3}); }},
      {"previous_view", 10, 1,
       [](Camera2d& c) {
         c.history.push_back({{0, 0}, 3});
         c.previous_view();
       }},
      {"fit", 10, 1, [](Camera2d& c) { c.fit(screen_800x600, {{0, 0}, {10, 10}}, Fit::design()); }},
      {"a NaN limit", nan, 120, [](Camera2d& c) { c.zoom_by(2); }},
      {"a zero lower limit", 0, 120, [](Camera2d& c) { c.zoom_by(2); }},
  };
  for (const Case& k : cases) {
    Camera2d c = camera_at(4, {0, 0});
    // The limits are written after building, as make itself ends the process on contradicting
    // ones. Comparisons with NaN are false, so a plain test for min above max would not notice a
    // NaN limit.
    c.min_zoom = k.min_zoom;
    c.max_zoom = k.max_zoom;
    // The call runs in a child process, and the text is a pattern matched against what that
    // process writes to stderr.
    EXPECT_DEATH(k.run(c), "zoom limits contradict each other") << k.name;
  }
  EXPECT_DEATH(Camera2d::make(4, {}, 120, 0.3), "zoom limits contradict each other");
  EXPECT_DEATH(Camera2d::make(nan, {}, 0.3, 120), "positive finite zoom");
}

}  // namespace
