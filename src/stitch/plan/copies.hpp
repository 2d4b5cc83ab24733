// What the plan sews, in order: whole objects, and the pieces of array copies and stage
// groups that are sewn copy after copy or stage by stage, with the pauses between stages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/ids.hpp"
#include "design/design.hpp"
#include "geom/geom.hpp"
#include "block/block.hpp"

namespace tavelo::stitch::plan::copies {

using geom::Pt;

// Sew this design object whole from its cached blocks.
struct Object {
  std::size_t index = 0;

  friend bool operator==(const Object&, const Object&) = default;
};

// Sew these prepared blocks for an object, moved by a copy shift.
struct Piece {
  std::vector<Block> blocks;            // oriented already; an owned copy, never the cache
  std::optional<std::string> stop;      // pause before the piece, with this text
  std::size_t object = 0;               // position in the design's object list
  std::pair<std::int32_t, std::int32_t> shift{0, 0};  // 0.1 mm, added to every stitch
  bool whole = false;                   // every block of the object: its own stops apply

  friend bool operator==(const Piece&, const Piece&) = default;
};

using Item = std::variant<Object, Piece>;

// One member object with its oriented blocks.
using Part = std::pair<std::size_t, std::vector<Block>>;

// Stage number per block of every part, and the pause text that opens each later stage
// (stop text k opens stage k + 1).
struct StageTable {
  std::vector<std::vector<std::size_t>> numbers;
  std::vector<std::string> stops;

  friend bool operator==(const StageTable&, const StageTable&) = default;
};

// The sewn copies in serpentine order (a circle in index order) with their offsets.
std::vector<std::pair<std::size_t, design::CopyOffset>> copy_order(const design::ArrayRec& array);
// The visible members without a role that have cached blocks, in sewing order, each
// with its blocks oriented from no needle position.
std::vector<Part> oriented(const design::Design& design, std::span<const ObjectId> members);
// The convex outline of the points, collinear points dropped; two points or fewer as
// they are.
std::vector<Pt> hull(std::span<const Pt> points);
geom::BBox parts_box(std::span<const Part> parts);
// Whether two sewn copies overlap by more than 0.1 mm (boxes, then the hulls).
bool copies_overlap(const geom::BBox& box, std::span<const Pt> hull, const design::ArrayRec& array);
StageTable stages(const design::Design& design, std::span<const Part> parts);
std::vector<Item> array_items(const design::Design& design, const design::ArrayRec& array);
std::vector<Item> stage_group_items(const design::Design& design, const design::StageGroup& group);
// Every visible object in design order, an array or stage group sewn in full at the
// place of its first shown member.
std::vector<Item> items(const design::Design& design);

}  // namespace tavelo::stitch::plan::copies
