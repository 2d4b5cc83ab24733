#include "app/state/auto_jobs.hpp"

#include <cstddef>
#include <string>

#include "zorl/core/siphash.hpp"

namespace tavelo::app {
namespace auto_ {

namespace {
// Every 97th byte: a prime stride walks through all four channels and across rows, so a
// change of colour anywhere large enough to see still reaches the key.
constexpr std::size_t key_stride = 97;
}  // namespace

ArtKey art_key(const image::RgbaImage& artwork) {
  const auto& bytes = artwork.rgba;
  std::string sampled;
  sampled.reserve(bytes.size() / key_stride + 1);
  for (std::size_t i = 0; i < bytes.size(); i += key_stride) sampled.push_back(static_cast<char>(bytes[i]));
  return ArtKey{artwork.width, artwork.height, zorl::core::siphash13(sampled)};
}

}  // namespace auto_
}  // namespace tavelo::app
