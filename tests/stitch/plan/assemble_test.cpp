// Plan assembly and the travel between blocks, on hand-made block caches, and golden
// stitch lists of small generated designs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "design/design.hpp"
#include "formats/formats.hpp"
#include "lettering/lettering.hpp"
#include "stitch/plan/plan.hpp"
#include "stitch/plan/planned.hpp"
#include "stitch/stitch.hpp"
#include "support/golden.hpp"
#include "support/ids.hpp"
#include "support/shapes.hpp"

using namespace tavelo;
using namespace tavelo::stitch::plan;
using design::Design;
using design::EmbObject;
using design::Node;
using design::params::Sewing;
using design::params::Style;
using design::params::Tie;
using design::params::Trim;
using geom::Pt;
using plan_test::expect_planned;
using tavelo::Block;
using tavelo::StitchKind;
using test_support::oids;

namespace {

using test_support::nodes::rect;
Block blk(std::vector<Pt> pts, StitchKind kind = StitchKind::Top) {
  Block b;
  b.points = std::move(pts);
  b.kind = kind;
  return b;
}

EmbObject obj(std::string name, std::vector<Block> blocks, std::uint64_t color = 0, Style style = Style::Run) {
  EmbObject o;
  o.name = std::move(name);
  o.style = style;
  o.color = ThreadIndex{color};
  o.shape = design::Path{{Node::corner({0, 0}), Node::corner({1, 0})}, false};
  o.cached_blocks = std::make_shared<const std::vector<Block>>(std::move(blocks));
  return o;
}

EmbObject tatami(std::string name, std::vector<Node> ring, std::vector<Block> blocks, std::uint64_t color = 0) {
  EmbObject o = obj(std::move(name), std::move(blocks), color, Style::Tatami);
  o.shape = design::Area{{std::move(ring)}};
  o.params.spacing = 0.4;
  return o;
}

Design design_of(std::vector<EmbObject> objects) {
  Design d;
  d.name = "Test";
  d.threads = {design::Thread::make("Red", {200, 0, 0}), design::Thread::make("Blue", {0, 0, 200}),
               design::Thread::make("Dark", {10, 10, 10})};
  d.hoop.width = d.hoop.height = 200;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    objects[i].id = ObjectId{i + 1};
    d.objects.push_back(std::move(objects[i]));
  }
  d.next_id = ObjectId{d.objects.size() + 1};
  return d;
}

tavelo::pattern::Pattern plan(const Design& d, const Sewing& s = {}) {
  tavelo::pattern::Pattern p;
  p.stitches = {{5, 5, tavelo::pattern::Cmd::Stitch}};  // overwritten
  assemble(p, d, s);
  expect_planned(p, d, static_cast<std::int32_t>(Asm(s.max_move).max_step));
  return p;
}

const char* cmd_name(tavelo::pattern::Cmd c) {
  switch (c) {
    case tavelo::pattern::Cmd::Stitch: return "Stitch";
    case tavelo::pattern::Cmd::Jump: return "Jump";
    case tavelo::pattern::Cmd::Trim: return "Trim";
    case tavelo::pattern::Cmd::Stop: return "Stop";
    case tavelo::pattern::Cmd::ColorChange: return "ColorChange";
    case tavelo::pattern::Cmd::End: return "End";
  }
  return "?";
}

// One line per record: position, command, object (-1 none) and kind; then the colour
// blocks and the pause notes.
std::string dump(const tavelo::pattern::Pattern& p) {
  std::string out;
  char line[128];
  for (std::size_t i = 0; i < p.stitches.size(); ++i) {
    const auto& s = p.stitches[i];
    const auto& m = p.metas[i];
    std::snprintf(line, sizeof line, "%d %d %s %d %d\n", s.x, s.y, cmd_name(s.cmd),
                  m.object == tavelo::pattern::no_object ? -1 : static_cast<int>(m.object), static_cast<int>(m.kind));
    out += line;
  }
  for (std::size_t b = 0; b < p.colours.size(); ++b)
    out += "colour " + std::to_string(p.threads[b]) + " " + p.colours[b].name + "\n";
  for (const auto& n : p.pause_notes) out += "note " + std::to_string(n.index) + " " + n.text + "\n";
  return out;
}

std::vector<tavelo::pattern::Cmd> cmds(const tavelo::pattern::Pattern& p) {
  std::vector<tavelo::pattern::Cmd> out;
  for (const auto& s : p.stitches) out.push_back(s.cmd);
  return out;
}

std::size_t count_kind(const tavelo::pattern::Pattern& p, tavelo::pattern::Cmd cmd, StitchKind kind) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < p.stitches.size(); ++i) n += p.stitches[i].cmd == cmd && p.metas[i].kind == kind;
  return n;
}

// The records between the last record of object `a` and the first of object `b`.
std::vector<std::size_t> between(const tavelo::pattern::Pattern& p, std::uint32_t a, std::uint32_t b) {
  std::size_t first_b = p.stitches.size(), last_a = 0;
  for (std::size_t i = 0; i < p.metas.size(); ++i) {
    const bool sewn = p.metas[i].kind != StitchKind::Tie && p.metas[i].kind != StitchKind::Travel;
    if (p.metas[i].object == b && sewn && first_b == p.stitches.size()) first_b = i;
  }
  for (std::size_t i = 0; i < first_b; ++i) {
    if (p.metas[i].object == a && p.metas[i].kind != StitchKind::Tie && p.metas[i].kind != StitchKind::Travel) last_a = i;
  }
  std::vector<std::size_t> out;
  for (std::size_t i = last_a + 1; i < first_b; ++i) out.push_back(i);
  return out;
}

// ---- the walk ----

TEST(Assemble, NothingToSewPlansToASingleEnd) {
  tavelo::pattern::Pattern expected;
  expected.stitches = {{0, 0, tavelo::pattern::Cmd::End}};
  expected.metas = {{tavelo::pattern::no_object, StitchKind::Tie}};
  EXPECT_EQ(plan(design_of({})), expected);
  EmbObject uncached = obj("A", {blk({{5, 5}, {6, 6}})});
  uncached.cached_blocks.reset();
  EmbObject hidden = obj("B", {blk({{5, 5}, {6, 6}})});
  hidden.visible = false;
  EXPECT_EQ(plan(design_of({uncached, hidden})), expected);
}

