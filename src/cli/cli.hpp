// The command-line tool: one table of commands (which gives the usage text, the dispatch
// and the refusal of options a command does not take), the option readers every command
// shares, the output chosen by a file's extension, and the commands.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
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
// list). Results go to `out`; progress and notes on the work, which a person watching
// should see but a script reading `out` must not, go to `notes`. A failure is never
// written: it is the answer, which the caller prints.
Status cli(std::span<const std::string> args, std::FILE* out = stdout, std::FILE* notes = stderr);

// What a command is run with: the whole argument list (the command word included) and
// the two streams of `cli`.
struct Invocation {
  std::span<const std::string> args;
  std::FILE* out = stdout;
  std::FILE* notes = stderr;
};

enum class OptionKind : std::uint8_t {
  Flag,            // no value
  Text,            // the next argument, as written
  Number,          // the next argument, a decimal number
  PositiveNumber,  // a decimal number above zero
};

struct OptionSpec {
  std::string_view name;
  OptionKind kind = OptionKind::Text;
  std::string_view takes;  // for numbers: what the value is, for the refusal ("an angle in degrees")
};

// One command of the tool. A command without `run` is listed but answers that it is not
// available yet.
struct CommandRow {
  std::string_view word;
  std::size_t at_least = 0;  // arguments after the word
  std::string_view usage;    // its alternative in the usage text
  std::span<const OptionSpec> options;
  Status (*run)(const Invocation&) = nullptr;
};

// Every command, in the order of the usage text.
std::span<const CommandRow> command_rows();

// The options of the list that the row does not take, and number values that do not
// read (or are not above zero where a positive one is asked for), as one sentence each.
// A value option takes the argument after it, whatever it looks like; only the first
// occurrence of a number option is read, so only that one is checked.
Status check_options(const CommandRow& row, std::span<const std::string> args);

// ---- option readers; each looks at the whole list, the command word included ----

// The argument after the first one equal to `name`; none when there is no match or the
// first match is last. A later occurrence is never looked at.
std::optional<std::string> arg_value(std::span<const std::string> args, std::string_view name);
// `arg_value` read by `parse_decimal`; an unreadable value counts as none (the table's
// check has refused it before a command runs).
std::optional<double> arg_number(std::span<const std::string> args, std::string_view name);
bool has_arg(std::span<const std::string> args, std::string_view name);
// The argument after every occurrence of `name`, in order.
std::vector<std::string> arg_values(std::span<const std::string> args, std::string_view name);

// "a", "a and b", "a, b and c": the items in order, the last two joined by `last`
// (" and ", " or ").
std::string join_list(std::span<const std::string> items, std::string_view last);

// ---- output ----

// The bytes after the last dot of the path's file name when that dot is not the name's
// first character; empty when there is none. As written, whatever the encoding: a file
// name need not be UTF-8.
std::string file_extension(std::string_view path);

// Whether `path` can take an output before any work is done for it: its folder exists
// and is a folder, and what is there already (links followed) is a regular file. The
// refusal is "could not write <path>: <why>".
Status output_ready(std::string_view path);

// Refuses an output that is the input itself, the same file once links are resolved,
// before the output replaces what the command reads.
Status not_the_input(std::string_view in, std::string_view out);

// Replaces the file at `path` with `bytes` through a temporary file renamed over it, so
// that a failure (or a kill) leaves the previous file whole. The folder must exist.
Status write_file(std::string_view path, std::string_view bytes);

// Whether the path's extension names a kind `write_output` writes: "unknown output
// format .<ext>" when not.
Status output_kind_known(std::string_view path);

// The pattern in the kind the path's extension names (ASCII letter case ignored): a PNG
// preview, a machine file or the SVG stitch drawing. `name` goes into machine headers;
// `needles`, the needle of every colour block, into a DSB (none: needles in turn).
Status write_output(const pattern::Pattern& pattern, std::string_view path, std::string_view name,
                    std::span<const std::uint8_t> needles = {});

// The sentence for an input that is the wrong kind of file for `command` and names the
// command that takes it ("export reads a design file (.tavel); convert reads machine
// files"); none when the extension does not name a kind another command reads.
std::optional<std::string> wrong_input(std::string_view command, std::string_view path);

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
// The default preview text kept to the letters `has_letter` knows: every line without the
// characters the font lacks (runs of spaces closed up, none at either end), the lines
// left empty dropped. When none of the default's letters is known, `letters` (the
// font's own, in order) in lines of at most 13.
std::string preview_text_for(const std::function<bool(char32_t)>& has_letter, std::span<const char32_t> letters);
// The note on the characters of `text` that `has_letter` does not know, each once, in
// the order they first appear; white space is no letter and never missing. None when
// every character has its letter.
std::optional<std::string> missing_letters_note(std::string_view text,
                                                const std::function<bool(char32_t)>& has_letter);

Status make_font(std::span<const std::string> args, std::FILE* out);
Status import_inkstitch_font(std::span<const std::string> args, std::FILE* out);
Status preview_font(std::span<const std::string> args, std::FILE* notes);

}  // namespace tavelo
