// Run functions for the command table, and what they ask of the application. A run is
// told when an agent or a workflow script asks for it instead of a person in the window.
// A teller can't see the window, so a told run doesn't start while the window waits for
// the person, never leaves a dialog open, brings the application up to date before it
// answers, and fails with the text of an error notice the command posted. A run from the
// window just runs its body.
#pragma once

#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "zorl/commands/registry.hpp"

namespace zorl::commands::told {

using registry::Call;
using registry::Json;
using registry::Origin;
using registry::Reply;

// What told runs need of the application; it specialises this with:
//   static std::optional<std::string> error_since(const App&, std::size_t mark);
//       the text of the first error notice at or after `mark` of the notice list
//   static void settle(App&);                 brings the application up to date
//   static std::size_t notice_count(const App&);
//   static bool waiting_window(const App&);   a sheet, Preferences or the palette is open
//   static void close_waiting_windows(App&);
//   static constexpr std::string_view name;   the application's display name
// The notice list only grows during a told run: its length is the mark.
template <class App>
struct Told;

// The application's action executor; it specialises this with:
//   using Action = ...;
//   static void exec(App&, Action);   a failure shows as an error notice
template <class App>
struct Exec;

template <class App>
concept TellableApp = requires(App& app, const App& view, std::size_t mark) {
  { Told<App>::error_since(view, mark) } -> std::same_as<std::optional<std::string>>;
  Told<App>::settle(app);
  { Told<App>::notice_count(view) } -> std::convertible_to<std::size_t>;
  { Told<App>::waiting_window(view) } -> std::convertible_to<bool>;
  Told<App>::close_waiting_windows(app);
  { std::string_view(Told<App>::name) };
};

// Runs `body` on the application as the call's origin asks: from the window simply; told
// with the checks above. None on success, else the failure text.
template <TellableApp App, class Body>
  requires std::invocable<Body&, App&>
std::optional<std::string> told(App& app, const Call& call, Body&& body) {
  using T = Told<App>;
  if (call.origin == Origin::Window) {
    body(app);
    return std::nullopt;
  }
  if (T::waiting_window(app)) {
    return std::string(call.id) + " waits: a sheet or Preferences is open in " + std::string(T::name) + "'s window";
  }
  const std::size_t mark = T::notice_count(app);
  body(app);
  if (T::waiting_window(app)) {
    // What the body changed stays; only the dialog it opened goes.
    T::close_waiting_windows(app);
    return std::string(call.id) + " would open a dialog: it runs from the window";
  }
  T::settle(app);
  if (auto error = T::error_since(app, mark)) return error;
  return std::nullopt;
}

// A run function of a body taking the application and the call, under `told`.
template <TellableApp App, class Body>
  requires std::invocable<Body&, App&, const Call&>
typename registry::CommandSpec<App>::RunFn telling(Body body) {
  return [body = std::move(body)](App& app, const Call& call) mutable -> Reply {
    if (auto failure = told(app, call, [&](App& a) { body(a, call); })) return std::unexpected(std::move(*failure));
    return Json();
  };
}

// A run function that hands a copy of the action to the executor, told or not.
template <TellableApp App>
typename registry::CommandSpec<App>::RunFn does(typename Exec<App>::Action action) {
  return telling<App>([action = std::move(action)](App& app, const Call&) { Exec<App>::exec(app, action); });
}

// A run function for a body that opens a dialog: a teller is refused at once.
template <class App, class Body>
  requires std::invocable<Body&, App&, const Call&>
typename registry::CommandSpec<App>::RunFn window_only(Body body) {
  return [body = std::move(body)](App& app, const Call& call) mutable -> Reply {
    if (call.origin == Origin::Told) {
      return std::unexpected(std::string(call.id) + " opens a dialog: it runs from the window");
    }
    body(app, call);
    return Json();
  };
}

template <class App>
typename registry::CommandSpec<App>::RunFn dialog(typename Exec<App>::Action action) {
  return window_only<App>([action = std::move(action)](App& app, const Call&) { Exec<App>::exec(app, action); });
}

// The one-line form of a request: the id, then its params in compact JSON with names in
// ascending order when they are an object with members.
std::string trace_line(std::string_view id, const registry::Value& params);

}  // namespace zorl::commands::told
