#include "autodigitize/sewing/grouping.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <compare>
#include <cstdint>
#include <iterator>
#include <limits>
#include <mutex>
#include <numeric>
#include <span>
#include <tuple>
#include <unordered_map>
#include <variant>

#include "autodigitize/sewing/spread.hpp"
#include "zorl/core/numeric.hpp"

namespace tavelo::autodigitize::sewing {

namespace {

constexpr double per_mm_jump = 0.26666666666666666;
constexpr std::size_t no_label = std::numeric_limits<std::size_t>::max();

double dist(Pt a, Pt b) { return std::hypot(b.x - a.x, b.y - a.y); }

bool is_run_path(const design::EmbObject& o) { return std::holds_alternative<design::Path>(o.shape); }


struct Order {
  std::optional<Pt> current;
  std::vector<bool> placed;
  std::vector<std::size_t> seq;
  // The entries forced so far, in the order placed: few objects are reversed, so a
  // child copies these rather than an entry for every object.
  std::vector<std::pair<std::size_t, Pt>> forced;
  // A sum of one random word per placed object, so that two orders with different
  // placed sets are mostly told apart without comparing the sets.
  std::uint64_t placed_key = 0;
  double cost = 0.0;
  // Kept up as the order grows rather than found again at every step: the unplaced
  // objects whose predecessors are all placed, lowest first, the unplaced objects of
  // each thread (by its slot in the facts) and the threads with any left.
  std::vector<std::size_t> ready;
  std::vector<std::size_t> left;
  std::size_t waiting = 0;
};

struct Candidate {
  std::size_t index = 0;
  std::optional<Pt> entry;
  double step_cost = 0.0;
  double estimate = 0.0;
  double jump = 0.0;
  Pt exit;
};

// A successor not yet copied out of its parent.
struct Successor {
  double score;
  double jump;
  std::size_t parent;
  Candidate cand;
};

// Labels the unplaced objects of one thread by their components through `touching`,
// walking depth-first with an explicit stack. Answers the number of labels.
std::size_t label_components(const Context& ctx, const std::vector<bool>& placed, ThreadIndex thread,
                             std::vector<std::size_t>& comp, std::optional<std::size_t> skip = std::nullopt) {
  const std::size_t n = ctx.objects.size();
  comp.assign(n, no_label);
  std::size_t next = 0;
  std::vector<std::size_t> stack;
  auto free = [&](std::size_t k) {
    return !placed[k] && (!skip || *skip != k) && ctx.objects[k].object.color == thread && comp[k] == no_label;
  };
  for (std::size_t k = 0; k < n; ++k) {
    if (!free(k)) continue;
    comp[k] = next;
    stack.push_back(k);
    while (!stack.empty()) {
      std::size_t at = stack.back();
      stack.pop_back();
      for (std::size_t t : ctx.facts.touching[at]) {
        if (free(t)) {
          comp[t] = next;
          stack.push_back(t);
        }
      }
    }
    ++next;
  }
  return next;
}

bool same_region(const Sewable& a, const Sewable& b) { return a.region == b.region; }

}  // namespace

double travel_part(const TravelCase& c, const std::function<double()>& exposed) {
  const double j = c.jump;
  if (c.first) return 0.0;
  if (c.other_thread) return per_mm_jump * j + change_cost;
  if (c.at_needle) {
    if (j < 0.5 || !c.second_pass) return j;
    return exposed() * trim_cost / 1.5 + j;
  }
  if (j <= c.travel_limit) {
    if (j < 0.5) return j;
    const double e = exposed();
    if (e <= 1.0) return e * trim_cost / 1.5 + j;
    return per_mm_jump * j + trim_cost;
  }
  return per_mm_jump * j + trim_cost;
}

double estimate(const Context& ctx, const std::vector<bool>& placed, ThreadIndex thread, Pt exit,
                std::size_t other_threads) {
  std::vector<std::size_t> comp;
  const std::size_t count = label_components(ctx, placed, thread, comp);
  std::size_t counted = count;
  if (count > 0) {
    for (std::size_t j = 0; j < comp.size(); ++j) {
      if (comp[j] == no_label) continue;
      // "Near the exit within T, or (for an object with fill rings) within 1.0 mm" is read
      // as: an object with fill rings is at the exit within 1.0 mm, any other object
      // within T. Read as a plain "or", the parenthesis would change nothing for any
      // travel limit of 1 mm or more; a fill is a large target, so it must lie under the
      // needle (the same 1.0 mm as the at-needle flag), while a thin path may be reached
      // by a hidden travel.
      const double reach = ctx.facts.fill_rings[j] ? 1.0 : ctx.travel_limit;
      if (ctx.preds.near(exit, j, reach)) {
        counted = count - 1;
        break;
      }
    }
  }
  return static_cast<double>(counted) * trim_cost + static_cast<double>(other_threads) * change_cost;
}

namespace {

std::size_t grid_col(const ObjectGrid& g, double x) {
  return std::min(static_cast<std::size_t>(std::fmax(std::floor((x - g.origin.x) / g.cell), 0.0)), g.cols - 1);
}
std::size_t grid_row(const ObjectGrid& g, double y) {
  return std::min(static_cast<std::size_t>(std::fmax(std::floor((y - g.origin.y) / g.cell), 0.0)), g.rows - 1);
}

// Whether an unplaced object of the thread other than k lies at the exit (a fill within
// 1 mm, anything else within the travel limit), asked only of the objects the grid files there.
bool other_at_exit(const Context& ctx, const ObjectGrid& g, const std::vector<bool>& placed, ThreadIndex thread,
                   std::size_t k, Pt exit) {
  const auto at_exit = [&](std::size_t j) {
    if (j == k || placed[j] || ctx.objects[j].object.color != thread) return false;
    const double reach = ctx.facts.fill_rings[j] ? 1.0 : ctx.travel_limit;
    return ctx.preds.near(exit, j, reach);
  };
  if (g.all || !std::isfinite(exit.x) || !std::isfinite(exit.y)) {
    for (std::size_t j = 0; j < placed.size(); ++j) {
      if (at_exit(j)) return true;
    }
    return false;
  }
  for (std::size_t j : g.everywhere) {
    if (at_exit(j)) return true;
  }
  // Filing and asking clamp to the grid alike, so a point finds every box that holds it.
  for (std::size_t j : g.cells[grid_row(g, exit.y) * g.cols + grid_col(g, exit.x)]) {
    if (at_exit(j)) return true;
  }
  return false;
}

}  // namespace

ObjectGrid object_grid(const Context& ctx) {
  ObjectGrid g;
  const auto& boxes = ctx.facts.boxes;
  const std::size_t n = boxes.size();
  // A fill is asked about within 1 mm, anything else within the travel limit.
  const double reach = std::fmax(1.0, ctx.travel_limit);
  if (!std::isfinite(reach) || n == 0) {
    g.all = true;
    return g;
  }
  BBox span;
  for (const BBox& b : boxes) {
    if (std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.max.x) && std::isfinite(b.max.y)) span.merge(b);
  }
  if (span.is_empty()) {
    g.all = true;
    return g;
  }
  g.origin = span.min - Pt{reach, reach};
  const double w = span.width() + 2.0 * reach;
  const double h = span.height() + 2.0 * reach;
  // About four objects' worth of cells along the longer side per object row.
  const double per_side = std::ceil(2.0 * std::sqrt(static_cast<double>(n))) + 1.0;
  g.cell = std::fmax(std::fmax(w, h) / per_side, 0.5);
  // A spare cell on each far side: the bounds of a box and of the span round apart.
  g.cols = static_cast<std::size_t>(std::floor(w / g.cell)) + 2;
  g.rows = static_cast<std::size_t>(std::floor(h / g.cell)) + 2;
  g.cells.assign(g.cols * g.rows, {});
  for (std::size_t k = 0; k < n; ++k) {
    const BBox& b = boxes[k];
    const bool nan = std::isnan(b.min.x) || std::isnan(b.min.y) || std::isnan(b.max.x) || std::isnan(b.max.y);
    // `near` answers no outside the box grown by the reach: an empty box is never near.
    if (!nan && b.is_empty()) continue;
    if (nan || !(std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.max.x) && std::isfinite(b.max.y))) {
      g.everywhere.push_back(k);
      continue;
    }
    const auto col = [&](double x) { return grid_col(g, x); };
    const auto row = [&](double y) { return grid_row(g, y); };
    const std::size_t c0 = col(b.min.x - reach), c1 = col(b.max.x + reach);
    const std::size_t r0 = row(b.min.y - reach), r1 = row(b.max.y + reach);
    if ((c1 - c0 + 1) * (r1 - r0 + 1) > 4096) {
      g.everywhere.push_back(k);
      continue;
    }
    for (std::size_t r = r0; r <= r1; ++r)
      for (std::size_t c = c0; c <= c1; ++c) g.cells[r * g.cols + c].push_back(k);
  }
  return g;
}

Estimates::Estimates(const Context& ctx, const ObjectGrid& grid, const std::vector<bool>& placed, ThreadIndex thread)
    : ctx_(&ctx), grid_(&grid), placed_(&placed), thread_(thread) {
  const auto free = [&](std::size_t k) { return !placed[k] && ctx.objects[k].object.color == thread; };
  // Roots are taken lowest first among the thread's own objects, as over all of them;
  // every table is kept by an object's place among them.
  const std::size_t slot = ctx.facts.thread_slot(thread);
  static const std::vector<std::size_t> no_objects;
  const auto& own = slot < ctx.facts.thread_objects.size() ? ctx.facts.thread_objects[slot] : no_objects;
  const auto& place = ctx.facts.thread_place;
  const std::size_t n = own.size();
  // Depth-first over the free objects with an explicit stack: discovery order and the
  // lowest discovery reachable tell, for every object, how many pieces its component
  // falls into without it (the root: its children; any other: one more than the
  // children that reach no higher than it).
  constexpr std::uint32_t unseen = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> disc(n, unseen);
  std::vector<std::uint32_t> low(n, 0);
  cuts_.assign(n, 0);
  struct Frame {
    std::size_t v;  // places among the thread's objects
    std::size_t parent;
    std::size_t next = 0;  // the next touching entry to look at
  };
  std::vector<Frame> stack;
  std::vector<bool> is_root(n, false);
  std::uint32_t time = 0;
  for (std::size_t r = 0; r < n; ++r) {
    if (!free(own[r]) || disc[r] != unseen) continue;
    ++count_;
    disc[r] = low[r] = time++;
    stack.push_back({r, r});
    while (!stack.empty()) {
      Frame& f = stack.back();
      const auto& touching = ctx.facts.touching[own[f.v]];
      if (f.next < touching.size()) {
        const std::size_t t = touching[f.next++];
        if (!free(t)) continue;
        const std::size_t u = place[t];
        if (u == f.parent) continue;
        if (disc[u] == unseen) {
          disc[u] = low[u] = time++;
          stack.push_back({u, f.v});
        } else {
          low[f.v] = std::min(low[f.v], disc[u]);
        }
        continue;
      }
      const std::size_t v = f.v;
      const std::size_t parent = f.parent;
      stack.pop_back();
      if (stack.empty()) break;
      low[parent] = std::min(low[parent], low[v]);
      if (parent == r || low[v] >= disc[parent]) ++cuts_[parent];
    }
    is_root[r] = true;
  }
  // Every object but a root also leaves the piece that holds its parent.
  for (std::size_t k = 0; k < n; ++k) {
    if (disc[k] != unseen && !is_root[k]) ++cuts_[k];
  }
}

