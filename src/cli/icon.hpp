// The application icon: the picture carried inside the program, its pixels at any size
// (Lanczos3 resampling), and the command that writes it as an image file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace tavelo {

// Pixels as 8-bit RGBA, row by row from the top, not premultiplied.
struct IconData {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The icon's encoded bytes (a 1024 by 1024 RGBA PNG).
std::span<const std::uint8_t> builtin_icon();

// The image decoded (its format found from the bytes) and, unless it already is size by
// size, resampled to it. The bytes are the program's own, so an undecodable image stops
// the process with "the bundled icon is a PNG" and the decoder's words.
IconData app_icon(std::span<const std::uint8_t> encoded, std::uint32_t size);

// Resamples RGBA pixels to width × height with the Lanczos3 filter, rows first, widened
// by the shrink factor when shrinking; each channel is rounded and clamped to 0 … 255.
std::vector<std::uint8_t> resample_lanczos3(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                            std::uint32_t height, std::uint32_t new_width, std::uint32_t new_height);

// Encodes 8-bit pixels of one (grey) or four (RGBA) channels in the image format the
// path's extension names (PNG, BMP, TGA or JPEG, letter case ignored) and writes the file.
// An image without pixels is refused, and nothing is written.
Status encode_image(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height, int channels,
                    const std::string& path);

// The largest icon the command draws: 8192² RGBA pixels are already a quarter gigabyte.
inline constexpr std::uint32_t max_icon_size = 8192;

// `tavelo icon <out> [--size PX]`: the icon at the size asked (1024 when absent or
// unreadable, cut toward zero, negative as 0, which the encoder refuses), in the image
// format the path's extension names (PNG, BMP, TGA or JPEG). Prints nothing.
Status icon_command(std::span<const std::string> args, const std::string& out_path);

}  // namespace tavelo
