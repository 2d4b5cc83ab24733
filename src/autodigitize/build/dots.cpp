/*
 * Places two rails on a circle, has new_object supply id and defaults, then overrides the
 * parameters.
 */
#include "autodigitize/build/dots.hpp"

#include <cmath>
#include <numbers>

#include "autodigitize/build/made.hpp"

namespace tavelo::autodigitize {

design::EmbObject satin_dot(double cx, double cy, double r, ThreadIndex thread, design::Design& design) {
  design::Column col;
  for (int side : {-1, 1}) {
    auto& rail = side < 0 ? col.left : col.right;
    for (int i = 0; i < 5; ++i) {
      // The angle runs from -90 to 90 degrees in steps of 45: i = 0 gives the point (cx, cy - r)
      // on both rails, i = 2 their widest places.
      const double t = (i * 0.25 - 0.5) * std::numbers::pi;
      rail.push_back(design::Node{geom::Pt{cx + side * r * std::cos(t), cy + r * std::sin(t)},
                                  design::NodeKind::Smooth, std::nullopt, std::nullopt});
    }
  }
  design::EmbObject dot = new_object(design, std::move(col), design::params::Style::Satin, thread);
  dot.params.underlay.clear();
  dot.params.spacing = 0.35;
  dot.params.pull_comp = 0.1;
  dot.name = "Dot";
  return dot;
}

}  // namespace tavelo::autodigitize
