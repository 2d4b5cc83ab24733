// The three views agents read of the application ("design", "objects" and "hoop"): their
// descriptions for the control layer and the number and colour forms every view shares.
// The builders themselves are `design_view`, `objects_view` and `hoop_view` below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zorl/control/methods.hpp"
#include "zorl/core/json.hpp"

namespace zorl::commands::registry {
class Json;
}

namespace tavelo::app {

class App;

// The views agents read, built anew from the state on each call: the front design with
// its plan's figures and every open design, its first `limit` objects, and its hoop with
// the machine and the export choices.
zorl::commands::registry::Json design_view(const App& app);
zorl::commands::registry::Json objects_view(const App& app, std::size_t limit);
zorl::commands::registry::Json hoop_view(const App& app);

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
