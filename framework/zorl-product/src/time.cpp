#include "zorl/product/time.hpp"

#include <atomic>
#include <ctime>

namespace zorl::product::time {
namespace {

std::uint64_t system_seconds() noexcept {
  // clock_gettime is async-signal-safe, unlike some std::chrono paths, and the crash
  // handler reads the clock from inside a signal handler.
  timespec ts{};
  if (::clock_gettime(CLOCK_REALTIME, &ts) != 0 || ts.tv_sec < 0) return 0;
  return static_cast<std::uint64_t>(ts.tv_sec);
}

std::atomic<Clock> current_clock{nullptr};

struct Civil {
  std::uint64_t year;
  unsigned month;
  unsigned day;
};

// Proleptic Gregorian date of a day count from 1970-01-01, by 400-year eras of
// 146,097 days with the year starting on 1 March. Day counts here are never negative.
Civil civil_from_days(std::uint64_t days) noexcept {
  const std::uint64_t z = days + 719468;
  const std::uint64_t era = z / 146097;
  const std::uint64_t doe = z - era * 146097;
  const std::uint64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::uint64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::uint64_t mp = (5 * doy + 2) / 153;
  const auto day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  const auto month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Writes `value` with at least `width` digits at `out`, returns the end.
char* put_number(char* out, std::uint64_t value, unsigned width) noexcept {
  char digits[24];
  unsigned n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n < width) digits[n++] = '0';
  while (n > 0) *out++ = digits[--n];
  return out;
}

char* put_date(char* out, const Civil& c) noexcept {
  out = put_number(out, c.year, 4);
  *out++ = '-';
  out = put_number(out, c.month, 2);
  *out++ = '-';
  return put_number(out, c.day, 2);
}

}  // namespace

std::uint64_t unix_now() noexcept {
  const Clock clock = current_clock.load(std::memory_order_acquire);
  return clock != nullptr ? clock() : system_seconds();
}

std::uint64_t to_unix(std::chrono::system_clock::time_point t) noexcept {
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
  return s < 0 ? 0 : static_cast<std::uint64_t>(s);
}

std::size_t stamp_into(char (&out)[stamp_capacity], std::uint64_t seconds) noexcept {
  const std::uint64_t rest = seconds % 86400;
  char* p = put_date(out, civil_from_days(seconds / 86400));
  *p++ = 'T';
  p = put_number(p, rest / 3600, 2);
  *p++ = ':';
  p = put_number(p, rest / 60 % 60, 2);
  *p++ = ':';
  p = put_number(p, rest % 60, 2);
  *p++ = 'Z';
  *p = '\0';
  return static_cast<std::size_t>(p - out);
}

std::string stamp_utc(std::uint64_t seconds) {
  char buf[stamp_capacity];
  return std::string(buf, stamp_into(buf, seconds));
}

std::string date_utc(std::uint64_t seconds) {
  char buf[stamp_capacity];
  char* end = put_date(buf, civil_from_days(seconds / 86400));
  return std::string(buf, end);
}

std::string now_utc() { return stamp_utc(unix_now()); }
std::string today_utc() { return date_utc(unix_now()); }

Clock set_clock(Clock clock) noexcept { return current_clock.exchange(clock, std::memory_order_acq_rel); }

}  // namespace zorl::product::time
