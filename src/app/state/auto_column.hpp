#pragma once

#include "app/state/auto_state.hpp"

namespace tavelo::app {
namespace auto_ {}  // namespace auto_
}  // namespace tavelo::app
