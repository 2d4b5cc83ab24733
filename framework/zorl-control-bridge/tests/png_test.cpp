// The screenshot encoding: sizes checked against the pixels, and a PNG that an outside
// decoder (Python's PIL) reads back to the very pixels that went in.
#include "zorl/control_bridge/bridge.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace cb = zorl::control_bridge;
namespace fs = std::filesystem;

// Pixels whose every channel differs, so a swapped channel, row or column shows.
cb::Image pattern(std::uint32_t w, std::uint32_t h) {
  cb::Image image{w, h, {}};
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      // The byte wraps at 256, so colours repeat every 16 pixels in the 64 x 1 image, while the
      // images of at most six pixels have no repeats. In a 3 x 2 image the last pixel (x 2, y 1)
      // has index 5 and becomes 80, 81, 175, 201.
      const auto i = static_cast<std::uint8_t>((y * w + x) * 16);
      image.rgba.insert(image.rgba.end(), {i, static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(255 - i),
                                           static_cast<std::uint8_t>(200 + y)});
    }
  }
  return image;
}

// Two digits a byte, zero-padded and lowercase, to match what Python's bytes.hex() prints. The
// count isn't checked here: callers keep it within the vector's size.
std::string hex(const std::vector<std::uint8_t>& bytes, std::size_t count) {
  std::string out;
  char two[3];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    out += two;
  }
  return out;
}

struct Decoded {
  // Stays -1 until the command has run; 0 means the script reached its end.
  int status = -1;
  std::string output;  // "<width> <height> <mode> <pixel bytes in hex>"
};

// Decodes the Base64 text and then the PNG with the system's Python and PIL.
Decoded decode_with_pil(const std::string& base64) {
  // The process id keeps test processes running side by side out of each other's folder. Calls
  // within one process share the name, so they must not overlap.
  const fs::path dir = fs::temp_directory_path() / ("zorl-bridge-png-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path in = dir / "shot.b64";
  const fs::path out = dir / "decoded.txt";
  // The temporary stream is flushed and closed at the end of this statement, before Python opens
  // the file.
  std::ofstream(in, std::ios::binary) << base64;
  // With validate=True a character outside the Base64 alphabet, a line break included, raises an
  // error instead of being skipped. img.load() forces the pixel data to be decoded, as Image.open
  // alone reads little more than the header.
  const std::string script =
      "import base64,io,sys\n"
      "from PIL import Image\n"
      "data=base64.b64decode(open(sys.argv[1]).read(),validate=True)\n"
      "img=Image.open(io.BytesIO(data))\n"
      "img.load()\n"
      "open(sys.argv[2],'w').write('%d %d %s %s'%(img.width,img.height,img.mode,img.tobytes().hex()))\n";
  const fs::path py = dir / "decode.py";
  std::ofstream(py) << script;
  const std::string command = "/usr/bin/python3 " + py.string() + " " + in.string() + " " + out.string() + " 2>&1";
  Decoded d;
  d.status = std::system(command.c_str());
  std::ifstream o(out);
  // The script writes one line without a line feed. If it failed before opening its output file,
  // the text stays empty and the status tells.
  std::getline(o, d.output);
  fs::remove_all(dir);
  return d;
}

TEST(Png, DecodesToTheSamePixelsWithAnOutsideReader) {
  struct Case {
    std::uint32_t w, h;
    std::size_t extra;  // bytes beyond w × 4 × h, which are not part of the image
  };
  // 3 x 2 and 2 x 3 have the same pixel count, so swapped sides show in the reported sizes. The
  // third case passes 29 bytes for an image that uses 24.
  const Case cases[] = {{1, 1, 0}, {3, 2, 0}, {2, 3, 5}, {64, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    cb::Image image = pattern(c.w, c.h);
    const std::size_t used = image.rgba.size();
    image.rgba.resize(used + c.extra, 7);
    auto made = cb::png(image);
    ASSERT_TRUE(made) << made.error();
    const auto& v = made->get();
    EXPECT_EQ(v["width"], c.w);
    EXPECT_EQ(v["height"], c.h);
    ASSERT_TRUE(v["png"].is_string());
    std::vector<std::string> keys;
    for (auto it = v.begin(); it != v.end(); ++it) keys.push_back(it.key());
    // Comparing the whole list makes an added or missing key fail. The order is alphabetical, as
    // nlohmann::json's default object iterates.
    EXPECT_EQ(keys, (std::vector<std::string>{"height", "png", "width"}));
    const std::string text = v["png"].get<std::string>();
    EXPECT_EQ(text.size() % 4, 0u);
    const Decoded d = decode_with_pil(text);
    ASSERT_EQ(d.status, 0) << d.output;
    // Only the first `used` bytes are expected back, so filler bytes leaking into the image would
    // fail here.
    EXPECT_EQ(d.output, std::to_string(c.w) + " " + std::to_string(c.h) + " RGBA " + hex(image.rgba, used));
  }
}

TEST(Png, SizesThatDontMatchThePixelsAreRefused) {
  const std::string mismatch = "the screenshot's size didn't match its pixels";
  constexpr std::uint32_t most = std::numeric_limits<std::uint32_t>::max();
  struct Case {
    std::string name;
    cb::Image image;
  };
  cb::Image short_one = pattern(3, 2);
  // 20 bytes where 3 x 4 x 2 = 24 are needed.
  short_one.rgba.resize(short_one.rgba.size() - 4);
  std::vector<Case> cases;
  cases.push_back({"a pixel short", short_one});
  cases.push_back({"a byte short", [] {
                     auto i = pattern(3, 2);
                     i.rgba.pop_back();
                     return i;
                   }()});
  // w × 4 × h is 2^66 here: wrapped to 64 bits it would look small enough.
  cases.push_back({"an overflowing size", cb::Image{most, most, std::vector<std::uint8_t>(16, 0)}});
  // 2^62 pixels of 4 bytes make 2^64, which wraps to exactly 0 in 64 bits and would then equal the
  // empty vector's size.
  cases.push_back({"2^62 pixels of nothing", cb::Image{1u << 31, 1u << 31, {}}});
  for (const auto& c : cases) {
    auto made = cb::png(c.image);
    ASSERT_FALSE(made) << c.name;
    EXPECT_EQ(made.error(), mismatch) << c.name;
  }
}

TEST(Png, EncoderFailuresCarryTheEncodersText) {
  const std::string prefix = "couldn't make the PNG: ";
  struct Case {
    std::string name;
    cb::Image image;
  };
  // Each size agrees with its byte count (0, 0 and 2,000,000 x 4 x 1 = 8,000,000), so these images
  // pass the size check and the refusal comes from the encoder.
  const Case cases[] = {
      {"no pixels at all", cb::Image{0, 0, {}}},
      {"no rows", cb::Image{5, 0, {}}},
      // Wider than the encoder takes by default.
      {"too wide", cb::Image{2'000'000, 1, std::vector<std::uint8_t>(8'000'000, 255)}},
  };
  for (const auto& c : cases) {
    auto made = cb::png(c.image);
    ASSERT_FALSE(made) << c.name;
    EXPECT_TRUE(made.error().starts_with(prefix)) << c.name << ": " << made.error();
    // The encoder's own wording isn't pinned, only that some text follows the prefix.
    EXPECT_GT(made.error().size(), prefix.size()) << c.name;
  }
}

}  // namespace
