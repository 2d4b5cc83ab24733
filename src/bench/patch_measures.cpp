// The patch and stitch-limit measures of one benchmark row: needle points sunk into
// areas that must show fabric, the patch's sewing order, satin fan and swing, limits,
// crowding, landings, needle-up travel and size.
#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include "bench/bench.hpp"
#include "bench/grid.hpp"
#include "zorl/core/numeric.hpp"
#include "autodigitize/patch/patch.hpp"
#include "raster/raster.hpp"
#include "stitch/limits/limits.hpp"

namespace tavelo::bench {

using design::params::Style;
using pattern::Cmd;
using tavelo::StitchKind;

namespace {

// Pixels that must show fabric: a patch's fill, or else enclosed holes when they are a
// large enough share of the artwork.
std::optional<raster::Mask> body_mask(const Truth& truth) {
  // The label grid has its own mark for empty pixels, so no_label is translated and not merely
  // widened to 16 bits.
  raster::LabelGrid grid(truth.width, truth.height);
  for (std::size_t i = 0; i < truth.labels.size(); ++i)
    grid.set(i, truth.labels[i] == no_label ? raster::kNoLabel : std::uint16_t{truth.labels[i]});
  raster::Mask mask(truth.width, truth.height);
  // A recognised patch settles the matter: its fill is the body, and enclosed holes are not looked
  // at.
  if (const auto found = autodigitize::patch::patch_like(grid)) {
    for (std::size_t i = 0; i < grid.size(); ++i) mask.set(i, grid[i] == found->fill);
    return mask;
  }
  raster::Mask background(truth.width, truth.height);
  std::uint64_t labelled = 0;
  for (std::size_t i = 0; i < truth.labels.size(); ++i) {
    background.set(i, truth.labels[i] == no_label);
    if (truth.labels[i] != no_label) ++labelled;
  }
  // Background reached from the picture's edge is the surroundings. What remains is enclosed by
  // labelled pixels, such as the inside of a ring.
  const raster::Mask outside = autodigitize::patch::flood_from_edge(background);
  std::uint64_t holes = 0;
  for (std::size_t i = 0; i < grid.size(); ++i) {
    const bool hole = background[i] && !outside[i];
    mask.set(i, hole);
    if (hole) ++holes;
  }
  // Holes count when they exceed a fifth of the labelled area: with 1000 labelled pixels, 201 are
  // enough and 200 are not. Below that there is no body, and patch_metrics() leaves body_holes
  // unset.
  if (5 * holes > labelled) return mask;
  return std::nullopt;
}

bool is_patch_part(const design::Design& design, std::optional<std::uint64_t> group) {
  // Needed before the loop, because two empty groups compare equal and an ungrouped object would
  // match an ungrouped appliqué.
  if (!group) return false;
  for (const auto& o : design.objects)
    if (o.group == group && o.style == Style::Applique) return true;
  return false;
}

// Searches backwards for the last sewn record and judges its object alone: it must be satin and
// share a group with an appliqué. Trims or jumps at the end are passed over; a pattern with no
// stitch gives false.
bool border_last(const design::Design& design, const Pattern& pattern) {
  const std::size_t n = std::min(pattern.stitches.size(), pattern.metas.size());
  for (std::size_t i = n; i-- > 0;) {
    if (pattern.stitches[i].cmd != Cmd::Stitch) continue;
    const std::uint32_t object = pattern.metas[i].object;
    if (object >= design.objects.size()) return false;
    const auto& o = design.objects[object];
    return o.style == Style::Satin && is_patch_part(design, o.group);
  }
  return false;
}

// Compares the first places of four events, which must come strictly in this order: a placement
// stitch, a stop, a tack-down stitch, a top stitch. Positions 0, 40, 41 and 90 pass; a missing
// event fails.
bool placement_first(const Pattern& pattern) {
  const auto& st = pattern.stitches;
  const std::size_t n = std::min(st.size(), pattern.metas.size());
  const auto first = [&](auto pred, std::size_t limit) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < limit; ++i)
      if (pred(i)) return i;
    return std::nullopt;
  };
  const auto a = first([&](std::size_t i) { return st[i].cmd == Cmd::Stitch; }, st.size());
  // The very first stitch of the pattern has to be the placement line. The range test guards the
  // read of its meta.
  if (!a || *a >= n || pattern.metas[*a].kind != StitchKind::Placement) return false;
  const auto s = first([&](std::size_t i) { return st[i].cmd == Cmd::Stop; }, st.size());
  if (!s || !(*a < *s)) return false;
  // Limited to n because it reads the metas, while the two searches above need just the commands.
  const auto kind_at = [&](StitchKind k) {
    return first([&](std::size_t i) { return st[i].cmd == Cmd::Stitch && pattern.metas[i].kind == k; }, n);
  };
  const auto t = kind_at(StitchKind::TackDown);
  // Looks at the first tack-down of the whole pattern, so one sewn before the stop fails the test
  // even if another follows it.
  if (!t || !(*s < *t)) return false;
  const auto c = kind_at(StitchKind::Top);
  return c && *t < *c;
}

