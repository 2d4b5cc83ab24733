/*
 * Runs one command line: cli hands the words to run_command, which finds the command's row in a
 * table, has check_options test the options against it and calls the row's function. The usage
 * text is built from the same table at compile time. The words keep the command at index 0, so
 * positional arguments start at args[1] and options are looked up by name. convert, export_design
 * and preview_font check the output path before they build the output. Failures travel back as a
 * Status with the sentence to show, and nothing here prints them.
 */
#include "cli/cli.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

#include <fmt/format.h>
#include <unistd.h>

#include "cli/bench_command.hpp"
#include "cli/bundle.hpp"
#include "cli/sheet.hpp"
#include "cli/digitize_command.hpp"
#include "cli/icon.hpp"
#include "cli/number.hpp"
#include "cli/vision_command.hpp"
#include "design/design.hpp"
#include "project/project.hpp"
#include "formats/cut_lines.hpp"
#include "formats/formats.hpp"
#include "lettering/lettering.hpp"
#include "preview/preview.hpp"
#include "product/tavelo.hpp"
#include "stitch/plan/plan.hpp"
#include "zorl/core/text.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/product/files.hpp"
#include "stitch/stitch.hpp"

namespace tavelo {

namespace {

namespace fs = std::filesystem;
using zorl::core::ascii_lower;

// ---- the command table ----

constexpr OptionSpec digitize_options[] = {
    {"--preset", OptionKind::Text, {}},
    {"--colors", OptionKind::Number, "a number of thread colours"},
    {"--width", OptionKind::Number, "a width in mm"},
    {"--spacing", OptionKind::Number, "a row spacing in mm"},
    {"--angle", OptionKind::Number, "an angle in degrees"},
    {"--underlap", OptionKind::Number, "a length in mm"},
    {"--fabric", OptionKind::Text, {}},
    {"--chart", OptionKind::Text, {}},
    {"--keep-background", OptionKind::Flag, {}},
    {"--smooth-joins", OptionKind::Flag, {}},
    {"--drop", OptionKind::Text, {}},
    {"--vision-background", OptionKind::Flag, {}},
    {"--lettering", OptionKind::Flag, {}},
    {"--patch", OptionKind::Text, {}},
    {"--size", OptionKind::Text, {}},
    {"--border", OptionKind::Text, {}},
};
// These phrases complete the message of check_options: "--height 0" is answered with "--height
// takes a letter height in mm above 0, not "0"".
constexpr std::string_view letter_height = "a letter height in mm above 0";
// --chars and --license are read but, as rarely needed, not shown in the usage text.
constexpr OptionSpec make_font_options[] = {
    {"--height", OptionKind::PositiveNumber, letter_height},
    {"--name", OptionKind::Text, {}},
    {"--chars", OptionKind::Text, {}},
    {"--license", OptionKind::Text, {}},
};
constexpr OptionSpec preview_font_options[] = {
    {"--text", OptionKind::Text, {}},
    {"--height", OptionKind::PositiveNumber, letter_height},
};
constexpr OptionSpec icon_options[] = {{"--size", OptionKind::Number, "a size in pixels"}};
constexpr OptionSpec bench_options[] = {{"--reference", OptionKind::Text, {}}, {"--baseline", OptionKind::Text, {}}};
constexpr OptionSpec vision_options[] = {{"--mask", OptionKind::Text, {}}};
// run_command turns the mcp row away for its null function before check_options could look at
// these.
constexpr OptionSpec mcp_options[] = {
    {"--window", OptionKind::Flag, {}},
    {"--headless", OptionKind::Flag, {}},
    {"--port", OptionKind::Number, "a port number"},
};

// The one list of commands: the usage text is made from it in this order (bench-digitize
// before vision), and the dispatcher finds a command's row, its options and its run here.
// `mcp` belongs to agent control: the process entry hands it over before the tool is
// reached, so its row is only the usage's, and the tool itself takes it as an unknown word.
constexpr CommandRow rows[] = {
    {"digitize", 2,
     "digitize <image> <out> [--preset logo|line-art|photo] [--colors N] [--width MM] [--spacing MM] [--angle DEG] "
     "[--underlap MM] [--fabric NAME] [--chart NAME] [--keep-background] [--smooth-joins] [--drop RRGGBB,...] "
     "[--vision-background] [--lettering] [--patch auto|on|off] [--size W[xH][in]] [--border satin|merrow]",
     digitize_options, [](const Invocation& c) { return digitize_command(c.args, c.out, c.notes); }},
    {"convert", 2, "convert <in> <out>", {}, [](const Invocation& c) { return convert(c.args[1], c.args[2], c.out); }},
    {"export", 2, "export <in.tavel> <out>", {},
     [](const Invocation& c) { return export_design(c.args[1], c.args[2]); }},
    {"fixtures", 1, "fixtures <dir>", {},
     [](const Invocation& c) { return write_fixtures(c.args[1], c.out, {std::string(product().version), {}}); }},
    {"make-font", 2, "make-font <font.ttf> <dir> [--height MM] [--name NAME]", make_font_options,
     [](const Invocation& c) { return make_font(c.args, c.out); }},
    {"import-inkstitch-font", 2, "import-inkstitch-font <folder> <dir>", {},
     [](const Invocation& c) { return import_inkstitch_font(c.args, c.out); }},
    {"preview-font", 2, "preview-font <dir> <out.png> [--text T] [--height MM]", preview_font_options,
     [](const Invocation& c) { return preview_font(c.args, c.notes); }},
    {"icon", 1, "icon <out.png> [--size PX]", icon_options,
     [](const Invocation& c) { return icon_command(c.args, c.args[1]); }},
    {"bench-digitize", 2, "bench-digitize <cases-dir> <out-dir> [--reference PACKAGE ...] [--baseline DIR]",
     bench_options, [](const Invocation& c) { return bench_digitize(c.args, c.out); }},
    {"vision", 1, "vision <image> [--mask out.png]", vision_options,
     [](const Invocation& c) { return vision_command(c.args, c.args[1], c.out); }},
    {"mcp", 0, "mcp [--window | --headless | --port N]", mcp_options, nullptr},
};

// Joins the rows' usage strings with " | " into a fixed buffer and returns it with the length
// used. It is evaluated at compile time, where a write past the buffer is an error, so a table
// that outgrows 1024 characters stops the build and calls for a larger array.
constexpr auto build_usage() {
  std::array<char, 1024> text{};
  std::size_t n = 0;
  auto put = [&](std::string_view s) {
    for (const char c : s) text[n++] = c;
  };
  put("usage: tavelo [");
  bool first = true;
  for (const CommandRow& row : rows) {
    if (!first) put(" | ");
    first = false;
    put(row.usage);
  }
  put("]");
  return std::pair{text, n};
}

// Has static storage, which usage_text needs because it is a view into this buffer.
constexpr auto usage_storage = build_usage();

// Names must match as a whole: "--width=40" is not found, and check_options then reports it as
// unknown.
const OptionSpec* find_option(const CommandRow& row, std::string_view name) {
  for (const OptionSpec& option : row.options)
    if (option.name == name) return &option;
  return nullptr;
}

// "--a, --b or --c".
std::string option_list(std::span<const OptionSpec> options) {
  std::vector<std::string> names;
  for (const OptionSpec& option : options) names.emplace_back(option.name);
  return join_list(names, " or ");
}

// ---- outputs ----

// Machine files far beyond any real design are refused before they are read.
constexpr std::uintmax_t max_machine_file_bytes = std::uintmax_t{128} << 20;

// Where the Stitch records of the preview image sit on the light page colour.
constexpr float png_pixels_per_mm = 12.0f;
constexpr Rgb png_background{236, 232, 224};

std::string file_name_of(std::string_view path) { return fs::path(std::string(path)).filename().string(); }

// An extension as a message shows it: a name need not be UTF-8, a message must be.
std::string shown(std::string_view text) { return zorl::core::utf8::lossy(text); }

// Gives the system's wording for an errno value, so refusals decided here read like those of a
// failed system call.
std::string os_words(int error) { return std::system_category().message(error); }

enum class FileKind : std::uint8_t { Other, Machine, Image, Design, Drawing };

// Judges by the extension alone, in either letter case, and does not open the file: "LOGO.PNG"
// counts as an image whatever it contains. The result serves to word a hint, not to choose a
// reader.
FileKind kind_of(std::string_view path) {
  const std::string ext = ascii_lower(file_extension(path));
  if (ext == "tavel" || ext == "qdx") return FileKind::Design;
  for (const std::string_view image : {"png", "jpg", "jpeg", "bmp", "gif", "webp"})
    if (ext == image) return FileKind::Image;
  // The SVG writer draws stitches; no command reads an SVG as a machine file, and the
  // window imports SVG drawings.
  if (ext == "svg") return FileKind::Drawing;
  if (const auto format = formats::from_ext(ext); format && *format != formats::Format::Svg) return FileKind::Machine;
  return FileKind::Other;
}

// The DST a worksheet written on its own goes with: the sheet's name with ".dst" for
// its extension, a "name.worksheet.html" belonging to "name.dst" as in the bundles.
std::string sheet_machine_file(std::string_view sheet_path) {
  std::string stem = zorl::core::utf8::lossy(fs::path(std::string(sheet_path)).filename().stem().string());
  constexpr std::string_view worksheet = ".worksheet";
  // "logo.worksheet.html" has the stem "logo.worksheet" and ends as "logo.dst", as "logo.html"
  // does. The length test keeps a stem that is nothing but ".worksheet" from becoming empty.
  if (stem.size() > worksheet.size() && stem.ends_with(worksheet)) stem.resize(stem.size() - worksheet.size());
  return stem + ".dst";
}

}  // namespace

const std::string_view usage_text{usage_storage.first.data(), usage_storage.second};

std::span<const CommandRow> command_rows() { return rows; }

// Goes over the words twice: first for unknown options, then for number options whose value is no
// number. It runs before the command, so the commands can take a given number as valid.
Status check_options(const CommandRow& row, std::span<const std::string> args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (const OptionSpec* option = find_option(row, args[i])) {
      if (option->kind != OptionKind::Flag) ++i;  // its value, whatever it looks like
      continue;
    }
    // Words without two leading dashes pass as positional arguments, so "-5" or a file name is
    // left for the command to judge.
    if (!args[i].starts_with("--")) continue;
    if (row.options.empty())
      return fail_with(fmt::format("unknown option \"{}\": {} takes no options", shown(args[i]), row.word));
    return fail_with(
        fmt::format("unknown option \"{}\": {} takes {}", shown(args[i]), row.word, option_list(row.options)));
  }
  for (const OptionSpec& option : row.options) {
    if (option.kind != OptionKind::Number && option.kind != OptionKind::PositiveNumber) continue;
    // Looks at the first occurrence, the same one arg_number returns later. An option standing
    // last has no value and counts as not given.
    const auto value = arg_value(args, option.name);
    if (!value) continue;
    const auto number = parse_decimal(*value);
    // The negated comparison refuses zero and negative values and would also refuse a NaN.
    if (!number || (option.kind == OptionKind::PositiveNumber && !(*number > 0.0)))
      return fail_with(fmt::format("{} takes {}, not \"{}\"", option.name, option.takes, shown(*value)));
  }
  return {};
}

