/*
 * Hashes an artwork's pixel bytes once, when it is built; its key adds width and height because
 * the hash covers the bytes alone, not their layout.
 */
#include "app/state/auto_jobs.hpp"

#include <cstddef>
#include <string_view>
#include <utility>

#include "zorl/core/siphash.hpp"

namespace tavelo::app {

Artwork::Artwork(image::RgbaImage pixels) : pixels_(std::move(pixels)) {
  const auto& bytes = pixels_.rgba;
  hash_ = zorl::core::siphash13(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

namespace auto_ {

ArtKey art_key(const Artwork& artwork) { return ArtKey{artwork.width(), artwork.height(), artwork.hash()}; }

}  // namespace auto_
}  // namespace tavelo::app
