#include "app/state/satin_advice.hpp"

namespace tavelo::app {}  // namespace tavelo::app
