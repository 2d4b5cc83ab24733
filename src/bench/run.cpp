// The benchmark run: every case through the classic and the current pipeline, the patch
// run, a saved baseline and the commercial reference, with preview images and patch
// designs written into the output folder, and the report of all rows.
#include <cerrno>
#include <cstring>
#include <map>
#include <system_error>

#include <fmt/format.h>
#include <stb_image_write.h>

#include "bench/bench.hpp"
#include "bench/grid.hpp"
#include "project/project.hpp"
#include "formats/formats.hpp"
#include "preview/preview.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/product/files.hpp"

namespace tavelo::bench {

namespace fs = std::filesystem;
using pattern::Cmd;

namespace {

// At 8 pixels per millimetre a 100 mm wide motif covers 800 pixels of the preview.
constexpr float preview_px_per_mm = 8.0f;
// A design brings its own fabric colour, but a machine file has no design here, so the commercial
// picture is drawn on this fixed ground.
constexpr Rgb commercial_fabric{233, 230, 223};
// Machine files far beyond any real design are refused before they are read.
constexpr std::uintmax_t max_machine_bytes = std::uintmax_t{128} << 20;

// A picture that cannot be written costs only the picture: the row is still added.
void write_png(const Pattern& pattern, Rgb background, const fs::path& path) {
  // The PNG is encoded into memory first and then handed over in one piece, so a failed encoding
  // leaves the path untouched. The callback may receive the data in several parts, which is why it
  // appends.
  const preview::Image image = preview::render(pattern, preview_px_per_mm, background);
  std::string bytes;
  const auto sink = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
  };
  // The last argument is the row length in bytes, four per pixel with no padding between rows.
  if (stbi_write_png_to_func(sink, &bytes, static_cast<int>(image.width), static_cast<int>(image.height), 4,
                             image.rgba.data(), static_cast<int>(image.width * 4)) == 0)
    return;
  (void)zorl::product::write_atomic(path, bytes);
}

// The suffix is joined to the name as text, not set as an extension, so a case called "logo.v2"
// gives "logo.v2.old.png" and keeps its own dot.
fs::path out_file(const fs::path& dir, const std::string& name, std::string_view suffix) {
  return dir / (name + std::string(suffix));
}

// The centre of the truth's labelled pixels in millimetres; the origin when there are none.
geom::Pt labelled_centre(const Truth& truth) {
  // Holds the smallest x and y, then the largest x and y, all inclusive. It stays empty until the
  // first labelled pixel seeds all four.
  std::optional<std::array<std::size_t, 4>> box;
  for (std::size_t y = 0; y < truth.height; ++y) {
    for (std::size_t x = 0; x < truth.width; ++x) {
      if (truth.labels[y * truth.width + x] == no_label) continue;
      if (!box) box = std::array{x, y, x, y};
      (*box)[0] = std::min((*box)[0], x);
      (*box)[1] = std::min((*box)[1], y);
      (*box)[2] = std::max((*box)[2], x);
      (*box)[3] = std::max((*box)[3], y);
    }
  }
  if (!box) return {0.0, 0.0};
  const double ppm = truth.px_per_mm;
  // Takes the middle of a pixel and measures it from the middle of the canvas. With 100 pixels at
  // 10 per mm, pixel 0 lies at 0.05 - 5 = -4.95 mm and pixel 99 at 4.95 mm, so a fully labelled
  // row centres on 0.
  const auto centre = [&](std::size_t px, std::size_t n) {
    return (static_cast<double>(px) + 0.5) / ppm - static_cast<double>(n) / (2.0 * ppm);
  };
  return {(centre((*box)[0], truth.width) + centre((*box)[2], truth.width)) / 2.0,
          (centre((*box)[1], truth.height) + centre((*box)[3], truth.height)) / 2.0};
}

// Finds the shift that lays the middle of the pattern's bounds on the middle of the truth's
// labelled area, in mm. Without a truth there is nothing to align to and the shift is zero.
Offset commercial_offset(const Pattern& pattern, const Truth* truth) {
  if (truth == nullptr) return {};
  const pattern::Bounds b = pattern.bounds();
  // Dividing by 20 halves the sum and turns tenths of a millimetre into millimetres: bounds of 100
  // and 300 give 20 mm. The cast comes before the addition so that large coordinates cannot
  // overflow.
  const double cx = (static_cast<double>(b.min_x) + b.max_x) / 20.0;
  const double cy = (static_cast<double>(b.min_y) + b.max_y) / 20.0;
  const geom::Pt target = labelled_centre(*truth);
  return {target.x - cx, target.y - cy};
}

// The span of labelled columns, in pixels.
std::size_t labelled_span(const Truth& truth) {
  std::optional<std::size_t> left, right;
  for (std::size_t y = 0; y < truth.height; ++y) {
    for (std::size_t x = 0; x < truth.width; ++x) {
      if (truth.labels[y * truth.width + x] == no_label) continue;
      if (!left || x < *left) left = x;
      if (!right || x > *right) right = x;
    }
  }
  // Both ends are inclusive, hence the one: columns 10 to 19 span 10. Zero means no labels, and
  // run tests for it before deriving a scale.
  return left ? *right + 1 - *left : 0;
}

// Puts the artwork's name before the message, because run passes the error on unchanged.
Result<RgbaImage> read_artwork(const Case& c) {
  auto art = image::read_file(c.dir / c.artwork);
  if (!art) return fail_with(fmt::format("{}: {}", c.artwork, art.error().message));
  return art;
}

}  // namespace