std::size_t Estimates::left_after(std::size_t k) const {
  return count_ - 1 + (ctx_->objects[k].object.color == thread_ ? cuts_[ctx_->facts.thread_place[k]] : std::uint32_t{0});
}

double Estimates::after(std::size_t k, Pt exit, std::size_t other_threads) const {
  const Context& ctx = *ctx_;
  const std::vector<bool>& placed = *placed_;
  const std::size_t count = left_after(k);
  const bool found = other_at_exit(ctx, *grid_, placed, thread_, k, exit);
  const std::size_t counted = found ? count - 1 : count;
  return static_cast<double>(counted) * trim_cost + static_cast<double>(other_threads) * change_cost;
}

std::optional<RunResult> search_run_plain(const Context& ctx, const SearchSetting& setting, bool second_pass,
                                          Progress& progress) {
  const auto& objects = ctx.objects;
  const auto& facts = ctx.facts;
  const std::size_t n = objects.size();
  const double limit = ctx.travel_limit;

  std::vector<Order> beam(1);
  beam[0].placed.assign(n, false);
  beam[0].seq.reserve(n);
  std::vector<std::uint64_t> placed_word(n);
  {
    std::uint64_t x = 0x9e3779b97f4a7c15ull;  // splitmix64: fixed words, the same every run
    for (auto& w : placed_word) {
      x += 0x9e3779b97f4a7c15ull;
      std::uint64_t z = x;
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
      w = z ^ (z >> 31);
    }
  }
  // The objects that name each object among their predecessors: only they can become
  // ready when it is placed.
  std::vector<std::vector<std::size_t>> followers(n);
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t x : facts.before[j]) followers[x].push_back(j);
  }
  for (auto& f : followers) f.erase(std::unique(f.begin(), f.end()), f.end());
  const auto all_before_placed = [&](const std::vector<bool>& placed, std::size_t j) {
    for (std::size_t x : facts.before[j]) {
      if (!placed[x]) return false;
    }
    return true;
  };
  for (std::size_t j = 0; j < n; ++j) {
    if (all_before_placed(beam[0].placed, j)) beam[0].ready.push_back(j);
  }
  std::vector<std::size_t> slot_of(n);
  beam[0].left.assign(facts.threads.size(), 0);
  for (std::size_t t = 0; t < facts.threads.size(); ++t) {
    for (std::size_t k : facts.thread_objects[t]) slot_of[k] = t;
    beam[0].left[t] = facts.thread_objects[t].size();
  }
  beam[0].waiting = facts.threads.size();

  const ObjectGrid grid = object_grid(ctx);
  ExposedMemo own_memo;
  ExposedMemo& memo = ctx.memo != nullptr ? *ctx.memo : own_memo;
  // The objects whose component of the last thread lies at the needle, for one entry at
  // a time, and the ones marked so that they can be cleared.
  std::vector<std::uint8_t> needle(n, 0);
  std::vector<std::size_t> needle_marked;
  std::vector<std::size_t> needle_stack;
  for (std::size_t s = 0; s < n; ++s) {
    if (s % 8 == 0 && !progress(0.99f)) return std::nullopt;
    std::vector<Successor> succ;
    for (std::size_t b = 0; b < beam.size(); ++b) {
      const Order& e = beam[b];
      // Ready objects, the preference, the fallback.
      const std::vector<std::size_t>& ready = e.ready;
      std::vector<std::size_t> pool = ready;
      if (!e.seq.empty()) {
        const std::size_t last = e.seq.back();
        std::vector<std::size_t> r1;
        std::vector<std::size_t> r2;
        for (std::size_t j : ready) {
          if (objects[j].object.color != objects[last].object.color) continue;
          r1.push_back(j);
          if (same_region(objects[j], objects[last])) r2.push_back(j);
        }
        if (!r1.empty()) pool = r2.empty() ? r1 : r2;
      }
      if (pool.empty()) {
        for (std::size_t j = 0; j < n; ++j) {
          if (!e.placed[j]) {
            pool.push_back(j);
            break;
          }
        }
      }
      // The components (through `touching`) of the last thread's unplaced objects that
      // lie at the needle: those holding an unplaced fill of the thread within 1 mm of
      // it. Only the fills the grid files at the needle can be, so the components are
      // grown from them alone.
      for (std::size_t k : needle_marked) needle[k] = 0;
      needle_marked.clear();
      if (!e.seq.empty() && e.current) {
        const ThreadIndex last_thread = objects[e.seq.back()].object.color;
        const Pt at = *e.current;
        const auto free = [&](std::size_t k) { return !e.placed[k] && objects[k].object.color == last_thread; };
        const auto seed = [&](std::size_t k) {
          if (needle[k] || !free(k) || !facts.fill_rings[k] || !ctx.preds.near(at, k, 1.0)) return;
          needle[k] = 1;
          needle_marked.push_back(k);
          needle_stack.push_back(k);
          while (!needle_stack.empty()) {
            const std::size_t v = needle_stack.back();
            needle_stack.pop_back();
            for (std::size_t t : facts.touching[v]) {
              if (needle[t] || !free(t)) continue;
              needle[t] = 1;
              needle_marked.push_back(t);
              needle_stack.push_back(t);
            }
          }
        };
        if (grid.all || !std::isfinite(at.x) || !std::isfinite(at.y)) {
          for (std::size_t k = 0; k < n; ++k) seed(k);
        } else {
          for (std::size_t k : grid.everywhere) seed(k);
          for (std::size_t k : grid.cells[grid_row(grid, at.y) * grid.cols + grid_col(grid, at.x)]) seed(k);
        }
      }
      // Threads still waiting, for the estimate: every candidate is unplaced, so its
      // own thread is among them.
      const std::size_t waiting = e.waiting;
      // One table per thread among the candidates, usually just one.
      std::vector<Estimates> tables;
      const auto table = [&](ThreadIndex t) -> const Estimates& {
        for (const Estimates& x : tables) {
          if (x.thread() == t) return x;
        }
        return tables.emplace_back(ctx, grid, e.placed, t);
      };

      auto consider = [&](std::size_t k, std::pair<Pt, Pt> io, std::optional<Pt> forced) {
        const auto& o = objects[k].object;
        Candidate c;
        c.index = k;
        c.entry = forced;
        c.exit = io.second;
        c.jump = e.current ? dist(*e.current, io.first) : 0.0;
        TravelCase tc;
        tc.first = e.seq.empty();
        tc.other_thread = !tc.first && o.color != objects[e.seq.back()].object.color;
        tc.at_needle = !tc.first && !tc.other_thread && needle[k] != 0;
        tc.second_pass = second_pass;
        tc.jump = c.jump;
        tc.travel_limit = limit;
        double travel = travel_part(tc, [&] { return ctx.preds.exposed(*e.current, io.first, e.placed, o.color, k, &memo); });
        const std::size_t d = facts.ends[k] && dist(io.first, facts.ends[k]->first) > 1e-6 ? 1 : 0;
        c.step_cost = travel + (d == 0 ? facts.dir_cost[k].first : facts.dir_cost[k].second);
        c.estimate = table(o.color).after(k, c.exit, waiting - 1);
        succ.push_back({e.cost + c.step_cost + c.estimate, c.jump, b, c});
      };

      for (std::size_t k : pool) {
        auto forward = ctx.preds.ends_from(k, e.current);
        consider(k, forward, std::nullopt);
        const auto& ends = facts.ends[k];
        if (ends && (setting.reverse_any || is_run_path(objects[k].object))) {
          auto rev = ctx.preds.ends_from(k, ends->first);
          if (dist(rev.first, forward.first) <= 1e-6) rev = ctx.preds.ends_from(k, ends->second);
          if (dist(rev.first, forward.first) <= 1e-6) rev = forward;
          std::optional<Pt> forced;
          if (dist(rev.first, forward.first) > 1e-6) forced = rev.first;
          consider(k, rev, forced);
        }
      }
    }
    // Pruning: by score, jump and sequence; one entry per (placed set, last, forced).
    auto seq_less = [&](const Successor& a, const Successor& b) {
      const auto& sa = beam[a.parent].seq;
      const auto& sb = beam[b.parent].seq;
      for (std::size_t i = 0; i < sa.size(); ++i) {
        if (sa[i] != sb[i]) return sa[i] < sb[i];
      }
      return a.cand.index < b.cand.index;
    };
    std::stable_sort(succ.begin(), succ.end(), [&](const Successor& a, const Successor& b) {
      if (std::strong_order(a.score, b.score) != 0) return zorl::core::total_less(a.score, b.score);
      if (std::strong_order(a.jump, b.jump) != 0) return zorl::core::total_less(a.jump, b.jump);
      return seq_less(a, b);
    });
    std::vector<Order> next;
    std::vector<const Successor*> kept;
    for (const Successor& x : succ) {
      if (kept.size() >= setting.beam_width) break;
      bool dup = false;
      for (const Successor* y : kept) {
        if (y->cand.index != x.cand.index || y->cand.entry.has_value() != x.cand.entry.has_value()) continue;
        const Order& py = beam[y->parent];
        const Order& px = beam[x.parent];
        if (y->parent == x.parent || (py.placed_key == px.placed_key && py.placed == px.placed)) {
          dup = true;
          break;
        }
      }
      if (dup) continue;
      kept.push_back(&x);
      Order o = beam[x.parent];
      const std::size_t k = x.cand.index;
      o.placed[k] = true;
      if (const auto at = std::lower_bound(o.ready.begin(), o.ready.end(), k); at != o.ready.end() && *at == k) {
        o.ready.erase(at);
      }
      for (std::size_t j : followers[k]) {
        if (o.placed[j] || !all_before_placed(o.placed, j)) continue;
        const auto at = std::lower_bound(o.ready.begin(), o.ready.end(), j);
        if (at == o.ready.end() || *at != j) o.ready.insert(at, j);
      }
      if (--o.left[slot_of[k]] == 0) --o.waiting;
      o.seq.push_back(x.cand.index);
      if (x.cand.entry) o.forced.emplace_back(k, *x.cand.entry);
      o.placed_key += placed_word[k];
      o.current = x.cand.exit;
      o.cost += x.cand.step_cost;
      next.push_back(std::move(o));
    }
    beam = std::move(next);
  }
  const Order* best = &beam[0];
  for (const Order& o : beam) {
    if (zorl::core::total_less(o.cost, best->cost) || (std::strong_order(o.cost, best->cost) == 0 && o.seq < best->seq)) best = &o;
  }
  std::vector<std::optional<Pt>> entry(n);
  for (const auto& [k, p] : best->forced) entry[k] = p;
  return RunResult{best->seq, std::move(entry)};
}

// ---- the search, scoring only what could be kept ----

