/*
 * Builds an artwork's key from its stored size and hash, without walking the pixels here.
 */
#include "app/state/auto/auto_jobs.hpp"

#include <cstddef>
#include <string_view>
#include <utility>

#include "zorl/core/siphash.hpp"

namespace tavelo::app {

namespace auto_ {

ArtKey art_key(const Artwork& artwork) { return ArtKey{artwork.width(), artwork.height(), artwork.hash()}; }

}  // namespace auto_
}  // namespace tavelo::app
