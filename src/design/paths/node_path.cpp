#include "design/paths/node_path.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "design/paths/curves.hpp"
#include "zorl/core/numeric.hpp"

namespace tavelo::design::paths {

namespace {

bool is_auto_kind(NodeKind k) { return k == NodeKind::Curve || k == NodeKind::Symmetric || k == NodeKind::Tangent; }

bool has_no_handles(const Node& n) { return !n.h_in && !n.h_out; }

bool is_straight(const Cubic& c) { return c[1] == c[0] && c[2] == c[3]; }

std::vector<Pt> flatten_with(std::span<const Node> nodes, bool closed, double tol, unsigned max_pieces) {
  const std::size_t n = nodes.size();
  const bool all_sharp = std::ranges::all_of(nodes, [](const Node& nd) {
    return nd.kind == NodeKind::Corner && has_no_handles(nd);
  });
  if (n < 2 || all_sharp) return positions(nodes);
  const std::size_t m = closed ? n : n - 1;
  std::vector<Pt> out;
  out.push_back(nodes[0].p);
  for (std::size_t i = 0; i < m; ++i) {
    const Cubic c = segment(nodes, i, closed);
    if (is_straight(c)) {
      out.push_back(c[3]);
      continue;
    }
    // Wang's bound: with k pieces the chords stay within 0.75 M / k^2 of the curve.
    const double m1 = (c[0] - 2.0 * c[1] + c[2]).len();
    const double m2 = (c[1] - 2.0 * c[2] + c[3]).len();
    const double big = std::fmax(m1, m2);
    const unsigned k = std::clamp(
        zorl::core::saturate_cast<unsigned>(std::ceil(std::sqrt(0.75 * big / tol))), 1u, max_pieces);
    // One reservation per segment, but growing geometrically: reserving the exact size
    // each time would copy the whole list per segment.
    if (out.capacity() < out.size() + k) out.reserve(std::max(2 * out.capacity(), out.size() + k));
    for (unsigned j = 1; j <= k; ++j) out.push_back(bezier_point(c, static_cast<double>(j) / static_cast<double>(k)));
  }
  if (closed) out.pop_back();
  return out;
}

Pt handle_side_out(std::span<const Node> nodes, std::size_t i, std::size_t n, bool closed, Pt p0, Pt p3, double third) {
  const Node& node = nodes[i];
  if (is_auto_kind(node.kind)) {
    const auto h = design::paths::handles(nodes, i, closed);
    return h.out ? p0 + *h.out : p0;
  }
  if (node.h_out) return p0 + *node.h_out;
  const bool open_end = !closed && (i == 0 || i + 1 == n);
  if (node.kind == NodeKind::Smooth && n > 2 && !open_end) {
    const Pt d = p3 - nodes[(i + n - 1) % n].p;
    const double l = d.len();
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
    const Pt d = nodes[(j + 1) % n].p - nodes[(j + n - 1) % n].p;
    const double l = d.len();
    if (l > 1e-9) return p3 - std::min(third, l / 6.0) * (d / l);
  }
  return p3;
}

std::optional<Pt> if_longer(Pt v, double limit) {
  if (v.len() > limit) return v;
  return std::nullopt;
}

}  // namespace

Pt bezier_point(const Cubic& c, double t) {
  const double mt = 1.0 - t;
  return c[0] * (mt * mt * mt) + c[1] * (3.0 * mt * mt * t) + c[2] * (3.0 * mt * t * t) + c[3] * (t * t * t);
}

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
  return classic ? NodeKind::Smooth : NodeKind::Curve;
}

Pt point_at(std::span<const Node> nodes, std::size_t i, double t, bool closed) {
  return bezier_point(segment(nodes, i, closed), t);
}

std::vector<Pt> flatten(std::span<const Node> nodes, bool closed) { return flatten_with(nodes, closed, 0.01, 128); }

std::vector<Pt> flatten_tol(std::span<const Node> nodes, bool closed, double tol) {
  return flatten_with(nodes, closed, std::fmax(tol, 0.0001), 512);
}

void freeze_handles(std::vector<Node>& nodes, std::size_t i, bool closed) {
  const std::size_t n = nodes.size();
  if (i >= n || n < 2 || nodes[i].kind == NodeKind::Corner) return;
  const Pt p = nodes[i].p;
  // Both candidates come from the unchanged list: storing one first could change the other.
  std::optional<Pt> cand_in;
  std::optional<Pt> cand_out;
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
  if (!(m > 1e-9)) return;
  const double l = node.kind == NodeKind::Symmetric ? m : other->len();
  other = -l * moved->norm();
}

void reverse(std::vector<Node>& nodes) {
  std::ranges::reverse(nodes);
  for (Node& n : nodes) std::swap(n.h_in, n.h_out);
}

CubicHit nearest_on_cubic(const Cubic& c, Pt q) {
  auto dist_at = [&](double t) { return (bezier_point(c, t) - q).len(); };
  double best_t = 0.0;
  double best_d = dist_at(0.0);
  for (int k = 1; k <= 64; ++k) {
    const double t = k / 64.0;
    const double d = dist_at(t);
    if (d < best_d) best_t = t;
    best_d = std::fmin(best_d, d);
  }
  double lo = std::max(best_t - 1.0 / 64.0, 0.0);
  double hi = std::min(best_t + 1.0 / 64.0, 1.0);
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
  const std::vector<Pt> pa = flatten(a, closed);
  const std::vector<Pt> pb = flatten(b, closed);
  if (pa.empty() && pb.empty()) return 0.0;
  if (pa.empty() || pb.empty()) return std::numeric_limits<double>::infinity();
  double worst = 0.0;
  for (const Pt& p : pa) worst = std::fmax(worst, geom::dist_to_polyline(p, pb, closed));
  for (const Pt& p : pb) worst = std::fmax(worst, geom::dist_to_polyline(p, pa, closed));
  return worst;
}

std::size_t insert_point(std::vector<Node>& nodes, std::size_t i, double t, bool closed, double tol) {
  const std::size_t n = nodes.size();
  if (i >= n) return i + 1;
  const std::size_t j = (i + 1) % n;
  const Cubic before = segment(nodes, i, closed);
  const bool straight = is_straight(before);
  const Node& a = nodes[i];
  const Node& b = nodes[j];
  const bool automatic_curve =
      (a.kind != NodeKind::Corner && !a.h_in) || (b.kind != NodeKind::Corner && !b.h_out);
  if (!a.h_out && !b.h_in && !straight && automatic_curve) {
    std::vector<Node> copy = nodes;
    copy.insert(copy.begin() + static_cast<std::ptrdiff_t>(i + 1),
                Node{bezier_point(before, t), smooth_kind(nodes), std::nullopt, std::nullopt});
    if (shape_change(nodes, copy, closed) <= tol) {
      nodes = std::move(copy);
      return i + 1;
    }
  }
  freeze_handles(nodes, i, closed);
  freeze_handles(nodes, j, closed);
  const Cubic c = segment(nodes, i, closed);
  const auto [left, right] = split_cubic(c, t);
  const Pt g = left[3];
  Node fresh = Node::corner(g);
  if (!is_straight(c)) {
    nodes[i].h_out = if_longer(left[1] - c[0], 1e-12);
    nodes[j].h_in = if_longer(right[2] - c[3], 1e-12);
    fresh.kind = smooth_kind(nodes);
    fresh.h_in = if_longer(left[2] - g, 1e-12);
    fresh.h_out = if_longer(right[1] - g, 1e-12);
  }
  nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(i + 1), fresh);
  return i + 1;
}

}  // namespace tavelo::design::paths