namespace {

// Where the end finder can let the needle into an object: an end of its first block with
// points, or any of that block's points when it is a ring (the finder starts a ring at its
// point nearest the needle); the box centre when the object has no points.
struct EntryPlaces {
  bool ring = false;
  std::array<Pt, 2> ends{};
  BBox box;              // of the ring's points
  bool bounded = true;   // every coordinate and own cost a finite number
  double dir_floor = 0;  // the cheaper of the two own costs
  // Where the needle can leave it (any point of its blocks, or the centre), and the other
  // objects of its thread that could lie at such a point: while all of them are placed,
  // no estimate after it can count one at the exit. Too many to list: `crowded`.
  BBox exits;
  std::vector<std::size_t> mates;
  bool crowded = false;
  // The cheapest own cost and estimate share a placement in this object can add while
  // none of its mates is left.
  double lonely_floor = 0;
  std::size_t slot = 0;  // of its thread
};

EntryPlaces entry_places(const Context& ctx, std::size_t k) {
  const auto& o = ctx.objects[k].object;
  const auto finite = [](Pt p) { return std::isfinite(p.x) && std::isfinite(p.y); };
  EntryPlaces e;
  const Block* first = nullptr;
  if (o.cached_blocks) {
    for (const Block& b : *o.cached_blocks) {
      if (!b.points.empty()) {
        first = &b;
        break;
      }
    }
  }
  bool any = false;
  if (o.cached_blocks) {
    for (const Block& b : *o.cached_blocks) {
      for (const Pt p : b.points) {
        any = true;
        e.crowded = e.crowded || !finite(p);
        e.exits.include(p);
      }
    }
  }
  if (!any) {
    const Pt c = ctx.preds.centre(k);
    e.crowded = !finite(c);
    e.exits.include(c);
  }
  if (first && first->closed && first->points.size() > 2) {
    e.ring = true;
    for (const Pt p : first->points) {
      e.bounded = e.bounded && finite(p);
      e.box.include(p);
    }
  } else {
    const Pt c = first ? first->points.front() : ctx.preds.centre(k);
    e.ends = {c, first ? first->points.back() : c};
    e.bounded = finite(e.ends[0]) && finite(e.ends[1]);
  }
  const auto [forward, reversed] = ctx.facts.dir_cost[k];
  e.bounded = e.bounded && std::isfinite(forward) && std::isfinite(reversed);
  e.dir_floor = std::fmin(forward, reversed);
  e.lonely_floor = e.dir_floor + trim_cost;
  return e;
}

// The mates of every object: the objects of its thread whose box, grown by the reach an
// estimate asks of them, meets the box of its exits.
void find_mates(const Context& ctx, const ObjectGrid& grid, std::vector<EntryPlaces>& places) {
  constexpr std::size_t most = 16;
  const auto& facts = ctx.facts;
  const std::size_t n = places.size();
  std::vector<std::size_t> seen(n, std::numeric_limits<std::size_t>::max());
  for (std::size_t k = 0; k < n; ++k) {
    EntryPlaces& e = places[k];
    if (grid.all || e.crowded) {
      e.crowded = true;
      continue;
    }
    const BBox& x = e.exits;
    const auto consider = [&](std::size_t j) {
      if (e.crowded || j == k || seen[j] == k || ctx.objects[j].object.color != ctx.objects[k].object.color) return;
      seen[j] = k;
      const BBox& b = facts.boxes[j];
      const double d = facts.fill_rings[j] ? 1.0 : ctx.travel_limit;
      // As `near` rejects by box: a comparison with a NaN rejects nothing.
      if (x.max.x < b.min.x - d || x.min.x > b.max.x + d || x.max.y < b.min.y - d || x.min.y > b.max.y + d) return;
      if (e.mates.size() == most) {
        e.crowded = true;
        e.mates.clear();
        return;
      }
      e.mates.push_back(j);
    };
    for (std::size_t j : grid.everywhere) consider(j);
    const std::size_t c0 = grid_col(grid, x.min.x), c1 = grid_col(grid, x.max.x);
    const std::size_t r0 = grid_row(grid, x.min.y), r1 = grid_row(grid, x.max.y);
    if ((c1 - c0 + 1) * (r1 - r0 + 1) > 64) {
      e.crowded = true;
      e.mates.clear();
      continue;
    }
    for (std::size_t r = r0; r <= r1; ++r) {
      for (std::size_t c = c0; c <= c1; ++c) {
        for (std::size_t j : grid.cells[r * grid.cols + c]) consider(j);
      }
    }
  }
}

// No entry of the object lies nearer the point than this.
double jump_floor(const EntryPlaces& e, Pt at) {
  if (!e.ring) return std::fmin(dist(at, e.ends[0]), dist(at, e.ends[1]));
  const double dx = std::fmax(std::fmax(e.box.min.x - at.x, at.x - e.box.max.x), 0.0);
  const double dy = std::fmax(std::fmax(e.box.min.y - at.y, at.y - e.box.max.y), 0.0);
  return std::hypot(dx, dy) * (1.0 - 1e-12);
}

// A floor a little lower, for the rounding of sums taken in another order; none (minus
// infinity: always looked at) when it is not a number one can trust.
double shave(double floor) {
  return std::isfinite(floor) ? floor - std::fabs(floor) * 1e-12 : -std::numeric_limits<double>::infinity();
}

// Some objects filed by the cells their entries can lie in, under blocks of 2 x 2, 4 x 4,
// ... cells that know the cheapest own costs below them, so that a search can open the
// blocks nearest a point, and cheapest, first. The grid is laid over all the members, but
// only the members admitted so far are filed: an object is admitted once some entry
// could place it next, so the search does not look through what no entry can take.
class EntryIndex {
 public:
  // `dead`: objects every entry has placed, left out (and mates no longer).
  EntryIndex(const std::vector<EntryPlaces>& places, const std::vector<std::size_t>& members, const std::vector<bool>& dead,
             const std::vector<bool>& admitted)
      : places_(&places), dead_(&dead) {
    std::vector<std::size_t> alive;
    for (const std::size_t k : members) {
      if (!dead[k]) alive.push_back(k);
    }
    BBox span;
    std::size_t filed = 0;
    for (const std::size_t k : alive) {
      const EntryPlaces& e = places[k];
      if (!e.bounded) continue;
      ++filed;
      if (e.ring) {
        span.merge(e.box);
      } else {
        span.include(e.ends[0]);
        span.include(e.ends[1]);
      }
    }
    if (filed >= 8 && !span.is_empty()) {
      const double w = span.width(), h = span.height(), m = static_cast<double>(filed);
      cell_ = w * h > 0.0 ? std::sqrt(w * h / m) : std::fmax(w, h) / m;
      if (!(cell_ > 0.0) || !std::isfinite(cell_)) cell_ = 1.0;
      // Few enough cells for the objects: a long thin span would otherwise make too many.
      while ((std::floor(w / cell_) + 2.0) * (std::floor(h / cell_) + 2.0) > 4.0 * m + 16.0) cell_ *= 1.5;
      // Half a cell of margin, so that every member's cell lies inside without clamping.
      origin_ = span.min - Pt{cell_ * 0.5, cell_ * 0.5};
      long long cols = static_cast<long long>(std::floor(w / cell_)) + 2;
      long long rows = static_cast<long long>(std::floor(h / cell_)) + 2;
      cells_.assign(static_cast<std::size_t>(cols * rows), {});
      for (;;) {
        const auto size = static_cast<std::size_t>(cols * rows);
        levels_.push_back({cols, rows, std::vector<double>(size, std::numeric_limits<double>::infinity()),
                           std::vector<double>(size, std::numeric_limits<double>::infinity()), std::vector<std::uint32_t>(size, 0),
                           std::vector<std::uint64_t>(size, 0)});
        if (cols == 1 && rows == 1) break;
        cols = (cols + 1) / 2;
        rows = (rows + 1) / 2;
      }
    }
    for (const std::size_t k : alive) {
      if (admitted[k]) admit(k);
    }
  }

  void admit(std::size_t k) {
    const EntryPlaces& e = (*places_)[k];
    members_.push_back(k);
    if (levels_.empty() || !e.bounded) {
      loose_.push_back(k);
      return;
    }
    bool lonely = !e.crowded;
    for (const std::size_t j : e.mates) lonely = lonely && (*dead_)[j];
    const double own = e.dir_floor, own_lonely = lonely ? e.lonely_floor : e.dir_floor;
    const std::uint64_t thread_bit = std::uint64_t{1} << std::min<std::size_t>(e.slot, 63);
    const Level& base = levels_[0];
    const auto col = [&](double x) { return std::clamp(static_cast<long long>(std::floor((x - origin_.x) / cell_)), 0ll, base.cols - 1); };
    const auto row = [&](double y) { return std::clamp(static_cast<long long>(std::floor((y - origin_.y) / cell_)), 0ll, base.rows - 1); };
    const auto file = [&](long long c0, long long r0, long long c1, long long r1) {
      for (long long r = r0; r <= r1; ++r) {
        for (long long c = c0; c <= c1; ++c) {
          auto& list = cells_[static_cast<std::size_t>(r * base.cols + c)];
          if (!list.empty() && list.back() == k) continue;
          list.push_back(static_cast<std::uint32_t>(k));
          long long x = c, y = r;
          for (Level& level : levels_) {
            const auto at = static_cast<std::size_t>(y * level.cols + x);
            level.min_dir[at] = std::fmin(level.min_dir[at], own);
            level.min_lonely[at] = std::fmin(level.min_lonely[at], own_lonely);
            level.threads[at] |= thread_bit;
            ++level.count[at];
            x /= 2;
            y /= 2;
          }
        }
      }
    };
    if (e.ring) {
      const long long c0 = col(e.box.min.x), c1 = col(e.box.max.x), r0 = row(e.box.min.y), r1 = row(e.box.max.y);
      if ((c1 - c0 + 1) * (r1 - r0 + 1) > 64) {
        loose_.push_back(k);
      } else {
        file(c0, r0, c1, r1);
      }
    } else {
      file(col(e.ends[0].x), row(e.ends[0].y), col(e.ends[0].x), row(e.ends[0].y));
      file(col(e.ends[1].x), row(e.ends[1].y), col(e.ends[1].x), row(e.ends[1].y));
    }
  }

  // The members admitted, and those of them not filed (asked about at every point).
  const std::vector<std::size_t>& members() const { return members_; }
  const std::vector<std::size_t>& loose() const { return loose_; }
  bool filed() const { return !levels_.empty(); }

