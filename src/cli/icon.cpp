/*
 * Turns the icon bytes linked into the program into an image file of a requested size. The command
 * settles the size, the icon is decoded and, when its own size differs, resampled in two one-axis
 * passes that share one weight-building helper. The pixels are then encoded into memory and
 * written only once the encoder succeeds. Sizes are checked before the work and before encoding,
 * since the buffers grow with the square of the size.
 */
#include "cli/icon.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include <fmt/format.h>

#include "image/image.hpp"
#include "cli/cli.hpp"
#include "cli/number.hpp"
#include "zorl/core/text.hpp"

#include <stb_image_write.h>

extern "C" {
// Both symbols are labels set by the assembler around the embedded file, so only their addresses
// matter. C linkage keeps the names unmangled to match those labels.
extern const unsigned char tavelo_icon_begin[];
extern const unsigned char tavelo_icon_end[];
}

namespace tavelo {

namespace {

constexpr std::uint32_t default_icon_size = 1024;
constexpr int jpeg_quality = 95;

// The limit at zero is 1; without the test the division would be 0/0.
double sinc(double x) {
  if (x == 0.0) return 1.0;
  const double a = std::numbers::pi * x;
  return std::sin(a) / a;
}

double lanczos3(double x) { return std::abs(x) < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0; }

// The weights of one output sample along an axis of `in` samples resampled to `out`:
// the first source index and the normalised weights from there.
struct Taps {
  std::size_t first = 0;
  std::vector<double> weights;
};

// Shrinking 1024 to 256 gives ratio 4 and support 12. Output 0 is centred at 2.0, so its span of
// -10 to 14 is cut to source samples 0 to 13. Enlarging keeps the scale at 1, so the filter
// reaches three source samples to each side.
std::vector<Taps> taps(std::uint32_t in, std::uint32_t out) {
  const double ratio = static_cast<double>(in) / static_cast<double>(out);
  const double scale = std::max(ratio, 1.0);  // widened when shrinking
  const double support = 3.0 * scale;
  std::vector<Taps> all(out);
  for (std::uint32_t o = 0; o < out; ++o) {
    const double centre = (static_cast<double>(o) + 0.5) * ratio;
    const auto last = static_cast<double>(in);
    // The clamps keep the range inside the source and at least one sample long, so the passes can
    // index by it without further checks.
    const double left = std::clamp(std::floor(centre - support), 0.0, last - 1.0);
    const double right = std::clamp(std::ceil(centre + support), left + 1.0, last);
    Taps& t = all[o];
    t.first = static_cast<std::size_t>(left);
    double sum = 0.0;
    for (double i = left; i < right; i += 1.0) {
      // Sample i has its middle at i + 0.5, hence the half taken off the centre.
      const double w = lanczos3((i - (centre - 0.5)) / scale);
      t.weights.push_back(w);
      sum += w;
    }
    // Dividing by the sum keeps flat colour unchanged, also at the edges where part of the filter
    // was cut off.
    if (sum != 0.0)
      for (double& w : t.weights) w /= sum;
  }
  return all;
}

// The filter has negative lobes, so sums can leave 0 to 255; clamping must come before the cast,
// which is undefined for values out of range.
std::uint8_t to_byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0)); }


}  // namespace

std::span<const std::uint8_t> builtin_icon() {
  return {tavelo_icon_begin, static_cast<std::size_t>(tavelo_icon_end - tavelo_icon_begin)};
}

