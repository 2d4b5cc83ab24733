// The design window's start: what the program entry reads from the environment and the
// command line, the window host's options made of it, and the run itself, whose creation
// callback builds the application on the window's thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zorl/core/error.hpp"
#include "zorl/gui_window/window.hpp"

namespace tavelo::app::shell {

// What start-up hands the window: the design files to open, in order, and the three
// environment variables as they were found (none when absent).
struct Launch {
  std::vector<std::string> files;
  bool background = false;                      // `TAVELO_BACKGROUND` present, whatever its value
  std::optional<std::string_view> window_size;  // `TAVELO_WINDOW`
  std::optional<std::string_view> data_dir;     // `TAVELO_DATA_DIR`
};

// The window state file's name inside `TAVELO_DATA_DIR`.
inline constexpr std::string_view window_state_file = "window.json";

// The host's options: the title "Tavelo", the size from `TAVELO_WINDOW`, the minimum size,
// the program's icon at 256 pixels, the system's decorations exactly when the stored
// "layout.system_title_bar" preference is on, the focus unless in the background, and the
// window state kept in the data folder `TAVELO_DATA_DIR` names (none without it).
zorl::gui::WindowOptions window_options(const Launch& launch, std::optional<bool> system_title_bar);

// The creation callback: the product's look on the new window's context, then the
// application state built on it.
std::unique_ptr<zorl::gui::FrameApp> create_window_app(zorl::gui::Context& ctx);

// Resolves the data folder, queues the files, reads the library's title bar preference and
// runs the window until it closes. Without a display it fails with the host's sentence.
zorl::core::Status run_window(const Launch& launch);

}  // namespace tavelo::app::shell
