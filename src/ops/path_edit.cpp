/*
 * Edits the node paths of objects found by id, refusing with a sentence before the first write to
 * the design. Closing, joining and splitting work on copies of the node list, move the result back
 * once it is complete and then invalidate the object. Where two nodes merge or one becomes two,
 * handles are carried over or cleared to match the segments that still meet there. Inserting or
 * erasing an object comes last, because it can invalidate pointers and references into the object
 * list. Densifying works on plain points and needs no design.
 */
#include "ops/path_edit.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <type_traits>
#include <utility>
#include <variant>

#include "design/paths/node_path.hpp"
#include "zorl/core/numeric.hpp"

namespace tavelo::ops {

using design::Design;
using design::EmbObject;
using design::Node;
using design::NodeKind;
using design::Path;
using geom::Pt;

namespace {

bool coincide(Pt a, Pt b) { return std::hypot(a.x - b.x, a.y - b.y) < 1e-6; }

// The kind of a junction node that carries both handles explicitly: a collapsed handle
// makes a corner, handles in a straight line make a Corner smooth, any angle a corner.
void settle_junction(Node& node) {
  if (!node.h_in || !node.h_out) return;
  const double lin = std::hypot(node.h_in->x, node.h_in->y);
  const double lout = std::hypot(node.h_out->x, node.h_out->y);
  if (lin <= 1e-9 || lout <= 1e-9) {
    node.kind = NodeKind::Corner;
    return;
  }
  const auto unit = [](Pt v, double len) { return len < 1e-12 ? Pt{0, 0} : Pt{v.x / len, v.y / len}; };
  const Pt a = unit(*node.h_in, lin);
  const Pt b = unit(*node.h_out, lout);
  // The dot product of the unit handles is -1 when they point exactly opposite ways, and -0.999
  // allows a bend of about 2.5 degrees. Handles (-1, 0) and (1, 0) give -1 and pass; (-1, 0) and
  // (1, 0.1) give about -0.995 and make a corner.
  if (a.x * b.x + a.y * b.y < -0.999) {
    if (node.kind == NodeKind::Corner) node.kind = NodeKind::Smooth;
  } else {
    node.kind = NodeKind::Corner;
  }
}

}  // namespace

Result<ObjectId> close_path(Design& design, ObjectId id) {
  EmbObject* o = design.get(id);
  if (o == nullptr) return fail_with("Nothing selected.");
  auto* path = std::get_if<Path>(&o->shape);
  if (path == nullptr) return fail_with("Only lines can be closed.");
  if (path->closed) return fail_with("This line is already closed.");
  std::vector<Node> nodes = path->nodes;
  if (nodes.size() > 2 && coincide(nodes.front().p, nodes.back().p)) {
    nodes.front().h_in = nodes.back().h_in;
    nodes.pop_back();
  }
  // Counted after the merge: A B C A closes as three nodes, while A B A shrinks to two and is
  // refused. Only the copy has changed by then, so the path stays open and whole.
  if (nodes.size() <= 2) return fail_with("A closed outline needs at least three points.");
  path->nodes = std::move(nodes);
  path->closed = true;
  o->invalidate();
  return id;
}

Result<ObjectId> join_paths(Design& design, ObjectId first, ObjectId second) {
  EmbObject* a = design.get(first);
  EmbObject* b = design.get(second);
  // One object named twice would join itself and then be deleted.
  if (a == nullptr || b == nullptr || a == b) return fail_with("Select two lines.");
  const auto* pa = std::get_if<Path>(&a->shape);
  const auto* pb = std::get_if<Path>(&b->shape);
  if (pa == nullptr || pb == nullptr || pa->closed || pb->closed || pa->nodes.empty() || pb->nodes.empty()) {
    return fail_with("Only two open lines can be joined.");
  }
  std::vector<Node> na = pa->nodes;
  std::vector<Node> nb = pb->nodes;
  // The pairings in order are end to start, end to end, start to start and start to end. The
  // reversals below turn the chosen one into end to start: with a from 0 to 10 and b from 30 to 12
  // the distances are 20, 2, 30 and 12, so index 1 wins and b is reversed to run from 12 to 30.
  const std::array<double, 4> d{Pt::dist(na.back().p, nb.front().p), Pt::dist(na.back().p, nb.back().p),
                                Pt::dist(na.front().p, nb.front().p), Pt::dist(na.front().p, nb.back().p)};
  std::size_t best = 0;
  for (std::size_t i = 1; i < d.size(); ++i) {
    // Only a strictly smaller distance replaces the best, so a tie goes to the earlier pairing,
    // and the first one needs no reversal.
    if (std::strong_order(d[i], d[best]) < 0) best = i;
  }
  if (best == 2 || best == 3) design::paths::reverse(na);
  if (best == 1 || best == 3) design::paths::reverse(nb);

  if (coincide(na.back().p, nb.front().p)) {
    const Node removed = nb.front();
    nb.erase(nb.begin());
    Node& joint = na.back();
    joint.h_out = removed.h_out;
    if (joint.kind == NodeKind::Corner && removed.kind != NodeKind::Corner) joint.kind = removed.kind;
    settle_junction(joint);
  }
  // Ends that do not coincide both stay as nodes, and the gap between them becomes a segment of
  // the joined line.
  na.insert(na.end(), nb.begin(), nb.end());
  a->shape = Path{std::move(na), false};
  a->invalidate();
  design.objects.erase(design.objects.begin() + static_cast<std::ptrdiff_t>(*design.index_of(second)));
  return first;
}

Result<std::vector<ObjectId>> split_path(Design& design, ObjectId id, std::size_t k) {
  const auto at = design.index_of(id);
  if (!at) return fail_with("Nothing selected.");
  EmbObject& o = design.objects[*at];
  const auto* path = std::get_if<Path>(&o.shape);
  if (path == nullptr) return fail_with("Only lines and outlines split at a point.");
  const std::size_t n = path->nodes.size();
  if (k >= n) return fail_with("Select a point on the path first.");
  const bool closed = path->closed;
  // Cutting an open line at an end would leave a part with a single node; with three nodes only k
  // = 1 is accepted.
  if (!closed && (k == 0 || k + 1 >= n)) return fail_with("Pick a point between the ends to split there.");

  std::vector<Node> nodes = path->nodes;
  // The cut changes the automatic handles at k; storing them keeps the curve's form.
  design::paths::freeze_handles(nodes, k, closed);
  if (closed) {
    std::vector<Node> open(nodes.begin() + static_cast<std::ptrdiff_t>(k), nodes.end());
    // The list starts at node k, wraps round and ends with node k again, so A B C D opened at k =
    // 2 becomes C D A B C.
    open.insert(open.end(), nodes.begin(), nodes.begin() + static_cast<std::ptrdiff_t>(k) + 1);
    open.front().h_in.reset();
    open.back().h_out.reset();
    o.shape = Path{std::move(open), false};
    o.invalidate();
    return std::vector<ObjectId>{id};
  }

  // Node k goes into both parts, so five nodes cut at k = 2 give three and three. The handles
  // facing the cut are cleared below, as no segment uses them any more.
  std::vector<Node> head(nodes.begin(), nodes.begin() + static_cast<std::ptrdiff_t>(k) + 1);
  std::vector<Node> tail(nodes.begin() + static_cast<std::ptrdiff_t>(k), nodes.end());
  head.back().h_out.reset();
  tail.front().h_in.reset();
  EmbObject second = o.clone();
  second.id = design.next_id;
  design.next_id = ObjectId{second.id.value + 1};
  second.name += " (2)";
  second.shape = Path{std::move(tail), false};
  second.invalidate();
  o.shape = Path{std::move(head), false};
  o.invalidate();
  const ObjectId added = second.id;
  design.objects.insert(design.objects.begin() + static_cast<std::ptrdiff_t>(*at) + 1, std::move(second));
  return std::vector<ObjectId>{id, added};
}

Status reverse(Design& design, ObjectId id) {
  EmbObject* o = design.get(id);
  if (o == nullptr) return fail_with("Nothing selected.");
  if (std::holds_alternative<design::Text>(o->shape)) {
    return fail_with("Lettering sews letter by letter; reverse the letters after converting them.");
  }
  std::visit(
      [](auto& s) {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, Path>) {
          design::paths::reverse(s.nodes);
        } else if constexpr (std::is_same_v<S, design::Area>) {
          for (auto& ring : s.rings) design::paths::reverse(ring);
        } else if constexpr (std::is_same_v<S, design::Column>) {
          // Both sides turn together with the rungs, so that the column runs the other way as a
          // whole.
          design::paths::reverse(s.left);
          design::paths::reverse(s.right);
          std::reverse(s.rungs.begin(), s.rungs.end());
        } else if constexpr (std::is_same_v<S, design::Stitches>) {
          std::reverse(s.pts.begin(), s.pts.end());
          // The needle reaches the new start by a jump, not by sewing to it.
          if (!s.pts.empty()) s.pts.front().cmd = design::ManualCmd::Jump;
        }
      },
      o->shape.as_variant());
  o->invalidate();
  return {};
}

