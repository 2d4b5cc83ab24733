// Plain-words advice on a satin's shape and the swatches of how its stitches will look, for
// the "How it sews" card.
#pragma once

#include "app/state/app.hpp"

namespace tavelo::app {
namespace width {}  // namespace width
}  // namespace tavelo::app
