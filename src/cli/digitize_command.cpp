#include "cli/digitize_command.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <unistd.h>

#include "autodigitize/digitize/digitize.hpp"
#include "image/image.hpp"
#include "cli/bundle.hpp"
#include "cli/cli.hpp"
#include "cli/number.hpp"
#include "cli/sheet.hpp"
#include "design/design.hpp"
#include "project/project.hpp"
#include "product/tavelo.hpp"
#include "production/library.hpp"
#include "production/presets.hpp"
#include "stitch/plan/plan.hpp"
#include "stitch/stitch.hpp"
#include "vision/vision.hpp"
#include "zorl/core/text.hpp"
#include "zorl/core/utf8.hpp"

namespace tavelo {

namespace {

using autodigitize::AutoOpts;
using autodigitize::PatchMode;
using autodigitize::Preset;

// The first "x", "X" or "×" of the text and its length in bytes.
std::pair<std::size_t, std::size_t> find_times(std::string_view text) {
  std::pair<std::size_t, std::size_t> found{std::string_view::npos, 0};
  for (const std::string_view sign : {std::string_view("x"), std::string_view("X"), std::string_view("\u00d7")}) {
    const auto at = text.find(sign);
    if (at < found.first) found = {at, sign.size()};
  }
  return found;
}

std::optional<double> positive(std::string_view text) {
  const auto value = parse_decimal(zorl::core::ascii_trim(text));
  if (!value || !(*value > 0.0)) return std::nullopt;
  return value;
}

std::optional<Rgb> parse_hex_colour(std::string_view piece) {
  while (piece.starts_with('#')) piece.remove_prefix(1);
  if (piece.starts_with('+')) piece.remove_prefix(1);
  if (piece.empty()) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value, 16);
  if (ec != std::errc{} || end != piece.data() + piece.size()) return std::nullopt;
  return Rgb{static_cast<std::uint8_t>((value >> 16) & 0xffU), static_cast<std::uint8_t>((value >> 8) & 0xffU),
             static_cast<std::uint8_t>(value & 0xffU)};
}

// Each name in double quotes, the last two joined by `last`.
template <class Range, class Name>
std::string quoted_list(const Range& items, Name name, std::string_view last) {
  std::vector<std::string> quoted;
  for (const auto& item : items) quoted.push_back(fmt::format("\"{}\"", name(item)));
  return join_list(quoted, last);
}

// A progress line on the notes stream while the command works, only when a person is
// watching there (a terminal): scripts reading it see nothing but notes. A clock thread
// redraws the line twice a second with the time taken so far, so that a long step that
// reports no progress of its own (the sewing-order trials, planning a large design)
// still shows that the work goes on.
class ProgressLine {
 public:
  explicit ProgressLine(std::FILE* stream) : stream_(stream), shown_(isatty(fileno(stream)) != 0) {
    if (!shown_) return;
    clock_ = std::jthread([this](std::stop_token stop) {
      std::unique_lock lock(mutex_);
      while (!stop.stop_requested()) {
        wake_.wait_for(lock, stop, std::chrono::milliseconds(500), [] { return false; });
        if (!stop.stop_requested()) draw();
      }
    });
  }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ~ProgressLine() { erase(); }

  // The digitizer's own progress: "digitizing… 42%".
  autodigitize::Progress reporter() {
    return [this](float fraction) {
      if (!shown_) return true;
      const int percent = static_cast<int>(std::clamp(fraction, 0.0f, 1.0f) * 100.0f);
      std::lock_guard lock(mutex_);
      if (percent != percent_) {
        percent_ = percent;
        draw();
      }
      return true;
    };
  }

  // A step after the digitizer's, named by what it does ("planning the stitches").
  void stage(std::string_view words) {
    if (!shown_) return;
    std::lock_guard lock(mutex_);
    words_ = words;
    percent_ = -1;
    draw();
  }

  // Stops the clock and clears the line, before the report is printed.
  void erase() {
    if (!shown_) return;
    clock_.request_stop();
    if (clock_.joinable()) clock_.join();
    std::lock_guard lock(mutex_);
    if (!drawn_) return;
    drawn_ = false;
    fmt::print(stream_, "\r\x1b[K");
    std::fflush(stream_);
  }

 private:
  void draw() {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_).count();
    const std::string percent = percent_ < 0 ? std::string() : fmt::format(" {:3}%", percent_);
    fmt::print(stream_, "\r{}\u2026{}  {} s\x1b[K", words_, percent, seconds);
    std::fflush(stream_);
    drawn_ = true;
  }

  std::FILE* stream_;
  bool shown_ = false;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::string words_ = "digitizing";
  int percent_ = -1;
  bool drawn_ = false;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::jthread clock_;
};