// In 0.1 mm units far apart, an integer difference could overflow.
double units_apart(const pattern::Stitch& a, const pattern::Stitch& b) {
  return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y) / 10.0;
}

// A square of the grid that crowding() sorts its points into; equality is needed for use as a hash
// key.
struct CellKey {
  std::int64_t x, y;
  friend bool operator==(const CellKey&, const CellKey&) = default;
};
struct CellHash {
  std::size_t operator()(const CellKey& k) const noexcept {
    // The multiplication makes the two halves differ. A plain exclusive or would give 0 for every
    // cell whose x and y are equal.
    return std::hash<std::int64_t>{}(k.x) ^ (std::hash<std::int64_t>{}(k.y) * 0x9E3779B97F4A7C15ull);
  }
};

}  // namespace

std::uint64_t crowding(std::span<const std::array<double, 2>> points, double r) {
  // A cell is at least as wide as r, so every point in reach lies in the same cell or one of its
  // eight neighbours. The lower bound of 0.1 prevents a division by zero.
  const double cell = std::fmax(r, 0.1);
  // Saturated keys are held off the integer limits, so the neighbouring cells of a point at
  // an absurd position are still representable.
  const auto coord = [&](double v) {
    constexpr std::int64_t far = std::int64_t{1} << 60;
    return std::clamp(zorl::core::saturate_cast<std::int64_t>(std::floor(v / cell)), -far, far);
  };
  const auto key = [&](const std::array<double, 2>& p) { return CellKey{coord(p[0]), coord(p[1])}; };
  std::unordered_map<CellKey, std::vector<std::size_t>, CellHash> cells;
  for (std::size_t i = 0; i < points.size(); ++i) cells[key(points[i])].push_back(i);
  std::uint64_t most = 0;
  for (const auto& p : points) {
    const CellKey k = key(p);
    std::uint64_t n = 0;
    for (std::int64_t dy = -1; dy <= 1; ++dy) {
      for (std::int64_t dx = -1; dx <= 1; ++dx) {
        const auto it = cells.find(CellKey{k.x + dx, k.y + dy});
        if (it == cells.end()) continue;
        for (const std::size_t j : it->second)
          if (std::hypot(points[j][0] - p[0], points[j][1] - p[1]) <= r) ++n;
      }
    }
    most = std::max(most, n);
  }
  return most;
}

