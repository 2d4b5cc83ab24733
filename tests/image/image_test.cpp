#include "image/image.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <webp/encode.h>

namespace tavelo::image {
namespace {

RgbaImage pattern(std::uint32_t w, std::uint32_t h) {
  RgbaImage img{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = &img.rgba[(std::size_t{y} * w + x) * 4];
      p[0] = static_cast<std::uint8_t>(x * 40);
      p[1] = static_cast<std::uint8_t>(y * 50);
      p[2] = static_cast<std::uint8_t>((x + y) % 2 ? 255 : 0);
      p[3] = static_cast<std::uint8_t>(x == 0 ? 100 : 255);  // WebP may rewrite fully transparent pixels
    }
  return img;
}

void sink(void* ctx, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(ctx);
  const auto* b = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), b, b + size);
}

std::vector<std::uint8_t> png(const RgbaImage& img) {
  std::vector<std::uint8_t> out;
  stbi_write_png_to_func(sink, &out, static_cast<int>(img.width), static_cast<int>(img.height), 4, img.rgba.data(),
                         static_cast<int>(img.width * 4));
  return out;
}

TEST(ImageDecode, LosslessFormatsRoundTrip) {
  const RgbaImage img = pattern(6, 5);
  std::vector<std::uint8_t> bmp;
  stbi_write_bmp_to_func(sink, &bmp, 6, 5, 4, img.rgba.data());
  std::uint8_t* webp = nullptr;
  const std::size_t webp_size = WebPEncodeLosslessRGBA(img.rgba.data(), 6, 5, 24, &webp);
  ASSERT_GT(webp_size, 0u);
  const std::vector<std::uint8_t> webp_bytes(webp, webp + webp_size);
  WebPFree(webp);
  const std::pair<const char*, std::vector<std::uint8_t>> files[] = {{"png", png(img)}, {"bmp", bmp}, {"webp", webp_bytes}};
  for (const auto& [name, bytes] : files) {
    const auto got = decode(bytes);
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(got->rgba, img.rgba) << name;
    EXPECT_EQ(probe(bytes), (ImageSize{6, 5})) << name;
  }
  // Large enough to leave the decoder in several stretches, none of them on a page edge.
  const RgbaImage large = pattern(1031, 613);
  const auto got = decode(png(large));
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(got->rgba, large.rgba);
}

// A PNG written by libpng: `samples` are the stored values of every row, one after the
// other, of the colour type and bit depth given (16-bit samples big-endian, as stored).
struct PngKind {
  const char* what;
  int type;
  int depth;
  bool interlaced = false;
  bool transparent_colour = false;  // a tRNS chunk (a colour, or alpha of palette entries)
};