std::string join_list(std::span<const std::string> items, std::string_view last) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The last joint gets the special word, so two items give "a or b" and three give "a, b or c".
    // One item stands alone, and an empty list gives an empty text.
    if (i > 0) text += i + 1 == items.size() ? last : std::string_view(", ");
    text += items[i];
  }
  return text;
}

// The first occurrence decides. The following word is taken as the value whatever it looks like,
// even another option's name, which matches how check_options skips it.
std::optional<std::string> arg_value(std::span<const std::string> args, std::string_view name) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != name) continue;
    if (i + 1 < args.size()) return args[i + 1];
    return std::nullopt;
  }
  return std::nullopt;
}

// Answers nothing both for a missing option and for a value that is no number. For options the
// table marks as numbers, check_options has already refused the second case.
std::optional<double> arg_number(std::span<const std::string> args, std::string_view name) {
  const auto value = arg_value(args, name);
  if (!value) return std::nullopt;
  return parse_decimal(*value);
}

bool has_arg(std::span<const std::string> args, std::string_view name) {
  for (const std::string& arg : args)
    if (arg == name) return true;
  return false;
}

std::vector<std::string> arg_values(std::span<const std::string> args, std::string_view name) {
  std::vector<std::string> values;
  // Stops one word early so that a name standing last, with no value after it, is passed over.
  // "--reference a --reference b" gives a and b in that order.
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == name) values.push_back(args[i + 1]);
  return values;
}