TEST(Assemble, ChangesThreadWithTieOffTrimAndTieIn) {
  const Design d = design_of({obj("A", {blk({{0, 0}, {5, 0}, {10, 0}})}, 0), obj("B", {blk({{20, 0}, {25, 0}, {30, 0}})}, 1)});
  const tavelo::pattern::Pattern p = plan(d);
  EXPECT_EQ(dump(p),
            "0 0 Jump 0 2\n0 0 Stitch 0 1\n"
            "6 0 Stitch 0 3\n0 0 Stitch 0 3\n6 0 Stitch 0 3\n0 0 Stitch 0 3\n"
            "50 0 Stitch 0 1\n100 0 Stitch 0 1\n"
            "94 0 Stitch 0 3\n100 0 Stitch 0 3\n94 0 Stitch 0 3\n100 0 Stitch 0 3\n100 0 Trim 0 3\n"
            "100 0 ColorChange 1 3\n200 0 Jump 1 2\n200 0 Stitch 1 1\n"
            "206 0 Stitch 1 3\n200 0 Stitch 1 3\n206 0 Stitch 1 3\n200 0 Stitch 1 3\n"
            "250 0 Stitch 1 1\n300 0 Stitch 1 1\n"
            "294 0 Stitch 1 3\n300 0 Stitch 1 3\n294 0 Stitch 1 3\n300 0 Stitch 1 3\n300 0 Trim 1 3\n"
            "200 0 Jump -1 2\n100 0 Jump -1 2\n0 0 Jump -1 2\n0 0 End -1 3\n"
            "colour 0 Red\ncolour 1 Blue\n");
  EXPECT_EQ(stats(p), (Stats{22, 1, 0, 2, 40.0}));
}

TEST(Assemble, TiesFollowTheSewingAndSequenceSettings) {
  struct Case {
    bool ties;
    Tie in;
    Tie off;
    std::size_t tie_stitches;
  };
  const Case cases[] = {
      {true, Tie::Small, Tie::Small, 8},
      {true, Tie::Lock, Tie::Small, 10},
      {true, Tie::Lock, Tie::Lock, 12},
      {true, Tie::Off, Tie::Lock, 6},
      {false, Tie::Lock, Tie::Lock, 0},
  };
  for (const auto& c : cases) {
    EmbObject a = obj("A", {blk({{0, 0}, {5, 0}, {10, 0}})});
    a.seq.tie_in = c.in;
    a.seq.tie_off = c.off;
    Sewing s;
    s.ties = c.ties;
    const tavelo::pattern::Pattern p = plan(design_of({a}), s);
    EXPECT_EQ(count_kind(p, tavelo::pattern::Cmd::Stitch, StitchKind::Tie), c.tie_stitches) << c.ties << " " << static_cast<int>(c.in);
    EXPECT_EQ(p.count(tavelo::pattern::Cmd::Trim), 1u);
  }
}

TEST(Assemble, StopsBeforeAColourChangeGiveWayWhenTheyHaveANote) {
  for (const bool note : {true, false}) {
    EmbObject a = obj("A", {blk({{0, 0}, {10, 0}})}, 0);
    a.seq.stop_after = true;
    if (note) a.stop_note = "Check the hoop";
    const tavelo::pattern::Pattern p = plan(design_of({a, obj("B", {blk({{20, 0}, {30, 0}})}, 1)}));
    ASSERT_EQ(p.pause_notes.size(), 1u);
    EXPECT_EQ(p.pause_notes[0].text, note ? "A: Check the hoop" : "A: stop after this object");
    EXPECT_EQ(p.count(tavelo::pattern::Cmd::Stop), note ? 0u : 1u);
    EXPECT_EQ(p.count(tavelo::pattern::Cmd::ColorChange), 1u);
    EXPECT_EQ(p.stitches[p.pause_notes[0].index].cmd, note ? tavelo::pattern::Cmd::ColorChange : tavelo::pattern::Cmd::Stop);
    EXPECT_EQ(p.pauses().size(), 1u);
  }
  // The last object's stop has nothing to wait for: it goes with its note.
  EmbObject last = obj("A", {blk({{0, 0}, {10, 0}})});
  last.seq.stop_after = true;
  const tavelo::pattern::Pattern p = plan(design_of({last}));
  EXPECT_EQ(p.count(tavelo::pattern::Cmd::Stop), 0u);
  EXPECT_TRUE(p.pause_notes.empty());
}

TEST(Assemble, BlockStopsCarryTheBlockKind) {
  Block tack = blk({{0, 0}, {10, 0}}, StitchKind::TackDown);
  tack.stop = "Place the fabric";
  const tavelo::pattern::Pattern p = plan(design_of({obj("App", {blk({{0, 0}, {10, 0}}, StitchKind::Placement), tack})}));
  ASSERT_EQ(p.pause_notes.size(), 1u);
  EXPECT_EQ(p.pause_notes[0].text, "App: Place the fabric");
  const std::size_t i = p.pause_notes[0].index;
  EXPECT_EQ(p.stitches[i].cmd, tavelo::pattern::Cmd::Stop);
  EXPECT_EQ(p.metas[i].kind, StitchKind::TackDown);
  EXPECT_EQ(p.stitches[i - 1].cmd, tavelo::pattern::Cmd::Trim);
}

TEST(Assemble, FrameMovesOutBeforeAnAppliqueStopButStaysInTheHoop) {
  struct Case {
    double y;
    std::int32_t out;
  };
  for (const Case c : {Case{-50, -980}, Case{30, -300}}) {
    Block tack = blk({{0, c.y}, {10, c.y}}, StitchKind::TackDown);
    tack.stop = "Place the fabric";
    EmbObject app = obj("App", {blk({{10, c.y}, {0, c.y}}, StitchKind::Placement), tack}, 0, Style::Applique);
    app.params.applique.frame_out = true;
    app.params.applique.frame_out_mm = 60;
    const tavelo::pattern::Pattern p = plan(design_of({app}));
    const std::size_t i = p.pause_notes.at(0).index;
    ASSERT_EQ(p.stitches[i].cmd, tavelo::pattern::Cmd::Stop);
    EXPECT_EQ(p.stitches[i - 1], (tavelo::pattern::Stitch{0, c.out, tavelo::pattern::Cmd::Jump}));
    EXPECT_EQ(p.metas[i - 1], (tavelo::pattern::Meta{0, StitchKind::Travel}));
    // Only the frame-out jumps stand between the trim and the stop.
    std::size_t j = i - 1;
    while (p.stitches[j].cmd == tavelo::pattern::Cmd::Jump) --j;
    EXPECT_EQ(p.stitches[j].cmd, tavelo::pattern::Cmd::Trim);
  }
}

TEST(Assemble, TrimRulesOfThePreviousObject) {
  struct Case {
    Trim rule;
    double gap_mm;
    std::size_t trims;
    std::size_t jumps_between;
  };
  const Case cases[] = {
      {Trim::Auto, 1.0, 1, 0},   // sewn across
      {Trim::Always, 1.0, 2, 1}, // forced trim however near
      {Trim::Auto, 20.0, 2, 2},  // long move: trimmed jump in two steps
      {Trim::Never, 20.0, 1, 2}, // long move, never trimmed
  };
  for (const auto& c : cases) {
    EmbObject a = obj("A", {blk({{0, 0}, {10, 0}})});
    a.seq.trim = c.rule;
    const Design d = design_of({a, obj("B", {blk({{10 + c.gap_mm, 0}, {40, 0}})})});
    const tavelo::pattern::Pattern p = plan(d);
    EXPECT_EQ(p.count(tavelo::pattern::Cmd::Trim), c.trims) << static_cast<int>(c.rule) << " " << c.gap_mm;
    std::size_t jumps = 0;
    for (const std::size_t i : between(p, 0, 1)) jumps += p.stitches[i].cmd == tavelo::pattern::Cmd::Jump;
    EXPECT_EQ(jumps, c.jumps_between) << static_cast<int>(c.rule) << " " << c.gap_mm;
  }
  // A block that asks for a trim gets one even after Never.
  EmbObject a = obj("A", {blk({{0, 0}, {10, 0}})});
  a.seq.trim = Trim::Never;
  Block b = blk({{11, 0}, {40, 0}});
  b.trim_before = true;
  EXPECT_EQ(plan(design_of({a, obj("B", {b})})).count(tavelo::pattern::Cmd::Trim), 2u);
}

