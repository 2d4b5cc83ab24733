/*
 * Derives what the canvas overlay shows from the design, the stitch plan and the zoom, changing
 * none of them. The functions hardly depend on one another: they give array offsets and frames,
 * marker sizes and looks, stitch points, the entry and exit stitches, the size text and the fill
 * direction line. Those with nothing to show answer an empty box, an empty list or no value.
 */
#include "app/state/canvas/overlay_rules.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

#include "stitch/stitch.hpp"

namespace tavelo::app {
namespace canvas {

namespace {
namespace overlay_detail {

using design::EmbObject;
using geom::Pt;

// Text ending in neither unit comes back whole. The result is a view, so the string behind it must
// stay alive.
std::string_view without_unit(std::string_view text) {
  for (const std::string_view suffix : {std::string_view(" mm"), std::string_view(" in")}) {
    if (text.ends_with(suffix)) return text.substr(0, text.size() - suffix.size());
  }
  return text;
}

}  // namespace overlay_detail
}  // namespace

geom::Pt copy_offset(const design::ArrayRec& array, std::size_t copy) {
  // Copy 0 stays in place whatever the list's first entry says.
  if (copy == 0 || copy >= array.offsets.size()) return {};
  // Offsets are stored in tenths of a mm, so 125 becomes 12.5.
  return {static_cast<double>(array.offsets[copy].first) / 10.0, static_cast<double>(array.offsets[copy].second) / 10.0};
}

geom::BBox array_frame(const design::Design& design, const design::ArrayRec& array) {
  geom::BBox frame;
  for (const ObjectId id : array.members) {
    const design::EmbObject* o = design.get(id);
    // A member id that no longer resolves is skipped, and the rest still make the frame.
    if (o == nullptr) continue;
    const geom::BBox box = design::object_bbox(*o);
    if (!box.is_empty()) frame.merge(box);
  }
  return frame;
}

float node_marker_size(std::size_t nodes, double zoom) {
  // A single node keeps the large marker at any zoom; two nodes at zoom 3 get the small one.
  return nodes > 120 || (nodes > 1 && zoom < 4.0) ? 5.0f : 8.0f;
}

design::NodeKind node_marker_look(const design::Node& node) {
  using design::NodeKind;
  if (node.kind != NodeKind::Smooth && node.kind != NodeKind::Symmetric) return node.kind;
  return node.h_in || node.h_out ? NodeKind::Curve : NodeKind::Smooth;
}

// The first source present wins even when its list is empty: an empty manual list hides the
// generated blocks.
std::vector<design::ManualStitch> shown_stitches(const design::EmbObject& object) {
  if (const auto* s = std::get_if<design::Stitches>(&object.shape)) return s->pts;
  if (object.manual) return *object.manual;
  if (object.cached_blocks) return stitch::blocks_to_manual(*object.cached_blocks);
  return {};
}

float stitch_marker_size(std::size_t points, double zoom) {
  if (points > 3000) return 3.5f;
  return zoom >= 3.0 ? 6.0f : 3.5f;
}

std::optional<std::pair<std::size_t, std::size_t>> entry_and_exit(const pattern::Pattern& plan, std::size_t position) {
  // Stitches and metadata are parallel lists, and stopping at the shorter keeps both lookups in
  // range.
  const std::size_t n = std::min(plan.stitches.size(), plan.metas.size());
  const auto counts = [&](std::size_t i) {
    const pattern::Meta& m = plan.metas[i];
    return m.object == position && m.kind != pattern::kind_travel && plan.stitches[i].cmd == pattern::Cmd::Stitch;
  };
  std::optional<std::size_t> first;
  for (std::size_t i = 0; i < n && !first; ++i) {
    if (counts(i)) first = i;
  }
  if (!first) return std::nullopt;
  std::size_t last = *first;
  // Scans back from the end and stops at the first match. The test comes before the decrement, so
  // the unsigned index never wraps inside the loop. An object with one stitch gets the same index
  // twice.
  for (std::size_t i = n; i-- > *first;) {
    if (counts(i)) {
      last = i;
      break;
    }
  }
  return std::pair{*first, last};
}

std::string size_label(production::Units units, double width, double height) {
  const std::string w = production::fmt(units, width);
  return std::string(overlay_detail::without_unit(w)) + " \u00D7 " + production::fmt(units, height);
}

std::optional<std::pair<geom::Pt, geom::Pt>> fill_direction_line(const design::EmbObject& object) {
  const geom::BBox box = geom::BBox::of(object.paths());
  if (box.is_empty()) return std::nullopt;
  // A 20 by 30 box reaches 6 mm each way; a 10 by 4 box would reach 1.2 and is raised to 2, so the
  // line stays long enough to see.
  const double reach = std::fmax(0.3 * std::fmin(box.width(), box.height()), 2.0);
  const double a = object.params.angle * std::numbers::pi / 180.0;
  const geom::Pt along{std::cos(a) * reach, std::sin(a) * reach};
  const geom::Pt c = box.center();
  return std::pair{c - along, c + along};
}

bool shows_direction_line(const design::EmbObject& object) {
  using design::params::Style;
  // Hand-placed stitches rule the line out before the style is looked at.
  if (std::holds_alternative<design::Stitches>(object.shape) || object.manual) return false;
  if (object.style == Style::Guided && object.guide) return false;
  return object.style == Style::Tatami || object.style == Style::SatinFill || object.style == Style::Guided ||
         object.style == Style::Motif;
}

}  // namespace canvas
}  // namespace tavelo::app
