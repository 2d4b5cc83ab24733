#include "image/image.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
  std::filesystem::remove(big);
  const auto small = dir / "tavelo_image_small.png";
  const auto bytes = png(pattern(3, 3));
  std::ofstream(small, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const auto ok = read_file(small);
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, pattern(3, 3));
  std::filesystem::remove(small);
  EXPECT_FALSE(read_file(dir / "tavelo_image_missing.png"));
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
