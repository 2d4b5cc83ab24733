// Artwork bitmaps: decoding PNG, JPEG, BMP, GIF (first frame) and WebP into 8-bit RGBA, and
// resizing RGBA and grey images to an exact size with a triangle or Catmull-Rom filter.
// An image file is outside input: its size and pixel count are checked before decoding.
// PNG files are decoded row by row (libpng); JPEG files to be reduced are scaled while they
// are decoded, row by row (libjpeg); the others, and JPEG at full size, whole (stb_image,
// libwebp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "base/result.hpp"

namespace tavelo::image {

// Row-major, top row first, four bytes a pixel: red, green, blue, alpha (sRGB, straight alpha).
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;

  friend bool operator==(const RgbaImage&, const RgbaImage&) = default;
};

// Row-major, one byte a pixel.
struct GreyImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> grey;

  friend bool operator==(const GreyImage&, const GreyImage&) = default;
};

// Files above this many bytes, or images with more pixels than this, are refused unread.
inline constexpr std::uint64_t max_file_bytes = 256ull * 1024 * 1024;
inline constexpr std::uint64_t max_pixels = 100'000'000;

struct ImageSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

// The size a file's header declares, checked against the caps; nothing is decoded.
Result<ImageSize> probe(std::span<const std::uint8_t> bytes);

// The image held in a file's bytes, whatever the file's name says.
Result<RgbaImage> decode(std::span<const std::uint8_t> bytes);
Result<RgbaImage> read_file(const std::filesystem::path& path);
// A file's bytes, refused above max_file_bytes; `read_file` decodes them.
Result<std::vector<std::uint8_t>> read_bytes(const std::filesystem::path& path);

enum class Filter : std::uint8_t { Triangle, CatmullRom };

// The largest size of the same shape within `max_pixels` (at least 1 x 1): the size
// itself when it has no more pixels.
ImageSize size_within(ImageSize size, std::uint64_t most);

// The image held in a file's bytes at `size_within` of its size: `decode` and then
// `resize` with the triangle filter, but reduced while it is decoded where the decoder
// allows, so that memory follows the reduced image rather than the file's. A PNG is
// reduced row by row to exactly those pixels. A JPEG is scaled down in the decoder and
// reduced row by row; its pixels differ a little from those of decoding whole (by less
// than one 8-bit step on average), which it falls back to for what that decoder would read
// otherwise (CMYK, damage). The rest are decoded whole and resized.
Result<RgbaImage> decode_within(std::span<const std::uint8_t> bytes, std::uint64_t most);
// `read_bytes` and then `decode_within`.
Result<RgbaImage> read_file_within(const std::filesystem::path& path, std::uint64_t most);

// The most pixels the window holds of an artwork it opens, 4096 x 4096 (64 MB): the picture
// is the canvas backdrop's texture, a size every OpenGL 3 driver takes, and the source of
// the window's digitizing and click-to-stitch, whose working resolution of at most 12
// pixels per mm it covers for a square design of 340 mm, past the widths the window
// offers by default. A larger picture is held reduced to this.
inline constexpr std::uint64_t window_artwork_pixels = 4096ull * 4096;

// Resamples to exactly width x height (each at least 1) with a separable filter (triangle of
// support 1, Catmull-Rom of support 2, both widened when shrinking): channels independently
// (alpha is not premultiplied), in the stored values, edges clamped, rounded to 8 bits. A zero-sized source gives
// transparent black (grey 0).
RgbaImage resize(const RgbaImage& source, std::uint32_t width, std::uint32_t height, Filter filter);
GreyImage resize(const GreyImage& source, std::uint32_t width, std::uint32_t height, Filter filter);

}  // namespace tavelo::image