  struct Block {
    std::size_t level;
    long long x, y;
  };
  Block top() const { return {levels_.size() - 1, 0, 0}; }
  bool empty(const Block& b) const { return levels_[b.level].count[at(b)] == 0; }
  double min_dir(const Block& b) const { return levels_[b.level].min_dir[at(b)]; }
  double min_lonely(const Block& b) const { return levels_[b.level].min_lonely[at(b)]; }
  std::uint64_t threads(const Block& b) const { return levels_[b.level].threads[at(b)]; }
  // How near the point any entry filed below the block can lie (a little less).
  double distance(Pt p, const Block& b) const {
    const double side = cell_ * static_cast<double>(1ll << b.level);
    const double slack = cell_ * 1e-6;
    const double x0 = origin_.x + static_cast<double>(b.x) * side - slack, x1 = origin_.x + static_cast<double>(b.x + 1) * side + slack;
    const double y0 = origin_.y + static_cast<double>(b.y) * side - slack, y1 = origin_.y + static_cast<double>(b.y + 1) * side + slack;
    const double dx = std::fmax(std::fmax(x0 - p.x, p.x - x1), 0.0), dy = std::fmax(std::fmax(y0 - p.y, p.y - y1), 0.0);
    return std::hypot(dx, dy) * (1.0 - 1e-9);
  }
  // The non-empty blocks one level down.
  template <class F>
  void each_below(const Block& b, F&& f) const {
    const Level& down = levels_[b.level - 1];
    for (long long y = 2 * b.y; y < std::min(2 * b.y + 2, down.rows); ++y) {
      for (long long x = 2 * b.x; x < std::min(2 * b.x + 2, down.cols); ++x) {
        const Block c{b.level - 1, x, y};
        if (!empty(c)) f(c);
      }
    }
  }
  // The members filed in a cell (a block of level 0).
  const std::vector<std::uint32_t>& items(const Block& b) const { return cells_[at(b)]; }

 private:
  struct Level {
    long long cols, rows;
    std::vector<double> min_dir;
    std::vector<double> min_lonely;
    std::vector<std::uint32_t> count;
    std::vector<std::uint64_t> threads;  // thread slots below, the last bit for all from 63 on
  };
  std::size_t at(const Block& b) const { return static_cast<std::size_t>(b.y * levels_[b.level].cols + b.x); }
  const std::vector<EntryPlaces>* places_;
  const std::vector<bool>* dead_;
  std::vector<std::size_t> members_;
  std::vector<std::size_t> loose_;
  Pt origin_;
  double cell_ = 1.0;
  std::vector<std::vector<std::uint32_t>> cells_;
  std::vector<Level> levels_;
};

// A beam entry of the bounded search: the plain entry with its ready objects as flags and
// the counts that choose its pool without looking at every object.
struct Entry {
  std::optional<Pt> current;
  std::vector<bool> placed;
  std::vector<bool> ready;
  std::vector<std::size_t> seq;
  std::vector<std::pair<std::size_t, Pt>> forced;
  std::uint64_t placed_key = 0;
  double cost = 0.0;
  std::vector<std::size_t> left;          // unplaced objects per thread slot
  std::size_t waiting = 0;                // thread slots with any left
  std::vector<std::size_t> ready_in;      // ready objects per thread slot
  std::vector<std::size_t> ready_group;   // ready objects per large (thread, region) group
  std::vector<std::size_t> pieces;        // components of each thread's unplaced objects
};

struct Scored {
  double score;
  double jump;
  std::size_t parent;
  unsigned reversed;
  std::size_t left;  // components of the candidate's thread once it is placed
  Candidate cand;
};

}  // namespace

