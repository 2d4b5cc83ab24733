// Writes the seeds of the image fuzz target: a small picture as PNG, BMP, JPEG and WebP
// (lossy and lossless) and a one-pixel GIF, and the same headers declaring sizes past the
// pixel limit (the reader answers those from the header, whatever the decoder thinks).
//   image_seeds <corpus folder>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <fstream>
#include <string>
#include <vector>

#include <stb_image_write.h>
#include <webp/encode.h>

namespace {
void sink(void* ctx, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(ctx);
  out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}
void save(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  const int w = 12, h = 9;
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) rgba.insert(rgba.end(), {static_cast<std::uint8_t>(x * 20), static_cast<std::uint8_t>(y * 28), 90, static_cast<std::uint8_t>(x < 3 ? 0 : 255)});
  std::vector<std::uint8_t> png, bmp, jpg;
  stbi_write_png_to_func(sink, &png, w, h, 4, rgba.data(), w * 4);
  stbi_write_bmp_to_func(sink, &bmp, w, h, 4, rgba.data());
  stbi_write_jpg_to_func(sink, &jpg, w, h, 4, rgba.data(), 80);
  save(dir + "/seed.png", png);
  save(dir + "/seed.bmp", bmp);
  save(dir + "/seed.jpg", jpg);
  std::uint8_t* out = nullptr;
  std::size_t n = WebPEncodeLosslessRGBA(rgba.data(), w, h, w * 4, &out);
  save(dir + "/seed-lossless.webp", std::vector<std::uint8_t>(out, out + n));
  WebPFree(out);
  n = WebPEncodeRGBA(rgba.data(), w, h, w * 4, 75.0f, &out);
  save(dir + "/seed-lossy.webp", std::vector<std::uint8_t>(out, out + n));
  WebPFree(out);
  save(dir + "/seed.gif", {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,
                           0x00, 0xFF, 0xFF, 0xFF, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
                           0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B});
  // Declared sizes past the limit: a PNG 20000 px a side, a top-down BMP, a JPEG frame and
  // a GIF screen of 65535 a side.
  auto patched = [](std::vector<std::uint8_t> b, std::size_t at, std::initializer_list<std::uint8_t> v) {
    std::copy(v.begin(), v.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
  };
  save(dir + "/huge.png", patched(png, 16, {0x00, 0x00, 0x4E, 0x20, 0x00, 0x00, 0x4E, 0x20}));
  save(dir + "/huge.bmp", patched(bmp, 18, {0x20, 0x4E, 0x00, 0x00, 0xE0, 0xB1, 0xFF, 0xFF}));
  std::size_t sof = 2;
  while (sof + 9 < jpg.size() && !(jpg[sof] == 0xFF && jpg[sof + 1] == 0xC0)) ++sof;
  if (sof + 9 < jpg.size()) save(dir + "/huge.jpg", patched(jpg, sof + 5, {0x4E, 0x20, 0x4E, 0x20}));
  save(dir + "/huge.gif", {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x00,
                           0x00, 0xFF, 0xFF, 0xFF, 0x3B});
  return 0;
}
