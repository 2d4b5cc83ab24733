#include "cli/cli.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <utility>

#include <fmt/format.h>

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
#include "preview/preview.hpp"
#include "product/tavelo.hpp"
#include "stitch/plan/plan.hpp"
#include "zorl/core/text.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/product/files.hpp"
#include "stitch/stitch.hpp"


namespace tavelo {

namespace {

// Each alternative exactly as a person types it; bench-digitize comes before vision.
constexpr std::string_view usage_alternatives[] = {
    "digitize <image> <out> [--preset logo|line-art|photo] [--colors N] [--width MM] [--spacing MM] [--angle DEG] "
    "[--underlap MM] [--fabric NAME] [--chart NAME] [--keep-background] [--smooth-joins] [--drop RRGGBB,...] "
    "[--vision-background] [--lettering] [--patch auto|on|off] [--size W[xH][in]] [--border satin|merrow]",
    "convert <in> <out>",
    "export <in.tavel> <out>",
    "fixtures <dir>",
    "make-font <font.ttf> <dir> [--height MM] [--name NAME]",
    "import-inkstitch-font <folder> <dir>",
    "preview-font <dir> <out.png> [--text T] [--height MM]",
    "icon <out.png> [--size PX]",
    "bench-digitize <cases-dir> <out-dir> [--reference PACKAGE ...] [--baseline DIR]",
    "vision <image> [--mask out.png]",
    "mcp [--window | --headless | --port N]",
};

constexpr auto build_usage() {
  std::array<char, 1024> text{};
  std::size_t n = 0;
  auto put = [&](std::string_view s) {
    for (const char c : s) text[n++] = c;
  };
  put("usage: tavelo [");
  bool first = true;
  for (const std::string_view alternative : usage_alternatives) {
    if (!first) put(" | ");
    first = false;
    put(alternative);
  }
  put("]");
  return std::pair{text, n};
}

constexpr auto usage_storage = build_usage();

// Machine files far beyond any real design are refused before they are read.
constexpr std::uintmax_t max_machine_file_bytes = std::uintmax_t{128} << 20;

// Where the Stitch records of the preview image sit on the light page colour.
constexpr float png_pixels_per_mm = 12.0f;
constexpr Rgb png_background{236, 232, 224};


std::string file_name_of(std::string_view path) {
  return std::filesystem::path(std::string(path)).filename().string();
}

// The DST a worksheet written on its own goes with: the sheet's name with ".dst" for
// its extension, a "name.worksheet.html" belonging to "name.dst" as in the bundles.
std::string sheet_machine_file(std::string_view sheet_path) {
  std::string stem = zorl::core::utf8::lossy(std::filesystem::path(std::string(sheet_path)).filename().stem().string());
  constexpr std::string_view worksheet = ".worksheet";
  if (stem.size() > worksheet.size() && stem.ends_with(worksheet)) stem.resize(stem.size() - worksheet.size());
  return stem + ".dst";
}

struct Command {
  std::string_view word;
  std::size_t at_least;
  bool built;
};

constexpr Command commands[] = {
    {"digitize", 2, true},       {"convert", 2, true},         {"export", 2, true},
    {"fixtures", 1, false},       {"make-font", 2, true},       {"import-inkstitch-font", 2, true},
    {"preview-font", 2, true},    {"icon", 1, false},           {"vision", 1, false},
    {"bench-digitize", 2, false},
};

}  // namespace

const std::string_view usage_text{usage_storage.first.data(), usage_storage.second};

std::optional<std::string> arg_value(std::span<const std::string> args, std::string_view name) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != name) continue;
    if (i + 1 < args.size()) return args[i + 1];
    return std::nullopt;
  }
  return std::nullopt;
}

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
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == name) values.push_back(args[i + 1]);
  return values;
}

