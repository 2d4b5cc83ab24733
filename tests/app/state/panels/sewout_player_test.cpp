// The sew-out player's steps over plain values: the plan's figures, the stitch and block
// steps, the play button, scrubbing and the whole design, at n = 0 and at both ends.
#include "app/state/panels/sewout_player.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/documents/background.hpp"
#include "pattern/pattern.hpp"

namespace tavelo::app {
namespace {

using pattern::Cmd;

// All records lie at the origin, since the player's figures depend on the commands and their
// positions in the list. The colours are given one per colour block, in sewing order.
pattern::Pattern player_plan(const std::vector<Cmd>& cmds, std::vector<Rgb> colours) {
  pattern::Pattern p;
  for (const Cmd c : cmds) p.stitches.push_back({0, 0, c});
  for (const Rgb& c : colours) p.colours.push_back({c, ""});
  return p;
}

constexpr Rgb red{200, 0, 0};
constexpr Rgb blue{0, 0, 200};

// A bound lies one past each stop or colour change, so stepping to it includes that record: the
// change at 2 gives 3, the stop at 4 gives 5. A colour segment instead begins on the change
// itself, at 2 and 6, and a stop does not split it. The stops list holds real stops and only those
// colour changes that have a note.
TEST(SewoutPlan, BoundsSegmentsAndStopsOfOnePlan) {
  // Needle points 0..9: a colour change at 2, a stop at 4, a colour change with a note at
  // 6; only two block colours, so the third block has none.
  pattern::Pattern p = player_plan({Cmd::Stitch, Cmd::Stitch, Cmd::ColorChange, Cmd::Stitch, Cmd::Stop, Cmd::Stitch,
                                Cmd::ColorChange, Cmd::Jump, Cmd::Trim, Cmd::End},
                               {red, blue});
  p.pause_notes.push_back({6, "Lay the felt"});
  const SewoutPlan f = sewout_plan(p);
  EXPECT_EQ(f.n, 10u);
  EXPECT_EQ(f.bounds, (std::vector<std::size_t>{0, 3, 5, 7, 10}));
  EXPECT_EQ(f.segments, (std::vector<SewoutSegment>{{0, 2, red}, {2, 6, blue}, {6, 10, no_block_colour}}));
  EXPECT_EQ(f.stops, (std::vector<std::size_t>{4, 6}));

  const SewoutPlan empty = sewout_plan(pattern::Pattern{});
  // Even an empty plan has a first and a last bound, so the block steps can always read both ends.
  EXPECT_EQ(empty.bounds, (std::vector<std::size_t>{0, 0}));
  EXPECT_TRUE(empty.segments.empty());
  // A trailing colour change ends in a bound at n, twice: harmless to the steps.
  const pattern::Pattern trailing = player_plan({Cmd::Stitch, Cmd::ColorChange}, {red});
  EXPECT_EQ(sewout_plan(trailing).bounds, (std::vector<std::size_t>{0, 2, 2}));

  // A plan made on a worker brings its tally: the figures made from it are those of the
  // walk, for each of these plans and one that opens on a stop.
  const pattern::Pattern opening_stop = player_plan({Cmd::Stop, Cmd::Stitch, Cmd::ColorChange, Cmd::Stitch, Cmd::End}, {red});
  // The figures can be made in two ways, from the tally or by walking the records, and whole
  // results are compared so that a change to one way has to be matched in the other.
  for (const pattern::Pattern* plan : std::vector<const pattern::Pattern*>{&p, &trailing, &opening_stop}) {
    EXPECT_EQ(sewout_plan(*plan, tally(*plan, design::Hoop{}, {0.0, 0.0})), sewout_plan(*plan));
  }
  EXPECT_EQ(sewout_plan(pattern::Pattern{}, tally(pattern::Pattern{}, design::Hoop{}, {0.0, 0.0})), empty);
}

// The stop at 1 and the colour change at 3 give the bounds 2 and 4 between 0 and 6. Two steps back
// from the end therefore land on 4 and then 2.
TEST(SewoutPlan, TheFrontDocumentsBlockStep) {
  FakeHost host;
  App app = App::with_library(host, production::Library{});
  app.front.plan = player_plan({Cmd::Stitch, Cmd::Stop, Cmd::Stitch, Cmd::ColorChange, Cmd::Stitch, Cmd::End}, {red});
  EXPECT_EQ(block_bounds(app.front.plan), (std::vector<std::size_t>{0, 2, 4, 6}));
  app.front.sewout.position = 6;
  step_block(app, false);
  EXPECT_EQ(app.front.sewout.position, 4u);
  step_block(app, false);
  EXPECT_EQ(app.front.sewout.position, 2u);
  // 2 + 10 is past the six records and is cut to 6. Unlike a block step that arrives there, a
  // stitch step keeps the simulation held.
  step_stitch(app, 10);
  EXPECT_EQ(app.front.sewout.position, 6u);
  EXPECT_TRUE(app.front.sewout.held);
}

// Used for the state before a step and for the one expected after it. Position n with simulating
// false is the stopped player, which shows the whole design.
struct Start {
  std::size_t position;
  bool playing;
  bool simulating;
};
struct Step {
  std::string name;
  std::size_t n;
  Start from;
  std::function<void(Sewout&, std::size_t)> act;
  Start to;
};

Sewout sewout_at(const Start& s) {
  Sewout out;
  out.position = s.position;
  out.playing = s.playing;
  // The tables say simulating where the player's own field is held; the two are matched here and
  // in expect_steps.
  out.held = s.simulating;
  return out;
}

// Each row starts from its own Sewout, so rows do not affect each other and can be in any order.
// The trace adds the row's name to a failure.
void expect_steps(const std::vector<Step>& steps) {
  for (const Step& c : steps) {
    SCOPED_TRACE(c.name);
    Sewout s = sewout_at(c.from);
    c.act(s, c.n);
    EXPECT_EQ(s.position, c.to.position);
    EXPECT_EQ(s.playing, c.to.playing);
    EXPECT_EQ(s.held, c.to.simulating);
  }
}

// The distance is signed, with negative values stepping back, and is captured by value because the
// lambda outlives this call.
auto by(std::int64_t d) {
  return [d](Sewout& s, std::size_t n) { stitch_step(s, n, d); };
}
auto play = [](Sewout& s, std::size_t n) { press_play(s, n, s.playing); };
auto whole = [](Sewout& s, std::size_t n) { show_whole(s, n); };
auto scrub(float t) {
  return [t](Sewout& s, std::size_t n) { scrub_to(s, n, t); };
}

// A step forward from the stopped player counts from 0, so one step shows the first stitch, while
// a step back counts from n and gives 499. Positions are cut to the plan first: 40 in a plan of 10
// becomes 10, then 9. Steps pause and hold even with no needle points. Play rewinds only from the
// end; elsewhere it goes on or pauses in place.
TEST(SewoutSteps, StitchStepsPlayAndTheWholeDesign) {
  expect_steps({
      {"back one from a stopped player shows all but the last", 500, {500, false, false}, by(-1), {499, false, true}},
      {"on one from a stopped player shows the first", 500, {500, false, false}, by(1), {1, false, true}},
      {"back ten while simulating", 500, {5, true, true}, by(-10), {0, false, true}},
      {"on ten past the end stops at n, still simulating", 500, {495, false, true}, by(10), {500, false, true}},
      {"back one at 0 stays at 0", 500, {0, false, true}, by(-1), {0, false, true}},
      {"a step with no needle points", 0, {0, false, false}, by(1), {0, false, true}},
      {"a step back with no needle points", 0, {0, false, false}, by(-1), {0, false, true}},
      {"a position past a shrunk plan steps from its end", 10, {40, false, true}, by(-1), {9, false, true}},
      {"play from a stopped player rewinds", 500, {500, false, false}, play, {0, true, true}},
      {"play mid-way goes on from there", 500, {120, false, true}, play, {120, true, true}},
      {"play at the end of a finished simulation restarts", 500, {500, false, true}, play, {0, true, true}},
      {"play while playing pauses where it is", 500, {120, true, true}, play, {120, false, true}},
      {"play with no needle points", 0, {0, false, false}, play, {0, true, true}},
      {"the whole design", 500, {120, true, true}, whole, {500, false, false}},
      {"the whole design at n = 0", 0, {0, true, true}, whole, {0, false, false}},
  });
}

TEST(SewoutSteps, BlockSteps) {
  // One colour change at 99 and a stop at 299 of 500: bounds 0, 100, 300, 500.
  const std::vector<std::size_t> blocks{0, 100, 300, 500};
  const std::vector<std::size_t> one{0, 500};
  const auto block = [](const std::vector<std::size_t>& bounds, bool forward) {
    // The bounds are captured by reference, so they must be named vectors that live until
    // expect_steps returns; a temporary would be gone by the time the step runs.
    return [&bounds, forward](Sewout& s, std::size_t n) { block_step(s, bounds, n, forward); };
  };
  expect_steps({
      {"next from a stopped player", 500, {500, false, false}, block(blocks, true), {100, false, true}},
      {"previous from a stopped player", 500, {500, false, false}, block(blocks, false), {300, false, true}},
      {"next from inside a block", 500, {150, true, true}, block(blocks, true), {300, false, true}},
      {"previous from a block's start", 500, {300, false, true}, block(blocks, false), {100, false, true}},
      {"previous from inside a block goes to its start", 500, {150, false, true}, block(blocks, false), {100, false, true}},
      {"next at the last block's start ends the simulation",
       500,
       {300, false, true},
       block(blocks, true),
       {500, false, false}},
      {"previous at 0 stays", 500, {0, false, true}, block(blocks, false), {0, false, true}},
      {"previous in one colour without stops starts at 0", 500, {500, false, false}, block(one, false), {0, false, true}},
      {"next in one colour shows the whole design", 500, {0, false, false}, block(one, true), {500, false, false}},
  });
  // With both bounds at 0 there is no block to go to in either direction. The player stays
  // stopped, where a stitch step on an empty plan would hold it.
  const std::vector<std::size_t> none{0, 0};
  expect_steps({
      {"next with no needle points", 0, {0, false, false}, block(none, true), {0, false, false}},
      {"previous with no needle points", 0, {0, false, false}, block(none, false), {0, false, false}},
  });
}

TEST(SewoutSteps, ScrubbingRoundsHalvesAwayAndEndsAtTheEnd) {
  const struct {
    float t;
    std::size_t n;
    std::size_t position;
  } cases[] = {
      {0.5f, 3, 2},   // 1.5 goes up
      {0.25f, 2, 1},  // 0.5 goes up too, not to the even 0
      {0.49f, 2, 1},
      {0.24f, 2, 0},
      {-0.3f, 500, 0},
      {1.7f, 500, 500},
      {std::numeric_limits<float>::quiet_NaN(), 500, 0},
      {0.5f, 300001, 150001},
      {0.999999f, 300000, 300000},  // within half a stitch of the end
      {0.7f, 0, 0},
  };
  // The position is t × n, rounded and kept within 0 to n, with not-a-number counted as 0. For
  // example 0.49 × 2 = 0.98 gives 1, 0.24 × 2 = 0.48 gives 0, and 0.999999 × 300000 = 299999.7
  // gives the end.
  for (const auto& c : cases) EXPECT_EQ(scrub_position(c.t, c.n), c.position) << c.t << " of " << c.n;

  // Scrubbing pauses playback and holds the position, except at n: there the simulation ends,
  // leaving the same state as showing the whole design.
  expect_steps({
      {"a pick mid-way pauses and simulates", 500, {20, true, false}, scrub(0.5f), {250, false, true}},
      {"a drag to the far right ends the simulation", 500, {250, true, true}, scrub(1.2f), {500, false, false}},
      {"a pick at the left edge", 500, {250, false, true}, scrub(0.0f), {0, false, true}},
  });
}

}  // namespace
}  // namespace tavelo::app
