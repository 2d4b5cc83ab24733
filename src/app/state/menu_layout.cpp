#include "app/state/app.hpp"

namespace tavelo::app {}  // namespace tavelo::app
