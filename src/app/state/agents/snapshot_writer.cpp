/*
 * Turns a captured window into an image file and, in the second function, ends the process with
 * the result. The picture's size arithmetic and byte count are checked before anything is encoded,
 * and the destination is touched only once encoding has succeeded. A failure at any step comes
 * back as a sentence, which the exiting variant reports before it turns the result into a status.
 */
#include "app/state/agents/snapshot_writer.hpp"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "app/state/documents/export.hpp"
#include "zorl/product/files.hpp"
#include "zorl/product/product.hpp"

namespace tavelo::app {

Status write_snapshot(const SnapshotImage& image, const std::filesystem::path& path) {
  const std::string shown = path.string();
  constexpr std::size_t most = std::numeric_limits<std::size_t>::max();
  const std::size_t w = image.width;
  const std::size_t h = image.height;
  // Dividing instead of multiplying keeps the test itself from wrapping. The check on h avoids a
  // division by zero, and a picture with a zero side passes with 0 bytes expected.
  if (w != 0 && (w > most / 4 || (h != 0 && w * 4 > most / h))) {
    return fail_with(fmt::format("the {} × {} pixel screenshot is too large to write to {}", w, h, shown));
  }
  const std::size_t bytes = w * 4 * h;
  if (image.rgba.size() != bytes) {
    return fail_with(fmt::format("the screenshot's {} pixel bytes don't make a {} × {} picture, so {} wasn't written",
                                 image.rgba.size(), w, h, shown));
  }
  // The encoder takes 32-bit sizes; it refuses pictures too large for them itself.
  constexpr std::size_t widest = std::numeric_limits<std::uint32_t>::max();
  if (w > widest || h > widest) {
    return fail_with(fmt::format("the {} × {} pixel screenshot is too large to write to {}", w, h, shown));
  }
  std::string extension = path.extension().string();
  // The extension comes with its dot, so ".png" becomes "png"; a path without one hands the
  // encoder an empty name.
  if (!extension.empty()) extension.erase(0, 1);
  auto encoded = encode_preview_image(image.rgba, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
                                      extension);
  if (!encoded) return fail_with(fmt::format("the screenshot can't be written to {}: {}", shown, encoded.error().message));
  const std::string_view data(reinterpret_cast<const char*>(encoded->data()), encoded->size());
  if (auto written = zorl::product::write_atomic(path, data); !written) {
    return fail_with(fmt::format("the screenshot can't be written to {}: {}", shown, written.error().message));
  }
  return {};
}

void write_snapshot_and_exit(const SnapshotImage& image, const std::filesystem::path& path,
                             const zorl::product::Product* product) {
  const Status written = write_snapshot(image, path);
  if (!written) {
    const std::string line = written.error().message;
    std::fprintf(stderr, "%s\n", line.c_str());
    if (product != nullptr) product->log(line);
  }
  std::fflush(nullptr);
  std::_Exit(written ? EXIT_SUCCESS : EXIT_FAILURE);
}

}  // namespace tavelo::app
