// The screenshot that screen staging writes at the end of its run: the captured window
// saved in the format its path's extension names, then the end of the process with a
// status that says whether the file was written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "base/result.hpp"

namespace zorl::product {
struct Product;
}

namespace tavelo::app {

// A captured window: RGBA pixels row by row from the top, alpha premultiplied as the
// toolkit keeps them; the channels are written unchanged.
struct SnapshotImage {
  std::size_t width = 0;
  std::size_t height = 0;
  std::span<const std::uint8_t> rgba;
};

// Writes the image to `path`. Fails, writing nothing, when width × 4 × height overflows,
// the pixels are not exactly that many bytes, the extension names no format the encoder
// writes, or the write fails; the sentence names the path.
Status write_snapshot(const SnapshotImage& image, const std::filesystem::path& path);

// Writes the image and ends the process: status 0 when the file was written, else 1
// after one log line (to standard error and, with a product, its log) naming the path.
// Output is flushed first, since ending this way runs no destructors or exit handlers.
[[noreturn]] void write_snapshot_and_exit(const SnapshotImage& image, const std::filesystem::path& path,
                                          const zorl::product::Product* product);

}  // namespace tavelo::app
