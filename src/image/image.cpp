#include "image/image.hpp"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>

#include <fmt/format.h>
#include <stb_image.h>
#include <webp/decode.h>

#include "zorl/product/crash.hpp"

namespace tavelo::image {

namespace {

bool is_webp(std::span<const std::uint8_t> b) {
  return b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WEBP", 4) == 0;
}

Status check_size(std::uint64_t w, std::uint64_t h) {
  if (w == 0 || h == 0) return fail_with("The image has no pixels.");
  if (w * h > max_pixels) {
    return fail_with(fmt::format("The image is {} x {} pixels, more than the limit of {} million pixels.", w, h,
                                 max_pixels / 1'000'000));
  }
  return {};
}

constexpr const char* not_webp = "The WebP image is damaged or not supported.";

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

// The decoder's n bytes of pixels as the image's own. Each stretch copied hands the
// pages of the decoder's buffer it lay in back to the system, so a large image holds its
// pixels once rather than twice, also while they are copied. The buffer is freed as a
// whole later; until then its handed-back pages read as zero.
std::vector<std::uint8_t> take_pixels(stbi_uc* pixels, std::size_t n) {
  std::vector<std::uint8_t> out;
  out.reserve(n);
  constexpr std::size_t stretch = std::size_t{1} << 20;
#if defined(__linux__)
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(pixels);
  std::uintptr_t released = (start + page - 1) / page * page;  // the first whole page of the buffer
#endif
  for (std::size_t at = 0; at < n; at += stretch) {
    const std::size_t end = std::min(n, at + stretch);
    out.insert(out.end(), pixels + at, pixels + end);
#if defined(__linux__)
    const std::uintptr_t done = (start + end) / page * page;
    if (done > released) {
      ::madvise(reinterpret_cast<void*>(released), done - released, MADV_DONTNEED);
      released = done;
    }
#endif
  }
  return out;
}

std::uint64_t be16(const std::uint8_t* p) { return (std::uint64_t{p[0]} << 8) | p[1]; }
std::uint64_t le16(const std::uint8_t* p) { return (std::uint64_t{p[1]} << 8) | p[0]; }
std::uint64_t be32(const std::uint8_t* p) { return (be16(p) << 16) | be16(p + 2); }
std::uint64_t le32(const std::uint8_t* p) { return (le16(p + 2) << 16) | le16(p); }

struct Declared {
  std::uint64_t width = 0, height = 0;
};

// The size a PNG, GIF, BMP or JPEG header declares, read before any decoder: a decoder
// refuses sizes past its own limits as damage, and the person must hear the size instead.
std::optional<Declared> declared_size(std::span<const std::uint8_t> b) {
  static constexpr std::uint8_t png_sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (b.size() >= 24 && std::memcmp(b.data(), png_sig, 8) == 0 && std::memcmp(b.data() + 12, "IHDR", 4) == 0)
    return Declared{be32(b.data() + 16), be32(b.data() + 20)};
  if (b.size() >= 10 && (std::memcmp(b.data(), "GIF87a", 6) == 0 || std::memcmp(b.data(), "GIF89a", 6) == 0))
    return Declared{le16(b.data() + 6), le16(b.data() + 8)};
  if (b.size() >= 26 && b[0] == 'B' && b[1] == 'M') {
    if (le32(b.data() + 14) == 12) return Declared{le16(b.data() + 18), le16(b.data() + 20)};
    // A negative height stores the rows top down.
    const auto height = static_cast<std::int32_t>(static_cast<std::uint32_t>(le32(b.data() + 22)));
    const auto rows = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(height)));
    return Declared{le32(b.data() + 18), rows};
  }
  if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
    // Walk the markers to the first frame header (SOF0 to SOF15 but DHT, JPG and DAC).
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
      if (b[at] != 0xFF) return std::nullopt;
      const std::uint8_t marker = b[at + 1];
      if (marker == 0xFF) {  // fill byte
        ++at;
        continue;
      }
      if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
        at += 2;
        continue;
      }
      const std::uint64_t length = be16(b.data() + at + 2);
      if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
        if (at + 9 > b.size() || length < 7) return std::nullopt;
        return Declared{be16(b.data() + at + 7), be16(b.data() + at + 5)};
      }
      if (marker == 0xD9 || marker == 0xDA || length < 2) return std::nullopt;
      at += 2 + static_cast<std::size_t>(length);
    }
  }
  return std::nullopt;
}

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
    // A size past the limit is said as such, at any size: the decoder would call it damage.
    if (const auto declared = declared_size(bytes); declared && declared->width > 0 && declared->height > 0)
      if (auto ok = check_size(declared->width, declared->height); !ok) return std::unexpected(ok.error());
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
  const auto size = probe(bytes);
  if (!size) return std::unexpected(size.error());
  if (is_webp(bytes)) return decode_webp(bytes, *size);
  int w = 0;
  int h = 0;
  int channels = 0;
  std::unique_ptr<stbi_uc, StbFree> pixels(
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4));
  if (!pixels) return fail_with("The image is damaged or uses a kind of file that cannot be read.");
  // The decoder reports the size again; it must be the one the header promised.
  if (static_cast<std::uint32_t>(w) != size->width || static_cast<std::uint32_t>(h) != size->height) {
    return fail_with("The image is damaged or uses a kind of file that cannot be read.");
  }
  RgbaImage out{size->width, size->height, {}};
  out.rgba = take_pixels(pixels.get(), std::size_t{out.width} * out.height * 4);
  return out;
}

