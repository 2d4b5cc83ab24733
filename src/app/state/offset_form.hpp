// The offset sheet's model: linked offsets of the selected shapes, or overlaps removed, with
// the choices the sheet keeps for the rest of the run.
#pragma once

#include "app/state/app.hpp"

namespace tavelo::app {
namespace offset_form {}  // namespace offset_form
}  // namespace tavelo::app
