// What the fuzz targets that read whole folders share: the trap on a broken check, a file
// written whole, and one scratch folder a process made once and reuses for every input.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "check.hpp"

namespace tavelo::fuzz {

inline void put(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder under the system's temporary one, named after `prefix`; made on the
// first call so that each input costs no more than the files it writes.
inline std::filesystem::path make_scratch_folder(std::string_view prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  check(::mkdtemp(pattern.data()) != nullptr);
  return std::filesystem::path(pattern);
}

}  // namespace tavelo::fuzz
