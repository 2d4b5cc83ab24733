// Running out of memory on purpose, in the child process of a death test.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

namespace test_support {

// Caps this process's address space at what it holds now plus `headroom` bytes, so that
// what it allocates next fails as it would on a machine out of memory. AddressSanitizer
// reserves address space the cap would take away: callers skip under it.
inline void cap_address_space(std::size_t headroom) {
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
  const rlimit limit{cap, cap};
  setrlimit(RLIMIT_AS, &limit);
}

}  // namespace test_support
