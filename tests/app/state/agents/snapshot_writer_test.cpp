// The staged screenshot: written in the format its extension names and the process ended
// with 0, or refused with one line naming the path and the process ended with 1. The
// ending runs in a child process; the PNG is read back by Python's zlib, not by the
// encoder that wrote it.
#include "app/state/agents/snapshot_writer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/state/export_support.hpp"
#include "support/sample_product.hpp"
#include "support/scratch.hpp"

namespace tavelo::app {
namespace {

namespace fs = std::filesystem;
using export_test::output_of;
using export_test::quoted;

// Inflates the PNG's image data and undoes each row's filter; prints "W H" and the RGBA
// bytes in hex, or fails on a bad signature, CRC, colour type or length.
std::string python_png_pixels(const fs::path& png, const fs::path& folder) {
  const fs::path script = folder / "png_pixels.py";
  std::ofstream(script) << "import struct, sys, zlib\n"
                           "b = open(sys.argv[1], 'rb').read()\n"
                           "assert b[:8] == b'\\x89PNG\\r\\n\\x1a\\n', 'signature'\n"
                           "i, idat = 8, b''\n"
                           "while i < len(b):\n"
                           "    n, = struct.unpack('>I', b[i:i+4]); kind = b[i+4:i+8]; body = b[i+8:i+8+n]\n"
                           "    assert zlib.crc32(kind + body) == struct.unpack('>I', b[i+8+n:i+12+n])[0], kind\n"
                           "    if kind == b'IHDR': w, h, depth, colour = struct.unpack('>IIBB', body[:10])\n"
                           "    if kind == b'IDAT': idat += body\n"
                           "    i += 12 + n\n"
                           "assert depth == 8 and colour == 6, 'not 8-bit RGBA'\n"
                           "raw, stride, out, prev = zlib.decompress(idat), w * 4, bytearray(), bytearray(w * 4)\n"
                           "assert len(raw) == h * (stride + 1), 'length'\n"
                           "for y in range(h):\n"
                           "    f, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])\n"
                           "    for x in range(stride):\n"
                           "        a = row[x - 4] if x >= 4 else 0; up = prev[x]; c = prev[x - 4] if x >= 4 else 0\n"
                           "        if f == 1: row[x] = (row[x] + a) & 255\n"
                           "        elif f == 2: row[x] = (row[x] + up) & 255\n"
                           "        elif f == 3: row[x] = (row[x] + (a + up) // 2) & 255\n"
                           "        elif f == 4:\n"
                           "            p = a + up - c; pa, pb, pc = abs(p - a), abs(p - up), abs(p - c)\n"
                           "            row[x] = (row[x] + (a if pa <= pb and pa <= pc else up if pb <= pc else c)) & 255\n"
                           "    out += row; prev = row\n"
                           "print(w, h, out.hex())\n";
  return output_of("python3 " + quoted(script) + " " + quoted(png));
}

TEST(SnapshotWriter, ATwoPixelPngReadBackByZlibAndStatusZero) {
  test_support::Scratch scratch;
  const fs::path png = scratch / "shot.png";
  // Premultiplied pixels go out unchanged: a half-covered red stays 80 00 00 80.
  const std::vector<std::uint8_t> rgba{0x80, 0x00, 0x00, 0x80, 0x10, 0x20, 0x30, 0xff};
  const SnapshotImage image{2, 1, rgba};
  EXPECT_EXIT(write_snapshot_and_exit(image, png, nullptr), ::testing::ExitedWithCode(0), "");
  ASSERT_TRUE(fs::exists(png));
  EXPECT_EQ(python_png_pixels(png, scratch.path()), "2 1 80000080102030ff\n");
}

TEST(SnapshotWriter, FailuresLogThePathAndEndWithStatusOne) {
  test_support::Scratch scratch;
  const std::vector<std::uint8_t> two_pixels(8, 0x7f);
  const std::vector<std::uint8_t> one_pixel(4, 0x7f);
  const std::vector<std::uint8_t> extra(12, 0x7f);
  constexpr std::size_t huge = std::size_t{1} << 31;
  struct Case {
    const char* what;
    std::string name;  // in the scratch folder
    SnapshotImage image;
    std::string sentence;  // a regular expression for the one log line
  };
  // A file where the folder would be: the write itself fails.
  std::ofstream(scratch / "blocker") << "not a folder";
  const std::vector<Case> cases{
      {"no extension", "shot", {2, 1, two_pixels}, "can't be written to .*/shot: the file name has no image extension"},
      {"an extension naming no format", "shot.webp", {2, 1, two_pixels},
       "can't be written to .*/shot\\.webp: \"\\.webp\" is not an image format"},
      {"a short buffer", "short.png", {2, 1, one_pixel}, "4 pixel bytes don't make a 2 × 1 picture, so .*/short\\.png"},
      {"a long buffer", "long.png", {2, 1, extra}, "12 pixel bytes don't make a 2 × 1 picture, so .*/long\\.png"},
      {"width × 4 × height overflows", "huge.png", {huge, huge, {}},
       "the 2147483648 × 2147483648 pixel screenshot is too large to write to .*/huge\\.png"},
      {"an empty picture", "empty.png", {0, 0, {}}, "can't be written to .*/empty\\.png"},
      {"a write that fails", "blocker/shot.png", {2, 1, two_pixels}, "can't be written to .*/blocker/shot\\.png"},
  };
  for (const auto& c : cases) {
    const fs::path path = scratch / c.name;
    EXPECT_EXIT(write_snapshot_and_exit(c.image, path, nullptr), ::testing::ExitedWithCode(1), c.sentence) << c.what;
    EXPECT_FALSE(fs::exists(path)) << c.what;
    // The same refusal without ending the process, as the result says it.
    const Status direct = write_snapshot(c.image, path);
    ASSERT_FALSE(direct) << c.what;
    EXPECT_NE(direct.error().message.find(path.string()), std::string::npos) << c.what;
    EXPECT_EQ(direct.error().message.find('\n'), std::string::npos) << c.what;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);
}

TEST(SnapshotWriter, TheRefusalIsOneLineOfTheProductsLog) {
  test_support::Scratch scratch;
  const test_support::ScopedEnv data("TAVELO_DATA_DIR", (scratch / "data").string());
  const fs::path path = scratch / "shot";
  const std::vector<std::uint8_t> rgba(8, 0);
  EXPECT_EXIT(write_snapshot_and_exit(SnapshotImage{2, 1, rgba}, path, &test_support::sample_product()),
              ::testing::ExitedWithCode(1), "no image extension");
  std::ifstream in(scratch / "data" / "logs" / "app.log");
  const std::string log{std::istreambuf_iterator<char>(in), {}};
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(log.find(path.string() + ": the file name has no image extension"), std::string::npos) << log;
}

}  // namespace
}  // namespace tavelo::app
