#include "app/state/auto_column.hpp"

namespace tavelo::app {
namespace auto_ {}  // namespace auto_
}  // namespace tavelo::app
