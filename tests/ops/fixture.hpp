// Builders shared by the object-operation tests: objects from shapes, a small design with
// a group, an array, hidden objects and a held reference, and the checks that a refused
// operation changed nothing and that undo takes an operation back exactly.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "design/design.hpp"
#include "design/design_json.hpp"
#include "history/history.hpp"
#include "support/ids.hpp"
#include "support/shapes.hpp"

namespace ops_test {

using tavelo::ObjectId;
using tavelo::ThreadIndex;
using tavelo::design::Design;
using tavelo::design::EmbObject;
using tavelo::design::Node;
using tavelo::design::Path;
using tavelo::geom::Pt;

// The axis-aligned square outline with corners (x, y) and (x + w, y + h).
// A rectangle by its corner and size.
inline std::vector<Node> rect(double x, double y, double w, double h) { return test_support::nodes::rect(x, y, x + w, y + h); }

inline std::vector<Node> line(std::vector<Pt> pts) {
  std::vector<Node> out;
  for (const Pt p : pts) out.push_back(Node::corner(p));
  return out;
}

// An object with a cache, so that tests can see whether an operation dropped it.
inline EmbObject object(std::uint64_t id, tavelo::design::Shape shape, std::optional<std::uint64_t> group = {}) {
  EmbObject o;
  o.id = ObjectId{id};
  o.name = "Object " + std::to_string(id);
  o.shape = std::move(shape);
  o.group = group;
  o.cached_blocks = std::make_shared<const std::vector<tavelo::Block>>();
  return o;
}

inline EmbObject outline(std::uint64_t id, double x, double y, double w, double h, std::optional<std::uint64_t> group = {}) {
  return object(id, Path{rect(x, y, w, h), true}, group);
}

// Ids 1..8, next id 100, a 100 × 100 mm hoop:
//   1, 2  a group (7) of two outlines      3  an array member (array 20, copies at 0 and +20 mm)
//   4     a plain outline                  5  a hidden object (visible off)
//   6     a reference held in place        7  a hidden cut line
//   8     an open line in thread 1
inline Design small_design() {
  Design d = Design::make_default();
  d.hoop.width = 100;
  d.hoop.height = 100;
  d.objects.push_back(outline(1, 0, 0, 10, 10, 7));
  d.objects.push_back(outline(2, 12, 0, 4, 4, 7));
  d.objects.push_back(outline(3, 30, 0, 5, 5));
  d.objects.push_back(outline(4, -20, -20, 6, 2));
  d.objects.push_back(outline(5, 0, 30, 3, 3));
  d.objects.back().visible = false;
  d.objects.push_back(outline(6, -40, 10, 5, 5));
  d.objects.back().set_role(tavelo::design::RoleKind::Reference);
  d.objects.push_back(outline(7, 40, 40, 2, 2));
  d.objects.back().set_role(tavelo::design::RoleKind::CutLine);
  d.objects.back().role->hidden = true;
  d.objects.push_back(object(8, Path{line({{0, 20}, {10, 20}, {10, 25}}), false}));
  d.objects.back().color = ThreadIndex{1};
  tavelo::design::ArrayRec a;
  a.id = ObjectId{20};
  a.members = {ObjectId{3}};
  a.offsets = {{0, 0}, {200, 0}};
  d.arrays.push_back(a);
  d.next_id = ObjectId{100};
  return d;
}

inline std::string text_of(const Design& d) { return zorl::core::json::to_text(d); }

// The design as the history stores it; an operation undone must give it back.
template <class Op>
void expect_undo_restores(Design d, Op op) {
  const std::string before = text_of(d);
  tavelo::history::History history(d);
  op(d);
  history.changed = true;
  ASSERT_TRUE(history.undo(d));
  EXPECT_EQ(text_of(d), before);
}

}  // namespace ops_test
