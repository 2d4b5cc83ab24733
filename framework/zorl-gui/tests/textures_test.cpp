/*
 * Checks the texture store against a recording backend that takes sides of at most 64 pixels. A
 * load makes a native texture at once, while a replaced or freed one stays alive until
 * after_render, and a picture that cannot be taken is refused with a message.
 */
#include "zorl/gui/textures.hpp"

#include <gtest/gtest.h>

namespace zorl::gui {
namespace {

// Four bytes a pixel, all alike, so two such images differ only in their size.
ColorImage image(std::size_t w, std::size_t h) { return {w, h, std::vector<std::uint8_t>(w * h * 4, 200)}; }

TEST(Textures, LoadReplaceAndFreeAfterTheRender) {
  auto backend = std::make_shared<RecordingTextures>(64);
  TextureStore store(backend);
  auto first = store.load("swatch", image(4, 2));
  ASSERT_TRUE(first);
  EXPECT_EQ(store.find("swatch"), *first);
  EXPECT_EQ(backend->live().at(first->native), image(4, 2));

  // A replaced texture may still be drawn this frame: it goes only after the render.
  auto second = store.load("swatch", image(2, 2));
  ASSERT_TRUE(second);
  EXPECT_NE(second->native, first->native);
  EXPECT_EQ(backend->live().size(), 2u);
  store.after_render();
  EXPECT_EQ(backend->live().size(), 1u);

  store.free("swatch");
  EXPECT_EQ(store.find("swatch"), std::nullopt);
  EXPECT_EQ(backend->live().size(), 1u);
  store.after_render();
  EXPECT_TRUE(backend->live().empty());
  EXPECT_EQ(backend->released(), 2u);
  store.free("swatch");  // freeing twice is harmless
}

TEST(Textures, RefusesWhatTheRendererCannotTake) {
  TextureStore store(std::make_shared<RecordingTextures>(64));
  struct Case {
    ColorImage image;
    std::string message;
  };
  // One pixel too many each way, no width at all, and 15 bytes where 2 × 2 × 4 = 16 are due.
  const Case cases[] = {
      {image(65, 1), "the picture \"t\" is 65 by 1 pixels, larger than the 64 the graphics card takes"},
      {image(1, 65), "the picture \"t\" is 1 by 65 pixels, larger than the 64 the graphics card takes"},
      {image(0, 5), "the picture \"t\" is empty"},
      {{2, 2, std::vector<std::uint8_t>(15)}, "the picture \"t\" has 15 bytes where 2 by 2 pixels need 16"},
  };
  for (const Case& c : cases) {
    auto r = store.load("t", c.image);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, c.message);
  }
  // A refused load leaves the name unused; a side of exactly 64 still passes.
  EXPECT_EQ(store.find("t"), std::nullopt);
  EXPECT_TRUE(store.load("t", image(64, 64)));
}

}  // namespace
}  // namespace zorl::gui