// Looks at the file name alone, so a dot in a folder's name does not count. "a.tar.gz" gives "gz",
// while "logo." and the hidden name ".tavel" give nothing. The letter case is kept, so callers
// that compare must lower it.
std::string file_extension(std::string_view path) {
  const std::string name = file_name_of(path);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

// Tells whether a file could be written at this path, without creating anything. Commands ask
// early so that a bad path fails before the long work, and write_file asks again because the
// folder may have changed by then.
Status output_ready(std::string_view path) {
  const auto refuse = [&](std::string_view why) {
    return fail_with(fmt::format("could not write {}: {}", shown(path), why));
  };
  const fs::path target{std::string(path)};
  fs::path folder = target.parent_path();
  // A bare name such as "out.dst" has no parent path and means the current folder.
  if (folder.empty()) folder = ".";
  std::error_code ec;
  const fs::file_status in = fs::status(folder, ec);
  // A folder that could not be examined reports the system's own reason, such as a missing
  // permission; one that is not there gets the usual wording.
  if (!fs::exists(in)) return refuse(ec && ec != std::errc::no_such_file_or_directory ? ec.message() : os_words(ENOENT));
  if (!fs::is_directory(in)) return refuse(os_words(ENOTDIR));
  // A device or a pipe would be replaced by a file, not written to.
  const fs::file_status there = fs::status(target, ec);
  if (fs::is_directory(there)) return refuse(os_words(EISDIR));
  if (fs::exists(there) && !fs::is_regular_file(there)) return refuse("it is not a regular file");
  // The permission asked for is the folder's, since adding or replacing an entry needs write and
  // search rights there. errno must be read before another call can change it.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return refuse(os_words(errno));
  return {};
}

// Compares the files and not their names, so "./a.dst" or a link to the input is recognised too.
// An output that does not exist yet cannot be the input, and the error that may bring is ignored.
Status not_the_input(std::string_view in, std::string_view out) {
  std::error_code ec;
  if (fs::equivalent(fs::path(std::string(in)), fs::path(std::string(out)), ec) && !ec)
    return fail_with(fmt::format("the output {} is the input itself; give the output another name", shown(out)));
  return {};
}

Status write_file(std::string_view path, std::string_view bytes) {
  if (auto ready = output_ready(path); !ready) return ready;
  return zorl::product::write_atomic(fs::path(std::string(path)), bytes);
}

// PNG is named here because pictures are written by the preview renderer and not by a stitch
// format. Callers ask before loading anything, so a mistyped extension fails at once.
Status output_kind_known(std::string_view path) {
  const std::string ext = ascii_lower(file_extension(path));
  if (ext == "png" || formats::from_ext(ext)) return {};
  return fail_with(fmt::format("unknown output format .{}", shown(ext)));
}

// Chooses the writer by the output's extension. The pattern's name and the needle numbers reach
// the stitch formats; the PNG branch uses neither.
Status write_output(const pattern::Pattern& pattern, std::string_view path, std::string_view name,
                    std::span<const std::uint8_t> needles) {
  if (auto known = output_kind_known(path); !known) return known;
  const std::string ext = ascii_lower(file_extension(path));
  if (ext == "png") {
    const preview::Image image = preview::render(pattern, png_pixels_per_mm, png_background);
    return encode_image(image.rgba, image.width, image.height, 4, std::string(path));
  }
  formats::WriteOptions options;
  options.needles.assign(needles.begin(), needles.end());
  // The format can be dereferenced because output_kind_known has passed and PNG has already been
  // handled above.
  auto bytes = formats::write(*formats::from_ext(ext), pattern, name, options);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return write_file(path, {reinterpret_cast<const char*>(bytes->data()), bytes->size()});
}

// Looks for a better answer than "unknown format" when the input belongs to another command, and
// names that command. Nothing is returned when the kind fits or is unknown, so callers need a
// message of their own to fall back on.
std::optional<std::string> wrong_input(std::string_view command, std::string_view path) {
  constexpr std::string_view machine_files = "machine files (DST, DSB, EXP, PES, PEC or JEF)";
  const FileKind kind = kind_of(path);
  // Drawings come first because the advice is the same for the commands; a command other than
  // convert or export gets the wording for digitize.
  if (kind == FileKind::Drawing) {
    const std::string_view reads = command == "convert"  ? "convert reads machine files (DST, DSB, EXP, PES, PEC or JEF)"
                                   : command == "export" ? "export reads a design file (.tavel)"
                                                         : "digitize reads images (PNG, JPEG, BMP, GIF or WebP)";
    return fmt::format("{}; an SVG drawing is imported in the design window (Import artwork)", reads);
  }
  if (command == "convert") {
    if (kind == FileKind::Image) return fmt::format("convert reads {}; digitize turns images into designs", machine_files);
    if (kind == FileKind::Design)
      return fmt::format("convert reads {}; export turns a design file (.tavel) into one", machine_files);
  } else if (command == "export") {
    if (kind == FileKind::Machine) return "export reads a design file (.tavel); convert reads machine files";
    if (kind == FileKind::Image) return "export reads a design file (.tavel); digitize turns images into designs";
  } else if (command == "digitize") {
    constexpr std::string_view images = "images (PNG, JPEG, BMP, GIF or WebP)";
    if (kind == FileKind::Machine) return fmt::format("digitize reads {}; convert reads machine files", images);
    if (kind == FileKind::Design) return fmt::format("digitize reads {}; export reads design files", images);
  }
  return std::nullopt;
}

Status convert(std::string_view in, std::string_view out_path, std::FILE* out) {
  const std::string ext = file_extension(in);
  const auto kind = formats::from_ext(ext);
  // SVG is a known format, but for writing, so it is refused as an input here.
  if (!kind || *kind == formats::Format::Svg) {
    if (auto hint = wrong_input("convert", in)) return fail_with(std::move(*hint));
    return fail_with(fmt::format("unknown input format .{}", shown(ext)));
  }
  // The three checks run before the input is read: a known format, a writable place, and an output
  // that is not the input. The last keeps the source file from being replaced by its own
  // conversion.
  if (auto known = output_kind_known(out_path); !known) return known;
  if (auto ready = output_ready(out_path); !ready) return ready;
  if (auto distinct = not_the_input(in, out_path); !distinct) return distinct;
  auto text = zorl::product::read_whole_file(fs::path(std::string(in)), max_machine_file_bytes);
  if (!text) return std::unexpected(std::move(text.error().error));
  const auto* data = reinterpret_cast<const std::uint8_t*>(text->data());
  auto read = formats::read_from(*kind, {data, text->size()}, 0);
  if (!read) return std::unexpected(std::move(read.error()));
  // Gives the file's memory back before the output is built; clear() would keep the allocation.
  std::string().swap(*text);
  const pattern::Pattern& pattern = read->pattern;
  // The machine lists a design by its label: the output's name tells converted files
  // apart, as digitize's do.
  const std::string label = zorl::core::utf8::lossy(fs::path(std::string(out_path)).filename().stem().string());
  if (auto written = write_output(pattern, out_path, label); !written) return written;
  // Counts the needle penetrations alone; jumps, trims and colour changes are left out.
  fmt::print(out, "{}, {} \u2192 {}\n", count_phrase(pattern.count(pattern::Cmd::Stitch), "stitch", "stitches"),
             count_phrase(pattern.colours.size(), "colour", "colours"), out_path);
  return {};
}

Status export_design(std::string_view in, std::string_view out_path) {
  auto loaded = project::load(fs::path(std::string(in)));
  if (!loaded) {
    std::error_code ec;
    // The hint is given only for a file that exists, so a mistyped path reports the loading error
    // and not advice about file kinds.
    if (auto hint = wrong_input("export", in); hint && fs::is_regular_file(fs::path(std::string(in)), ec))
      return fail_with(std::move(*hint));
    return std::unexpected(std::move(loaded.error()));
  }
  design::Design& design = loaded->design;
  const std::string ext = ascii_lower(file_extension(out_path));
  // These two extensions have branches of their own below: HTML is a worksheet, and SVG holds the
  // cut lines.
  if (ext != "svg" && ext != "html")
    if (auto known = output_kind_known(out_path); !known) return known;
  if (auto ready = output_ready(out_path); !ready) return ready;
  if (auto distinct = not_the_input(in, out_path); !distinct) return distinct;

  const pattern::Pattern pattern = stitch::plan_design(design);

  // The same extension means different things by command: export writes the lines to cut, while
  // convert writes a drawing of the stitches.
  if (ext == "svg") return write_file(out_path, formats::cut_lines(design, std::nullopt));
  if (ext == "html") {
    auto sheet = make_sheet(design, pattern, sheet_machine_file(out_path), {});
    if (!sheet) return std::unexpected(std::move(sheet.error()));
    return write_file(out_path, sheet->html);
  }
  // Worked out for whatever output remains, a PNG included, so a design whose needles cannot be
  // assigned fails here in any of them.
  const auto needles = dsb_needles(design, pattern);
  if (!needles) return std::unexpected(needles.error());
  return write_output(pattern, out_path, design.name, *needles);
}

const std::string_view default_font_letters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,:;!?'\"&-+/()#@";
// The letters stand in rows of thirteen, the same length preview_text_for gives to a font that has
// none of these characters.
const std::string_view default_preview_text =
    "ABCDEFGHIJKLM\nNOPQRSTUVWXYZ\nabcdefghijklm\nnopqrstuvwxyz\n0123456789 .,:;!?&-";

// Fills what the options leave open. The name falls back to the font file's stem, so
// "fonts/Bold.ttf" gives "Bold", and the height to 10 mm.
fontgen::StitchFontRequest make_font_request(std::span<const std::string> args) {
  fontgen::StitchFontRequest request;
  request.font = args[1];
  request.letters = arg_value(args, "--chars").value_or(std::string(default_font_letters));
  request.name =
      arg_value(args, "--name").value_or(zorl::core::utf8::lossy(fs::path(args[1]).filename().stem().string()));
  request.license = arg_value(args, "--license").value_or("See the source font's licence.");
  request.height = arg_number(args, "--height").value_or(10.0);
  return request;
}

std::string make_font_line(std::size_t letters, std::string_view name, double height, std::string_view dir) {
  return fmt::format("{} of {} at {} mm \u2192 {}", count_phrase(letters, "letter", "letters"), name, height, dir);
}

std::string import_font_line(const fontgen::ImportSummary& summary, std::string_view dir) {
  std::vector<std::string> parts;
  if (summary.left_out > 0)
    parts.push_back(count_phrase(summary.left_out, "element", "elements") + " Tavelo can't stitch");
  if (summary.layers_left_out > 0)
    parts.push_back(
        count_phrase(summary.layers_left_out, "alternate or ligature layer", "alternate or ligature layers"));
  // One thing left out was; two or more, or two kinds, were.
  const bool one = summary.left_out + summary.layers_left_out == 1;
  // Two elements and one layer give "(2 elements Tavelo can't stitch and 1 alternate or ligature
  // layer were left out)". With both counts at zero the brackets are dropped altogether.
  const std::string left_out =
      parts.empty() ? "" : fmt::format(" ({} {} left out)", join_list(parts, " and "), one ? "was" : "were");
  const char* from = summary.cap_height_from == fontgen::CapHeightFrom::Capitals ? "the capitals" : "the caps guide";
  return fmt::format("{} of {} \u2192 {}, cap height {:.1f} mm from {}{}",
                     count_phrase(summary.letters, "letter", "letters"), summary.name, dir, summary.cap_height_mm, from,
                     left_out);
}

std::string preview_font_text(std::span<const std::string> args) {
  const std::string text = arg_value(args, "--text").value_or(std::string(default_preview_text));
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash followed by "n", as typed in a shell, becomes a line break; other backslashes
    // stay. There is no escape for the pair: two backslashes before an "n" give one backslash and
    // a break.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      lines += '\n';
      ++i;
    } else {
      lines += text[i];
    }
  }
  return lines;
}