TEST(Assemble, ReturnsToTheStartInMachineSteps) {
  for (const double max_move : {12.0, 5.0}) {
    Sewing s;
    s.max_move = max_move;
    const tavelo::pattern::Pattern p = plan(design_of({obj("A", {blk({{0, 0}, {30, 40}})})}), s);
    EXPECT_EQ(p.stitches.back(), (tavelo::pattern::Stitch{0, 0, tavelo::pattern::Cmd::End}));
    std::size_t jumps = 0;
    for (std::size_t i = p.stitches.size() - 1; i-- > 0 && p.stitches[i].cmd == tavelo::pattern::Cmd::Jump;) {
      ++jumps;
      EXPECT_EQ(p.metas[i], (tavelo::pattern::Meta{tavelo::pattern::no_object, StitchKind::Travel}));
    }
    EXPECT_EQ(jumps, max_move == 12.0 ? 5u : 10u);
    s.return_to_start = false;
    EXPECT_EQ(plan(design_of({obj("A", {blk({{0, 0}, {30, 40}})})}), s).stitches.back(), (tavelo::pattern::Stitch{300, 400, tavelo::pattern::Cmd::End}));
  }
}

TEST(Assemble, RemovesTooShortStitchesOfRevObjectsAndKeepsNotesOnTheirRecords) {
  // The travel between the two blocks is a 0.4 mm straight run (no gap to sew across):
  // the stitch before it goes. At 0.5 mm it stays.
  for (const double gap : {0.4, 0.5}) {
    EmbObject t = tatami("T", rect(0, 0, 10, 10),
                         {blk({{1, 1}, {5, 1}, {9, 1}}, StitchKind::Underlay), blk({{9, 1 + gap}, {5, 1 + gap}, {1, 1 + gap}}, StitchKind::Underlay)});
    t.params.rev = 1;
    t.params.min_len = 0.5;
    t.seq.stop_after = true;
    t.stop_note = "Check";
    Sewing s;
    s.ties = false;
    s.sew_gap = 0;
    const Design d = design_of({t, obj("Next", {blk({{50, 50}, {60, 50}})})});
    const tavelo::pattern::Pattern p = plan(d, s);
    const bool gone = std::none_of(p.stitches.begin(), p.stitches.end(), [](const tavelo::pattern::Stitch& x) { return x == tavelo::pattern::Stitch{90, 10, tavelo::pattern::Cmd::Stitch}; });
    EXPECT_EQ(gone, gap < 0.45) << gap;
    EXPECT_EQ(count_kind(p, tavelo::pattern::Cmd::Stitch, StitchKind::Travel), 1u);
    ASSERT_EQ(p.pause_notes.size(), 1u);
    EXPECT_EQ(p.stitches[p.pause_notes[0].index].cmd, tavelo::pattern::Cmd::Stop);
    EXPECT_EQ(p.pause_notes[0].text, "T: Check");
  }
  // A run of two points is never shortened.
  EmbObject t = tatami("T", rect(0, 0, 10, 10), {blk({{1, 1}}, StitchKind::Underlay), blk({{1, 1.4}}, StitchKind::Underlay)});
  t.params.rev = 1;
  t.params.min_len = 0.5;
  Sewing s;
  s.ties = false;
  s.sew_gap = 0;
  const tavelo::pattern::Pattern p = plan(design_of({t}), s);
  EXPECT_EQ(p.count(tavelo::pattern::Cmd::Stitch), 2u);
}

