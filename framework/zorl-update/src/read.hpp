// Whole small files read for the updater's bookkeeping, without exceptions: a folder, a
// missing file or a read error is simply no text.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace zorl::update::detail {

// The file's bytes when it holds at most `limit` of them; none when it can't be read or
// is longer.
inline std::optional<std::string> read_at_most(const std::filesystem::path& path, std::size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  std::string block(65536, '\0');
  while (true) {
    // `read` reports a failing buffer through the stream's state, never by throwing.
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    if (in.bad()) return std::nullopt;
    bytes.append(block, 0, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > limit) return std::nullopt;
    if (in.eof()) return bytes;
    if (in.fail()) return std::nullopt;
  }
}

}  // namespace zorl::update::detail