Status make_font(std::span<const std::string> args, std::FILE* out) {
  const fontgen::StitchFontRequest request = make_font_request(args);
  auto made = fontgen::make_stitch_font(request, fs::path(args[2]));
  if (!made) return std::unexpected(std::move(made.error()));
  // The value returned by make_stitch_font is the number of letters made.
  fmt::print(out, "{}\n", make_font_line(*made, request.name, request.height, args[2]));
  return {};
}

Status import_inkstitch_font(std::span<const std::string> args, std::FILE* out) {
  // The output's font.json would replace the source folder's own.
  if (auto distinct = not_the_input(args[1], args[2]); !distinct) return distinct;
  auto imported = fontgen::import_inkstitch(fs::path(args[1]), fs::path(args[2]));
  if (!imported) return std::unexpected(std::move(imported.error()));
  fmt::print(out, "{}\n", import_font_line(*imported, args[2]));
  return {};
}

namespace {

// Unicode's White_Space characters: they space the letters and are no letter themselves.
bool white_space(char32_t c) {
  // Tab to carriage return covers the line breaks as well. The zero-width space U+200B does not
  // have this property, so it counts as a letter and can be reported missing.
  return (c >= U'\t' && c <= U'\r') || c == U' ' || c == U'\u0085' || c == U'\u00A0' || c == U'\u1680' ||
         (c >= U'\u2000' && c <= U'\u200A') || c == U'\u2028' || c == U'\u2029' || c == U'\u202F' ||
         c == U'\u205F' || c == U'\u3000';
}

}  // namespace

