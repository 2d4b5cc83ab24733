// Files found damaged are set aside rather than overwritten or deleted: renamed beside
// themselves to "<name>.unreadable-<stamp>", the stamp the UTC time as 20261217T051200Z
// (no colons, which some systems refuse), with "-2", "-3" … after it when that name is
// taken, so a second damaged file never replaces the first one kept.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace zorl::product {

// The first name tried for `file` at `unix_seconds`.
std::filesystem::path set_aside_path(const std::filesystem::path& file, std::uint64_t unix_seconds);

// Renames `file` (a file, a folder or a link, never followed) to the first free set-aside
// name for now; never replaces anything. The name it has now, or why it could not be moved.
std::expected<std::filesystem::path, std::string> set_aside(const std::filesystem::path& file);
std::expected<std::filesystem::path, std::string> set_aside_at(const std::filesystem::path& file,
                                                               std::uint64_t unix_seconds);

}  // namespace zorl::product