TEST(Assemble, SewsNothingBeyondAnyMachinesReach) {
  // Every millimetre of a move becomes machine steps: a far block or copy from a damaged
  // file must not make the plan write millions of jumps.
  Design d = design_of({obj("Far", {blk({{1e6, 0}, {1e6 + 1, 0}})}), obj("Near", {blk({{0, 0}, {1, 0}})})});
  design::ArrayRec a;
  a.members = oids({2});
  a.offsets = {{0, 0}, {2'000'000'000, 0}, {100, 0}};
  d.arrays.push_back(a);
  const tavelo::pattern::Pattern p = plan(d);
  EXPECT_LT(p.stitches.size(), 60u);
  EXPECT_EQ(count_kind(p, tavelo::pattern::Cmd::Stitch, StitchKind::Top), 4u);  // two copies of "Near"
}

TEST(Assemble, RevSatinsStepAsideFromCrowdedStitching) {
  // A run of stitches 0.1 mm apart leaves four sewn points in a crowded spot (its first
  // point comes with the jump and is not counted); a rev satin line of
  // another thread starts there (entry moved 0.3 mm along its first stitch) or passes
  // through it (the point moved back towards the one before, 0.15 mm being still crowded).
  const auto satin = [](std::vector<Pt> pts) {
    EmbObject o = obj("S", {blk(std::move(pts))}, 1, Style::Satin);
    o.params.rev = 1;
    o.params.min_len = 0.3;
    return o;
  };
  const EmbObject crowd = obj("C", {blk({{10, 0}, {10.1, 0}, {10.2, 0}, {10.3, 0}, {10.4, 0}})});
  Sewing s;
  s.ties = false;
  const auto has = [](const tavelo::pattern::Pattern& p, tavelo::pattern::Stitch st, tavelo::pattern::Meta m) {
    for (std::size_t i = 0; i < p.stitches.size(); ++i) {
      if (p.stitches[i] == st && p.metas[i] == m) return true;
    }
    return false;
  };
  tavelo::pattern::Pattern p = plan(design_of({crowd, satin({{10, 0}, {20, 0}})}), s);
  EXPECT_TRUE(has(p, {103, 0, tavelo::pattern::Cmd::Stitch}, {1, StitchKind::Top}));
  EXPECT_FALSE(has(p, {100, 0, tavelo::pattern::Cmd::Stitch}, {1, StitchKind::Top}));
  p = plan(design_of({crowd, satin({{0, 0}, {10, 0}, {20, 0}})}), s);
  EXPECT_TRUE(has(p, {97, 0, tavelo::pattern::Cmd::Stitch}, {1, StitchKind::Top}));
  EXPECT_FALSE(has(p, {100, 0, tavelo::pattern::Cmd::Stitch}, {1, StitchKind::Top}));
  // Without the rev rules the points are sewn where they are.
  EmbObject plain = satin({{0, 0}, {10, 0}, {20, 0}});
  plain.params.rev = 0;
  p = plan(design_of({crowd, plain}), s);
  EXPECT_TRUE(has(p, {100, 0, tavelo::pattern::Cmd::Stitch}, {1, StitchKind::Top}));
}

TEST(Assemble, ABlockThreadChangesColourWithinTheObject) {
  Block other = blk({{20, 0}, {30, 0}});
  other.thread = ThreadIndex{2};
  const tavelo::pattern::Pattern p = plan(design_of({obj("A", {blk({{0, 0}, {10, 0}}), other, blk({{40, 0}, {50, 0}})})}));
  EXPECT_EQ(p.threads, (std::vector<std::size_t>{0, 2, 0}));
  EXPECT_EQ(p.count(tavelo::pattern::Cmd::ColorChange), 2u);
  EXPECT_EQ(p.colours[1].name, "Dark");
}

TEST(Assemble, SettingsThatAreNotNumbersStillPlanSoundly) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Sewing s;
  s.trim_len = nan;
  s.max_move = nan;
  s.sew_gap = nan;
  EmbObject a = tatami("T", rect(0, 0, 10, 10), {blk({{1, 1}, {9, 1}}), blk({{9, 9}, {1, 9}})});
  a.params.rev = 1;
  a.params.min_len = nan;
  a.seq.entry = Pt{nan, nan};
  Block tack = blk({{0, 0}, {10, 0}}, StitchKind::TackDown);
  tack.stop = "Place";
  EmbObject app = obj("App", {blk({{0, 5}, {10, 5}}, StitchKind::Placement), tack}, 1, Style::Applique);
  app.params.applique.frame_out = true;
  app.params.applique.frame_out_mm = nan;
  Design d = design_of({a, app});
  d.hoop.height = nan;
  const tavelo::pattern::Pattern p = plan(d, s);
  EXPECT_GT(p.count(tavelo::pattern::Cmd::Stitch), 4u);
}

TEST(Assemble, PlansAreTheSameOnAnyThread) {
  const Design d = design_of({tatami("T", rect(0, 0, 10, 10), {blk({{1, 1}, {9, 1}}), blk({{9, 9}, {1, 9}})}),
                              obj("B", {blk({{40, 0}, {50, 0}})}, 1)});
  tavelo::pattern::Pattern here, there;
  assemble(here, d, d.sewing);
  std::thread worker([&] { assemble(there, d, d.sewing); });
  worker.join();
  EXPECT_EQ(here, there);
}

// ---- travel between blocks ----

TEST(Travel, NothingWhenTheNeedleIsAlreadyThere) {
  const tavelo::pattern::Pattern p = plan(design_of({obj("A", {blk({{0, 0}, {10, 0}}), blk({{10, 0}, {10, 10}})})}));
  EXPECT_EQ(count_kind(p, tavelo::pattern::Cmd::Stitch, StitchKind::Travel), 0u);
  EXPECT_EQ(count_kind(p, tavelo::pattern::Cmd::Stitch, StitchKind::Top), 3u);
}

TEST(Travel, SewsAcrossASmallGapUnlessTheSpacingForbidsIt) {
  Sewing s;
  s.sew_gap = 2;
  s.trim_len = 3;
  EmbObject a = obj("A", {blk({{0, 0}, {5, 0}}), blk({{6.5, 0}, {10, 0}})});
  tavelo::pattern::Pattern p = plan(design_of({a}), s);
  EXPECT_EQ(count_kind(p, tavelo::pattern::Cmd::Stitch, StitchKind::Travel), 1u);
  EXPECT_EQ(p.count(tavelo::pattern::Cmd::Trim), 1u);
  a.params.rev = 1;
  a.params.min_len = 2;
  p = plan(design_of({a}), s);
  EXPECT_EQ(count_kind(p, tavelo::pattern::Cmd::Stitch, StitchKind::Travel), 0u);
  EXPECT_EQ(p.count(tavelo::pattern::Cmd::Jump), 2u);  // the first, and the way home
}

TEST(Travel, RunsStraightUnderAFillOrJumpsWhenAsked) {
  EmbObject t = tatami("T", rect(0, 0, 10, 10), {blk({{1, 1}, {9, 1}}, StitchKind::Underlay), blk({{9, 7}, {1, 7}}, StitchKind::Underlay)});
  tavelo::pattern::Pattern p = plan(design_of({t}));
  EXPECT_EQ(count_kind(p, tavelo::pattern::Cmd::Stitch, StitchKind::Travel), 3u);
  for (std::size_t i = 1; i < p.stitches.size(); ++i) {
    if (p.metas[i].kind == StitchKind::Travel && p.stitches[i].cmd == tavelo::pattern::Cmd::Stitch) {
      EXPECT_LE(std::abs(p.stitches[i].y - p.stitches[i - 1].y), 20);
    }
  }
  EXPECT_EQ(p.count(tavelo::pattern::Cmd::Trim), 1u);
  t.seq.travel = design::params::Travel::Jump;
  p = plan(design_of({t}));
  EXPECT_EQ(count_kind(p, tavelo::pattern::Cmd::Stitch, StitchKind::Travel), 0u);
  EXPECT_EQ(p.count(tavelo::pattern::Cmd::Trim), 2u);
}

TEST(Travel, ShortMovesJumpWithoutATrim) {
  const tavelo::pattern::Pattern p = plan(design_of({obj("A", {blk({{0, 0}, {5, 0}}), blk({{7.5, 0}, {10, 0}})})}));
  EXPECT_EQ(p.count(tavelo::pattern::Cmd::Trim), 1u);
  EXPECT_EQ(cmds(p)[2 + 4 + 1], tavelo::pattern::Cmd::Jump);  // after the jump in, the stitch, the tie-in and the block
  EXPECT_EQ(p.stitches[7], (tavelo::pattern::Stitch{75, 0, tavelo::pattern::Cmd::Jump}));
  EXPECT_EQ(p.stitches[8], (tavelo::pattern::Stitch{75, 0, tavelo::pattern::Cmd::Stitch}));
  EXPECT_EQ(p.metas[8], (tavelo::pattern::Meta{0, StitchKind::Top}));
}

// The rectangle's outline with a point every 0.02 mm, each side's points swaying
// 0.004 mm off the straight line, as a traced outline's do.
std::vector<Node> swaying_rect(double x0, double y0, double x1, double y1) {
  const Pt corners[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  std::vector<Node> out;
  for (int side = 0; side < 4; ++side) {
    const Pt a = corners[side], b = corners[(side + 1) % 4];
    const Pt normal = Pt{a.y - b.y, b.x - a.x} * (1.0 / Pt::dist(a, b));
    const int n = static_cast<int>(std::ceil(Pt::dist(a, b) / 0.02));
    for (int k = 0; k < n; ++k) out.push_back(Node::corner(a + (b - a) * (k / double(n)) + normal * (k % 2 == 0 ? 0.0 : 0.004)));
  }
  return out;
}

TEST(Travel, HiddenRoutesAcrossEarlierFillsMayShowOnlyALittle) {
  // Two dense fills side by side, the needle at the end of the second, the next object
  // starting in the first: across a gap of 0.4 mm the route is hidden enough; across
  // 1.2 mm it is refused and the move is a trimmed jump. Outlines of thousands of points
  // that only sway about their sides decide as their four corners do.
  for (const bool swaying : {false, true}) {
    for (const double gap : {0.4, 1.2}) {
      SCOPED_TRACE(testing::Message() << "gap " << gap << (swaying ? ", swaying outlines" : ""));
      const double x = 10 + gap;
      const auto outline = swaying ? swaying_rect : rect;
      const Design d = design_of({tatami("F1", outline(0, 0, 10, 10), {blk({{1, 5}, {9, 5}})}),
                                  tatami("F2", outline(x, 0, x + 10, 10), {blk({{x + 1, 5}, {x + 9, 5}})}),
                                  obj("Run", {blk({{2, 8}, {8, 8}})})});
      Sewing s;
      s.ties = false;
      const tavelo::pattern::Pattern p = plan(d, s);
      std::size_t trims = 0, travel = 0;
      for (const std::size_t i : between(p, 1, 2)) {
        trims += p.stitches[i].cmd == tavelo::pattern::Cmd::Trim;
        travel += p.stitches[i].cmd == tavelo::pattern::Cmd::Stitch && p.metas[i].kind == StitchKind::Travel;
      }
      EXPECT_EQ(trims, gap < 1 ? 0u : 1u);
      EXPECT_EQ(travel > 0, gap < 1);
    }
  }
}

TEST(Travel, HidingAreasKeepTheirOutlinesWithFewerPoints) {
  EmbObject column = obj("Column", {}, 0, Style::Satin);
  column.shape = design::Column{{Node::corner({0, 0}), Node{{10, 6}, design::NodeKind::Curve, std::nullopt, std::nullopt}, Node::corner({20, 0})},
                                {Node::corner({0, 2}), Node{{10, 8}, design::NodeKind::Curve, std::nullopt, std::nullopt}, Node::corner({20, 2})},
                                {}};
  std::vector<Node> broken = rect(0, 0, 5, 5);
  broken.insert(broken.begin() + 2, Node::corner({5, std::numeric_limits<double>::quiet_NaN()}));
  struct Case {
    const char* name;
    EmbObject object;
    std::size_t most_points;  // what the thinned outline may keep; 0: the outline as it is
  };
  const Case cases[] = {
      {"a circle of 2,000 points", tatami("Circle", test_support::nodes::circle({0, 0}, 8, 2000), {}), 200},
      {"a column between curved rails", column, 150},
      {"a square", tatami("Square", rect(0, 0, 5, 5), {}), 0},
      {"a ring with a point that is not a number", tatami("Broken", broken, {}), 0},
  };
  const auto same = [](Pt p, Pt q) { return (p.x == q.x || (std::isnan(p.x) && std::isnan(q.x))) && (p.y == q.y || (std::isnan(p.y) && std::isnan(q.y))); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto full = design::area_rings(c.object);
    const auto thinned = hiding_area(c.object);
    ASSERT_TRUE(full && thinned);
    ASSERT_EQ(thinned->size(), full->size());
    for (std::size_t r = 0; r < full->size(); ++r) {
      const geom::Ring& a = (*full)[r];
      const geom::Ring& b = (*thinned)[r];
      if (c.most_points == 0) {
        ASSERT_EQ(b.size(), a.size());
        for (std::size_t k = 0; k < a.size(); ++k) EXPECT_TRUE(same(a[k], b[k])) << k;
        continue;
      }
      EXPECT_LE(b.size(), c.most_points);
      // The kept points are the outline's own, in its order, and every point left out
      // lies within a hundredth of a millimetre of the line through those kept.
      std::size_t at = 0;
      for (const Pt q : b) {
        while (at < a.size() && !same(a[at], q)) ++at;
        ASSERT_LT(at, a.size()) << "a point that is not the outline's own: " << q.x << ", " << q.y;
      }
      for (const Pt q : a) {
        double nearest = std::numeric_limits<double>::infinity();
        for (std::size_t k = 0; k < b.size(); ++k) nearest = std::fmin(nearest, geom::dist_to_segment(q, b[k], b[(k + 1) % b.size()]));
        EXPECT_LE(nearest, 0.01 + 1e-12) << q.x << ", " << q.y;
      }
    }
  }
  // Objects without area rings hide nothing either way.
  EXPECT_FALSE(hiding_area(obj("Open path", {})));
}

TEST(Travel, RunsStraightInsideASatinColumn) {
  EmbObject col = obj("Col", {blk({{1, 1.5}, {10, 1.5}}, StitchKind::Underlay), blk({{15, 1.5}, {19, 1.5}}, StitchKind::Underlay)},
                      0, Style::Satin);
  col.shape = design::Column{{Node::corner({0, 0}), Node::corner({20, 0})}, {Node::corner({0, 3}), Node::corner({20, 3})}, {}};
  const tavelo::pattern::Pattern p = plan(design_of({col}));
  EXPECT_EQ(count_kind(p, tavelo::pattern::Cmd::Stitch, StitchKind::Travel), 3u);
  EXPECT_EQ(p.count(tavelo::pattern::Cmd::Trim), 1u);
}

TEST(Travel, RoutesInsideTheObjectToALaterBlockFarAway) {
  // An L-shaped fill: the straight line between the blocks leaves the shape.
  std::vector<Node> ell{Node::corner({0, 0}), Node::corner({20, 0}), Node::corner({20, 4}),
                        Node::corner({4, 4}), Node::corner({4, 20}), Node::corner({0, 20})};
  const tavelo::pattern::Pattern p = plan(design_of({tatami("L", ell, {blk({{18, 2}, {10, 2}}, StitchKind::Underlay), blk({{2, 18}, {2, 10}}, StitchKind::Underlay)})}));
  EXPECT_GT(count_kind(p, tavelo::pattern::Cmd::Stitch, StitchKind::Travel), 0u);
  EXPECT_EQ(p.count(tavelo::pattern::Cmd::Trim), 1u);
}

TEST(Travel, BranchesIntoTheNextObjectOfTheSameThread) {
  // The fill ends inside the lower bar of the next, L-shaped one; the straight line to
  // its first stitch leaves it, a route along the bar does not.
  EmbObject a = tatami("A", rect(0, 0, 10, 10), {blk({{1, 1.5}, {9.5, 1.5}})});
  a.seq.branch = true;
  std::vector<Node> ell{Node::corner({9, 0}), Node::corner({19, 0}), Node::corner({19, 10}),
                        Node::corner({15, 10}), Node::corner({15, 3}), Node::corner({9, 3})};
  EmbObject b = tatami("B", ell, {blk({{17, 9}, {17, 4}})});
  b.params.spacing = 2.0;
  const tavelo::pattern::Pattern p = plan(design_of({a, b}));
  EXPECT_EQ(p.count(tavelo::pattern::Cmd::Trim), 1u);
  EXPECT_GT(count_kind(p, tavelo::pattern::Cmd::Stitch, StitchKind::Travel), 0u);
  a.seq.branch = false;
  EXPECT_EQ(plan(design_of({a, b})).count(tavelo::pattern::Cmd::Trim), 2u);
  // A stop after the first object ends the branch.
  a.seq.branch = true;
  a.seq.stop_after = true;
  EXPECT_EQ(plan(design_of({a, b})).count(tavelo::pattern::Cmd::Trim), 2u);
}

// ---- whole designs, generated ----

Design generated(std::vector<std::pair<design::Shape, Style>> shapes, std::vector<std::uint64_t> threads) {
  Design d = Design::make_default();
  for (std::size_t i = 0; i < shapes.size(); ++i) d.add(std::move(shapes[i].first), shapes[i].second, ThreadIndex{threads[i]});
  lettering::FontCache fonts;
  stitch::ensure_cache(d, fonts);
  return d;
}

design::Shape line(std::vector<Pt> pts) {
  design::Path path;
  for (const Pt q : pts) path.nodes.push_back(Node::corner(q));
  return path;
}

// Satin lines of one object each, made by the generators: the moves between their
// underlay passes and on to the top stitching, often longer than the trim length across
// the line, run under the top stitching still to come, so the one trim left is the one
// ending the design; every travel stitch stays on the line's band.
TEST(PlanSatinLine, SewsItsPassesAsOneThreadUnderItsOwnStitching) {
  using design::params::UnderlayKind;
  using design::params::UnderlayLayer;
  const UnderlayLayer centre{UnderlayKind::Center, 0.0, 2.0, 0.0, 2.0};
  const UnderlayLayer edge{UnderlayKind::Edge, 0.4, 2.0, 0.0, 2.5};
  const UnderlayLayer zigzag{UnderlayKind::Zigzag, 0.5, 2.0, 0.0, 2.5};
  std::vector<Pt> arc, ring;
  for (int k = 0; k <= 12; ++k) arc.push_back({20 * std::cos(std::numbers::pi * k / 12), 20 * std::sin(std::numbers::pi * k / 12)});
  for (int k = 0; k < 16; ++k) ring.push_back({15 * std::cos(std::numbers::pi * k / 8), 15 * std::sin(std::numbers::pi * k / 8)});
  struct Case {
    const char* name;
    std::vector<Pt> centre;
    bool closed;
    double width;
    std::vector<UnderlayLayer> underlay;
    std::size_t trims;
    bool area = false;  // the line is the one ring of an area sewn as a satin line
    // The object's travel setting and the design's hidden travel: a person who asks for
    // jumps, or for no hidden travel, gets the trims.
    design::params::Travel travel = design::params::Travel::Auto;
    bool hidden = true;
  };
  const Case cases[] = {
      {"a straight line 5.5 mm wide, edge run and zigzag", {{0, 0}, {40, 0}}, false, 5.5, {edge, zigzag}, 1},
      {"a straight line 8 mm wide, edge run only", {{0, 0}, {40, 0}}, false, 8.0, {edge}, 1},
      // The centre run ends at the far end, the edge run starts back at the near one.
      {"a straight line 8 mm wide, centre run, edge run and zigzag", {{0, 0}, {40, 0}}, false, 8.0, {centre, edge, zigzag}, 1},
      {"a half circle 5.5 mm wide", arc, false, 5.5, {edge, zigzag}, 1},
      {"a line with sharp corners 8 mm wide", {{0, 0}, {10, 10}, {20, 0}, {30, 10}, {40, 0}}, false, 8.0, {edge, zigzag}, 1},
      {"a closed ring 8 mm wide", ring, true, 8.0, {edge, zigzag}, 1},
      {"an area's ring sewn as a satin line 8 mm wide", ring, true, 8.0, {centre, edge, zigzag}, 1, true},
      // The centre run ends at the hairpin's far end and the edge run starts at its near
      // end: the straight way between them crosses the bare fabric between the legs.
      {"a hairpin whose legs lie 20 mm apart", {{0, 0}, {30, 0}, {30, 20}, {0, 20}}, false, 5.5, {centre, edge}, 2},
      {"a straight line whose travel is set to jump", {{0, 0}, {40, 0}}, false, 5.5, {edge, zigzag}, 2, false, design::params::Travel::Jump},
      {"a straight line in a design without hidden travel", {{0, 0}, {40, 0}}, false, 5.5, {edge, zigzag}, 2, false, design::params::Travel::Auto, false},
  };
  lettering::FontCache fonts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Design d = Design::make_default();
    design::params::Params params = design::params::Params::for_style(Style::Satin);
    params.width = c.width;
    params.underlay = c.underlay;
    std::vector<Node> nodes;
    for (const Pt q : c.centre) nodes.push_back(Node::corner(q));
    if (c.area) {
      d.add_with(design::Area{{std::move(nodes)}}, Style::Satin, params, ThreadIndex{0});
    } else {
      d.add_with(design::Path{std::move(nodes), c.closed}, Style::Satin, params, ThreadIndex{0});
    }
    d.objects[0].seq.travel = c.travel;
    d.sewing.hidden_travel = c.hidden;
    stitch::ensure_cache(d, fonts);
    ASSERT_GE(d.objects[0].cached_blocks->size(), c.underlay.size() + 1);
    const tavelo::pattern::Pattern p = plan(d, d.sewing);
    EXPECT_EQ(p.count(tavelo::pattern::Cmd::Trim), c.trims);
    // Each travel stitch, sampled along its length, lies within the line's half width
    // and the half millimetre the top stitching's pull and the thread reach past it.
    const double reach = c.width / 2 + 0.5 + 0.05;
    // Travel across a gap up to the sewing gap is sewn whatever the settings; the runs
    // that take the place of trims are longer than the trim length.
    double run = 0, longest_run = 0;
    for (std::size_t i = 1; i < p.stitches.size(); ++i) {
      if (p.stitches[i].cmd != tavelo::pattern::Cmd::Stitch || p.metas[i].kind != StitchKind::Travel) {
        run = 0;
        continue;
      }
      const Pt a = to_mm(Units{p.stitches[i - 1].x, p.stitches[i - 1].y});
      const Pt b = to_mm(Units{p.stitches[i].x, p.stitches[i].y});
      for (int k = 0; k <= 4; ++k) {
        const Pt q = a + (b - a) * (k / 4.0);
        EXPECT_LE(geom::dist_to_polyline(q, c.centre, c.closed), reach) << "travel at record " << i;
      }
      run += Pt::dist(a, b);
      longest_run = std::fmax(longest_run, run);
    }
    EXPECT_EQ(longest_run > d.sewing.trim_len, c.travel == design::params::Travel::Auto && c.hidden) << longest_run;
  }
}

std::filesystem::path golden(const std::string& name) {
  return std::filesystem::path(TAVELO_TEST_DATA_DIR) / "stitch" / "plan" / (name + ".txt");
}

void expect_golden_plan(const Design& d, const std::string& name) {
  const tavelo::pattern::Pattern p = plan(d, d.sewing);
  test_support::expect_golden(dump(p), golden(name));
}

TEST(PlanGolden, Run) {
  expect_golden_plan(generated({{line({{-10, 0}, {0, 5}, {10, 0}}), Style::Run}, {line({{-10, 10}, {10, 10}}), Style::Bean}}, {0, 1}), "run");
}

TEST(PlanGolden, Satin) {
  design::Column col{{Node::corner({0, 0}), Node::corner({15, 0})}, {Node::corner({0, 4}), Node::corner({15, 4})}, {}};
  expect_golden_plan(generated({{col, Style::Satin}, {line({{0, 10}, {10, 10}}), Style::Satin}}, {0, 0}), "satin");
}

TEST(PlanGolden, Fill) {
  expect_golden_plan(generated({{design::Area{{rect(0, 0, 8, 6)}}, Style::Tatami}}, {2}), "fill");
}

TEST(PlanGolden, AppliqueWithItsStops) {
  Design d = generated({{design::Area{{rect(0, 0, 12, 12)}}, Style::Applique}}, {1});
  ASSERT_GE(d.objects[0].cached_blocks->size(), 2u);
  const tavelo::pattern::Pattern p = plan(d, d.sewing);
  EXPECT_GE(p.count(tavelo::pattern::Cmd::Stop), 1u);
  expect_golden_plan(d, "applique");
}

TEST(PlanGolden, ArrayOfCopies) {
  Design d = generated({{line({{0, 0}, {4, 0}, {4, 4}}), Style::Run}}, {0});
  design::ArrayRec a;
  a.id = ObjectId{100};
  a.members = {d.objects[0].id};
  a.layout.columns = 2;
  a.offsets = {{0, 0}, {100, 0}, {0, 100}, {100, 100}};
  a.skipped = {2};
  d.arrays.push_back(a);
  const tavelo::pattern::Pattern p = plan(d, d.sewing);
  EXPECT_EQ(count_kind(p, tavelo::pattern::Cmd::Stitch, StitchKind::Top), 3 * count_kind(plan(generated({{line({{0, 0}, {4, 0}, {4, 4}}), Style::Run}}, {0})), tavelo::pattern::Cmd::Stitch, StitchKind::Top));
  expect_golden_plan(d, "array");
}

TEST(PlanGolden, StageGroup) {
  Design d = generated({{design::Area{{rect(0, 0, 10, 10)}}, Style::Applique},
                        {design::Area{{rect(20, 0, 30, 10)}}, Style::Applique}},
                       {1, 1});
  d.stage_groups.push_back({ObjectId{100}, {d.objects[0].id, d.objects[1].id}});
  const tavelo::pattern::Pattern p = plan(d, d.sewing);
  for (const auto& n : p.pause_notes) EXPECT_NE(n.text.find("(all 2)"), std::string::npos) << n.text;
  EXPECT_FALSE(p.pause_notes.empty());
  expect_golden_plan(d, "stage_group");
}

TEST(PlanFiles, DstKeepsTheNeedlePoints) {
  const Design d = generated({{design::Area{{rect(-20, -20, 0, 0)}}, Style::Tatami},
                              {line({{5, 5}, {40, 30}}), Style::Run},
                              {design::Column{{Node::corner({-30, 10}), Node::corner({-10, 30})}, {Node::corner({-27, 10}), Node::corner({-7, 30})}, {}}, Style::Satin}},
                             {0, 1, 0});
  const tavelo::pattern::Pattern p = plan(d, d.sewing);
  const auto bytes = formats::write(formats::Format::Dst, p, "plan");
  ASSERT_TRUE(bytes) << bytes.error().message;
  const auto back = formats::read(formats::Format::Dst, *bytes);
  ASSERT_TRUE(back) << back.error().message;
  const auto sewn = [](const tavelo::pattern::Pattern& x) {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (const auto& s : x.stitches) {
      if (s.cmd == tavelo::pattern::Cmd::Stitch) out.emplace_back(s.x, s.y);
    }
    return out;
  };
  EXPECT_EQ(sewn(*back), sewn(p));
  EXPECT_EQ(back->count(tavelo::pattern::Cmd::ColorChange), p.count(tavelo::pattern::Cmd::ColorChange) + p.count(tavelo::pattern::Cmd::Stop));
}

// Planning a design is generating what has no cache, then assembling under the design's
// own sewing; an object that has its cache keeps it.
TEST(PlanDesign, GeneratesWhatHasNoCacheThenSewsUnderTheDesignsSewing) {
  Design d = Design::make_default();
  d.add(design::Area{{rect(0, 0, 10, 8)}}, Style::Tatami, ThreadIndex{0});
  d.add(line({{20, 0}, {30, 5}}), Style::Run, ThreadIndex{1});
  d.sewing.ties = false;
  d.sewing.return_to_start = false;
  Design by_hand = d.clone();
  lettering::FontCache fonts;
  stitch::ensure_cache(by_hand, fonts);
  tavelo::pattern::Pattern want;
  assemble(want, by_hand, by_hand.sewing);

  for (const unsigned threads : {1u, 3u}) {
    Design planned = d.clone();
    EXPECT_EQ(dump(tavelo::stitch::plan_design(planned, fonts, threads)), dump(want)) << threads;
    for (const EmbObject& o : planned.objects) EXPECT_TRUE(o.cached_blocks) << threads;
  }
  Design own = d.clone();
  EXPECT_EQ(dump(tavelo::stitch::plan_design(own)), dump(want));
  EXPECT_NE(dump(plan(by_hand, Sewing{})), dump(want));  // the design's sewing, not a default one

  const auto hand = std::make_shared<const std::vector<Block>>(std::vector{blk({{20, 0}, {25, 0}})});
  Design partly = d.clone();
  partly.objects[1].cached_blocks = hand;
  by_hand.objects[1].cached_blocks = hand;
  EXPECT_EQ(dump(tavelo::stitch::plan_design(partly)), dump(plan(by_hand, by_hand.sewing)));
  EXPECT_EQ(partly.objects[1].cached_blocks, hand);
}

// ---- planning again from where a change begins ----

// A random design of fills (some with a hole), satin and run lines of three threads
// crossing each other, with random trims, branching, entries and stops.
Design random_design(std::mt19937& rng, lettering::FontCache& fonts) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  Design d = Design::make_default();
  const int count = 14 + static_cast<int>(10 * u(rng));
  for (int i = 0; i < count; ++i) {
    const double x = 60 * u(rng), y = 60 * u(rng), w = 4 + 16 * u(rng), h = 4 + 16 * u(rng);
    const auto thread = ThreadIndex{u(rng) < 0.6 ? 0u : u(rng) < 0.7 ? 1u : 2u};
    const double kind = u(rng);
    if (kind < 0.5) {
      design::Area area{{rect(x, y, x + w, y + h)}};
      if (u(rng) < 0.3) area.rings.push_back(rect(x + w * 0.3, y + h * 0.3, x + w * 0.6, y + h * 0.6));
      d.add(std::move(area), Style::Tatami, thread);
    } else {
      d.add(line({{x, y}, {x + w, y + h * 0.5}, {x + w * 0.3, y + h}}), kind < 0.75 ? Style::Satin : Style::Run, thread);
    }
    auto& seq = d.objects.back().seq;
    seq.branch = u(rng) < 0.5;
    seq.trim = u(rng) < 0.15 ? Trim::Always : u(rng) < 0.1 ? Trim::Never : Trim::Auto;
    if (u(rng) < 0.15) seq.entry = Pt{x + w, y + h};
    seq.stop_after = u(rng) < 0.05;
    // What the digitizer makes: the crowding rules of rev objects apply.
    if (u(rng) < 0.6) d.objects.back().params.rev = 1;
  }
  stitch::ensure_cache(d, fonts);
  return d;
}