// Gives each colour of the pattern the truth colour that most of its block's stitches fall on. The
// offset must be the one used for measuring later, or stitches would vote for the wrong pixels.
void assign_truth_colours(Pattern& pattern, const Truth& truth, Offset offset) {
  std::vector<std::map<std::uint8_t, std::uint64_t>> tables(std::max<std::size_t>(pattern.colours.size(), 1));
  const PixelMap map = PixelMap::of(truth, offset);
  std::size_t block = 0;
  for (const auto& s : pattern.stitches) {
    // Colour blocks are numbered by the colour changes passed so far; stitches in blocks beyond
    // the colour list are not counted.
    if (s.cmd == Cmd::ColorChange) ++block;
    if (s.cmd != Cmd::Stitch) continue;
    const geom::Pt p = map.pixel(s);
    // Written as negated comparisons so that a NaN coordinate is skipped together with the
    // negative ones.
    if (!(p.x >= 0.0) || !(p.y >= 0.0)) continue;
    const auto x = zorl::core::saturate_cast<std::size_t>(p.x), y = zorl::core::saturate_cast<std::size_t>(p.y);
    if (x >= truth.width || y >= truth.height || block >= tables.size()) continue;
    const std::uint8_t label = truth.labels[y * truth.width + x];
    if (label != no_label) ++tables[block][label];
  }
  for (std::size_t i = 0; i < pattern.colours.size(); ++i) {
    std::optional<std::uint8_t> best;
    std::uint64_t most = 0;
    for (const auto& [label, n] : tables[i]) {
      // Labels come in ascending order and a tie replaces the earlier one, so with 40 stitches
      // each on labels 2 and 5 the block takes 5.
      if (n >= most) {
        best = label;
        most = n;
      }
    }
    // A block with no labelled stitch, or a label outside the palette, keeps the colour it had.
    if (best && *best < truth.palette.size()) pattern.colours[i].rgb = truth.palette[*best];
  }
}

