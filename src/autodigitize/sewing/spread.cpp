#include "autodigitize/sewing/spread.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "zorl/core/cores.hpp"

namespace tavelo::autodigitize::sewing {

bool run_spread(std::size_t count, unsigned threads, const std::function<void(std::size_t, bool)>& task,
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
    const std::size_t helpers = std::min<std::size_t>(threads, count) > 0 ? std::min<std::size_t>(threads, count) - 1 : 0;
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


unsigned every_core() { return zorl::core::usable_cores(); }

}  // namespace tavelo::autodigitize::sewing
