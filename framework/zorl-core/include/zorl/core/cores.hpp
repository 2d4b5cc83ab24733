// How many threads work spread over this process can keep busy.
#pragma once

namespace zorl::core {

// The processors this process may run on, at least one. A process held to a few cores
// (taskset, a container's CPU set) is told those, not every core of the machine: a
// thread per machine core would only take turns on them and hold their memory at once.
unsigned usable_cores();

}  // namespace zorl::core
