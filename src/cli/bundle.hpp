// The production files of one design written together (design file, machine files,
// preview, worksheet, stitch drawing, cut lines) with a JSON record of the figures
// they are expected to show, and the command that writes them for every sample.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "pattern/pattern.hpp"

namespace tavelo::design {
struct Design;
}

namespace tavelo {

// What the files carry besides the design: the program version the design file names
// and the clock the worksheet takes today's date from (empty: the system clock).
struct BundleOptions {
  std::string app_version;
  std::function<std::chrono::system_clock::time_point()> clock;
};

// The figures of the expected-figures record; counts and coordinates are those of the
// stitch list with its stops turned into colour changes, in 0.1 mm.
struct Figures {
  std::array<std::int32_t, 4> bounds{};  // commands 0 and 1; zeros when there are none
  std::uint64_t color_changes = 0;
  std::uint64_t dsb_records = 0;         // records plus one
  std::array<std::int32_t, 2> end{};     // the last record that is not the end
  std::array<double, 2> hoop_mm{};
  std::uint64_t jumps = 0;
  std::int64_t max_move = 0;             // largest single-axis step, from (0, 0)
  std::string name;
  std::vector<std::uint8_t> needles;
  std::uint64_t pauses = 0;              // of the plan as assembled
  std::uint64_t records = 0;             // a trim counts three
  std::array<std::int32_t, 4> stitch_bounds{};  // command 0 only; inverted extremes when none
  std::uint64_t stitches = 0;
  std::uint64_t trims = 0;
};

// The figures of a design's assembled plan, its converted list and its needle list.
Figures expected_figures(const design::Design& design, const pattern::Pattern& plan,
                         const pattern::Pattern& converted, std::span<const std::uint8_t> needles);

// The record as written: pretty, keys in byte order, no final line break.
std::string expect_json(const Figures& figures, std::string_view id);

// "1 stitch", "0 stitches", "2 stitches".
std::string count_phrase(std::uint64_t count, std::string_view singular, std::string_view plural);

// "<id>: N stitches, N colour blocks, N trims, N pauses, W × H mm".
std::string summary_line(std::string_view id, const Figures& figures, std::size_t colour_blocks);

// The folder joined with "<id>.<suffix>".
std::filesystem::path bundle_path(const std::filesystem::path& dir, std::string_view id, std::string_view suffix);

// Writes the design's files into `dir` (replacing files of the same names) and answers
// the summary line, or the first failing write's message; later files are not written.
Result<std::string> export_bundle(const design::Design& design, std::string_view id, const std::filesystem::path& dir,
                                  const BundleOptions& options);

// Creates the folder with its parents and writes every sample's files, printing one
// summary line each; the first failure ends it, files already written stay.
Status write_fixtures(std::string_view dir, std::FILE* out, const BundleOptions& options);

}  // namespace tavelo
