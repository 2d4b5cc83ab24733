// The job slot a worker hands its answer through, and the artwork key the sheet compares
// every frame.
#include "app/state/auto_jobs.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace tavelo::app {
namespace {

image::RgbaImage plain(std::uint32_t w, std::uint32_t h, std::uint8_t value) {
  return image::RgbaImage{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, value)};
}

TEST(ArtKey, SeesSampledBytesAndSizeButNotTheBytesBetween) {
  const auto base = plain(40, 30, 7);
  const auto key = auto_::art_key(base);
  EXPECT_EQ(key.width, 40u);
  EXPECT_EQ(key.height, 30u);
  EXPECT_EQ(auto_::art_key(base), key) << "the key is a pure function of the pixels";

  struct Case {
    const char* what;
    std::size_t index;
    bool changes;
  };
  const Case cases[] = {
      {"the first byte", 0, true},
      {"the 97th byte after it", 97, true},
      {"a later sampled byte", 97 * 40, true},
      {"the byte after the first", 1, false},
      {"a byte just before a sample", 96, false},
      {"the last byte (4799 is not a multiple of 97)", 4799, false},
  };
  for (const auto& c : cases) {
    auto changed = base;
    changed.rgba[c.index] = 200;
    EXPECT_EQ(auto_::art_key(changed) != key, c.changes) << c.what;
  }

  // Same bytes, other shape: the size tells them apart.
  auto turned = base;
  std::swap(turned.width, turned.height);
  EXPECT_NE(auto_::art_key(turned), key);
  EXPECT_EQ(auto_::art_key(turned).hash, key.hash);
}

TEST(ArtKey, HashesTheSampledBytesWithSipHashOneThree) {
  // 170 pixels make 680 bytes, sampled at 0, 97, ..., 679: the eight bytes "abcdefgh", whose
  // SipHash-1-3 under the zero key is fixed by its definition, so keys agree in every build.
  auto art = plain(170, 1, 0);
  for (std::size_t k = 0; k < 8; ++k) art.rgba[k * 97] = static_cast<std::uint8_t>('a' + k);
  EXPECT_EQ(auto_::art_key(art).hash, 0x3f7b849c0b8e35eaull);

  auto one = plain(1, 1, 0);
  one.rgba[0] = 'a';
  EXPECT_EQ(auto_::art_key(one).hash, 0x407448d2b89b1813ull);
}

}  // namespace
}  // namespace tavelo::app
