// Designs the benchmarks share, so that figures measured by different programs speak of
// the same work.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "design/design.hpp"

namespace bench_designs {

using tavelo::design::Design;
using tavelo::design::Node;
using tavelo::design::Style;

inline std::vector<Node> square(double x, double y, double s) {
  return {Node::corner({x, y}), Node::corner({x + s, y}), Node::corner({x + s, y + s}), Node::corner({x, y + s})};
}

// A 10 x 20 grid of cells 54 mm apart; every tenth object starts a new thread, so the 20
// threads come in runs of ten objects, as digitized designs group them.
inline Design big_design() {
  Design d = Design::make_default();
  d.threads.clear();
  for (int t = 0; t < 20; ++t) {
    d.threads.push_back(tavelo::design::Thread::make("T" + std::to_string(t),
                                                     {static_cast<std::uint8_t>(t * 12), static_cast<std::uint8_t>(255 - t * 12), 90}));
  }
  for (int i = 0; i < 200; ++i) {
    const double x = -540.0 + (i % 20) * 54.0, y = -270.0 + (i / 20) * 54.0;
    const tavelo::ThreadIndex thread{static_cast<std::size_t>(i / 10)};
    switch (i % 4) {
      case 0:
      case 1: d.add(tavelo::design::Area{{square(x, y, 52.0)}}, Style::Tatami, thread); break;
      case 2: {
        tavelo::design::Column c{{Node::corner({x, y}), Node::corner({x + 26, y + 26})},
                                 {Node::corner({x + 6, y}), Node::corner({x + 28, y + 22})}, {}};
        d.add(c, Style::Satin, thread);
        break;
      }
      default:
        d.add(tavelo::design::Path{{Node::corner({x, y}), Node::corner({x + 28, y + 6}), Node::corner({x + 2, y + 28})}, false},
              Style::Run, thread);
        break;
    }
  }
  return d;
}

// `objects` closed paths of `nodes` smooth nodes each, as the design-file benchmarks load
// and save them.
inline Design closed_paths(int objects, int nodes) {
  Design d = Design::make_default();
  for (int o = 0; o < objects; ++o) {
    std::vector<Node> ring;
    for (int i = 0; i < nodes; ++i) {
      const double a = 2 * M_PI * i / nodes;
      Node n;
      n.p = tavelo::geom::Pt{o + 10 * std::cos(a), 10 * std::sin(a)};
      n.kind = tavelo::design::NodeKind::Smooth;
      ring.push_back(n);
    }
    d.add(tavelo::design::Path{std::move(ring), true}, Style::Run, tavelo::ThreadIndex{0});
  }
  return d;
}

}  // namespace bench_designs