// Lists the characters of the text that the font lacks, once each and in order of first
// appearance, or returns nothing when all are there.
std::optional<std::string> missing_letters_note(std::string_view text,
                                                const std::function<bool(char32_t)>& has_letter) {
  // The text comes from the command line and may hold broken bytes, so it is made valid UTF-8
  // before it is walked and quoted.
  const std::string valid = zorl::core::utf8::lossy(text);
  std::vector<char32_t> missing;
  for (std::size_t pos = 0; pos < valid.size();) {
    const char32_t c = zorl::core::utf8::next(valid, pos);
    if (white_space(c) || has_letter(c) || std::ranges::find(missing, c) != missing.end()) continue;
    missing.push_back(c);
  }
  if (missing.empty()) return std::nullopt;
  std::vector<std::string> quoted;
  for (const char32_t c : missing) {
    // The reference points into the list and is used up before the next letter is added, which
    // could move the elements.
    std::string& letter = quoted.emplace_back("\"");
    zorl::core::utf8::append(letter, c);
    letter += '"';
  }
  const std::string listed = join_list(quoted, " and ");
  if (missing.size() == 1) return fmt::format("the font has no letter for {}, so the preview leaves it out", listed);
  return fmt::format("the font has no letters for {}, so the preview leaves them out", listed);
}

