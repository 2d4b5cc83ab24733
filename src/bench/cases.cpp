// Benchmark cases: the case files, the reference packages, the ground truth (read from a
// grey label image or derived from the artwork) and sewing a design.
#include <algorithm>
#include <cmath>
#include <system_error>

#include <fmt/format.h>

#include "bench/bench.hpp"
#include "color/color.hpp"
#include "color/reduce.hpp"
#include "zorl/core/numeric.hpp"
#include "base/base_form.hpp"
#include "stitch/plan/plan.hpp"
#include "zorl/core/json_form.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/product/files.hpp"
#include "stitch/stitch.hpp"

template <>
struct zorl::core::json::Form<tavelo::bench::Case> : Record<tavelo::bench::Case> {
  using C = tavelo::bench::Case;
  static constexpr std::string_view name = "Case";
  // The order here is also the order of the array form, so moving a field changes how array case
  // files are read. Only the artwork and the width are required; the members the harness fills are
  // left out.
  static constexpr auto fields = std::tuple{
      field("artwork", &C::artwork),
      field("truth", &C::truth).optional(),
      field("width_mm", &C::width_mm),
      field("palette", &C::palette).optional(),
      field("background", &C::background).optional(),
      field("tips", &C::tips).optional(),
      field("kind", &C::kind).optional(),
      field("drop", &C::drop).optional(),
  };
};

namespace tavelo::bench {

namespace fs = std::filesystem;

namespace {

// Case files are a few lines; anything this large is not one.
constexpr std::uintmax_t max_case_bytes = 16u << 20;
// The measures scale by width_mm; past this the grids they build would not fit in memory.
constexpr double max_width_mm = 10000.0;

// Where a message about the whole value points: just after its last character.
std::string end_position(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\n' || text[end - 1] == '\r' || text[end - 1] == '\t'))
    --end;
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      // UTF-8 continuation bytes are not counted, so a column is one character, however many bytes
      // it takes.
      line += 1;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      column += 1;
    }
  }
  return fmt::format("line {}, column {}", line, column);
}

}  // namespace

std::vector<std::uint8_t> Truth::colours() const {
  std::array<bool, 256> seen{};
  for (const std::uint8_t l : labels) seen[l] = true;
  std::vector<std::uint8_t> out;
  // Capped at 255 so that no_label is never returned as a colour, even with a longer palette.
  const std::size_t n = std::min<std::size_t>(palette.size(), no_label);
  for (std::size_t l = 0; l < n; ++l)
    if (seen[l]) out.push_back(static_cast<std::uint8_t>(l));
  return out;
}

Result<Case> parse_case(std::string_view text) {
  auto read = zorl::core::json::from_text<Case>(text);
  if (!read) {
    std::string message = read.error().message;
    // Every message ends with where it was found; the record layer's own ones do not say.
    if (message.find("line ") == std::string::npos) message += " at " + end_position(text);
    return fail_with(std::move(message));
  }
  // The negated comparisons also refuse NaN, which would pass a plain test for values out of
  // range.
  if (!(read->width_mm > 0.0) || !(read->width_mm <= max_width_mm))
    return fail_with(fmt::format("`width_mm` must be above 0 and at most {} millimetres", max_width_mm));
  return std::move(*read);
}

Result<std::vector<Case>> load_cases(const fs::path& dir) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return fail_with(fmt::format("{}: {}", zorl::core::utf8::lossy(dir.string()), ec.message()));
  std::vector<fs::path> paths;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const std::string file = it->path().filename().string();
    const std::size_t dot = file.rfind('.');
    // A name without a dot, or with only a leading one such as ".json", has no extension and is
    // passed over.
    if (dot == std::string::npos || dot == 0) continue;
    if (std::string_view(file).substr(dot + 1) != "json") continue;
    paths.push_back(it->path());
  }
  // Directory iteration has no set order; sorting keeps the cases in the same order from run to
  // run.
  std::stable_sort(paths.begin(), paths.end());
  std::vector<Case> cases;
  for (const fs::path& path : paths) {
    auto text = zorl::product::read_whole_file(path, max_case_bytes);
    if (!text) return std::unexpected(std::move(text.error().error));
    auto parsed = parse_case(*text);
    // One bad file fails the whole load, and the message names it.
    if (!parsed)
      return fail_with(fmt::format("{}: {}", zorl::core::utf8::lossy(path.string()), parsed.error().message));
    parsed->name = zorl::core::utf8::lossy(path.stem().string());
    parsed->dir = dir;
    cases.push_back(std::move(*parsed));
  }
  return cases;
}

Result<Case> load_reference(const fs::path& folder) {
  std::error_code ec;
  // The second edition's machine file alone decides, so a folder holding both editions is read as
  // the later one.
  const bool later = fs::exists(folder / reference_editions[1].machine_file, ec);
  const ReferenceEdition& edition = reference_editions[later ? 1 : 0];
  const fs::path art = folder / edition.artwork;
  const fs::path machine = folder / edition.machine_file;
  if (!fs::exists(art, ec) || !fs::exists(machine, ec))
    return fail_with(fmt::format("{} holds neither reference edition's artwork and DST file",
                                 zorl::core::utf8::lossy(folder.string())));
  // No truth image is set, so load_truth derives the labels from the artwork and fills in the
  // palette and drop list.
  Case c;
  c.name = std::string(edition.case_name);
  c.dir = folder;
  c.artwork = std::string(edition.artwork);
  c.kind = "reference";
  c.width_mm = edition.width_mm;
  c.reference_file = machine;
  return c;
}