std::optional<RunResult> search_run(const Context& ctx, const SearchSetting& setting, bool second_pass,
                                    Progress& progress) {
  const auto& objects = ctx.objects;
  const auto& facts = ctx.facts;
  const std::size_t n = objects.size();
  const double limit = ctx.travel_limit;
  constexpr double minus_inf = -std::numeric_limits<double>::infinity();

  std::vector<std::uint64_t> placed_word(n);
  {
    std::uint64_t x = 0x9e3779b97f4a7c15ull;  // splitmix64, as the plain search
    for (auto& w : placed_word) {
      x += 0x9e3779b97f4a7c15ull;
      std::uint64_t z = x;
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
      w = z ^ (z >> 31);
    }
  }
  std::vector<std::vector<std::size_t>> followers(n);
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t x : facts.before[j]) followers[x].push_back(j);
  }
  for (auto& f : followers) f.erase(std::unique(f.begin(), f.end()), f.end());
  const auto all_before_placed = [&](const std::vector<bool>& placed, std::size_t j) {
    for (std::size_t x : facts.before[j]) {
      if (!placed[x]) return false;
    }
    return true;
  };
  const std::size_t slots = facts.threads.size();
  std::vector<std::size_t> slot_of(n);
  for (std::size_t t = 0; t < slots; ++t) {
    for (std::size_t k : facts.thread_objects[t]) slot_of[k] = t;
  }
  // The (thread, region) groups a started thread's pool is narrowed to; the large ones
  // get an index of their own and a ready count per entry.
  constexpr std::size_t small_group = 24;
  std::vector<std::size_t> group_of(n);
  std::vector<std::vector<std::size_t>> groups;
  {
    std::vector<std::pair<std::tuple<std::size_t, bool, std::size_t>, std::size_t>> keyed(n);
    for (std::size_t k = 0; k < n; ++k) {
      const auto& region = objects[k].region;
      keyed[k] = {{slot_of[k], region.has_value(), region.value_or(0)}, k};
    }
    std::sort(keyed.begin(), keyed.end());
    for (std::size_t i = 0; i < n; ++i) {
      if (i == 0 || keyed[i].first != keyed[i - 1].first) groups.emplace_back();
      groups.back().push_back(keyed[i].second);
      group_of[keyed[i].second] = groups.size() - 1;
    }
  }
  std::vector<EntryPlaces> places(n);
  for (std::size_t k = 0; k < n; ++k) {
    places[k] = entry_places(ctx, k);
    places[k].slot = slot_of[k];
  }
  const ObjectGrid grid = object_grid(ctx);
  ExposedMemo own_memo;
  ExposedMemo& memo = ctx.memo != nullptr ? *ctx.memo : own_memo;
  find_mates(ctx, grid, places);
  std::vector<std::size_t> everyone(n);
  std::iota(everyone.begin(), everyone.end(), std::size_t{0});
  std::vector<std::size_t> large_of(groups.size(), no_label);
  std::vector<std::size_t> large;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (groups[g].size() <= small_group) continue;
    large_of[g] = large.size();
    large.push_back(g);
  }
  // The indexes leave out what every entry has placed: they are filed again as the
  // search goes on, so that the sewn part of the design is not looked through again and
  // again to reach what is left.
  std::vector<bool> dead(n, false);
  std::vector<bool> admitted(n, false);
  for (std::size_t j = 0; j < n; ++j) admitted[j] = all_before_placed(dead, j);
  std::vector<EntryIndex> all_index;
  std::vector<EntryIndex> thread_index;
  std::vector<EntryIndex> group_index;
  const auto file_indexes = [&] {
    all_index.clear();
    thread_index.clear();
    group_index.clear();
    all_index.emplace_back(places, everyone, dead, admitted);
    for (std::size_t t = 0; t < slots; ++t) thread_index.emplace_back(places, facts.thread_objects[t], dead, admitted);
    for (const std::size_t g : large) group_index.emplace_back(places, groups[g], dead, admitted);
  };
  file_indexes();
  std::size_t next_filing = 0;

  std::vector<Entry> beam(1);
  {
    Entry& e = beam[0];
    e.placed.assign(n, false);
    e.ready.assign(n, false);
    e.seq.reserve(n);
    e.left.assign(slots, 0);
    e.ready_in.assign(slots, 0);
    e.ready_group.assign(group_index.size(), 0);
    e.pieces.assign(slots, 0);
    for (std::size_t t = 0; t < slots; ++t) e.left[t] = facts.thread_objects[t].size();
    e.waiting = slots;
    for (std::size_t j = 0; j < n; ++j) {
      if (!all_before_placed(e.placed, j)) continue;
      e.ready[j] = true;
      ++e.ready_in[slot_of[j]];
      if (large_of[group_of[j]] != no_label) ++e.ready_group[large_of[group_of[j]]];
    }
    std::vector<std::size_t> comp;
    for (std::size_t t = 0; t < slots; ++t) e.pieces[t] = label_components(ctx, e.placed, facts.threads[t], comp);
  }

  // Per entry of a step: objects already met, the fills of the last thread
  // at its needle, and, for components too large to walk per candidate, the plain tables.
  std::vector<std::vector<std::uint32_t>> met;
  std::uint32_t step_mark = 0;
  std::vector<std::uint32_t> walked(n, 0);
  std::uint32_t walk_mark = 0;
  std::vector<std::size_t> walk_stack;
  constexpr std::size_t walk_budget = 256;
  constexpr std::size_t few_ready = 48;
  struct Work {
    bool first = false;
    bool bounded = false;
    std::size_t last_slot = 0;
    bool same_thread = false;
    const EntryIndex* index = nullptr;
    std::vector<std::size_t> seeds;
    std::vector<std::uint8_t> needle;  // filled only once a walk passed its budget
    bool needle_full = false;
    std::vector<Estimates> tables;
  };
  std::vector<Work> work;
  struct Item {
    double floor;
    std::size_t entry;
    bool is_block;
    EntryIndex::Block block;
    std::size_t object;
  };
  // The heap moves only each item's floor and its place in `items`: the same
  // comparisons in the same order as a heap of whole items, with less to move.
  struct Queued {
    double floor;
    std::uint32_t slot;
  };
  const auto later = [](const Queued& a, const Queued& b) { return a.floor > b.floor; };
  std::vector<Item> items;
  std::vector<Queued> heap;
  std::vector<Scored> scored;
  std::vector<std::size_t> cls;
  std::unordered_map<std::uint64_t, double> best_of_key;
  std::vector<std::pair<double, std::uint64_t>> top;  // the beam-width best keys' scores

  for (std::size_t s = 0; s < n; ++s) {
    if (s % 8 == 0 && !progress(0.99f)) return std::nullopt;
    if (s >= next_filing) {
      for (std::size_t k = 0; k < n; ++k) {
        bool everywhere = true;
        for (const Entry& e : beam) everywhere = everywhere && e.placed[k];
        dead[k] = everywhere;
      }
      file_indexes();
      next_filing = s + std::max<std::size_t>(8, (n - s) / 4);
    }
    const std::size_t width = beam.size();
    if (met.size() < width) met.resize(width);
    ++step_mark;
    if (step_mark == 0) {
      for (auto& m : met) std::fill(m.begin(), m.end(), 0u);
      step_mark = 1;
    }
    work.assign(width, {});
    heap.clear();
    items.clear();
    scored.clear();
    best_of_key.clear();
    top.clear();
    // Entries with the same placed set give successors of the same key.
    cls.assign(width, 0);
    for (std::size_t b = 0; b < width; ++b) {
      cls[b] = b;
      for (std::size_t a = 0; a < b; ++a) {
        if (beam[a].placed_key == beam[b].placed_key && beam[a].placed == beam[b].placed) {
          cls[b] = cls[a];
          break;
        }
      }
    }
    const std::uint64_t key_span = 2 * static_cast<std::uint64_t>(width);
    const auto offer = [&](std::uint64_t key, double score) {
      const auto [it, fresh] = best_of_key.try_emplace(key, score);
      if (!fresh) {
        if (!zorl::core::total_less(score, it->second)) return;
        it->second = score;
      }
      auto at = std::find_if(top.begin(), top.end(), [&](const auto& x) { return x.second == key; });
      if (at == top.end()) {
        if (top.size() < setting.beam_width) {
          top.emplace_back(score, key);
        } else if (zorl::core::total_less(score, top.back().first)) {
          top.back() = {score, key};
        } else {
          return;
        }
        at = top.end() - 1;
      } else {
        at->first = score;
      }
      while (at != top.begin() && zorl::core::total_less(at->first, (at - 1)->first)) {
        std::iter_swap(at, at - 1);
        --at;
      }
    };

    // The unplaced fills of the last thread under the needle, whose components are at it.
    const auto find_seeds = [&](std::size_t b) {
      const Entry& e = beam[b];
      Work& w = work[b];
      const Pt at = *e.current;
      const auto seed = [&](std::size_t j) {
        if (e.placed[j] || slot_of[j] != w.last_slot || !facts.fill_rings[j] || !ctx.preds.near(at, j, 1.0)) return;
        if (std::find(w.seeds.begin(), w.seeds.end(), j) == w.seeds.end()) w.seeds.push_back(j);
      };
      if (grid.all || !std::isfinite(at.x) || !std::isfinite(at.y)) {
        for (std::size_t j = 0; j < n; ++j) seed(j);
      } else {
        for (std::size_t j : grid.everywhere) seed(j);
        for (std::size_t j : grid.cells[grid_row(grid, at.y) * grid.cols + grid_col(grid, at.x)]) seed(j);
      }
    };
    // The least travel part of a same-thread placement with a jump of at least `jump`:
    // one under the needle costs its length even past the travel limit.
    const auto same_travel_floor = [&](const Work& w, double jump) {
      const double trim = per_mm_jump * jump + trim_cost;
      return jump > limit && w.seeds.empty() ? trim : std::fmin(jump, trim);
    };
    // Scores both placements of object k after entry b, exactly as the plain search does.
    const auto evaluate = [&](std::size_t b, std::size_t k) {
      const Entry& e = beam[b];
      Work& w = work[b];
      const std::size_t t = slot_of[k];
      const ThreadIndex thread = objects[k].object.color;
      const bool want_needle = !w.first && t == w.last_slot;
      const auto is_seed = [&](std::size_t j) { return std::find(w.seeds.begin(), w.seeds.end(), j) != w.seeds.end(); };
      // The pieces k's component falls into without it, and whether it holds a seed.
      std::size_t left = 0;
      bool at_needle = false;
      bool walked_all = true;
      const Estimates* table = nullptr;
      for (const Estimates& x : w.tables) {
        if (x.thread() == thread) table = &x;
      }
      if (!table) {
        if (++walk_mark == 0) {
          std::fill(walked.begin(), walked.end(), 0u);
          walk_mark = 1;
        }
        const auto free = [&](std::size_t j) { return !e.placed[j] && slot_of[j] == t && walked[j] != walk_mark; };
        walked[k] = walk_mark;
        at_needle = want_needle && is_seed(k);
        std::size_t pieces = 0, visits = 0;
        for (std::size_t nb : facts.touching[k]) {
          if (!free(nb) || !walked_all) continue;
          ++pieces;
          walked[nb] = walk_mark;
          walk_stack.assign(1, nb);
          while (!walk_stack.empty()) {
            const std::size_t v = walk_stack.back();
            walk_stack.pop_back();
            at_needle = at_needle || (want_needle && is_seed(v));
            if (++visits > walk_budget) {
              walked_all = false;
              walk_stack.clear();
              break;
            }
            for (std::size_t u : facts.touching[v]) {
              if (!free(u)) continue;
              walked[u] = walk_mark;
              walk_stack.push_back(u);
            }
          }
        }
        left = e.pieces[t] - 1 + pieces;
        if (!walked_all) table = &w.tables.emplace_back(ctx, grid, e.placed, thread);
      }
      if (table) {
        left = table->left_after(k);
        if (want_needle && !w.needle_full) {
          // The plain flags: every object of a component holding a seed.
          w.needle_full = true;
          w.needle.assign(n, 0);
          std::vector<std::size_t> stack;
          for (const std::size_t sd : w.seeds) {
            if (w.needle[sd]) continue;
            w.needle[sd] = 1;
            stack.push_back(sd);
            while (!stack.empty()) {
              const std::size_t v = stack.back();
              stack.pop_back();
              for (std::size_t u : facts.touching[v]) {
                if (w.needle[u] || e.placed[u] || slot_of[u] != w.last_slot) continue;
                w.needle[u] = 1;
                stack.push_back(u);
              }
            }
          }
        }
        at_needle = want_needle && w.needle[k] != 0;
      }
      const std::size_t other_threads = e.waiting - 1;
      const auto consider = [&](std::pair<Pt, Pt> io, std::optional<Pt> forced, unsigned reversed) {
        Candidate c;
        c.index = k;
        c.entry = forced;
        c.exit = io.second;
        c.jump = e.current ? dist(*e.current, io.first) : 0.0;
        TravelCase tc;
        tc.first = w.first;
        tc.other_thread = !tc.first && t != w.last_slot;
        tc.at_needle = !tc.first && !tc.other_thread && at_needle;
        tc.second_pass = second_pass;
        tc.jump = c.jump;
        tc.travel_limit = limit;
        const std::size_t d = facts.ends[k] && dist(io.first, facts.ends[k]->first) > 1e-6 ? 1 : 0;
        const double own = d == 0 ? facts.dir_cost[k].first : facts.dir_cost[k].second;
        const bool found = other_at_exit(ctx, grid, e.placed, thread, k, c.exit);
        const std::size_t counted = found ? left - 1 : left;
        c.estimate = static_cast<double>(counted) * trim_cost + static_cast<double>(other_threads) * change_cost;
        // How much of the travel shows is the dearest question; a placement that cannot
        // be kept whatever the answer is not scored further.
        const bool asks = !tc.first && !tc.other_thread && c.jump >= 0.5 &&
                          (tc.at_needle ? second_pass : c.jump <= limit);
        if (asks && top.size() == setting.beam_width) {
          const double travel = tc.at_needle ? c.jump : std::fmin(c.jump, per_mm_jump * c.jump + trim_cost);
          if (zorl::core::total_less(top.back().first, shave(e.cost + (travel + own) + c.estimate))) return;
        }
        const double travel = travel_part(tc, [&] { return ctx.preds.exposed(*e.current, io.first, e.placed, thread, k, &memo); });
        c.step_cost = travel + own;
        const double score = e.cost + c.step_cost + c.estimate;
        offer((static_cast<std::uint64_t>(k) * key_span) + 2 * cls[b] + (forced ? 1 : 0), score);
        scored.push_back({score, c.jump, b, reversed, left, c});
      };
      const auto forward = ctx.preds.ends_from(k, e.current);
      consider(forward, std::nullopt, 0);
      const auto& ends = facts.ends[k];
      if (ends && (setting.reverse_any || is_run_path(objects[k].object))) {
        auto rev = ctx.preds.ends_from(k, ends->first);
        if (dist(rev.first, forward.first) <= 1e-6) rev = ctx.preds.ends_from(k, ends->second);
        if (dist(rev.first, forward.first) <= 1e-6) rev = forward;
        std::optional<Pt> forced;
        if (dist(rev.first, forward.first) > 1e-6) forced = rev.first;
        consider(rev, forced, 1);
      }
    };

    // What a placement of object k after entry b scores at least.
    const auto object_floor = [&](std::size_t b, std::size_t k) {
      const Entry& e = beam[b];
      const Work& w = work[b];
      if (!w.bounded || !places[k].bounded) return minus_inf;
      const double jump = w.first ? 0.0 : jump_floor(places[k], *e.current);
      const std::size_t t = slot_of[k];
      double travel = 0.0;
      if (!w.first) {
        travel = t != w.last_slot ? per_mm_jump * jump + change_cost : same_travel_floor(w, jump);
      }
      bool joined = false;
      for (std::size_t u : facts.touching[k]) joined = joined || (!e.placed[u] && slot_of[u] == t);
      const std::size_t left = e.pieces[t] - 1 + (joined ? 1 : 0);
      bool lonely = !places[k].crowded;
      for (std::size_t j : places[k].mates) lonely = lonely && e.placed[j];
      const std::size_t counted = lonely ? left : left > 0 ? left - 1 : 0;
      const double est = static_cast<double>(counted) * trim_cost + static_cast<double>(e.waiting - 1) * change_cost;
      const double floor = e.cost + (travel + places[k].dir_floor) + est;
      return shave(floor);
    };
    // ... and a placement of any object whose entry lies `jump` or more from the needle
    // and whose own cost is `own` or more (`own_lonely` when it has no mate left).
    const auto area_floor = [&](std::size_t b, double jump, double own, double own_lonely, std::uint64_t threads) {
      const Entry& e = beam[b];
      const Work& w = work[b];
      double travel;
      std::size_t counted = std::numeric_limits<std::size_t>::max();
      if (w.same_thread) {
        travel = same_travel_floor(w, jump);
        counted = e.pieces[w.last_slot] > 1 ? e.pieces[w.last_slot] - 2 : 0;
        // With more pieces than one, a lonely object's placement counts one trim more,
        // which its own floor carries.
        if (e.pieces[w.last_slot] > 1) own = own_lonely;
      } else {
        travel = per_mm_jump * jump + change_cost;
        for (std::size_t t = 0; t < slots; ++t) {
          if (e.left[t] == 0 || ((threads >> std::min<std::size_t>(t, 63)) & 1u) == 0) continue;
          counted = std::min(counted, e.pieces[t] > 1 ? e.pieces[t] - 2 : std::size_t{0});
        }
        if (counted == std::numeric_limits<std::size_t>::max()) counted = 0;
      }
      const double est = static_cast<double>(counted) * trim_cost + static_cast<double>(e.waiting - 1) * change_cost;
      const double floor = e.cost + (travel + own) + est;
      return shave(floor);
    };
    const auto block_floor = [&](std::size_t b, const EntryIndex::Block& blk) {
      const EntryIndex& index = *work[b].index;
      return area_floor(b, index.distance(*beam[b].current, blk), index.min_dir(blk), index.min_lonely(blk), index.threads(blk));
    };
    const auto object_item = [](double floor, std::size_t b, std::size_t k) { return Item{floor, b, false, {}, k}; };
    const auto push = [&](Item item) {
      heap.push_back({item.floor, static_cast<std::uint32_t>(items.size())});
      items.push_back(item);
      std::push_heap(heap.begin(), heap.end(), later);
    };
    const auto meet = [&](std::size_t b, std::size_t k) {
      auto& m = met[b];
      if (m[k] == step_mark) return;
      m[k] = step_mark;
      if (!beam[b].ready[k]) return;
      push(object_item(object_floor(b, k), b, k));
    };

    // The pool of each entry, and where to start looking in it.
    for (std::size_t b = 0; b < width; ++b) {
      const Entry& e = beam[b];
      Work& w = work[b];
      if (met[b].size() != n) met[b].assign(n, 0);
      w.first = e.seq.empty();
      w.bounded = std::isfinite(e.cost) && (w.first || (std::isfinite(e.current->x) && std::isfinite(e.current->y)));
      const std::vector<std::size_t>* list = nullptr;
      bool few = false;
      bool any_ready = false;
      for (std::size_t t = 0; t < slots && !any_ready; ++t) any_ready = e.ready_in[t] > 0;
      if (!any_ready) {
        // Only a cycle of sew-before lists leaves nothing ready: the lowest unplaced goes next.
        for (std::size_t j = 0; j < n; ++j) {
          if (!e.placed[j]) {
            push(object_item(minus_inf, b, j));
            break;
          }
        }
        continue;
      }
      if (w.first) {
        list = &everyone;
      } else {
        const std::size_t last = e.seq.back();
        w.last_slot = slot_of[last];
        find_seeds(b);
        const std::size_t g = group_of[last];
        if (e.ready_in[w.last_slot] > 0) {
          w.same_thread = true;
          std::size_t in_group = 0;
          if (large_of[g] != no_label) {
            in_group = e.ready_group[large_of[g]];
          } else {
            for (std::size_t j : groups[g]) in_group += e.ready[j] ? std::size_t{1} : std::size_t{0};
          }
          if (in_group == 0) {
            w.index = &thread_index[w.last_slot];
            few = e.ready_in[w.last_slot] <= few_ready;
          } else if (large_of[g] != no_label) {
            w.index = &group_index[large_of[g]];
            few = in_group <= few_ready;
          } else {
            list = &groups[g];
          }
        } else {
          w.index = &all_index[0];
          std::size_t ready = 0;
          for (std::size_t t = 0; t < slots; ++t) ready += e.ready_in[t];
          few = ready <= few_ready;
        }
      }
      if (list) {
        for (std::size_t k : *list) meet(b, k);
        continue;
      }
      // Few ready: each is met by its own floor, no block opened for them.
      if (!w.bounded || !w.index->filed() || few) {
        for (std::size_t k : w.index->members()) meet(b, k);
        continue;
      }
      for (std::size_t k : w.index->loose()) meet(b, k);
      const EntryIndex::Block root = w.index->top();
      if (!w.index->empty(root)) push({block_floor(b, root), b, true, root, 0});
    }

    // Best first, until nothing left could score below the beam's last kept key.
    while (!heap.empty()) {
      if (top.size() == setting.beam_width && heap.front().floor != minus_inf &&
          zorl::core::total_less(top.back().first, heap.front().floor)) {
        break;
      }
      std::pop_heap(heap.begin(), heap.end(), later);
      const Item item = items[heap.back().slot];
      heap.pop_back();
      if (!item.is_block) {
        evaluate(item.entry, item.object);
        continue;
      }
      const EntryIndex& index = *work[item.entry].index;
      if (item.block.level == 0) {
        for (const std::uint32_t k : index.items(item.block)) meet(item.entry, k);
        continue;
      }
      index.each_below(item.block, [&](const EntryIndex::Block& below) {
        const double floor = block_floor(item.entry, below);
        if (top.size() == setting.beam_width && zorl::core::total_less(top.back().first, floor)) return;
        push({floor, item.entry, true, below, 0});
      });
    }

    // Pruning, as the plain search: by score, jump, sequence and the order the plain
    // search made them in; one entry per (placed set, last, forced).
    std::vector<std::size_t> order(scored.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto seq_less = [&](const Scored& a, const Scored& b) {
      const auto& sa = beam[a.parent].seq;
      const auto& sb = beam[b.parent].seq;
      for (std::size_t i = 0; i < sa.size(); ++i) {
        if (sa[i] != sb[i]) return sa[i] < sb[i];
      }
      return a.cand.index < b.cand.index;
    };
    std::sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
      const Scored& a = scored[i];
      const Scored& b = scored[j];
      if (std::strong_order(a.score, b.score) != 0) return zorl::core::total_less(a.score, b.score);
      if (std::strong_order(a.jump, b.jump) != 0) return zorl::core::total_less(a.jump, b.jump);
      if (seq_less(a, b)) return true;
      if (seq_less(b, a)) return false;
      if (a.parent != b.parent) return a.parent < b.parent;
      return a.reversed < b.reversed;
    });
    std::vector<Entry> next;
    std::vector<const Scored*> kept;
    for (const std::size_t i : order) {
      const Scored& x = scored[i];
      if (kept.size() >= setting.beam_width) break;
      bool dup = false;
      for (const Scored* y : kept) {
        if (y->cand.index == x.cand.index && y->cand.entry.has_value() == x.cand.entry.has_value() &&
            cls[y->parent] == cls[x.parent]) {
          dup = true;
          break;
        }
      }
      if (dup) continue;
      kept.push_back(&x);
      Entry o = beam[x.parent];
      const std::size_t k = x.cand.index;
      const std::size_t t = slot_of[k];
      o.placed[k] = true;
      if (o.ready[k]) {
        o.ready[k] = false;
        --o.ready_in[t];
        if (large_of[group_of[k]] != no_label) --o.ready_group[large_of[group_of[k]]];
      }
      for (std::size_t j : followers[k]) {
        if (o.placed[j] || o.ready[j] || !all_before_placed(o.placed, j)) continue;
        o.ready[j] = true;
        ++o.ready_in[slot_of[j]];
        if (large_of[group_of[j]] != no_label) ++o.ready_group[large_of[group_of[j]]];
        if (!admitted[j]) {
          admitted[j] = true;
          all_index[0].admit(j);
          thread_index[slot_of[j]].admit(j);
          if (large_of[group_of[j]] != no_label) group_index[large_of[group_of[j]]].admit(j);
        }
      }
      if (--o.left[t] == 0) --o.waiting;
      o.pieces[t] = x.left;
      o.seq.push_back(k);
      if (x.cand.entry) o.forced.emplace_back(k, *x.cand.entry);
      o.placed_key += placed_word[k];
      o.current = x.cand.exit;
      o.cost += x.cand.step_cost;
      next.push_back(std::move(o));
    }
    beam = std::move(next);
  }
  const Entry* best = &beam[0];
  for (const Entry& o : beam) {
    if (zorl::core::total_less(o.cost, best->cost) || (std::strong_order(o.cost, best->cost) == 0 && o.seq < best->seq)) best = &o;
  }
  std::vector<std::optional<Pt>> entry(n);
  for (const auto& [k, p] : best->forced) entry[k] = p;
  return RunResult{best->seq, std::move(entry)};
}

