/*
 * Checks the last steps of making a region's fill: choosing threads and direction for a gradient,
 * trying row angles for a plain fill, sewing the islands inside it, adding satins for its arms and
 * joining matching gradient fills. Loop holds the state of the build and hands finish_fill a Part
 * for one region. Finished objects are appended to a list of Made, the fill first, its island next
 * and the arms after them. Trials ask a Progress callback whether to go on; with a LaterAngles
 * they can be left running, and settle has to be called before the angles are final.
 */
#include "autodigitize/build/region_fills.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "autodigitize/build/angle_trials.hpp"
#include "color/color.hpp"
#include "strokes/strokes.hpp"
#include "design/params/params.hpp"
#include "support/analysis_rows.hpp"

namespace tavelo::autodigitize {
namespace region_fills_test {
namespace {

using design::params::Style;
using design::params::UnderlayKind;

const design::Thread dark_blue{"Navy", Rgb{10, 20, 90}, "N1", "Brand", 0};
const design::Thread light_blue{"Sky", Rgb{150, 190, 250}, "S1", "Brand", 0};

// One region per 4-connected run of a letter ('a' colour 0, 'b' colour 1; '.' none), each
// character `k` × `k` pixels at 0.5 mm per pixel; area in mm², kind Fill.
Analysis from_rows(const std::vector<std::string>& rows, std::size_t k) {
  // At 0.5 mm per pixel a character is k / 2 mm wide; the tests use k = 4, so each one covers 2 ×
  // 2 mm or 4 mm².
  Analysis a = test_support::analysis_from_rows(rows, k, 0.5);
  a.origin = {-10, -10};
  a.swatches = {Swatch{1, color::oklab(Rgb{250, 250, 250})}, Swatch{1, color::oklab(Rgb{0, 0, 0})}};
  a.threads = {design::Thread{"White", Rgb{250, 250, 250}, "W", "Brand", 0},
               design::Thread{"Black", Rgb{0, 0, 0}, "B", "Brand", 0}};
  return a;
}

// A white background round a black letter with a white counter that shows the background.
const std::vector<std::string>& kCounter = test_support::counter_rows;

design::EmbObject square_fill(design::Design& design, ThreadIndex thread, double spacing = 0.4) {
  std::vector<design::Node> ring{design::Node::corner({0, 0}), design::Node::corner({12, 0}),
                                 design::Node::corner({12, 12}), design::Node::corner({0, 12})};
  auto fill = new_object(design, design::Area{{ring}}, Style::Tatami, thread);
  fill.params.spacing = spacing;
  fill.params.angle = 45.0;
  return fill;
}

// The loop's view of one region of the analysis.
struct Loop {
  Analysis analysis;
  AutoOpts opts = AutoOpts::for_preset(Preset::Logo);
  BuildValues values;
  autodigitize::RegionOrder order;
  design::Design design = design::Design::make_default();

