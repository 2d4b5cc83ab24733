#include "app/state/offset_form.hpp"

namespace tavelo::app {}  // namespace tavelo::app
