/*
 * Counts the cores in the calling thread's affinity mask, or the hardware's if that fails.
 */
#include "zorl/core/cores.hpp"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace zorl::core {

unsigned usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  // hardware_concurrency may return 0 when the count is unknown.
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace zorl::core