// The artwork of a run: the image, whole or reduced while it was decoded, the artwork's own
// size, and, for a reduced one, the file's bytes for a later pass that needs the whole.
struct RunArtwork {
  image::RgbaImage image;
  image::ImageSize size;
  std::vector<std::uint8_t> bytes;

  autodigitize::Artwork run() const {
    autodigitize::Artwork a{&image, size};
    // The bytes decoded once already; should they not again, the pass refuses the empty image.
    if (!bytes.empty()) a.whole = [this] { return image::decode(bytes).value_or(image::RgbaImage{}); };
    return a;
  }
};

// A PNG whose first pass would only shrink it is reduced row by row while it is decoded, so
// memory follows the working size rather than the file's. The background and text finders
// read the whole artwork, and only PNG is decoded by rows, so every other run decodes whole.
Result<RunArtwork> read_artwork(const std::string& path, const AutoOpts* opts, std::span<const std::string> args) {
  auto bytes = image::read_bytes(std::filesystem::path(path));
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  constexpr std::uint8_t png_signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  const bool png = bytes->size() >= 8 && std::equal(png_signature, png_signature + 8, bytes->begin());
  std::optional<std::uint64_t> most;
  if (png && opts && !has_arg(args, "--vision-background") && !has_arg(args, "--lettering"))
    if (const auto size = image::probe(*bytes)) most = autodigitize::decode_reduced_to(*size, *opts);
  if (!most) {
    auto whole = image::decode(*bytes);
    if (!whole) return std::unexpected(std::move(whole.error()));
    const image::ImageSize own{whole->width, whole->height};
    return RunArtwork{std::move(*whole), own, {}};
  }
  auto reduced = image::decode_within(*bytes, *most);
  if (!reduced) return std::unexpected(std::move(reduced.error()));
  const auto own = image::probe(*bytes);
  return RunArtwork{std::move(*reduced), *own, std::move(*bytes)};
}

}  // namespace

Result<SizeRequest> parse_size(std::string_view text) {
  const auto refuse = [&] {
    return fail_with(fmt::format(
        "--size takes a width, or width x height, in mm or inches (\"101.6\", \"4x2.5in\"), not \"{}\"", text));
  };
  std::string_view rest = zorl::core::ascii_trim(text);
  double unit = 1.0;
  if (rest.ends_with("in")) {
    unit = 25.4;
    rest.remove_suffix(2);
  } else if (rest.ends_with("mm")) {
    rest.remove_suffix(2);
  }
  const auto [at, length] = find_times(rest);
  const auto width = positive(rest.substr(0, at));
  if (!width) return refuse();
  if (at == std::string_view::npos) return SizeRequest{*width * unit, std::nullopt};
  const std::string_view second = rest.substr(at + length);
  if (find_times(second).first != std::string_view::npos) return refuse();
  const auto height = positive(second);
  if (!height) return refuse();
  return SizeRequest{*width * unit, *height * unit};
}

Result<std::vector<Rgb>> parse_drop_colours(std::string_view text) {
  std::vector<Rgb> colours;
  std::size_t start = 0;
  while (true) {
    const auto comma = text.find(',', start);
    const std::string_view piece = text.substr(start, comma == std::string_view::npos ? comma : comma - start);
    const auto colour = parse_hex_colour(piece);
    if (!colour) return fail_with(fmt::format("--drop takes colours like ffffff, not \"{}\"", piece));
    colours.push_back(*colour);
    if (comma == std::string_view::npos) return colours;
    start = comma + 1;
  }
}

