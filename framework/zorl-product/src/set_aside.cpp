#include "zorl/product/set_aside.hpp"

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "zorl/product/time.hpp"

namespace zorl::product {

namespace fs = std::filesystem;

fs::path set_aside_path(const fs::path& file, std::uint64_t unix_seconds) {
  std::string stamp = time::stamp_utc(unix_seconds);
  std::erase_if(stamp, [](char c) { return c == '-' || c == ':'; });
  fs::path out = file;
  out += ".unreadable-" + stamp;
  return out;
}

std::expected<fs::path, std::string> set_aside_at(const fs::path& file, std::uint64_t unix_seconds) {
  const fs::path base = set_aside_path(file, unix_seconds);
  for (int n = 1; n <= 100; ++n) {
    const fs::path target = n == 1 ? base : fs::path(base.string() + "-" + std::to_string(n));
    // Refused by the system when the name is taken, so that no earlier file is replaced
    // even by another process setting aside at the same moment.
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
    if (errno == EEXIST) continue;
    return std::unexpected(std::error_code(errno, std::generic_category()).message());
  }
  return std::unexpected(std::string("every set-aside name is taken"));
}

std::expected<fs::path, std::string> set_aside(const fs::path& file) { return set_aside_at(file, time::unix_now()); }

}  // namespace zorl::product
