// Spreading independent tasks over threads: the caller's own thread takes part and alone
// talks to whatever it reports to, so callbacks that are not thread-safe stay on it.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tavelo {

// Runs task(k, on_caller) for every k below `count` on up to `threads` threads, the
// calling one among them; `mine(k)` is asked on the calling thread before each task it
// takes and stops the rest when it answers no. Answers whether every task ran. The first
// exception of any task reaches the caller once all threads have stopped. Tasks are taken
// in ascending order, so the first ones start first.
inline bool run_spread(std::size_t count, unsigned threads, const std::function<void(std::size_t, bool)>& task,
                       const std::function<bool(std::size_t)>& mine) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::exception_ptr failure;
  const auto work = [&](bool own) {
    try {
      for (std::size_t k = next.fetch_add(1); k < count && !stop; k = next.fetch_add(1)) {
        if (own && !mine(k)) {
          stop = true;
          return;
        }
        task(k, own);
      }
    } catch (...) {
      const std::lock_guard lock(mutex);
      if (!failure) failure = std::current_exception();
      stop = true;
    }
  };
  {
    std::vector<std::jthread> pool;
    const std::size_t used = std::min<std::size_t>(threads, count);
    const std::size_t helpers = used > 0 ? used - 1 : 0;
    pool.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t) {
      try {
        pool.emplace_back([&] { work(false); });
      } catch (const std::system_error&) {
        break;  // the threads that started, and this one, do the rest
      }
    }
    work(true);
  }
  if (failure) std::rethrow_exception(failure);
  return !stop;
}

}  // namespace tavelo
