// Writes the seeds of the image fuzz target: a small picture as PNG, BMP, JPEG and WebP
// (lossy and lossless) and a one-pixel GIF, JPEG files of the other kinds libjpeg writes
// (progressive, grey, CMYK, full chroma with restart markers), and the same headers
// declaring sizes past the pixel limit (the reader answers those from the header, whatever
// the decoder thinks).
//   image_seeds <corpus folder>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <fstream>
#include <string>
#include <vector>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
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

struct JpegKind {
  J_COLOR_SPACE input;
  int channels;
  bool progressive;
  bool full_chroma_and_restarts;
};

// A picture of 40 x 24 written by libjpeg.
std::vector<std::uint8_t> libjpeg_file(const JpegKind& kind) {
  const int w = 40, h = 24;
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &bytes, &size);
  info.image_width = w;
  info.image_height = h;
  info.input_components = kind.channels;
  info.in_color_space = kind.input;
  jpeg_set_defaults(&info);
  if (kind.progressive) jpeg_simple_progression(&info);
  if (kind.full_chroma_and_restarts) {
    info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
    info.restart_in_rows = 1;
  }
  jpeg_start_compress(&info, TRUE);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w * kind.channels));
  while (info.next_scanline < static_cast<unsigned>(h)) {
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(i * 7 + info.next_scanline * 11);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&info, &r, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<std::uint8_t> out(bytes, bytes + size);
  std::free(bytes);
  return out;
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
  save(dir + "/seed-progressive.jpg", libjpeg_file({JCS_RGB, 3, true, false}));
  save(dir + "/seed-grey.jpg", libjpeg_file({JCS_GRAYSCALE, 1, false, false}));
  save(dir + "/seed-cmyk.jpg", libjpeg_file({JCS_CMYK, 4, false, false}));
  save(dir + "/seed-restarts.jpg", libjpeg_file({JCS_RGB, 3, false, true}));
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
  // Image data declared 620 MB long in a file of a few bytes more: refused without setting
  // that much aside (the run's limit on one allocation catches it).
  std::vector<std::uint8_t> short_data(png.begin(), png.begin() + 41);
  save(dir + "/short-data.png", patched(short_data, 33, {0x25, 0x00, 0x00, 0x00}));
  save(dir + "/huge.bmp", patched(bmp, 18, {0x20, 0x4E, 0x00, 0x00, 0xE0, 0xB1, 0xFF, 0xFF}));
  std::size_t sof = 2;
  while (sof + 9 < jpg.size() && !(jpg[sof] == 0xFF && jpg[sof + 1] == 0xC0)) ++sof;
  if (sof + 9 < jpg.size()) save(dir + "/huge.jpg", patched(jpg, sof + 5, {0x4E, 0x20, 0x4E, 0x20}));
  save(dir + "/huge.gif", {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x00,
                           0x00, 0xFF, 0xFF, 0xFF, 0x3B});
  return 0;
}
