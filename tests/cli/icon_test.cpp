/*
 * Covers the icon from its bundled PNG bytes to files on disk. app_icon decodes the picture and
 * brings it to a size, resample_lanczos3 is checked alone on made-up pixels, and the icon command
 * turns its arguments into a size, a format and a written file. Written files are read back
 * through stb_image, and refused requests must leave no file in the Scratch folder.
 */
#include "cli/icon.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <stb_image.h>

#include "cli/cli.hpp"
#include "support/scratch.hpp"

namespace tavelo {
namespace {

struct Decoded {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

Decoded decode_file(const std::filesystem::path& path) {
  const std::string bytes = test_support::read_file(path);
  Decoded d;
  int channels = 0;
  // Asking for 4 channels makes stb_image deliver RGBA whatever the file stores, so even a grey
  // image fills width * height * 4 bytes.
  stbi_uc* p = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                     &d.width, &d.height, &channels, 4);
  // After a failed decode rgba stays empty and there is no buffer to free.
  if (p == nullptr) return d;
  // The pixels are copied because the buffer belongs to stb_image and is released just below.
  // Widening to size_t before multiplying keeps the product out of int.
  d.rgba.assign(p, p + static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height) * 4);
  stbi_image_free(p);
  return d;
}

TEST(AppIcon, ItsOwnSizeIsTheDecodedPixelsAndOtherSizesAreResampled) {
  const std::span<const std::uint8_t> png = builtin_icon();
  ASSERT_GT(png.size(), 8u);
  int w = 0, h = 0, channels = 0;
  stbi_uc* p = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &channels, 4);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 1024);
  EXPECT_EQ(channels, 4);
  const std::vector<std::uint8_t> decoded(p, p + 1024 * 1024 * 4);
  stbi_image_free(p);

  // At the picture's own width the bytes must come through unchanged, without any filtering: 1024
  // * 1024 * 4 = 4194304 of them.
  const IconData full = app_icon(png, 1024);
  EXPECT_EQ(full.width, 1024u);
  EXPECT_EQ(full.rgba.size(), 4'194'304u);
  EXPECT_EQ(full.rgba, decoded);

  const IconData small = app_icon(png, 256);
  EXPECT_EQ(small.width, 256u);
  EXPECT_EQ(small.height, 256u);
  EXPECT_EQ(small.rgba.size(), 262'144u);
  // The corners of the rounded tile are transparent at every size.
  EXPECT_EQ(small.rgba[3], 0);
  // A size of 0 gives an empty image and does not end the process, so the icon command can still
  // report it as an ordinary error.
  EXPECT_EQ(app_icon(png, 0).rgba.size(), 0u);
}

// Bytes that cannot be decoded end the process with a message instead of returning an error.
// EXPECT_DEATH runs the call in a child process and matches the text against what that child
// writes to stderr.
TEST(AppIcon, UndecodableBytesStopTheProcess) {
  EXPECT_DEATH(app_icon({}, 16), "the bundled icon is a PNG");
  const std::uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_DEATH(app_icon(junk, 16), "the bundled icon is a PNG");
}

TEST(Lanczos3, KeepsFlatColoursAndRampsAndClampsTheRinging) {
  // A flat colour stays exactly that colour, shrinking and growing.
  std::vector<std::uint8_t> flat;
  // Sampled Lanczos weights do not in general add up to exactly one, so they have to be normalised
  // for each output pixel, or a flat colour would drift.
  for (int i = 0; i < 9 * 7; ++i) flat.insert(flat.end(), {200, 10, 90, 255});
  for (const auto& [nw, nh] : {std::pair{3u, 2u}, std::pair{20u, 31u}}) {
    const auto out = resample_lanczos3(flat, 9, 7, nw, nh);
    ASSERT_EQ(out.size(), std::size_t{nw} * nh * 4);
    for (std::size_t i = 0; i < out.size(); i += 4) {
      ASSERT_EQ(out[i], 200);
      ASSERT_EQ(out[i + 1], 10);
      ASSERT_EQ(out[i + 2], 90);
      ASSERT_EQ(out[i + 3], 255);
    }
  }
  // A ramp 2x + 3 across 48 pixels shrunk to 12: away from the edges the symmetric,
  // widened window gives the ramp's value at the output pixel's centre (x = 25.5 for
  // output 6), 54.
  std::vector<std::uint8_t> ramp;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 48; ++x) {
      // The largest value is 2 * 47 + 3 = 97, so the ramp fits a byte without wrapping.
      const auto v = static_cast<std::uint8_t>(2 * x + 3);
      ramp.insert(ramp.end(), {v, v, v, 255});
    }
  // One output pixel spans 48 / 12 = 4 input pixels, so output 6 is centred on 6.5 * 4 - 0.5 =
  // 25.5. The two rows are equal, so merging them into one leaves the values alone.
  const auto shrunk = resample_lanczos3(ramp, 48, 2, 12, 1);
  EXPECT_EQ(shrunk[6 * 4], 54);
  // A hard black-to-white edge grown 8 times rings below 0 and above 255: the result is
  // clamped, never wrapped around.
  std::vector<std::uint8_t> edge;
  for (int x = 0; x < 8; ++x) {
    const std::uint8_t v = x < 4 ? 0 : 255;
    edge.insert(edge.end(), {v, v, v, 255});
  }
  const auto grown = resample_lanczos3(edge, 8, 1, 64, 1);
  for (std::size_t x = 0; x < 64; ++x) {
    const std::uint8_t v = grown[x * 4];
    // The edge between inputs 3 and 4 lands at output 32. Outputs 24 to 39, one input pixel to
    // either side, are left unchecked because the values change there. An undershoot that wrapped
    // around would read near 255 here and fail.
    if (x < 24) {
      EXPECT_LT(v, 40) << x;
    }
    if (x >= 40) {
      EXPECT_GT(v, 215) << x;
    }
  }
}

