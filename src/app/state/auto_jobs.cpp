#include "app/state/auto_jobs.hpp"

namespace tavelo::app {
namespace auto_ {}  // namespace auto_
}  // namespace tavelo::app
