// The command-line tool: the dispatcher with its usage text, the option readers every
// command shares, the output chosen by a file's extension, and the commands.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "stitch/plan/pattern/pattern.hpp"

namespace tavelo {

// The failure message of every misuse, on one line.
extern const std::string_view usage_text;

// Runs the command named by the first argument (the program's own name is not in the
// list). Success output goes to `out`; nothing is ever written to standard error: the
// caller prints a failure's message.
Status cli(std::span<const std::string> args, std::FILE* out = stdout);

// ---- option readers; each looks at the whole list, the command word included ----

// The argument after the first one equal to `name`; none when there is no match or the
// first match is last. A later occurrence is never looked at.
std::optional<std::string> arg_value(std::span<const std::string> args, std::string_view name);
// `arg_value` read by `parse_decimal`; an unreadable value counts as none.
std::optional<double> arg_number(std::span<const std::string> args, std::string_view name);
bool has_arg(std::span<const std::string> args, std::string_view name);
// The argument after every occurrence of `name`, in order.
std::vector<std::string> arg_values(std::span<const std::string> args, std::string_view name);

// ---- output ----

// The text after the last dot of the path's file name when that dot is not the name's
// first character; empty when there is none or the name is not UTF-8. As written.
std::string file_extension(std::string_view path);

// Writes `bytes` to `path`, replacing a file there; a failure to open, write or close
// answers "could not write <path>: <system words>".
Status write_file(std::string_view path, std::string_view bytes);

// The pattern in the kind the path's extension names (ASCII letter case ignored): a PNG
// preview, a machine file or the SVG stitch drawing. `name` goes into machine headers.
Status write_output(const stitch::plan::Pattern& pattern, std::string_view path, std::string_view name);

// ---- commands (the arguments after the command word) ----

Status convert(std::string_view in, std::string_view out_path, std::FILE* out);
Status export_design(std::string_view in, std::string_view out_path);

}  // namespace tavelo