TEST(PlanAgain, ABranchingTravelFollowsALaterObjectReshaped) {
  // The first fill branches into the second across a bar sewn after both. Moving the
  // bar changes the way, though the ends and the objects gathered stay the same.
  EmbObject a = tatami("A", rect(0, 0, 10, 10), {blk({{1, 5}, {9.5, 5}})});
  a.seq.branch = true;
  EmbObject b = tatami("B", rect(30, 0, 40, 10), {blk({{30.5, 5}, {39, 5}})});
  const auto bar = [](double y) { return tatami("C", rect(8, y, 32, y + 2), {blk({{9, y + 1}, {31, y + 1}})}); };
  Design d = design_of({a, b, bar(4)});
  Assembly kept(d, d.sewing);
  tavelo::pattern::Pattern got;
  kept.run(got, 0, 0);
  ASSERT_EQ(got, plan(d, d.sewing));
  ASSERT_GT(count_kind(got, tavelo::pattern::Cmd::Stitch, StitchKind::Travel), 0u);
  for (const double y : {0.5, 7.5, 4.0}) {
    d.objects[2] = bar(y);
    d.objects[2].id = ObjectId{3};
    kept.run(got, 2, 2);
    EXPECT_EQ(got, plan(d, d.sewing)) << "bar at " << y;
  }
}

