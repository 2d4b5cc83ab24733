// `tavelo digitize <image> <out> [options]`: an image made into stitches by the
// auto-digitizer and written as a machine file, a preview, a stitch drawing or a design.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "autodigitize/options/options.hpp"
#include "base/result.hpp"
#include "base/rgb.hpp"
#include "pattern/pattern.hpp"

namespace tavelo {

// A finished size asked for on the command line, in millimetres.
struct SizeRequest {
  double width = 0.0;
  std::optional<double> height;
  friend bool operator==(const SizeRequest&, const SizeRequest&) = default;
};

// "100", " 80 mm ", "4x2.5in", "4×3": a width, or width x height, in millimetres or (with
// a lower-case "in") inches; both must be positive finite numbers.
Result<SizeRequest> parse_size(std::string_view text);

// Comma-separated hex colours ("ffffff,#000000"); leading "#"s are skipped and bits above
// the 24 of a colour are dropped.
Result<std::vector<Rgb>> parse_drop_colours(std::string_view text);

// The options a run gets from the arguments (the command word included), and the height
// `--size` asked for.
struct DigitizeRequest {
  autodigitize::AutoOpts opts;
  std::optional<double> height;
};
Result<DigitizeRequest> digitize_request(std::span<const std::string> args);

// The lines the command prints after writing: the digitizer's notes, the height note when
// the sewn height strays more than 2 % from the one asked for, and the summary.
std::string digitize_report(const autodigitize::AutoResult& result, const pattern::Pattern& pattern,
                            std::string_view out_path, std::optional<double> height);

// The whole command; `args` is the whole list, the command word included.
Status digitize_command(std::span<const std::string> args, std::FILE* out);

}  // namespace tavelo
