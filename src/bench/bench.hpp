// The digitizing benchmark: prepared cases with their ground truth, the pipelines under
// test, the measures of every result against the truth, and the Markdown report.
// A developer tool; it runs on the calling thread and prints nothing itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "image/image.hpp"
#include "bench/classic/classic.hpp"
#include "autodigitize/options/options.hpp"
#include "base/result.hpp"
#include "base/rgb.hpp"
#include "design/design.hpp"
#include "pattern/pattern.hpp"

namespace tavelo::bench {

using autodigitize::AutoOpts;
using autodigitize::PatchMode;
using autodigitize::Preset;
using autodigitize::Progress;
using image::RgbaImage;
using pattern::Pattern;

// ---- cases and ground truth ----

struct Case {
  // ---- read from the case file, in the order of its array form ----
  std::string artwork;                    // relative to `dir`
  std::optional<std::string> truth;       // grey label image, relative to `dir`
  double width_mm = 0.0;                  // finished width
  std::vector<Rgb> palette;               // colour of each truth label
  std::optional<std::uint32_t> background;  // palette index that is fabric
  std::vector<std::array<double, 2>> tips;  // pixels of the truth image
  std::string kind;                       // "photo" has no truth
  std::vector<Rgb> drop;                  // colours left unsewn
  // ---- filled by the harness ----
  std::string name;
  std::filesystem::path dir;
  std::optional<std::filesystem::path> reference_file;  // a commercial DST of the same design
};

inline constexpr std::uint8_t no_label = 255;

struct Truth {
  std::vector<std::uint8_t> labels;  // row-major; 255 is no label
  std::vector<Rgb> palette;
  std::size_t width = 0;
  std::size_t height = 0;
  double px_per_mm = 1.0;

