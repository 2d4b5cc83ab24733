#include "stitch/applique/applique.hpp"

#include <optional>
#include <string>
#include <utility>

#include "polyops/polyops.hpp"
#include "stitch/run/run.hpp"
#include "stitch/satin/satin.hpp"

namespace tavelo::stitch::applique {

namespace {

using design::params::Tack;

constexpr const char* lay_text = "Lay the applique fabric over the placement line";
constexpr const char* precut_text = "Place the precut applique piece over the placement line";
constexpr const char* trim_text = "Trim the applique fabric close to the tack-down";

// A block as made, with the first point of the ring it was made from: where a stop it
// carries is sewn when the block itself comes out without points.
struct Made {
  Block block;
  Pt anchor;
};

Block one_point(Pt at, std::optional<std::string> stop, bool trim) {
  Block b;
  b.points = {at};
  b.kind = StitchKind::TackDown;
  b.stop = std::move(stop);
  b.trim_before = trim;
  return b;
}

// Drops the blocks without points but keeps what they asked of the machine: a stop and
// its trim move to the next kept block, or, when that block has a stop of its own or no
// block follows, stay on a one-point tack-down block at the dropped block's ring. A
// dropped block's trim alone joins the next kept block (and goes when none follows,
// since no stitch would come after it). Otherwise an applique whose tack-down is too
// short to sew would never stop for the fabric.
std::vector<Block> keep_stops(std::vector<Made> made) {
  struct Pending {
    std::string stop;
    bool trim;
    Pt anchor;
  };
  std::vector<Block> out;
  out.reserve(made.size());
  std::optional<Pending> stop;
  bool trim = false;  // trims of dropped blocks without a stop, since the pending stop
  for (Made& m : made) {
    Block& b = m.block;
    if (b.points.empty()) {
      if (b.stop) {
        if (stop) out.push_back(one_point(stop->anchor, std::move(stop->stop), stop->trim));
        stop = Pending{std::move(*b.stop), b.trim_before, m.anchor};
      } else if (b.trim_before) {
        trim = true;
      }
      continue;
    }
    if (stop) {
      if (!b.stop) {
        b.stop = std::move(stop->stop);
        b.trim_before = b.trim_before || stop->trim;
      } else {
        out.push_back(one_point(stop->anchor, std::move(stop->stop), stop->trim));
      }
      stop.reset();
    }
    b.trim_before = b.trim_before || trim;
    trim = false;
    out.push_back(std::move(b));
  }
  if (stop) out.push_back(one_point(stop->anchor, std::move(stop->stop), stop->trim || trim));
  return out;
}

}  // namespace

std::vector<Block> blocks(const Rings& rings, const Params& params) {
  const Rings r = polyops::rings_of(polyops::shapes(rings));
  if (r.empty()) return {};
  const design::params::Applique& a = params.applique;
  std::vector<Made> made;

  if (a.placement) {
    for (const auto& ring : r) {
      Block b;
      b.points = run::run_stitch(closed(ring), 2.5);
      b.kind = StitchKind::Placement;
      b.reversible = true;
      b.closed = true;
      made.push_back({std::move(b), ring.front()});
    }
  }

  Rings tack = r;
  if (a.tack_inset > 0.0) {
    Rings inset = polyops::offset_joined(r, -a.tack_inset, polyops::Join::round());
    // An inset wider than the shape leaves nothing: the tack-down then follows the outline.
    if (!inset.empty()) tack = std::move(inset);
  }
  bool first_tack = true;
  for (const auto& ring : tack) {
    const std::vector<Pt> line = closed(ring);
    Block b;
    switch (a.tack) {
      case Tack::Run:
        b.points = run::run_stitch(line, 2.0);
        break;
      case Tack::Zigzag:
        b.points = run::zigzag(line, a.tack_width, 1.2);
        break;
      case Tack::Double:
        b.points = run::repeat_stitches(run::run_stitch(line, 2.0), 2);
        break;
    }
    b.kind = StitchKind::TackDown;
    if (first_tack) {
      b.trim_before = true;
      b.stop = a.precut ? precut_text : lay_text;
      first_tack = false;
    }
    made.push_back({std::move(b), ring.front()});
  }

  const std::optional<std::string> trim = a.precut ? std::nullopt : std::optional<std::string>(trim_text);

  bool first_cover = true;
  if (a.cover) {
    Params p = params;
    p.width = a.cover_width;
    p.underlay.clear();
    p.foam = false;
    for (const auto& ring : r) {
      for (Block& b : satin::path(closed(ring), p)) {
        b.kind = StitchKind::Cover;
        if (first_cover) {
          b.trim_before = true;
          if (trim) b.stop = trim;
          first_cover = false;
        }
        made.push_back({std::move(b), ring.front()});
      }
    }
  }

  std::vector<Block> out = keep_stops(std::move(made));
  // Without a cover the machine stops at the end of the tack-down for the trimming; so
  // it does when the cover is too short to make any block, or the trim would be lost.
  if (first_cover && trim && !out.empty()) out.push_back(one_point(out.back().points.back(), trim, false));
  return out;
}

Rings cut_outline(const Rings& rings, const Params& params) {
  return polyops::offset_joined(rings, params.applique.cut_offset, polyops::Join::round());
}

std::vector<Pt> closed(std::span<const Pt> ring) {
  std::vector<Pt> out(ring.begin(), ring.end());
  if (!out.empty()) out.push_back(out.front());
  return out;
}

}  // namespace tavelo::stitch::applique