void png_out(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
void png_flush(png_structp) {}

std::vector<std::uint8_t> libpng_file(const PngKind& kind, std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) std::abort();
  png_set_write_fn(png, &out, png_out, png_flush);
  png_set_IHDR(png, info, w, h, kind.depth, kind.type, kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const int levels = 1 << std::min(kind.depth, 8);
  if (kind.type == PNG_COLOR_TYPE_PALETTE) {
    std::vector<png_color> palette;
    for (int i = 0; i < levels; ++i)
      palette.push_back({static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i * 11), static_cast<png_byte>(i * 5)});
    png_set_PLTE(png, info, palette.data(), levels);
    if (kind.transparent_colour) {
      const png_byte alpha[3] = {0, 128, 200};
      png_set_tRNS(png, info, alpha, 3, nullptr);
    }
  } else if (kind.transparent_colour) {
    png_color_16 colour{};
    colour.gray = colour.red = 1;
    colour.green = colour.blue = 0;
    png_set_tRNS(png, info, nullptr, 0, &colour);
  }
  png_write_info(png, info);
  const int channels = png_get_channels(png, info);
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  std::vector<std::vector<png_byte>> rows(h, std::vector<png_byte>(row_bytes));
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::size_t b = 0; b < row_bytes; ++b) rows[y][b] = static_cast<png_byte>((b * 29 + y * 71 + b * y) % 251);
    if (kind.type == PNG_COLOR_TYPE_PALETTE && kind.depth == 8)
      for (auto& v : rows[y]) v = static_cast<png_byte>(v % levels);
  }
  // Some pixels of exactly the transparent colour (grey 1, or red 1 green 0 blue 0).
  if (kind.transparent_colour && kind.type != PNG_COLOR_TYPE_PALETTE && kind.depth == 8)
    for (std::uint32_t y = 0; y < h; y += 3) {
      std::fill(rows[y].begin(), rows[y].begin() + channels, png_byte{0});
      rows[y][0] = 1;
    }
  std::vector<png_bytep> pointers;
  for (auto& r : rows) pointers.push_back(r.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The PNG decoder reads the rows itself, one at a time; every kind of PNG gives what the
// whole-image decoder gives (the one every other format still goes through), pixel for
// pixel, and a reduced decode what decoding and then resizing gives.
TEST(ImageDecode, EveryKindOfPngGivesTheWholeImageDecodersPixels) {
  const PngKind kinds[] = {
      {"RGBA 8", PNG_COLOR_TYPE_RGBA, 8},
      {"RGBA 16", PNG_COLOR_TYPE_RGBA, 16},
      {"RGB 8", PNG_COLOR_TYPE_RGB, 8},
      {"RGB 16", PNG_COLOR_TYPE_RGB, 16},
      {"RGB 8 with a transparent colour", PNG_COLOR_TYPE_RGB, 8, false, true},
      {"grey 1", PNG_COLOR_TYPE_GRAY, 1},
      {"grey 2", PNG_COLOR_TYPE_GRAY, 2},
      {"grey 4", PNG_COLOR_TYPE_GRAY, 4},
      {"grey 8", PNG_COLOR_TYPE_GRAY, 8},
      {"grey 8 with a transparent grey", PNG_COLOR_TYPE_GRAY, 8, false, true},
      {"grey 16", PNG_COLOR_TYPE_GRAY, 16},
      {"grey and alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
      {"grey and alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
      {"palette 1", PNG_COLOR_TYPE_PALETTE, 1},
      {"palette 4", PNG_COLOR_TYPE_PALETTE, 4},
      {"palette 8 with alpha", PNG_COLOR_TYPE_PALETTE, 8, false, true},
      {"interlaced RGBA", PNG_COLOR_TYPE_RGBA, 8, true},
      {"interlaced palette", PNG_COLOR_TYPE_PALETTE, 4, true},
  };
  for (const PngKind& kind : kinds) {
    SCOPED_TRACE(kind.what);
    const std::uint32_t w = 37, h = 23;
    const std::vector<std::uint8_t> file = libpng_file(kind, w, h);
    int sw = 0, sh = 0, channels = 0;
    stbi_uc* expected = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &sw, &sh, &channels, 4);
    ASSERT_NE(expected, nullptr);
    const RgbaImage want{w, h, std::vector<std::uint8_t>(expected, expected + std::size_t{w} * h * 4)};
    stbi_image_free(expected);
    const auto got = decode(file);
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(*got, want);
    // Reduced while decoding, to an odd size on each axis, and not reduced at all.
    for (const std::uint64_t most : {std::uint64_t{200}, std::uint64_t{w} * h - 1, std::uint64_t{w} * h}) {
      const ImageSize to = size_within({w, h}, most);
      EXPECT_LE(std::uint64_t{to.width} * to.height, most);
      const auto reduced = decode_within(file, most);
      ASSERT_TRUE(reduced) << reduced.error().message;
      EXPECT_EQ(*reduced, resize(want, to.width, to.height, Filter::Triangle)) << most;
    }
  }
}

TEST(ImageDecode, AReducedDecodeKeepsTheShapeAndRefusesWhatDecodeRefuses) {
  struct Case {
    ImageSize size;
    std::uint64_t most;
    ImageSize to;
  };
  const Case cases[] = {
      {{10000, 10000}, 4'000'000, {2000, 2000}},
      {{4000, 1000}, 1'000'000, {2000, 500}},
      {{100000, 1}, 1000, {1000, 1}},
      {{1, 100000}, 1000, {1, 1000}},
      {{3, 3}, 1, {1, 1}},
      {{640, 480}, 307'200, {640, 480}},
  };
  for (const Case& c : cases) EXPECT_EQ(size_within(c.size, c.most), c.to) << c.size.width << " x " << c.size.height;
  // A large PNG reduced while it is decoded, through rows of many source rows each.
  const RgbaImage large = pattern(1031, 613);
  const std::vector<std::uint8_t> file = png(large);
  const ImageSize to = size_within({1031, 613}, 40'000);
  for (const Filter f : {Filter::Triangle}) {
    const auto got = decode_within(file, 40'000);
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(*got, resize(large, to.width, to.height, f));
  }
  // Damage gives the sentence decode gives.
  std::vector<std::uint8_t> cut = file;
  cut.resize(cut.size() / 2);
  const auto whole = decode(cut);
  const auto reduced = decode_within(cut, 1000);
  ASSERT_FALSE(whole);
  ASSERT_FALSE(reduced);
  EXPECT_EQ(reduced.error().message, whole.error().message);
  EXPECT_EQ(decode_within({}, 1000).error().message, "The image file is empty.");
}

// Content of the kind a photograph has: soft shades, waves, a hard-edged disc and grain.
std::vector<std::uint8_t> photo(std::uint32_t w, std::uint32_t h, int channels) {
  std::vector<std::uint8_t> out;
  std::uint32_t grain = 7;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      grain = grain * 1664525u + 1013904223u;
      const int noise = static_cast<int>(grain >> 29) - 4;
      const double dx = x - w * 0.6, dy = y - h * 0.4;
      const bool disc = dx * dx + dy * dy < w * h / 20.0;
      const double wave = std::sin(x * 0.05) * std::cos(y * 0.07);
      const int v[4] = {static_cast<int>(x * 255 / w) + noise, static_cast<int>(128 + 90 * wave) + noise,
                        disc ? 220 : static_cast<int>(y * 200 / h), disc ? 40 : 255 - static_cast<int>(x * 100 / w)};
      for (int c = 0; c < channels; ++c) out.push_back(static_cast<std::uint8_t>(std::clamp(v[c] - noise * c, 0, 255)));
    }
  return out;
}

// A JPEG written by libjpeg in the way given, of the photo's first `channels` channels.
struct JpegKind {
  const char* what;
  J_COLOR_SPACE input = JCS_RGB;
  int channels = 3;
  std::optional<J_COLOR_SPACE> stored;  // another colour space in the file than the default
  bool full_chroma = false;             // 4:4:4 rather than 4:2:0
  bool progressive = false;
  bool arithmetic = false;
  bool jfif = false;  // a JFIF header beside a colour space other than YCbCr
};

std::vector<std::uint8_t> libjpeg_file(const JpegKind& kind, std::uint32_t w, std::uint32_t h) {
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
  jpeg_set_quality(&info, 90, TRUE);
  if (kind.stored) jpeg_set_colorspace(&info, *kind.stored);
  if (kind.jfif) info.write_JFIF_header = TRUE;
  if (kind.full_chroma) info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
  if (kind.progressive) jpeg_simple_progression(&info);
  info.arith_code = kind.arithmetic ? TRUE : FALSE;
  jpeg_start_compress(&info, TRUE);
  std::vector<std::uint8_t> pixels = photo(w, h, kind.channels);
  while (info.next_scanline < h) {
    JSAMPROW row = pixels.data() + std::size_t{info.next_scanline} * w * static_cast<std::size_t>(kind.channels);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<std::uint8_t> out(bytes, bytes + size);
  std::free(bytes);
  return out;
}

struct Difference {
  int most = 0;
  double mean = 0.0;
};
Difference difference(const RgbaImage& a, const RgbaImage& b) {
  Difference d;
  for (std::size_t i = 0; i < a.rgba.size(); ++i) {
    const int e = std::abs(int{a.rgba[i]} - int{b.rgba[i]});
    d.most = std::max(d.most, e);
    d.mean += e;
  }
  d.mean /= static_cast<double>(std::max<std::size_t>(a.rgba.size(), 1));
  return d;
}

// A JPEG to be reduced is scaled down while it is decoded, by another decoder than the one
// that decodes it whole: its pixels stay close to decoding whole and then reducing. What
// that decoder would read otherwise, or not at all, is decoded whole, as before.
TEST(ImageDecode, AReducedJpegIsCloseToTheWholeOneReduced) {
  const std::uint32_t w = 640, h = 480;
  struct Case {
    JpegKind kind;
    bool scaled;  // false: decoded whole and reduced, to the byte
  };
  const Case cases[] = {
      {{"YCbCr 4:2:0", JCS_RGB, 3, std::nullopt, false, false, false, false}, true},
      {{"YCbCr 4:4:4", JCS_RGB, 3, std::nullopt, true, false, false, false}, true},
      {{"RGB stored as RGB", JCS_RGB, 3, JCS_RGB, true, false, false, false}, true},
      {{"RGB in a JFIF file", JCS_RGB, 3, JCS_RGB, true, false, false, true}, true},
      {{"grey", JCS_GRAYSCALE, 1, std::nullopt, false, false, false, false}, true},
      {{"progressive", JCS_RGB, 3, std::nullopt, false, true, false, false}, true},
      {{"CMYK", JCS_CMYK, 4, std::nullopt, false, false, false, false}, false},
      {{"YCCK", JCS_CMYK, 4, JCS_YCCK, false, false, false, false}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind.what);
    const std::vector<std::uint8_t> file = libjpeg_file(c.kind, w, h);
    const auto whole = decode(file);
    ASSERT_TRUE(whole) << whole.error().message;
    // An eighth exactly, between eighths on each axis, and one pixel short of the whole.
    for (const std::uint64_t most : {std::uint64_t{80 * 60}, std::uint64_t{50'000}, std::uint64_t{w} * h - 1}) {
      const ImageSize to = size_within({w, h}, most);
      const RgbaImage want = resize(*whole, to.width, to.height, Filter::Triangle);
      const auto got = decode_within(file, most);
      ASSERT_TRUE(got) << got.error().message;
      ASSERT_EQ((ImageSize{got->width, got->height}), to);
      if (!c.scaled) {
        EXPECT_EQ(*got, want) << most;
        continue;
      }
      const Difference d = difference(*got, want);
      EXPECT_LE(d.mean, 0.5) << most;
      EXPECT_LE(d.most, 16) << most;
      // Not the whole decoder's own pixels: the scaled path is taken.
      EXPECT_NE(*got, want) << most;
    }
  }
}

TEST(ImageDecode, AReducedJpegThatIsDamagedOrUnreadableIsAnsweredAsAWholeOne) {
  const std::vector<std::uint8_t> good = libjpeg_file(
      {"YCbCr 4:2:0", JCS_RGB, 3, std::nullopt, false, false, false, false}, 320, 240);
  std::vector<std::uint8_t> cut = good;
  cut.resize(cut.size() * 2 / 3);
  std::vector<std::uint8_t> scribbled = good;
  for (std::size_t i = scribbled.size() / 2; i < scribbled.size() / 2 + 40; ++i) scribbled[i] = 0xFF;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"cut short", cut},
      {"scribbled over", scribbled},
      {"arithmetic coded", libjpeg_file({"arithmetic", JCS_RGB, 3, std::nullopt, false, false, true, false}, 320, 240)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto whole = decode(c.bytes);
    const auto reduced = decode_within(c.bytes, 1000);
    ASSERT_EQ(whole.has_value(), reduced.has_value());
    if (!whole) {
      EXPECT_EQ(reduced.error().message, whole.error().message);
      continue;
    }
    const ImageSize to = size_within({whole->width, whole->height}, 1000);
    EXPECT_EQ(*reduced, resize(*whole, to.width, to.height, Filter::Triangle));
  }
}

TEST(ImageDecode, JpegHasItsSize) {
  const RgbaImage img = pattern(9, 7);
  std::vector<std::uint8_t> jpg;
  stbi_write_jpg_to_func(sink, &jpg, 9, 7, 4, img.rgba.data(), 90);
  const auto got = decode(jpg);
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(got->width, 9u);
  EXPECT_EQ(got->height, 7u);
  EXPECT_EQ(got->rgba.size(), 9u * 7u * 4u);
}

TEST(ImageDecode, GifGivesItsPaletteColours) {
  // A 1 x 1 GIF with a two-colour palette (red, blue) whose one pixel is entry 0: the
  // LZW data is the clear code, index 0 and the end code in three-bit codes.
  const std::vector<std::uint8_t> gif{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0,
                                      0xFF, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B};
  const auto got = decode(gif);
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(got->width, 1u);
  EXPECT_EQ(got->height, 1u);
  EXPECT_EQ(got->rgba, (std::vector<std::uint8_t>{0xFF, 0, 0, 0xFF}));
}

TEST(ImageDecode, RefusesBadInputWithASentence) {
  // A PNG whose header claims 12000 x 9000 pixels is refused before any pixel is decoded.
  std::vector<std::uint8_t> huge = png(pattern(2, 2));
  // 12000 x 9000 in the header (stb refuses sides whose product overflows its own limit).
  const std::uint8_t wide[4] = {0x00, 0x00, 0x2E, 0xE0};
  const std::uint8_t high[4] = {0x00, 0x00, 0x23, 0x28};
  std::copy(wide, wide + 4, huge.begin() + 16);
  std::copy(high, high + 4, huge.begin() + 20);
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string message;
  };
  const Case cases[] = {
      {{}, "The image file is empty."},
      {{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'},
       "The file is not a PNG, JPEG, BMP, GIF or WebP image, or it is damaged."},
      {huge, "The image is 12000 x 9000 pixels, more than the limit of 100 million pixels."},
      {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', ' '}, "The WebP image is damaged or not supported."},
  };
  for (const Case& c : cases) {
    const auto got = decode(c.bytes);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().message, c.message);
  }
  // A truncated PNG fails cleanly.
  std::vector<std::uint8_t> cut = png(pattern(40, 40));
  cut.resize(cut.size() / 2);
  EXPECT_FALSE(decode(cut));
}

void put_be(std::vector<std::uint8_t>& b, std::size_t at, std::uint64_t v, int n) {
  for (int k = 0; k < n; ++k) b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * (n - 1 - k)));
}
void put_le(std::vector<std::uint8_t>& b, std::size_t at, std::uint64_t v, int n) {
  for (int k = 0; k < n; ++k) b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
}

TEST(ImageDecode, EveryDeclaredSizePastTheLimitIsSaidAsSuch) {
  // The decoder itself refuses sides past its own limits as damage (a PNG from 20,000 px a
  // side, a JPEG or BMP from far less): the size sentence must come at every size.
  std::vector<std::uint8_t> bmp, jpg;
  const RgbaImage small = pattern(3, 2);
  stbi_write_bmp_to_func(sink, &bmp, 3, 2, 4, small.rgba.data());
  stbi_write_jpg_to_func(sink, &jpg, 3, 2, 4, small.rgba.data(), 80);
  std::size_t sof = 2;
  while (sof + 1 < jpg.size() && !(jpg[sof] == 0xFF && jpg[sof + 1] == 0xC0)) ++sof;
  ASSERT_LT(sof + 9, jpg.size());
  const std::vector<std::uint8_t> gif{0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                      0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x21, 0xF9, 0x04, 0x01, 0x00,
                                      0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
                                      0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
  struct Case {
    const char* kind;
    std::uint64_t w, h;
  };
  const Case cases[] = {
      {"png", 10001, 10000},   {"png", 16000, 16000}, {"png", 20000, 20000}, {"png", 100'000'001, 1},
      {"png", 4294967295, 3},  {"bmp", 20000, 20000}, {"bmp-top-down", 30000, 20000},
      {"jpeg", 20000, 20000},  {"jpeg", 65535, 1600},  {"gif", 65535, 65535},
  };
  for (const Case& c : cases) {
    const std::string kind = c.kind;
    std::vector<std::uint8_t> b;
    if (kind == "png") {
      b = png(pattern(2, 2));
      put_be(b, 16, c.w, 4);
      put_be(b, 20, c.h, 4);
    } else if (kind.starts_with("bmp")) {
      b = bmp;
      put_le(b, 18, c.w, 4);
      put_le(b, 22, kind == "bmp" ? c.h : (0ull - c.h) & 0xFFFFFFFFu, 4);
    } else if (kind == "jpeg") {
      b = jpg;
      put_be(b, sof + 5, c.h, 2);
      put_be(b, sof + 7, c.w, 2);
    } else {
      b = gif;
      put_le(b, 6, c.w, 2);
      put_le(b, 8, c.h, 2);
    }
    const auto got = probe(b);
    ASSERT_FALSE(got) << kind << " " << c.w;
    EXPECT_EQ(got.error().message, "The image is " + std::to_string(c.w) + " x " + std::to_string(c.h) +
                                       " pixels, more than the limit of 100 million pixels.")
        << kind;
    EXPECT_EQ(decode(b).error().message, got.error().message) << kind;
  }
  // At the limit the header's size is read on to the decoder, which finds the data short.
  std::vector<std::uint8_t> at_limit = png(pattern(2, 2));
  put_be(at_limit, 16, 10000, 4);
  put_be(at_limit, 20, 10000, 4);
  ASSERT_TRUE(probe(at_limit));
  EXPECT_EQ(probe(at_limit)->width, 10000u);
  EXPECT_FALSE(decode(at_limit));
}

TEST(ImageDecode, FileSizeIsCheckedBeforeReading) {
  const auto dir = std::filesystem::path(testing::TempDir());
  const auto big = dir / "tavelo_image_big.png";
  { std::ofstream(big, std::ios::binary).put('x'); }
  std::filesystem::resize_file(big, max_file_bytes + 1);  // sparse: costs no disk
  const auto got = read_file(big);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().message, "The image file is larger than 256 MB.");
  EXPECT_EQ(read_file_within(big, 1000).error().message, got.error().message);
  std::filesystem::remove(big);
  const auto small = dir / "tavelo_image_small.png";
  const auto bytes = png(pattern(3, 3));
  std::ofstream(small, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const auto ok = read_file(small);
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, pattern(3, 3));
  const auto reduced = read_file_within(small, 4);
  ASSERT_TRUE(reduced) << reduced.error().message;
  EXPECT_EQ(*reduced, resize(pattern(3, 3), 2, 2, Filter::Triangle));
  std::filesystem::remove(small);
  EXPECT_FALSE(read_file(dir / "tavelo_image_missing.png"));
  EXPECT_FALSE(read_file_within(dir / "tavelo_image_missing.png", 4));
}

TEST(ImageResize, ExactSizeAndStraightChannels) {
  for (const Filter f : {Filter::Triangle, Filter::CatmullRom}) {
    const RgbaImage up = resize(pattern(6, 5), 17, 3, f);
    EXPECT_EQ(up.width, 17u);
    EXPECT_EQ(up.height, 3u);
    EXPECT_EQ(up.rgba.size(), 17u * 3u * 4u);
    // A flat colour stays exactly that colour whatever its alpha.
    RgbaImage flat{4, 4, {}};
    for (int i = 0; i < 16; ++i) flat.rgba.insert(flat.rgba.end(), {200, 10, 90, static_cast<std::uint8_t>(i * 16)});
    const RgbaImage r = resize(flat, 9, 2, f);
    for (std::size_t i = 0; i < r.rgba.size(); i += 4) {
      EXPECT_EQ(r.rgba[i], 200);
      EXPECT_EQ(r.rgba[i + 1], 10);
      EXPECT_EQ(r.rgba[i + 2], 90);
    }
    // Colours are not weighted by alpha: a transparent red next to opaque blue still mixes in.
    const RgbaImage pair{2, 1, {255, 0, 0, 0, 0, 0, 255, 255}};
    const RgbaImage mixed = resize(pair, 4, 1, f);
    EXPECT_GT(mixed.rgba[4], 0);
    const GreyImage g = resize(GreyImage{2, 2, {0, 255, 255, 0}}, 5, 7, f);
    EXPECT_EQ(g.width, 5u);
    EXPECT_EQ(g.grey.size(), 35u);
    const GreyImage empty = resize(GreyImage{}, 3, 2, f);
    EXPECT_EQ(empty.grey, std::vector<std::uint8_t>(6, 0));
  }
}

TEST(ImageResize, SameSizeIsACopyAndAwkwardRatiosWork) {
  const RgbaImage img = pattern(43, 10);
  for (const Filter f : {Filter::Triangle, Filter::CatmullRom}) {
    EXPECT_EQ(resize(img, 43, 10, f), img);
    // Ratios a resampler with an overly strict weight check refused by aborting.
    for (const auto& [w, h] : {std::pair{37u, 5u}, std::pair{37u, 1u}, std::pair{1u, 1u}, std::pair{200u, 3u}}) {
      const RgbaImage r = resize(img, w, h, f);
      EXPECT_EQ(r.rgba.size(), std::size_t{w} * h * 4);
    }
  }
  // Doubling a two-pixel ramp with the triangle filter interpolates between the ends.
  const GreyImage ramp{2, 1, {0, 200}};
  EXPECT_EQ(resize(ramp, 4, 1, Filter::Triangle).grey, (std::vector<std::uint8_t>{0, 50, 150, 200}));
}

}  // namespace
}  // namespace tavelo::image