namespace {

std::uint8_t grey_of(const std::uint8_t* px) {
  // Grey pixels carry label numbers and are returned exactly, without passing through the weighted
  // sum and its rounding. Pure red, by contrast, gives 76.
  if (px[0] == px[1] && px[1] == px[2]) return px[0];
  return zorl::core::saturate_round<std::uint8_t>(0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2]);
}

// Clusters a sample of the opaque pixels into a palette, picks one colour as background, then
// labels every opaque pixel by its nearest palette colour. Overwrites the palette of `c`, and its
// drop list once a background is found, so later steps see the derived colours.
Truth derive_truth(Case& c, const RgbaImage& art) {
  Truth t;
  t.width = art.width;
  t.height = art.height;
  t.px_per_mm = static_cast<double>(art.width) / c.width_mm;
  const std::size_t pixels = std::size_t{art.width} * art.height;
  t.labels.assign(pixels, no_label);

  std::vector<color::Oklab> samples;
  std::size_t opaque = 0;
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* px = &art.rgba[i * 4];
    if (px[3] < 128) continue;
    // Every seventh opaque pixel is enough for clustering. The first is always taken, so an empty
    // sample means the artwork has no opaque pixel at all.
    if (opaque % 7 == 0) samples.push_back(color::oklab(Rgb{px[0], px[1], px[2]}));
    ++opaque;
  }
  if (samples.empty()) {
    c.palette.clear();
    return t;
  }
  const std::vector<color::Oklab> centres = color::kmeans(samples, 6, 25);
  std::vector<color::Swatch> found = color::merge_similar(color::swatches(samples, centres), 8.0, 0.01);
  // Labels must stay below 255, or a real colour would read as no_label.
  if (found.size() > no_label) found.resize(no_label);

  c.palette.clear();
  std::vector<color::Oklab> labs;
  for (const color::Swatch& s : found) {
    c.palette.push_back(s.rgb());
    labs.push_back(s.lab);
  }
  std::optional<std::size_t> background;
  double best = 0.0;
  for (std::size_t i = 0; i < found.size(); ++i) {
    // Large and light areas win: 1000 samples at lightness 1.0 score 1000 and beat 3000 at 0.3,
    // which score 900. On a tie the later swatch is taken.
    const double product = static_cast<double>(found[i].count) * static_cast<double>(found[i].lab.l);
    if (!background || !zorl::core::total_less(product, best)) {
      background = i;
      best = product;
    }
  }
  if (background) c.drop = {c.palette[*background]};

  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* px = &art.rgba[i * 4];
    if (px[3] < 128) continue;
    const std::size_t k = color::nearest(labs, color::oklab(Rgb{px[0], px[1], px[2]}));
    // Background pixels keep no_label, yet their colour stays in the palette, so the other labels
    // still match their palette positions.
    if (k == background) continue;
    t.labels[i] = static_cast<std::uint8_t>(k);
  }
  t.palette = c.palette;
  return t;
}

}  // namespace

std::optional<Truth> load_truth(Case& c, const RgbaImage& art) {
  // Only this branch changes the case; with a truth image the palette from the case file is used
  // as it stands.
  if (!c.truth) return derive_truth(c, art);
  auto image = image::read_file(c.dir / *c.truth);
  if (!image) return std::nullopt;
  Truth t;
  t.width = image->width;
  t.height = image->height;
  t.px_per_mm = static_cast<double>(image->width) / c.width_mm;
  t.palette = c.palette;
  const std::size_t pixels = std::size_t{image->width} * image->height;
  t.labels.resize(pixels);
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t g = grey_of(&image->rgba[i * 4]);
    // The grey value is itself the label: with a palette of 3 colours, 0 to 2 are labels and 3
    // upwards is unlabelled, as is the background's index.
    const bool unlabelled = g >= c.palette.size() || (c.background && g == *c.background);
    t.labels[i] = unlabelled ? no_label : g;
  }
  return t;
}

std::uint8_t truth_colour(const Truth& truth, Rgb colour) {
  const color::Lab want = color::cielab(colour);
  std::uint8_t best = no_label;
  double best_d = 0.0;
  for (const std::uint8_t l : truth.colours()) {
    const double d = color::ciede2000(color::cielab(truth.palette[l]), want);
    // no_label can mark that nothing is chosen yet because colours() never returns it. The strict
    // comparison over ascending labels keeps the lower one on a tie.
    if (best == no_label || d < best_d) {
      best = l;
      best_d = d;
    }
  }
  return best;
}

Pattern sew(design::Design& design) {
  return stitch::plan_design(design);
}

}  // namespace tavelo::bench
