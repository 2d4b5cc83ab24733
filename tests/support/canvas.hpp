// A white RGBA picture that tests paint artwork on, pixel centre by pixel centre.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "image/image.hpp"
#include "base/rgb.hpp"

namespace test_support {

struct Canvas {
  tavelo::image::RgbaImage img;

  Canvas(std::uint32_t w, std::uint32_t h) : img{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 255)} {}

  // Paints every pixel whose centre is inside, in the colour given at that centre.
  void paint(const std::function<bool(double, double)>& inside,
             const std::function<tavelo::Rgb(double, double)>& colour) {
    for (std::uint32_t y = 0; y < img.height; ++y)
      for (std::uint32_t x = 0; x < img.width; ++x)
        if (inside(x + 0.5, y + 0.5)) {
          const tavelo::Rgb c = colour(x + 0.5, y + 0.5);
          std::uint8_t* p = &img.rgba[(std::size_t{y} * img.width + x) * 4];
          p[0] = c.r, p[1] = c.g, p[2] = c.b;
        }
  }
  void paint(const std::function<bool(double, double)>& inside, tavelo::Rgb c) {
    paint(inside, [c](double, double) { return c; });
  }
};

}  // namespace test_support
