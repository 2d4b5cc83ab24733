/*
 * Plans one design once and derives the machine files, worksheet, drawing and figures from that
 * plan, so they describe the same stitches. export_bundle makes the sheet first, because it
 * supplies the needle numbers that the machine files and the figures need, and stops at the first
 * failure. expected_figures counts over the plan with its stops turned into colour changes, and
 * expect_json and summary_line put the counts into text. write_fixtures repeats this for the
 * samples, sharing one font cache.
 */
#include "cli/bundle.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "cli/cli.hpp"
#include "samples/fixtures.hpp"
#include "cli/sheet.hpp"
#include "design/design.hpp"
#include "project/project.hpp"
#include "formats/cut_lines.hpp"
#include "formats/formats.hpp"
#include "lettering/lettering.hpp"
#include "stitch/plan/plan.hpp"
#include "zorl/core/json.hpp"
#include "stitch/stitch.hpp"

namespace tavelo {

namespace {

using pattern::Cmd;
using pattern::Pattern;

// The samples in the order the command writes them; the catalogue's order.
constexpr std::string_view fixture_ids[] = {
    "stitch-sampler", "curved-satin-text", "fills-with-holes",  "compensated-overlaps", "bordered-patch",
    "precut-applique", "routed-logo",      "personalized-grid", "faux-merrow-patch",
};

// Goes through write_file, so binary files get the same folder checks and atomic replacement as
// the text ones.
Status write_bytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  return write_file(path.string(), {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

void write_ints(zorl::core::json::Writer& w, std::span<const std::int32_t> values) {
  w.begin_array();
  for (const std::int32_t v : values) w.integer(v);
  w.end_array();
}

}  // namespace

// Gathers the figures in one walk over the converted list. Pauses are taken from the plan instead,
// since the conversion has turned them into colour changes.
Figures expected_figures(const design::Design& design, const Pattern& plan, const Pattern& converted,
                         std::span<const std::uint8_t> needles) {
  constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
  Figures f;
  f.name = design.name;
  f.hoop_mm = {design.hoop.width, design.hoop.height};
  f.needles.assign(needles.begin(), needles.end());
  f.pauses = plan.pauses().size();
  f.dsb_records = converted.stitches.size() + 1;

  // The box starts inside out so that the first point sets all four sides. The stitch bounds share
  // this start and keep it when nothing is sewn.
  std::array<std::int32_t, 4> moved{highest, highest, lowest, lowest};
  f.stitch_bounds = moved;
  bool any_moved = false;
  std::int64_t last_x = 0, last_y = 0;
  for (const pattern::Stitch& s : converted.stitches) {
    // Wide enough for steps between coordinates of opposite sign at the int32 limits.
    f.max_move = std::max({f.max_move, std::abs(std::int64_t{s.x} - last_x), std::abs(std::int64_t{s.y} - last_y)});
    last_x = s.x;
    last_y = s.y;
    ++f.records;
    switch (s.cmd) {
      case Cmd::Stitch: ++f.stitches; break;
      case Cmd::Jump: ++f.jumps; break;
      case Cmd::Trim:
        ++f.trims;
        // With the one counted above, a trim makes three records. Ten stitches, a trim and an end
        // give 10 + 3 + 1 = 14 here, but 12 + 1 = 13 for the DSB figure, which takes the list's
        // length.
        f.records += 2;
        break;
      case Cmd::ColorChange: ++f.color_changes; break;
      default: break;
    }
    if (s.cmd != Cmd::End) f.end = {s.x, s.y};
    const auto grow = [&](std::array<std::int32_t, 4>& box) {
      box = {std::min(box[0], s.x), std::min(box[1], s.y), std::max(box[2], s.x), std::max(box[3], s.y)};
    };
    // Jumps widen the overall bounds but not the stitch bounds, so the two differ when the needle
    // travels outside the sewn area.
    if (s.cmd == Cmd::Stitch || s.cmd == Cmd::Jump) {
      grow(moved);
      any_moved = true;
    }
    if (s.cmd == Cmd::Stitch) grow(f.stitch_bounds);
  }
  f.bounds = any_moved ? moved : std::array<std::int32_t, 4>{};
  return f;
}

std::string expect_json(const Figures& f, std::string_view id) {
  std::string text;
  // The hoop sizes are the only floating-point values written, so the rule for non-finite numbers
  // concerns them alone.
  zorl::core::json::Writer w(text, zorl::core::json::Layout::Pretty, zorl::core::json::NonFinite::Null);
  // Keys in ascending byte order, as the record promises its readers.
  w.begin_object();
  w.key("bounds_01mm");
  write_ints(w, f.bounds);
  w.key("color_changes");
  w.unsigned_integer(f.color_changes);
  w.key("dsb");
  w.begin_object();
  w.key("file");
  w.string(fmt::format("{}.dsb", id));
  w.key("records");
  w.unsigned_integer(f.dsb_records);
  w.end_object();
  w.key("end_01mm");
  write_ints(w, f.end);
  w.key("file");
  w.string(fmt::format("{}.dst", id));
  w.key("hoop_mm");
  w.begin_array();
  for (const double v : f.hoop_mm) w.number(v);
  w.end_array();
  w.key("jumps");
  w.unsigned_integer(f.jumps);
  w.key("max_move_01mm");
  w.integer(f.max_move);
  w.key("name");
  w.string(f.name);
  w.key("needles");
  w.begin_array();
  for (const std::uint8_t n : f.needles) w.unsigned_integer(n);
  w.end_array();
  w.key("pauses");
  w.unsigned_integer(f.pauses);
  w.key("records");
  w.unsigned_integer(f.records);
  // An underscore sorts before "e" in byte order, so this key precedes "stitches".
  w.key("stitch_bounds_01mm");
  write_ints(w, f.stitch_bounds);
  w.key("stitches");
  w.unsigned_integer(f.stitches);
  w.key("trims");
  w.unsigned_integer(f.trims);
  w.end_object();
  return text;
}

std::string count_phrase(std::uint64_t count, std::string_view singular, std::string_view plural) {
  return fmt::format("{} {}", count, count == 1 ? singular : plural);
}

std::string summary_line(std::string_view id, const Figures& f, std::size_t colour_blocks) {
  const double width = static_cast<double>(std::int64_t{f.bounds[2]} - f.bounds[0]) / 10.0;
  const double height = static_cast<double>(std::int64_t{f.bounds[3]} - f.bounds[1]) / 10.0;
  return fmt::format("{}: {}, {}, {}, {}, {:.1f} \u00d7 {:.1f} mm", id, count_phrase(f.stitches, "stitch", "stitches"),
                     count_phrase(colour_blocks, "colour block", "colour blocks"),
                     count_phrase(f.trims, "trim", "trims"), count_phrase(f.pauses, "pause", "pauses"), width, height);
}

std::filesystem::path bundle_path(const std::filesystem::path& dir, std::string_view id, std::string_view suffix) {
  return dir / fmt::format("{}.{}", id, suffix);
}

Result<std::string> export_bundle(const design::Design& source, std::string_view id, const std::filesystem::path& dir,
                                  const BundleOptions& options) {
  // Works on a clone, so planning and saving cannot touch the caller's design.
  design::Design design = source.clone();
  const Pattern plan = stitch::plan_design(design);

  const std::string dst_name = fmt::format("{}.dst", id);
  // Made before anything is written, so a design whose sheet fails leaves no files behind.
  auto sheet = make_sheet(design, plan, dst_name, options.clock);
  if (!sheet) return std::unexpected(std::move(sheet.error()));

  if (auto saved = project::save(design, bundle_path(dir, id, "tavel"), options.app_version); !saved)
    return std::unexpected(std::move(saved.error()));

  formats::WriteOptions write_options;
  write_options.needles = sheet->block_needles;
  write_options.clock = options.clock;
  // Both machine formats are written from the same plan with the same needle list and clock.
  for (const auto& [format, suffix] : {std::pair{formats::Format::Dst, "dst"}, std::pair{formats::Format::Dsb, "dsb"}}) {
    auto bytes = formats::write(format, plan, design.name, write_options);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    if (auto written = write_bytes(bundle_path(dir, id, suffix), *bytes); !written)
      return std::unexpected(std::move(written.error()));
  }

  if (auto written = write_bytes(bundle_path(dir, id, "png"), sheet->png); !written)
    return std::unexpected(std::move(written.error()));

  if (auto written = write_file(bundle_path(dir, id, "worksheet.html").string(), sheet->html); !written)
    return std::unexpected(std::move(written.error()));

  auto drawing = formats::write(formats::Format::Svg, plan, design.name, write_options);
  if (!drawing) return std::unexpected(std::move(drawing.error()));
  if (auto written = write_bytes(bundle_path(dir, id, "stitches.svg"), *drawing); !written)
    return std::unexpected(std::move(written.error()));

  // One appliqué object is enough to call for the cut file; other designs get none.
  const bool has_applique = std::ranges::any_of(
      design.objects, [](const design::EmbObject& o) { return o.style == design::params::Style::Applique; });
  if (has_applique) {
    if (auto written = write_file(bundle_path(dir, id, "cut.svg").string(), formats::cut_lines(design, std::nullopt));
        !written)
      return std::unexpected(std::move(written.error()));
  }

  // Needed for the figures alone: the writers above were given the plan with its stops intact.
  const Pattern converted = plan.stops_as_color_changes();
  const Figures figures = expected_figures(design, plan, converted, sheet->needles);
  if (auto written = write_file(bundle_path(dir, id, "expect.json").string(), expect_json(figures, id)); !written)
    return std::unexpected(std::move(written.error()));
  // The sheet's needle list has its length reported as the number of colour blocks.
  return summary_line(id, figures, sheet->needles.size());
}

Status write_fixtures(std::string_view dir, std::FILE* out, const BundleOptions& options) {
  const std::filesystem::path folder{std::string(dir)};
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return fail_with(fmt::format("could not create {}: {}", dir, error.message()));
  // Lives across the loop so that samples can share fonts already loaded.
  lettering::FontCache fonts;
  for (const std::string_view id : fixture_ids) {
    std::optional<design::Design> design = samples::build(id, fonts);
    if (!design) return fail_with("unknown fixture");
    auto summary = export_bundle(*design, id, folder, options);
    if (!summary) return std::unexpected(std::move(summary.error()));
    // Printed once the sample's files are all written, so a line on the output means a complete
    // set.
    fmt::print(out, "{}\n", *summary);
  }
  return {};
}

}  // namespace tavelo
