// Whole-file writes that never leave a half-written target behind: the bytes go to a
// temporary file beside the target, reach the disk, and are renamed over it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "zorl/core/error.hpp"

namespace zorl::product {

// Replaces `path` with `bytes`, creating missing folders. On any error the target is
// the old file (or still missing); on success it is the complete new one, flushed to
// disk. Writers of one target within this process take turns.
core::Status write_atomic(const std::filesystem::path& path, std::string_view bytes);

// The temporary file `write_atomic` uses for `path` in this process:
// "." + file name + ".tmp-" + process id, with "file" standing in for a file name
// that is missing or not UTF-8.
std::filesystem::path atomic_temp_path(const std::filesystem::path& path);

}  // namespace zorl::product