  // The order is worked out once here, after the analysis has been moved in. Tests that later set
  // a ramp, an area or the arms flag go on with this order.
  explicit Loop(Analysis a) : analysis(std::move(a)) {
    values.pull = 0.2;
    values.underlap_px = 1;
    values.crop_margin = 3;
    values.fill_spacing = 0.4;
    values.px_per_mm = 2.0;
    order = autodigitize::region_order(analysis);
  }
  Part part(std::size_t region, ThreadIndex thread) const {
    // Finds the region's place in the sewing order. For a region that isn't listed it ends at the
    // list's size, so the region has to be in the order.
    std::size_t position = 0;
    while (position < order.entries.size() && order.entries[position].region != region) ++position;
    return Part{analysis, opts, values, order, position, region, thread, raster::PixelFrame{analysis.origin, analysis.mm_per_px}};
  }
};

// The row angle follows from the turned direction: a fade along x gives 90 or -90 degrees, one
// along y gives 0 or 180. Dark to light along x is turned to (-1, 0) and sewn at 90, so the fade
// starts from the lighter thread.
TEST(RegionFills, ARampSewsTheLighterThreadWithTheDarkerBlendedIn) {
  struct Case {
    const char* what;
    design::Thread a, b;
    std::array<double, 2> dir;
    const design::Thread* thread;
    const design::Thread* blend;
    geom::Pt turned;
    double angle;
  };
  const std::vector<Case> cases{
      {"dark to light", dark_blue, light_blue, {1, 0}, &light_blue, &dark_blue, {-1, 0}, 90.0},
      {"light to dark", light_blue, dark_blue, {1, 0}, &light_blue, &dark_blue, {1, 0}, -90.0},
      {"downwards, dark to light", dark_blue, light_blue, {0, 1}, &light_blue, &dark_blue, {0, -1}, 180.0},
      {"equally light: A", dark_blue, design::Thread{"Other", dark_blue.rgb, "O", "", 0}, {0, 1}, &dark_blue, nullptr, {0, 1}, -0.0},
  };
  for (const auto& c : cases) {
    auto design = design::Design::make_default();
    Ramp ramp;
    ramp.thread_a = c.a;
    ramp.thread_b = c.b;
    ramp.dir = c.dir;
    const auto got = ramp_fill(design, ramp);
    // The result holds indices into the design's thread list, so the threads have to be there
    // after the call; comparing names checks both.
    EXPECT_EQ(design.threads.at(got.thread.value).name, c.thread->name) << c.what;
    if (c.blend) {
      EXPECT_EQ(design.threads.at(got.blend.value).name, c.blend->name) << c.what;
    }
    EXPECT_EQ(got.dir, c.turned) << c.what;
    EXPECT_NEAR(got.angle, c.angle, 1e-12) << c.what;
  }
}

TEST(RegionFills, TrialProgressSitsInTheMiddleOfThePartsShare) {
  // Trials take the stretch from 0.4 to 0.95 and a part reports the middle of its share: 0.4 +
  // 0.55 × 0.5 = 0.675. Part 2 of 5 is also halfway, so it gives the same value.
  EXPECT_FLOAT_EQ(trial_progress(0, 1), 0.675f);
  EXPECT_FLOAT_EQ(trial_progress(2, 5), 0.4f + 0.55f * 2.5f / 5.0f);
}

TEST(RegionFills, AGradientFillBlendsWithoutTrialsAndAPlainFillIsTried) {
  for (const bool photo : {false, true}) {
    for (const bool gradient : {false, true}) {
      Loop loop(from_rows(kCounter, 4));
      if (photo) loop.opts = AutoOpts::for_preset(Preset::Photo);
      // Navy to Sky along x: the fill turns this round, sews Sky with Navy blended in and takes 90
      // degrees, replacing the 45 it came with.
      if (gradient) loop.analysis.regions[0].ramp = Ramp{dark_blue, light_blue, {1, 0}, {}, {}};
      const ThreadIndex t = thread_index(loop.design, loop.analysis.threads[0]);
      std::vector<float> asked;
      Progress progress = [&](float v) {
        asked.push_back(v);
        return true;
      };
      std::vector<Made> made;
      ASSERT_TRUE(finish_fill(loop.design, square_fill(loop.design, t), autodigitize::FillOutline{}, loop.part(0, t),
                              progress, made));
      ASSERT_FALSE(made.empty());
      const auto& fill = made[0].object;
      EXPECT_EQ(made[0].region, 0U);
      EXPECT_EQ(made[0].layer, Layer::Fill);
      EXPECT_TRUE(made[0].with.empty());
      if (gradient) {
        EXPECT_TRUE(asked.empty()) << "no trials for a gradient";
        EXPECT_EQ(loop.design.threads.at(fill.color.value), light_blue);
        ASSERT_TRUE(fill.params.blend);
        EXPECT_EQ(loop.design.threads.at(fill.params.blend->value), dark_blue);
        EXPECT_EQ(fill.params.gradient, (design::params::Gradient{0.4, 1.6}));
        EXPECT_DOUBLE_EQ(fill.params.angle, 90.0);
      } else {
        EXPECT_GE(asked.size(), 2U);
        EXPECT_EQ(fill.color, t);
        EXPECT_FALSE(fill.params.blend);
        // Which candidate wins depends on the trials, so the test only asks that the angle is one
        // of them.
        const auto angles = candidate_angles(45.0);
        EXPECT_NE(std::find(angles.begin(), angles.end(), fill.params.angle), angles.end());
      }
      if (photo) {
        EXPECT_EQ(fill.name, "Photo stitch: White");
        EXPECT_EQ(fill.params.underlay, (std::vector{design::params::UnderlayLayer{UnderlayKind::Edge, 0.4, 2.0, 0.0, 2.5}}));
      } else {
        EXPECT_EQ(fill.params.underlay, design::params::Params::for_style(Style::Tatami).underlay);
        EXPECT_FALSE(fill.name.starts_with("Photo"));
      }
      // The counter sews in the part's own thread at the fill's final angle and spacing.
      ASSERT_EQ(made.size(), 2U);
      const auto& island = made[1].object;
      EXPECT_EQ(made[1].region, 0U);
      EXPECT_EQ(island.color, t);
      EXPECT_FALSE(island.params.blend);
      EXPECT_EQ(island.params.angle, fill.params.angle);
      EXPECT_EQ(island.params.spacing, 0.4);
      EXPECT_EQ(island.params.pull_comp, 0.2);
      EXPECT_FALSE(island.name.starts_with("Photo"));
      EXPECT_TRUE(island.params.underlay.empty()) << "a 24 mm² counter, photo or not";
    }
  }
}

TEST(RegionFills, IslandsBelowTwentyFiveSquareMillimetresSewWithoutUnderlay) {
  for (const double area : {24.0, 25.0}) {
    Loop loop(from_rows(kCounter, 4));
    // Region 0 hosts region 2, the counter; the lines below rely on that index.
    ASSERT_EQ(loop.order.hosts.at(0), std::vector<std::size_t>{2});
    // Only the stored area changes, not the pixels, so both runs trace the same shape.
    loop.analysis.regions[2].area = area;
    const ThreadIndex t = thread_index(loop.design, loop.analysis.threads[0]);
    Progress yes = [](float) { return true; };
    std::vector<Made> made;
    ASSERT_TRUE(finish_fill(loop.design, square_fill(loop.design, t), autodigitize::FillOutline{}, loop.part(0, t), yes, made));
    ASSERT_EQ(made.size(), 2U);
    const auto& island = made[1].object;
    const auto* shape = std::get_if<design::Area>(&island.shape);
    ASSERT_NE(shape, nullptr);
    EXPECT_FALSE(shape->rings.empty());
    // The counter grows one pixel under the later letter.
    const auto box = [](const std::vector<std::vector<design::Node>>& rings) {
      geom::BBox b;
      for (const auto& ring : rings)
        for (const auto& n : ring) b.include(n.p);
      return b;
    };
    const auto crop = raster::crop(loop.analysis.labels, loop.analysis.regions[2].pixels, 3);
    // The crop's first cell is (x0, y0) of the whole grid, so its frame is moved by that many half
    // millimetres to keep both boxes in the same coordinates.
    const raster::PixelFrame frame{loop.analysis.origin + geom::Pt{static_cast<double>(crop.x0), static_cast<double>(crop.y0)} * 0.5, 0.5};
    const auto bare = box(strokes::outline(crop.mask, frame, loop.values.trace, 0.05));
    const auto grown = box(shape->rings);
    // The long sides gain a whole pixel row each (the tracer smooths the one-pixel steps
    // at the short sides away).
    EXPECT_GT(grown.height(), bare.height() + 0.5);
    EXPECT_NEAR(grown.center().x, bare.center().x, 1e-6);
    if (area < 25.0) {
      EXPECT_TRUE(island.params.underlay.empty()) << area;
    } else {
      EXPECT_EQ(island.params.underlay, design::params::Params::for_style(Style::Tatami).underlay) << area;
    }
  }
}

TEST(RegionFills, ACancelDuringTheTrialsEndsThePart) {
  Loop loop(from_rows(kCounter, 4));
  const ThreadIndex t = thread_index(loop.design, loop.analysis.threads[0]);
  // It takes a plain fill to see this: a gradient runs no trials and wouldn't ask, so the cancel
  // would go unnoticed.
  Progress no = [](float) { return false; };
  std::vector<Made> made;
  EXPECT_FALSE(finish_fill(loop.design, square_fill(loop.design, t), autodigitize::FillOutline{}, loop.part(0, t), no, made));
}

TEST(RegionFills, FillsLeftToTheirTrialsGetTheSameObjectsOnceSettled) {
  // Plain fills at several base angles with a gradient fill between them, made once with
  // each fill's trials waited for at once and once with them left running: the same
  // objects, the islands included (the gradient's island keeps the gradient's angle
  // however the trials of the fills round it end).
  const std::vector<std::pair<double, bool>> fills{{75.0, false}, {60.0, false}, {0.0, true}, {100.0, false}, {78.0, false}};
  // A comb of teeth standing along y: rows along the teeth win over the bases above.
  std::vector<design::Node> comb{design::Node::corner({0, 34}), design::Node::corner({32, 34})};
  // Teeth are 4 mm wide every 7 mm and 30 mm deep, joined by a 4 mm strip at y 30 to 34. They're
  // walked from right to left; the last one, at x 0, has no gap after it and the ring closes along
  // the left side.
  for (int tooth = 4; tooth >= 0; --tooth) {
    const double x0 = tooth * 7.0;
    comb.push_back(design::Node::corner({x0 + 4, 0}));
    comb.push_back(design::Node::corner({x0, 0}));
    if (tooth > 0) {
      comb.push_back(design::Node::corner({x0, 30}));
      comb.push_back(design::Node::corner({x0 - 3, 30}));
    }
  }
  std::vector<std::vector<Made>> results;
  for (const bool left_running : {false, true}) {
    // Built anew for each run, so both start with the same design, threads and next id.
    Loop loop(from_rows(kCounter, 4));
    const ThreadIndex t = thread_index(loop.design, loop.analysis.threads[0]);
    Progress yes = [](float) { return true; };
    LaterAngles later;
    std::vector<Made> made;
    for (const auto& [angle, gradient] : fills) {
      // The ramp stays on the region between fills, so it is cleared before each one; otherwise
      // the plain fills after the gradient would turn into gradients too.
      loop.analysis.regions[0].ramp.reset();
      if (gradient) loop.analysis.regions[0].ramp = Ramp{dark_blue, light_blue, {1, 0}, {}, {}};
      auto fill = new_object(loop.design, design::Area{{comb}}, Style::Tatami, t);
      fill.params.spacing = 0.4;
      fill.params.angle = angle;
      ASSERT_TRUE(finish_fill(loop.design, std::move(fill), autodigitize::FillOutline{}, loop.part(0, t), yes, made,
                              left_running ? &later : nullptr));
      EXPECT_LE(later.running.size(), LaterAngles::most_running);
    }
    if (left_running) {
      EXPECT_FALSE(later.running.empty()) << "the last fill's trials are still running";
    }
    // In the run that waits, later was never passed on, so this has nothing to settle and must
    // still succeed.
    ASSERT_TRUE(later.settle(made, yes, 0.9f));
    EXPECT_TRUE(later.running.empty());
    results.push_back(std::move(made));
  }
  // Each fill adds itself and the counter, so fill n is at 2n and its island at 2n + 1.
  ASSERT_EQ(results[0].size(), 2 * fills.size());
  ASSERT_EQ(results[1].size(), results[0].size());
  for (std::size_t k = 0; k < results[0].size(); ++k) {
    EXPECT_TRUE(results[0][k].object == results[1][k].object) << k;
    EXPECT_EQ(results[0][k].object.params.angle, results[1][k].object.params.angle) << k;
  }
  EXPECT_DOUBLE_EQ(results[1][5].object.params.angle, 90.0) << "the gradient's island";
  // Entries 2 and 3, started at 60 degrees, are left out, and 4 and 5 are the gradient's. k / 2
  // leads from an entry back to its fill, for example 7 to fill 3 at 100 degrees.
  for (const std::size_t k : {0u, 1u, 6u, 7u, 8u, 9u})
    EXPECT_NE(results[1][k].object.params.angle, fills[k / 2].first) << k << ": the trials turned it";
}

TEST(RegionFills, ACancelWhileSettlingLeftRunningTrialsEndsThePart) {
  Loop loop(from_rows(kCounter, 4));
  const ThreadIndex t = thread_index(loop.design, loop.analysis.threads[0]);
  // The callback reads this flag at each call, so the part is made while it is true and refused
  // only when settling.
  bool allow = true;
  Progress progress = [&](float) { return allow; };
  LaterAngles later;
  std::vector<Made> made;
  ASSERT_TRUE(finish_fill(loop.design, square_fill(loop.design, t), autodigitize::FillOutline{}, loop.part(0, t), progress,
                          made, &later));
  ASSERT_EQ(later.running.size(), 1U);
  allow = false;
  EXPECT_FALSE(later.settle(made, progress, 0.9f));
}

// A wide body with a long bar standing out of its right side.
struct Armed {
  raster::Mask body{80, 60, false};
  raster::Mask arms{80, 60, false};
  Armed() {
    for (std::size_t y = 10; y < 50; ++y)
      for (std::size_t x = 5; x < 40; ++x) body.set(x, y, true);
    // The arm starts at column 40, directly after the body's last column 39, without overlap. At 2
    // px/mm it is 4 mm thick and 19 mm long.
    for (std::size_t y = 26; y < 34; ++y)
      for (std::size_t x = 40; x < 78; ++x) arms.set(x, y, true);
  }
};

TEST(RegionFills, ArmsAreSatinsTheFillAndItsIslandsCover) {
  for (const bool with_fill : {false, true}) {
    Loop loop(from_rows(kCounter, 4));
    loop.analysis.regions[0].arms = true;
    loop.values.px_per_mm = 2.0;
    loop.values.underlap = 0.3175;
    const ThreadIndex t = thread_index(loop.design, loop.analysis.threads[0]);
    const Armed shape;
    autodigitize::FillOutline outline;
    outline.body = shape.body;
    outline.arms = shape.arms;
    Progress yes = [](float) { return true; };
    std::vector<Made> made;
    std::optional<design::EmbObject> fill;
    if (with_fill) fill = square_fill(loop.design, t);
    ASSERT_TRUE(finish_fill(loop.design, std::move(fill), outline, loop.part(0, t), yes, made));
    // Without a fill there is no counter either, so the list starts with the arm's satins.
    const std::size_t own = with_fill ? 2 : 0;  // the fill and the counter
    ASSERT_GT(made.size(), own) << "the arm makes at least one satin";
    std::vector<ObjectId> arm_ids;
    for (std::size_t k = own; k < made.size(); ++k) {
      EXPECT_EQ(made[k].region, 0U);
      EXPECT_NE(made[k].layer, Layer::Fill);
      EXPECT_EQ(made[k].object.color, t);
      arm_ids.push_back(made[k].object.id);
    }
    // The with list names the objects a part covers, in the order they were added; both the fill
    // and its island have to list each arm satin.
    for (std::size_t k = 0; k < own; ++k) EXPECT_EQ(made[k].with, arm_ids) << k;
  }
}

TEST(JoinBlends, BlendsOfOnePairOverTheSameRowsBecomeOneFill) {
  // Rectangles 10 mm wide and `high` mm tall at x, blended from thread 1 into thread 2 with
  // rows at `angle` degrees: a horizontal row runs across the fade from top to foot.
  const auto blend = [](std::uint64_t id, double x, double high, double angle, std::size_t second) {
    design::EmbObject o;
    o.id = ObjectId{id};
    o.style = Style::Tatami;
    o.color = ThreadIndex{1};
    o.params.blend = ThreadIndex{second};
    o.params.gradient = design::params::Gradient{0.4, 1.6};
    o.params.angle = angle;
    const auto at = [](double px, double py) { return design::Node::corner(geom::Pt{px, py}); };
    o.shape = design::Area{{{at(x, 0), at(x + 10, 0), at(x + 10, high), at(x, high)}}};
    return Made{std::move(o), {}, std::size_t{id}, Layer::Fill};
  };
  struct Case {
    const char* what;
    Made other;
    bool joined;
  };
  // Two fills join when thread pair and direction agree and their rows span nearly the same
  // height. -357 degrees equals 3, so angles have to be compared round the circle, while 180 keeps
  // the rows parallel but reverses the fade. 6 degrees still joins, 20 doesn't; 0.5 mm of extra
  // length does, 10 mm less doesn't.
  const Case cases[] = {
      {"the same fade beside it", blend(2, 20, 40, 0.0, 2), true},
      {"turned a few degrees", blend(2, 20, 40, 6.0, 2), true},
      {"turned further", blend(2, 20, 40, 20.0, 2), false},
      {"the fade running the other way", blend(2, 20, 40, 180.0, 2), false},
      {"a whole turn round", blend(2, 20, 40, -357.0, 2), true},
      {"rows half a millimetre longer", blend(2, 20, 40.5, 0.0, 2), true},
      {"a fade over other rows", blend(2, 20, 30, 0.0, 2), false},
      {"another pair of threads", blend(2, 20, 40, 0.0, 3), false},
  };
  for (const Case& c : cases) {
    std::vector<Made> made;
    made.push_back(blend(1, 0, 40, 0.0, 2));
    made.push_back(c.other);
    Made outline;
    outline.object.id = ObjectId{3};
    outline.with = {ObjectId{1}, ObjectId{2}};
    made.push_back(std::move(outline));
    join_blends(made);
    ASSERT_EQ(made.size(), c.joined ? 2u : 3u) << c.what;
    // The joined fill's ring moves into the first object; the pieces needn't touch, as here with
    // 10 mm between them.
    const auto& rings = std::get<design::Area>(made[0].object.shape.as_variant()).rings;
    EXPECT_EQ(rings.size(), c.joined ? 2u : 1u) << c.what;
    EXPECT_EQ(made[0].object.params.angle, 0.0) << c.what << ": the first fill's direction";
    // What covered the joined fill covers the one it joined, once.
    const std::vector<ObjectId> covered =
        c.joined ? std::vector<ObjectId>{ObjectId{1}} : std::vector<ObjectId>{ObjectId{1}, ObjectId{2}};
    // Id 2 is gone from the list after a join, so its entry becomes id 1, which is already listed
    // and mustn't appear twice.
    EXPECT_EQ(made.back().with, covered) << c.what;
  }
}

}  // namespace
}  // namespace region_fills_test
}  // namespace tavelo::autodigitize
