/*
 * Turns raw process input into plain values for start-up: arguments into a list and a mode, and
 * environment text into a window size and a state path. The functions share no state; the caller
 * passes in the environment values, and only opens_in_window touches the disk. Input that cannot
 * be used leads to a default or to the command line, not to an error.
 */
#include "cli/startup.hpp"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "cli/number.hpp"
#include "zorl/core/text.hpp"
#include "zorl/core/utf8.hpp"

namespace tavelo {

namespace {

bool ends_with_ascii_nocase(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  return zorl::core::ascii_iequals(text.substr(text.size() - ending.size()), ending);
}

// The name must be longer than the ending, so a file called just ".qdx" is not taken for a design.
bool design_name(std::string_view name) {
  for (const std::string_view ending : {std::string_view(".tavel"), std::string_view(".qdx")})
    if (name.size() > ending.size() && ends_with_ascii_nocase(name, ending)) return true;
  return false;
}

std::string_view trim(std::string_view text) {
  constexpr std::string_view blanks = " \t\n\v\f\r";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

}  // namespace

std::vector<std::string> argument_list(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (arg.starts_with("-psn_")) continue;
    args.emplace_back(arg);
  }
  return args;
}

bool opens_in_window(std::string_view arg) {
  const std::filesystem::path path{std::string(arg)};
  const std::string name = path.filename().string();
  // A path ending in "..", or only a root, has no file name.
  if (name.empty() || name == "..") return false;
  if (!design_name(name)) return false;
  // With an error_code, status reports an unreadable path as a value instead of throwing. A
  // failure and a missing file both answer false, which sends the list to the command line.
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (error || !std::filesystem::exists(status)) return false;
  return !std::filesystem::is_directory(status);
}

Mode decide_mode(std::span<const std::string> args) {
  for (const std::string& arg : args)
    if (!opens_in_window(arg)) return Mode::CommandLine;
  return Mode::Window;
}

WindowSize parse_window_size(std::optional<std::string_view> value) {
  const WindowSize fallback;
  if (!value || !zorl::core::utf8::valid(*value)) return fallback;
  const std::size_t x = value->find('x');
  if (x == std::string_view::npos) return fallback;
  // parse_decimal refuses blanks, so " 1200 x 800 " works only because of the trim. "1200x800x2"
  // leaves "800x2" as the height, which does not parse, and gives the fallback.
  const auto width = parse_decimal(trim(value->substr(0, x)));
  const auto height = parse_decimal(trim(value->substr(x + 1)));
  if (!width || !height) return fallback;
  const auto w = static_cast<float>(*width);
  const auto h = static_cast<float>(*height);
  // Beyond a float's range is as unreadable as a word.
  if (!std::isfinite(w) || !std::isfinite(h)) return fallback;
  return {w, h};
}

WindowDescription window_description(WindowSize size, std::optional<bool> system_title_bar, bool background) {
  WindowDescription description;
  description.inner = size;
  description.decorations = system_title_bar.value_or(false);
  description.active = !background;
  return description;
}

std::optional<std::string> persistence_path(std::optional<std::string_view> data_dir, std::string_view file_name) {
  if (!data_dir) return std::nullopt;
  // The path operator adds the separator; an absolute `file_name` would replace the folder
  // altogether.
  return (std::filesystem::path(std::string(*data_dir)) / std::string(file_name)).string();
}

}  // namespace tavelo
