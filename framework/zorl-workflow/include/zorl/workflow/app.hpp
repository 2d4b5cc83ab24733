// What the workflow library needs from the application it drives, as one concept: the
// checks and steps of the application's own, the operations the driver and the checks
// call, and the slot that holds the running workflow. Nothing else reaches the
// application. Every operation runs on the window's thread.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "zorl/core/json.hpp"

namespace zorl::workflow {

// A design point in millimetres, as scripts write it.
struct Point {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A window position in points.
struct ScreenPos {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const ScreenPos&, const ScreenPos&) = default;
};

// The running workflow over an application type (driver.hpp). Declared without a
// constraint so that an application can hold its own slot as a member.
template <class A>
class Workflow;

// The caller kind the driver passes to `run_command`; a person's menu picks and key chords
// use 0.
inline constexpr std::uint8_t workflow_caller = 2;

// What `parse_check` answers: an error text for the script line, or absent when the words
// are no check of the application's (the library's own checks are tried then), or the
// check.
template <class C>
using CheckParse = std::expected<std::optional<C>, std::string>;

// The application as the workflow library sees it.
//   Step, Check     the application's own steps and checks, plain values
//   parse_check     static: the words after "expect", already expanded, at least one
//   run_command     a command-table row, run as a menu pick would but with the caller kind;
//                   the reply or the failure's text
//   font, tool, front      absent when the application names none
//   check           a pass text or a failure text
//   toasts          the texts of the toasts now shown, in order
//   screen_at       where a design point lies in the window now; absent when the canvas
//                   cannot show it
//   object_count, selected_count, unsaved, open_documents   the front document's state;
//                   never fail
//   WORKFLOW        static: the application's slot for the optional running workflow
template <class A>
concept App = requires(A& app, std::span<const std::string> words, std::string_view id,
                       const core::json::Value& params, std::uint8_t kind, const typename A::Check& check,
                       Point at) {
  typename A::Step;
  typename A::Check;
  { A::parse_check(words) } -> std::same_as<CheckParse<typename A::Check>>;
  { app.run_command(id, params, kind) } -> std::same_as<std::expected<core::json::Value, std::string>>;
  { app.font() } -> std::same_as<std::optional<std::string>>;
  { app.tool() } -> std::same_as<std::optional<std::string>>;
  { app.check(check) } -> std::same_as<std::expected<std::string, std::string>>;
  { app.front() } -> std::same_as<std::optional<std::string>>;
  { app.toasts() } -> std::same_as<std::vector<std::string>>;
  { app.screen_at(at) } -> std::same_as<std::optional<ScreenPos>>;
  { app.object_count() } -> std::same_as<std::size_t>;
  { app.selected_count() } -> std::same_as<std::size_t>;
  { app.unsaved() } -> std::same_as<bool>;
  { app.open_documents() } -> std::same_as<std::size_t>;
  requires std::is_same_v<decltype(A::WORKFLOW(app)), std::optional<Workflow<A>>&>;
};

}  // namespace zorl::workflow
