/*
 * Turns the bytes of an image file into 8-bit pixels and resizes such pixels. A file read from
 * disk goes through the same in-memory decoder as bytes handed in directly, and the decoder first
 * probes the header, so the size limits hold before a pixel buffer is allocated. WebP data goes to
 * libwebp and other data to stb_image; both paths end in tightly packed RGBA rows. Bad input comes
 * back as an error result, while impossible resize requests go to the product's failure handler.
 */
#include "autodigitize/image/image.hpp"

#include <climits>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

#include <fmt/format.h>
#include <stb_image.h>
#include <stb_image_resize.h>
#include <webp/decode.h>

#include "zorl/product/crash.hpp"

namespace tavelo::autodigitize::image {

namespace {

// The length test comes first, so the comparisons never read past a short buffer. Bytes 4 to 7
// hold the RIFF length and are not compared.
bool is_webp(std::span<const std::uint8_t> b) {
  return b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WEBP", 4) == 0;
}

Status check_size(std::uint64_t w, std::uint64_t h) {
  if (w == 0 || h == 0) return fail_with("The image has no pixels.");
  // The product is taken in 64 bits, where two positive int dimensions cannot overflow.
  if (w * h > max_pixels) {
    return fail_with(fmt::format("The image is {} x {} pixels, more than the limit of {} million pixels.", w, h,
                                 max_pixels / 1'000'000));
  }
  return {};
}

constexpr const char* not_webp = "The WebP image is damaged or not supported.";

// `size` must come from probing these same bytes: it sets both the buffer and the row stride, four
// bytes per pixel with no padding.
Result<RgbaImage> decode_webp(std::span<const std::uint8_t> bytes, ImageSize size) {
  RgbaImage out{size.width, size.height, {}};
  out.rgba.resize(std::size_t{out.width} * out.height * 4);
  if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), out.rgba.data(), out.rgba.size(),
                          static_cast<int>(out.width * 4))) {
    return fail_with(not_webp);
  }
  return out;
}

struct StbFree {
  void operator()(stbi_uc* p) const noexcept { stbi_image_free(p); }
};

}  // namespace

Result<ImageSize> probe(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > max_file_bytes) {
    return fail_with(fmt::format("The image file is larger than {} MB.", max_file_bytes / (1024 * 1024)));
  }
  if (bytes.empty()) return fail_with("The image file is empty.");
  int w = 0;
  int h = 0;
  if (is_webp(bytes)) {
    if (!WebPGetInfo(bytes.data(), bytes.size(), &w, &h)) return fail_with(not_webp);
  } else {
    // stb takes an int length; the size cap keeps it in range.
    int channels = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels)) {
      return fail_with("The file is not a PNG, JPEG, BMP, GIF or WebP image, or it is damaged.");
    }
  }
  if (auto ok = check_size(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h)); !ok) {
    return std::unexpected(ok.error());
  }
  return ImageSize{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
}

Result<RgbaImage> decode(std::span<const std::uint8_t> bytes) {
  // A small file can declare a huge picture, so the declared size is checked before any decoder
  // allocates for it.
  const auto size = probe(bytes);
  if (!size) return std::unexpected(size.error());
  if (is_webp(bytes)) return decode_webp(bytes, *size);
  int w = 0;
  int h = 0;
  int channels = 0;
  // Asking for 4 channels makes stb expand grey or RGB sources to RGBA; `channels` only receives
  // the file's own count. The owner frees stb's buffer on every return below.
  std::unique_ptr<stbi_uc, StbFree> pixels(
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4));
  if (!pixels) return fail_with("The image is damaged or uses a kind of file that cannot be read.");
  // The decoder reports the size again; it must be the one the header promised.
  if (static_cast<std::uint32_t>(w) != size->width || static_cast<std::uint32_t>(h) != size->height) {
    return fail_with("The image is damaged or uses a kind of file that cannot be read.");
  }
  RgbaImage out{size->width, size->height, {}};
  // Widening before the multiplication keeps the byte count from wrapping at 32 bits.
  const std::size_t n = std::size_t{out.width} * out.height * 4;
  out.rgba.assign(pixels.get(), pixels.get() + n);
  return out;
}

Result<RgbaImage> read_file(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return fail_with(fmt::format("The image {} cannot be read.", path.string()));
  // Checked before the buffer is allocated, since probe sees the bytes only once they are in
  // memory.
  if (size > max_file_bytes) {
    return fail_with(fmt::format("The image file is larger than {} MB.", max_file_bytes / (1024 * 1024)));
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  // A file that shrank since it was measured fails here. An empty one reads zero bytes and gets
  // its message from probe.
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    return fail_with(fmt::format("The image {} cannot be read.", path.string()));
  }
  return decode(bytes);
}

namespace {

// `data` is the source's own buffer, passed separately because the two image types name it
// differently; it must hold width * height * channels bytes.
template <class Image>
Image resize_channels(const Image& source, const std::vector<std::uint8_t>& data, std::uint32_t width,
                      std::uint32_t height, Filter filter, int channels) {
  if (width == 0 || height == 0) zorl::product::fail("an image is resized to zero pixels");
  // The row strides are ints of up to four bytes per pixel, so each side is capped at a quarter of
  // INT_MAX.
  if (width > INT_MAX / 4 || height > INT_MAX / 4 || source.width > INT_MAX / 4 || source.height > INT_MAX / 4) {
    zorl::product::fail("an image is resized beyond the resampler's range");
  }
  Image out{width, height, {}};
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * static_cast<std::size_t>(channels), 0);
  // An empty source skips the resampler and leaves the output all zero: transparent for RGBA,
  // black for grey.
  if (source.width > 0 && source.height > 0) {
    // Alpha is filtered like any other channel, and values are averaged as stored, without sRGB
    // conversion.
    const int ok = stbir_resize_uint8_generic(
        data.data(), static_cast<int>(source.width), static_cast<int>(source.height),
        static_cast<int>(source.width) * channels, pixels.data(), static_cast<int>(width), static_cast<int>(height),
        static_cast<int>(width) * channels, channels, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP,
        filter == Filter::CatmullRom ? STBIR_FILTER_CATMULLROM : STBIR_FILTER_TRIANGLE, STBIR_COLORSPACE_LINEAR,
        nullptr);
    if (!ok) zorl::product::fail("the image resampler could not allocate its buffers");
  }
  if constexpr (std::is_same_v<Image, RgbaImage>) {
    out.rgba = std::move(pixels);
  } else {
    out.grey = std::move(pixels);
  }
  return out;
}

}  // namespace

RgbaImage resize(const RgbaImage& source, std::uint32_t width, std::uint32_t height, Filter filter) {
  return resize_channels(source, source.rgba, width, height, filter, 4);
}

GreyImage resize(const GreyImage& source, std::uint32_t width, std::uint32_t height, Filter filter) {
  return resize_channels(source, source.grey, width, height, filter, 1);
}

}  // namespace tavelo::autodigitize::image