Result<DigitizeRequest> digitize_request(std::span<const std::string> args) {
  Preset preset = Preset::Logo;
  if (const auto word = arg_value(args, "--preset")) {
    if (*word == "lineart") {
      preset = Preset::LineArt;
    } else if (const auto named = autodigitize::preset_from_word(*word)) {
      preset = *named;
    } else {
      return fail_with(fmt::format("unknown preset \"{}\" (logo, line-art or photo)", *word));
    }
  }
  DigitizeRequest request{AutoOpts::for_preset(preset), std::nullopt};
  AutoOpts& opts = request.opts;
  if (const auto colours = arg_number(args, "--colors")) opts.colours = to_whole_u32(*colours);
  if (const auto width = arg_number(args, "--width")) opts.width_mm = *width;
  if (const auto spacing = arg_number(args, "--spacing")) opts.spacing_mm = *spacing;
  if (const auto angle = arg_number(args, "--angle")) opts.angle_deg = *angle;
  if (const auto underlap = arg_number(args, "--underlap")) opts.underlap = *underlap;
  if (auto fabric = arg_value(args, "--fabric")) {
    // The digitizer looks the name up among the built-in presets; another name would
    // quietly digitize for no fabric at all.
    const std::vector<production::FabricPreset> fabrics = production::builtin_fabrics();
    if (std::ranges::none_of(fabrics, [&](const production::FabricPreset& f) { return f.name == *fabric; })) {
      return fail_with(fmt::format("--fabric takes {}, not \"{}\"",
                                   quoted_list(fabrics, [](const auto& f) { return f.name; }, " or "), *fabric));
    }
    opts.fabric = std::move(*fabric);
  }
  if (has_arg(args, "--keep-background")) opts.leave_background = false;
  if (has_arg(args, "--smooth-joins")) opts.smooth_joins = true;

  if (const auto patch = arg_value(args, "--patch")) {
    if (*patch == "on") {
      opts.patch_mode = PatchMode::On;
    } else if (*patch == "off") {
      opts.patch_mode = PatchMode::Off;
    } else if (*patch == "auto") {
      opts.patch_mode = PatchMode::Auto;
    } else {
      return fail_with(fmt::format("--patch takes auto, on or off, not \"{}\"", *patch));
    }
  } else {
    opts.patch_mode = PatchMode::Auto;
  }

  if (const auto border = arg_value(args, "--border")) {
    if (*border == "merrow") {
      opts.border_kind = design::params::MerrowLook::Rope;
    } else if (*border != "satin") {
      return fail_with(fmt::format("--border takes satin or merrow, not \"{}\"", *border));
    }
  }

  if (const auto size = arg_value(args, "--size")) {
    auto parsed = parse_size(*size);
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    opts.width_mm = parsed->width;
    request.height = parsed->height;
  }

  if (const auto drop = arg_value(args, "--drop")) {
    auto colours = parse_drop_colours(*drop);
    if (!colours) return std::unexpected(std::move(colours.error()));
    opts.drop_colours.insert(opts.drop_colours.end(), colours->begin(), colours->end());
  }
  return request;
}

std::string digitize_report(const autodigitize::AutoResult& result, const pattern::Pattern& pattern,
                            std::string_view out_path, std::optional<double> height) {
  using pattern::Cmd;
  std::string report;
  for (const std::string& note : result.notes) report += fmt::format("note: {}\n", note);
  const pattern::Bounds bounds = pattern.bounds();
  const double width_mm = static_cast<double>(std::int64_t{bounds.max_x} - bounds.min_x) / 10.0;
  const double height_mm = static_cast<double>(std::int64_t{bounds.max_y} - bounds.min_y) / 10.0;
  if (height && std::abs(height_mm - *height) > 0.02 * *height) {
    report += fmt::format("note: the height follows the artwork: {:.1f} mm, not the {:.1f} mm asked for.\n",
                          height_mm, *height);
  }
  // Colours are the threads sewn; a thread may open more than one colour block.
  const std::size_t blocks = pattern.colours.size();
  std::size_t colours = 0;
  if (pattern.threads.size() == blocks) {
    std::vector<std::size_t> threads = pattern.threads;
    std::ranges::sort(threads);
    colours = static_cast<std::size_t>(std::ranges::distance(threads.begin(), std::ranges::unique(threads).begin()));
  } else {
    for (std::size_t i = 0; i < blocks; ++i)
      colours += std::find(pattern.colours.begin(), pattern.colours.begin() + static_cast<std::ptrdiff_t>(i),
                           pattern.colours[i]) == pattern.colours.begin() + static_cast<std::ptrdiff_t>(i);
  }
  const std::string colour_text = blocks > colours
                                      ? fmt::format("{} in {} blocks", count_phrase(colours, "colour", "colours"), blocks)
                                      : count_phrase(colours, "colour", "colours");
  report += fmt::format("{}, {}, {}, {}, {:.1f}\u00d7{:.1f} mm \u2192 {}\n",
                        count_phrase(result.objects, "object", "objects"), colour_text,
                        count_phrase(pattern.count(Cmd::Stitch), "stitch", "stitches"),
                        count_phrase(pattern.count(Cmd::Trim), "trim", "trims"), width_mm, height_mm, out_path);
  return report;
}

