// How a long piece of stitch work tells its caller how far it has come, and learns
// whether to go on: generating a large design's objects and assembling its plan run on
// a worker while the window shows a progress ring with a Cancel beside it.
#pragma once

#include <functional>

namespace tavelo::stitch {

// Told the share of the work done so far, 0 to 1, rising; answers false to stop the work
// as soon as it can. Called by one thread at a time, though not always the same one.
using Progress = std::function<bool(float done)>;

}  // namespace tavelo::stitch
