/*
 * Writes needle moves into a stitch list with parallel metadata, and decides where each block of
 * an object is entered and left. `push` splits moves, advances `last` and records sewn points;
 * ties and travel are built on it, while `raw` writes one record in place. The crowd grid catches
 * up with `sewn` only when asked, so points are dropped through `keep_sewn`, which unwinds both.
 * `block_ends` works out a block's ends without moving its points, while `orient` really turns the
 * blocks; both pass each exit on as the next block's reference. Coverage tests sample a segment
 * against rings, directly or through a cache of grown groups.
 */
#include "stitch/plan/plan.hpp"

#include "polyops/polyops.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>

namespace tavelo::stitch::plan {

using design::params::Tie;

namespace {

// Saturating: NaN gives 0, out of range the nearest bound.
std::int32_t sat(double v) noexcept {
  // Converting NaN or an out-of-range double to an integer is undefined, so these tests must come
  // before the cast.
  if (!(v == v)) return 0;
  if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

std::int32_t add(std::int32_t a, std::int32_t b) noexcept {
  // The sum is taken in double, where it is exact; in 32 bits it could overflow. 2147483647 + 1
  // stays at 2147483647.
  return sat(static_cast<double>(a) + static_cast<double>(b));
}

// Cells of 5 units, rounded towards minus infinity so that -1 falls in cell -1.
std::int64_t cell_of(std::int32_t v) noexcept {
  // Integer division would truncate and put -4 to 4 all in cell 0, making that cell wider than the
  // others.
  return static_cast<std::int64_t>(std::floor(static_cast<double>(v) / 5.0));
}

std::uint64_t cell_key(std::int64_t cx, std::int64_t cy) noexcept {
  // x fills the upper half and y the lower. Passing y through 32 bits first keeps a negative one
  // from spreading its sign over x: cell (0, -1) gives 0x00000000FFFFFFFF.
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) |
         static_cast<std::uint32_t>(cy);
}

// Distances compare in a total order, so a NaN never wins and ties keep the earliest.
std::size_t nearest(std::span<const Pt> points, Pt reference) {
  // An empty span also gives 0, so callers must pass at least one point.
  std::size_t best = 0;
  double best_d = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double d = Pt::dist(points[i], reference);
    if (i == 0 || std::strong_order(d, best_d) < 0) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

// Tells a ring that repeats its first point at the end from one whose closing edge is implied. The
// repeated point must be left out when the start is moved.
bool explicitly_closed(std::span<const Pt> points) {
  return points.size() >= 2 && Pt::dist(points.front(), points.back()) < 1e-6;
}

// Equal distances answer false, so a block halfway between keeps its direction.
bool strictly_nearer(Pt reference, Pt a, Pt b) {
  return std::strong_order(Pt::dist(reference, a), Pt::dist(reference, b)) < 0;
}

void reverse_block(Block& b) { std::reverse(b.points.begin(), b.points.end()); }

}  // namespace

Units to_units(Pt mm) noexcept { return {to_units(mm.x), to_units(mm.y)}; }
Pt to_mm(Units u) noexcept { return {to_mm(u.x), to_mm(u.y)}; }

// ---- the assembler ----

Asm::Asm(double max_move) {
  // `clamp` would let NaN through and spoil every later split, so NaN takes the shortest limit. A
  // limit of 20 mm becomes 12.1, or 121 units.
  const double m = std::isnan(max_move) ? 1.0 : std::clamp(max_move, 1.0, 12.1);
  max_step = m * 10.0;
}

void Asm::push(std::int32_t x, std::int32_t y, pattern::Cmd cmd, std::uint32_t object, StitchKind kind) {
  const double dx = static_cast<double>(x) - static_cast<double>(last.x);
  const double dy = static_cast<double>(y) - static_cast<double>(last.y);
  // Whole units squared are exact in a double far beyond any design, so the plain root
  // is as exact as hypot here, and much cheaper on this hottest path.
  const double g = std::sqrt(dx * dx + dy * dy);
  // Coordinates are whole units, so only a stitch of zero length is dropped here. Other commands
  // still write one record, because the step count is at least 1.
  if (cmd == pattern::Cmd::Stitch && g < 0.5) return;
  // With `max_step` 121, a move of 300 units gives ceil(2.48) = 3 steps of 100.
  const std::int32_t n = sat(std::max(std::ceil(g / max_step), 1.0));
  for (std::int32_t i = 1; i <= n; ++i) {
    // Every step is taken from `last`, not from the step before, so rounding never drifts.
    const Units step{sat(std::round(static_cast<double>(last.x) + i * dx / n)),
                     sat(std::round(static_cast<double>(last.y) + i * dy / n))};
    // The offset is added only to the record; `last` stays in the placement's own frame.
    const pattern::Stitch s{add(step.x, offset.x), add(step.y, offset.y), cmd};
    stitches.push_back(s);
    metas.push_back({object, kind});
    if (cmd == pattern::Cmd::Stitch) sewn.push_back({s.x, s.y});
  }
  // `last` moves only after the loop, since each step is measured from the old position.
  if (n > 0) last = {x, y};
}

void Asm::tie(Pt p, std::optional<Pt> towards, Tie kind, std::uint32_t object) {
  if (!towards) return;
  const Pt u = (*towards - p).norm();
  // A normalised direction has length 1; anything under 0.5 is no usable direction, and no tie is
  // sewn.
  if (kind == Tie::Off || u.len() < 0.5) return;
  // The count is odd so that the loop ends 0.6 mm away from p and the closing push really sews
  // back to it. Three gives out, back, out, then back: four stitches.
  const int k = kind == Tie::Lock ? 5 : 3;
  for (int i = 0; i < k; ++i) push(to_units(i % 2 == 0 ? p + 0.6 * u : p), pattern::Cmd::Stitch, object, StitchKind::Tie);
  push(to_units(p), pattern::Cmd::Stitch, object, StitchKind::Tie);
}

void Asm::travel_along(std::span<const Pt> route, std::uint32_t object, double spacing) {
  if (route.empty()) return;
  std::vector<Pt> targets;
  // Written as a negation so that a NaN spacing also means no thinning.
  if (!(spacing > 0.0)) {
    targets.assign(route.begin() + 1, route.end());
  } else {
    // A route of a single point has no end to travel to: nothing is written.
    if (route.size() < 2) return;
    const Pt end = route.back();
    Pt kept = to_mm(last);
    for (std::size_t i = 1; i + 1 < route.size(); ++i) {
      // An inner point must be far enough from both the last kept point and the end. With the
      // needle at 0, spacing 3 and points at 2, 4, 6 and 8 on a line, only 4 and the end 8 remain.
      if (Pt::dist(route[i], kept) >= spacing && Pt::dist(route[i], end) >= spacing) {
        targets.push_back(route[i]);
        kept = route[i];
      }
    }
    targets.push_back(end);
  }
  Pt c = to_mm(last);
  for (const Pt f : targets) {
    // A leg of 6 mm gives ceil(2.4) = 3 stitches of 2 mm. The cap is applied before the cast, so a
    // huge distance cannot overflow the integer.
    const int n = std::max(1, static_cast<int>(std::min(std::ceil(Pt::dist(f, c) / 2.5), 1e6)));
    for (int i = 1; i <= n; ++i) push(to_units(c + (f - c) * (static_cast<double>(i) / n)), pattern::Cmd::Stitch, object, StitchKind::Travel);
    c = f;
  }
}

void Asm::finish_thread(Tie kind, bool ties, std::uint32_t object) {
  // A second call in a row writes nothing. `push` does not set `open`, so whoever sews must.
  if (!open) return;
  // The tie has to be sewn before the trim is recorded. It starts at the needle, and without a
  // `prev` direction only the trim is written.
  if (ties) tie(to_mm(last), prev, kind, object);
  raw(pattern::Cmd::Trim, object, StitchKind::Tie);
  open = false;
}

std::size_t CellHeads::slot(std::uint64_t key) const {
  // Masking needs a power-of-two size, which `at` keeps by starting at 1024 and doubling. The
  // table must not be empty here.
  const std::size_t mask = keys_.size() - 1;
  // The multiplication scatters neighbouring cells over the table. The probe then walks on to the
  // key or to the first free slot, whichever comes first.
  std::size_t at = static_cast<std::size_t>((key * 0x9e3779b97f4a7c15ULL) >> 32) & mask;
  while (used_[at] != 0 && keys_[at] != key) at = (at + 1) & mask;
  return at;
}

std::uint32_t CellHeads::find(std::uint64_t key) const {
  if (keys_.empty()) return none;
  const std::size_t at = slot(key);
  return used_[at] != 0 ? heads_[at] : none;
}

// The reference points into `heads_` and lasts only until the next call, which may rebuild the
// table.
std::uint32_t& CellHeads::at(std::uint64_t key) {
  // At most half full, so that a probe ends soon.
  if (2 * (count_ + 1) > keys_.size()) {
    // The old arrays are moved out first because `slot` probes the member arrays, which must
    // already be the new, larger ones. Each key is then placed afresh, since the mask has changed;
    // `count_` stays the same.
    std::vector<std::uint64_t> keys = std::move(keys_);
    std::vector<std::uint32_t> heads = std::move(heads_);
    std::vector<std::uint8_t> used = std::move(used_);
    const std::size_t size = std::max<std::size_t>(1024, 2 * keys.size());
    keys_.assign(size, 0);
    heads_.assign(size, none);
    used_.assign(size, 0);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (used[i] == 0) continue;
      const std::size_t to = slot(keys[i]);
      keys_[to] = keys[i];
      heads_[to] = heads[i];
      used_[to] = 1;
    }
  }
  const std::size_t at = slot(key);
  if (used_[at] == 0) {
    used_[at] = 1;
    keys_[at] = key;
    heads_[at] = none;
    ++count_;
  }
  return heads_[at];
}

std::size_t Asm::crowd_at(std::int32_t x, std::int32_t y, double r2, std::size_t enough) const {
  for (; filed < sewn.size(); ++filed) {
    std::uint32_t& head = crowd.at(cell_key(cell_of(sewn[filed].x), cell_of(sewn[filed].y)));
    // The old head is saved before it is overwritten, which links the new point to the one filed
    // before it. If points 0 and 3 share a cell, its head is 3, the link of 3 is 0 and the link of
    // 0 is `no_point`.
    crowd_next.push_back(head);
    head = static_cast<std::uint32_t>(filed);
  }
  // The nine cells around the position reach at least 5 units each way, so the count is complete
  // for `r2` up to 25.
  const std::int64_t cx = cell_of(x), cy = cell_of(y);
  std::size_t count = 0;
  for (std::int64_t dx = -1; dx <= 1; ++dx) {
    for (std::int64_t dy = -1; dy <= 1; ++dy) {
      for (std::uint32_t i = crowd.find(cell_key(cx + dx, cy + dy)); i != no_point; i = crowd_next[i]) {
        const Units u = sewn[i];
        const double ex = static_cast<double>(u.x) - x, ey = static_cast<double>(u.y) - y;
        if (ex * ex + ey * ey <= r2 && ++count >= enough) return count;
      }
    }
  }
  return count;
}

void Asm::keep_sewn(std::size_t count) {
  // The grid files the points in order, so each point dropped is the last of its cell:
  // the grid is cut back by what was sewn since, not filed again from the start.
  for (; filed > count; --filed) {
    // Undoes one filing: the last link is the head its cell had before this point. It needs the
    // point's position, so `sewn` is shortened only afterwards.
    const Units u = sewn[filed - 1];
    crowd.at(cell_key(cell_of(u.x), cell_of(u.y))) = crowd_next.back();
    crowd_next.pop_back();
  }
  // Only the sewn points are cut; `stitches` and `metas` stay as they are.
  if (sewn.size() > count) sewn.resize(count);
}

void Asm::raw(pattern::Cmd cmd, std::uint32_t object, StitchKind kind) {
  stitches.push_back({add(last.x, offset.x), add(last.y, offset.y), cmd});
  metas.push_back({object, kind});
}

void Asm::set_offset(Units o) {
  if (o == offset) return;
  const double dx = static_cast<double>(o.x) - offset.x, dy = static_cast<double>(o.y) - offset.y;
  // With the offset going from 0 to 30, a needle at 50 becomes 20, still 50 in absolute terms.
  // `prev` shifts by the same amount in mm, or the next tie-off would point the wrong way.
  last = {sat(last.x - dx), sat(last.y - dy)};
  if (prev) *prev -= Pt{dx / 10.0, dy / 10.0};
  offset = o;
}

// ---- block entry and exit ----

std::pair<Pt, Pt> block_ends(const Block& block, std::optional<Pt> reference) {
  const auto& pts = block.points;
  if (pts.empty()) return {};
  std::pair<Pt, Pt> out{pts.front(), pts.back()};
  if (!reference) return out;
  if (block.closed && pts.size() > 2) {
    const bool explicit_ring = explicitly_closed(pts);
    const std::size_t n = explicit_ring ? pts.size() - 1 : pts.size();
    const std::size_t k = nearest(std::span(pts).first(n), *reference);
    if (k == 0) return out;
    // Ring A B C D entered at C is sewn C D A B and leaves at B, the point before the entry. With
    // A repeated at the end it is sewn C D A B C and leaves where it entered.
    return {pts[k], explicit_ring ? pts[k] : pts[k - 1]};
  }
  if (block.reversible && !block.closed && pts.size() > 1 && strictly_nearer(*reference, pts.back(), pts.front()))
    std::swap(out.first, out.second);
  return out;
}

void rotate_to(std::vector<Pt>& points, Pt target) {
  if (points.size() <= 2) return;
  const bool explicit_ring = explicitly_closed(points);
  const std::size_t n = explicit_ring ? points.size() - 1 : points.size();
  const std::size_t k = nearest(std::span(points).first(n), target);
  if (k == 0) return;
  std::vector<Pt> out;
  out.reserve(points.size());
  out.insert(out.end(), points.begin() + static_cast<std::ptrdiff_t>(k), points.begin() + static_cast<std::ptrdiff_t>(n));
  out.insert(out.end(), points.begin(), points.begin() + static_cast<std::ptrdiff_t>(k));
  // The old closing point was left out above, so the new first point is repeated to close the ring
  // again.
  if (explicit_ring) out.push_back(out.front());
  points = std::move(out);
}

std::vector<Block> orient(std::span<const Block> blocks, const design::EmbObject& object, std::optional<Pt> position) {
  std::vector<Block> out;
  for (const Block& b : blocks) {
    if (!b.points.empty()) out.push_back(b);
  }
  // The object's own entry wins over the needle position. With neither, the first block keeps its
  // direction.
  std::optional<Pt> reference = object.seq.entry ? object.seq.entry : position;
  for (Block& b : out) {
    if (reference) {
      if (b.closed) {
        rotate_to(b.points, *reference);
      } else if (b.reversible && b.points.size() > 1 && strictly_nearer(*reference, b.points.back(), b.points.front())) {
        reverse_block(b);
      }
    }
    // Read after the block is turned, so the next block starts from where this one really ends.
    reference = b.points.back();
  }
  // With a single block the exit is applied last and so overrides the turn made for the entry.
  // With several blocks it is not used.
  if (out.size() == 1 && object.seq.exit) {
    Block& b = out.front();
    const Pt exit = *object.seq.exit;
    if (b.closed) {
      rotate_to(b.points, exit);
    } else if (b.reversible && b.points.size() >= 2 && strictly_nearer(exit, b.points.front(), b.points.back())) {
      reverse_block(b);
    }
  }
  return out;
}

std::optional<std::pair<Pt, Pt>> ends(std::span<const Block> blocks, const design::EmbObject& object,
                                      std::optional<Pt> position) {
  std::vector<const Block*> kept;
  for (const Block& b : blocks) {
    if (!b.points.empty()) kept.push_back(&b);
  }
  if (kept.empty()) return std::nullopt;
  std::optional<Pt> reference = object.seq.entry ? object.seq.entry : position;
  if (kept.size() == 1 && object.seq.exit) {
    const Block& b = *kept.front();
    auto e = block_ends(b, reference);
    if (b.closed) {
      e = block_ends(b, object.seq.exit);
    } else if (b.reversible && b.points.size() >= 2 && strictly_nearer(*object.seq.exit, e.first, e.second)) {
      // Compares the ends as already turned for the entry, and swaps them when the exit is nearer
      // to the start.
      std::swap(e.first, e.second);
    }
    return e;
  }
  std::optional<Pt> entry;
  Pt exit;
  for (const Block* b : kept) {
    const auto e = block_ends(*b, reference);
    if (!entry) entry = e.first;
    exit = e.second;
    reference = e.second;
  }
  // `entry` is set by now, because at least one block was kept.
  return std::pair{*entry, exit};
}

std::vector<std::pair<Pt, Pt>> inner_moves(std::span<const Block> blocks, const design::EmbObject& object,
                                           std::optional<Pt> position) {
  std::vector<std::pair<Pt, Pt>> moves;
  std::optional<Pt> reference = object.seq.entry ? object.seq.entry : position;
  std::optional<Pt> prev_exit;
  for (const Block& b : blocks) {
    if (b.points.empty()) continue;
    const auto e = block_ends(b, reference);
    // The first block only sets the exit, so three non-empty blocks give two moves.
    if (prev_exit) moves.emplace_back(*prev_exit, e.first);
    prev_exit = e.second;
    reference = e.second;
  }
  return moves;
}

namespace {

bool inside(Pt p, const geom::Rings& rings) {
  // One flag serves all rings, so a point inside an outer ring and also inside its hole flips
  // twice and counts as outside.
  bool in = false;
  for (const auto& ring : rings) {
    if (ring.size() <= 2) continue;
    for (std::size_t j = 0; j < ring.size(); ++j) {
      const Pt a = ring[j == 0 ? ring.size() - 1 : j - 1];
      const Pt b = ring[j];
      // Counts edges crossed by a ray towards larger x. Testing one end strictly and the other not
      // counts a corner at the ray's height once, and skips level edges, which would divide by
      // zero below.
      if ((p.y < a.y) != (p.y < b.y)) {
        const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (p.x < x) in = !in;
      }
    }
  }
  return in;
}

}  // namespace

bool covered(Pt a, Pt b, const geom::Rings& rings) {
  if (std::none_of(rings.begin(), rings.end(), [](const auto& r) { return r.size() > 2; })) return false;
  const double len = Pt::dist(a, b);
  // A segment of NaN length, or one so long that sampling it would not end, is not covered.
  if (!(len < 1e6)) return false;
  // Both ends are sampled: 2 mm gives n = 3 and four samples. The minimum of 1 keeps the division
  // valid when a and b coincide.
  const int n = std::max(1, static_cast<int>(std::ceil(len / 0.8)));
  for (int i = 0; i <= n; ++i) {
    if (!inside(a + (b - a) * (static_cast<double>(i) / n), rings)) return false;
  }
  return true;
}

GrownRings::GrownRings(geom::Rings rings, double d) : rings_(std::move(rings)), d_(d) {
  boxes_.resize(rings_.size());
  for (std::size_t i = 0; i < rings_.size(); ++i) {
    for (const Pt q : rings_[i]) {
      // The offset refuses the whole set for one such point.
      if (!std::isfinite(q.x) || !std::isfinite(q.y) || std::fabs(q.x) > 1e150 || std::fabs(q.y) > 1e150)
        broken_ = true;
    }
    // Such a ring keeps an empty box and is therefore never listed in the grid.
    if (rings_[i].size() <= 2) continue;
    for (const Pt q : rings_[i]) {
      boxes_[i].include(q);
      extent_.include(q);
    }
  }
  // Leaves `cells_` empty, which `covers` answers with false.
  if (broken_ || extent_.is_empty() || !std::isfinite(d_)) return;
  const double w = extent_.max.x - extent_.min.x, h = extent_.max.y - extent_.min.y;
  // At most about a million cells, however large the set.
  cell_ = std::fmax(cell_, std::sqrt(w * h / 1e6));
  // An extent of 100 by 40 mm keeps the 4 mm cell and gives 26 by 11 cells. For a long, thin
  // extent the cap holds, and everything beyond it falls in the last column.
  cols_ = static_cast<std::size_t>(std::fmin(w / cell_, 4000.0)) + 1;
  rows_ = static_cast<std::size_t>(std::fmin(h / cell_, 4000.0)) + 1;
  cells_.resize(cols_ * rows_);
  const auto col = [&](double x) {
    return static_cast<std::size_t>(std::clamp((x - extent_.min.x) / cell_, 0.0, static_cast<double>(cols_ - 1)));
  };
  const auto row = [&](double y) {
    return static_cast<std::size_t>(std::clamp((y - extent_.min.y) / cell_, 0.0, static_cast<double>(rows_ - 1)));
  };
  for (std::size_t i = 0; i < rings_.size(); ++i) {
    if (boxes_[i].is_empty()) continue;
    for (std::size_t r = row(boxes_[i].min.y); r <= row(boxes_[i].max.y); ++r)
      for (std::size_t c = col(boxes_[i].min.x); c <= col(boxes_[i].max.x); ++c)
        cells_[c + cols_ * r].push_back(static_cast<std::uint32_t>(i));
  }
  stamp_.assign(rings_.size(), 0);
}

const geom::Rings& GrownRings::grown(const std::vector<std::uint32_t>& near) {
  // The lists compare element by element, so the indices must come in sorted order for a group to
  // be found again.
  for (const auto& [rings, out] : made_)
    if (rings == near) return out;
  geom::Rings some;
  some.reserve(near.size());
  for (const std::uint32_t i : near) some.push_back(rings_[i]);
  made_.emplace_back(near, polyops::offset_joined(some, d_, polyops::Join::round()));
  // The reference holds only until another group is added, since `made_` may then move its
  // contents.
  return made_.back().second;
}

bool GrownRings::covers(Pt a, Pt b) {
  if (broken_ || cells_.empty()) return false;
  const double len = Pt::dist(a, b);
  if (!(len < 1e6)) return false;
  // The same spacing as in `covered`, so both test the same points.
  const int n = std::max(1, static_cast<int>(std::ceil(len / 0.8)));
  const auto sample = [&](int i) { return a + (b - a) * (static_cast<double>(i) / n); };
  // The samples a stretch at a time; beyond the growth a margin for the offset's own
  // rounding, since taking in more rings never changes the answer.
  constexpr int stretch = 8;
  const double reach = std::fabs(d_) + 0.05;
  std::vector<std::uint32_t> near;
  for (int first = 0; first <= n; first += stretch) {
    // For n = 20 the stretches are samples 0 to 7, 8 to 15 and 16 to 20.
    const int last = std::min(n, first + stretch - 1);
    geom::BBox box;
    for (int i = first; i <= last; ++i) box.include(sample(i));
    const Pt lo{box.min.x - reach, box.min.y - reach}, hi{box.max.x + reach, box.max.y + reach};
    if (lo.x > extent_.max.x || lo.y > extent_.max.y || hi.x < extent_.min.x || hi.y < extent_.min.y) return false;
    const auto cell = [&](double v, double origin, std::size_t count) {
      // Must clamp just as the constructor did, or rings filed in the last column or row would be
      // missed.
      return static_cast<std::size_t>(std::clamp((v - origin) / cell_, 0.0, static_cast<double>(count - 1)));
    };
    // When the counter wraps to 0, old stamps could match a new search, so they are all cleared
    // and counting restarts at 1.
    if (++search_ == 0) {
      std::fill(stamp_.begin(), stamp_.end(), 0);
      search_ = 1;
    }
    near.clear();
    for (std::size_t r = cell(lo.y, extent_.min.y, rows_); r <= cell(hi.y, extent_.min.y, rows_); ++r)
      for (std::size_t c = cell(lo.x, extent_.min.x, cols_); c <= cell(hi.x, extent_.min.x, cols_); ++c)
        for (const std::uint32_t i : cells_[c + cols_ * r]) {
          if (stamp_[i] == search_) continue;
          // Stamped before the box test, so a ring listed in several cells is looked at once per
          // stretch.
          stamp_[i] = search_;
          const geom::BBox& rb = boxes_[i];
          if (rb.max.x < lo.x || rb.min.x > hi.x || rb.max.y < lo.y || rb.min.y > hi.y) continue;
          near.push_back(i);
        }
    // No ring can reach these samples even when grown, so the segment is not covered.
    if (near.empty()) return false;
    std::sort(near.begin(), near.end());
    const geom::Rings& g = grown(near);
    for (int i = first; i <= last; ++i)
      if (!inside(sample(i), g)) return false;
  }
  return true;
}

Stats stats(const pattern::Pattern& pattern) {
  Stats s;
  std::int32_t px = 0, py = 0;
  for (const pattern::Stitch& st : pattern.stitches) {
    switch (st.cmd) {
      case pattern::Cmd::Stitch: ++s.stitches; break;
      case pattern::Cmd::ColorChange: ++s.colour_changes; break;
      case pattern::Cmd::Trim: ++s.trims; break;
      case pattern::Cmd::Jump:
        // Measured from the previous record of whatever command, or from the origin for the first.
        // A jump from (0, 0) to (30, 40) is 50 units and adds 5 mm.
        s.jump_mm += std::hypot(static_cast<double>(st.x) - px, static_cast<double>(st.y) - py) / 10.0;
        break;
      case pattern::Cmd::End: break;
      // Commands not named above count as stops, while `End` counts as nothing.
      default: ++s.stops; break;
    }
    px = st.x;
    py = st.y;
  }
  return s;
}

}  // namespace tavelo::stitch::plan
