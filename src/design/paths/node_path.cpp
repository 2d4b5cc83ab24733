/*
 * Turns a list of nodes into cubic Bezier segments and does the geometry on them: flattening to
 * points, finding the nearest place, inserting a node and measuring how far a change moves the
 * shape. Nearly everything goes through segment, which takes the two handles of a segment from
 * stored offsets, from handles() for the automatic kinds or from the Smooth rule here. flatten and
 * FlatShape then cut the segments into chords with the same limits. FlatShape keeps those chords
 * filed in a grid, so that moving one node is compared by redoing only the few segments it shapes.
 * change_at measures such a move and take adopts it.
 */
#include "design/paths/node_path.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "design/paths/curves.hpp"
#include "zorl/core/numeric.hpp"

namespace tavelo::design::paths {

namespace {

// These kinds get their handles from handles() in curves.cpp; Smooth is left out because its
// handles are worked out in this file.
bool is_auto_kind(NodeKind k) { return k == NodeKind::Curve || k == NodeKind::Symmetric || k == NodeKind::Tangent; }

bool has_no_handles(const Node& n) { return !n.h_in && !n.h_out; }

bool finite(Pt p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool finite_node(const Node& nd) { return finite(nd.p) && (!nd.h_in || finite(*nd.h_in)) && (!nd.h_out || finite(*nd.h_out)); }

bool finite_nodes(std::span<const Node> nodes) { return std::ranges::all_of(nodes, finite_node); }

// Exact comparison on purpose: it means that neither end has a handle. A cubic whose handles lie
// along the chord also draws a line, but it counts as curved here and is cut into pieces.
bool is_straight(const Cubic& c) { return c[1] == c[0] && c[2] == c[3]; }

// The points flatten puts down for one segment, after its start.
void segment_points(const Cubic& c, double tol, unsigned max_pieces, std::vector<Pt>& out) {
  if (is_straight(c)) {
    out.push_back(c[3]);
    return;
  }
  // Wang's bound: with k pieces the chords stay within 0.75 M / k^2 of the curve.
  const double m1 = (c[0] - 2.0 * c[1] + c[2]).len();
  const double m2 = (c[1] - 2.0 * c[2] + c[3]).len();
  // Example: for the points (0,0), (0,3), (3,3), (3,0) both second differences are about 4.24
  // long, so with a tolerance of 0.01 k is the square root of 318, rounded up to 18 pieces. The
  // lower limit of 1 makes sure the end point is put down even when the differences are zero.
  const double big = std::fmax(m1, m2);
  const unsigned k =
      std::clamp(zorl::core::saturate_cast<unsigned>(std::ceil(std::sqrt(0.75 * big / tol))), 1u, max_pieces);
  // One reservation per segment, but growing geometrically: reserving the exact size
  // each time would copy the whole list per segment.
  if (out.capacity() < out.size() + k) out.reserve(std::max(2 * out.capacity(), out.size() + k));
  // Counting from 1 leaves out the start, which the previous segment has already put down. The
  // last step has t equal to 1, which gives the end node's position itself without rounding.
  for (unsigned j = 1; j <= k; ++j) out.push_back(bezier_point(c, static_cast<double>(j) / static_cast<double>(k)));
}

bool all_sharp(std::span<const Node> nodes) {
  return std::ranges::all_of(nodes, [](const Node& nd) { return nd.kind == NodeKind::Corner && has_no_handles(nd); });
}

std::vector<Pt> flatten_with(std::span<const Node> nodes, bool closed, double tol, unsigned max_pieces) {
  const std::size_t n = nodes.size();
  // Without handles or curved kinds the nodes already are the polyline. This also covers short
  // lists: an empty one gives no points and a single node gives one.
  if (n < 2 || all_sharp(nodes)) return positions(nodes);
  const std::size_t m = closed ? n : n - 1;
  std::vector<Pt> out;
  out.push_back(nodes[0].p);
  for (std::size_t i = 0; i < m; ++i) segment_points(segment(nodes, i, closed), tol, max_pieces, out);
  // The last segment of a closed path ends on the first node again; that repeat is dropped and the
  // closing edge is implied. Four nodes with two pieces per segment give 1 + 8 - 1 = 8 points.
  if (closed) out.pop_back();
  return out;
}

Pt handle_side_out(std::span<const Node> nodes, std::size_t i, std::size_t n, bool closed, Pt p0, Pt p3, double third) {
  const Node& node = nodes[i];
  // The automatic kinds must be asked before looking at the stored handle: handles() lets stored
  // ones override where that applies, but drops them for a Tangent node at an open end.
  if (is_auto_kind(node.kind)) {
    const auto h = design::paths::handles(nodes, i, closed);
    return h.out ? p0 + *h.out : p0;
  }
  if (node.h_out) return p0 + *node.h_out;
  const bool open_end = !closed && (i == 0 || i + 1 == n);
  if (node.kind == NodeKind::Smooth && n > 2 && !open_end) {
    const Pt d = p3 - nodes[(i + n - 1) % n].p;
    const double l = d.len();
    // The handle runs parallel to the line between the two neighbours, with a sixth of its length
    // but at most a third of this segment. With nodes at x = 0, 9 and 12, the middle one gets
    // min(1, 2) = 1 towards 12, so a short segment is not overshot. Neighbours at the same place
    // give no direction, hence the limit before the division.
    if (l > 1e-9) return p0 + std::min(third, l / 6.0) * (d / l);
  }
  return p0;
}

Pt handle_side_in(std::span<const Node> nodes, std::size_t j, std::size_t n, bool closed, Pt p3, double third) {
  const Node& node = nodes[j];
  if (is_auto_kind(node.kind)) {
    const auto h = design::paths::handles(nodes, j, closed);
    return h.in ? p3 + *h.in : p3;
  }
  if (node.h_in) return p3 + *node.h_in;
  const bool open_end = !closed && (j == 0 || j + 1 == n);
  if (node.kind == NodeKind::Smooth && n > 2 && !open_end) {
    // The same neighbour-to-neighbour direction as on the outgoing side, so both handles of a
    // Smooth node lie on one line even when their lengths differ.
    const Pt d = nodes[(j + 1) % n].p - nodes[(j + n - 1) % n].p;
    const double l = d.len();
    if (l > 1e-9) return p3 - std::min(third, l / 6.0) * (d / l);
  }
  return p3;
}

// A vector of NaN length fails the comparison too and yields no handle.
std::optional<Pt> if_longer(Pt v, double limit) {
  if (v.len() > limit) return v;
  return std::nullopt;
}

}  // namespace

Pt bezier_point(const Cubic& c, double t) {
  const double mt = 1.0 - t;
  return c[0] * (mt * mt * mt) + c[1] * (3.0 * mt * mt * t) + c[2] * (3.0 * mt * t * t) + c[3] * (t * t * t);
}

// De Casteljau's construction: repeated interpolation at t, with g the point on the curve. In one
// coordinate, 0, 0, 4, 4 split at 0.5 gives 0, 0, 1, 2 and 2, 3, 4, 4. The two halves share g and
// together trace the same curve.
std::array<Cubic, 2> split_cubic(const Cubic& c, double t) {
  const Pt k = c[0] + (c[1] - c[0]) * t;
  const Pt h = c[1] + (c[2] - c[1]) * t;
  const Pt i = c[2] + (c[3] - c[2]) * t;
  const Pt l = k + (h - k) * t;
  const Pt j = h + (i - h) * t;
  const Pt g = l + (j - l) * t;
  return {Cubic{c[0], k, l, g}, Cubic{g, j, i, c[3]}};
}

std::vector<Node> corners(std::span<const Pt> pts) {
  std::vector<Node> out;
  out.reserve(pts.size());
  for (const Pt& p : pts) out.push_back(Node::corner(p));
  return out;
}

std::vector<Pt> positions(std::span<const Node> nodes) {
  std::vector<Pt> out;
  out.reserve(nodes.size());
  for (const Node& n : nodes) out.push_back(n.p);
  return out;
}

Cubic segment(std::span<const Node> nodes, std::size_t i, bool closed) {
  const std::size_t n = nodes.size();
  if (n == 0) return {};
  // The index wraps, so on an open list the last index would give a segment back to the first
  // node; callers walking an open path stop at n - 1 segments.
  i %= n;
  const std::size_t j = (i + 1) % n;
  const Pt p0 = nodes[i].p;
  const Pt p3 = nodes[j].p;
  const double third = Pt::dist(p0, p3) / 3.0;
  return {p0, handle_side_out(nodes, i, n, closed, p0, p3, third), handle_side_in(nodes, j, n, closed, p3, third), p3};
}

NodeKind smooth_kind(std::span<const Node> nodes) {
  const bool classic = std::ranges::any_of(nodes, [](const Node& n) {
    return n.kind == NodeKind::Smooth && has_no_handles(n);
  });
  // One Smooth node without handles is enough to choose Smooth, so an inserted node follows the
  // same rule as the curve around it. A list with none, the empty one included, gives Curve.
  return classic ? NodeKind::Smooth : NodeKind::Curve;
}

Pt point_at(std::span<const Node> nodes, std::size_t i, double t, bool closed) {
  return bezier_point(segment(nodes, i, closed), t);
}

// FlatShape cuts its segments with the same 0.01 and 128. They must stay equal, or shape_change
// would give different results through the grid and through the plain comparison.
std::vector<Pt> flatten(std::span<const Node> nodes, bool closed) { return flatten_with(nodes, closed, 0.01, 128); }

std::vector<Pt> flatten_tol(std::span<const Node> nodes, bool closed, double tol) {
  // fmax also replaces a NaN tolerance by the lower limit, and a zero or negative one cannot reach
  // the division in segment_points.
  return flatten_with(nodes, closed, std::fmax(tol, 0.0001), 512);
}

void freeze_handles(std::vector<Node>& nodes, std::size_t i, bool closed) {
  const std::size_t n = nodes.size();
  // Turns computed handles into stored ones, so that later changes to the neighbours no longer
  // bend the curve here. A Corner has nothing computed to keep.
  if (i >= n || n < 2 || nodes[i].kind == NodeKind::Corner) return;
  const Pt p = nodes[i].p;
  // Both candidates come from the unchanged list: storing one first could change the other.
  std::optional<Pt> cand_in;
  std::optional<Pt> cand_out;
  // Element 2 of the segment before is this node's incoming control point; subtracting p makes it
  // an offset, as nodes store it. An open end has no segment on that side and gets no candidate.
  if ((closed || i > 0) && !nodes[i].h_in) cand_in = segment(nodes, (i + n - 1) % n, closed)[2] - p;
  if ((closed || i + 1 < n) && !nodes[i].h_out) cand_out = segment(nodes, i, closed)[1] - p;
  if (cand_in && cand_in->len() > 1e-12) nodes[i].h_in = cand_in;
  if (cand_out && cand_out->len() > 1e-12) nodes[i].h_out = cand_out;
}

void align_handles(Node& node, bool out_moved) {
  if (node.kind == NodeKind::Corner) return;
  std::optional<Pt>& moved = out_moved ? node.h_out : node.h_in;
  std::optional<Pt>& other = out_moved ? node.h_in : node.h_out;
  if (!moved || !other) return;
  const double m = moved->len();
  // Written as a negation so that a NaN length stops here as well; a handle of no length gives no
  // direction to align to.
  if (!(m > 1e-9)) return;
  // Only Symmetric copies the length. If the moved handle is (3,4) and the other is 2 long, the
  // other becomes (-1.2,-1.6), but (-3,-4) on a Symmetric node.
  const double l = node.kind == NodeKind::Symmetric ? m : other->len();
  other = -l * moved->norm();
}

void reverse(std::vector<Node>& nodes) {
  std::ranges::reverse(nodes);
  // Walking the path the other way turns each incoming handle into the outgoing one; without the
  // swap the curve would change shape.
  for (Node& n : nodes) std::swap(n.h_in, n.h_out);
}

CubicHit nearest_on_cubic(const Cubic& c, Pt q) {
  auto dist_at = [&](double t) { return (bezier_point(c, t) - q).len(); };
  double best_t = 0.0;
  double best_d = dist_at(0.0);
  // A coarse scan comes first, because the distance along a cubic can have several minima and the
  // narrowing below finds only one. On a tie the smaller t stays.
  for (int k = 1; k <= 64; ++k) {
    const double t = k / 64.0;
    const double d = dist_at(t);
    if (d < best_d) best_t = t;
    best_d = std::fmin(best_d, d);
  }
  double lo = std::max(best_t - 1.0 / 64.0, 0.0);
  double hi = std::min(best_t + 1.0 / 64.0, 1.0);
  // Each step keeps two thirds of the range, which starts at no more than 1/32, so after 60 steps
  // it is about 1e-12 wide.
  for (int step = 0; step < 60; ++step) {
    const double s = (hi - lo) / 3.0;
    const double m1 = lo + s;
    const double m2 = hi - s;
    if (dist_at(m1) <= dist_at(m2)) {
      hi = m2;
    } else {
      lo = m1;
    }
  }
  const double tm = (lo + hi) / 2.0;
  const double dm = dist_at(tm);
  // The refined place counts only when it is strictly nearer, so a hit on a scanned value such as
  // 0 or 1 stays exact.
  if (dm < best_d) return {tm, dm};
  return {best_t, std::fmin(best_d, dm)};
}

std::optional<SegmentHit> nearest_segment(std::span<const Node> nodes, bool closed, Pt q) {
  const std::size_t n = nodes.size();
  if (n < 2) return std::nullopt;
  const std::size_t m = closed ? n : n - 1;
  std::optional<SegmentHit> best;
  for (std::size_t i = 0; i < m; ++i) {
    const Cubic c = segment(nodes, i, closed);
    // A cubic lies inside the box of its control points, so a segment whose box is
    // farther than the best distance cannot win; the margin keeps rounding from
    // skipping a segment the full search would have picked.
    if (best && !std::isnan(best->dist)) {
      const geom::BBox box = geom::BBox::of(c);
      // How far q lies outside the box in x, and 0 when it is level with it: for a box from 0 to 4
      // and q at 10 this is 6.
      const double dx = std::fmax(std::fmax(box.min.x - q.x, q.x - box.max.x), 0.0);
      const double dy = std::fmax(std::fmax(box.min.y - q.y, q.y - box.max.y), 0.0);
      if (std::hypot(dx, dy) > best->dist * (1.0 + 1e-9) + 1e-9) continue;
    }
    const CubicHit h = nearest_on_cubic(c, q);
    // A NaN distance (a NaN in the path or in q) never keeps a real one out.
    if (!best || h.dist < best->dist || (std::isnan(best->dist) && !std::isnan(h.dist))) {
      best = SegmentHit{i, h.t, h.dist};
    }
  }
  return best;
}

double shape_change(std::span<const Node> a, std::span<const Node> b, bool closed) {
  // Long lists through the grids: the same distances, without trying every pair.
  if (a.size() >= 8 && b.size() >= 8 && finite_nodes(a) && finite_nodes(b)) {
    const FlatShape fa(a, closed);
    const FlatShape fb(b, closed);
    // Both directions are needed: points of one shape can all lie close to the other while the
    // other has a bulge far away from them.
    if (!fa.whole_ && !fb.whole_) return std::fmax(fb.farthest(fa), fa.farthest(fb));
  }
  const std::vector<Pt> pa = flatten(a, closed);
  const std::vector<Pt> pb = flatten(b, closed);
  if (pa.empty() && pb.empty()) return 0.0;
  // Infinity exceeds every finite tolerance, so a path that vanishes is never taken for an
  // unchanged one.
  if (pa.empty() || pb.empty()) return std::numeric_limits<double>::infinity();
  double worst = 0.0;
  for (const Pt& p : pa) worst = std::fmax(worst, geom::dist_to_polyline(p, pb, closed));
  for (const Pt& p : pb) worst = std::fmax(worst, geom::dist_to_polyline(p, pa, closed));
  return worst;
}

// ---- shape change against one moved node ----

FlatShape::FlatShape(std::span<const Node> nodes, bool closed) : closed_(closed), nodes_(nodes.begin(), nodes.end()) {
  const std::size_t n = nodes_.size();
  // Small lists and those with a coordinate that is not finite take the plain comparison.
  // Sharp lists flatten to their positions, which are also their segments' end points.
  whole_ = n < 8 || !finite_nodes(nodes_);
  // With whole_ set, segs_, gen_ and the grid stay empty, so change_at and take test it before
  // they use them.
  if (whole_) return;
  const std::size_t m = closed ? n : n - 1;
  segs_.resize(m);
  gen_.assign(m, 0);
  for (std::size_t i = 0; i < m; ++i) segment_points(segment(nodes_, i, closed), 0.01, 128, segs_[i]);
  for (const auto& seg : segs_) {
    // Finite nodes can still overflow while handles are computed, so the points are tested as
    // well.
    for (const Pt& q : seg) whole_ = whole_ || !finite(q);
  }
  if (!whole_) file_all();
}

Pt FlatShape::piece_start(std::uint32_t seg, std::uint32_t j) const {
  if (j > 0) return segs_[seg][j - 1];
  // Segments hold no start point of their own; it is the last point of the one before. Rebuilding
  // a segment therefore also moves the start of the next.
  return seg == 0 ? nodes_[0].p : segs_[seg - 1].back();
}

void FlatShape::file_all() {
  geom::BBox box;
  box.include(nodes_[0].p);
  std::size_t pieces = 0;
  for (const auto& seg : segs_) {
    for (const Pt& q : seg) box.include(q);
    pieces += seg.size();
  }
  // Room around the shape for the moved segments still to come; one moved outside makes
  // the grid anew.
  const double pad = 0.25 * std::fmax(box.width(), box.height()) + 1.0;
  // The added 1.0 gives the grid some extent even when all points coincide.
  origin_ = box.min - Pt{pad, pad};
  const double w = box.width() + 2.0 * pad;
  const double h = box.height() + 2.0 * pad;
  // Sized for about one piece per cell. A shape of 100 by 100 with 361 pieces gets a pad of 26, a
  // width of 152 and cells of 8, hence 19 + 1 = 20 columns.
  cell_ = std::fmax(std::sqrt(w * h / static_cast<double>(std::max<std::size_t>(pieces, 1))), 1e-6);
  cols_ = static_cast<std::size_t>(std::ceil(w / cell_)) + 1;
  rows_ = static_cast<std::size_t>(std::ceil(h / cell_)) + 1;
  cells_.assign(cols_ * rows_, {});
  for (std::uint32_t i = 0; i < segs_.size(); ++i) {
    if (!file(i)) {
      whole_ = true;
      return;
    }
  }
}

// Files the pieces of one segment under its present number; false when one lies outside
// the grid.
bool FlatShape::file(std::uint32_t seg) {
  const auto& pts = segs_[seg];
  for (std::uint32_t j = 0; j < pts.size(); ++j) {
    const Pt a = piece_start(seg, j);
    const Pt b = pts[j];
    // A piece goes into each cell its bounding box touches, so a search may meet it more than
    // once. With origin 0 and cells of 8, a piece from x = 3 to 12 covers columns 0 and 1.
    const double x0 = std::floor((std::fmin(a.x, b.x) - origin_.x) / cell_);
    const double x1 = std::floor((std::fmax(a.x, b.x) - origin_.x) / cell_);
    const double y0 = std::floor((std::fmin(a.y, b.y) - origin_.y) / cell_);
    const double y1 = std::floor((std::fmax(a.y, b.y) - origin_.y) / cell_);
    // Must come before the casts, since a negative or NaN value cannot be converted to an unsigned
    // index. Pieces filed before the failure remain in the grid, so the caller has to rebuild it
    // or give it up.
    if (!(x0 >= 0.0 && y0 >= 0.0 && x1 < static_cast<double>(cols_) && y1 < static_cast<double>(rows_))) return false;
    for (auto y = static_cast<std::size_t>(y0); y <= static_cast<std::size_t>(y1); ++y)
      for (auto x = static_cast<std::size_t>(x0); x <= static_cast<std::size_t>(x1); ++x)
        cells_[y * cols_ + x].push_back({seg, gen_[seg], j});
  }
  return true;
}

// The distance from p to the held polyline without the segments in `skip`: rings of
// cells outwards until nothing unseen can be nearer. The minimum of the same distances
// as dist_to_polyline's, so the same number.
double FlatShape::nearest(Pt p, std::span<const std::size_t> skip) const {
  double best = std::numeric_limits<double>::infinity();
  const double fx = std::floor((p.x - origin_.x) / cell_);
  const double fy = std::floor((p.y - origin_.y) / cell_);
  const double span = static_cast<double>(std::max(cols_, rows_));
  // Clamped before the conversion, because a point very far away would not fit the integer and
  // would need a huge number of rings.
  const auto cx = static_cast<std::int64_t>(std::clamp(fx, -4.0 * span, 4.0 * span));
  const auto cy = static_cast<std::int64_t>(std::clamp(fy, -4.0 * span, 4.0 * span));
  const auto cols = static_cast<std::int64_t>(cols_);
  const auto rows = static_cast<std::int64_t>(rows_);
  const auto look = [&](std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0 || x >= cols || y >= rows) return;
    for (const Piece& pc : cells_[static_cast<std::size_t>(y * cols + x)]) {
      // A piece filed under an older number belongs to a segment that take has since rebuilt, and
      // its index j may no longer exist; it has to be passed over before its points are read.
      if (pc.gen != gen_[pc.seg] || std::ranges::find(skip, pc.seg) != skip.end()) continue;
      best = std::fmin(best, geom::dist_to_segment(p, piece_start(pc.seg, pc.j), segs_[pc.seg][pc.j]));
    }
  };
  for (std::int64_t r = 0;; ++r) {
    if (r == 0) {
      look(cx, cy);
    } else {
      for (std::int64_t x = cx - r; x <= cx + r; ++x) {
        look(x, cy - r);
        look(x, cy + r);
      }
      // The two rows above already covered the corners of the ring, so the columns start and end
      // one cell further in.
      for (std::int64_t y = cy - r + 1; y <= cy + r - 1; ++y) {
        look(cx - r, y);
        look(cx + r, y);
      }
    }
    // The square now covers the whole grid. This also ends the search when every piece is skipped
    // and best is still infinite.
    if (cx - r <= 0 && cy - r <= 0 && cx + r >= cols - 1 && cy + r >= rows - 1) break;
    // Anything unseen lies outside the square of cells looked at; the margin covers the
    // rounding of filing.
    const double left = p.x - (origin_.x + static_cast<double>(cx - r) * cell_);
    const double right = origin_.x + static_cast<double>(cx + r + 1) * cell_ - p.x;
    const double down = p.y - (origin_.y + static_cast<double>(cy - r) * cell_);
    const double up = origin_.y + static_cast<double>(cy + r + 1) * cell_ - p.y;
    // The distance from p to the nearest side of the searched square. With cells of 8 from origin
    // 0 and p at (20,20), ring 0 gives about 4 and ring 1 about 12.
    const double bound = std::fmin(std::fmin(left, right), std::fmin(down, up)) - 1e-6 * cell_;
    if (best <= bound) break;
  }
  return best;
}

std::vector<std::size_t> FlatShape::window(std::size_t e) const {
  const std::size_t n = nodes_.size();
  const std::size_t m = segs_.size();
  std::vector<std::size_t> out;
  // Node e enters the computed handles of its two neighbours, so its move reaches from the segment
  // ending at e - 1 to the one starting at e + 1. For e = 0 this is 8, 9, 0, 1 on a closed list of
  // ten, and just 0 and 1 on an open one.
  for (int d = -2; d <= 1; ++d) {
    if (closed_) {
      out.push_back((e + n + static_cast<std::size_t>(d + 2) - 2) % n);
    } else {
      const auto s = static_cast<std::int64_t>(e) + d;
      if (s >= 0 && s < static_cast<std::int64_t>(m)) out.push_back(static_cast<std::size_t>(s));
    }
  }
  return out;
}

double FlatShape::change_at(std::span<const Node> other, std::size_t e) const {
  // The other list must match the held one except at node e. Only the sizes and that node are
  // tested here, so a second difference elsewhere would go unmeasured.
  if (whole_ || other.size() != nodes_.size() || e >= nodes_.size() || !finite_node(other[e]))
    return shape_change(nodes_, other, closed_);
  const std::vector<std::size_t> win = window(e);
  // The other list's points and pieces of the segments node e shapes.
  std::vector<std::vector<Pt>> moved(win.size());
  for (std::size_t w = 0; w < win.size(); ++w) segment_points(segment(other, win[w], closed_), 0.01, 128, moved[w]);
  for (const auto& seg : moved) {
    for (const Pt& q : seg) {
      if (!finite(q)) return shape_change(nodes_, other, closed_);
    }
  }
  // The start of a moved segment is the end of the one before, which may itself have moved; only
  // when it lies outside the window does the held point apply.
  const auto moved_start = [&](std::size_t w, std::size_t j) -> Pt {
    if (j > 0) return moved[w][j - 1];
    const std::size_t s = win[w];
    if (s == 0) return other[0].p;
    const std::size_t before = s - 1;
    for (std::size_t v = 0; v < win.size(); ++v) {
      if (win[v] == before) return moved[v].back();
    }
    return segs_[before].back();
  };
  // To the other polyline: its unmoved pieces are the held ones.
  const auto to_other = [&](Pt p) {
    double best = nearest(p, win);
    for (std::size_t w = 0; w < win.size(); ++w) {
      for (std::size_t j = 0; j < moved[w].size(); ++j) best = std::fmin(best, geom::dist_to_segment(p, moved_start(w, j), moved[w][j]));
    }
    return best;
  };
  // Every point outside these segments is on both polylines and starts a piece of each,
  // so it is at distance 0; only the last point of an open one ends a piece alone.
  double worst = 0.0;
  bool starts_moved = false;
  for (std::size_t w = 0; w < win.size(); ++w) {
    starts_moved = starts_moved || win[w] == 0;
    for (const Pt& q : segs_[win[w]]) worst = std::fmax(worst, to_other(q));
    for (const Pt& q : moved[w]) worst = std::fmax(worst, nearest(q, {}));
  }
  // The loops above see only the points after a segment's start, so node 0 of an open path has to
  // be compared separately, in both its old and its new position.
  if (starts_moved) {
    worst = std::fmax(worst, to_other(nodes_[0].p));
    worst = std::fmax(worst, nearest(other[0].p, {}));
  }
  if (!closed_) {
    worst = std::fmax(worst, to_other(segs_.back().back()));
    const std::size_t last = segs_.size() - 1;
    // The end of the other polyline is the held one unless the last segment lies in the window.
    Pt other_last = segs_.back().back();
    for (std::size_t w = 0; w < win.size(); ++w) {
      if (win[w] == last) other_last = moved[w].back();
    }
    worst = std::fmax(worst, nearest(other_last, {}));
  }
  return worst;
}

// One direction only, from the points of the argument to this polyline; shape_change calls it both
// ways round. Neither shape may have whole_ set.
double FlatShape::farthest(const FlatShape& from) const {
  double worst = nearest(from.nodes_[0].p, {});
  for (const auto& seg : from.segs_) {
    for (const Pt& q : seg) worst = std::fmax(worst, nearest(q, {}));
  }
  return worst;
}

void FlatShape::take(std::span<const Node> other, std::size_t e) {
  if (whole_ || other.size() != nodes_.size() || e >= nodes_.size() || !finite_node(other[e])) {
    nodes_.assign(other.begin(), other.end());
    *this = FlatShape(nodes_, closed_);
    return;
  }
  // The node has to change first, since the segments below are computed from nodes_.
  nodes_[e] = other[e];
  const std::vector<std::size_t> win = window(e);
  for (const std::size_t s : win) {
    segs_[s].clear();
    segment_points(segment(nodes_, s, closed_), 0.01, 128, segs_[s]);
    // Raising the number makes the old entries stale at once, without searching the grid to remove
    // them.
    ++gen_[s];
  }
  for (const std::size_t s : win) {
    for (const Pt& q : segs_[s]) {
      if (!finite(q)) {
        *this = FlatShape(std::vector<Node>(nodes_), closed_);
        return;
      }
    }
  }
  // Filing waits until every segment in the window is rebuilt, because piece_start reads the end
  // of the segment before.
  for (const std::size_t s : win) {
    if (!file(static_cast<std::uint32_t>(s))) {
      // Moved outside the grid: file everything afresh around the new extent.
      std::ranges::fill(gen_, 0u);
      // Setting the numbers back to 0 would revive stale entries if the cells were kept; file_all
      // empties them before filing.
      file_all();
      return;
    }
  }
}

std::size_t insert_point(std::vector<Node>& nodes, std::size_t i, double t, bool closed, double tol) {
  const std::size_t n = nodes.size();
  // An index outside the list changes nothing, though i + 1 is still returned.
  if (i >= n) return i + 1;
  const std::size_t j = (i + 1) % n;
  const Cubic before = segment(nodes, i, closed);
  const bool straight = is_straight(before);
  const Node& a = nodes[i];
  const Node& b = nodes[j];
  const bool automatic_curve =
      (a.kind != NodeKind::Corner && !a.h_in) || (b.kind != NodeKind::Corner && !b.h_out);
  // First try a plain automatic node, which keeps the path free of stored handles. It is kept only
  // if the whole path stays within tol, as the new neighbour also alters the computed handles
  // around it.
  if (!a.h_out && !b.h_in && !straight && automatic_curve) {
    std::vector<Node> copy = nodes;
    copy.insert(copy.begin() + static_cast<std::ptrdiff_t>(i + 1),
                Node{bezier_point(before, t), smooth_kind(nodes), std::nullopt, std::nullopt});
    if (shape_change(nodes, copy, closed) <= tol) {
      nodes = std::move(copy);
      return i + 1;
    }
  }
  // Both ends are frozen before the split, as the inserted node becomes their neighbour and would
  // change handles that are still computed.
  freeze_handles(nodes, i, closed);
  freeze_handles(nodes, j, closed);
  const Cubic c = segment(nodes, i, closed);
  const auto [left, right] = split_cubic(c, t);
  const Pt g = left[3];
  Node fresh = Node::corner(g);
  // On a straight segment the new node stays a Corner without handles, and its ends are not
  // touched.
  if (!is_straight(c)) {
    nodes[i].h_out = if_longer(left[1] - c[0], 1e-12);
    // Done before the insertion: j refers to the old numbering, and for any segment but the
    // closing one the insertion moves that node up by one.
    nodes[j].h_in = if_longer(right[2] - c[3], 1e-12);
    fresh.kind = smooth_kind(nodes);
    fresh.h_in = if_longer(left[2] - g, 1e-12);
    fresh.h_out = if_longer(right[1] - g, 1e-12);
  }
  nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(i + 1), fresh);
  return i + 1;
}

}  // namespace tavelo::design::paths
