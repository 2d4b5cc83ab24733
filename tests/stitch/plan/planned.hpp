// The invariants every planned stitch list keeps, checked against the design it was
// planned from. Every test that plans a design runs its result through this.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "design/design.hpp"
#include "pattern/pattern.hpp"

namespace plan_test {

using tavelo::design::Design;
using tavelo::StitchKind;
using tavelo::pattern::Cmd;
using tavelo::pattern::no_object;
using tavelo::pattern::Pattern;

inline std::string at(std::size_t i) { return "record " + std::to_string(i); }

// `max_step` is the plan's longest record in units. Rev objects may join two steps when
// their too-short stitches go, so their moves get their shortest stitch more.
inline void expect_planned(const Pattern& p, const Design& d, std::int32_t max_step = 121) {
  const auto fault = tavelo::pattern::planned_fault(p);
  EXPECT_FALSE(fault) << *fault;
  if (fault || p.metas.size() != p.stitches.size()) return;
  EXPECT_EQ(p.metas.back(), (tavelo::pattern::Meta{no_object, StitchKind::Tie}));

  // Where each object's block points may land: every block point of each kind, moved by
  // every copy offset of an array the object belongs to.
  std::vector<std::set<std::tuple<int, std::int32_t, std::int32_t>>> allowed(d.objects.size());
  std::vector<std::set<std::size_t>> threads(d.objects.size());
  for (std::size_t i = 0; i < d.objects.size(); ++i) {
    const auto& o = d.objects[i];
    threads[i].insert(o.color.value);
    std::vector<std::pair<std::int32_t, std::int32_t>> shifts{{0, 0}};
    for (const auto& a : d.arrays) {
      if (std::find(a.members.begin(), a.members.end(), o.id) != a.members.end())
        shifts.insert(shifts.end(), a.offsets.begin(), a.offsets.end());
    }
    if (!o.cached_blocks) continue;
    for (const auto& b : *o.cached_blocks) {
      if (b.thread) threads[i].insert(b.thread->value);
      for (const auto& pt : b.points) {
        for (const auto& [sx, sy] : shifts)
          allowed[i].insert({static_cast<int>(b.kind), tavelo::pattern::to_units(pt.x) + sx,
                             tavelo::pattern::to_units(pt.y) + sy});
      }
    }
  }

  std::int32_t px = 0, py = 0;
  std::size_t block = 0;
  for (std::size_t i = 0; i < p.stitches.size(); ++i) {
    const auto& s = p.stitches[i];
    const auto& m = p.metas[i];
    ASSERT_TRUE(m.object == no_object || m.object < d.objects.size()) << at(i);
    const bool rev = m.object != no_object && d.objects[m.object].params.rev != 0;
    const double min_len = rev ? d.objects[m.object].params.min_len : 0.0;
    const std::int32_t limit = max_step + (min_len > 0.0 && min_len < 100.0 ? static_cast<std::int32_t>(std::ceil(min_len * 10)) : 0);
    EXPECT_LE(std::abs(s.x - px), limit) << at(i);
    EXPECT_LE(std::abs(s.y - py), limit) << at(i);
    switch (s.cmd) {
      case Cmd::Stitch:
      case Cmd::Jump: break;
      default:
        // Commands never move the frame.
        EXPECT_EQ(std::make_pair(s.x, s.y), std::make_pair(px, py)) << at(i);
        if (s.cmd != Cmd::Stop) {
          EXPECT_EQ(m.kind, StitchKind::Tie) << at(i);
        }
        break;
    }
    if (s.cmd == Cmd::Jump) {
      EXPECT_EQ(m.kind, StitchKind::Travel) << at(i);
    }
    if (s.cmd == Cmd::ColorChange) ++block;
    if (s.cmd == Cmd::Stitch && m.kind != StitchKind::Tie && m.kind != StitchKind::Travel) {
      ASSERT_NE(m.object, no_object) << at(i);
      ASSERT_LT(block, p.threads.size()) << at(i);
      EXPECT_TRUE(threads[m.object].contains(p.threads[block])) << at(i) << " is sewn in another object's thread";
      // Rev satins move crowded points aside; everything else sews its block points.
      // A long stitch is split into equal steps: a step lies on the line from the record
      // before it to the next block point.
      const auto on_block = [&](std::size_t j) {
        return allowed[m.object].contains({static_cast<int>(m.kind), p.stitches[j].x, p.stitches[j].y});
      };
      if (!rev && !on_block(i)) {
        std::size_t j = i + 1;
        while (j < p.stitches.size() && p.stitches[j].cmd == Cmd::Stitch && p.metas[j] == m && !on_block(j)) ++j;
        bool on_line = false;
        if (j < p.stitches.size() && p.stitches[j].cmd == Cmd::Stitch && p.metas[j] == m) {
          const double ax = px, ay = py, bx = p.stitches[j].x, by = p.stitches[j].y;
          const double len = std::hypot(bx - ax, by - ay);
          const double off = len > 0 ? std::abs((bx - ax) * (s.y - ay) - (by - ay) * (s.x - ax)) / len : 1e9;
          on_line = off <= 1.0;
        }
        EXPECT_TRUE(on_line) << at(i) << " at (" << s.x << ", " << s.y
                             << ") is no point of its object's blocks of that kind, nor a step towards one";
      }
    }
    px = s.x;
    py = s.y;
  }
  for (std::size_t b = 0; b < p.threads.size(); ++b) {
    const auto t = d.thread(tavelo::ThreadIndex{p.threads[b]});
    EXPECT_EQ(p.colours[b].name, t.name);
    EXPECT_EQ(p.colours[b].rgb, t.rgb);
  }
}

}  // namespace plan_test
