// The start of one analysis pass: the working resolution, the artwork and subject mask
// resampled to it, the photo cut-out, and the per-pixel opacity and Oklab colour every
// later stage reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "color/color.hpp"
#include "image/image.hpp"
#include "autodigitize/options/options.hpp"
#include "geom/geom.hpp"

namespace tavelo::autodigitize {

// The working state of a pass, held until the pass ends.
struct Working {
  image::RgbaImage image;                 // artwork at the working resolution, cut out for photos
  std::optional<image::GreyImage> mask;   // subject mask at the working size
  double px_per_mm = 1.0;
  double mm_per_px = 1.0;
  double source_px_per_mm = 1.0;          // the artwork's own pixels per mm at the finished width
  Pt origin{};                            // design position of the working image's top-left corner
  bool photo = false;
  std::vector<std::uint8_t> opaque;       // per pixel: alpha >= 128
  std::vector<color::Oklab> colours;      // per pixel: Oklab of R, G, B (alpha ignored)

  std::size_t width() const { return image.width; }
  std::size_t height() const { return image.height; }
};

// How the artwork is brought to the working resolution.
struct Resolution {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double px_per_mm = 1.0;
  double natural = 1.0;  // the artwork's own pixels per mm
  bool resample = false;
  image::Filter filter = image::Filter::Triangle;
  friend bool operator==(const Resolution&, const Resolution&) = default;
};

// Natural resolution max(W, 1) / max(width_mm, 1), clamped to 6 ... max(max_px_per_mm, 6);
// within 2 % of natural the artwork keeps its size and resolution. NaN limits count as
// absent. A working image above max_working_pixels is brought down to that size, so a run
// never allocates without bound whatever options reach it.
Resolution working_resolution(std::uint32_t width, std::uint32_t height, double width_mm, double max_px_per_mm);

// The resamplers a pass uses; tests put spies here.
struct Resizers {
  std::function<image::RgbaImage(const image::RgbaImage&, std::uint32_t, std::uint32_t, image::Filter)> rgba;
  std::function<image::GreyImage(const image::GreyImage&, std::uint32_t, std::uint32_t, image::Filter)> grey;
  static Resizers standard();
};

// Whether an image reduced at decode to `to` is the working image of a pass at `res`: a
// whole artwork of `size` would be resized to exactly it with the same filter.
bool reduced_is_working(const Resolution& res, image::ImageSize size, image::ImageSize to);

// Reports 0.01 (false: none, nothing resampled) and sets up the working state. A reduced
// artwork is kept when it is the pass's working image and the whole one is decoded when not.
std::optional<Working> start_pass(const image::RgbaImage& artwork, const AutoOpts& opts, Progress& progress,
                                  const Resizers& resizers = Resizers::standard());
std::optional<Working> start_pass(const Artwork& artwork, const AutoOpts& opts, Progress& progress,
                                  const Resizers& resizers = Resizers::standard());

// Oklab of every pixel's R, G, B in pixel order.
std::vector<color::Oklab> pixel_colours(const image::RgbaImage& image);

}  // namespace tavelo::autodigitize
