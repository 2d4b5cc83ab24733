// A line of text found in artwork by a text finder, with the measures the digitizer reads.
#pragma once

#include <array>
#include <string>

#include "geom/geom.hpp"

namespace tavelo::vision {

struct FoundText {
  std::string text;
  std::array<geom::Pt, 4> corners{};  // image pixels: top-left, top-right, bottom-right, bottom-left
  float confidence = 0.0f;            // 0 to 1

  // Slope of the baseline (bottom-left to bottom-right) in degrees, y downwards.
  double angle() const;
  // Mean of the four corners.
  geom::Pt centre() const;
  // Mean length of the left and right edges.
  double height() const;

  friend bool operator==(const FoundText&, const FoundText&) = default;
};

}  // namespace tavelo::vision
