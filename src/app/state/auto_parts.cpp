#include "app/state/auto_parts.hpp"

namespace tavelo::app {
namespace auto_ {}  // namespace auto_
}  // namespace tavelo::app
