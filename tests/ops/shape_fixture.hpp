// Small designs the shape operations' tests build on: squares and circles as node rings,
// objects with a stand-in cache so that dropped caches show, and the one font cache.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "design/design.hpp"
#include "design/shape.hpp"
#include "geom/geom.hpp"
#include "lettering/lettering.hpp"
#include "polyops/polyops.hpp"
#include "block/block.hpp"
#include "support/ids.hpp"
#include "support/shapes.hpp"

namespace ops_fixture {

using tavelo::ObjectId;
using tavelo::design::Node;

// The axis-aligned rectangle (x0, y0)-(x1, y1) as corner nodes, counter-clockwise on screen.
using test_support::nodes::rect;
using test_support::nodes::square;

// Corner nodes through the points, in order.
inline std::vector<Node> corners(std::vector<tavelo::geom::Pt> pts) { return tavelo::design::paths::corners(pts); }

// A circle as a polygon of corner nodes, fine enough that its area is within 0.1 % of πr².
inline std::vector<Node> circle(double cx, double cy, double r, int n = 96) { return test_support::nodes::circle({cx, cy}, r, n); }

inline tavelo::design::EmbObject object(std::uint64_t id, tavelo::design::Shape shape, std::string name = "",
                                        tavelo::design::params::Style style = tavelo::design::params::Style::Tatami) {
  tavelo::design::EmbObject o;
  o.id = ObjectId{id};
  o.name = name.empty() ? "Object " + std::to_string(id) : std::move(name);
  o.shape = std::move(shape);
  o.style = style;
  o.params = tavelo::design::params::Params::for_style(style);
  o.cached_blocks = std::make_shared<const std::vector<tavelo::Block>>();
  return o;
}

// Appends a bare object of the style (default parameters) with the next id and a stand-in
// cache, and gives its id.
inline ObjectId add(tavelo::design::Design& d, tavelo::design::Shape shape, tavelo::design::params::Style style) {
  tavelo::design::EmbObject o;
  o.id = ObjectId{d.objects.size() + 1};
  o.shape = std::move(shape);
  o.style = style;
  o.cached_blocks = std::make_shared<const std::vector<tavelo::Block>>();
  d.objects.push_back(std::move(o));
  return d.objects.back().id;
}

// A design whose counter starts past every id the test uses.
inline tavelo::design::Design design_with(std::vector<tavelo::design::EmbObject> objects, std::uint64_t next = 100) {
  tavelo::design::Design d;
  d.objects = std::move(objects);
  d.next_id = ObjectId{next};
  return d;
}

inline std::vector<std::uint64_t> ids_of(const tavelo::design::Design& d) {
  std::vector<std::uint64_t> out;
  for (const auto& o : d.objects) out.push_back(o.id.value);
  return out;
}

// The even-odd area of an object's node rings, flattened.
inline double area_of(const tavelo::design::EmbObject& o) {
  tavelo::geom::Rings rings;
  for (auto& [points, closed] : o.paths()) rings.push_back(points);
  return tavelo::polyops::area(rings);
}

inline tavelo::lettering::FontCache fonts() {
  return tavelo::lettering::FontCache([] { return std::vector<std::filesystem::path>{}; });
}

}  // namespace ops_fixture
