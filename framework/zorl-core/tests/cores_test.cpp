#include "zorl/core/cores.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <sched.h>

namespace zorl::core {
namespace {

// Held to one processor, the process is told one, whatever the machine has; freed
// again, it is told what it may use.
TEST(UsableCores, FollowTheProcessorsTheProcessMayRunOn) {
  cpu_set_t saved;
  CPU_ZERO(&saved);
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  const unsigned all = usable_cores();
  EXPECT_EQ(all, static_cast<unsigned>(CPU_COUNT(&saved)));

  std::size_t first = 0;
  while (!CPU_ISSET(first, &saved)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(usable_cores(), 1u);
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
  EXPECT_EQ(usable_cores(), all);
}

}  // namespace
}  // namespace zorl::core