TEST(PlanAgain, EveryRunEqualsTheWholePlan) {
  // Random designs changed again and again from a random object on: their sewing
  // settings (stops among them), the order of the objects after it, an object's shape and visibility, the
  // objects after it dropped; each run of the kept plan against a whole plan.
  lettering::FontCache fonts;
  std::mt19937 rng(2053);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::size_t resumed = 0;
  for (int design_no = 0; design_no < 10; ++design_no) {
    Design d = random_design(rng, fonts);
    Assembly kept(d, d.sewing);
    tavelo::pattern::Pattern got;
    kept.run(got, 0, 0);
    ASSERT_EQ(got, plan(d, d.sewing)) << design_no;
    for (int step = 0; step < 20; ++step) {
      const std::size_t n = d.objects.size();
      const auto k = static_cast<std::size_t>(u(rng) * static_cast<double>(n));
      std::size_t unchanged = k, reshaped = k;
      const double what = u(rng);
      auto& o = d.objects[k];
      if (what < 0.4) {
        o.seq.branch = !o.seq.branch;
        if (u(rng) < 0.5) o.seq.trim = o.seq.trim == Trim::Always ? Trim::Auto : Trim::Always;
        // A stop after an object ends the run of objects a branching travel may cross.
        if (u(rng) < 0.2) o.seq.stop_after = !o.seq.stop_after;
        reshaped = n;
      } else if (what < 0.55) {
        o.seq.entry = u(rng) < 0.5 ? std::nullopt : std::optional<Pt>(Pt{60 * u(rng), 60 * u(rng)});
        reshaped = n;
      } else if (what < 0.75) {
        std::shuffle(d.objects.begin() + static_cast<std::ptrdiff_t>(k), d.objects.end(), rng);
      } else if (what < 0.85) {
        o.shape = design::Area{{rect(60 * u(rng), 60 * u(rng), 70, 70)}};
        o.style = Style::Tatami;
        o.invalidate();
        stitch::ensure_cache(d, fonts);
      } else if (what < 0.9) {
        o.visible = !o.visible;
      } else if (what < 0.93 && n > 8 && k > n / 2) {
        d.objects.resize(k + 1);
      } else {
        unchanged = reshaped = n;  // nothing changed
      }
      kept.run(got, unchanged, reshaped);
      ASSERT_EQ(got, plan(d, d.sewing)) << design_no << " step " << step << " at " << k << " of " << n;
      resumed += unchanged > 0 ? 1 : 0;
    }
  }
  EXPECT_GT(resumed, 150u);
}