std::vector<Pt> densify(std::span<const Pt> points, bool closed) {
  std::vector<Pt> out;
  if (points.empty()) return out;
  const std::size_t n = points.size();
  const std::size_t segments = closed ? n : n - 1;
  // Geometry from a crafted file can be kilometres long (linked offsets densify it on
  // every refresh); past a million steps in all the steps grow, so the points stay
  // bounded. No sewable shape comes near that.
  double total = 0.0;
  for (std::size_t i = 0; i < segments; ++i) {
    const double len = Pt::dist(points[i], points[(i + 1) % n]);
    if (std::isfinite(len)) total += len;
  }
  // Up to 200,000 mm in total the step stays 0.2 mm; 1,000,000 mm gives a step of 1 mm.
  const double step = std::fmax(0.2, total / 1e6);
  for (std::size_t i = 0; i < segments; ++i) {
    const Pt a = points[i];
    const Pt b = points[(i + 1) % n];
    out.push_back(a);
    // A segment of infinite or undefined length gets no points in between rather than
    // an unbounded number of them; negative counts saturate to 0.
    const double len = Pt::dist(a, b);
    const std::size_t steps = std::isfinite(len) ? zorl::core::saturate_cast<std::size_t>(std::ceil(len / step)) : 0;
    // The start point is already in and the end point comes from the next segment or the final
    // push, so only inner points are added. A 0.5 mm segment takes 3 steps and gains points at one
    // and two thirds; one of zero length gains none.
    for (std::size_t k = 1; k < steps; ++k) {
      const double t = static_cast<double>(k) / static_cast<double>(steps);
      out.push_back(a + (b - a) * t);
    }
  }
  // An open line's last point starts no segment; this also returns a single open point unchanged.
  if (!closed) out.push_back(points.back());
  return out;
}

}  // namespace tavelo::ops
