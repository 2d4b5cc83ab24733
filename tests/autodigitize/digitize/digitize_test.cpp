#include "autodigitize/digitize/digitize.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "autodigitize/order/order.hpp"

namespace tavelo::autodigitize {
namespace {

using design::params::Style;

struct Canvas {
  image::RgbaImage img;
  Canvas(std::uint32_t w, std::uint32_t h) : img{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 255)} {}
  void paint(const std::function<bool(double, double)>& inside, Rgb c) {
    for (std::uint32_t y = 0; y < img.height; ++y)
      for (std::uint32_t x = 0; x < img.width; ++x)
        if (inside(x + 0.5, y + 0.5)) {
          std::uint8_t* p = &img.rgba[(std::size_t{y} * img.width + x) * 4];
          p[0] = c.r, p[1] = c.g, p[2] = c.b;
        }
  }
};

// At 90 mm across 900 pixels one pixel is 0.1 mm: a thick ring, a letter-like stroke, small
// dots, a filled square with a hole and a thin line.
image::RgbaImage logo() {
  Canvas c(900, 600);
  c.paint([](double x, double y) { const double r = std::hypot(x - 200, y - 200); return r > 100 && r < 150; },
          Rgb{20, 20, 20});
  c.paint([](double x, double y) { return (x > 420 && x < 450 && y > 80 && y < 330) ||
                                          (x > 420 && x < 560 && y > 300 && y < 330); },
          Rgb{30, 60, 200});
  for (int k = 0; k < 3; ++k)
    c.paint([k](double x, double y) { return std::hypot(x - (640 + 60 * k), y - 100) < 10; }, Rgb{210, 30, 30});
  c.paint([](double x, double y) { return x > 600 && x < 850 && y > 250 && y < 500 &&
                                          !(x > 680 && x < 770 && y > 330 && y < 420); },
          Rgb{30, 160, 60});
  c.paint([](double x, double y) { return x > 100 && x < 500 && y > 480 && y < 485; }, Rgb{20, 20, 20});
  return c.img;
}

bool finite_shape(const design::EmbObject& o) {
  for (const geom::Pt& p : o.shape.points())
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  return true;
}

TEST(Digitize, SyntheticLogoGivesTheKindsOfItsParts) {
  const image::RgbaImage art = logo();
  design::Design d = design::Design::make_default();
  const std::size_t threads_before = d.threads.size();
  Progress go = [](float) { return true; };
  const auto result = digitize(art, AutoOpts{}, nullptr, d, go);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->objects, d.objects.size());
  std::size_t fills = 0, satins = 0, runs = 0, dots = 0;
  for (const design::EmbObject& o : d.objects) {
    EXPECT_TRUE(finite_shape(o)) << o.name;
    for (const geom::Pt& p : o.shape.points()) {
      // Artwork spans 90 x 60 mm around the hoop centre; growth and lengthening stay
      // within a millimetre of it.
      EXPECT_LE(std::abs(p.x), 46.0) << o.name;
      EXPECT_LE(std::abs(p.y), 31.0) << o.name;
    }
    if (o.name == "Dot") ++dots;
    else if (o.style == Style::Tatami) ++fills;
    else if (o.style == Style::Satin) ++satins;
    else if (o.style == Style::Run || o.style == Style::Bean) ++runs;
  }
  EXPECT_GE(fills, 1u);   // the square with its hole
  EXPECT_GE(satins, 2u);  // the ring and the stroke
  EXPECT_GE(runs, 1u);    // the thin line
  EXPECT_GE(dots + satins, 5u);
  EXPECT_GT(d.threads.size(), threads_before);
  for (const auto& line : result->notes) EXPECT_FALSE(line.empty());
}

TEST(Digitize, TwoRunsAreIdentical) {
  const image::RgbaImage art = logo();
  Progress go = [](float) { return true; };
  design::Design a = design::Design::make_default(), b = design::Design::make_default();
  const auto ra = digitize(art, AutoOpts{}, nullptr, a, go);
  const auto rb = digitize(art, AutoOpts{}, nullptr, b, go);
  ASSERT_TRUE(ra && rb);
  EXPECT_EQ(*ra, *rb);
  // The stitch caches are shared lists, equal by identity only: compare their points,
  // then the stored designs without them.
  ASSERT_EQ(a.objects.size(), b.objects.size());
  for (std::size_t i = 0; i < a.objects.size(); ++i) {
    ASSERT_EQ(bool(a.objects[i].cached_blocks), bool(b.objects[i].cached_blocks));
    if (a.objects[i].cached_blocks) {
      EXPECT_EQ(*a.objects[i].cached_blocks, *b.objects[i].cached_blocks);
    }
    a.objects[i].invalidate();
    b.objects[i].invalidate();
  }
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace tavelo::autodigitize