// Works with or without a truth and a design. Without a design, the limits, the blocks and the
// choice of crowded points fall back to rules that need just the stitch list.
PatchMetrics patch_metrics(const Truth* truth, const design::Design* design, const Pattern& pattern, Offset offset) {
  PatchMetrics m;
  const auto& st = pattern.stitches;

  if (truth != nullptr) {
    if (const auto mask = body_mask(*truth)) {
      const raster::DistGrid dist = raster::edt(*mask, true);
      const PixelMap map = PixelMap::of(*truth, offset);
      std::uint64_t holes = 0;
      for (const auto& s : st) {
        if (s.cmd != Cmd::Stitch) continue;
        const geom::Pt p = map.pixel(s);
        const std::int64_t x = zorl::core::saturate_round<std::int64_t>(p.x);
        const std::int64_t y = zorl::core::saturate_round<std::int64_t>(p.y);
        if (x < 0 || y < 0 || x >= static_cast<std::int64_t>(truth->width) ||
            y >= static_cast<std::int64_t>(truth->height))
          continue;
        // The needle point must lie more than 0.6 mm deep in the body, over 6 pixels at 10 pixels
        // per mm, so stitches along its edge are not counted.
        if (double{dist.at(static_cast<std::size_t>(x), static_cast<std::size_t>(y))} > 0.6 * truth->px_per_mm) ++holes;
      }
      m.body_holes = holes;
    }
  }

  const std::uint64_t changes = pattern.count(Cmd::ColorChange);
  // Without a design a stop counts as a change of thread too, since nothing else tells what it is
  // for.
  m.blocks = 1 + changes + (design != nullptr ? 0 : pattern.count(Cmd::Stop));

  if (design != nullptr) {
    // The set drops repeats, so a thread used in several blocks counts once.
    m.threads = std::set<std::size_t>(pattern.threads.begin(), pattern.threads.end()).size();
    bool patch = false;
    for (const auto& o : design->objects)
      if (o.style == Style::Applique && o.group) patch = true;
    m.is_patch = patch;
    // Left unset for a design without a patch, so the report shows a dash and not a failure.
    if (patch) {
      m.border_last = border_last(*design, pattern);
      m.placement_first = placement_first(pattern);
    }
    std::uint64_t fan = 0;
    double swing = 0.0;
    for (const auto& [object, shape] : stitch::limits::satin_shapes(*design, pattern)) {
      fan = std::max<std::uint64_t>(fan, shape.stacked);
      swing = std::fmax(swing, shape.twist);
    }
    m.fan = fan;
    m.swing_deg = swing;
    for (const auto& b : stitch::limits::breaches(*design, pattern)) (b.too_short ? m.under_limits : m.over_limits) += 1;
  } else if (st.size() >= 2) {
    // Fixed limits stand in for the design's own. Positions are in steps of 0.1 mm, so straight
    // along an axis 7.0 passes and 7.1 is over, 0.3 passes and 0.2 is under. A length of 0 is in
    // neither count.
    for (std::size_t i = 1; i < st.size(); ++i) {
      if (st[i].cmd != Cmd::Stitch || st[i - 1].cmd != Cmd::Stitch) continue;
      const double len = units_apart(st[i], st[i - 1]);
      if (len > 7.05)
        ++m.over_limits;
      else if (len > 0.0 && len < 0.25)
        ++m.under_limits;
    }
  }

  std::vector<std::array<double, 2>> points;
  for (std::size_t i = 0; i < st.size(); ++i) {
    if (st[i].cmd != Cmd::Stitch) continue;
    // With a design the crowding looks at columns, text and satin fills, where stitches fan
    // together. Ties are dense on purpose and patch parts are sewn over each other, so both are
    // left out. Without a design every stitch is taken.
    if (design != nullptr) {
      if (i >= pattern.metas.size() || pattern.metas[i].kind == StitchKind::Tie) continue;
      const std::uint32_t object = pattern.metas[i].object;
      if (object >= design->objects.size()) continue;
      const auto& o = design->objects[object];
      if (is_patch_part(*design, o.group)) continue;
      const bool column = std::holds_alternative<design::Column>(o.shape) || std::holds_alternative<design::Text>(o.shape);
      if (!column && o.style != Style::SatinFill) continue;
    }
    points.push_back({static_cast<double>(st[i].x) / 10.0, static_cast<double>(st[i].y) / 10.0});
  }
  m.crowding_0_3 = crowding(points, 0.3);
  m.crowding_0_5 = crowding(points, 0.5);

  for (std::size_t i = 1; i < st.size(); ++i) {
    // A stitch at exactly the spot where a jump ended, compared in whole units.
    if (st[i].cmd == Cmd::Stitch && st[i - 1].cmd == Cmd::Jump && st[i].x == st[i - 1].x && st[i].y == st[i - 1].y)
      ++m.landings;
    // A jump is measured from the record before it, whatever that record's command.
    if (st[i].cmd == Cmd::Jump) m.needle_up_mm += units_apart(st[i], st[i - 1]);
  }

  // Starts at the first stitch or jump and not at zero, or the origin would widen a design that
  // lies away from it.
  std::optional<std::array<std::int32_t, 4>> box;
  for (const auto& s : st) {
    if (s.cmd != Cmd::Stitch && s.cmd != Cmd::Jump) continue;
    if (!box) box = std::array{s.x, s.y, s.x, s.y};
    (*box)[0] = std::min((*box)[0], s.x);
    (*box)[1] = std::min((*box)[1], s.y);
    (*box)[2] = std::max((*box)[2], s.x);
    (*box)[3] = std::max((*box)[3], s.y);
  }
  if (box) {
    // Converted before the subtraction, because the difference of two distant 32-bit positions
    // could overflow.
    m.size_w_mm = (static_cast<double>((*box)[2]) - (*box)[0]) / 10.0;
    m.size_h_mm = (static_cast<double>((*box)[3]) - (*box)[1]) / 10.0;
  }
  return m;
}

}  // namespace tavelo::bench
