// The three views agents read of the application ("design", "objects" and "hoop"): their
// descriptions for the control layer and the number and colour forms every view shares.
// The builders themselves are `App::design_view`, `App::objects_view` and `App::hoop_view`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zorl/control/methods.hpp"
#include "zorl/core/json.hpp"

namespace tavelo::app {
namespace agents {

// "#rrggbb" in lower case.
std::string hex(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Millimetres as agents get them: rounded to two decimals, half away from zero; none for a
// value that is not finite, or that rounding would take out of range.
std::optional<double> round_mm(double mm);

// Objects listed without a "limit", and failing checks listed at most.
inline constexpr std::size_t default_objects_limit = 200;
inline constexpr std::size_t max_listed_checks = 20;

// The objects view's "limit": a non-negative JSON integer in an object, else the default.
// The control layer has checked the bounds already; nothing here fails.
std::size_t objects_limit(const zorl::core::json::Value& params);

// The views in the order agents are offered them: design, objects, hoop.
std::vector<zorl::control::protocol::View> views();

}  // namespace agents
}  // namespace tavelo::app
