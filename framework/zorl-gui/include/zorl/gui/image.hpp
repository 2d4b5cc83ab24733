// A picture in memory: RGBA rows from the top, straight (unmultiplied) alpha.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorl::gui {

struct ColorImage {
  std::size_t width = 0;
  std::size_t height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, row by row from the top

  const std::uint8_t* pixel(std::size_t x, std::size_t y) const { return rgba.data() + (y * width + x) * 4; }
  friend bool operator==(const ColorImage&, const ColorImage&) = default;
};

}  // namespace zorl::gui
