// The noise check of scanned and compressed artwork and the 3 x 3 median filter that
// removes the noise before colours are sampled.
#pragma once

#include <optional>

#include "autodigitize/analyze/pass.hpp"
#include "image/image.hpp"

namespace tavelo::autodigitize {

// Above this 40th-percentile neighbour contrast (Oklab) artwork counts as noisy.
inline constexpr float noise_limit = 0.012f;

// The 40th percentile of the local contrast at every third pixel of every third row; none
// when no sampled pixel is opaque (or the image is under 3 pixels either way).
std::optional<float> noise_level(const Working& working);

// Per channel R, G, B the median of the 3 x 3 neighbourhood, edges repeated; alpha kept.
image::RgbaImage median3(const image::RgbaImage& image);

// Filters the working image (and recomputes its colours) when it is noisy; says whether.
bool remove_noise(Working& working);

}  // namespace tavelo::autodigitize
