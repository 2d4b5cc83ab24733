// The edges of a ring set met by rows of ascending y, for the scanline work of fills
// and rasters: each row looks only at the edges that can cross it, instead of every
// edge of every ring.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "geom/geom.hpp"

namespace tavelo::geom {

class RowSweep {
 public:
  struct Edge {
    Pt a;
    Pt b;
    double ylo;
    double yhi;
  };

  // Every edge of the rings of at least `min_points` points: from point k to point
  // k + 1 (the last to point 0), or with `backward` from point k to point k − 1 (point 0
  // to the last), so that each caller computes its crossings from the end its own
  // inside test starts from.
  RowSweep(std::span<const Ring> rings, std::size_t min_points, bool backward) {
    for (const Ring& ring : rings) {
      const std::size_t n = ring.size();
      if (n == 0 || n < min_points) continue;
      for (std::size_t k = 0; k < n; ++k) {
        const Pt a = ring[k];
        const Pt b = backward ? ring[(k + n - 1) % n] : ring[(k + 1) % n];
        const Edge e{a, b, std::min(a.y, b.y), std::max(a.y, b.y)};
        if (std::isnan(a.y) || std::isnan(b.y)) {
          loose_.push_back(e);
        } else if (a.y != b.y) {
          edges_.push_back(e);
        }
      }
    }
    std::sort(edges_.begin(), edges_.end(), [](const Edge& l, const Edge& r) { return l.ylo < r.ylo; });
  }

  // Calls visit(edge) for every edge with finite ends that row y crosses: ylo <= y <
  // yhi, which is (a.y <= y) != (b.y <= y) and equally (y < a.y) != (y < b.y). Edges
  // enter an active list when the rows reach their low end and leave it for good past
  // their high end, so rows must come in ascending order. Horizontal edges never cross.
  template <class Visit>
  void row(double y, Visit&& visit) {
    while (next_ < edges_.size() && edges_[next_].ylo <= y) active_.push_back(next_++);
    std::size_t keep = 0;
    for (const std::size_t i : active_) {
      const Edge& e = edges_[i];
      if (!(y < e.yhi)) continue;  // passed for good: rows only grow
      active_[keep++] = i;
      visit(e);
    }
    active_.resize(keep);
  }

  // The edges with a NaN end. They fit no window; the two forms of the crossing test
  // differ on them, so each caller tests them on every row by its own rule.
  std::span<const Edge> loose() const { return loose_; }

 private:
  std::vector<Edge> edges_;
  std::vector<Edge> loose_;
  std::vector<std::size_t> active_;
  std::size_t next_ = 0;
};

}  // namespace tavelo::geom