Result<RgbaImage> read_file(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return fail_with(fmt::format("The image {} cannot be read.", path.string()));
  if (size > max_file_bytes) {
    return fail_with(fmt::format("The image file is larger than {} MB.", max_file_bytes / (1024 * 1024)));
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    return fail_with(fmt::format("The image {} cannot be read.", path.string()));
  }
  return decode(bytes);
}

namespace {

// Separable resampling of our own: the library resampler of the stack trips an assertion
// (and aborts) on some shrink ratios with the triangle filter.
float kernel(Filter f, float x) {
  x = std::fabs(x);
  if (f == Filter::Triangle) return x < 1.0f ? 1.0f - x : 0.0f;
  // Catmull-Rom: the cubic with B = 0, C = 1/2.
  if (x < 1.0f) return (1.5f * x - 2.5f) * x * x + 1.0f;
  if (x < 2.0f) return ((-0.5f * x + 2.5f) * x - 4.0f) * x + 2.0f;
  return 0.0f;
}

// Per destination index along one axis: the first source index and the normalised weights
// of the taps from there, source indices clamped to the edge.
struct Taps {
  std::vector<std::size_t> first;
  std::vector<std::size_t> count;
  std::vector<std::size_t> offset;
  std::vector<float> weights;
  std::vector<std::size_t> index;  // the clamped source index of every weight
};

Taps taps(std::size_t src, std::size_t dst, Filter f) {
  const double scale = static_cast<double>(dst) / static_cast<double>(src);
  // Shrinking widens the filter so every source pixel contributes.
  const double stretch = scale < 1.0 ? 1.0 / scale : 1.0;
  const double support = (f == Filter::Triangle ? 1.0 : 2.0) * stretch;
  Taps t;
  for (std::size_t i = 0; i < dst; ++i) {
    const double centre = (static_cast<double>(i) + 0.5) / scale - 0.5;
    const auto lo = static_cast<std::int64_t>(std::floor(centre - support));
    const auto hi = static_cast<std::int64_t>(std::ceil(centre + support));
    t.offset.push_back(t.weights.size());
    float sum = 0.0f;
    std::size_t n = 0;
    for (std::int64_t j = lo; j <= hi; ++j) {
      const float w = kernel(f, static_cast<float>((static_cast<double>(j) - centre) / stretch));
      if (w == 0.0f) continue;
      const std::int64_t c = std::clamp<std::int64_t>(j, 0, static_cast<std::int64_t>(src) - 1);
      t.weights.push_back(w);
      t.index.push_back(static_cast<std::size_t>(c));
      sum += w;
      ++n;
    }
    if (n == 0 || sum == 0.0f) {
      // Cannot happen for these kernels; the nearest pixel keeps the result defined.
      t.weights.resize(t.offset.back());
      t.index.resize(t.offset.back());
      t.weights.push_back(1.0f);
      t.index.push_back(std::min(src - 1, static_cast<std::size_t>(std::fmax(std::round(centre), 0.0))));
      n = 1;
      sum = 1.0f;
    }
    for (std::size_t k = t.offset.back(); k < t.weights.size(); ++k) t.weights[k] /= sum;
    t.count.push_back(n);
  }
  return t;
}

std::vector<std::uint8_t> resample(const std::vector<std::uint8_t>& data, std::size_t sw, std::size_t sh,
                                   std::size_t dw, std::size_t dh, std::size_t ch, Filter f) {
  std::vector<std::uint8_t> out(dw * dh * ch, 0);
  if (sw == 0 || sh == 0) return out;
  const Taps tx = taps(sw, dw, f);
  const Taps ty = taps(sh, dh, f);
  // Rows first into floats, then columns.
  std::vector<float> rows(sh * dw * ch);
  for (std::size_t y = 0; y < sh; ++y) {
    for (std::size_t x = 0; x < dw; ++x) {
      for (std::size_t c = 0; c < ch; ++c) {
        float v = 0.0f;
        for (std::size_t k = tx.offset[x]; k < tx.offset[x] + tx.count[x]; ++k) {
          v += tx.weights[k] * static_cast<float>(data[(y * sw + tx.index[k]) * ch + c]);
        }
        rows[(y * dw + x) * ch + c] = v;
      }
    }
  }
  for (std::size_t y = 0; y < dh; ++y) {
    for (std::size_t x = 0; x < dw; ++x) {
      for (std::size_t c = 0; c < ch; ++c) {
        float v = 0.0f;
        for (std::size_t k = ty.offset[y]; k < ty.offset[y] + ty.count[y]; ++k) {
          v += ty.weights[k] * rows[(ty.index[k] * dw + x) * ch + c];
        }
        // Catmull-Rom overshoots at edges: clamp to the 8-bit range, halves away from zero.
        out[(y * dw + x) * ch + c] = static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f));
      }
    }
  }
  return out;
}

template <class Image>
Image resize_channels(const Image& source, const std::vector<std::uint8_t>& data, std::uint32_t width,
                      std::uint32_t height, Filter filter, std::size_t channels) {
  if (width == 0 || height == 0) zorl::product::fail("an image is resized to zero pixels");
  Image out{width, height, {}};
  auto pixels = resample(data, source.width, source.height, width, height, channels, filter);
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

}  // namespace tavelo::image
