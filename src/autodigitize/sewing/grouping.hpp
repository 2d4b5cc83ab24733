// Thread grouping: a beam search over partial sewing sequences that keeps each thread
// together, sews every object after the ones it covers and hides travel under stitches
// still to come; short stretches of two-ended objects are then solved exactly, colour
// blocks of one thread pulled together, and every distinct result becomes a candidate
// list of design objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "autodigitize/options/options.hpp"
#include "autodigitize/sewing/facts.hpp"

namespace tavelo::autodigitize::sewing {

// What grouping knew about every object, kept for the reading-order pass.
struct Reading {
  std::unordered_map<std::uint64_t, std::size_t> region_of;  // none: no_region
  std::unordered_map<std::uint64_t, BBox> box_of;
  std::unordered_map<std::uint64_t, std::vector<ObjectId>> before_ids;

  // The objects with the block of one thread starting at `start` put in reading order
  // (reading.cpp); none when that is the present order or would sew an object before
  // one it must follow.
  static std::optional<std::vector<design::EmbObject>> block(const Reading& reading,
                                                             const std::vector<design::EmbObject>& objects,
                                                             std::size_t start);
};

struct Grouping {
  std::vector<std::vector<design::EmbObject>> candidates;
  std::vector<std::size_t> sources;  // per candidate, the run of the pass table it came from
  // Per candidate, the run whose candidate was handed over early: its source, or a later
  // run of the table that ended first with the very same result.
  std::vector<std::size_t> tried_as;
  Reading reading;
};

// Handed each run's candidate as soon as that run ends, on the thread that ran it (the
// calling one when `on_caller`), so that trying it need not wait for the slowest run;
// false cancels the grouping. A run whose result a run earlier in the table already gave
// is not handed over, nor one whose very result a later run that ended first handed over
// (`Grouping::tried_as` names it); one run of each result always is.
using EarlyCandidate =
    std::function<bool(std::size_t source, const std::vector<design::EmbObject>& candidate, bool on_caller)>;

// One search setting of the pass table.
struct SearchSetting {
  std::size_t beam_width = 1;
  bool reverse_any = false;
  bool refine_any = false;
};

// A sewing sequence with the entry points forced on reversed objects.
struct RunResult {
  std::vector<std::size_t> seq;
  std::vector<std::optional<Pt>> entry;
  friend bool operator==(const RunResult&, const RunResult&) = default;
};

// The travel part of a step's cost. `exposed` is asked only when the branch needs it.
struct TravelCase {
  bool first = false;        // nothing placed yet
  bool other_thread = false;
  bool at_needle = false;    // same thread, the object's component is under the needle
  bool second_pass = false;
  double jump = 0.0;
  double travel_limit = 3.0;
};
double travel_part(const TravelCase& c, const std::function<double()>& exposed);

// Everything one call of grouping shares: the objects, their facts and predicates.
struct Context {
  const std::vector<Sewable>& objects;
  const Facts& facts;
  Predicates preds;
  double travel_limit;
  ExposedMemo* memo = nullptr;  // shared by the searches; each keeps its own without one
};

// The cost still to come after a placement: a trim per component (through `touching`)
// of the thread's unplaced objects, one less when one lies at the exit, and a colour
// change per other thread still waiting.
double estimate(const Context& ctx, const std::vector<bool>& placed, ThreadIndex thread, Pt exit,
                std::size_t other_threads);

// The objects filed by box, grown by the widest reach `estimate` asks about, so that the
// objects near a point are found without looking at all of them.
struct ObjectGrid {
  Pt origin;
  double cell = 1.0;
  std::size_t cols = 0;
  std::size_t rows = 0;
  std::vector<std::vector<std::size_t>> cells;
  std::vector<std::size_t> everywhere;  // asked about at every point
  bool all = false;                     // no grid: every object is asked about
};
ObjectGrid object_grid(const Context& ctx);

// `estimate` for every unplaced object of one thread placed next, from one set of placed
// objects: the same numbers, in time that grows with the objects and their touches once
// rather than once per candidate. Components are counted once, with the cut vertices of
// the touching graph telling how many pieces each candidate's removal leaves.
class Estimates {
 public:
  Estimates(const Context& ctx, const ObjectGrid& grid, const std::vector<bool>& placed, ThreadIndex thread);
  // Equals estimate(ctx, placed + {k}, thread, exit, other_threads) for an unplaced k of the thread.
  double after(std::size_t k, Pt exit, std::size_t other_threads) const;
  // The components of the thread's unplaced objects once k is placed as well.
  std::size_t left_after(std::size_t k) const;
  ThreadIndex thread() const { return thread_; }

 private:
  const Context* ctx_;
  const ObjectGrid* grid_;
  const std::vector<bool>* placed_;
  ThreadIndex thread_;
  std::size_t count_ = 0;            // components of the thread's unplaced objects
  std::vector<std::uint32_t> cuts_;  // pieces each object's removal leaves of its component, by place in the thread
};

// One search run; none when the progress callback refused. Only the candidates that could
// still be among the beam's next entries are scored: the others are passed over by a
// bound on their score from how far their entry lies from the needle.
std::optional<RunResult> search_run(const Context& ctx, const SearchSetting& setting, bool second_pass,
                                    Progress& progress);
// The same run scoring every ready candidate of every beam entry at every step: what the
// faster search must give, kept to compare it with.
std::optional<RunResult> search_run_plain(const Context& ctx, const SearchSetting& setting, bool second_pass,
                                          Progress& progress);
// Re-solves every stretch of 2 to 8 two-ended objects of one thread and region exactly.
void refine_runs(const Context& ctx, RunResult& result, bool refine_any);
// The cost the exact search gives to sewing the run [s, s + m) of the result in `order`
// ((member position in the run, direction) pairs, every member once); infinity when a
// member comes before one of its predecessors.
double run_order_cost(const Context& ctx, const RunResult& result, std::size_t s, std::size_t m,
                      const std::vector<std::pair<std::size_t, std::size_t>>& order);
// Pulls separated colour blocks of one thread together where the sew-before lists allow.
void merge_blocks(const Context& ctx, std::vector<std::size_t>& seq);
// The design objects in the result's order with forced entries and branch marks.
std::vector<design::EmbObject> candidate_list(const Context& ctx, const RunResult& result);

// The ten runs of the pass table, deduplicated, merged and turned into candidates. The
// runs share nothing and go to `workers` threads (0: one per core); the candidates are
// the same with any number.
std::optional<Grouping> group_by_thread(std::vector<Sewable> made, double travel_limit, Progress& progress,
                                        unsigned workers = 0, const EarlyCandidate& early = {});

}  // namespace tavelo::autodigitize::sewing
