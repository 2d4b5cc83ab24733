// The geometry of one stitch object: an open or closed line, a filled region, a satin
// column, a piece of lettering or hand-placed stitches. Copies are deep.
#pragma once

#include <memory>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "design/geometry.hpp"
#include "design/lettering.hpp"
#include "design/records.hpp"
#include "geom.hpp"

namespace tavelo::design {

using geometry::Node;
using geometry::NodeKind;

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
  Text() : lettering_(std::make_unique<Lettering>()) {}
  explicit Text(Lettering lettering) : lettering_(std::make_unique<Lettering>(std::move(lettering))) {}
  Text(const Text& other) : lettering_(std::make_unique<Lettering>(other.lettering())) {}
  Text(Text&&) noexcept = default;
  Text& operator=(const Text& other) {
    if (this != &other) lettering_ = std::make_unique<Lettering>(other.lettering());
    return *this;
  }
  Text& operator=(Text&&) noexcept = default;

  // Never null: a moved-from Text reads as an empty record.
  const Lettering& lettering() const;
  Lettering& lettering();

  friend bool operator==(const Text& a, const Text& b) { return a.lettering() == b.lettering(); }

 private:
  std::unique_ptr<Lettering> lettering_;
};

// Stitches placed by hand, sewn as they are.
struct Stitches {
  std::vector<ManualStitch> pts;

  friend bool operator==(const Stitches&, const Stitches&) = default;
};

// Holds one of the five kinds; std::visit, std::get and std::holds_alternative work
// on it directly.
struct Shape : std::variant<Path, Area, Column, Text, Stitches> {
  using variant::variant;
  using variant::operator=;

  const variant& as_variant() const { return *this; }
  variant& as_variant() { return *this; }

  // A deep copy; the same as copying the value.
  Shape clone() const { return *this; }

  // The positions of `nodes`, in order, without kinds and handles.
  static std::vector<geom::Pt> points(std::span<const Node> nodes);

  friend bool operator==(const Shape& a, const Shape& b) { return a.as_variant() == b.as_variant(); }
};

}  // namespace tavelo::design
