// Shapes and checks shared by the texture tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <vector>

#include "geom/geom.hpp"
#include "support/shapes.hpp"

namespace tavelo::stitch::textures::test {

using geom::Pt;
using geom::Ring;
using geom::Rings;

using test_support::rings::rect;

inline Ring disc(Pt c, double r, int n = 720) { return test_support::rings::circle(c, r, n); }

// A five-pointed star around c, outer radius r, inner radius r/2.
inline Ring star(Pt c, double r) {
  Ring out;
  for (int i = 0; i < 10; ++i) {
    const double a = std::numbers::pi * i / 5.0 - std::numbers::pi / 2.0;
    const double rr = i % 2 == 0 ? r : r / 2.0;
    out.push_back({c.x + rr * std::cos(a), c.y + rr * std::sin(a)});
  }
  return out;
}

// Inside the even-odd region, or on its boundary within `tol` (clipping snaps points
// to a fine grid, and stitches of a piece begin and end on the boundary).
inline bool inside_or_on(Pt p, const Rings& rings, double tol = 1e-4) {
  if (geom::point_in_rings(p, rings)) return true;
  for (const Ring& r : rings)
    if (geom::dist_to_polyline(p, r, true) <= tol) return true;
  return false;
}

// Every needle point of every run lies inside the shape; every run has two points or
// more and no NaN.
inline void expect_runs_inside(const std::vector<std::vector<Pt>>& runs, const Rings& rings,
                               const std::string& what) {
  for (std::size_t r = 0; r < runs.size(); ++r) {
    EXPECT_GE(runs[r].size(), 2u) << what << " run " << r;
    for (std::size_t i = 0; i < runs[r].size(); ++i) {
      const Pt p = runs[r][i];
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << what << " run " << r << " point " << i;
      EXPECT_TRUE(inside_or_on(p, rings)) << what << " run " << r << " point " << i << " at (" << p.x << ", "
                                          << p.y << ")";
    }
  }
}

// How much of the stitched path (the straight stitches between needle points, sampled
// every 0.05 mm) lies outside the shape by more than `tol`: a stitch may leave the shape
// between two needle points inside it, cutting across a hole's corner.
// How far inside a hole's edge a stitch may pass where it stands for needle points too
// close to sew: a twentieth of a millimetre, an eighth of the thread's width.
inline constexpr double short_stitch_reach = 0.05;

// The stitches shorter than the 0.3 mm the design checks warn of: they pile up and can
// break thread.
inline std::size_t short_stitches(const std::vector<std::vector<Pt>>& runs) {
  std::size_t n = 0;
  for (const auto& run : runs)
    for (std::size_t i = 1; i < run.size(); ++i)
      if (Pt::dist(run[i - 1], run[i]) < 0.3) ++n;
  return n;
}

inline double length_outside(const std::vector<std::vector<Pt>>& runs, const Rings& rings, double tol = 1e-3) {
  double out = 0.0;
  for (const auto& run : runs) {
    for (std::size_t i = 1; i < run.size(); ++i) {
      const Pt a = run[i - 1];
      const Pt b = run[i];
      const double len = Pt::dist(a, b);
      const int n = std::max(1, static_cast<int>(std::ceil(len / 0.05)));
      for (int k = 0; k < n; ++k) {
        const double t = (k + 0.5) / n;
        if (!inside_or_on(Pt{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, rings, tol)) out += len / n;
      }
    }
  }
  return out;
}

inline std::size_t point_count(const std::vector<std::vector<Pt>>& runs) {
  std::size_t n = 0;
  for (const auto& r : runs) n += r.size();
  return n;
}

}  // namespace tavelo::stitch::textures::test