// ---- run refinement ----

namespace {

struct Sample {
  std::uint32_t mask = 0;
  std::uint8_t flag = 0;
};

struct Travel {
  double len = 0.0;
  std::vector<Sample> samples;
};

double travel_cost(const Travel& t, std::uint32_t sewn, double limit) {
  if (t.len < 0.5) return t.len;
  if (t.len > limit) return t.samples.empty() ? trim_cost : t.len;
  double sum = 0.0;
  for (const Sample& s : t.samples) {
    if (s.flag == 2 || (s.mask & ~sewn) != 0) continue;
    sum += (s.flag == 1 || (s.mask & sewn) != 0) ? 0.25 : 1.0;
  }
  const double v = t.len * sum / static_cast<double>(t.samples.size());
  return v > 1.0 ? trim_cost : t.len + trim_cost * v / 1.5;
}

struct RunTables {
  std::size_t m = 0;
  std::vector<std::size_t> members;
  std::vector<std::uint32_t> pred;
  std::uint32_t full = 0;
  std::optional<Pt> start;
  std::vector<double> start_cost;  // (member, direction)
  std::vector<Travel> between;     // (member, direction) to (member, direction)
  std::vector<double> exit_cost;   // (member, direction)
  std::vector<std::array<double, 2>> dir;
  double limit = 3.0;

  std::size_t bi(std::size_t i, std::size_t di, std::size_t j, std::size_t dj) const { return ((i * 2 + di) * m + j) * 2 + dj; }
};

// The needle's place after seq[0, s) of the result: the end finder replayed along it.
std::optional<Pt> replay(const Context& ctx, const RunResult& result, std::size_t from, std::size_t s, std::optional<Pt> at) {
  for (std::size_t t = from; t < s; ++t) {
    const std::size_t k = result.seq[t];
    at = ctx.preds.ends_from(k, result.entry[k] ? result.entry[k] : at).second;
  }
  return at;
}

// The travel tables of the run [s, s + m) of the result, the needle starting at `start`
// (where it is after seq[0, s)).
RunTables run_tables(const Context& ctx, const RunResult& result, std::size_t s, std::size_t m, std::optional<Pt> start) {
  const auto& objects = ctx.objects;
  const auto& facts = ctx.facts;
  const auto& seq = result.seq;
  const double limit = ctx.travel_limit;
  const auto& head = objects[seq[s]];
  const ThreadIndex thread = head.object.color;
  std::vector<std::size_t> members(seq.begin() + static_cast<std::ptrdiff_t>(s),
                                   seq.begin() + static_cast<std::ptrdiff_t>(s + m));
  std::vector<std::array<std::pair<Pt, Pt>, 2>> io(m);
  for (std::size_t k = 0; k < m; ++k) io[k] = {ctx.preds.entry_exit(members[k], false), ctx.preds.entry_exit(members[k], true)};
  // Every travel the tables ask about starts or ends at a member's entry or exit, so only
  // objects near the box of those can lie under one: the others are left out once here
  // rather than at every travel.
  BBox ends_box;
  bool finite = true;
  for (const auto& both : io) {
    for (const auto& [in, out] : both) {
      for (const Pt p : {in, out}) {
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
        ends_box.include(p);
      }
    }
  }
  const auto may_meet = [&](std::size_t k, double grow) {
    const BBox& b = facts.boxes[k];
    if (!finite || std::isnan(b.min.x) || std::isnan(b.min.y) || std::isnan(b.max.x) || std::isnan(b.max.y)) return true;
    return boxes_overlap(b, ends_box, grow);
  };
  std::vector<std::size_t> later;  // within the travel limit of the ends
  std::vector<std::size_t> later_fills;  // fills within 0.3 mm of them
  std::vector<std::size_t> earlier;
  for (std::size_t t = s + m; t < seq.size(); ++t) {
    const std::size_t k = seq[t];
    if (objects[k].object.color != thread) continue;
    if (may_meet(k, limit + 0.3 + 1e-6)) later.push_back(k);
    if (facts.fill_rings[k] && may_meet(k, 0.3 + 1e-6)) later_fills.push_back(k);
  }
  for (std::size_t t = 0; t < s; ++t) {
    const std::size_t k = seq[t];
    if (objects[k].object.color == thread && may_meet(k, limit + 0.3 + 1e-6)) earlier.push_back(k);
  }
  auto make_travel = [&](Pt p, Pt q) {
    Travel tr;
    tr.len = dist(p, q);
    if (tr.len < 0.5) return tr;
    if (tr.len <= limit) {
      BBox seg;
      seg.include(p);
      seg.include(q);
      std::vector<std::size_t> late;
      std::vector<std::size_t> early;
      for (std::size_t k : later) {
        if (boxes_overlap(facts.boxes[k], seg, 0.3)) late.push_back(k);
      }
      for (std::size_t k : earlier) {
        if (boxes_overlap(facts.boxes[k], seg, 0.3)) early.push_back(k);
      }
      const double t = std::max(std::ceil(tr.len / 0.1), 1.0);
      for (double i = 0; i < t; i += 1.0) {
        Pt at = p + (q - p) * ((i + 0.5) / t);
        Sample smp;
        for (std::size_t k = 0; k < m; ++k) {
          if (ctx.preds.near(at, members[k], facts.margin[members[k]])) smp.mask |= 1u << k;
        }
        bool under = false;
        for (std::size_t k : late) under = under || ctx.preds.near(at, k, facts.margin[k]);
        bool over = false;
        if (!under) {
          for (std::size_t k : early) over = over || ctx.preds.near(at, k, facts.margin[k]);
        }
        smp.flag = under ? 2 : over ? 1 : 0;
        tr.samples.push_back(smp);
      }
      return tr;
    }
    for (std::size_t k : later_fills) {
      if (ctx.preds.near(p, k, 0.3) && ctx.preds.near(q, k, 0.3)) {
        tr.samples.push_back({0, 2});
        break;
      }
    }
    return tr;
  };

  std::vector<std::uint32_t> pred(m, 0);
  for (std::size_t k = 0; k < m; ++k) {
    for (std::size_t b : facts.before[members[k]]) {
      for (std::size_t i = 0; i < m; ++i) {
        if (members[i] == b) pred[k] |= 1u << i;
      }
    }
  }
  const std::uint32_t full = (1u << m) - 1u;
  auto dir_cost = [&](std::size_t k, std::size_t d) {
    return d == 0 ? facts.dir_cost[members[k]].first : facts.dir_cost[members[k]].second;
  };
  std::vector<double> start_cost(m * 2, 0.0);
  if (start) {
    for (std::size_t k = 0; k < m; ++k) {
      for (std::size_t d = 0; d < 2; ++d) start_cost[k * 2 + d] = travel_cost(make_travel(*start, io[k][d].first), 0, limit);
    }
  }
  std::vector<Travel> between(m * 2 * m * 2);
  auto bi = [&](std::size_t i, std::size_t di, std::size_t j, std::size_t dj) { return ((i * 2 + di) * m + j) * 2 + dj; };
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t di = 0; di < 2; ++di) {
      for (std::size_t j = 0; j < m; ++j) {
        if (i == j) continue;
        for (std::size_t dj = 0; dj < 2; ++dj) between[bi(i, di, j, dj)] = make_travel(io[i][di].second, io[j][dj].first);
      }
    }
  }
  std::vector<double> exit_cost(m * 2, 0.0);
  if (s + m < seq.size() && objects[seq[s + m]].object.color == thread) {
    const std::size_t nx = seq[s + m];
    for (std::size_t k = 0; k < m; ++k) {
      for (std::size_t d = 0; d < 2; ++d) {
        Pt from = io[k][d].second;
        std::vector<Pt> entries;
        if (facts.ends[nx] && !result.entry[nx]) {
          entries = {ctx.preds.entry_exit(nx, false).first, ctx.preds.entry_exit(nx, true).first};
        } else {
          entries = {ctx.preds.ends_from(nx, result.entry[nx] ? result.entry[nx] : std::optional<Pt>(from)).first};
        }
        double best = std::numeric_limits<double>::infinity();
        for (Pt to : entries) best = std::min(best, travel_cost(make_travel(from, to), full, limit));
        exit_cost[k * 2 + d] = best;
      }
    }
  }
  RunTables tb;
  tb.m = m;
  for (std::size_t k = 0; k < m; ++k) tb.dir.push_back({dir_cost(k, 0), dir_cost(k, 1)});
  tb.members = std::move(members);
  tb.pred = std::move(pred);
  tb.full = full;
  tb.start = start;
  tb.start_cost = std::move(start_cost);
  tb.between = std::move(between);
  tb.exit_cost = std::move(exit_cost);
  tb.limit = limit;
  return tb;
}

}  // namespace

