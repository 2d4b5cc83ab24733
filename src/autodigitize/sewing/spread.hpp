// Spreading independent tasks over threads for the ordering search and the trials: the
// caller's own thread takes part and alone talks to the progress callback.
#pragma once

#include <cstddef>
#include <functional>

namespace tavelo::autodigitize::sewing {

// Runs task(k, on_caller) for every k below `count` on up to `threads` threads, the
// calling one among them; `mine(k)` is asked on the calling thread before each task it
// takes and stops the rest when it answers no. Answers whether every task ran. The first
// exception of any task reaches the caller once all threads have stopped.
bool run_spread(std::size_t count, unsigned threads, const std::function<void(std::size_t, bool)>& task,
                const std::function<bool(std::size_t)>& mine);

// One thread per core this process may run on, at least one.
unsigned every_core();

}  // namespace tavelo::autodigitize::sewing