std::string file_extension(std::string_view path) {
  const std::string name = file_name_of(path);
  if (!zorl::core::utf8::valid(name)) return {};
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

Status write_file(std::string_view path, std::string_view bytes) {
  const std::string p(path);
  const auto failed = [&](int error) {
    return fail_with(fmt::format("could not write {}: {}", path, std::strerror(error)));
  };
  std::FILE* file = std::fopen(p.c_str(), "wb");
  if (file == nullptr) return failed(errno);
  const std::size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
  const int write_error = written == bytes.size() ? 0 : (errno != 0 ? errno : EIO);
  // Closing flushes what is buffered; a full disk may only show here.
  errno = 0;
  const int closed = std::fclose(file);
  if (write_error != 0) return failed(write_error);
  if (closed != 0) return failed(errno != 0 ? errno : EIO);
  return {};
}

Status write_output(const pattern::Pattern& pattern, std::string_view path, std::string_view name,
                    std::span<const std::uint8_t> needles) {
  const std::string ext = zorl::core::ascii_lower(file_extension(path));
  if (ext == "png") {
    const preview::Image image = preview::render(pattern, png_pixels_per_mm, png_background);
    return encode_image(image.rgba, image.width, image.height, 4, std::string(path));
  }
  const auto kind = formats::from_ext(ext);
  if (!kind) return fail_with(fmt::format("unknown output format .{}", ext));
  formats::WriteOptions options;
  options.needles.assign(needles.begin(), needles.end());
  auto bytes = formats::write(*kind, pattern, name, options);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return write_file(path, {reinterpret_cast<const char*>(bytes->data()), bytes->size()});
}

Status convert(std::string_view in, std::string_view out_path, std::FILE* out) {
  const std::string ext = file_extension(in);
  const auto kind = formats::from_ext(ext);
  if (!kind) return fail_with(fmt::format("unknown input format .{}", ext));
  auto text = zorl::product::read_whole_file(std::filesystem::path(std::string(in)), max_machine_file_bytes);
  if (!text) return std::unexpected(std::move(text.error().error));
  const auto* data = reinterpret_cast<const std::uint8_t*>(text->data());
  auto read = formats::read_from(*kind, {data, text->size()}, 0);
  if (!read) return std::unexpected(std::move(read.error()));
  std::string().swap(*text);
  const pattern::Pattern& pattern = read->pattern;
  if (auto written = write_output(pattern, out_path, "converted"); !written) return written;
  std::size_t stitches = 0;
  for (const auto& s : pattern.stitches)
    if (s.cmd == pattern::Cmd::Stitch) ++stitches;
  fmt::print(out, "{} stitches, {} colours \u2192 {}\n", stitches, pattern.colours.size(), out_path);
  return {};
}

Status export_design(std::string_view in, std::string_view out_path) {
  auto loaded = project::load(std::filesystem::path(std::string(in)));
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  design::Design& design = loaded->design;
  const std::string ext = zorl::core::ascii_lower(file_extension(out_path));

  const pattern::Pattern pattern = stitch::plan_design(design);

  if (ext == "svg") return write_file(out_path, formats::cut_lines(design, std::nullopt));
  if (ext == "html") {
    auto sheet = make_sheet(design, pattern, sheet_machine_file(out_path), {});
    if (!sheet) return std::unexpected(std::move(sheet.error()));
    return write_file(out_path, sheet->html);
  }
  const auto needles = dsb_needles(design, pattern);
  if (!needles) return std::unexpected(needles.error());
  return write_output(pattern, out_path, design.name, *needles);
}

const std::string_view default_font_letters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,:;!?'\"&-+/()#@";
const std::string_view default_preview_text =
    "ABCDEFGHIJKLM\nNOPQRSTUVWXYZ\nabcdefghijklm\nnopqrstuvwxyz\n0123456789 .,:;!?&-";

fontgen::StitchFontRequest make_font_request(std::span<const std::string> args) {
  fontgen::StitchFontRequest request;
  request.font = args[1];
  request.letters = arg_value(args, "--chars").value_or(std::string(default_font_letters));
  request.name = arg_value(args, "--name").value_or(
      zorl::core::utf8::lossy(std::filesystem::path(args[1]).filename().stem().string()));
  request.license = arg_value(args, "--license").value_or("See the source font's licence.");
  request.height = arg_number(args, "--height").value_or(10.0);
  return request;
}

std::string make_font_line(std::size_t letters, std::string_view name, double height, std::string_view dir) {
  return fmt::format("{} letters of {} at {} mm \u2192 {}", letters, name, height, dir);
}

std::string import_font_line(const fontgen::ImportSummary& summary, std::string_view dir) {
  const std::string left_out =
      summary.left_out > 0 ? fmt::format(" ({} elements Tavelo can't stitch were left out)", summary.left_out) : "";
  return fmt::format("{} letters of {} \u2192 {}{}", summary.letters, summary.name, dir, left_out);
}

std::string preview_font_text(std::span<const std::string> args) {
  const std::string text = arg_value(args, "--text").value_or(std::string(default_preview_text));
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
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
  auto made = fontgen::make_stitch_font(request, std::filesystem::path(args[2]));
  if (!made) return std::unexpected(std::move(made.error()));
  fmt::print(out, "{}\n", make_font_line(*made, request.name, request.height, args[2]));
  return {};
}

Status import_inkstitch_font(std::span<const std::string> args, std::FILE* out) {
  auto imported = fontgen::import_inkstitch(std::filesystem::path(args[1]), std::filesystem::path(args[2]));
  if (!imported) return std::unexpected(std::move(imported.error()));
  fmt::print(out, "{}\n", import_font_line(*imported, args[2]));
  return {};
}

Status preview_font(std::span<const std::string> args) {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::canonical(std::filesystem::path(args[1]), ec);
  if (ec) return fail_with(fmt::format("{}: {}", args[1], ec.message()));
  design::Lettering lettering = design::Lettering::make(preview_font_text(args), {0, 0},
                                                        arg_number(args, "--height").value_or(10.0));
  lettering.font = fmt::format("{}{}", design::stitched_prefix, folder.string());
  lettering.align = design::Align::Center;
  design::Design preview = design::Design::make_default();
  preview.add_with(design::Shape{design::Text{std::move(lettering)}}, design::params::Style::SatinFill,
                   design::params::Params::for_style(design::params::Style::SatinFill), ThreadIndex{0});
  const pattern::Pattern pattern = stitch::plan_design(preview);
  if (std::ranges::none_of(pattern.stitches, [](const auto& s) { return s.cmd == pattern::Cmd::Stitch; }))
    return fail_with(fmt::format("{} has no letters for that text", folder.string()));
  return write_output(pattern, args[2], "preview");
}

namespace {

Status run_command(std::span<const std::string> args, std::FILE* out) {
  const std::string& word = args[0];
  for (const Command& command : commands) {
    if (word != command.word) continue;
    if (args.size() - 1 < command.at_least) return fail_with(std::string(usage_text));
    if (word == "digitize") return digitize_command(args, out);
    if (word == "convert") return convert(args[1], args[2], out);
    if (word == "export") return export_design(args[1], args[2]);
    if (word == "icon") return icon_command(args, args[1]);
    if (word == "vision") return vision_command(args, args[1], out);
    if (word == "fixtures") return write_fixtures(args[1], out, {std::string(product().version), {}});
    if (word == "make-font") return make_font(args, out);
    if (word == "import-inkstitch-font") return import_inkstitch_font(args, out);
    if (word == "preview-font") return preview_font(args);
    if (word == "bench-digitize") return bench_digitize(args, out);
    return fail_with(fmt::format("the {} command is not available yet", word));
  }
  return fail_with(std::string(usage_text));
}

}  // namespace

Status cli(std::span<const std::string> args, std::FILE* out) {
  if (args.empty()) return fail_with(std::string(usage_text));
  try {
    return run_command(args, out);
  } catch (const std::bad_alloc&) {
    // Input too large for the memory there is fails the command like other bad input;
    // the sentence is made out here, once the unwinding has given the memory back.
  }
  return fail_with(fmt::format("there was not enough memory to finish the {} command", args[0]));
}

}  // namespace tavelo
