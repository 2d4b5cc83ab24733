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
#include "fontgen/fontgen.hpp"
#include "pattern/pattern.hpp"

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
// preview, a machine file or the SVG stitch drawing. `name` goes into machine headers;
// `needles`, the needle of every colour block, into a DSB (none: needles in turn).
Status write_output(const pattern::Pattern& pattern, std::string_view path, std::string_view name,
                    std::span<const std::uint8_t> needles = {});

// ---- commands (the arguments after the command word) ----

Status convert(std::string_view in, std::string_view out_path, std::FILE* out);
Status export_design(std::string_view in, std::string_view out_path);

// ---- the font commands; `args` is the whole list, the command word included ----

// The letters make-font builds when `--chars` is not given (78 characters).
extern const std::string_view default_font_letters;
// The text preview-font lays out when `--text` is not given.
extern const std::string_view default_preview_text;

// What make-font asks the builder for: the font as written, `--chars`, `--name` (else
// the file's stem), `--license` and `--height` (else 10 mm).
fontgen::StitchFontRequest make_font_request(std::span<const std::string> args);
// "<n> letters of <name> at <height> mm → <dir>", the height in its shortest form.
std::string make_font_line(std::size_t letters, std::string_view name, double height, std::string_view dir);
// "<n> letters of <name> → <dir>", and how many elements were left out when any were.
std::string import_font_line(const fontgen::ImportSummary& summary, std::string_view dir);
// `--text` (else the default) with every backslash-n pair made a line break.
std::string preview_font_text(std::span<const std::string> args);

Status make_font(std::span<const std::string> args, std::FILE* out);
Status import_inkstitch_font(std::span<const std::string> args, std::FILE* out);
Status preview_font(std::span<const std::string> args);

}  // namespace tavelo
