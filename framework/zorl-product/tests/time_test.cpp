/*
 * Checks turning seconds since 1970 into UTC stamps and dates, and the clock that supplies those
 * seconds. Fixed cases cover the edges of the range, and random ones are compared with the
 * calendar in <chrono>. The last tests cover times before 1970 and replacing the clock, which is
 * shared state and must be put back.
 */
#include "zorl/product/time.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace zorl::product::time {
namespace {

TEST(Stamp, FixedInstants) {
  struct Case {
    std::uint64_t seconds;
    const char* stamp;
    const char* date;
  };
  const Case cases[] = {
      {0, "1970-01-01T00:00:00Z", "1970-01-01"},
      {86'399, "1970-01-01T23:59:59Z", "1970-01-01"},
      {86'400, "1970-01-02T00:00:00Z", "1970-01-02"},
      {951'782'400, "2000-02-29T00:00:00Z", "2000-02-29"},  // leap day of a year divisible by 400
      {1'772'672'523, "2026-03-05T01:02:03Z", "2026-03-05"},
      {1'797'283'899, "2026-12-14T21:31:39Z", "2026-12-14"},
      {253'402'300'799, "9999-12-31T23:59:59Z", "9999-12-31"},
      {253'402'300'800, "10000-01-01T00:00:00Z", "10000-01-01"},  // the year takes a fifth digit
      {1'000'000'000'000'000, "31690708-07-05T01:46:40Z", "31690708-07-05"},
      {std::numeric_limits<std::uint64_t>::max(), "584554051223-11-09T07:00:15Z", "584554051223-11-09"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stamp_utc(c.seconds), c.stamp) << c.seconds;
    EXPECT_EQ(date_utc(c.seconds), c.date) << c.seconds;
    // `stamp_into` returns the length it wrote, and the string is built from that, so no closing
    // zero is relied on. The largest input needs 28 characters, its year having twelve digits.
    char buf[stamp_capacity];
    EXPECT_EQ(std::string(buf, stamp_into(buf, c.seconds)), c.stamp);
  }
}

// The calendar of <chrono> as an independent reference over its whole range.
TEST(Stamp, AgreesWithTheChronoCalendar) {
  using namespace std::chrono;
  // The seed is fixed, so a failing value turns up again on the next run.
  std::mt19937_64 rng(7);
  // Three times the last second of year 9999 reaches about year 26059. That takes in five-digit
  // years yet stays below 32767, the last year <chrono> can hold, and the day count still fits an
  // int.
  std::uniform_int_distribution<std::uint64_t> pick(0, 253'402'300'799 * 3);
  for (int i = 0; i < 20'000; ++i) {
    const std::uint64_t s = pick(rng);
    const sys_days day{days{static_cast<int>(s / 86'400)}};
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> hms{seconds{s % 86'400}};
    char expected[64];
    // %04d pads to four digits but does not cut, so a fifth year digit comes through.
    std::snprintf(expected, sizeof expected, "%04d-%02u-%02uT%02lld:%02lld:%02lldZ", int(ymd.year()),
                  unsigned(ymd.month()), unsigned(ymd.day()), static_cast<long long>(hms.hours().count()),
                  static_cast<long long>(hms.minutes().count()), static_cast<long long>(hms.seconds().count()));
    ASSERT_EQ(stamp_utc(s), expected) << s;
  }
}

TEST(Clock, BeforeNineteenSeventyReadsAsZero) {
  using namespace std::chrono;
  // Negative times are held at zero. Converted straight to unsigned, -5 would wrap to nearly 2^64
  // and give a year of twelve digits.
  EXPECT_EQ(to_unix(system_clock::time_point(-seconds(5))), 0u);
  EXPECT_EQ(to_unix(system_clock::time_point(-milliseconds(1))), 0u);
  EXPECT_EQ(to_unix(system_clock::time_point(milliseconds(1999))), 1u);  // truncated
  EXPECT_EQ(stamp_utc(to_unix(system_clock::time_point(-hours(24 * 400)))), "1970-01-01T00:00:00Z");
  EXPECT_EQ(date_utc(to_unix(system_clock::time_point(-hours(24 * 400)))), "1970-01-01");
}

TEST(Clock, InjectedClockDrivesNowAndToday) {
  // The checks below are EXPECT and not ASSERT, so a failure still reaches the line that restores
  // the clock.
  const Clock previous = set_clock([]() noexcept -> std::uint64_t { return 1'772'672'523; });
  EXPECT_EQ(unix_now(), 1'772'672'523u);
  EXPECT_EQ(now_utc(), "2026-03-05T01:02:03Z");
  EXPECT_EQ(today_utc(), "2026-03-05");
  set_clock(previous);
  EXPECT_GT(unix_now(), 1'700'000'000u);  // the system clock again
}

}  // namespace
}  // namespace zorl::product::time
