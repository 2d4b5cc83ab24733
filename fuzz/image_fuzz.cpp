// Fuzz target of the artwork image reader: any bytes either decode to an image whose pixel
// buffer matches its size or give a message; what decodes also resamples, and decodes
// reduced to the same pixels (a JPEG, decoded reduced by another decoder, to the size asked).
// Images whose header declares more than a few megapixels are only probed: decoding them is
// correct but would spend the fuzzer's time on one input.
#include <cstddef>
#include <cstdint>
#include <span>

#include "check.hpp"
#include "image/image.hpp"

namespace image = tavelo::image;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto probed = image::probe(bytes);
  if (!probed) {
    check(!probed.error().message.empty());
    check(!image::decode(bytes));
    check(!image::decode_within(bytes, 1 + size % 997));
    return 0;
  }
  check(probed->width > 0 && probed->height > 0);
  if (std::uint64_t{probed->width} * probed->height > 4'000'000) return 0;
  const bool jpeg = size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
  const std::uint64_t most = 1 + size % 997;
  const auto to = image::size_within(*probed, most);
  const auto reduced = image::decode_within(bytes, most);
  if (reduced) {
    check(reduced->width == to.width && reduced->height == to.height);
    check(reduced->rgba.size() == std::size_t{to.width} * to.height * 4);
  } else {
    check(!reduced.error().message.empty());
  }
  const auto got = image::decode(bytes);
  if (!got) {
    check(!got.error().message.empty());
    // Only a JPEG is read by a decoder of its own when reduced, one that may take what the
    // whole image's decoder refuses.
    check(jpeg || !reduced);
    return 0;
  }
  check(got->width == probed->width && got->height == probed->height);
  check(got->rgba.size() == std::size_t{got->width} * got->height * 4);
  const auto w = static_cast<std::uint32_t>(1 + size % 37);
  const auto h = static_cast<std::uint32_t>(1 + size % 23);
  for (const auto f : {image::Filter::Triangle, image::Filter::CatmullRom}) {
    const auto r = image::resize(*got, w, h, f);
    check(r.rgba.size() == std::size_t{w} * h * 4);
  }
  // What decodes whole also decodes reduced: a PNG row by row to the very pixels of the
  // decoded one resized, the others by way of that.
  check(reduced.has_value());
  if (!jpeg) check(*reduced == image::resize(*got, to.width, to.height, image::Filter::Triangle));
  return 0;
}
