// The log and crash reports: what they share, and `fail`, the one exit for programming
// errors. The hook itself is installed by `Product::install_crash_log`.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

namespace zorl::product {

// A log larger than this is moved to app.log.1 before the next line; a log of exactly
// this size is still appended to.
inline constexpr std::uintmax_t log_rotate_bytes = 1'048'576;

// "crash-" + the stamp of `seconds` with every ":" replaced by "-" + ".txt".
std::string crash_file_name(std::uint64_t seconds);

// Reports a broken invariant: writes the crash report of every installed hook and a
// "crash: " log line, prints the report to standard error and aborts.
[[noreturn]] void fail(std::string_view message, std::source_location where = std::source_location::current());

}  // namespace zorl::product
