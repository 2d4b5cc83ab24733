// One stitch object of a design: its geometry, stitch style and parameters, thread,
// place in the sewing sequence and links to other objects, with the two run-time
// caches that stitch generation fills.
#pragma once

#include <cstdint>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/paths/node_path.hpp"
#include "design/params/params.hpp"
#include "design/records.hpp"
#include "design/shape.hpp"
#include "geom/geom.hpp"
#include "design/paths/parametric.hpp"
#include "block/block.hpp"

namespace tavelo::design {

using params::Params;
using params::Seq;
using params::Sewing;
using params::Style;
using design::paths::ShapeSpec;

// The stitch-block cache: shared read-only with worker threads, never changed once
// filled; filling it stores a new list.
using BlockCache = std::shared_ptr<const std::vector<Block>>;
// The outline cache: the laid-out outlines of a text object, in mm.
using OutlineCache = std::shared_ptr<const geom::Rings>;

// A flattened polyline and whether it closes on itself.
using Polyline = std::pair<std::vector<geom::Pt>, bool>;

// Where a flat edit index falls: the edit list, the node within it, that list's flag.
struct EditLocation {
  std::size_t list = 0;
  std::size_t index = 0;
  bool closed = false;

  friend bool operator==(const EditLocation&, const EditLocation&) = default;
};

// The control points either side of a node, as absolute positions; absent where the
// node has no segment on that side or the control point lies on the node.
struct Handles {
  std::optional<geom::Pt> in;
  std::optional<geom::Pt> out;

  friend bool operator==(const Handles&, const Handles&) = default;
};

// The styles a shape can be sewn with, in their stored order: Path Run, Bean, Zigzag,
// Satin; Area the seven fills (all eleven when `linked`, an offset of another object);
// Column Satin, Zigzag; Text SatinFill, Tatami, Contour, Run, Bean, Satin; Stitches none.
std::span<const Style> allowed_styles(const Shape& shape, bool linked);
// The style a loaded object of this kind takes when its stored style is not allowed:
// Run, Tatami, Satin, SatinFill; none for Stitches, which keep any style.
std::optional<Style> fallback_style(const Shape& shape);
// The style's name in default object names: "Running stitch", "Curved fill", ...
std::string_view style_label(Style style);
// The shape kind's name: "Line" (open Path), "Outline" (closed), "Shape", "Column",
// "Lettering", "Stitches".
std::string_view shape_label(const Shape& shape);

struct EmbObject {
  // ---- stored, in the written order ----
  ObjectId id;               // unique within the design, from its `next_id`
  std::string name;
  Shape shape;
  Style style = Style::Run;
  Params params;
  ThreadIndex color;         // into the design's threads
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
  // Set with the caches when generation met geometry it cannot sew or reached its cap
  // on stitches; the stitch-out checks warn about it.
  bool cached_too_large = false;

  // Made once, in object.cpp: the record holds the shape, the parameters and a dozen
  // optional fields, and every unit that holds a design would otherwise make their
  // copies, moves and destruction again. A copy duplicates every stored field and the
  // link key and shares the two caches (their counts go up), so a copied design costs
  // no stitch generation.
  EmbObject();
  EmbObject(const EmbObject&);
  EmbObject(EmbObject&&) noexcept;
  EmbObject& operator=(const EmbObject&);
  EmbObject& operator=(EmbObject&&) noexcept;
  ~EmbObject();

  // A copy, as above.
  EmbObject clone() const;

  // Drops the block cache, then the outline cache: this holder's references only.
  void invalidate();

  // ---- geometry access ----
  // The point editor addresses nodes by one flat index over the edit lists: the
  // shape's node lists, then the guide as an open list when there is one.

  std::vector<NodeListView> edit_lists() const;
  std::vector<NodeListMut> edit_lists_mut();
  // Text and Stitches: the shape's nodes (no guide); otherwise every edit-list node.
  std::vector<Node> edit_nodes() const;
  std::vector<geom::Pt> edit_points() const;
  std::optional<EditLocation> locate(std::size_t flat) const;
  Node* node_mut(std::size_t flat);
  Handles handles(std::size_t flat) const;
  // Moves one point: a Text's origin (index 0 only), a hand-placed stitch, or a node
  // with its stored handles. Leaves the caches alone: the caller drops them.
  void set_point(std::size_t flat, double x, double y);
  bool on_guide(std::size_t flat) const;
  // What stitch engines read. Path: its line; Area: its rings, closed; Column: one
  // closed outline, left rail then the right rail reversed; Text: the outline cache
  // (nothing before it is filled); Stitches: its runs of at least two points, open.
  std::vector<Polyline> paths() const;
  // The fill rings: the paths of Area, Column and Text; none for Path and Stitches.
  geom::Rings rings() const;

  // ---- moving ----
  // Moves shape, guide, hand-placed stitches and the entry and exit points, keeps a
  // directional fill pointing the same way on the fabric, scales a Path's satin width
  // by √|det|, and drops the caches.
  void transform(double cx, double cy, const Matrix& m);
  void translate(double dx, double dy);

  // ---- style and role ----
  // The styles `set_style` accepts: the shape's, or all eleven for a linked Area.
  std::span<const Style> allowed_styles() const;
  // Takes an allowed style with its defaults and drops the caches; the current style,
  // or one the shape does not allow, changes nothing.
  void set_style(Style style);
  // Makes the object a cut line or reference (never sewn, so invisible), or an
  // ordinary object again (visible, when it had a role). Drops the caches.
  void set_role(std::optional<RoleKind> kind);

  // Equal when every field is; the caches compare by identity.
  friend bool operator==(const EmbObject&, const EmbObject&) = default;
};

// The rings a fill of the object would cover: a closed path of at least three nodes
// flattened; an area's, column's or laid-out text's paths; none for open or short
// paths, hand-placed stitches and text whose outlines are not generated yet.
std::optional<geom::Rings> area_rings(const EmbObject& object);

}  // namespace tavelo::design
