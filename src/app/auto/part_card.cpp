#include "app/auto/auto.hpp"

namespace tavelo::app {
namespace auto_ {}  // namespace auto_
}  // namespace tavelo::app