double run_order_cost(const Context& ctx, const RunResult& result, std::size_t s, std::size_t m,
                      const std::vector<std::pair<std::size_t, std::size_t>>& order) {
  const RunTables tb = run_tables(ctx, result, s, m, replay(ctx, result, 0, s, std::nullopt));
  std::uint32_t mask = 0;
  double cost = 0.0;
  for (std::size_t t = 0; t < order.size(); ++t) {
    auto [k, d] = order[t];
    if ((tb.pred[k] & ~mask) != 0) return std::numeric_limits<double>::infinity();
    if (t == 0) {
      cost += tb.start_cost[k * 2 + d];
    } else {
      auto [i, di] = order[t - 1];
      cost += travel_cost(tb.between[tb.bi(i, di, k, d)], mask, tb.limit);
    }
    cost += tb.dir[k][d];
    mask |= 1u << k;
  }
  auto [last, dl] = order.back();
  return cost + tb.exit_cost[last * 2 + dl];
}

void refine_runs(const Context& ctx, RunResult& result, bool refine_any) {
  const auto& objects = ctx.objects;
  const auto& facts = ctx.facts;
  auto& seq = result.seq;
  const double limit = ctx.travel_limit;
  auto qualifies = [&](std::size_t k) { return facts.ends[k] && (refine_any || is_run_path(objects[k].object)); };

  std::size_t s = 0;
  std::size_t replayed = 0;
  std::optional<Pt> start_at;
  while (s < seq.size()) {
    if (!qualifies(seq[s])) {
      ++s;
      continue;
    }
    const auto& head = objects[seq[s]];
    std::size_t m = 1;
    while (s + m < seq.size() && qualifies(seq[s + m]) && objects[seq[s + m]].object.color == head.object.color &&
           same_region(objects[seq[s + m]], head)) {
      ++m;
    }
    if (m < 2 || m > 8) {
      s += m;
      continue;
    }
    // Positions before a run never change again, so the needle is replayed once along them.
    start_at = replay(ctx, result, replayed, s, start_at);
    replayed = s;
    const RunTables tb = run_tables(ctx, result, s, m, start_at);
    const auto& members = tb.members;
    const auto& pred = tb.pred;
    const std::uint32_t full = tb.full;
    const std::optional<Pt> start = tb.start;
    const auto& start_cost = tb.start_cost;
    const auto& exit_cost = tb.exit_cost;
    auto dir_cost = [&](std::size_t k, std::size_t d) { return tb.dir[k][d]; };
    auto bi = [&](std::size_t i, std::size_t di, std::size_t j, std::size_t dj) { return tb.bi(i, di, j, dj); };
    const auto& between = tb.between;
    // Exact search over (placed members, last member, direction).
    struct State {
      double cost = std::numeric_limits<double>::infinity();
      std::size_t back = std::numeric_limits<std::size_t>::max();
    };
    std::vector<State> table((std::size_t{1} << m) * m * 2);
    auto idx = [&](std::uint32_t mask, std::size_t i, std::size_t d) { return (static_cast<std::size_t>(mask) * m + i) * 2 + d; };
    for (std::size_t k = 0; k < m; ++k) {
      if (pred[k] != 0) continue;
      for (std::size_t d = 0; d < 2; ++d) table[idx(1u << k, k, d)].cost = start_cost[k * 2 + d] + dir_cost(k, d);
    }
    for (std::uint32_t mask = 1; mask <= full; ++mask) {
      for (std::size_t i = 0; i < m; ++i) {
        for (std::size_t di = 0; di < 2; ++di) {
          const State& st = table[idx(mask, i, di)];
          if (std::isinf(st.cost)) continue;
          for (std::size_t j = 0; j < m; ++j) {
            if ((mask >> j) & 1u || (pred[j] & ~mask) != 0) continue;
            for (std::size_t dj = 0; dj < 2; ++dj) {
              double c = st.cost + travel_cost(between[bi(i, di, j, dj)], mask, limit) + dir_cost(j, dj);
              State& to = table[idx(mask | (1u << j), j, dj)];
              if (c < to.cost - 1e-9) {
                to.cost = c;
                to.back = idx(mask, i, di);
              }
            }
          }
        }
      }
    }
    std::size_t best_state = std::numeric_limits<std::size_t>::max();
    double best_cost = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < m; ++i) {
      for (std::size_t d = 0; d < 2; ++d) {
        const State& st = table[idx(full, i, d)];
        if (std::isinf(st.cost)) continue;
        double c = st.cost + exit_cost[i * 2 + d];
        if (best_state == std::numeric_limits<std::size_t>::max() || c < best_cost) {
          best_cost = c;
          best_state = idx(full, i, d);
        }
      }
    }
    if (best_state != std::numeric_limits<std::size_t>::max()) {
      std::vector<std::pair<std::size_t, std::size_t>> order;  // (member, direction), last first
      for (std::size_t at = best_state; at != std::numeric_limits<std::size_t>::max(); at = table[at].back) {
        order.emplace_back((at / 2) % m, at % 2);
      }
      std::reverse(order.begin(), order.end());
      std::optional<Pt> running = start;
      for (std::size_t t = 0; t < order.size(); ++t) {
        auto [k, d] = order[t];
        const std::size_t obj = members[k];
        seq[s + t] = obj;
        const auto& e = *facts.ends[obj];
        auto directed = ctx.preds.ends_from(obj, d == 0 ? e.first : e.second);
        auto natural = ctx.preds.ends_from(obj, running);
        result.entry[obj] = dist(directed.first, natural.first) > 1e-6 ? std::optional<Pt>(directed.first) : std::nullopt;
        running = directed.second;
      }
    }
    s += m;
  }
}

// ---- block merging and candidate lists ----