Status digitize_command(std::span<const std::string> args, std::FILE* out, std::FILE* notes) {
  const std::string& image_path = args[1];
  const std::string& out_path = args[2];
  // The artwork is decoded once and only ever passed by reference: a large photo is
  // hundreds of megabytes as RGBA. When the run's first pass would only shrink it, it is
  // reduced to that working size while it is decoded; the options decide that, so they
  // are read first, though a bad image is still reported before bad options.
  auto request = digitize_request(args);
  const auto artwork = read_artwork(image_path, request ? &request->opts : nullptr, args);
  if (!artwork) {
    std::error_code ec;
    if (auto hint = wrong_input("digitize", image_path); hint && std::filesystem::is_regular_file(image_path, ec))
      return fail_with(std::move(*hint));
    return std::unexpected(artwork.error());
  }
  if (!request) return std::unexpected(std::move(request.error()));
  AutoOpts& opts = request->opts;

  // Whatever would refuse the output is found before the minutes of work, not after.
  const bool design_output = zorl::core::ascii_lower(out_path).ends_with(".tavel");
  if (!design_output)
    if (auto known = output_kind_known(out_path); !known) return known;
  if (auto ready = output_ready(out_path); !ready) return ready;
  if (auto distinct = not_the_input(image_path, out_path); !distinct) return distinct;

  design::Design start = design::Design::make_default();
  start.threads.clear();

  if (has_arg(args, "--vision-background")) {
    auto mask = vision::foreground(artwork->image);
    if (!mask) return std::unexpected(std::move(mask.error()));
    opts.subject_mask = autodigitize::Subject::make(std::move(*mask));
  }
  if (has_arg(args, "--lettering")) {
    auto texts = vision::recognize_text(artwork->image);
    if (!texts) return std::unexpected(std::move(texts.error()));
    for (vision::FoundText& found : *texts) {
      autodigitize::Rebuild rebuild{std::move(found.text), {}};
      for (std::size_t i = 0; i < found.corners.size(); ++i) {
        rebuild.corners[i] = autodigitize::artwork_to_design(found.corners[i], artwork->size.width, artwork->size.height, opts);
      }
      opts.words.push_back(std::move(rebuild));
    }
  }

  production::Library::Loaded loaded = production::Library::load(product());
  // A library file that did not read has just been moved aside (or could not be): the
  // person must hear of it now, not find their palettes gone later. The run goes on.
  if (loaded.set_aside) fmt::print(notes, "{}\n", loaded.set_aside->message());
  const production::Library library = std::move(loaded.library);
  std::optional<production::Palette> chart;
  if (const auto name = arg_value(args, "--chart")) {
    std::vector<production::Palette> palettes = library.all_palettes();
    for (production::Palette& palette : palettes) {
      if (zorl::core::ascii_iequals(palette.name, *name)) {
        chart = std::move(palette);
        break;
      }
    }
    if (!chart) {
      return fail_with(fmt::format("no thread chart called \"{}\"; the charts are {}", *name,
                                   quoted_list(palettes, [](const auto& p) { return p.name; }, " and ")));
    }
  } else {
    chart = library.preferred_chart();
  }

  // Numbers typed by a person can ask for a run of hours or more memory than there is.
  if (auto sound = autodigitize::check_outside(opts, artwork->size.width, artwork->size.height); !sound) return sound;

  ProgressLine progress_line(notes);
  autodigitize::Progress progress = progress_line.reporter();
  auto digitized = autodigitize::digitize(artwork->run(), opts, chart ? &*chart : nullptr, start, progress);
  if (!digitized) return fail_with("cancelled");
  const autodigitize::AutoResult& result = digitized->result;
  if (opts.patch_mode == PatchMode::On && result.not_patch_reason) {
    return fail_with(fmt::format("--patch on: this artwork isn't a patch: {}", *result.not_patch_reason));
  }
  design::Design& design = digitized->design;

  progress_line.stage("planning the stitches");
  const pattern::Pattern pattern = stitch::plan_design(design);

  if (pattern.count(pattern::Cmd::Stitch) == 0) {
    // The notes say why; a file of no stitches would only look like a result.
    progress_line.erase();
    for (const std::string& note : result.notes) fmt::print(out, "note: {}\n", note);
    return fail_with(fmt::format("nothing to sew, so {} was not written", zorl::core::utf8::lossy(out_path)));
  }

  progress_line.stage(fmt::format("writing {}", out_path));
  const std::string stem = zorl::core::utf8::lossy(std::filesystem::path(out_path).filename().stem().string());
  if (design_output) {
    design.name = stem;
    if (auto saved = project::save(design, std::filesystem::path(out_path), product().version); !saved) {
      return saved;
    }
  } else {
    const auto needles = dsb_needles(design, pattern);
    if (!needles) return std::unexpected(needles.error());
    if (auto written = write_output(pattern, out_path, stem, *needles); !written) return written;
  }
  progress_line.erase();
  fmt::print(out, "{}", digitize_report(result, pattern, out_path, request->height));
  return {};
}

}  // namespace tavelo
