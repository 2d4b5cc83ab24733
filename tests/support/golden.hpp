// Golden-file comparison for tests: on a mismatch the actual bytes are written beside
// the golden file as <name>.actual (ignored by git), so the difference can be looked at.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/scratch.hpp"

namespace test_support {

inline void expect_golden(std::string_view actual, const std::filesystem::path& golden) {
  if (!std::filesystem::is_regular_file(golden)) {
    ADD_FAILURE() << "missing golden file " << golden;
    return;
  }
  const std::string expected = read_file(golden);
  if (actual == expected) return;
  const std::filesystem::path beside = golden.string() + ".actual";
  write_file(beside, actual);
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  ADD_FAILURE() << golden << " differs at byte " << at << " (sizes " << actual.size() << " and " << expected.size()
                << "); the actual bytes are in " << beside;
}

inline void expect_golden(const std::vector<std::uint8_t>& actual, const std::filesystem::path& golden) {
  expect_golden(std::string_view(reinterpret_cast<const char*>(actual.data()), actual.size()), golden);
}

}  // namespace test_support