// Rows are added per case in the order old, new, patch, baseline, commercial. Unreadable artwork,
// references, baselines or machine files end the whole run, while a failed pipeline costs no more
// than its own figures.
Result<std::string> run(const RunOptions& options) {
  const fs::path& out = options.out_dir;
  std::error_code ec;
  // An existing folder is no error here, so the error code is tested and not the returned bool.
  fs::create_directories(out, ec);
  if (ec) return fail_with(ec.message());

  auto cases = load_cases(options.cases_dir);
  if (!cases) return std::unexpected(std::move(cases.error()));
  for (const fs::path& folder : options.references) {
    auto reference = load_reference(folder);
    if (!reference) return std::unexpected(std::move(reference.error()));
    cases->push_back(std::move(*reference));
  }

  // A function given in the options replaces bench_as for both pipelines and for the patch run.
  const BenchFn bench = options.bench ? options.bench : BenchFn([](Pipeline p, const Case& c, const RgbaImage& art,
                                                                   const Truth* truth, PatchMode mode) {
    return bench_as(p, c, art, truth, mode);
  });

  std::vector<CaseResult> results;
  for (Case& c : *cases) {
    CaseResult result{c.name, {}};
    auto art = read_artwork(c);
    if (!art) return std::unexpected(std::move(art.error()));
    const bool photo = c.kind == "photo";
    std::optional<Truth> truth;
    // A photo is measured against a truth only when it comes with one (flat art sewn as a
    // photo); its own colours are no truth.
    if (!photo || c.truth) truth = load_truth(c, *art);
    // Null for a photo without a truth; the measuring calls below receive it as it is.
    const Truth* t = truth ? &*truth : nullptr;

    // The current pipeline sews what is labelled at the case's width, not the whole canvas:
    // its truth is scaled to match, as the patch run's is to the patch.
    std::optional<Truth> sewn_truth = truth;
    // With 400 labelled columns and a case width of 50 mm the scale becomes 8 pixels per mm,
    // whatever empty margin the canvas has. A truth with no labels keeps its scale.
    if (sewn_truth) {
      const std::size_t span = labelled_span(*sewn_truth);
      if (span > 0) sewn_truth->px_per_mm = static_cast<double>(span) / c.width_mm;
    }
    const Truth* st = sewn_truth ? &*sewn_truth : nullptr;
    for (const auto& [pipeline, label] : {std::pair{Pipeline::Classic, "old"}, std::pair{Pipeline::Current, "new"}}) {
      auto benched = bench(pipeline, c, *art, pipeline == Pipeline::Current ? st : t, PatchMode::Off);
      // A failed pipeline still gets a row with default metrics, so the gap shows in the report.
      if (!benched) {
        result.rows.push_back({label, Metrics{}});
        continue;
      }
      write_png(benched->pattern, benched->design.fabric, out_file(out, c.name, fmt::format(".{}.png", label)));
      result.rows.push_back({label, std::move(benched->metrics)});
    }

    if (!photo) {
      auto benched = bench(Pipeline::Current, c, *art, st, PatchMode::Auto);
      // Auto mode may decide against a patch; then no row, picture or design is written.
      if (benched && benched->metrics.patch.is_patch.value_or(false)) {
        Metrics& m = benched->metrics;
        const double size_w = m.patch.size_w_mm;
        const std::size_t span = t ? labelled_span(*t) : 0;
        // The patch has a width of its own, so the design is measured again with the truth scaled
        // to it: 400 columns on an 80 mm patch give 5 pixels per mm.
        if (t && span > 0 && size_w > 0.0) {
          Truth scaled = *t;
          scaled.px_per_mm = static_cast<double>(span) / size_w;
          Metrics again = measure(&scaled, &benched->design, benched->pattern, {}, c.tips);
          // The artwork is given its full canvas width at the new scale: 500 pixels at 5 per mm
          // are 100 mm.
          again.delta_e_vs_art = art_colour_error(
              *art, static_cast<double>(scaled.width) / scaled.px_per_mm, benched->pattern, {}, &scaled);
          again.patch = patch_metrics(&scaled, &benched->design, benched->pattern, {});
          // These three come from the benchmark run itself and cannot be measured from the
          // pattern, so they are carried over before the old metrics are replaced.
          again.time_s = m.time_s;
          again.cancel_s = m.cancel_s;
          again.deterministic = m.deterministic;
          m = std::move(again);
        }
        write_png(benched->pattern, benched->design.fabric, out_file(out, c.name, ".patch.png"));
        (void)project::save(benched->design, out_file(out, c.name, ".patch.tavel"), options.app_version);
        result.rows.push_back({"new, patch", std::move(m)});
      }
    }

    if (options.baseline) {
      const fs::path saved = *options.baseline / (c.name + ".tavel");
      // A case with no saved design gets no baseline row, but one that exists and fails to load
      // ends the run.
      if (fs::exists(saved, ec)) {
        auto loaded = project::load(saved);
        if (!loaded) return std::unexpected(std::move(loaded.error()));
        design::Design& d = loaded->design;
        const Pattern pattern = sew(d);
        // The baseline is measured against the unscaled truth, as the classic pipeline is.
        Metrics m = measure(t, &d, pattern, {}, c.tips);
        m.patch = patch_metrics(t, &d, pattern, {});
        result.rows.push_back({"baseline", std::move(m)});
      }
    }

    if (c.reference_file) {
      auto bytes = zorl::product::read_whole_file(*c.reference_file, max_machine_bytes);
      if (!bytes) return std::unexpected(std::move(bytes.error().error));
      const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
      auto read = formats::read_from(formats::Format::Dst, {data, bytes->size()}, 0);
      if (!read) return std::unexpected(std::move(read.error()));
      Pattern& pattern = read->pattern;
      // The order matters: the offset places the pattern, the colours are read through it, and the
      // colour error and the picture then use those colours.
      const Offset offset = commercial_offset(pattern, t);
      if (t) assign_truth_colours(pattern, *t, offset);
      // No design stands behind a machine file, so the design argument is null here and in the
      // patch metrics.
      Metrics m = measure(t, nullptr, pattern, offset, c.tips);
      m.delta_e_vs_art = art_colour_error(*art, c.width_mm, pattern, offset, t);
      m.patch = patch_metrics(t, nullptr, pattern, offset);
      write_png(pattern, commercial_fabric, out_file(out, c.name, ".commercial.png"));
      result.rows.push_back({"commercial", std::move(m)});
    }
    results.push_back(std::move(result));
  }
  return report(results);
}

}  // namespace tavelo::bench
