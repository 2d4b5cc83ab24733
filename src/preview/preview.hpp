// Pictures of a stitch list: every stitch drawn as a short shaded thread with a lighter
// highlight on a plain background, for the worksheet, saved previews and thumbnails.
#pragma once

#include <cstdint>
#include <vector>

#include "base/rgb.hpp"
#include "pattern/pattern.hpp"

namespace tavelo::preview {

// Width and height are at most `max_side`, and the picture at most `max_pixels` pixels
// (16 MiB of RGBA), whatever the design: one too large for the chosen scale, as a wide
// or damaged one is, is drawn whole at the largest scale that fits instead.
inline constexpr std::uint32_t max_side = 8000;
inline constexpr std::uint64_t max_pixels = 4'194'304;

// Row-major, top row first, 4 bytes a pixel: red, green, blue, alpha (sRGB).
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;

  friend bool operator==(const Image&, const Image&) = default;
};

// The pattern at `scale` pixels per millimetre on `background`, with a 3 mm margin
// round the Stitch and Jump records; fully opaque. Stitches after the End are not
// drawn but count toward the size. A picture past the caps above is drawn at
// `picture_scale` instead. Memory: the picture alone; time: its pixels and the stitches.
Image render(const pattern::Pattern& pattern, float scale, Rgb background);

// The scale `render` draws the pattern at when asked for `scale`.
float picture_scale(const pattern::Pattern& pattern, float scale);

// One anti-aliased thread segment: a capsule `width` pixels across with a one-pixel soft
// edge. Pixel (i, j) covers [i, i + 1) x [j, j + 1). Only pixels inside the image and
// near the stroke are visited, so a segment costs about its visible length times its
// width, and any coordinate, however far outside, at most the image's pixels.
void line(Image& image, float x0, float y0, float x1, float y1, float width, Rgb colour);

}  // namespace tavelo::preview
