#include "ops/convert.hpp"

#include <string>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "design/paths/node_path.hpp"
#include "ops/text_objects.hpp"
#include "stitch/stitch.hpp"

namespace tavelo::ops {

using design::Area;
using design::Column;
using design::EmbObject;
using design::Node;
using design::NodeKind;
using design::Path;
using design::params::Params;
using design::params::Style;

void set_area(EmbObject& object, NodeRings rings) {
  object.shape = Area{std::move(rings)};
  if (detail::line_style(object.style)) {
    object.style = Style::Tatami;
    object.params.apply_style_defaults(Style::Tatami);
  }
  object.spec.reset();
  object.manual.reset();
  object.invalidate();
}

namespace {

// A rail as it runs inside a closed ring: its automatic handles made explicit as on
// the open rail, so the curve keeps its form, and its two ends turned into corners.
std::vector<Node> frozen_rail(std::vector<Node> rail) {
  for (std::size_t k = 0; k < rail.size(); ++k) design::paths::freeze_handles(rail, k, false);
  rail.front().h_in.reset();
  rail.back().h_out.reset();
  rail.front().kind = NodeKind::Corner;
  rail.back().kind = NodeKind::Corner;
  return rail;
}

}  // namespace

Result<std::vector<ObjectId>> to_area(design::Design& design, ObjectId id, lettering::FontCache& fonts) {
  EmbObject* object = design.get(id);
  if (object == nullptr) return fail_with("Nothing selected.");
  if (const auto* path = std::get_if<Path>(&object->shape); path != nullptr && path->closed) {
    NodeRing ring = path->nodes;
    set_area(*object, {std::move(ring)});
    return std::vector<ObjectId>{id};
  }
  if (const auto* column = std::get_if<Column>(&object->shape)) {
    // A column missing a rail bounds no region; refusing keeps it as it is.
    if (column->left.empty() || column->right.empty()) {
      return fail_with("This column lacks a rail, so it cannot become a fill.");
    }
    NodeRing ring = frozen_rail(column->left);
    std::vector<Node> right = frozen_rail(column->right);
    design::paths::reverse(right);
    ring.insert(ring.end(), right.begin(), right.end());
    set_area(*object, {std::move(ring)});
    return std::vector<ObjectId>{id};
  }
  if (std::holds_alternative<design::Text>(object->shape)) return text_to_objects(design, id, fonts);
  return fail_with("Only closed outlines, columns and lettering can become fills.");
}

Result<std::vector<ObjectId>> to_outlines(design::Design& design, ObjectId id, bool satin) {
  const auto at = design.index_of(id);
  if (!at) return fail_with("Nothing selected.");
  const auto* area = std::get_if<Area>(&design.objects[*at].shape);
  if (area == nullptr) return fail_with("Only fills turn into outlines.");

  EmbObject removed = std::move(design.objects[*at]);
  design.objects.erase(design.objects.begin() + static_cast<std::ptrdiff_t>(*at));
  const Style style = satin ? Style::Satin : Style::Run;
  const NodeRings rings = std::get<Area>(removed.shape).rings;
  std::vector<ObjectId> ids;
  for (std::size_t k = 0; k < rings.size(); ++k) {
    EmbObject o = removed.clone();
    o.id = detail::take_id(design);
    o.name = k == 0 ? removed.name + " outline" : fmt::format("{} outline {}", removed.name, k + 1);
    o.shape = Path{rings[k], true};
    o.style = style;
    o.params = Params::for_style(style);
    o.params.width = 2.5;
    o.params.apply_style_defaults(style);
    o.spec.reset();
    // Hand-placed stitches are sewn instead of the shape: kept, every outline would sew
    // the fill's stitches again and none of the outlines.
    o.manual.reset();
    // Every outline would be rebuilt into the same offset area at the next link
    // refresh, so the outlines no longer follow the fill's source.
    o.link.reset();
    o.link_key.reset();
    o.invalidate();
    ids.push_back(o.id);
    design.objects.insert(design.objects.begin() + static_cast<std::ptrdiff_t>(*at + k), std::move(o));
  }
  return ids;
}

Result<ObjectId> to_stitches(design::Design& design, ObjectId id, lettering::FontCache& fonts) {
  EmbObject* object = design.get(id);
  if (object == nullptr) return fail_with("Nothing selected.");
  const stitch::Generated made = stitch::generate(*object, fonts);
  if (made.blocks.empty()) return fail_with("This object has no stitches yet.");
  object->shape = design::Stitches{stitch::blocks_to_manual(made.blocks)};
  object->manual.reset();
  object->spec.reset();
  object->invalidate();
  return id;
}

NodeRings to_nodes(const geom::Rings& rings) {
  NodeRings out;
  for (const geom::Ring& ring : rings) {
    const geom::Ring simple = geom::simplify_ring(ring, 0.01);
    if (simple.size() < 3) continue;
    NodeRing nodes;
    nodes.reserve(simple.size());
    for (const geom::Pt p : simple) nodes.push_back(Node::corner(p));
    out.push_back(std::move(nodes));
  }
  return out;
}

}  // namespace tavelo::ops