  // The labels below the palette's length that occur, ascending.
  std::vector<std::uint8_t> colours() const;
};

// A case read from JSON text (an object, or an array in field order); `name`, `dir` and
// `reference_file` stay empty. A width that is not a positive finite number is refused:
// every measure scales by it.
Result<Case> parse_case(std::string_view text);

// The ".json" files of a folder in path order, parsed.
Result<std::vector<Case>> load_cases(const std::filesystem::path& dir);

// The truth image of the case or, without one, labels derived from the artwork, which
// then also replace the case's palette and drop list. None when the truth file cannot be
// read. A truth image in colour is read as grey by round(0.299 R + 0.587 G + 0.114 B).
std::optional<Truth> load_truth(Case& c, const RgbaImage& art);

// The occurring label whose palette colour is nearest by CIEDE2000; the lower on ties;
// 255 when none occurs.
std::uint8_t truth_colour(const Truth& truth, Rgb colour);

// The design's stitch list with a fresh font cache and the design's sewing settings.
Pattern sew(design::Design& design);

// ---- measures ----

struct PatchMetrics {
  std::optional<std::uint64_t> body_holes;
  std::optional<std::uint64_t> threads;
  std::optional<std::uint64_t> fan;
  std::optional<double> swing_deg;
  std::uint64_t blocks = 0;
  std::uint64_t crowding_0_3 = 0;
  std::uint64_t crowding_0_5 = 0;
  std::uint64_t over_limits = 0;
  std::uint64_t under_limits = 0;
  std::uint64_t landings = 0;
  double needle_up_mm = 0.0;
  double size_w_mm = 0.0;
  double size_h_mm = 0.0;
  std::optional<bool> is_patch;
  std::optional<bool> border_last;
  std::optional<bool> placement_first;
};

struct RepeatRuns {
  std::vector<double> travel_showing_mm;  // ascending
  std::vector<std::uint64_t> trims;       // ascending
};

struct Metrics {
  std::optional<double> fidelity_mean;
  std::optional<double> fidelity_worst;
  std::optional<double> tip_error_mean_mm;
  std::optional<double> tip_error_worst_mm;
  std::optional<double> delta_e_mean;
  std::optional<double> delta_e_worst;
  std::optional<double> delta_e_vs_art;
  std::optional<double> fabric_showing_pct;
  std::optional<double> fabric_showing_seams_pct;
  std::optional<double> satin_angle_median_deg;
  std::optional<double> satin_angle_p90_deg;
  std::optional<double> time_s;
  std::optional<double> cancel_s;
  PatchMetrics patch;
  std::optional<RepeatRuns> repeat_runs;
  std::uint64_t nodes = 0;
  std::uint64_t objects = 0;
  std::uint64_t satin_angle_count = 0;
  std::uint64_t satin_too_wide = 0;
  std::uint64_t dense_cells = 0;
  std::uint64_t stitches = 0;
  std::uint64_t trims = 0;
  double travel_mm = 0.0;
  double travel_showing_mm = 0.0;
  std::uint64_t colour_changes = 0;
  std::optional<bool> deterministic;
};

// A millimetre offset added to every stitch before it meets the truth.
struct Offset {
  double dx = 0.0;
  double dy = 0.0;
};

Metrics measure(const Truth* truth, const design::Design* design, const Pattern& pattern, Offset offset,
                std::span<const std::array<double, 2>> tips);
// The label at the rounded pixel, else the first labelled pixel of the squares of
// half-size 1 to 5 around it; 255 when none.
std::uint8_t nearest_label(const Truth& truth, double x, double y);

PatchMetrics patch_metrics(const Truth* truth, const design::Design* design, const Pattern& pattern, Offset offset);
// The most points within `r` mm of one point, the point itself included; 0 for none.
std::uint64_t crowding(std::span<const std::array<double, 2>> points, double r);

// Mean CIEDE2000 between the artwork and the stitches painted in their thread colours,
// at points 1 mm apart; none when no point qualifies.
std::optional<double> art_colour_error(const RgbaImage& art, double width_mm, const Pattern& pattern, Offset offset,
                                       const Truth* truth);

// ---- the report ----

struct Row {
  std::string pipeline;  // "old", "new", "new, patch", "baseline", "commercial"
  Metrics metrics;
};

struct CaseResult {
  std::string name;
  std::vector<Row> rows;
};

// Where the heading of the patch table points the reader.
inline constexpr std::string_view design_note_path = "docs/patch-digitizing.md";

std::string report(std::span<const CaseResult> results);

// ---- the pipelines under test ----

enum class Pipeline : std::uint8_t { Classic, Current };

// 0 automatic, 1 on, 2 off; takes the fraction done and answers false to cancel.

// One run of one pipeline on a fresh design; none when it was cancelled.
using Digitizer =
    std::function<std::optional<design::Design>(const Case&, const RgbaImage&, Pipeline, PatchMode, Progress&)>;

// A monotonic clock in seconds; tests step it by hand.
using Clock = std::function<double()>;

struct Benched {
  Metrics metrics;
  Pattern pattern;
  design::Design design;
};

// The options each pipeline runs with for a case.
AutoOpts current_options(const Case& c, PatchMode mode);
classic::ClassicOpts classic_options(const Case& c);
// The classic pipeline's clean-up: objects in a thread within CIEDE2000 12 of a drop
// colour are removed (the threads stay), then every thread becomes its chart thread.
void drop_colours(design::Design& d, const std::vector<Rgb>& drop);
void chart_threads(design::Design& d);

// The pipelines as the benchmark runs them (classic and the current auto-digitizer).
std::optional<design::Design> digitize_as(const Case& c, const RgbaImage& art, Pipeline pipeline, PatchMode mode,
                                          Progress& progress);

// The timed run, the determinism, progress-gap and cancel probes, the repeat runs
// (classic only) and the measures of the first result. `digitizer` and `clock` default to
// `digitize_as` and the steady clock.
std::optional<Benched> bench_as(Pipeline pipeline, const Case& c, const RgbaImage& art, const Truth* truth,
                                PatchMode mode, const Digitizer& digitizer = {}, const Clock& clock = {});

// ---- the run ----

using BenchFn = std::function<std::optional<Benched>(Pipeline, const Case&, const RgbaImage&, const Truth*, PatchMode)>;

struct RunOptions {
  std::filesystem::path cases_dir;
  std::filesystem::path out_dir;
  std::vector<std::filesystem::path> references;
  std::optional<std::filesystem::path> baseline;
  std::string app_version;  // written into the patch design files
  BenchFn bench;            // empty: bench_as
};

// The two reference editions: a fixed artwork, machine file, case name and width each;
// the later one is recognised by its machine file.
struct ReferenceEdition {
  std::string_view artwork;
  std::string_view machine_file;
  std::string_view case_name;
  double width_mm;
};
inline constexpr ReferenceEdition reference_editions[2] = {
    {"reference.png", "reference.dst", "reference", 80.05},
    {"reference-2.png", "reference-2.dst", "reference-2", 101.6},
};

Result<Case> load_reference(const std::filesystem::path& folder);

// Recolours the blocks of a read machine file by the truth labels their stitches land on.
void assign_truth_colours(Pattern& pattern, const Truth& truth, Offset offset);

// Works through every case and returns the report text.
Result<std::string> run(const RunOptions& options);

}  // namespace tavelo::bench
