/*
 * Checks how a pattern turns into a list of stops, each with its thread, note, stitch count and
 * needle, and pins the machine list. A Case holds threads, loaded codes, a needle count and a
 * command sequence; run builds a design and a pattern from it and calls needle_plan. A needle
 * comes from the thread's pin, from a loaded code that matches, or otherwise from rotation, and a
 * thread that returns gets the same needle again.
 */
#include "production/production.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavelo::production {
namespace production_test {
namespace {

using pattern::Cmd;
using pattern::Pattern;

constexpr Cmd S = Cmd::Stitch, J = Cmd::Jump, T = Cmd::Trim, P = Cmd::Stop, C = Cmd::ColorChange, E = Cmd::End;

TEST(Machines, SixFamiliesInTheirFixedOrder) {
  using formats::Format;
  const std::vector<Machine> expected{
      {"Poolin EOX (15 needles)", 1000, 15, Format::Dst},
      {"Poolin EOC05 / 06 / 07", 800, 1, Format::Dst},
      {"Brother / Baby Lock", 800, 1, Format::Pes},
      {"Janome / Elna", 800, 1, Format::Jef},
      {"Tajima / other multi-needle", 1000, 15, Format::Dst},
      {"Bernina / Melco", 800, 1, Format::Exp},
  };
  EXPECT_EQ(machines(), expected);
}

struct ThreadSpec {
  std::string code;
  // 0 means not pinned; another value is used as it stands, even above the machine's needle count.
  std::uint8_t pin = 0;
};

// One expected stop. thread is empty for a block past the pattern's thread list, and note is empty
// unless a stop or a noted colour change begins it.
struct Step {
  std::optional<std::size_t> thread;
  std::optional<std::string> note;
  std::uint64_t stitches;
  std::uint8_t needle;
};

struct Case {
  const char* name;
  std::vector<ThreadSpec> threads;
  // Entry i is the code loaded on needle i + 1. An empty entry matches no thread, not even one
  // without a code.
  std::vector<std::string> loaded;
  std::uint8_t needles;
  std::vector<Cmd> cmds;
  std::vector<std::size_t> blocks;  // Pattern.threads
  std::vector<std::pair<std::size_t, std::string>> notes;
  std::vector<Step> plan;
};

std::vector<NeedleStop> run(const Case& c) {
  design::Design d = design::Design::make_default();
  d.threads.clear();
  for (std::size_t i = 0; i < c.threads.size(); ++i) {
    design::Thread t = design::Thread::make("t" + std::to_string(i), {0, 0, 0});
    t.code = c.threads[i].code;
    t.needle = c.threads[i].pin;
    d.threads.push_back(t);
  }
  Pattern p;
  for (const Cmd cmd : c.cmds) p.stitches.push_back({0, 0, cmd});
  p.threads = c.blocks;
  for (const auto& [at, text] : c.notes) p.pause_notes.push_back({at, text});
  return needle_plan(d, p, c.needles, c.loaded);
}

TEST(NeedlePlan, Table) {
  // Three blocks of one stitch each, joined by colour changes.
  const std::vector<Cmd> three{S, T, C, S, T, C, S, E};
  const std::vector<Cmd> four{S, T, C, S, T, C, S, T, C, S, E};
  // With x, " cd8" and AB7 loaded, ab7 matches entry 2 and gets needle 3, while the leading blank
  // keeps Cd8 from matching, so it rotates to needle 1, which is free because no thread uses x. A
  // block without stitches is dropped unless its colour change has a note: in S T P S T C E index
  // 5 has one, so a stop with 0 stitches remains.
  const Case cases[] = {
      {"empty list", {{}}, {}, 15, {}, {}, {}, {}},
      {"only the end", {{}}, {}, 15, {E}, {0}, {}, {}},
      {"a block of jumps and trims vanishes", {{}, {}}, {}, 15, {S, T, C, J, T, C, S, E}, {0, 1, 0}, {},
       {{0, {}, 1, 1}, {0, {}, 1, 1}}},
      {"a stop is kept with its default note", {{}}, {}, 15, {S, S, T, P, S, E}, {0}, {},
       {{0, {}, 2, 1}, {0, "Stop", 1, 1}}},
      {"a thread coming back keeps its needle", {{}, {}}, {}, 15, three, {0, 1, 0}, {},
       {{0, {}, 1, 1}, {1, {}, 1, 2}, {0, {}, 1, 1}}},
      {"rotation skips a pinned needle", {{"", 1}, {}, {}}, {}, 15, three, {0, 1, 2}, {},
       {{0, {}, 1, 1}, {1, {}, 1, 2}, {2, {}, 1, 3}}},
      {"one needle for everything", {{}, {}, {}}, {}, 1, three, {0, 1, 2}, {},
       {{0, {}, 1, 1}, {1, {}, 1, 1}, {2, {}, 1, 1}}},
      {"no needles acts as one", {{}, {}}, {}, 0, three, {0, 1, 0}, {},
       {{0, {}, 1, 1}, {1, {}, 1, 1}, {0, {}, 1, 1}}},
      {"a loaded code keeps its needle and is skipped by rotation", {{""}, {"1801"}, {}}, {"", "1801"}, 15, three,
       {0, 1, 2}, {}, {{0, {}, 1, 1}, {1, {}, 1, 2}, {2, {}, 1, 3}}},
      {"codes ignore ASCII case only, and no blank is trimmed", {{"ab7"}, {"Cd8"}}, {"x", " cd8", "AB7"}, 15,
       three, {0, 1, 0}, {}, {{0, {}, 1, 3}, {1, {}, 1, 1}, {0, {}, 1, 3}}},
      {"every needle reserved: the counter's needle, then the next", {{"", 1}, {"", 2}, {}, {}}, {}, 2, four,
       {2, 3, 0, 1}, {}, {{2, {}, 1, 1}, {3, {}, 1, 2}, {0, {}, 1, 1}, {1, {}, 1, 2}}},
      {"a pin above the needle count is kept and never rotated to", {{"", 20}, {}, {}}, {}, 15, three, {0, 1, 2},
       {}, {{0, {}, 1, 20}, {1, {}, 1, 1}, {2, {}, 1, 2}}},
      {"pause notes on a stop and on a colour change", {{}, {}}, {}, 15, {S, T, P, S, T, C, E}, {0, 1},
       {{2, "Place the fabric"}, {5, "Change the hoop"}},
       {{0, {}, 1, 1}, {0, "Place the fabric", 1, 1}, {1, "Change the hoop", 0, 2}}},
      {"the first note at an index wins", {{}}, {}, 15, {S, T, P, S, E}, {0}, {{2, "first"}, {2, "second"}},
       {{0, {}, 1, 1}, {0, "first", 1, 1}}},
      {"blocks past the thread list have no thread and are chosen afresh", {{}}, {}, 15, three, {0}, {},
       {{0, {}, 1, 1}, {{}, {}, 1, 2}, {{}, {}, 1, 3}}},
      {"a thread index past the design's threads rotates once and is remembered", {{}}, {}, 15, three, {5, 0, 5},
       {}, {{5, {}, 1, 1}, {0, {}, 1, 2}, {5, {}, 1, 1}}},
      {"rotation wraps after the last needle", {{}, {}, {}}, {}, 2, three, {0, 1, 2}, {},
       {{0, {}, 1, 1}, {1, {}, 1, 2}, {2, {}, 1, 1}}},
  };
  for (const Case& c : cases) {
    const std::vector<NeedleStop> got = run(c);
    std::vector<NeedleStop> want;
    for (const Step& s : c.plan) {
      const std::optional<ThreadIndex> thread = s.thread ? std::optional(ThreadIndex{*s.thread}) : std::nullopt;
      want.push_back({thread, s.note, s.stitches, s.needle});
    }
    EXPECT_EQ(got, want) << c.name;
  }
}

TEST(NeedlePlan, MoreColoursThanNeedles) {
  // Seven threads on a four-needle machine: the rotation wraps, skipping the pinned
  // needle 2 and the loaded needle 4, and returning threads keep what they were given.
  Case c{"", {{"a"}, {"b", 2}, {"c"}, {"d"}, {"e"}, {"f"}, {"g"}}, {"", "", "", "D"}, 4, {}, {}, {}, {}};
  const std::vector<std::size_t> order{0, 1, 2, 3, 4, 5, 6, 0, 2};
  for (std::size_t i = 0; i < order.size(); ++i) {
    // Colour changes go between blocks only, so nine blocks get eight, and the entries of blocks
    // line up with them one to one.
    if (i > 0) c.cmds.insert(c.cmds.end(), {T, C});
    c.cmds.push_back(S);
    c.blocks.push_back(order[i]);
  }
  c.cmds.push_back(E);
  std::vector<std::uint8_t> needles;
  for (const NeedleStop& s : run(c)) needles.push_back(s.needle);
  // a takes 1, b its pin 2, c 3 and d the loaded 4. Then e wraps to 1, f skips 2 and takes 3, and
  // g skips 4 and wraps to 1. The returning a and c get 1 and 3 again.
  EXPECT_EQ(needles, (std::vector<std::uint8_t>{1, 2, 3, 4, 1, 3, 1, 1, 3}));
}

TEST(NeedlePlan, LoadedEntriesPastTheLastNeedleNumberAreIgnored) {
  // Position 256 would need needle 256, which a byte cannot hold; it must not wrap to 0.
  Case c{"", {{"far"}}, std::vector<std::string>(300, "x"), 15, {S, E}, {0}, {}, {}};
  // Entry 255 stands for needle 256 and entry 299 for needle 300, so neither match counts and the
  // thread rotates to needle 1.
  c.loaded[255] = "far";
  c.loaded[299] = "far";
  const auto plan = run(c);
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_EQ(plan[0].needle, 1);
  // Entry 254 is needle 255, the largest number that fits in a byte. It is accepted although the
  // machine has 15 needles, and the match ignores case.
  c.loaded[254] = "FAR";
  EXPECT_EQ(run(c)[0].needle, 255);
}

}  // namespace
}  // namespace production_test
}  // namespace tavelo::production