std::vector<std::uint8_t> resample_lanczos3(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                            std::uint32_t height, std::uint32_t new_width, std::uint32_t new_height) {
  // Zero sizes must stop here, as the weights divide by the output size and clamp against the
  // input size less one. The pixels must hold at least width × height × 4 bytes.
  if (new_width == 0 || new_height == 0 || width == 0 || height == 0) return {};
  // Rows first: height to new_height, kept as fractions until the second pass rounds.
  const std::vector<Taps> down = taps(height, new_height);
  std::vector<double> tall(static_cast<std::size_t>(width) * new_height * 4, 0.0);
  for (std::uint32_t y = 0; y < new_height; ++y) {
    const Taps& t = down[y];
    double* row = &tall[static_cast<std::size_t>(y) * width * 4];
    for (std::size_t k = 0; k < t.weights.size(); ++k) {
      const std::uint8_t* src = &rgba[(t.first + k) * width * 4];
      const double w = t.weights[k];
      for (std::size_t i = 0; i < static_cast<std::size_t>(width) * 4; ++i) row[i] += w * src[i];
    }
  }
  const std::vector<Taps> across = taps(width, new_width);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(new_width) * new_height * 4);
  for (std::uint32_t y = 0; y < new_height; ++y) {
    const double* row = &tall[static_cast<std::size_t>(y) * width * 4];
    std::uint8_t* dst = &out[static_cast<std::size_t>(y) * new_width * 4];
    for (std::uint32_t x = 0; x < new_width; ++x) {
      const Taps& t = across[x];
      double sum[4] = {0, 0, 0, 0};
      for (std::size_t k = 0; k < t.weights.size(); ++k)
        for (std::size_t c = 0; c < 4; ++c) sum[c] += t.weights[k] * row[(t.first + k) * 4 + c];
      for (std::size_t c = 0; c < 4; ++c) dst[static_cast<std::size_t>(x) * 4 + c] = to_byte(sum[c]);
    }
  }
  return out;
}

Status encode_image(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height, int channels,
                    const std::string& path) {
  const std::string ext = zorl::core::ascii_lower(file_extension(path));
  std::string bytes;
  // The encoder may deliver its output in several pieces, so each is appended.
  const auto sink = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
  };
  // PNG, BMP and TGA would write a 0-pixel image as a file that no reader opens; the
  // writers count the image's bytes in int.
  if (width == 0 || height == 0)
    return fail_with(fmt::format("could not encode a {} × {} pixel image for {}: an image needs at least one "
                                 "pixel each way",
                                 width, height, path));
  // With both sides nonzero, passing this also means that width, height and the row stride fit in
  // int.
  if (std::uint64_t{width} * height * static_cast<std::uint64_t>(std::max(channels, 1)) > INT_MAX)
    return fail_with(fmt::format("could not encode the image for {}", path));
  const int w = static_cast<int>(width), h = static_cast<int>(height), n = channels;
  const void* data = pixels.data();
  int ok = 0;
  if (ext == "png") {
    ok = stbi_write_png_to_func(sink, &bytes, w, h, n, data, w * n);
  } else if (ext == "bmp") {
    ok = stbi_write_bmp_to_func(sink, &bytes, w, h, n, data);
  } else if (ext == "tga") {
    ok = stbi_write_tga_to_func(sink, &bytes, w, h, n, data);
  } else if (ext == "jpg" || ext == "jpeg") {
    ok = stbi_write_jpg_to_func(sink, &bytes, w, h, n, data, jpeg_quality);
  } else {
    return fail_with(fmt::format("unknown image format .{}", ext));
  }
  if (ok == 0) return fail_with(fmt::format("could not encode the image for {}", path));
  return write_file(path, bytes);
}

IconData app_icon(std::span<const std::uint8_t> encoded, std::uint32_t size) {
  auto decoded = image::decode(encoded);
  if (!decoded) {
    std::fputs(fmt::format("the bundled icon is a PNG: {}\n", decoded.error().message).c_str(), stderr);
    std::abort();
  }
  image::RgbaImage& image = *decoded;
  // A matching size hands over the decoded pixels without filtering or copying.
  if (image.width == size && image.height == size) return {std::move(image.rgba), size, size};
  return {resample_lanczos3(image.rgba, image.width, image.height, size, size), size, size};
}

Status icon_command(std::span<const std::string> args, const std::string& out_path) {
  std::uint32_t size = default_icon_size;
  if (const auto asked = arg_number(args, "--size")) {
    // The limit is tested before the fraction is cut, so 8192.5 is refused although it would
    // become 8192.
    if (*asked > static_cast<double>(max_icon_size))
      return fail_with(fmt::format("--size takes at most {} pixels, not \"{}\"", max_icon_size,
                                   arg_value(args, "--size").value_or("")));
    size = to_whole_u32(*asked);
  }
  const IconData icon = app_icon(builtin_icon(), size);
  // The encoder gets a bare pointer and trusts the dimensions, so the buffer length is checked
  // first. Size 0 needs 0 bytes and passes, then is refused by the encoder.
  const std::uint64_t want = std::uint64_t{icon.width} * icon.height * 4;
  if (icon.rgba.size() < want) return fail_with("icon buffer has the wrong size");
  return encode_image(icon.rgba, icon.width, icon.height, 4, out_path);
}

}  // namespace tavelo