// A run told to stop part way leaves the last stitches as they were and the assembly
// whole: the next run sews on from where it stopped, after a further edit or none, and
// gives the whole plan. The share it reports rises to 1 in a run that ends.
TEST(PlanAgain, ARunStoppedPartWaySewsOnAsTheWholePlanWould) {
  lettering::FontCache fonts;
  std::mt19937 rng(911);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  struct Case {
    const char* name;
    int items_sewn;        // before it stops
    bool edit_after_stop;  // an object further on reshaped before the next run
  };
  const Case cases[] = {{"stopped at the first question", 0, false},
                        {"stopped after a few items", 3, false},
                        {"stopped after a few items, then edited", 3, true},
                        {"stopped near the end, then edited", 1000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Design d = random_design(rng, fonts);
    Assembly kept(d, d.sewing);
    tavelo::pattern::Pattern got;
    kept.run(got, 0, 0);
    const tavelo::pattern::Pattern before = got;
    // An edit from the third object on, then a run that stops.
    const std::size_t n = d.objects.size();
    std::shuffle(d.objects.begin() + 2, d.objects.end(), rng);
    int asked = 0;
    const int stop_at = std::min<int>(c.items_sewn, static_cast<int>(n) - 4);
    std::vector<float> shares;
    const bool ended = kept.run(got, 2, 2, [&](float share) {
      shares.push_back(share);
      return asked++ < stop_at;
    });
    ASSERT_FALSE(ended);
    EXPECT_EQ(got, before) << "a stopped run gives no stitches";
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_LT(shares.back(), 1.0f);

    std::size_t unchanged = n;
    if (c.edit_after_stop) {
      unchanged = n - 3;
      d.objects[unchanged].shape = design::Area{{rect(60 * u(rng), 60 * u(rng), 70, 70)}};
      d.objects[unchanged].style = Style::Tatami;
      d.objects[unchanged].invalidate();
      stitch::ensure_cache(d, fonts);
    }
    shares.clear();
    ASSERT_TRUE(kept.run(got, unchanged, unchanged, [&](float share) {
      shares.push_back(share);
      return true;
    }));
    EXPECT_EQ(got, plan(d, d.sewing));
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    ASSERT_FALSE(shares.empty());
    EXPECT_EQ(shares.back(), 1.0f);
  }
}

}  // namespace
