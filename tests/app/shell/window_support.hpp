// What the window tests share: a data folder of their own, so no run sees another's
// settings, and one run of the real window with a scripted app that leaves the saved
// window layout alone.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "app/shell/window.hpp"
#include "ui/ui.hpp"
#include "zorl/gui_window/window.hpp"

namespace tavelo::app::shell::window_support {

// <temp>/tavelo-<name>-<pid>, made and set as the data folder, with the look's hooks in
// place; `fresh` empties what an earlier run left there. Unless `first_start`, the folder
// holds a library whose setup is done, so the window greets with no sheet.
inline std::filesystem::path data_dir(std::string_view name, bool fresh = false, bool first_start = false) {
  const auto data =
      std::filesystem::temp_directory_path() / ("tavelo-" + std::string(name) + "-" + std::to_string(::getpid()));
  if (fresh) std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  if (!first_start && !std::filesystem::exists(data / "library.json")) {
    std::ofstream(data / "library.json") << "{\"setup_done\": true}\n";
  }
  ::setenv("TAVELO_DATA_DIR", data.c_str(), 1);
  ui::kit::look::register_hooks();
  return data;
}

// Opens the window with the app `create` makes and runs it until it closes.
inline zorl::core::Status run(const zorl::gui::AppCreator& create) {
  Launch launch;
  zorl::gui::WindowOptions options = window_options(launch, std::nullopt);
  options.persistence_file.reset();
  return zorl::gui::WindowHost(options).run(create);
}

}  // namespace tavelo::app::shell::window_support
