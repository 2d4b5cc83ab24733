// The application's side of told runs and of action rows: how a told run waits for the
// window, marks the toast list, settles the design and reads the first error toast, and
// how an action row hands its action to `exec`.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/state/core/app.hpp"
#include "app/state/core/menu_action.hpp"
#include "zorl/commands/told.hpp"
#include "app/state/commands/exec.hpp"

template <>
struct zorl::commands::told::Told<tavelo::app::App> {
  // The text of the first error toast at or after `mark`; none when there is none or
  // the mark is at or past the end. Toasts only expire at the frame's toast step, after
  // the command pass, so the list only grows between the mark and the answer.
  static std::optional<std::string> error_since(const tavelo::app::App& app, std::size_t mark);
  // Stitch blocks and the plan of the front document brought up to date.
  static void settle(tavelo::app::App& app);
  static std::size_t notice_count(const tavelo::app::App& app) { return app.toasts.size(); }
  // A sheet, the preferences window (a sheet kind of its own) or the command palette.
  static bool waiting_window(const tavelo::app::App& app);
  static void close_waiting_windows(tavelo::app::App& app);
  static constexpr std::string_view name = "Tavelo";
};

template <>
struct zorl::commands::told::Exec<tavelo::app::App> {
  using Action = tavelo::app::MenuAction;
  static void exec(tavelo::app::App& app, Action action) { tavelo::app::exec(app, action); }
};
