// Finishing a digitized design: the made objects are stitched, grouped by thread into
// candidate orders, sewn out on trial, the best improved towards reading order and
// written into the design, with a note for every thread sewn in separate blocks.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "autodigitize/options/options.hpp"
#include "autodigitize/sewing/facts.hpp"
#include "autodigitize/sewing/trial_sew.hpp"

namespace tavelo::autodigitize::sewing {

// Whether a new trial replaces the best so far. Scores within a third of a trim are
// told apart by reading order first; every tie keeps the earlier trial.
bool replaces_best(const Sewn& trial, const Sewn& best);

// "{thread} is sewn in {n} blocks: ..." for every thread that the objects from `base`
// on sew in more than one run.
std::vector<std::string> split_thread_notes(const design::Design& design, std::size_t base);

// A blended fill sews its first thread, then its second. Each one in `list` whose second
// thread is the one sewn just before it is turned round (threads and gradient ends
// swapped: the same blend, sewn the other way), so that thread's two blocks join;
// `restitch` makes its stitches again. Answers how many were turned.
std::size_t turn_blends(std::vector<design::EmbObject>& list, const std::function<void(design::EmbObject&)>& restitch);

// Counts the trials, for tests that check no trial is wasted.
struct FinishStats {
  std::size_t trials = 0;
};

// Stitches, orders and sews the made objects behind the design's own. Generation and
// the trials run on `workers` threads (0: one per core); the result is the same, bit for
// bit, with any number.
std::optional<AutoResult> finish(std::vector<Sewable> made, design::Design& design, std::vector<std::string> notes,
                                 std::size_t threads, bool smooth_joins, Progress& progress,
                                 FinishStats* stats = nullptr, unsigned workers = 0);

}  // namespace tavelo::autodigitize::sewing
