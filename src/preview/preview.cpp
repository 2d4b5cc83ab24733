#include "preview/preview.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "zorl/core/numeric.hpp"

namespace tavelo::preview {

using pattern::Cmd;
using pattern::Pattern;
using zorl::core::saturate_cast;

namespace {

std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

Rgb shade(Rgb c) { return {channel(c.r * 0.62f), channel(c.g * 0.62f), channel(c.b * 0.62f)}; }

Rgb tint(Rgb c) {
  auto t = [](std::uint8_t v) { return channel(static_cast<float>(v) + (255.0f - static_cast<float>(v)) * 0.35f); };
  return {t(c.r), t(c.g), t(c.b)};
}

// The pixels one side takes at `scale`, uncapped.
std::uint64_t side(float span, float scale) {
  const float v = std::fmax(std::ceil(span * (scale / 10.0f) + 6.0f * scale), 1.0f);
  return saturate_cast<std::uint64_t>(v);
}

bool fits(float span_x, float span_y, float scale) {
  const std::uint64_t w = side(span_x, scale), h = side(span_y, scale);
  return w <= max_side && h <= max_side && w * h <= max_pixels;
}

// The scale the picture is drawn at: the one asked for when the picture fits, else the
// largest below it that does (a design kilometres wide, as a damaged file gives, gets a
// picture of the budget's size, its threads one pixel wide).
float fitted_scale(float span_x, float span_y, float scale) {
  if (!(scale > 0.0f) || !std::isfinite(scale) || fits(span_x, span_y, scale)) return scale;
  // A side is about scale * (span in mm + 6): solve for the caps, then step down past
  // the rounding up of each side.
  const double wx = static_cast<double>(span_x) / 10.0 + 6.0, wy = static_cast<double>(span_y) / 10.0 + 6.0;
  const double cap = static_cast<double>(max_side);
  double s = std::min({cap / wx, cap / wy, std::sqrt(static_cast<double>(max_pixels) / (wx * wy))});
  s = std::min(s, static_cast<double>(scale));
  auto f = static_cast<float>(s);
  for (int i = 0; i < 200 && !fits(span_x, span_y, f); ++i) f *= 0.999f;
  return f;
}

// The pixels [lo, hi] of one axis that exist in an image `size` pixels long; empty
// (lo > hi) when none do.
struct Span {
  std::int64_t lo;
  std::int64_t hi;
};

Span visible(float a, float b, float h, std::uint32_t size) {
  const std::int64_t lo = saturate_cast<std::int32_t>(std::fmin(a, b) - h - 1.0f);
  const std::int64_t hi = saturate_cast<std::int32_t>(std::fmax(a, b) + h + 1.0f);
  return {std::max<std::int64_t>(lo, 0), std::min<std::int64_t>(hi, static_cast<std::int64_t>(size) - 1)};
}

// The columns of row `j` that the capsule of radius `reach` round the segment can reach:
// those within `reach` across of the part of the segment that lies within `reach` above
// or below the row's centre, and `margin` more for the rounding of the float arithmetic
// the coverage is computed in. Empty (lo > hi) when the segment passes the row farther off.
Span reached_columns(double x0, double y0, double x1, double y1, double reach, double margin, std::int64_t j) {
  const double cy = static_cast<double>(j) + 0.5;
  const double dy = y1 - y0;
  double lo = 0.0, hi = 1.0;
  if (dy == 0.0) {
    if (!(std::fabs(y0 - cy) <= reach)) return {1, 0};
  } else {
    const double a = (cy - reach - y0) / dy, b = (cy + reach - y0) / dy;
    lo = std::fmax(std::fmin(a, b), 0.0);
    hi = std::fmin(std::fmax(a, b), 1.0);
    if (!(lo <= hi)) return {1, 0};
  }
  const double xa = x0 + lo * (x1 - x0), xb = x0 + hi * (x1 - x0);
  // Pixel i is reached when its centre i + 0.5 lies between the two ends.
  return {saturate_cast<std::int64_t>(std::floor(std::fmin(xa, xb) - reach - margin - 0.5)),
          saturate_cast<std::int64_t>(std::ceil(std::fmax(xa, xb) + reach + margin - 0.5))};
}

}  // namespace

void line(Image& image, float x0, float y0, float x1, float y1, float width, Rgb colour) {
  // An image whose buffer does not match its size is a caller's fault; drawing nothing
  // is cheaper than trusting it.
  if (image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) return;
  // A pixel is covered when its centre lies nearer than h + 0.5 to the segment. With an
  // end that is not finite, or no positive reach, no pixel's coverage is a number above 0.
  const float h = width / 2.0f;
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1) || !(h + 0.5f > 0.0f))
    return;
  const Span rows = visible(y0, y1, h, image.height);
  const Span cols = visible(x0, x1, h, image.width);
  if (rows.lo > rows.hi || cols.lo > cols.hi) return;
  const float dx = x1 - x0;
  const float dy = y1 - y0;
  const float len2 = std::fmax(dx * dx + dy * dy, 0.000001f);
  const float cr = colour.r, cg = colour.g, cb = colour.b;
  // Each row visits only the span the stroke crosses, not the segment's whole box: a
  // long diagonal costs its length times its width, not the square of its length.
  const double reach = static_cast<double>(h) + 0.5;
  const double margin =
      1.0 + 1e-5 * (std::fabs(double{x0}) + std::fabs(double{y0}) + std::fabs(double{x1}) + std::fabs(double{y1}));
  for (std::int64_t j = rows.lo; j <= rows.hi; ++j) {
    const Span reached = reached_columns(x0, y0, x1, y1, reach, margin, j);
    const std::int64_t from = std::max(reached.lo, cols.lo), to = std::min(reached.hi, cols.hi);
    const float cy = static_cast<float>(j) + 0.5f;
    std::uint8_t* row = image.rgba.data() + static_cast<std::size_t>(j) * image.width * 4;
    for (std::int64_t i = from; i <= to; ++i) {
      const float cx = static_cast<float>(i) + 0.5f;
      const float t = std::clamp(((cx - x0) * dx + (cy - y0) * dy) / len2, 0.0f, 1.0f);
      const float ex = cx - (x0 + t * dx);
      const float ey = cy - (y0 + t * dy);
      const float a = std::clamp(h + 0.5f - std::sqrt(ex * ex + ey * ey), 0.0f, 1.0f);
      if (!(a > 0.0f)) continue;
      std::uint8_t* px = row + static_cast<std::size_t>(i) * 4;
      px[0] = channel(a * cr + (1.0f - a) * px[0]);
      px[1] = channel(a * cg + (1.0f - a) * px[1]);
      px[2] = channel(a * cb + (1.0f - a) * px[2]);
      px[3] = 255;
    }
  }
}

