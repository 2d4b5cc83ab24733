// How the travel of a planned stitch list looks on the finished piece: what is sewn as
// travel, how much of it no later stitching covers, the longest such stretch of one
// travel run, and the trims and jumps that fall inside one object. Shared by the plan
// tests and the hole benchmarks, which read the same figures.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "geom/geom.hpp"
#include "pattern/pattern.hpp"

namespace travel_figures {

using tavelo::StitchKind;
using tavelo::pattern::Cmd;
using tavelo::pattern::Pattern;

struct Figures {
  double sewn = 0.0;          // mm of travel stitches
  double shown = 0.0;         // mm of them that no later stitch covers
  double over_sewn = 0.0;     // of `shown`, mm lying on stitches sewn before
  double longest_run = 0.0;   // mm shown by the worst single run of travel stitches
  std::size_t longest_at = 0;   // the record that ends it, for messages
  std::size_t inner_trims = 0;  // trims between two stitches of one object
  std::size_t inner_jumps = 0;  // jump records between two stitches of one object
  double outside = 0.0;       // mm of travel outside the given region (when one is given)
};

// A later stitch covers a travel point when it passes within about 0.25 mm of it (the
// spread of a thread lying over it): the same footprint the plan's own survey paints.
inline Figures measure(const Pattern& p, const tavelo::geom::Rings* inside = nullptr) {
  Figures f;
  const auto& st = p.stitches;
  if (st.empty()) return f;
  std::int32_t x0 = st[0].x, x1 = st[0].x, y0 = st[0].y, y1 = st[0].y;
  for (const auto& s : st) {
    x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
  }
  const std::int64_t w = x1 - x0 + 7, h = y1 - y0 + 7;
  std::vector<std::uint32_t> latest(static_cast<std::size_t>(w * h), 0), sewn(latest.size(), 0);
  const auto cell = [&](std::int32_t x, std::int32_t y) {
    return static_cast<std::size_t>((x - x0 + 3) + w * (y - y0 + 3));
  };
  const auto walk = [&](std::size_t i, auto&& at) {
    const std::int32_t dx = st[i].x - st[i - 1].x, dy = st[i].y - st[i - 1].y;
    const std::int32_t k = std::max({std::abs(dx), std::abs(dy), 1});
    for (std::int32_t s = 0; s <= k; ++s) at(st[i - 1].x + dx * s / k, st[i - 1].y + dy * s / k, s == k);
  };
  const auto segment = [&](std::size_t i) { return st[i].cmd == Cmd::Stitch && st[i - 1].cmd == Cmd::Stitch; };
  const auto travel = [&](std::size_t i) { return p.metas[i].kind == StitchKind::Travel; };
  for (std::size_t i = 1; i < st.size(); ++i) {
    if (!segment(i)) continue;
    const auto pos = static_cast<std::uint32_t>(i);
    walk(i, [&](std::int32_t x, std::int32_t y, bool) {
      for (int a = -2; a <= 2; ++a)
        for (int b = -2; b <= 2; ++b) {
          if (a * a + b * b > 6) continue;
          const std::size_t c = cell(x + a, y + b);
          latest[c] = std::max(latest[c], pos);
          if (!travel(i)) sewn[c] = pos;
        }
    });
  }
  double run = 0.0;
  for (std::size_t i = 1; i < st.size(); ++i) {
    if (!segment(i)) continue;
    if (!travel(i)) {
      run = 0.0;
      continue;
    }
    const double len = std::hypot(st[i].x - st[i - 1].x, st[i].y - st[i - 1].y) / 10.0;
    f.sewn += len;
    const std::int32_t k = std::max({std::abs(st[i].x - st[i - 1].x), std::abs(st[i].y - st[i - 1].y), 1});
    const double piece = len / k;
    const auto pos = static_cast<std::uint32_t>(i);
    walk(i, [&](std::int32_t x, std::int32_t y, bool last) {
      if (last) return;
      const std::size_t c = cell(x, y);
      if (inside && !tavelo::geom::point_in_rings({x / 10.0, y / 10.0}, *inside)) f.outside += piece;
      if (latest[c] > pos) return;
      f.shown += piece;
      run += piece;
      if (sewn[c] != 0 && sewn[c] < pos) f.over_sewn += piece;
    });
    if (run > f.longest_run) {
      f.longest_run = run;
      f.longest_at = i;
    }
  }
  // Trims and jumps between two stitches of the same object.
  std::size_t last_stitch = st.size();
  for (std::size_t i = 0; i < st.size(); ++i) {
    if (st[i].cmd != Cmd::Stitch) continue;
    if (last_stitch < st.size() && p.metas[last_stitch].object == p.metas[i].object) {
      for (std::size_t j = last_stitch + 1; j < i; ++j) {
        if (st[j].cmd == Cmd::Trim) ++f.inner_trims;
        if (st[j].cmd == Cmd::Jump) ++f.inner_jumps;
      }
    }
    last_stitch = i;
  }
  return f;
}

}  // namespace travel_figures