void merge_blocks(const Context& ctx, std::vector<std::size_t>& seq) {
  const auto& objects = ctx.objects;
  const auto& facts = ctx.facts;
  auto thread = [&](std::size_t k) { return objects[k].object.color; };
  // y is tied to x when x is among its predecessors without abutting it. A block may
  // pass a stretch when none of its objects is tied to one in the stretch: asked through
  // every object's own ties and the positions in the sequence rather than pair by pair.
  std::vector<std::vector<std::size_t>> tied(objects.size());
  for (std::size_t y = 0; y < objects.size(); ++y) {
    const auto& a = facts.abutting[y];
    for (std::size_t x : facts.before[y]) {
      if (std::find(a.begin(), a.end(), x) == a.end()) tied[y].push_back(x);
    }
  }
  std::vector<std::size_t> pos(objects.size(), std::numeric_limits<std::size_t>::max());
  // Whether an object at a position in [from, to) is tied to one at a position in [lo, hi).
  const auto tied_across = [&](std::size_t from, std::size_t to, std::size_t lo, std::size_t hi) {
    for (std::size_t y = from; y < to; ++y) {
      for (std::size_t x : tied[seq[y]]) {
        if (pos[x] >= lo && pos[x] < hi) return true;
      }
    }
    return false;
  };
  const auto block_count = [&](const std::vector<std::size_t>& order) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < order.size(); ++i) count += i == 0 || thread(order[i]) != thread(order[i - 1]);
    return count;
  };
  for (;;) {
    for (std::size_t i = 0; i < seq.size(); ++i) pos[seq[i]] = i;
    std::vector<std::pair<std::size_t, std::size_t>> blocks;
    for (std::size_t i = 0; i < seq.size();) {
      std::size_t j = i + 1;
      while (j < seq.size() && thread(seq[j]) == thread(seq[i])) ++j;
      blocks.emplace_back(i, j);
      i = j;
    }
    bool moved = false;
    for (std::size_t a = 0; a < blocks.size() && !moved; ++a) {
      for (std::size_t b = a + 1; b < blocks.size() && !moved; ++b) {
        if (thread(seq[blocks[a].first]) != thread(seq[blocks[b].first])) continue;
        auto [a0, a1] = blocks[a];
        auto [b0, b1] = blocks[b];
        const bool up = !tied_across(b0, b1, a1, b0);
        bool parted = false;
        std::vector<std::size_t> out(seq.begin(), seq.begin() + static_cast<std::ptrdiff_t>(a0));
        auto append = [&](std::size_t from, std::size_t to) {
          out.insert(out.end(), seq.begin() + static_cast<std::ptrdiff_t>(from), seq.begin() + static_cast<std::ptrdiff_t>(to));
        };
        if (up) {
          append(a0, a1);
          append(b0, b1);
          append(a1, b0);
        } else if (!tied_across(a1, b0, a0, a1)) {
          append(a1, b0);
          append(a0, a1);
          append(b0, b1);
        } else {
          // Neither block passes the whole stretch, but the stretch may part: what must
          // follow A (tied to it, or to such an object) goes after the joined blocks, the
          // rest before them, as long as B needs nothing of the part that follows.
          std::vector<std::uint8_t> after(b0 - a1, 0);
          for (std::size_t y = a1; y < b0; ++y)
            for (std::size_t x : tied[seq[y]])
              if ((pos[x] >= a0 && pos[x] < a1) || (pos[x] >= a1 && pos[x] < y && after[pos[x] - a1])) after[y - a1] = 1;
          std::vector<std::uint8_t> needed(b0 - a1, 0);
          for (std::size_t y = b1; y-- > a1;) {
            if (y >= b0 || needed[y - a1])
              for (std::size_t x : tied[seq[y]])
                if (pos[x] >= a1 && pos[x] < b0) needed[pos[x] - a1] = 1;
          }
          bool parts = false;
          for (std::size_t k = 0; k < after.size(); ++k) parts = parts || (after[k] && needed[k]);
          if (parts) continue;
          parted = true;
          for (std::size_t y = a1; y < b0; ++y)
            if (!after[y - a1]) out.push_back(seq[y]);
          append(a0, a1);
          append(b0, b1);
          for (std::size_t y = a1; y < b0; ++y)
            if (after[y - a1]) out.push_back(seq[y]);
        }
        append(b1, seq.size());
        // Joining two blocks always leaves fewer, but parting a stretch can cut it into
        // more: a move that does not lower the count can be undone by a later one, and the
        // loop would never end. A parted order is taken only when it leaves fewer blocks.
        if (parted && block_count(out) >= blocks.size()) continue;
        seq = std::move(out);
        moved = true;
      }
    }
    if (!moved) return;
  }
}

std::vector<design::EmbObject> candidate_list(const Context& ctx, const RunResult& result) {
  const auto& objects = ctx.objects;
  const auto& seq = result.seq;
  const auto color = [&](std::size_t k) { return objects[k].object.color; };
  // An object is branched into from the one before it when touching objects of the
  // thread lead from that one to it without leaving the run of the thread still to
  // come: positions from the object's own to the run's end.
  std::vector<std::size_t> pos(objects.size(), std::numeric_limits<std::size_t>::max());
  for (std::size_t h = 0; h < seq.size(); ++h) pos[seq[h]] = h;
  std::vector<std::size_t> run_end(seq.size(), seq.size());  // one past the colour run holding h
  for (std::size_t h = seq.size(); h-- > 1;) {
    if (h + 1 < seq.size() && color(seq[h + 1]) == color(seq[h])) run_end[h] = run_end[h + 1];
    else run_end[h] = h + 1;
  }
  std::vector<std::uint32_t> seen(objects.size(), 0);
  std::uint32_t mark = 0;
  std::vector<std::size_t> stack;
  std::vector<design::EmbObject> list;
  list.reserve(seq.size());
  for (std::size_t h = 0; h < seq.size(); ++h) {
    const std::size_t l = seq[h];
    if (h >= 1) {
      const std::size_t p = seq[h - 1];
      const std::size_t end = color(l) == color(p) ? run_end[h] : h;
      const auto in_stretch = [&](std::size_t t) { return pos[t] >= h && pos[t] < end; };
      ++mark;
      seen[p] = mark;
      stack.assign(1, p);
      bool reached = false;
      while (!stack.empty() && !reached) {
        const std::size_t at = stack.back();
        stack.pop_back();
        for (const std::size_t t : ctx.facts.touching[at]) {
          if (!in_stretch(t) || seen[t] == mark) continue;
          if (t == l) reached = true;
          seen[t] = mark;
          stack.push_back(t);
        }
      }
      if (reached) list.back().seq.branch = true;
    }
    design::EmbObject copy = objects[l].object.clone();
    if (result.entry[l]) copy.seq.entry = result.entry[l];
    list.push_back(std::move(copy));
  }
  return list;
}

namespace {

// Two runs give one candidate when they sew the same order with forced entries at the
// same places.
bool same_result(const RunResult& a, const RunResult& b) {
  if (a.seq != b.seq) return false;
  for (std::size_t k = 0; k < a.entry.size() && k < b.entry.size(); ++k)
    if (a.entry[k].has_value() != b.entry[k].has_value()) return false;
  return true;
}

}  // namespace

std::optional<Grouping> group_by_thread(std::vector<Sewable> made, double travel_limit, Progress& progress,
                                        unsigned workers, const EarlyCandidate& early) {
  const Facts facts = object_facts(made, travel_limit, workers == 0 ? every_core() : workers);
  ExposedMemo memo;
  const Context ctx{made, facts, Predicates(made, facts), travel_limit, &memo};
  static constexpr SearchSetting settings[] = {
      {1, false, false}, {12, false, false}, {1, true, false}, {12, true, false}, {12, true, true}};
  constexpr std::size_t per_pass = std::size(settings);
  std::vector<std::optional<RunResult>> runs(2 * per_pass);
  std::vector<bool> on_this_thread(runs.size(), false);
  std::vector<std::optional<std::vector<design::EmbObject>>> early_candidates(runs.size());
  // Per run: its candidate was handed over, or that of the run giving the very same result.
  std::vector<bool> handed(runs.size(), false);
  std::vector<std::size_t> tried_as(runs.size());
  std::iota(tried_as.begin(), tried_as.end(), std::size_t{0});
  std::mutex runs_mutex;
  std::atomic<bool> refused{false};
  Progress quiet = [&](float) { return !refused.load(); };
  Progress own = [&](float f) {
    if (refused || !progress(f)) refused = true;
    return !refused.load();
  };
  // Runs of one pass whose settings differ only in what is refined afterwards search
  // alike: each such search is made once, by one task that then refines and hands over
  // each of its runs in table order, so that the second's trial finds the routes of the
  // first's rather than asking for them at the same time on another thread.
  std::vector<std::vector<std::size_t>> jobs;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const auto alike = [&](const std::vector<std::size_t>& job) {
      const std::size_t j = job.front();
      const SearchSetting &a = settings[j % per_pass], &b = settings[k % per_pass];
      return j / per_pass == k / per_pass && a.beam_width == b.beam_width && a.reverse_any == b.reverse_any;
    };
    const auto it = std::find_if(jobs.begin(), jobs.end(), alike);
    if (it != jobs.end()) {
      it->push_back(k);
    } else {
      jobs.push_back({k});
    }
  }
  // The jobs are independent; the widest beams, and the second pass of each, take the
  // longest, so they are started first and the threads finish together rather than one
  // waiting on the last long run.
  std::stable_sort(jobs.begin(), jobs.end(), [&](const std::vector<std::size_t>& x, const std::vector<std::size_t>& y) {
    const std::size_t a = x.front(), b = y.front();
    const std::size_t wa = settings[a % per_pass].beam_width, wb = settings[b % per_pass].beam_width;
    if (wa != wb) return wa > wb;
    return a / per_pass > b / per_pass;
  });
  // Refines a run of the table and hands its candidate over.
  const auto settle = [&](std::size_t k, RunResult found, bool on_caller) {
    std::optional<RunResult> run = std::move(found);
    refine_runs(ctx, *run, settings[k % per_pass].refine_any);
    if (!early) {
      runs[k] = std::move(run);
      return;
    }
    bool given = false;  // an earlier run of the table already gave this result
    bool as_later = false;  // a later run that ended first gave the very same one
    RunResult mine = *run;
    {
      const std::lock_guard lock(runs_mutex);
      for (std::size_t j = 0; j < k && !given; ++j) given = runs[j] && same_result(*runs[j], mine);
      for (std::size_t j = k + 1; j < runs.size() && !given && !as_later; ++j) {
        if (handed[j] && *runs[j] == mine) {
          as_later = true;
          tried_as[k] = j;
        }
      }
      handed[k] = !given && !as_later;
      runs[k] = std::move(run);
    }
    // The same result makes the same candidate and the same trial: it is not tried twice.
    if (given || as_later) return;
    merge_blocks(ctx, mine.seq);
    std::vector<design::EmbObject> candidate = candidate_list(ctx, mine);
    if (!early(k, candidate, on_caller)) refused = true;
    const std::lock_guard lock(runs_mutex);
    early_candidates[k] = std::move(candidate);
  };
  const bool all_ran = run_spread(
      jobs.size(), workers == 0 ? every_core() : workers,
      [&](std::size_t started, bool on_caller) {
        const std::vector<std::size_t>& job = jobs[started];
        const std::size_t first = job.front();
        auto found = search_run(ctx, settings[first % per_pass], first >= per_pass, on_caller ? own : quiet);
        if (!found) {
          refused = true;
          return;
        }
        // Only the search asks the progress callback: its questions count for the first run.
        if (on_caller) on_this_thread[first] = true;
        for (std::size_t m = 0; m < job.size() && !refused; ++m) settle(job[m], *found, on_caller);
      },
      [&](std::size_t) { return !refused.load(); });
  if (!all_ran || refused) return std::nullopt;
  // A run asks the progress callback at every eighth step; the runs of the other threads
  // could not, so their questions are asked now, and a no still cancels.
  for (std::size_t k = 0; k < runs.size(); ++k) {
    if (on_this_thread[k]) continue;
    for (std::size_t s = 0; s < made.size(); s += 8) {
      if (!progress(0.99f)) return std::nullopt;
    }
  }
  std::vector<RunResult> results;
  std::vector<std::size_t> sources;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    bool known = false;
    for (const RunResult& r : results) known = known || same_result(r, *runs[k]);
    if (!known) {
      results.push_back(std::move(*runs[k]));
      sources.push_back(k);
    }
  }
  Grouping out;
  for (std::size_t c = 0; c < results.size(); ++c) {
    out.tried_as.push_back(tried_as[sources[c]]);
    if (auto& given = early_candidates[tried_as[sources[c]]]) {
      out.candidates.push_back(std::move(*given));
    } else {
      merge_blocks(ctx, results[c].seq);
      out.candidates.push_back(candidate_list(ctx, results[c]));
    }
  }
  out.sources = std::move(sources);
  for (std::size_t i = 0; i < made.size(); ++i) {
    const auto id = made[i].object.id.value;
    out.reading.region_of[id] = made[i].region.value_or(no_region);
    out.reading.box_of[id] = facts.node_box[i];
    std::vector<ObjectId> ids;
    for (std::size_t b : facts.before[i]) ids.push_back(made[b].object.id);
    out.reading.before_ids[id] = std::move(ids);
  }
  return out;
}

}  // namespace tavelo::autodigitize::sewing