// Keeps those characters of the default text that the font has, in their rows. A font of capitals
// and digits gives the two capital rows and "0123456789".
std::string preview_text_for(const std::function<bool(char32_t)>& has_letter, std::span<const char32_t> letters) {
  std::string out;
  std::string line;
  // A space is held back until a letter follows it, so a row whose punctuation is missing does not
  // end in a blank, and none starts with one.
  bool space = false;
  const auto end_line = [&] {
    // Rows that came out empty leave no blank line in the preview.
    if (line.empty()) return;
    if (!out.empty()) out += '\n';
    out += line;
    line.clear();
  };
  const std::string_view text = default_preview_text;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = zorl::core::utf8::next(text, pos);
    if (c == U'\n') {
      end_line();
      space = false;
    } else if (c == U' ') {
      space = !line.empty();
    } else if (has_letter(c)) {
      if (space) line += ' ';
      space = false;
      zorl::core::utf8::append(line, c);
    }
  }
  end_line();
  // Reached when the font has none of the default characters, as with a font of another script.
  // Its own letters are then set in rows of thirteen, so 30 letters give rows of 13, 13 and 4.
  if (!out.empty()) return out;
  std::size_t in_line = 0;
  for (const char32_t c : letters) {
    if (white_space(c)) continue;
    zorl::core::utf8::append(line, c);
    if (++in_line == 13) {
      end_line();
      in_line = 0;
    }
  }
  end_line();
  return out;
}

