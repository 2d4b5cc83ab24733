// How many heaps the allocator keeps. glibc gives threads that allocate at once heaps
// of their own, up to eight for each core, and keeps in each what its threads freed:
// the planner's workers leave a window that has planned a few large designs holding
// far more memory than it uses. Two heaps keep the workers' freed memory shared and
// reused by the next plan.
#pragma once

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tavelo {

inline constexpr int allocator_heaps = 2;

// Called first thing in the process, before any thread starts.
inline void limit_allocator_heaps() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, allocator_heaps);
#endif
}

}  // namespace tavelo
