// UTC time stamps in the one text form every file and log line uses
// ("2026-12-14T21:31:39Z"), with no time zones and no leap seconds.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zorl::product::time {

// Whole seconds since 1970-01-01T00:00:00Z, truncated; a clock before 1970 reads as 0.
std::uint64_t unix_now() noexcept;

// The conversion behind `unix_now`, for any reading of the system clock.
std::uint64_t to_unix(std::chrono::system_clock::time_point t) noexcept;

// "YYYY-MM-DDTHH:MM:SSZ"; the year has at least four digits (more after 9999).
std::string stamp_utc(std::uint64_t seconds);
// "YYYY-MM-DD".
std::string date_utc(std::uint64_t seconds);

std::string now_utc();
std::string today_utc();

// Enough for any stamp of a 64-bit second count, with a terminating NUL.
inline constexpr std::size_t stamp_capacity = 32;

// Writes the stamp into `out` (NUL-terminated) and returns its length. Allocates
// nothing and calls no library code, so a signal handler may use it.
std::size_t stamp_into(char (&out)[stamp_capacity], std::uint64_t seconds) noexcept;

// Replaces the clock behind `unix_now` (nullptr restores the system clock) and returns
// the previous one. For tests that need fixed stamps in logs and crash reports.
using Clock = std::uint64_t (*)() noexcept;
Clock set_clock(Clock clock) noexcept;

}  // namespace zorl::product::time
