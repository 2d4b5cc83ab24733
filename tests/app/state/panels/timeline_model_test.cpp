// The timeline's figures and chips: counts, plurals and separators, the sew time, the
// hoop test, folding when the bar is short of room (with a fixed-width measure), what a
// click runs, and the figures kept per plan, landed with a plan made on a worker or
// worked out from one made in the frame.
#include "app/state/panels/timeline_model.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "app/state/documents/background.hpp"
#include "app/state/panels/sewout_player.hpp"
#include "pattern/pattern.hpp"
#include "app/state/state_support.hpp"
#include "production/production.hpp"
#include "stitch/stitch.hpp"

namespace tavelo::app {
namespace timeline {
namespace {

using pattern::Cmd;
using production::Units;

design::Hoop hoop(double width, double height, design::HoopShape shape = design::HoopShape::Rect) {
  return {"Test hoop", width, height, shape};
}

Figures counts(std::size_t stitches, std::size_t colours, std::size_t trims, std::size_t stops) {
  Figures f;
  f.stitches = stitches;
  f.colours = colours;
  f.trims = trims;
  f.stops = stops;
  f.width = 12.34;
  f.height = 5.0;
  f.sew_minutes = sew_minutes(stitches, trims, colours, 1000);
  return f;
}

std::vector<std::string> values(const std::vector<Stat>& chips) {
  std::vector<std::string> out;
  for (const Stat& c : chips) out.push_back(c.value);
  return out;
}

std::vector<std::string> labels(const std::vector<Stat>& chips) {
  std::vector<std::string> out;
  for (const Stat& c : chips) out.emplace_back(c.label);
  return out;
}

TEST(TimelineChips, CountsAndTheirWords) {
  struct Case {
    const char* what;
    Figures figures;
    std::vector<std::string> values;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {"one of each", counts(1, 1, 1, 1), {"1", "1", "1", "1", "12.3 mm \u00d7 5.0 mm", "under 1 min"},
       {"stitch", "colour", "trim", "stop", "size", "sew time"}},
      {"two of each", counts(2, 2, 2, 2), {"2", "2", "2", "2", "12.3 mm \u00d7 5.0 mm", "under 1 min"},
       {"stitches", "colours", "trims", "stops", "size", "sew time"}},
      // Only the stitch count is grouped in thousands.
      {"large counts", counts(1234567, 1234, 1234, 1234),
       {"1,234,567", "1234", "1234", "1234", "12.3 mm \u00d7 5.0 mm", "~1687 min"},
       {"stitches", "colours", "trims", "stops", "size", "sew time"}},
      // No stops: the stops chip is not there at all.
      {"no stops", counts(10, 1, 0, 0), {"10", "1", "0", "12.3 mm \u00d7 5.0 mm", "under 1 min"},
       {"stitches", "colour", "trims", "size", "sew time"}},
      {"nothing planned", Figures{}, {"0", "0", "0", "0.0 mm \u00d7 0.0 mm", "\u2013"},
       {"stitches", "colours", "trims", "size", "sew time"}},
  };
  for (const Case& c : cases) {
    const std::vector<Stat> chips = stats(c.figures, hoop(100, 100), Units::Millimetres, 1000, false);
    EXPECT_EQ(values(chips), c.values) << c.what;
    EXPECT_EQ(labels(chips), c.labels) << c.what;
  }
}

TEST(TimelineChips, ActionsFoldOrderAndHoverTexts) {
  const design::Hoop h{"Brother 4x4", 100.0, 100.0, design::HoopShape::Rect};
  const std::vector<Stat> chips = stats(counts(5, 2, 3, 1), h, Units::Millimetres, 850, false);
  ASSERT_EQ(chips.size(), 6u);
  const std::optional<StatAction> actions[] = {StatAction::Checks, StatAction::Threads, StatAction::ToggleMarks,
                                               StatAction::ToggleMarks, StatAction::FitDesign, std::nullopt};
  const std::optional<std::uint8_t> folds[] = {std::nullopt, 4, 3, 2, 1, 0};
  for (std::size_t i = 0; i < chips.size(); ++i) {
    EXPECT_EQ(chips[i].action, actions[i]) << i;
    EXPECT_EQ(chips[i].fold, folds[i]) << i;
  }
  EXPECT_EQ(chips[0].tip, "Click for the design's checks and counts");
  EXPECT_EQ(chips[1].tip, "Click to see the threads and their needles");
  EXPECT_EQ(chips[2].tip, "Click to show where the thread is trimmed (scissors on the canvas)");
  EXPECT_EQ(chips[3].tip, "Click to show stops, trims and colour changes on the canvas");
  EXPECT_EQ(chips[4].tip, "The design's size. The Brother 4x4 sews 100.0 mm \u00d7 100.0 mm. Click to fit the design in view.");
  EXPECT_EQ(chips[5].tip,
            "At 850 stitches a minute, plus about 4 s per trim and 18 s per colour change. Set the machine speed in "
            "Production; playback speed doesn't change it.");
  // With the marks shown the trims chip says how to hide them.
  EXPECT_EQ(stats(counts(5, 2, 3, 1), h, Units::Millimetres, 850, true)[2].tip,
            "Shown on the canvas (scissors). Click to hide them.");
}

TEST(TimelineChips, SizeInInchesAndTheHoopWarning) {
  Figures f = counts(5, 1, 0, 0);
  f.width = 127.0;
  f.height = 25.4;
  const design::Hoop h{"Big", 254.0, 127.0, design::HoopShape::Rect};
  std::vector<Stat> chips = stats(f, h, Units::Inches, 1000, false);
  EXPECT_EQ(chips[3].value, "5.00 in \u00d7 1.00 in");
  EXPECT_EQ(chips[3].label, "size");
  EXPECT_EQ(chips[3].tip, "The design's size. The Big sews 10.00 in \u00d7 5.00 in. Click to fit the design in view.");
  EXPECT_EQ(chips[3].fold, 1);
  // Too large: the warning label, and it never folds.
  f.larger_than_hoop = true;
  chips = stats(f, h, Units::Inches, 1000, false);
  EXPECT_EQ(chips[3].label, larger_label);
  EXPECT_EQ(chips[3].fold, std::nullopt);
}

TEST(TimelineSewTime, MinutesAndTheirText) {
  struct Case {
    const char* what;
    std::size_t stitches, trims, colours;
    std::uint32_t speed;
    double minutes;
    std::string text;
  };
  const Case cases[] = {
      {"1,000 at 1,000 a minute", 1000, 0, 1, 1000, 1.0, "~1 min"},
      {"1,000 at 2,000 a minute", 1000, 0, 1, 2000, 0.5, "under 1 min"},
      {"trims and colour changes", 30000, 10, 3, 1000, 30.0 + 40.0 / 60.0 + 0.6, "~31 min"},
      {"speed 0 counts as 1", 3, 0, 1, 0, 3.0, "~3 min"},
      {"no colour blocks, no change", 60000, 0, 0, 1000, 60.0, "~60 min"},
      {"a half rounds to even (down)", 2500, 0, 1, 1000, 2.5, "~2 min"},
      {"a half rounds to even (up)", 3500, 0, 1, 1000, 3.5, "~4 min"},
      {"nothing to sew", 0, 2, 2, 1000, 8.0 / 60.0 + 0.3, "\u2013"},
  };
  for (const Case& c : cases) {
    const double m = sew_minutes(c.stitches, c.trims, c.colours, c.speed);
    EXPECT_NEAR(m, c.minutes, 1e-9) << c.what;
    EXPECT_EQ(sew_time_text(c.stitches, m), c.text) << c.what;
  }
  EXPECT_NEAR(sew_minutes(30000, 10, 3, 1000), 31.27, 0.005);
}

pattern::Pattern plan_of(std::vector<pattern::Stitch> stitches, std::size_t colours = 1) {
  pattern::Pattern p;
  p.stitches = std::move(stitches);
  p.colours.assign(colours, pattern::Colour{{0, 0, 0}, "Black"});
  return p;
}

TEST(TimelineFigures, CountsAndTheBoxOfStitchesAndJumps) {
  pattern::Pattern p = plan_of({{0, 0, Cmd::Jump},
                                {-100, 0, Cmd::Stitch},
                                {100, 50, Cmd::Stitch},
                                {100, 50, Cmd::Trim},
                                {300, 80, Cmd::Jump},
                                {300, 80, Cmd::Stop},
                                {300, 80, Cmd::Stitch},
                                {300, 80, Cmd::ColorChange},
                                {300, 80, Cmd::ColorChange},
                                {900, 900, Cmd::End}},
                               3);
  p.pause_notes = {{8, "Put on the appliqué fabric"}};
  const Figures f = figures(p, hoop(100, 100), {10.0, 4.0}, 1000);
  EXPECT_EQ(f.stitches, 3u);
  EXPECT_EQ(f.trims, 1u);
  EXPECT_EQ(f.stops, 2u);  // the stop and the colour change with a note
  EXPECT_EQ(f.colours, 3u);
  // The End record's place counts for nothing.
  EXPECT_DOUBLE_EQ(f.width, 40.0);
  EXPECT_DOUBLE_EQ(f.height, 8.0);
  EXPECT_FALSE(f.larger_than_hoop);
  EXPECT_NEAR(f.sew_minutes, 3.0 / 1000.0 + 4.0 / 60.0 + 0.6, 1e-12);
}

TEST(TimelineFigures, TheHoopTestJudgesSewnPointsAroundTheDesignCentre) {
  using design::HoopShape;
  // The point is (dx, dy) mm from the centre (5, 5) of a 100 x 60 hoop.
  const auto at = [](double dx, double dy) {
    return plan_of({{static_cast<std::int32_t>(std::lround((5.0 + dx) * 10.0)),
                     static_cast<std::int32_t>(std::lround((5.0 + dy) * 10.0)), Cmd::Stitch}});
  };
  struct Case {
    const char* what;
    double dx, dy;
    HoopShape shape;
    bool larger;
  };
  const Case cases[] = {
      {"on the rect's edge", 50.0, -30.0, HoopShape::Rect, false},
      {"past the rect's side", 50.1, 0.0, HoopShape::Rect, true},
      {"past the cap's bottom", 0.0, 30.1, HoopShape::Cap, true},
      // A corner of the box lies outside the ellipse of a round hoop.
      {"in the rect's corner", 45.0, 27.0, HoopShape::Rect, false},
      {"in the oval's box corner", 45.0, 27.0, HoopShape::Round, true},
      {"on the oval's end", 50.0, 0.0, HoopShape::Round, false},
      {"inside the oval", 30.0, 20.0, HoopShape::Round, false},
  };
  for (const Case& c : cases) {
    const Figures f = figures(at(c.dx, c.dy), hoop(100, 60, c.shape), {5.0, 5.0}, 1000);
    EXPECT_EQ(f.larger_than_hoop, c.larger) << c.what;
  }
  // Jumps are not sewn: a jump far outside does not count.
  const pattern::Pattern jumped = plan_of({{0, 0, Cmd::Stitch}, {5000, 0, Cmd::Jump}});
  EXPECT_FALSE(figures(jumped, hoop(100, 60), {0.0, 0.0}, 1000).larger_than_hoop);
  // A design without an outline has no centre: the stitches' own box stands in for it.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const pattern::Pattern off_centre = plan_of({{1000, 1000, Cmd::Stitch}, {1400, 1000, Cmd::Stitch}});
  EXPECT_FALSE(figures(off_centre, hoop(100, 60), {nan, nan}, 1000).larger_than_hoop);
  EXPECT_FALSE(figures(pattern::Pattern{}, hoop(100, 60), {nan, nan}, 1000).larger_than_hoop);
}

// Every chip measures 100 points, so each shown chip takes 104 with its gap.
std::vector<std::string> shown_labels(const std::vector<Stat>& chips, float room) {
  const std::vector<float> widths(chips.size(), 100.0f);
  const std::vector<bool> on = shown(chips, widths, room);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < chips.size(); ++i) {
    if (on[i]) out.emplace_back(chips[i].label);
  }
  return out;
}

TEST(TimelineFolding, ChipsFoldInTheirOrderAsRoomShrinks) {
  const std::vector<Stat> chips = stats(counts(5, 2, 3, 1), hoop(100, 100), Units::Millimetres, 1000, false);
  struct Case {
    float room;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {624.0f, {"stitches", "colours", "trims", "stop", "size", "sew time"}},
      {623.9f, {"stitches", "colours", "trims", "stop", "size"}},
      {520.0f, {"stitches", "colours", "trims", "stop", "size"}},
      {519.0f, {"stitches", "colours", "trims", "stop"}},
      {416.0f, {"stitches", "colours", "trims", "stop"}},
      {415.0f, {"stitches", "colours", "trims"}},
      {312.0f, {"stitches", "colours", "trims"}},
      {311.0f, {"stitches", "colours"}},
      {208.0f, {"stitches", "colours"}},
      {207.0f, {"stitches"}},
      // The stitches chip stays even when it does not fit.
      {0.0f, {"stitches"}},
      {-50.0f, {"stitches"}},
  };
  for (const Case& c : cases) EXPECT_EQ(shown_labels(chips, c.room), c.labels) << c.room;
}

TEST(TimelineFolding, TheHoopWarningStaysAndAMissingStopsChipLeavesRoom) {
  Figures f = counts(5, 2, 3, 0);
  f.larger_than_hoop = true;
  const std::vector<Stat> chips = stats(f, hoop(10, 10), Units::Millimetres, 1000, false);
  EXPECT_EQ(shown_labels(chips, 520.0f), (std::vector<std::string>{"stitches", "colours", "trims", std::string(larger_label), "sew time"}));
  EXPECT_EQ(shown_labels(chips, 416.0f), (std::vector<std::string>{"stitches", "colours", "trims", std::string(larger_label)}));
  EXPECT_EQ(shown_labels(chips, 0.0f), (std::vector<std::string>{"stitches", std::string(larger_label)}));
}

TEST(TimelineFolding, ThePlayerKeepsItsRoom) {
  EXPECT_FLOAT_EQ(chip_room(1000.0f, false), 610.0f);
  EXPECT_FLOAT_EQ(chip_room(1000.0f, true), 570.0f);
}

class TimelineActions : public state_test::StateTest, public ::testing::Test {
 public:
  TimelineActions() {
    app.run_command = [this](App&, std::string_view id) { commands.emplace_back(id); };
    app.front.design.objects.clear();
  }
  std::vector<std::string> commands;
};

TEST_F(TimelineActions, ChipsRunTheirCommandsOrToggleTheMarks) {
  run(app, StatAction::Checks);
  run(app, StatAction::Threads);
  run(app, StatAction::FitDesign);
  EXPECT_EQ(commands, (std::vector<std::string>{"design.check", "design.threads", "view.fit_design"}));
  EXPECT_FALSE(app.show_commands);
  EXPECT_TRUE(app.toasts.empty());

  // On with a toast, off without one, and no command run for either.
  run(app, StatAction::ToggleMarks);
  EXPECT_TRUE(app.show_commands);
  ASSERT_EQ(app.toasts.size(), 1u);
  EXPECT_EQ(app.toasts[0].text, "Trims, stops and colour changes are marked on the canvas");
  EXPECT_FALSE(app.toasts[0].error);
  run(app, StatAction::ToggleMarks);
  EXPECT_FALSE(app.show_commands);
  EXPECT_EQ(app.toasts.size(), 1u);
  EXPECT_EQ(commands.size(), 3u);
}

TEST_F(TimelineActions, FiguresAreKeptUntilThePlanTheHoopOrTheSpeedChanges) {
  app.front.plan = plan_of({{0, 0, Cmd::Stitch}, {10, 0, Cmd::Stitch}, {10, 0, Cmd::End}});
  app.front.plan_generation = 7;
  EXPECT_EQ(front_figures(app).stitches, 2u);

  // The same generation: the plan is not read again.
  app.front.plan = plan_of({{0, 0, Cmd::Stitch}, {10, 0, Cmd::End}});
  EXPECT_EQ(front_figures(app).stitches, 2u);
  app.front.plan_generation = 8;
  EXPECT_EQ(front_figures(app).stitches, 1u);

  // The hoop is changed without a re-plan; the test follows it.
  app.front.plan = plan_of({{0, 0, Cmd::Stitch}, {800, 0, Cmd::Stitch}});
  app.front.plan_generation = 9;
  app.front.design.hoop = hoop(100, 100);
  EXPECT_FALSE(front_figures(app).larger_than_hoop);
  app.front.design.hoop = hoop(50, 100);
  EXPECT_TRUE(front_figures(app).larger_than_hoop);

  app.machine().spm = 1;
  EXPECT_NEAR(front_figures(app).sew_minutes, 2.0, 1e-12);
  app.machine().spm = 2;
  EXPECT_NEAR(front_figures(app).sew_minutes, 1.0, 1e-12);
}

// A design too large to plan within a frame, every line inside the 5 x 7 in hoop: 320 run
// lines of 2 mm in rows of twenty.
class TimelineAfterEdits : public state_test::StateTest, public ::testing::Test {
 public:
  TimelineAfterEdits() {
    using namespace design;
    Design d = Design::make_default();
    for (int i = 0; i < 320; ++i) {
      const double x = static_cast<double>(i % 20) * 3.0;
      const double y = static_cast<double>(i / 20) * 3.0;
      d.add(Path{{Node::corner({x, y}), Node::corner({x + 2.0, y})}, false}, Style::Run, ThreadIndex{0});
    }
    app.front.design = std::move(d);
    app.front.replan = true;
  }
  // Frames until the worker's plan is in, for at most ten seconds.
  bool frames_until_planned() {
    const std::uint64_t generation = app.front.plan_generation;
    app.rebuild_in_frame();
    for (int i = 0; i < 2000 && app.front.plan_generation == generation; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      app.rebuild_in_frame();
    }
    return app.front.plan_generation > generation;
  }
  // The figures of a plan made from nothing for the design as it stands.
  Figures fresh() {
    design::Design fresh = app.front.design.clone();
    fresh.invalidate_all();
    const pattern::Pattern plan = stitch::plan_design(fresh);
    return figures(plan, fresh.hoop, fresh.bbox().center(), app.machine().spm);
  }
};

// After each edit the figures the timeline shows come from the tally the worker made
// with the plan, and are those a plan made from nothing gives: counts, size and the
// hoop test alike, through edits that change each of them.
TEST_F(TimelineAfterEdits, TheLandedFiguresAreThoseOfAFreshPlan) {
  using namespace design;
  struct Edit {
    const char* name;
    std::function<void(Design&)> apply;
  };
  const std::vector<Edit> edits = {
      {"a line near the end moved", [](Design& d) {
         d.objects[310].translate(0.5, 0.0);
       }},
      {"a line moved past the hoop's edge", [](Design& d) {
         d.objects[200].translate(0.0, 150.0);
       }},
      {"the line moved back", [](Design& d) {
         d.objects[200].translate(0.0, -150.0);
       }},
      {"a second thread", [](Design& d) {
         d.threads.push_back(Thread::make("Red", Rgb{200, 10, 10}));
         d.objects[150].color = ThreadIndex{1};
       }},
      {"a stop after a line", [](Design& d) { d.objects[40].seq.stop_after = true; }},
      {"a trim after every line of a row", [](Design& d) {
         for (std::size_t i = 60; i < 80; ++i) d.objects[i].seq.trim = params::Trim::Always;
       }},
      {"a line removed", [](Design& d) { d.objects.erase(d.objects.begin() + 100); }},
      {"a long line put in the middle", [](Design& d) {
         const ObjectId id = d.add(Path{{Node::corner({-10.0, -5.0}), Node::corner({70.0, -5.0})}, false}, Style::Run,
                                   ThreadIndex{0});
         EmbObject line = std::move(d.objects.back());
         d.objects.pop_back();
         d.objects.insert(d.objects.begin() + 160, std::move(line));
         EXPECT_EQ(d.objects[160].id, id);
       }},
      {"a hoop too small for it", [](Design& d) { d.hoop = hoop(40, 40); }},
  };
  ASSERT_TRUE(frames_until_planned());
  EXPECT_EQ(front_figures(app), fresh());
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    e.apply(app.front.design);
    app.front.replan = true;
    ASSERT_TRUE(frames_until_planned());
    EXPECT_NE(landed_tally(app.front), nullptr) << "the plan came with its tally";
    EXPECT_EQ(front_figures(app), fresh());
    EXPECT_EQ(sewout_plan(app.front), sewout_plan(app.front.plan)) << "the player's bounds, colours and stops";
  }
  EXPECT_EQ(front_figures(app).colours, 3u) << "black, the red line, black again";
  EXPECT_EQ(front_figures(app).stops, 1u);
  EXPECT_TRUE(front_figures(app).larger_than_hoop);

  // A hoop changed without a plan: the tally judged another hoop, so the plan is judged
  // again.
  app.front.design.hoop = hoop(200, 200);
  EXPECT_EQ(landed_tally(app.front), nullptr);
  EXPECT_FALSE(front_figures(app).larger_than_hoop);
  EXPECT_EQ(front_figures(app), fresh());
}

// A plan made within the frame leaves no tally: the figures are those of its records,
// not of the last plan a worker made.
TEST_F(TimelineAfterEdits, APlanMadeInTheFrameIsWalkedAgain) {
  ASSERT_TRUE(frames_until_planned());
  const Figures worker = front_figures(app);
  app.front.design.objects.erase(app.front.design.objects.begin() + 10, app.front.design.objects.end());
  app.front.replan = true;
  app.rebuild_in_frame();
  EXPECT_EQ(landed_tally(app.front), nullptr);
  EXPECT_NE(front_figures(app).stitches, worker.stitches);
  EXPECT_EQ(front_figures(app), fresh());
}

}  // namespace
}  // namespace timeline
}  // namespace tavelo::app
