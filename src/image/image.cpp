#include "image/image.hpp"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>

#include <fmt/format.h>
#include <jpeglib.h>
#include <png.h>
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

// ---- PNG, row by row ----
//
// libpng hands the rows over one at a time, so a caller can keep each row where it
// belongs (or reduce it at once) instead of holding the whole file's pixels twice over,
// as a decoder that unpacks the whole image first does.

struct PngInput {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

void png_input(png_structp png, png_bytep out, png_size_t n) {
  auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
  if (n > in->bytes.size() - in->at) png_error(png, "truncated");
  std::memcpy(out, in->bytes.data() + in->at, n);
  in->at += n;
}

void png_quiet(png_structp, png_const_charp) {}

struct PngRead {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngRead(const PngRead&) = delete;
  PngRead& operator=(const PngRead&) = delete;
  PngRead() {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, png_quiet);
    if (png != nullptr) info = png_create_info_struct(png);
  }
  ~PngRead() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

// What a row sink is told: the row's index and its width * 4 bytes of RGBA.
using RowSink = std::function<void(std::size_t, const std::uint8_t*)>;

// Sets the reading up to give 8-bit RGBA as stb gives it (16-bit samples keep their
// high byte, grey and palettes expand, a transparent colour becomes alpha 0, no gamma)
// and reads the header. False when libpng refuses the header or the image is
// interlaced: rows of an interlaced image are only whole after the last pass.
bool png_start(PngRead& r, PngInput& in, std::uint32_t& w, std::uint32_t& h) {
  if (r.png == nullptr || r.info == nullptr) return false;
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_set_read_fn(r.png, &in, png_input);
  // A wrong check sum does not stop the reading, as it does not for stb.
  png_set_crc_action(r.png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
  png_set_user_limits(r.png, 0x7fffffff, 0x7fffffff);
  png_read_info(r.png, r.info);
  if (png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE) return false;
  const int type = png_get_color_type(r.png, r.info);
  const int depth = png_get_bit_depth(r.png, r.info);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r.png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(r.png);
  if (png_get_valid(r.png, r.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(r.png);
  if (depth == 16) png_set_strip_16(r.png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(r.png);
  png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(r.png, r.info);
  if (png_get_rowbytes(r.png, r.info) != std::size_t{png_get_image_width(r.png, r.info)} * 4) return false;
  w = png_get_image_width(r.png, r.info);
  h = png_get_image_height(r.png, r.info);
  return true;
}

// Reads rows [0, h) into `row` one after the other, calling `sink` after each. False
// when the data is damaged; the rows before the damage have been handed over.
bool png_rows(PngRead& r, std::uint8_t* row, std::uint32_t h, const RowSink& sink) {
  // Nothing with a destructor lives in this frame, and nothing is read after a damaged
  // file jumps back here.
  if (setjmp(png_jmpbuf(r.png))) return false;
  for (std::uint32_t y = 0; y < h; ++y) {
    png_read_row(r.png, row, nullptr);
    sink(y, row);
  }
  return true;
}

// ---- JPEG, reduced, row by row ----
//
// libjpeg scales a picture down by eighths while it decodes (in the inverse DCT) and hands
// it over a row at a time, so a JPEG that is to be reduced anyway never has its full size
// in memory. Its pixels differ a little from stb's, so a JPEG wanted at full size stays
// with stb, and so does every file libjpeg reads otherwise than stb would.

struct JpegRead {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  std::jmp_buf jump{};
  bool made = false;
  JpegRead(const JpegRead&) = delete;
  JpegRead& operator=(const JpegRead&) = delete;
  JpegRead() {
    info.err = jpeg_std_error(&errors);
    info.client_data = this;
    errors.error_exit = [](j_common_ptr c) { std::longjmp(static_cast<JpegRead*>(c->client_data)->jump, 1); };
    // A warning is damage libjpeg would paper over in its own way (grey rows, a made-up
    // end): stb decides what such a file gives. Trace messages are not warnings.
    errors.emit_message = [](j_common_ptr c, int level) {
      if (level < 0) std::longjmp(static_cast<JpegRead*>(c->client_data)->jump, 1);
    };
    errors.output_message = [](j_common_ptr) {};
  }
  ~JpegRead() {
    if (made) jpeg_destroy_decompress(&info);
  }
};

// Reads the header and starts decoding to RGBA rows at the smallest eighth of the size
// that still covers twice `to` on both axes (the whole size when none does): the DCT's
// scaling averages blocks, and leaving at least a halving to the triangle filter keeps the
// pixels close to those of reducing the whole picture. False when libjpeg refuses or
// warns, and for what stb reads otherwise or not at all: CMYK and YCCK (stb converts
// those itself), arithmetic coding, a size other than the header's.
bool jpeg_start(JpegRead& r, std::span<const std::uint8_t> bytes, ImageSize size, ImageSize to) {
  if (setjmp(r.jump)) return false;
  jpeg_create_decompress(&r.info);
  r.made = true;
  jpeg_mem_src(&r.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&r.info, TRUE) != JPEG_HEADER_OK) return false;
  if (r.info.image_width != size.width || r.info.image_height != size.height || r.info.arith_code) return false;
  const jpeg_component_info* c = r.info.comp_info;
  switch (r.info.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB: break;
    default: return false;
  }
  // Components named R, G and B are red, green and blue to stb, even in a JFIF file.
  if (r.info.num_components == 3 && c[0].component_id == 'R' && c[1].component_id == 'G' && c[2].component_id == 'B')
    r.info.jpeg_color_space = JCS_RGB;
  r.info.out_color_space = JCS_EXT_RGBA;
  for (unsigned eighths = 1; eighths <= 8; ++eighths) {
    r.info.scale_num = eighths;
    r.info.scale_denom = 8;
    jpeg_calc_output_dimensions(&r.info);
    if (r.info.output_width >= 2 * std::uint64_t{to.width} && r.info.output_height >= 2 * std::uint64_t{to.height})
      break;
  }
  if (!jpeg_start_decompress(&r.info)) return false;
  return r.info.output_components == 4 && r.info.output_width >= to.width && r.info.output_height >= to.height;
}

// Reads every row into `row` (output_width * 4 bytes), calling `sink` after each. False
// when the data is damaged; the rows before the damage have been handed over.
bool jpeg_rows(JpegRead& r, std::uint8_t* row, const std::function<void(const std::uint8_t*)>& sink) {
  // As for PNG: nothing with a destructor lives in this frame.
  if (setjmp(r.jump)) return false;
  while (r.info.output_scanline < r.info.output_height) {
    JSAMPROW rows[1] = {row};
    if (jpeg_read_scanlines(&r.info, rows, 1) != 1) return false;
    sink(row);
  }
  return true;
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

namespace {

bool is_png(std::span<const std::uint8_t> b) {
  static constexpr std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return b.size() >= 8 && std::memcmp(b.data(), sig, 8) == 0;
}

constexpr const char* not_decodable = "The image is damaged or uses a kind of file that cannot be read.";

// Whether a PNG's chunks before its end declare image data past the file's end. stb, which
// reads the PNGs libpng gives up on, sets the declared length aside before it finds the
// data short: a file of a few bytes would take up to 2 GB for nothing.
bool data_runs_past_the_end(std::span<const std::uint8_t> b) {
  for (std::size_t at = 8; at + 8 <= b.size();) {
    const std::uint64_t length = be32(b.data() + at);
    if (std::memcmp(b.data() + at + 4, "IEND", 4) == 0) return false;
    if (std::memcmp(b.data() + at + 4, "IDAT", 4) == 0 && length > b.size() - at - 8) return true;
    at += 12 + static_cast<std::size_t>(length);
  }
  return false;
}

// A PNG of the size the header promised, its rows written straight into the image. None
// when libpng cannot read it (an interlaced image, or damage stb may still get past).
std::optional<RgbaImage> decode_png(std::span<const std::uint8_t> bytes, ImageSize size) {
  PngRead r;
  PngInput in{bytes};
  std::uint32_t w = 0, h = 0;
  if (!png_start(r, in, w, h) || w != size.width || h != size.height) return std::nullopt;
  RgbaImage out{w, h, {}};
  out.rgba.resize(std::size_t{w} * h * 4);
  std::vector<std::uint8_t> row(std::size_t{w} * 4);
  const RowSink keep = [&](std::size_t y, const std::uint8_t* px) {
    std::memcpy(out.rgba.data() + y * row.size(), px, row.size());
  };
  if (!png_rows(r, row.data(), h, keep)) return std::nullopt;
  return out;
}

}  // namespace

Result<RgbaImage> decode(std::span<const std::uint8_t> bytes) {
  const auto size = probe(bytes);
  if (!size) return std::unexpected(size.error());
  if (is_webp(bytes)) return decode_webp(bytes, *size);
  if (is_png(bytes)) {
    if (auto png = decode_png(bytes, *size)) return std::move(*png);
    if (data_runs_past_the_end(bytes)) return fail_with(not_decodable);
  }
  int w = 0;
  int h = 0;
  int channels = 0;
  std::unique_ptr<stbi_uc, StbFree> pixels(
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4));
  if (!pixels) return fail_with(not_decodable);
  // The decoder reports the size again; it must be the one the header promised.
  if (static_cast<std::uint32_t>(w) != size->width || static_cast<std::uint32_t>(h) != size->height) {
    return fail_with(not_decodable);
  }
  RgbaImage out{size->width, size->height, {}};
  out.rgba = take_pixels(pixels.get(), std::size_t{out.width} * out.height * 4);
  return out;
}

Result<RgbaImage> read_file(const std::filesystem::path& path) {
  const auto bytes = read_bytes(path);
  if (!bytes) return std::unexpected(bytes.error());
  return decode(*bytes);
}

Result<RgbaImage> read_file_within(const std::filesystem::path& path, std::uint64_t most) {
  const auto bytes = read_bytes(path);
  if (!bytes) return std::unexpected(bytes.error());
  return decode_within(*bytes, most);
}

Result<std::vector<std::uint8_t>> read_bytes(const std::filesystem::path& path) {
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
  return bytes;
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

// Resamples rows as they come: each source row is resampled across at once, and a row of
// the result is made as soon as the source rows it weighs have come, so only the rows
// within the filter's reach are held, never the whole source. The sums are taken in the
// same order as a pass over the whole image would take them.
class RowResampler {
 public:
  RowResampler(std::size_t sw, std::size_t sh, std::size_t dw, std::size_t dh, std::size_t ch, Filter f)
      : sw_(sw), sh_(sh), dw_(dw), ch_(ch), out_(dw * dh * ch, 0) {
    if (sw == 0 || sh == 0) return;
    tx_ = taps(sw, dw, f);
    ty_ = taps(sh, dh, f);
    // The rows one result row reaches, at most; the taps' source rows rise with the row.
    for (std::size_t y = 0; y < dh; ++y) {
      const auto [lo, hi] = std::ranges::minmax(std::span(ty_.index).subspan(ty_.offset[y], ty_.count[y]));
      held_ = std::max(held_, hi - lo + 1);
      last_.push_back(hi);
    }
    rows_.resize(held_ * dw * ch);
  }

  // The next source row, sw * ch values.
  void push(const std::uint8_t* row) {
    if (sw_ == 0 || sh_ == 0 || pushed_ >= sh_) return;
    float* across = rows_.data() + (pushed_ % held_) * dw_ * ch_;
    if (ch_ == 4) {
      resample_across<4>(row, across);
    } else {
      resample_across<1>(row, across);
    }
    ++pushed_;
    while (made_ < last_.size() && last_[made_] < pushed_) make_row(made_++);
  }

  std::vector<std::uint8_t> take() && { return std::move(out_); }

 private:
  // Every value is summed over its taps in their order, as a pass per value would.
  template <std::size_t C>
  void resample_across(const std::uint8_t* row, float* across) const {
    for (std::size_t x = 0; x < dw_; ++x) {
      float v[C] = {};
      for (std::size_t k = tx_.offset[x]; k < tx_.offset[x] + tx_.count[x]; ++k) {
        const float w = tx_.weights[k];
        const std::uint8_t* p = row + tx_.index[k] * C;
        for (std::size_t c = 0; c < C; ++c) v[c] += w * static_cast<float>(p[c]);
      }
      for (std::size_t c = 0; c < C; ++c) across[x * C + c] = v[c];
    }
  }

  void make_row(std::size_t y) {
    const std::size_t n = dw_ * ch_;
    sum_.assign(n, 0.0f);
    for (std::size_t k = ty_.offset[y]; k < ty_.offset[y] + ty_.count[y]; ++k) {
      const float w = ty_.weights[k];
      const float* src = rows_.data() + (ty_.index[k] % held_) * n;
      for (std::size_t i = 0; i < n; ++i) sum_[i] += w * src[i];
    }
    // Catmull-Rom overshoots at edges: clamp to the 8-bit range, halves away from zero.
    std::uint8_t* out = out_.data() + y * n;
    for (std::size_t i = 0; i < n; ++i)
      out[i] = static_cast<std::uint8_t>(std::clamp(std::round(sum_[i]), 0.0f, 255.0f));
  }

  std::size_t sw_, sh_, dw_, ch_;
  Taps tx_, ty_;
  std::vector<std::size_t> last_;  // the last source row each result row weighs
  std::size_t held_ = 1;
  std::vector<float> rows_;  // the latest `held_` source rows, resampled across
  std::vector<float> sum_;   // the result row being summed
  std::size_t pushed_ = 0, made_ = 0;
  std::vector<std::uint8_t> out_;
};

std::vector<std::uint8_t> resample(const std::vector<std::uint8_t>& data, std::size_t sw, std::size_t sh,
                                   std::size_t dw, std::size_t dh, std::size_t ch, Filter f) {
  RowResampler r(sw, sh, dw, dh, ch, f);
  for (std::size_t y = 0; y < sh; ++y) r.push(data.data() + y * sw * ch);
  return std::move(r).take();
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

ImageSize size_within(ImageSize size, std::uint64_t most) {
  const std::uint64_t pixels = std::uint64_t{size.width} * size.height;
  if (pixels <= most) return size;
  const double f = std::sqrt(static_cast<double>(most) / static_cast<double>(pixels));
  auto w = static_cast<std::uint32_t>(std::fmax(std::floor(size.width * f), 1.0));
  auto h = static_cast<std::uint32_t>(std::fmax(std::floor(size.height * f), 1.0));
  // The rounding of f may leave a row too many, and a side raised to 1 makes the other
  // one too long.
  if (std::uint64_t{w} * h > most) h = static_cast<std::uint32_t>(std::max<std::uint64_t>(most / w, 1));
  if (std::uint64_t{w} * h > most) w = static_cast<std::uint32_t>(std::max<std::uint64_t>(most / h, 1));
  return {w, h};
}

namespace {

bool is_jpeg(std::span<const std::uint8_t> b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

// A JPEG decoded scaled by eighths, then reduced the rest of the way to `to` row by row.
// None where stb is to decode it instead.
std::optional<RgbaImage> decode_jpeg_within(std::span<const std::uint8_t> bytes, ImageSize size, ImageSize to) {
  JpegRead r;
  if (!jpeg_start(r, bytes, size, to)) return std::nullopt;
  RowResampler reduce(r.info.output_width, r.info.output_height, to.width, to.height, 4, Filter::Triangle);
  std::vector<std::uint8_t> row(std::size_t{r.info.output_width} * 4);
  if (!jpeg_rows(r, row.data(), [&](const std::uint8_t* px) { reduce.push(px); })) return std::nullopt;
  return RgbaImage{to.width, to.height, std::move(reduce).take()};
}

}  // namespace

Result<RgbaImage> decode_within(std::span<const std::uint8_t> bytes, std::uint64_t most) {
  const auto size = probe(bytes);
  if (!size) return std::unexpected(size.error());
  const ImageSize to = size_within(*size, std::max<std::uint64_t>(most, 1));
  if (to == *size) return decode(bytes);
  if (is_png(bytes)) {
    PngRead r;
    PngInput in{bytes};
    std::uint32_t w = 0, h = 0;
    if (png_start(r, in, w, h) && w == size->width && h == size->height) {
      RowResampler reduce(w, h, to.width, to.height, 4, Filter::Triangle);
      std::vector<std::uint8_t> row(std::size_t{w} * 4);
      if (png_rows(r, row.data(), h, [&](std::size_t, const std::uint8_t* px) { reduce.push(px); }))
        return RgbaImage{to.width, to.height, std::move(reduce).take()};
    }
  }
  if (is_jpeg(bytes))
    if (auto jpeg = decode_jpeg_within(bytes, *size, to)) return std::move(*jpeg);
  // The other decoders give the whole image first.
  auto whole = decode(bytes);
  if (!whole) return whole;
  return resize(*whole, to.width, to.height, Filter::Triangle);
}

}  // namespace tavelo::image
