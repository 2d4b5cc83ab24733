/*
 * Forwards both calls unchanged, so task order, stopping and exception passing follow the shared
 * run_spread, and the core count is zorl's.
 */
#include "autodigitize/sewing/spread.hpp"

#include "base/spread.hpp"
#include "zorl/core/cores.hpp"

namespace tavelo::autodigitize::sewing {

bool run_spread(std::size_t count, unsigned threads, const std::function<void(std::size_t, bool)>& task,
                const std::function<bool(std::size_t)>& mine) {
  return tavelo::run_spread(count, threads, task, mine);
}

unsigned every_core() { return zorl::core::usable_cores(); }

}  // namespace tavelo::autodigitize::sewing