Status preview_font(std::span<const std::string> args, std::FILE* notes) {
  std::error_code ec;
  // The full path is needed because it becomes part of the font's name in the lettering below.
  // This also fails for a folder that does not exist.
  const fs::path folder = fs::canonical(fs::path(args[1]), ec);
  if (ec) return fail_with(fmt::format("{}: {}", args[1], ec.message()));
  const std::string& out_path = args[2];
  if (auto known = output_kind_known(out_path); !known) return known;
  if (auto ready = output_ready(out_path); !ready) return ready;
  lettering::FontCache fonts;
  const lettering::StitchFont* font = fonts.stitch_font(folder.string());
  // The cache answers with null and no reason, so the folder is loaded again to get the message.
  // Should that second load succeed, the preview goes on without the letter checks.
  if (font == nullptr)
    if (auto loaded = lettering::StitchFont::load(folder); !loaded)
      return fail_with(fmt::format("{} isn't a stitch font: {}", args[1], loaded.error().message));
  // A letter may be stored as a vector shape or as ready stitches; either makes it available.
  const auto has_letter = [font](char32_t c) {
    return font != nullptr && (font->vector.contains(c) || font->stitched.contains(c));
  };
  const bool own_text = arg_value(args, "--text").has_value();
  std::string text = preview_font_text(args);
  // Without a text of the person's, the preview shows what the font has: a font of
  // capitals alone would otherwise show mostly gaps.
  if (!own_text && font != nullptr) {
    // Letters present in both forms are taken once. Sorting puts them in code point order, which
    // is the order the fallback rows show.
    std::vector<char32_t> letters;
    for (const auto& [c, letter] : font->vector) letters.push_back(c);
    for (const auto& [c, letter] : font->stitched)
      if (!font->vector.contains(c)) letters.push_back(c);
    std::ranges::sort(letters);
    text = preview_text_for(has_letter, letters);
  }
  design::Lettering lettering = design::Lettering::make(text, {0, 0}, arg_number(args, "--height").value_or(10.0));
  // The prefix and the folder together name the stitch font, so planning looks up the same path
  // that was checked above.
  lettering.font = fmt::format("{}{}", design::stitched_prefix, folder.string());
  lettering.align = design::Align::Center;
  design::Design preview = design::Design::make_default();
  preview.add_with(design::Shape{design::Text{std::move(lettering)}}, design::params::Style::SatinFill,
                   design::params::Params::for_style(design::params::Style::SatinFill), ThreadIndex{0});
  // Uses the same cache, which must outlive the font pointer still needed for the note at the end.
  const pattern::Pattern pattern = stitch::plan_design(preview, fonts);
  // A text with no letter in the font sews nothing and is refused here, before a blank picture is
  // written.
  if (pattern.count(pattern::Cmd::Stitch) == 0)
    return fail_with(fmt::format("{} has no letters for that text", folder.string()));
  if (auto written = write_output(pattern, out_path, "preview"); !written) return written;
  // Given after the preview is written and on the notes stream, as missing letters do not make the
  // command fail.
  if (font != nullptr)
    if (auto note = missing_letters_note(text, has_letter)) fmt::print(notes, "note: {}\n", *note);
  return {};
}

namespace {

// Expects at least the command word, which cli ensures. An unknown word, a row without a function
// or too few words are all answered with the usage text: "convert a.dst" has one word where two
// are needed.
Status run_command(std::span<const std::string> args, std::FILE* out, std::FILE* notes) {
  const auto row = std::ranges::find(rows, std::string_view(args[0]), &CommandRow::word);
  if (row == std::ranges::end(rows) || row->run == nullptr || args.size() - 1 < row->at_least)
    return fail_with(std::string(usage_text));
  // Options are checked before the command starts, so a bad value is refused with no file touched.
  if (auto checked = check_options(*row, args); !checked) return checked;
  return row->run({args, out, notes});
}

}  // namespace

Status cli(std::span<const std::string> args, std::FILE* out, std::FILE* notes) {
  if (args.empty()) return fail_with(std::string(usage_text));
  // Only a failed allocation is turned into a message; other exceptions pass through to the
  // caller.
  try {
    return run_command(args, out, notes);
  } catch (const std::bad_alloc&) {
    // Input too large for the memory there is fails the command like other bad input;
    // the sentence is made out here, once the unwinding has given the memory back.
  }
  return fail_with(fmt::format("there was not enough memory to finish the {} command", args[0]));
}

}  // namespace tavelo
