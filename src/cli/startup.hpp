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

}  // namespace tavelo