float picture_scale(const Pattern& pattern, float scale) {
  const pattern::Bounds b = pattern.bounds();
  return fitted_scale(static_cast<float>(b.max_x) - static_cast<float>(b.min_x),
                      static_cast<float>(b.max_y) - static_cast<float>(b.min_y), scale);
}

Image render(const Pattern& pattern, float asked_scale, Rgb background) {
  const pattern::Bounds b = pattern.bounds();
  const float span_x = static_cast<float>(b.max_x) - static_cast<float>(b.min_x);
  const float span_y = static_cast<float>(b.max_y) - static_cast<float>(b.min_y);
  const float scale = fitted_scale(span_x, span_y, asked_scale);
  const float k = scale / 10.0f;
  Image image;
  // Within the caps whenever the scale is a number; the caps hold for any other too.
  image.width = static_cast<std::uint32_t>(std::min<std::uint64_t>(side(span_x, scale), max_side));
  image.height = static_cast<std::uint32_t>(std::min<std::uint64_t>(side(span_y, scale), max_side));
  if (std::uint64_t{image.width} * image.height > max_pixels) image.height = static_cast<std::uint32_t>(max_pixels / image.width);
  // The picture is the one buffer: made at its size and filled in place.
  image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
  for (std::size_t p = 0; p < image.rgba.size(); p += 4) {
    image.rgba[p] = background.r;
    image.rgba[p + 1] = background.g;
    image.rgba[p + 2] = background.b;
    image.rgba[p + 3] = 255;
  }

  const float margin = 3.0f * scale;
  const float w = std::fmax(0.38f * scale, 1.0f);
  const float o = -0.12f * w;
  auto px = [&](std::int32_t x) { return (static_cast<float>(x) - static_cast<float>(b.min_x)) * k + margin; };
  auto py = [&](std::int32_t y) { return (static_cast<float>(y) - static_cast<float>(b.min_y)) * k + margin; };

  std::size_t block = 0;
  bool placed = false;
  float pen_x = 0.0f, pen_y = 0.0f;
  for (const pattern::Stitch& s : pattern.stitches) {
    if (s.cmd == Cmd::End) break;
    switch (s.cmd) {
      case Cmd::Stitch: {
        const float x = px(s.x), y = py(s.y);
        if (placed) {
          const Rgb c = block < pattern.colours.size() ? pattern.colours[block].rgb : Rgb{0, 0, 0};
          line(image, pen_x, pen_y, x, y, w, shade(c));
          line(image, pen_x + o, pen_y + o, x + o, y + o, 0.45f * w, tint(c));
        }
        pen_x = x;
        pen_y = y;
        placed = true;
        break;
      }
      case Cmd::Jump:
      case Cmd::Trim:
        pen_x = px(s.x);
        pen_y = py(s.y);
        placed = true;
        break;
      case Cmd::ColorChange: ++block; break;
      case Cmd::Stop:
      case Cmd::End: break;
    }
  }
  return image;
}

}  // namespace tavelo::preview