TEST(IconCommand, SizesFormatsAndRefusals) {
  test_support::Scratch scratch;
  // Gives the command a temporary file as its output and measures it by seeking to the end;
  // successes and refusals alike must leave it empty.
  const auto run = [&](std::vector<std::string> args) {
    std::FILE* out = std::tmpfile();
    const Status s = cli(args, out);
    std::fseek(out, 0, SEEK_END);
    const long printed = std::ftell(out);
    std::fclose(out);
    EXPECT_EQ(printed, 0) << "the icon command prints nothing";
    return s;
  };
  struct Case {
    std::vector<std::string> options;
    int size;
  };
  // 1024 is the default, also when --size comes last without a value. Fractions are cut, not
  // rounded: 64.9 gives 64.
  const Case cases[] = {{{}, 1024}, {{"--size", "256"}, 256}, {{"--size", "64.9"}, 64}, {{"--size"}, 1024}};
  for (const Case& c : cases) {
    // The rounds share one path, so the command has to replace an existing file. The spare word
    // after the path must not upset it.
    const std::string path = (scratch / "app.png").string();
    std::vector<std::string> args{"icon", path, "extra"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ASSERT_TRUE(run(args)) << c.size;
    const Decoded d = decode_file(path);
    EXPECT_EQ(d.width, c.size);
    EXPECT_EQ(d.height, c.size);
  }
  // An upper-case extension selects a format too.
  ASSERT_TRUE(run({"icon", (scratch / "app.BMP").string(), "--size", "32"}));
  EXPECT_EQ(decode_file(scratch / "app.BMP").width, 32);

  const std::string kept = (scratch / "kept.png").string();
  const auto empty = [](const std::string& path) {
    return "could not encode a 0 × 0 pixel image for " + path + ": an image needs at least one pixel each way";
  };
  const std::string bmp = (scratch / "kept.bmp").string(), tga = (scratch / "kept.tga").string(),
                    jpg = (scratch / "kept.jpg").string();
  // The limit is tested on the number, but the message quotes the text as typed, so 1e12 stays
  // 1e12. Among the sizes that reach the encoder, -3 saturates to 0 and 0.9 is truncated to 0.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } refusals[] = {
      {{"icon", (scratch / "app.webp").string()}, "unknown image format .webp"},
      {{"icon", (scratch / "noext").string()}, "unknown image format ."},
      {{"icon", kept, "--size", "8193"}, "--size takes at most 8192 pixels, not \"8193\""},
      {{"icon", kept, "--size", "1e12"}, "--size takes at most 8192 pixels, not \"1e12\""},
      {{"icon", kept, "--size", "big"}, "--size takes a size in pixels, not \"big\""},
      // Sizes that come to 0 pixels: the encoder refuses them in every format.
      {{"icon", kept, "--size", "0"}, empty(kept)},
      {{"icon", kept, "--size", "-3"}, empty(kept)},
      {{"icon", kept, "--size", "0.9"}, empty(kept)},
      {{"icon", bmp, "--size", "0"}, empty(bmp)},
      {{"icon", tga, "--size", "-3"}, empty(tga)},
      {{"icon", jpg, "--size", "0"}, empty(jpg)},
  };
  for (const auto& r : refusals) {
    const Status s = run(r.args);
    ASSERT_FALSE(s) << r.message;
    EXPECT_EQ(s.error().message, r.message);
    // args[1] is the output path. A refusal has to come before the file is opened for writing, or
    // an empty file could stay behind.
    EXPECT_FALSE(std::filesystem::exists(r.args[1])) << r.message;
  }
  // The request itself is valid, but its parent folder does not exist and the command does not
  // create it.
  const Status no_folder = run({"icon", (scratch / "missing" / "a.png").string(), "--size", "8"});
  ASSERT_FALSE(no_folder);
  EXPECT_TRUE(no_folder.error().message.starts_with("could not write ")) << no_folder.error().message;
}

TEST(EncodeImage, RefusesImagesWithoutPixelsAndTooLargeForTheWriters) {
  test_support::Scratch scratch;
  const std::string path = (scratch / "mask.png").string();
  const std::vector<std::uint8_t> grey(5, 128);
  const Status flat = encode_image(grey, 0, 5, 1, path);
  ASSERT_FALSE(flat);
  EXPECT_EQ(flat.error().message,
            "could not encode a 0 × 5 pixel image for " + path + ": an image needs at least one pixel each way");
  // 2^31 grey bytes: the writers would count them in int. Refused before any pixel is read.
  const Status huge = encode_image({}, 65536, 32768, 1, path);
  // 65536 * 32768 = 2147483648 is one more than the largest 32-bit int.
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().message, "could not encode the image for " + path);
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_TRUE(encode_image(grey, 5, 1, 1, path));
  EXPECT_EQ(decode_file(path).width, 5);
}

}  // namespace
}  // namespace tavelo
