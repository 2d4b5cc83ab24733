// The busy card's reading of the front document's job slot: the progress the worker
// wrote and the cancel flag the card sets. Both are plain atomics read and written with
// relaxed order, so the window never waits for the worker.
#pragma once

#include <atomic>
#include <string_view>

#include "app/state/core/job.hpp"

namespace tavelo::app {
namespace busy {

inline constexpr std::string_view note = "You can keep looking around; the design changes when it's done.";
// While a design file opens in its tab.
inline constexpr std::string_view opening_note = "Your other tabs stay as they are; Cancel closes this one.";
// While a chosen picture is read, before the auto-digitize sheet opens with it.
inline constexpr std::string_view artwork_note = "Auto-digitize opens with it when it's read; Cancel leaves the design as it is.";

// The bar's fraction: the counter in thousandths.
inline float fraction(const Job& job) {
  return static_cast<float>(job.progress->load(std::memory_order_relaxed)) / 1000.0f;
}
// Asks the worker to stop; asking again changes nothing.
inline void cancel(Job& job) { job.cancel->store(true, std::memory_order_relaxed); }

}  // namespace busy
}  // namespace tavelo::app
