// One stitch object of a design: its geometry, stitch style and parameters, thread,
// place in the sewing sequence and links to other objects, with the two run-time
// caches that stitch generation fills.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "design/geometry.hpp"
#include "design/params.hpp"
#include "design/records.hpp"
#include "design/shape.hpp"
#include "geom.hpp"
#include "shapes.hpp"
#include "stitch/stitch.hpp"

namespace tavelo::design {

using params::Params;
using params::Seq;
using params::Sewing;
using params::Style;
using shapes::ShapeSpec;

// The stitch-block cache: shared read-only with worker threads, never changed once
// filled; filling it stores a new list.
using BlockCache = std::shared_ptr<const std::vector<stitch::Block>>;
// The outline cache: the laid-out outlines of a text object, in mm.
using OutlineCache = std::shared_ptr<const geom::Rings>;

struct EmbObject {
  // ---- stored, in the written order ----
  std::uint64_t id = 0;      // unique within the design, from its `next_id`
  std::string name;
  Shape shape;
  Style style = Style::Run;
  Params params;
  std::uint64_t color = 0;   // index into the design's threads
  bool visible = true;       // sewn; an object with a role always has it off
  Seq seq;
  std::optional<std::uint64_t> group;            // objects with the same number form a group
  std::optional<ShapeSpec> spec;                 // the parametric shape the geometry was drawn from
  std::optional<std::vector<Node>> guide;        // the curve a guided fill's rows follow
  std::optional<std::vector<ManualStitch>> manual;  // when present, sewn instead of shape and style
  std::optional<OffsetLink> link;                // present on a linked offset of another object
  std::optional<Role> role;                      // present on a cut line or reference
  std::optional<std::string> stop_note;          // what the operator is told at the stop after it

  // ---- run-time, never written or read ----
  // Hash of the source's shape and the link settings when the offset was last computed.
  std::optional<std::uint64_t> link_key;
  BlockCache cached_blocks;
  OutlineCache cached_outlines;

  // A copy: every stored field and the link key duplicated, the two caches shared
  // (their counts go up), so a copied design costs no stitch generation.
  EmbObject clone() const { return *this; }

  // Drops the block cache, then the outline cache: this holder's references only.
  void invalidate() {
    cached_blocks.reset();
    cached_outlines.reset();
  }

  // Equal when every field is; the caches compare by identity.
  friend bool operator==(const EmbObject&, const EmbObject&) = default;
};

}  // namespace tavelo::design
