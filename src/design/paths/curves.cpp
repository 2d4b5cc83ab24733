#include "design/paths/curves.hpp"

#include <cmath>

namespace tavelo::design::paths {


namespace {

// The centripetal Catmull-Rom neighbourhood of node i.
struct Around {
  Pt a, p, b;        // previous, this, next position
  double dp, dn;     // distances to the previous and the next node
  double sp, sn;     // their square roots: the knot spacing
  bool lacks;        // no neighbours: fewer than 3 nodes, or an open end
};

Around around(std::span<const Node> nodes, std::size_t i, bool closed) {
  const std::size_t n = nodes.size();
  Around r{};
  r.p = nodes[i].p;
  r.a = nodes[(i + n - 1) % n].p;
  r.b = nodes[(i + 1) % n].p;
  r.dp = Pt::dist(r.p, r.a);
  r.dn = Pt::dist(r.b, r.p);
  r.sp = std::sqrt(r.dp);
  r.sn = std::sqrt(r.dn);
  r.lacks = n < 3 || (!closed && (i == 0 || i + 1 == n));
  return r;
}

// The derivative at P of the centripetal spline through A, P, B; only called with both
// distances at least 1e-9, so no division by zero.
Pt tangent(const Around& r) { return (r.p - r.a) / r.sp - (r.b - r.a) / (r.sp + r.sn) + (r.b - r.p) / r.sn; }

bool too_close(const Around& r) { return r.dp < 1e-9 || r.dn < 1e-9; }

}  // namespace

bool tangent_line_before(std::span<const Node> nodes, std::size_t i, bool closed) {
  const std::size_t n = nodes.size();
  if (i >= n) return true;
  const Node& node = nodes[i];
  // A single stored handle marks the curve side.
  if (node.h_out && !node.h_in) return true;
  if (node.h_in && !node.h_out) return false;
  const bool first_open = !closed && i == 0;
  const bool last_open = !closed && i + 1 == n;
  const Node& prev = nodes[(i + n - 1) % n];
  const bool prev_line = !first_open && prev.kind == NodeKind::Corner && !prev.h_out;
  if (last_open) return true;
  const Node& next = nodes[(i + 1) % n];
  if (next.kind != NodeKind::Corner) return true;
  return prev_line || next.h_in.has_value();
}

Handles handles(std::span<const Node> nodes, std::size_t i, bool closed) {
  if (i >= nodes.size()) return {};
  const Node& node = nodes[i];
  switch (node.kind) {
    case NodeKind::Corner:
    case NodeKind::Smooth:
      return {};
    case NodeKind::Curve: {
      const Around r = around(nodes, i, closed);
      if (r.lacks || too_close(r)) return {node.h_in, node.h_out};
      const Pt t = tangent(r);
      return {node.h_in ? *node.h_in : -(r.sp / 3.0) * t, node.h_out ? *node.h_out : (r.sn / 3.0) * t};
    }
    case NodeKind::Symmetric: {
      const Around r = around(nodes, i, closed);
      if (r.lacks || too_close(r)) return {node.h_in, node.h_out};
      const Pt t = tangent(r);
      const double a = (r.sp / 3.0) * t.len();
      const double b = (r.sn / 3.0) * t.len();
      const double l = (a + b) / 2.0;
      const Pt u = ((r.sn / 3.0) * t).norm();
      return {node.h_in ? *node.h_in : -l * u, node.h_out ? *node.h_out : l * u};
    }
    case NodeKind::Tangent: {
      const Around r = around(nodes, i, closed);
      // Stored handles are dropped too: a Tangent end has no line to follow.
      if (r.lacks) return {};
      if (tangent_line_before(nodes, i, closed)) {
        const Pt u = (r.p - r.a).norm();
        double length = 0.0;
        if (node.h_out) {
          length = node.h_out->len();
        } else if (too_close(r)) {
          length = r.dn / 3.0;
        } else {
          length = (r.sn / 3.0) * tangent(r).len();
        }
        return {std::nullopt, length * u};
      }
      const Pt u = (r.b - r.p).norm();
      double length = 0.0;
      if (node.h_in) {
        length = node.h_in->len();
      } else if (too_close(r)) {
        length = r.dp / 3.0;
      } else {
        length = (r.sp / 3.0) * tangent(r).len();
      }
      return {-length * u, std::nullopt};
    }
  }
  return {};
}

}  // namespace tavelo::design::paths
