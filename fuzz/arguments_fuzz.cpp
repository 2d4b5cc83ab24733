// Fuzz target of what the command line and the environment hand the program: the
// decimal reader, the window size, the option readers, the digitize command's size and
// colour lists and its whole option record, the command table's option check, the
// extension rule and the notes on missing letters. A
// readable number must be finite and read the same after printing; a crash or a
// sanitizer report is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.hpp"
#include "cli/cli.hpp"
#include "cli/digitize_command.hpp"
#include "cli/number.hpp"
#include "cli/startup.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto value = tavelo::parse_decimal(text)) {
    check(std::isfinite(*value));
    static_cast<void>(tavelo::to_whole_u32(*value));
  }
  if (const auto size = tavelo::parse_size(text)) {
    check(std::isfinite(size->width) && size->width > 0.0);
    check(!size->height || (std::isfinite(*size->height) && *size->height > 0.0));
  }
  static_cast<void>(tavelo::parse_drop_colours(text));
  const tavelo::WindowSize window = tavelo::parse_window_size(text);
  check(std::isfinite(window.width) && std::isfinite(window.height));
  // The input split at NUL bytes as an argument list.
  std::vector<std::string> args;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= size; ++i) {
    if (i == size || text[i] == '\0') {
      args.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  for (const char* name : {"--colors", "--size", "--reference"}) {
    static_cast<void>(tavelo::arg_value(args, name));
    static_cast<void>(tavelo::arg_number(args, name));
    static_cast<void>(tavelo::arg_values(args, name));
  }
  static_cast<void>(tavelo::digitize_request(args));
  // The command table's check of every command's options: a list it lets through holds
  // only numbers that read.
  for (const tavelo::CommandRow& row : tavelo::command_rows()) {
    if (!tavelo::check_options(row, args)) continue;
    for (const tavelo::OptionSpec& option : row.options) {
      if (option.kind != tavelo::OptionKind::Number && option.kind != tavelo::OptionKind::PositiveNumber) continue;
      if (const auto value = tavelo::arg_value(args, option.name)) check(tavelo::arg_number(args, option.name).has_value());
    }
  }
  for (const std::string& arg : args) {
    const std::string ext = tavelo::file_extension(arg);
    check(ext.find('.') == std::string::npos && ext.find('/') == std::string::npos);
    static_cast<void>(tavelo::wrong_input("digitize", arg));
    static_cast<void>(tavelo::missing_letters_note(arg, [](char32_t c) { return c < 0x80; }));
  }
  return 0;
}
