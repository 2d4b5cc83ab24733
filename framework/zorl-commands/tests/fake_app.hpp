// A small application for the command tests: a notice list, the three windows that make
// the main window wait, a settle counter and a log of what actions ran.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zorl/commands/told.hpp"

namespace fake {

struct Notice {
  std::string text;
  bool error = false;
};

struct App {
  std::vector<Notice> notices;
  bool sheet = false;
  bool preferences = false;
  bool palette = false;
  int settles = 0;
  int value = 0;
  std::vector<std::string> ran;
};

}  // namespace fake

template <>
struct zorl::commands::told::Told<fake::App> {
  static std::optional<std::string> error_since(const fake::App& app, std::size_t mark) {
    for (std::size_t i = mark; i < app.notices.size(); ++i) {
      if (app.notices[i].error) return app.notices[i].text;
    }
    return std::nullopt;
  }
  static void settle(fake::App& app) { ++app.settles; }
  static std::size_t notice_count(const fake::App& app) { return app.notices.size(); }
  static bool waiting_window(const fake::App& app) { return app.sheet || app.preferences || app.palette; }
  static void close_waiting_windows(fake::App& app) { app.sheet = app.preferences = app.palette = false; }
  static constexpr std::string_view name = "Tavelo";
};

// Actions are texts: "error:…" posts an error notice, "note:…" a plain one, "sheet"
// opens a sheet; every action is logged.
template <>
struct zorl::commands::told::Exec<fake::App> {
  using Action = std::string;
  static void exec(fake::App& app, Action action) {
    app.ran.push_back(action);
    if (action.starts_with("error:")) app.notices.push_back({action.substr(6), true});
    if (action.starts_with("note:")) app.notices.push_back({action.substr(5), false});
    if (action == "sheet") app.sheet = true;
    ++app.value;
  }
};
