// The geometry of one stitch object: an open or closed line, a filled region, a satin
// column, a piece of lettering or hand-placed stitches. Copies are deep.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "design/paths/node_path.hpp"
#include "design/lettering.hpp"
#include "design/records.hpp"
#include "geom/geom.hpp"

namespace tavelo::design {

using design::paths::Node;
using design::paths::NodeKind;

// A line through Bezier nodes; `closed` joins the last node back to the first.
struct Path {
  std::vector<Node> nodes;
  bool closed = false;

  friend bool operator==(const Path&, const Path&) = default;
};

// A filled region bounded by closed rings: the outlines and their holes.
struct Area {
  std::vector<std::vector<Node>> rings;

  friend bool operator==(const Area&, const Area&) = default;
};

// One rung: a point on or near the left rail, then one on or near the right rail.
using Rung = std::pair<geom::Pt, geom::Pt>;

// A satin column between two rails; the stitches turn along the person's rungs.
struct Column {
  std::vector<Node> left;
  std::vector<Node> right;
  std::vector<Rung> rungs;

  friend bool operator==(const Column&, const Column&) = default;
};

// A piece of lettering. The record lives in its own allocation so that the shape
// variant stays small; a copy duplicates it, so a copy never shares lettering.
struct Text {
  // These are made in design.cpp, as are the shape's below: making, copying and
  // comparing lettering, and copying, moving, comparing or dropping a variant of five
  // kinds, is costly to compile, and every unit that holds a design would make them again.
  Text();
  explicit Text(Lettering lettering);
  Text(const Text& other);
  Text(Text&&) noexcept;
  Text& operator=(const Text& other);
  Text& operator=(Text&&) noexcept;
  ~Text();

  // Never null: a moved-from Text reads as an empty record.
  const Lettering& lettering() const;
  Lettering& lettering();

  friend bool operator==(const Text& a, const Text& b);

 private:
  std::unique_ptr<Lettering> lettering_;
};

// Stitches placed by hand, sewn as they are.
struct Stitches {
  std::vector<ManualStitch> pts;

  friend bool operator==(const Stitches&, const Stitches&) = default;
};

// A view of one Bezier node list inside a shape, with its closed flag. It refers to
// the shape's own list: valid while the shape is alive and that list is not resized.
struct NodeListView {
  std::span<const Node> nodes;
  bool closed = false;
};
// The same for editing: the list itself, so nodes can be changed, added or removed.
struct NodeListMut {
  std::vector<Node>* nodes = nullptr;
  bool closed = false;
};

// The 2×2 part [[a, b], [c, d]] of an affine transform: (x, y) maps to
// (a·x + b·y, c·x + d·y) about the transform's centre.
using Matrix = std::array<std::array<double, 2>, 2>;

// Holds one of the five kinds; std::visit, std::get and std::holds_alternative work
// on it directly.
struct Shape : std::variant<Path, Area, Column, Text, Stitches> {
  using variant::variant;
  using variant::operator=;
  Shape();
  Shape(const Shape&);
  Shape(Shape&&) noexcept;
  Shape& operator=(const Shape&);
  Shape& operator=(Shape&&) noexcept;
  ~Shape();

  const variant& as_variant() const { return *this; }
  variant& as_variant() { return *this; }

  // A deep copy; the same as copying the value.
  Shape clone() const;

  // The positions of `nodes`, in order, without kinds and handles.
  static std::vector<geom::Pt> points(std::span<const Node> nodes);

  // The Bezier node lists: a Path's nodes (its own closed flag), every ring of an Area
  // (closed), a Column's left then right rail (open); none for Text and Stitches.
  std::vector<NodeListView> node_lists() const;
  std::vector<NodeListMut> node_lists_mut();
  // Every node as one list (copies): the node lists concatenated, the right rail of a
  // Column in its stored order; a Text gives one corner at its origin, Stitches one
  // corner per hand-placed stitch.
  std::vector<Node> nodes() const;
  // The positions of `nodes()`.
  std::vector<geom::Pt> points() const;

  // An affine transform about (cx, cy): node points as points, stored handles as
  // vectors (absent handles stay absent). A Text scales its height and an arc's radius
  // by the length of the matrix's first column (at least 0.01) and turns with it.
  void transform(double cx, double cy, const Matrix& m);
  void translate(double dx, double dy);

  friend bool operator==(const Shape& a, const Shape& b);
};

}  // namespace tavelo::design
