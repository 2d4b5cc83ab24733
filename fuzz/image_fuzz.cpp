// Fuzz target of the artwork image reader: any bytes either decode to an image whose pixel
// buffer matches its size or give a message; what decodes also resamples, and decodes
// reduced to the same pixels. Images whose header
// declares more than a few megapixels are only probed: decoding them is correct but would
// spend the fuzzer's time on one input.
#include <cstddef>
#include <cstdint>
#include <span>

#include "check.hpp"
#include "image/image.hpp"

namespace image = tavelo::image;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto probed = tavelo::image::probe(bytes);
  if (!probed) {
    check(!probed.error().message.empty());
    check(!tavelo::image::decode(bytes));
    return 0;
  }
  check(probed->width > 0 && probed->height > 0);
  if (std::uint64_t{probed->width} * probed->height > 4'000'000) return 0;
  const auto got = tavelo::image::decode(bytes);
  if (!got) {
    check(!got.error().message.empty());
    return 0;
  }
  check(got->width == probed->width && got->height == probed->height);
  check(got->rgba.size() == std::size_t{got->width} * got->height * 4);
  const auto w = static_cast<std::uint32_t>(1 + size % 37);
  const auto h = static_cast<std::uint32_t>(1 + size % 23);
  for (const auto f : {tavelo::image::Filter::Triangle, tavelo::image::Filter::CatmullRom}) {
    const auto r = tavelo::image::resize(*got, w, h, f);
    check(r.rgba.size() == std::size_t{w} * h * 4);
  }
  // Reduced while it is decoded (a PNG row by row), the image is the decoded one resized.
  const std::uint64_t most = 1 + size % 997;
  const auto to = tavelo::image::size_within({got->width, got->height}, most);
  const auto reduced = tavelo::image::decode_within(bytes, most);
  check(reduced.has_value() && *reduced == tavelo::image::resize(*got, to.width, to.height, image::Filter::Triangle));
  return 0;
}
