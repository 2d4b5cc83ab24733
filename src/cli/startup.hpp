// What start-up decides before any mode runs: the argument list, whether the window
// opens or the command line runs, and the window's size from the environment.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo {

// The process arguments without the program's name, every one that begins with
// "-psn_" dropped (the session tag macOS adds when a program is opened from Finder).
std::vector<std::string> argument_list(int argc, const char* const* argv);

enum class Mode : unsigned char { Window, CommandLine };

// The window opens for an empty list, or when every argument names an existing design
// file (".tavel" or ".qdx", any ASCII case, links followed, not a folder); the first
// argument that does not sends the whole list to the command line.
Mode decide_mode(std::span<const std::string> args);
// One argument's test, for the decision above.
bool opens_in_window(std::string_view arg);

struct WindowSize {
  float width = 1440.0f;
  float height = 920.0f;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// `TAVELO_WINDOW`: "WIDTHxHEIGHT" split at the first lower-case x, each side trimmed and
// read as a decimal number. Absent, not UTF-8 or unreadable: the default, silently.
WindowSize parse_window_size(std::optional<std::string_view> value);

// What the window is opened with; every property not here is the GUI frame's default.
struct WindowDescription {
  std::string title = "Tavelo";
  WindowSize inner;
  WindowSize min_inner{980.0f, 640.0f};
  bool decorations = false;  // the system's own frame and title bar
  bool active = true;        // the window takes the focus when it opens
};

// The description from the window size, the stored "layout.system_title_bar" preference
// (none when never stored) and whether `TAVELO_BACKGROUND` is present at all.
WindowDescription window_description(WindowSize size, std::optional<bool> system_title_bar, bool background);

// Where the frame keeps its window state: `file_name` inside the folder `TAVELO_DATA_DIR`
// names, its value used unchanged (empty: relative to the working folder); none when the
// variable is absent, so the frame's own place applies.
std::optional<std::string> persistence_path(std::optional<std::string_view> data_dir, std::string_view file_name);

}  // namespace tavelo
