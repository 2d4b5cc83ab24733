// The panels' shared pieces: counts with separators.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "app/panels/panels.hpp"

namespace tavelo::app::panels {
namespace {

TEST(PanelHelpers, CountsTakeACommaBeforeEveryThirdDigit) {
  const struct {
    std::uint64_t count;
    std::string text;
  } cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {12345, "12,345"},
      {1234567, "1,234,567"},
      {std::numeric_limits<std::uint64_t>::max(), "18,446,744,073,709,551,615"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_thousands(c.count), c.text) << c.count;
}

}  // namespace
}  // namespace tavelo::app::panels
